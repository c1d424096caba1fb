// The pager's tab settings, the scroll range holder and the tab groups.
#include "ui/ribbon/VodTabSettings.h"

#include "ui/base/VodGDIP.h"
#include "ui/toolbar/VodToolBarAppearance.h"

#include <gtest/gtest.h>

namespace {

// The first three calls repeat the values a new settings object starts with (margin 4, spacing 4,
// height 26), so the zero count also pins those defaults.
TEST(VodTabSettings, SettersReportOnlyChanges)
{
    TATBTabSettings settings;
    int changes = 0;
    settings.OnChange = [&](TObject*) { ++changes; };
    settings.SetLeftMargin(4);
    settings.SetSpacing(4);
    settings.SetHeight(26);
    EXPECT_EQ(changes, 0);
    settings.SetLeftMargin(6);
    settings.SetRightMargin(5);
    settings.SetStartMargin(40);
    settings.SetEndMargin(2);
    settings.SetHeight(0);
    settings.SetSpacing(3);
    // Six setters, each given a value other than the current one, make six reports. The height of
    // 0 is taken as an ordinary change.
    EXPECT_EQ(changes, 6);
}

TEST(VodTabSettings, AssignCopiesAllButSpacing)
{
    TATBTabSettings source;
    source.SetLeftMargin(7);
    source.SetRightMargin(8);
    source.SetHeight(30);
    source.SetStartMargin(20);
    source.SetEndMargin(9);
    source.SetSpacing(11);
    TATBTabSettings target;
    target.Assign(&source);
    EXPECT_EQ(target.LeftMargin(), 7);
    EXPECT_EQ(target.RightMargin(), 8);
    EXPECT_EQ(target.Height(), 30);
    EXPECT_EQ(target.StartMargin(), 20);
    EXPECT_EQ(target.EndMargin(), 9);
    // The source holds 11, yet the target keeps the 4 it was built with, so a caller that needs
    // the spacing copied has to set it itself.
    EXPECT_EQ(target.Spacing(), 4);
}

TEST(VodTabSettings, GlassIsOneFlagForEveryPager)
{
    // The flag is shared by the whole process, so its value is kept here and put back at the end.
    // Otherwise later tests would start with another setting.
    const bool saved = GlobalTabGlass();
    TATBTabSettings first;
    TATBTabSettings second;
    int firstChanges = 0;
    int secondChanges = 0;
    first.OnGlassChange = [&](TObject*) { ++firstChanges; };
    second.OnGlassChange = [&](TObject*) { ++secondChanges; };
    first.SetGlass(!saved);
    // Only the object whose setter was called reports the change. The second one reads the new
    // value without being notified.
    EXPECT_EQ(firstChanges, 1);
    EXPECT_EQ(second.Glass(), !saved);
    // The flag already has that value: nothing fires.
    second.SetGlass(!saved);
    EXPECT_EQ(secondChanges, 0);
    first.SetGlass(saved);
    EXPECT_EQ(GlobalTabGlass(), saved);
}

TEST(VodTabScroller, RangeSettersRefuseCrossedBoundsButPositionIsFree)
{
    TATBTabScroller scroller;
    scroller.SetMax(3);
    scroller.SetMin(5); // above Max: ignored
    EXPECT_EQ(scroller.Min(), 0);
    scroller.SetMin(1);
    scroller.SetMax(0); // below Min: ignored
    EXPECT_EQ(scroller.Max(), 3);
    // Unlike the bounds, the position is stored as given: 7 stays 7 although Max is 3.
    scroller.SetPosition(7);
    EXPECT_EQ(scroller.Position(), 7);
    // At 7 the position is already past Max 3, so there is nothing ahead, while Min 1 still lies
    // behind it.
    EXPECT_FALSE(scroller.CanGoForward());
    EXPECT_TRUE(scroller.CanGoBack());
    // The mirrored case: -2 is below Min 1, so only forward is possible.
    scroller.SetPosition(-2);
    EXPECT_TRUE(scroller.CanGoForward());
    EXPECT_FALSE(scroller.CanGoBack());
}

TEST(VodTabGroups, ItemChangesReachTheCollectionOnce)
{
    TTabGroups groups(nullptr);
    int changes = 0;
    groups.OnChange = [&](TObject*) { ++changes; };
    TTabGroupItem* item = groups.Add();
    item->SetCaption(QStringLiteral("Tools"));
    item->SetCaption(QStringLiteral("Tools"));
    item->SetTabIndexStart(1);
    item->SetTabIndexEnd(2);
    item->SetCaptionAlignment(taCenter);
    item->SetDefaultAppearance(false);
    item->SetImageIndex(3);
    item->SetWideCaption(QStringLiteral("Wide"));
    // One report for each of the seven setters that got a new value. Neither Add() nor the
    // repeated caption adds to the sum.
    EXPECT_EQ(changes, 7);
    // The appearance is an object inside the item, and its changes travel up through the item to
    // the collection as well.
    item->GroupAppearance()->SetBorderColor(clRed);
    EXPECT_EQ(changes, 8);
    groups.Delete(0);
    EXPECT_EQ(changes, 9);
}

TEST(VodTabGroups, AssignCopiesCaptionIndexesTagAndObject)
{
    TTabGroups groups(nullptr);
    TTabGroupItem* source = groups.Add();
    source->SetCaption(QStringLiteral("Tools"));
    source->SetImageIndex(2);
    source->SetTabIndexStart(1);
    source->SetTabIndexEnd(3);
    source->SetTag(9);
    source->SetGroupObject(&groups);
    source->SetCaptionAlignment(taRightJustify);
    source->SetWideCaption(QStringLiteral("W"));
    TTabGroupItem* target = groups.Add();
    target->Assign(source);
    EXPECT_EQ(target->Caption(), QStringLiteral("Tools"));
    EXPECT_EQ(target->ImageIndex(), 2);
    EXPECT_EQ(target->TabIndexStart(), 1);
    EXPECT_EQ(target->TabIndexEnd(), 3);
    EXPECT_EQ(target->Tag(), 9);
    EXPECT_EQ(target->GroupObject(), &groups);
    // Alignment and wide caption stay at their initial values even though the source has others:
    // Assign leaves these two out.
    EXPECT_EQ(target->CaptionAlignment(), taLeftJustify);
    EXPECT_TRUE(target->WideCaption().isEmpty());
}

TEST(VodTabGroups, CustomColorWithoutPagerOverwritesOnlyTheListedColours)
{
    // Another process-wide switch: it decides whether SetCustomColor also changes Color, so both
    // values are tried and the old one is restored at the end.
    const bool scenic = GlobalScenicRibbon();
    SetGlobalScenicRibbon(false);
    TTabGroups groups(nullptr);
    TTabGroupItem* item = groups.Add();
    const TColor color = item->GroupAppearance()->Color();
    item->SetCustomColor(clGreen);
    EXPECT_FALSE(item->DefaultAppearance());
    EXPECT_EQ(item->GroupAppearance()->BorderColor(), clGreen);
    EXPECT_EQ(item->GroupAppearance()->ColorMirrorTo(), clGreen);
    // With the scenic flag off the fill colour stays as it was. Only the border, the mirror end
    // and the two tab borders turn green.
    EXPECT_EQ(item->GroupAppearance()->Color(), color);
    EXPECT_EQ(item->GroupAppearance()->TabAppearance()->BorderColorSelected(), clGreen);
    EXPECT_EQ(item->GroupAppearance()->TabAppearance()->BorderColorHot(), clGreen);
    SetGlobalScenicRibbon(true);
    item->SetCustomColor(clBlue);
    // With the flag on, the same call overwrites the fill colour too.
    EXPECT_EQ(item->GroupAppearance()->Color(), clBlue);
    SetGlobalScenicRibbon(scenic);
}

} // namespace
