// Status panel kinds beyond HTML: timed texts, key states, images, image rows, animations,
// owner drawing, auto size, progress stepping; double clicks, hints, colour tones, version
// and the property registry.
#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/SysUtils.h"
#include "ui/base/PictureContainer.h"
#include "ui/base/VodHintInfo.h"
#include "ui/statusbar/VodOfficeStatusBarControl.h"

#include <QCoreApplication>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>
#include <set>

namespace {

// Converts a TColor, with red in the lowest byte, to Qt's order, with red above green and blue.
// Comparisons mask with 0xFFFFFF to leave out the alpha byte.
QRgb Rgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// An image list of 8 x 8 squares, one colour per index; the disabled look is grey.
class SquareImageList : public TCustomImageList {
public:
    explicit SquareImageList(std::vector<TColor> colors) : FColors(std::move(colors)) {}
    int Count() const override { return int(FColors.size()); }
    int Width() const override { return 8; }
    int Height() const override { return 8; }
    void Draw(TCanvas* canvas, int x, int y, int index, bool enabled) override
    {
        // Noted before the range check, so a test also sees requests for an index that paints
        // nothing.
        drawn.push_back(index);
        // An index outside the list, such as the -1 of an unset image, leaves the canvas as it is.
        if (index < 0 || index >= Count())
            return;
        const TColor c = enabled ? FColors[index] : 0x808080;
        canvas->Brush()->SetStyle(bsSolid);
        canvas->Brush()->SetColor(c);
        canvas->FillRect(TRect{x, y, x + 8, y + 8});
    }
    void GetBitmap(int, TBitmap*) override {}
    std::vector<int> drawn;

private:
    std::vector<TColor> FColors;
};

// Holds a 400 pixel wide form with a status bar 25 pixels high. Tests add panels, drive the timer
// by hand and read the outcome from panel values or from a rendered picture. The form owns the
// bar, and the bar's collection owns the panels.
struct PanelsFixture : ::testing::Test {
    std::unique_ptr<TForm> form;
    TVodOfficeStatusBar* bar = nullptr;
    // Virtual key codes that count as switched on. Tests change this set and then call Tick().
    std::set<int> keysOn;

    void SetUp() override
    {
        form = std::make_unique<TForm>(nullptr);
        form->SetBounds(0, 0, 400, 200);
        bar = new TVodOfficeStatusBar(form.get());
        bar->SetParent(form.get());
        bar->SetHeight(25);
        // Replaces the query of the real keyboard, so the results do not depend on the lock keys
        // of the machine running the test.
        bar->KeyToggled = [this](int vk) { return keysOn.count(vk) != 0; };
    }
    // Panels are laid out in the order they are added, so the widths given here decide the x
    // positions that the tests click and read.
    TVodOfficeStatusPanel* AddPanel(TVodOfficeStatusPanelStyle style, int width = 100)
    {
        TVodOfficeStatusPanel* p = bar->Panels()->Add();
        p->SetStyle(style);
        p->SetWidth(width);
        return p;
    }
    // Hands the bar its timer message directly, with 111 as the timer's id, so a test needs no
    // waiting and knows exactly how many ticks have passed.
    void Tick() { bar->Perform(WM_TIMER, 111, 0); }
    // Shows the form first, then grabs the bar, which paints it at once into the returned picture.
    // Tests also call this just to have the bar painted before they send mouse input.
    QImage Render()
    {
        form->show();
        return bar->grab().toImage();
    }
};

TEST_F(PanelsFixture, TimerWritesTimeDateAndKeyStates)
{
    TVodOfficeStatusPanel* time = AddPanel(psTime);
    TVodOfficeStatusPanel* date = AddPanel(psDate);
    TVodOfficeStatusPanel* num = AddPanel(psNumLock);
    TVodOfficeStatusPanel* caps = AddPanel(psCapsLock);
    TVodOfficeStatusPanel* scroll = AddPanel(psScrollLock);
    // A new panel starts out with the system's formats.
    EXPECT_EQ(time->TimeFormat(), FormatSettings.LongTimeFormat);
    EXPECT_EQ(date->DateFormat(), FormatSettings.ShortDateFormat);
    // Only the year is shown, so the expected text does not change with the seconds that pass
    // between reading the clock and the tick.
    time->SetTimeFormat(QStringLiteral("yyyy"));
    date->SetDateFormat(QStringLiteral("yy"));
    int year = 0, month = 0, day = 0;
    DecodeDate(Now(), year, month, day);
    keysOn = {VK_NUMLOCK, VK_SCROLL};
    Tick();
    EXPECT_EQ(time->Text(), QString::number(year));
    // The remainder is padded to two digits, so 2007 gives "07" and not "7".
    EXPECT_EQ(date->Text(), QStringLiteral("%1").arg(year % 100, 2, 10, QLatin1Char('0')));
    EXPECT_EQ(num->Text(), QStringLiteral("NUM"));
    // A key that is off gives an empty text, not a different word.
    EXPECT_EQ(caps->Text(), QString());
    EXPECT_EQ(scroll->Text(), QStringLiteral("SCRL"));
    // Replaces the whole set, so NUM and SCROLL go off while CAPS goes on. The next tick has to
    // clear the old texts as well as write the new one.
    keysOn = {VK_CAPITAL};
    Tick();
    EXPECT_EQ(num->Text(), QString());
    EXPECT_EQ(caps->Text(), QStringLiteral("CAP"));
    EXPECT_EQ(scroll->Text(), QString());
}

TEST_F(PanelsFixture, AutoSizeKeyPanelsUseTheLongTextWhateverTheState)
{
    // Without the grip the last panel gets no extra room, which would upset the comparison of the
    // two widths.
    bar->SetSizeGrip(false);
    TVodOfficeStatusPanel* num = AddPanel(psNumLock, 200);
    TVodOfficeStatusPanel* scroll = AddPanel(psScrollLock, 200);
    // Lowers the bound far enough that the measured text decides the width.
    num->SetMinWidth(1);
    scroll->SetMinWidth(1);
    num->SetAutoSize(true);
    scroll->SetAutoSize(true);
    // Taken while the key is off, before any tick has written a text.
    const int numOff = num->Width();
    keysOn = {VK_NUMLOCK};
    Tick();
    // The text now reads "NUM" instead of being empty, yet the width stays, so neighbouring panels
    // do not jump when a key is toggled.
    EXPECT_EQ(num->Width(), numOff);
    EXPECT_LT(numOff, 200);
    // Clearly wider than an empty panel would need, so the text was measured even though the key
    // is off.
    EXPECT_GT(numOff, 12);
    EXPECT_GT(scroll->Width(), numOff); // "SCRL" is wider than "NUM"
    // MinWidth is the lower bound.
    num->SetMinWidth(150);
    // The flag is already set. The call is repeated to have the width worked out with the new
    // bound.
    num->SetAutoSize(true);
    EXPECT_EQ(num->Width(), 150);
}

TEST_F(PanelsFixture, AutoSizeLastTextPanelMakesRoomForTheGrip)
{
    TVodOfficeStatusPanel* html = AddPanel(psHTML);
    TVodOfficeStatusPanel* first = AddPanel(psText);
    TVodOfficeStatusPanel* last = AddPanel(psText);
    // All three get the same text and bound, so differences in width come only from the panel's
    // kind and place.
    for (TVodOfficeStatusPanel* p : {html, first, last}) {
        p->SetMinWidth(1);
        p->SetText(QStringLiteral("Ready now"));
    }
    html->SetAutoSize(true);
    first->SetAutoSize(true);
    // Kept for the end of the test, where an HTML panel in last place must come out equally wide.
    const int htmlNotLast = html->Width();
    last->SetAutoSize(true);
    // The last text panel is 16 pixels wider than its twin, which is the room kept for the grip.
    EXPECT_EQ(last->Width(), first->Width() + 16);
    bar->SetSizeGrip(false);
    // Measures the panels again now that the grip is gone; the 16 pixels must disappear.
    bar->AutoSizePanels();
    EXPECT_EQ(last->Width(), first->Width());
    // An auto-size HTML panel gets no grip room, last or not.
    bar->SetSizeGrip(true);
    // Added at the end, so this panel takes over the last place from the text panel.
    TVodOfficeStatusPanel* lastHtml = AddPanel(psHTML);
    lastHtml->SetMinWidth(1);
    lastHtml->SetText(QStringLiteral("Ready now"));
    lastHtml->SetAutoSize(true);
    EXPECT_EQ(lastHtml->Width(), htmlNotLast);
}

TEST_F(PanelsFixture, ImagePanelPicksTheListByEnabledState)
{
    // Both images of the disabled list are blue, so the colour found tells which list was used. In
    // the normal list, index 1 is green.
    SquareImageList images({0x0000FF, 0x00FF00}), disabled({0xFF0000, 0xFF0000});
    bar->SetImages(&images);
    TVodOfficeStatusPanel* p = AddPanel(psImage, 200);
    p->SetImageIndex(1);
    // Panel 0 paints from x 1; content starts 2 further, the image 2 more: x 5..12.
    const int y = bar->Height() / 2;
    // The normal list stays assigned throughout. The second and third rows differ only in whether
    // a disabled list is there to be preferred over it.
    struct Case {
        bool enabled;
        bool withDisabledList;
        TColor expected;
    } cases[] = {
        {true, false, 0x00FF00},
        {false, true, 0xFF0000},  // DisabledImages in the normal look
        {false, false, 0x808080}, // Images in the disabled look
    };
    for (const Case& c : cases) {
        p->SetEnabled(c.enabled);
        bar->SetDisabledImages(c.withDisabledList ? &disabled : nullptr);
        const QImage img = Render();
        // x = 8 lies inside the image's 5..12, and half the bar's height meets it vertically.
        EXPECT_EQ(img.pixel(8, y) & 0xFFFFFF, Rgb(c.expected) & 0xFFFFFF)
            << "enabled " << c.enabled << " disabled list " << c.withDisabledList;
    }
}

TEST_F(PanelsFixture, ImageListPanelDrawsItsIndexesInARow)
{
    SquareImageList images({0x0000FF, 0x00FF00, 0xFF0000});
    bar->SetImages(&images);
    TVodOfficeStatusPanel* p = AddPanel(psImageList, 200);
    // Reading past the end gives -1 instead of an exception, and does not make the list longer.
    EXPECT_EQ(p->GetImageIndexes(3), -1);
    // Writing past the end lengthens the list: position 2 of an empty list makes three entries,
    // the first two being -1.
    p->SetImageIndexes(2, 0);
    EXPECT_EQ(p->ImageCount(), 3);
    EXPECT_EQ(p->GetImageIndexes(0), -1); // padded
    // The positions end up holding the indexes 2, 1, 0, the reverse of the image list, so a panel
    // that drew the list in its own order would fail below.
    p->SetImageIndexes(0, 2);
    p->SetImageIndexes(1, 1);
    // Negative positions are errors both for writing and for reading, unlike positions past the
    // end.
    EXPECT_THROW(p->SetImageIndexes(-1, 0), EStringListError);
    EXPECT_THROW(p->GetImageIndexes(-1), EStringListError);
    const QImage img = Render();
    // Content starts at x 3; each image follows 2 pixels after the previous one: 5, 15, 25.
    const int y = bar->Height() / 2;
    // The sample points are 10 apart, the 8 of an image plus the gap of 2, and each lies inside
    // its image: 5..12, 15..22 and 25..32.
    EXPECT_EQ(img.pixel(8, y) & 0xFFFFFF, Rgb(0xFF0000) & 0xFFFFFF);
    EXPECT_EQ(img.pixel(18, y) & 0xFFFFFF, Rgb(0x00FF00) & 0xFFFFFF);
    EXPECT_EQ(img.pixel(28, y) & 0xFFFFFF, Rgb(0x0000FF) & 0xFFFFFF);
    p->ClearImageIndexes();
    EXPECT_EQ(p->ImageCount(), 0);
}

TEST_F(PanelsFixture, AnimationAdvancesEveryDelayPlusOneTicksAndWraps)
{
    SquareImageList frames({0x0000FF, 0x00FF00, 0xFF0000});
    TVodOfficeStatusPanel* p = AddPanel(psAnimation);
    p->SetAnimationImages(&frames);
    // A delay of 1 holds each frame for two ticks.
    p->SetAnimationDelay(1);
    p->SetAnimationDelay(-3); // ignored
    EXPECT_EQ(p->AnimationDelay(), 1);
    std::vector<int> frameAfterTick;
    for (int i = 0; i < 8; ++i) {
        // The panel is not animated yet, but the index moves on all the same; the flag matters
        // only for which frame is painted.
        Tick();
        frameAfterTick.push_back(p->AnimationIndex());
    }
    // Counts 0, 2, 4, 6 step the frame: 1, 1, 2, 2, 0, 0, 1, 1.
    EXPECT_EQ(frameAfterTick, (std::vector<int>{1, 1, 2, 2, 0, 0, 1, 1}));
    // Not animated: frame 0 is drawn whatever the index.
    frames.drawn.clear();
    Render();
    ASSERT_FALSE(frames.drawn.empty());
    EXPECT_EQ(frames.drawn.back(), 0);
    p->SetAnimated(true);
    frames.drawn.clear();
    Render();
    ASSERT_FALSE(frames.drawn.empty());
    // After eight ticks the index is 1, so this differs from the frame 0 drawn while the panel was
    // not animated.
    EXPECT_EQ(frames.drawn.back(), p->AnimationIndex());
}

TEST_F(PanelsFixture, OwnerDrawPanelGetsThePaintRectangle)
{
    AddPanel(psText, 120);
    // The width of 100 does not decide the right edge here, because the last panel is drawn on to
    // the end of the bar.
    TVodOfficeStatusPanel* owner = AddPanel(psOwnerDraw, 100);
    std::vector<TRect> rects;
    bar->OnDrawPanel = [&](TVodOfficeStatusBar* b, TVodOfficeStatusPanel* p, const TRect& r) {
        EXPECT_EQ(b, bar);
        EXPECT_EQ(p, owner);
        rects.push_back(r);
    };
    Render();
    // Stops the test if the handler was never called, since back() needs an element.
    ASSERT_FALSE(rects.empty());
    // The last panel of the paint layout reaches the bar's width, less the right correction.
    EXPECT_EQ(rects.back(), (TRect{120, 0, 400, 24}));
}

TEST_F(PanelsFixture, StepItStopsAtMaxAndTheGaugeMeasuresFromMin)
{
    TVodOfficeStatusPanel* p = AddPanel(psProgress, 200);
    p->Progress()->SetMin(10);
    p->Progress()->SetMax(12);
    p->Progress()->SetPosition(10);
    std::vector<int> positions;
    for (int i = 0; i < 4; ++i) {
        // Steps by one from 10: 11, then 12, after which Max holds the position.
        p->StepIt();
        positions.push_back(p->Progress()->Position());
    }
    EXPECT_EQ(positions, (std::vector<int>{11, 12, 12, 12}));

    // 15 in 10..20 draws the same gauge as 5 in 0..10 (50 %).
    p->Progress()->SetMax(20);
    p->Progress()->SetPosition(15);
    const QImage fromTen = Render();
    // The percentage is the same, (15 - 10) / (20 - 10) and 5 / 10, so the whole pictures must
    // match and not just the length of the bar.
    p->Progress()->SetMin(0);
    p->Progress()->SetMax(10);
    p->Progress()->SetPosition(5);
    const QImage fromZero = Render();
    EXPECT_EQ(fromTen, fromZero);
}

TEST_F(PanelsFixture, DoubleClickReportsThePanel)
{
    AddPanel(psText, 100);
    AddPanel(psText, 100);
    // The bar is shown and painted before the mouse events arrive.
    Render();
    std::vector<int> clicks;
    bar->OnPanelDblClick = [&](TObject* sender, int index) {
        EXPECT_EQ(sender, bar);
        clicks.push_back(index);
    };
    // Each double click ends with its release, as the window system gives it.
    for (const QPoint at : {QPoint(150, 10), QPoint(20, 10)}) {
        QTest::mouseDClick(bar, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseRelease(bar, Qt::LeftButton, Qt::NoModifier, at);
    }
    EXPECT_EQ(clicks, (std::vector<int>{1, 0}));
}

TEST_F(PanelsFixture, HintShowsThePanelHintOrTheHyperlink)
{
    TVodOfficeStatusPanel* text = AddPanel(psText, 150);
    TVodOfficeStatusPanel* html = AddPanel(psHTML, 200);
    text->OfficeHint()->SetTitle(QStringLiteral("Port state"));
    html->OfficeHint()->SetTitle(QStringLiteral("Updates"));
    html->SetText(QStringLiteral("<A href=\"upd\" title=\"Get the update\">linklinklink</A>  <A href=\"other\">more</A>"));
    Render();
    // Fills in a hint record that names the bar and its own hint, and passes its address with the
    // message. The bar changes the record in place, so fields that come back unchanged mean no
    // panel has answered.
    auto hintAt = [&](int x) {
        THintInfo info;
        info.HintControl = bar;
        info.HintStr = QStringLiteral("bar hint");
        info.CursorPos = TPoint{x, 12};
        const qintptr result = bar->Perform(CM_HINTSHOW, 0, qintptr(&info));
        EXPECT_EQ(result, 0);
        return info;
    };
    THintInfo overText = hintAt(20);
    // The hint now comes from the bar's separate hint control, which has been given the panel's
    // rich hint. That is why its title is checked too.
    EXPECT_EQ(overText.HintControl, bar->HintControl());
    EXPECT_EQ(overText.HintStr, QStringLiteral("Port state"));
    EXPECT_EQ(bar->HintControl()->OfficeHint()->Title(), QStringLiteral("Port state"));

    // AnchorHint off: the HTML panel's own hint, even over a hyperlink.
    EXPECT_EQ(hintAt(160).HintStr, QStringLiteral("Updates"));

    // AnchorHint on: the hyperlink's title, else its address; the rich title is cleared.
    bar->SetAnchorHint(true);
    QString address, title;
    // Confirms that x = 160 really lies over the first link; otherwise the hint checks below would
    // prove nothing.
    bar->AnchorAt(160, 12, address, title);
    ASSERT_EQ(address, QStringLiteral("upd"));
    EXPECT_EQ(hintAt(160).HintStr, QStringLiteral("Get the update"));
    // The title left from the earlier calls must go, or the panel's rich hint would appear along
    // with the link's text.
    EXPECT_TRUE(bar->HintControl()->OfficeHint()->Title().isEmpty());
    int moreX = -1;
    // Where the second link starts depends on the font, so it is searched for pixel by pixel. The
    // range stays inside the HTML panel, which begins at 150, and -1 means not found.
    for (int x = 200; x < 345 && moreX < 0; ++x) {
        bar->AnchorAt(x, 12, address, title);
        if (address == QLatin1String("other"))
            moreX = x;
    }
    ASSERT_GE(moreX, 0);
    // This link has no title, so its address serves as the hint.
    EXPECT_EQ(hintAt(moreX).HintStr, QStringLiteral("other"));

    // Off the panels the bar's own hint stays.
    bar->Panels()->Delete(1);
    THintInfo off = hintAt(300);
    EXPECT_EQ(off.HintControl, bar->HintControl()); // the single panel reaches the edge
    bar->Panels()->Clear();
    THintInfo none = hintAt(300);
    // With no panels left, the record comes back as it was sent.
    EXPECT_EQ(none.HintControl, bar);
    EXPECT_EQ(none.HintStr, QStringLiteral("bar hint"));
}

TEST_F(PanelsFixture, AutoHintWritesOnlyWithoutAnOnHintHandler)
{
    // AutoHint is still off, so the hint is turned down and nothing is written.
    EXPECT_FALSE(bar->ExecuteHintAction(QStringLiteral("off")));
    bar->SetAutoHint(true);
    // There are no panels yet, so the text goes to SimpleText.
    EXPECT_TRUE(bar->ExecuteHintAction(QStringLiteral("simple")));
    EXPECT_EQ(bar->SimpleText(), QStringLiteral("simple"));
    TVodOfficeStatusPanel* p = AddPanel(psHTML);
    // Once a panel exists, the first one takes the text.
    EXPECT_TRUE(bar->ExecuteHintAction(QStringLiteral("first panel")));
    EXPECT_EQ(p->Text(), QStringLiteral("first panel"));
    int hints = 0;
    bar->OnHint = [&](TObject*) { ++hints; };
    // With a handler the bar calls it once, leaves the panel's text alone and returns false.
    EXPECT_FALSE(bar->ExecuteHintAction(QStringLiteral("handled")));
    EXPECT_EQ(hints, 1);
    EXPECT_EQ(p->Text(), QStringLiteral("first panel"));
}

TEST_F(PanelsFixture, AutoHintShowsTheLongHintOfTheControlUnderThePointer)
{
    TVodOfficeStatusPanel* p = AddPanel(psHTML);
    bar->SetAutoHint(true);
    auto* button = new TPanel(form.get());
    button->SetParent(form.get());
    button->SetBounds(10, 10, 80, 30);
    // The part after the bar character is the long hint, and only that part is expected in the
    // panel.
    button->SetHint(QStringLiteral("Scan|Scans the bus for devices"));
    // The application object is shared by all tests, so its main form is remembered here and put
    // back at the end.
    TComponent* mainForm = Application->MainForm();
    Application->SetMainForm(form.get());
    form->show();
    // Clears any hint left by an earlier test, so that the first move brings a real change.
    HintService->SetHint(QString());
    // Delivers a mouse move straight to the control, at (2, 2) in its own coordinates, without
    // moving the real pointer.
    auto moveOver = [](TControl* control) { control->Perform(WM_MOUSEMOVE, 0, MakeMousePos(2, 2)); };

    moveOver(button);
    EXPECT_EQ(p->Text(), QStringLiteral("Scans the bus for devices"));
    // The form has no hint, so the panel is emptied instead of keeping the button's text.
    moveOver(form.get()); // no hint there
    EXPECT_EQ(p->Text(), QString());
    moveOver(button);
    QEvent leave(QEvent::Leave);
    // Handled before sendEvent returns, so the text can be checked right after it.
    QCoreApplication::sendEvent(form.get(), &leave); // the pointer leaves the window
    EXPECT_EQ(p->Text(), QString());
    // With an OnHint handler the bar's text stays.
    int hints = 0;
    bar->OnHint = [&](TObject*) { ++hints; };
    moveOver(button);
    // The text was emptied before the handler was set, so finding it still empty shows that the
    // hint went to the handler alone.
    EXPECT_EQ(hints, 1);
    EXPECT_EQ(p->Text(), QString());
    Application->SetMainForm(mainForm);
}

TEST_F(PanelsFixture, ColorTonesMakeTheBarFlat)
{
    AddPanel(psText, 100);
    AddPanel(psText, 100);
    TColorTones tones = ClearColorTones();
    // Tones that are all unset must not switch the bar to the flat look, even when they are
    // assigned.
    EXPECT_TRUE(ColorTonesUnset(tones));
    bar->SetColorTones(tones);
    EXPECT_FALSE(bar->Metro());
    // Each group holds a fill, a border and a text colour, in that order. All twelve values
    // differ, so the checks below can tell where each one ends up.
    tones.Background = {0x202020, 0x404040, 0xEEEEEE};
    tones.Foreground = {0x303030, 0x505050, 0xDDDDDD};
    tones.Hover = {0x606060, 0x707070, 0xCCCCCC};
    tones.Selected = {0x808080, 0x909090, 0xBBBBBB};
    bar->SetColorTones(tones);
    EXPECT_TRUE(bar->Metro());
    // The light appearance takes its colours from Background. The dark one takes its normal state
    // from Foreground, its hot state from Hover and its pressed state from Selected.
    const TVistaBackground* light = bar->CurrentStyler()->PanelAppearanceLight();
    const TVistaBackground* dark = bar->CurrentStyler()->PanelAppearanceDark();
    // The border colour of Background goes to the styler, while the light panels themselves get
    // none.
    EXPECT_EQ(bar->CurrentStyler()->BorderColor(), TColor(0x404040));
    EXPECT_EQ(light->Color(), TColor(0x202020));
    EXPECT_EQ(light->ColorMirrorTo(), TColor(0x202020));
    EXPECT_EQ(light->TextColor(), TColor(0xEEEEEE));
    EXPECT_EQ(light->BorderColor(), clNone);
    EXPECT_EQ(dark->Color(), TColor(0x303030));
    EXPECT_EQ(dark->TextColor(), TColor(0xDDDDDD));
    EXPECT_EQ(dark->ColorHot(), TColor(0x606060));
    EXPECT_EQ(dark->BorderColorHot(), TColor(0x707070));
    EXPECT_EQ(dark->TextColorDown(), TColor(0xBBBBBB));
    EXPECT_EQ(dark->ColorMirrorDownTo(), TColor(0x808080));
    // Flat: no outer frame; panel 1 gets a one-pixel line in the border colour at its left.
    const QImage img = Render();
    // The top row already shows the panel's fill, where a frame would have been.
    EXPECT_EQ(img.pixel(200, 0) & 0xFFFFFF, Rgb(0x202020) & 0xFFFFFF);
    // The first panel is 100 wide, so the line lies in its last column, x = 99.
    EXPECT_EQ(img.pixel(99, 10) & 0xFFFFFF, Rgb(0x404040) & 0xFFFFFF);
}

TEST_F(PanelsFixture, RightPressOnHyperlinksOpensOrReportsToo)
{
    TVodOfficeStatusPanel* p = AddPanel(psHTML, 300);
    Render();
    // A web address goes to the opener, and any other address to OnAnchorClick. Each press must
    // reach exactly one of the two.
    for (const char* href : {"https://example.org", "settings"}) {
        QStringList opened, reported;
        std::vector<int> rightClicks;
        // Stands in for the system's way of opening an address, so no browser starts. Returning
        // true reports success.
        bar->ShellOpener = [&](const QString& a) {
            opened << a;
            return true;
        };
        bar->OnAnchorClick = [&](TObject*, const QString& a) { reported << a; };
        bar->OnPanelRightClick = [&](TObject*, int index) { rightClicks.push_back(index); };
        p->SetText(QStringLiteral("<A href=\"%1\">linklinklink</A>").arg(QLatin1String(href)));
        // Paints the new markup at once, so that the press meets the current link and not the one
        // from the previous round.
        bar->Repaint();
        QTest::mouseClick(bar, Qt::RightButton, Qt::NoModifier, QPoint(12, 10));
        const bool web = QLatin1String(href).startsWith(QLatin1String("https"));
        EXPECT_EQ(opened.size(), web ? 1 : 0) << href;
        EXPECT_EQ(reported.size(), web ? 0 : 1) << href;
        // The right click on the panel is reported in both cases, whatever happened to the link.
        EXPECT_EQ(rightClicks, (std::vector<int>{0})) << href;
    }
}

// A panel's markup may break a tag over lines: the anchor keeps its HREF.
TEST_F(PanelsFixture, AHyperlinkTagBrokenOverLinesKeepsItsAddress)
{
    TVodOfficeStatusPanel* p = AddPanel(psHTML, 300);
    Render();
    QStringList reported;
    bar->OnAnchorClick = [&](TObject*, const QString& a) { reported << a; };
    // Only a line break separates the tag's name from its attribute, so it has to count as white
    // space like a blank does.
    p->SetText(QStringLiteral("<A\r\nhref=\"settings\">linklinklink</A>"));
    bar->Repaint();
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(12, 10));
    EXPECT_EQ(reported, QStringList{QStringLiteral("settings")});
}

TEST_F(PanelsFixture, FreedPictureContainerIsCleared)
{
    // Created without an owner, so the test itself has to delete it.
    auto* container = new TPictureContainer(nullptr);
    bar->SetPictureContainer(container);
    EXPECT_EQ(bar->PictureContainer(), container);
    delete container;
    // The bar drops its reference when the container is destroyed. Otherwise the rendering below
    // would follow a dangling pointer.
    EXPECT_EQ(bar->PictureContainer(), nullptr);
    AddPanel(psHTML)->SetText(QStringLiteral("<IMG src=\"logo\">after"));
    Render(); // draws without the freed container
}

TEST_F(PanelsFixture, VersionIsReadOnly)
{
    EXPECT_EQ(bar->Version(), QStringLiteral("1.7.2.2"));
    // The setter can be called, but it leaves the value as it is.
    bar->SetVersion(QStringLiteral("9.9.9.9"));
    EXPECT_EQ(bar->Version(), QStringLiteral("1.7.2.2"));
}

TEST(StatusBarRegistration, PublishedPropertiesAreRegistered)
{
    // Registers the classes before the lookups below, which find classes and properties by name in
    // the registry.
    RegisterVodOfficeStatusBarStylers();
    RegisterVodOfficeStatusBar();
    // Pairs each class with property names that must be found. A name missing from the registry
    // fails with its class and property in the message.
    const struct {
        const char* className;
        std::vector<const char*> properties;
    } classes[] = {
        {"TVodOfficeStatusBar",
         {"Panels", "SimplePanel", "SimpleText", "ShowSplitter", "SizeGrip", "StretchPanel", "Styler", "UIStyle",
          "PictureContainer", "URLColor", "URLStyle", "AnchorHint", "AutoHint", "AntiAlias", "UseSystemFont",
          "Version", "BiDiMode", "ParentBiDiMode", "OnDrawPanel", "OnPanelClick", "OnPanelRightClick",
          "OnPanelDblClick", "OnAnchorClick", "OnAnchorEnter", "OnAnchorExit", "OnHint"}},
        {"TVodOfficeStatusPanel",
         {"Text", "Style", "Width", "MinWidth", "AutoSize", "Alignment", "VAlignment", "AppearanceStyle", "Button",
          "Enabled", "HTMLOffsetX", "HTMLOffsetY", "ImageIndex", "AnimationDelay", "Animated", "TimeFormat",
          "DateFormat", "Progress", "OfficeHint", "BiDiMode", "ParentBiDiMode", "Tag"}},
        {"TProgressStyle",
         {"Min", "Max", "Position", "Indication", "ShowPercentage", "Prefix", "Suffix", "BackGround", "ShowBorder",
          "BorderColor", "Stacked", "CompletionSmooth", "ShowGradient", "Level0Color", "Level0ColorTo",
          "Level1Color", "Level1ColorTo", "Level2Color", "Level2ColorTo", "Level3Color", "Level3ColorTo",
          "Level1Perc", "Level2Perc"}},
        {"TVodOfficeStatusBarOfficeStyler",
         {"Style", "AutoThemeAdapt", "BorderColor", "PanelAppearanceLight", "PanelAppearanceDark"}},
        {"TVistaBackground", {"Color", "ColorTo", "ColorMirror", "ColorMirrorTo", "BorderColor", "TextStyle", "Steps"}},
    };
    for (const auto& c : classes)
        for (const char* name : c.properties)
            EXPECT_NE(GetPropInfo(QString::fromLatin1(c.className), QString::fromLatin1(name)), nullptr)
                << c.className << "." << name;
    // The collection has no properties in the table, so only its class is looked up.
    EXPECT_NE(FindClassInfo(QStringLiteral("TVodOfficeStatusPanels")), nullptr);

    // Through the registry: Version ignores writes, panels round-trip their values.
    TVodOfficeStatusBar bar(nullptr);
    // Writing by name runs into the same rule as SetVersion: the value does not change.
    SetPropValue(&bar, QStringLiteral("Version"), QStringLiteral("0.0.0.1"));
    EXPECT_EQ(GetPropValue(&bar, QStringLiteral("Version")).toString(), QStringLiteral("1.7.2.2"));
    TVodOfficeStatusPanel* p = bar.Panels()->Add();
    // The enumeration value is written as a number and can be read back both as the value and as
    // its name.
    SetPropValue(p, QStringLiteral("Style"), int(psDate));
    EXPECT_EQ(p->Style(), psDate);
    EXPECT_EQ(GetEnumProp(p, QStringLiteral("Style")), QStringLiteral("psDate"));
}

} // namespace
