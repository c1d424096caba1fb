// The toolbar's model: the control list, separators, the styler binding and the glow
// buttons' shared appearance, Alt accelerators, the Menu setter, hints and free notifications.
#include "ToolBarTestSupport.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/StdCtrls.h"

#include "ui/controls/DBVodGlowButton.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarStylers.h"
#include <QLineEdit>

#include <stdexcept>

namespace {

// Drives a toolbar through its public calls and messages and checks the model behind it: which
// controls are its items, where they stand and whose look they carry. ToolBarForm supplies the
// form as Form and the toolbar as Bar, and most tests add fixed-size items or buttons and read
// back positions, since a layout follows each change. The styler tests change a styler or its
// shared glow appearance and expect the toolbar to pass that on to its items. Several tests free
// something the toolbar refers to, such as an item, styler, menu or image list, and expect the
// reference to be gone and the toolbar still usable.
TVodToolBarSeparator* Separator(ToolBarForm& f)
{
    auto* separator = new TVodToolBarSeparator(f.Form);
    f.Bar->AddToolBarControl(separator);
    return separator;
}

// The owner decides how long the styler lives. A test may free it earlier to see how the toolbar
// lets go of it.
TVodToolBarOfficeStyler* OfficeStyler(TComponent* owner, TVodStyle style)
{
    auto* styler = new TVodToolBarOfficeStyler(owner);
    styler->SetName(QStringLiteral("Styler"));
    styler->SetComponentStyle(style);
    return styler;
}

// ---- Control list ---------------------------------------------------------------------------

TEST(VodToolBarControl, ItemsJoinAndLeaveTheList)
{
    ToolBarForm f;
    TFixedItem* first = f.Add(23, 22);
    TFixedItem* second = f.Add(23, 22);
    EXPECT_EQ(ListOf(f.Bar), (std::vector<TControl*> {first, second}));
    // A control that is no item changes nothing.
    TFixedItem stranger(nullptr, 10, 10);
    f.Bar->UnregisterItem(&stranger);
    EXPECT_EQ(ListOf(f.Bar), (std::vector<TControl*> {first, second}));
    // The first item starts at 9, after the grip, and is 23 wide, so the second stands at 9 + 23 =
    // 32.
    EXPECT_EQ(second->Left(), 32);
    // A freed item leaves the lists and the others close up.
    Free(first);
    EXPECT_EQ(ListOf(f.Bar), (std::vector<TControl*> {second}));
    // The recently used list is kept beside the item list and must drop the freed item too, or it
    // would hold a dangling pointer.
    EXPECT_EQ(f.Bar->RecentlyUsedControls(), (std::vector<TControl*> {second}));
    EXPECT_EQ(second->Left(), 9);
    // So does one taken off the toolbar.
    second->SetParent(f.Form);
    EXPECT_EQ(f.Bar->ToolBarControlCount(), 0);
}

TEST(VodToolBarControl, ToolBarItemsLearnTheirToolBarAndOrientation)
{
    ToolBarForm f;
    auto* button = new TVodToolBarButton(f.Form);
    // The position is set before the button is added, so the button has to pick it up on joining.
    // The change to daTop then checks that items already on the toolbar follow.
    f.Bar->SetPosition(daLeft);
    f.Bar->AddToolBarControl(button);
    EXPECT_EQ(button->VodToolBar(), f.Bar);
    EXPECT_EQ(button->Position(), daLeft);
    f.Bar->SetPosition(daTop);
    EXPECT_EQ(button->Position(), daTop);
    // Moving the button to another parent is enough to clear its toolbar, with no separate call to
    // remove it.
    button->SetParent(f.Form);
    EXPECT_EQ(button->VodToolBar(), nullptr);
}

// ---- Separators -----------------------------------------------------------------------------

TEST(VodToolBarControl, SeparatorsShowOnlyAfterAnItem)
{
    ToolBarForm f;
    TVodToolBarSeparator* leading = Separator(f);
    TFixedItem* first = f.Add(23, 22);
    TVodToolBarSeparator* afterFirst = Separator(f);
    TFixedItem* between = f.Add(23, 22);
    TVodToolBarSeparator* afterBetween = Separator(f);
    f.Add(23, 22);
    // Hiding this item leaves two separators side by side, of which only the first may show. The
    // leading one has no item before it and is hidden as well.
    between->SetVisible(false);
    EXPECT_FALSE(leading->Visible());
    EXPECT_TRUE(afterFirst->Visible());
    EXPECT_FALSE(afterBetween->Visible()); // right after another separator

    // An item coming back between them brings the hidden separator back too.
    between->SetVisible(true);
    EXPECT_TRUE(afterBetween->Visible());
    EXPECT_EQ(afterBetween->Left(), between->Left() + between->Width());
    // And the first item going hides the separator after it.
    first->SetVisible(false);
    // With the first item hidden, nothing visible stands before this separator, so it is treated
    // like a leading one.
    EXPECT_FALSE(afterFirst->Visible());
    first->SetVisible(true);
    EXPECT_TRUE(afterFirst->Visible());
    EXPECT_EQ(afterFirst->Top(), 2);
    // Under a caption they line up with the items.
    f.Bar->SetShowCaption(true);
    // The caption pushes separators and items down by the same amount, keeping the offset of 2
    // that applies without one.
    EXPECT_EQ(afterFirst->Top(), f.Bar->CaptionHeight() + 2);
    EXPECT_EQ(between->Top(), f.Bar->CaptionHeight() + 2);
}

TEST(VodToolBarControl, SeparatorTheUserHidStaysHidden)
{
    ToolBarForm f;
    f.Add(23, 22);
    TVodToolBarSeparator* separator = Separator(f);
    f.Add(23, 22);
    // Hiding it directly has to be told apart from the layout hiding it. It stands between two
    // visible items, so the layout by itself would show it.
    separator->SetVisible(false);
    f.Add(23, 22);
    // Adding an item and placing the controls again are both occasions on which the layout
    // reconsiders its separators, and neither may bring this one back.
    f.Bar->PositionToolBarControls(true);
    EXPECT_FALSE(separator->Visible());
}

// ---- Styler binding -------------------------------------------------------------------------

TEST(VodToolBarControl, FixedParentTurnsParentStylerOff)
{
    ToolBarForm f;
    // The toolbar sits directly on the form, which makes its state tsFixed, and ParentStyler is
    // already off before a styler is assigned.
    EXPECT_FALSE(f.Bar->ParentStyler());
    EXPECT_EQ(f.Bar->GetToolBarState(), tsFixed);
    TVodToolBarOfficeStyler* styler = OfficeStyler(f.Form, tsOffice2007Luna);
    f.Bar->SetToolBarStyler(styler);
    EXPECT_EQ(f.Bar->CurrentToolBarStyler(), styler);
    // A freed styler hands the toolbar back to its internal one.
    Free(styler);
    EXPECT_EQ(f.Bar->ToolBarStyler(), nullptr);
    EXPECT_EQ(f.Bar->CurrentToolBarStyler(), f.Bar->InternalToolBarStyler());
    // Painting uses the current styler, so this would touch freed memory if a reference to the old
    // one were left.
    f.Bar->Repaint();
}

TEST(VodToolBarControl, GlowButtonsTakeTheStylersAppearance)
{
    ToolBarForm f;
    TVodToolBarOfficeStyler* styler = OfficeStyler(f.Form, tsOffice2007Luna);
    f.Bar->SetToolBarStyler(styler);
    auto* glow = new TVodGlowButton(f.Form);
    glow->SetBounds(0, 0, 60, 22);
    f.Bar->AddToolBarControl(glow);
    TGlowButtonAppearance* shared = styler->GlowButtonAppearance();
    EXPECT_EQ(glow->Appearance()->Color(), shared->Color());
    EXPECT_EQ(glow->Appearance()->ColorHot(), shared->ColorHot());

    // Codes 2 and 7 give the appearance again, with its text colour as the font colour.
    shared->SetColor(0x123456);
    // Changing the shared appearance is enough to reach the button; the test makes no call on the
    // toolbar or the button.
    shared->SetTextColor(0x0000C0);
    EXPECT_EQ(glow->Appearance()->Color(), TColor(0x123456));
    EXPECT_EQ(glow->Font()->Color(), TColor(0x0000C0));
    // The font colour is changed on the button alone, so only a renewed hand-out of the appearance
    // can turn it back to 0x0000C0.
    glow->Font()->SetColor(clBlue);
    styler->UpdateStyle(); // code 2
    EXPECT_EQ(glow->Font()->Color(), TColor(0x0000C0));

    // A button that keeps its own appearance does not take the shared one.
    glow->SetUseAppearance(true);
    shared->SetColor(0x654321);
    // The change to the shared colour still notifies the toolbar, but UseAppearance makes it pass
    // this button over.
    EXPECT_NE(glow->Appearance()->Color(), TColor(0x654321));
}

// A data-aware glow button takes the styler's appearance; one that keeps its own appearance
// is styled as any other item, with the styler's style.
TEST(VodToolBarControl, ADataAwareGlowButtonKeepingItsAppearanceTakesTheStylersStyle)
{
    // Both settings run through the same steps on a fresh form, and the trace names the failing
    // one.
    for (const bool useAppearance : {false, true}) {
        SCOPED_TRACE(useAppearance ? "own appearance" : "shared appearance");
        ToolBarForm f;
        TVodToolBarOfficeStyler* styler = OfficeStyler(f.Form, tsOffice2007Luna);
        f.Bar->SetToolBarStyler(styler);
        auto* glow = new TDBVodGlowButton(f.Form);
        glow->SetBounds(0, 0, 60, 22);
        glow->SetUseAppearance(useAppearance);
        f.Bar->AddToolBarControl(glow);
        // A colour of its own is written first, so a later match with the styler proves that the
        // update replaced it and is not left over from joining the toolbar.
        glow->Appearance()->SetColor(0x010203);
        styler->UpdateStyle(); // code 2
        // The button that shares the appearance receives colours only and stays at tsCustom,
        // whereas the one keeping its own is given the style.
        EXPECT_EQ(glow->UIStyle(), useAppearance ? tsOffice2007Luna : tsCustom);
        if (!useAppearance) {
            EXPECT_EQ(glow->Appearance()->Color(), styler->GlowButtonAppearance()->Color());
        }
    }
}

TEST(VodToolBarControl, GlowButtonCopiesTheToolBarsAppearanceOnLoadAndStyleChange)
{
    ToolBarForm f;
    TVodToolBarOfficeStyler* styler = OfficeStyler(f.Form, tsOffice2007Luna);
    f.Bar->SetToolBarStyler(styler);
    auto* glow = new TVodGlowButton(f.Form);
    // Loading starts before the button gets its parent, and the appearance is then reset to
    // defaults, so the match after Loaded can only come from Loaded itself.
    glow->BeginLoading();
    glow->SetParent(f.Bar);
    glow->Appearance()->SetDefaults();
    glow->Loaded();
    EXPECT_EQ(glow->Appearance()->Color(), styler->GlowButtonAppearance()->Color());
    // Yellow marks the appearance as stale. The message makes the button fetch the toolbar's
    // appearance by itself, without the styler changing.
    glow->Appearance()->SetColor(clYellow);
    glow->Perform(CM_STYLECHANGED, 0, 0);
    EXPECT_EQ(glow->Appearance()->Color(), styler->GlowButtonAppearance()->Color());
    // Without a styler of its own the toolbar shares nothing: the default look returns.
    f.Bar->SetToolBarStyler(nullptr);
    glow->Appearance()->SetColor(clYellow);
    glow->Perform(CM_STYLECHANGED, 0, 0);
    // A newly built appearance supplies the expected default, so the test holds no colour of its
    // own that would have to follow a change of defaults.
    EXPECT_EQ(glow->Appearance()->Color(), TGlowButtonAppearance().Color());
}

TEST(VodToolBarControl, GripStyleChangePlacesItemsAgain)
{
    ToolBarForm f;
    TVodToolBarOfficeStyler* styler = OfficeStyler(f.Form, tsOffice2007Luna);
    f.Bar->SetToolBarStyler(styler);
    // The grip is set explicitly so that the starting offset of 9 does not depend on what the
    // style chooses.
    styler->SetDragGripStyle(dsDots);
    TFixedItem* item = f.Add(23, 22);
    EXPECT_EQ(item->Left(), 9);
    styler->SetDragGripStyle(dsNone); // code 5
    // Without a grip the items begin at 2, so the item moves 7 pixels to the left as soon as the
    // styler changes.
    EXPECT_EQ(item->Left(), 2);
    // The length is the start offset, the item and 14 pixels after it: 2 + 23 + 14 = 39. The
    // toolbar's width has to shrink to the same value.
    EXPECT_EQ(f.Bar->MaxLength(), 2 + 23 + 14);
    EXPECT_EQ(f.Bar->Width(), 39);
}

TEST(VodToolBarControl, ComponentStyleReusesOneOfficeStyler)
{
    ToolBarForm f;
    // Counts the office stylers among the components the toolbar owns, which shows whether a
    // change of style creates another one or reuses the first.
    auto officeStylers = [&f] {
        int count = 0;
        for (int index = 0; index < f.Bar->ComponentCount(); ++index)
            count += f.Bar->Components(index)->InheritsFrom(QStringLiteral("TVodToolBarOfficeStyler")) ? 1 : 0;
        return count;
    };
    f.Bar->SetComponentStyle(tsOffice2007Luna);
    EXPECT_EQ(f.Bar->UIStyle(), tsOffice2007Luna);
    TCustomVodToolBarStyler* first = f.Bar->CurrentToolBarStyler();
    EXPECT_NE(first, f.Bar->InternalToolBarStyler());
    // Remembered to check at the end that returning to this style restores the same colour, with
    // nothing left from the styles in between.
    const TColor lunaHot = first->ColorHot()->Color();
    // The list comes back to the first style and repeats another, so both new and earlier styles
    // have to go through the one styler.
    for (TVodStyle style : {tsOffice2016Black, tsOffice2003Olive, tsOffice2007Luna, tsOffice2016Black})
        f.Bar->SetComponentStyle(style);
    EXPECT_EQ(officeStylers(), 1);
    EXPECT_EQ(f.Bar->CurrentToolBarStyler(), first);
    EXPECT_EQ(f.Bar->UIStyle(), tsOffice2016Black);
    f.Bar->SetComponentStyle(tsOffice2007Luna);
    EXPECT_EQ(first->ColorHot()->Color(), lunaHot);
}

TEST(VodToolBarControl, ComponentStyleLeavesAnAssignedStylerAlone)
{
    ToolBarForm f;
    TVodToolBarOfficeStyler* styler = OfficeStyler(f.Form, tsOffice2007Luna);
    f.Bar->SetToolBarStyler(styler);
    // Counted before the call, so that a styler created and then left unused would be noticed as
    // well.
    const int components = f.Bar->ComponentCount();
    f.Bar->SetComponentStyle(tsOffice2016Black);
    // With a styler assigned from outside, the requested style is not taken and UIStyle reports
    // tsCustom.
    EXPECT_EQ(f.Bar->UIStyle(), tsCustom);
    EXPECT_EQ(f.Bar->CurrentToolBarStyler(), styler);
    EXPECT_EQ(f.Bar->ComponentCount(), components);
}

// ---- Keyboard -------------------------------------------------------------------------------

TEST(VodToolBarControl, AltAndAnAcceleratorClickTheButton)
{
    ToolBarForm f;
    auto* edit = new TEdit(f.Form);
    edit->SetBounds(10, 100, 100, 24);
    edit->SetParent(f.Form);
    auto* bold = new TVodToolBarButton(f.Form);
    bold->SetCaption(QStringLiteral("&Bold"));
    f.Bar->AddToolBarControl(bold);
    auto* hidden = new TVodToolBarButton(f.Form);
    hidden->SetCaption(QStringLiteral("&Hidden"));
    f.Bar->AddToolBarControl(hidden);
    hidden->SetVisible(false);
    int boldClicks = 0;
    int hiddenClicks = 0;
    bold->OnClick = [&](TObject*) { ++boldClicks; };
    hidden->OnClick = [&](TObject*) { ++hiddenClicks; };
    f.ShowActive();
    // The focus is put in the edit on purpose: the key goes to a control outside the toolbar, and
    // the accelerator must still find its button.
    edit->SetFocus();
    QWidget* typing = edit->LineEdit();

    QTest::keyClick(typing, Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(boldClicks, 1);
    EXPECT_EQ(edit->Text(), QString()); // the key went no further
    QTest::keyClick(typing, Qt::Key_H, Qt::AltModifier);
    // The hidden button is still a child of the toolbar, so the search for an accelerator has to
    // check visibility as well as the caption.
    EXPECT_EQ(hiddenClicks, 0);
    // Without Alt the letter is the focused edit's.
    edit->SetText(QString());
    QTest::keyClick(typing, Qt::Key_B);
    EXPECT_EQ(boldClicks, 1);
    // This also shows that the edit does receive keys, so its empty text after Alt+B means the
    // toolbar took the key.
    EXPECT_EQ(edit->Text(), QStringLiteral("b"));
    // A disabled button answers no accelerator.
    bold->SetEnabled(false);
    QTest::keyClick(typing, Qt::Key_B, Qt::AltModifier);
    EXPECT_EQ(boldClicks, 1);
}

// ---- Menu -----------------------------------------------------------------------------------

TMainMenu* MainMenu(TComponent* owner, const QStringList& captions)
{
    // The menu owns its items, so freeing the menu frees them too, and the toolbar's buttons must
    // not go on pointing at them.
    auto* menu = new TMainMenu(owner);
    for (const QString& caption : captions) {
        auto* item = new TMenuItem(menu);
        item->SetCaption(caption);
        menu->Items()->Add(item);
    }
    return menu;
}

// Collects captions in list order, from buttons the toolbar made for its menu. A menu button
// placed by the user is left out by the ToolBarCreated test. A button without a menu item still
// adds an entry, so it shows up as a mismatch in the comparison.
std::vector<QString> MenuButtonCaptions(const TVodCustomToolBar* bar)
{
    std::vector<QString> captions;
    for (TControl* control : ListOf(bar))
        if (auto* button = dynamic_cast<TVodCustomToolBarButton*>(control))
            if (button->IsMenuButton() && button->ToolBarCreated())
                captions.push_back(button->MenuItem() ? button->MenuItem()->Caption() : QString());
    return captions;
}

TEST(VodToolBarControl, MenuButtonsFollowTheMenu)
{
    ToolBarForm f;
    TMainMenu* menu = MainMenu(f.Form, {"&File", "&Edit"});
    f.Bar->SetMenu(menu);
    EXPECT_EQ(MenuButtonCaptions(f.Bar), (std::vector<QString> {"&File", "&Edit"}));
    // While a menu is set the toolbar gives up csAcceptsControls. Setting a parent in code still
    // works, as the user's own button shows further down.
    EXPECT_EQ(f.Bar->ControlStyle() & csAcceptsControls, 0u);
    // The same menu again makes no buttons.
    f.Bar->SetMenu(menu);
    EXPECT_EQ(f.Bar->ToolBarControlCount(), 2);
    // Another menu: the old menu's buttons go, a button the user placed stays.
    auto* own = new TVodToolBarButton(f.Form);
    own->SetParent(f.Bar);
    f.Bar->SetMenu(MainMenu(f.Form, {"&View", "&Tools", "&Help"}));
    EXPECT_EQ(MenuButtonCaptions(f.Bar), (std::vector<QString> {"&View", "&Tools", "&Help"}));
    EXPECT_EQ(f.Bar->IndexOfToolBarControl(own) >= 0, true);
    // Three buttons for the new menu and the user's own make 4. Leftover buttons of the first menu
    // would raise the count.
    EXPECT_EQ(f.Bar->ToolBarControlCount(), 4);
    // A freed menu takes its buttons along.
    Free(f.Bar->Menu());
    EXPECT_EQ(f.Bar->Menu(), nullptr);
    EXPECT_EQ(f.Bar->ToolBarControlCount(), 1);
    // With the menu gone there is nothing to run a menu loop for, so the call has to return false
    // at once and not wait for input.
    EXPECT_FALSE(f.Bar->RunMenuLoop(own));
}

// A menu given while the toolbar loads (as a stored form sets it) ends with its buttons in
// the menu's order, left to right, once loading ends.
TEST(VodToolBarControl, MenuSetWhileLoadingKeepsTheMenuOrder)
{
    ToolBarForm f;
    TMainMenu* menu = MainMenu(f.Form, {"&File", "&Edit", "&Help"});
    // Between this call and Loaded the toolbar only takes note of the menu's buttons or holds back
    // their layout, so order is checked once loading has ended.
    f.Bar->BeginLoading();
    f.Bar->SetMenu(menu);
    f.Bar->Loaded();
    EXPECT_EQ(MenuButtonCaptions(f.Bar), (std::vector<QString> {"&File", "&Edit", "&Help"}));
    // List order and position on screen are checked separately, since buttons could be listed
    // correctly and still be placed in another order.
    const std::vector<TControl*> items = ListOf(f.Bar);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_LT(items[0]->Left(), items[1]->Left());
    EXPECT_LT(items[1]->Left(), items[2]->Left());
}

TEST(VodToolBarControl, FailingMenuButtonIsFreedAndTheToolBarStaysUsable)
{
    ToolBarForm f;
    // The recorder is in place before anything fails, so that the exception's message can be
    // compared afterwards.
    ExceptionRecorder recorder;
    // The toolbar's own resize fails while the first menu button joins it.
    bool fail = true;
    // The handler clears its flag before throwing, so it fails exactly once and the second menu
    // can be built with the same handler still attached.
    f.Bar->OnResize = [&fail](TObject*) {
        if (fail) {
            fail = false;
            throw std::runtime_error("resize failed");
        }
    };
    f.Bar->SetMenu(MainMenu(f.Form, {"&File", "&Edit"}));
    // A single message means the error was reported once and not again for the second button.
    EXPECT_EQ(recorder.Messages, (std::vector<QString> {"resize failed"}));
    // Both counts are needed: a half-joined button could remain a child of the toolbar without
    // being in its item list, or the other way round.
    EXPECT_EQ(f.Bar->ControlCount(), 0);
    EXPECT_EQ(f.Bar->ToolBarControlCount(), 0);
    // Usable afterwards: another menu gets its buttons, laid out.
    f.Bar->SetMenu(MainMenu(f.Form, {"&View"}));
    ASSERT_EQ(f.Bar->ToolBarControlCount(), 1);
    EXPECT_EQ(f.Bar->ToolBarControls(0)->Left(), 9);
}

// ---- Hints and notifications ----------------------------------------------------------------

TEST(VodToolBarControl, RightHandleShowsTheOptionButtonHint)
{
    ToolBarForm f;
    f.Add(23, 22);
    f.Bar->SetHint(QStringLiteral("bar"));
    f.Bar->SetHintOptionButton(QStringLiteral("Options"));
    THintInfo info;
    info.HintStr = QStringLiteral("bar");
    // Five pixels from the right edge lies within the 14 that follow the last item, where the
    // right handle is.
    info.CursorPos = {f.Bar->Width() - 5, 10};
    // The message carries a pointer to the structure, and the toolbar answers by changing HintStr
    // in place. That is why the text is set again before the second try.
    f.Bar->Perform(CM_HINTSHOW, 0, qintptr(&info));
    EXPECT_EQ(info.HintStr, QStringLiteral("Options"));
    info.HintStr = QStringLiteral("bar");
    // x = 20 falls on the item, which covers 9 to 31, so the hint handed in must come back
    // unchanged.
    info.CursorPos = {20, 10};
    f.Bar->Perform(CM_HINTSHOW, 0, qintptr(&info));
    EXPECT_EQ(info.HintStr, QStringLiteral("bar"));
}

TEST(VodToolBarControl, ChangeScaleTakesTheToolBarsDPIScaleUnlessTheUnitIsNotDPIAware)
{
    ToolBarForm f;
    // Both values are global to the toolbar unit, so they are saved here and put back at the end
    // to keep this test from affecting others in the same process.
    const float savedScale = ToolBarDPIScale;
    const bool savedAware = ToolBarDPIAware;
    // A scale from another monitor: the toolbar's form is on a 96 pixels-per-inch screen.
    ToolBarDPIScale = 1.5f;
    ToolBarDPIAware = false;
    // The arguments stand for a ratio of 144 / 96 = 1.5. With the unit not DPI aware the global
    // scale is left as it was.
    f.Bar->ChangeScale(96, 144);
    EXPECT_FLOAT_EQ(ToolBarDPIScale, 1.5f);
    ToolBarDPIAware = true;
    f.Bar->ChangeScale(96, 144);
    EXPECT_FLOAT_EQ(ToolBarDPIScale, ControlDPIScale(f.Bar, f.Bar->Canvas()));
    // The scale is taken from the toolbar's own screen and not from the ratio passed in, so it
    // drops from 1.5 to 1.0.
    EXPECT_FLOAT_EQ(ToolBarDPIScale, 1.0f);
    ToolBarDPIScale = savedScale;
    ToolBarDPIAware = savedAware;
}

TEST(VodToolBarControl, FreedImageListIsDropped)
{
    ToolBarForm f;
    TImageList* images = ImageList(f.Form, 16);
    auto* disabled = new TImageList(f.Form);
    f.Bar->SetImages(images);
    f.Bar->SetDisabledImages(disabled);
    auto* button = new TVodToolBarButton(f.Form);
    // The button keeps image index 0 after the list is freed, so the final repaint has to cope
    // with an index that has no image list behind it.
    button->SetImageIndex(0);
    f.Bar->AddToolBarControl(button);
    Free(images);
    Free(disabled);
    EXPECT_EQ(f.Bar->Images(), nullptr);
    EXPECT_EQ(f.Bar->DisabledImages(), nullptr);
    f.Bar->Repaint();
}

} // namespace
