// The pager's key tips and keyboard: ALT tapped, held or with a letter, the cases where ALT
// does nothing, typed tips over pages, the quick access toolbar and the application button,
// the arrow keys and Escape, what ends the mode, the focus given back, and ALT's auto-repeat.
#include "RibbonTestSupport.h"

#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/core/Timer.h"
#include "platform/gui/ExtCtrls.h"
#include "platform/gui/MessageBeep.h"
#include "support/PumpUntil.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodQuickAccessToolBar.h"
#include "ui/toolbar/VodToolBar.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <QApplication>
#include <QKeyEvent>
#include <QTest>
#include <tuple>

namespace {

// A focusable control standing for the form's other controls.
class TFocusBox : public TCustomControl {
public:
    explicit TFocusBox(TComponent* owner)
        : TCustomControl(owner)
    {
        SetTabStop(true);
    }
};

// The application button's stand-in (the pager knows it by its class name, upper-cased): it
// publishes a key tip, counts its clicks and records the key-tip messages it gets.
class Vavuvadiruvavez : public TCustomControl {
    WL_CLASS(Vavuvadiruvavez, TCustomControl)
public:
    using TCustomControl::TCustomControl;
    QString ShortCutHint() const { return FShortCutHint; }
    void SetShortCutHint(const QString& value) { FShortCutHint = value; }
    void WndProc(TMessage& message) override
    {
        if (message.Msg == TVodToolBarPager::CM_APPBUTTONKEYTIPS || message.Msg == WM_TBSHOWSHORTCUTHINT)
            Messages.emplace_back(message.Msg, message.WParam, message.LParam);
        TCustomControl::WndProc(message);
    }
    void Click() override { ++Clicks; }
    std::vector<std::tuple<unsigned, quintptr, qintptr>> Messages;
    int Clicks = 0;

private:
    QString FShortCutHint;
};

using TMsg = std::tuple<unsigned, quintptr, qintptr>;
const TMsg TipsOn {TVodToolBarPager::CM_APPBUTTONKEYTIPS, 1, 1};
const TMsg TipsOff {TVodToolBarPager::CM_APPBUTTONKEYTIPS, 1, 0};

bool TipShows(const TVodPage* page)
{
    return page->ShortCutHintWindow() && page->ShortCutHintWindow()->Visible();
}

bool TipShows(const TVodCustomGlowButton* button)
{
    return button->ShortCutHintWindow() && button->ShortCutHintWindow()->Visible();
}

// A shown, active form: a focus box, the pager and another focus box in tab order. The pager
// has the pages "&Home", "&Insert" and "&View" with the tips H, N and W, each with one group
// of two buttons (tips 1 and 2), a quick access toolbar with one button (tip S) and an
// application button (tip F). The first box has the focus. InPanel puts the pager in a panel
// of the form.
struct KeyTipForm {
    explicit KeyTipForm(bool InPanel = false)
    {
        RegisterClass<Vavuvadiruvavez, TCustomControl>().Property(
            "ShortCutHint", &Vavuvadiruvavez::ShortCutHint, &Vavuvadiruvavez::SetShortCutHint);
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 600, 300);
        Before = new TFocusBox(Form);
        Before->SetParent(Form);
        Before->SetBounds(10, 250, 40, 20);
        Pager = new TVodToolBarPager(Form);
        Pager->SetName(QStringLiteral("Pager"));
        Pager->SetTabTextMeasurer(std::make_unique<TFixedWidthTabMeasurer>());
        if (InPanel) {
            auto* panel = new TPanel(Form);
            panel->SetParent(Form);
            panel->SetBounds(0, 0, 600, 200);
            Pager->SetParent(panel);
        } else {
            Pager->SetParent(Form);
        }
        After = new TFocusBox(Form);
        After->SetParent(Form);
        After->SetBounds(60, 250, 40, 20);
        Pager->Loaded();
        const char* captions[] = {"&Home", "&Insert", "&View"};
        const char* tips[] = {"H", "N", "W"};
        for (int i = 0; i < 3; ++i) {
            TVodPage* page = Pager->VodPages(Pager->AddVodPage(QString::fromLatin1(captions[i])));
            page->SetShortCutHint(QString::fromLatin1(tips[i]));
            auto* group = new TVodToolBar(Form);
            group->SetParent(page);
            for (const char* tip : {"1", "2"}) {
                TVodGlowButton* button = AddButton(group, QString::fromLatin1(tips[i]) + tip, tip);
                group->PositionToolBarControls(true);
                Buttons.push_back(button);
            }
            Pages.push_back(page);
        }
        Pager->SetActivePageIndex(0);
        QAT = new TVodQuickAccessToolBar(Form);
        QAT->SetParent(Pager);
        QATButton = new TVodGlowButton(Form);
        QATButton->SetBounds(1000, 0, 20, 20);
        QATButton->SetShortCutHint(QStringLiteral("S"));
        QATButton->OnClick = [this](TObject*) { Clicked.push_back(QStringLiteral("S")); };
        QAT->AddToolBarControl(QATButton);
        AppButton = new Vavuvadiruvavez(Form);
        AppButton->SetShortCutHint(QStringLiteral("F"));
        AppButton->SetBounds(0, 0, 30, 30);
        AppButton->SetParent(Pager);
        Form->Show();
        QApplication::setActiveWindow(Form);
        EXPECT_TRUE(QTest::qWaitForWindowActive(Form));
        Before->SetFocus();
        // Showing sizes and places the form, which hides every key tip and tells the
        // application button so; the tests follow what the keys do from here.
        AppButton->Messages.clear();
    }
    ~KeyTipForm() { Free(Form); }
    KeyTipForm(const KeyTipForm&) = delete;
    KeyTipForm& operator=(const KeyTipForm&) = delete;

    TVodGlowButton* AddButton(TVodToolBar* group, const QString& name, const QString& tip)
    {
        auto* button = new TVodGlowButton(Form);
        button->SetName(QStringLiteral("Button") + name);
        button->SetCaption(name);
        button->SetShortCutHint(tip);
        button->SetAutoSize(true);
        button->OnClick = [this, name](TObject*) { Clicked.push_back(name); };
        group->AddToolBarControl(button);
        button->SetButtonSizeState(bsLabel);
        button->DoAutoSize();
        return button;
    }

    // A key event to the focused widget, with Qt's auto-repeat mark and a timestamp.
    static void Send(QEvent::Type type, Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier,
        quint64 timestamp = 0, bool autoRepeat = false)
    {
        QWidget* target = QApplication::focusWidget();
        ASSERT_TRUE(target);
        QKeyEvent event(type, key, modifiers, QString(), autoRepeat);
        event.setTimestamp(timestamp);
        QApplication::sendEvent(target, &event);
    }
    void Tick(int count = 1)
    {
        for (int i = 0; i < count; ++i)
            Pager->ShortCutTimer()->Timer();
    }
    // ALT pressed and released, then one tick.
    void TapAlt()
    {
        Send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
        Send(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
        Tick();
    }
    // A key typed on the focused widget.
    static void Type(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(QApplication::focusWidget(), key, modifiers);
    }
    int TabTipsShowing() const
    {
        return int(std::count_if(Pages.begin(), Pages.end(), [](const TVodPage* page) { return TipShows(page); }));
    }

    TForm* Form;
    TFocusBox* Before;
    TFocusBox* After;
    TVodToolBarPager* Pager;
    std::vector<TVodPage*> Pages;
    // Two per page: Home's 1 and 2, Insert's, View's.
    std::vector<TVodGlowButton*> Buttons;
    TVodQuickAccessToolBar* QAT;
    TVodGlowButton* QATButton;
    Vavuvadiruvavez* AppButton;
    std::vector<QString> Clicked;
};

TEST(VodToolBarPagerKeyTips, TappingAltOrF10ShowsTheTipsOfTabsQuickAccessButtonsAndTheApplicationButton)
{
    // X11 may report ALT's modifier on the press or only on the release.
    struct Case {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers PressModifiers;
        Qt::KeyboardModifiers ReleaseModifiers;
    };
    const Case cases[] = {
        {"ALT, modifier on the press", Qt::Key_Alt, Qt::AltModifier, Qt::NoModifier},
        {"ALT, modifier on the release", Qt::Key_Alt, Qt::NoModifier, Qt::AltModifier},
        {"F10", Qt::Key_F10, Qt::NoModifier, Qt::NoModifier},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        KeyTipForm f;
        f.Send(QEvent::KeyPress, c.Key, c.PressModifiers);
        EXPECT_FALSE(f.Pager->TabShortCutHintShowing());
        f.Send(QEvent::KeyRelease, c.Key, c.ReleaseModifiers);
        f.Tick();
        EXPECT_TRUE(f.Pager->TabShortCutHintShowing());
        EXPECT_EQ(f.TabTipsShowing(), 3);
        EXPECT_EQ(f.Pages[1]->ShortCutHintWindow()->Caption(), "N");
        EXPECT_TRUE(TipShows(f.QATButton));
        EXPECT_EQ(f.AppButton->Messages, std::vector<TMsg> {TipsOn});
        EXPECT_TRUE(f.Pager->Focused());
        EXPECT_FALSE(f.Pager->ShortCutTimer()->Enabled());
    }
}

TEST(VodToolBarPagerKeyTips, HoldingAlt700MsShowsTheTipsAndASecondAltHidesThem)
{
    KeyTipForm f;
    f.Send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    f.Tick(13);
    EXPECT_FALSE(f.Pager->TabShortCutHintShowing());
    f.Tick();
    EXPECT_TRUE(f.Pager->TabShortCutHintShowing());
    EXPECT_EQ(f.TabTipsShowing(), 3);
    // Still held: nothing more happens.
    f.Send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, 0, true);
    EXPECT_TRUE(f.Pager->TabShortCutHintShowing());
    // Released on the pager with ALT still among the modifiers (as X11 reports it), then
    // pressed again: the tips go.
    f.Send(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_TRUE(f.Pager->TabShortCutHintShowing());
    f.Send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    EXPECT_FALSE(f.Pager->TabShortCutHintShowing());
    EXPECT_EQ(f.TabTipsShowing(), 0);
    EXPECT_FALSE(TipShows(f.QATButton));
    // Hidden without the groups' tips: no "TBShowShortCutHint".
    EXPECT_EQ(f.AppButton->Messages, (std::vector<TMsg> {TipsOn, TipsOff}));
}

TEST(VodToolBarPagerKeyTips, AltWithALetterSelectsTheTabOfThatAcceleratorAndShowsNoTips)
{
    KeyTipForm f;
    f.Type(Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(f.Pager->ActivePageIndex(), 1);
    f.Tick();
    EXPECT_FALSE(f.Pager->TabShortCutHintShowing());
    EXPECT_FALSE(f.Pager->ShortCutTimer()->Enabled());
    EXPECT_EQ(f.TabTipsShowing(), 0);
    // A letter no caption has as its accelerator changes nothing.
    f.Type(Qt::Key_Q, Qt::AltModifier);
    EXPECT_EQ(f.Pager->ActivePageIndex(), 1);
}

TEST(VodToolBarPagerKeyTips, AltDoesNothingWithoutTabStopOrPagesOrWhenIgnored)
{
    struct Case {
        const char* Name;
        std::function<void(KeyTipForm&)> Set;
    };
    const Case cases[] = {
        {"TabStop off", [](KeyTipForm& f) { f.Pager->SetTabStop(false); }},
        {"no pages",
            [](KeyTipForm& f) {
                for (TVodPage* page : f.Pages)
                    Free(page);
                f.Pages.clear();
                f.Buttons.clear();
            }},
        {"TBPSetIgnoreALT 1", [](KeyTipForm& f) { f.Pager->Perform(WM_TBPSETIGNOREALT, 1, 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        KeyTipForm f;
        c.Set(f);
        f.TapAlt();
        EXPECT_FALSE(f.Pager->TabShortCutHintShowing());
        EXPECT_FALSE(f.Pager->ShortCutTimer()->Enabled());
        EXPECT_TRUE(f.AppButton->Messages.empty());
        EXPECT_TRUE(f.Before->Focused());
    }
    // "TBPSetIgnoreALT" 0 gives ALT back.
    KeyTipForm f;
    f.Pager->Perform(WM_TBPSETIGNOREALT, 1, 0);
    f.Pager->Perform(WM_TBPSETIGNOREALT, 0, 0);
    f.TapAlt();
    EXPECT_TRUE(f.Pager->TabShortCutHintShowing());
}

TEST(VodToolBarPagerKeyTips, TypedTipsActivateAPageClickAButtonOrBeep)
{
    struct Case {
        const char* Name;
        std::vector<std::pair<Qt::Key, Qt::KeyboardModifiers>> Keys;
        int ActivePage;
        bool ModeOn;
        int Beeps;
        std::vector<QString> Clicked;
        int AppClicks;
        std::function<void(KeyTipForm&)> Set = nullptr;
    };
    const Case cases[] = {
        {"page tip", {{Qt::Key_N, Qt::NoModifier}}, 1, false, 0, {}, 0},
        // Shift goes down first: it types nothing and ends nothing.
        {"page tip typed with Shift", {{Qt::Key_N, Qt::ShiftModifier}}, 1, false, 0, {}, 0},
        {"disabled page's tip", {{Qt::Key_N, Qt::NoModifier}}, 0, false, 0, {}, 0,
            [](KeyTipForm& f) { f.Pages[1]->SetTabEnabled(false); }},
        {"keypad digit", {{Qt::Key_2, Qt::KeypadModifier}}, 1, false, 0, {}, 0,
            [](KeyTipForm& f) { f.Pages[1]->SetShortCutHint(QStringLiteral("2")); }},
        {"first key of a longer tip", {{Qt::Key_Y, Qt::NoModifier}}, 0, true, 0, {}, 0,
            [](KeyTipForm& f) { f.Pages[2]->SetShortCutHint(QStringLiteral("YW")); }},
        {"longer tip, lower case", {{Qt::Key_Y, Qt::NoModifier}, {Qt::Key_W, Qt::NoModifier}}, 2, false, 0, {}, 0,
            [](KeyTipForm& f) { f.Pages[2]->SetShortCutHint(QStringLiteral("yw")); }},
        {"quick access tip", {{Qt::Key_S, Qt::NoModifier}}, 0, false, 0, {"S"}, 0},
        {"application button's tip", {{Qt::Key_F, Qt::NoModifier}}, 0, false, 0, {}, 1},
        {"disabled application button", {{Qt::Key_F, Qt::NoModifier}}, 0, false, 0, {}, 0,
            [](KeyTipForm& f) { f.AppButton->SetEnabled(false); }},
        {"no tip starts so", {{Qt::Key_Z, Qt::NoModifier}}, 0, false, 1, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        KeyTipForm f;
        if (c.Set)
            c.Set(f);
        f.TapAlt();
        ASSERT_TRUE(f.Pager->TabShortCutHintShowing());
        const int beeps = MessageBeepCount();
        for (const auto& [key, modifiers] : c.Keys)
            f.Type(key, modifiers);
        EXPECT_EQ(f.Pager->ActivePageIndex(), c.ActivePage);
        EXPECT_EQ(f.Pager->TabShortCutHintShowing(), c.ModeOn);
        EXPECT_EQ(f.TabTipsShowing(), c.ModeOn ? 1 : 0);
        EXPECT_EQ(MessageBeepCount() - beeps, c.Beeps);
        EXPECT_EQ(f.Clicked, c.Clicked);
        EXPECT_EQ(f.AppButton->Clicks, c.AppClicks);
        if (!c.ModeOn) {
            EXPECT_FALSE(TipShows(f.QATButton));
            const auto& messages = f.AppButton->Messages;
            EXPECT_NE(std::find(messages.begin(), messages.end(), TMsg(WM_TBSHOWSHORTCUTHINT, 0, 0)), messages.end());
        }
    }
}

TEST(VodToolBarPagerKeyTips, APagesTipFocusesItsFirstGroupWhoseTipsClickAButtonAndGiveTheFocusBack)
{
    KeyTipForm f;
    f.TapAlt();
    f.Type(Qt::Key_N);
    EXPECT_EQ(f.Pager->ActivePage(), f.Pages[1]);
    EXPECT_TRUE(f.Pages[1]->ToolBarShortCutShowing());
    EXPECT_TRUE(TipShows(f.Buttons[2]));
    EXPECT_TRUE(TipShows(f.Buttons[3]));
    EXPECT_TRUE(f.Buttons[2]->Focused());
    // The group's own keys from here on.
    f.Type(Qt::Key_2);
    EXPECT_EQ(f.Clicked, std::vector<QString> {"N2"});
    EXPECT_FALSE(f.Pages[1]->ToolBarShortCutShowing());
    EXPECT_TRUE(f.Before->Focused());
}

TEST(VodToolBarPagerKeyTips, AControlInsideTheRibbonDoesNotGetTheFocusBack)
{
    KeyTipForm f;
    f.Buttons[0]->SetFocus();
    f.TapAlt();
    f.Type(Qt::Key_S);
    EXPECT_EQ(f.Clicked, std::vector<QString> {"S"});
    EXPECT_TRUE(f.Pager->Focused());
}

TEST(VodToolBarPagerKeyTips, EscapeInTheGroupTipsShowsTheTabTipsAgain)
{
    KeyTipForm f;
    f.TapAlt();
    f.Type(Qt::Key_H);
    ASSERT_TRUE(f.Pages[0]->ToolBarShortCutShowing());
    f.Type(Qt::Key_Escape);
    EXPECT_FALSE(f.Pages[0]->ToolBarShortCutShowing());
    EXPECT_TRUE(f.Pager->TabShortCutHintShowing());
    EXPECT_EQ(f.TabTipsShowing(), 3);
    EXPECT_TRUE(f.Pager->Focused());
    // And a tab tip again.
    f.Type(Qt::Key_W);
    EXPECT_EQ(f.Pager->ActivePage(), f.Pages[2]);
}

TEST(VodToolBarPagerKeyTips, ArrowsStepThroughTheTabsDownEntersTheGroupsEscapeLeaves)
{
    struct Case {
        const char* Name;
        Qt::Key Key;
        int ActivePage;
        // The control that has the focus afterwards: -1 the box before the pager, 0 the
        // pager, 1 the first button of the active page.
        int Focus;
    };
    const Case cases[] = {
        {"Right", Qt::Key_Right, 1, 0},
        {"Left wraps", Qt::Key_Left, 2, 0},
        {"Down", Qt::Key_Down, 0, 1},
        {"Escape", Qt::Key_Escape, 0, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        KeyTipForm f;
        f.TapAlt();
        f.Type(c.Key);
        EXPECT_FALSE(f.Pager->TabShortCutHintShowing());
        EXPECT_EQ(f.TabTipsShowing(), 0);
        EXPECT_EQ(f.Pager->ActivePageIndex(), c.ActivePage);
        const QWidget* focus = c.Focus < 0 ? static_cast<QWidget*>(f.Before)
            : c.Focus == 0                 ? static_cast<QWidget*>(f.Pager)
                                           : f.Buttons[size_t(2 * c.ActivePage)];
        EXPECT_EQ(QApplication::focusWidget(), focus);
    }
}

TEST(VodToolBarPagerKeyTips, MovingOrClickingTheFormOrLeavingThePagerHidesTheTips)
{
    struct Case {
        const char* Name;
        std::function<void(KeyTipForm&)> Act;
    };
    const Case cases[] = {
        {"move",
            [](KeyTipForm& f) {
                f.Form->SetBounds(40, 30, 600, 300);
                QTest::qWait(20);
            }},
        {"click", [](KeyTipForm& f) { QTest::mouseClick(f.Form, Qt::LeftButton, {}, QPoint(300, 290)); }},
        {"focus elsewhere", [](KeyTipForm& f) { f.After->SetFocus(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        KeyTipForm f;
        f.TapAlt();
        ASSERT_TRUE(f.Pager->TabShortCutHintShowing());
        c.Act(f);
        EXPECT_FALSE(f.Pager->TabShortCutHintShowing());
        EXPECT_EQ(f.TabTipsShowing(), 0);
        EXPECT_FALSE(TipShows(f.QATButton));
    }
}

// The form's size, place and window state changing hide every key tip, the groups' ones
// shown after a tab's tip too, also for a pager in a panel of the form.
TEST(VodToolBarPagerKeyTips, TheFormChangingHidesTheGroupsTipsToo)
{
    struct Case {
        const char* Name;
        std::function<void(TForm*)> Act;
    };
    const Case cases[] = {
        {"move", [](TForm* form) { form->SetBounds(40, 30, 600, 300); }},
        {"size", [](TForm* form) { form->SetBounds(0, 0, 640, 320); }},
        {"minimize", [](TForm* form) { form->setWindowState(Qt::WindowMinimized); }},
        {"maximize", [](TForm* form) { form->setWindowState(Qt::WindowMaximized); }},
    };
    for (bool inPanel : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.Name) + (inPanel ? ", in a panel" : ", on the form"));
            KeyTipForm f(inPanel);
            ASSERT_TRUE(f.Pager->FormHooked());
            f.TapAlt();
            f.Type(Qt::Key_H);
            ASSERT_TRUE(f.Pages[0]->ToolBarShortCutShowing());
            ASSERT_TRUE(TipShows(f.Buttons[0]));
            ASSERT_FALSE(f.Pager->TabShortCutHintShowing());
            c.Act(f.Form);
            // The window system reports the change from its event loop.
            EXPECT_TRUE(PumpUntil([&] { return !f.Pages[0]->ToolBarShortCutShowing(); }, 2000));
            EXPECT_FALSE(TipShows(f.Buttons[0]));
            EXPECT_FALSE(TipShows(f.Buttons[1]));
        }
    }
    // A tab's tips on a pager in a panel hide with a move as well.
    KeyTipForm f(true);
    f.TapAlt();
    ASSERT_TRUE(f.Pager->TabShortCutHintShowing());
    f.Form->SetBounds(40, 30, 600, 300);
    EXPECT_TRUE(PumpUntil([&] { return !f.Pager->TabShortCutHintShowing(); }, 2000));
    EXPECT_EQ(f.TabTipsShowing(), 0);
}

TEST(VodToolBarPagerKeyTips, AutoRepeatPairsOfAHeldAltAreNoSecondAlt)
{
    // X11 repeats a held key as release and press pairs of one timestamp; Qt does not mark
    // them all.
    KeyTipForm f;
    f.Send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, 1000);
    f.Tick(6);
    f.Send(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier, 1300);
    f.Send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, 1300);
    f.Tick(8);
    ASSERT_TRUE(f.Pager->TabShortCutHintShowing());
    f.Send(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier, 1800);
    f.Send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, 1800);
    EXPECT_TRUE(f.Pager->TabShortCutHintShowing());
    EXPECT_TRUE(f.Pager->AltOrF10Held());
    f.Send(QEvent::KeyRelease, Qt::Key_Alt, Qt::AltModifier, 1850);
    EXPECT_FALSE(f.Pager->AltOrF10Held());
    // A press of its own is a second ALT.
    f.Send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier, 2400);
    EXPECT_FALSE(f.Pager->TabShortCutHintShowing());
}

// A child of the pager that hears of the ribbon.
class TRibbonChild : public TCustomControl, public IVodRibbonChild {
public:
    using TCustomControl::TCustomControl;
    void RibbonStyleChanged(bool, int) override { }
    void RibbonFormChanged() override { }
    void RibbonTabPressed() override { ++Presses; }
    int Presses = 0;
};

TEST(VodToolBarPagerKeyTips, AKeyThatLeadsToATipTellsTheRibbonChildren)
{
    KeyTipForm f;
    auto* child = new TRibbonChild(f.Form);
    child->SetParent(f.Pager);
    f.Pages[2]->SetShortCutHint(QStringLiteral("YW"));
    f.TapAlt();
    f.Type(Qt::Key_Y);
    EXPECT_EQ(child->Presses, 1);
    f.Type(Qt::Key_Z);
    EXPECT_EQ(child->Presses, 1);
}

TEST(VodToolBarPagerKeyTips, FreeingThePagerInKeyTipModeLeavesNoWatchBehind)
{
    KeyTipForm f;
    f.TapAlt();
    ASSERT_TRUE(f.Pager->TabShortCutHintShowing());
    Free(f.Pager);
    f.Before->SetFocus();
    f.Send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    f.Send(QEvent::KeyRelease, Qt::Key_Alt, Qt::NoModifier);
    f.Type(Qt::Key_N);
    EXPECT_TRUE(f.Before->Focused());
}

TEST(VodToolBarPagerKeyTips, AnAltReleasedInAnotherWindowIsNotHeldForever)
{
    KeyTipForm f;
    auto* other = new TForm(nullptr);
    other->SetBounds(700, 0, 100, 100);
    other->Show();
    f.Send(QEvent::KeyPress, Qt::Key_Alt, Qt::AltModifier);
    QApplication::setActiveWindow(other);
    ASSERT_TRUE(QTest::qWaitForWindowActive(other));
    // The release went to the other window: no tips over an inactive form.
    EXPECT_FALSE(f.Pager->AltOrF10Held());
    f.Tick(20);
    EXPECT_FALSE(f.Pager->TabShortCutHintShowing());
    QApplication::setActiveWindow(f.Form);
    ASSERT_TRUE(QTest::qWaitForWindowActive(f.Form));
    f.Before->SetFocus();
    f.TapAlt();
    EXPECT_TRUE(f.Pager->TabShortCutHintShowing());
    Free(other);
}

// A program's hint-help component: it names the control that help is asked for in its
// published "Control".
class THelpHintStandIn : public TComponent {
    WL_CLASS(THelpHintStandIn, TComponent)
public:
    using TComponent::TComponent;
    TControl* Control() const { return FControl; }
    void SetControl(TControl* value) { FControl = value; }

private:
    TControl* FControl = nullptr;
};

// A class without the "Control" property.
class TNoControlStandIn : public TComponent {
    WL_CLASS(TNoControlStandIn, TComponent)
public:
    using TComponent::TComponent;
};

// The hint-help class is process-wide: each case sets its own and clears it after.
struct HintHelpClassGuard {
    explicit HintHelpClassGuard(const QString& name) { TVodToolBarPager::SetHintHelpClassName(name); }
    ~HintHelpClassGuard()
    {
        TVodToolBarPager::SetHintHelpClassName(QString());
        Application->SetMainForm(nullptr);
    }
};

TEST(VodToolBarPagerKeyTips, F1HandsTheControlThatTheHelpComponentNamesToOnHintHelpF1)
{
    RegisterClass<THelpHintStandIn, TComponent>().Object("Control", "TControl",
        [](const THelpHintStandIn* c) { return c->Control(); },
        [](THelpHintStandIn* c, TControl* v) { c->SetControl(v); });
    RegisterClass<TNoControlStandIn, TComponent>();
    enum Named { None, BoxBefore, BoxAfter, Pager };
    struct Case {
        const char* Name;
        const char* ClassName; // the program's hint-help class ("" unset)
        bool OnMainForm;       // the components are on another form, the main form (the
                               // active form has one too, naming the box after the pager)
        Named First;           // what the first component of the class names
        Named Second;          // and a second one
        Named Expected;        // the control handed to OnHintHelpF1 (None: no call)
    };
    const Case cases[] = {
        {"unset class", "", false, BoxAfter, None, None},
        {"the active form's component", "THelpHintStandIn", false, BoxAfter, None, BoxAfter},
        {"the first of two", "THelpHintStandIn", false, BoxBefore, BoxAfter, BoxBefore},
        {"the main form before the active one", "THelpHintStandIn", true, Pager, None, Pager},
        {"a component naming no control", "THelpHintStandIn", false, None, BoxAfter, None},
        {"a class without Control", "TNoControlStandIn", false, BoxAfter, None, None},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        KeyTipForm f;
        HintHelpClassGuard guard(QString::fromLatin1(c.ClassName));
        const auto control = [&](Named name) -> TControl* {
            TControl* const controls[] = {nullptr, f.Before, f.After, f.Pager};
            return controls[name];
        };
        TForm* mainForm = nullptr;
        if (c.OnMainForm) {
            mainForm = new TForm(nullptr);
            Application->SetMainForm(mainForm);
            (new THelpHintStandIn(f.Form))->SetControl(f.After);
        }
        TComponent* owner = c.OnMainForm ? static_cast<TComponent*>(mainForm) : f.Form;
        for (Named named : {c.First, c.Second}) {
            if (QLatin1String(c.ClassName) == QLatin1String("TNoControlStandIn")) {
                new TNoControlStandIn(owner);
                continue;
            }
            auto* component = new THelpHintStandIn(owner);
            component->SetControl(control(named));
        }
        std::vector<std::pair<TObject*, TControl*>> calls;
        f.Pager->OnHintHelpF1 = [&](TObject* sender, TControl* named) { calls.emplace_back(sender, named); };

        f.TapAlt();
        ASSERT_TRUE(f.Pager->TabShortCutHintShowing());
        f.Type(Qt::Key_F1);
        if (c.Expected == None)
            EXPECT_TRUE(calls.empty());
        else
            EXPECT_EQ(calls, (std::vector<std::pair<TObject*, TControl*>> {{f.Pager, control(c.Expected)}}));
        Application->SetMainForm(nullptr);
        if (mainForm)
            Free(mainForm);
    }
}

} // namespace
