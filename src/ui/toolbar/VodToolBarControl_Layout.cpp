// The toolbar's item placement and sizing, its rectangles and hit tests.
#include "ui/toolbar/VodToolBarControl.h"

#include "platform/core/Properties.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/ImgList.h"
#include "ui/toolbar/VodFloatingWindow.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarRibbon.h"

#include <algorithm>
#include <cmath>

namespace {

// The thickness of a toolbar without items, and the length of one whose items are all hidden.
constexpr int DefaultThickness = 26;
constexpr int HiddenItemsLength = 15;

// Separators still take up length in the layout, but their cross size is left out of the thickness
// calculations in UpdateToolBarSize and GetDockedThickness, so a separator cannot thicken the
// toolbar.
bool IsSeparator(const TControl* control)
{
    return dynamic_cast<const TVodToolBarSeparator*>(control) != nullptr;
}

// A glow button smaller than large, or a toolbar button: stacked in columns on a ribbon.
bool IsStackedItem(const TControl* control)
{
    // A glow button is settled here by its size state alone; the toolbar button test below is not
    // reached for it.
    if (auto* glow = dynamic_cast<const TVodCustomGlowButton*>(control))
        return glow->ButtonSizeState() != bsLarge;
    return dynamic_cast<const TVodToolBarButton*>(control) != nullptr;
}

int Right(const TControl* control)
{
    return control->Left() + control->Width();
}

int Bottom(const TControl* control)
{
    return control->Top() + control->Height();
}

// lrint rounds to the nearest integer and, in the default rounding mode, takes halves to the even
// neighbour: 11 at a scale of 1.5 is 16.5 and gives 16.
int Scaled(int size)
{
    return int(std::lrint(size * double(ToolBarDPIScale)));
}

} // namespace

// ---- Quantities -----------------------------------------------------------------------------

TDragGripStyle TVodCustomToolBar::EffectiveDragGripStyle() const
{
    // The styler is consulted only off the ribbon, so FCurrentToolBarStyler must be set by then.
    return IsOnRibbonParent() ? dsNone : FCurrentToolBarStyler->DragGripStyle();
}

// Where the first item starts along the toolbar: a margin of 2, after the grip if there is one. A
// grip width of 7 gives 9.
int TVodCustomToolBar::GripOffset() const
{
    if (EffectiveDragGripStyle() == dsNone || FToolBarState == tsFloating)
        return 2;
    return FDragGripWidth + 2;
}

// The sizing code reserves this much at the end of the length and PtInRightHandle tests the same
// strip, so both must keep using this one value.
int TVodCustomToolBar::ScaledRightHandleWidth() const
{
    return Scaled(FPopupIndicatorWidth);
}

// The items' offset across the toolbar. PositionToolBarControls uses it as the top of a horizontal
// toolbar's items and as the left of a vertical one's.
int TVodCustomToolBar::ContentTop() const
{
    if (FToolBarState == tsFloating || (FShowCaption && FCaptionPosition == cpTop))
        return FCaptionHeight + 2;
    return 2;
}

// Measured along the length against the limits that UpdateToolBarSize last stored, so the answer
// is as current as that call. A width of 200 with a minimum of 150 gives 50.
int TVodCustomToolBar::GetShrinkRoom() const
{
    return IsHorizontal() ? Width() - Constraints()->MinWidth() : Height() - Constraints()->MinHeight();
}

int TVodCustomToolBar::GetGrowRoom() const
{
    return IsHorizontal() ? Constraints()->MaxWidth() - Width() : Constraints()->MaxHeight() - Height();
}

// ---- Placement ------------------------------------------------------------------------------

void TVodCustomToolBar::PositionToolBarControls(bool adjust)
{
    // A request made in one of these states is dropped here, not queued; the layout needs another
    // call once the state has ended.
    if (IsLoading() || FUpdateCount > 0 || !FControlListAlive)
        return;
    // Turning automatic placement off affects the fixed state alone; docked and floating toolbars
    // are still laid out.
    if (!FAutoPositionControls && FToolBarState == tsFixed)
        return;
    const bool designing = IsDesigning();
    const bool horizontal = IsHorizontal();
    const bool floating = FToolBarState == tsFloating;
    // A copy, so the loops below stay valid even if moving or resizing a control alters
    // FATBControls.
    const std::vector<TControl*> items = FATBControls;
    // Takes a control out of sight without touching its Visible flag, by putting it 2 past the
    // bottom or right edge. In a horizontal toolbar 26 high the control goes to a top of 28 and
    // keeps its left.
    auto moveAway = [&](TControl* control) {
        if (horizontal || floating)
            control->SetTop(Height() + 2);
        else
            control->SetLeft(Width() + 2);
    };
    auto place = [](TControl* control, int x, int y) {
        control->SetLeft(x);
        control->SetTop(y);
    };
    // Keeps FInternalControlPositioning set for the whole pass, including the UpdateToolBarSize
    // calls made from it, and clears it on every return. The destructor writes false and does not
    // restore an earlier value.
    struct Guard {
        bool& flag;
        explicit Guard(bool& f)
            : flag(f)
        {
            flag = true;
        }
        ~Guard() { flag = false; }
    } positioning(FInternalControlPositioning);

    if (IsOnRibbonPage() && !FAutoSize && FAutoPositionMultiRow) {
        // Rows of items: an item that does not fit starts a row under the taller ones.
        int x = 2;
        int y = 0;
        for (size_t index = 0; index < items.size(); ++index) {
            TControl* control = items[index];
            if (!control->Visible()) {
                moveAway(control);
                continue;
            }
            // The 2 is the right margin. In a toolbar 100 wide with x at 70, an item 30 wide
            // exceeds the remaining 28 and wraps.
            if (control->Width() > Width() - x - 2) {
                x = 2;
                // The new row must clear earlier items taller than this one, as they may reach
                // down beside it. With an item 40 wide and 66 high at 2, followed by items 22
                // high, the second row starts at x 42 and y 22.
                for (size_t earlier = 0; earlier < index; ++earlier)
                    if (items[earlier]->Visible() && items[earlier]->Height() > control->Height())
                        x = std::max(x, Right(items[earlier]));
                // The step down is the height of the item that wraps, not that of the row above.
                y += control->Height();
            }
            place(control, x, y);
            x += control->Width();
        }
        // The size is not driven by the items in this mode, so adjust has no effect here.
        return;
    }

    if (floating) {
        // With several rows the width decides where rows break, so the size is set before placing.
        // With one row the width is read from the last item's right edge, so it is set after
        // placing. Swapping either order would work from stale numbers.
        const int top = FCaptionHeight + 2;
        if (FFloatingRows > 1 && adjust)
            UpdateToolBarSize();
        int x = 2;
        int y = top;
        for (TControl* control : items) {
            if (!control->Visible()) {
                moveAway(control);
                continue;
            }
            if (FFloatingRows > 1 && control->Width() > Width() - x - 2) {
                // FSizeAtDock serves as the height of a row, so it has to match the current item
                // sizes; ImagesChanged measures it again for that reason.
                y += FSizeAtDock;
                x = 2;
            }
            place(control, x, y);
            x += control->Width();
        }
        if (FFloatingRows == 1 && adjust)
            UpdateToolBarSize();
        return;
    }

    if (horizontal && IsOnRibbonParent()) {
        // Columns: a large glow button or any other item takes one of its own, smaller glow
        // buttons stack three to a column.
        const int top = ContentTop();
        int x = GripOffset();
        int columnX = 0;
        int columnWidth = 0;
        int columnBottom = top;
        int stacked = 0;
        for (TControl* control : items) {
            // A badge keeps its own position and neither takes up room nor interrupts a stack.
            if (control->InheritsFrom(QStringLiteral("TVodBadge")))
                continue;
            // While designing, hidden items keep their place in the layout. Otherwise they are
            // skipped without resetting the stack, so small buttons on both sides of a hidden one
            // can share a column.
            if (!control->Visible() && !designing) {
                moveAway(control);
                continue;
            }
            auto* glow = dynamic_cast<TVodCustomGlowButton*>(control);
            if (glow)
                glow->SetIsOnRibbon(true);
            if (glow && glow->ButtonSizeState() != bsLarge) {
                if (stacked == 0) {
                    columnX = x;
                    columnWidth = 0;
                    columnBottom = top;
                }
                place(control, columnX, columnBottom);
                columnBottom += control->Height();
                columnWidth = std::max(columnWidth, control->Width());
                // The next column starts after the widest button so far. Buttons 50, 70 and 60
                // wide in a column at 2 move x to 52, 72 and 72.
                x = columnX + columnWidth;
                if (++stacked == 3)
                    stacked = 0;
                continue;
            }
            // An item with its own column closes an unfinished stack, so the next small button
            // opens a new column to its right.
            stacked = 0;
            if (!glow) {
                // The margin is looked up by property name because the items share no type that
                // declares it. It is added before placing, which leaves the gap on the item's
                // left.
                const TPropInfo* margin = GetPropInfo(control, QStringLiteral("LabelMargin"));
                if (margin && margin->Kind == TPropertyKind::Integer && margin->Getter)
                    x += GetPropValue(control, *margin).toInt();
            }
            place(control, x, top);
            x += control->Width();
        }
        // Sizing comes last because it reads the length from the positions just assigned.
        if (adjust)
            UpdateToolBarSize();
        return;
    }

    // A docked or fixed toolbar: one line along its length, from the grip on, across at the
    // content's edge.
    const int across = ContentTop();
    int along = GripOffset();
    for (TControl* control : items) {
        if (control->Visible() || designing) {
            // Items listed here get no room on the line. One with another parent is left alone,
            // since the coordinates moveAway uses are relative to this toolbar.
            if (Listed(FLUHidedControls, control)) {
                if (control->Parent() == this)
                    moveAway(control);
                continue;
            }
            if (horizontal) {
                place(control, along, across);
                along += control->Width();
            } else {
                place(control, across, along);
                along += control->Height();
            }
        } else {
            moveAway(control);
        }
    }
    if (adjust)
        UpdateToolBarSize();
}

// ---- Sizing ---------------------------------------------------------------------------------

void TVodCustomToolBar::UpdateToolBarSize()
{
    if (!FControlListAlive)
        return;
    const bool designing = IsDesigning();
    const bool floating = FToolBarState == tsFloating;
    const std::vector<TControl*>& items = FATBControls;
    TSizeConstraints* limits = Constraints();
    auto shown = [&](const TControl* control) { return control->Visible() || designing; };

    if (floating) {
        // One row; more rows follow the floating window's size rule.
        limits->SetMinWidth(0);
        // The limits stored for the docked shape are cleared before SetBounds, so they do not
        // constrain the floating one.
        limits->SetMaxWidth(0);
        limits->SetMinHeight(0);
        limits->SetMaxHeight(0);
        if (FFloatingRows == 1) {
            int width = FMinLength;
            for (auto control = items.rbegin(); control != items.rend(); ++control)
                if ((*control)->Visible()) {
                    // The last visible item in list order sets the width: a right edge of 118
                    // gives 120. Without a visible item the width stays at FMinLength.
                    width = std::max(FMinLength, Right(*control) + 2);
                    break;
                }
            SetBounds(Left(), Top(), width, FSizeAtDock + FCaptionHeight);
        } else {
            int height = 0;
            int width = 0;
            // Fills both values by reference, height first, the reverse of the order SetBounds
            // takes.
            GetFloatingSize(height, width);
            SetBounds(Left(), Top(), width, height);
        }
        // The window keeps its border around the toolbar.
        if (FFloatingWindow && FFloatingWindow->VodCustomToolBar() == this)
            FFloatingWindow->SetWindowSize();
        return;
    }

    const bool ribbon = IsOnRibbonParent();
    const bool horizontal = IsHorizontal();
    // The last item that is shown and not hidden for want of room decides the length.
    auto lastShown = [&]() -> int {
        // While designing, hidden items count as shown, matching the placement. The result is -1
        // if nothing qualifies.
        for (int index = int(items.size()) - 1; index >= 0; --index)
            if (shown(items[size_t(index)]) && !Listed(FLUHidedControls, items[size_t(index)]))
                return index;
        return -1;
    };
    // An empty toolbar keeps this length without room for the popup indicator; that is added
    // further down only if there are items.
    int length = FMinLength;
    if (!items.empty()) {
        const int last = lastShown();
        if (last < 0) {
            length = HiddenItemsLength;
        } else if (!horizontal) {
            length = Bottom(items[size_t(last)]);
        } else {
            length = Right(items[size_t(last)]);
            if (ribbon) {
                // The small items stacked with the last one may reach further right.
                int right = length;
                int stacked = 0;
                // If a column's buttons end at 52, 72 and 62, the last one gives 62 but the length
                // must be 72. Looking back three items may enter the column before, which does not
                // matter because that one ends further left.
                for (int index = last - 1; index >= 0 && stacked < 3; --index) {
                    TControl* control = items[size_t(index)];
                    if (!control->Visible())
                        continue;
                    if (!IsStackedItem(control))
                        break;
                    right = std::max(right, Right(control));
                    ++stacked;
                }
                if (right > 0)
                    length = right;
            }
        }
        if (FShowPopupIndicator)
            length += ScaledRightHandleWidth();
    }

    if (!horizontal) {
        // Two lengths are kept apart: length ends at the last item now laid out, while full also
        // counts visible items hidden for want of room.
        int full = GripOffset();
        int thickness = DefaultThickness;
        for (TControl* control : items)
            if (control->Visible()) {
                full += control->Height();
                if (!IsSeparator(control))
                    thickness = std::max(thickness, control->Width() + 4);
            }
        if (FShowPopupIndicator)
            full += ScaledRightHandleWidth();
        full = std::max(full, length);
        // Recorded before the FAutoSize test, so FMaxLength is up to date even when the toolbar
        // does not size itself.
        FMaxLength = full;
        if (!FAutoSize)
            return;
        limits->SetMinWidth(0);
        limits->SetMaxWidth(0);
        limits->SetMinHeight(std::min(FMinLength, length));
        limits->SetMaxHeight(full);
        // A height between the two lengths is left as it is. With length 120 and full 200, a
        // height of 160 stays, while 100 and 220 both become 120.
        if (Height() < length || (Height() > length && Height() > full))
            SetHeight(length);
        // On a vertical toolbar the caption runs along a side, so its height adds to the width.
        const int width = thickness + (FShowCaption ? FCaptionHeight : 0);
        if (Width() != width)
            SetWidth(width);
        return;
    }

    int full = 0;
    int thickness = DefaultThickness;
    if (Visible()) {
        full = GripOffset();
        for (TControl* control : items)
            if (shown(control)) {
                full += control->Width();
                if (!IsSeparator(control))
                    thickness = std::max(thickness, control->Height() + 4);
            }
        if (FShowPopupIndicator)
            full += ScaledRightHandleWidth();
        // Stacked buttons share a column, so summing widths would overstate a ribbon toolbar: 50,
        // 70 and 60 add up to 180 where the column takes 70. Off the ribbon the toolbar asks for
        // its full length instead.
        if (ribbon) {
            full = length;
        } else {
            full = std::max(full, length);
            length = full;
        }
    }
    const bool anyVisible = std::any_of(items.begin(), items.end(), [](const TControl* c) { return c->Visible(); });
    // A hidden toolbar, or an empty one on a ribbon page that hides when empty, collapses to
    // nothing. The minimum width below then becomes 0 too, which lets the collapse happen.
    if (!Visible() || (IsOnRibbonPage() && FHideOnEmpty && !anyVisible && !designing)) {
        length = 0;
        full = 0;
    }
    FMaxLength = full;
    if (!FAutoSize)
        return;
    limits->SetMinHeight(0);
    limits->SetMaxHeight(0);
    limits->SetMinWidth(std::min(FMinLength, length));
    // The width comes down before the maximum does, so the new limit does not meet a toolbar that
    // is still too wide.
    if (FDoCheckBoundChange && limits->MaxWidth() != full && Width() > full && Width() != length)
        SetWidth(length);
    limits->SetMaxWidth(full);
    if (Width() < length) {
        SetWidth(length);
    } else if (Width() > length && Width() > full) {
        // The flag is changed for this one SetWidth and then put back, so the caller's setting
        // survives.
        const bool allowBoundChange = FAllowBoundChange;
        FAllowBoundChange = !FDoCheckBoundChange;
        SetWidth(length);
        FAllowBoundChange = allowBoundChange;
    }
    // The clone in a compact popup is as tall as its group on the page, whose stacked columns
    // the thickness of its items alone would cut off.
    const int height
        = IsCompactClone() && !designing ? FSelfClone->Height() : thickness + (FShowCaption ? FCaptionHeight : 0);
    if (Height() != height)
        SetHeight(height);
}

// Measures all listed items, visible or not, apart from separators. The extra 4 is a margin of 2
// on both sides, and an empty list yields DefaultThickness.
int TVodCustomToolBar::GetDockedThickness(bool ForFloating) const
{
    int tallest = 0;
    int widest = 0;
    int buttonExtent = 0;
    int otherHeight = 0;
    const bool horizontal = IsHorizontal();
    for (TControl* control : FATBControls) {
        if (IsSeparator(control))
            continue;
        tallest = std::max(tallest, control->Height());
        widest = std::max(widest, control->Width());
        // These extents matter for a vertical toolbar about to float, where items lie in rows. A
        // button that can rotate contributes its width, another its height: a rotating one 24 wide
        // and 60 high beside a fixed one 22 high gives 24, and 28 with the margin.
        if (auto* button = dynamic_cast<TVodCustomToolBarButton*>(control))
            buttonExtent
                = std::max(buttonExtent, horizontal || button->CanRotate() ? control->Width() : control->Height());
        if (!dynamic_cast<TVodCustomToolBarControl*>(control))
            otherHeight = std::max(otherHeight, control->Height());
    }
    int result;
    if (ForFloating || FToolBarState == tsFloating)
        result = horizontal ? tallest + 4 : std::max(buttonExtent, otherHeight) + 4;
    else
        result = horizontal ? tallest + 4 : widest + 4;
    return std::max(result, DefaultThickness);
}

// Counts items hidden for want of room as well, since only Visible is tested. A floating toolbar
// is measured as a single row, however many it has.
int TVodCustomToolBar::GetFullLength() const
{
    const bool alongWidth = IsHorizontal() || FToolBarState == tsFloating;
    int length = GripOffset();
    for (TControl* control : FATBControls)
        if (control->Visible())
            length += alongWidth ? control->Width() : control->Height();
    if (FShowPopupIndicator)
        length += ScaledRightHandleWidth();
    return std::max(length, FMinLength);
}

void TVodCustomToolBar::SetImages(TCustomImageList* Value)
{
    if (Value == FImages)
        return;
    const bool floating = FToolBarState == tsFloating;
    if (FImages) {
        // A missing list counts as 0 high. Going from images 16 high to 24 makes a horizontal
        // toolbar 8 higher. With no previous list nothing is changed here, and ImagesChanged does
        // the sizing.
        const int heightChange = (Value ? Value->Height() : 0) - FImages->Height();
        const int widthChange = (Value ? Value->Width() : 0) - FImages->Width();
        if (IsHorizontal())
            SetHeight(Height() + heightChange);
        else
            SetWidth(Width() + widthChange);
        if (floating && !IsLoading())
            FSizeAtDock += heightChange;
    }
    // The field must hold the new list before ImagesChanged runs, since that reads FImages.
    SetNotifiedField(FImages, Value);
    ImagesChanged();
}

void TVodCustomToolBar::ImagesChanged()
{
    const bool floating = FToolBarState == tsFloating;
    // Marks the item resizing as internal. The flag is cleared again before
    // PositionToolBarControls, which sets and clears it for itself.
    FInternalControlPositioning = true;
    AdjustItemSizes();
    FInternalControlPositioning = false;
    PositionToolBarControls(true);
    if (FImages) {
        AdjustItemSizes();
        for (TControl* control : std::vector<TControl*>(FATBControls))
            if (auto* button = dynamic_cast<TVodCustomToolBarButton*>(control))
                button->GenerateShade();
    }
    if (floating && !IsLoading()) {
        // The row height can be measured only after the items have their new sizes. The second
        // layout is needed because floating rows and bounds are computed from FSizeAtDock.
        FSizeAtDock = GetDockedThickness(true);
        PositionToolBarControls(true);
    }
    Invalidate();
}

// ---- Rectangles and hit tests ---------------------------------------------------------------

TRect TVodCustomToolBar::GetCaptionRect() const
{
    const int height = IsOnRibbonPage() ? FCaptionHeight : Scaled(FCaptionHeight);
    TRect rect = ClientRect();
    // A floating toolbar has its caption at the top whatever FShowCaption and FCaptionPosition
    // say.
    if (FToolBarState == tsFloating) {
        rect.Bottom = rect.Top + height;
        return rect;
    }
    if (!FShowCaption)
        return Rect(0, 0, 0, 0);
    if (IsHorizontal()) {
        if (FCaptionPosition == cpTop)
            rect.Bottom = rect.Top + height;
        else
            rect.Top = rect.Bottom - height;
    } else if (FCaptionPosition == cpTop) {
        // On a vertical toolbar cpTop means the left side and any other position the right, with
        // the caption height used as a width.
        rect.Right = rect.Left + height;
    } else {
        rect.Left = rect.Right - height;
    }
    return rect;
}

TRect TVodCustomToolBar::GetContentRect() const
{
    TRect rect = ClientRect();
    const TRect caption = GetCaptionRect();
    if (FToolBarState == tsFloating) {
        rect.Top = caption.Bottom;
        return rect;
    }
    // Must come before the caption is used: the empty rectangle returned for a missing caption
    // would otherwise pull an edge of the content to 0.
    if (!FShowCaption)
        return rect;
    if (IsHorizontal()) {
        if (FCaptionPosition == cpTop)
            rect.Top = caption.Bottom;
        else
            rect.Bottom = caption.Top;
    } else if (FCaptionPosition == cpTop) {
        rect.Left = caption.Right;
    } else {
        rect.Right = caption.Left;
    }
    return rect;
}

TRect TVodCustomToolBar::GetCloseButtonRect() const
{
    if (FToolBarState != tsFloating || !FShowClose)
        return Rect(0, 0, 0, 0);
    const TRect caption = GetCaptionRect();
    // With the caption's right edge at 200 and FCaptionHeight 15, the button spans 184 to 199.
    return Rect(caption.Right - FCaptionHeight - 1, caption.Top + 1, caption.Right - 1, caption.Bottom - 1);
}

TRect TVodCustomToolBar::GetOptionButtonRect() const
{
    if (FToolBarState != tsFloating || !FShowOptionIndicator)
        return Rect(0, 0, 0, 0);
    const TRect caption = GetCaptionRect();
    // Without a close button the option button takes its place. Otherwise it sits to the left with
    // a gap of 2: a close button starting at 184 puts it at 167 to 182.
    if (!FShowClose)
        return Rect(caption.Right - FCaptionHeight - 1, caption.Top + 1, caption.Right - 1, caption.Bottom - 1);
    const TRect close = GetCloseButtonRect();
    return Rect(close.Left - FCaptionHeight - 2, close.Top, close.Left - 2, close.Bottom);
}

TRect TVodCustomToolBar::GetCaptionOptionButtonRect() const
{
    // Applies to a horizontal, non-floating toolbar with a caption, and gives way to the right
    // handle. The result for no button lies wholly at -1, outside the client area.
    if (!FShowOptionIndicator || FShowRightHandle || !FShowCaption || FToolBarState == tsFloating || !IsHorizontal())
        return Rect(-1, -1, -1, -1);
    const TRect caption = GetCaptionRect();
    TRect rect = Rect(caption.Right - FCaptionHeight + 1, caption.Top + 2, caption.Right - 1, caption.Bottom - 1);
    if (GlobalScenicRibbon())
        rect.Right -= 2;
    return rect;
}

// Expects a floating toolbar, because the button rectangles are empty in other states and would
// set the right edge to 0. The option button is tested first as it lies left of the close button.
TRect TVodCustomToolBar::GetFloatingCaptionDragRect() const
{
    TRect caption = GetCaptionRect();
    if (FShowOptionIndicator)
        caption.Right = GetOptionButtonRect().Left;
    else if (FShowClose)
        caption.Right = GetCloseButtonRect().Left;
    return caption;
}

bool TVodCustomToolBar::PtInFloatingCaption(TPoint P) const
{
    return FToolBarState == tsFloating && PtInRect(GetFloatingCaptionDragRect(), P);
}

bool TVodCustomToolBar::PtInDragGrip(TPoint P) const
{
    if (EffectiveDragGripStyle() == dsNone || FToolBarState == tsFloating)
        return false;
    // The grip is hit across the toolbar's whole thickness, from the same edge that GripOffset
    // measures from.
    const TRect grip = IsHorizontal() ? Rect(0, 0, FDragGripWidth, Height()) : Rect(0, 0, Width(), FDragGripWidth);
    return PtInRect(grip, P);
}

bool TVodCustomToolBar::PtInRightHandle(TPoint P) const
{
    // Both flags are needed for a hit, although the sizing code reserves the room for
    // FShowPopupIndicator alone.
    if (!FShowPopupIndicator || !FShowRightHandle)
        return false;
    const int width = ScaledRightHandleWidth();
    const TRect handle
        = IsHorizontal() ? Rect(Width() - width, 0, Width(), Height()) : Rect(0, Height() - width, Width(), Height());
    return PtInRect(handle, P);
}

bool TVodCustomToolBar::PtInCloseButton(TPoint P) const
{
    return FToolBarState == tsFloating && PtInRect(GetCloseButtonRect(), P);
}

bool TVodCustomToolBar::PtInOptionButton(TPoint P) const
{
    return FToolBarState == tsFloating && PtInRect(GetOptionButtonRect(), P);
}
