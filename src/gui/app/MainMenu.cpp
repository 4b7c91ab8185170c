/*
 * Builds the menu bar and the window's key commands, and records the action of each command under
 * its id. Popups are filled from short tables of texts and ids. Shortcuts and check marks are set
 * afterwards by looking the actions up again, so an item has to be added before it can be
 * adjusted. Nothing is connected here: whoever handles a command finds its action by id and
 * listens to it.
 */
#include "app/MainMenu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QString>
#include <QWidget>

#include <initializer_list>
#include <utility>

#include "app/CommandIds.h"
#include "app/Strings.h"

namespace {

// Marks a separator in the item tables, so no command may have the id 0.
constexpr int kSeparator = 0;

// A separator's text is null and is never read.
struct Item {
    const char* text;
    int id;
};

// Separators get no entry in the map and cannot be looked up later.
QAction* addItem(MainMenu& menu, QMenu* popup, const Item& item)
{
    if (item.id == kSeparator)
        return popup->addSeparator();
    QAction* action = popup->addAction(QString::fromUtf8(item.text));
    // Empty for a command that has no prompt.
    action->setStatusTip(CommandPrompt(item.id));
    // Each id has one entry: a second item with the same id would take over the first one's place,
    // and lookups would no longer reach the first.
    menu.actions[item.id] = action;
    return action;
}

// Items appear in the order of the list, after whatever the popup already holds. The popup is
// handed back so that the caller can store it.
QMenu* addPopup(MainMenu& menu, QMenu* popup, std::initializer_list<Item> items)
{
    for (const Item& item : items)
        addItem(menu, popup, item);
    return popup;
}

// A command reached only through keys: an action of the window itself.
QAction* addKeyCommand(MainMenu& menu, QWidget* window, int id, std::initializer_list<QKeySequence> keys)
{
    // The window owns the action. It stands in no menu, and adding it to the window is what makes
    // its keys work.
    auto* action = new QAction(window);
    action->setShortcuts(QList<QKeySequence>(keys));
    window->addAction(action);
    menu.actions[id] = action;
    return action;
}

} // namespace

// Null for an id that was never added. BuildMainMenu uses the result untested, so an id adjusted
// there must also stand in one of its tables.
QAction* MainMenu::action(int id) const
{
    const auto it = actions.find(id);
    return it == actions.end() ? nullptr : it->second;
}

// Searches a small fixed table from the top. Commands without a row, such as ID_FILE_OPEN2 or
// ID_COMPARE_SIMPLE, get an empty string, which addItem sets as their status tip.
QString CommandPrompt(int id)
{
    static const std::pair<int, const char*> prompts[] = {
        {ID_FILE_OPEN, ui::kPromptOpen},
        {ID_APP_EXIT, ui::kPromptExit},
        {ID_VIEW_STATUS_BAR, ui::kPromptStatusBar},
        {ID_APP_ABOUT, ui::kPromptAbout},
        {ID_VIEW_ZOOM_IN, ui::kPromptZoomIn},
        {ID_VIEW_ZOOM_OUT, ui::kPromptZoomOut},
        {ID_VIEW_ZOOM_ACTUAL, ui::kPromptZoomActual},
        {ID_VIEW_ZOOM_FIT, ui::kPromptZoomFit},
        {ID_VIEW_LINK_SCROLLING, ui::kPromptLinkScrolling},
        {ID_COMPARE_NEXT_DIFFERENCE, ui::kPromptNextDifference},
        {ID_COMPARE_PREV_DIFFERENCE, ui::kPromptPrevDifference},
        {ID_COMPARE_LARGEST_FIRST, ui::kPromptLargestFirst},
        {ID_COMPARE_ZOOM_TO_DIFFERENCE, ui::kPromptZoomToDifference},
        {ID_VIEW_FLIP, ui::kPromptFlip},
        {ID_VIEW_BLINK, ui::kPromptBlink},
        {ID_VIEW_DIFFERENCE_LIST, ui::kPromptDifferenceList},
    };
    for (const auto& [command, prompt] : prompts)
        if (command == id)
            return QString::fromUtf8(prompt);
    return QString();
}

MainMenu BuildMainMenu(QMenuBar* bar, QWidget* window)
{
    MainMenu menu;
    menu.file = addPopup(menu, bar->addMenu(QString::fromUtf8(ui::kMenuFile)),
                         {{ui::kItemOpen, ID_FILE_OPEN},
                          {ui::kItemOpen2, ID_FILE_OPEN2},
                          {nullptr, kSeparator},
                          {ui::kItemSetting, ID_FILE_SETTING},
                          {nullptr, kSeparator},
                          {ui::kItemExit, ID_APP_EXIT}});
    menu.compare = addPopup(menu, bar->addMenu(QString::fromUtf8(ui::kMenuCompare)),
                            {{ui::kItemCompareSimple, ID_COMPARE_SIMPLE},
                             {ui::kItemCompareFuzzy1, ID_COMPARE_FUZZY1},
                             {ui::kItemCompareFuzzy2, ID_COMPARE_FUZZY2},
                             {nullptr, kSeparator},
                             {ui::kItemCompareResult, ID_COMPARE_RESULT},
                             {nullptr, kSeparator},
                             {ui::kItemNextDifference, ID_COMPARE_NEXT_DIFFERENCE},
                             {ui::kItemPrevDifference, ID_COMPARE_PREV_DIFFERENCE},
                             {ui::kItemLargestFirst, ID_COMPARE_LARGEST_FIRST},
                             {ui::kItemZoomToDifference, ID_COMPARE_ZOOM_TO_DIFFERENCE}});
    menu.view = addPopup(menu, bar->addMenu(QString::fromUtf8(ui::kMenuView)),
                         {{ui::kItemStatusBar, ID_VIEW_STATUS_BAR},
                          {nullptr, kSeparator},
                          {ui::kItemZoomIn, ID_VIEW_ZOOM_IN},
                          {ui::kItemZoomOut, ID_VIEW_ZOOM_OUT},
                          {ui::kItemZoomActual, ID_VIEW_ZOOM_ACTUAL},
                          {ui::kItemZoomFit, ID_VIEW_ZOOM_FIT},
                          {ui::kItemLinkScrolling, ID_VIEW_LINK_SCROLLING},
                          {nullptr, kSeparator},
                          {ui::kItemFlip, ID_VIEW_FLIP},
                          {ui::kItemBlink, ID_VIEW_BLINK},
                          {ui::kItemDifferenceList, ID_VIEW_DIFFERENCE_LIST}});
    // Created empty and filled in two steps, so that the edit submenu comes first and the file
    // commands follow below it.
    menu.reserve = bar->addMenu(QString::fromUtf8(ui::kMenuReserve));
    menu.edit = addPopup(menu, menu.reserve->addMenu(QString::fromUtf8(ui::kMenuEdit)),
                         {{ui::kItemUndo, ID_EDIT_UNDO},
                          {nullptr, kSeparator},
                          {ui::kItemCut, ID_EDIT_CUT},
                          {ui::kItemCopy, ID_EDIT_COPY},
                          {ui::kItemPaste, ID_EDIT_PASTE}});
    // The returned popup is not needed: menu.reserve already points to it.
    addPopup(menu, menu.reserve,
             {{ui::kItemNew, ID_FILE_NEW},
              {ui::kItemSave, ID_FILE_SAVE},
              {ui::kItemSaveAs, ID_FILE_SAVE_AS},
              {nullptr, kSeparator},
              {ui::kItemPrint, ID_FILE_PRINT},
              {ui::kItemPrintPreview, ID_FILE_PRINT_PREVIEW},
              {ui::kItemPrintSetup, ID_FILE_PRINT_SETUP}});
    menu.help = addPopup(menu, bar->addMenu(QString::fromUtf8(ui::kMenuHelp)),
                         {{ui::kItemAbout, ID_APP_ABOUT}});

    // The lookups from here on rely on every popup above having been filled.
    menu.action(ID_FILE_OPEN)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    // Being checkable gives an action no mark yet: it starts unchecked until something checks it.
    menu.action(ID_VIEW_STATUS_BAR)->setCheckable(true);
    // Two keys for one command: on many keyboards plus is typed as Shift with the equals key, and
    // the second shortcut works without Shift.
    menu.action(ID_VIEW_ZOOM_IN)->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Plus),
                                                QKeySequence(Qt::CTRL | Qt::Key_Equal)});
    menu.action(ID_VIEW_ZOOM_OUT)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Minus));
    menu.action(ID_VIEW_ZOOM_ACTUAL)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_0));
    menu.action(ID_VIEW_ZOOM_FIT)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_9));
    menu.action(ID_VIEW_LINK_SCROLLING)->setCheckable(true);
    menu.action(ID_COMPARE_NEXT_DIFFERENCE)->setShortcut(QKeySequence(Qt::Key_F8));
    menu.action(ID_COMPARE_PREV_DIFFERENCE)->setShortcut(QKeySequence(Qt::SHIFT | Qt::Key_F8));
    for (int id : {ID_COMPARE_LARGEST_FIRST, ID_COMPARE_ZOOM_TO_DIFFERENCE, ID_VIEW_FLIP, ID_VIEW_BLINK,
                   ID_VIEW_DIFFERENCE_LIST})
        menu.action(id)->setCheckable(true);
    // The one option that starts switched on. Setting it from code emits toggled but not
    // triggered, so a handler connected to triggered does not run for it.
    menu.action(ID_COMPARE_ZOOM_TO_DIFFERENCE)->setChecked(true);
    menu.action(ID_VIEW_FLIP)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_T));

    // These two are recorded in the same map as the menu's items, so they are looked up and
    // connected in the same way.
    addKeyCommand(menu, window, ID_NEXT_PANE, {QKeySequence(Qt::Key_F6)});
    addKeyCommand(menu, window, ID_PREV_PANE, {QKeySequence(Qt::SHIFT | Qt::Key_F6)});
    // The keys of the Reserve and edit commands are taken here so that they
    // reach nothing else; no handler is connected to them, so they do nothing.
    // Ctrl+N, Ctrl+S and Ctrl+P belong to this group too: the program has no
    // document of its own to renew, save or print.
    auto* inert = new QAction(window);
    // Kept out of the map, so no command id leads to this action; it can be found by its object
    // name.
    inert->setObjectName(QStringLiteral("inertKeys"));
    // A key listed here must not also be given to another action of the window: Qt would treat it
    // as ambiguous and trigger neither.
    inert->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_N), QKeySequence(Qt::CTRL | Qt::Key_S),
                         QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence(Qt::CTRL | Qt::Key_Z),
                         QKeySequence(Qt::CTRL | Qt::Key_X), QKeySequence(Qt::CTRL | Qt::Key_C),
                         QKeySequence(Qt::CTRL | Qt::Key_V), QKeySequence(Qt::ALT | Qt::Key_Backspace),
                         QKeySequence(Qt::SHIFT | Qt::Key_Delete), QKeySequence(Qt::CTRL | Qt::Key_Insert),
                         QKeySequence(Qt::SHIFT | Qt::Key_Insert)});
    // Without this the action would belong to the window but its shortcuts would not be active.
    window->addAction(inert);
    return menu;
}
