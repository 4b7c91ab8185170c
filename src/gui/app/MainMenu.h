#pragma once
// The menu bar: five popups with their items, the prompts the status bar
// shows for them, and the accelerator keys.

#include <map>

class QAction;
class QMenu;
class QMenuBar;
class QString;
class QWidget;

struct MainMenu {
    QMenu* file = nullptr;
    QMenu* compare = nullptr;
    QMenu* view = nullptr;
    QMenu* reserve = nullptr;
    QMenu* edit = nullptr; // inside Reserve
    QMenu* help = nullptr;
    // One action per command id, the menu's and the keys' alike.
    std::map<int, QAction*> actions;

    QAction* action(int id) const;
};

// Fills `bar` and adds the key-only commands (pane switching, the keys that
// do nothing) to `window`, so that they work wherever the focus is in it.
MainMenu BuildMainMenu(QMenuBar* bar, QWidget* window);

// The status-bar prompt of a command; empty for the program's own commands
// and for every command that has none.
QString CommandPrompt(int id);
