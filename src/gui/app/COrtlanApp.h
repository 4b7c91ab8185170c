#pragma once
// The application: it creates the one document and the main frame, routes
// every command to its handler and runs the start-up steps. The QApplication
// itself belongs to main(), so that tests can build a whole window in theirs.

#include <QStringList>

#include <memory>

#include "app/QtPlatform.h"

class CMainFrame;
class COrtlanDoc;
class QTranslator;

class COrtlanApp {
public:
    COrtlanApp();
    ~COrtlanApp();
    COrtlanApp(const COrtlanApp&) = delete;
    COrtlanApp& operator=(const COrtlanApp&) = delete;

    // Creates the document and the frame and shows the frame. `arguments`
    // are the program's (the first is the program itself). False when the
    // program should end at once: a file named on the command line could not
    // be opened.
    bool InitInstance(const QStringList& arguments);

    // The about box.
    void OnAppAbout();

    CMainFrame* mainFrame() const { return m_frame.get(); }
    COrtlanDoc* document() const { return m_document.get(); }
    QtPlatform& platform() { return m_platform; }

private:
    void loadTranslations();
    void connectCommands();
    // The command line names a document: it must open, and then names the
    // untitled document; no image is read from it.
    bool openCommandLineFile(const QStringList& arguments);

    QtPlatform m_platform;
    std::unique_ptr<QTranslator> m_translator;
    std::unique_ptr<COrtlanDoc> m_document;
    std::unique_ptr<CMainFrame> m_frame;
};
