// The Mouse object: the pointer position kept from what the window system reports (moves,
// enters and leaves of the program's windows, "outside" once it left them all), and the
// server asked only when nothing is known. The pointer is moved with QCursor::setPos, which
// on the offscreen platform reports the enters, leaves and moves as a window system does.
#include "platform/gui/Mouse.h"

#include <QApplication>
#include <QCursor>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <QtTest/qtestspontaneevent.h>
#include <gtest/gtest.h>

#include <memory>
#include <optional>

namespace {

// Two top-level windows side by side; the server's answer is a fake that counts questions.
class MouseTracking : public ::testing::Test {
protected:
    void SetUp() override
    {
        Left = Window(QRect(100, 100, 200, 100));
        Right = Window(QRect(400, 100, 200, 100));
        Mouse->StartTracking();
        Mouse->SetServerQueryForTest([this] {
            ++Asked;
            return ServerAnswer;
        });
        // Start from a pointer outside both windows.
        MoveTo(QPoint(20, 20));
        Mouse->Forget();
        Asked = 0;
    }

    void TearDown() override
    {
        Mouse->SetServerQueryForTest({});
        Mouse->Forget();
    }

    std::unique_ptr<QWidget> Window(const QRect& geometry)
    {
        auto window = std::make_unique<QWidget>();
        window->setGeometry(geometry);
        window->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
        return window;
    }

    // Moves the pointer and delivers what the platform reported of it.
    static void MoveTo(QPoint global)
    {
        QCursor::setPos(global);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<QWidget> Left, Right;
    QPoint ServerAnswer {700, 500};
    int Asked = 0;
};

std::optional<TPoint> At(int x, int y)
{
    return TPoint {x, y};
}

TEST_F(MouseTracking, AsksTheServerOnlyWhileNothingIsKnown)
{
    EXPECT_EQ(Mouse->CursorPos(), (TPoint {700, 500}));
    EXPECT_EQ(Asked, 1);
    // The answer is kept: from now on the window system reports what changes.
    EXPECT_EQ(Mouse->CursorPos(), (TPoint {700, 500}));
    EXPECT_EQ(Mouse->CursorPosInWindows(), At(700, 500));
    EXPECT_EQ(Asked, 1);

    MoveTo(QPoint(150, 150));
    for (int i = 0; i < 100; ++i)
        EXPECT_EQ(Mouse->CursorPos(), (TPoint {150, 150}));
    EXPECT_EQ(Asked, 1);

    Mouse->Forget();
    EXPECT_EQ(Mouse->CursorPos(), (TPoint {700, 500}));
    EXPECT_EQ(Asked, 2);
}

TEST_F(MouseTracking, FollowsMovesEntersAndLeavesOfTheProgramsWindows)
{
    struct Step {
        const char* Name;
        QPoint To;
        std::optional<TPoint> InWindows;
    };
    const Step steps[] = {
        {"into the left window", QPoint(150, 150), At(150, 150)},
        {"a move inside it", QPoint(160, 170), At(160, 170)},
        {"across to the right window", QPoint(450, 120), At(450, 120)},
        {"straight out of it", QPoint(50, 400), std::nullopt},
        {"further outside", QPoint(60, 420), std::nullopt},
        {"back into the left window", QPoint(120, 130), At(120, 130)},
        {"out between the windows", QPoint(350, 150), std::nullopt},
    };
    for (const Step& step : steps) {
        MoveTo(step.To);
        EXPECT_EQ(Mouse->CursorPosInWindows(), step.InWindows) << step.Name;
    }
    EXPECT_EQ(Asked, 0);

    // Outside the program's windows no move is reported: the position comes from the server.
    EXPECT_EQ(Mouse->CursorPos(), (TPoint {700, 500}));
    EXPECT_EQ(Asked, 1);
}

TEST_F(MouseTracking, AStaleLeaveAndEventsTheProgramSendsMoveNothing)
{
    MoveTo(QPoint(450, 120));
    ASSERT_EQ(Mouse->CursorPosInWindows(), At(450, 120));

    // A leave of the window the pointer is not over.
    QEvent leave(QEvent::Leave);
    QSpontaneKeyEvent::setSpontaneous(&leave);
    QCoreApplication::sendEvent(Left->windowHandle(), &leave);
    EXPECT_EQ(Mouse->CursorPosInWindows(), At(450, 120));

    // A move the program sends itself may carry any position.
    QMouseEvent move(QEvent::MouseMove, QPointF(5, 5), QPointF(900, 900), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(Right->windowHandle(), &move);
    EXPECT_EQ(Mouse->CursorPosInWindows(), At(450, 120));
    EXPECT_EQ(Asked, 0);
}

// A modal window blocks the others: the pointer's moves over them are not delivered. Once it
// is gone, the position is not the stale one from before (the server, here the offscreen
// cursor, answers where nothing newer was reported).
TEST_F(MouseTracking, AfterAModalWindowThePositionIsNotStale)
{
    Mouse->SetServerQueryForTest([this] {
        ++Asked;
        return QCursor::pos();
    });
    MoveTo(QPoint(150, 150));
    ASSERT_EQ(Mouse->CursorPos(), (TPoint {150, 150}));

    QWidget modal;
    modal.setWindowModality(Qt::ApplicationModal);
    modal.setGeometry(100, 300, 100, 100);
    modal.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&modal));
    MoveTo(QPoint(170, 160));
    modal.close();
    QCoreApplication::processEvents();
    EXPECT_EQ(Mouse->CursorPos(), (TPoint {170, 160}));
}

} // namespace
