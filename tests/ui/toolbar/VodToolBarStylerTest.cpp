// The base toolbar styler: its change notices to dock panels, toolbars and
// pagers, update counting, the hand-back at destruction, pager flags, the menu
// styler and Assign.
#include "ui/toolbar/VodToolBarStyler.h"

#include "platform/core/Properties.h"
#include "platform/rtl/SysUtils.h"
#include "ui/base/VodTypes_JSON.h"
#include "ui/controls/ControlsRegistration.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/controls/VodMenuStylers.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

using Kind = TToolBarStylerClientKind;

// A recording stand-in for a dock panel, toolbar or pager.
class TStandIn : public TCustomControl, public IVodToolBarStylerClient {
public:
    TStandIn(Kind kind, const QString& name, QStringList* log = nullptr)
        : TCustomControl(nullptr), FKind(kind), FLog(log)
    {
        if (!name.isEmpty())
            SetName(name);
    }
    ~TStandIn() override
    {
        if (Styler && WithdrawOnHandBack)
            Styler->RemoveControl(this);
    }

    Kind StylerClientKind() const override { return FKind; }
    void StylerChanged(int code) override
    {
        // Recorded before the possible throw below, so a failing control still shows which code
        // reached it.
        Codes.push_back(code);
        if (FLog)
            FLog->push_back(Name() + ":" + QString::number(code));
        if (Throws)
            throw Exception(QStringLiteral("failing control"));
    }
    TCustomVodToolBarStyler* ToolBarStyler() const override { return Styler; }
    // The old styler is left before the pointer changes, because RemoveControl must go to the
    // styler that still lists this control. Passing null only withdraws. With WithdrawOnHandBack
    // off, the old styler keeps its entry for this control.
    void SetToolBarStyler(TCustomVodToolBarStyler* value) override
    {
        if (Styler && WithdrawOnHandBack)
            Styler->RemoveControl(this);
        Styler = value;
        if (value)
            value->AddControl(this);
    }
    bool IsCompact() const override { return Compact; }
    IVodToolBarStylerClient* CompactWindowToolBar() const override { return CompactToolBar; }
    bool TabSettingsGlass() const override { return Glass; }
    void SetTabSettingsGlass(bool value) override { Glass = value; }
    void SetWin7ScenicRibbon(bool value) override { Scenic = value; }
    bool IsAeroVista() const override { return Aero; }
    void SetTabBackGroundShaded(bool value) override { Shaded = value; }
    void RebuildHelpButton() override { ++HelpRebuilds; }

    // Every code received, in order and with repeats, so tests can compare whole sequences and
    // notice an extra notice as well as a lost one.
    std::vector<int> Codes;
    TCustomVodToolBarStyler* Styler = nullptr;
    bool WithdrawOnHandBack = true;
    bool Throws = false;
    bool Compact = false;
    IVodToolBarStylerClient* CompactToolBar = nullptr;
    // Glass, Scenic and Shaded start as true so that a false written by the styler shows up. An
    // expected true cannot be told from an untouched flag by itself; HelpRebuilds confirms that
    // the pager was reached.
    bool Glass = true, Scenic = true, Aero = false, Shaded = true;
    int HelpRebuilds = 0;

private:
    Kind FKind;
    QStringList* FLog;
};

using Codes = std::vector<int>;

// One row of the table: a change applied to a fresh styler and the exact codes it must send. An
// empty Expected means that the change must stay silent, not that the result is unchecked.
struct BroadcastCase {
    const char* What;
    std::function<void(TCustomVodToolBarStyler&)> Change;
    Codes Expected;
};

TEST(ToolBarStyler, EachChangeSendsItsCode)
{
    // Handing over a whole gradient is expected to send nothing, while setting a single colour
    // such as ColorTo sends 2.
    const TVistaGradientBackground otherColor;
    TCaptionAppearance hotToChanged;
    // The two caption appearances differ from the default in one colour each. Only the one with a
    // changed hot To colour is expected to cause a notice when assigned as a whole; the changed
    // caption colour is copied silently.
    hotToChanged.SetCaptionColorHotTo(0x123456);
    TCaptionAppearance plainChanged;
    plainChanged.SetCaptionColor(0x123456);
    TFont font;
    // The rows named "unchanged" pin down which setters compare first. DragGripStyle and
    // BorderColor stay silent when given their current value, while Color.Color, RoundEdges and
    // VodMenuStyler send their code regardless. Adding or removing an equality check in a setter
    // changes the result here.
    const BroadcastCase cases[] = {
        {"Color.ColorTo", [](auto& s) { s.Color()->SetColorTo(0x123456); }, {2}},
        {"Color.Color unchanged", [](auto& s) { s.Color()->SetColor(s.Color()->Color()); }, {2}},
        {"Color.Mirror", [](auto& s) { s.Color()->Mirror()->SetColorMirror(0x123456); }, {}},
        {"DockColor.Steps", [](auto& s) { s.DockColor()->SetSteps(3); }, {2}},
        {"ColorHot.Color", [](auto& s) { s.ColorHot()->SetColor(0x123456); }, {}},
        {"ButtonAppearance.ColorHot", [](auto& s) { s.ButtonAppearance()->SetColorHot(0x123456); }, {}},
        {"AppColor.HoverColor", [](auto& s) { s.AppColor()->SetHoverColor(0x123456); }, {}},
        {"AppColor.AppButtonColor", [](auto& s) { s.AppColor()->SetAppButtonColor(0x123456); }, {}},
        {"CaptionAppearance.CaptionTextColor",
         [](auto& s) { s.CaptionAppearance()->SetCaptionTextColor(0x123456); },
         {2}},
        {"ContainerAppearance.LineColor", [](auto& s) { s.ContainerAppearance()->SetLineColor(0x123456); }, {4}},
        {"DragGripStyle", [](auto& s) { s.SetDragGripStyle(dsNone); }, {5}},
        {"DragGripStyle unchanged", [](auto& s) { s.SetDragGripStyle(dsDots); }, {}},
        {"VodMenuStyler unchanged", [](auto& s) { s.SetVodMenuStyler(nullptr); }, {6}},
        {"GlowButtonAppearance.ColorHot", [](auto& s) { s.GlowButtonAppearance()->SetColorHot(0x123456); }, {7}},
        {"CompactGlowButtonAppearance.Color",
         [](auto& s) { s.CompactGlowButtonAppearance()->SetColor(0x123456); },
         {7}},
        {"GroupAppearance.TabAppearance.TextColor",
         [](auto& s) { s.GroupAppearance()->TabAppearance()->SetTextColor(0x123456); },
         {10}},
        {"TabAppearance.BackGround.Color", [](auto& s) { s.TabAppearance()->BackGround()->SetColor(0x123456); }, {10}},
        {"PageAppearance.Color", [](auto& s) { s.PageAppearance()->SetColor(0x123456); }, {10}},
        {"PagerCaption.TextColor", [](auto& s) { s.PagerCaption()->SetTextColor(0x123456); }, {11}},
        {"SysButtonColor", [](auto& s) { s.SetSysButtonColor(0x123456); }, {11}},
        {"QATAppearance.Color", [](auto& s) { s.QATAppearance()->SetColor(0x123456); }, {12}},
        {"RoundEdges unchanged", [](auto& s) { s.SetRoundEdges(true); }, {2}},
        {"BorderColor unchanged", [](auto& s) { s.SetBorderColor(clNone); }, {}},
        {"BorderColor", [](auto& s) { s.SetBorderColor(0x123456); }, {2}},
        {"RightHandleColorDownTo", [](auto& s) { s.SetRightHandleColorDownTo(0x123456); }, {2}},
        {"FloatingWindowBorderWidth", [](auto& s) { s.SetFloatingWindowBorderWidth(3); }, {2}},
        {"FormBorderColor", [](auto& s) { s.SetFormBorderColor(0x123456); }, {}},
        {"UseBevel, Bevel, ShowShadow, Show3D",
         [](auto& s) {
             // No style update is open, so the notices are not merged: four setters give four
             // separate 2s.
             s.SetUseBevel(true);
             s.SetBevel(bvRaised);
             s.SetShowShadow(false);
             s.SetShow3D(false);
         },
         {2, 2, 2, 2}},
        {"BackGroundDisplay, BackGroundTransparent",
         [](auto& s) {
             // Both background settings send 1, as SetFont does, whereas SetCaptionFont sends 2.
             s.SetBackGroundDisplay(bdStretch);
             s.SetBackGroundTransparent(false);
         },
         {1, 1}},
        {"Font", [&](auto& s) { s.SetFont(&font); }, {1}},
        {"CaptionFont", [&](auto& s) { s.SetCaptionFont(&font); }, {2}},
        {"UpdateStyle", [](auto& s) { s.UpdateStyle(); }, {2}},
        {"SystemFont", [](auto& s) { s.SetSystemFont(false); }, {}},
        {"Color := another gradient", [&](auto& s) { s.SetColor(&otherColor); }, {}},
        {"CaptionAppearance with another hot To colour", [&](auto& s) { s.SetCaptionAppearance(&hotToChanged); }, {2}},
        {"CaptionAppearance with another caption colour", [&](auto& s) { s.SetCaptionAppearance(&plainChanged); }, {}},
    };
    for (const BroadcastCase& c : cases) {
        SCOPED_TRACE(c.What);
        TCustomVodToolBarStyler styler(nullptr);
        TStandIn panel(Kind::DockPanel, "DockPanel1");
        TStandIn pager(Kind::Pager, "Pager1");
        styler.AddControl(&panel);
        styler.AddControl(&pager);
        c.Change(styler);
        // The panel and the pager must see the same sequence: the code does not depend on the kind
        // of client.
        EXPECT_EQ(panel.Codes, c.Expected);
        EXPECT_EQ(pager.Codes, c.Expected);
    }
}

// Notices are dropped while an update or loading is in progress; they are not queued. Code that
// changes a styler inside such a span has to call UpdateStyle afterwards if the controls are to
// hear of it.
TEST(ToolBarStyler, UpdatesAndLoadingHoldNoticesBack)
{
    TCustomVodToolBarStyler styler(nullptr);
    TStandIn panel(Kind::DockPanel, "DockPanel1");
    styler.AddControl(&panel);
    styler.BeginStyleUpdate();
    EXPECT_EQ(styler.UpdateCount(), 1);
    styler.SetBorderColor(1);
    styler.SetBorderColorHot(2);
    styler.SetRightHandleColor(3);
    styler.SetRightHandleColorTo(4);
    styler.Color()->SetColor(5);
    // The count goes from 1 back to 0, yet the five changes above send nothing even now: closing
    // the update does not send a notice to catch up.
    styler.EndStyleUpdate();
    EXPECT_TRUE(panel.Codes.empty());
    styler.EndStyleUpdate(); // never below 0
    EXPECT_EQ(styler.UpdateCount(), 0);
    styler.BeginLoading();
    styler.UpdateStyle();
    EXPECT_TRUE(panel.Codes.empty());
    // Loaded lifts the block without a notice of its own. The single 2 expected at the end comes
    // from the UpdateStyle call after it; the one made during loading is lost.
    styler.Loaded();
    styler.UpdateStyle();
    EXPECT_EQ(panel.Codes, Codes{2});
}

// The order of registration matters: the pager comes after the control that throws, so its code
// proves that the exception is contained and the broadcast goes on.
TEST(ToolBarStyler, NamelessFailingAndForeignControls)
{
    TCustomVodToolBarStyler styler(nullptr);
    TStandIn nameless(Kind::DockPanel, "");
    TStandIn failing(Kind::ToolBar, "ToolBar1");
    failing.Throws = true;
    // A control that does not implement the client interface may be registered. It takes a place
    // in the list and the broadcast has to pass over it.
    TCustomControl plain(nullptr);
    plain.SetName("Plain1");
    TStandIn last(Kind::Pager, "Pager1");
    for (TCustomControl* control : std::initializer_list<TCustomControl*>{&nameless, &failing, &plain, &last})
        styler.AddControl(control);
    styler.AddControl(nullptr);
    styler.AddControl(&last); // a second registration is ignored
    // Nameless, failing, plain and last make 4; the null pointer and the repeated pager add
    // nothing.
    EXPECT_EQ(styler.ControlList().Count(), 4);
    styler.UpdateStyle();
    // A control without a name stays in the list but is skipped by the broadcast.
    EXPECT_TRUE(nameless.Codes.empty());
    EXPECT_EQ(failing.Codes, Codes{2});
    EXPECT_EQ(last.Codes, Codes{2});
    styler.RemoveControl(&plain);
    // Removing a control that is no longer listed has no effect, so the count falls from 4 to 3
    // and not to 2.
    styler.RemoveControl(&plain);
    EXPECT_EQ(styler.ControlList().Count(), 3);
}

// The toolbar shown in the compact window is not registered itself. It is reached through
// CompactWindowToolBar of the registered one, so each change leads to two calls, one for each
// toolbar.
TEST(ToolBarStyler, ACompactToolBarHearsEachCodeTwice)
{
    QStringList log;
    TCustomVodToolBarStyler styler(nullptr);
    TStandIn toolBar(Kind::ToolBar, "ToolBar1", &log);
    TStandIn shown(Kind::ToolBar, "Shown1", &log);
    toolBar.Compact = true;
    toolBar.CompactToolBar = &shown;
    styler.AddControl(&toolBar);
    styler.SetDragGripStyle(dsNone);
    styler.UpdateStyle();
    // The shared log fixes the order: for each code the toolbar in the compact window is told
    // first, then the registered toolbar. Changes are finished one at a time, so both 5s come
    // before both 2s.
    EXPECT_EQ(log, QStringList({"Shown1:5", "ToolBar1:5", "Shown1:2", "ToolBar1:2"}));
    // A dock panel or pager is never asked about a compact window.
    log.clear();
    TStandIn panel(Kind::DockPanel, "DockPanel1", &log);
    panel.Compact = true;
    panel.CompactToolBar = &shown;
    // With the toolbar gone, the panel is the only listed control. It offers the same compact
    // toolbar, so a missing Shown1 entry shows that the kind of client decides and not the Compact
    // flag alone.
    styler.RemoveControl(&toolBar);
    styler.AddControl(&panel);
    styler.UpdateStyle();
    EXPECT_EQ(log, QStringList({"DockPanel1:2"}));
}

TEST(ToolBarStyler, DestroyedControlsLeaveTheList)
{
    TCustomVodToolBarStyler styler(nullptr);
    auto panel = std::make_unique<TStandIn>(Kind::DockPanel, "DockPanel1");
    panel->WithdrawOnHandBack = false;
    TStandIn pager(Kind::Pager, "Pager1");
    styler.AddControl(panel.get());
    styler.AddControl(&pager);
    // The list falls from 2 entries to 1. Were the entry kept, the next broadcast would call into
    // a destroyed object.
    panel.reset();
    EXPECT_EQ(styler.ControlList().Count(), 1);
    styler.UpdateStyle();
    EXPECT_EQ(pager.Codes, Codes{2});
}

TEST(ToolBarStyler, DestructionHandsPanelsAndPagersBack)
{
    auto styler = std::make_unique<TCustomVodToolBarStyler>(nullptr);
    TCustomVodToolBarStyler other(nullptr);
    TStandIn panel(Kind::DockPanel, "DockPanel1");
    TStandIn pager(Kind::Pager, "Pager1");
    TStandIn toolBar(Kind::ToolBar, "ToolBar1");
    TStandIn sticky(Kind::Pager, "Pager2"); // does not withdraw from the list
    sticky.WithdrawOnHandBack = false;
    TStandIn stranger(Kind::DockPanel, "DockPanel2"); // names another styler
    // The order of registration is deliberate. The panel withdraws during the hand-back and so
    // shrinks the list, while the sticky pager stays in it. The loop must neither skip an entry
    // after the first nor stall on the second, and still has to reach the pager registered after
    // both.
    panel.SetToolBarStyler(styler.get());
    toolBar.SetToolBarStyler(styler.get());
    sticky.SetToolBarStyler(styler.get());
    pager.SetToolBarStyler(styler.get());
    stranger.SetToolBarStyler(&other);
    // The stranger is now in both lists, but its ToolBarStyler is the other one. Destroying this
    // styler must not clear a link that belongs to another.
    styler->AddControl(&stranger);
    // Kept only to compare addresses after the reset; it is not dereferenced.
    const TCustomVodToolBarStyler* destroyed = styler.get();
    styler.reset();
    EXPECT_EQ(panel.Styler, nullptr);
    EXPECT_EQ(pager.Styler, nullptr);
    EXPECT_EQ(sticky.Styler, nullptr);
    EXPECT_EQ(toolBar.Styler, destroyed) << "toolbars learn of it through their free notification";
    EXPECT_EQ(stranger.Styler, &other);
    // The hand-back goes through SetToolBarStyler alone, with no change code sent to the panel.
    EXPECT_TRUE(panel.Codes.empty());
    toolBar.Styler = nullptr;
}

// The two flags are the values expected on each pager after the style has been applied.
struct PagerFlagCase {
    TVodStyle Style;
    bool Glass;
    bool Scenic;
};

TEST(ToolBarStyler, PagerStyleFlagsFollowTheFormStyle)
{
    // The styles fall into three groups: the Office 2010 ones turn on both flags, Windows 7 and 8
    // only the scenic ribbon, and the others neither. Windows 10 belongs to the last group, so it
    // must not be treated like Windows 8.
    const PagerFlagCase cases[] = {
        {tsWindows7, false, true},        {tsWindows8, false, true},         {tsWindows10, false, false},
        {tsOffice2010Blue, true, true},   {tsOffice2010Silver, true, true},  {tsOffice2010Black, true, true},
        {tsOffice2003Blue, false, false}, {tsOffice2019White, false, false},
    };
    for (const PagerFlagCase& c : cases) {
        SCOPED_TRACE(int(c.Style));
        TCustomVodToolBarStyler styler(nullptr);
        TStandIn panel(Kind::DockPanel, "DockPanel1");
        TStandIn plain(Kind::Pager, "Pager1");
        TStandIn aero(Kind::Pager, "Pager2");
        aero.Aero = true;
        styler.AddControl(&panel);
        styler.AddControl(&plain);
        styler.AddControl(&aero);
        // The panel was registered earlier, so this also checks that GetFirstPager looks at the
        // kind and does not just return the first entry.
        EXPECT_EQ(styler.GetFirstPager(), &plain);
        styler.SetPagerStyleFlags(c.Style);
        EXPECT_EQ(styler.FNewRUZStyle, c.Style);
        for (TStandIn* pager : {&plain, &aero}) {
            EXPECT_EQ(pager->Glass, c.Glass);
            EXPECT_EQ(pager->Scenic, c.Scenic);
            // Exactly one rebuild for each pager, however many flags were written.
            EXPECT_EQ(pager->HelpRebuilds, 1);
        }
        // Shading depends on both the pager and the style. For tsOffice2010Blue the aero pager
        // ends up shaded and the plain one does not; for tsWindows10 neither is shaded.
        EXPECT_FALSE(plain.Shaded);
        EXPECT_EQ(aero.Shaded, c.Glass);
        EXPECT_EQ(panel.HelpRebuilds, 0);
        EXPECT_TRUE(panel.Glass) << "dock panels are not touched";
    }
    // Only recorded while loading.
    TCustomVodToolBarStyler styler(nullptr);
    TStandIn pager(Kind::Pager, "Pager1");
    styler.AddControl(&pager);
    styler.BeginLoading();
    // Windows 10 would set Glass to false, so the true still found below shows that the pager was
    // not touched, although the style was stored.
    styler.SetPagerStyleFlags(tsWindows10);
    EXPECT_EQ(styler.FNewRUZStyle, tsWindows10);
    EXPECT_TRUE(pager.Glass);
    // Without any registered control there is no first pager, and the result is null.
    EXPECT_EQ(TCustomVodToolBarStyler(nullptr).GetFirstPager(), nullptr);
}

// CurrentVodMenuStyler returns the assigned menu styler, or the internal one while none is
// assigned. The internal one exists from construction, so callers get a usable object in both
// states.
TEST(ToolBarStyler, AFreedMenuStylerFallsBackToTheInternalOne)
{
    TCustomVodToolBarStyler styler(nullptr);
    TStandIn panel(Kind::DockPanel, "DockPanel1");
    styler.AddControl(&panel);
    ASSERT_NE(styler.InternalVodMenuStyler(), nullptr);
    EXPECT_EQ(styler.InternalVodMenuStyler()->Name(), QStringLiteral("InternalMenuStyler"));
    EXPECT_EQ(styler.CurrentVodMenuStyler(), styler.InternalVodMenuStyler());

    auto first = std::make_unique<TVodMenuStyler>(nullptr);
    auto second = std::make_unique<TVodMenuStyler>(nullptr);
    // The menu styler is only referenced; the test keeps ownership of it. Each assignment sends 6.
    styler.SetVodMenuStyler(first.get());
    EXPECT_EQ(styler.CurrentVodMenuStyler(), first.get());
    styler.SetVodMenuStyler(second.get());
    // The replaced styler is forgotten: its destruction changes nothing.
    first.reset();
    EXPECT_EQ(styler.VodMenuStyler(), second.get());
    EXPECT_EQ(panel.Codes, (Codes{6, 6}));
    // Destroying the styler in use clears the reference and sends a further 6, so that controls
    // can switch to the internal one. The total is two assignments plus this one.
    second.reset();
    EXPECT_EQ(styler.VodMenuStyler(), nullptr);
    EXPECT_EQ(styler.CurrentVodMenuStyler(), styler.InternalVodMenuStyler());
    EXPECT_EQ(panel.Codes, (Codes{6, 6, 6}));
}

// Assign copies a chosen set of properties, not the whole styler. Each value set on the source
// differs from the target's default, so a copied property and one left alone can be told apart.
TEST(ToolBarStyler, AssignCopiesItsShareAndBroadcastsThroughSetters)
{
    TCustomVodToolBarStyler source(nullptr);
    source.Color()->SetColor(0x010101);
    source.Color()->Mirror()->SetColorMirror(0x020202);
    source.DockColor()->SetColorTo(0x030303);
    source.SetBackGroundDisplay(bdCenter);
    source.Font()->SetName("Arial");
    source.SetDragGripStyle(dsFlatDots);
    source.SetFloatingWindowBorderWidth(5);
    source.CaptionAppearance()->SetCaptionColor(0x040404);
    source.SetFormBorderColor(0x050505);
    source.ButtonAppearance()->SetColorHot(0x060606);
    source.SetShowShadow(false);
    // Not copied:
    source.SetBorderColor(0x070707);
    source.SetRoundEdges(false);
    source.AppColor()->SetHoverColor(0x080808);
    source.TabAppearance()->SetColor(0x090909);

    TCustomVodToolBarStyler target(nullptr);
    TStandIn panel(Kind::DockPanel, "DockPanel1");
    target.AddControl(&panel);
    // Read before Assign, so that the later comparison is with the target's own earlier colour.
    const TColor menuColor = target.CurrentVodMenuStyler()->RootItem()->HoverColor();
    target.Assign(&source);
    EXPECT_EQ(target.Color()->Color(), 0x010101);
    EXPECT_EQ(target.Color()->Mirror()->ColorMirror(), 0x020202);
    EXPECT_EQ(target.DockColor()->ColorTo(), 0x030303);
    EXPECT_EQ(target.BackGroundDisplay(), bdCenter);
    EXPECT_EQ(target.Font()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(target.DragGripStyle(), dsFlatDots);
    EXPECT_EQ(target.FloatingWindowBorderWidth(), 5);
    EXPECT_EQ(target.CaptionAppearance()->CaptionColor(), 0x040404);
    EXPECT_EQ(target.FormBorderColor(), 0x050505);
    EXPECT_EQ(target.ButtonAppearance()->ColorHot(), 0x060606);
    EXPECT_FALSE(target.ShowShadow());
    // From here on the target must still have its defaults, although the source has other values
    // for all four properties.
    EXPECT_EQ(target.BorderColor(), clNone);
    EXPECT_TRUE(target.RoundEdges());
    EXPECT_EQ(target.AppColor()->HoverColor(), TAppColor().HoverColor());
    EXPECT_EQ(target.TabAppearance()->Color(), clBtnFace);
    // Without a menu styler on the source the menu colours stay.
    EXPECT_EQ(target.CurrentVodMenuStyler()->RootItem()->HoverColor(), menuColor);
    // Display, grip, floating border width and shadow changed: one notice each.
    EXPECT_EQ(panel.Codes, (Codes{1, 5, 2, 2}));

    // With one, the target's current menu styler takes its colours.
    TVodMenuStyler menu(nullptr);
    menu.RootItem()->SetHoverColor(0x0A0B0C);
    source.SetVodMenuStyler(&menu);
    target.Assign(&source);
    // Only the colours travel. The target does not take over the reference to the source's menu
    // styler, so the lifetime of that object does not concern it.
    EXPECT_EQ(target.CurrentVodMenuStyler(), target.InternalVodMenuStyler());
    EXPECT_EQ(target.InternalVodMenuStyler()->RootItem()->HoverColor(), 0x0A0B0C);

    TFont foreign;
    // A source of an unrelated class is refused with the conversion error, not ignored.
    EXPECT_THROW(target.Assign(&foreign), EConvertError);
}

TEST(ToolBarStyler, InitialValuesAndAJsonRoundTrip)
{
    // Registration comes before the property lookups and the JSON conversion further down.
    RegisterPlatformCoreClasses();
    RegisterPlatformGdiClasses();
    RegisterUiControlsClasses();
    TCustomVodToolBarStyler styler(nullptr);
    EXPECT_EQ(styler.Font()->Name(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(styler.Font()->Height(), -12);
    EXPECT_EQ(styler.CaptionFont()->Name(), QStringLiteral("Segoe UI"));
    // Only the name of the caption font is set at construction; its height is whatever a new TFont
    // has. The toolbar font gets both name and height.
    EXPECT_EQ(styler.CaptionFont()->Height(), TFont().Height());
    EXPECT_EQ(styler.ColorHot()->Color(), clNone);
    EXPECT_EQ(styler.ColorHot()->ColorTo(), clNone);
    EXPECT_EQ(styler.RightHandleColor(), 0x9E9E9E);
    EXPECT_EQ(styler.FloatingWindowBorderColor(), 0x6D6D6D);
    EXPECT_EQ(styler.FormBorderColor(), clGray);
    EXPECT_EQ(styler.FVodStyle, tsOffice2003Blue);
    // SystemFont back on: the toolbar font's rule again, the caption font's name
    // only.
    styler.Font()->SetHeight(-20);
    // Name and height are both moved away from their defaults, so that the checks can show which
    // of the two SystemFont resets.
    styler.CaptionFont()->SetName("Arial");
    styler.CaptionFont()->SetHeight(-20);
    // Switched off first so that the next call is a real change of value.
    styler.SetSystemFont(false);
    styler.SetSystemFont(true);
    // The toolbar font goes from -20 back to -12, while the caption font regains its name and
    // keeps -20.
    EXPECT_EQ(styler.Font()->Height(), -12);
    EXPECT_EQ(styler.CaptionFont()->Name(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(styler.CaptionFont()->Height(), -20);

    // These have setters but are not found as published properties. FormBorderColor is still
    // copied by Assign, so the set that Assign copies and the published set are not the same.
    for (const char* name : {"UseBevel", "FormBorderColor", "RoundEdges", "SysButtonColor"})
        EXPECT_EQ(GetPropInfo(&styler, name), nullptr) << name;
    EXPECT_EQ(GetPropInfo(&styler, "ButtonAppearance")->TypeName, QStringLiteral("VodToolBar.TButtonAppearance"));
    EXPECT_EQ(GetPropInfo(&styler, "DragGripStyle")->EnumNames.size(), 5);

    // The changed values lie at different depths, up to a page appearance inside the group
    // appearance, so the round trip also has to restore nested objects.
    TCustomVodToolBarStyler original(nullptr);
    original.ButtonAppearance()->SetColorHot(0x112233);
    original.PageAppearance()->SetShadowColor(0x223344);
    original.PagerCaption()->SetTextColorExtended(0x334455);
    original.GroupAppearance()->PageAppearance()->SetHighLightColor(0x445566);
    original.SetDragGripStyle(dsDoubleLine);
    TCustomVodToolBarStyler copy(nullptr);
    const QString json = ObjectToJSON(&original);
    ObjectFromJSON(&copy, json);
    // Comparing the text again covers every property that is written, not only those changed
    // above.
    EXPECT_EQ(ObjectToJSON(&copy).toStdString(), json.toStdString());
    // Equal text alone would not reveal a property missing from both outputs, so the changed
    // values are checked directly as well.
    EXPECT_EQ(copy.ButtonAppearance()->ColorHot(), 0x112233);
    EXPECT_EQ(copy.PageAppearance()->ShadowColor(), 0x223344);
    EXPECT_EQ(copy.PagerCaption()->TextColorExtended(), 0x334455);
    EXPECT_EQ(copy.GroupAppearance()->PageAppearance()->HighLightColor(), 0x445566);
    EXPECT_EQ(copy.DragGripStyle(), dsDoubleLine);
}

} // namespace
