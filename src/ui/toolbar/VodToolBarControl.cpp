// The toolbar's model and lifecycle: the control list, the styler binding, reparenting, the
// menu buttons, accelerators, hints and free notifications.
#include "ui/toolbar/VodToolBarControl.h"

#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/core/Timer.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodHintInfo.h"
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodFloatingWindow.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarCustomizerIF.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarRibbon.h"

#include <QEvent>
#include <QTimer>
#include <algorithm>
#include <cmath>

namespace {

// The glow buttons whose colours the toolbar sets when they join it.
bool IsColoredGlowButton(const TControl* control)
{
    // The kinds are matched by class name, through the inheritance chain. The pointer is
    // dereferenced at once, so the caller must pass a control that exists.
    return control->InheritsFrom(QStringLiteral("TVodGlowButton"))
        || control->InheritsFrom(QStringLiteral("TDBVodGlowButton"))
        || control->InheritsFrom(QStringLiteral("TVodGlowMenuButton"));
}

} // namespace

// ---- Lifecycle ------------------------------------------------------------------------------

TVodCustomToolBar::TVodCustomToolBar(TComponent* AOwner)
    : TCustomControl(AOwner)
    , FCaptionFont(std::make_unique<TFont>())
    , FCompactPicture(std::make_unique<TGDIPPicture>())
    , FOptionPicture(std::make_unique<TGDIPPicture>())
    , FOptionDisabledPicture(std::make_unique<TGDIPPicture>())
    , FOfficeHint(std::make_unique<TVodHintInfo>())
{
    FPersistence = std::make_unique<TPersistence>(this);
    FPersistence->SetSection(QStringLiteral("UnDockedVodToolBars"));
    SetControlStyle((ControlStyle() | csAcceptsControls) & ~csOpaque);
    // The internal styler is owned by the toolbar as a component. Current styler starts on it and
    // falls back to it whenever no other styler is set, so code below uses FCurrentToolBarStyler
    // without a null check.
    FInternalToolBarStyler = new TCustomVodToolBarStyler(this);
    FInternalToolBarStyler->SetName(QStringLiteral("InternalStyler"));
    FCurrentToolBarStyler = FInternalToolBarStyler;
    FInternalToolBarStyler->AddControl(this);
    SetHeight(26);
    Constraints()->SetMinWidth(FMinLength);
    FCaptionHeight = DefaultToolBarCaptionHeight;
    // Height must be set before this line, as the docked thickness is read back from it. The
    // length starts pinned: minimum and maximum width both equal FMinLength until a layout works
    // out the real length.
    FSizeAtDock = Height();
    FMaxLength = Constraints()->MinWidth();
    Constraints()->SetMaxWidth(Constraints()->MinWidth());
    SetShowHint(true);
    FTextAutoOptionMenu = QStringLiteral("Add or Remove Buttons");
    FTextOptionMenu = QStringLiteral("Options");
    FOptionPicture->OnChange = [this](TObject*) { Invalidate(); };
    FOptionDisabledPicture->OnChange = [this](TObject*) { Invalidate(); };
    FCompactPicture->OnChange = [this](TObject*) { CompactPictureChanged(); };
    // The minimum follows the display scale and is rounded to the nearest whole pixel: a scale of
    // 1 gives 45, a scale of 1.25 gives 56.25 and so 56.
    FCompactMinWidth = int(std::lrint(45 * ToolBarDPIScale));
}

TVodCustomToolBar::~TVodCustomToolBar()
{
    // The layout is saved first, while the dock panel link, the floating window and the control
    // lists are still intact. The steps below take them apart one after the other.
    SavePositionGuarded();
    MenuBarDestroying();
    LeaveDockPanel();
    // An outside styler keeps a list of its toolbars and has to drop this one. The internal styler
    // is skipped, as it belongs to the toolbar and goes with it.
    if (FToolBarStyler && FToolBarStyler != FInternalToolBarStyler)
        FToolBarStyler->RemoveControl(this);
    FreeHoverTimer();
    // A floating toolbar leaves its window before the window goes.
    if (TFloatingWindow* window = FFloatingWindow) {
        // The member is cleared before the window is told, so code reached from the calls below
        // finds no floating window. The base SetParent is called by name to pass by the override,
        // which would otherwise lay out the toolbar and fire OnUnDocked during destruction.
        FFloatingWindow = nullptr;
        window->SetVodCustomToolBar(nullptr);
        if (Parent() == window)
            TCustomControl::SetParent(nullptr);
        Free(window);
    }
    // Late control-list notices (children freed by the base destructors) find no list.
    FControlListAlive = false;
    // The flag above must already be off here: CMControlChange tests it and returns before it
    // touches the lists.
    FATBControls.clear();
    FRUControls.clear();
    FLUHidedControls.clear();
    FSeqControlList.clear();
    FHiddenSeparators.clear();
}

void TVodCustomToolBar::Loaded()
{
    TCustomControl::Loaded();
    // The list is rebuilt from the children's loaded positions before the first layout, since that
    // layout works on the list. The sequence list follows the layout, as it sorts by the positions
    // the layout leaves.
    BuildControlList();
    PositionToolBarControls(true);
    BuildSequenceList(FSeqControlList, true);
    if (FPersistence->Enabled() && !IsDesigning())
        LoadPosition();
    // A toolbar made to float while its form loads measures its items before they have their
    // sizes (items load after their toolbar): measure the floating thickness again once the
    // whole form has loaded.
    if (FToolBarState == tsFloating && FFloatingWindow)
        QTimer::singleShot(0, this, [this] {
            // The call runs from the event loop, so the toolbar may have docked or lost its window
            // in the meantime, and the state is tested again. Passing the toolbar as the timer's
            // context drops the call if the toolbar is destroyed first.
            if (FToolBarState != tsFloating || !FFloatingWindow)
                return;
            FSizeAtDock = GetDockedThickness(true);
            PositionToolBarControls(true);
        });
    if (FMenu) {
        AdjustMenuButtonSizes();
        UpdateMenu();
    }
    // The customizer keeps the layout as designed and applies the customized one; a bad
    // layout file never stops the form from loading.
    if (FCustomizer && !IsDesigning()) {
        try {
            // The customizer runs after the list, the saved position and the menu buttons are in
            // place, so it sees the complete designed layout.
            FCustomizer->ToolBarLoaded();
        } catch (...) {
            HandleUnraisableException(std::current_exception());
        }
    }
    ApplyGlowButtonAppearance();
    FPropertiesLoaded = true;
    if (IsOnRibbonPage() && RibbonPagerOf(Parent()->Parent())) {
        // Passing the present value is not idle: with ParentStyler on, SetParentStyler looks the
        // styler up again, and the pager above can be reached by now. With it off, the call
        // changes nothing.
        SetParentStyler(FParentStyler);
        if (!IsDesigning())
            UpdateButtonRows();
    }
}

void TVodCustomToolBar::Click()
{
    // The flag swallows a single click and resets itself, so whoever sets it must do so once for
    // each click to be dropped.
    if (FSupressClick) {
        FSupressClick = false;
        return;
    }
    TCustomControl::Click();
}

void TVodCustomToolBar::WMEraseBkgnd(TMessage& Message)
{
    // A nonzero result reports the background as erased, which keeps the default erase from
    // running before the toolbar paints.
    Message.Result = 1;
}

bool TVodCustomToolBar::TranslateEvent(QEvent* event)
{
    const bool result = TCustomControl::TranslateEvent(event);
    // The message is sent after the inherited handling, so CMShowingChanged sees the new
    // visibility. The event's result remains the one the base class gave.
    if (event->type() == QEvent::Show || event->type() == QEvent::Hide)
        Perform(CM_SHOWINGCHANGED, 0, 0);
    return result;
}

void TVodCustomToolBar::CMShowingChanged(TMessage&)
{
    // The flag stays set until the toolbar is visible on a ribbon page, so a show elsewhere does
    // not use it up. After that first layout, later shows skip this branch.
    if (FFirstShowing && isVisible() && IsOnRibbonPage()) {
        FFirstShowing = false;
        PositionToolBarControls(true);
    }
}

// ---- Orientation and parents ----------------------------------------------------------------

bool TVodCustomToolBar::IsOnRibbonPage() const
{
    return Parent() && Parent()->InheritsFrom(RibbonPageClassName());
}

bool TVodCustomToolBar::IsOnRibbonParent() const
{
    return IsOnRibbonPage() || IsCompactWindow(Parent());
}

bool TVodCustomToolBar::IsCompactClone() const
{
    return IsCompactWindow(Parent()) && FSelfClone;
}

TWinControl* TVodCustomToolBar::EffectiveRibbonParent() const
{
    // A compact clone sits in a popup window, so the search starts from the parent of the toolbar
    // it stands for. If the page found there is not in a pager, the page's own clone replaces it
    // when there is one. The result can be null.
    TWinControl* parent = IsCompactClone() ? FSelfClone->Parent() : Parent();
    if (parent && parent->InheritsFrom(RibbonPageClassName())
        && !(parent->Parent() && parent->Parent()->InheritsFrom(RibbonPagerClassName())))
        if (IVodRibbonPage* page = RibbonPageOf(parent))
            if (TWinControl* clone = page->SelfClone())
                parent = clone;
    return parent;
}

void TVodCustomToolBar::SetPosition(TDockAlign Value)
{
    if (Value == FPosition)
        return;
    FPosition = Value;
    TSizeConstraints* limits = Constraints();
    // While this flag is on, SetBounds does not put the new bounds to the dock panel. The earlier
    // value is restored afterwards instead of plain false, so a caller that had already set the
    // flag keeps it.
    const bool allowBoundChange = FAllowBoundChange;
    FAllowBoundChange = true;
    // The limits of the thickness axis are zeroed, meaning no limit, before the bounds are
    // swapped; old width limits would otherwise clamp the new thickness. With FMaxLength 300 and
    // FSizeAtDock 26 the toolbar becomes 300 by 26 when horizontal and 26 by 300 when vertical.
    if (IsHorizontal()) {
        limits->SetMinHeight(0);
        limits->SetMaxHeight(0);
        limits->SetMinWidth(FMinLength);
        limits->SetMaxWidth(FMaxLength);
        SetBounds(Left(), Top(), FMaxLength, FSizeAtDock);
    } else {
        limits->SetMinWidth(0);
        limits->SetMaxWidth(0);
        limits->SetMinHeight(FMinLength);
        limits->SetMaxHeight(FMaxLength);
        SetBounds(Left(), Top(), FSizeAtDock, FMaxLength);
    }
    FAllowBoundChange = allowBoundChange;

    // Turning an item resizes it, and AlignControls would answer each resize with a full
    // ControlMoved pass. The flag holds those back until the whole list has turned; the walk uses
    // a copy so changes to the list cannot upset it.
    FInternalControlPositioning = true;
    for (TControl* control : std::vector<TControl*>(FATBControls))
        if (auto* item = dynamic_cast<TVodCustomToolBarControl*>(control))
            item->SetPosition(Value);
    FInternalControlPositioning = false;

    // The length is measured again only after the items have turned, because their extent along
    // the new axis may differ. The limits are set before the size so that the old maximum does not
    // cut it off.
    FMaxLength = GetFullLength();
    if (IsHorizontal()) {
        limits->SetMinWidth(FMinLength);
        limits->SetMaxWidth(FMaxLength);
        SetWidth(FMaxLength);
    } else {
        limits->SetMinHeight(FMinLength);
        limits->SetMaxHeight(FMaxLength);
        SetHeight(FMaxLength);
    }
    PositionToolBarControls(false);
    HideLeastUsedControls();
}

void TVodCustomToolBar::SetParent(TWinControl* AParent)
{
    // This comes before the test for an unchanged parent, so even a repeated SetParent to the same
    // parent closes the option window.
    if (!IsDesigning() && !IsLoading())
        HideOptionWindow();
    if (AParent == Parent())
        return;
    // The flag marks the span in which parent, state and dock links may disagree. It has to be
    // cleared on each way out: when the base call throws, when the panel refuses the toolbar, and
    // after the final layout.
    FChangingParent = true;
    FOldParent = Parent();
    try {
        TCustomControl::SetParent(AParent);
    } catch (...) {
        FChangingParent = false;
        throw;
    }
    FOldState = FToolBarState;
    auto* panel = dynamic_cast<TVodDockPanel*>(AParent);
    bool accepted = true;
    // A panel that is already the current dock matches none of the three branches, so the state
    // and the links stay as they are and just the layout below runs.
    if (panel && panel != FCurrentDock) {
        accepted = DockIntoPanel(panel);
    } else if (auto* window = dynamic_cast<TFloatingWindow*>(AParent)) {
        EnterFloatingWindow(window);
    } else if (!panel) {
        // Every other parent holds a fixed toolbar, which takes its own styler unless it is a
        // group of a ribbon page in a pager.
        const bool pageInPager = IsOnRibbonPage() && AParent->Parent()
            && (AParent->Parent()->InheritsFrom(RibbonPagerClassName())
                || AParent->Parent()->InheritsFrom(MinimizedRibbonWindowClassName()));
        // A null parent ends in this branch as well. IsOnRibbonPage is then false, which stops the
        // test above before AParent is dereferenced, and the toolbar becomes fixed with
        // ParentStyler off.
        if (!pageInPager)
            SetParentStyler(false);
        FToolBarState = tsFixed;
        LeaveDockPanel();
    }
    if (!accepted) {
        FChangingParent = false;
        return;
    }
    PositionToolBarControls(true);
    FChangingParent = false;
    if (IsLoading())
        return;
    // OnUnDocked fires for both other outcomes, floating and fixed, so a handler that needs to
    // tell them apart must look at the toolbar's state. Neither event fires while loading or after
    // a refusal.
    if (FToolBarState == tsDocked) {
        if (OnDocked)
            OnDocked(this, FCurrentDock);
    } else if (OnUnDocked) {
        OnUnDocked(this);
    }
}

void TVodCustomToolBar::SetBounds(int ALeft, int ATop, int AWidth, int AHeight)
{
    if (FToolBarState == tsDocked && FCurrentDock && !FAllowBoundChange)
        FCurrentDock->AdjustToolBarBounds(this, ALeft, ATop, AWidth, AHeight);
    // Only a change along the toolbar's length can alter how many items fit. A horizontal toolbar
    // going from 300 by 26 to 300 by 52 skips the hiding step; going to 200 by 26 runs it.
    const int oldLength = IsHorizontal() ? Width() : Height();
    TCustomControl::SetBounds(ALeft, ATop, AWidth, AHeight);
    if (!IsLoading() && (IsHorizontal() ? Width() : Height()) != oldLength)
        HideLeastUsedControls();
}

int TVodCustomToolBar::ToolBarIndex() const
{
    IVodRibbonPage* page = RibbonPageOf(Parent());
    return page ? page->IndexOfToolBar(this) : -1;
}

void TVodCustomToolBar::SetToolBarIndex(int Value)
{
    IVodRibbonPage* page = RibbonPageOf(Parent());
    if (!page || page->ToolBarCount() == 0)
        return;
    // The empty page was ruled out above because clamp needs an upper bound no lower than its
    // lower one. With three toolbars on the page, a Value of 7 becomes 2 and -1 becomes 0.
    Value = std::clamp(Value, 0, page->ToolBarCount() - 1);
    page->MoveToolBar(this, Value);
    page->PositionToolBars();
    SetTabOrder(Value);
}

// ---- Control list ---------------------------------------------------------------------------

TControl* TVodCustomToolBar::ToolBarControls(int Index) const
{
    if (Index < 0 || Index >= ToolBarControlCount())
        return nullptr;
    return FATBControls[size_t(Index)];
}

int TVodCustomToolBar::IndexOfToolBarControl(TControl* AControl) const
{
    const auto found = std::find(FATBControls.begin(), FATBControls.end(), AControl);
    return found == FATBControls.end() ? -1 : int(found - FATBControls.begin());
}

void TVodCustomToolBar::RegisterItem(TControl* control)
{
    // Controls that are not direct children are ignored here, so an item inside a container does
    // not enter the toolbar's own list.
    if (control && control->Parent() == this)
        ControlInserted(control);
}

void TVodCustomToolBar::UnregisterItem(TControl* control)
{
    if (control)
        ControlRemoved(control);
}

void TVodCustomToolBar::BuildControlList()
{
    // This is an insertion sort over the children that keeps ties in child order: Left values of
    // 10, 40 and 10 give the first, the third, then the second child. On a ribbon page Top breaks
    // ties in Left; elsewhere just the axis of the toolbar counts.
    FATBControls.clear();
    const bool onPage = IsOnRibbonPage();
    const bool horizontal = IsHorizontal();
    for (int index = 0; index < ControlCount(); ++index) {
        TControl* control = Controls(index);
        // After every item that sorts before it or equal to it.
        auto place = std::find_if(FATBControls.begin(), FATBControls.end(), [&](const TControl* item) {
            if (onPage)
                return item->Left() > control->Left()
                    || (item->Left() == control->Left() && item->Top() > control->Top());
            return horizontal ? item->Left() > control->Left() : item->Top() > control->Top();
        });
        FATBControls.insert(place, control);
    }
    if (FAutoRUL)
        FRUControls = FATBControls;
}

void TVodCustomToolBar::BuildSequenceList(std::vector<TControl*>& list, bool visibleOnly)
{
    // Unlike the control list, this one sorts by Left and then Top whatever the orientation, and
    // can leave out hidden controls.
    list.clear();
    for (int index = 0; index < ControlCount(); ++index) {
        TControl* control = Controls(index);
        if (visibleOnly && !control->Visible())
            continue;
        auto place = std::find_if(list.begin(), list.end(), [&](const TControl* item) {
            return item->Left() > control->Left() || (item->Left() == control->Left() && item->Top() > control->Top());
        });
        list.insert(place, control);
    }
}

void TVodCustomToolBar::CMControlChange(TMessage& Message)
{
    // The message carries the child in WParam and nonzero in LParam for an insertion, zero for a
    // removal. The toolbar's own popup windows are filtered out below, as they are children but
    // not items.
    TCustomControl::CMControlChange(Message);
    auto* control = reinterpret_cast<TControl*>(Message.WParam);
    if (!control || !FControlListAlive || FInternalControlUpdation || IsCompactWindow(control)
        || control->InheritsFrom(QStringLiteral("TOptionSelectorWindow")))
        return;
    if (Message.LParam != 0)
        ControlInserted(control);
    else
        ControlRemoved(control);
}

int TVodCustomToolBar::SortedIndexOf(TControl* control) const
{
    const bool horizontal = IsHorizontal();
    // The result is the place before the first other item at or beyond the control's position, so
    // a control dropped on an equal position goes in front of it. The control itself is skipped in
    // the comparison but still counted in the index, which MoveInControlList corrects.
    const int position = horizontal ? control->Left() : control->Top();
    for (size_t index = 0; index < FATBControls.size(); ++index) {
        const TControl* item = FATBControls[index];
        if (item != control && (horizontal ? item->Left() : item->Top()) >= position)
            return int(index);
    }
    return int(FATBControls.size());
}

void TVodCustomToolBar::MoveInControlList(TControl* control)
{
    const int oldIndex = IndexOfToolBarControl(control);
    int newIndex = SortedIndexOf(control);
    if (oldIndex < 0)
        return;
    FATBControls.erase(FATBControls.begin() + oldIndex);
    // Erasing the control shifts later items down by one. With A at 0, B at 20 and C at 40, moving
    // A to 30 finds index 2, the place of C; after the erase that is 1, giving B, A, C.
    if (oldIndex < newIndex)
        --newIndex;
    FATBControls.insert(FATBControls.begin() + newIndex, control);
}

void TVodCustomToolBar::ControlInserted(TControl* control)
{
    if (auto* item = dynamic_cast<TVodCustomToolBarControl*>(control)) {
        // The item gets its toolbar and orientation before AdjustSize, since its size may depend
        // on both. While loading or designing the size is left as it stands.
        item->SetVodToolBarField(this);
        item->SetPosition(FPosition);
        if (!IsLoading() && !IsDesigning())
            item->AdjustSize();
    }
    if (IsColoredGlowButton(control))
        if (auto* glow = dynamic_cast<TVodCustomGlowButton*>(control))
            TakeGlowButtonColors(glow);
    if (auto* glow = dynamic_cast<TVodCustomGlowButton*>(control); glow && !IsDesigning() && IsOnRibbonPage())
        HookGlowButton(glow);
    if (!IsDesigning() && dynamic_cast<TVodDockPanel*>(Parent()))
        if (auto* glow = dynamic_cast<TVodCustomGlowButton*>(control))
            glow->OnInternalClick = [this](TObject* Sender) { InternalControlClick(Sender); };
    // The same control can arrive twice, once through the child notice and once through
    // RegisterItem. A listed one is moved to its sorted place, so the list holds no duplicates.
    if (Listed(FATBControls, control))
        MoveInControlList(control);
    else
        FATBControls.insert(FATBControls.begin() + SortedIndexOf(control), control);
    if (FAutoRUL && !Listed(FRUControls, control))
        FRUControls.push_back(control);
    PositionToolBarControls(true);
}

void TVodCustomToolBar::TakeGlowButtonColors(TVodCustomGlowButton* button)
{
    // The pager's tones win when the toolbar sits under a pager that uses them and they have been
    // set. Otherwise the button gets the current styler's appearance, which may be the internal
    // styler's.
    if (UsesPagerTones() && !ColorTonesUnset(MetroColorTones))
        button->SetColorTones(MetroColorTones);
    else
        button->Appearance()->Assign(FCurrentToolBarStyler->GlowButtonAppearance());
}

void TVodCustomToolBar::ControlRemoved(TControl* control)
{
    // A second notice for the same control stops here, before the control is touched. Past this
    // line it must still be alive, as the cast below inspects it.
    if (!Listed(FATBControls, control))
        return;
    if (auto* item = dynamic_cast<TVodCustomToolBarControl*>(control))
        item->SetVodToolBarField(nullptr);
    ForgetControl(control);
    PositionToolBarControls(true);
}

void TVodCustomToolBar::ForgetControl(const TControl* control)
{
    // The control serves purely as an address to compare, which lets Notification pass one that is
    // already half destroyed. The hint and hot button references are dropped too, so later mouse
    // handling cannot reach a freed item.
    std::erase(FATBControls, control);
    std::erase(FSeqControlList, control);
    std::erase(FHiddenSeparators, control);
    if (FAutoRUL) {
        std::erase(FRUControls, control);
        std::erase(FLUHidedControls, control);
    }
    FHintCtrl.Forget(control);
    if (FHotButton && static_cast<TControl*>(FHotButton) == control)
        FHotButton = nullptr;
}

void TVodCustomToolBar::AlignControl(TControl* control)
{
    // Every child's move, resize and visibility change reaches the toolbar, not only an
    // aligned one's.
    AlignChildren(control);
}

void TVodCustomToolBar::AlignControls(TControl* AControl, TRect& Rect)
{
    TCustomControl::AlignControls(AControl, Rect);
    // A null AControl means a general realignment and not the move of one child. Moves the toolbar
    // makes itself, such as turning its items in SetPosition, are held back by the flag so they do
    // not start another layout.
    if (AControl && !FInternalControlPositioning && Listed(FATBControls, AControl))
        ControlMoved(AControl);
}

void TVodCustomToolBar::ControlMoved(TControl* control)
{
    // Positions decide the order just while designing or loading. At run time the list keeps its
    // order, and the layout below puts the moved item back in line with it.
    if (IsDesigning() || IsLoading())
        MoveInControlList(control);
    const bool docked = !IsDesigning() && FToolBarState == tsDocked && FCurrentDock;
    FDoCheckBoundChange = docked;
    PositionToolBarControls(true);
    HideLeastUsedControls();
    FDoCheckBoundChange = false;
    // The row is checked against the panel's present row count, since FRow is -1 when the toolbar
    // has no row. The row is arranged after the toolbar's own layout because that may have changed
    // its length.
    if (docked && !FAllowBoundChange && FRow >= 0 && FRow < FCurrentDock->RowCount())
        FCurrentDock->Rows()->GetItem(FRow)->ArrangeToolBars();
    // A showing option window lists the items as they lie now.
    if (!IsDesigning() && FAutoOptionMenu && OptionWindowVisible())
        BuildOptionWindow();
}

void TVodCustomToolBar::AdjustClientRect(TRect& Rect)
{
    TCustomControl::AdjustClientRect(Rect);
    if (IsHorizontal() && FToolBarState != tsFloating && !FAutoPositionControls && FShowCaption && IsOnRibbonPage())
        Rect = GetContentRect();
    // Alignment asks for the client area, so separators are brought up to date here as a side
    // effect of each such request while automatic positioning is on.
    if (FAutoPositionControls)
        UpdateSeparators();
}

void TVodCustomToolBar::UpdateSeparators()
{
    if (FUpdateCount > 0 || !IsHorizontal() || !FControlListAlive)
        return;
    // In a dock panel separators count as items: those the walk hid show again.
    if (dynamic_cast<TVodDockPanel*>(Parent())) {
        // The member list is emptied before the walk starts. Showing a child notifies the toolbar,
        // which can lead back into this method, and that inner call must not find the same
        // separators again.
        for (TControl* control : std::exchange(FHiddenSeparators, {}))
            control->SetVisible(true);
        return;
    }
    // Outside a dock panel a separator shows only after a visible item. Separators hidden here
    // are remembered, so they show again once an item comes before them; one the user hid is
    // left alone.
    const int top = ContentTop();
    // For the row separator, A, separator, separator, B the count runs 0, 1, 1, 0, 1: the first
    // and third separators are hidden and the second stays. A separator behind the last item also
    // stays, as nothing here looks ahead.
    int itemsSinceSeparator = 0;
    for (TControl* control : std::vector<TControl*>(FATBControls)) {
        if (!dynamic_cast<TVodToolBarSeparator*>(control)) {
            if (control->Visible())
                ++itemsSinceSeparator;
            continue;
        }
        const bool hiddenHere = Listed(FHiddenSeparators, control);
        // A separator the user hid is passed over without resetting the count. With A, a
        // user-hidden separator and a second separator, the second still sees one item before it
        // and shows.
        if (!control->Visible() && !hiddenHere)
            continue;
        control->SetTop(top);
        if (itemsSinceSeparator > 0) {
            if (hiddenHere) {
                std::erase(FHiddenSeparators, control);
                control->SetVisible(true);
            }
        } else if (!hiddenHere) {
            // The separator is recorded before it is hidden, and above it is struck off before it
            // is shown. A nested call caused by the visibility change then reads the right state
            // instead of taking it for one the user hid.
            FHiddenSeparators.push_back(control);
            control->SetVisible(false);
        }
        itemsSinceSeparator = 0;
    }
}

// ---- Styler binding -------------------------------------------------------------------------

IVodRibbonPager* TVodCustomToolBar::PagerOfPageParent() const
{
    if (!IsOnRibbonPage())
        return nullptr;
    TWinControl* above = Parent()->Parent();
    // The page may sit directly in the pager or in the window of a minimized ribbon, which leads
    // to its pager. GetPager differs: it resolves clones first and does not look through the
    // minimized window.
    if (IVodRibbonPager* pager = RibbonPagerOf(above))
        return pager;
    if (IVodMinimizedRibbonWindow* window = MinimizedRibbonWindowOf(above))
        return RibbonPagerOf(window->Pager());
    return nullptr;
}

void TVodCustomToolBar::SetToolBarStyler(TCustomVodToolBarStyler* Value)
{
    // A null Value is let through even if there is no styler yet, because null asks for the parent
    // styler to be looked up again.
    if (Value && Value == FToolBarStyler)
        return;
    if (FToolBarStyler && FToolBarStyler != FInternalToolBarStyler) {
        FToolBarStyler->RemoveControl(this);
        RemoveFreeNotification(FToolBarStyler);
    }
    FToolBarStyler = Value;
    // With ParentStyler the styler of the last dock panel or of the pager above replaces the
    // value; one being destroyed is never taken.
    if (FParentStyler && FLastDock && !FLastDock->IsDestroying()) {
        TCustomVodToolBarStyler* current = FLastDock->CurrentToolBarStyler();
        if (current && !current->IsDestroying())
            FToolBarStyler = current;
    }
    if (FParentStyler) {
        if (IVodRibbonPager* pager = PagerOfPageParent()) {
            auto* client = dynamic_cast<IVodToolBarStylerClient*>(pager);
            // The pager's styler counts when the pager has one assigned. Its current styler is
            // preferred, and its internal one steps in if the current is missing or being
            // destroyed.
            if (client && client->ToolBarStyler()) {
                TCustomVodToolBarStyler* current = pager->CurrentToolBarStyler();
                TCustomVodToolBarStyler* internal = pager->InternalToolBarStyler();
                if (current && !current->IsDestroying())
                    FToolBarStyler = current;
                else if (internal && !internal->IsDestroying())
                    FToolBarStyler = internal;
            }
        }
    }
    if (FToolBarStyler) {
        FCurrentToolBarStyler = FToolBarStyler;
        FToolBarStyler->AddControl(this);
        // Registering with the styler brings its changes to StylerChanged, and the free
        // notification lets Notification clear the pointer when the styler goes. The internal
        // styler in the other branch needs neither.
        FreeNotification(FToolBarStyler);
    } else {
        FCurrentToolBarStyler = FInternalToolBarStyler;
    }
    if (Parent()) {
        AdjustMenuButtonSizes();
        ApplyGlowButtonAppearance();
    }
    Invalidate();
}

void TVodCustomToolBar::SetParentStyler(bool Value)
{
    const bool changed = Value != FParentStyler;
    FParentStyler = Value;
    // Turning the option on looks the parent styler up even if it was on already. Turning it off
    // drops back to the internal styler, while setting off again leaves an assigned styler alone.
    if (Value || changed)
        SetToolBarStyler(nullptr);
}

TDragGripStyle TVodCustomToolBar::DragGripStyle() const
{
    return FCurrentToolBarStyler->DragGripStyle();
}

void TVodCustomToolBar::SetDragGripStyle(TDragGripStyle Value)
{
    // The grip style is stored in the current styler and not in the toolbar, so other toolbars
    // that share the styler take it too.
    FCurrentToolBarStyler->SetDragGripStyle(Value);
}

void TVodCustomToolBar::StylerChanged(int code)
{
    SetColor(FCurrentToolBarStyler->Color()->Color());
    switch (code) {
    case 2:
    case 7:
        ApplyGlowButtonAppearance();
        UpdateCompactButtonAppearance();
        break;
    case 5:
        PositionToolBarControls(true);
        HideLeastUsedControls();
        break;
    case 6:
        if (!IsLoading())
            AdjustMenuButtonSizes();
        break;
    default: break;
    }
    // Containers draw their frame in the styler's colours and show the toolbar's painting behind
    // them, so repainting the toolbar alone would leave them outdated.
    for (TControl* control : FATBControls)
        if (control->InheritsFrom(QStringLiteral("TVodToolBarContainer")))
            control->Invalidate();
    Invalidate();
}

void TVodCustomToolBar::ApplyGlowButtonAppearance()
{
    // With the internal styler the buttons keep the look they were given, so clearing a styler
    // does not restyle them.
    if (FCurrentToolBarStyler == FInternalToolBarStyler)
        return;
    TCustomVodToolBarStyler* styler = FCurrentToolBarStyler;
    auto takeAppearance = [](TVodCustomGlowButton* button, TGlowButtonAppearance* appearance) {
        button->Appearance()->Assign(appearance);
        if (appearance->TextColor() != clNone)
            button->Font()->SetColor(appearance->TextColor());
    };
    const TVodStyle style = styler->FNewRUZStyle;
    auto* stylerEx = dynamic_cast<IVodStyleEx*>(styler);
    auto* stylerPlain = dynamic_cast<IVodStyle*>(styler);
    for (TControl* control : std::vector<TControl*>(FATBControls)) {
        auto* glow = dynamic_cast<TVodCustomGlowButton*>(control);
        if (glow && !glow->UseAppearance()) {
            // Plain buttons are finished after this step, while drop-down ones go on. A drop-down
            // menu button in compact mode thus gets the compact appearance here and has it
            // replaced by the normal one in the next block.
            takeAppearance(glow, FCompact ? styler->CompactGlowButtonAppearance() : styler->GlowButtonAppearance());
            if (!glow->IsDropDown())
                continue;
        }
        // A menu or data-aware glow button that keeps its own appearance is styled as any
        // other item.
        if (glow && !glow->UseAppearance()
            && (control->InheritsFrom(QStringLiteral("TVodGlowMenuButton"))
                || control->InheritsFrom(QStringLiteral("TDBVodGlowButton")))) {
            takeAppearance(glow, styler->GlowButtonAppearance());
            continue;
        }
        if (style == tsCustom)
            continue;
        // The styler's interface decides the call: with the extended one, items that support it
        // receive the style with clNone as application colour and the rest receive the style
        // alone. Items that implement neither interface are left as they are.
        if (stylerEx) {
            if (auto* itemEx = dynamic_cast<IVodStyleEx*>(control))
                itemEx->SetComponentStyleAndAppColor(style, clNone);
            else if (auto* item = dynamic_cast<IVodStyle*>(control))
                item->SetComponentStyle(style);
        } else if (stylerPlain) {
            if (auto* item = dynamic_cast<IVodStyle*>(control))
                item->SetComponentStyle(style);
        }
    }
}

TGlowButtonAppearance* TVodCustomToolBar::ChildGlowButtonAppearance() const
{
    // This reads FToolBarStyler and not the current styler, so callers get null while the toolbar
    // runs on its internal one.
    return FToolBarStyler ? FToolBarStyler->GlowButtonAppearance() : nullptr;
}

TWinControl* TVodCustomToolBar::GetPager() const
{
    TWinControl* above = EffectiveRibbonParent();
    if (!above || !above->Parent() || !above->Parent()->InheritsFrom(RibbonPagerClassName()))
        return nullptr;
    return above->Parent();
}

bool TVodCustomToolBar::UsesPagerTones() const
{
    IVodRibbonPager* pager = RibbonPagerOf(GetPager());
    return pager && pager->UsesColorTones();
}

void TVodCustomToolBar::ApplyColorTones()
{
    if (!UsesPagerTones() || ColorTonesUnset(MetroColorTones))
        return;
    // The compact button, made before this tone change, takes the pager's face colour in one
    // flat colour and the group's height.
    if (FCompactBtn) {
        // The pager is known to exist here, since UsesPagerTones returned true above. Clearing the
        // second and mirror colours to clNone leaves one face colour in place of a gradient.
        if (const TGlowButtonAppearance* tones = RibbonPagerOf(GetPager())->PagerGlowButtonAppearance()) {
            TGlowButtonAppearance* own = FCompactBtn->Appearance();
            own->SetColor(tones->Color());
            own->SetColorTo(clNone);
            own->SetColorMirror(clNone);
            own->SetColorMirrorTo(clNone);
            own->SetColorCheckedTo(clNone);
            own->SetColorMirrorChecked(clNone);
            own->SetColorMirrorCheckedTo(clNone);
        }
        FCompactBtn->SetHeight(Height());
    }
    auto tone = [](TVodCustomGlowButton* button) { button->SetColorTones(MetroColorTones); };
    for (TControl* control : FATBControls) {
        if (auto* glow = dynamic_cast<TVodCustomGlowButton*>(control)) {
            // In compact mode ordinary glow buttons are left out and keep their compact
            // appearance; menu and data-aware ones are toned in both modes. Glow buttons inside a
            // container, one level down, are toned regardless of the mode.
            if (!FCompact || control->InheritsFrom(QStringLiteral("TVodGlowMenuButton"))
                || control->InheritsFrom(QStringLiteral("TDBVodGlowButton")))
                tone(glow);
        } else if (control->InheritsFrom(QStringLiteral("TVodToolBarContainer"))) {
            if (auto* container = dynamic_cast<TWinControl*>(control))
                for (int index = 0; index < container->ControlCount(); ++index)
                    if (container->Controls(index)->InheritsFrom(QStringLiteral("TVodGlowButton")))
                        tone(static_cast<TVodCustomGlowButton*>(container->Controls(index)));
        }
    }
}

void TVodCustomToolBar::SetGlowButtonsTransparent()
{
    UpdateCompactButtonAppearance();
    for (TControl* control : FATBControls) {
        if (auto* glow = dynamic_cast<TVodCustomGlowButton*>(control)) {
            if (!FCompact || control->InheritsFrom(QStringLiteral("TVodGlowMenuButton"))
                || control->InheritsFrom(QStringLiteral("TDBVodGlowButton")))
                glow->SetTransparent(true);
        } else if (control->InheritsFrom(QStringLiteral("TVodToolBarContainer"))) {
            if (auto* container = dynamic_cast<TWinControl*>(control))
                for (int index = 0; index < container->ControlCount(); ++index)
                    if (auto* inner = dynamic_cast<TVodCustomGlowButton*>(container->Controls(index)))
                        inner->SetTransparent(true);
        }
    }
}

void TVodCustomToolBar::AdjustItemSizes()
{
    // Resizing an item reports back to the toolbar, and while loading or designing that can
    // reorder FATBControls. Walking a copy keeps the iteration valid.
    for (TControl* control : std::vector<TControl*>(FATBControls))
        if (auto* item = dynamic_cast<TVodCustomToolBarControl*>(control))
            item->AdjustSize();
}

void TVodCustomToolBar::AdjustMenuButtonSizes()
{
    for (TControl* control : std::vector<TControl*>(FATBControls))
        if (auto* button = dynamic_cast<TVodCustomToolBarButton*>(control))
            button->AdjustSize();
}

void TVodCustomToolBar::WMKeyDown(TMessage& Message)
{
    // The keyboard menu loop takes the keys while it runs; otherwise a ribbon group's key tips
    // and arrow navigation see them before the inherited handling.
    if (FInMenuLoop)
        MenuLoopKeyDown(Message);
    else
        RibbonGroupKeyDown(Message);
}

void TVodCustomToolBar::CMHintShow(TMessage& Message)
{
    TCustomControl::CMHintShow(Message);
    auto* info = reinterpret_cast<THintInfo*>(Message.LParam);
    if (!info)
        return;
    if (ShowHint()) {
        const TPoint at = info->CursorPos;
        QString text;
        if (FToolBarState == tsFloating) {
            if (FShowClose && PtInCloseButton(at))
                text = FHintCloseButton;
            else if (FShowOptionIndicator && PtInOptionButton(at))
                text = FHintOptionButton;
        } else if (FShowOptionIndicator && PtInRightHandle(at)) {
            text = FHintOptionButton;
        }
        // An empty text means the cursor is on no caption button or no hint was set for it; the
        // hint found by the inherited handler then stays.
        if (!text.isEmpty())
            info->HintStr = text;
    }
    // A caption button's hint chosen above wins over a disabled item's.
    if (FHintCtrl.Lends())
        FHintCtrl.Apply(*info, Hint());
}

bool TVodCustomToolBar::ShowsDisabledControlsHint() const
{
    const IVodRibbonPager* pager = SourcePager();
    return pager && pager->ShowDisabledControlsHint();
}

// ---- Free notifications ---------------------------------------------------------------------

void TVodCustomToolBar::Notification(TComponent* AComponent, TOperation Operation)
{
    TCustomControl::Notification(AComponent, Operation);
    if (Operation != opRemove || !AComponent)
        return;
    MenuBarNotification(AComponent);
    // The interface pointer and the component pointer stand for the same customizer, so both are
    // cleared together; the component one exists to be compared with the freed address.
    if (FCustomizerComponent && AComponent == FCustomizerComponent) {
        FCustomizer = nullptr;
        FCustomizerComponent = nullptr;
    }
    // A dock panel that goes leaves no link behind (compared by address only).
    if (FLastDock && AComponent == static_cast<TComponent*>(FLastDock))
        FLastDock = nullptr;
    if (FCurrentDock && AComponent == static_cast<TComponent*>(FCurrentDock)) {
        FCurrentDock = nullptr;
        // A row of -1 goes with having no dock panel and fails the range check in ControlMoved, so
        // a stale row number is not used with a later panel.
        FRow = -1;
    }
    if (IsDestroying()) {
        // The owner goes: the layout is saved while every item is still there.
        SavePositionGuarded();
        if (AComponent == FToolBarStyler) {
            FToolBarStyler = nullptr;
            FCurrentToolBarStyler = FInternalToolBarStyler;
        }
        return;
    }
    // The component is half destroyed: its field is cleared without asking it anything.
    if (AComponent == FImages) {
        FImages = nullptr;
        ImagesChanged();
    }
    // The tests are separate and not chained, because one component may fill several roles, such
    // as an image list used for both normal and disabled images.
    if (AComponent == FDisabledImages) {
        FDisabledImages = nullptr;
        AdjustItemSizes();
        Invalidate();
    }
    if (AComponent == FMenu) {
        // The buttons made for the menu go with it.
        FMenu = nullptr;
        FreeMenuButtons();
    }
    if (AComponent == FToolBarStyler || AComponent == FStyleStyler) {
        // The styler is being destroyed: it is neither told to drop the toolbar nor taken
        // again.
        if (AComponent == FStyleStyler)
            FStyleStyler = nullptr;
        // Current styler is switched first so that nothing below reads the dying one.
        // FToolBarStyler is cleared before the setter runs, which makes it skip RemoveControl; the
        // call then looks for a parent styler that is not being destroyed.
        if (FCurrentToolBarStyler == AComponent)
            FCurrentToolBarStyler = FInternalToolBarStyler;
        if (AComponent == FToolBarStyler) {
            FToolBarStyler = nullptr;
            SetToolBarStyler(nullptr);
        }
    }
    if (AComponent == FOptionMenu)
        FOptionMenu = nullptr;
    // A listed control being freed left the toolbar as a child already; one that did not
    // is recognised by its address only, as it is half destroyed by now.
    for (TControl* control : std::vector<TControl*>(FATBControls))
        if (static_cast<TComponent*>(control) == AComponent) {
            // ForgetControl is used here instead of ControlRemoved, which would cast the control
            // and call into it. The layout then closes the gap among the remaining items.
            ForgetControl(control);
            PositionToolBarControls(true);
        }
}
