// The quick access toolbar: items, placement, overflow, the application and customize
// buttons, styling, key tips and hints of disabled items.
#include "ui/ribbon/VodQuickAccessToolBar.h"

#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/gui/ControlsRegistration.h"
#include "platform/gui/FormFrame.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodGDIP.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodRibbonButtons.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/toolbar/VodOptionSelector.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarStyler.h"

#include <QApplication>
#include <QBuffer>
#include <QIcon>
#include <QScopedValueRollback>

#include <algorithm>
#include <cmath>
#include <utility>

// Lays out a row of items on the ribbon pager and moves those that do not fit into an overflow
// popup. FCtrlList holds the placed items by their Left, FHiddenCtrlList the overflowed ones. A
// change is followed by RebuildControlList, UpdateBounds, PositionItems and UpdateOverflow in that
// order, since overflow is judged by the positions just set. Two flags and an update count keep
// the toolbar's own moves from starting that round again. Colours come from the pager's styler,
// and the application button, key tips and hints build on the same lists.
std::function<unsigned(TCustomForm*, TPoint)> QATTrackSystemMenu = TrackSystemMenu;
// AppButtonClick calls through these two variables, so another function can be put in place
// without changing the class.
std::function<void(TCustomForm*, unsigned)> QATPerformSystemCommand = PerformSystemCommand;

namespace {

// Two clicks on the application button within this many milliseconds close the form.
constexpr quint32 AppButtonDoubleClickTime = 300;

// In the default rounding mode a half goes to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int RoundScaled(double value)
{
    return int(std::nearbyint(value));
}

// S rounded to one decimal.
double ScaleOneDecimal()
{
    // A scale of 1.25 becomes 12.5, rounds to the even 12 and gives 1.2, so widths built on this
    // differ slightly from those scaled by ToolBarDPIScale itself.
    return std::nearbyint(double(ToolBarDPIScale) * 10.0) / 10.0;
}

// Compares addresses and does not read the controls, so the list may hold an entry whose control
// is already gone.
template <class T> bool Listed(const std::vector<T*>& list, const TControl* control)
{
    return std::find(list.begin(), list.end(), control) != list.end();
}

// Takes out every entry with this address; a control that is not listed changes nothing.
template <class T> void Unlist(std::vector<T*>& list, const TControl* control)
{
    list.erase(std::remove(list.begin(), list.end(), control), list.end());
}

// The children of a control, in child order.
std::vector<TControl*> ChildrenOf(const TWinControl* control)
{
    // A copy, so that callers can free a child or give it another parent during their walk.
    std::vector<TControl*> children;
    for (int index = 0; index < control->ControlCount(); ++index)
        children.push_back(control->Controls(index));
    return children;
}

} // namespace

// ---- TAppIconGlowButton -----------------------------------------------------------------

TAppIconGlowButton::TAppIconGlowButton(TComponent* AOwner)
    : TVodGlowButton(AOwner)
{
}

// ---- TVodCustomQuickAccessToolBar -------------------------------------------------------

TVodCustomQuickAccessToolBar::TVodCustomQuickAccessToolBar(TComponent* AOwner)
    : TCustomControl(AOwner)
{
    // No desktop composition here: never on glass.
    SetControlStyle((ControlStyle() & ~csOpaque) | csAcceptsControls);
}

TVodCustomQuickAccessToolBar::~TVodCustomQuickAccessToolBar()
{
    // A pager going too saves its state while the toolbar's place can still be read.
    if (TVodToolBarPager* pager = Pager(); pager && pager->IsDestroying())
        pager->SaveStateBeforeDestruction();
}

TVodToolBarPager* TVodCustomQuickAccessToolBar::Pager() const
{
    // Null while the toolbar has no parent. The layout methods take that as a reason to do
    // nothing.
    return dynamic_cast<TVodToolBarPager*>(Parent());
}

TCustomVodToolBarStyler* TVodCustomQuickAccessToolBar::GetToolBarStyler() const
{
    const TVodToolBarPager* pager = Pager();
    return pager ? pager->CurrentToolBarStyler() : nullptr;
}

bool TVodCustomQuickAccessToolBar::UsesFlatTones() const
{
    // True for three flat group styles, and then only if the pager uses colour tones. The geometry
    // methods use it to choose between the flat layout and the one with a shaped end.
    const TVodToolBarPager* pager = Pager();
    if (!pager || !pager->UsesColorTones())
        return false;
    const TGroupStyle style = pager->GroupStyle();
    return style == gsOffice2013 || style == gsOffice2016 || style == gsOffice2019;
}

// ---- Properties -------------------------------------------------------------------------

void TVodCustomQuickAccessToolBar::SetCustomizeHint(const QString& Value)
{
    FCustomizeHint = Value;
    // Without a button the text just waits in the field; SetShowCustomizeOption passes it on when
    // it creates one.
    if (FCustomizeButton)
        FCustomizeButton->SetHint(Value);
}

void TVodCustomQuickAccessToolBar::SetImages(TCustomImageList* Value)
{
    if (FImages == Value)
        return;
    TCustomImageList* old = FImages;
    FImages = Value;
    // The toolbar grows by the difference of the image heights: from 16 to 24 adds 8, and removing
    // a list of 16 takes 16 off. A first list does not change the height.
    if (old)
        SetHeight(Height() + (Value ? Value->Height() - old->Height() : -old->Height()));
    {
        // Resizing an item can make the toolbar align its children. The flag puts that off until
        // the whole row has its new sizes.
        QScopedValueRollback<bool> placing(FInternalUpdatingControlPos, true);
        for (TControl* control : FCtrlList)
            if (auto* item = dynamic_cast<TVodCustomToolBarControl*>(control))
                item->AdjustSize();
    }
    PositionItems(true);
    // A second pass after the placing, needed only when there are images: sizes are taken again
    // and the buttons' shades are made from the new pictures.
    if (Value)
        for (TControl* control : FCtrlList) {
            if (auto* item = dynamic_cast<TVodCustomToolBarControl*>(control))
                item->AdjustSize();
            if (auto* button = dynamic_cast<TVodCustomToolBarButton*>(control))
                button->GenerateShade();
        }
    Invalidate();
}

void TVodCustomQuickAccessToolBar::SetDisabledImages(TCustomImageList* Value)
{
    if (FDisabledImages == Value)
        return;
    FDisabledImages = Value;
    for (TControl* control : FCtrlList)
        if (auto* item = dynamic_cast<TVodCustomToolBarControl*>(control))
            item->AdjustSize();
    Invalidate();
}

void TVodCustomQuickAccessToolBar::SetShowCustomizeOption(bool Value)
{
    // Clear and UpdateOverflow rely on this test: they set false and then true to run the whole
    // set-up again.
    if (FShowCustomizeOption == Value)
        return;
    FShowCustomizeOption = Value;
    if (Value) {
        if (FCustomizeButton) {
            // Switching the option off leaves the button with size 0 by 0, so an existing one gets
            // its size back here.
            FCustomizeButton->SetVisible(false);
            FCustomizeButton->SetBounds(
                FCustomizeButton->Left(), FCustomizeButton->Top(), ScaledButtonWidth(), Height());
        } else {
            // Creating and parenting the button reports a new child; the flag keeps that from
            // starting a layout with a half prepared button.
            QScopedValueRollback<bool> placing(FInternalUpdatingControlPos, true);
            FCustomizeButton = new TVodVistaButton(this);
            FCustomizeButton->SetArrowStyle(asWithLine);
            FCustomizeButton->SetScrollArrow(saBottom);
            FCustomizeButton->SetBounds(0, 0, ScaledButtonWidth(), Height());
            FCustomizeButton->OnClick = [this](TObject* Sender) { CustomizeClick(Sender); };
            FCustomizeButton->SetHint(FCustomizeHint);
        }
        QScopedValueRollback<bool> placing(FInternalUpdatingControlPos, true);
        // The parent is set even for an existing button, because the overflow panel may have taken
        // it over.
        FCustomizeButton->SetParent(this);
        if (TCustomVodToolBarStyler* styler = GetToolBarStyler())
            FCustomizeButton->SetAppearance(styler->GlowButtonAppearance());
        FCustomizeButton->SetVisible(true);
    } else if (FCustomizeButton) {
        // The button is kept for the next time and only hidden and shrunk.
        FCustomizeButton->SetVisible(false);
        FCustomizeButton->SetBounds(FCustomizeButton->Left(), FCustomizeButton->Top(), 0, 0);
    }
    UpdateBounds();
    PositionItems();
    UpdateOverflow();
}

void TVodCustomQuickAccessToolBar::SetAppIconAlphaBlended(bool Value)
{
    if (FAppIconAlphaBlended == Value)
        return;
    FAppIconAlphaBlended = Value;
    if (!IsDesigning())
        UpdateAppButton();
}

// ---- Items ------------------------------------------------------------------------------

void TVodCustomQuickAccessToolBar::AddToolBarControl(TControl* AControl)
{
    // A control that is already a child keeps its place.
    if (!AControl || AControl->Parent() == this)
        return;
    AControl->SetParent(this);
    // Items are ordered by Left, so starting at the toolbar's right edge puts the new one last.
    if (IsDesigning())
        AControl->SetLeft(Width());
}

void TVodCustomQuickAccessToolBar::RemoveControl(TControl* AControl)
{
    // The control is only forgotten here. It is neither freed nor given another parent by the
    // toolbar.
    Unlist(FCtrlList, AControl);
    Unlist(FHiddenCtrlList, AControl);
    if (FOverflowWindowPanel)
        FOverflowWindowPanel->RemoveControl(AControl);
}

void TVodCustomQuickAccessToolBar::Clear()
{
    if (IsDestroying())
        return;
    {
        // While children are freed the flag keeps CMControlChange from laying out the row again
        // after each of them.
        QScopedValueRollback<bool> placing(FInternalUpdatingControlPos, true);
        for (TControl* control : ChildrenOf(this)) {
            if (IsFixedPart(control))
                continue;
            // Overflowed items can still be children. Taking this one off the list first keeps the
            // second loop from freeing it again.
            Unlist(FHiddenCtrlList, control);
            Free(control);
        }
        FCtrlList.clear();
        // The list is emptied before its items are freed, because Notification erases from
        // FHiddenCtrlList and would disturb a loop running over it.
        const std::vector<TControl*> overflowed = std::exchange(FHiddenCtrlList, {});
        for (TControl* control : overflowed) {
            if (IsFixedPart(control))
                continue;
            try {
                Free(control);
            } catch (...) {
                // An item that fails to go is left to its owner.
            }
        }
    }
    if (FShowCustomizeOption) {
        // Off and on again brings the customize button back from the overflow panel and gives it
        // its size and colours anew.
        SetShowCustomizeOption(false);
        SetShowCustomizeOption(true);
    }
    RebuildControlList();
    UpdateBounds();
    PositionItems();
    UpdateOverflow();
}

bool TVodCustomQuickAccessToolBar::IsFixedPart(const TControl* Control) const
{
    // The toolbar's own parts are children like the items, so list building, width sums and Clear
    // use this test to leave them out. Null is not a fixed part.
    return Control
        && (Control == FCustomizeButton || Control == FScrollButton
            || Control == static_cast<const TControl*>(FOverflowWindow)
            || Control == static_cast<const TControl*>(FOverflowWindowPanel) || Control == FApp);
}

bool TVodCustomQuickAccessToolBar::IsStyledButton(const TControl* Control) const
{
    // The application button is a fixed part but takes the item colours; the other fixed parts are
    // refused.
    return Control == FApp || !IsFixedPart(Control);
}

void TVodCustomQuickAccessToolBar::RebuildControlList()
{
    // The list of placed items is built afresh, while the overflow list is kept and only purged,
    // since it alone records which items did not fit.
    FCtrlList.clear();
    CollectItems();
    PurgeControlList();
}

void TVodCustomQuickAccessToolBar::CollectItems()
{
    for (TControl* control : ChildrenOf(this)) {
        // At design time invisible items are listed too. Skipping what is in FHiddenCtrlList keeps
        // an item from standing in both lists.
        if ((!control->Visible() && !IsDesigning()) || IsFixedPart(control)
            || dynamic_cast<TAppIconGlowButton*>(control) || Listed(FHiddenCtrlList, control))
            continue;
        // Inserted before the first item further right, so equal positions keep child order: Lefts
        // of 40, 10 and 40 give the second child, then the first, then the third.
        auto at = std::find_if(FCtrlList.begin(), FCtrlList.end(),
            [control](const TControl* listed) { return listed->Left() > control->Left(); });
        FCtrlList.insert(at, control);
    }
}

void TVodCustomQuickAccessToolBar::PurgeControlList()
{
    // An item stays hidden while it is a child of the toolbar or of the overflow panel. The
    // entries are only compared, never read: an item freed while its form frees its
    // components may still be listed here.
    std::vector<TControl*> children = ChildrenOf(this);
    if (FOverflowWindowPanel) {
        const std::vector<TControl*> onPanel = ChildrenOf(FOverflowWindowPanel);
        children.insert(children.end(), onPanel.begin(), onPanel.end());
    }
    std::erase_if(FHiddenCtrlList, [&children](const TControl* listed) {
        return std::find(children.begin(), children.end(), listed) == children.end();
    });
}

// ---- Geometry ---------------------------------------------------------------------------

int TVodCustomQuickAccessToolBar::ScaledButtonWidth() const
{
    // The scale is rounded to one decimal before the multiplication, and the product is then
    // rounded to whole pixels.
    return RoundScaled(ScaleOneDecimal() * FButtonWidth);
}

TRect TVodCustomQuickAccessToolBar::GetInnerRect() const
{
    TRect r = ClientRect();
    // In full size the row has no shaped ends and no reserved button place, so the whole client
    // area counts.
    if (FFullSize)
        return r;
    if (GlobalScenicRibbon() || UsesFlatTones()) {
        r.Top += 1;
        r.Left -= 1;
        r.Right += 1;
    } else {
        // Here the place for the customize or overflow button is taken off the right end. The flat
        // branch above does not do that, and UpdateOverflow makes up for it.
        r.Right -= ScaledButtonWidth() + FButtonGap;
        r.Top += 3;
    }
    return r;
}

int TVodCustomQuickAccessToolBar::GetLeftPartWidth() const
{
    if (FFullSize)
        return 4;
    if ((GlobalTabGlass() && GlobalScenicRibbon()) || UsesFlatTones())
        return 11;
    // The shaped left end grows with the height: a toolbar 26 pixels high gives 13 + 2 = 15.
    return Height() / 2 + 2;
}

int TVodCustomQuickAccessToolBar::GetRightPartWidth() const
{
    if (FFullSize)
        return 4;
    if ((GlobalTabGlass() && GlobalScenicRibbon()) || UsesFlatTones())
        return 5;
    return 12;
}

TRect TVodCustomQuickAccessToolBar::GetControlsRect() const
{
    TRect r = GetInnerRect();
    // Left is replaced, not moved, so the shift that GetInnerRect makes on the left has no effect
    // here; the right edge does build on it.
    r.Left = GetLeftPartWidth();
    r.Right -= GetRightPartWidth();
    r.Bottom -= 1;
    return r;
}

TRect TVodCustomQuickAccessToolBar::GetScrollButtonRect() const
{
    return TRect {Width() - ScaledButtonWidth(), 1, Width(), Height()};
}

int TVodCustomQuickAccessToolBar::GetMinWidth() const
{
    return RoundScaled(60.0 * ToolBarDPIScale);
}

int TVodCustomQuickAccessToolBar::GetRequiredWidth() const
{
    int width = 0;
    for (TControl* control : ChildrenOf(this)) {
        const bool shown = control->Visible() || IsDesigning();
        // The application button counts only while really visible, even at design time. Overflowed
        // items are passed over because the next loop adds them wherever they are, so none is
        // counted twice.
        if (control == FApp ? control->Visible() : shown && !IsFixedPart(control) && !Listed(FHiddenCtrlList, control))
            width += control->Width();
    }
    for (const TControl* control : FHiddenCtrlList)
        if (!IsFixedPart(control))
            width += control->Width();
    // Item widths are already in screen pixels, so the scale applies to the fixed parts alone.
    // Counting the overflowed items makes this the width at which the whole row would fit, which
    // lets the toolbar grow back.
    return width
        + RoundScaled((GetLeftPartWidth() + GetRightPartWidth() + FButtonWidth + FButtonGap) * ScaleOneDecimal());
}

// ---- Placement --------------------------------------------------------------------------

void TVodCustomQuickAccessToolBar::UpdateBounds()
{
    TVodToolBarPager* pager = Pager();
    // Without a pager there is no rectangle to take, so the bounds stay as they are.
    if (FInternalUpdatingSize || !pager)
        return;
    const TRect r = pager->GetQATRect();
    // SetBounds calls UpdateBounds and UpdateOverflow in turn, and both return at once while this
    // flag is set. The overflow step therefore has to come from a later call.
    QScopedValueRollback<bool> sizing(FInternalUpdatingSize, true);
    if (FFullSize) {
        SetBounds(r.Left, r.Top, std::max(r.Width(), GetMinWidth()), r.Height());
    } else if (pager->Caption()->Visible()) {
        // The minimum wins over the room available. At scale 1 a need of 500 in a space of 300
        // gives 300, but a space of 40 gives the minimum of 60.
        SetBounds(r.Left, r.Top, std::max(std::min(GetRequiredWidth(), r.Width()), GetMinWidth()), r.Height());
        if (!IsDesigning())
            pager->Invalidate();
    }
}

// Places the listed items edge to edge from the left, then parks the overflowed ones and sets the
// button at the end of the row. With DoSize the toolbar's own width is fitted afterwards.
void TVodCustomQuickAccessToolBar::PositionItems(bool DoSize)
{
    if (FInternalUpdatingControlPos || IsLoading() || FUpdateCount > 0)
        return;
    const TRect r = GetControlsRect();
    int x = r.Left;
    // Leaves 16 scaled pixels for the application button at the start of the row. In full size
    // that button sits on the pager instead, so no room is needed.
    if ((GlobalScenicRibbon() || UsesFlatTones()) && !FFullSize)
        x += RoundScaled(16.0 * ToolBarDPIScale);
    {
        QScopedValueRollback<bool> placing(FInternalUpdatingControlPos, true);
        for (TControl* control : FCtrlList) {
            // Centred vertically: an item 20 high in an area 24 high starts 2 pixels below its
            // top.
            control->SetBounds(x, r.Top + (r.Height() - control->Height()) / 2, control->Width(), control->Height());
            x += control->Width();
        }
        // Overflowed items that are still children wait above the visible area: a height of 22
        // gives a top of -24, so the item ends at -2. Those on the overflow panel are left alone.
        for (TControl* control : FHiddenCtrlList)
            if (control->Parent() == this)
                control->SetTop(-control->Height() - 2);
        // The customize and overflow buttons share one place. The empty or filled overflow list
        // decides which of them is positioned.
        if (FCustomizeButton && FCustomizeButton->Visible() && FHiddenCtrlList.empty()) {
            int left = Width() - FCustomizeButton->Width();
            if (FFullSize)
                left = x;
            else if (GlobalScenicRibbon() || UsesFlatTones())
                left = GetScrollButtonRect().Left;
            FCustomizeButton->SetBounds(left, r.Top, FCustomizeButton->Width(), r.Height());
        }
        if (FScrollButton && FScrollButton->Visible() && !FHiddenCtrlList.empty())
            FScrollButton->SetBounds(
                FFullSize ? x : GetScrollButtonRect().Left, r.Top, FScrollButton->Width(), r.Height());
    }
    // Done after the block above, so FInternalUpdatingControlPos has its former value again when
    // the toolbar is resized.
    if (DoSize)
        UpdateBounds();
}

// Works in one direction per call: if a placed item passes the limit, items go into overflow;
// otherwise as many as fit come back from it.
void TVodCustomQuickAccessToolBar::UpdateOverflow()
{
    TVodToolBarPager* pager = Pager();
    if (!pager || FUpdateCount > 0 || FInternalUpdatingControlPos || FInternalUpdatingSize || IsLoading())
        return;
    if ((GlobalScenicRibbon() || UsesFlatTones()) && FApp)
        FApp->SetVisible(pager->Caption()->Visible());
    int limit = GetControlsRect().Right;
    // GetInnerRect keeps no room for the end button in these layouts, so its width comes off the
    // limit here.
    if ((GlobalTabGlass() && GlobalScenicRibbon()) || UsesFlatTones())
        limit -= ScaledButtonWidth();

    // Finds the first item that ends beyond the limit. With a limit of 80 and items ending at 40,
    // 70 and 100 it is the third, and whatever follows goes along, however narrow.
    auto first = std::find_if(FCtrlList.begin(), FCtrlList.end(),
        [limit](const TControl* control) { return control->Left() + control->Width() > limit; });
    if (first != FCtrlList.end()) {
        {
            QScopedValueRollback<bool> placing(FInternalUpdatingControlPos, true);
            if (!FScrollButton || !FScrollButton->Visible())
                ShowScrollButton(true);
            // Put in front, because these items stood to the left of the ones that overflowed
            // earlier.
            FHiddenCtrlList.insert(FHiddenCtrlList.begin(), first, FCtrlList.end());
            FCtrlList.erase(first, FCtrlList.end());
            if (FCustomizeButton && FCustomizeButton->Parent() == this && FCustomizeButton->Visible())
                FCustomizeButton->SetVisible(false);
        }
        // The moved items are already in FHiddenCtrlList, so collecting passes over them.
        RebuildControlList();
        // The overflowed items go above the visible area at once.
        PositionItems(false);
        return;
    }
    if (FHiddenCtrlList.empty()) {
        // Nothing overflowed any more (the items were freed or cleared): no overflow button.
        if (FScrollButton && FScrollButton->Visible()) {
            ShowScrollButton(false);
            if (FShowCustomizeOption && FCustomizeButton && !FCustomizeButton->Visible()) {
                SetShowCustomizeOption(false);
                SetShowCustomizeOption(true);
            }
        }
        return;
    }
    // Returning items continue right of the last placed one, or start at the left of the area if
    // none is placed.
    int x = FCtrlList.empty() ? GetControlsRect().Left : FCtrlList.back()->Left() + FCtrlList.back()->Width();
    int space = limit - x;
    {
        QScopedValueRollback<bool> placing(FInternalUpdatingControlPos, true);
        // Items return in order and only whole. With 50 pixels free and two items of 30, the first
        // comes back, 20 remain and the second stays, as do those behind it.
        while (!FHiddenCtrlList.empty() && space > 0 && FHiddenCtrlList.front()->Width() <= space) {
            TControl* control = FHiddenCtrlList.front();
            if (control->Parent() != this) {
                control->SetParent(this);
                // Collecting sorts by Left, so an item coming from the panel has to stand right of
                // the placed ones to keep its order.
                control->SetLeft(x);
                x += control->Width();
            }
            space -= control->Width();
            FHiddenCtrlList.erase(FHiddenCtrlList.begin());
        }
    }
    // With the last item back, the customize button takes the end place again, also when the
    // overflow panel had become its parent.
    if (FHiddenCtrlList.empty()) {
        ShowScrollButton(false);
        if (FShowCustomizeOption
            && (!FCustomizeButton || FCustomizeButton->Parent() != this || !FCustomizeButton->Visible())) {
            SetShowCustomizeOption(false);
            SetShowCustomizeOption(true);
        }
    }
    RebuildControlList();
    PositionItems(false);
}

void TVodCustomQuickAccessToolBar::BeginUpdate()
{
    // BeginUpdate and EndUpdate both do nothing on an invisible toolbar, so visibility must not
    // change between the two or the count no longer matches.
    if (!Visible())
        return;
    ++FUpdateCount;
    setUpdatesEnabled(false);
}

void TVodCustomQuickAccessToolBar::EndUpdate()
{
    if (!Visible())
        return;
    // Calls nest: the layout below runs when the outermost EndUpdate brings the count to 0. A
    // surplus call does not take it below 0.
    if (FUpdateCount > 0)
        --FUpdateCount;
    if (FUpdateCount > 0)
        return;
    setUpdatesEnabled(true);
    Invalidate();
    RebuildControlList();
    UpdateBounds();
    PositionItems();
    UpdateOverflow();
}

void TVodCustomQuickAccessToolBar::Update()
{
    Repaint();
    // The application button comes first, because GetRequiredWidth counts its width while it is
    // visible.
    UpdateAppButton();
    RebuildControlList();
    UpdateBounds();
    PositionItems();
    UpdateOverflow();
    ApplyStylerToButtons();
}

// ---- Overflow popup ---------------------------------------------------------------------

void TVodCustomQuickAccessToolBar::ShowScrollButton(bool Value)
{
    // Nothing to do if the state already fits. A button that does not exist yet passes this test
    // and is handled below.
    if (FScrollButton && FScrollButton->Visible() == Value)
        return;
    if (!Value) {
        if (FScrollButton)
            FScrollButton->SetVisible(false);
        return;
    }
    // Made when items first overflow. UpdateOverflow holds FInternalUpdatingControlPos at that
    // moment, so the new child does not start another layout.
    if (!FScrollButton) {
        FScrollButton = new TVodVistaButton(this);
        FScrollButton->SetParent(this);
        FScrollButton->SetArrowStyle(asDouble);
        FScrollButton->SetScrollArrow(saRight);
        FScrollButton->SetBounds(0, 0, ScaledButtonWidth(), Height());
        FScrollButton->OnMouseDown = [this](TObject* Sender, TMouseButton Button, TShiftState Shift, int X, int Y) {
            ScrollButtonMouseDown(Sender, Button, Shift, X, Y);
        };
    }
    const TRect r = GetScrollButtonRect();
    FScrollButton->SetBounds(r.Left, r.Top, FScrollButton->Width(), FScrollButton->Height());
    if (TCustomVodToolBarStyler* styler = GetToolBarStyler())
        FScrollButton->SetAppearance(styler->GlowButtonAppearance());
    FScrollButton->SetVisible(true);
}

void TVodCustomQuickAccessToolBar::BuildOverflowWindow()
{
    // No popup is built at design time; ShowOverflowWindow tests for the missing window.
    if (IsDesigning())
        return;
    // Window and panel are made once and filled again at each opening. The window owns the panel.
    if (!FOverflowWindow) {
        FOverflowWindow = new TOptionSelectorWindow(this, 0);
        FOverflowWindow->SetUpAsPopup(this);
        FOverflowWindow->OnHide = [this](TObject* Sender) { OverflowWindowHide(Sender); };
        FOverflowWindowPanel = new TControlSelectorPanel(FOverflowWindow);
        FOverflowWindowPanel->SetParent(FOverflowWindow);
    }
    TControlSelectorPanel* panel = FOverflowWindowPanel;
    // The panel's option menu and customizing features are switched off, so it serves as a plain
    // holder for the items.
    panel->SetShowAddAndRemoveBtn(false);
    panel->SetOptionsMenu(nullptr);
    panel->SetTextAutoOptionMenu(QString());
    panel->SetTextOptionMenu(QString());
    panel->SetCustomizer(nullptr);
    panel->SetVodToolBar(nullptr);
    if (TCustomVodToolBarStyler* styler = GetToolBarStyler()) {
        panel->ItemColorHot = styler->ButtonAppearance()->ColorHot();
        panel->ItemColorHotTo = styler->ButtonAppearance()->ColorHotTo();
        panel->ItemColorDown = styler->ButtonAppearance()->ColorDown();
        panel->ItemColorDownTo = styler->ButtonAppearance()->ColorDownTo();
        panel->ItemTextColor = styler->ButtonAppearance()->CaptionTextColor();
        panel->ItemTextColorHot = styler->ButtonAppearance()->CaptionTextColorHot();
        panel->ItemTextColorDown = styler->ButtonAppearance()->CaptionTextColorDown();
        panel->SetWindowBorderColor(styler->QATAppearance()->FullSizeBorderColor());
        panel->SetColor(styler->TabAppearance()->BackGround()->Color());
        panel->SetColorTo(styler->TabAppearance()->BackGround()->ColorTo());
    }
    FOverflowWindow->SetOptionsPanel(panel);
    panel->ClearControlList();
    {
        // AddControl can take an item away from the toolbar. Without the flag CMControlChange
        // would drop it from FHiddenCtrlList while the loop runs over that list.
        QScopedValueRollback<bool> placing(FInternalUpdatingControlPos, true);
        for (TControl* control : FHiddenCtrlList)
            panel->AddControl(control);
        // The customize button joins as the last entry. UpdateOverflow had hidden it, so it is
        // made visible again.
        if (FShowCustomizeOption && FCustomizeButton) {
            panel->AddControl(FCustomizeButton);
            FCustomizeButton->SetVisible(true);
        }
    }
    // The items are arranged before the window takes its size.
    panel->ArrangeControls();
    FOverflowWindow->SetWindowSize();
}

// Fills the popup, then shows it at the given screen position, or by default just below the
// toolbar's right end and inside the work area.
void TVodCustomQuickAccessToolBar::ShowOverflowWindow(int X, int Y, bool UseXY)
{
    BuildOverflowWindow();
    if (!FOverflowWindow || FOverflowWindowPanel->IsEmpty())
        return;
    if (!UseXY) {
        TWinControl* host = Parent() ? Parent() : static_cast<TWinControl*>(this);
        const TPoint p = Parent() ? host->ClientToScreen(TPoint {Left() + Width() - 12, Top() + Height() + 1})
                                  : ClientToScreen(TPoint {Width() - 12, Height() + 1});
        X = p.X;
        Y = p.Y;
        const QRect area = Screen->WorkAreaRectAt(QPoint(X, Y));
        const int bottom = area.y() + area.height(), right = area.x() + area.width();
        // With a work area ending at 1000 and a popup 80 high, a Y of 950 becomes 1000 - 80 - 2 =
        // 918.
        if (Y + FOverflowWindow->Height() + 2 > bottom)
            Y = bottom - FOverflowWindow->Height() - 2;
        if (X + FOverflowWindow->Width() > right)
            X = right - FOverflowWindow->Width();
    }
    // The size is saved first, because the window is shown at 0 by 0 and gets its real size only
    // after Show.
    const int width = FOverflowWindow->Width(), height = FOverflowWindow->Height();
    FOverflowWindow->SetBounds(X, Y, 0, 0);
    FOverflowWindow->Show();
    FOverflowWindow->SetBounds(X, Y, width, height);
}

void TVodCustomQuickAccessToolBar::HideOverflowWindow()
{
    if (FOverflowWindow && FOverflowWindow->Visible())
        FOverflowWindow->Hide();
}

void TVodCustomQuickAccessToolBar::ScrollButtonMouseDown(TObject*, TMouseButton, TShiftState, int, int)
{
    // The button stays pressed while the popup is open; OverflowWindowHide releases it.
    if (FScrollButton)
        FScrollButton->SetDown(true);
    ShowOverflowWindow();
}

void TVodCustomQuickAccessToolBar::OverflowWindowHide(TObject*)
{
    if (FScrollButton)
        FScrollButton->SetDown(false);
}

// ---- Application button -----------------------------------------------------------------

void TVodCustomQuickAccessToolBar::UpdateAppButton()
{
    const int size = RoundScaled(16.0 * ToolBarDPIScale);
    const int top = (DefaultPagerCaptionHeight - size) / 2;
    // Created once. Later calls only adjust its size, picture, parent and place.
    if (!FApp) {
        FApp = new TAppIconGlowButton(this);
        FApp->SetBounds(0, top, size, size);
        FApp->SetParent(this);
        FApp->SetFocusType(ftNone);
        FApp->SetTransparent(true);
        FApp->SetCaption(QString());
        FApp->SetEnabled(true);
        FApp->OnClick = [this](TObject* Sender) { AppButtonClick(Sender); };
    }
    // The other layouts have no application button. Width 0 and the toolbar as parent undo what a
    // former full size layout may have set.
    if (!GlobalScenicRibbon() && !UsesFlatTones()) {
        FApp->SetVisible(false);
        FApp->SetWidth(0);
        FApp->SetParent(this);
        return;
    }
    FApp->SetBounds(FApp->Left(), FApp->Top(), size, size);
    FApp->SetVisible(true);
    // The application's icon: its large (32 x 32) picture for a button wider than 31
    // pixels, else its small (16 x 16) one.
    const QIcon icon = QApplication::windowIcon();
    if (!icon.isNull()) {
        const int iconSize = FApp->Width() > 31 ? 32 : 16;
        // The picture loads from a stream, so the icon is passed on as a PNG written to memory.
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        icon.pixmap(iconSize, iconSize).toImage().save(&buffer, "PNG");
        TMemoryStream stream;
        stream.Write(png.constData(), png.size());
        // Writing leaves the position at the end; without going back the picture would find
        // nothing to read.
        stream.Seek(0, soBeginning);
        FApp->Picture()->LoadFromStream(stream);
    }
    // In full size the button moves from the row to the pager itself, and the else branch brings
    // it back.
    if (FFullSize && Pager()) {
        FApp->SetParent(Pager());
        FApp->SetBounds(6, 7, FApp->Width(), FApp->Height());
    } else {
        FApp->SetParent(this);
        FApp->SetBounds(0, top, FApp->Width(), FApp->Height());
    }
}

void TVodCustomQuickAccessToolBar::AppButtonClick(TObject*)
{
    auto* form = dynamic_cast<TCustomForm*>(GetParentForm(this));
    if (!form)
        return;
    // The tick count is unsigned, so the difference stays right when it wraps: a click at
    // 4294967200 and the next at 100 are 196 ms apart.
    const quint32 now = GetTickCount();
    // Zero stands for no click so far. A first or late click records its time before the menu
    // opens, so the time spent in the menu counts towards the interval.
    if (FAppButtonTime == 0 || now - FAppButtonTime > AppButtonDoubleClickTime) {
        FAppButtonTime = now;
        const TPoint corner = FApp->ClientToScreen(TPoint {0, FApp->Height()});
        // The menu returns 0 if nothing was chosen, and no command is sent then.
        if (const unsigned command = QATTrackSystemMenu(form, corner))
            QATPerformSystemCommand(form, command);
        return;
    }
    // A second click within 300 ms closes the form.
    if (form != Application->MainForm()) {
        form->Close();
        return;
    }
    // Starts as true, so a main form without an OnCloseQuery handler may close. A handler that
    // clears it stops the shutdown before OnClose is called.
    bool canClose = true;
    if (form->OnCloseQuery)
        form->OnCloseQuery(form, canClose);
    if (!canClose)
        return;
    TCloseAction action = caFree;
    if (form->OnClose)
        form->OnClose(form, action);
    Application->Terminate();
}

// ---- Customize button -------------------------------------------------------------------

void TVodCustomQuickAccessToolBar::CustomizeClick(TObject*)
{
    // The event comes before the menu, so its handler can still prepare the menu that is about to
    // open.
    if (OnCustomizeClick)
        OnCustomizeClick(this);
    if (!FDropDownPopupMenu || !FCustomizeButton)
        return;
    // A menu command may lead to the button being freed. The QPointer is then null and the steps
    // after Popup are skipped.
    QPointer<TVodVistaButton> button(FCustomizeButton);
    button->SetDown(true);
    const TPoint p = ClientToScreen(TPoint {button->Left(), button->Top() + button->Height()});
    FDropDownPopupMenu->Popup(p.X, p.Y);
    if (!button)
        return;
    button->SetDown(false);
    // While the menu was open the pointer may have moved away, so the button is told that it left
    // and drops its hot look.
    button->Perform(CM_MOUSELEAVE, 0, 0);
    if (button->Enabled() && !button->Down())
        button->Invalidate();
}

// ---- What the pager calls ---------------------------------------------------------------

void TVodCustomQuickAccessToolBar::SetFullSize(bool Value)
{
    // An unchanged value skips the whole layout round.
    if (FFullSize == Value)
        return;
    FFullSize = Value;
    RebuildControlList();
    UpdateBounds();
    PositionItems();
    UpdateOverflow();
    // Placed a second time, because UpdateOverflow can return without positioning the buttons it
    // has just shown or hidden.
    PositionItems();
    UpdateAppButton();
}

void TVodCustomQuickAccessToolBar::ApplyStylerChange(int Code)
{
    // Code 0 repaints and restyles, 10 to 12 only repaint, 2 and 7 only restyle; other codes have
    // no effect.
    if (Code == 0 || (Code >= 10 && Code <= 12))
        Invalidate();
    if (Code == 0 || Code == 2 || Code == 7)
        ApplyStylerToButtons();
}

void TVodCustomQuickAccessToolBar::ApplyStylerToButtons()
{
    TCustomVodToolBarStyler* styler = GetToolBarStyler();
    if (!styler)
        return;
    auto* styled = dynamic_cast<IVodStyle*>(styler);
    // Glow buttons get a copy of the styler's colours. Other controls that know styles get the
    // style's number instead, unless the styler is set to tsCustom.
    const auto apply = [&](TControl* control) {
        if (!IsStyledButton(control))
            return;
        if (auto* glow = dynamic_cast<TVodCustomGlowButton*>(control)) {
            glow->Appearance()->Assign(styler->GlowButtonAppearance());
        } else if (auto* item = dynamic_cast<IVodStyle*>(control)) {
            if (styled && styler->FNewRUZStyle != tsCustom)
                item->SetComponentStyle(styler->FNewRUZStyle);
        }
    };
    for (TControl* control : ChildrenOf(this))
        apply(control);
    // Overflowed items that are still children were handled by the loop above, so this one takes
    // those on the panel.
    for (TControl* control : FHiddenCtrlList)
        if (control->Parent() != this)
            apply(control);
    // The customize button is a fixed part that the lambda refuses, so it is styled on its own,
    // wherever its parent is.
    if (FCustomizeButton)
        FCustomizeButton->SetAppearance(styler->GlowButtonAppearance());
}

void TVodCustomQuickAccessToolBar::ApplyQATColorTones(const TColorTones& Tones)
{
    const TVodToolBarPager* pager = Pager();
    // Unset tones leave the colours as they are, and so does a pager that does not use tones.
    if (ColorTonesUnset(Tones) || !pager || !pager->UsesColorTones())
        return;
    for (TControl* control : ChildrenOf(this))
        if (auto* glow = dynamic_cast<TVodCustomGlowButton*>(control); glow && IsStyledButton(control))
            glow->SetColorTones(Tones);
    for (TControl* control : FHiddenCtrlList)
        if (auto* glow = dynamic_cast<TVodCustomGlowButton*>(control); glow && control->Parent() != this)
            glow->SetColorTones(Tones);
    if (!FScrollButton || !FScrollButton->Visible())
        return;
    // The overflow button is refused by IsStyledButton, so its colours are set one by one. Main
    // and mirror colour are the same and the gradient ends are clNone, for a flat look.
    TGlowButtonAppearance* a = FScrollButton->Appearance();
    a->SetColor(Tones.Background.BrushColor);
    a->SetColorMirror(Tones.Background.BrushColor);
    a->SetBorderColor(Tones.Background.BorderColor);
    a->SetColorHot(Tones.Hover.BrushColor);
    a->SetColorMirrorHot(Tones.Hover.BrushColor);
    a->SetBorderColorHot(Tones.Hover.BorderColor);
    a->SetTextColorHot(Tones.Hover.TextColor);
    a->SetColorDown(Tones.Selected.BrushColor);
    a->SetColorMirrorDown(Tones.Selected.BrushColor);
    a->SetBorderColorDown(Tones.Selected.BorderColor);
    a->SetTextColorDown(Tones.Selected.TextColor);
    a->SetColorTo(clNone);
    a->SetColorMirrorTo(clNone);
    a->SetColorHotTo(clNone);
    a->SetColorMirrorHotTo(clNone);
    a->SetColorDownTo(clNone);
    a->SetColorMirrorDownTo(clNone);
}

void TVodCustomQuickAccessToolBar::SetGlassMode(bool Value)
{
    // Glass mode is not switched on at design time, though it can be switched off there.
    if (FIsAeroVista == Value || (Value && IsDesigning()))
        return;
    FIsAeroVista = Value;
}

// ---- Key tips ---------------------------------------------------------------------------

bool TVodCustomQuickAccessToolBar::ProcessItemShortCutKey(const QString& Text, int& PartialCount)
{
    // Both sides are put in upper case, so the case of the typed keys does not matter.
    const QString key = Text.toUpper();
    for (TControl* control : FCtrlList) {
        auto* glow = dynamic_cast<TVodCustomGlowButton*>(control);
        if (!glow)
            continue;
        const QString tip = glow->ShortCutHint().toUpper();
        if (tip == key) {
            // A disabled or hidden item with the matching tip still uses up the key, but is not
            // clicked.
            if (glow->Enabled() && glow->Visible()) {
                glow->InvokeClick();
                if (!IsDesigning())
                    if (TVodToolBarPager* pager = Pager())
                        pager->RestoreFocus();
            }
            // The loop ends right after the click, which matters because a click handler may
            // change FCtrlList.
            return true;
        }
        // After typing A, tips AB and AC add 2 to the count and stay, while the tip B is hidden.
        if (!tip.isEmpty() && tip.startsWith(key))
            ++PartialCount;
        else
            glow->HideShortCutHint();
    }
    return false;
}

void TVodCustomQuickAccessToolBar::ShowItemShortCutHints()
{
    // The walk covers the placed items, so overflowed ones show no tip. Hiding asks for neither
    // state nor parent, so it also reaches items disabled since.
    for (TControl* control : FCtrlList)
        if (auto* glow = dynamic_cast<TVodCustomGlowButton*>(control))
            if (glow->Enabled() && glow->Visible() && glow->Parent() == this)
                glow->ShowShortCutHint();
}

void TVodCustomQuickAccessToolBar::HideItemShortCutHints()
{
    for (TControl* control : FCtrlList)
        if (auto* glow = dynamic_cast<TVodCustomGlowButton*>(control))
            glow->HideShortCutHint();
}

// ---- Overrides of the control base ------------------------------------------------------

void TVodCustomQuickAccessToolBar::Loaded()
{
    TCustomControl::Loaded();
    // Placing and overflow are skipped while the toolbar is loading, so the first full layout is
    // made here, after the inherited call.
    UpdateAppButton();
    RebuildControlList();
    UpdateBounds();
    PositionItems();
    UpdateOverflow();
    ApplyStylerToButtons();
}

void TVodCustomQuickAccessToolBar::SetParent(TWinControl* AParent)
{
    // Thrown before the inherited call, so a refused parent changes nothing. Null is accepted and
    // takes the toolbar off its pager.
    if (AParent && !dynamic_cast<TVodToolBarPager*>(AParent))
        throw Exception(QStringLiteral("Invalid Parent"));
    TCustomControl::SetParent(AParent);
}

void TVodCustomQuickAccessToolBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    // Compared with the result rather than with the arguments, since the inherited call may settle
    // on other bounds.
    const QRect before = BoundsRect();
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (BoundsRect() != before)
        AlignRequested();
    // The bounds asked for need not last: with a pager UpdateBounds fits the toolbar to the
    // pager's rectangle again.
    UpdateBounds();
    UpdateOverflow();
}

void TVodCustomQuickAccessToolBar::AlignRequested()
{
    TWinControl* parent = Parent();
    // Leaves FVisibleChanged set, so the repaint below waits until there is a parent.
    if (!parent)
        return;
    // Shown again: the glow buttons paint at once rather than after the pager.
    if (std::exchange(FVisibleChanged, false) && FUpdateCount == 0 && Pager() && !IsDesigning())
        for (TControl* control : ChildrenOf(this))
            if (auto* glow = dynamic_cast<TVodCustomGlowButton*>(control); glow && glow->Visible()) {
                glow->Repaint();
                glow->Invalidate();
            }
    parent->Invalidate();
}

void TVodCustomQuickAccessToolBar::AlignControls(TControl* AControl, TRect& Rect)
{
    TCustomControl::AlignControls(AControl, Rect);
    // The toolbar's own moves come through here too; without this test placing the items would
    // start placing them again.
    if (FInternalUpdatingControlPos)
        return;
    RebuildControlList();
    UpdateBounds();
    PositionItems();
    UpdateOverflow();
}

void TVodCustomQuickAccessToolBar::MouseMove(TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseMove(Shift, X, Y);
    if (FHintCtrl.Lends())
        FHintCtrl.Track(X, Y);
}

bool TVodCustomQuickAccessToolBar::LendsDisabledItemHints() const
{
    const TVodToolBarPager* pager = Pager();
    // Three conditions: a pager, its option for hints of disabled controls, and running outside
    // the designer.
    return pager && pager->ShowDisabledControlsHint() && !IsDesigning();
}

void TVodCustomQuickAccessToolBar::CMHintShow(TMessage& Message)
{
    TCustomControl::CMHintShow(Message);
    auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
    // Comes after the inherited handling, so the hint lent for a disabled item is applied on top
    // of what that filled in.
    if (info && FHintCtrl.Lends())
        FHintCtrl.Apply(*info, Hint());
}

void TVodCustomQuickAccessToolBar::CMControlChange(TMessage& Message)
{
    TCustomControl::CMControlChange(Message);
    auto* control = reinterpret_cast<TControl*>(Message.WParam);
    // LParam 0 means that the child leaves. The hint helper must drop it even when the toolbar
    // itself moves the item to the overflow panel.
    if (control && Message.LParam == 0)
        FHintCtrl.Forget(control);
    // A control that leaves (or is freed) other than by the toolbar's own moves is forgotten.
    if (control && Message.LParam == 0 && !FInternalUpdatingControlPos) {
        Unlist(FCtrlList, control);
        Unlist(FHiddenCtrlList, control);
    }
    // The toolbar's own moves and its popup parts do not change the row, so no layout follows for
    // them.
    if (FInternalUpdatingControlPos || !control || control == static_cast<TControl*>(FOverflowWindow)
        || control == static_cast<TControl*>(FOverflowWindowPanel))
        return;
    // An item may be freed while it sits in the overflow panel: the toolbar hears of it.
    if (Message.LParam != 0 && !IsFixedPart(control))
        control->FreeNotification(this);
    if (auto* button = dynamic_cast<TVodCustomToolBarButton*>(control); button && Message.LParam != 0)
        button->SetOffSet(1);
    if (auto* glow = dynamic_cast<TVodCustomGlowButton*>(control); glow && !glow->IsDestroying()) {
        if (TCustomVodToolBarStyler* styler = GetToolBarStyler(); styler && !IsLoading())
            glow->Appearance()->Assign(styler->GlowButtonAppearance());
        if (!IsDesigning()) {
            // A click or drop-down on an item closes the overflow popup, in case the item was used
            // from there.
            glow->OnInternalClick = [this](TObject* Sender) { InternalControlClick(Sender); };
            glow->OnInternalDropDown = [this](TObject* Sender) { InternalControlClick(Sender); };
        }
    }
    RebuildControlList();
    UpdateBounds();
    PositionItems();
    UpdateOverflow();
}

void TVodCustomQuickAccessToolBar::CMVisibleChanged(TMessage& Message)
{
    TCustomControl::CMVisibleChanged(Message);
    if (Visible()) {
        // AlignRequested reads and clears this mark, to repaint the glow buttons once after the
        // toolbar reappears.
        FVisibleChanged = true;
        // Nothing is changed in between: unless another update is open, the pair runs the full
        // layout and turns painting on again.
        BeginUpdate();
        EndUpdate();
    }
    // Below the ribbon the pager grows or shrinks by the row.
    if (TVodToolBarPager* pager = Pager(); pager && !IsDesigning() && FFullSize)
        pager->QATVisibilityChanged(Visible());
    // The visibility change asks the parent to align next.
    AlignRequested();
}

void TVodCustomQuickAccessToolBar::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove)
        return;
    // A freed item leaves the lists even while the toolbar is being destroyed: its form marks
    // every component so before freeing them, and an item freed from the overflow panel
    // would otherwise stay listed for the toolbar's later list walks.
    // A component being freed is recognised by its address only (it may be half destroyed).
    const auto isIt
        = [AComponent](const TControl* control) { return static_cast<const TComponent*>(control) == AComponent; };
    std::erase_if(FCtrlList, isIt);
    std::erase_if(FHiddenCtrlList, isIt);
    if (FHintCtrl.Control() && isIt(FHintCtrl.Control()))
        FHintCtrl.Forget(FHintCtrl.Control());
    if (IsDestroying())
        return;
    // Fields that point to other components are emptied when those go, so later calls do not reach
    // a freed object.
    if (AComponent == FImages) {
        FImages = nullptr;
        Invalidate();
    }
    if (AComponent == FDisabledImages) {
        FDisabledImages = nullptr;
        Invalidate();
    }
    if (AComponent == FDropDownPopupMenu)
        FDropDownPopupMenu = nullptr;
    if (AComponent == FCustomizeButton)
        FCustomizeButton = nullptr;
    if (AComponent == FScrollButton)
        FScrollButton = nullptr;
    if (AComponent == FApp)
        FApp = nullptr;
    // The panel is owned by the window and goes with it, so both fields are cleared together.
    // BuildOverflowWindow then makes a new pair.
    if (AComponent == static_cast<TComponent*>(FOverflowWindow)) {
        FOverflowWindow = nullptr;
        FOverflowWindowPanel = nullptr;
    }
}

void TVodCustomQuickAccessToolBar::InternalControlClick(TObject*)
{
    HideOverflowWindow();
}

void RegisterVodQuickAccessToolBarClasses()
{
    // The base class is registered without properties of its own; the concrete toolbar after it
    // carries them.
    RegisterClass<TAppIconGlowButton, TVodGlowButton>().Component();
    RegisterClass<TVodCustomQuickAccessToolBar, TCustomControl>();
    using T = TVodQuickAccessToolBar;
    auto qat = RegisterClass<T, TVodCustomQuickAccessToolBar>();
    RegisterDragProperties(qat);
    // DropDownPopupMenu is set through a cast, so a component that is not a popup menu arrives as
    // null.
    qat.Component()
        .Property("CustomizeHint", &T::CustomizeHint, &T::SetCustomizeHint)
        .Object("DisabledImages", "TCustomImageList", &T::DisabledImages, &T::SetDisabledImages)
        .Object("Images", "TCustomImageList", &T::Images, &T::SetImages)
        .Property("ShowCustomizeOption", &T::ShowCustomizeOption, &T::SetShowCustomizeOption)
        .Default(false)
        .Object(
            "DropDownPopupMenu", "TPopupMenu", [](const T* q) { return q->DropDownPopupMenu(); },
            [](T* q, TComponent* v) { q->SetDropDownPopupMenu(dynamic_cast<TPopupMenu*>(v)); })
        .Property("ShowHint", &T::ShowHint, &T::SetShowHint)
        .Event("OnCustomizeClick", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&T::OnCustomizeClick));
    RegisterControlEvents(qat, {"OnMouseMove", "OnMouseDown", "OnMouseUp", "OnMouseEnter", "OnMouseLeave"});
}
