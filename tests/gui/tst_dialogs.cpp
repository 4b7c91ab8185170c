// The settings dialog's validation, the result report's text and repaint,
// the about box's icon and the Japanese font.

#include <QAbstractButton>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSet>
#include <QTest>

#include <climits>
#include <memory>
#include <optional>

#include "GuiTestSupport.h"
#include "app/AppIcon.h"
#include "app/COrtlanApp.h"
#include "dialogs/COrtlanResult.h"
#include "dialogs/COrtlanSet.h"
#include "dialogs/IntegerField.h"
#include "store/ImageStore.h"
#include "view/CMainFrame.h"

using namespace guitest;

// Lets QtTest carry an optional through its data tables, where an empty one stands for "no integer
// found".
Q_DECLARE_METATYPE(std::optional<int>)

class DialogsTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this pair around each test function, and around each row of a data-driven one,
    // so rows do not share an application.
    void init();
    void cleanup();

    void scanReadsAnIntegerAsScanfDoes_data();
    void scanReadsAnIntegerAsScanfDoes();
    void settingsValidation_data();
    void settingsValidation();
    void settingsCancelCloseAndEscapeChangeNothing_data();
    void settingsCancelCloseAndEscapeChangeNothing();
    void reportTextIsRebuiltAtEveryPaint();
    void reportIsReadOnlyWithOkFocused_data();
    void reportIsReadOnlyWithOkFocused();
    void iconHasSixteenColoursAtSmallSizes();
    void japaneseTextRenders();

private:
    // Opens 設定 from the menu and runs `act` inside it.
    void runSettings(std::function<void(COrtlanSet*)> act);

    // Created and destroyed per row; the main window belongs to it.
    std::unique_ptr<COrtlanApp> m_app;
    // Owns the polling timers. Deleting it stops a poller whose dialog never came up, so that it
    // cannot answer a dialog of the next test.
    QObject* m_scope = nullptr;
    std::unique_ptr<Watchdog> m_watchdog;
};

void DialogsTest::init()
{
    // Started before the application so that a dialog shown during startup cannot hang the run.
    m_watchdog = std::make_unique<Watchdog>();
    m_scope = new QObject(this);
    m_app = std::make_unique<COrtlanApp>();
    QVERIFY(m_app->InitInstance({QStringLiteral("ortlan")}));
    QVERIFY(QTest::qWaitForWindowExposed(m_app->mainFrame()));
    QVERIFY(activate(m_app->mainFrame()));
}

// Pollers go first, then the application, and the watchdog last, so dialogs raised while closing
// are still caught.
void DialogsTest::cleanup()
{
    delete m_scope;
    m_scope = nullptr;
    m_app.reset();
    const bool fired = m_watchdog->fired();
    m_watchdog.reset();
    // Placed last because the macro returns from the function on failure, which would skip any
    // teardown after it.
    QVERIFY2(!fired, "a modal dialog was left open and had to be closed by the watchdog");
}

// Arms the poller, then opens the dialog by keyboard. The menu choice returns only once the dialog
// has closed, so `act` must close it or leave it to the watchdog. A failed check here returns from
// this helper alone, and the caller carries on.
void DialogsTest::runSettings(std::function<void(COrtlanSet*)> act)
{
    // Shared, because the poller's lambda can outlive this call if the dialog does not appear. It
    // also tells a dialog that never opened from one where `act` did nothing.
    auto ran = std::make_shared<bool>(false);
    whenModal<COrtlanSet>(m_scope, [act, ran](COrtlanSet* dialog) {
        *ran = true;
        act(dialog);
    });
    QVERIFY(activate(m_app->mainFrame()));
    chooseMenuItem(m_app->mainFrame(), Qt::Key_F, Qt::Key_S);
    QVERIFY(*ran);
}

void DialogsTest::scanReadsAnIntegerAsScanfDoes_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<std::optional<int>>("value");
    const std::optional<int> none;
    QTest::newRow("plain") << "12" << std::optional<int>(12);
    QTest::newRow("leading blanks") << " \t 7" << std::optional<int>(7);
    QTest::newRow("signs") << "+5" << std::optional<int>(5);
    QTest::newRow("negative") << "-1" << std::optional<int>(-1);
    QTest::newRow("trailing letters ignored") << "12abc" << std::optional<int>(12);
    QTest::newRow("second number ignored") << "12 34" << std::optional<int>(12);
    // The scan is decimal, so it reads the 0 and stops at the x.
    QTest::newRow("hex prefix is a zero") << "0x10" << std::optional<int>(0);
    QTest::newRow("letters") << "abc" << none;
    QTest::newRow("empty") << "" << none;
    QTest::newRow("blanks only") << "   " << none;
    QTest::newRow("lone minus") << "-" << none;
    QTest::newRow("sign then blank") << "- 1" << none;
    // In UTF-8 these digits are multi-byte characters, and none of their bytes is an ASCII digit.
    QTest::newRow("full-width digits") << "１２" << none;
    QTest::newRow("int max") << "2147483647" << std::optional<int>(INT_MAX);
    QTest::newRow("int min") << "-2147483648" << std::optional<int>(INT_MIN);
    // This is 2^32 + 1, which would turn into a harmless-looking 1 if it were cut to 32 bits.
    QTest::newRow("overflow saturates") << "4294967297" << std::optional<int>(INT_MAX);
    QTest::newRow("underflow saturates") << "-99999999999999999999" << std::optional<int>(INT_MIN);
    // These three rows pin the limit of 63 bytes. After 62 blanks the digit is byte 63 and is
    // still read.
    QTest::newRow("digit at byte 63") << QString(62, ' ') + "5" << std::optional<int>(5);
    // One blank more makes the digit byte 64, so just blanks remain.
    QTest::newRow("digit past byte 63") << QString(63, ' ') + "5" << none;
    // The 61 zeros leave room for two more bytes: 1 and 2 are read, 3 is dropped, and the value is
    // 12.
    QTest::newRow("number cut at byte 63") << QString(61, '0') + "123" << std::optional<int>(12);
}

void DialogsTest::scanReadsAnIntegerAsScanfDoes()
{
    QFETCH(QString, text);
    QFETCH(std::optional<int>, value);
    QCOMPARE(ScanFieldInteger(text.toStdString()), value);
}

void DialogsTest::settingsValidation_data()
{
    QTest::addColumn<QString>("luminance");
    QTest::addColumn<QString>("range");
    QTest::addColumn<QString>("message");  // empty: accepted
    // Accepted rows hold -1, which the test does not look at.
    QTest::addColumn<int>("failingField"); // 0 luminance, 1 range
    QTest::addColumn<int>("storedLuminance");
    QTest::addColumn<int>("storedRange");
    const QString integer = QStringLiteral("Please enter an integer.");
    const QString lumRange = QStringLiteral("Please enter an integer between 0 and 255.");
    const QString rangeRange = QStringLiteral("Please enter an integer between 0 and 8.");
    QTest::newRow("upper bounds") << "255" << "8" << QString() << -1 << 255 << 8;
    QTest::newRow("lower bounds") << "0" << "0" << QString() << -1 << 0 << 0;
    QTest::newRow("number then letters") << "12abc" << " 3" << QString() << -1 << 12 << 3;
    // 10 and 1 are the values a newly started application has; a refusal must leave both as they
    // were.
    QTest::newRow("luminance 256") << "256" << "1" << lumRange << 0 << 10 << 1;
    // The luminance of 20 is valid, yet 10 stays stored: nothing is written until both fields have
    // passed.
    QTest::newRow("range 9") << "20" << "9" << rangeRange << 1 << 10 << 1;
    QTest::newRow("letters") << "abc" << "1" << integer << 0 << 10 << 1;
    QTest::newRow("empty") << "" << "1" << integer << 0 << 10 << 1;
    QTest::newRow("lone minus") << "-" << "1" << integer << 0 << 10 << 1;
    QTest::newRow("minus one") << "-1" << "1" << lumRange << 0 << 10 << 1;
    // The scan saturates at INT_MAX, so the refusal is about the bounds and not about a missing
    // integer.
    QTest::newRow("overflow") << "99999999999" << "1" << lumRange << 0 << 10 << 1;
    // The range field is not read until the luminance field passes.
    QTest::newRow("both bad") << "x" << "99" << integer << 0 << 10 << 1;
    // The range text is empty here. The luminance of 7 passes, which is what lets the check reach
    // the second field.
    QTest::newRow("range letters") << "7" << "" << integer << 1 << 10 << 1;
}

void DialogsTest::settingsValidation()
{
    QFETCH(QString, luminance);
    QFETCH(QString, range);
    QFETCH(QString, message);
    QFETCH(int, failingField);
    QFETCH(int, storedLuminance);
    QFETCH(int, storedRange);

    // The findings are recorded inside the dialog and checked after it closes. A failing QVERIFY
    // in the lambda would merely leave the lambda, with the dialog still open.
    auto boxes = std::make_shared<QList<SeenBox>>();
    auto stayedOpen = std::make_shared<bool>(false);
    auto focusRight = std::make_shared<bool>(false);
    auto selected = std::make_shared<QString>();
    runSettings([=](COrtlanSet* dialog) {
        typeOver(dialog->luminanceEdit(), luminance);
        typeOver(dialog->rangeEdit(), range);
        // Armed before the click on OK, because the message box blocks inside that click. The
        // dialog owns the poller, so it ends with the dialog. When no message is expected, a box
        // that does appear is left to the watchdog and fails the row in cleanup.
        if (!message.isEmpty())
            collectMessageBoxes(dialog, boxes);
        // Returns after any message box has been answered, so the state read below is what the
        // user sees once the box is gone.
        QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
        if (message.isEmpty())
            return;
        // Focus and selection are read before キャンセル is pressed, since that click moves on from the
        // failing field.
        QLineEdit* failing = failingField == 0 ? dialog->luminanceEdit() : dialog->rangeEdit();
        *stayedOpen = dialog->isVisible();
        *focusRight = dialog->focusWidget() == failing;
        *selected = failing->selectedText();
        // Closes the dialog so that the menu choice can return.
        QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
    });
    if (message.isEmpty()) {
        QVERIFY(boxes->isEmpty());
    } else {
        QCOMPARE(boxes->size(), 1);
        QCOMPARE(boxes->at(0).text, message);
        QCOMPARE(boxes->at(0).caption, QStringLiteral("Ortlan"));
        QCOMPARE(boxes->at(0).icon, int(QMessageBox::Warning));
        QVERIFY(*stayedOpen);
        QVERIFY(*focusRight);
        // The whole refused text must be selected, so that the next key typed replaces it.
        QCOMPARE(*selected, failingField == 0 ? luminance : range);
    }
    // The store is global. Rows expecting 10 and 1 come after rows that stored other values, so
    // they rely on a new application bringing the defaults back.
    QCOMPARE(ImageStore.luminanceThreshold, storedLuminance);
    QCOMPARE(ImageStore.rangeThreshold, storedRange);
}

void DialogsTest::settingsCancelCloseAndEscapeChangeNothing_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("キャンセル") << "cancel";
    QTest::newRow("Esc") << "escape";
    QTest::newRow("close box") << "close";
    QTest::newRow("OK failing, then キャンセル") << "fail-then-cancel";
    QTest::newRow("Enter at once") << "enter";
    // Enter presses the focused button: キャンセル reads nothing, so the bad
    // text typed before brings no message.
    QTest::newRow("Enter on キャンセル") << "enter-on-cancel";
}

void DialogsTest::settingsCancelCloseAndEscapeChangeNothing()
{
    QFETCH(QString, how);
    auto shown = std::make_shared<QStringList>();
    auto okHadFocus = std::make_shared<bool>(false);
    auto boxes = std::make_shared<QList<SeenBox>>();
    auto closed = std::make_shared<bool>(false);
    runSettings([=](COrtlanSet* dialog) {
        *shown = {dialog->windowTitle(), dialog->luminanceEdit()->text(), dialog->rangeEdit()->text()};
        *okHadFocus = dialog->focusWidget() == dialog->okButton();
        // Pressed before anything is typed: OK accepts the values shown, 10 and 1, so the stored
        // ones do not change.
        if (how == "enter") {
            QTest::keyClick(dialog->okButton(), Qt::Key_Return);
            return;
        }
        // 200 and 5 are valid and differ from the defaults, so a way out that stored them by
        // mistake would show up. The failing case types 9 instead, one above the range's limit of
        // 8.
        typeOver(dialog->luminanceEdit(), QStringLiteral("200"));
        typeOver(dialog->rangeEdit(), how == "fail-then-cancel" ? QStringLiteral("9") : QStringLiteral("5"));
        if (how == "enter-on-cancel") {
            typeOver(dialog->luminanceEdit(), QStringLiteral("abc"));
            // Tab from OK must land on キャンセル; the Enter that follows is then the focused button's
            // and not the default one's.
            dialog->okButton()->setFocus();
            QTest::keyClick(dialog->okButton(), Qt::Key_Tab);
            if (dialog->focusWidget() != dialog->cancelButton())
                return; // the box check below fails: the dialog is still open
            // If キャンセル did validate the text, the box would be recorded here and answered, and the
            // check after the dialog would report it.
            collectMessageBoxes(dialog, boxes);
            QTest::keyClick(dialog->cancelButton(), Qt::Key_Return);
            *closed = !dialog->isVisible();
            return;
        }
        if (how == "fail-then-cancel") {
            // The refusal itself is expected, so its box is answered into a list that nobody
            // reads.
            collectMessageBoxes(dialog, std::make_shared<QList<SeenBox>>());
            QTest::mouseClick(dialog->okButton(), Qt::LeftButton);
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        } else if (how == "cancel") {
            QTest::mouseClick(dialog->cancelButton(), Qt::LeftButton);
        } else if (how == "escape") {
            QTest::keyClick(dialog, Qt::Key_Escape);
        } else {
            dialog->close();
        }
    });
    // The values shown on opening must be the stored ones, and OK must have the focus before any
    // typing.
    QCOMPARE(*shown, (QStringList{QStringLiteral("設定"), QStringLiteral("10"), QStringLiteral("1")}));
    QVERIFY(*okHadFocus);
    if (how == "enter-on-cancel") {
        QVERIFY(*closed);
        QVERIFY(boxes->isEmpty());
    }
    // Holds for each way out, including OK pressed on the unchanged values.
    QCOMPARE(ImageStore.luminanceThreshold, 10);
    QCOMPARE(ImageStore.rangeThreshold, 1);
}

void DialogsTest::reportTextIsRebuiltAtEveryPaint()
{
    // The result is put straight into the store, with no comparison run, since the report takes
    // its numbers from there.
    ImageStore.width[SLOT_MAP] = 640;
    ImageStore.height[SLOT_MAP] = 480;
    ImageStore.matchCount = 300000;
    // 640 x 480 = 307200 pixels, less 300000 matching ones leaves 7200. The rate is 97.65625
    // percent and is shown as 97.65, cut off and not rounded up to 97.66.
    const QString report = QStringLiteral("<<比較結果>>\n"
                                          "横ピクセル数　　 = 640\n"
                                          "縦ピクセル数　　 = 480\n"
                                          "総ピクセル数　　 = 307200\n"
                                          "一致ピクセル数　 = 300000\n"
                                          "不一致ピクセル数 = 7200\n"
                                          "一致率 =  97.65％\n");
    auto texts = std::make_shared<QStringList>();
    whenModal<COrtlanResult>(m_scope, [texts](COrtlanResult* dialog) {
        QPlainTextEdit* edit = dialog->resultEdit();
        texts->append(dialog->windowTitle());
        texts->append(edit->toPlainText());
        // A repaint reaches only a dialog that is on the screen.
        if (!QTest::qWaitForWindowExposed(dialog))
            texts->append(QStringLiteral("(never exposed)"));
        // Overwrites the report so that the repaint has something to restore.
        edit->setPlainText(QStringLiteral("replaced"));
        texts->append(edit->toPlainText());
        // repaint() paints at once, whereas update() would only queue it, so the text can be read
        // on the next line.
        dialog->repaint();
        texts->append(edit->toPlainText());
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    COrtlanResult dialog(m_app->mainFrame());
    dialog.DoModal();
    // Title, first text, replaced text and rebuilt text. A dialog that was not exposed adds a
    // fifth entry, and one that never opened leaves none; both fail here.
    QCOMPARE(texts->size(), 4);
    QCOMPARE(texts->at(0), QStringLiteral("比較結果"));
    QCOMPARE(texts->at(1), report);
    // Shows that the replacement did take effect; otherwise the last check would pass without any
    // rebuilding.
    QVERIFY(texts->at(2) != report);
    QCOMPARE(texts->at(3), report);
}

void DialogsTest::reportIsReadOnlyWithOkFocused_data()
{
    QTest::addColumn<int>("key");
    QTest::newRow("Enter") << int(Qt::Key_Return);
    QTest::newRow("Esc") << int(Qt::Key_Escape);
}

void DialogsTest::reportIsReadOnlyWithOkFocused()
{
    QFETCH(int, key);
    // A 4 x 3 map with all 12 pixels matching is enough to give the report some text to protect.
    ImageStore.width[SLOT_MAP] = 4;
    ImageStore.height[SLOT_MAP] = 3;
    ImageStore.matchCount = 12;
    auto okFocusedAtStart = std::make_shared<bool>(false);
    auto tabOrder = std::make_shared<QList<QWidget*>>();
    auto textAfterTyping = std::make_shared<QString>();
    auto report = std::make_shared<QString>();
    auto closedByKey = std::make_shared<bool>(false);
    whenModal<COrtlanResult>(m_scope, [=](COrtlanResult* dialog) {
        *okFocusedAtStart = dialog->focusWidget() == dialog->okButton();
        // Tab goes OK, キャンセル, the text, and out of the text again.
        for (int i = 0; i < 3; ++i) {
            // Sent to whichever widget has the focus by then, so the loop follows the real tab
            // order instead of assuming it.
            QTest::keyClick(dialog->focusWidget(), Qt::Key_Tab);
            tabOrder->append(dialog->focusWidget());
        }
        QPlainTextEdit* edit = dialog->resultEdit();
        *report = edit->toPlainText();
        // The text gets the focus explicitly, because the third Tab has already moved on to OK.
        edit->setFocus();
        QTest::keyClicks(edit, QStringLiteral("typed"));
        *textAfterTyping = edit->toPlainText();
        // Enter and Esc close the report with the focus in the text too.
        QTest::keyClick(edit, Qt::Key(key));
        *closedByKey = !dialog->isVisible();
        // Without this a key that failed to close the report would keep DoModal from returning
        // until the watchdog acted.
        if (!*closedByKey)
            dialog->reject();
    });
    COrtlanResult dialog(m_app->mainFrame());
    dialog.DoModal();
    QVERIFY(*okFocusedAtStart);
    // The dialog is a local object and outlives DoModal, so its widgets can still be compared with
    // the recorded pointers.
    QCOMPARE(*tabOrder, (QList<QWidget*>{dialog.cancelButton(), dialog.resultEdit(), dialog.okButton()}));
    QVERIFY(dialog.resultEdit()->isReadOnly());
    QCOMPARE(*textAfterTyping, *report);
    QVERIFY(*closedByKey);
}

void DialogsTest::iconHasSixteenColoursAtSmallSizes()
{
    for (int size : {16, 32}) {
        const QImage icon = DrawAppIcon(size);
        QCOMPARE(icon.size(), QSize(size, size));
        // Holds every colour that is not fully transparent. Half-transparent edge pixels count
        // too, so smoothing the outline would soon exceed sixteen.
        QSet<QRgb> opaque;
        bool transparent = false;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) {
                const QRgb c = icon.pixel(x, y);
                if (qAlpha(c) == 0)
                    transparent = true;
                else
                    opaque.insert(c);
            }
        QVERIFY2(opaque.size() <= 16, qPrintable(QString::number(opaque.size())));
        // A lower bound as well, so that a blank or single-coloured icon does not pass.
        QVERIFY(opaque.size() >= 4);
        QVERIFY(transparent);
    }
    // The larger size has no colour limit here; just its dimensions are checked.
    QCOMPARE(DrawAppIcon(48).size(), QSize(48, 48));
}

void DialogsTest::japaneseTextRenders()
{
    // Without a Japanese font both come out as the same empty box.
    auto draw = [](const QString& text) {
        QImage image(40, 40, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        painter.drawText(image.rect(), Qt::AlignCenter, text);
        return image;
    };
    QVERIFY2(draw(QStringLiteral("開")) != draw(QStringLiteral("閉")), "no Japanese font is installed");
}

// Supplies main() with a QApplication and runs the slots above. The class with Q_OBJECT is defined
// in a source file, so its moc output has to be included after it.
QTEST_MAIN(DialogsTest)
#include "tst_dialogs.moc"
