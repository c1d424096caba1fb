// The toolbar items' behaviour: toolbar binding, the press, drag and release of buttons, down
// and group rules, hover, drop-down menus, menu items and actions, and the separator.
#include "ui/toolbar/VodToolBarButtons.h"

#include "platform/core/Timer.h"
#include "platform/gui/ActnList.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "platform/gui/Mouse.h"
#include "ui/base/VodHintInfo.h"
#include "ui/controls/VodMenuStylers.h"
#include "ui/controls/VodMenus.h"
#include "ui/toolbar/VodToolBarContainer.h"
#include "ui/toolbar/VodToolBarDraw.h"

#include <QApplication>
#include <QCursor>
#include <QPointer>

#include <cmath>

namespace {

// Relies on the floating-point rounding mode, which by default sends halves to the even neighbour:
// 2.5 becomes 2 and 3.5 becomes 4. The DPI-scaled sizes below go through it.
int RoundHalfEven(double value)
{
    return int(std::nearbyint(value));
}

} // namespace

// ---- TVodCustomToolBarControl ---------------------------------------------------------------------

TVodCustomToolBarControl::TVodCustomToolBarControl(TComponent* owner)
    : TGraphicControl(owner)
{
}

TVodCustomToolBarControl::~TVodCustomToolBarControl() = default;

// Moves the item between toolbars in a fixed order: leave the old list, clear the field, change
// the parent, then register. Passing null stops after the parent has been cleared, so the item
// ends up with neither toolbar nor parent.
void TVodCustomToolBarControl::SetVodToolBar(TVodCustomToolBar* value)
{
    if (value == FVodToolBar)
        return;
    if (FVodToolBar)
        FVodToolBar->UnregisterItem(this);
    // Cleared before the parent changes, so that code run by the reparenting does not find the
    // toolbar the item has just left.
    FVodToolBar = nullptr;
    SetParent(value);
    if (!value)
        return;
    value->RegisterItem(this);
    // The field is not assigned in this method. It has to be filled during SetParent or
    // RegisterItem, and a toolbar that leaves it null ends in this exception.
    if (!FVodToolBar)
        throw Exception(QStringLiteral("VodToolBar not set"));
}

void TVodCustomToolBarControl::SetPosition(TDockAlign value)
{
    if (value == FPosition)
        return;
    FPosition = value;
    AdjustSize();
    Invalidate();
}

void TVodCustomToolBarControl::SetAutoSize(bool value)
{
    if (value == FAutoSize)
        return;
    // Switching automatic sizing off leaves the present size as it is; switching it on fits the
    // item at once.
    FAutoSize = value;
    if (value)
        AdjustSize();
}

void TVodCustomToolBarControl::SetParent(TWinControl* parent)
{
    TGraphicControl::SetParent(parent);
    // Streamed items reach their toolbar through their parent; the toolbar lists them when it
    // has loaded. A quick access toolbar places its items itself: the item only fits its size.
    if (!IsLoading() || !parent)
        return;
    if (auto* toolBar = dynamic_cast<TVodCustomToolBar*>(parent)) {
        // Sets the pointer alone, without RegisterItem, since the toolbar builds its list of
        // streamed items itself.
        FVodToolBar = toolBar;
    } else if (parent->InheritsFrom(QStringLiteral("TVodQuickAccessToolBar"))
        && dynamic_cast<IVodQuickAccessToolBar*>(parent)) {
        // Kept as the parent object and not as the interface, because VodQuickAccessToolBar()
        // repeats the cast each time it is asked.
        FVodQuickAccessToolBar = parent;
        AdjustSize();
    }
}

IVodQuickAccessToolBar* TVodCustomToolBarControl::VodQuickAccessToolBar() const
{
    // Read at each use: a toolbar on its way out no longer answers as one.
    return dynamic_cast<IVodQuickAccessToolBar*>(FVodQuickAccessToolBar.data());
}

// A toolbar takes precedence over a quick access toolbar. Callers must expect null, both when the
// item has no host and when the host hands back no list.
TCustomImageList* TVodCustomToolBarControl::HostImages() const
{
    if (FVodToolBar)
        return FVodToolBar->Images();
    IVodQuickAccessToolBar* quickAccess = VodQuickAccessToolBar();
    return quickAccess ? quickAccess->Images() : nullptr;
}

TCustomImageList* TVodCustomToolBarControl::HostDisabledImages() const
{
    if (FVodToolBar)
        return FVodToolBar->DisabledImages();
    IVodQuickAccessToolBar* quickAccess = VodQuickAccessToolBar();
    return quickAccess ? quickAccess->DisabledImages() : nullptr;
}

// ---- TVodToolBarButtonDrawPosition ----------------------------------------------------------------

void TVodToolBarButtonDrawPosition::Assign(const TPersistent* source)
{
    // The cast also yields null for a null source, so a null or foreign source leaves the position
    // unchanged.
    const auto* other = dynamic_cast<const TVodToolBarButtonDrawPosition*>(source);
    if (!other)
        return;
    // The fields are copied directly and not through the setters, so an assignment does not raise
    // OnChange.
    FEnabled = other->FEnabled;
    FTextX = other->FTextX;
    FTextY = other->FTextY;
    FImageX = other->FImageX;
    FImageY = other->FImageY;
}

void TVodToolBarButtonDrawPosition::Changed()
{
    if (OnChange)
        OnChange(this);
}

// Generates one setter per property. Each compares first, so setting TextX to 5 when it is already
// 5 raises no OnChange and causes no repaint of the button.
#define WL_DRAW_POSITION_SETTER(Name, Type)                                                                            \
    void TVodToolBarButtonDrawPosition::Set##Name(Type value)                                                          \
    {                                                                                                                  \
        if (F##Name == value)                                                                                          \
            return;                                                                                                    \
        F##Name = value;                                                                                               \
        Changed();                                                                                                     \
    }
WL_DRAW_POSITION_SETTER(Enabled, bool)
WL_DRAW_POSITION_SETTER(TextX, int)
WL_DRAW_POSITION_SETTER(TextY, int)
WL_DRAW_POSITION_SETTER(ImageX, int)
WL_DRAW_POSITION_SETTER(ImageY, int)
#undef WL_DRAW_POSITION_SETTER

// ---- TVodCustomToolBarButton: life and properties -------------------------------------------------

TVodCustomToolBarButton::TVodCustomToolBarButton(TComponent* owner)
    : TVodCustomToolBarControl(owner)
    , FAppearance(std::make_unique<VodToolBar::TButtonAppearance>())
    , FDrawPosition(std::make_unique<TVodToolBarButtonDrawPosition>())
    , FGlyph(std::make_unique<TBitmap>())
    , FGlyphHot(std::make_unique<TBitmap>())
    , FGlyphDown(std::make_unique<TBitmap>())
    , FGlyphDisabled(std::make_unique<TBitmap>())
    , FGlyphChecked(std::make_unique<TBitmap>())
    , FGlyphShade(std::make_unique<TBitmap>())
    , FPicture(std::make_unique<TPicture>())
    , FPictureDisabled(std::make_unique<TPicture>())
    , FOfficeHint(std::make_unique<TVodHintInfo>())
    , FUnHotTimer(std::make_unique<TTimer>(nullptr))
{
    // With the mouse captured, moves and the release still reach the button after the pointer has
    // left it. MouseMove and MouseUp need this to cancel a press that is dragged off.
    SetControlStyle(csCaptureMouse | csDoubleClicks);
    SetBounds(Left(), Top(), 23, 22);
    FAutoSize = true;
    if (IsDesigning() && owner && !owner->IsLoading())
        Font()->SetName(QStringLiteral("Tahoma"));
    // The main glyph has its own handler because the disabled and shaded pictures depend on it; a
    // change to one of the other glyphs below needs just a new size and a repaint.
    FGlyph->OnChange = [this](TObject* sender) { GlyphChanged(sender); };
    for (TBitmap* glyph : {FGlyphHot.get(), FGlyphDown.get(), FGlyphDisabled.get(), FGlyphChecked.get()})
        glyph->OnChange = [this](TObject*) {
            AdjustSize();
            Invalidate();
        };
    FPicture->OnChange = [this](TObject* sender) { PictureChanged(sender); };
    FPictureDisabled->OnChange = [this](TObject* sender) { PictureChanged(sender); };
    FAppearance->OnChange = [this](TObject*) { Invalidate(); };
    FDrawPosition->OnChange = [this](TObject*) { Invalidate(); };
    // The timer stays off until the mouse enters. It then ticks at the shortest interval to notice
    // a pointer that has gone without a leave message, and LeaveHot stops it again.
    FUnHotTimer->SetEnabled(false);
    FUnHotTimer->SetInterval(1);
    FUnHotTimer->OnTimer = [this](TObject* sender) { UnHotTimerTick(sender); };
}

TVodCustomToolBarButton::~TVodCustomToolBarButton()
{
    // Stopped first so that no tick can call into a button that is being taken apart.
    FUnHotTimer->SetEnabled(false);
    // The action link points at this button; let it go before the members do.
    SetAction(nullptr);
}

// Gives the place in the toolbar's own list, or -1 for a button without a toolbar, such as one
// hosted by a quick access toolbar.
int TVodCustomToolBarButton::Index() const
{
    return FVodToolBar ? FVodToolBar->IndexOfToolBarControl(const_cast<TVodCustomToolBarButton*>(this)) : -1;
}

QString TVodCustomToolBarButton::Version() const
{
    // Unsigned, so that shifting the top byte down cannot bring in sign bits.
    const unsigned nr = unsigned(GetVersionNr());
    return QStringLiteral("%1.%2.%3.%4").arg(nr >> 24).arg((nr >> 16) & 0xFF).arg((nr >> 8) & 0xFF).arg(nr & 0xFF);
}

int TVodCustomToolBarButton::GetVersionNr() const
{
    return (6 << 24) + (7 << 16) + (1 << 8) + 4;
}

// Paints a visible button at once, so that a new state is on screen before a menu or a click
// handler takes over; a hidden one is merely marked for painting.
void TVodCustomToolBarButton::RepaintNow()
{
    if (isVisible())
        Repaint();
    else
        Invalidate();
}

void TVodCustomToolBarButton::SetAllowAllUp(bool value)
{
    if (value == FAllowAllUp)
        return;
    FAllowAllUp = value;
    // The rule belongs to the whole group: the other members copy it in CMButtonPressed. They
    // write their field directly, so the broadcast is not answered with another one.
    BroadcastGroupPress();
}

void TVodCustomToolBarButton::SetAppearance(const VodToolBar::TButtonAppearance* value)
{
    FAppearance->Assign(value);
}

void TVodCustomToolBarButton::SetCanRotate(bool value)
{
    if (value == FCanRotate)
        return;
    FCanRotate = value;
    AdjustSize();
    Invalidate();
}

void TVodCustomToolBarButton::SetGlyphPosition(VodToolBar::TGlyphPosition value)
{
    if (value == FGlyphPosition)
        return;
    FGlyphPosition = value;
    AdjustSize();
    Invalidate();
}

void TVodCustomToolBarButton::SetGroupIndex(int value)
{
    if (value == FGroupIndex)
        return;
    FGroupIndex = value;
    // Tells the new group about this button. If it is down, a member that is also down goes up,
    // and the members take over its AllowAllUp. For group 0 nothing is sent.
    BroadcastGroupPress();
}

// Applies the down rules in order: loading, ungrouped plain buttons, check buttons, then groups.
// Take A and B in group 1 with AllowAllUp off and A down: SetDown(false) on A is ignored, while
// SetDown(true) on B broadcasts and CMButtonPressed raises A.
void TVodCustomToolBarButton::SetDown(bool value)
{
    // While streaming, the style and group may not have been read yet, so the value is parked and
    // Loaded() applies it once the other properties are in place.
    if (IsLoading()) {
        FInitialDown = value;
        return;
    }
    // A plain button outside a group has nothing to hold it down, so a request to press it turns
    // into a request to raise it.
    if (FStyle == tasButton && FGroupIndex == 0)
        value = false;
    // Check buttons toggle on their own: they skip the group test below and send no broadcast from
    // here.
    if (FStyle == tasCheck) {
        FDown = value;
        FState = value ? absDown : absUp;
        RepaintNow();
        return;
    }
    // A pressed group member cannot be raised through here unless all may be up. It goes up when
    // another member is pressed, because CMButtonPressed writes the field itself.
    if (value == FDown || (FDown && !FAllowAllUp))
        return;
    // Must be set before the broadcast, since the receivers ask this button whether it is down and
    // leave themselves alone if it is not.
    FDown = value;
    if (value) {
        if (FState == absUp)
            Invalidate();
        FState = absExclusive;
        BroadcastGroupPress();
    } else {
        FState = absUp;
        RepaintNow();
    }
}

void TVodCustomToolBarButton::SetDropDownButton(bool value)
{
    if (value == FDropDownButton)
        return;
    FDropDownButton = value;
    AdjustSize();
    Invalidate();
}

void TVodCustomToolBarButton::SetDropDownMenu(TVodPopupMenu* value)
{
    SetNotifiedField(FDropDownMenu, value);
}

void TVodCustomToolBarButton::SetDropDownSplit(bool value)
{
    if (value == FDropDownSplit)
        return;
    FDropDownSplit = value;
    Invalidate();
}

void TVodCustomToolBarButton::SetDrawPosition(const TVodToolBarButtonDrawPosition* value)
{
    FDrawPosition->Assign(value);
}

void TVodCustomToolBarButton::SetGlyph(const TBitmap* value)
{
    FGlyph->Assign(value);
}

void TVodCustomToolBarButton::SetGlyphHot(const TBitmap* value)
{
    FGlyphHot->Assign(value);
}

void TVodCustomToolBarButton::SetGlyphDown(const TBitmap* value)
{
    FGlyphDown->Assign(value);
}

void TVodCustomToolBarButton::SetGlyphDisabled(const TBitmap* value)
{
    FGlyphDisabled->Assign(value);
}

void TVodCustomToolBarButton::SetGlyphChecked(const TBitmap* value)
{
    FGlyphChecked->Assign(value);
}

void TVodCustomToolBarButton::GlyphChanged(TObject*)
{
    // A disabled glyph that is already present is kept; MakeDisabledGlyph runs just for an empty
    // one.
    if (FGlyphDisabled->Empty())
        MakeDisabledGlyph();
    // During loading the shade is left to Loaded(), which builds it once for the finished button.
    if (FShaded && !IsLoading())
        GenerateShade();
    AdjustSize();
    Invalidate();
}

void TVodCustomToolBarButton::PictureChanged(TObject*)
{
    AdjustSize();
    Invalidate();
}

void TVodCustomToolBarButton::SetImageIndex(int value)
{
    if (value == FImageIndex)
        return;
    FImageIndex = value;
    if (FShaded)
        GenerateShade();
    AdjustSize();
    Invalidate();
}

void TVodCustomToolBarButton::SetPicture(const TPicture* value)
{
    FPicture->Assign(value);
}

void TVodCustomToolBarButton::SetPictureDisabled(const TPicture* value)
{
    FPictureDisabled->Assign(value);
}

void TVodCustomToolBarButton::SetParentStyler(bool value)
{
    if (value == FParentStyler)
        return;
    FParentStyler = value;
    Invalidate();
}

void TVodCustomToolBarButton::SetShaded(bool value)
{
    // There is no test for an equal value: setting true again builds the shade anew.
    FShaded = value;
    if (value && !IsLoading())
        GenerateShade();
}

void TVodCustomToolBarButton::SetShowCaption(bool value)
{
    FShowCaption = value;
    AdjustSize();
    Invalidate();
}

void TVodCustomToolBarButton::SetOfficeHint(const TVodHintInfo* value)
{
    FOfficeHint->Assign(value);
}

void TVodCustomToolBarButton::SetRotateDirection(TRotateDirection value)
{
    if (value == FRotateDirection)
        return;
    FRotateDirection = value;
    Invalidate();
}

void TVodCustomToolBarButton::SetTransparent(bool value)
{
    if (value == FTransparent)
        return;
    FTransparent = value;
    Invalidate();
}

void TVodCustomToolBarButton::SetForceImageIndex(bool value)
{
    if (value == FForceImageIndex)
        return;
    FForceImageIndex = value;
    Invalidate();
}

// Unlike the base class, this also takes effect after loading. The toolbar is set without
// RegisterItem, so the button is not entered in the toolbar's item list here.
void TVodCustomToolBarButton::SetParent(TWinControl* parent)
{
    TVodCustomToolBarControl::SetParent(parent);
    // A button shown in a container belongs to the container's toolbar.
    if (auto* container = dynamic_cast<TVodToolBarContainer*>(parent))
        FVodToolBar = container->VodToolBar();
}

void TVodCustomToolBarButton::SetHot(bool value)
{
    // Only a button that is up and has a host can be hot. For others the request becomes false,
    // which also removes a highlight left from before.
    if (FState != absUp || (!FVodToolBar && !VodQuickAccessToolBar()))
        value = false;
    if (value == FPropHot)
        return;
    // Stored before the toolbar is told, so that the toolbar reads the new value if it asks the
    // button.
    FPropHot = value;
    if (FVodToolBar)
        FVodToolBar->MenuButtonHotChanged(this);
    Invalidate();
}

// Copies the item's properties once, at the time of linking. Passing null drops the link but
// leaves the caption, image and other copied values on the button.
void TVodCustomToolBarButton::SetMenuItem(TMenuItem* value)
{
    if (value == FMenuItem)
        return;
    if (FMenuItem)
        FMenuItem->RemoveFreeNotification(this);
    FMenuItem = nullptr;
    if (!value)
        return;
    // Asks to be told when the item is destroyed; Notification() then clears the pointer.
    value->FreeNotification(this);
    // The action comes first because linking it can set some of the same properties through
    // ActionChange. The item's own values follow and win.
    SetAction(value->Action());
    SetCaption(value->Caption());
    SetDown(value->Checked());
    SetEnabled(value->Enabled());
    SetHint(value->Hint());
    SetImageIndex(value->ImageIndex());
    SetVisible(value->Visible());
    // Linked last, so while the values are being copied the button still counts as having no menu
    // item.
    FMenuItem = value;
}

// Ends a press and the hover flag without a click. FDown, FPropHot and FDragging keep their
// values.
void TVodCustomToolBarButton::ResetButtonState()
{
    FMouseDownInControl = false;
    FMouseInControl = false;
    FState = absUp;
    Invalidate();
}

// Plays a press, a release or both, with the point in the button's own coordinates. The press may
// open a menu or run a handler that frees the button, hence the guard before the release.
void TVodCustomToolBarButton::InjectMenuMouse(TPoint At, bool Press, bool Release)
{
    QPointer<TVodCustomToolBarButton> self(this);
    if (Press)
        MouseDown(mbLeft, ssLeft, At.X, At.Y);
    if (self && Release)
        MouseUp(mbLeft, 0, At.X, At.Y);
}

// The drop-down menu takes precedence over the linked item. Direct children alone are counted, not
// those of nested submenus, and a button with neither source gives 0.
int TVodCustomToolBarButton::VisibleMenuItemCount() const
{
    TMenuItem* parent = FDropDownMenu ? FDropDownMenu->Items() : FMenuItem;
    if (!parent)
        return 0;
    int count = 0;
    for (int index = 0; index < parent->Count(); ++index)
        if (parent->Items(index)->Visible())
            ++count;
    return count;
}

void TVodCustomToolBarButton::Loaded()
{
    TVodCustomToolBarControl::Loaded();
    // Replays the value that SetDown parked during loading, now that style and group are known and
    // its rules can be applied.
    if (FInitialDown != FDown)
        SetDown(FInitialDown);
    if (FShaded)
        GenerateShade();
    AdjustSize();
}

void TVodCustomToolBarButton::Notification(TComponent* component, TOperation operation)
{
    TVodCustomToolBarControl::Notification(component, operation);
    // A button that is itself being destroyed leaves its pointers alone.
    if (operation != opRemove || IsDestroying())
        return;
    if (component == FDropDownMenu)
        FDropDownMenu = nullptr;
    if (component == FMenuItem)
        FMenuItem = nullptr;
    // The toolbar's image list went: its pictures are gone for good.
    if (component == FWatchedImages) {
        // Cleared before the index changes, because SetImageIndex resizes and repaints the button,
        // and that must not reach the vanishing list through this field.
        FWatchedImages = nullptr;
        SetImageIndex(-1);
    }
}

// ---- Actions -----------------------------------------------------------------------------------------

TControlActionLinkClass TVodCustomToolBarButton::GetActionLinkClass() const
{
    return &NewActionLink<TVodToolBarButtonActionLink>;
}

void TVodCustomToolBarButton::ActionChange(TObject* Sender, bool CheckDefaults)
{
    TVodCustomToolBarControl::ActionChange(Sender, CheckDefaults);
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    if (!action)
        return;
    // The group has to be set before the checked state below: in group 0 SetDown would turn true
    // into false for a plain button. A group number already set on the button survives an update
    // that comes without CheckDefaults.
    if (CheckDefaults || FGroupIndex == 0)
        SetGroupIndex(action->GroupIndex());
    SetImageIndex(action->ImageIndex());
    SetDown(action->Checked());
}

// ---- Clicks and drop-down ------------------------------------------------------------------------

void TVodCustomToolBarButton::Click()
{
    // Popups holding further buttons are closed before the click handler runs, so that the handler
    // does not work underneath an open window.
    if (FVodToolBar) {
        if (FVodToolBar->OptionWindowVisible())
            FVodToolBar->HideOptionWindow();
    } else if (IVodQuickAccessToolBar* quickAccess = VodQuickAccessToolBar()) {
        quickAccess->HideOverflowWindow();
    }
    QPointer<TVodCustomToolBarButton> self(this);
    TVodCustomToolBarControl::Click();
    // The handler may have freed the button or moved it to another toolbar.
    if (!self || !FVodToolBar)
        return;
    // Guarded separately from the button, since each of the three calls may lead to the toolbar
    // being freed. The usage list is updated first, so that the hiding at the end works with this
    // click already counted.
    QPointer<TVodCustomToolBar> toolBar(FVodToolBar);
    toolBar->MoveUpInRUList(this);
    if (toolBar)
        toolBar->PositionToolBarControls(false);
    if (toolBar)
        toolBar->HideLeastUsedControls();
}

void TVodCustomToolBarButton::DoDropDown()
{
    if (!IsMenuButton())
        return;
    QPointer<TVodCustomToolBarButton> self(this);
    // Painted at once, because the menu loop below does not return until the menu has closed and
    // the pressed look has to be visible meanwhile.
    FState = absDropDown;
    RepaintNow();
    // The toolbar's menu loop puts the button back up when the menu closes; a loop that did
    // not run leaves that to the button.
    if (!CheckMenuDropdown() && self)
        ResetButtonState();
}

// True means that a menu loop ran and reported success; DoDropDown resets the button otherwise. A
// menu with AutoPopup off does not count, though a linked item still does. A button without a
// toolbar gets false, as the toolbar runs the loop.
bool TVodCustomToolBarButton::CheckMenuDropdown()
{
    if (IsDesigning())
        return false;
    const bool hasMenu = (FDropDownMenu && FDropDownMenu->AutoPopup()) || FMenuItem;
    return hasMenu && FVodToolBar && FVodToolBar->RunMenuLoop(this);
}

// Scales the configured width to the current DPI. A width of 15 at scale 1.5 gives 22.5, which
// rounds to the even 22.
int TVodCustomToolBarButton::DropDownSectionSize() const
{
    return RoundHalfEven(FDropDownSectWidth * ToolBarDPIScale);
}

bool TVodCustomToolBarButton::InArrowZone(int x, int y) const
{
    const int zone = RoundHalfEven(14 * ToolBarDPIScale);
    return Rotated() ? y > Height() - zone : x > Width() - zone;
}

// Shared by MouseMove and MouseUp, so that the look during a drag and the decision to click agree
// on what counts as inside.
bool TVodCustomToolBarButton::InsideClient(int x, int y) const
{
    return x >= 0 && x < ClientWidth() && y >= 0 && y <= ClientHeight();
}

// Shows the menu below the button and returns after it has closed. The caller must have checked
// that FDropDownMenu is set, as it is used here without a test.
void TVodCustomToolBarButton::PopupDropDownMenu()
{
    QPointer<TVodCustomToolBarButton> self(this);
    // Goes through the group rules, so a pressed member of a group that must keep one button down
    // stays down.
    if (FStyle == tasButton)
        SetDown(false);
    if (IsMenuButton()) {
        // Marks the menu as open for its whole run. UnHotTimerTick reads this and drops the hover
        // even while the pointer is still over the button.
        FMenuSel = true;
        RepaintNow();
    }
    TCustomVodToolBarStyler* styler = nullptr;
    if (FVodToolBar)
        styler = FVodToolBar->CurrentToolBarStyler();
    else if (IVodQuickAccessToolBar* quickAccess = VodQuickAccessToolBar())
        styler = quickAccess->GetToolBarStyler();
    if (styler)
        FDropDownMenu->SetMenuStyler(styler->CurrentVodMenuStyler());
    // Left and Top are relative to the parent, so the parent does the conversion: a button at 50,
    // 2 with height 22 opens its menu at the parent's point 50, 24. Without a parent the button
    // converts its own lower left corner.
    const TPoint corner
        = Parent() ? Parent()->ClientToScreen(TPoint {Left(), Top() + Height()}) : ClientToScreen(TPoint {0, Height()});
    FDropDownMenu->SetPopupComponent(this);
    FDropDownMenu->Popup(corner.X, corner.Y);
    // The menu ran modally: the button or the menu may be gone now.
    if (!self)
        return;
    if (IsMenuButton()) {
        FMenuSel = false;
        RepaintNow();
    }
}

// A left press takes one of three ways: a menu button drops its menu, an ordinary press arms a
// click for MouseUp, and a press on a drop-down part opens its menu straight away. Only the second
// sets FDragging, so the others do not end in a click.
void TVodCustomToolBarButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // The inherited call can run a user's handler that frees the button, so no member may be
    // touched before this guard is tested.
    QPointer<TVodCustomToolBarButton> self(this);
    TVodCustomToolBarControl::MouseDown(button, shift, x, y);
    if (!self || button != mbLeft || !Enabled() || IsDesigning())
        return;
    FMouseDownInControl = true;
    const bool arrowZone = InArrowZone(x, y);
    if (IsMenuButton() && !FDropDownButton && (FDropDownMenu || FMenuItem)) {
        Invalidate();
        // While the toolbar already has a menu dropped, a normal press does not start a second
        // one. An internal click gets past this test and past the two menu flags.
        const bool toolBarIdle = !FVodToolBar || !FVodToolBar->MenuDropped();
        if ((toolBarIdle && !FMenuBeingClosed && !FMenuDisplayed) || FInternalClick) {
            // A linked item without sub-items keeps the injected press while it drops.
            FInternalClick = FInternalClick && FMenuItem && FMenuItem->Count() == 0;
            DoDropDown();
            if (self)
                FInternalClick = false;
        } else if (FMenuBeingClosed) {
            // The press that closed the menu does not open it again.
            FMenuBeingClosed = false;
        }
        return;
    }
    // An ordinary press. With a drop-down button it needs the split option and a point outside the
    // arrow strip; without the split the whole surface opens the menu.
    if (!FDropDownButton || (FDropDownSplit && !arrowZone)) {
        // A button held down by its group keeps its absExclusive look while pressed.
        if (!FDown) {
            FState = absDown;
            Invalidate();
        }
        // A check button shows the press even when it is already checked.
        if (FStyle == tasCheck) {
            FState = absDown;
            RepaintNow();
        }
        // Arms the click: MouseMove follows the pointer from now on and MouseUp acts on the
        // release.
        FDragging = true;
        return;
    }
    // The press is taken back before the menu opens, because the menu may swallow the release that
    // would normally do it.
    FState = absUp;
    FMouseInControl = false;
    FMouseDownInControl = false;
    Invalidate();
    // Runs before the menu is looked at, so a handler can still assign or fill the menu that is
    // about to open. It may also free the button.
    if (OnDropDown)
        OnDropDown(this);
    if (!self)
        return;
    if (FDropDownMenu)
        PopupDropDownMenu();
    if (self)
        Invalidate();
}

void TVodCustomToolBarButton::MouseMove(TShiftState shift, int x, int y)
{
    QPointer<TVodCustomToolBarButton> self(this);
    TVodCustomToolBarControl::MouseMove(shift, x, y);
    if (!self)
        return;
    if (FDragging) {
        // The look follows the pointer during a press: absDown inside, absUp outside. A button
        // that is down stays absExclusive in both places, except for a checked check button, which
        // shows absDown.
        TVodButtonState state = FDown ? absExclusive : absUp;
        if (InsideClient(x, y))
            state = FDown ? absExclusive : absDown;
        if (FStyle == tasCheck && FDown)
            state = absDown;
        // Mouse moves arrive in quick succession, so the button is repainted just when the look
        // really changes.
        if (state != FState) {
            FState = state;
            Invalidate();
        }
    } else if (!FMouseInControl) {
        // Brings the hover back after it was dropped while the pointer stayed over the button, for
        // example by the release in MouseUp.
        SyncHoverWithCursor();
    }
}

void TVodCustomToolBarButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    QPointer<TVodCustomToolBarButton> self(this);
    TVodCustomToolBarControl::MouseUp(button, shift, x, y);
    if (!self || button != mbLeft)
        return;
    // Cleared on each left release, so the flag that keeps a menu shut does not outlive the press
    // it was meant for.
    FMenuBeingClosed = false;
    FMenuDisplayed = false;
    if (!IsDesigning()) {
        FMouseDownInControl = false;
        Invalidate();
    }
    // Menu buttons have done their work on the press, and without FDragging no ordinary press came
    // before. In both cases the release must not click.
    if ((IsMenuButton() && !FDropDownButton && (FDropDownMenu || FMenuItem)) || !FDragging)
        return;
    FDragging = false;
    const bool inside = InsideClient(x, y);
    // In a group the release toggles through SetDown and its rules. Clicking the one pressed
    // member with AllowAllUp off changes nothing, yet Click() below still runs.
    if (FGroupIndex != 0) {
        if (inside) {
            SetDown(!FDown);
            if (FDown)
                RepaintNow();
        } else {
            // Released outside: the press is abandoned, and a button that was down gets its held
            // look back.
            if (FDown)
                FState = absExclusive;
            Invalidate();
        }
    } else {
        FState = absUp;
        FMouseInControl = false;
        // SetDown leaves a newly checked button in absDown. The state then returns to absUp, so
        // that FDown alone carries the check and SetHot, which demands absUp, can highlight the
        // button again.
        if (FStyle == tasCheck && inside) {
            SetDown(!FDown);
            FState = absUp;
        }
        if (inside && FState != absDown && FState != absExclusive)
            Invalidate();
    }
    // Comes after the state is settled, because the handler may look at the button, change it or
    // free it.
    if (inside)
        Click();
    if (self)
        SyncHoverWithCursor();
}

// ---- Groups ------------------------------------------------------------------------------------------

void TVodCustomToolBarButton::BroadcastGroupPress()
{
    // Group 0 means no group, and without a parent there are no siblings to tell.
    if (FGroupIndex == 0 || !Parent())
        return;
    QPointer<TVodCustomToolBarButton> self(this);
    // Perform delivers the message immediately. The sender travels as a TControl pointer in
    // LParam, and CMButtonPressed must read it back as exactly that type before casting further,
    // or the address could be wrong.
    auto sendTo = [this](TWinControl* container) {
        // A receiver may change the container's children: walk a copy.
        std::vector<QPointer<TControl>> controls;
        for (int index = 0; index < container->ControlCount(); ++index)
            controls.emplace_back(container->Controls(index));
        // A control freed by an earlier receiver has become null in the copy and is skipped.
        for (const QPointer<TControl>& control : controls)
            if (control)
                control->Perform(CM_BUTTONPRESSED, quintptr(FGroupIndex), qintptr(static_cast<TControl*>(this)));
    };
    sendTo(Parent());
    if (!self)
        return;
    // The button also reaches the group's other half: the toolbar when the button is shown in
    // the toolbar's option window, else that window's panel; a button of a quick access toolbar
    // shown in its overflow popup reaches the quick access toolbar.
    auto* parentToolBar = dynamic_cast<TVodCustomToolBar*>(Parent());
    if (FVodToolBar && !parentToolBar)
        sendTo(FVodToolBar);
    else if (parentToolBar && parentToolBar->OptionSelectorPanel())
        sendTo(parentToolBar->OptionSelectorPanel());
    else if (VodQuickAccessToolBar() && FVodQuickAccessToolBar != Parent())
        sendTo(FVodQuickAccessToolBar);
}

void TVodCustomToolBarButton::CMButtonPressed(TMessage& message)
{
    auto* sender = dynamic_cast<TVodCustomToolBarButton*>(reinterpret_cast<TControl*>(message.LParam));
    // The broadcast reaches the sender too, along with buttons of other groups and controls of
    // other kinds, so these are sorted out here.
    if (int(message.WParam) != FGroupIndex || !sender || sender == this)
        return;
    if (sender->Down() && FDown) {
        // Written directly, since SetDown would refuse to raise a pressed button when AllowAllUp
        // is off.
        FDown = false;
        FState = absUp;
        // The linked action has to follow. If it stayed checked, its next change would run
        // ActionChange and press this button again.
        if (auto* action = dynamic_cast<TCustomAction*>(Action()))
            action->SetChecked(false);
        Invalidate();
    }
    // Copied even from a sender that is up; this is how SetAllowAllUp and SetGroupIndex spread the
    // rule through the group.
    FAllowAllUp = sender->AllowAllUp();
}

// ---- Hover -------------------------------------------------------------------------------------------

void TVodCustomToolBarButton::CMMouseEnter(TMessage& message)
{
    // Just messages with a zero LParam count as the button's own; SyncHoverWithCursor sends them
    // that way. Others go on to the base class alone.
    if (!IsDesigning() && message.LParam == 0) {
        FMouseInControl = true;
        if (Enabled()) {
            if (FVodToolBar || VodQuickAccessToolBar())
                SetHot(true);
            Invalidate();
        }
        // Started for disabled buttons too, because FMouseInControl is set for them as well and
        // has to be cleared again.
        FUnHotTimer->SetEnabled(true);
    }
    TVodCustomToolBarControl::CMMouseEnter(message);
}

// The common end of a hover, reached from the leave message or from the timer, whichever notices
// first.
void TVodCustomToolBarButton::LeaveHot()
{
    FUnHotTimer->SetEnabled(false);
    FMouseInControl = false;
    // While the toolbar's menu loop has the focus on the menu, the highlight stays although the
    // pointer has left the button.
    const bool keepHot = FVodToolBar && FVodToolBar->InMenuLoopMenuFocused();
    if (!keepHot && (FVodToolBar || VodQuickAccessToolBar()))
        SetHot(false);
    if (Enabled())
        Invalidate();
}

void TVodCustomToolBarButton::CMMouseLeave(TMessage& message)
{
    if (!IsDesigning() && message.LParam == 0)
        LeaveHot();
    TVodCustomToolBarControl::CMMouseLeave(message);
}

// Keeps polling while the pointer is over the button. The hover ends when the pointer is outside,
// when its position cannot be obtained, or when the button's own drop-down menu is open.
void TVodCustomToolBarButton::UnHotTimerTick(TObject*)
{
    const std::optional<TPoint> pointer = Mouse->CursorPosInWindows();
    const bool menuOpen = FMenuSel && FDropDownButton && (FDropDownMenu || FMenuItem);
    if (pointer && rect().contains(mapFromGlobal(QPoint(pointer->X, pointer->Y))) && !menuOpen)
        return;
    LeaveHot();
}

// Sets the hover from the real pointer position, for moments when enter and leave messages may
// have been missed, such as after a click handler has opened a window. Buttons that are not flat
// or not enabled are left alone.
void TVodCustomToolBarButton::SyncHoverWithCursor()
{
    if (!FFlat || !Enabled())
        return;
    QWidget* under = QApplication::widgetAt(QCursor::pos());
    Perform(under == this ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
}

// ---- Messages ----------------------------------------------------------------------------------------

void TVodCustomToolBarButton::CMEnabledChanged(TMessage& message)
{
    TVodCustomToolBarControl::CMEnabledChanged(message);
    Invalidate();
}

void TVodCustomToolBarButton::CMTextChanged(TMessage& message)
{
    TVodCustomToolBarControl::CMTextChanged(message);
    AdjustSize();
    Invalidate();
    // A caption typed in the designer switches its display on, so that the text shows up at once.
    // Streaming and run-time changes leave ShowCaption alone.
    if (IsDesigning() && !IsLoading() && !Caption().isEmpty())
        SetShowCaption(true);
}

void TVodCustomToolBarButton::CMVisibleChanged(TMessage& message)
{
    TVodCustomToolBarControl::CMVisibleChanged(message);
    // A shown or hidden button changes the room the items need, so a toolbar that sizes itself has
    // to measure again.
    if (FVodToolBar && FVodToolBar->AutoSize())
        FVodToolBar->UpdateToolBarSize();
}

void TVodCustomToolBarButton::CMHintShow(TMessage& message)
{
    TVodCustomToolBarControl::CMHintShow(message);
    if (Enabled())
        return;
    // LParam carries the hint record. The text is emptied after the inherited call, so whatever
    // that call filled in does not show for a disabled button.
    if (auto* info = reinterpret_cast<THintInfo*>(message.LParam))
        info->HintStr.clear();
}

// ---- TVodToolBarMenuButton --------------------------------------------------------------------------

TVodToolBarMenuButton::TVodToolBarMenuButton(TComponent* owner)
    : TVodCustomToolBarButton(owner)
{
    FParentStyler = true;
}

// ---- TVodToolBarSeparator ----------------------------------------------------------------------------

TVodToolBarSeparator::TVodToolBarSeparator(TComponent* owner)
    : TVodCustomToolBarControl(owner)
{
    FAutoSize = true;
    SetBounds(Left(), Top(), 10, 22);
}

void TVodToolBarSeparator::SetSeparatorStyle(TVodSeparatorStyle value)
{
    if (value == FSeparatorStyle)
        return;
    FSeparatorStyle = value;
    Invalidate();
}

void TVodToolBarSeparator::SetLineColor(TColor value)
{
    if (value == FLineColor)
        return;
    FLineColor = value;
    Invalidate();
}

void TVodToolBarSeparator::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TVodToolBarSeparator*>(source)) {
        SetSeparatorStyle(other->FSeparatorStyle);
        SetLineColor(other->FLineColor);
        return;
    }
    TVodCustomToolBarControl::Assign(source);
}

// Keeps the separator 10 pixels thick and stretches its other side along the toolbar. With a
// toolbar height of 100 and a caption of 18 it becomes 78 high on a ribbon page and 96 elsewhere.
// If the toolbar does not position its controls, or there is none, a horizontal layout keeps the
// height.
void TVodToolBarSeparator::AdjustSize()
{
    if (!FAutoSize)
        return;
    if (HorizontalPosition()) {
        int height = Height();
        if (FVodToolBar && FVodToolBar->AutoPositionControls())
            height = FVodToolBar->Height() - 4 - (FVodToolBar->IsOnRibbonPage() ? FVodToolBar->CaptionHeight() : 0);
        SetBounds(Left(), Top(), 10, height);
    } else {
        SetBounds(Left(), Top(), FVodToolBar ? FVodToolBar->Width() - 4 : Width(), 10);
    }
}

void TVodToolBarSeparator::Paint()
{
    // Other styles draw nothing, so the separator is then just an empty gap.
    if (FSeparatorStyle != ssOffice2003)
        return;
    TCanvas* canvas = Canvas();
    // The line in LineColor with a white line beside it (right of a vertical line, below a
    // horizontal one).
    auto etchedLine = [canvas, this](TPoint from, TPoint to, TPoint shift) {
        canvas->Pen()->SetColor(FLineColor);
        canvas->MoveTo(from.X, from.Y);
        canvas->LineTo(to.X, to.Y);
        canvas->Pen()->SetColor(TColor(0xFFFFFF));
        canvas->MoveTo(from.X + shift.X, from.Y + shift.Y);
        canvas->LineTo(to.X + shift.X, to.Y + shift.Y);
    };
    const TRect r = ClientRect();
    if (HorizontalPosition()) {
        // The line runs through the middle and stops 3 pixels short of both ends. At the default
        // 10 by 22 it is drawn at x 5 from y 3 to 19, with the white line at x 6.
        const int x = (r.Left + r.Right) / 2;
        etchedLine({x, r.Top + 3}, {x, r.Bottom - 3}, {1, 0});
    } else {
        const int y = (r.Top + r.Bottom) / 2;
        etchedLine({r.Left + 3, y}, {r.Right - 3, y}, {0, 1});
    }
}
