// Actions and their links to controls: property changes pass only while the control agrees
// with the action, the defaults taken when an action is assigned, Execute's checking rules,
// clicks with real mouse input that run the handler once, and freeing in any order.
#include "platform/gui/ActnList.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"

#include <QTest>
#include <gtest/gtest.h>

#include <memory>

namespace {

// A form with one control, and an action in a list. The form owns the other three, so the
// destructor's Free(Form) takes whatever a test has not freed itself. Members are plain pointers:
// after a test frees one, it must not use that member again.
struct Fixture {
    Fixture()
    {
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 200, 100);
        Control = new TCustomControl(Form);
        // The name matters: a caption equal to it does not count as the control's own.
        Control->SetName("Control1");
        Control->SetParent(Form);
        Control->SetBounds(10, 10, 80, 30);
        List = new TActionList(Form);
        Action = new TAction(Form);
        Action->SetName("Action1");
        Action->SetActionList(List);
    }
    ~Fixture() { Free(Form); }
    // Needed before ClickControl(), as mouse input has to reach a visible window.
    void Show()
    {
        Form->Show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form));
    }
    // The point is relative to the control and lies well inside its 80 by 30 pixels.
    void ClickControl() { QTest::mouseClick(Control, Qt::LeftButton, {}, QPoint(20, 15)); }
    TForm* Form;
    TCustomControl* Control;
    TActionList* List;
    TAction* Action;
};

} // namespace

TEST(Actions, ChangesReachTheControlOnlyWhileItAgreesWithTheAction)
{
    Fixture f;
    f.Action->SetCaption("Scan");
    f.Action->SetHint("Scan the bus");
    f.Action->SetHelpContext(7);
    // Assigning the action copies its values at once. Later changes arrive one property at a time.
    f.Control->SetAction(f.Action);
    EXPECT_EQ(f.Control->Action(), f.Action);
    EXPECT_EQ(f.Control->Caption(), "Scan");
    EXPECT_EQ(f.Control->Hint(), "Scan the bus");
    EXPECT_EQ(f.Control->HelpContext(), 7);

    f.Action->SetCaption("Rescan");
    f.Action->SetEnabled(false);
    f.Action->SetVisible(false);
    f.Action->SetHint("Again");
    f.Action->SetHelpKeyword("scan");
    EXPECT_EQ(f.Control->Caption(), "Rescan");
    EXPECT_FALSE(f.Control->Enabled());
    EXPECT_FALSE(f.Control->Visible());
    EXPECT_EQ(f.Control->Hint(), "Again");
    EXPECT_EQ(f.Control->HelpKeyword(), "scan");

    // Values the control changed on its own stay.
    f.Control->SetCaption("Mine");
    // The action is still disabled, so from here the two disagree on Enabled.
    f.Control->SetEnabled(true);
    f.Control->SetHelpContext(9);
    f.Action->SetCaption("Third");
    // The control's help context is 9 and the action's 7. That difference alone holds back the
    // help type too, so it stays htContext.
    f.Action->SetHelpType(htKeyword);
    EXPECT_EQ(f.Control->Caption(), "Mine");
    EXPECT_EQ(f.Control->HelpType(), htContext);
    // Once the two agree again, the control follows again.
    f.Action->SetEnabled(true);
    // This change brings the action to the value the control already has. They agree again, so the
    // next change gets through.
    EXPECT_TRUE(f.Control->Enabled());
    f.Action->SetEnabled(false);
    EXPECT_FALSE(f.Control->Enabled());
}

TEST(Actions, ALoadingActionKeepsWhatTheControlHasSet)
{
    struct DefaultsCase {
        const char* name;
        // setUp gives the control a value before the action is assigned, and kept tells whether
        // that value is still there afterwards.
        std::function<void(TControl*)> setUp;
        std::function<bool(TControl*)> kept;
    };
    // Function objects cannot be compared, so the click case asks whether OnClick is the handler
    // the action installs.
    const DefaultsCase cases[] = {
        {"own caption", [](TControl* c) { c->SetCaption("Mine"); }, [](TControl* c) { return c->Caption() == "Mine"; }},
        {"caption equal to the name", [](TControl* c) { c->SetCaption("Control1"); },
         [](TControl* c) { return c->Caption() == "Control1"; }},
        {"disabled", [](TControl* c) { c->SetEnabled(false); }, [](TControl* c) { return !c->Enabled(); }},
        {"hidden", [](TControl* c) { c->SetVisible(false); }, [](TControl* c) { return !c->Visible(); }},
        {"own hint", [](TControl* c) { c->SetHint("Mine"); }, [](TControl* c) { return c->Hint() == "Mine"; }},
        {"own click", [](TControl* c) { c->OnClick = [](TObject*) {}; },
         [](TControl* c) { return !IsActionClickHandler(c->OnClick, c->Action()); }},
        {"own help context", [](TControl* c) { c->SetHelpContext(3); }, [](TControl* c) { return c->HelpContext() == 3; }},
        {"own help keyword", [](TControl* c) { c->SetHelpKeyword("k"); },
         [](TControl* c) { return c->HelpKeyword() == "k"; }},
        {"own help type", [](TControl* c) { c->SetHelpType(htKeyword); },
         [](TControl* c) { return c->HelpType() == htKeyword; }},
    };
    for (const DefaultsCase& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool loading : {true, false}) {
            Fixture f;
            // Every value here differs from what the cases set on the control, so an overwritten
            // value cannot pass as a kept one.
            f.Action->SetCaption("Action caption");
            f.Action->SetEnabled(true);
            f.Action->SetHint("Action hint");
            f.Action->SetHelpContext(5);
            f.Action->SetHelpKeyword("action");
            f.Action->SetHelpType(htContext);
            f.Action->SetOnExecute([](TObject*) {});
            c.setUp(f.Control);
            // Must come before SetAction, which decides at that moment what the control takes
            // over.
            if (loading)
                f.Action->BeginLoading();
            f.Control->SetAction(f.Action);
            // A loaded form's action keeps the control's own value; an action assigned later
            // overrides it. The caption equal to the name is not the control's own.
            const bool expectKept = loading && QString(c.name) != "caption equal to the name";
            EXPECT_EQ(c.kept(f.Control), expectKept) << (loading ? "loading" : "assigned");
        }
    }
}

TEST(Actions, ExecuteChecksAndUnchecksTheGroup)
{
    // Declared before the actions and so destroyed after them. A list frees the actions it still
    // holds, which must not happen to objects on the stack.
    TActionList list(nullptr);
    TAction a(nullptr), b(nullptr), plain(nullptr);
    for (TAction* action : {&a, &b, &plain})
        action->SetActionList(&list);
    int runs = 0;
    bool checkedWhenRun = false;
    a.SetOnExecute([&](TObject*) {
        ++runs;
        // Read inside the handler to show that AutoCheck changes the state before the handler
        // runs.
        checkedWhenRun = a.Checked();
    });

    a.SetEnabled(false);
    a.SetAutoCheck(true);
    // A disabled action refuses as a whole: no check, no handler, and false as the result.
    EXPECT_FALSE(a.Execute());
    EXPECT_FALSE(a.Checked());
    EXPECT_EQ(runs, 0);

    a.SetEnabled(true);
    EXPECT_TRUE(a.Execute());
    EXPECT_TRUE(a.Checked());
    EXPECT_TRUE(checkedWhenRun);
    EXPECT_TRUE(a.Execute());
    EXPECT_FALSE(a.Checked()); // without a group AutoCheck toggles
    EXPECT_EQ(runs, 2);

    // In a group AutoCheck only checks, and a checked action unchecks the group's others.
    a.SetGroupIndex(1);
    b.SetGroupIndex(1);
    b.SetAutoCheck(true);
    // Run twice on purpose: the first call checks the action, and the second must leave it checked
    // where an ungrouped one would toggle back.
    a.Execute();
    EXPECT_TRUE(a.Checked());
    a.Execute();
    EXPECT_TRUE(a.Checked());
    EXPECT_FALSE(b.Execute()); // no handler
    EXPECT_TRUE(b.Checked());
    EXPECT_FALSE(a.Checked());
    plain.SetChecked(true);
    EXPECT_TRUE(b.Checked()); // group 0 touches no one
}

TEST(Actions, AClickRunsTheHandlerOnce)
{
    Fixture f;
    f.Show();
    int runs = 0;
    TComponent* component = nullptr;
    f.Action->SetAutoCheck(true);
    f.Action->SetOnExecute([&](TObject*) {
        ++runs;
        // The component is known only while the click is being handled, so it is stored here and
        // expected to be null afterwards.
        component = f.Action->ActionComponent();
    });
    f.Control->SetAction(f.Action);
    f.ClickControl();
    EXPECT_EQ(runs, 1);
    EXPECT_TRUE(f.Action->Checked());
    EXPECT_EQ(component, f.Control);
    EXPECT_EQ(f.Action->ActionComponent(), nullptr);

    // A new handler of the action reaches the control's OnClick, and still runs once.
    int newRuns = 0;
    f.Action->SetOnExecute([&](TObject*) { ++newRuns; });
    f.ClickControl();
    EXPECT_EQ(newRuns, 1);
    EXPECT_EQ(runs, 1);
    // The second click toggled AutoCheck back, so the action itself ran and not just its new
    // handler.
    EXPECT_FALSE(f.Action->Checked());

    // The control's own OnClick runs instead of the action.
    int own = 0;
    // Replacing OnClick takes the action out of the click altogether: its handler does not run and
    // Checked stays as it was.
    f.Control->OnClick = [&](TObject*) { ++own; };
    f.ClickControl();
    EXPECT_EQ(own, 1);
    EXPECT_EQ(newRuns, 1);
    EXPECT_FALSE(f.Action->Checked());
    // A new action handler must not displace the control's own: own rises to 2 while runs stays at
    // 1.
    f.Action->SetOnExecute([&](TObject*) { ++runs; });
    f.ClickControl();
    EXPECT_EQ(own, 2);
    EXPECT_EQ(runs, 1);

    // A disabled action leaves a click without effect.
    f.Control->OnClick = nullptr;
    // With OnClick empty, removing and assigning the action again puts the action's handler back
    // on the control.
    f.Control->SetAction(nullptr);
    f.Control->SetAction(f.Action);
    f.Action->SetEnabled(false);
    // Disabling the action disabled the control too. It is enabled again so that the click arrives
    // and the action is what refuses it.
    f.Control->SetEnabled(true);
    f.ClickControl();
    EXPECT_EQ(runs, 1);
}

TEST(Actions, FreeingInAnyOrderClearsEveryReference)
{
    {
        Fixture f;
        f.Control->SetAction(f.Action);
        // The control must lose both the action and its link, and the list its entry, before the
        // fixture frees them.
        Free(f.Action);
        EXPECT_EQ(f.Control->Action(), nullptr);
        EXPECT_EQ(f.Control->ActionLink(), nullptr);
        EXPECT_EQ(f.List->ActionCount(), 0);
    }
    {
        // The list frees its actions.
        Fixture f;
        f.Control->SetAction(f.Action);
        Free(f.List);
        EXPECT_EQ(f.Control->Action(), nullptr);
        // Looked up by name because f.Action went with the list and may no longer be touched.
        EXPECT_EQ(f.Form->FindComponent("Action1"), nullptr);
    }
    {
        Fixture f;
        f.Control->SetAction(f.Action);
        Free(f.Control);
        EXPECT_TRUE(f.Action->Clients().empty());
        // A client left behind would make this change reach the freed control.
        f.Action->SetCaption("still fine");
    }
    {
        Fixture f;
        auto* images = new TImageList(f.Form);
        f.List->SetImages(images);
        // The list only refers to the images, which the form owns, so it has to forget them when
        // they go.
        Free(images);
        EXPECT_EQ(f.List->Images(), nullptr);
    }
}
