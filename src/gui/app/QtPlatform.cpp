#include "app/QtPlatform.h"

#include <QApplication>
#include <QCursor>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QStringList>

#include "app/MessageBoxes.h"
#include "app/Strings.h"
#include "dialogs/COrtlanResult.h"
#include "dialogs/COrtlanSet.h"
#include "view/CMainFrame.h"
#include "view/COrtlanView1.h"
#include "view/COrtlanView2.h"
#include "view/COrtlanView3.h"
#include "view/COrtlanView4.h"

void QtPlatform::messageBox(const std::string& text)
{
    ShowWarningBox(m_frame, QString::fromStdString(text));
    repaintPanesAfterFailedLoad();
}

void QtPlatform::reportFileError(const std::string& text)
{
    ShowWarningBox(m_frame, QString::fromStdString(text));
    repaintPanesAfterFailedLoad();
}

void QtPlatform::repaintPanesAfterFailedLoad()
{
    // A load that failed after releasing its slot's buffer takes no new
    // snapshot and refreshes nothing: the panes drawn from that buffer have
    // to turn grey all the same.
    if (m_frame)
        m_frame->RepaintPanes();
}

void QtPlatform::rememberFolderOf(const QString& path)
{
    m_lastFolder = QFileInfo(path).absolutePath();
}

void QtPlatform::beginWaitCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void QtPlatform::endWaitCursor()
{
    QApplication::restoreOverrideCursor();
}

void QtPlatform::enableCompareMenu()
{
    if (m_frame)
        m_frame->EnableCompareMenu();
}

void QtPlatform::setTitle(const std::string& title)
{
    // The title is the path of the file just loaded.
    const QString path = QFile::decodeName(QByteArray::fromStdString(title));
    rememberFolderOf(path);
    if (m_frame)
        m_frame->SetTitle(path);
}

std::optional<std::string> QtPlatform::chooseFileToOpen()
{
    QFileDialog dialog(m_frame);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Where the last image came from, as desktop dialogs remember it.
    if (!m_lastFolder.isEmpty())
        dialog.setDirectory(m_lastFolder);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setNameFilters({QString::fromUtf8(ui::kFilterBitmap), QString::fromUtf8(ui::kFilterAll)});
    dialog.selectNameFilter(QString::fromUtf8(ui::kFilterBitmap));
    // 全て lists every file and takes a name as it stands. Qt matches "*.*"
    // literally, which would hide files without an extension, so the pattern
    // is widened once the dialog has applied it; and the default suffix, which
    // Qt appends to any name without a dot, belongs to the bitmap filter only.
    QObject::connect(&dialog, &QFileDialog::filterSelected, &dialog, [&dialog](const QString& filter) {
        const bool allFiles = filter == QString::fromUtf8(ui::kFilterAll);
        dialog.setDefaultSuffix(allFiles ? QString() : QString::fromUtf8(ui::kDefaultSuffix));
        if (!allFiles)
            return;
        if (auto* files = dialog.findChild<QFileSystemModel*>())
            files->setNameFilters({QStringLiteral("*")});
    });
    dialog.setDefaultSuffix(QString::fromUtf8(ui::kDefaultSuffix));
    dialog.selectFile(QString::fromUtf8(ui::kInitialFileName));
    if (dialog.exec() != QDialog::Accepted)
        return std::nullopt;
    const QStringList files = dialog.selectedFiles();
    if (files.isEmpty())
        return std::nullopt;
    rememberFolderOf(files.front());
    return QFile::encodeName(files.front()).toStdString();
}

bool QtPlatform::runSettingsDialog(int& luminance, int& range)
{
    COrtlanSet dialog(m_frame);
    dialog.m_nLuminance = luminance;
    dialog.m_nRange = range;
    if (dialog.DoModal() != QDialog::Accepted)
        return false;
    luminance = dialog.m_nLuminance;
    range = dialog.m_nRange;
    return true;
}

void QtPlatform::runResultDialog()
{
    COrtlanResult dialog(m_frame);
    dialog.DoModal();
}

void QtPlatform::rebuildOffscreen(int pane)
{
    switch (pane) {
    case 1: COrtlanView1::RebuildOffscreen(); break;
    case 2: COrtlanView2::RebuildOffscreen(); break;
    case 3: COrtlanView3::RebuildOffscreen(); break;
    case 4: COrtlanView4::RebuildOffscreen(); break;
    default: break;
    }
}

void QtPlatform::paintOffscreen(int pane)
{
    switch (pane) {
    case 1: COrtlanView1::PaintOffscreen(); break;
    case 2: COrtlanView2::PaintOffscreen(); break;
    case 3: COrtlanView3::PaintOffscreen(); break;
    case 4: COrtlanView4::PaintOffscreen(); break;
    default: break;
    }
}

void QtPlatform::updateAllViews()
{
    if (m_frame)
        m_frame->UpdateAllViews();
}
