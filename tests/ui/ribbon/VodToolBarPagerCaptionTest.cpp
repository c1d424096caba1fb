// The caption bar as the form's title bar: the system buttons (sizes, colours, placement,
// glyphs, visibility, clicks), the help and expand/collapse buttons, the system menu, moving
// the form from the caption and the double click.
#include "RibbonTestSupport.h"
#include "platform/gui/FormFrame.h"
#include "platform/gui/Menus.h"
#include "support/MenuTestSupport.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodUtils.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodQuickAccessToolBar.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/toolbar/VodToolBarAppearance.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarStyler.h"

#include <QApplication>
#include <QCursor>
#include <QImage>
#include <QMouseEvent>
#include <QScopedValueRollback>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Gives every state of every tone the same colour, so a check need not know which state or which
// of the three values an appearance is built from.
TColorTones TonesOf(TColor Colour)
{
    TColorTones tones;
    for (TColorTone* tone : {&tones.Background, &tones.Foreground, &tones.Selected, &tones.Hover, &tones.Disabled})
        *tone = {Colour, Colour, Colour};
    return tones;
}

// Saves and restores the process-wide state the tone setters and the scale tests write.
class PagerCaption : public ::testing::Test {
protected:
    // Runs after every test body, also when a failed ASSERT has left it early, so no test has to
    // put the globals back itself. The forms local to the body are already destroyed by then.
    void TearDown() override
    {
        MetroColorTones = FMetro;
        Office2013ColorTones = FOffice;
        SetGlobalScenicRibbon(FScenic);
        ToolBarDPIScale = FScale;
        ToolBarPixelsPerInch = FPixelsPerInch;
        DefaultToolBarCaptionHeight = FToolBarCaptionHeight;
        DefaultPagerCaptionHeight = FPagerCaptionHeight;
        // The hooks go back to the free functions, not to saved values. A lambda left here would
        // refer to locals of a test that has ended.
        QATTrackSystemMenu = TrackSystemMenu;
        QATPerformSystemCommand = PerformSystemCommand;
        Screen->ClearScreenSizeForTest();
    }

    // Office tones of one grey with the given group style.
    void SetOfficeTones(TVodToolBarPager* Pager, TGroupStyle Style)
    {
        TOfficeTones tones;
        // In 0x808080 all colour bytes are equal, so the byte order of TColor plays no part.
        tones.Buttons = tones.Tab = tones.Pager = TonesOf(0x808080);
        // Passes a pointer to the test object's member, which outlives the pagers made in the test
        // body.
        tones.App = &FApp;
        Pager->SetOfficeTones(tones, Style);
    }

    TAppColor FApp;
    // These initialisers run when gtest constructs the test object, a new one for each test, so
    // they hold the values from before the body changes anything. FScale also serves as the
    // baseline scale inside the first test.
    TColorTones FMetro = MetroColorTones;
    TColorTones FOffice = Office2013ColorTones;
    bool FScenic = GlobalScenicRibbon();
    float FScale = ToolBarDPIScale;
    int FPixelsPerInch = ToolBarPixelsPerInch;
    int FToolBarCaptionHeight = DefaultToolBarCaptionHeight;
    int FPagerCaptionHeight = DefaultPagerCaptionHeight;
};

// Right and bottom are exclusive edges: a button 16 wide at 684 gives a right edge of 700.
TRect BoundsOf(const TControl* C)
{
    return {C->Left(), C->Top(), C->Left() + C->Width(), C->Top() + C->Height()};
}

// The picture's pixels (PNG data as the pager stores it).
QImage ImageOf(TGDIPPicture* Picture)
{
    // The picture is read back through its saved form. If the data cannot be decoded the image
    // stays null with size 0 x 0, so the size and pixel checks fail instead of passing on nothing.
    TMemoryStream stream;
    Picture->SaveToStream(stream);
    QImage image;
    image.loadFromData(QByteArray(static_cast<const char*>(stream.Memory()), int(stream.Size())));
    // ARGB32 keeps the colour channels unmultiplied by alpha, which makes pixels directly
    // comparable with qRgb values.
    return image.convertToFormat(QImage::Format_ARGB32);
}

bool HasPixelOf(const QImage& Image, TColor Colour)
{
    // TColor keeps red in the lowest byte: 0x1030D0 is red 0xD0, green 0x30, blue 0x10. qRgb sets
    // alpha to 255, so only fully opaque pixels match and half-transparent edge pixels do not
    // count.
    const QRgb rgb = qRgb(Colour & 0xFF, (Colour >> 8) & 0xFF, (Colour >> 16) & 0xFF);
    for (int y = 0; y < Image.height(); ++y)
        for (int x = 0; x < Image.width(); ++x)
            if (Image.pixel(x, y) == rgb)
                return true;
    return false;
}

// Serialises the picture so that two can be compared for identity. The bytes are copied into the
// array before the stream goes away.
QByteArray BytesOf(TGDIPPicture* Picture)
{
    TMemoryStream stream;
    Picture->SaveToStream(stream);
    return QByteArray(static_cast<const char*>(stream.Memory()), int(stream.Size()));
}

// The expected bytes go through the same class and the same save step as the button's picture, so
// equal resources give equal bytes.
QByteArray ResourceBytes(const char* Name)
{
    TGDIPPicture picture;
    picture.LoadFromResourceName(TVodUtils::GetHInstance(), QString::fromLatin1(Name));
    return BytesOf(&picture);
}

// P is in the pager's client coordinates. The message comes alone, without a preceding button
// press, so no drag is pending from it.
void DoubleClick(TVodToolBarPager* Pager, TPoint P)
{
    Pager->Perform(WM_LBUTTONDBLCLK, MK_LBUTTON, MakeMousePos(P.X, P.Y));
}

// A mouse event for whoever holds the grab (the form following the pointer).
void SendToGrabber(QEvent::Type Type, QPoint Global, Qt::MouseButton Button)
{
    QWidget* target = QWidget::mouseGrabber();
    // A fatal assertion leaves only this helper; the calling test goes on and fails at its own
    // later checks.
    ASSERT_NE(target, nullptr);
    // Qt reports the buttons held after the event: the left one is still down during a move, but
    // no longer part of the state on its own release.
    const Qt::MouseButtons held = Type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
    QMouseEvent event(Type, QPointF(target->mapFromGlobal(Global)), QPointF(Global), Button, held, Qt::NoModifier);
    QApplication::sendEvent(target, &event);
}

// Worked example, classic at scale 1, width 700: close spans 680 to 696, max 662 to 678, min 644
// to 660, so the right indent is 700 - 644 = 56. For gsOffice2019 at 1.5: close 634 to 700, max
// 567 to 633, min 500 to 566.
TEST_F(PagerCaption, ButtonSizesGapsAndPlacementFollowTheScaleAndTheGroupStyle)
{
    struct Case {
        float Scale;
        bool Office2019;
        int Width, Gap;
    };
    // The classic width grows by 4 for each half step of scale, not in proportion, while the
    // Office 2019 width is multiplied: 44 * 1.5 = 66. The gap does not scale in either look.
    const Case cases[] = {
        {1.0f, false, 16, 2},
        {1.5f, false, 20, 2},
        {2.0f, false, 24, 2},
        {1.0f, true, 44, 1},
        {1.5f, true, 66, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "scale " << c.Scale << (c.Office2019 ? " gsOffice2019" : " classic"));
        // The previous case left its own scale behind. Each form is built at the baseline, so the
        // sizes checked below come from the explicit update after the scale change.
        ToolBarDPIScale = FScale;
        PagerForm fixture(700);
        TVodToolBarPager* pager = fixture.Pager;
        if (c.Office2019)
            SetOfficeTones(pager, gsOffice2019);
        ToolBarDPIScale = c.Scale;
        pager->UpdateCaptionButtons(true);
        // Classic buttons are square; the Office 2019 ones take the full height of the caption.
        const int height = c.Office2019 ? pager->Caption()->Height() : c.Width;
        // The page frame margin: 4 for the styler's look, 0 in tone mode.
        const int frame = c.Office2019 ? 0 : 4;
        const TRect close = BoundsOf(pager->CaptionCloseButton());
        const TRect max = BoundsOf(pager->CaptionMaxButton());
        const TRect min = BoundsOf(pager->CaptionMinButton());
        EXPECT_EQ(close, (TRect {700 - frame - c.Width, frame, 700 - frame, frame + height}));
        EXPECT_EQ(max, (TRect {close.Left - c.Gap - c.Width, frame, close.Left - c.Gap, frame + height}));
        EXPECT_EQ(min, (TRect {max.Left - c.Gap - c.Width, frame, max.Left - c.Gap, frame + height}));
        EXPECT_EQ(pager->GetCaptionButtonsRect(), (TRect {min.Left, frame, close.Right, frame + height}));
        // Classic look: the caption gives up everything from the left edge of the minimize button
        // to the right end. With the Office 2019 tones the indent stays 0 although the buttons are
        // there.
        EXPECT_EQ(pager->Caption()->RightIndent(), c.Office2019 ? 0 : 700 - min.Left);
        EXPECT_EQ(pager->CaptionCloseButton()->Rounded(), !c.Office2019);
    }
}

TEST_F(PagerCaption, ColourToneButtonsSitFourPixelsLowerAndTakeTheOwnAppearance)
{
    PagerForm fixture(700);
    TVodToolBarPager* pager = fixture.Pager;
    pager->SetColorTones(TonesOf(0x406080));
    ASSERT_NE(pager->GlowButtonAppearance(), nullptr);
    TVodGlowButton* min = pager->CaptionMinButton();
    // Horizontally there is no frame margin, 700 - 16 = 684, but the top keeps the 4 pixels that
    // the Office 2019 case drops.
    EXPECT_EQ(BoundsOf(pager->CaptionCloseButton()), (TRect {684, 4, 700, 20}));
    // Compares colour values, not the appearance objects, so the button may hold its own copy.
    EXPECT_EQ(min->Appearance()->Color(), pager->GlowButtonAppearance()->Color());
    EXPECT_FALSE(min->Rounded());
    EXPECT_EQ(min->Font()->Name(), DefaultUIFontName());
}

TEST_F(PagerCaption, TheCloseButtonGetsRedHoverAndPressColours)
{
    {
        PagerForm fixture;
        const TGlowButtonAppearance* a = fixture.Pager->CaptionCloseButton()->Appearance();
        // The hover fill has an upper and a mirrored lower part with different colours and a
        // darker border, while the press fill below is one flat colour.
        EXPECT_EQ(a->ColorHot(), TColor(0x8384FF));
        EXPECT_EQ(a->ColorHotTo(), TColor(0x8384FF));
        EXPECT_EQ(a->ColorMirrorHot(), TColor(0x7373F1));
        EXPECT_EQ(a->ColorMirrorHotTo(), TColor(0x6261E3));
        EXPECT_EQ(a->BorderColorHot(), TColor(0x3D3D9B));
        for (TColor down : {a->ColorDown(), a->ColorDownTo(), a->ColorMirrorDown(), a->ColorMirrorDownTo()})
            EXPECT_EQ(down, TColor(0x6666FF));
        EXPECT_EQ(a->BorderColorDown(), TColor(0x363689));
        // Only the close button.
        EXPECT_NE(fixture.Pager->CaptionMinButton()->Appearance()->ColorHot(), TColor(0x8384FF));
    }
    {
        PagerForm fixture;
        SetOfficeTones(fixture.Pager, gsOffice2019);
        const TGlowButtonAppearance* a = fixture.Pager->CaptionCloseButton()->Appearance();
        // In this look the border takes the fill colour too, which leaves a flat red area with
        // white text, both hovered and pressed.
        for (TColor hot :
            {a->ColorHot(), a->ColorHotTo(), a->ColorMirrorHot(), a->ColorMirrorHotTo(), a->BorderColorHot()})
            EXPECT_EQ(hot, TColor(0x2311E8));
        EXPECT_EQ(a->TextColorHot(), clWhite);
        for (TColor down :
            {a->ColorDown(), a->ColorDownTo(), a->ColorMirrorDown(), a->ColorMirrorDownTo(), a->BorderColorDown()})
            EXPECT_EQ(down, TColor(0x7A70F1));
    }
}

TEST_F(PagerCaption, GlyphsAreDrawnInTheCaptionColourAndMaximizeBecomesRestore)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    // The styler's notice (code 11) redraws the glyphs.
    pager->CurrentToolBarStyler()->SetSysButtonColor(0x1030D0);
    TVodGlowButton* close = pager->CaptionCloseButton();
    const QImage normal = ImageOf(close->Picture());
    // The glyph picture leaves one pixel on each side: a 16 pixel button gets a 14 x 14 picture.
    // The size check must hold before pixel (0, 0) is read.
    ASSERT_EQ(normal.size(), QSize(close->Width() - 2, close->Height() - 2));
    // Transparent where the key colour was, the glyph in the text colour.
    EXPECT_EQ(qAlpha(normal.pixel(0, 0)), 0);
    EXPECT_TRUE(HasPixelOf(normal, 0x1030D0));
    EXPECT_EQ(close->Appearance()->TextColor(), TColor(0x1030D0));
    EXPECT_TRUE(HasPixelOf(ImageOf(close->HotPicture()), close->Appearance()->TextColorHot()));

    // Painting sees the form maximized: the maximize button shows the restore glyph.
    TVodGlowButton* max = pager->CaptionMaxButton();
    // A copy of the bytes is taken now, because the button's picture is replaced later.
    const QByteArray maximizeGlyph = BytesOf(max->Picture());
    fixture.Form->Show();
    fixture.Form->SetWindowState(wsMaximized);
    // grab() renders the widget at once, without waiting for the event loop. The glyph is swapped
    // while painting, so a window state change has to be followed by a paint before the picture is
    // read; the same holds after going back to normal.
    pager->grab();
    const QByteArray restoreGlyph = BytesOf(max->Picture());
    EXPECT_NE(restoreGlyph, maximizeGlyph);
    fixture.Form->SetWindowState(wsNormal);
    pager->grab();
    EXPECT_EQ(BytesOf(max->Picture()), maximizeGlyph);
}

TEST_F(PagerCaption, CaptionButtonSetsShowAndEnableTheButtons)
{
    // Only the maximize button needs its own enabled column, since it can be shown without being
    // in the set. For the other two the expected value is taken from the set's bits.
    struct Case {
        TCaptionButtons Set;
        bool CloseShown, MinShown, MaxShown, MaxEnabled;
    };
    const TCaptionButtons close = CaptionButtonBit(cbClose), min = CaptionButtonBit(cbMinimize),
                          max = CaptionButtonBit(cbMaximize);
    const Case cases[] = {
        {AllCaptionButtons, true, true, true, true},
        // Minimize alone brings a disabled maximize button with it.
        {min, false, true, true, false},
        {max, false, false, true, true},
        {close, true, false, false, false},
    };
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "set " << c.Set);
        // All cases run on one pager, so they also test the transitions: the maximize button
        // disabled by the minimize-only set has to be enabled again by the next one, and buttons
        // hidden by one set have to come back.
        pager->SetCaptionButtons(c.Set);
        EXPECT_EQ(pager->CaptionCloseButton()->Visible(), c.CloseShown);
        EXPECT_EQ(pager->CaptionMinButton()->Visible(), c.MinShown);
        EXPECT_EQ(pager->CaptionMaxButton()->Visible(), c.MaxShown);
        EXPECT_EQ(pager->CaptionMaxButton()->Enabled(), c.MaxEnabled);
        EXPECT_EQ(pager->CaptionMinButton()->Enabled(), (c.Set & min) != 0);
        EXPECT_EQ(pager->CaptionCloseButton()->Enabled(), (c.Set & close) != 0);
    }
}

TEST_F(PagerCaption, NoButtonsFreeThemAndGiveTheRightIndentBack)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    // An empty set destroys the buttons instead of hiding them, so the accessors return null and
    // callers have to check. The rectangle of four -1 values stands for no buttons.
    pager->SetCaptionButtons(0);
    EXPECT_EQ(pager->CaptionCloseButton(), nullptr);
    EXPECT_EQ(pager->CaptionMinButton(), nullptr);
    EXPECT_EQ(pager->CaptionMaxButton(), nullptr);
    EXPECT_EQ(pager->Caption()->RightIndent(), 0);
    EXPECT_EQ(pager->GetCaptionButtonsRect(), (TRect {-1, -1, -1, -1}));

    // Set while there are no buttons, 7 is the caption's own indent. Showing the buttons replaces
    // it with the space they need, and removing them has to bring back 7, not 0.
    pager->Caption()->SetRightIndent(7);
    pager->SetCaptionButtons(AllCaptionButtons);
    ASSERT_NE(pager->CaptionCloseButton(), nullptr);
    EXPECT_EQ(pager->Caption()->RightIndent(), 600 - pager->CaptionMinButton()->Left());
    pager->SetCaptionButtons(0);
    EXPECT_EQ(pager->Caption()->RightIndent(), 7);

    // A hidden caption bar frees them too; the rectangle is then empty.
    pager->SetCaptionButtons(AllCaptionButtons);
    pager->Caption()->SetVisible(false);
    EXPECT_EQ(pager->CaptionCloseButton(), nullptr);
    EXPECT_EQ(pager->GetCaptionButtonsRect(), (TRect {-1, -1, -1, -1}));
}

TEST_F(PagerCaption, ClicksGoToTheHandlersElseToTheForm)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    TForm* form = fixture.Form;
    form->Show();
    std::vector<TObject*> senders;
    // One handler for all three buttons; the order in which the senders arrive shows which button
    // called it.
    const TNotifyEvent record = [&](TObject* Sender) { senders.push_back(Sender); };
    pager->OnCloseButtonClick = pager->OnMaxButtonClick = pager->OnMinButtonClick = record;
    pager->CaptionCloseButton()->Click();
    pager->CaptionMaxButton()->Click();
    pager->CaptionMinButton()->Click();
    EXPECT_EQ(senders,
        (std::vector<TObject*> {pager->CaptionCloseButton(), pager->CaptionMaxButton(), pager->CaptionMinButton()}));
    // An assigned handler replaces the default action: the form is neither closed nor maximized
    // nor minimized by the three clicks.
    EXPECT_TRUE(form->isVisible());
    EXPECT_EQ(form->WindowState(), wsNormal);
    // From here on the clicks fall through to the form.
    pager->OnCloseButtonClick = pager->OnMaxButtonClick = pager->OnMinButtonClick = nullptr;

    pager->CaptionMaxButton()->Click();
    EXPECT_EQ(form->WindowState(), wsMaximized);
    pager->CaptionMaxButton()->Click();
    EXPECT_EQ(form->WindowState(), wsNormal);

    // Without MinimizeApp only the form; with it every visible top-level window.
    pager->SetMinimizeApp(false);
    // Has no owner, so the test frees it itself. It stands for a second top-level window of the
    // application.
    auto* other = new TForm(nullptr);
    other->Show();
    pager->CaptionMinButton()->Click();
    EXPECT_EQ(form->WindowState(), wsMinimized);
    EXPECT_EQ(other->WindowState(), wsNormal);
    // Back to normal first, otherwise the second click could not be seen to minimize this form
    // again.
    form->SetWindowState(wsNormal);
    pager->SetMinimizeApp(true);
    pager->CaptionMinButton()->Click();
    EXPECT_EQ(form->WindowState(), wsMinimized);
    EXPECT_EQ(other->WindowState(), wsMinimized);
    Free(other);
    form->SetWindowState(wsNormal);

    // Comes last because it hides the form that the earlier steps need visible.
    pager->CaptionCloseButton()->Click();
    EXPECT_FALSE(form->isVisible());
}

TEST_F(PagerCaption, StylerNoticesRecolourTheButtonsAndKeepTheRedClose)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    auto* styler = new TCustomVodToolBarStyler(fixture.Form);
    styler->GlowButtonAppearance()->SetColor(0x123456);
    pager->SetToolBarStyler(styler);
    // Changed after the styler was attached, so the buttons can only reach this value through a
    // refresh, not through the first assignment.
    styler->GlowButtonAppearance()->SetColor(0x654321);
    pager->StylerChanged(7);
    for (TVodGlowButton* button :
        {pager->CaptionCloseButton(), pager->CaptionMinButton(), pager->CaptionMaxButton(), pager->HelpButton()})
        EXPECT_EQ(button->Appearance()->Color(), TColor(0x654321));
    // A refresh from the styler must not wipe out the close button's own hover colour, nor spread
    // it to its neighbours.
    EXPECT_EQ(pager->CaptionCloseButton()->Appearance()->ColorHot(), TColor(0x8384FF));
    EXPECT_NE(pager->CaptionMinButton()->Appearance()->ColorHot(), TColor(0x8384FF));
}

TEST_F(PagerCaption, HelpAndExpandCollapseButtonsShareTheRightEndOfTheTabRow)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    const TRect tabs = pager->GetTabsArea();
    // 20 square, centred (plus one) on the tab row, 4 + 2 from the right edge.
    const int top = tabs.Top + (tabs.Height() - 20) / 2 + 1;
    // With the form 600 wide the help button spans 574 to 594.
    const TRect help {600 - 6 - 20, top, 600 - 6, top + 20};
    ASSERT_NE(pager->HelpButton(), nullptr);
    EXPECT_EQ(BoundsOf(pager->HelpButton()), help);
    EXPECT_EQ(pager->ExpandCollapseButton(), nullptr);

    pager->SetShowExpandCollapsButton(true);
    ASSERT_NE(pager->ExpandCollapseButton(), nullptr);
    // 21 is the width of 20 plus a gap of 1, so this button spans 553 to 573.
    EXPECT_EQ(BoundsOf(pager->ExpandCollapseButton()), (TRect {help.Left - 21, top, help.Left - 1, top + 20}));
    // Without the help button the expand/collapse button takes its place.
    pager->SetShowHelpButton(false);
    EXPECT_EQ(pager->HelpButton(), nullptr);
    EXPECT_EQ(pager->GetHelpButtonRect(), (TRect {-1, -1, -1, -1}));
    EXPECT_EQ(BoundsOf(pager->ExpandCollapseButton()), help);
    pager->SetShowExpandCollapsButton(false);
    EXPECT_EQ(pager->ExpandCollapseButton(), nullptr);

    pager->SetShowHelpButton(true);
    int helps = 0;
    pager->OnHelpClick = [&](TObject* Sender) {
        // The help event names the pager as its sender, unlike the system button events, which
        // name the button clicked.
        EXPECT_EQ(Sender, pager);
        ++helps;
    };
    pager->HelpButton()->Click();
    EXPECT_EQ(helps, 1);
}

TEST_F(PagerCaption, TabRowButtonPicturesFollowTheLookAndTheScale)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    pager->SetShowExpandCollapsButton(true);
    // Guards the comparisons that follow: if the resource could not be loaded, two empty arrays
    // would compare equal.
    ASSERT_FALSE(ResourceBytes("ATBHELP_BTN").isEmpty());
    EXPECT_EQ(BytesOf(pager->HelpButton()->Picture()), ResourceBytes("ATBHELP_BTN"));
    // Expanded: the arrow that collapses.
    EXPECT_EQ(BytesOf(pager->ExpandCollapseButton()->Picture()), ResourceBytes("ATBECUP_BTN"));

    // Switching the tones exchanges both pictures by itself, with no update call.
    SetOfficeTones(pager, gsOffice2013);
    EXPECT_EQ(BytesOf(pager->HelpButton()->Picture()), ResourceBytes("ATBHELP_BTN2"));
    EXPECT_EQ(BytesOf(pager->ExpandCollapseButton()->Picture()), ResourceBytes("ATBECUPF_BTN"));

    ToolBarDPIScale = 2.0f;
    // Writing the global scale notifies nobody, so the update is called by hand. It refreshes the
    // expand/collapse button as well, and the width becomes 20 * 2 = 40.
    pager->UpdateHelpButton();
    EXPECT_EQ(BytesOf(pager->HelpButton()->Picture()), ResourceBytes("ATBHELPHD_BTN"));
    EXPECT_EQ(BytesOf(pager->ExpandCollapseButton()->Picture()), ResourceBytes("ATBECUPHD_BTN"));
    EXPECT_EQ(pager->HelpButton()->Width(), 40);

    // An own picture wins.
    TGDIPPicture own;
    // Uses a resource that the help button has not shown in any look above, so a match can only
    // come from the picture set here. The scale is still 2, so it also has to win over the large
    // picture.
    own.LoadFromResourceName(TVodUtils::GetHInstance(), QStringLiteral("ATBECNCH_BTN"));
    pager->SetHelpButtonPicture(&own);
    EXPECT_EQ(BytesOf(pager->HelpButton()->Picture()), ResourceBytes("ATBECNCH_BTN"));
}

// ---- The caption as the title bar ---------------------------------------------------------

TEST_F(PagerCaption, ARightPressOnTheCaptionShowsTheSystemMenuAndRunsItsCommand)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"Home", "Insert"});
    // Covers page index 1 alone, which gives the caption row a group header to press on.
    TTabGroupItem* group = pager->TabGroups()->Add();
    group->SetTabIndexStart(1);
    group->SetTabIndexEnd(1);
    fixture.Form->Show();
    std::vector<TPoint> shownAt;
    unsigned answer = 0;
    // Captures by reference, so changing answer later changes what the menu returns. The initial 0
    // means that no command was chosen, and the form stays as it is.
    QATTrackSystemMenu = [&](TCustomForm* Form, TPoint P) {
        EXPECT_EQ(Form, fixture.Form);
        shownAt.push_back(P);
        return answer;
    };
    // Only the menu is replaced; the command really runs, so its effect shows in the window state.
    QATPerformSystemCommand = PerformSystemCommand;

    pager->MouseDown(mbRight, ssRight, 250, 10);
    ASSERT_EQ(shownAt.size(), 1u);
    EXPECT_EQ(shownAt[0], pager->ClientToScreen(TPoint {250, 10}));
    EXPECT_EQ(fixture.Form->WindowState(), wsNormal);

    // Not on a tab group header, nor below the caption bar.
    const TRect header = pager->GetTabGroupRect(0);
    // A header without a place would send the next press to some other spot and the check would
    // prove nothing.
    ASSERT_GE(header.Left, 0);
    pager->MouseDown(mbRight, ssRight, header.Left + 2, 5);
    pager->MouseDown(mbRight, ssRight, 250, pager->Caption()->Height() + 2);
    EXPECT_EQ(shownAt.size(), 1u);

    // The scenic look's caption reaches over the tab row, tabs excepted.
    SetGlobalScenicRibbon(true);
    // Read after the look is switched, so that the press lands on the tab as it is laid out now.
    const TRect home = pager->GetTabRect(0);
    pager->MouseDown(mbRight, ssRight, home.Left + 2, home.Top + 2);
    EXPECT_EQ(shownAt.size(), 1u);
    // The same point that was ignored in the classic look a few steps earlier now opens the menu.
    pager->MouseDown(mbRight, ssRight, 250, pager->Caption()->Height() + 2);
    EXPECT_EQ(shownAt.size(), 2u);
    SetGlobalScenicRibbon(false);

    answer = SC_MAXIMIZE;
    pager->MouseDown(mbRight, ssRight, 250, 10);
    EXPECT_EQ(fixture.Form->WindowState(), wsMaximized);
}

// A right click on the caption opens the system menu only: neither the pager's popup menu nor
// the form's follows it. On a tab, where no system menu opens, the pager's menu does.
TEST_F(PagerCaption, ARightClickOnTheCaptionOpensTheSystemMenuAndNoOther)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"Home", "Insert"});
    // Each menu gets a name, by which the watch can tell which one opened. It needs an item so
    // that there is something to show.
    auto menu = [&](const char* name) {
        auto* popup = new TPopupMenu(fixture.Form);
        popup->SetName(QString::fromLatin1(name));
        auto* item = new TMenuItem(fixture.Form);
        item->SetCaption(QStringLiteral("&Customize"));
        popup->Items()->Add(item);
        return popup;
    };
    pager->SetPopupMenu(menu("PagerMenu"));
    fixture.Form->SetPopupMenu(menu("FormMenu"));
    fixture.Form->Show();
    QApplication::setActiveWindow(fixture.Form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(fixture.Form));
    QATTrackSystemMenu = TrackSystemMenu;

    MenuWatch watch;
    // The click goes through the native window, so press, release and the context menu handling
    // that follows all take place. Calling MouseDown directly would not show a second menu opened
    // by a later event.
    QTest::mouseClick(fixture.Form->windowHandle(), Qt::RightButton, Qt::NoModifier, pager->mapTo(fixture.Form, QPoint(250, 10)));
    // Lets anything still queued run before counting, so that a late second menu is caught as
    // well.
    QCoreApplication::processEvents();
    ASSERT_EQ(watch.Menus.size(), 1u);
    EXPECT_EQ(watch.Menus[0].Name, QStringLiteral("SystemMenu"));

    const TRect home = pager->GetTabRect(0);
    QTest::mouseClick(fixture.Form->windowHandle(), Qt::RightButton, Qt::NoModifier,
        pager->mapTo(fixture.Form, QPoint(home.Left + 4, home.Top + 4)));
    QCoreApplication::processEvents();
    ASSERT_EQ(watch.Menus.size(), 2u);
    EXPECT_EQ(watch.Menus[1].Name, QStringLiteral("PagerMenu"));
}

TEST_F(PagerCaption, ALeftPressMovesTheFormOncePointerIsMoreThanTwoPixelsAway)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.Form->Show();
    const QPoint start = fixture.Form->pos();
    const TPoint press = pager->ClientToScreen(TPoint {250, 10});
    // The real pointer is kept in step with the coordinates passed to the handlers, since the drag
    // also works with screen positions.
    QCursor::setPos(press.X, press.Y);
    pager->MouseDown(mbLeft, ssLeft, 250, 10);
    // Two pixels right and two up: exactly at the limit, so no drag starts yet.
    pager->MouseMove(ssLeft, 252, 8);
    EXPECT_EQ(FormFollowingPointer(), nullptr);
    QCursor::setPos(press.X + 3, press.Y);
    pager->MouseMove(ssLeft, 253, 10);
    ASSERT_EQ(FormFollowingPointer(), fixture.Form);
    // Once the form follows the pointer, the mouse is grabbed and further events go to the grabber
    // instead of the pager's handlers.
    SendToGrabber(QEvent::MouseMove, QPoint(press.X + 40, press.Y + 20), Qt::NoButton);
    SendToGrabber(QEvent::MouseButtonRelease, QPoint(press.X + 40, press.Y + 20), Qt::LeftButton);
    EXPECT_EQ(FormFollowingPointer(), nullptr);
    // Our own move follows the whole drag, from the press on.
    EXPECT_EQ(fixture.Form->pos(), start + QPoint(40, 20));

    // Released first, or without CanMove, or on a tab: nothing moves.
    fixture.AddPages({"Home"});
    const TRect tab = pager->GetTabRect(0);
    // The first point lies on the caption, the second on the tab.
    const TPoint presses[] = {{250, 10}, {tab.Left + 2, tab.Top + 2}};
    for (const bool canMove : {true, false}) {
        pager->SetCanMove(canMove);
        for (const TPoint p : presses) {
            pager->MouseDown(mbLeft, ssLeft, p.X, p.Y);
            // A Y of 10 marks the caption point. It is released early only while moving is
            // allowed; the tab press stays held, and with CanMove off both stay held, so each case
            // has one reason of its own for not moving.
            if (canMove && p.Y == 10)
                pager->MouseUp(mbLeft, 0, p.X, p.Y);
            pager->MouseMove(ssLeft, p.X + 10, p.Y);
            EXPECT_EQ(FormFollowingPointer(), nullptr);
            // Ends the press, so that the next case starts without a pending one.
            pager->MouseUp(mbLeft, 0, p.X + 10, p.Y);
        }
    }
}

TEST_F(PagerCaption, DraggingAMaximizedOfficeTonesFormRestoresItUnderThePointer)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    SetOfficeTones(pager, gsOffice2013);
    fixture.Form->Show();
    fixture.Form->SetWindowState(wsMaximized);
    // The maximized form fills the work area: no plain move.
    Screen->SetWorkAreaForTest(fixture.Form->geometry());
    pager->MouseDown(mbLeft, ssLeft, 300, 10);
    EXPECT_EQ(pager->CaptionClickXY(), (TPoint {300, 10}));
    // Two across and three down does not restore the form yet; three across, in the next move,
    // does.
    pager->MouseMove(ssLeft, 302, 13);
    EXPECT_EQ(fixture.Form->WindowState(), wsMaximized);
    // Converted while the form is still maximized, because restoring moves the pager and would
    // change the result.
    const TPoint pointer = pager->ClientToScreen(TPoint {303, 10});
    QCursor::setPos(pointer.X, pointer.Y);
    pager->MouseMove(ssLeft, 303, 10);
    EXPECT_EQ(fixture.Form->WindowState(), wsNormal);
    // The form keeps the press height of 10 under the pointer and is centred on it horizontally:
    // with a restored width of 600 its left edge lies 300 to the left of the pointer.
    EXPECT_EQ(fixture.Form->Top(), pointer.Y - 10);
    EXPECT_EQ(fixture.Form->Left(), pointer.X - pager->Width() / 2);
    EXPECT_EQ(pager->Width(), 600);
    ASSERT_EQ(FormFollowingPointer(), fixture.Form);
    // Releases the grab, so the second form starts with nothing following the pointer.
    SendToGrabber(QEvent::MouseButtonRelease, QPoint(pointer.X, pointer.Y), Qt::LeftButton);

    // The classic look does not drag a maximized form that fills its work area.
    PagerForm classic;
    classic.Form->Show();
    classic.Form->SetWindowState(wsMaximized);
    Screen->SetWorkAreaForTest(classic.Form->geometry());
    classic.Pager->MouseDown(mbLeft, ssLeft, 300, 10);
    // Twenty pixels in both directions, far past the distance that was enough above.
    classic.Pager->MouseMove(ssLeft, 320, 30);
    EXPECT_EQ(classic.Form->WindowState(), wsMaximized);
    EXPECT_EQ(FormFollowingPointer(), nullptr);
}

TEST_F(PagerCaption, ADoubleClickOnTheCaptionMaximizesAndRestores)
{
    PagerForm fixture;
    TVodToolBarPager* pager = fixture.Pager;
    fixture.AddPages({"Home", "Insert"});
    TForm* form = fixture.Form;
    form->Show();
    DoubleClick(pager, {250, 10});
    EXPECT_EQ(form->WindowState(), wsMaximized);
    DoubleClick(pager, {250, 10});
    EXPECT_EQ(form->WindowState(), wsNormal);
    form->SetWindowState(wsMinimized);
    // From the minimized state a double click restores the form; it does not maximize it.
    DoubleClick(pager, {250, 10});
    EXPECT_EQ(form->WindowState(), wsNormal);

    // On a tab: OnTabDblClick, the form stays.
    std::vector<int> tabs;
    pager->OnTabDblClick = [&](TObject*, int Page) { tabs.push_back(Page); };
    const TRect insert = pager->GetTabRect(1);
    DoubleClick(pager, {insert.Left + 3, insert.Top + 3});
    // Page indexes count from 0, so the second tab, Insert, reports 1.
    EXPECT_EQ(tabs, std::vector<int> {1});
    EXPECT_EQ(form->WindowState(), wsNormal);

    // Without cbMaximize the caption does nothing.
    pager->SetCaptionButtons(CaptionButtonBit(cbClose));
    DoubleClick(pager, {250, 10});
    EXPECT_EQ(form->WindowState(), wsNormal);
}

} // namespace
