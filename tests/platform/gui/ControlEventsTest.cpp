// Event translation with real Qt input events on offscreen widgets: the order of mouse
// calls, the double-click rule, enter/leave, key codes, dialog keys and accelerators, focus,
// the CM_ notifications of property changes, timers and the exception guard.
#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/gui/Forms.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

using Log = std::vector<QString>;

// Letters come out in the fixed order S, A, C, D, so Shift with a double click gives "SD". A bit
// with no branch here adds no letter, and no modifiers give an empty string, which keeps entries
// such as "downL 5,6" short.
QString Shift(TShiftState shift)
{
    QString text;
    if (shift & ssShift)
        text += "S";
    if (shift & ssAlt)
        text += "A";
    if (shift & ssCtrl)
        text += "C";
    if (shift & ssDouble)
        text += "D";
    return text;
}

// A windowed control that writes down what reaches it.
class Recorder : public TCustomControl {
public:
    // The log is held by reference and shared between recorders, so one list shows the order of
    // calls across controls. It must outlive the recorder.
    Recorder(TComponent* owner, Log& log, QString name) : TCustomControl(owner), FLog(log), FTag(std::move(name)) {}

    int DialogCode = 0;
    QChar Accelerator;
    // Off by default, so that enter and leave notifications do not turn up in the exact logs of
    // tests about something else.
    bool LogEnterLeave = false;
    bool HandleReturn = false;

    // The base call is needed for OnClick handlers to run; the exception test depends on it.
    void Click() override { Write("click"); TCustomControl::Click(); }
    void DblClick() override { Write("dblclick"); }
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override
    {
        // The two-argument arg() fills %1 and %2 together, then x and y take the next free places.
        // A right press with Shift at 5,6 gives "downRS 5,6".
        Write(QString("down%1%2 %3,%4").arg(button == mbLeft ? "L" : button == mbRight ? "R" : "M", Shift(shift)).arg(x).arg(y));
    }
    void MouseUp(TMouseButton button, TShiftState shift, int, int) override
    {
        // The position is left out, so a release inside and one outside the control read the same,
        // and the presence of "click" tells them apart. Any button but the left is written as R.
        Write(QString("up%1%2").arg(button == mbLeft ? "L" : "R", Shift(shift)));
    }
    // Codes are written in lower-case hexadecimal without a prefix, so the Delete key, 0x2E, reads
    // "2e". The shift letters follow directly, as in "43C" for Ctrl+C.
    void KeyDown(WORD& key, TShiftState shift) override { Write(QString("keydown %1%2").arg(key, 0, 16).arg(Shift(shift))); }
    // This is the character and not the key: "a" gives 61, while its KeyDown gives 41.
    void KeyPress(QChar& key) override { Write(QString("keypress %1").arg(key.unicode(), 0, 16)); }
    void KeyUp(WORD& key, TShiftState) override { Write(QString("keyup %1").arg(key, 0, 16)); }
    void DoEnter() override { Write("enter"); }
    void DoExit() override { Write("exit"); }
    void CMMouseEnter(TMessage& message) override
    {
        // LParam is 0 when the pointer entered this control itself and non-zero when a child
        // passes the notification up.
        if (LogEnterLeave)
            Write(message.LParam == 0 ? "mouseenter" : "mouseenter from child");
        TCustomControl::CMMouseEnter(message);
    }
    void CMMouseLeave(TMessage& message) override
    {
        if (LogEnterLeave)
            Write(message.LParam == 0 ? "mouseleave" : "mouseleave from child");
        TCustomControl::CMMouseLeave(message);
    }
    void CMEnabledChanged(TMessage& message) override { Write("enabledchanged"); TCustomControl::CMEnabledChanged(message); }
    void CMFontChanged(TMessage& message) override { Write("fontchanged"); TCustomControl::CMFontChanged(message); }
    void CMTextChanged(TMessage& message) override { Write("textchanged"); TCustomControl::CMTextChanged(message); }
    void CMColorChanged(TMessage& message) override { Write("colorchanged"); TCustomControl::CMColorChanged(message); }
    void CMVisibleChanged(TMessage& message) override
    {
        // WParam carries the new state, so hiding the control logs "visiblechanged 0".
        Write(QString("visiblechanged %1").arg(message.WParam));
        TCustomControl::CMVisibleChanged(message);
    }
    void CMFocusChanged(TMessage& message) override
    {
        // LParam carries the newly focused control as a pointer, and null is logged as "-". The
        // entry uses that control's Name while the prefix is this recorder's tag, hence "skipped:
        // focuschanged Second".
        auto* focused = reinterpret_cast<TControl*>(message.LParam);
        Write("focuschanged " + (focused ? focused->Name() : QString("-")));
        TCustomControl::CMFocusChanged(message);
    }
    void CMDialogKey(TMessage& message) override
    {
        Write(QString("dialogkey %1").arg(message.WParam, 0, 16));
        // A non-zero Result claims the key and ends the broadcast, so controls later in the order
        // do not hear it. Without HandleReturn the key is logged and left for the next control.
        if (HandleReturn && message.WParam == VK_RETURN)
            message.Result = 1;
    }
    void CMDialogChar(TMessage& message) override
    {
        // The incoming character is lowered but Accelerator is not, so Accelerator must be set in
        // lower case. A null Accelerator, the default, matches nothing.
        if (!Accelerator.isNull() && QChar(char16_t(message.WParam)).toLower() == Accelerator) {
            Write("accelerator");
            // Goes through the override above, so an accelerator logs "accelerator" and then
            // "click".
            Click();
            message.Result = 1;
        }
    }
    // The answer is DialogCode alone. With the default 0 the control asks for neither arrows nor
    // characters, and tests set DLGC_ flags to change how the form routes keys.
    void WMGetDlgCode(TMessage& message) override { message.Result = DialogCode; }
    void WMTimer(unsigned id) override { Write(QString("timer %1").arg(id)); }

private:
    // An empty tag leaves the entry bare, which suits tests with one recorder. Tests with several
    // pass tags, as otherwise their entries could not be told apart.
    void Write(const QString& entry) { FLog.push_back(FTag.isEmpty() ? entry : FTag + ": " + entry); }
    Log& FLog;
    QString FTag;
};

// A shown, active form with recorders in it.
struct Fixture {
    Fixture()
    {
        // The form has no owner, so the destructor below has to free it.
        Form = new TForm(nullptr);
        Form->SetBounds(0, 0, 300, 200);
    }
    // The form is freed in the destructor body, before the members are destroyed. Its recorders
    // may still write while they go, and Entries is alive until then.
    ~Fixture() { Free(Form); }

    // The form is both owner and parent of the recorder, so callers never free it. Tab stops are
    // visited in the order of the Add calls. The tag is separate from the component name, which
    // appears in focus entries.
    Recorder* Add(const QString& name, int left, int top, QString tag = {})
    {
        auto* recorder = new Recorder(Form, Entries, std::move(tag));
        recorder->SetName(name);
        recorder->SetParent(Form);
        recorder->SetBounds(left, top, 50, 30);
        recorder->SetTabStop(true);
        return recorder;
    }

    // Call it after the controls are added: the final clear drops what building, showing and
    // activating logged, so that a test can compare the whole log. Focus tests need the wait,
    // since the window becomes active through the event loop. ASSERT_TRUE requires a function that
    // returns void.
    void ShowActive()
    {
        Form->Show();
        QApplication::setActiveWindow(Form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form));
        Entries.clear();
    }

    TForm* Form;
    Log Entries;
};

TEST(ControlEvents, PressClickRelease)
{
    Fixture fixture;
    Recorder* control = fixture.Add("Button1", 10, 10);
    fixture.ShowActive();
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    EXPECT_EQ(fixture.Entries, (Log{"downL 5,6", "click", "upL"})); // Click before MouseUp

    fixture.Entries.clear();
    QTest::mouseClick(control, Qt::RightButton, Qt::ShiftModifier, QPoint(5, 6));
    EXPECT_EQ(fixture.Entries, (Log{"downRS 5,6", "upRS"})); // no Click for the right button

    // Released outside the control: no Click.
    fixture.Entries.clear();
    QTest::mousePress(control, Qt::LeftButton, Qt::NoModifier, QPoint(5, 6));
    // The control is 50 wide, so x = 80 lies outside it. The event is still sent to the control
    // that took the press, which therefore logs its "upL".
    QTest::mouseRelease(control, Qt::LeftButton, Qt::NoModifier, QPoint(80, 6));
    EXPECT_EQ(fixture.Entries, (Log{"downL 5,6", "upL"}));
}

// A double click as Qt delivers it: press, release, double click, release.
void DoubleClick(QWidget* widget, QPoint pos)
{
    const QPointF local(pos);
    const QPointF global = widget->mapToGlobal(local);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                              QEvent::MouseButtonRelease}) {
        // Qt's buttons() holds the state after the event, so it is empty on a release, although
        // button() still names the left button that caused it.
        const Qt::MouseButtons buttons = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent event(type, local, global, Qt::LeftButton, buttons, Qt::NoModifier);
        // sendEvent delivers at once and does not take ownership, so an event on the stack is
        // enough and the log is complete on return.
        QApplication::sendEvent(widget, &event);
    }
}

TEST(ControlEvents, DoubleClickIsASecondPressWithoutCsDoubleClicks)
{
    Fixture fixture;
    Recorder* control = fixture.Add("Button1", 10, 10);
    fixture.ShowActive();
    ASSERT_TRUE(control->ControlStyle() & csDoubleClicks); // on by default
    DoubleClick(control, QPoint(3, 3));
    // With the style, the second press calls DblClick first and then MouseDown with ssDouble,
    // shown as "downLD". Its release brings no second Click.
    EXPECT_EQ(fixture.Entries, (Log{"downL 3,3", "click", "upL", "dblclick", "downLD 3,3", "upL"}));

    fixture.Entries.clear();
    // Clears this one bit and keeps the other styles. The same four events must then read as two
    // plain clicks, with no D on the second press.
    control->SetControlStyle(control->ControlStyle() & ~unsigned(csDoubleClicks));
    DoubleClick(control, QPoint(3, 3));
    EXPECT_EQ(fixture.Entries, (Log{"downL 3,3", "click", "upL", "downL 3,3", "click", "upL"}));
}

TEST(ControlEvents, EnterAndLeaveReachTheControlAndItsParent)
{
    Fixture fixture;
    auto* panel = new Recorder(fixture.Form, fixture.Entries, "panel");
    panel->SetParent(fixture.Form);
    panel->SetBounds(0, 0, 200, 100);
    auto* child = new Recorder(fixture.Form, fixture.Entries, "child");
    child->SetParent(panel);
    child->SetBounds(10, 10, 20, 20);
    int entered = 0;
    // Set on the child alone. The count of 1 at the end shows that passing the notification up to
    // the panel does not run the child's handler again.
    child->OnMouseEnter = [&](TObject*) { ++entered; };
    fixture.ShowActive();
    // Switched on after the form is shown, so that a pointer which happens to rest over the window
    // adds nothing from the showing.
    panel->LogEnterLeave = true;
    child->LogEnterLeave = true;
    fixture.Entries.clear();
    QEnterEvent enter(QPointF(1, 1), QPointF(1, 1), QPointF(1, 1));
    // Qt's event goes to the child alone; the panel's entries come from the controls passing it
    // on, child first and parent second.
    QApplication::sendEvent(child, &enter);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(child, &leave);
    EXPECT_EQ(fixture.Entries, (Log{"child: mouseenter", "panel: mouseenter from child", "child: mouseleave",
                                    "panel: mouseleave from child"}));
    EXPECT_EQ(entered, 1);
}

TEST(ControlEvents, KeysArriveAsVirtualKeyCodes)
{
    Fixture fixture;
    Recorder* control = fixture.Add("Edit1", 10, 10);
    fixture.ShowActive();
    control->SetFocus();
    fixture.Entries.clear();
    // Asks for characters, so that a plain letter reaches KeyPress and is not offered to the
    // form's controls as an accelerator.
    control->DialogCode = DLGC_WANTCHARS;

    struct Case {
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        QString Text;
        Log Expected;
    };
    // KeyDown names the key and KeyPress the character. "!" arrives from Qt as Key_Exclam but must
    // be reported as key 31, the 1 key, with Shift and character 21. Keypad 5 is 65, apart from
    // the 5 in the main row. F5 and Delete carry no text, so they have no KeyPress. Ctrl+C gives
    // the control character 3, though the event's text is "c".
    const std::vector<Case> cases = {
        {Qt::Key_A, Qt::NoModifier, "a", {"keydown 41", "keypress 61", "keyup 41"}},
        {Qt::Key_Exclam, Qt::ShiftModifier, "!", {"keydown 31S", "keypress 21", "keyup 31"}},
        {Qt::Key_F5, Qt::NoModifier, "", {"keydown 74", "keyup 74"}},
        {Qt::Key_5, Qt::KeypadModifier, "5", {"keydown 65", "keypress 35", "keyup 65"}},
        {Qt::Key_Delete, Qt::NoModifier, "", {"keydown 2e", "keyup 2e"}},
        {Qt::Key_Semicolon, Qt::NoModifier, ";", {"keydown ba", "keypress 3b", "keyup ba"}},
        {Qt::Key_C, Qt::ControlModifier, "c", {"keydown 43C", "keypress 3", "keyup 43"}},
    };
    for (const Case& entry : cases) {
        // Names the failing row by its first expected entry, so a row needs at least one.
        SCOPED_TRACE(entry.Expected.front().toStdString());
        fixture.Entries.clear();
        QKeyEvent press(QEvent::KeyPress, entry.Key, entry.Modifiers, entry.Text);
        QApplication::sendEvent(control, &press);
        QKeyEvent release(QEvent::KeyRelease, entry.Key, entry.Modifiers, entry.Text);
        QApplication::sendEvent(control, &release);
        EXPECT_EQ(fixture.Entries, entry.Expected);
    }
    // Ctrl comes up last, as on a keyboard (its release carries the state before it, as the
    // window system gives it): the key state read later holds no Ctrl.
    QKeyEvent controlUp(QEvent::KeyRelease, Qt::Key_Control, Qt::ControlModifier);
    QApplication::sendEvent(control, &controlUp);
    // GetKeyState returns a signed value whose top bit means "down", so a key that is up gives
    // zero or more.
    EXPECT_GE(GetKeyState(VK_CONTROL), 0);
}

TEST(ControlEvents, TabMovesFocusAndFocusChangesAreBroadcast)
{
    Fixture fixture;
    Recorder* first = fixture.Add("First", 10, 10, "first");
    Recorder* second = fixture.Add("Second", 70, 10, "second");
    Recorder* skipped = fixture.Add("Skipped", 130, 10, "skipped");
    // Added last and taken out of the tab order, so Tab from the second control has to wrap. It
    // still hears the focus broadcast, which the check further down uses.
    skipped->SetTabStop(false);
    fixture.ShowActive();
    first->SetFocus();
    EXPECT_TRUE(first->Focused());
    EXPECT_EQ(fixture.Form->ActiveControl(), first);
    fixture.Entries.clear();

    QTest::keyClick(first, Qt::Key_Tab);
    EXPECT_TRUE(second->Focused());
    EXPECT_EQ(fixture.Form->ActiveControl(), second);
    const Log& log = fixture.Entries;
    // The focused control's KeyDown never sees the Tab: the form took it as a dialog key.
    EXPECT_EQ(std::find(log.begin(), log.end(), "first: keydown 9"), log.end());
    // A missing entry gives log.size(), the largest possible position. The chain of "less than"
    // checks below therefore proves that the three entries exist as well as their order: exit,
    // enter, then the broadcast.
    auto at = [&](const QString& entry) { return std::find(log.begin(), log.end(), entry) - log.begin(); };
    EXPECT_LT(at("first: exit"), at("second: enter"));
    EXPECT_LT(at("second: enter"), at("skipped: focuschanged Second"));
    EXPECT_LT(at("skipped: focuschanged Second"), int(log.size()));

    // Tab past the last stop wraps to the first; Shift+Tab goes back.
    QTest::keyClick(second, Qt::Key_Tab);
    EXPECT_TRUE(first->Focused());
    QTest::keyClick(first, Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_TRUE(second->Focused());
    // Shift comes up last, as on a keyboard (its release carries the state before it, as the
    // window system gives it): the key state read later holds no Shift.
    QTest::keyRelease(second, Qt::Key_Shift, Qt::ShiftModifier);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST(ControlEvents, ArrowsAreDialogKeysUnlessTheControlWantsThem)
{
    Fixture fixture;
    Recorder* first = fixture.Add("First", 10, 10, "first");
    Recorder* second = fixture.Add("Second", 70, 10, "second");
    fixture.ShowActive();
    first->SetFocus();
    // DialogCode is still 0, so the form takes the arrow as a dialog key and moves the focus to
    // the next control.
    QTest::keyClick(first, Qt::Key_Right);
    EXPECT_TRUE(second->Focused());

    second->DialogCode = DLGC_WANTARROWS;
    fixture.Entries.clear();
    QTest::keyClick(second, Qt::Key_Left);
    EXPECT_TRUE(second->Focused());
    // 25 is the virtual key of the left arrow. With DLGC_WANTARROWS it reaches KeyDown and the
    // focus stays; an arrow has no character, so there is no KeyPress.
    EXPECT_EQ(fixture.Entries, (Log{"second: keydown 25", "second: keyup 25"}));
}

TEST(ControlEvents, DialogKeysAndAcceleratorsAreBroadcastByTheForm)
{
    Fixture fixture;
    Recorder* edit = fixture.Add("Edit1", 10, 10, "edit");
    Recorder* okButton = fixture.Add("OkButton", 70, 10, "ok");
    Recorder* scanButton = fixture.Add("ScanButton", 130, 10, "scan");
    okButton->HandleReturn = true;
    // Must be lower case, because the recorder compares it with the lowered character.
    scanButton->Accelerator = 's';
    fixture.ShowActive();
    edit->SetFocus();

    // Return: every control hears the dialog key until one takes it; the focused control
    // gets no KeyDown and no character.
    fixture.Entries.clear();
    QTest::keyClick(edit, Qt::Key_Return);
    // The order is that of the Add calls, and the focused control is asked like the others. The
    // "ok" recorder sets Result, so "scan" is never asked. The release is not a dialog key and
    // still reaches the focused control.
    EXPECT_EQ(fixture.Entries, (Log{"edit: dialogkey d", "ok: dialogkey d", "edit: keyup d"}));

    // Alt+S: an accelerator, whatever the focused control wants.
    edit->DialogCode = DLGC_WANTCHARS;
    fixture.Entries.clear();
    QTest::keyClick(edit, Qt::Key_S, Qt::AltModifier);
    // Looks for single entries, which leaves open what else the Alt combination logs.
    EXPECT_NE(std::find(fixture.Entries.begin(), fixture.Entries.end(), "scan: accelerator"), fixture.Entries.end());
    EXPECT_NE(std::find(fixture.Entries.begin(), fixture.Entries.end(), "scan: click"), fixture.Entries.end());

    // A plain "s" is the focused control's character when it wants characters...
    fixture.Entries.clear();
    QTest::keyClick(edit, Qt::Key_S);
    // 53 is the virtual key S and 73 the character "s". The scan button has the matching
    // accelerator but hears nothing.
    EXPECT_EQ(fixture.Entries, (Log{"edit: keydown 53", "edit: keypress 73", "edit: keyup 53"}));
    // ...and an accelerator when it does not.
    edit->DialogCode = 0;
    fixture.Entries.clear();
    QTest::keyClick(edit, Qt::Key_S);
    // KeyDown still comes first; the accelerator takes the place of the KeyPress.
    EXPECT_EQ(fixture.Entries, (Log{"edit: keydown 53", "scan: accelerator", "scan: click", "edit: keyup 53"}));
}

TEST(ControlEvents, PropertyChangesSendTheirNotifications)
{
    Fixture fixture;
    auto* panel = new Recorder(fixture.Form, fixture.Entries, "panel");
    panel->SetParent(fixture.Form);
    auto* child = new Recorder(fixture.Form, fixture.Entries, "child");
    child->SetParent(panel);
    // Drops what parenting logged. The form is never shown here, so these notifications must not
    // depend on a visible window.
    fixture.Entries.clear();

    panel->SetEnabled(false);
    panel->SetEnabled(false); // unchanged: nothing
    EXPECT_FALSE(panel->Enabled());
    EXPECT_TRUE(child->Enabled()); // its own flag
    panel->SetCaption("Scan");
    panel->SetCaption("Scan");
    panel->SetVisible(false);
    // One entry for each property that changed. The repeated calls add nothing, and the child logs
    // nothing when its parent is disabled or hidden.
    EXPECT_EQ(fixture.Entries, (Log{"panel: enabledchanged", "panel: textchanged", "panel: visiblechanged 0"}));

    // Font and colour flow to children that take their parent's.
    fixture.Entries.clear();
    // The rest of the test needs this starting state, in which the child follows its parent's
    // font.
    ASSERT_TRUE(child->ParentFont());
    // The change is made on the font object and not through a setter of the panel, so the font
    // itself has to tell its control.
    panel->Font()->SetSize(12);
    EXPECT_EQ(fixture.Entries, (Log{"panel: fontchanged", "child: fontchanged"}));
    EXPECT_EQ(child->Font()->Size(), 12);
    EXPECT_TRUE(child->ParentFont());
    // Changing any part of the child's own font cuts the link: ParentFont turns false, and the
    // child stays at size 12 when the panel goes to 14.
    child->Font()->SetStyle(FontStyleBit(fsBold));
    EXPECT_FALSE(child->ParentFont());
    fixture.Entries.clear();
    panel->Font()->SetSize(14);
    EXPECT_EQ(child->Font()->Size(), 12); // no longer follows
    EXPECT_EQ(fixture.Entries, (Log{"panel: fontchanged"}));

    fixture.Entries.clear();
    panel->SetColor(clWindow);
    EXPECT_EQ(fixture.Entries, (Log{"panel: colorchanged", "child: colorchanged"}));
    EXPECT_EQ(child->Color(), clWindow);
    // Taking the colour from the parent does not count as setting it, so the child goes on
    // following.
    EXPECT_TRUE(child->ParentColor());

    // A control put into a parent takes its font and colour.
    auto* late = new Recorder(fixture.Form, fixture.Entries, "late");
    late->SetParent(panel);
    EXPECT_EQ(late->Color(), clWindow);
    // 14 is the panel's present size, so the values are taken at the moment of SetParent.
    EXPECT_EQ(late->Font()->Size(), 14);
}

TEST(ControlEvents, TimersTickAsWMTimer)
{
    Fixture fixture;
    Recorder* control = fixture.Add("Blinker", 0, 0);
    fixture.Entries.clear();
    control->SetTimer(7, 5);
    EXPECT_TRUE(control->TimerActive(7));
    // Timers need a running event loop, which qWaitFor provides. It returns at the first tick, and
    // the 2000 ms are just the upper limit.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fixture.Entries.empty(); }, 2000));
    EXPECT_EQ(fixture.Entries.front(), "timer 7");
    control->KillTimer(7);
    EXPECT_FALSE(control->TimerActive(7));
    // More than one tick may have come in during the wait, and the next check compares the whole
    // log.
    fixture.Entries.clear();
    // WParam carries the timer id. No timer 3 was set, so the entry comes from the message alone.
    control->Perform(WM_TIMER, 3, 0); // tests drive ticks directly
    EXPECT_EQ(fixture.Entries, (Log{"timer 3"}));
}

TEST(ControlEvents, ControlTimersBelowTheMinimumRunAtTheMinimum)
{
    Fixture fixture;
    Recorder* control = fixture.Add("Fast", 0, 0);
    fixture.Entries.clear();
    control->SetTimer(1, 1);
    QElapsedTimer clock;
    clock.start();
    // The condition is the clock itself, so this keeps the event loop running for 200 ms while the
    // timer ticks.
    ASSERT_TRUE(QTest::qWaitFor([&] { return clock.elapsed() >= 200; }, 1000));
    control->KillTimer(1);
    const auto ticks = std::count(fixture.Entries.begin(), fixture.Entries.end(), "timer 1");
    EXPECT_GE(ticks, 1);
    // 200 ms at a 10 ms interval is about 20 ticks, and 25 leaves some slack. At 1 ms there could
    // be up to 200. The lower bound is just 1, because a busy machine may drop ticks.
    EXPECT_LE(ticks, 25) << "a 1-ms timer ticks at the 10-ms minimum";
}

TEST(ControlEvents, HandlerExceptionsEndInHandleException)
{
    // Records message boxes in place of showing them; a real modal box would hold up the test. The
    // previous service is kept so that it can be put back at the end.
    auto boxes = std::make_shared<ScriptedMessageBoxService>();
    auto previous = SetMessageBoxService(boxes);
    Fixture fixture;
    Recorder* control = fixture.Add("Faulty", 10, 10);
    // Thrown inside the handler, below Qt's event delivery. It has to be caught before it gets
    // back to Qt, and its text must show up in exactly one box.
    control->OnClick = [](TObject*) { throw Exception("Board not found"); };
    fixture.ShowActive();
    QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, QPoint(2, 2));
    // An assertion that ends the test, since front() below needs a non-empty list.
    ASSERT_EQ(boxes->Calls().size(), 1u);
    EXPECT_EQ(boxes->Calls().front().Text, QStringLiteral("Board not found"));
    EXPECT_EQ(boxes->Calls().front().Flags, MB_OK | MB_ICONSTOP);
    SetMessageBoxService(previous);
}

TEST(ControlEvents, WheelGoesToTheParentWhenUnhandled)
{
    Fixture fixture;
    Recorder* control = fixture.Add("Wheel", 10, 10);
    int ups = 0;
    int formWheels = 0;
    // Adds up the deltas, so a wheel event that wrongly reached the form a second time would make
    // the sum 240.
    fixture.Form->OnMouseWheel = [&](TObject*, TShiftState, int delta, TPoint, bool& handled) {
        formWheels += delta;
        handled = true;
    };
    fixture.ShowActive();
    // An angle delta of 120 is one notch away from the user. The control has no wheel handler yet,
    // so the form must get it.
    QWheelEvent wheel(QPointF(5, 5), QPointF(15, 15), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QApplication::sendEvent(control, &wheel);
    EXPECT_EQ(formWheels, 120);
    control->OnMouseWheelUp = [&](TObject*, TShiftState, TPoint, bool& handled) {
        ++ups;
        handled = true;
    };
    QWheelEvent again(QPointF(5, 5), QPointF(15, 15), QPoint(), QPoint(0, 120), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    // Now the control's own handler sets handled, so ups becomes 1 and the form's sum stays at
    // 120.
    QApplication::sendEvent(control, &again);
    EXPECT_EQ(ups, 1);
    EXPECT_EQ(formWheels, 120);
}

TEST(ControlEvents, AlignedChildrenShareTheParentAndAnchorsFollowIt)
{
    Fixture fixture;
    TForm* form = fixture.Form;
    form->SetBounds(0, 0, 200, 100);
    // The size is set before the alignment because part of it survives: the height for alTop and
    // alBottom, the width for alLeft. The 10 in the other direction is replaced, and alClient
    // replaces both.
    auto make = [&](TAlign align, int width, int height) {
        auto* control = new TWinControl(form);
        control->SetParent(form);
        control->SetBounds(0, 0, width, height);
        control->SetAlign(align);
        return control;
    };
    TWinControl* top = make(alTop, 10, 20);
    TWinControl* bottom = make(alBottom, 10, 10);
    TWinControl* left = make(alLeft, 30, 10);
    TWinControl* client = make(alClient, 1, 1);
    // Top and bottom take the full width first. The left control gets the height between them, 100
    // - 20 - 10 = 70, and the client the remaining width, 200 - 30 = 170.
    EXPECT_EQ(top->BoundsRect(), QRect(0, 0, 200, 20));
    EXPECT_EQ(bottom->BoundsRect(), QRect(0, 90, 200, 10));
    EXPECT_EQ(left->BoundsRect(), QRect(0, 20, 30, 70));
    EXPECT_EQ(client->BoundsRect(), QRect(30, 20, 170, 70));
    form->SetBounds(0, 0, 300, 150);
    EXPECT_EQ(bottom->BoundsRect(), QRect(0, 140, 300, 10));
    EXPECT_EQ(client->BoundsRect(), QRect(30, 20, 270, 120));
    left->SetVisible(false);
    // A hidden control gives up its space: the client moves to x = 0 and takes the full 300.
    EXPECT_EQ(client->BoundsRect(), QRect(0, 20, 300, 120));

    auto* corner = new TWinControl(form);
    corner->SetParent(form);
    corner->SetBounds(250, 100, 40, 20);
    // Anchored right and bottom, the control keeps its size and its distances to those edges: 300
    // - 250 - 40 = 10 and 150 - 100 - 20 = 30. The form grows by 100 and 50, which moves it to
    // 350,150.
    corner->SetAnchors(AnchorBit(akRight) | AnchorBit(akBottom));
    auto* stretched = new TWinControl(form);
    stretched->SetParent(form);
    stretched->SetBounds(10, 30, 280, 20);
    // Anchored on both sides, the control keeps both margins and so widens by the form's 100, from
    // 280 to 380. With akTop and no akBottom its y and height stay.
    stretched->SetAnchors(AnchorBit(akLeft) | AnchorBit(akTop) | AnchorBit(akRight));
    form->SetBounds(0, 0, 400, 200);
    EXPECT_EQ(corner->BoundsRect(), QRect(350, 150, 40, 20));
    EXPECT_EQ(stretched->BoundsRect(), QRect(10, 30, 380, 20));
}

TEST(ControlEvents, ChildControlsGoWithTheirParent)
{
    auto* form = new TForm(nullptr);
    auto* panel = new TWinControl(form);
    panel->SetParent(form);
    // A control owned by nobody but parented to the panel is freed by the panel.
    auto* orphan = new TCustomControl(nullptr);
    orphan->SetParent(panel);
    bool orphanGone = false;
    // destroyed comes from the QObject destructor, so the flag proves that the orphan was really
    // deleted and not just detached.
    QObject::connect(orphan, &QObject::destroyed, [&] { orphanGone = true; });
    Free(panel);
    EXPECT_TRUE(orphanGone);
    // Freeing a control also takes it out of its parent's list, so the form does not touch the
    // panel again when it is freed.
    EXPECT_EQ(form->ControlCount(), 0);
    Free(form);
}

TEST(ControlEvents, AcceleratorsAndRegisteredProperties)
{
    EXPECT_TRUE(IsAccel('S', "&Scan"));
    EXPECT_TRUE(IsAccel('s', "&Scan"));
    EXPECT_FALSE(IsAccel('S', "Scan"));
    // A double ampersand stands for a literal one and marks no accelerator. In the next line the
    // scan must go on past it to find the marked V.
    EXPECT_FALSE(IsAccel('D', "Website && download"));
    EXPECT_TRUE(IsAccel('V', "Website && &Video"));

    // Registration comes before the lookups by name below.
    RegisterPlatformGuiClasses();
    auto* control = new TCustomControl(nullptr);
    SetPropValue(control, "Width", 42);
    SetPropValue(control, "Hint", QStringLiteral("Scan"));
    // Reads through the ordinary getter, which shows that the value set by name reached the
    // control itself.
    EXPECT_EQ(control->Width(), 42);
    EXPECT_EQ(GetPropValue(control, "Hint").toString(), QStringLiteral("Scan"));
    // Never set here, so this reads the default through the same route by name.
    EXPECT_EQ(GetPropValue(control, "Cursor").toInt(), int(crDefault));
    Free(control);
}

} // namespace
