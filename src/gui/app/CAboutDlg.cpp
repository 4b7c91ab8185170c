/*
 * Builds a fixed-size modal box in its constructor: the icon on the left, two lines of text in the
 * middle and the button on the right.
 */
#include "app/CAboutDlg.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

#include "app/AppIcon.h"
#include "app/Strings.h"

CAboutDlg::CAboutDlg(QWidget* parent) : QDialog(parent)
{
    setWindowTitle(QString::fromUtf8(ui::kAboutCaption));
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);

    auto* icon = new QLabel(this);
    icon->setPixmap(QPixmap::fromImage(DrawAppIcon(32)));
    icon->setAlignment(Qt::AlignTop);
    icon->setObjectName(QStringLiteral("aboutIcon"));
    auto* version = new QLabel(QString::fromUtf8(ui::kAboutVersion), this);
    // Left to itself, a QLabel guesses the format and could render text that looks like HTML as
    // markup.
    version->setTextFormat(Qt::PlainText);
    auto* second = new QLabel(QString::fromUtf8(ui::kAboutSecondLine), this);
    second->setTextFormat(Qt::PlainText);
    auto* ok = new QPushButton(QString::fromUtf8(ui::kButtonOk), this);
    // Enter presses the default button, which closes the box as accepted.
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &QDialog::accept);

    auto* text = new QVBoxLayout;
    text->addWidget(version);
    text->addWidget(second);
    text->addStretch(1);
    auto* button = new QVBoxLayout;
    button->addWidget(ok);
    button->addStretch(1);
    auto* layout = new QHBoxLayout(this);
    // Holds the dialog at its size hint, so the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);
    layout->addWidget(icon);
    layout->addSpacing(8);
    layout->addLayout(text, 1);
    layout->addSpacing(16);
    layout->addLayout(button);
}
