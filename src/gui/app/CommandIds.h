#pragma once
// The command ids of the menu and the keys. The program's own commands are
// 32771 and up; the others keep the numbers of the standard commands they
// stand for, so that one table can name every command.

enum CommandId : int {
    ID_FILE_OPEN2 = 32771,
    ID_FILE_SETTING = 32772,
    ID_COMPARE_RESULT = 32773,
    ID_COMPARE_SIMPLE = 32774,
    ID_COMPARE_FUZZY1 = 32775,
    ID_COMPARE_FUZZY2 = 32776,
    // Finding the differences: zoom, linked scrolling, stepping through them.
    ID_VIEW_ZOOM_IN = 32777,
    ID_VIEW_ZOOM_OUT = 32778,
    ID_VIEW_ZOOM_ACTUAL = 32779,
    ID_VIEW_ZOOM_FIT = 32780,
    ID_VIEW_LINK_SCROLLING = 32781,
    ID_COMPARE_NEXT_DIFFERENCE = 32782,
    ID_COMPARE_PREV_DIFFERENCE = 32783,
    // Seeing every difference: the order of the steps and their zoom, flip
    // and blink in place, the list and overview of the regions.
    ID_COMPARE_LARGEST_FIRST = 32784,
    ID_COMPARE_ZOOM_TO_DIFFERENCE = 32785,
    ID_VIEW_FLIP = 32786,
    ID_VIEW_BLINK = 32787,
    ID_VIEW_DIFFERENCE_LIST = 32788,

    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_SAVE_AS = 57604,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_FILE_PRINT_PREVIEW = 57609,
    ID_EDIT_COPY = 57634,
    ID_EDIT_CUT = 57635,
    ID_EDIT_PASTE = 57637,
    ID_EDIT_UNDO = 57643,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_NEXT_PANE = 57680,
    ID_PREV_PANE = 57681,
    ID_VIEW_STATUS_BAR = 59393,
};
