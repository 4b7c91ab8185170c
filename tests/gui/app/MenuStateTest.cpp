// The menu's state from the document's, without a window: 結果 and the
// steps through the differences exactly while a comparison is held, the
// 比較 popup as its latch says, Reserve never.

#include <gtest/gtest.h>

#include "BmpBuilder.h"
#include "DocFixture.h"
#include "app/MenuState.h"

namespace {

class MenuStateTest : public DocFixture {
protected:
    void load(int slot, const std::vector<Bgr>& pixels)
    {
        TempFile file(BmpBytes(3, 2, pixels));
        ASSERT_EQ(doc->LoadBmpFile(slot, file.path()), 1);
    }
};

TEST_F(MenuStateTest, FollowsTheDocumentAndTheWindow)
{
    for (const bool latch : {false, true})
        for (const bool bar : {false, true}) {
            const MenuState state = ComputeMenuState(*doc, latch, bar);
            EXPECT_EQ(state.compareEnabled, latch);
            EXPECT_EQ(state.statusBarChecked, bar);
            EXPECT_FALSE(state.resultEnabled || state.differencesEnabled || state.reserveEnabled);
        }

    load(SLOT_FIRST, GradientPixels(3, 2));
    load(SLOT_SECOND, GradientPixels(3, 2));
    EXPECT_FALSE(ComputeMenuState(*doc, true, true).resultEnabled);
    doc->OnCompareSimple();
    MenuState compared;
    compared.compareEnabled = compared.resultEnabled = compared.differencesEnabled = true;
    EXPECT_EQ(ComputeMenuState(*doc, true, true), compared);

    // A new picture ends the comparison; the popup's latch stays with the window.
    load(SLOT_SECOND, GradientPixels(3, 2));
    MenuState reloaded;
    reloaded.compareEnabled = true;
    EXPECT_EQ(ComputeMenuState(*doc, true, true), reloaded);
}

} // namespace
