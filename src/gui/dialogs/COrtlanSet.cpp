/*
 * Lets the user edit two integer thresholds as text. DoModal copies the members into the fields
 * and blocks; OK runs accept, which parses each field back into its member and closes the dialog
 * only when both pass. The caller therefore sets the members before DoModal and relies on them
 * only if it returns Accepted.
 */
#include "dialogs/COrtlanSet.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/MessageBoxes.h"
#include "app/Strings.h"
#include "dialogs/IntegerField.h"

COrtlanSet::COrtlanSet(QWidget* parent)
    : QDialog(parent),
      m_ok(new QPushButton(QString::fromUtf8(ui::kButtonOk), this)),
      m_cancel(new QPushButton(QString::fromUtf8(ui::kButtonCancel), this)),
      m_editLuminance(new QLineEdit(this)),
      m_editRange(new QLineEdit(this))
{
    setWindowTitle(QString::fromUtf8(ui::kSettingsCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    for (QLineEdit* edit : {m_editLuminance, m_editRange}) {
        edit->setAlignment(Qt::AlignRight);
        edit->setFixedWidth(edit->fontMetrics().horizontalAdvance(QStringLiteral("0000000")) + 12);
    }
    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QString::fromUtf8(ui::kLabelLuminance), this), 0, 0);
    fields->addWidget(m_editLuminance, 0, 1);
    fields->addWidget(new QLabel(QString::fromUtf8(ui::kLabelRange), this), 1, 0);
    fields->addWidget(m_editRange, 1, 1);
    fields->setVerticalSpacing(16);
    // The empty third row takes any spare height, which keeps the two fields together at the top.
    fields->setRowStretch(2, 1);

    auto* buttons = new QVBoxLayout;
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    buttons->addStretch(1);

    auto* layout = new QHBoxLayout(this);
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addLayout(fields);
    layout->addSpacing(24);
    layout->addLayout(buttons);

    // The buttons come first in the tab order and OK holds the focus at the
    // start, so Enter accepts the values shown at once. Enter presses the
    // button that has the focus: キャンセル cancels without reading the
    // fields; from a field, Enter presses OK.
    m_ok->setDefault(true);
    m_ok->setAutoDefault(true);
    m_cancel->setAutoDefault(true);
    setTabOrder(m_ok, m_cancel);
    setTabOrder(m_cancel, m_editLuminance);
    setTabOrder(m_editLuminance, m_editRange);
    connect(m_ok, &QPushButton::clicked, this, &COrtlanSet::accept);
    connect(m_cancel, &QPushButton::clicked, this, &COrtlanSet::reject);
}

int COrtlanSet::DoModal()
{
    // Filled on each run, so a reused dialog shows the members and not text left from before.
    m_editLuminance->setText(QString::number(m_nLuminance));
    m_editRange->setText(QString::number(m_nRange));
    m_ok->setFocus(Qt::OtherFocusReason);
    return exec();
}

bool COrtlanSet::exchangeField(QLineEdit* edit, int minimum, int maximum, int& value)
{
    const FieldCheck check = CheckIntegerField(edit->text().toStdString(), minimum, maximum);
    if (check.error == FieldError::None) {
        // Written only on success: a rejected entry leaves the member as it was.
        value = check.value;
        return true;
    }
    ShowWarningBox(this, QString::fromStdString(FieldErrorMessage(check.error, minimum, maximum)));
    // The warning box blocks, so the focus moves only after it is closed; with the text selected,
    // typing replaces the bad entry.
    edit->setFocus(Qt::OtherFocusReason);
    edit->selectAll();
    return false;
}

void COrtlanSet::accept()
{
    // Each field is stored as soon as it passes. With luminance 40 and range 9, m_nLuminance
    // becomes 40, the range is refused and the dialog stays open; cancelling then still leaves 40
    // in the member.
    if (!exchangeField(m_editLuminance, kLuminanceMin, kLuminanceMax, m_nLuminance))
        return;
    if (!exchangeField(m_editRange, kRangeMin, kRangeMax, m_nRange))
        return;
    QDialog::accept();
}
