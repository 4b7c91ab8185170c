/*
 * Shows modal message boxes: both public functions pass their icon to one helper, which blocks
 * until the box is closed.
 */
#include "app/MessageBoxes.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QString>

#include "app/Strings.h"

namespace {

// Shows the arrow for the life of the object when the busy cursor is on.
class ArrowOverBusyCursor {
public:
    // Qt stacks override cursors, so the arrow goes on top of the busy cursor, which stays
    // underneath.
    ArrowOverBusyCursor() : m_active(QApplication::overrideCursor() != nullptr)
    {
        if (m_active)
            QApplication::setOverrideCursor(Qt::ArrowCursor);
    }
    ~ArrowOverBusyCursor()
    {
        if (m_active)
            QApplication::restoreOverrideCursor();
    }
    // A copy would pop the cursor stack a second time and take the busy cursor with it.
    ArrowOverBusyCursor(const ArrowOverBusyCursor&) = delete;
    ArrowOverBusyCursor& operator=(const ArrowOverBusyCursor&) = delete;

private:
    bool m_active;
};

void showBox(QWidget* parent, QMessageBox::Icon icon, const QString& text)
{
    // Must outlive exec(), since its destructor brings the previous cursor back.
    ArrowOverBusyCursor arrow;
    QMessageBox box(icon, QString::fromUtf8(ui::kAppName), text, QMessageBox::Ok, parent);
    box.exec();
}

} // namespace

void ShowWarningBox(QWidget* parent, const QString& text)
{
    showBox(parent, QMessageBox::Warning, text);
}

void ShowErrorBox(QWidget* parent, const QString& text)
{
    showBox(parent, QMessageBox::Critical, text);
}
