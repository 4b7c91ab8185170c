#pragma once
// The enabled and checked states of the menu, derived in one place from the
// document and the window. The frame applies them before a popup opens and
// after every command.

class COrtlanDoc;

struct MenuState {
    bool compareEnabled = false;  // the 比較 popup: from the first prepared map on
    bool resultEnabled = false;   // 結果: exactly while the document holds a comparison
    bool differencesEnabled = false; // 次の相違, 前の相違: exactly when 結果 is
    bool reserveEnabled = false;  // the Reserve popup: never
    bool statusBarChecked = true; // ステータス バー: while the bar is shown

    bool operator==(const MenuState&) const = default;
};

// `compareMenuEnabled` is the latch the document sets through the platform
// once both images are loaded and the map is prepared; nothing clears it.
MenuState ComputeMenuState(const COrtlanDoc& doc, bool compareMenuEnabled, bool statusBarShown);
