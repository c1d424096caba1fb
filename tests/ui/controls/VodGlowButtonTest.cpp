// The glow button: colour arithmetic and appearance defaults, the drop-down split, repeat
// clicks, the glow fade, group and check rules, accelerators, the face's pixels and key tips.
#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/core/Timer.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/Classes.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodHintInfo.h"
#include "ui/controls/VodGlowButton.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <stdexcept>
#include "support/Artifacts.h"

namespace {

class FakeMenu : public IVodDropDownMenu {
public:
    TComponent* Component() override { return nullptr; }
    TPopupAlignment Alignment() const override { return paLeft; }
    void SetPopupComponent(TComponent* component) override { PopupComponent = component; }
    void Popup(int X, int Y) override { Calls.push_back({X, Y}); }
    TComponent* PopupComponent = nullptr;
    std::vector<TPoint> Calls;
};

class CountingButton : public TVodGlowButton {
public:
    explicit CountingButton(TComponent* owner) : TVodGlowButton(owner) {}
    int Paints = 0;
    void Paint() override { ++Paints; TVodGlowButton::Paint(); }
};

constexpr TColor ParentColour = 0x336699;

struct Fixture {
    Fixture()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 220, 80);
        Form->SetColor(ParentColour);
        Button = new CountingButton(Form);
        Button->SetParent(Form);
        Button->SetBounds(10, 10, 148, 32);
        Form->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    ~Fixture() { Free(Form); }
    QImage Shown() const { return Form->grab().toImage().copy(10, 10, 148, 32); }
    TForm* Form;
    CountingButton* Button;
};

// Records what reaches Application->HandleException while it lives.
struct ExceptionRecorder {
    ExceptionRecorder()
    {
        Application->OnException = [this](TObject*, const std::exception& error) {
            Messages.push_back(QString::fromUtf8(error.what()));
        };
    }
    ~ExceptionRecorder() { Application->OnException = nullptr; }
    std::vector<QString> Messages;
};

bool NearColour(QRgb pixel, TColor colour, int tolerance)
{
    const QColor c(pixel);
    return std::abs(c.red() - (colour & 0xFF)) <= tolerance && std::abs(c.green() - ((colour >> 8) & 0xFF)) <= tolerance &&
           std::abs(c.blue() - ((colour >> 16) & 0xFF)) <= tolerance;
}

// A solid 16 x 16 PNG picture of the colour.
std::unique_ptr<TGDIPPicture> SolidPicture(QRgb colour)
{
    QImage image(16, 16, QImage::Format_ARGB32);
    image.fill(colour);
    const QString file = QDir::temp().filePath(QStringLiteral("glyph.png"));
    EXPECT_TRUE(image.save(file));
    auto picture = std::make_unique<TGDIPPicture>();
    picture->LoadFromFile(file);
    return picture;
}

} // namespace

TEST(GlowButtonColors, BlendAndDarken)
{
    EXPECT_EQ(BlendColor(0x123456, clNone, 50), 0x123456);
    EXPECT_EQ(BlendColor(clNone, 0x654321, 50), 0x654321);
    EXPECT_EQ(BlendColor(0x123456, clNone, 100), 0x123456);
    // 50 % of 0x00 and 0xFF: 127.5 rounds to even 128.
    EXPECT_EQ(BlendColor(0x000000, 0xFFFFFF, 50), 0x808080);
    EXPECT_EQ(DarkenColor(0xF5F0E1, -10, -10, 0), 0xF5D8CA);
}

TEST(GlowButtonAppearance, NewInstanceHasComputedDefaults)
{
    TGlowButtonAppearance a;
    EXPECT_EQ(a.ColorDown(), 0xF5D8CA);
    EXPECT_EQ(a.ColorDisabled(), 0xF2F2F2);
    EXPECT_EQ(a.ColorMirrorDisabled(), 0xB6B6B6);
    EXPECT_EQ(a.BorderColorFocused(), 0xE4AD89);
    TGlowButtonAppearance b;
    b.SetBorderColorFocused(0x123456);
    b.Assign(&a);
    EXPECT_EQ(b.BorderColorFocused(), 0x123456);
}

TEST(GlowButton, SplitDropDownOpensMenuOrClicks)
{
    // The menu is no component that tells the button when it goes: it outlives the button.
    FakeMenu menu;
    Fixture f;
    int clicks = 0;
    f.Button->SetDropDownButton(true);
    f.Button->SetDropDownMenu(&menu);
    f.Button->OnClick = [&](TObject*) { ++clicks; };
    QTest::mouseClick(f.Button, Qt::LeftButton, {}, QPoint(135, 16));
    ASSERT_EQ(menu.Calls.size(), 1u);
    const TPoint expected = f.Form->ClientToScreen({10, 42});
    EXPECT_EQ(menu.Calls[0].X, expected.X);
    EXPECT_EQ(menu.Calls[0].Y, expected.Y);
    EXPECT_EQ(clicks, 0);
    QTest::mouseClick(f.Button, Qt::LeftButton, {}, QPoint(134, 16));
    EXPECT_EQ(menu.Calls.size(), 1u);
    EXPECT_EQ(clicks, 1);
}

TEST(GlowButton, RepeatClickWithDefaults)
{
    Fixture f;
    int clicks = 0;
    f.Button->SetRepeatClick(true);
    f.Button->OnClick = [&](TObject*) { ++clicks; };
    QTest::mousePress(f.Button, Qt::LeftButton, {}, QPoint(40, 16));
    ASSERT_NE(f.Button->RepeatTimer(), nullptr);
    EXPECT_EQ(f.Button->RepeatTimer()->Interval(), 400u);
    // 400 ms, then every 100 ms up to 1000 ms: 7 ticks.
    for (int t = 400; t <= 1000; t += 100) {
        f.Button->RepeatTimer()->Timer();
        EXPECT_EQ(f.Button->RepeatTimer()->Interval(), 100u);
    }
    QTest::mouseRelease(f.Button, Qt::LeftButton, {}, QPoint(40, 16));
    EXPECT_EQ(clicks, 8);
}

TEST(GlowButton, FullHoverFadeTakesSixTicksAndFiveRepaints)
{
    Fixture f;
    f.Button->Perform(CM_MOUSEENTER, 0, 0);
    ASSERT_NE(f.Button->GlowTimer(), nullptr);
    const int before = f.Button->Paints;
    int ticks = 0;
    while (f.Button->GlowTimer() && ticks < 10) {
        f.Button->GlowTimer()->Timer();
        ++ticks;
    }
    EXPECT_EQ(ticks, 6);
    EXPECT_EQ(f.Button->Paints - before, 5);
    EXPECT_EQ(f.Button->StepHover(), 100);
}

TEST(GlowButton, DownRules)
{
    Fixture f;
    f.Button->SetDown(true);
    EXPECT_FALSE(f.Button->Down());
    f.Button->SetGroupIndex(1);
    f.Button->SetDown(true);
    EXPECT_TRUE(f.Button->Down());
    f.Button->SetDown(false); // AllowAllUp False keeps it down
    EXPECT_TRUE(f.Button->Down());
}

TEST(GlowButton, GroupButtonStaysLookingDownAfterSpaceOrEnter)
{
    Fixture f;
    f.Button->SetTabStop(true);
    f.Button->SetGroupIndex(1);
    f.Button->SetDown(true);
    f.Button->SetFocus();
    QTest::keyClick(f.Button, Qt::Key_Space);
    EXPECT_TRUE(f.Button->Down());
    EXPECT_EQ(f.Button->State(), absExclusive);
    // Enter on the active (default) button goes through the dialog-key path.
    f.Button->SetDefault(true);
    f.Button->Perform(CM_DIALOGKEY, VK_RETURN, 0);
    EXPECT_TRUE(f.Button->Down());
    EXPECT_EQ(f.Button->State(), absExclusive);
}

TEST(GlowButton, DefaultFacePixels)
{
    Fixture f;
    f.Button->Repaint();
    QImage img = f.Shown();
    EXPECT_EQ(QColor(img.pixel(74, 8)), QColor(255, 255, 255));
    const QColor top(img.pixel(74, 16)), bottom(img.pixel(74, 30));
    EXPECT_GE(top.red(), 0xF0);
    EXPECT_NEAR(bottom.red(), 0xC0, 12);
    EXPECT_EQ(QColor(img.pixel(0, 0)), QColor(0x99, 0x66, 0x33));
    f.Button->SetRounded(false);
    f.Button->Repaint();
    img = f.Shown();
    EXPECT_NE(QColor(img.pixel(0, 0)), QColor(0x99, 0x66, 0x33));
}

TEST(GlowButton, KeyTipWidthAndColours)
{
    Fixture f;
    f.Button->SetShortCutHint("U");
    f.Button->ShowShortCutHint();
    TShortCutHintWindow* tip = f.Button->ShortCutHintWindow();
    ASSERT_NE(tip, nullptr);
    EXPECT_GE(tip->Width(), tip->Canvas()->TextWidth("O") + 8);
    EXPECT_EQ(tip->Color(), 0xFFFFFF);
    EXPECT_EQ(tip->ColorTo(), f.Button->Appearance()->Color());
    f.Button->Appearance()->SetColor(0x00FF00);
    EXPECT_EQ(tip->ColorTo(), 0x00FF00);
}

TEST(GlowButtonStyles, PresetColoursPerStyle)
{
    struct Case {
        TVodStyle Style;
        TColor Color, ColorTo, BorderColor, ColorHot, BorderColorDown, ColorChecked, BorderColorCheckedHot,
            ColorDisabled, TextColorChecked, FontColor;
        bool TranspHover, Rounded;
    };
    const Case cases[] = {
        {tsOffice2003Blue, 0xEEDBC8, 0xF6DDC9, 0xE0B99B, 0xEBFDFF, 0x45667B, 0xB5DBFB, clNone, 0xF2F2F2, 0,
         clWindowText, false, true},
        {tsWindowsXP, 0xFFFFFF, 0xB9D8DC, 0xB9D8DC, 0xEFD3C6, clHighlight, 0xB9D8DC, clNone, 0xF2F2F2, 0,
         clWindowText, false, true},
        {tsOffice2010Silver, 0xFFFFFF, 0xEDE5E0, 0xD2CDC8, 0x8AE3FD, 0x308AC2, 0xD9F9FD, clNone, 0xF2F2F2, 0,
         clWindowText, true, true},
        {tsWindows10, 0xF7F6F5, clNone, 0xE4E3E2, 0xF7EFE8, 0xE4A262, 0xDAA026, clNone, 0xF7F7F7, 0xFFFFFF,
         clWindowText, false, false},
        {tsOffice2016White, 0xFFFFFF, clNone, 0xD4D4D4, 0xF2E1D5, 0xE3BDA3, 0xF2D5C2, 0xE3BDA3, 0xFFFFFF, 0x505050,
         0x505050, true, false},
        {tsOffice2019Black, 0x303132, 0x303132, 0x666666, 0x444648, 0x5C5E60, 0x444648, 0x86888A, 0x303132, 0xFFFFFF,
         0xFFFFFF, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Style));
        TVodGlowButton button(nullptr);
        button.SetComponentStyle(c.Style);
        const TGlowButtonAppearance* a = button.Appearance();
        EXPECT_EQ(a->Color(), c.Color);
        EXPECT_EQ(a->ColorTo(), c.ColorTo);
        EXPECT_EQ(a->BorderColor(), c.BorderColor);
        EXPECT_EQ(a->ColorHot(), c.ColorHot);
        EXPECT_EQ(a->BorderColorDown(), c.BorderColorDown);
        EXPECT_EQ(a->ColorChecked(), c.ColorChecked);
        EXPECT_EQ(a->BorderColorCheckedHot(), c.BorderColorCheckedHot);
        EXPECT_EQ(a->ColorDisabled(), c.ColorDisabled);
        EXPECT_EQ(a->TextColorChecked(), c.TextColorChecked);
        EXPECT_EQ(button.Font()->Color(), c.FontColor);
        EXPECT_EQ(a->TranspHover(), c.TranspHover);
        EXPECT_EQ(button.Rounded(), c.Rounded);
        EXPECT_EQ(a->Gradient(), ggVertical);
        EXPECT_EQ(a->GradientHot(), ggVertical);
        EXPECT_EQ(a->GradientDisabled(), ggRadial);
        EXPECT_EQ(button.UIStyle(), c.Style);
    }
}

TEST(GlowButtonStyles, UnchangedValuesAndCustom)
{
    TVodGlowButton button(nullptr);
    TGlowButtonAppearance* a = button.Appearance();
    a->SetBorderColor(0x010203);
    a->SetTextColorDisabled(0x070809);
    // Terminal keeps the normal border and every gradient.
    button.SetComponentStyle(tsTerminal);
    EXPECT_EQ(a->Color(), clBtnFace);
    EXPECT_EQ(a->BorderColor(), 0x010203);
    EXPECT_EQ(a->Gradient(), ggVertical);
    EXPECT_EQ(a->GradientHot(), ggRadial);
    EXPECT_EQ(a->ColorDown(), clHighlight);
    // Office 2003 keeps the checked border; styles before 2019 keep TextColorDisabled.
    a->SetBorderColorChecked(0x040506);
    button.SetComponentStyle(tsOffice2003Olive);
    EXPECT_EQ(a->BorderColorChecked(), 0x040506);
    EXPECT_EQ(a->TextColorDisabled(), 0x070809);
    EXPECT_EQ(a->GradientHot(), ggVertical);
    const TColor before = a->Color();
    button.SetComponentStyle(tsCustom);
    EXPECT_EQ(button.UIStyle(), tsCustom);
    EXPECT_EQ(a->Color(), before);
}

TEST(GlowButtonRegistration, PublishedPropertiesReachTheButton)
{
    RegisterVodGlowButtonClasses();
    TVodGlowButton button(nullptr);
    for (const char* name : {"DropDownButton", "DropDownSplit", "DropDownMenu", "Appearance", "Picture", "Notes",
                             "RepeatClick", "ShortCutHintPos", "Position", "Trimming", "UIStyle", "OnDropDown"})
        EXPECT_NE(GetPropInfo(&button, QString::fromLatin1(name)), nullptr) << name;
    SetPropValue(&button, "Position", "bpMiddle");
    EXPECT_EQ(button.Position(), bpMiddle);
    SetPropValue(&button, "UIStyle", "tsOffice2019White");
    EXPECT_EQ(button.Appearance()->BorderColor(), 0xADB0B3);
    SetPropValue(&button, "Notes", "first\nsecond");
    EXPECT_EQ(button.Notes()->Count(), 2);
    EXPECT_EQ(GetPropValue(&button, "DropDownWidth").toInt(), 14);
    EXPECT_EQ(GetPropValue(&button, "Version").toString(), "2.7.0.0");
    TGlowButtonAppearance* appearance = button.Appearance();
    SetPropValue(appearance, "ColorHot", 0x123456);
    EXPECT_EQ(appearance->ColorHot(), 0x123456);
    SetPropValue(appearance, "GradientMirror", "ggDiagonalForward");
    EXPECT_EQ(appearance->GradientMirror(), ggDiagonalForward);
    EXPECT_NE(GetPropInfo(QStringLiteral("TShortCutHintWindow"), QStringLiteral("ColorTo")), nullptr);
}

TEST(GlowButton, ExceptionsInEventsAreReportedNotPassedOn)
{
    Fixture f;
    ExceptionRecorder recorder;
    int clicks = 0;
    f.Button->SetRepeatClick(true);
    f.Button->OnClick = [&](TObject*) {
        ++clicks;
        throw std::runtime_error("click failed");
    };
    QTest::mousePress(f.Button, Qt::LeftButton, {}, QPoint(40, 16));
    ASSERT_NE(f.Button->RepeatTimer(), nullptr);
    f.Button->RepeatTimer()->Timer();
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(f.Button->RepeatTimer()->Enabled());
    ASSERT_EQ(recorder.Messages.size(), 1u);
    EXPECT_EQ(recorder.Messages[0], "click failed");
    QTest::mouseRelease(f.Button, Qt::LeftButton, {}, QPoint(40, 16));
    f.Button->OnDrawButton = [](TObject*, TCanvas*, TRect&, TGlowButtonState) {
        throw std::runtime_error("draw failed");
    };
    const size_t before = recorder.Messages.size();
    f.Button->Repaint();
    ASSERT_GT(recorder.Messages.size(), before);
    EXPECT_EQ(recorder.Messages.back(), "draw failed");
    // The face was still painted over the parent's background.
    EXPECT_FALSE(NearColour(f.Shown().pixel(74, 8), ParentColour, 40));
}

TEST(GlowButton, GlyphCentredWithoutTextAndBesideCaption)
{
    Fixture f;
    auto red = SolidPicture(qRgb(255, 0, 0));
    f.Button->SetPicture(red.get());
    f.Button->Repaint();
    QImage img = f.Shown();
    // 148 x 32: the 16 x 16 glyph is centred at (66..81, 8..23).
    EXPECT_TRUE(NearColour(img.pixel(74, 16), 0x0000FF, 8));
    EXPECT_FALSE(NearColour(img.pixel(60, 16), 0x0000FF, 60));
    f.Button->SetCaption("ATmega32(A)");
    f.Button->Repaint();
    img = f.Shown();
    // With a caption the glyph sits left of the text, vertically centred.
    int firstRed = -1;
    for (int x = 0; x < 148 && firstRed < 0; ++x)
        if (NearColour(img.pixel(x, 16), 0x0000FF, 8))
            firstRed = x;
    ASSERT_GE(firstRed, 2);
    EXPECT_LT(firstRed, 60);
    EXPECT_TRUE(NearColour(img.pixel(firstRed + 8, 16), 0x0000FF, 8));
}

TEST(GlowButton, AutoSizeFollowsCaptionGlyphAndDropDown)
{
    Fixture f;
    f.Button->SetCaption("Go");
    f.Button->SetAutoSize(true);
    const int shortWidth = f.Button->Width();
    const int oneLine = f.Button->Height();
    EXPECT_LT(shortWidth, 148);
    EXPECT_GT(oneLine, 10);
    EXPECT_LT(oneLine, 32);
    f.Button->SetCaption("Go further");
    f.Button->DoAutoSize();
    EXPECT_GT(f.Button->Width(), shortWidth);
    const int longWidth = f.Button->Width();
    f.Button->SetDropDownButton(true);
    f.Button->DoAutoSize();
    EXPECT_EQ(f.Button->Width(), longWidth + 14);
    auto glyph = SolidPicture(qRgb(0, 0, 255));
    f.Button->SetPicture(glyph.get());
    f.Button->DoAutoSize();
    // The glyph (16 wide plus Spacing) widens the button.
    EXPECT_EQ(f.Button->Width(), longWidth + 14 + 16 + 2);
    TSize size;
    f.Button->CalcButtonSize(bsLarge, size);
    EXPECT_EQ(size.cx, f.Button->Width());
    // A notes line under the caption makes the button taller.
    const int withoutNotes = f.Button->Height();
    f.Button->Notes()->Add("second line");
    EXPECT_GT(f.Button->Height(), withoutNotes);
    f.Button->OnSetButtonSize = [](TObject*, int& W, int& H) { W = 77; H = 33; };
    f.Button->DoAutoSize();
    EXPECT_EQ(f.Button->Width(), 77);
    EXPECT_EQ(f.Button->Height(), 33);
}

TEST(GlowButton, JoinedRowShapesRepairOnlyTheirOuterCorners)
{
    struct Case {
        TButtonPosition Position;
        bool LeftRepaired, RightRepaired;
    };
    const Case cases[]
        = {{bpStandalone, true, true}, {bpLeft, true, false}, {bpMiddle, false, false}, {bpRight, false, true}};
    const QColor parent(0x99, 0x66, 0x33);
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.Position));
        Fixture f;
        f.Button->SetPosition(c.Position);
        f.Button->Repaint();
        const QImage img = f.Shown();
        EXPECT_EQ(QColor(img.pixel(0, 0)) == parent, c.LeftRepaired);
        EXPECT_EQ(QColor(img.pixel(147, 0)) == parent, c.RightRepaired);
        EXPECT_EQ(QColor(img.pixel(0, 31)) == parent, c.LeftRepaired);
        EXPECT_EQ(QColor(img.pixel(147, 31)) == parent, c.RightRepaired);
        // Only the corner pixels take the parent's colour.
        EXPECT_NE(QColor(img.pixel(1, 0)), parent);
        EXPECT_NE(QColor(img.pixel(0, 1)), parent);
        // The joined side has no rounded corner: its edge is drawn down to the corner.
        if (!c.RightRepaired) {
            EXPECT_FALSE(NearColour(img.pixel(147, 16), 0xFFFFFF, 2));
        }
    }
}

// Renders the upload button of the main window in its three looks for a person to inspect.
TEST(GlowButton, RendersUploadButtonLooks)
{
    const QString folder = ArtifactsFolder();
    Fixture f;
    f.Button->SetName("btnUpload");
    f.Button->SetCaption("ATmega32(A)");
    f.Button->SetSpacing(4);
    f.Button->SetShowDisabled(false);
    f.Button->SetDropDownButton(true);
    auto glyph = SolidPicture(qRgb(0x20, 0x80, 0x20));
    f.Button->SetPicture(glyph.get());
    auto save = [&](const char* name) {
        f.Button->Repaint();
        const QImage image = f.Form->grab().toImage();
        EXPECT_TRUE(image.save(folder + QStringLiteral("/glowbutton-") + QLatin1String(name) + ".png"));
        return image.copy(10, 10, 148, 32);
    };
    const QImage normal = save("normal");
    f.Button->Perform(CM_MOUSEENTER, 0, 0);
    while (f.Button->GlowTimer())
        f.Button->GlowTimer()->Timer();
    const QImage hot = save("hot");
    QTest::mousePress(f.Button, Qt::LeftButton, {}, QPoint(40, 16));
    const QImage pressed = save("pressed");
    QTest::mouseRelease(f.Button, Qt::LeftButton, {}, QPoint(40, 16));
    // Hot and pressed faces differ from the plain one, and from each other, in the glow.
    EXPECT_NE(normal.pixel(74, 4), hot.pixel(74, 4));
    EXPECT_NE(hot.pixel(74, 4), pressed.pixel(74, 4));
}

// The hot upper half glows from its top middle across the button's whole width, not only
// within a circle as high as the half.
TEST(GlowButton, HotSheenSpansTheWideFace)
{
    Fixture f;
    f.Button->Perform(CM_MOUSEENTER, 0, 0);
    while (f.Button->GlowTimer())
        f.Button->GlowTimer()->Timer();
    f.Button->Repaint();
    const QImage img = f.Shown();
    const TColor surround = f.Button->Appearance()->ColorHot(), centre = f.Button->Appearance()->ColorHotTo();
    EXPECT_TRUE(NearColour(img.pixel(74, 2), centre, 24));
    // 54 pixels left of the middle, far outside a 16-pixel circle, the glow still tints.
    const QColor side(img.pixel(20, 3));
    EXPECT_LT(side.red(), (surround & 0xFF) - 4);
    EXPECT_GT(side.red(), (centre & 0xFF));
}

// A parent that shares a glow-button appearance with the glow buttons on it.
class SharingParent : public TCustomControl, public IVodGlowButtonAppearanceSource {
public:
    SharingParent()
        : TCustomControl(nullptr)
    {
    }
    TGlowButtonAppearance* ChildGlowButtonAppearance() const override { return Shared; }
    TGlowButtonAppearance* Shared = nullptr;
};

TEST(GlowButton, CopiesTheAppearanceItsParentShares)
{
    SharingParent parent;
    TGlowButtonAppearance shared;
    shared.SetColor(0x102030);
    parent.Shared = &shared;
    auto* button = new TVodGlowButton(&parent);
    button->BeginLoading();
    button->SetParent(&parent);
    button->Loaded();
    EXPECT_EQ(button->Appearance()->Color(), TColor(0x102030));
    // A style change copies it again; a parent with nothing to share gives the default look.
    shared.SetColor(0x405060);
    button->Perform(CM_STYLECHANGED, 0, 0);
    EXPECT_EQ(button->Appearance()->Color(), TColor(0x405060));
    parent.Shared = nullptr;
    button->Font()->SetColor(clRed);
    button->Perform(CM_STYLECHANGED, 0, 0);
    EXPECT_EQ(button->Appearance()->Color(), TGlowButtonAppearance().Color());
    EXPECT_EQ(button->Font()->Color(), clWindowText);
}

namespace {

// A picture made from an image saved in the format (by suffix) into a temporary folder.
std::unique_ptr<TGDIPPicture> PictureOf(const QImage& image, const char* suffix)
{
    QTemporaryDir folder;
    const QString file = folder.filePath(QStringLiteral("glyph.") + QLatin1String(suffix));
    EXPECT_TRUE(image.save(file));
    auto picture = std::make_unique<TGDIPPicture>();
    picture->LoadFromFile(file);
    return picture;
}

// The look flags of the ribbon for the life of the object; both off again at the end.
struct RibbonLook {
    RibbonLook(bool tabGlass, bool scenic)
    {
        SetGlobalTabGlass(tabGlass);
        SetGlobalScenicRibbon(scenic);
    }
    ~RibbonLook()
    {
        SetGlobalTabGlass(false);
        SetGlobalScenicRibbon(false);
    }
};

void SaveArtifact(const QImage& image, const QString& name)
{
    EXPECT_TRUE(image.save(ArtifactsFolder() + QStringLiteral("/glowbutton-") + name + QStringLiteral(".png")));
}

// Every face colour of every state white, so that borders, glyphs and arrows stand out.
void WhiteFaces(TGlowButtonAppearance* a)
{
    for (auto set : {&TGlowButtonAppearance::SetColor, &TGlowButtonAppearance::SetColorTo,
             &TGlowButtonAppearance::SetColorMirror, &TGlowButtonAppearance::SetColorMirrorTo,
             &TGlowButtonAppearance::SetColorHot, &TGlowButtonAppearance::SetColorHotTo,
             &TGlowButtonAppearance::SetColorMirrorHot, &TGlowButtonAppearance::SetColorMirrorHotTo,
             &TGlowButtonAppearance::SetColorDown, &TGlowButtonAppearance::SetColorDownTo,
             &TGlowButtonAppearance::SetColorMirrorDown, &TGlowButtonAppearance::SetColorMirrorDownTo,
             &TGlowButtonAppearance::SetColorChecked, &TGlowButtonAppearance::SetColorCheckedTo,
             &TGlowButtonAppearance::SetColorMirrorChecked, &TGlowButtonAppearance::SetColorMirrorCheckedTo})
        (a->*set)(0xFFFFFF);
}

QRgb Rgb(TColor c) { return qRgb(c & 0xFF, (c >> 8) & 0xFF, (c >> 16) & 0xFF); }

// The channel (0 red, 1 green, 2 blue) that stands 40 above both others, else -1.
int TintOf(QRgb pixel)
{
    const int c[3] = {qRed(pixel), qGreen(pixel), qBlue(pixel)};
    for (int i = 0; i < 3; ++i)
        if (c[i] > c[(i + 1) % 3] + 40 && c[i] > c[(i + 2) % 3] + 40)
            return i;
    return -1;
}

// Pixels of the image within box near the colour.
int CountNear(const QImage& image, const QRect& box, TColor colour, int tolerance)
{
    int count = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            count += NearColour(image.pixel(x, y), colour, tolerance) ? 1 : 0;
    return count;
}

} // namespace

TEST(GlowButton, AcceleratorsOfCaptionsHintAndOfficeHintTitle)
{
    struct Case {
        const char* Name;
        const char* Caption;
        const char* WideCaption;
        const char* Hint;
        const char* Title;
        bool WithMenu;
        Qt::Key Key;
        int Clicks, Popups;
    };
    const Case cases[] = {
        {"an escaped && before the accelerator", "Save && E&xit", "", "", "", false, Qt::Key_X, 1, 0},
        {"a caption without accelerator", "Save && Exit", "", "", "", false, Qt::Key_E, 0, 0},
        {"the wide caption", "", "&Wide", "", "", false, Qt::Key_W, 1, 0},
        {"the hint", "Go", "", "&Hint", "", false, Qt::Key_H, 1, 0},
        {"the office hint's title", "Go", "", "", "&Title", false, Qt::Key_T, 1, 0},
        {"the title opens the drop-down menu", "Go", "", "", "&Title", true, Qt::Key_T, 0, 1},
        {"the caption of a split drop-down clicks", "&Go", "", "", "", true, Qt::Key_G, 1, 0},
        {"another letter", "&Go", "", "", "&Title", false, Qt::Key_Q, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        FakeMenu menu;
        Fixture f;
        int clicks = 0;
        f.Button->SetCaption(QString::fromUtf8(c.Caption));
        f.Button->SetWideCaption(QString::fromUtf8(c.WideCaption));
        f.Button->SetHint(QString::fromUtf8(c.Hint));
        TVodHintInfo info;
        info.SetTitle(QString::fromUtf8(c.Title));
        f.Button->SetOfficeHint(&info);
        f.Button->SetDropDownButton(c.WithMenu);
        f.Button->SetDropDownMenu(c.WithMenu ? &menu : nullptr);
        f.Button->OnClick = [&](TObject*) { ++clicks; };
        f.Button->SetTabStop(true);
        QApplication::setActiveWindow(f.Form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(f.Form));
        f.Button->SetFocus();
        QTest::keyClick(f.Button, c.Key, Qt::AltModifier);
        EXPECT_EQ(clicks, c.Clicks);
        EXPECT_EQ(int(menu.Calls.size()), c.Popups);
    }
}

TEST(GlowButton, AutoSizedButtonFitsEachNewCaption)
{
    Fixture f;
    f.Button->SetAutoSize(true);
    f.Button->SetCaption("Go");
    const int shortWidth = f.Button->Width();
    f.Button->SetCaption("Go much further");
    EXPECT_GT(f.Button->Width(), shortWidth + 20);
    // A button following an action fits the action's new caption.
    auto* action = new TAction(f.Form);
    action->SetCaption("Go");
    f.Button->SetAction(action);
    EXPECT_EQ(f.Button->Width(), shortWidth);
    action->SetCaption("Go much further");
    EXPECT_GT(f.Button->Width(), shortWidth + 20);
}

// While the glow runs on a checked button under the mouse, the face fades but the border keeps
// the checked colours (the checked hot border when set).
TEST(GlowButtonFace, CheckedBorderStaysWhileTheGlowRuns)
{
    constexpr TColor Green = 0x00FF00, Red = 0x0000FF, Blue = 0xFF0000;
    struct Case {
        const char* Name;
        TVodButtonStyle Style;
        int GroupIndex;
        TColor CheckedHot, Expected;
    };
    const Case cases[] = {
        {"check button", bsCheck, 0, clNone, Green},
        {"check button with a checked hot border", bsCheck, 0, Blue, Blue},
        {"group button", bsButton, 1, clNone, Green},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Fixture f;
        TGlowButtonAppearance* a = f.Button->Appearance();
        WhiteFaces(a);
        a->SetBorderColorChecked(Green);
        a->SetBorderColorDown(Red);
        a->SetBorderColorCheckedHot(c.CheckedHot);
        f.Button->SetStyle(c.Style);
        f.Button->SetGroupIndex(c.GroupIndex);
        f.Button->SetDown(true);
        f.Button->Perform(CM_MOUSEENTER, 0, 0);
        ASSERT_NE(f.Button->GlowTimer(), nullptr);
        f.Button->Repaint();
        const QImage img = f.Shown();
        if (std::string(c.Name) == "check button")
            SaveArtifact(img, QStringLiteral("checked-hover-glow"));
        // The left edge, half way down: the border over a white face.
        const QRgb edge = img.pixel(0, 16);
        EXPECT_EQ(TintOf(edge), TintOf(Rgb(c.Expected))) << std::hex << edge;
    }
}

// The glow blends the colours of two states; the gradients stay those of the state the
// button is in: radial while the mouse enters, vertical (the normal look's) while it leaves.
TEST(GlowButtonFace, GlowKeepsTheGradientsOfTheCurrentState)
{
    Fixture f;
    const TGlowButtonAppearance* a = f.Button->Appearance();
    f.Button->Perform(CM_MOUSEENTER, 0, 0);
    while (f.Button->GlowTimer())
        f.Button->GlowTimer()->Timer();
    // Hot after the fade: the upper half glows from ColorHotTo at its top middle.
    f.Button->Repaint();
    EXPECT_TRUE(NearColour(f.Shown().pixel(74, 1), a->ColorHotTo(), 16)) << std::hex << f.Shown().pixel(74, 1);
    // Leaving starts the fade at 100 % of the hot colours, laid out as the normal vertical
    // gradient from ColorHot at the top.
    f.Button->Perform(CM_MOUSELEAVE, 0, 0);
    ASSERT_NE(f.Button->GlowTimer(), nullptr);
    EXPECT_EQ(f.Button->StepHover(), 100);
    f.Button->Repaint();
    const QImage leaving = f.Shown();
    SaveArtifact(leaving, QStringLiteral("leave-glow"));
    EXPECT_TRUE(NearColour(leaving.pixel(74, 1), a->ColorHot(), 8)) << std::hex << leaving.pixel(74, 1);
    EXPECT_TRUE(NearColour(leaving.pixel(20, 1), a->ColorHot(), 8)) << std::hex << leaving.pixel(20, 1);
}

// A BMP glyph is drawn with its bottom-left colour transparent, at natural size and stretched
// to the 16 x 16 glyph of a small size state.
TEST(GlowButtonFace, BitmapGlyphKeysOutItsBottomLeftColour)
{
    constexpr TColor Magenta = 0xFF00FF, Red = 0x0000FF;
    for (const bool stretched : {false, true}) {
        SCOPED_TRACE(stretched ? "stretched" : "natural size");
        const int side = stretched ? 24 : 16;
        QImage image(side, side, QImage::Format_RGB32);
        image.fill(qRgb(255, 0, 255));
        for (int y = side / 4; y < side * 3 / 4; ++y)
            for (int x = side / 4; x < side * 3 / 4; ++x)
                image.setPixel(x, y, qRgb(255, 0, 0));
        auto picture = PictureOf(image, "bmp");
        ASSERT_EQ(picture->PictureFormat(), pfBMP);
        Fixture f;
        if (stretched) {
            f.Button->SetCaption("Go");
            f.Button->SetAutoSize(true);
            f.Button->SetButtonSizeState(bsLabel);
        }
        f.Button->Repaint();
        const QImage face = f.Form->grab().toImage().copy(10, 10, f.Button->Width(), f.Button->Height());
        f.Button->SetPicture(picture.get());
        f.Button->Repaint();
        const QImage shown = f.Form->grab().toImage().copy(10, 10, f.Button->Width(), f.Button->Height());
        SaveArtifact(shown, stretched ? QStringLiteral("bmp-stretched") : QStringLiteral("bmp-natural"));
        EXPECT_EQ(CountNear(shown, shown.rect(), Magenta, 60), 0);
        EXPECT_GE(CountNear(shown, shown.rect(), Red, 8), stretched ? 36 : 64);
        if (!stretched) {
            // Centred at (66..81, 8..23): the middle is the picture's, the keyed-out border
            // shows the face as it is without the picture, in the upper and the lower half.
            EXPECT_TRUE(NearColour(shown.pixel(74, 16), Red, 8));
            for (const QPoint p : {QPoint(67, 9), QPoint(67, 22), QPoint(80, 22)})
                EXPECT_EQ(QColor(shown.pixel(p)), QColor(face.pixel(p))) << p.x() << "," << p.y();
        }
    }
}

// The 16 x 16 glyph of a small size state keeps its size beside a caption; the spacing between
// glyph and text is no part of it.
TEST(GlowButtonFace, SmallSizeStateGlyphBesideCaptionIs16By16)
{
    Fixture f;
    auto red = SolidPicture(qRgb(255, 0, 0));
    f.Button->SetPicture(red.get());
    f.Button->SetCaption("Go");
    f.Button->SetAutoSize(true);
    f.Button->SetButtonSizeState(bsLabel);
    f.Button->Repaint();
    const QImage shown = f.Form->grab().toImage().copy(10, 10, f.Button->Width(), f.Button->Height());
    SaveArtifact(shown, QStringLiteral("glyph16-caption"));
    QRect glyph;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (NearColour(shown.pixel(x, y), 0x0000FF, 24))
                glyph |= QRect(x, y, 1, 1);
    EXPECT_EQ(glyph.size(), QSize(16, 16));
}

// Under the tab glass and scenic looks the drop-down arrow is a small triangle of n = 3
// horizontal lines at alpha 200; otherwise a chevron.
TEST(GlowButtonFace, DropDownArrowIsATriangleUnderTheGlassAndScenicLooks)
{
    auto render = [](bool looks) {
        RibbonLook look(looks, looks);
        Fixture f;
        WhiteFaces(f.Button->Appearance());
        f.Button->SetDropDownButton(true);
        f.Button->Repaint();
        return f.Shown();
    };
    const QImage triangle = render(true), chevron = render(false);
    SaveArtifact(triangle, QStringLiteral("dropdown-triangle"));
    SaveArtifact(chevron, QStringLiteral("dropdown-chevron"));
    // 148 x 32 at 96 DPI: the drop-down area is x 134..147 (147 is the border, rows 0 to 2
    // and 29 to 31 hold the rounded corners); the arrow
    // point is X = 134 + (14 - 3) div 2 = 139, Y = 1 + (32 - 3) div 2 = 15; line k runs from
    // X + k to X + 5 - k on row Y + k. Black at alpha 200 over white leaves 55.
    auto inTriangle = [](int x, int y) {
        const int k = y - 15;
        return k >= 0 && k < 3 && x >= 139 + k && x <= 144 - k;
    };
    int triangleMisses = 0, chevronMisses = 0;
    for (int y = 3; y < 29; ++y) {
        for (int x = 134; x < 147; ++x) {
            const int expected = inTriangle(x, y) ? 55 : 255;
            triangleMisses += std::abs(qGray(triangle.pixel(x, y)) - expected) > 4 ? 1 : 0;
            chevronMisses += std::abs(qGray(chevron.pixel(x, y)) - expected) > 4 ? 1 : 0;
        }
    }
    EXPECT_EQ(triangleMisses, 0);
    EXPECT_GT(chevronMisses, 6);
}

// The separator a left or middle button of a joined row draws on its right edge ends two
// pixels short of the top and the bottom under the scenic look.
TEST(GlowButtonFace, ScenicLookShortensTheRowSeparator)
{
    constexpr TColor Blue = 0xFF0000;
    struct Case {
        TButtonPosition Position;
        bool Scenic;
    };
    const Case cases[] = {{bpLeft, false}, {bpLeft, true}, {bpMiddle, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.Position) << (c.Scenic ? " scenic" : ""));
        RibbonLook look(false, c.Scenic);
        Fixture f;
        WhiteFaces(f.Button->Appearance());
        f.Button->Appearance()->SetBorderColor(Blue);
        f.Button->SetPosition(c.Position);
        f.Button->Repaint();
        const QImage img = f.Shown();
        if (c.Position == bpLeft && c.Scenic)
            SaveArtifact(img, QStringLiteral("scenic-separator"));
        // x = 147: the right edge; the separator spans rows 0..31, or 2..29 when scenic.
        EXPECT_FALSE(NearColour(img.pixel(147, 16), 0xFFFFFF, 40));
        for (int y : {1, 30})
            EXPECT_EQ(NearColour(img.pixel(147, y), 0xFFFFFF, 10), c.Scenic) << y << " " << std::hex << img.pixel(147, y);
    }
}

// A font the screen does not list as an outline font takes the DrawText path: a disabled
// caption there is grey, where the GDI+ path uses TextColorDisabled.
TEST(GlowButtonFace, CaptionInAFontThatIsNoOutlineFontGoesThroughDrawText)
{
    constexpr TColor Red = 0x0000FF;
    struct Case {
        const char* FontName;
        bool GdiPlus;
    };
    for (const Case& c : {Case {"Tahoma", true}, Case {"No Such Font Wirelook", false}}) {
        SCOPED_TRACE(c.FontName);
        Fixture f;
        f.Button->Appearance()->SetSystemFont(false);
        f.Button->Appearance()->SetTextColorDisabled(Red);
        f.Button->Font()->SetName(QString::fromUtf8(c.FontName));
        f.Button->Font()->SetSize(16);
        f.Button->Font()->SetStyle(FontStyleBit(fsBold));
        f.Button->SetCaption("HHH");
        f.Button->SetEnabled(false);
        f.Button->Repaint();
        const QImage img = f.Shown();
        if (!c.GdiPlus)
            SaveArtifact(img, QStringLiteral("no-outline-font"));
        const QRect caption(30, 2, 88, 28);
        EXPECT_EQ(CountNear(img, caption, Red, 40) > 30, c.GdiPlus);
        EXPECT_EQ(CountNear(img, caption, 0x808080, 20) > 30, !c.GdiPlus);
    }
}

// Measuring lays the caption out within Constraints.MaxWidth: an auto-sized, word-wrapped
// button with a width limit wraps onto more lines.
TEST(GlowButtonFace, AutoSizeWrapsWithinTheMaximumWidth)
{
    for (const TAntiAlias antiAlias : {aaClearType, aaNone}) {
        SCOPED_TRACE(int(antiAlias));
        Fixture f;
        f.Button->SetAntiAlias(antiAlias);
        f.Button->SetCaption("alpha beta gamma delta");
        f.Button->SetAutoSize(true);
        const int oneLine = f.Button->Height();
        ASSERT_GT(f.Button->Width(), 100);
        f.Button->Constraints()->SetMaxWidth(80);
        f.Button->DoAutoSize();
        EXPECT_LE(f.Button->Width(), 80);
        EXPECT_GT(f.Button->Height(), oneLine + 8);
        if (antiAlias == aaClearType)
            SaveArtifact(f.Form->grab().toImage().copy(10, 10, f.Button->Width(), f.Button->Height()),
                QStringLiteral("wrapped-autosize"));
    }
}
