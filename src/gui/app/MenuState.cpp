/*
 * Builds a fresh set of menu flags on each call; the difference commands copy the result flag, so
 * they cannot disagree.
 */
#include "app/MenuState.h"

#include "doc/COrtlanDoc.h"

MenuState ComputeMenuState(const COrtlanDoc& doc, bool compareMenuEnabled, bool statusBarShown)
{
    MenuState state;
    state.compareEnabled = compareMenuEnabled;
    state.resultEnabled = doc.OnUpdateCompareResult();
    state.differencesEnabled = state.resultEnabled;
    state.reserveEnabled = false;
    state.statusBarChecked = statusBarShown;
    return state;
}
