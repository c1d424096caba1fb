// The quick access toolbar: its parent rule, the scaled button width, overflow at the right
// end and back, the customize button's place and menu, the application button's icon,
// system menu and double-click close, and the item key tips.
#include "RibbonTestSupport.h"
#include "ui/toolbar/ToolBarTestSupport.h"

#include "platform/core/Timer.h"
#include "platform/gui/FormFrame.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "support/Artifacts.h"
#include "support/MouseInput.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodGDIP.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodQuickAccessToolBar.h"
#include "ui/ribbon/VodRibbonButtons.h"
#include "ui/toolbar/VodOptionSelector.h"
#include "ui/toolbar/VodToolBar.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarStyler.h"

#include <QApplication>
#include <QDir>
#include <QPixmap>
#include <QScopedValueRollback>
#include <cstdlib>

namespace {

// A pop-up menu that records where it was asked to show and whether the customize button
// was held down meanwhile.
class TRecordingPopupMenu : public TPopupMenu {
public:
    explicit TRecordingPopupMenu(TComponent* owner)
        : TPopupMenu(owner)
    {
    }
    void Popup(int x, int y) override
    {
        Calls.push_back({x, y});
        if (WhileOpen)
            WhileOpen();
    }
    std::vector<TPoint> Calls;
    std::function<void()> WhileOpen;
};

// Tones whose every state is one colour.
TColorTones TonesOf(TColor colour)
{
    TColorTones tones;
    for (TColorTone* tone : {&tones.Background, &tones.Foreground, &tones.Selected, &tones.Hover, &tones.Disabled})
        *tone = {colour, colour, colour};
    return tones;
}

// A glow button that counts its paintings.
class TCountingGlowButton : public TVodGlowButton {
public:
    using TVodGlowButton::TVodGlowButton;
    void Paint() override
    {
        ++Paints;
        TVodGlowButton::Paint();
    }
    int Paints = 0;
};

// A shown form with a pager whose caption bar is hidden (so the toolbar keeps the bounds a
// test gives it) and a quick access toolbar on the pager, 26 pixels high, in the classic look.
struct QATForm : PagerForm {
    QATForm()
    {
        Form->Show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(Form));
        Pager->SetBounds(0, 0, 600, 150);
        Pager->Caption()->SetVisible(false);
        QAT = new TVodQuickAccessToolBar(Form);
        QAT->SetParent(Pager);
        QAT->SetBounds(0, 0, 200, 26);
    }
    // Items 20 pixels wide, appended at the right end.
    TFixedItem* AddItem(int width = 20)
    {
        auto* item = new TFixedItem(Form, width, 20);
        item->SetLeft(1000 + QAT->ControlCount());
        QAT->AddToolBarControl(item);
        return item;
    }
    void SetWidth(int width) { QAT->SetBounds(QAT->Left(), QAT->Top(), width, QAT->Height()); }
    // A toolbar button read onto the toolbar as a form's loading reads it: made while the
    // toolbar loads too, given the toolbar as parent, appended at the right end, then both
    // loaded (the toolbar places its items then).
    TVodToolBarButton* ReadToolBarButton(int imageIndex)
    {
        QAT->BeginLoading();
        auto* button = new TVodToolBarButton(Form);
        button->BeginLoading();
        button->SetParent(QAT);
        button->SetImageIndex(imageIndex);
        button->SetLeft(1000 + QAT->ControlCount());
        button->Loaded();
        QAT->Loaded();
        return button;
    }

    TVodQuickAccessToolBar* QAT = nullptr;
};

// A 16 x 16 picture: white with a square of colour from 4 to 11.
std::unique_ptr<TBitmap> SquarePicture(TColor colour)
{
    auto picture = std::make_unique<TBitmap>();
    picture->SetPixelFormat(pf24bit);
    picture->SetSize(16, 16);
    picture->Canvas()->Brush()->SetColor(clWhite);
    picture->Canvas()->FillRect(TRect {0, 0, 16, 16});
    picture->Canvas()->Brush()->SetColor(colour);
    picture->Canvas()->FillRect(TRect {4, 4, 12, 12});
    return picture;
}

// An image list holding one square picture of that colour.
TImageList* SquareImages(TComponent* owner, TColor colour)
{
    auto* images = new TImageList(owner);
    images->AddMasked(SquarePicture(colour).get(), clWhite);
    return images;
}

// The control's pixel at (x, y) as it shows now, as a colour ($BBGGRR).
TColor ShownColour(QWidget* control, int x, int y)
{
    QApplication::processEvents();
    const QRgb pixel = control->grab().toImage().pixel(x, y);
    return TColor(qRed(pixel) | (qGreen(pixel) << 8) | (qBlue(pixel) << 16));
}

TEST(VodQuickAccessToolBar, OnlyAPagerCanBeItsParent)
{
    PagerForm f;
    auto* qat = new TVodQuickAccessToolBar(f.Form);
    try {
        qat->SetParent(f.Form);
        FAIL() << "no exception";
    } catch (const Exception& error) {
        EXPECT_STREQ(error.what(), "Invalid Parent");
    }
    EXPECT_EQ(qat->Parent(), nullptr);
    qat->SetParent(f.Pager);
    EXPECT_EQ(qat->Parent(), f.Pager);
    qat->SetParent(nullptr);
    EXPECT_EQ(qat->Parent(), nullptr);
}

TEST(VodQuickAccessToolBar, ButtonWidthScalesByTheScaleRoundedToOneDecimal)
{
    QScopedValueRollback<float> scale(ToolBarDPIScale);
    TVodQuickAccessToolBar qat(nullptr);
    const std::pair<float, int> cases[] = {{1.0f, 14}, {1.25f, 17}, {1.5f, 21}, {2.0f, 28}};
    for (const auto& [s, width] : cases) {
        ToolBarDPIScale = s;
        EXPECT_EQ(qat.ScaledButtonWidth(), width) << s;
    }
    ToolBarDPIScale = 1.25f;
    EXPECT_EQ(qat.GetMinWidth(), 75);
}

TEST(VodQuickAccessToolBar, ItemsOverflowAtTheRightEndAndComeBackWithRoomForThem)
{
    QATForm f;
    f.QAT->SetShowCustomizeOption(true);
    std::vector<TFixedItem*> items;
    for (int index = 0; index < 3; ++index)
        items.push_back(f.AddItem());
    // Classic look: the items start at 26 div 2 + 2 = 15; the area ends 14 + 2 + 12 pixels
    // before the right edge. Three items end at 75: a width of 103 fits them exactly.
    f.SetWidth(103);
    EXPECT_EQ(f.QAT->ShownControls(), (std::vector<TControl*> {items[0], items[1], items[2]}));
    EXPECT_TRUE(f.QAT->OverflowControls().empty());
    EXPECT_EQ(items[0]->Left(), 15);
    EXPECT_EQ(items[2]->Left(), 55);
    EXPECT_EQ(items[0]->Top(), 3 + (22 - 20) / 2);
    ASSERT_NE(f.QAT->CustomizeButton(), nullptr);
    EXPECT_TRUE(f.QAT->CustomizeButton()->Visible());
    EXPECT_EQ(f.QAT->CustomizeButton()->Left(), 103 - 14);
    EXPECT_TRUE(f.QAT->ScrollButton() == nullptr || !f.QAT->ScrollButton()->Visible());

    // One pixel less: the last item overflows (parked above), the overflow button takes the
    // customize button's place.
    f.SetWidth(102);
    EXPECT_EQ(f.QAT->ShownControls(), (std::vector<TControl*> {items[0], items[1]}));
    EXPECT_EQ(f.QAT->OverflowControls(), (std::vector<TControl*> {items[2]}));
    EXPECT_EQ(items[2]->Top(), -22);
    ASSERT_NE(f.QAT->ScrollButton(), nullptr);
    EXPECT_TRUE(f.QAT->ScrollButton()->Visible());
    EXPECT_EQ(f.QAT->ScrollButton()->Left(), 102 - 14);
    EXPECT_FALSE(f.QAT->CustomizeButton()->Visible());

    // Narrower: the second goes in front of it.
    f.SetWidth(70);
    EXPECT_EQ(f.QAT->OverflowControls(), (std::vector<TControl*> {items[1], items[2]}));
    // Room one pixel short of the first overflowed item brings nothing back.
    f.SetWidth(82);
    EXPECT_EQ(f.QAT->OverflowControls(), (std::vector<TControl*> {items[1], items[2]}));
    f.SetWidth(83);
    EXPECT_EQ(f.QAT->OverflowControls(), (std::vector<TControl*> {items[2]}));
    // Room for all: the overflow button goes, the customize button is back.
    f.SetWidth(103);
    EXPECT_TRUE(f.QAT->OverflowControls().empty());
    EXPECT_EQ(items[2]->Left(), 55);
    EXPECT_EQ(items[2]->Top(), 4);
    EXPECT_FALSE(f.QAT->ScrollButton()->Visible());
    EXPECT_TRUE(f.QAT->CustomizeButton()->Visible());
}

TEST(VodQuickAccessToolBar, TheOverflowPopupHoldsTheOverflowedItemsAndTheCustomizeButton)
{
    QATForm f;
    f.QAT->SetShowCustomizeOption(true);
    std::vector<TFixedItem*> items;
    for (int index = 0; index < 3; ++index)
        items.push_back(f.AddItem());
    f.SetWidth(80);
    ASSERT_EQ(f.QAT->OverflowControls().size(), 2u);
    QTest::mousePress(f.QAT->ScrollButton(), Qt::LeftButton, {}, QPoint(3, 3));
    ASSERT_NE(f.QAT->OverflowWindow(), nullptr);
    EXPECT_TRUE(f.QAT->OverflowWindow()->Visible());
    EXPECT_TRUE(f.QAT->ScrollButton()->Down());
    EXPECT_EQ(items[1]->Parent(), static_cast<TWinControl*>(f.QAT->OverflowWindowPanel()));
    EXPECT_EQ(f.QAT->CustomizeButton()->Parent(), static_cast<TWinControl*>(f.QAT->OverflowWindowPanel()));
    QTest::mouseRelease(f.QAT->ScrollButton(), Qt::LeftButton, {}, QPoint(3, 3));
    f.QAT->HideOverflowWindow();
    EXPECT_FALSE(f.QAT->ScrollButton()->Down());

    // Widened, the items come back from the panel onto the toolbar.
    f.SetWidth(103);
    EXPECT_TRUE(f.QAT->OverflowControls().empty());
    EXPECT_EQ(items[1]->Parent(), f.QAT);
    EXPECT_EQ(items[2]->Parent(), f.QAT);
    EXPECT_EQ(f.QAT->CustomizeButton()->Parent(), f.QAT);
    EXPECT_TRUE(f.QAT->CustomizeButton()->Visible());
}

TEST(VodQuickAccessToolBar, CustomizeFiresTheEventAndDropsTheMenuBelowTheButton)
{
    QATForm f;
    f.QAT->SetShowCustomizeOption(true);
    auto* menu = new TRecordingPopupMenu(f.Form);
    f.QAT->SetDropDownPopupMenu(menu);
    int clicks = 0;
    f.QAT->OnCustomizeClick = [&](TObject* sender) {
        EXPECT_EQ(sender, f.QAT);
        ++clicks;
    };
    TVodVistaButton* button = f.QAT->CustomizeButton();
    bool heldDown = false;
    menu->WhileOpen = [&] { heldDown = button->Down(); };
    button->Click();
    EXPECT_EQ(clicks, 1);
    ASSERT_EQ(menu->Calls.size(), 1u);
    const TPoint corner = f.QAT->ClientToScreen(TPoint {button->Left(), button->Top() + button->Height()});
    EXPECT_EQ(menu->Calls[0].X, corner.X);
    EXPECT_EQ(menu->Calls[0].Y, corner.Y);
    EXPECT_TRUE(heldDown);
    EXPECT_FALSE(button->Down());

    // Without a menu only the event fires.
    f.QAT->SetDropDownPopupMenu(nullptr);
    button->Click();
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(menu->Calls.size(), 1u);
}

// A 16 x 16 icon of one colour.
QIcon PlainIcon(Qt::GlobalColor colour)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(colour);
    return QIcon(pixmap);
}

// The pixels of the control as it shows now that are near the colour.
int PixelsNear(QWidget* control, QColor colour)
{
    QApplication::processEvents();
    const QImage image = control->grab().toImage();
    int count = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QColor pixel = image.pixelColor(x, y);
            count += std::abs(pixel.red() - colour.red()) < 40 && std::abs(pixel.green() - colour.green()) < 40
                && std::abs(pixel.blue() - colour.blue()) < 40;
        }
    return count;
}

TEST(VodQuickAccessToolBar, TheApplicationButtonShowsTheApplicationsIconAndTheFormsSystemMenu)
{
    // The scenic look, and the flat look of office tones with a flat group style (which leaves
    // the scenic flag off).
    for (const bool flat : {false, true}) {
        SCOPED_TRACE(flat ? "flat" : "scenic");
        const bool scenic = GlobalScenicRibbon();
        const TColorTones metro = MetroColorTones;
        const TColorTones office = Office2013ColorTones;
        struct ApplicationIcon {
            QIcon Saved = QApplication::windowIcon();
            ~ApplicationIcon() { QApplication::setWindowIcon(Saved); }
        } applicationIcon;
        SetGlobalScenicRibbon(!flat);
        QATForm f;
        // The icon is the application window's, whatever the form shows.
        QApplication::setWindowIcon(PlainIcon(Qt::red));
        f.Form->setWindowIcon(PlainIcon(Qt::blue));
        TAppColor app;
        if (flat) {
            TOfficeTones tones;
            tones.Buttons = tones.Tab = tones.Pager = TonesOf(0x808080);
            tones.App = &app;
            f.Pager->SetOfficeTones(tones, gsOffice2019);
            ASSERT_FALSE(GlobalScenicRibbon());
            ASSERT_TRUE(f.QAT->UsesFlatTones());
        }
        f.QAT->UpdateAppButton();
        TAppIconGlowButton* button = f.QAT->App();
        ASSERT_NE(button, nullptr);
        EXPECT_TRUE(button->Visible());
        EXPECT_EQ(button->Width(), 16);
        EXPECT_FALSE(button->Picture()->Empty());
        EXPECT_GT(PixelsNear(button, Qt::red), 0);
        EXPECT_EQ(PixelsNear(button, Qt::blue), 0);

        std::vector<std::pair<TCustomForm*, TPoint>> tracked;
        std::vector<unsigned> performed;
        QScopedValueRollback<decltype(QATTrackSystemMenu)> track(QATTrackSystemMenu, [&](TCustomForm* form, TPoint p) {
            tracked.push_back({form, p});
            return SC_MINIMIZE;
        });
        QScopedValueRollback<decltype(QATPerformSystemCommand)> perform(
            QATPerformSystemCommand, [&](TCustomForm*, unsigned command) { performed.push_back(command); });
        button->Click();
        ASSERT_EQ(tracked.size(), 1u);
        EXPECT_EQ(tracked[0].first, f.Form);
        const TPoint corner = button->ClientToScreen(TPoint {0, button->Height()});
        EXPECT_EQ(tracked[0].second.X, corner.X);
        EXPECT_EQ(tracked[0].second.Y, corner.Y);
        EXPECT_EQ(performed, (std::vector<unsigned> {SC_MINIMIZE}));
        SetGlobalScenicRibbon(scenic);
        MetroColorTones = metro;
        Office2013ColorTones = office;
    }
}

// The application button is one of the toolbar's glow buttons: it takes the styler's glow
// appearance and, with office tones, the tones; so under a flat style it hovers as the items do.
TEST(VodQuickAccessToolBar, TheApplicationButtonTakesTheStylersAppearanceAndTheTones)
{
    const bool scenic = GlobalScenicRibbon();
    const TColorTones metro = MetroColorTones;
    const TColorTones office = Office2013ColorTones;
    SetGlobalScenicRibbon(true);
    {
        QATForm f;
        f.QAT->UpdateAppButton();
        TAppIconGlowButton* button = f.QAT->App();
        ASSERT_NE(button, nullptr);
        ASSERT_EQ(button->Parent(), f.QAT);
        f.Pager->CurrentToolBarStyler()->GlowButtonAppearance()->SetColorHot(0x123456);
        f.QAT->ApplyStylerToButtons();
        EXPECT_EQ(button->Appearance()->ColorHot(), TColor(0x123456));

        TAppColor app;
        TOfficeTones tones;
        tones.Buttons = tones.Tab = tones.Pager = TonesOf(0x808080);
        tones.App = &app;
        f.Pager->SetOfficeTones(tones, gsOffice2019);
        ASSERT_TRUE(f.QAT->UsesFlatTones());
        f.QAT->ApplyQATColorTones(TonesOf(0x00C000));
        EXPECT_EQ(button->Appearance()->ColorHot(), TColor(0x00C000));
        EXPECT_EQ(button->Appearance()->ColorDown(), TColor(0x00C000));
    }
    // A flat style on the pager: the button and a glow item end in the same colours.
    SetGlobalScenicRibbon(false);
    {
        QATForm f;
        auto* item = new TVodGlowButton(f.Form);
        item->SetBounds(1000, 0, 22, 22);
        f.QAT->AddToolBarControl(item);
        f.QAT->UpdateAppButton();
        f.Pager->SetComponentStyle(tsOffice2019White);
        TAppIconGlowButton* button = f.QAT->App();
        ASSERT_NE(button, nullptr);
        // The fixture hides the caption bar, which hides the button: shown for the picture.
        button->SetVisible(true);
        const TGlowButtonAppearance* expected = item->Appearance();
        EXPECT_EQ(button->Appearance()->Color(), expected->Color());
        EXPECT_EQ(button->Appearance()->ColorHot(), expected->ColorHot());
        EXPECT_EQ(button->Appearance()->BorderColorHot(), expected->BorderColorHot());
        EXPECT_EQ(button->Appearance()->ColorDown(), expected->ColorDown());
        // Hovered, it shows the items' hover colour.
        for (TVodCustomGlowButton* glow :
            {static_cast<TVodCustomGlowButton*>(button), static_cast<TVodCustomGlowButton*>(item)}) {
            glow->Perform(CM_MOUSEENTER, 0, 0);
            for (int tick = 0; glow->GlowTimer() && tick < 10; ++tick)
                glow->GlowTimer()->Timer();
        }
        const TColor hot = expected->ColorHot();
        EXPECT_GT(PixelsNear(button, QColor(hot & 0xFF, (hot >> 8) & 0xFF, (hot >> 16) & 0xFF)), 20);
        EXPECT_TRUE(f.QAT->grab().save(QDir(ArtifactsFolder()).filePath(QStringLiteral("qat-flat-hover.png"))));
    }
    SetGlobalScenicRibbon(scenic);
    MetroColorTones = metro;
    Office2013ColorTones = office;
}

TEST(VodQuickAccessToolBar, TheClassicLookHasNoApplicationButton)
{
    const bool scenic = GlobalScenicRibbon();
    SetGlobalScenicRibbon(false);
    QATForm f;
    f.QAT->UpdateAppButton();
    ASSERT_NE(f.QAT->App(), nullptr);
    EXPECT_FALSE(f.QAT->App()->Visible());
    EXPECT_EQ(f.QAT->App()->Width(), 0);
    SetGlobalScenicRibbon(scenic);
}

TEST(VodQuickAccessToolBar, TwoClicksWithin300MillisecondsCloseASecondaryForm)
{
    QATForm f;
    f.QAT->UpdateAppButton();
    int menus = 0, closes = 0;
    QScopedValueRollback<decltype(QATTrackSystemMenu)> track(QATTrackSystemMenu, [&](TCustomForm*, TPoint) {
        ++menus;
        return 0u;
    });
    f.Form->OnClose = [&](TObject*, TCloseAction& action) {
        ++closes;
        action = caHide;
    };
    ASSERT_NE(Application->MainForm(), f.Form);
    f.QAT->AppButtonClick(f.QAT->App());
    EXPECT_EQ(menus, 1);
    EXPECT_TRUE(f.Form->Visible());
    f.QAT->AppButtonClick(f.QAT->App());
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(f.Form->Visible());
    // The time of the first click stays: a third click closes too.
    f.Form->Show();
    f.QAT->AppButtonClick(f.QAT->App());
    EXPECT_EQ(menus, 1);
    EXPECT_EQ(closes, 2);
}

TEST(VodQuickAccessToolBar, KeyTipsPressAnExactMatchAndCountPartialOnes)
{
    QATForm f;
    std::vector<TVodGlowButton*> buttons;
    std::vector<QString> pressed;
    for (const char* tip : {"1", "12", "2"}) {
        auto* button = new TVodGlowButton(f.Form);
        button->SetBounds(1000, 0, 20, 20);
        button->SetShortCutHint(QString::fromLatin1(tip));
        button->OnClick = [&pressed, tip](TObject*) { pressed.push_back(QString::fromLatin1(tip)); };
        f.QAT->AddToolBarControl(button);
        buttons.push_back(button);
    }
    f.SetWidth(200);
    ASSERT_EQ(f.QAT->ShownControls().size(), 3u);
    int partial = 0;
    EXPECT_FALSE(f.QAT->ProcessItemShortCutKey(QStringLiteral("3"), partial));
    EXPECT_EQ(partial, 0);
    partial = 0;
    EXPECT_TRUE(f.QAT->ProcessItemShortCutKey(QStringLiteral("1"), partial));
    EXPECT_EQ(pressed, (std::vector<QString> {"1"}));
    buttons[0]->SetEnabled(false);
    partial = 0;
    EXPECT_TRUE(f.QAT->ProcessItemShortCutKey(QStringLiteral("1"), partial));
    EXPECT_EQ(pressed, (std::vector<QString> {"1"}));
}

TEST(VodQuickAccessToolBar, InTheCaptionBarItTakesThePagersRectangleAndOnlyTheWidthItNeeds)
{
    QATForm f;
    f.Pager->Caption()->SetVisible(true);
    f.QAT->UpdateBounds();
    const TRect r = f.Pager->GetQATRect();
    ASSERT_GT(r.Width(), 0);
    EXPECT_EQ(f.QAT->Left(), r.Left);
    EXPECT_EQ(f.QAT->Top(), r.Top);
    EXPECT_EQ(f.QAT->Height(), r.Height());
    EXPECT_EQ(f.QAT->Width(), std::max(std::min(f.QAT->GetRequiredWidth(), r.Width()), f.QAT->GetMinWidth()));
    // Full size: the whole rectangle, at least the minimum width.
    f.QAT->SetFullSize(true);
    const TRect below = f.Pager->GetQATRect();
    EXPECT_EQ(f.QAT->Width(), std::max(below.Width(), f.QAT->GetMinWidth()));
}

TEST(VodQuickAccessToolBar, ADisabledItemShowsItsHintOverTheToolBar)
{
    QATForm f;
    f.Pager->SetShowDisabledControlsHint(true);
    TFixedItem* item = f.AddItem();
    f.SetWidth(200);
    item->SetEnabled(false);
    item->SetHint(QStringLiteral("Undo"));
    item->SetShowHint(true);
    f.QAT->MouseMove({}, item->Left() + 5, item->Top() + 5);
    THintInfo info;
    info.HintControl = f.QAT;
    f.QAT->Perform(CM_HINTSHOW, 0, qintptr(&info));
    EXPECT_EQ(info.HintStr, "Undo");
    EXPECT_EQ(info.HintControl, item);
    // Freed while it is the hint control: the toolbar forgets it.
    TFixedItem* gone = f.AddItem();
    f.SetWidth(200);
    gone->SetEnabled(false);
    f.QAT->MouseMove({}, gone->Left() + 5, gone->Top() + 5);
    Free(gone);
    THintInfo after;
    f.QAT->Perform(CM_HINTSHOW, 0, qintptr(&after));
    EXPECT_TRUE(after.HintStr.isEmpty());

    // An enabled item, or the option off, leaves the hint alone.
    item->SetEnabled(true);
    THintInfo enabled;
    f.QAT->Perform(CM_HINTSHOW, 0, qintptr(&enabled));
    EXPECT_TRUE(enabled.HintStr.isEmpty());
    item->SetEnabled(false);
    f.Pager->SetShowDisabledControlsHint(false);
    THintInfo off;
    f.QAT->Perform(CM_HINTSHOW, 0, qintptr(&off));
    EXPECT_TRUE(off.HintStr.isEmpty());
}

// The window system hands a move to the item under the pointer, disabled or not (the moves here
// reach the item's widget that way). While the pager shows the hints of disabled controls, a
// move over a disabled item is the toolbar's, which lends the item's hint when it shows hints
// itself; otherwise the item keeps its moves (a disabled toolbar button shows no hint, a glow
// button its own).
TEST(VodQuickAccessToolBar, APointerOverADisabledItemIsTheToolBarsWhileItsHintsShow)
{
    struct Case {
        const char* name;
        bool glow;
        bool pagerAsks;
        bool enabled;
        bool toolBarMoves;
        bool shows;
        bool toolBarShowsHints = true;
    };
    const Case cases[] = {
        {"disabled toolbar button", false, true, false, true, true},
        {"disabled glow button", true, true, false, true, true},
        {"option off: a disabled toolbar button shows none", false, false, false, false, false},
        {"option off: a disabled glow button shows its own", true, false, false, false, true},
        {"enabled toolbar button", false, true, true, false, true},
        {"a toolbar showing no hints: a disabled glow button shows its own", true, true, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QATForm f;
        f.Pager->SetShowDisabledControlsHint(c.pagerAsks);
        // Like its pager, the toolbar shows no hints unless told to.
        f.QAT->SetShowHint(c.toolBarShowsHints);
        TControl* item = nullptr;
        if (c.glow) {
            auto* glow = new TVodGlowButton(f.Form);
            glow->SetBounds(1000, 0, 22, 22);
            f.QAT->AddToolBarControl(glow);
            item = glow;
        } else {
            item = f.ReadToolBarButton(0);
        }
        f.SetWidth(200);
        item->SetEnabled(c.enabled);
        item->SetHint(QStringLiteral("Undo"));
        item->SetShowHint(true);
        int itemMoves = 0, toolBarMoves = 0;
        item->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++itemMoves; };
        f.QAT->OnMouseMove = [&](TObject*, TShiftState, int, int) { ++toolBarMoves; };
        const QPoint at(item->width() / 2, item->height() / 2);
        SendMouse(item, QEvent::MouseMove, at);
        SendMouse(item, QEvent::MouseMove, at + QPoint(1, 0));
        EXPECT_EQ(toolBarMoves > 0, c.toolBarMoves);
        EXPECT_EQ(itemMoves > 0, !c.toolBarMoves);
        EXPECT_EQ(HintService->HintControl(), c.toolBarMoves ? static_cast<TControl*>(f.QAT) : item);
        HintService->FireHintTimerForTest();
        EXPECT_EQ(HintService->HintShowing(), c.shows);
        if (HintService->HintShowing()) {
            EXPECT_EQ(HintService->HintWindow()->Caption(), QStringLiteral("Undo"));
        }
        HintService->CancelHint();
    }
}

TEST(VodQuickAccessToolBar, ImagesChangeTheHeightByTheDifferenceOfImageHeights)
{
    QATForm f;
    TImageList* small = ImageList(f.Form, 16);
    TImageList* large = ImageList(f.Form, 24);
    f.QAT->SetImages(small);
    EXPECT_EQ(f.QAT->Height(), 26);
    f.QAT->SetImages(large);
    EXPECT_EQ(f.QAT->Height(), 26 + 8);
    f.QAT->SetImages(nullptr);
    EXPECT_EQ(f.QAT->Height(), 26 + 8 - 24);
    // A freed list is forgotten.
    f.QAT->SetImages(small);
    Free(small);
    EXPECT_EQ(f.QAT->Images(), nullptr);
}

TEST(VodQuickAccessToolBar, ClearFreesTheItemsShownAndOverflowedButKeepsTheFixedParts)
{
    QATForm f;
    f.QAT->SetShowCustomizeOption(true);
    QPointer<TFixedItem> first = f.AddItem();
    QPointer<TFixedItem> second = f.AddItem();
    QPointer<TFixedItem> third = f.AddItem();
    f.SetWidth(80);
    ASSERT_FALSE(f.QAT->OverflowControls().empty());
    f.QAT->Clear();
    EXPECT_TRUE(first.isNull());
    EXPECT_TRUE(second.isNull());
    EXPECT_TRUE(third.isNull());
    EXPECT_TRUE(f.QAT->ShownControls().empty());
    EXPECT_TRUE(f.QAT->OverflowControls().empty());
    ASSERT_NE(f.QAT->CustomizeButton(), nullptr);
    EXPECT_TRUE(f.QAT->CustomizeButton()->Visible());
    EXPECT_EQ(f.QAT->CustomizeButton()->Parent(), f.QAT);
    EXPECT_FALSE(f.QAT->ScrollButton()->Visible());
}

TEST(VodQuickAccessToolBar, ToolBarButtonsTakeAnOffsetOfOne)
{
    QATForm f;
    auto* button = new TVodToolBarButton(f.Form);
    EXPECT_EQ(button->OffSet(), 4);
    f.QAT->AddToolBarControl(button);
    EXPECT_EQ(button->OffSet(), 1);
    // A glow button is no toolbar button: it only joins the list.
    auto* glow = new TVodGlowButton(f.Form);
    f.QAT->AddToolBarControl(glow);
    EXPECT_EQ(f.QAT->ShownControls().size(), 2u);
}

TEST(VodQuickAccessToolBar, ShownAgainItsGlowButtonsPaintAtOnce)
{
    QATForm f;
    auto* button = new TCountingGlowButton(f.Form);
    button->SetBounds(1000, 0, 20, 20);
    f.QAT->AddToolBarControl(button);
    f.QAT->SetVisible(false);
    QCoreApplication::processEvents();
    button->Paints = 0;
    f.QAT->SetVisible(true);
    // Before any event is processed.
    EXPECT_GE(button->Paints, 1);
    // A later bounds change does not repaint them again by itself.
    button->Paints = 0;
    f.SetWidth(180);
    EXPECT_EQ(button->Paints, 0);
}

TEST(VodQuickAccessToolBar, FreeingAnItemOrThePagerWhileTheOverflowPopupShowsLeavesNothingBehind)
{
    for (const bool pager : {false, true}) {
        SCOPED_TRACE(pager ? "pager" : "item");
        QATForm f;
        QPointer<TFixedItem> first = f.AddItem();
        QPointer<TFixedItem> second = f.AddItem();
        QPointer<TFixedItem> third = f.AddItem();
        f.SetWidth(80);
        ASSERT_EQ(f.QAT->OverflowControls().size(), 2u);
        f.QAT->ShowOverflowWindow();
        QPointer<TOptionSelectorWindow> window = f.QAT->OverflowWindow();
        ASSERT_FALSE(window.isNull());
        ASSERT_TRUE(window->Visible());
        ASSERT_EQ(third->Parent(), static_cast<TWinControl*>(f.QAT->OverflowWindowPanel()));
        if (pager) {
            Free(f.Pager);
            EXPECT_TRUE(window.isNull());
        } else {
            Free(third.data());
            EXPECT_EQ(f.QAT->OverflowControls(), (std::vector<TControl*> {second.data()}));
            // Widened, only the living item comes back.
            f.QAT->HideOverflowWindow();
            f.SetWidth(103);
            EXPECT_TRUE(f.QAT->OverflowControls().empty());
            EXPECT_EQ(f.QAT->ShownControls(), (std::vector<TControl*> {first.data(), second.data()}));
        }
        QTest::qWait(10);
    }
}

TEST(VodQuickAccessToolBar, AToolBarButtonReadOntoItSizesToItsImagesAndItemArea)
{
    QATForm f;
    f.QAT->SetImages(ImageList(f.Form, 16));
    TVodToolBarButton* read = f.ReadToolBarButton(0);
    EXPECT_EQ(read->VodQuickAccessToolBar(), static_cast<IVodQuickAccessToolBar*>(f.QAT));
    // Classic look, 26 high: the item area runs from row 3 to 25. With its offset of 1 the
    // button is the image and 4 more wide, and the area less 1 high.
    EXPECT_EQ(read->Width(), 16 + 4);
    EXPECT_EQ(read->Height(), 22 - 1);
    EXPECT_EQ(read->Left(), 15);
    // Added at run time, a button joins the items without the link.
    auto* added = new TVodToolBarButton(f.Form);
    f.QAT->AddToolBarControl(added);
    EXPECT_EQ(added->VodQuickAccessToolBar(), nullptr);

    // Larger images make the toolbar 8 higher, and the read button follows both ways.
    TImageList* large = ImageList(f.Form, 24);
    f.QAT->SetImages(large);
    EXPECT_EQ(read->Width(), 24 + 4);
    EXPECT_EQ(read->Height(), 30 - 1);
    // The list freed, the button's picture is gone for good.
    Free(large);
    EXPECT_EQ(read->ImageIndex(), -1);
}

TEST(VodQuickAccessToolBar, AReadToolBarButtonTurnsHotAndDrawsTheToolBarsImagesInItsStylersColours)
{
    QATForm f;
    constexpr TColor HotFill = 0x30A0F0;
    TCustomVodToolBarStyler* styler = f.QAT->GetToolBarStyler();
    ASSERT_NE(styler, nullptr);
    styler->ButtonAppearance()->SetColorHot(HotFill);
    styler->ButtonAppearance()->SetColorHotTo(clNone);
    styler->ButtonAppearance()->SetBorderHotColor(clNone);
    f.QAT->SetImages(SquareImages(f.Form, clRed));
    f.QAT->SetDisabledImages(SquareImages(f.Form, clBlue));
    TVodToolBarButton* button = f.ReadToolBarButton(0);
    ASSERT_EQ(button->Width(), 20);
    ASSERT_EQ(button->Height(), 21);
    // The image at ((20 - 16) div 2, (21 - 16) div 2) = (2, 2): its square from 6 to 13.
    EXPECT_EQ(ShownColour(button, 6, 6), clRed);
    EXPECT_NE(ShownColour(button, 1, 1), HotFill);

    QTest::mouseMove(button, QPoint(1, 1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->Hot(); }, 2000));
    EXPECT_EQ(ShownColour(button, 1, 1), HotFill);
    EXPECT_EQ(ShownColour(button, 6, 6), clRed);
    // The hot shade of the toolbar's image lies two pixels below right of it.
    EXPECT_EQ(ShownColour(button, 15, 15), TColor(0x808080));

    // Disabled, it draws the toolbar's disabled image instead.
    button->SetEnabled(false);
    EXPECT_EQ(ShownColour(button, 6, 6), clBlue);
}

TEST(VodQuickAccessToolBar, AClickOnAReadToolBarButtonInTheOverflowPopupClosesThePopup)
{
    QATForm f;
    f.QAT->SetImages(ImageList(f.Form, 16));
    f.AddItem();
    f.AddItem();
    TVodToolBarButton* button = f.ReadToolBarButton(0);
    int clicks = 0;
    button->OnClick = [&](TObject*) { ++clicks; };
    // The item area ends at 70 - 28 = 42: the second item and the button overflow.
    f.SetWidth(70);
    ASSERT_EQ(f.QAT->OverflowControls().back(), button);
    f.QAT->ShowOverflowWindow();
    TOptionSelectorWindow* window = f.QAT->OverflowWindow();
    ASSERT_NE(window, nullptr);
    ASSERT_TRUE(window->Visible());
    ASSERT_EQ(button->Parent(), static_cast<TWinControl*>(f.QAT->OverflowWindowPanel()));
    QTest::mouseClick(button, Qt::LeftButton, {}, QPoint(4, 4));
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(window->Visible());
}

TEST(VodQuickAccessToolBar, AGroupedButtonPressedInTheOverflowPopupReleasesItsGroupOnTheToolBar)
{
    QATForm f;
    f.QAT->SetImages(ImageList(f.Form, 16));
    TVodToolBarButton* shown = f.ReadToolBarButton(0);
    f.AddItem();
    TVodToolBarButton* overflowed = f.ReadToolBarButton(0);
    for (TVodToolBarButton* button : {shown, overflowed})
        button->SetGroupIndex(1);
    shown->SetDown(true);
    ASSERT_TRUE(shown->Down());
    // The item area ends at 70 - 28 = 42: the first button stays, the item and the second
    // button overflow.
    f.SetWidth(70);
    f.QAT->ShowOverflowWindow();
    ASSERT_EQ(overflowed->Parent(), static_cast<TWinControl*>(f.QAT->OverflowWindowPanel()));
    ASSERT_EQ(shown->Parent(), f.QAT);
    overflowed->SetDown(true);
    EXPECT_TRUE(overflowed->Down());
    EXPECT_FALSE(shown->Down());
}

} // namespace
