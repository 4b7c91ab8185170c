#pragma once
// The program's message boxes: captioned "Ortlan", one OK button.

class QString;
class QWidget;

// A modal box with the warning icon. While the busy cursor is on, the normal
// arrow shows over the box and the busy cursor comes back after it.
void ShowWarningBox(QWidget* parent, const QString& text);

// The same with the critical icon, for a document named on the command line
// that cannot be opened.
void ShowErrorBox(QWidget* parent, const QString& text);
