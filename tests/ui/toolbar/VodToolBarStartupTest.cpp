// The toolbar unit's start-up: cleared tone records and eight registered messages.
#include "ui/toolbar/VodToolBar.h"

#include "platform/core/MessageWindow.h"

#include <gtest/gtest.h>

#include <set>

namespace {

std::vector<unsigned> MessageIds()
{
    return {WM_TBCOMPACTWINHIDE, WM_TBSETAEROVISTA, WM_TBPSETIGNOREALT, WM_TBFUPDATECONTEXTMENU,
            WM_TBSETMETRO,       WM_TBREVERTMETRO,  WM_TBSETOFFICE2013, WM_TBSHOWSHORTCUTHINT};
}

} // namespace

TEST(VodToolBarStartup, RegistersEightMessagesAndClearsBothToneRecords)
{
    InitializeVodToolBar();
    const std::vector<unsigned> ids = MessageIds();
    EXPECT_EQ(std::set<unsigned>(ids.begin(), ids.end()).size(), 8u);
    for (unsigned id : ids)
        EXPECT_GE(id, 0xC000u);
    // Another module registering the same string gets the same number.
    EXPECT_EQ(RegisterWindowMessage(QStringLiteral("TBSetMetro")), WM_TBSETMETRO);
    EXPECT_TRUE(ColorTonesUnset(MetroColorTones));
    EXPECT_TRUE(ColorTonesUnset(Office2013ColorTones));

    // A second start-up changes nothing, not even a record a ribbon has written since.
    MetroColorTones.Background.BrushColor = 0x123456;
    InitializeVodToolBar();
    EXPECT_EQ(MessageIds(), ids);
    EXPECT_EQ(MetroColorTones.Background.BrushColor, TColor(0x123456));
    FinalizeVodToolBar();
    FinalizeVodToolBar();
    MetroColorTones = ClearColorTones();
}
