// The form frame: the system menu's entries by window state, border style and border icons;
// the system commands; a move or a resize following the pointer (driven with mouse and key
// events sent to the grabbing form, as the platform delivers them under the grab); the beep
// counter.
#include "platform/gui/FormFrame.h"
#include "platform/gui/MessageBeep.h"
#include "support/PumpUntil.h"

#include <QApplication>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Deletes the form at once, so a reset or a test leaving its scope destroys it there and then.
// FreeingTheFormEndsTheFollowing depends on that: it checks the state right after the reset.
struct FormDeleter {
    void operator()(TForm* form) const { delete form; }
};
using TFormPtr = std::unique_ptr<TForm, FormDeleter>;

// The caller owns the form. It is placed before it is shown, so that pointer positions such as
// 200,150 fall inside it, and events are pumped until it is visible because a hidden form cannot
// follow the pointer. The tests still read the real position back and compare against that.
TFormPtr ShownForm(TBorderStyle style = bsSizeable)
{
    TFormPtr form(new TForm(nullptr));
    form->setGeometry(100, 100, 300, 200);
    form->SetBorderStyle(style);
    form->Show();
    PumpUntil([&] { return form->isVisible(); });
    return form;
}

// Sends a mouse event where the platform sends it under the grab.
void SendMouse(QEvent::Type type, QPoint global, Qt::MouseButton button = Qt::NoButton)
{
    // The receiver is whoever holds the grab, so each call also checks that a grab exists. The
    // assertion leaves only this helper: the test itself carries on after a failure.
    QWidget* grabber = QWidget::mouseGrabber();
    ASSERT_NE(grabber, nullptr);
    // Qt reports the buttons held after the event: a press includes its own button, a release no
    // longer does. Moves carry no button either, even in the test of a held move.
    const Qt::MouseButtons buttons = type == QEvent::MouseButtonPress ? Qt::MouseButtons(button) : Qt::NoButton;
    QMouseEvent event(type, QPointF(grabber->mapFromGlobal(global)), QPointF(global), button, buttons, Qt::NoModifier);
    QApplication::sendEvent(grabber, &event);
}

// Needs a keyboard grab as well as the mouse grab, since the key goes to the keyboard grabber.
// Only the press is sent, so following has to end on the press.
void SendKey(int key)
{
    QWidget* grabber = QWidget::keyboardGrabber();
    ASSERT_NE(grabber, nullptr);
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(grabber, &event);
}

// Keeps the order of the entries, so comparing the result with a list checks the order of the menu
// as well as its content.
std::vector<unsigned> Commands(const TCustomForm* form)
{
    std::vector<unsigned> commands;
    for (const TSystemMenuEntry& entry : SystemMenuEntries(form))
        commands.push_back(entry.Command);
    return commands;
}

} // namespace

TEST(FormFrame, SystemMenuEntriesFollowWindowStateBorderStyleAndIcons)
{
    // Being listed and being enabled are separate expectations: a maximized form still lists Move,
    // Size and Maximize but disables them, while a form without biMaximize loses the Maximize
    // entry altogether.
    struct Case {
        const char* name;
        TBorderStyle style;
        TBorderIcons icons;
        Qt::WindowStates state;
        std::vector<unsigned> entries;
        TSystemMenuState enabled; // Restore, Move, Size, Minimize, Maximize, Close
    };
    const TBorderIcons noMax = DefaultBorderIcons & ~BorderIconBit(biMaximize);
    const TBorderIcons noMin = DefaultBorderIcons & ~BorderIconBit(biMinimize);
    const std::vector<unsigned> all {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE};
    const Case cases[] = {
        {"normal sizeable", bsSizeable, DefaultBorderIcons, Qt::WindowNoState, all,
            {false, true, true, true, true, true}},
        {"maximized", bsSizeable, DefaultBorderIcons, Qt::WindowMaximized, all,
            {true, false, false, true, false, true}},
        {"minimized", bsSizeable, DefaultBorderIcons, Qt::WindowMinimized, all,
            {true, false, false, false, true, true}},
        {"no biMaximize", bsSizeable, noMax, Qt::WindowNoState, {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MINIMIZE, SC_CLOSE},
            {false, true, true, true, false, true}},
        {"no biMinimize", bsSizeable, noMin, Qt::WindowNoState, {SC_RESTORE, SC_MOVE, SC_SIZE, SC_MAXIMIZE, SC_CLOSE},
            {false, true, true, false, true, true}},
        {"bsSingle", bsSingle, DefaultBorderIcons, Qt::WindowNoState,
            {SC_RESTORE, SC_MOVE, SC_MINIMIZE, SC_MAXIMIZE, SC_CLOSE}, {false, true, false, true, true, true}},
        {"bsDialog", bsDialog, DefaultBorderIcons, Qt::WindowNoState, {SC_RESTORE, SC_MOVE, SC_CLOSE},
            {false, true, false, false, false, true}},
        {"bsSizeToolWin", bsSizeToolWin, DefaultBorderIcons, Qt::WindowNoState,
            {SC_RESTORE, SC_MOVE, SC_SIZE, SC_CLOSE}, {false, true, true, false, false, true}},
        {"no biSystemMenu", bsSizeable, BorderIconBit(biMinimize) | BorderIconBit(biMaximize), Qt::WindowNoState, {},
            {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh form for each case, so no style or state carries over. It is never shown; Qt
        // records the window state of a hidden widget, which is enough for the menu functions to
        // read.
        TForm form(nullptr);
        form.SetBorderStyle(c.style);
        form.SetBorderIcons(c.icons);
        form.setWindowState(c.state);
        EXPECT_EQ(Commands(&form), c.entries);
        const TSystemMenuState s = SystemMenuState(&form);
        // Compared field by field, so that a failure names the entry that is wrong.
        EXPECT_EQ(s.Restore, c.enabled.Restore);
        EXPECT_EQ(s.Move, c.enabled.Move);
        EXPECT_EQ(s.Size, c.enabled.Size);
        EXPECT_EQ(s.Minimize, c.enabled.Minimize);
        EXPECT_EQ(s.Maximize, c.enabled.Maximize);
        EXPECT_EQ(s.Close, c.enabled.Close);
    }
    EXPECT_TRUE(SystemMenuEntries(nullptr).empty());
}

TEST(FormFrame, TrackSystemMenuShowsTheEntriesAndReturnsTheChosenCommand)
{
    TFormPtr form = ShownForm();
    form->SetBorderIcons(DefaultBorderIcons & ~BorderIconBit(biMaximize));
    QStringList texts;
    std::vector<bool> enabled;
    // TrackSystemMenu does not return until the menu closes, so the code that drives the menu is
    // queued first and runs from the event loop while the menu is open. The captured locals
    // outlive it because the call below is still on the stack.
    QTimer::singleShot(0, [&] {
        PumpUntil([] { return qobject_cast<QMenu*>(QApplication::activePopupWidget()) != nullptr; }, 2000);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        // The wait can run out without a menu, so the pointer is checked before use.
        if (!menu)
            return;
        // Read before the key is sent, because choosing an entry closes the menu.
        for (QAction* action : menu->actions())
            if (!action->isSeparator()) {
                texts << action->text();
                enabled.push_back(action->isEnabled());
            }
        QTest::keyClick(menu, Qt::Key_N); // Mi&nimize
    });
    EXPECT_EQ(TrackSystemMenu(form.get(), {150, 150}), SC_MINIMIZE);
    EXPECT_EQ(texts,
        (QStringList {QStringLiteral("&Restore"), QStringLiteral("&Move"), QStringLiteral("&Size"),
            QStringLiteral("Mi&nimize"), QStringLiteral("&Close\tAlt+F4")}));
    // Restore is disabled because the form is in the normal state. There are five values, not six,
    // since Maximize is left out of the menu.
    EXPECT_EQ(enabled, (std::vector<bool> {false, true, true, true, true}));

    // Closed without a choice: 0.
    QTimer::singleShot(0, [] {
        PumpUntil([] { return QApplication::activePopupWidget() != nullptr; }, 2000);
        if (QWidget* menu = QApplication::activePopupWidget())
            QTest::keyClick(menu, Qt::Key_Escape);
    });
    EXPECT_EQ(TrackSystemMenu(form.get(), {150, 150}), 0u);

    // With no icons there is no system menu. No timer is queued this time: the call has to return
    // by itself, as nothing would close a menu that opened.
    form->SetBorderIcons(0);
    EXPECT_EQ(TrackSystemMenu(form.get(), {150, 150}), 0u);
}

TEST(FormFrame, PerformSystemCommandMinimizesMaximizesRestoresAndCloses)
{
    TFormPtr form = ShownForm();
    // Each state is checked without pumping events in between, so the command must have changed
    // WindowState by the time it returns.
    PerformSystemCommand(form.get(), SC_MAXIMIZE);
    EXPECT_EQ(form->WindowState(), wsMaximized);
    // Minimized from maximized, Restore brings the maximized form back.
    PerformSystemCommand(form.get(), SC_MINIMIZE);
    EXPECT_EQ(form->WindowState(), wsMinimized);
    PerformSystemCommand(form.get(), SC_RESTORE);
    EXPECT_EQ(form->WindowState(), wsMaximized);
    // The second Restore starts from maximized, so it takes two of them to get from minimized back
    // to normal.
    PerformSystemCommand(form.get(), SC_RESTORE);
    EXPECT_EQ(form->WindowState(), wsNormal);
    // A disabled command does nothing: no Restore in the normal state, no Maximize without
    // biMaximize.
    PerformSystemCommand(form.get(), SC_RESTORE);
    EXPECT_EQ(form->WindowState(), wsNormal);
    form->SetBorderIcons(DefaultBorderIcons & ~BorderIconBit(biMaximize));
    PerformSystemCommand(form.get(), SC_MAXIMIZE);
    EXPECT_EQ(form->WindowState(), wsNormal);

    int closes = 0;
    // The close action is left as it was passed in. The form is hidden by the close but not
    // destroyed, as the visibility check after it still uses the object.
    form->OnClose = [&](TObject*, TCloseAction&) { ++closes; };
    PerformSystemCommand(form.get(), SC_CLOSE);
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(form->isVisible());
    // A null form is accepted and ignored.
    PerformSystemCommand(nullptr, SC_CLOSE);
}

TEST(FormFrame, MoveFromTheMenuFollowsThePointerUntilAClick)
{
    TFormPtr form = ShownForm();
    const QPoint start = form->pos();
    // The pointer's position when the command starts is the origin of the move, so it is set
    // first. The form then shifts by the pointer's distance from 200,150.
    QCursor::setPos(200, 150);
    PerformSystemCommand(form.get(), SC_MOVE);
    ASSERT_EQ(FormFollowingPointer(), form.get());
    EXPECT_EQ(QWidget::mouseGrabber(), form.get());

    SendMouse(QEvent::MouseMove, {210, 150});
    EXPECT_EQ(form->pos(), start + QPoint(10, 0));
    // The distance counts from the start, not from the previous event: 230,170 less 200,150 gives
    // 30,20.
    SendMouse(QEvent::MouseMove, {230, 170});
    EXPECT_EQ(form->pos(), start + QPoint(30, 20));
    // The click ends it where it is; the form never sees the click.
    int downs = 0;
    form->OnMouseDown = [&](TObject*, TMouseButton, TShiftState, int, int) { ++downs; };
    // The press also applies its own position, 240 - 200 = 40, before it ends the move.
    SendMouse(QEvent::MouseButtonPress, {240, 170}, Qt::LeftButton);
    EXPECT_EQ(form->pos(), start + QPoint(40, 20));
    // SendMouse needs a grabber, so the grab has to outlast the press. It is let go only with this
    // release, which keeps the whole click away from the form.
    SendMouse(QEvent::MouseButtonRelease, {240, 170}, Qt::LeftButton);
    EXPECT_EQ(FormFollowingPointer(), nullptr);
    EXPECT_EQ(QWidget::mouseGrabber(), nullptr);
    EXPECT_EQ(downs, 0);

    // Sent straight to the form, since no grabber is left for SendMouse. A move far away must no
    // longer shift it.
    QMouseEvent later(QEvent::MouseMove, QPointF(5, 5), QPointF(400, 400), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(form.get(), &later);
    EXPECT_EQ(form->pos(), start + QPoint(40, 20));
}

TEST(FormFrame, EscapePutsTheFormBackAndEnterEndsTheMove)
{
    TFormPtr form = ShownForm();
    const QRect start = form->geometry();
    QCursor::setPos(200, 150);
    StartFormMove(form.get(), true);
    SendMouse(QEvent::MouseMove, {260, 190});
    EXPECT_EQ(form->geometry(), start.translated(60, 40));
    // Escape restores the geometry from before the move, undoing the shift of 60,40.
    SendKey(Qt::Key_Escape);
    EXPECT_EQ(form->geometry(), start);
    EXPECT_EQ(FormFollowingPointer(), nullptr);

    // Set again so that the second move has a known origin; the pointer at 190 then means a shift
    // of -10, which Enter keeps.
    QCursor::setPos(200, 150);
    StartFormMove(form.get(), true);
    SendMouse(QEvent::MouseMove, {190, 150});
    SendKey(Qt::Key_Return);
    EXPECT_EQ(FormFollowingPointer(), nullptr);
    EXPECT_EQ(form->geometry(), start.translated(-10, 0));
}

TEST(FormFrame, AHeldMoveOrEdgeResizeFollowsUntilTheRelease)
{
    TFormPtr form = ShownForm();
    const QRect start = form->geometry();
    // No window manager takes it offscreen: the form follows the pointer itself.
    QCursor::setPos(200, 110);
    // This form of the command stands for a move with the button already down: the release alone
    // ends it, with no press before it.
    PerformSystemCommand(form.get(), SC_MOVE | 2);
    ASSERT_EQ(FormFollowingPointer(), form.get());
    SendMouse(QEvent::MouseMove, {220, 100});
    EXPECT_EQ(form->geometry(), start.translated(20, -10));
    // The release position counts too: 225 - 200 = 25, five more than the last move.
    SendMouse(QEvent::MouseButtonRelease, {225, 100}, Qt::LeftButton);
    EXPECT_EQ(FormFollowingPointer(), nullptr);
    EXPECT_EQ(form->geometry(), start.translated(25, -10));

    // The left edge (WMSZ_LEFT): the right edge stays; the minimum width holds.
    form->setGeometry(start);
    form->setMinimumSize(100, 50);
    // The pointer starts exactly on the left edge, so the edge lands where the pointer goes. The
    // change from 150 to 160 in y must have no effect.
    QCursor::setPos(start.left(), 150);
    PerformSystemCommand(form.get(), SC_SIZE | 1);
    ASSERT_EQ(FormFollowingPointer(), form.get());
    SendMouse(QEvent::MouseMove, {start.left() - 20, 160});
    EXPECT_EQ(form->geometry(), QRect(start.left() - 20, start.top(), start.width() + 20, start.height()));
    // Dragging to the right edge would leave almost no width, so the minimum of 100 applies.
    // QRect::right() is left + width - 1, hence the + 1: a form at x 100 and 300 wide has right()
    // 399, and its left edge stops at 300.
    SendMouse(QEvent::MouseMove, {start.right(), 160});
    EXPECT_EQ(form->geometry(), QRect(start.right() + 1 - 100, start.top(), 100, start.height()));
    SendMouse(QEvent::MouseButtonRelease, {start.right(), 160}, Qt::LeftButton);
    EXPECT_EQ(FormFollowingPointer(), nullptr);
}

TEST(FormFrame, SizeFromTheMenuTakesTheBottomRightCornerUntilAClick)
{
    TFormPtr form = ShownForm();
    const QRect start = form->geometry();
    PerformSystemCommand(form.get(), SC_SIZE);
    ASSERT_EQ(FormFollowingPointer(), form.get());
    // The last pixel inside the form, hence the - 1. The command itself moves the pointer there,
    // so that the offsets below add directly to the size while the top left corner stays.
    const QPoint corner = form->mapToGlobal(QPoint(start.width() - 1, start.height() - 1));
    EXPECT_EQ(QCursor::pos(), corner);
    SendMouse(QEvent::MouseMove, corner + QPoint(30, 15));
    EXPECT_EQ(form->geometry(), QRect(start.topLeft(), start.size() + QSize(30, 15)));
    SendMouse(QEvent::MouseButtonPress, corner + QPoint(30, 15), Qt::LeftButton);
    SendMouse(QEvent::MouseButtonRelease, corner + QPoint(30, 15), Qt::LeftButton);
    EXPECT_EQ(FormFollowingPointer(), nullptr);

    // A fixed-size form has no Size: nothing follows.
    TFormPtr fixed = ShownForm(bsSingle);
    PerformSystemCommand(fixed.get(), SC_SIZE);
    EXPECT_EQ(FormFollowingPointer(), nullptr);
}

TEST(FormFrame, FreeingTheFormEndsTheFollowing)
{
    TFormPtr form = ShownForm();
    StartFormMove(form.get(), true);
    ASSERT_EQ(FormFollowingPointer(), form.get());
    // Destroyed in the middle of a move, the form must also drop out of FormFollowingPointer, or
    // that would return a dangling pointer.
    form.reset();
    EXPECT_EQ(FormFollowingPointer(), nullptr);
    // A hidden form has no window to move.
    TForm hidden(nullptr);
    StartFormMove(&hidden, true);
    EXPECT_EQ(FormFollowingPointer(), nullptr);
}

TEST(MessageBeep, EachBeepCounts)
{
    // The count is compared with its earlier value because beeps from before this test may already
    // be in it. Both calls add one, whatever their argument.
    const int before = MessageBeepCount();
    MessageBeep(0);
    MessageBeep(0x30);
    EXPECT_EQ(MessageBeepCount(), before + 2);
}
