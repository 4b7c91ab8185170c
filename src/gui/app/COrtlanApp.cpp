/*
 * Starts the program's window and ties its commands to the objects that carry them out. Start-up
 * runs in a fixed order: translations, document, frame, command connections, the command-line
 * file, and last the showing of the frame. From then on a triggered action runs its handler on the
 * document, the frame or the application, and the frame's menu state is refreshed afterwards. The
 * handlers hold references to the document and the frame, so the frame with its connections is
 * torn down first.
 */
#include "app/COrtlanApp.h"

#include <QAction>
#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <functional>
#include <utility>

#include "app/CAboutDlg.h"
#include "app/CommandIds.h"
#include "app/MessageBoxes.h"
#include "app/Strings.h"
#include "doc/COrtlanDoc.h"
#include "view/CMainFrame.h"

namespace {

// A checkable command's state once its action has been triggered.
bool checked(const CMainFrame& frame, int id)
{
    // Qt toggles a checkable action before it emits triggered, so this is already the new state.
    // The action is dereferenced untested: `id` must name a command the frame has.
    return frame.commandAction(id)->isChecked();
}

} // namespace

COrtlanApp::COrtlanApp() = default;

COrtlanApp::~COrtlanApp()
{
    // The frame and its panes go before the document, which frees the store.
    m_frame.reset();
    m_document.reset();
    // Null when no translation was loaded. Otherwise the application lets go of the translator
    // here, before the member is destroyed.
    if (m_translator)
        QCoreApplication::removeTranslator(m_translator.get());
}

bool COrtlanApp::InitInstance(const QStringList& arguments)
{
    QApplication::setApplicationName(QString::fromUtf8(ui::kAppName));
    QApplication::setApplicationVersion(QStringLiteral(ORTLAN_VERSION));
    QApplication::setDesktopFileName(QStringLiteral("ortlan"));
    // Loaded before any widget exists, so the texts Qt creates later are looked up in it.
    loadTranslations();

    // The document works with the platform object, a member declared ahead of it and so destroyed
    // after it.
    m_document = std::make_unique<COrtlanDoc>(m_platform, &m_platform);
    m_frame = std::make_unique<CMainFrame>(*m_document);
    m_platform.attachFrame(m_frame.get());
    connectCommands();
    // Runs while the frame is still hidden: on failure the user sees the error box but no main
    // window.
    if (!openCommandLineFile(arguments))
        return false;
    m_frame->show();
    return true;
}

void COrtlanApp::loadTranslations()
{
    // Qt's own Japanese texts for the standard buttons and the file dialog.
    auto translator = std::make_unique<QTranslator>();
    // The parts join to names such as qtbase_ja, looked for in Qt's own translations folder. If
    // none loads, the translator is dropped and Qt keeps its built-in texts.
    if (translator->load(QLocale(QLocale::Japanese, QLocale::Japan), QStringLiteral("qtbase"), QStringLiteral("_"),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        // Installing does not pass ownership, so the member must keep the translator alive.
        QCoreApplication::installTranslator(translator.get());
        m_translator = std::move(translator);
    }
}

bool COrtlanApp::openCommandLineFile(const QStringList& arguments)
{
    // Arguments starting with '-' are switches; the first other one names a
    // file. Opening it reads nothing: it only has to open, and its name
    // then stands in the caption in place of "Untitled".
    for (qsizetype i = 1; i < arguments.size(); ++i) {
        // With the arguments "ortlan -x a.bmp b.bmp", index 0 is skipped, "-x" is passed over,
        // a.bmp is tried and b.bmp is never looked at.
        const QString& argument = arguments.at(i);
        if (argument.startsWith(QLatin1Char('-')))
            continue;
        QFile file(argument);
        if (QFileInfo(argument).isDir() || !file.open(QIODevice::ReadOnly)) {
            ShowErrorBox(nullptr, QString::fromUtf8(ui::kFailedToOpenDocument) + QLatin1Char('\n') + argument);
            return false;
        }
        m_frame->SetTitle(QFileInfo(argument).fileName());
        return true;
    }
    // No file was named, which is no failure: the title stays as it was.
    return true;
}

void COrtlanApp::OnAppAbout()
{
    CAboutDlg about(m_frame.get());
    about.DoModal();
}

void COrtlanApp::connectCommands()
{
    COrtlanDoc& doc = *m_document;
    CMainFrame& frame = *m_frame;
    // Which object handles which command. Commands missing here (the Reserve
    // popup's and the edit keys') have no handler and do nothing.
    const std::pair<int, std::function<void()>> handlers[] = {
        {ID_FILE_OPEN, [&doc] { doc.OnFileOpen(); }},
        {ID_FILE_OPEN2, [&doc] { doc.OnFileOpen2(); }},
        {ID_FILE_SETTING, [&doc] { doc.OnFileSetting(); }},
        {ID_APP_EXIT, [&frame] { frame.close(); }},
        {ID_COMPARE_SIMPLE, [&doc] { doc.OnCompareSimple(); }},
        {ID_COMPARE_FUZZY1, [&doc] { doc.OnCompareFuzzy1(); }},
        {ID_COMPARE_FUZZY2, [&doc] { doc.OnCompareFuzzy2(); }},
        {ID_COMPARE_RESULT, [&doc] { doc.OnCompareResult(); }},
        {ID_VIEW_STATUS_BAR, [&frame] { frame.OnBarCheck(); }},
        {ID_APP_ABOUT, [this] { OnAppAbout(); }},
        {ID_NEXT_PANE, [&frame] { frame.ActivateNextPane(true); }},
        {ID_PREV_PANE, [&frame] { frame.ActivateNextPane(false); }},
        {ID_VIEW_ZOOM_IN, [&frame] { frame.ZoomIn(); }},
        {ID_VIEW_ZOOM_OUT, [&frame] { frame.ZoomOut(); }},
        {ID_VIEW_ZOOM_ACTUAL, [&frame] { frame.ZoomActualSize(); }},
        {ID_VIEW_ZOOM_FIT, [&frame] { frame.ZoomToFit(); }},
        {ID_VIEW_LINK_SCROLLING, [&frame] { frame.SetLinkedScrolling(checked(frame, ID_VIEW_LINK_SCROLLING)); }},
        {ID_COMPARE_NEXT_DIFFERENCE, [&frame] { frame.StepDifference(true); }},
        {ID_COMPARE_PREV_DIFFERENCE, [&frame] { frame.StepDifference(false); }},
        {ID_COMPARE_LARGEST_FIRST, [&frame] { frame.SetLargestFirst(checked(frame, ID_COMPARE_LARGEST_FIRST)); }},
        {ID_COMPARE_ZOOM_TO_DIFFERENCE,
         [&frame] { frame.SetZoomToDifferences(checked(frame, ID_COMPARE_ZOOM_TO_DIFFERENCE)); }},
        {ID_VIEW_FLIP, [&frame] { frame.SetFlipped(checked(frame, ID_VIEW_FLIP)); }},
        {ID_VIEW_BLINK, [&frame] { frame.SetBlinking(checked(frame, ID_VIEW_BLINK)); }},
        {ID_VIEW_DIFFERENCE_LIST,
         [&frame] { frame.ShowDifferenceList(checked(frame, ID_VIEW_DIFFERENCE_LIST)); }},
    };
    for (const auto& [id, handler] : handlers) {
        // The handler is copied into the connection because the table is local to this method.
        // With the frame as context object, the connection ends when the frame is destroyed.
        QObject::connect(frame.commandAction(id), &QAction::triggered, &frame, [&frame, handler = handler] {
            handler();
            frame.UpdateMenuState();
        });
    }
}
