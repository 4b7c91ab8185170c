// The desktop application driven as a user drives it: menus and keys, the
// file dialog, drops, comparisons and the report, the panes' pixels and
// scroll ranges, the status bar.

#include <QAbstractButton>
#include <QAction>
#include <QDragEnterEvent>
#include <QDir>
#include <QDropEvent>
#include <QComboBox>
#include <QFileDialog>
#include <QListView>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStatusBar>
#include <QTest>
#include <QUrl>
#include <QWheelEvent>

#include <memory>

#include "FaultInjection.h"
#include "GuiTestSupport.h"
#include "app/COrtlanApp.h"
#include "app/CommandIds.h"
#include "dialogs/COrtlanResult.h"
#include "doc/COrtlanDoc.h"
#include "store/ImageStore.h"
#include "view/CMainFrame.h"
#include "view/COrtlanView1.h"
#include "view/COrtlanView3.h"
#include "view/COrtlanView4.h"
#include "view/StaticSplitter.h"

using namespace guitest;

namespace {

const QColor kGrey(192, 192, 192);

QColor rgb(const Rgb& c)
{
    return QColor(c.r, c.g, c.b);
}

// The second image of the comparison tests: the gradient with one pixel changed.
Rgb gradientWithHole(int x, int y)
{
    return x == 1 && y == 1 ? Rgb{255, 0, 0} : gradient(x, y);
}

} // namespace

class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void startsUntitledWithGreyedMenusAndReady();
    void menuTextsAreExact_data();
    void menuTextsAreExact();
    void splitterStartsAtHalvesAndMovesBothRowsAndColumns();
    void secondImageFirstThenFirstThroughTheFileDialog();
    void cancelledDialogChangesNothing();
    void allFilesFilterListsFilesWithoutAnExtension();
    void dropStopsAtTheFirstFileThatLoads();
    void dropOfAFolderAndABmpOnTheMapPane();
    void remoteUrlsAreRefused();
    void dropOnAScrollBarLoadsAsOnThePicture();
    void openDialogStartsInTheFolderOfTheLastImage();
    void compareOpensTheReportAndPaintsTheLowerPanes();
    void eachCompareItemRunsItsMethod_data();
    void eachCompareItemRunsItsMethod();
    void newLoadDisablesResultAndGreysTheLowerPanes();
    void panesScrollOverTheirOwnExtent();
    void panesDrawStraightFromTheStore();
    void statusBarPrompts_data();
    void statusBarPrompts();
    void statusBarCommandHidesAndShowsTheBar();
    void functionKeysMoveTheActivePane();
    void editAndReserveKeysDoNothing();
    void aboutBoxShowsIconVersionAndOk();
    void outOfMemoryBoxShowsTheArrowOverTheBusyCursor();
    void panesWhoseBuffersAreGoneTurnGrey_data();
    void panesWhoseBuffersAreGoneTurnGrey();
    void commandLineFileOpensNoImage();
    void screenshotOfAllFourPanes();

private:
    COrtlanView* pane(int n) const { return m_frame->pane(n); }
    // Loads through a drop on the pane, as the quickest user path.
    void dropFiles(int paneNumber, const QStringList& paths) { guitest::dropFiles(m_frame, paneNumber, paths); }
    bool sendDrop(int paneNumber, const QList<QUrl>& urls) { return guitest::sendDrop(pane(paneNumber)->viewport(), urls); }
    void openThroughDialog(Qt::Key item, const QString& path);
    // Runs a compare item of the 比較 menu and returns the report's text.
    QString compareWith(Qt::Key item) { return guitest::compareWith(m_frame, m_scope, item); }
    QString compareExactly() { return compareWith(Qt::Key_C); }

    AppFixture m_fixture;
    // The fixture's, under short names.
    std::unique_ptr<COrtlanApp>& m_app = m_fixture.app;
    CMainFrame* m_frame = nullptr;
    QTemporaryDir* m_dir = nullptr;
    QObject* m_scope = nullptr;
};

void MainWindowTest::init()
{
    QVERIFY(m_fixture.start(this));
    m_frame = m_fixture.frame;
    m_scope = m_fixture.scope;
    m_dir = m_fixture.dir.get();
}

void MainWindowTest::cleanup()
{
    QVERIFY2(m_fixture.finish(), "a modal dialog was left open and had to be closed by the watchdog");
}

void MainWindowTest::openThroughDialog(Qt::Key item, const QString& path)
{
    auto sawFilters = std::make_shared<QStringList>();
    auto sawButtons = std::make_shared<QStringList>();
    whenModal<QFileDialog>(m_scope, [path, sawFilters, sawButtons](QFileDialog* dialog) {
        *sawFilters = QStringList{dialog->selectedNameFilter()} + dialog->nameFilters();
        for (QPushButton* button : dialog->findChildren<QPushButton*>())
            sawButtons->append(button->text());
        chooseFileInDialog(dialog, path);
    });
    QVERIFY(activate(m_frame));
    chooseMenuItem(m_frame, Qt::Key_F, item);
    QCOMPARE(*sawFilters, (QStringList{QStringLiteral("bitmap files(*.bmp)"), QStringLiteral("bitmap files(*.bmp)"),
                                       QStringLiteral("全て(*.*)")}));
    // Qt's own Japanese texts are loaded.
    QVERIFY2(sawButtons->contains(QStringLiteral("キャンセル")), qPrintable(sawButtons->join(u',')));
}

void MainWindowTest::startsUntitledWithGreyedMenusAndReady()
{
    QCOMPARE(m_frame->windowTitle(), QStringLiteral("Untitled - Ortlan"));
    const MainMenu& menus = m_frame->menus();
    QVERIFY(menus.file->menuAction()->isEnabled());
    QVERIFY(!menus.compare->menuAction()->isEnabled());
    QVERIFY(menus.view->menuAction()->isEnabled());
    QVERIFY(!menus.reserve->menuAction()->isEnabled());
    QVERIFY(menus.help->menuAction()->isEnabled());
    QCOMPARE(m_frame->messagePane()->text(), QStringLiteral("レディ"));
    // The offscreen platform cannot tell the lock keys: the indicators stay blank.
    for (int i = 0; i < 3; ++i)
        QVERIFY(m_frame->indicator(i)->text().isEmpty());
    QVERIFY(m_frame->commandAction(ID_VIEW_STATUS_BAR)->isChecked());
    // The message pane first, then CAP, NUM and SCRL from left to right.
    QVERIFY(m_frame->messagePane()->x() < m_frame->indicator(0)->x());
    QVERIFY(m_frame->indicator(0)->x() < m_frame->indicator(1)->x());
    QVERIFY(m_frame->indicator(1)->x() < m_frame->indicator(2)->x());

    // Alt+C opens nothing while 比較 is greyed.
    QTest::keyClick(m_frame, Qt::Key_C, Qt::AltModifier);
    QVERIFY(QApplication::activePopupWidget() == nullptr);

    for (int n = 1; n <= 4; ++n) {
        QCOMPARE(pane(n)->scrollExtent(), QSize(100, 100));
        QCOMPARE(widgetPixel(pane(n)->viewport(), 1, 1), kGrey);
        QCOMPARE(widgetPixel(pane(n)->viewport(), 120, 110), kGrey);
    }
    QVERIFY(qobject_cast<COrtlanView1*>(m_frame->splitter()->GetPane(0, 0)));
    QVERIFY(qobject_cast<COrtlanView3*>(m_frame->splitter()->GetPane(1, 0)));
}

void MainWindowTest::menuTextsAreExact_data()
{
    QTest::addColumn<int>("popup");
    QTest::addColumn<QStringList>("items");
    QTest::newRow("ファイル") << 0
                          << QStringList{"開く...\tCtrl+O(&O)", "開く2\t(&2)", "", "設定\t(&S)", "",
                                         "アプリケーションの終了(&X)"};
    QTest::newRow("比較") << 1
                        << QStringList{"単純比較(&C)", "あいまい比較1(&1)", "あいまい比較2(&2)", "", "結果(&R)", "",
                                       "次の相違\tF8(&N)", "前の相違\tShift+F8(&P)", "大きい順(&L)",
                                       "小さな相違を拡大(&Z)"};
    QTest::newRow("表示") << 2
                        << QStringList{"ステータス バー(&S)", "", "拡大\tCtrl++(&I)", "縮小\tCtrl+-(&O)",
                                       "等倍\tCtrl+0(&A)", "全体表示\tCtrl+9(&F)", "スクロール連動(&L)", "",
                                       "入れ替え\tCtrl+T(&T)", "点滅(&B)", "相違一覧(&D)"};
    QTest::newRow("Reserve") << 3
                             << QStringList{"編集(&E)", "新規作成\tCtrl+N(&N)", "上書き保存\tCtrl+S(&S)",
                                            "名前を付けて保存(&A)...", "", "印刷...\tCtrl+P(&P)",
                                            "印刷プレビュー(&V)", "プリンタの設定(&R)..."};
    QTest::newRow("ヘルプ") << 4 << QStringList{"バージョン情報 Ortlan(&A)..."};
}

void MainWindowTest::menuTextsAreExact()
{
    QFETCH(int, popup);
    QFETCH(QStringList, items);
    const QStringList titles{"ファイル(&F)", "比較(&C)", "表示(&V)", "Reserve", "ヘルプ(&H)"};
    const QList<QAction*> bar = m_frame->menuBar()->actions();
    QCOMPARE(bar.size(), titles.size());
    QCOMPARE(bar.at(popup)->text(), titles.at(popup));
    QStringList texts;
    for (QAction* action : bar.at(popup)->menu()->actions())
        texts.append(action->isSeparator() ? QString() : action->text());
    QCOMPARE(texts, items);
    if (popup == 3) {
        QStringList edit;
        for (QAction* action : bar.at(3)->menu()->actions().at(0)->menu()->actions())
            edit.append(action->isSeparator() ? QString() : action->text());
        QCOMPARE(edit, (QStringList{"元に戻す\tCtrl+Z(&U)", "", "切り取り\tCtrl+X(&T)", "コピー\tCtrl+C(&C)",
                                    "貼り付け\tCtrl+V(&P)"}));
    }
}

void MainWindowTest::splitterStartsAtHalvesAndMovesBothRowsAndColumns()
{
    StaticSplitter* splitter = m_frame->splitter();
    // Halves of the frame's client area at creation, status bar strip included.
    const int clientHeight = m_frame->height() - m_frame->menuBar()->sizeHint().height();
    QCOMPARE(splitter->columnWidth(0), m_frame->width() / 2);
    QCOMPARE(splitter->rowHeight(0), clientHeight / 2);
    QCOMPARE(pane(1)->width(), m_frame->width() / 2);
    QCOMPARE(pane(2)->x(), pane(4)->x());

    // Dragging the column bar moves it for both rows.
    const QPoint bar(splitter->columnWidth(0) + 2, 10);
    QTest::mousePress(splitter, Qt::LeftButton, Qt::NoModifier, bar);
    QTest::mouseMove(splitter, bar - QPoint(100, 0));
    QTest::mouseRelease(splitter, Qt::LeftButton, Qt::NoModifier, bar - QPoint(100, 0));
    QCOMPARE(pane(1)->width(), m_frame->width() / 2 - 100);
    QCOMPARE(pane(3)->width(), pane(1)->width());
    QCOMPARE(pane(2)->x(), pane(4)->x());

    // Neither bar goes past the minimum of 16 pixels.
    splitter->moveColumnBar(0);
    splitter->moveRowBar(100000);
    QCOMPARE(pane(1)->width(), 16);
    QCOMPARE(pane(3)->height(), 16);
    QCOMPARE(pane(4)->height(), 16);
}

void MainWindowTest::secondImageFirstThenFirstThroughTheFileDialog()
{
    const QString second = writeBmp(*m_dir, "second.bmp", 6, 4, gradient);
    const QString first = writeBmp(*m_dir, "first.bmp", 5, 7, gradientWithHole);

    openThroughDialog(Qt::Key_2, second);
    QCOMPARE(m_frame->windowTitle(), second + " - Ortlan");
    QCOMPARE(pane(2)->scrollExtent(), QSize(6, 4));
    QCOMPARE(widgetPixel(pane(2)->viewport(), 3, 2), rgb(gradient(3, 2)));
    QCOMPARE(widgetPixel(pane(2)->viewport(), 6, 2), kGrey);
    for (int n : {1, 3, 4})
        QCOMPARE(widgetPixel(pane(n)->viewport(), 0, 0), kGrey);
    QVERIFY(!m_frame->menus().compare->menuAction()->isEnabled());

    openThroughDialog(Qt::Key_O, first);
    QCOMPARE(m_frame->windowTitle(), first + " - Ortlan");
    QCOMPARE(widgetPixel(pane(1)->viewport(), 1, 1), QColor(255, 0, 0));
    QVERIFY(m_frame->menus().compare->menuAction()->isEnabled());
    // The map panes are grey, at the size of the common area.
    for (int n : {3, 4}) {
        QCOMPARE(pane(n)->scrollExtent(), QSize(5, 4));
        QCOMPARE(widgetPixel(pane(n)->viewport(), 0, 0), kGrey);
    }
    QVERIFY(!m_frame->commandAction(ID_COMPARE_RESULT)->isEnabled());

    // Ctrl+O is the first image's key.
    const QString again = writeBmp(*m_dir, "again.bmp", 2, 2, gradient);
    whenModal<QFileDialog>(m_scope, [again](QFileDialog* dialog) {
        chooseFileInDialog(dialog, again);
    });
    QVERIFY(activate(m_frame));
    QTest::keyClick(m_frame, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(m_frame->windowTitle(), again + " - Ortlan");
    QCOMPARE(pane(1)->scrollExtent(), QSize(2, 2));
}

void MainWindowTest::cancelledDialogChangesNothing()
{
    const QString first = writeBmp(*m_dir, "first.bmp", 3, 3, gradient);
    dropFiles(1, {first});
    whenModal<QFileDialog>(m_scope, [](QFileDialog* dialog) { dialog->reject(); });
    QVERIFY(activate(m_frame));
    chooseMenuItem(m_frame, Qt::Key_F, Qt::Key_O);
    QCOMPARE(m_frame->windowTitle(), first + " - Ortlan");
    QCOMPARE(pane(1)->scrollExtent(), QSize(3, 3));
    QCOMPARE(ImageStore.state[SLOT_FIRST], SLOT_LOADED);
}

void MainWindowTest::allFilesFilterListsFilesWithoutAnExtension()
{
    const QString bare = writeBmp(*m_dir, "bare", 2, 2, gradient);
    writeBmp(*m_dir, "image.bmp", 2, 2, gradient);
    auto listed = std::make_shared<QStringList>();
    const QString folder = m_dir->path();
    whenModal<QFileDialog>(m_scope, [folder, bare, listed](QFileDialog* dialog) {
        auto* types = dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        auto* list = dialog->findChild<QListView*>(QStringLiteral("listView"));
        if (types == nullptr || list == nullptr) {
            dialog->reject();
            return;
        }
        dialog->setDirectory(folder);
        types->setCurrentIndex(1); // 全て(*.*), as the user picks it
        emit types->activated(1);
        emit types->textActivated(types->currentText());
        // The folder is read in the background.
        (void)QTest::qWaitFor([list] { return list->model()->rowCount(list->rootIndex()) >= 2; }, 5000);
        for (int row = 0; row < list->model()->rowCount(list->rootIndex()); ++row)
            listed->append(list->model()->index(row, 0, list->rootIndex()).data().toString());
        chooseFileInDialog(dialog, bare);
    });
    QVERIFY(activate(m_frame));
    chooseMenuItem(m_frame, Qt::Key_F, Qt::Key_O);
    QVERIFY2(listed->contains(QStringLiteral("bare")), qPrintable(listed->join(u',')));
    QCOMPARE(m_frame->windowTitle(), bare + " - Ortlan");
}

void MainWindowTest::dropStopsAtTheFirstFileThatLoads()
{
    const QString text = writeFile(*m_dir, "notes.txt", QByteArray("this is not a bitmap at all"));
    const QString bmp = writeBmp(*m_dir, "good.bmp", 4, 3, gradient);
    const QString never = writeBmp(*m_dir, "never.bmp", 9, 9, gradient);
    auto seen = std::make_shared<QList<SeenBox>>();
    collectMessageBoxes(m_scope, seen);

    dropFiles(2, {text, bmp, never});
    QCOMPARE(m_frame->windowTitle(), bmp + " - Ortlan");
    QCOMPARE(seen->size(), 1);
    QCOMPARE(seen->at(0).text, QStringLiteral("BMP File Header異常 3"));
    QCOMPARE(seen->at(0).caption, QStringLiteral("Ortlan"));
    QCOMPARE(seen->at(0).icon, int(QMessageBox::Warning));
    QCOMPARE(seen->at(0).cursorShape, -1); // no busy cursor over the box
    QCOMPARE(ImageStore.width[SLOT_SECOND], 4);
    QCOMPARE(pane(2)->scrollExtent(), QSize(4, 3));
    QCOMPARE(ImageStore.state[SLOT_FIRST], SLOT_EMPTY);
    QVERIFY(QApplication::overrideCursor() == nullptr);
}

void MainWindowTest::dropOfAFolderAndABmpOnTheMapPane()
{
    const QString bmp = writeBmp(*m_dir, "first.bmp", 3, 2, gradient);
    auto seen = std::make_shared<QList<SeenBox>>();
    collectMessageBoxes(m_scope, seen);
    // Another window is in front: the drop brings the frame forward.
    QWidget other;
    other.show();
    QVERIFY(activate(&other));
    dropFiles(3, {m_dir->path(), bmp});
    QTRY_COMPARE(QApplication::activeWindow(), m_frame);
    QCOMPARE(m_frame->windowTitle(), bmp + " - Ortlan");
    QVERIFY(seen->isEmpty());
    QCOMPARE(ImageStore.state[SLOT_FIRST], SLOT_LOADED);
    QCOMPARE(ImageStore.state[SLOT_SECOND], SLOT_EMPTY);
    QCOMPARE(pane(1)->scrollExtent(), QSize(3, 2));

    // Pane 4 feeds the second image, never a map.
    const QString second = writeBmp(*m_dir, "second.bmp", 5, 5, gradient);
    dropFiles(4, {second});
    QCOMPARE(ImageStore.width[SLOT_SECOND], 5);
    QCOMPARE(pane(2)->scrollExtent(), QSize(5, 5));
}

void MainWindowTest::remoteUrlsAreRefused()
{
    const QString bmp = writeBmp(*m_dir, "first.bmp", 3, 2, gradient);
    QVERIFY(!sendDrop(1, {QUrl(QStringLiteral("https://example.org/a.bmp"))}));
    QVERIFY(!sendDrop(1, {QUrl::fromLocalFile(bmp), QUrl(QStringLiteral("https://example.org/a.bmp"))}));
    QTest::qWait(20);
    QCOMPARE(m_frame->windowTitle(), QStringLiteral("Untitled - Ortlan"));
    QCOMPARE(ImageStore.state[SLOT_FIRST], SLOT_EMPTY);
}

void MainWindowTest::dropOnAScrollBarLoadsAsOnThePicture()
{
    // A small pane: its scroll bars show, before and after each image.
    m_frame->splitter()->moveColumnBar(60);
    m_frame->splitter()->moveRowBar(60);
    COrtlanView* target = pane(1);
    for (QScrollBar* bar : {target->horizontalScrollBar(), target->verticalScrollBar()}) {
        QTRY_VERIFY(bar->isVisible());
        // The window system hands a drag to the widget under the mouse that
        // takes drops, or to the nearest parent that does: the pane itself.
        QWidget* receiver = bar;
        while (receiver != nullptr && !receiver->acceptDrops())
            receiver = receiver->parentWidget();
        QCOMPARE(receiver, target);
        const QString image = writeBmp(*m_dir, QStringLiteral("bar%1.bmp").arg(bar->orientation()), 90, 80, gradient);
        QVERIFY(guitest::sendDrop(target, {QUrl::fromLocalFile(image)}, bar->geometry().center()));
        QTRY_COMPARE(m_frame->windowTitle(), image + " - Ortlan");
        QCOMPARE(ImageStore.state[SLOT_FIRST], SLOT_LOADED);
    }
}

void MainWindowTest::openDialogStartsInTheFolderOfTheLastImage()
{
    QTemporaryDir dropped;
    QTemporaryDir chosen;
    dropFiles(2, {writeBmp(dropped, "second.bmp", 3, 2, gradient)});
    const QString first = writeBmp(chosen, "first.bmp", 3, 2, gradient);
    auto folders = std::make_shared<QStringList>();
    whenModal<QFileDialog>(m_scope, [folders, first](QFileDialog* dialog) {
        folders->append(dialog->directory().absolutePath());
        chooseFileInDialog(dialog, first);
    });
    QVERIFY(activate(m_frame));
    QTest::keyClick(m_frame, Qt::Key_O, Qt::ControlModifier);
    QCOMPARE(m_frame->windowTitle(), first + " - Ortlan");
    whenModal<QFileDialog>(m_scope, [folders](QFileDialog* dialog) {
        folders->append(dialog->directory().absolutePath());
        dialog->reject();
    });
    QVERIFY(activate(m_frame));
    chooseMenuItem(m_frame, Qt::Key_F, Qt::Key_2);
    QCOMPARE(*folders, (QStringList{QDir(dropped.path()).absolutePath(), QDir(chosen.path()).absolutePath()}));
}

void MainWindowTest::compareOpensTheReportAndPaintsTheLowerPanes()
{
    dropFiles(1, {writeBmp(*m_dir, "first.bmp", 4, 3, gradient)});
    dropFiles(2, {writeBmp(*m_dir, "second.bmp", 4, 3, gradientWithHole)});

    const QString report = QStringLiteral("<<比較結果>>\n"
                                          "横ピクセル数　　 = 4\n"
                                          "縦ピクセル数　　 = 3\n"
                                          "総ピクセル数　　 = 12\n"
                                          "一致ピクセル数　 = 11\n"
                                          "不一致ピクセル数 = 1\n"
                                          "一致率 =  91.66％\n");
    QCOMPARE(compareExactly(), report);
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(m_frame->commandAction(ID_COMPARE_RESULT)->isEnabled());

    // Pane 3: white where matched, black where not; pane 4: the first image
    // where matched, middle grey where not; the background grey outside.
    QWidget* map = pane(3)->viewport();
    QWidget* masked = pane(4)->viewport();
    QCOMPARE(widgetPixel(map, 0, 0), QColor(255, 255, 255));
    QCOMPARE(widgetPixel(map, 1, 1), QColor(0, 0, 0));
    QCOMPARE(widgetPixel(map, 4, 1), kGrey);
    QCOMPARE(widgetPixel(masked, 2, 1), rgb(gradient(2, 1)));
    QCOMPARE(widgetPixel(masked, 1, 1), QColor(128, 128, 128));
    QCOMPARE(widgetPixel(masked, 1, 3), kGrey);

    // 結果 shows the same report again; キャンセル closes it just as OK does.
    auto again = std::make_shared<QString>();
    whenModal<COrtlanResult>(m_scope, [again](COrtlanResult* dialog) {
        *again = dialog->resultEdit()->toPlainText();
        dialog->cancelButton()->click();
    });
    QVERIFY(activate(m_frame));
    chooseMenuItem(m_frame, Qt::Key_C, Qt::Key_R);
    QCOMPARE(*again, report);
}

void MainWindowTest::eachCompareItemRunsItsMethod_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<int>("matched");
    QTest::newRow("単純比較") << int(Qt::Key_C) << 10;
    QTest::newRow("あいまい比較1") << int(Qt::Key_1) << 11;
    QTest::newRow("あいまい比較2") << int(Qt::Key_2) << 12;
}

void MainWindowTest::eachCompareItemRunsItsMethod()
{
    QFETCH(int, item);
    QFETCH(int, matched);
    // Steps of 60 between neighbours. In the second image one pixel is off by
    // 5 (within the luminance threshold of 10) and one holds its right
    // neighbour's colour (found only among the neighbours).
    auto first = [](int x, int y) { return Rgb{static_cast<uint8_t>(x * 60), static_cast<uint8_t>(y * 60), 0}; };
    auto second = [first](int x, int y) {
        if (x == 1 && y == 1)
            return Rgb{65, 60, 0};
        return x == 2 && y == 1 ? first(3, 1) : first(x, y);
    };
    dropFiles(1, {writeBmp(*m_dir, "first.bmp", 4, 3, first)});
    dropFiles(2, {writeBmp(*m_dir, "second.bmp", 4, 3, second)});
    const QString report = compareWith(Qt::Key(item));
    QVERIFY2(report.contains(QStringLiteral("一致ピクセル数　 = %1\n").arg(matched)), qPrintable(report));
}

void MainWindowTest::newLoadDisablesResultAndGreysTheLowerPanes()
{
    dropFiles(1, {writeBmp(*m_dir, "first.bmp", 4, 3, gradient)});
    dropFiles(2, {writeBmp(*m_dir, "second.bmp", 4, 3, gradient)});
    QVERIFY(compareExactly().contains(QStringLiteral("一致率 = 100.00％")));
    QCOMPARE(widgetPixel(pane(3)->viewport(), 0, 0), QColor(255, 255, 255));

    // A new image of the same size: the map panes turn grey all the same.
    dropFiles(2, {writeBmp(*m_dir, "same-size.bmp", 4, 3, gradientWithHole)});
    QVERIFY(!m_frame->commandAction(ID_COMPARE_RESULT)->isEnabled());
    for (int n : {3, 4}) {
        QCOMPARE(pane(n)->scrollExtent(), QSize(4, 3));
        QCOMPARE(widgetPixel(pane(n)->viewport(), 0, 0), kGrey);
    }

    const QString smaller = writeBmp(*m_dir, "smaller.bmp", 3, 2, gradient);
    dropFiles(2, {smaller});
    QVERIFY(!m_frame->commandAction(ID_COMPARE_RESULT)->isEnabled());
    QVERIFY(m_frame->menus().compare->menuAction()->isEnabled()); // never greyed again
    for (int n : {3, 4}) {
        QCOMPARE(pane(n)->scrollExtent(), QSize(3, 2));
        QCOMPARE(widgetPixel(pane(n)->viewport(), 0, 0), kGrey);
    }
    QCOMPARE(widgetPixel(pane(1)->viewport(), 3, 2), rgb(gradient(3, 2)));
}

void MainWindowTest::panesScrollOverTheirOwnExtent()
{
    dropFiles(1, {writeBmp(*m_dir, "first.bmp", 300, 200, gradient)});
    dropFiles(2, {writeBmp(*m_dir, "second.bmp", 120, 400, gradient)});
    const QSize extents[4] = {{300, 200}, {120, 400}, {120, 200}, {120, 200}};
    m_frame->splitter()->moveColumnBar(60);
    m_frame->splitter()->moveRowBar(60);
    for (int n = 1; n <= 4; ++n) {
        const QSize extent = extents[n - 1];
        QCOMPARE(pane(n)->scrollExtent(), extent);
        const QSize visible = pane(n)->viewport()->size();
        QCOMPARE(pane(n)->horizontalScrollBar()->maximum(), qMax(0, extent.width() - visible.width()));
        QCOMPARE(pane(n)->verticalScrollBar()->maximum(), qMax(0, extent.height() - visible.height()));
    }
    // Scrolled to the end, the last column of the image sits at the right edge.
    COrtlanView* first = pane(1);
    first->horizontalScrollBar()->setValue(first->horizontalScrollBar()->maximum());
    const int lastX = first->viewport()->width() - 1;
    QCOMPARE(widgetPixel(first->viewport(), lastX, 0), rgb(gradient(299, 0)));
}

void MainWindowTest::panesDrawStraightFromTheStore()
{
    // No pane keeps a picture of its own: a byte changed in the store's
    // buffer shows at the next paint, in the pane and in the masked pane.
    dropFiles(1, {writeBmp(*m_dir, "first.bmp", 30, 20, gradient)});
    dropFiles(2, {writeBmp(*m_dir, "second.bmp", 30, 20, gradient)});
    compareExactly();
    uint8_t* pixel = ImageStore.pixels[SLOT_FIRST] + 3 * (5 * 30 + 7);
    pixel[0] = 11; // blue
    pixel[1] = 22; // green
    pixel[2] = 33; // red
    QCOMPARE(widgetPixel(pane(1)->viewport(), 7, 5), QColor(33, 22, 11));
    QCOMPARE(widgetPixel(pane(4)->viewport(), 7, 5), QColor(33, 22, 11));
}

void MainWindowTest::statusBarPrompts_data()
{
    QTest::addColumn<int>("popup");
    QTest::addColumn<int>("command");
    QTest::addColumn<QString>("prompt");
    QTest::newRow("開く") << int(Qt::Key_F) << int(ID_FILE_OPEN) << QStringLiteral("既存のファイルを開く");
    QTest::newRow("開く2") << int(Qt::Key_F) << int(ID_FILE_OPEN2) << QString();
    QTest::newRow("設定") << int(Qt::Key_F) << int(ID_FILE_SETTING) << QString();
    QTest::newRow("終了") << int(Qt::Key_F) << int(ID_APP_EXIT)
                        << QStringLiteral("アプリケーションを終了し、ファイルの保存を指示");
    QTest::newRow("ステータス バー") << int(Qt::Key_V) << int(ID_VIEW_STATUS_BAR)
                              << QStringLiteral("ステータス バーの 表示/非表示");
    QTest::newRow("バージョン情報") << int(Qt::Key_H) << int(ID_APP_ABOUT)
                             << QStringLiteral("プログラム情報、バージョン、著作権を表示します。");
    QTest::newRow("単純比較") << int(Qt::Key_C) << int(ID_COMPARE_SIMPLE) << QString();
    QTest::newRow("結果") << int(Qt::Key_C) << int(ID_COMPARE_RESULT) << QString();
}

void MainWindowTest::statusBarPrompts()
{
    QFETCH(int, popup);
    QFETCH(int, command);
    QFETCH(QString, prompt);
    // Wide enough for every prompt on one line beside the other panes.
    m_frame->resize(1000, m_frame->height());
    if (popup == Qt::Key_C)
        m_frame->EnableCompareMenu();
    QTest::keyClick(m_frame, Qt::Key(popup), Qt::AltModifier);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    QVERIFY(menu);
    menu->setActiveAction(m_frame->commandAction(command));
    QCOMPARE(m_frame->messagePane()->text(), prompt);
    QTest::keyClick(menu, Qt::Key_Escape);
    QTest::keyClick(m_frame->menuBar(), Qt::Key_Escape);
    QTRY_VERIFY(QApplication::activePopupWidget() == nullptr);
    QTRY_COMPARE(m_frame->messagePane()->text(), QStringLiteral("レディ"));
}

void MainWindowTest::statusBarCommandHidesAndShowsTheBar()
{
    chooseMenuItem(m_frame, Qt::Key_V, Qt::Key_S);
    QVERIFY(m_frame->statusBar()->isHidden());
    QVERIFY(!m_frame->commandAction(ID_VIEW_STATUS_BAR)->isChecked());
    QVERIFY(activate(m_frame));
    chooseMenuItem(m_frame, Qt::Key_V, Qt::Key_S);
    QVERIFY(!m_frame->statusBar()->isHidden());
    QVERIFY(m_frame->commandAction(ID_VIEW_STATUS_BAR)->isChecked());
}

void MainWindowTest::functionKeysMoveTheActivePane()
{
    QCOMPARE(m_frame->activePane(), 1);
    QTRY_VERIFY(pane(1)->hasFocus());
    for (int expected : {2, 3, 4, 1, 2}) {
        QTest::keyClick(m_frame, Qt::Key_F6);
        QCOMPARE(m_frame->activePane(), expected);
        QVERIFY(pane(expected)->hasFocus());
    }
    for (int expected : {1, 4, 3}) {
        QTest::keyClick(m_frame, Qt::Key_F6, Qt::ShiftModifier);
        QCOMPARE(m_frame->activePane(), expected);
        QVERIFY(pane(expected)->hasFocus());
    }
}

void MainWindowTest::editAndReserveKeysDoNothing()
{
    const QString first = writeBmp(*m_dir, "first.bmp", 3, 3, gradient);
    dropFiles(1, {first});
    const QStringList before = QDir(m_dir->path()).entryList(QDir::Files);
    const QList<QKeyCombination> keys = {
        Qt::CTRL | Qt::Key_N, Qt::CTRL | Qt::Key_S, Qt::CTRL | Qt::Key_P, Qt::CTRL | Qt::Key_Z,
        Qt::CTRL | Qt::Key_X, Qt::CTRL | Qt::Key_C, Qt::CTRL | Qt::Key_V, Qt::ALT | Qt::Key_Backspace,
        Qt::SHIFT | Qt::Key_Delete, Qt::CTRL | Qt::Key_Insert, Qt::SHIFT | Qt::Key_Insert};
    for (QKeyCombination key : keys)
        QTest::keyClick(m_frame, key.key(), key.keyboardModifiers());
    QTest::qWait(20);
    QVERIFY(QApplication::activeModalWidget() == nullptr);
    QCOMPARE(m_frame->windowTitle(), first + " - Ortlan");
    QCOMPARE(ImageStore.state[SLOT_FIRST], SLOT_LOADED);
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files), before);
}

void MainWindowTest::aboutBoxShowsIconVersionAndOk()
{
    auto seen = std::make_shared<QStringList>();
    auto hasIcon = std::make_shared<bool>(false);
    whenModal<QDialog>(m_scope, [seen, hasIcon](QDialog* about) {
        seen->append(about->windowTitle());
        for (QLabel* label : about->findChildren<QLabel*>()) {
            if (!label->pixmap().isNull())
                *hasIcon = label->pixmap().width() == 32;
            else
                seen->append(label->text());
        }
        for (QPushButton* button : about->findChildren<QPushButton*>())
            seen->append(button->text());
        QTest::keyClick(about, Qt::Key_Escape);
    });
    chooseMenuItem(m_frame, Qt::Key_H, Qt::Key_A);
    QVERIFY(*hasIcon);
    QCOMPARE(seen->size(), 4);
    QCOMPARE(seen->at(0), QStringLiteral("バージョン情報 Ortlan"));
    QCOMPARE(seen->at(1), QStringLiteral("Ortlan Version 1.0"));
    QVERIFY(!seen->at(2).isEmpty());
    QCOMPARE(seen->at(3), QStringLiteral("OK"));
}

void MainWindowTest::outOfMemoryBoxShowsTheArrowOverTheBusyCursor()
{
    // The map of a 4 x 3 and a 3 x 4 image is 3 x 3: its 27 bytes cannot be had.
    FailingAllocator failing(*m_app->document(), [](int, std::size_t bytes) { return bytes == 27; });
    auto seen = std::make_shared<QList<SeenBox>>();
    collectMessageBoxes(m_scope, seen);
    dropFiles(1, {writeBmp(*m_dir, "first.bmp", 4, 3, gradient)});
    dropFiles(2, {writeBmp(*m_dir, "second.bmp", 3, 4, gradient)});
    QCOMPARE(seen->size(), 1);
    QCOMPARE(seen->at(0).text, QStringLiteral("空きメモリ不足"));
    QCOMPARE(seen->at(0).cursorShape, int(Qt::ArrowCursor));
    QVERIFY(QApplication::overrideCursor() == nullptr);
    QVERIFY(!m_frame->menus().compare->menuAction()->isEnabled());
}

void MainWindowTest::panesWhoseBuffersAreGoneTurnGrey_data()
{
    QTest::addColumn<bool>("readError");
    QTest::newRow("refused for memory") << false;
    QTest::newRow("abandoned by a read error") << true;
}

void MainWindowTest::panesWhoseBuffersAreGoneTurnGrey()
{
    QFETCH(bool, readError);
    // Each pane's wheel zooms in once: the steps keep the zoom.
    m_frame->SetZoomToDifferences(false);
    dropFiles(1, {writeBmp(*m_dir, "first.bmp", 40, 30, gradient)});
    dropFiles(2, {writeBmp(*m_dir, "second.bmp", 40, 30, gradientWithHole)});
    compareExactly();
    const QString again = writeBmp(*m_dir, "again.bmp", 40, 30, gradient);
    auto seen = std::make_shared<QList<SeenBox>>();
    collectMessageBoxes(m_scope, seen);
    {
        // The new first image's buffer cannot be had, or its first row
        // cannot be read: either way slot 1's buffer is gone, and no new
        // snapshot is taken.
        FailingAllocator noMemory(*m_app->document(), [readError](int index, std::size_t) { return !readError && index == 0; });
        FaultyFileOpener badRead(*m_app->document(), [readError](const std::string& kind, int index) {
            return readError && kind == "read" && index == 2;
        });
        QVERIFY(sendDrop(1, {QUrl::fromLocalFile(again)}));
        QTRY_COMPARE(seen->size(), 1);
    }
    QCOMPARE(ImageStore.pixels[SLOT_FIRST], nullptr);
    QCOMPARE(seen->at(0).icon, int(QMessageBox::Warning));
    QVERIFY(activate(m_frame));

    // Panes 1 and 4 are drawn from the first image: grey, with the scroll
    // range they had. Panes 2 and 3 are not affected.
    for (int n : {1, 4}) {
        QCOMPARE(pane(n)->scrollExtent(), QSize(40, 30));
        const QImage shown = pane(n)->viewport()->grab().toImage();
        QCOMPARE(shown.pixelColor(1, 1), kGrey);
        QCOMPARE(shown.pixelColor(39, 29), kGrey);
    }
    QCOMPARE(widgetPixel(pane(2)->viewport(), 3, 2), rgb(gradient(3, 2)));
    QCOMPARE(widgetPixel(pane(3)->viewport(), 1, 1), QColor(0, 0, 0));

    // Nothing reads the released buffer (the sanitizer build runs this too):
    // repaint, scroll, zoom, hover and step through the differences in
    // every pane.
    for (int n = 1; n <= 4; ++n) {
        QWidget* viewport = pane(n)->viewport();
        pane(n)->setFocus();
        viewport->repaint();
        pane(n)->horizontalScrollBar()->setValue(3);
        QWheelEvent wheel(QPointF(4, 4), viewport->mapToGlobal(QPointF(4, 4)), QPoint(), QPoint(0, 120), Qt::NoButton,
                          Qt::ControlModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(viewport, &wheel);
        QTest::mouseMove(viewport, QPoint(2, 1));
        QTRY_VERIFY(!m_frame->readoutPane()->text().isEmpty());
        QVERIFY2(m_frame->readoutPane()->text().contains(QStringLiteral("1: —")),
                 qPrintable(m_frame->readoutPane()->text()));
        QTest::keyClick(m_frame, Qt::Key_F8);
        viewport->grab();
    }
    QCOMPARE(m_frame->zoom().log2, 4);
    QVERIFY(m_frame->messagePane()->text().startsWith(QStringLiteral("相違 1 / 1  (1, 1)  1x1")));
}

void MainWindowTest::commandLineFileOpensNoImage()
{
    m_app.reset();
    const QString named = writeBmp(*m_dir, "named.bmp", 3, 3, gradient);
    m_app = std::make_unique<COrtlanApp>();
    QVERIFY(m_app->InitInstance({QStringLiteral("ortlan"), named}));
    m_frame = m_app->mainFrame();
    QCOMPARE(m_frame->windowTitle(), QStringLiteral("named.bmp - Ortlan"));
    QCOMPARE(ImageStore.state[SLOT_FIRST], SLOT_EMPTY);
    QCOMPARE(pane(1)->scrollExtent(), QSize(100, 100));

    m_app.reset();
    auto seen = std::make_shared<QList<SeenBox>>();
    collectMessageBoxes(m_scope, seen);
    m_app = std::make_unique<COrtlanApp>();
    QVERIFY(!m_app->InitInstance({QStringLiteral("ortlan"), m_dir->filePath("missing.bmp")}));
    QCOMPARE(seen->size(), 1);
    QVERIFY(seen->at(0).text.startsWith(QStringLiteral("Failed to open document.")));
    QVERIFY(!m_app->mainFrame()->isVisible());
}

void MainWindowTest::screenshotOfAllFourPanes()
{
    auto picture = [](int x, int y) {
        return Rgb{static_cast<uint8_t>(x * 255 / 320), static_cast<uint8_t>(y * 255 / 240),
                   static_cast<uint8_t>(255 - (x + y) * 255 / 560)};
    };
    auto changed = [picture](int x, int y) {
        const bool spot = (x - 200) * (x - 200) + (y - 90) * (y - 90) < 900 || (x > 40 && x < 90 && y > 150 && y < 200);
        return spot ? Rgb{250, 250, 40} : picture(x, y);
    };
    m_frame->resize(900, 640);
    m_frame->splitter()->moveColumnBar(447);
    m_frame->splitter()->moveRowBar(290);
    dropFiles(1, {writeBmp(*m_dir, "first.bmp", 320, 240, picture)});
    dropFiles(2, {writeBmp(*m_dir, "second.bmp", 320, 240, changed)});
    QVERIFY(compareExactly().contains(QStringLiteral("<<比較結果>>")));
    const QString path = QStringLiteral(ORTLAN_GUI_TEST_OUTPUT_DIR "/ortlan-main-window.png");
    QVERIFY(m_frame->grab().save(path));
    QVERIFY(QFile::exists(path));
}

QTEST_MAIN(MainWindowTest)
#include "tst_main_window.moc"
