#include "dialogs/COrtlanResult.h"

#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/Strings.h"
#include "report/ResultReport.h"
#include "store/ImageStore.h"

QString ResultReportText(int32_t width, int32_t height, int32_t matched)
{
    // The report ends its lines with "\r\n"; the text box keeps lines apart
    // by itself and would show a carriage return as a stray mark.
    QString text = QString::fromStdString(BuildResultReport(width, height, matched));
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    return text;
}

COrtlanResult::COrtlanResult(QWidget* parent)
    : QDialog(parent),
      m_editResult(new QPlainTextEdit(this)),
      m_ok(new QPushButton(QString::fromUtf8(ui::kButtonOk), this)),
      m_cancel(new QPushButton(QString::fromUtf8(ui::kButtonCancel), this))
{
    setWindowTitle(QString::fromUtf8(ui::kResultCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    // The report is read, not edited: the box takes no typing, and Tab moves
    // on instead of being typed into it.
    m_editResult->setReadOnly(true);
    m_editResult->setTabChangesFocus(true);
    m_editResult->setLineWrapMode(QPlainTextEdit::NoWrap);
    m_editResult->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editResult->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    const QFontMetrics metrics = m_editResult->fontMetrics();
    m_editResult->setMinimumSize(metrics.horizontalAdvance(QString::fromUtf8("不一致ピクセル数 = 000000000")) + 16,
                                 metrics.lineSpacing() * 8 + 12);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(m_editResult, 1);
    layout->addSpacing(16);
    layout->addLayout(buttons);

    // OK is the default button and holds the focus at the start: Enter and
    // Esc close the report whatever has the focus.
    m_ok->setDefault(true);
    connect(m_ok, &QPushButton::clicked, this, &QDialog::accept);
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    setTabOrder(m_ok, m_cancel);
    setTabOrder(m_cancel, m_editResult);
}

int COrtlanResult::DoModal()
{
    m_ok->setFocus(Qt::OtherFocusReason);
    return exec();
}

void COrtlanResult::OnPaint()
{
    m_nMapWidth = ImageStore.width[SLOT_MAP];
    m_nMapHeight = ImageStore.height[SLOT_MAP];
    m_nTotal = static_cast<int32_t>(int64_t{m_nMapWidth} * m_nMapHeight);
    m_nMatched = ImageStore.matchCount;
    const QString text = ResultReportText(m_nMapWidth, m_nMapHeight, m_nMatched);
    // Setting only a changed text keeps a paint from causing another one.
    if (m_editResult->toPlainText() != text)
        m_editResult->setPlainText(text);
}

void COrtlanResult::showEvent(QShowEvent* event)
{
    // The text is there from the first frame on.
    OnPaint();
    QDialog::showEvent(event);
}

void COrtlanResult::paintEvent(QPaintEvent* event)
{
    OnPaint();
    QDialog::paintEvent(event);
}
