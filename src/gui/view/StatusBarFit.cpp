#include "view/StatusBarFit.h"

#include <QEvent>
#include <QFontMetrics>
#include <QLabel>
#include <QLayout>
#include <QStatusBar>
#include <QStringList>

#include <algorithm>

namespace {

// Space left and right of a pane's text inside its frame, usually and when
// the panes are compact.
constexpr int kPanePadding = 12;
constexpr int kCompactPadding = 6;

// The forms tried in turn, the usual one first; the last serves when none fits.
struct Trial {
    int messageLines;
    int readoutLines;
    bool compact;
};
constexpr Trial kTrials[] = {{1, 1, false}, {1, 1, true}, {1, 2, true}, {2, 2, true}, {2, 3, true}, {3, 3, true}};

// A text cut where it may break: each part with what joins it to the next
// within a line.
struct Part {
    QString text;
    QString joint;
};

std::vector<Part> partsOf(const QString& text)
{
    std::vector<Part> parts;
    const QString gap = QStringLiteral("  ");
    if (text.contains(gap)) {
        for (const QString& piece : text.split(gap))
            parts.push_back({piece, gap});
    } else {
        QString piece;
        for (const QChar c : text) {
            if (c == QLatin1Char(' ')) {
                parts.push_back({piece, QStringLiteral(" ")});
                piece.clear();
                continue;
            }
            piece += c;
            if (c == QChar(0x3001) || c == QChar(0x3002)) { // 、 。
                parts.push_back({piece, QString()});
                piece.clear();
            }
        }
        parts.push_back({piece, QString()});
    }
    parts.back().joint.clear();
    return parts;
}

// The bar's row of panes lies in layouts inside its own, which keep their
// geometry until they are told that the panes' sizes changed.
void invalidateAll(QLayout* layout)
{
    for (int i = 0; i < layout->count(); ++i)
        if (QLayout* inner = layout->itemAt(i)->layout())
            invalidateAll(inner);
    layout->invalidate();
}

// Parts [first, last) on one line.
QString lineOf(const std::vector<Part>& parts, std::size_t first, std::size_t last)
{
    QString line;
    for (std::size_t i = first; i < last; ++i)
        line += parts[i].text + (i + 1 < last ? parts[i].joint : QString());
    return line;
}

} // namespace

QString BreakStatusText(const QString& text, int lines, const QFontMetrics& metrics)
{
    const std::vector<Part> parts = partsOf(text);
    const std::size_t n = parts.size();
    if (lines <= 1 || n <= 1)
        return text;
    // Every place for one or two breaks; the narrowest widest line wins, the
    // fewer lines on a tie.
    const auto widthOf = [&](std::size_t first, std::size_t last) {
        return metrics.horizontalAdvance(lineOf(parts, first, last));
    };
    QStringList best{text};
    int bestWidth = widthOf(0, n);
    for (std::size_t a = 1; a < n; ++a) {
        const int two = std::max(widthOf(0, a), widthOf(a, n));
        if (two < bestWidth) {
            bestWidth = two;
            best = {lineOf(parts, 0, a), lineOf(parts, a, n)};
        }
        for (std::size_t b = a + 1; lines >= 3 && b < n; ++b) {
            const int three = std::max({widthOf(0, a), widthOf(a, b), widthOf(b, n)});
            if (three < bestWidth) {
                bestWidth = three;
                best = {lineOf(parts, 0, a), lineOf(parts, a, b), lineOf(parts, b, n)};
            }
        }
    }
    return best.join(QLatin1Char('\n'));
}

int StatusTextWidth(const QString& text, const QFontMetrics& metrics)
{
    int widest = 0;
    for (const QString& line : text.split(QLatin1Char('\n')))
        widest = std::max(widest, metrics.horizontalAdvance(line));
    return widest;
}

StatusBarFit::StatusBarFit(const StatusPanes& panes, const QString& widestReadout)
    : QObject(panes.bar), m_panes(panes), m_indicatorWidth(panes.indicators[0]->minimumWidth()),
      m_zoomWidth(panes.zoom->minimumWidth()), m_readoutWidth(panes.readout->minimumWidth()),
      m_widestReadout(widestReadout), m_message(panes.message->text())
{
    // The message takes what the others leave; its text never widens the bar.
    m_panes.message->setMinimumWidth(1);
    m_panes.bar->installEventFilter(this);
    apply(m_form);
}

void StatusBarFit::setMessage(const QString& text)
{
    m_message = text;
    refit();
}

void StatusBarFit::setReadout(const QString& text)
{
    m_readout = text;
    setBroken(m_panes.readout, m_readout, m_form.readoutLines);
}

void StatusBarFit::addPane(QLabel* pane, const QString& widest)
{
    m_added.push_back({pane, widest, pane->text()});
    refit();
}

void StatusBarFit::setPaneText(QLabel* pane, const QString& text)
{
    for (Added& added : m_added)
        if (added.pane == pane)
            added.text = text;
    refit();
}

void StatusBarFit::refit()
{
    if (m_fitting)
        return;
    m_fitting = true;
    for (const Trial& trial : kTrials) {
        apply(Form{trial.messageLines, trial.readoutLines, trial.compact});
        if (fits())
            break;
    }
    m_fitting = false;
}

bool StatusBarFit::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_panes.bar && event->type() == QEvent::Resize)
        refit();
    return QObject::eventFilter(watched, event);
}

void StatusBarFit::apply(const Form& form)
{
    m_form = form;
    const int padding = form.compact ? kCompactPadding : kPanePadding;
    for (QLabel* indicator : m_panes.indicators)
        indicator->setFixedWidth(form.compact ? StatusTextWidth(indicator->text(), indicator->fontMetrics()) +
                                                    2 * indicator->frameWidth() + 2
                                              : m_indicatorWidth);
    // Fixed widths: a label keeps a size hint as wide as the widest minimum
    // it ever had.
    m_panes.zoom->setFixedWidth(m_zoomWidth - kPanePadding + padding);
    // One line as wide as it always was; more lines as wide as the widest
    // readout so broken.
    const QFontMetrics metrics = m_panes.readout->fontMetrics();
    m_panes.readout->setFixedWidth(
        form.readoutLines == 1
            ? m_readoutWidth - kPanePadding + padding
            : StatusTextWidth(BreakStatusText(m_widestReadout, form.readoutLines, metrics), metrics) + padding);
    setBroken(m_panes.readout, m_readout, form.readoutLines);
    // As high as its lines while it is empty too: the bar keeps its height
    // as the mouse comes and goes.
    m_panes.readout->setMinimumHeight(form.readoutLines * metrics.lineSpacing() + 2 * m_panes.readout->frameWidth());
    for (const Added& added : m_added) {
        const int lines = form.compact ? 2 : 1;
        const QFontMetrics addedMetrics = added.pane->fontMetrics();
        added.pane->setFixedWidth(StatusTextWidth(BreakStatusText(added.widest, lines, addedMetrics), addedMetrics) +
                                  padding);
        setBroken(added.pane, added.text, lines);
    }
    setBroken(m_panes.message, m_message, form.messageLines);
}

bool StatusBarFit::fits() const
{
    if (QLayout* layout = m_panes.bar->layout()) {
        invalidateAll(layout);
        layout->activate();
    }
    const auto fitsIn = [](const QLabel* pane, int needed) {
        return pane->isHidden() || pane->contentsRect().width() >= needed;
    };
    const auto textFits = [&fitsIn](const QLabel* pane) {
        return fitsIn(pane, StatusTextWidth(pane->text(), pane->fontMetrics()));
    };
    if (!textFits(m_panes.message) || !textFits(m_panes.zoom) || !textFits(m_panes.readout))
        return false;
    for (const Added& added : m_added)
        if (!textFits(added.pane))
            return false;
    // Nothing pushed past the bar's end.
    const QLabel* last = m_panes.readout;
    for (const Added& added : m_added)
        if (!added.pane->isHidden() && added.pane->x() > last->x())
            last = added.pane;
    return last->geometry().right() < m_panes.bar->width();
}

void StatusBarFit::setBroken(QLabel* pane, const QString& text, int lines) const
{
    pane->setText(BreakStatusText(text, lines, pane->fontMetrics()));
}
