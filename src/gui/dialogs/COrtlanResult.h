#pragma once
// The result report: the comparison map's size, the matched and unmatched
// pixel counts and the match rate, read from the image store whenever the
// dialog paints. OK and キャンセル both just close it, and so do Enter and Esc.

#include <QDialog>

#include <cstdint>

class QPlainTextEdit;
class QPushButton;

class COrtlanResult final : public QDialog {
    Q_OBJECT
public:
    explicit COrtlanResult(QWidget* parent = nullptr);

    // Runs the report modally with OK holding the focus.
    int DoModal();

    QPlainTextEdit* resultEdit() const { return m_editResult; }
    QPushButton* okButton() const { return m_ok; }
    QPushButton* cancelButton() const { return m_cancel; }

    // Set at every paint from the store.
    int32_t m_nMapWidth = 0;
    int32_t m_nMapHeight = 0;
    int32_t m_nTotal = 0;
    int32_t m_nMatched = 0;

protected:
    // Puts the report into the box again, replacing whatever was typed there.
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void OnPaint();

    QPlainTextEdit* m_editResult;
    QPushButton* m_ok;
    QPushButton* m_cancel;
};

// The report as the box shows it: the report's lines with "\n" line ends.
QString ResultReportText(int32_t width, int32_t height, int32_t matched);
