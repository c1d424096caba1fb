// The floating toolbar window.
#include "ui/toolbar/VodFloatingWindow.h"

#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/gdi/Gdi.h"
#include "ui/toolbar/VodToolBarControl.h"

#include <QCloseEvent>

namespace {

// The press test in MouseDown and the hover cursor in MouseMove both use this width, so changing
// it moves the two together.
constexpr int EdgeBand = 5;

} // namespace

TFloatingWindow::TFloatingWindow(TComponent* AOwner, int)
    : TCustomForm(AOwner)
    , FOwner(AOwner)
{
    // The window shows without taking the activation from the form, so that the drag which
    // tore the toolbar off keeps the pointer.
    setAttribute(Qt::WA_ShowWithoutActivating);
}

TFloatingWindow::TFloatingWindow(TComponent* AOwner)
    : TFloatingWindow(AOwner, 0)
{
}

TFloatingWindow::~TFloatingWindow()
{
    // Freed before its toolbar (with their owner): the toolbar, still a child, goes with the
    // window and must not free it again.
    if (FVodCustomToolBar)
        FVodCustomToolBar->FloatingWindowGone(this);
}

void TFloatingWindow::SetBorderWidth(int Value)
{
    if (Value == FBorderWidth)
        return;
    FBorderWidth = Value;
    // The width is also the toolbar's inset, so the window has to be laid out again and not just
    // repainted.
    SetWindowSize();
}

void TFloatingWindow::SetWindowSize()
{
    if (!FVodCustomToolBar)
        return;
    const int inset = FBorderWidth + 1;
    // With a BorderWidth of 2 and a 100 x 30 toolbar the window becomes 106 x 36 and the toolbar
    // sits at (3, 3), which leaves 3 pixels on each side.
    SetBounds(Left(), Top(), FVodCustomToolBar->Width() + 2 * FBorderWidth + 2,
        FVodCustomToolBar->Height() + 2 * FBorderWidth + 2);
    FVodCustomToolBar->SetBounds(inset, inset, FVodCustomToolBar->Width(), FVodCustomToolBar->Height());
    Invalidate();
}

void TFloatingWindow::Loaded()
{
    TCustomForm::Loaded();
    // MouseMove puts this cursor back when the pointer is off the edge bands; until loading ends
    // the field holds crDefault.
    FOldCursor = Cursor();
}

void TFloatingWindow::PaintWindow(HDC dc)
{
    TCustomForm::PaintWindow(dc);
    if (FBorderColor == clNone)
        return;
    const COLORREF color = ColorToColorRef(FBorderColor);
    HPEN pen = CreatePen(PS_SOLID, FBorderWidth, color);
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The stock null brush keeps Rectangle from filling the window. The old brush and pen go back
    // into the DC before DeleteObject, because a pen must not be deleted while it is selected.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, 1, 1, Width(), Height());
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
    // Squares the inner corners the wide pen rounds.
    const int b = FBorderWidth;
    // At BorderWidth 2 in a 106 x 36 window these are (2, 2), (103, 2), (2, 33) and (103, 33), the
    // pixels diagonally outside the toolbar's corners.
    SetPixel(dc, b, b, color);
    SetPixel(dc, Width() - b - 1, b, color);
    SetPixel(dc, b, Height() - b - 1, color);
    SetPixel(dc, Width() - b - 1, Height() - b - 1, color);
}

void TFloatingWindow::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomForm::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft)
        return;
    const TPoint at {X, Y};
    const int w = Width();
    const int h = Height();
    if (PtInRect(TRect {w - EdgeBand, 0, w, h}, at)) {
        FResizingClip = rcRight;
        // The start point on the drag axis is the edge itself, not the press: a press at X = w - 3
        // already counts as 3 pixels inwards.
        FMouseX = w;
        FMouseY = Y;
    } else if (PtInRect(TRect {0, h - EdgeBand, w, h}, at)) {
        FResizingClip = rcBottom;
        FMouseY = h;
        FMouseX = X;
    } else if (PtInRect(TRect {0, 0, EdgeBand, h}, at)) {
        FResizingClip = rcLeft;
        FMouseX = 0;
        FMouseY = Y;
    } else if (PtInRect(TRect {0, 0, w, EdgeBand}, at)) {
        FResizingClip = rcTop;
        FMouseY = 0;
        FMouseX = X;
    } else {
        return;
    }
    FResizing = true;
    // 0 means no step yet, which asks for the longer first movement; ResizeTo sets 1 after an
    // outward step and 2 after an inward one.
    FResizingDir = 0;
}

void TFloatingWindow::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomForm::MouseMove(Shift, X, Y);
    const int w = Width();
    const int h = Height();
    TCursor cursor = FOldCursor;
    if ((X >= 0 && X < EdgeBand) || (X >= w - EdgeBand && X < w))
        cursor = crSizeWE;
    else if ((Y >= 0 && Y < EdgeBand) || (Y >= h - EdgeBand && Y < h))
        cursor = crSizeNS;
    if (Cursor() != cursor)
        SetCursor(cursor);
    if (FResizing && (Shift & ssLeft))
        ResizeTo(X, Y);
}

// Turns the pointer position into a target row count, lets the toolbar resize, then resets the
// drag's start point to the edge's new place so that the next step is measured from there.
void TFloatingWindow::ResizeTo(int X, int Y)
{
    TVodCustomToolBar* bar = FVodCustomToolBar;
    if (!bar)
        return;
    // Left and right edges change the width (fewer rows outwards), top and bottom the
    // height (more rows outwards). Outward movement and the pointer's reach are measured
    // from the edge that stays.
    const bool sideways = FResizingClip == rcLeft || FResizingClip == rcRight;
    const bool farEdge = FResizingClip == rcRight || FResizingClip == rcBottom;
    // Dragging the left edge of a 106 pixel wide window to X = -8 gives moved -8, outward 8 and
    // reach 114.
    const int moved = sideways ? X - FMouseX : Y - FMouseY;
    const int outward = farEdge ? moved : -moved;
    const int reach = sideways ? (farEdge ? X : Width() - X) : (farEdge ? Y : Height() - Y);
    const int rows = bar->FloatingRows();
    const int outRows = sideways ? rows - 1 : rows + 1;
    const int inRows = sideways ? rows + 1 : rows - 1;
    const int border = 2 * FBorderWidth;
    auto extentFor = [&](int Rows, int& extent) {
        int height = 0;
        int width = 0;
        if (!bar->GetFloatingSizeForRows(Rows, height, width))
            return false;
        extent = sideways ? width : height;
        return true;
    };
    // Stepping on is tried before undoing. Example of an undo: the right edge went outwards from 3
    // rows to 2, and 3 rows are 80 wide; with a BorderWidth of 2 the pointer at X = 84 or less
    // brings the 3 rows back. An undo leaves FResizingDir as it was.
    int target = 0;
    int extent = 0;
    if ((FResizingDir == 0 && outward > 5) || (FResizingDir == 1 && outward > 2)) {
        target = outRows;
        FResizingDir = 1;
    } else if ((FResizingDir == 0 && outward < -5) || (FResizingDir == 2 && outward <= -3)) {
        target = inRows;
        FResizingDir = 2;
    } else if (FResizingDir == 1 && extentFor(inRows, extent) && reach <= border + extent + (sideways ? 0 : 2)) {
        // Back inside the size before the last outward step: undo it.
        target = inRows;
    } else if (FResizingDir == 2 && extentFor(outRows, extent) && reach >= border + extent) {
        target = outRows;
    } else {
        return;
    }
    const int oldWidth = Width();
    const int oldHeight = Height();
    // The code below reads Width() and Height() as the new size, so the window must have been
    // resized by the time this returns.
    bar->SetFloatingRows(target);
    if (bar->FloatingRows() != rows)
        Invalidate();
    switch (FResizingClip) {
    case rcRight: FMouseX = Width(); break;
    case rcBottom: FMouseY = Height(); break;
    case rcLeft:
        // Going from 106 to 86 wide moves Left by +20, which holds the right edge still. X is
        // relative to the window, so the left edge is 0 again afterwards.
        SetLeft(Left() + oldWidth - Width());
        FMouseX = 0;
        break;
    case rcTop:
        SetTop(Top() + oldHeight - Height());
        FMouseY = 0;
        break;
    }
}

// The release of whichever button ends the drag, since Button is not tested.
void TFloatingWindow::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomForm::MouseUp(Button, Shift, X, Y);
    FResizing = false;
    FResizingDir = 0;
    FMouseX = 0;
    FMouseY = 0;
}

void TFloatingWindow::closeEvent(QCloseEvent* event)
{
    // The base class handles the close first, so that isVisible() below shows whether the window
    // really went away.
    TCustomForm::closeEvent(event);
    // The application's quit closes every window; the toolbar keeps its visibility then, so
    // that the layout saved afterwards still shows it.
    if (!isVisible() && FVodCustomToolBar && !Application->Terminated())
        FVodCustomToolBar->SetVisible(false);
}

void RegisterVodFloatingWindowClasses()
{
    using W = TFloatingWindow;
    RegisterClass<W, TCustomForm>()
        .Component()
        .Object("VodCustomToolBar", "TVodCustomToolBar", &W::VodCustomToolBar, &W::SetVodCustomToolBar)
        .Property("BorderWidth", &W::BorderWidth, &W::SetBorderWidth)
        .Default(2)
        .Color("BorderColor", &W::BorderColor, &W::SetBorderColor)
        .Default(int(0x808080));
}
