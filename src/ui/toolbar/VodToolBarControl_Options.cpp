// The toolbar's options: property setters, item-list operations, update batching, the hover
// glow of ribbon groups, the style interfaces and DPI changes.
#include "ui/toolbar/VodToolBarControl.h"

#include "platform/core/Properties.h"
#include "platform/core/Timer.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodHintInfo.h"
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodFloatingWindow.h"
#include "ui/toolbar/VodOptionSelector.h"
#include "ui/toolbar/VodToolBarButtons.h"
#include "ui/toolbar/VodToolBarCustomizerIF.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarRibbon.h"
#include "ui/toolbar/VodToolBarStylers.h"

#include <algorithm>

// ---- Customizer -----------------------------------------------------------------------------

void TVodCustomToolBar::SetCustomizer(IVodToolBarCustomizer* Value)
{
    // Setting the same customizer again changes nothing, so the free notification is not
    // registered twice.
    if (FCustomizer == Value)
        return;
    // The old component's notification goes before the fields are overwritten, because afterwards
    // nothing here would remember which component to release.
    if (FCustomizerComponent)
        RemoveFreeNotification(FCustomizerComponent);
    FCustomizer = Value;
    // The interface itself cannot be watched for destruction, so the component behind it is kept
    // beside it. It is null when the customizer is cleared or has no component.
    FCustomizerComponent = Value ? Value->CustomizerComponent() : nullptr;
    if (FCustomizerComponent)
        FreeNotification(FCustomizerComponent);
    if (FOptionWindowPanel)
        FOptionWindowPanel->SetCustomizer(FCustomizer);
}

void TVodCustomToolBar::ShowCustomizer()
{
    if (FCustomizer)
        FCustomizer->ShowCustomizerDialog();
}

// ---- Style interfaces -----------------------------------------------------------------------

void TVodCustomToolBar::SetComponentStyle(TVodStyle AStyle)
{
    // clNone stands for "no application colour" and selects the plain style branch in
    // SetComponentStyleAndAppColor.
    SetComponentStyleAndAppColor(AStyle, clNone);
}

void TVodCustomToolBar::SetComponentStyleAndAppColor(TVodStyle AStyle, TColor AAppColor)
{
    // An assigned styler wins over any component style, so FUIStyle stays untouched here as well.
    if (FToolBarStyler)
        return;
    // On a ribbon page the requested style gives way to the pager's own UI style, unless the pager
    // has a toolbar styler assigned. In that case the requested style is kept.
    if (IVodRibbonPager* pager = PagerOfPageParent()) {
        auto* client = dynamic_cast<IVodToolBarStylerClient*>(pager);
        if (!client || !client->ToolBarStyler())
            AStyle = pager->PagerUIStyle();
    }
    FUIStyle = AStyle;
    // tsCustom is merely recorded. The current styler keeps its look, and no Office styler is
    // created for it.
    if (AStyle == tsCustom)
        return;
    // One Office styler of the toolbar's own serves every later style change.
    if (!FStyleStyler) {
        FStyleStyler = new TVodToolBarOfficeStyler(this);
        FStyleStyler->AddControl(this);
        FreeNotification(FStyleStyler);
    }
    // The cast is unchecked, so FStyleStyler must hold nothing but the Office styler created
    // above.
    auto* office = static_cast<TVodToolBarOfficeStyler*>(FStyleStyler);
    if (AAppColor == clNone)
        office->SetComponentStyle(AStyle);
    else
        office->SetComponentStyleAndAppColor(AStyle, AAppColor);
    // The outgoing styler receives the new settings before the pointer moves on. Once the
    // toolbar's own styler is current, the test keeps it from being assigned to itself.
    if (FCurrentToolBarStyler != FStyleStyler)
        FCurrentToolBarStyler->Assign(FStyleStyler);
    FCurrentToolBarStyler = FStyleStyler;
    StylerChanged(7);
}

void TVodCustomToolBar::SetUIStyle(TVodStyle Value)
{
    // The style is stored first because SetComponentStyle returns early when a styler is assigned,
    // and the property would then lose the value. On a ribbon page the stored value may still be
    // replaced by the pager's style.
    FUIStyle = Value;
    SetComponentStyle(Value);
}

// Both scale arguments are ignored; the factor is measured afresh from the control and its canvas.
void TVodCustomToolBar::ChangeScale(int, int)
{
    if (ToolBarDPIAware)
        ToolBarDPIScale = ControlDPIScale(this, Canvas());
}

// ---- Item list ------------------------------------------------------------------------------

int TVodCustomToolBar::AddToolBarControl(TControl* AControl)
{
    // Null, an item already in the list and a control already parented here are all refused with
    // -1.
    if (!AControl || IndexOfToolBarControl(AControl) >= 0 || AControl->Parent() == this)
        return -1;
    // The flag marks the parent change as made by code and must not outlive it, which is why the
    // exception path resets it too.
    FRuntimeCreate = true;
    try {
        AControl->SetParent(this);
    } catch (...) {
        FRuntimeCreate = false;
        throw;
    }
    FRuntimeCreate = false;
    // Setting the parent is what enters the control into FATBControls, at a position not chosen
    // here. The entry is looked up and moved to the end, so the returned index is that of the last
    // item.
    const int index = IndexOfToolBarControl(AControl);
    if (index < 0)
        return -1;
    FATBControls.erase(FATBControls.begin() + index);
    FATBControls.push_back(AControl);
    PositionToolBarControls(true);
    return ToolBarControlCount() - 1;
}

void TVodCustomToolBar::InsertToolBarControl(int Index, TControl* AControl)
{
    if (!AControl || IndexOfToolBarControl(AControl) >= 0 || AControl->Parent() == this)
        return;
    FRuntimeCreate = true;
    // The control is first appended, then moved to its place. An Index outside the list makes the
    // move do nothing, so the control stays last.
    const int added = AddToolBarControl(AControl);
    FRuntimeCreate = false;
    if (added >= 0)
        MoveToolBarControl(added, Index);
}

// ToIndex is the position the control has after the move, counted with the control already taken
// out. With items A, B, C, D, moving 0 to 2 first leaves B, C, D and then gives B, C, A, D.
void TVodCustomToolBar::MoveToolBarControl(int FromIndex, int ToIndex)
{
    const int count = ToolBarControlCount();
    if (FromIndex < 0 || FromIndex >= count || ToIndex < 0 || ToIndex >= count || FromIndex == ToIndex)
        return;
    TControl* control = FATBControls[size_t(FromIndex)];
    // A moved control also leaves FRUControls and FLUHidedControls, so neither list keeps an entry
    // made for its old position.
    std::erase(FRUControls, control);
    std::erase(FLUHidedControls, control);
    FATBControls.erase(FATBControls.begin() + FromIndex);
    FATBControls.insert(FATBControls.begin() + ToIndex, control);
    PositionToolBarControls(true);
}

// ---- Public operations ----------------------------------------------------------------------

void TVodCustomToolBar::Update()
{
    if (FToolBarState == tsDocked && FCurrentDock && !IsDesigning()) {
        FCurrentDock->ArrangeRowsIfNeeded();
        HideLeastUsedControls();
    }
    // Positioning comes last, so it works with the rows and the hidden items as the dock branch
    // has just left them.
    PositionToolBarControls(true);
}

void TVodCustomToolBar::BeginUpdate()
{
    // WM_SETREDRAW with 1 would make a hidden window visible, so hidden toolbars stay out of the
    // batching here and in EndUpdate.
    if (!Visible())
        return;
    ++FUpdateCount;
    Perform(WM_SETREDRAW, 0, 0);
}

void TVodCustomToolBar::EndUpdate()
{
    if (!Visible())
        return;
    // The count never drops below zero. After two BeginUpdate calls the first EndUpdate leaves 1
    // and returns, and the second reaches 0 and restores drawing.
    if (FUpdateCount > 0)
        --FUpdateCount;
    if (FUpdateCount > 0)
        return;
    Perform(WM_SETREDRAW, 1, 0);
    // Turning redraw back on paints nothing by itself, so what changed during the batch needs an
    // explicit invalidate.
    Invalidate();
    PositionToolBarControls(true);
    HideLeastUsedControls();
}

void TVodCustomToolBar::EnableAllControls(bool Value)
{
    if (IsDesigning())
        return;
    // The loop runs over a copy, so a control that reacts by changing the item list cannot
    // invalidate the iteration. Hidden controls and separators keep their enabled state.
    for (TControl* control : std::vector<TControl*>(FATBControls))
        if (control->Visible() && !dynamic_cast<TVodToolBarSeparator*>(control))
            control->SetEnabled(Value);
}

void TVodCustomToolBar::UpdateImagesShade()
{
    if (!FImages)
        return;
    AdjustItemSizes();
    for (TControl* control : std::vector<TControl*>(FATBControls))
        if (auto* button = dynamic_cast<TVodCustomToolBarButton*>(control))
            button->GenerateShade();
}

QString TVodCustomToolBar::Version() const
{
    return VersionText();
}

QString TVodCustomToolBar::VersionText()
{
    const quint32 number = quint32(GetVersionNr());
    return QStringLiteral("%1.%2.%3.%4")
        .arg(number >> 24)
        .arg((number >> 16) & 0xFF)
        .arg((number >> 8) & 0xFF)
        .arg(number & 0xFF);
}

int TVodCustomToolBar::GetVersionNr()
{
    return 101122308;
}

// ---- Visibility and hover glow --------------------------------------------------------------

void TVodCustomToolBar::CMVisibleChanged(TMessage& Message)
{
    // The dock panel hears of a toolbar shown before it shows, of one hidden after.
    const bool docked = FToolBarState == tsDocked && FCurrentDock && !IsDesigning();
    if (docked && Visible())
        FCurrentDock->ToolBarVisibilityChanged(this);
    TCustomControl::CMVisibleChanged(Message);
    // The dock is tested again because the inherited handler ran in between and may have changed
    // it.
    if (docked && !Visible() && FCurrentDock)
        FCurrentDock->ToolBarVisibilityChanged(this);
    if (FToolBarState == tsFloating) {
        // The floating window shows and hides with its toolbar.
        if (FFloatingWindow) {
            FFloatingWindow->SetVisible(Visible());
            FAutoHiding = Visible();
        }
        return;
    }
    if (IVodRibbonPage* page = RibbonPageOf(Parent()))
        page->ToolBarVisibilityChanged(this, Visible());
}

void TVodCustomToolBar::CMMouseEnter(TMessage& Message)
{
    TCustomControl::CMMouseEnter(Message);
    if (IsDesigning() || !IsOnRibbonParent())
        return;
    FHot = true;
    RunHoverFade(20);
}

void TVodCustomToolBar::RunHoverFade(int Increment)
{
    // A running timer is reused, so a reversed fade continues from the current step instead of
    // jumping. The interval is kept at 1 or more.
    if (!FTimer) {
        FTimer = new TTimer(this);
        FTimer->SetInterval(unsigned(std::max(1, GlowSpeed())));
        FTimer->SetOnTimer([this](TObject*) { HoverTimerTick(); });
        FTimer->SetEnabled(true);
    }
    FTimeInc = Increment;
    Invalidate();
    FGlowState = gsHover;
}

void TVodCustomToolBar::HoverTimerTick()
{
    FStepHover += FTimeInc;
    // With an increment of 20 from step 0, the ticks paint 20 to 100 and the sixth, at 120, ends
    // the fade. A styler without a hot colour ends it on the first tick.
    const bool risen = FTimeInc > 0 && FStepHover > 100;
    const bool fallen = FTimeInc < 0 && FStepHover < 0;
    if (risen || fallen || FCurrentToolBarStyler->ColorHot()->Color() == clNone) {
        FreeHoverTimer();
        // A finished rise keeps gsHover, so the glow stays lit; the state returns to gsNone when
        // the step has fallen below zero.
        if (FStepHover < 0)
            FGlowState = gsNone;
        return;
    }
    Repaint();
    RepaintTransparentItems();
}

void TVodCustomToolBar::FreeHoverTimer()
{
    if (!FTimer)
        return;
    TTimer* timer = FTimer;
    // The field is cleared before the timer is freed, so the next RunHoverFade creates a new one.
    FTimer = nullptr;
    timer->SetEnabled(false);
    Free(timer);
}

void TVodCustomToolBar::RepaintTransparentItems()
{
    for (TControl* control : std::vector<TControl*>(FATBControls)) {
        const bool container = control->InheritsFrom(QStringLiteral("TVodToolBarContainer"));
        // These items let the toolbar's background show through and must follow each glow step.
        // Having a Transparent property is enough, whatever its value.
        const bool transparent = container || control->InheritsFrom(QStringLiteral("TVodGlowButton"))
            || control->ClassName().contains(QStringLiteral("VodOffice"))
            || GetPropInfo(control, QStringLiteral("Transparent")) != nullptr;
        if (transparent)
            control->Repaint();
        if (!container)
            continue;
        auto* inner = dynamic_cast<TWinControl*>(control);
        for (int index = 0; inner && index < inner->ControlCount(); ++index) {
            TControl* child = inner->Controls(index);
            // During the glow every child of a container is repainted; at step 0 only the glow
            // buttons are.
            if (FStepHover > 0 || child->InheritsFrom(QStringLiteral("TVodGlowButton")))
                child->Repaint();
        }
    }
}

// ---- Setters --------------------------------------------------------------------------------

void TVodCustomToolBar::SetAllowFloating(bool Value)
{
    // A floating toolbar keeps floating allowed.
    if (!Value && FToolBarState == tsFloating)
        return;
    FAllowFloating = Value;
}

void TVodCustomToolBar::SetLocked(bool Value)
{
    // A floating toolbar cannot be locked.
    if (Value && FToolBarState == tsFloating)
        return;
    FLocked = Value;
}

void TVodCustomToolBar::SetAntiAlias(TAntiAlias Value)
{
    FAntiAlias = Value;
    Invalidate();
}

void TVodCustomToolBar::SetAutoPositionControls(bool Value)
{
    if (Value == FAutoPositionControls)
        return;
    // Automatic positioning can be switched off only for a fixed toolbar without a dock. Other
    // toolbars keep it on.
    if (!Value && (FToolBarState != tsFixed || FCurrentDock))
        return;
    FAutoPositionControls = Value;
    if (Value)
        PositionToolBarControls(true);
    else
        SetAutoSize(false);
}

void TVodCustomToolBar::SetAutoPositionMultiRow(bool Value)
{
    FAutoPositionMultiRow = Value;
    PositionToolBarControls(true);
}

void TVodCustomToolBar::SetAutoSize(bool Value)
{
    if (Value == FAutoSize)
        return;
    FAutoSize = Value;
    if (Value) {
        PositionToolBarControls(true);
    } else if (FToolBarState == tsFixed && !FCurrentDock) {
        PositionToolBarControls(true);
        // Zero means no limit. The constraints are cleared after positioning, so none that it may
        // set can hold the toolbar at its old size.
        TSizeConstraints* limits = Constraints();
        limits->SetMinWidth(0);
        limits->SetMaxWidth(0);
        limits->SetMinHeight(0);
        limits->SetMaxHeight(0);
    }
}

void TVodCustomToolBar::SetCaption(const QString& Value)
{
    if (Value == Caption())
        return;
    TCustomControl::SetCaption(Value);
    Invalidate();
}

void TVodCustomToolBar::SetWideCaption(const QString& Value)
{
    if (Value == FWideCaption)
        return;
    FWideCaption = Value;
    Invalidate();
}

void TVodCustomToolBar::SetCaptionFont(const TFont* Value)
{
    FCaptionFont->Assign(Value);
    Invalidate();
}

void TVodCustomToolBar::SetCaptionHeight(int Value)
{
    if (Value == FCaptionHeight)
        return;
    FCaptionHeight = Value;
    // While the caption is hidden its height does not affect the layout; SetShowCaption positions
    // the controls once it appears.
    if (FShowCaption) {
        PositionToolBarControls(false);
        Invalidate();
    }
}

void TVodCustomToolBar::SetCaptionPosition(TCaptionPosition Value)
{
    if (Value == FCaptionPosition)
        return;
    FCaptionPosition = Value;
    if (FShowCaption) {
        PositionToolBarControls(false);
        Invalidate();
    }
}

void TVodCustomToolBar::SetCaptionAlignment(TAlignment Value)
{
    FCaptionAlignment = Value;
    Invalidate();
}

void TVodCustomToolBar::SetShowCaption(bool Value)
{
    if (Value == FShowCaption)
        return;
    FShowCaption = Value;
    PositionToolBarControls(true);
    Invalidate();
}

void TVodCustomToolBar::SetCompactPicture(const TGDIPPicture* Value)
{
    FCompactPicture->Assign(Value);
}

void TVodCustomToolBar::SetShowRightHandle(bool Value)
{
    if (Value == FShowRightHandle)
        return;
    FShowRightHandle = Value;
    // The width is updated even on a hidden toolbar, which skips just the layout below.
    FPopupIndicatorWidth = Value ? 14 : 4;
    if (!Visible())
        return;
    PositionToolBarControls(true);
    if (FToolBarState == tsDocked && FCurrentDock)
        FCurrentDock->Rows()->ArrangeRows();
    Invalidate();
}

void TVodCustomToolBar::SetShowPopupIndicator(bool Value)
{
    if (Value == FShowPopupIndicator)
        return;
    FShowPopupIndicator = Value;
    Invalidate();
}

void TVodCustomToolBar::SetShowOptionIndicator(bool Value)
{
    if (Value == FShowOptionIndicator)
        return;
    FShowOptionIndicator = Value;
    Invalidate();
}

void TVodCustomToolBar::SetFullSize(bool Value)
{
    // The flag is stored in any state, but the layout changes at once only for a docked toolbar.
    FFullSize = Value;
    if (FToolBarState != tsDocked || !FCurrentDock)
        return;
    if (Value) {
        // A full-size toolbar takes a row of its own.
        SetParentStyler(true);
        FCurrentDock->PutToolBarInNewRow(this);
        HideLeastUsedControls();
        PositionToolBarControls(false);
    } else {
        UpdateToolBarSize();
    }
}

void TVodCustomToolBar::SetDisabledImages(TCustomImageList* Value)
{
    // A false result means there is nothing to lay out again.
    if (!SetNotifiedField(FDisabledImages, Value))
        return;
    AdjustItemSizes();
    Invalidate();
}

void TVodCustomToolBar::SetOptionMenu(TPopupMenu* Value)
{
    SetNotifiedField(FOptionMenu, Value);
}

void TVodCustomToolBar::SetOptionPicture(const TGDIPPicture* Value)
{
    FOptionPicture->Assign(Value);
}

void TVodCustomToolBar::SetOptionDisabledPicture(const TGDIPPicture* Value)
{
    FOptionDisabledPicture->Assign(Value);
}

void TVodCustomToolBar::SetParentOptionPicture(bool Value)
{
    if (Value == FParentOptionPicture)
        return;
    FParentOptionPicture = Value;
    Invalidate();
}

void TVodCustomToolBar::SetOfficeHint(const TVodHintInfo* Value)
{
    FOfficeHint->Assign(Value);
}
