// The canvases of custom and graphic controls, and the hint window.
#include "platform/gui/Controls.h"

#include "platform/gui/Forms.h"

// ---------------------------------------------------------------------------------------
// TControlCanvas
// ---------------------------------------------------------------------------------------

TControlCanvas::~TControlCanvas()
{
    FreeHandle();
}

void TControlCanvas::SetPaintHandle(HDC dc)
{
    FreeHandle();
    SetHandle(dc);
}

void TControlCanvas::FreeHandle()
{
    SetHandle(nullptr);
    if (FOwnHandle) {
        DeleteDC(FOwnHandle);
        FOwnHandle = nullptr;
    }
}

void TControlCanvas::CreateHandle()
{
    // Outside a paint: a scratch surface over what can be seen of the control, as a paint's,
    // so measuring and clip queries work; what is drawn there is not shown.
    FreeHandle();
    QRect covered = FControl->VisibleBounds();
    if (covered.isEmpty())
        covered = QRect(0, 0, 1, 1);
    FMeasuring = QImage(covered.size(), QImage::Format_ARGB32_Premultiplied);
    FMeasuring.fill(0);
    FOwnHandle = CreateImageDC(&FMeasuring);
    SetWindowOrgEx(FOwnHandle, covered.x(), covered.y(), nullptr);
    SetHandle(FOwnHandle);
}

namespace {

// Puts dc into the canvas for one Paint, and takes it out again also when Paint raises.
class TPaintCanvasScope {
public:
    TPaintCanvasScope(TControlCanvas* canvas, HDC dc) : FCanvas(canvas) { FCanvas->SetPaintHandle(dc); }
    ~TPaintCanvasScope() { FCanvas->SetPaintHandle(nullptr); }
    TPaintCanvasScope(const TPaintCanvasScope&) = delete;
    TPaintCanvasScope& operator=(const TPaintCanvasScope&) = delete;

private:
    TControlCanvas* FCanvas;
};

} // namespace

// ---------------------------------------------------------------------------------------
// TCustomControl and TGraphicControl
// ---------------------------------------------------------------------------------------

TCustomControl::TCustomControl(TComponent* owner) : TWinControl(owner), FCanvas(std::make_unique<TControlCanvas>(this))
{
}

TCustomControl::~TCustomControl()
{
    // Owned components and children go while the canvas still exists.
    DestroyComponents();
}

void TCustomControl::PaintWindow(HDC dc)
{
    TPaintCanvasScope scope(FCanvas.get(), dc);
    Paint();
}

TGraphicControl::TGraphicControl(TComponent* owner)
    : TControl(owner), FCanvas(std::make_unique<TControlCanvas>(this))
{
}

TGraphicControl::~TGraphicControl()
{
    DestroyComponents();
}

void TGraphicControl::PaintWindow(HDC dc)
{
    TPaintCanvasScope scope(FCanvas.get(), dc);
    Paint();
}

// ---------------------------------------------------------------------------------------
// THintWindow
// ---------------------------------------------------------------------------------------

THintWindow::THintWindow(TComponent* owner) : TCustomControl(owner)
{
    setWindowFlags(Qt::ToolTip | Qt::FramelessWindowHint);
    setAttribute(Qt::WA_ShowWithoutActivating);
    // A new window has no size until it is given one (a window widget would start at
    // 640 x 480): hint windows that only grow to fit their text rely on it.
    resize(0, 0);
    SetVisibleFlag(false);
    SetColor(clInfoBk);
    Canvas()->SetFont(Screen->HintFont());
}

TRect THintWindow::CalcHintRect(int maxWidth, const QString& hint, void*)
{
    TRect rect = Rect(0, 0, maxWidth, 0);
    DrawText(Canvas()->Handle(), hint, -1, &rect, DT_CALCRECT | DT_LEFT | DT_WORDBREAK | DT_NOPREFIX);
    rect.Right += 6;
    rect.Bottom += 2;
    return rect;
}

void THintWindow::ActivateHint(const TRect& rect, const QString& hint)
{
    SetCaption(hint);
    TRect bounds = rect;
    bounds.Bottom += 4;
    // Keep the whole window on the desktop.
    const QRect desktop = Screen->DesktopRect();
    if (bounds.Top + bounds.Height() > desktop.bottom() + 1)
        OffsetRect(bounds, 0, desktop.bottom() + 1 - (bounds.Top + bounds.Height()));
    if (bounds.Left + bounds.Width() > desktop.right() + 1)
        OffsetRect(bounds, desktop.right() + 1 - (bounds.Left + bounds.Width()), 0);
    if (bounds.Left < desktop.left())
        OffsetRect(bounds, desktop.left() - bounds.Left, 0);
    if (bounds.Top < desktop.top())
        OffsetRect(bounds, 0, desktop.top() - bounds.Top);
    SetBounds(bounds.Left, bounds.Top, bounds.Width(), bounds.Height());
    SetVisibleFlag(true);
    show();
    Invalidate();
}

void THintWindow::ActivateHintData(const TRect& rect, const QString& hint, void*)
{
    ActivateHint(rect, hint);
}

void THintWindow::ReleaseHandle()
{
    SetVisibleFlag(false);
    hide();
}

void THintWindow::Paint()
{
    TCanvas* canvas = Canvas();
    TRect rect = ClientRect();
    canvas->Brush()->SetColor(clWindowFrame);
    canvas->FrameRect(rect);
    rect.Left += 3;
    rect.Top += 2;
    canvas->Font()->SetColor(Screen->HintFont()->Color());
    canvas->Brush()->SetStyle(bsClear);
    DrawText(canvas->Handle(), Caption(), -1, &rect, DT_LEFT | DT_NOPREFIX | DT_WORDBREAK);
}
