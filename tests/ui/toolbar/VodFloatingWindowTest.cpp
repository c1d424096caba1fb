// The floating toolbar window: size and inset, border, edge drags that change the rows, the
// rows arithmetic, a system close, following its form, and the toolbar's refusals while it
// floats.
#include "ui/toolbar/VodFloatingWindow.h"
#include "ToolBarTestSupport.h"
#include "platform/core/Properties.h"

#include <QPointer>
#include <QWindow>

namespace {

// The window as drawn, with its toolbar.
QRgb PixelAt(QWidget* window, int x, int y)
{
    return window->grab().toImage().pixel(x, y) & 0xFFFFFF;
}

QRgb Rgb(TColor color)
{
    return QtColorOf(color).rgb() & 0xFFFFFF;
}

} // namespace

TEST(VodFloatingWindow, WindowSurroundsTheToolBarAtItsInset)
{
    // One 96-pixel item: a toolbar 100 wide; 26 thick with a 14-pixel caption: 40 high.
    ToolBarForm f;
    f.Bar->SetCaptionHeight(14);
    f.Add(96, 20);
    f.ShowActive();
    f.Bar->MakeFloating(200, 150, true);
    TFloatingWindow* window = f.Bar->FloatingWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(f.Bar->GetToolBarState(), tsFloating);
    EXPECT_EQ(f.Bar->Parent(), window);
    EXPECT_EQ(window->BorderWidth(), 2);
    EXPECT_EQ(f.Bar->BoundsRect(), QRect(3, 3, 100, 40));
    EXPECT_EQ(window->BoundsRect(), QRect(200, 150, 106, 46));
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(f.Bar->ParentForm(), f.Form);
    // A frameless tool window above its form only, shown without taking the activation.
    EXPECT_EQ(window->windowType(), Qt::Tool);
    EXPECT_TRUE(window->windowFlags() & Qt::FramelessWindowHint);
    EXPECT_FALSE(window->windowFlags() & Qt::WindowStaysOnTopHint);
    ASSERT_NE(window->windowHandle(), nullptr);
    EXPECT_EQ(window->windowHandle()->transientParent(), f.Form->windowHandle());
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));

    window->SetBorderWidth(4);
    EXPECT_EQ(f.Bar->BoundsRect(), QRect(5, 5, 100, 40));
    EXPECT_EQ(window->BoundsRect(), QRect(200, 150, 110, 50));
}

TEST(VodFloatingWindow, BorderIsDrawnUnlessClNone)
{
    FloatingBarForm f(2, 30, 20);
    TFloatingWindow* window = f.Window();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    window->SetColor(clWhite);
    const int middle = window->Height() / 2;
    window->SetBorderColor(clRed);
    EXPECT_EQ(PixelAt(window, 1, middle), Rgb(clRed));
    EXPECT_EQ(PixelAt(window, window->Width() - 2, middle), Rgb(clRed));
    // The inner corners are squared.
    EXPECT_EQ(PixelAt(window, 2, 2), Rgb(clRed));
    EXPECT_EQ(PixelAt(window, window->Width() - 3, window->Height() - 3), Rgb(clRed));

    window->SetBorderColor(clNone);
    for (QPoint at : {QPoint(0, 0), QPoint(1, middle), QPoint(2, 2), QPoint(window->Width() - 1, middle)})
        EXPECT_EQ(PixelAt(window, at.x(), at.y()), Rgb(clWhite)) << at.x() << "," << at.y();
}

TEST(VodFloatingWindow, PressInAnEdgeBandPicksTheEdgeRightBottomLeftTop)
{
    FloatingBarForm f(4, 30, 20);
    TFloatingWindow* window = f.Window();
    const int w = window->Width();
    const int h = window->Height();
    struct Case {
        QPoint At;
        bool Resizing;
        TResizingClip Clip;
    };
    const Case cases[] = {
        {{w - 5, 10}, true, rcRight},
        {{w - 5, h - 2}, true, rcRight}, // also in the bottom band: the right edge wins
        {{w - 6, h - 5}, true, rcBottom},
        {{2, h - 2}, true, rcBottom},
        {{4, 10}, true, rcLeft},
        {{2, 2}, true, rcLeft},
        {{w / 2, 4}, true, rcTop},
        {{w - 6, 10}, false, rcRight},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.At.x() << "," << c.At.y());
        QTest::mousePress(window, Qt::LeftButton, {}, c.At);
        EXPECT_EQ(window->Resizing(), c.Resizing);
        if (c.Resizing) {
            EXPECT_EQ(window->ResizingClip(), c.Clip);
        }
        QTest::mouseRelease(window, Qt::LeftButton, {}, c.At);
        EXPECT_FALSE(window->Resizing());
    }
    // Only the left button drags an edge.
    QTest::mousePress(window, Qt::RightButton, {}, QPoint(w - 2, 10));
    EXPECT_FALSE(window->Resizing());
    QTest::mouseRelease(window, Qt::RightButton, {}, QPoint(w - 2, 10));
}

TEST(VodFloatingWindow, EdgeDragsChangeTheRowsStepByStep)
{
    // Each edge from three of six rows: 4 pixels outwards do nothing, 6 take one step, 3 more
    // the next; the opposite edge stays where it was.
    struct Case {
        const char* Edge;
        TResizingClip Clip;
        int Step; // the rows one outward step adds
    };
    const Case cases[] = {{"right", rcRight, -1}, {"left", rcLeft, -1}, {"bottom", rcBottom, 1}, {"top", rcTop, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Edge);
        FloatingBarForm f(6, 30, 20);
        TFloatingWindow* window = f.Window();
        f.Bar->SetFloatingRows(3);
        ASSERT_EQ(f.Bar->FloatingRows(), 3);
        ASSERT_EQ(window->Width(), f.Bar->Width() + 6);
        const QRect before = window->BoundsRect();
        // The press point and, for a moved pointer, where it is d pixels outwards of the
        // edge's reference (the edge itself after each step).
        auto pressAt = [&] {
            switch (c.Clip) {
            case rcRight: return QPoint(window->Width() - 2, 10);
            case rcLeft: return QPoint(2, 10);
            case rcBottom: return QPoint(10, window->Height() - 2);
            default: return QPoint(10, 2);
            }
        };
        auto outward = [&](int d) {
            switch (c.Clip) {
            case rcRight: return QPoint(window->Width() + d, 10);
            case rcLeft: return QPoint(-d, 10);
            case rcBottom: return QPoint(10, window->Height() + d);
            default: return QPoint(10, -d);
            }
        };
        QTest::mousePress(window, Qt::LeftButton, {}, pressAt());
        ASSERT_EQ(window->ResizingClip(), c.Clip);
        QTest::mouseMove(window, outward(4));
        EXPECT_EQ(f.Bar->FloatingRows(), 3);
        QTest::mouseMove(window, outward(6));
        EXPECT_EQ(f.Bar->FloatingRows(), 3 + c.Step);
        QTest::mouseMove(window, outward(3));
        EXPECT_EQ(f.Bar->FloatingRows(), 3 + 2 * c.Step);
        QTest::mouseRelease(window, Qt::LeftButton, {}, outward(3));

        const QRect after = window->BoundsRect();
        EXPECT_EQ(after.size(), QSize(f.Bar->Width() + 6, f.Bar->Height() + 6));
        EXPECT_EQ(f.Bar->pos(), QPoint(3, 3));
        switch (c.Clip) {
        case rcRight:
        case rcBottom: EXPECT_EQ(after.topLeft(), before.topLeft()); break;
        case rcLeft: EXPECT_EQ(after.topRight(), before.topRight()); break;
        case rcTop: EXPECT_EQ(after.bottomLeft(), before.bottomLeft()); break;
        }
    }
}

TEST(VodFloatingWindow, MovingBackUndoesAStep)
{
    FloatingBarForm f(6, 30, 20);
    TFloatingWindow* window = f.Window();
    f.Bar->SetFloatingRows(3);
    const int narrowWidth = window->Width();
    QTest::mousePress(window, Qt::LeftButton, {}, QPoint(narrowWidth - 2, 10));
    QTest::mouseMove(window, QPoint(narrowWidth + 6, 10));
    ASSERT_EQ(f.Bar->FloatingRows(), 2);
    // Back inside the three-row width (plus the borders): three rows again.
    QTest::mouseMove(window, QPoint(narrowWidth - 2, 10));
    EXPECT_EQ(f.Bar->FloatingRows(), 3);
    EXPECT_EQ(window->Width(), narrowWidth);
    QTest::mouseRelease(window, Qt::LeftButton, {}, QPoint(narrowWidth - 2, 10));
}

TEST(VodFloatingWindow, RowsOutOfRangeChangeNothing)
{
    FloatingBarForm f(6, 30, 20);
    TFloatingWindow* window = f.Window();
    f.Bar->SetFloatingRows(2);
    const QRect bounds = window->BoundsRect();
    const int maximum = f.Bar->GetMaxFloatingRows();
    EXPECT_EQ(maximum, 6);
    for (int rows : {0, -1, maximum + 1}) {
        SCOPED_TRACE(rows);
        f.Bar->SetFloatingRows(rows);
        EXPECT_EQ(f.Bar->FloatingRows(), 2);
        EXPECT_EQ(window->BoundsRect(), bounds);
    }
}

TEST(VodFloatingWindow, MaxRowsAndSizesForRows)
{
    struct Case {
        std::vector<int> Widths;
        int MaxRows;
    };
    // 30-pixel items go one to a row at the minimum length 60; 70-pixel items are longer than
    // it, so the length is 72 and each fills a row (at most one row per item).
    const Case cases[] = {{{30, 30, 30}, 3}, {{70, 70, 70}, 3}, {{20, 20, 20, 20, 20}, 3}, {{30}, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Widths.size());
        ToolBarForm f;
        for (int width : c.Widths)
            f.Add(width, 20);
        EXPECT_EQ(f.Bar->GetMaxFloatingRows(), c.MaxRows);
    }

    // Three 30-pixel items, 26 thick with a 16-pixel caption.
    FloatingBarForm f(3, 30, 20);
    struct Size {
        int Rows;
        bool Valid;
        int Height;
        int Width;
    };
    const Size sizes[] = {{1, true, 42, 100}, {2, true, 68, 64}, {3, true, 94, 34}, {4, false, 0, 0}, {0, false, 0, 0}};
    for (const Size& s : sizes) {
        SCOPED_TRACE(s.Rows);
        int height = 0;
        int width = 0;
        EXPECT_EQ(f.Bar->GetFloatingSizeForRows(s.Rows, height, width), s.Valid);
        if (s.Valid) {
            EXPECT_EQ(height, s.Height);
            EXPECT_EQ(width, s.Width);
        }
    }
    // The toolbar takes the size of its rows, wrapping the items at that width.
    f.Bar->SetFloatingRows(2);
    EXPECT_EQ(f.Bar->Width(), 64);
    EXPECT_EQ(f.Bar->Height(), 68);
    EXPECT_EQ(f.Bar->ToolBarControls(2)->pos(), QPoint(2, 16 + 2 + 26));
}

TEST(VodFloatingWindow, TheSmallestLeftoverOfEveryWidthTriedTrimsTheWidth)
{
    // Items of 70, 35 and 70 in two rows: from 74 (the longest + 4) the widths 74 to 104 need
    // three rows, the first leaving nothing at the end of its first row (74 - 72 - 2 = 0);
    // 114 takes two (70 + 35, then 70). The smallest leftover seen is that 0, so 114 stays:
    // 26 thick with a 16-pixel caption, 2 x 26 + 16 = 68 high.
    ToolBarForm f;
    for (int width : {70, 35, 70})
        f.Add(width, 20);
    f.ShowActive();
    f.Bar->MakeFloating(200, 150, true);
    ASSERT_EQ(f.Bar->GetToolBarState(), tsFloating);
    int height = 0;
    int width = 0;
    ASSERT_TRUE(f.Bar->GetFloatingSizeForRows(2, height, width));
    EXPECT_EQ(width, 114);
    EXPECT_EQ(height, 68);
    // The toolbar of two rows takes that size; its window surrounds it.
    f.Bar->SetFloatingRows(2);
    EXPECT_EQ(f.Bar->Width(), 114);
    EXPECT_EQ(f.Bar->Height(), 68);
    EXPECT_EQ(f.Bar->FloatingWindow()->Width(), 114 + 2 * 2 + 2);
    EXPECT_EQ(f.Bar->ToolBarControls(1)->pos(), QPoint(2 + 70, 16 + 2));
    EXPECT_EQ(f.Bar->ToolBarControls(2)->pos(), QPoint(2, 16 + 2 + 26));
}

TEST(VodFloatingWindow, SystemCloseHidesTheToolBarStillFloating)
{
    FloatingBarForm f(2, 30, 20);
    TFloatingWindow* window = f.Window();
    ASSERT_TRUE(window->isVisible());
    window->close();
    EXPECT_FALSE(window->isVisible());
    EXPECT_FALSE(f.Bar->Visible());
    EXPECT_EQ(f.Bar->GetToolBarState(), tsFloating);
    EXPECT_EQ(f.Bar->FloatingWindow(), window);
    // The visibility timer does not bring a closed toolbar back.
    f.Bar->FloatingTimerTick();
    EXPECT_FALSE(window->isVisible());
}

TEST(VodFloatingWindow, WindowHidesAndShowsWithItsForm)
{
    FloatingBarForm f(2, 30, 20);
    TFloatingWindow* window = f.Window();
    ASSERT_TRUE(window->isVisible());
    f.Bar->FloatingTimerTick();
    EXPECT_TRUE(window->isVisible());

    f.Form->Hide();
    f.Bar->FloatingTimerTick();
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(f.Bar->AutoHiding());
    f.Form->Show();
    f.Bar->FloatingTimerTick();
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(f.Bar->AutoHiding());
}

TEST(VodFloatingWindow, TearingOffUnderAHiddenFormWaitsForIt)
{
    ToolBarForm f;
    f.Add(30, 20);
    f.Bar->MakeFloating(10, 10, true);
    ASSERT_NE(f.Bar->FloatingWindow(), nullptr);
    EXPECT_FALSE(f.Bar->FloatingWindow()->isVisible());
    EXPECT_TRUE(f.Bar->AutoHiding());
    f.ShowActive();
    f.Bar->FloatingTimerTick();
    EXPECT_TRUE(f.Bar->FloatingWindow()->isVisible());
}

TEST(VodFloatingWindow, SetToolBarFloatingMovesAFloatingToolBarsWindow)
{
    FloatingBarForm f(2, 30, 20);
    TFloatingWindow* window = f.Window();
    f.Bar->SetToolBarFloating(TPoint {50, 60});
    EXPECT_EQ(window->pos(), QPoint(50, 60));
    EXPECT_EQ(f.Bar->FloatingWindow(), window);
    // MakeFloating on a floating toolbar makes no second window.
    f.Bar->MakeFloating(0, 0, true);
    EXPECT_EQ(f.Bar->FloatingWindow(), window);
    EXPECT_EQ(window->pos(), QPoint(50, 60));
}

TEST(VodFloatingWindow, AVerticalToolBarFloatsHorizontalAndCaptionTaller)
{
    ToolBarForm f;
    f.Add(20, 30);
    f.Add(20, 30);
    f.Bar->SetPosition(daLeft);
    ASSERT_FALSE(f.Bar->IsHorizontal());
    f.ShowActive();
    f.Bar->MakeFloating(100, 100, true);
    EXPECT_TRUE(f.Bar->IsHorizontal());
    EXPECT_EQ(f.Bar->SizeAtDock(), 34);
    EXPECT_EQ(f.Bar->Height(), f.Bar->SizeAtDock() + f.Bar->CaptionHeight());
}

TEST(VodFloatingWindow, FloatingToolBarRefusesNoFloatingAndLocking)
{
    FloatingBarForm f(2, 30, 20);
    f.Bar->SetAllowFloating(false);
    EXPECT_TRUE(f.Bar->AllowFloating());
    f.Bar->SetLocked(true);
    EXPECT_FALSE(f.Bar->Locked());

    // A fixed toolbar takes both.
    ToolBarForm fixed;
    fixed.Bar->SetAllowFloating(false);
    fixed.Bar->SetLocked(true);
    EXPECT_FALSE(fixed.Bar->AllowFloating());
    EXPECT_TRUE(fixed.Bar->Locked());
}

TEST(VodFloatingWindow, WindowAndToolBarFreeEachOtherInEitherOrder)
{
    {
        // The toolbar frees its window, after leaving it.
        FloatingBarForm f(2, 30, 20);
        QPointer<TFloatingWindow> window = f.Window();
        Free(f.Bar);
        EXPECT_TRUE(window.isNull());
    }
    {
        // A window freed first (as its owner frees the later component first) takes the
        // toolbar with it, which does not free it again.
        FloatingBarForm f(2, 30, 20);
        QPointer<TVodCustomToolBar> bar = f.Bar;
        Free(f.Window());
        EXPECT_TRUE(bar.isNull());
    }
}

TEST(VodFloatingWindow, ClosingFloatingHidesAndTellsOnClose)
{
    FloatingBarForm f(2, 30, 20);
    TFloatingWindow* window = f.Window();
    int closes = 0;
    f.Bar->OnClose = [&](TObject* sender) {
        EXPECT_EQ(sender, f.Bar);
        ++closes;
    };
    // Pressed on the close button and released outside it, still on the toolbar.
    const TRect close = f.Bar->GetCloseButtonRect();
    ASSERT_GT(close.Width(), 0);
    const QPoint on((close.Left + close.Right) / 2, (close.Top + close.Bottom) / 2);
    QTest::mousePress(f.Bar, Qt::LeftButton, {}, on);
    QTest::mouseRelease(f.Bar, Qt::LeftButton, {}, QPoint(5, f.Bar->Height() - 3));
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(f.Bar->Visible());
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(f.Bar->GetToolBarState(), tsFloating);
}

TEST(VodFloatingWindow, PublishedProperties)
{
    TFloatingWindow window(nullptr);
    EXPECT_EQ(window.BorderColor(), TColor(0x6D6D6D));
    for (const char* name : {"VodCustomToolBar", "BorderWidth", "BorderColor"})
        EXPECT_NE(GetPropInfo(&window, QString::fromLatin1(name)), nullptr) << name;
    const TPropInfo* width = GetPropInfo(&window, QStringLiteral("BorderWidth"));
    ASSERT_NE(width, nullptr);
    SetPropValue(&window, *width, 5);
    EXPECT_EQ(window.BorderWidth(), 5);
}
