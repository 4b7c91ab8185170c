#pragma once
// Keeps every pane of the status bar readable however narrow the window: as
// long as the panes fit side by side they keep their usual widths and texts;
// when they do not, the lock indicators shrink to their text and the other
// panes' margins narrow, and then the message, the readout and the panes
// added later break into two or three lines at the gaps between their parts
// (the status bar grows taller).

#include <QObject>
#include <QString>

#include <array>
#include <vector>

class QFontMetrics;
class QLabel;
class QStatusBar;

// `text` in at most `lines` lines whose widest is as narrow as the breaks
// allow: between the parts a double space separates when it has any, else at
// its spaces and after 、 and 。.
QString BreakStatusText(const QString& text, int lines, const QFontMetrics& metrics);
// The width of the widest line of a text.
int StatusTextWidth(const QString& text, const QFontMetrics& metrics);

// The bar and its panes, each at its usual width.
struct StatusPanes {
    QStatusBar* bar;
    QLabel* message; // stretching
    std::array<QLabel*, 3> indicators;
    QLabel* zoom;
    QLabel* readout;
};

class StatusBarFit final : public QObject {
    Q_OBJECT
public:
    // `widestReadout` is the widest text the readout shows.
    StatusBarFit(const StatusPanes& panes, const QString& widestReadout);

    // The message pane's and the readout's texts, unbroken.
    void setMessage(const QString& text);
    void setReadout(const QString& text);
    QString message() const { return m_message; }
    // A pane added after the others, with the widest text it shows; its
    // texts are set through setPaneText.
    void addPane(QLabel* pane, const QString& widest);
    void setPaneText(QLabel* pane, const QString& text);
    // Fits the panes again: after an indicator's text changed or a pane was
    // shown or hidden.
    void refit();

    // How many lines the message and the readout take now.
    int messageLines() const { return m_form.messageLines; }
    int readoutLines() const { return m_form.readoutLines; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Form {
        int messageLines = 1;
        int readoutLines = 1;
        bool compact = false; // indicators as wide as their text, added panes in two lines
    };
    struct Added {
        QLabel* pane;
        QString widest;
        QString text;
    };
    void apply(const Form& form);
    bool fits() const;
    void setBroken(QLabel* pane, const QString& text, int lines) const;

    StatusPanes m_panes;
    // The usual widths.
    int m_indicatorWidth;
    int m_zoomWidth;
    int m_readoutWidth;
    QString m_widestReadout;
    std::vector<Added> m_added;
    QString m_message;
    QString m_readout;
    Form m_form;
    bool m_fitting = false;
};
