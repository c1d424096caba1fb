// Forms: the class library's event order and hook chains, placement, window state, the
// screen cursor and the message-box service on screen.
#include "platform/core/Application.h"
#include "platform/gui/Dialogs.h"
#include "platform/core/Properties.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Menus.h"
#include "support/PumpUntil.h"

#include <QApplication>
#include <QGuiApplication>
#include <QWindow>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

namespace {

// A component that hooks its owner form's OnShow the way the system's components do.
class ShowHook : public TComponent {
public:
    // The form is passed on as the owner, so the hook is listed in form->Components() and needs no
    // variable of its own to be found again.
    ShowHook(TCustomForm* form, std::vector<QString>& log, QString name) : TComponent(form), FForm(form), FLog(log), FTag(std::move(name))
    {
        // The old handler is copied out before OnShow is overwritten; the other way round, FSaved
        // would hold this very lambda and a show would recurse without end.
        FSaved = form->OnShow;
        form->OnShow = [this](TObject* sender) {
            FLog.push_back(FTag);
            if (FSaved)
                FSaved(sender);
        };
    }
    // Puts back the handler found at construction whatever OnShow holds by now, so hooks have to
    // be destroyed in the reverse order of their creation.
    ~ShowHook() override { FForm->OnShow = FSaved; }

private:
    // Not owned, but written to by the destructor: the form has to outlive the hook.
    TCustomForm* FForm;
    std::vector<QString>& FLog;
    QString FTag;
    // Empty when the form had no handler before, hence the test before the call.
    TNotifyEvent FSaved;
};

TEST(Forms, HookChainsCallBackwardsAndRestoreOnDestroy)
{
    std::vector<QString> log;
    auto* form = new TForm(nullptr);
    form->OnShow = [&](TObject*) { log.push_back("form"); };
    auto* first = new ShowHook(form, log, "first");
    new ShowHook(form, log, "second");
    form->Show();
    // The form's OnShow is now the second hook's lambda; it logs its tag and calls its FSaved, the
    // first hook's lambda, which logs and calls the form's own handler last.
    EXPECT_EQ(log, (std::vector<QString>{"second", "first", "form"}));

    // Freeing the inner hook while the outer one lives is not the pattern; free the outer
    // one (created last) and the chain falls back to the first hook.
    delete form->Components(1);
    // The form is still visible from the first Show, so it is hidden to make the next Show a real
    // change of state.
    log.clear();
    form->Hide();
    form->Show();
    EXPECT_EQ(log, (std::vector<QString>{"first", "form"}));
    // The first hook saved the form's own handler, so its destructor leaves exactly that one in
    // OnShow.
    delete first;
    log.clear();
    form->Hide();
    form->Show();
    EXPECT_EQ(log, (std::vector<QString>{"form"}));
    Free(form);
}

TEST(Forms, OnShowRunsBeforeTheWindowAppearsSoItCanPlaceIt)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(0, 0, 200, 100);
    // Starts as true so that the check below also fails if OnShow is never called.
    bool visibleDuringShow = true;
    form->OnShow = [&](TObject*) {
        visibleDuringShow = form->isVisible();
        form->SetBounds(30, 40, 300, 150);
    };
    form->Show();
    EXPECT_FALSE(visibleDuringShow);
    EXPECT_TRUE(form->isVisible());
    // The handler's rectangle has to win over the one set before Show, which shows that nothing
    // reapplies the earlier bounds afterwards.
    EXPECT_EQ(form->BoundsRect(), QRect(30, 40, 300, 150));
    Free(form);
}

TEST(Forms, CloseQueryCanRefuseAndOnCloseChoosesTheAction)
{
    auto* form = new TForm(nullptr);
    form->Show();
    // Captured by reference: flipping it later changes the handler's answer without installing a
    // new one.
    bool allow = false;
    std::vector<QString> log;
    form->OnCloseQuery = [&](TObject*, bool& canClose) {
        log.push_back("query");
        canClose = allow;
    };
    form->OnClose = [&](TObject*, TCloseAction& action) {
        // Only logs the action it is handed and leaves it alone, so the log tells the default,
        // caHide.
        log.push_back(action == caHide ? "close:hide" : "close:other");
    };
    form->Close();
    EXPECT_TRUE(form->isVisible());
    // A refused query ends the close at once: OnClose is not reached and the form stays visible.
    EXPECT_EQ(log, (std::vector<QString>{"query"}));

    allow = true;
    form->Close();
    EXPECT_FALSE(form->isVisible());
    // The log is not cleared between the two closes, so the first "query" is the refused one and
    // the other two entries belong to the second Close.
    EXPECT_EQ(log, (std::vector<QString>{"query", "query", "close:hide"}));
    Free(form);
}

TEST(Forms, AlphaBlendDimsTheWindowOnlyWhileOn)
{
    TForm form(nullptr);
    EXPECT_FALSE(form.AlphaBlend());
    EXPECT_EQ(form.AlphaBlendValue(), 255);
    // The value is stored while blending is off and has no effect on the opacity until
    // SetAlphaBlend(true).
    form.SetAlphaBlendValue(230);
    EXPECT_DOUBLE_EQ(form.windowOpacity(), 1.0);
    form.SetAlphaBlend(true);
    // 230 / 255 is about 0.902. The tolerance of 0.01 covers two steps of 1 / 255, so rounding of
    // the stored opacity does not fail the test.
    EXPECT_NEAR(form.windowOpacity(), 230 / 255.0, 0.01);
    // Values above 255 are clamped, not wrapped: 400 becomes 255.
    form.SetAlphaBlendValue(400);
    EXPECT_EQ(form.AlphaBlendValue(), 255);
    form.SetAlphaBlend(false);
    EXPECT_DOUBLE_EQ(form.windowOpacity(), 1.0);

    // What an owned component reaches through the owner-control hook.
    IFormOwnerControl& owner = form;
    // Blending is off and the value is 255 at this point, so the one call has to change both.
    owner.SetFormAlphaBlend(true, 230);
    EXPECT_TRUE(form.AlphaBlend());
    EXPECT_EQ(form.AlphaBlendValue(), 230);
    owner.SetFormEnabled(false);
    EXPECT_FALSE(form.Enabled());
}

TEST(Forms, OnDestroyRunsOnceWhileTheFormIsWhole)
{
    int destroyed = 0;
    QString nameSeen;
    auto* form = new TForm(nullptr);
    form->SetName("Form1");
    form->OnDestroy = [&](TObject* sender) {
        ++destroyed;
        // The cast finds a TForm only while that part of the object still exists. Raised from a
        // base class destructor, the event would get a null pointer here.
        nameSeen = dynamic_cast<TForm*>(sender)->Name();
    };
    Free(form);
    EXPECT_EQ(destroyed, 1);
    EXPECT_EQ(nameSeen, "Form1");
}

TEST(Forms, OwnedControlsAreFreedWithTheForm)
{
    auto* form = new TForm(nullptr);
    auto* child = new TWinControl(form);
    child->SetParent(form);
    child->SetName("Panel1");
    bool childGone = false;
    // QObject emits destroyed from its own destructor, so the flag reports the real end of the
    // child and not just its removal from the form.
    QObject::connect(child, &QObject::destroyed, [&] { childGone = true; });
    // findChild matches the Qt object name, so this also checks that SetName passes the name on to
    // Qt.
    EXPECT_EQ(form->findChild<QWidget*>("Panel1"), child);
    Free(form);
    EXPECT_TRUE(childGone);
}

// A child that reaches back to its form while it goes (as toolbars and the pager do) still
// finds a form, whether the form owns it or not.
TEST(Forms, ChildControlsGoWhileTheFormIsStillAForm)
{
    class FormWatcher : public TWinControl {
    public:
        FormWatcher(TComponent* owner, std::vector<bool>& seen) : TWinControl(owner), FSeen(seen) { }
        // The parent's type is examined during destruction. If the children were left to the
        // QWidget destructor of the form, the cast would give nullptr and log false.
        ~FormWatcher() override { FSeen.push_back(dynamic_cast<TCustomForm*>(Parent()) != nullptr); }

    private:
        std::vector<bool>& FSeen;
    };
    std::vector<bool> seen;
    auto* form = new TForm(nullptr);
    (new FormWatcher(form, seen))->SetParent(form);
    (new FormWatcher(nullptr, seen))->SetParent(form);
    Free(form);
    // One entry for the watcher the form owns and one for the watcher that only has it as parent;
    // a missing entry would mean a child that was not freed.
    EXPECT_EQ(seen, (std::vector<bool> {true, true}));
}

TEST(Forms, ScreenCenterPlacesTheFormOnFirstShow)
{
    // A fixed screen size makes the centre predictable: (1000 - 400) / 2 = 300 across and (800 -
    // 200) / 2 = 300 down.
    Screen->SetScreenSizeForTest(1000, 800);
    auto* form = new TForm(nullptr);
    form->SetPosition(poScreenCenter);
    form->SetBounds(0, 0, 400, 200);
    form->Show();
    EXPECT_EQ(form->Left(), 300);
    EXPECT_EQ(form->Top(), 300);
    Free(form);
    // Screen is shared by the tests, so the size set above must not stay behind for later ones.
    Screen->ClearScreenSizeForTest();
}

TEST(Forms, WindowStateAndNormalBounds)
{
    auto* form = new TForm(nullptr);
    form->SetBounds(10, 20, 300, 200);
    form->Show();
    form->SetWindowState(wsMaximized);
    EXPECT_EQ(form->WindowState(), wsMaximized);
    form->SetWindowState(wsNormal);
    EXPECT_EQ(form->WindowState(), wsNormal);
    // The size from before maximizing has to survive the round trip through wsMaximized.
    EXPECT_EQ(form->NormalBounds().size(), QSize(300, 200));
    Free(form);
}

// ---- Window kinds: frameless, stay-on-top tool windows, title bar buttons ----

namespace {

    enum class TOwnerKind { None, Form, ComponentOfForm };

    // A form owned as the case says, with the owning form (nullptr for none).
    struct OwnedForm {
        explicit OwnedForm(TOwnerKind kind)
        {
            // Both owned kinds need an owning form; ComponentOfForm only puts one more component
            // in between.
            if (kind != TOwnerKind::None)
                Owner = new TForm(nullptr);
            TComponent* owner = Owner;
            // The new form's direct owner is then no form, so the owning form can only be found by
            // going further up the owner chain.
            if (kind == TOwnerKind::ComponentOfForm)
                owner = new TComponent(Owner);
            Form = new TForm(owner);
        }
        // Frees just one of the two. Owner takes Form with it through the chain of ownership, so
        // freeing Form as well would destroy it twice.
        ~OwnedForm()
        {
            if (Owner)
                Free(Owner);
            else
                Free(Form);
        }
        TForm* Owner = nullptr;
        TForm* Form = nullptr;
    };

} // namespace

TEST(FormWindows, BorderStyleFormStyleAndOwnerChooseTheWindowFlags)
{
    struct Case {
        TBorderStyle Border;
        TFormStyle Style;
        TOwnerKind Owner;
        Qt::WindowType Type;
        bool Frameless;
        bool StaysOnTop;
    };
    // The rows show that fsStayOnTop depends on the owner: without one the window gets the
    // stay-on-top hint, with an owning form, direct or through a component, it becomes a Qt::Tool
    // without that hint. bsNone adds the frameless hint in either case.
    const Case cases[] = {
        {bsSizeable, fsNormal, TOwnerKind::None, Qt::Window, false, false},
        {bsSizeable, fsNormal, TOwnerKind::Form, Qt::Window, false, false},
        {bsNone, fsNormal, TOwnerKind::None, Qt::Window, true, false},
        {bsSingle, fsStayOnTop, TOwnerKind::None, Qt::Window, false, true},
        {bsNone, fsStayOnTop, TOwnerKind::None, Qt::Window, true, true},
        {bsSizeable, fsStayOnTop, TOwnerKind::Form, Qt::Tool, false, false},
        {bsNone, fsStayOnTop, TOwnerKind::Form, Qt::Tool, true, false},
        {bsNone, fsStayOnTop, TOwnerKind::ComponentOfForm, Qt::Tool, true, false},
        {bsSizeable, fsMDIChild, TOwnerKind::Form, Qt::Window, false, false},
        {bsSizeable, fsMDIForm, TOwnerKind::None, Qt::Window, false, false},
    };
    for (const Case& test : cases) {
        // Qt hides a widget when its window flags are changed, so each case also runs on a visible
        // form to check that it is shown again.
        for (const bool shown : {false, true}) {
            // A new form for each run, so no flag is carried over from the case before.
            OwnedForm owned(test.Owner);
            TForm* form = owned.Form;
            if (shown)
                form->Show();
            form->SetBorderStyle(test.Border);
            form->SetFormStyle(test.Style);
            const std::string label = std::to_string(int(test.Border)) + "/" + std::to_string(int(test.Style)) + "/"
                + std::to_string(int(test.Owner)) + (shown ? " shown" : " hidden");
            EXPECT_EQ(form->FormStyle(), test.Style) << label;
            EXPECT_EQ(form->windowType(), test.Type) << label;
            EXPECT_EQ(form->windowFlags().testFlag(Qt::FramelessWindowHint), test.Frameless) << label;
            EXPECT_EQ(form->windowFlags().testFlag(Qt::WindowStaysOnTopHint), test.StaysOnTop) << label;
            EXPECT_EQ(form->isVisible(), shown) << label;
        }
    }
}

TEST(FormWindows, BorderIconsChooseTheTitleBarButtons)
{
    const TBorderIcons system = BorderIconBit(biSystemMenu);
    // Wanted bits must all be set and Absent bits all clear; a flag in neither set is not checked.
    struct Case {
        TBorderIcons Icons;
        Qt::WindowFlags Wanted;
        Qt::WindowFlags Absent;
    };
    // The last row asks for minimize and maximize without biSystemMenu and expects no buttons at
    // all: the system menu icon is the condition for the others.
    const Case cases[] = {
        {DefaultBorderIcons, {}, Qt::CustomizeWindowHint},
        {0, Qt::CustomizeWindowHint | Qt::WindowTitleHint,
            Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint},
        {system, Qt::CustomizeWindowHint | Qt::WindowCloseButtonHint | Qt::WindowSystemMenuHint,
            Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint},
        {system | BorderIconBit(biMinimize), Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint,
            Qt::WindowMaximizeButtonHint | Qt::WindowContextHelpButtonHint},
        {system | BorderIconBit(biHelp), Qt::WindowCloseButtonHint | Qt::WindowContextHelpButtonHint,
            Qt::WindowMinimizeButtonHint},
        {BorderIconBit(biMinimize) | BorderIconBit(biMaximize), Qt::CustomizeWindowHint,
            Qt::WindowCloseButtonHint | Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint},
    };
    // One form goes through all the cases, so each SetBorderIcons must also clear the flags left
    // by the previous set.
    auto* form = new TForm(nullptr);
    EXPECT_EQ(form->BorderIcons(), DefaultBorderIcons);
    EXPECT_EQ(form->windowType(), Qt::Window);
    EXPECT_FALSE(form->windowFlags().testFlag(Qt::CustomizeWindowHint)) << "the defaults leave the buttons alone";
    for (const Case& test : cases) {
        form->SetBorderIcons(test.Icons);
        EXPECT_EQ(form->BorderIcons(), test.Icons);
        EXPECT_EQ(form->windowFlags() & test.Wanted, test.Wanted) << test.Icons;
        EXPECT_EQ(form->windowFlags() & test.Absent, Qt::WindowFlags()) << test.Icons;
    }
    form->SetBorderStyle(bsNone);
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_EQ(form->windowType(), Qt::Window);
    Free(form);
}

TEST(FormWindows, AStayOnTopFormOwnedByAFormIsItsTransientToolWindow)
{
    for (const bool ownerShown : {true, false}) {
        // The owner is a component of the form, so OwnerForm() has to look past the direct owner.
        OwnedForm owned(TOwnerKind::ComponentOfForm);
        TForm* tool = owned.Form;
        if (ownerShown)
            owned.Owner->Show();
        tool->SetBorderIcons(0);
        tool->SetBorderStyle(bsNone);
        tool->SetCtl3D(false);
        tool->SetFormStyle(fsStayOnTop);
        tool->SetPosition(poDesigned);
        EXPECT_EQ(tool->OwnerForm(), owned.Owner);
        tool->Show();
        // Asserted, not just expected, because the handles are dereferenced below.
        ASSERT_NE(tool->windowHandle(), nullptr);
        ASSERT_NE(owned.Owner->windowHandle(), nullptr) << "the owning form's window is made for it";
        EXPECT_EQ(tool->windowHandle()->transientParent(), owned.Owner->windowHandle()) << ownerShown;
        // Fails only if the owner was never shown and is visible now: making its native window
        // must not put it on screen.
        EXPECT_FALSE(owned.Owner->isVisible() && !ownerShown);

        tool->SetFormStyle(fsNormal);
        EXPECT_EQ(tool->windowType(), Qt::Window);
        // The handle is asked for again after each change instead of being kept, since new window
        // flags can make Qt replace the native window.
        EXPECT_EQ(tool->windowHandle()->transientParent(), nullptr);
        tool->SetFormStyle(fsStayOnTop);
        EXPECT_EQ(tool->windowHandle()->transientParent(), owned.Owner->windowHandle()) << "set again on a change";
        EXPECT_TRUE(tool->isVisible());
    }
}

TEST(FormWindows, AChangeOfStyleKeepsVisibilityAndPlaceWithoutShowOrHideEvents)
{
    OwnedForm owned(TOwnerKind::Form);
    TForm* form = owned.Form;
    int shows = 0;
    int hides = 0;
    form->OnShow = [&](TObject*) { ++shows; };
    form->OnHide = [&](TObject*) { ++hides; };
    form->SetBounds(120, 80, 200, 100);
    form->Show();
    ASSERT_EQ(shows, 1);
    using Step = std::function<void()>;
    // The steps run on the same form and add up: frameless, then a tool window, then without
    // icons, then back to a normal window with a frame.
    const Step steps[] = {[&] { form->SetBorderStyle(bsNone); }, [&] { form->SetFormStyle(fsStayOnTop); },
        [&] { form->SetBorderIcons(0); }, [&] { form->SetFormStyle(fsNormal); },
        [&] { form->SetBorderStyle(bsSizeable); }};
    for (const Step& step : steps) {
        step();
        EXPECT_TRUE(form->isVisible());
        // isVisible() is Qt's state and Visible() the form's own property; a change of flags must
        // not let them drift apart.
        EXPECT_TRUE(form->Visible());
        EXPECT_EQ(form->BoundsRect(), QRect(120, 80, 200, 100));
    }
    EXPECT_EQ(shows, 1);
    EXPECT_EQ(hides, 0);

    // This Hide is the one that counts: hides goes from 0 to 1, and the two style changes that
    // follow must add nothing.
    form->Hide();
    form->SetBorderStyle(bsNone);
    form->SetFormStyle(fsStayOnTop);
    EXPECT_FALSE(form->isVisible()) << "a hidden window stays hidden";
    EXPECT_EQ(hides, 1);
}

TEST(FormWindows, AFramelessWindowLandsWhereItWasPut)
{
    OwnedForm owned(TOwnerKind::Form);
    TForm* tool = owned.Form;
    tool->SetBorderStyle(bsNone);
    tool->SetFormStyle(fsStayOnTop);
    tool->SetBounds(150, 90, 106, 46);
    tool->Show();
    EXPECT_EQ(tool->geometry(), QRect(150, 90, 106, 46));
    // Without a frame the outer and the inner rectangle are the same, so no title bar or border
    // may shift the window.
    EXPECT_EQ(tool->frameGeometry(), QRect(150, 90, 106, 46));
    tool->SetBounds(300, 200, 106, 46);
    EXPECT_EQ(tool->frameGeometry(), QRect(300, 200, 106, 46));
}

TEST(FormWindows, TheNewPropertiesArePublished)
{
    // The classes are registered first because the properties below are reached by name.
    RegisterPlatformGuiClasses();
    RegisterFormsClasses();
    auto* form = new TForm(nullptr);
    SetPropValue(form, "FormStyle", "fsStayOnTop");
    SetPropValue(form, "BorderIcons", "[biSystemMenu,biHelp]");
    SetPropValue(form, "BorderStyle", "bsNone");
    SetPropValue(form, "Ctl3D", false);
    EXPECT_EQ(form->FormStyle(), fsStayOnTop);
    EXPECT_EQ(form->BorderIcons(), BorderIconBit(biSystemMenu) | BorderIconBit(biHelp));
    EXPECT_EQ(form->BorderStyle(), bsNone);
    EXPECT_FALSE(form->Ctl3D());
    // Enumerations are set by name but read back as their number, and the set of icons likewise as
    // its bit mask.
    EXPECT_EQ(GetPropValue(form, "FormStyle").toInt(), int(fsStayOnTop));
    EXPECT_EQ(
        GetPropValue(form, "BorderIcons").toULongLong(), quint64(BorderIconBit(biSystemMenu) | BorderIconBit(biHelp)));
    // Setting the property by name has to work through to the window, not only change the stored
    // value.
    EXPECT_TRUE(form->windowFlags().testFlag(Qt::FramelessWindowHint));
    Free(form);
}

TEST(Screen, CursorIsSetNotStacked)
{
    // Qt keeps override cursors on a stack, so two settings in a row would leave two entries if
    // each were simply pushed.
    Screen->SetCursor(crHourGlass);
    Screen->SetCursor(crHandPoint);
    ASSERT_NE(QGuiApplication::overrideCursor(), nullptr);
    EXPECT_EQ(QGuiApplication::overrideCursor()->shape(), Qt::PointingHandCursor);
    Screen->SetCursor(crDefault);
    // One crDefault undoes everything: no cursor of the earlier settings is left behind.
    EXPECT_EQ(QGuiApplication::overrideCursor(), nullptr);
}

TEST(Screen, ReportsTheDesktop)
{
    EXPECT_GT(Screen->Width(), 0);
    EXPECT_GT(Screen->Height(), 0);
    EXPECT_FALSE(Screen->MonitorRects().empty());
    EXPECT_EQ(Screen->PixelsPerInch(), 96);
}

} // namespace

namespace {

// A window that notes its paints in the log it shares with the posted calls.
class PaintLoggingWindow : public QWidget {
public:
    explicit PaintLoggingWindow(std::vector<QString>& log) : FLog(log) { resize(120, 80); }

protected:
    void paintEvent(QPaintEvent*) override { FLog.push_back(QStringLiteral("paint")); }

private:
    std::vector<QString>& FLog;
};

TEST(PostAfterFirstPaint, RunsOnceAfterTheFirstPaintOrAfterTheFallbackWithoutOne)
{
    std::vector<QString> log;
    {
        PaintLoggingWindow window(log);
        // The fallback is far longer than the one of 10 used below, so the call seen here has to
        // come from the paint.
        PostAfterFirstPaint(&window, [&] { log.push_back(QStringLiteral("after")); }, 60000);
        window.show();
        ASSERT_TRUE(PumpUntil([&] { return std::count(log.begin(), log.end(), QStringLiteral("after")) == 1; }));
        // Asks for another paint, which would log a second "after" if the call were tied to every
        // paint.
        window.update();
        WaitPumpingMessages(50);
        ASSERT_GE(log.size(), 2u);
        EXPECT_EQ(log[0], QStringLiteral("paint")) << "the call waits for the paint";
        EXPECT_EQ(std::count(log.begin(), log.end(), QStringLiteral("after")), 1) << "it runs once";
    }

    log.clear();
    {
        PaintLoggingWindow hidden(log);
        // This window is never shown and so never painted; only the short fallback can make the
        // call.
        PostAfterFirstPaint(&hidden, [&] { log.push_back(QStringLiteral("after")); }, 10);
        ASSERT_TRUE(PumpUntil([&] { return !log.empty(); }));
        EXPECT_EQ(log, std::vector<QString>{QStringLiteral("after")}) << "a window never painted gets the call anyway";
    }

    log.clear();
    {
        auto* gone = new PaintLoggingWindow(log);
        PostAfterFirstPaint(gone, [&] { log.push_back(QStringLiteral("after")); }, 10);
        delete gone;
        // Waits well past the fallback of 10, so a call still pending for the deleted window would
        // have shown up in the log.
        WaitPumpingMessages(50);
        EXPECT_TRUE(log.empty()) << "nothing runs for a window destroyed first";
    }
}

} // namespace

// A form's main menu and window menu are published references, cleared when freed first.
TEST(FormMenu, MenuAndWindowMenuAreClearedWhenFreed)
{
    RegisterPlatformGuiClasses();
    RegisterFormsClasses();
    auto* form = new TForm(nullptr);
    auto* menu = new TMainMenu(form);
    auto* window = new TMenuItem(menu);
    menu->Items()->Add(window);
    EXPECT_EQ(form->Menu(), nullptr);
    EXPECT_EQ(form->ActiveMDIChild(), nullptr);
    // The variant carries the menu as a TObject pointer, the type the property is also read back
    // with below.
    SetPropValue(form, "Menu", QVariant::fromValue<TObject*>(menu));
    form->SetWindowMenu(window);
    EXPECT_EQ(form->Menu(), menu);
    EXPECT_EQ(GetPropValue(form, "WindowMenu").value<TObject*>(), window);

    delete window;
    EXPECT_EQ(form->WindowMenu(), nullptr);
    EXPECT_EQ(form->Menu(), menu);
    // A menu of another owner: the form still learns of its end.
    TComponent other(nullptr);
    auto* foreign = new TMainMenu(&other);
    form->SetMenu(foreign);
    // The form has moved on to the other menu, so the end of its former one must not clear the
    // reference.
    Free(menu);
    EXPECT_EQ(form->Menu(), foreign);
    Free(foreign);
    EXPECT_EQ(form->Menu(), nullptr);
    Free(form);
}
