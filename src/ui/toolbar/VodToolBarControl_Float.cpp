// Floating: tearing the toolbar off into its floating window, the window's rows and
// visibility, closing it.
#include "platform/core/Timer.h"
#include "platform/gui/Forms.h"
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodFloatingWindow.h"
#include "ui/toolbar/VodToolBarControl.h"
#include "ui/toolbar/VodToolBarDraw.h"

#include <QCursor>
#include <QGuiApplication>

namespace {

// Interval of the timer that keeps the floating window's visibility in step with its form.
constexpr unsigned FloatingTimerInterval = 40;

// The item length along a toolbar of orientation position.
int ItemLength(const TControl* control, TDockAlign position)
{
    return IsHorizontalAlign(position) ? control->Width() : control->Height();
}

} // namespace

bool TVodCustomToolBar::FloatingWindowsPlaceable()
{
    return ToolBarWindowsCanBePlaced();
}

void TVodCustomToolBar::EnterFloatingWindow(TFloatingWindow* Window)
{
    FToolBarState = tsFloating;
    LeaveDockPanel();
    FCurrentDock = nullptr;
    FFloatingWindow = Window;
    Window->SetVodCustomToolBar(this);
    if (!IsHorizontal())
        SetPosition(daTop);
    SetHeight(Height() + FCaptionHeight);
}

void TVodCustomToolBar::FreeFloatingWindow()
{
    TFloatingWindow* window = FFloatingWindow;
    // A window that still hosts the toolbar (a dock the panel refused) stays.
    if (window && Parent() == window)
        return;
    if (FFloatingTimer) {
        Free(FFloatingTimer);
        FFloatingTimer = nullptr;
    }
    FAutoHiding = false;
    if (!window)
        return;
    FFloatingWindow = nullptr;
    window->SetVodCustomToolBar(nullptr);
    window->Hide();
    // Freed once control is back in the event loop: the mouse event that docked the
    // toolbar may still be on its way through this window.
    window->Release();
}

void TVodCustomToolBar::FloatingWindowGone(TFloatingWindow* Window)
{
    if (Window != FFloatingWindow)
        return;
    FFloatingWindow = nullptr;
    if (FFloatingTimer) {
        Free(FFloatingTimer);
        FFloatingTimer = nullptr;
    }
}

void TVodCustomToolBar::SetToolBarFloating(TPoint P)
{
    if (FFloatingWindow) {
        FFloatingWindow->SetBounds(P.X, P.Y, FFloatingWindow->Width(), FFloatingWindow->Height());
        return;
    }
    if (FToolBarState != tsFloating)
        MakeFloating(P.X, P.Y, true);
}

void TVodCustomToolBar::MakeFloating(int X, int Y, bool UsePoint)
{
    if (IsOnRibbonParent() || FFloatingWindow || FToolBarState == tsFloating || !FloatingWindowsPlaceable())
        return;
    // The form to follow is the one the toolbar is on now (its own, when never docked).
    TCustomForm* form = DockTargetForm();
    auto* window = new TFloatingWindow(Owner(), 0);
    TCustomVodToolBarStyler* styler = FCurrentToolBarStyler;
    window->SetBorderIcons(0);
    window->SetBorderStyle(bsNone);
    window->SetCtl3D(false);
    window->SetFormStyle(fsStayOnTop);
    window->SetPosition(poDesigned);
    window->SetBorderWidth(styler->FloatingWindowBorderWidth());
    window->SetBorderColor(styler->FloatingWindowBorderColor());
    const TColor colorTo = styler->Color()->ColorTo();
    window->SetColor(colorTo != clNone ? colorTo : styler->Color()->Color());
    const QPoint cursor = QCursor::pos();
    const TPoint at = UsePoint ? TPoint {X, Y} : TPoint {cursor.x(), cursor.y()};

    FSizeAtDock = GetDockedThickness(true);
    RestoreHiddenControls();
    SetParent(window);
    window->SetWindowSize();
    window->SetBounds(at.X, at.Y, window->Width(), window->Height());

    FParentForm = form;
    // A hidden toolbar keeps its window hidden until it is shown; a hidden form hides it
    // until the form shows again.
    FAutoHiding = false;
    if (Visible()) {
        if (!form || form->isVisible())
            window->Show();
        else
            FAutoHiding = true;
    }

    if (!FFloatingTimer) {
        FFloatingTimer = new TTimer(this);
        FFloatingTimer->SetInterval(FloatingTimerInterval);
        FFloatingTimer->SetOnTimer([this](TObject*) { FloatingTimerTick(); });
    }
    FFloatingTimer->SetEnabled(true);
}

void TVodCustomToolBar::CloseFloating()
{
    if (FToolBarState != tsFloating)
        return;
    if (FAutoDockOnClose && FLastDock) {
        SetParent(FLastDock);
        FreeFloatingWindow();
        return;
    }
    if (FFloatingWindow)
        FFloatingWindow->Hide();
    SetVisible(false);
    if (OnClose)
        OnClose(this);
}

TCustomForm* TVodCustomToolBar::ParentForm() const
{
    return FParentForm;
}

TCustomForm* TVodCustomToolBar::DockTargetForm() const
{
    if (FLastDock)
        return dynamic_cast<TCustomForm*>(GetParentForm(FLastDock));
    if (FToolBarState == tsFloating || FFloatingWindow)
        return FParentForm;
    return dynamic_cast<TCustomForm*>(GetParentForm(const_cast<TVodCustomToolBar*>(this)));
}

void TVodCustomToolBar::FloatingTimerTick()
{
    if (!FParentForm || !FFloatingWindow)
        return;
    const bool formShown = FParentForm->isVisible();
    if (!formShown && FFloatingWindow->isVisible()) {
        FFloatingWindow->Hide();
        FAutoHiding = true;
    } else if (formShown && !FFloatingWindow->isVisible() && FAutoHiding) {
        FAutoHiding = false;
        FFloatingWindow->Show();
    }
}

// ---- Floating rows --------------------------------------------------------------------------

void TVodCustomToolBar::SetFloatingRows(int Value)
{
    if (Value <= 0 || Value > GetMaxFloatingRows() || Value == FFloatingRows)
        return;
    FFloatingRows = Value;
    if (IsLoading())
        return;
    PositionToolBarControls(true);
    if (FToolBarState == tsFloating && FFloatingWindow)
        FFloatingWindow->SetWindowSize();
}

int TVodCustomToolBar::GetMaxFloatingRows() const
{
    // The rows the items need at the narrowest sensible length: the longest item and a
    // margin, at least the minimum length.
    int longest = 0;
    for (const TControl* control : FATBControls)
        longest = std::max(longest, ItemLength(control, FPosition));
    const int length = std::max(longest + 2, FMinLength);
    int rows = 1;
    int p = 2;
    for (const TControl* control : FATBControls) {
        const int w = ItemLength(control, FPosition);
        if (w > length - p) {
            ++rows;
            p = 2;
        }
        p += w;
        if (p >= length) {
            ++rows;
            p = 2;
        }
    }
    if (rows > 1)
        rows = std::min(rows, int(FATBControls.size()));
    return rows;
}

namespace {

// The narrowest width at which items wrap into at most Rows rows (growing by 10 from the
// longest item + 4, at least minLength), less the smallest space any row left at its end,
// over every width tried; the rows it takes.
struct TFloatingLayout {
    int Rows;
    int Width;
};

TFloatingLayout LayOutFloating(const std::vector<int>& lengths, int Rows, int minLength)
{
    int longest = 0;
    for (int w : lengths)
        longest = std::max(longest, w);
    int width = std::max(longest + 4, minLength);
    // The smallest space left at the end of a row, kept across the widths tried: a width
    // that needed too many rows still counts.
    int leftover = width;
    for (;;) {
        int rows = 1;
        int p = 2;
        for (int w : lengths) {
            if (width - p - 2 < w) {
                leftover = std::min(leftover, width - p - 2);
                p = 2;
                ++rows;
                if (rows > Rows)
                    break;
            }
            p += w;
        }
        if (rows > Rows) {
            width += 10;
            continue;
        }
        if (rows > 1) {
            leftover = std::min(leftover, width - p - 2);
            width -= leftover;
        }
        return {rows, width};
    }
}

} // namespace

bool TVodCustomToolBar::GetFloatingSizeForRows(int Rows, int& AHeight, int& AWidth) const
{
    if (Rows <= 0 || Rows > GetMaxFloatingRows())
        return false;
    std::vector<int> lengths;
    for (const TControl* control : FATBControls)
        lengths.push_back(ItemLength(control, FPosition));
    const TFloatingLayout layout = LayOutFloating(lengths, Rows, FMinLength);
    AHeight = layout.Rows * FSizeAtDock + FCaptionHeight;
    AWidth = layout.Width;
    return true;
}

void TVodCustomToolBar::GetFloatingSize(int& AHeight, int& AWidth) const
{
    std::vector<int> lengths;
    for (const TControl* control : FATBControls)
        if (control->Visible())
            lengths.push_back(ItemLength(control, FPosition));
    const TFloatingLayout layout = LayOutFloating(lengths, std::max(1, FFloatingRows), FMinLength);
    AHeight = layout.Rows * FSizeAtDock + FCaptionHeight;
    AWidth = layout.Width;
}
