#pragma once
// The settings dialog: the luminance threshold (0 to 255) and the range
// threshold (0 to 8) of the tolerant comparisons. It edits m_nLuminance and
// m_nRange; the caller copies them back only when the dialog ends with OK.

#include <QDialog>

class QLineEdit;
class QPushButton;

class COrtlanSet final : public QDialog {
    Q_OBJECT
public:
    explicit COrtlanSet(QWidget* parent = nullptr);

    // Runs the dialog modally with the members shown in the fields.
    int DoModal();

    int m_nLuminance = 0;
    int m_nRange = 0;

    QLineEdit* luminanceEdit() const { return m_editLuminance; }
    QLineEdit* rangeEdit() const { return m_editRange; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    static constexpr int kLuminanceMin = 0;
    static constexpr int kLuminanceMax = 255;
    static constexpr int kRangeMin = 0;
    static constexpr int kRangeMax = 8;

public slots:
    // OK: both fields checked, luminance first; the dialog closes only when
    // both pass.
    void accept() override;

private:
    // Reads one field into `value`; on failure shows the message, selects
    // the field's whole text, gives it the focus and returns false.
    bool exchangeField(QLineEdit* edit, int minimum, int maximum, int& value);

    QPushButton* m_ok;
    QPushButton* m_cancel;
    QLineEdit* m_editLuminance;
    QLineEdit* m_editRange;
};
