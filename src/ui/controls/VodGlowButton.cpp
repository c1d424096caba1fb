// The glow button and its appearance: the colour arithmetic, the appearance, and the button's
// properties, glow animation, mouse, keyboard, focus, check and group behaviour.
#include "ui/controls/VodGlowButton.h"

#include "platform/core/Application.h"
#include "platform/core/Timer.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Mouse.h"
#include "platform/rtl/Classes.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodHintInfo.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <exception>

namespace {

// Timer interval shared by the glow buttons of the whole program. Zero or less starts no glow
// timer on mouse enter or leave, and a change does not reach a timer that is already running,
// since StartGlowTimer reads the interval once.
int GlowSpeedValue = 20;

int RoundEven(double value) { return int(std::nearbyint(value)); }

// TColor keeps red in the low byte, so shift 0 is red, 8 is green and 16 is blue.
int ChannelOf(TColor rgb, int shift) { return (int(rgb) >> shift) & 0xFF; }

} // namespace

int GlowSpeed() { return GlowSpeedValue; }
void SetGlowSpeed(int value) { GlowSpeedValue = value; }

// P is the share of A in percent, and B fills the rest. White over black at 50 gives 127.5 per
// channel, rounded to 128, so the result is 0x808080.
TColor BlendColor(TColor A, TColor B, int P)
{
    // This test comes first, so A at 100 or more is returned as it stands, even when it is clNone.
    if (P >= 100)
        return A;
    // clNone marks an absent colour and has no channels to mix, so the other colour is returned
    // unblended.
    if (P <= 0 || A == clNone)
        return B;
    if (B == clNone)
        return A;
    // System colours carry an index instead of channels, so both are resolved to RGB before the
    // bytes are split.
    const TColor a = ColorToRGB(A), b = ColorToRGB(B);
    const double x = P / 100.0;
    int result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int v = std::min(255, RoundEven(x * ChannelOf(a, shift) + (1 - x) * ChannelOf(b, shift)));
        result |= v << shift;
    }
    return result;
}

// A negative percent darkens its channel and a positive one lightens it. For 0xF5F0E1 with -10,
// -10, 0: red 225 becomes 202, green 240 becomes 216 and blue 245 stays, which gives 0xF5D8CA.
TColor DarkenColor(TColor Color, int PercentRed, int PercentGreen, int PercentBlue)
{
    const TColor c = ColorToRGB(Color);
    // The order matches the byte order of TColor, so index i times 8 is the shift of the channel.
    const int percents[3] = {PercentRed, PercentGreen, PercentBlue};
    int result = 0;
    for (int i = 0; i < 3; ++i) {
        const int v = ChannelOf(c, i * 8);
        const int p = percents[i];
        // Scaling cannot move a channel off zero, so there a positive percent is taken as the new
        // channel value itself, and a negative one leaves it at zero.
        const int r = v > 0 ? RoundEven((100.0 + p) / 100.0 * v) : (p <= 0 ? 0 : p);
        result |= (r & 0xFF) << (i * 8);
    }
    return result;
}

TColor DarkenColor(TColor Color, int Percent) { return DarkenColor(Color, Percent, Percent, Percent); }

// ---- TGlowButtonAppearance -----------------------------------------------------------------

TGlowButtonAppearance::TGlowButtonAppearance() { SetDefaults(); }

// The owning button hooks OnChange to repaint itself. While FSilent is set, changes go
// unannounced.
void TGlowButtonAppearance::Changed()
{
    if (!FSilent && OnChange)
        OnChange(this);
}

// The order of the groups matters: the down colours are computed from the hot ones, the checked
// colours copy the down ones, and the disabled colours come from the normal ones. Moving a group
// above its source would derive it from stale values.
void TGlowButtonAppearance::SetDefaults()
{
    FColor = 0xFFFFFF; FColorTo = 0xFFFFFF; FColorMirror = 0xC0C0C0; FColorMirrorTo = 0xFFFFFF;
    FBorderColor = 0xC0C0C0;
    FColorHot = 0xF5F0E1; FColorHotTo = 0xF9D2B2; FColorMirrorHot = 0xF5C8AD; FColorMirrorHotTo = 0xFFF8F4;
    // With blue in the high byte, 0xFF0000 is pure blue and the 0x800000 used for the down border
    // is dark blue.
    FBorderColorHot = 0xFF0000;
    // Down and checked: the hot colours darkened by 10 % in red and green.
    FColorDown = DarkenColor(FColorHot, -10, -10, 0); FColorDownTo = DarkenColor(FColorHotTo, -10, -10, 0);
    FColorMirrorDown = DarkenColor(FColorMirrorHot, -10, -10, 0);
    FColorMirrorDownTo = DarkenColor(FColorMirrorHotTo, -10, -10, 0);
    FBorderColorDown = 0x800000;
    // Checked starts out looking like down. Later edits to the down colours do not carry over,
    // because these are copies.
    FColorChecked = FColorDown; FColorCheckedTo = FColorDownTo; FColorMirrorChecked = FColorMirrorDown;
    FColorMirrorCheckedTo = FColorMirrorDownTo; FBorderColorChecked = 0xFF0000;
    // Disabled: the normal colours darkened by 5 %.
    FColorDisabled = DarkenColor(FColor, -5); FColorDisabledTo = DarkenColor(FColorTo, -5);
    // For the mirror colour 0xC0C0C0, each channel of 192 becomes 182.4 and rounds to 182, so the
    // disabled mirror is 0xB6B6B6.
    FColorMirrorDisabled = DarkenColor(FColorMirror, -5); FColorMirrorDisabledTo = DarkenColor(FColorMirrorTo, -5);
    FBorderColorDisabled = 0x808080;
    FGradient = ggVertical; FGradientMirror = ggVertical; FGradientHot = ggRadial; FGradientMirrorHot = ggRadial;
    FGradientDown = ggRadial; FGradientMirrorDown = ggRadial; FGradientChecked = ggRadial;
    FGradientMirrorChecked = ggVertical; FGradientDisabled = ggRadial; FGradientMirrorDisabled = ggRadial;
    FBorderColorCheckedHot = clNone; FBorderColorFocused = 0xE4AD89;
    FSystemFont = true; FTextColorHot = 0; FTextColorDown = 0; FTextColorChecked = 0; FTextColorDisabled = 0x808080;
    FTextColor = clNone; FTranspHover = false; FNoBorderDefault = false;
    // The fields above are written directly, so listeners get one notification, after the whole
    // set is consistent.
    Changed();
}

// Copies the look by value, so source and target stay independent afterwards. A null source leaves
// the target as it was.
void TGlowButtonAppearance::Assign(const TPersistent* Source)
{
    if (!Source)
        return;
    const auto* s = dynamic_cast<const TGlowButtonAppearance*>(Source);
    if (!s) {
        // A source of another class is handed to the base, which decides what to do with a type
        // this class does not know.
        TPersistent::Assign(Source);
        return;
    }
    SetColor(s->FColor); SetColorTo(s->FColorTo); SetColorMirror(s->FColorMirror); SetColorMirrorTo(s->FColorMirrorTo);
    SetColorHot(s->FColorHot); SetColorHotTo(s->FColorHotTo); SetColorMirrorHot(s->FColorMirrorHot);
    SetColorMirrorHotTo(s->FColorMirrorHotTo); SetColorDown(s->FColorDown); SetColorDownTo(s->FColorDownTo);
    SetColorMirrorDown(s->FColorMirrorDown); SetColorMirrorDownTo(s->FColorMirrorDownTo);
    SetColorChecked(s->FColorChecked); SetColorCheckedTo(s->FColorCheckedTo);
    SetColorMirrorChecked(s->FColorMirrorChecked); SetColorMirrorCheckedTo(s->FColorMirrorCheckedTo);
    SetColorDisabled(s->FColorDisabled); SetColorDisabledTo(s->FColorDisabledTo);
    SetColorMirrorDisabled(s->FColorMirrorDisabled); SetColorMirrorDisabledTo(s->FColorMirrorDisabledTo);
    SetBorderColor(s->FBorderColor); SetBorderColorHot(s->FBorderColorHot); SetBorderColorDown(s->FBorderColorDown);
    SetBorderColorChecked(s->FBorderColorChecked); SetBorderColorDisabled(s->FBorderColorDisabled);
    // Written straight to the field, as are the disabled text colour and the last two flags below,
    // so these copies raise no notification of their own.
    FBorderColorCheckedHot = s->FBorderColorCheckedHot;
    SetGradient(s->FGradient); SetGradientMirror(s->FGradientMirror); SetGradientHot(s->FGradientHot);
    SetGradientMirrorHot(s->FGradientMirrorHot); SetGradientDown(s->FGradientDown);
    SetGradientMirrorDown(s->FGradientMirrorDown); SetGradientChecked(s->FGradientChecked);
    SetGradientMirrorChecked(s->FGradientMirrorChecked); SetGradientDisabled(s->FGradientDisabled);
    SetGradientMirrorDisabled(s->FGradientMirrorDisabled);
    SetTextColorHot(s->FTextColorHot); SetTextColorDown(s->FTextColorDown); SetTextColorChecked(s->FTextColorChecked);
    FTextColorDisabled = s->FTextColorDisabled;
    SetSystemFont(s->FSystemFont); SetTextColor(s->FTextColor);
    FTranspHover = s->FTranspHover; FNoBorderDefault = s->FNoBorderDefault;
}

// ---- TVodCustomGlowButton --------------------------------------------------------------------

TVodCustomGlowButton::TVodCustomGlowButton(TComponent* owner)
    : TCustomControl(owner), FAppearance(std::make_unique<TGlowButtonAppearance>()),
      FIPicture(std::make_unique<TGDIPPicture>()), FIDisabledPicture(std::make_unique<TGDIPPicture>()),
      FIHotPicture(std::make_unique<TGDIPPicture>()), FIDownPicture(std::make_unique<TGDIPPicture>()),
      FOfficeHint(std::make_unique<TVodHintInfo>()), FNotes(std::make_unique<TStringList>()),
      FNotesFont(std::make_unique<TFont>())
{
    // Without csDoubleClicks, the second press of a quick pair arrives as another ordinary press,
    // so rapid clicking is not swallowed.
    SetControlStyle(ControlStyle() & ~unsigned(csDoubleClicks));
    SetBounds(Left(), Top(), 100, 41);
    SetTabStop(false);
    FNotesFont->SetName(QStringLiteral("Tahoma"));
    FNotesFont->SetSize(8);
    // The handlers capture this, which holds because the button owns the objects that call them.
    // They are hooked after the defaults above are in place, so building the appearance does not
    // trigger a repaint.
    FAppearance->OnChange = [this](TObject*) { AppearanceChanged(); };
    // Editing the notes list itself re-measures only an auto-sized button.
    FNotes->OnChange = [this](TStrings*) {
        if (FAutoSize)
            DoAutoSize();
    };
    // The normal and disabled pictures and the main image list can affect the measured size, so
    // they go through DoAutoSize, while the disabled and hot image lists just repaint.
    FIPicture->OnChange = [this](TObject*) { DoAutoSize(); };
    FIDisabledPicture->OnChange = [this](TObject*) { DoAutoSize(); };
    FImageChangeLink.OnChange = [this](TObject*) { DoAutoSize(); };
    FDisabledImageChangeLink.OnChange = [this](TObject*) { Invalidate(); };
    FHotImageChangeLink.OnChange = [this](TObject*) { Invalidate(); };
}

// The glow timer is stopped before the members it works on go away, and the menu is told to forget
// this button so that its later destruction does not notify a dead object.
TVodCustomGlowButton::~TVodCustomGlowButton()
{
    FreeGlowTimer();
    if (FDropDownMenu && FDropDownMenu->Component())
        FDropDownMenu->Component()->RemoveFreeNotification(this);
}

QString TVodCustomGlowButton::Version() const
{
    // One byte for each part, highest first, so this value reads as 2.7.0.0.
    const quint32 v = 0x02070000;
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

void TVodCustomGlowButton::AppearanceChanged()
{
    Invalidate();
    RefreshHintColors();
}

// The shortcut hint fades from white to the button's main colour. It may not exist yet, in which
// case there is nothing to update.
void TVodCustomGlowButton::RefreshHintColors()
{
    if (FShortCutHint) {
        FShortCutHint->SetColor(0xFFFFFF);
        FShortCutHint->SetColorTo(FAppearance->Color());
    }
}

// Copies into the button's own appearance object and does not keep the pointer passed in, so the
// caller still owns it.
void TVodCustomGlowButton::SetAppearance(const TGlowButtonAppearance* value)
{
    FAppearance->Assign(value);
    RefreshHintColors();
}

TStrings* TVodCustomGlowButton::Notes() const { return FNotes.get(); }
// A null list leaves the present notes alone; it does not clear them.
void TVodCustomGlowButton::SetNotes(const TStrings* value) { if (value) FNotes->Assign(*value); Invalidate(); }
void TVodCustomGlowButton::SetNotesFont(const TFont* value) { FNotesFont->Assign(value); Invalidate(); }
void TVodCustomGlowButton::SetOfficeHint(const TVodHintInfo* value) { FOfficeHint->Assign(value); }
void TVodCustomGlowButton::SetPicture(const TGDIPPicture* value) { FIPicture->Assign(value); Invalidate(); }
void TVodCustomGlowButton::SetDisabledPicture(const TGDIPPicture* value) { FIDisabledPicture->Assign(value); Invalidate(); }
void TVodCustomGlowButton::SetHotPicture(const TGDIPPicture* value) { FIHotPicture->Assign(value); }
void TVodCustomGlowButton::SetDownPicture(const TGDIPPicture* value) { FIDownPicture->Assign(value); }

void TVodCustomGlowButton::SetWideCaption(const QString& value)
{
    // An unchanged caption stops here, which spares a new measurement.
    if (value == FWideCaption)
        return;
    FWideCaption = value;
    DoAutoSize();
}

void TVodCustomGlowButton::SetDoubleClicks(bool value)
{
    FDoubleClicks = value;
    SetControlStyle(value ? ControlStyle() & ~unsigned(csDoubleClicks) : ControlStyle() | csDoubleClicks);
}

// The menu is not owned. The button registers for its destruction, and Notification then clears
// the pointer. The old registration has to be dropped first, or a replaced menu would go on
// notifying this button.
void TVodCustomGlowButton::SetDropDownMenu(IVodDropDownMenu* value)
{
    if (FDropDownMenu && FDropDownMenu->Component())
        FDropDownMenu->Component()->RemoveFreeNotification(this);
    FDropDownMenu = value;
    // The menu is an interface whose component can be null; without one there is nothing to
    // register with.
    if (value && value->Component())
        value->Component()->FreeNotification(this);
}

void TVodCustomGlowButton::SetImages(TCustomImageList* value)
{
    if (value == FImages)
        return;
    HoldImageList(this, FImages, FImageChangeLink, value);
    DoAutoSize();
}

void TVodCustomGlowButton::SetDisabledImages(TCustomImageList* value)
{
    if (value == FDisabledImages)
        return;
    HoldImageList(this, FDisabledImages, FDisabledImageChangeLink, value);
    Invalidate();
}

void TVodCustomGlowButton::SetHotImages(TCustomImageList* value)
{
    if (value == FHotImages)
        return;
    HoldImageList(this, FHotImages, FHotImageChangeLink, value);
    Invalidate();
}

// Clears the pointers to components that are being destroyed elsewhere, since the button holds its
// menu and image lists without owning them.
void TVodCustomGlowButton::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation != opRemove || !component)
        return;
    if (FDropDownMenu && FDropDownMenu->Component() == component)
        FDropDownMenu = nullptr;
    bool repaint = false;
    // The loop does not stop at the first match, because one list may serve as normal, disabled
    // and hot list at once.
    for (TCustomImageList** list : {&FImages, &FDisabledImages, &FHotImages}) {
        if (*list == component) {
            *list = nullptr;
            repaint = true;
        }
    }
    // During the button's own destruction a repaint request would be pointless, so it is left out.
    if (repaint && !IsDestroying())
        Invalidate();
}

void TVodCustomGlowButton::Loaded()
{
    TCustomControl::Loaded();
    // While loading, SetDown can be called before the style or group index it depends on has been
    // read, and may then refuse the value. FInitialDown kept the request, and it is applied again
    // now that the properties are in.
    if (FInitialDown != Down())
        SetDown(FInitialDown);
    // A parent that supplies a shared look wins over the colours loaded for this button.
    if (TGlowButtonAppearance* shared = ParentGlowButtonAppearance())
        FAppearance->Assign(shared);
}

// Asks the parent whether it provides a look for its children. The result is null when there is no
// parent, when the parent lacks the interface, or when it has no look to offer.
TGlowButtonAppearance* TVodCustomGlowButton::ParentGlowButtonAppearance() const
{
    const auto* source = dynamic_cast<const IVodGlowButtonAppearanceSource*>(Parent());
    return source ? source->ChildGlowButtonAppearance() : nullptr;
}

TCustomForm* TVodCustomGlowButton::ParentFormOf() { return dynamic_cast<TCustomForm*>(GetParentForm(this)); }

// ---- Glow animation ---------------------------------------------------------------------------

void TVodCustomGlowButton::StartGlowTimer(int interval)
{
    // A running timer keeps its interval, so a change of direction mid-glow continues at the same
    // pace.
    if (FTimer)
        return;
    FTimer = new TTimer(this);
    FTimer->SetInterval(unsigned(interval));
    FTimer->SetOnTimer([this](TObject*) { GlowTimerTick(); });
}

// Setting FTimer to null matters as much as the delete: StartGlowTimer and the mouse handlers take
// a non-null pointer to mean that an animation is running.
void TVodCustomGlowButton::FreeGlowTimer()
{
    if (FTimer) {
        FTimer->SetEnabled(false);
        FTimer->OnTimer = nullptr;
        delete FTimer;
        FTimer = nullptr;
    }
}

// Moves one step counter by FTimeInc, whose sign gives the direction. The glow state picks the
// counter, and without an active glow the tick does nothing.
void TVodCustomGlowButton::GlowTimerTick()
{
    int* step = FGlowState == gsHover ? &FStepHover : FGlowState == gsPush ? &FStepPush : nullptr;
    if (!step)
        return;
    *step += FTimeInc;
    // The end is noticed one tick after the limit is reached. From 0 with +20 the counter is
    // painted at 20, 40, 60, 80 and 100; the next tick makes 120, which is clamped to 100 and ends
    // the animation without another repaint.
    if ((*step > 100 && FTimeInc > 0) || (*step < 0 && FTimeInc < 0)) {
        *step = std::clamp(*step, 0, 100);
        FGlowState = gsNone;
        FreeGlowTimer();
    } else {
        Repaint();
    }
}

void TVodCustomGlowButton::CMMouseEnter(TMessage& message)
{
    TCustomControl::CMMouseEnter(message);
    if (OnMouseEnter)
        OnMouseEnter(this);
    // FMouseEnter filters out repeated enter messages, so the glow is not restarted while the
    // pointer stays on the button. The user's event above is raised before this test.
    if (IsDesigning() || FMouseEnter)
        return;
    FHot = true;
    // FLeftDown remembers a press that was dragged off the button. Coming back with it set
    // restores the pressed look.
    FDown = FLeftDown;
    if (!FTimer && GlowSpeedValue > 0)
        StartGlowTimer(GlowSpeedValue);
    if (!FDown && FGlowState != gsPush) {
        // The hover counter is not reset, so entering during a fade-out brightens from the level
        // reached instead of jumping to dark. A push glow in progress is left to run.
        FTimeInc = 20;
        FGlowState = gsHover;
    }
    Repaint();
    FMouseInControl = FMouseEnter = FHasMouse = true;
}

void TVodCustomGlowButton::CMMouseLeave(TMessage& message)
{
    TCustomControl::CMMouseLeave(message);
    if (OnMouseLeave)
        OnMouseLeave(this);
    if (IsDesigning() || !FMouseEnter)
        return;
    FHasMouse = FMouseEnter = FMouseInControl = FHot = FInButton = false;
    // Leaving with the mouse button held drops the pressed look but records it in FLeftDown for
    // CMMouseEnter. The release clears that flag in WMLButtonUp.
    if (FDown && FMouseDown) {
        FDown = false;
        FTimeInc = -20;
        FGlowState = gsHover;
        Repaint();
        FLeftDown = true;
    } else {
        FDown = false;
        // The fade-out starts from full glow, even if the fade-in had not finished.
        FStepHover = 100;
        FTimeInc = -20;
        FGlowState = gsHover;
        Repaint();
    }
    if (!FTimer && GlowSpeedValue > 0)
        StartGlowTimer(GlowSpeedValue);
}

// ---- Mouse --------------------------------------------------------------------------------

int TVodCustomGlowButton::DropDownAreaSize()
{
    // The arrow strip is 14 units wide at scale 1 and grows with the text scale: at 1.5 it is 21.
    // MouseDown and MouseMove both use it, so that the pressed and the highlighted area agree.
    return RoundEven(14 * CanvasTextScale(Canvas(), nullptr));
}

// Gives the popup position in screen coordinates: the top right corner for ddRight, otherwise the
// bottom left corner.
TPoint TVodCustomGlowButton::MenuPoint()
{
    TPoint p = FDropDownDirection == ddRight ? TPoint{Left() + Width(), Top()} : TPoint{Left(), Top() + Height()};
    // Left and Top are relative to the parent, so it is the parent, not the button, that converts
    // them.
    if (Parent())
        p = Parent()->ClientToScreen(p);
    if (FDropDownMenu) {
        // The X passed on is the menu's anchor, so it moves to the right edge or the middle of the
        // button to suit the menu's alignment.
        if (FDropDownMenu->Alignment() == paRight)
            p.X += Width();
        else if (FDropDownMenu->Alignment() == paCenter)
            p.X += Width() / 2;
    }
    return p;
}

void TVodCustomGlowButton::WMLButtonDown(TMessage& message)
{
    // Set before the base handler, because MouseDown runs within it and clears the flag when the
    // press opens a menu. WMLButtonUp reads the flag to decide whether the release may click.
    FGotButtonClick = true;
    TCustomControl::WMLButtonDown(message);
}

void TVodCustomGlowButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    // Taken before the base call, whose handlers may change Down. WMLButtonUp compares against it
    // to avoid toggling a second time.
    FCheckBeforeAction = Down();
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    if (FRepeatClick) {
        if (!FRepeatTimer) {
            FRepeatTimer = new TTimer(this);
            FRepeatTimer->SetOnTimer([this](TObject*) { RepeatTimerExpired(); });
        }
        // The first wait uses the initial pause; RepeatTimerExpired then switches to the regular
        // one. The lower bound of 1 keeps a zero or negative setting from becoming a disabled
        // timer or a huge unsigned interval.
        FRepeatTimer->SetInterval(unsigned(std::max(1, FInitRepeatPause)));
        FRepeatTimer->SetEnabled(true);
    }
    FDown = true;
    FMouseDown = true;
    if (TabStop() && CanFocus())
        SetFocus();
    FTimeInc = 20;
    FGlowState = gsPush;
    const int d = DropDownAreaSize();
    // On a button 100 wide with a strip of 14, a press counts as inside the arrow area from x =
    // 87.
    const bool inArea = (FDropDownPosition == dpRight && x > Width() - d) ||
                        (FDropDownPosition == dpBottom && y > Height() - d);
    // The press opens the menu in three cases: a menu without a drop-down arrow, a press on the
    // arrow strip of a split button, or a press anywhere on an unsplit drop-down button that is
    // neither a check nor a group button.
    if ((!FDropDownButton && IsMenuDropDown()) || (FDropDownButton && inArea && FDropDownSplit) ||
        (FDropDownButton && !FDropDownSplit && FStyle != bsCheck && FGroupIndex <= 0)) {
        // A modal menu takes the release that follows: this press clicks nothing.
        SetControlState(ControlState() & ~unsigned(csClicked));
        FGotButtonClick = false;
        if (FRepeatTimer)
            FRepeatTimer->SetEnabled(false);
        FMouseInControl = false;
        // Event handlers and the menu's own commands may destroy the button, so self is tested
        // after each of these calls before members are touched again.
        QPointer<TVodCustomGlowButton> self(this);
        if (OnDropDown)
            OnDropDown(this);
        if (self && FDropDownMenu) {
            FDropDownMenu->SetPopupComponent(this);
            // An unsplit button looks pressed as a whole while its menu is open; a split one does
            // not.
            FDown = !FDropDownSplit;
            FDroppedDown = true;
            FMouseEnter = false;
            Repaint();
            const TPoint p = MenuPoint();
            FDropDownMenu->Popup(p.X, p.Y);
            if (!self)
                return;
            // Popup has returned, so the menu is closed. The matching mouse release may have gone
            // to the menu, so the pressed and hover flags are cleared here instead of waiting for
            // it.
            FDown = FDroppedDown = FMouseEnter = FMouseInControl = FHot = FInButton = false;
            Repaint();
        }
        if (self)
            Invalidate();
        return;
    }
    if (!Down()) {
        FState = absDown;
        Invalidate();
    }
    if (FStyle == bsCheck) {
        FState = absDown;
        Repaint();
    }
    // Marks an ordinary press in progress. MouseMove tracks the look while it is set, and
    // WMLButtonUp finishes it; a press that opened a menu has returned before this point.
    FDragging = true;
}

void TVodCustomGlowButton::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    if (IsDesigning())
        return;
    const int d = DropDownAreaSize();
    const bool inButton = FDropDownButton && ((FDropDownPosition == dpRight && x >= Width() - d) ||
                                              (FDropDownPosition == dpBottom && y >= Height() - d));
    // Repaints when the pointer crosses the edge of the arrow strip, not on each move.
    if (inButton != FInButton) {
        FInButton = inButton;
        Invalidate();
    }
    if (FDragging) {
        // While dragging, a raised button looks pressed inside and raised outside. A button that
        // is already down keeps its exclusive look in both places, except that a checked bsCheck
        // button shows absDown.
        TVodButtonState state = Down() ? absExclusive : absUp;
        if (x >= 0 && x < ClientWidth() && y >= 0 && y <= ClientHeight())
            state = Down() ? absExclusive : absDown;
        if (FStyle == bsCheck && Down())
            state = absDown;
        if (state != FState) {
            FState = state;
            Invalidate();
        }
    } else if (!FMouseInControl) {
        MouseCheck();
    }
}

void TVodCustomGlowButton::MouseCheck()
{
    if (!Enabled())
        return;
    // The position is optional; without one the pointer counts as being outside the button.
    const std::optional<TPoint> pointer = Mouse->CursorPosInWindows();
    const bool over = pointer && rect().contains(mapFromGlobal(QPoint(pointer->X, pointer->Y)));
    if (!over != FMouseInControl) {
        FMouseInControl = !over;
        Perform(over ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
    }
}

void TVodCustomGlowButton::WMLButtonUp(TMessage& message)
{
    const TPoint p = MousePos(message.LParam);
    const bool inClient = PtInRect(ClientRect(), p);
    FTimeInc = -10;
    FStepPush = 100;
    FGlowState = inClient ? gsHover : gsNone;
    if (inClient) {
        FHot = FHasMouse = FMouseEnter = true;
    } else {
        FHasMouse = FMouseDown = FMouseEnter = FHot = FInButton = false;
    }
    FMouseDown = FLeftDown = false;
    // A linked action may have changed Down during the press: then the release leaves it.
    if (FStyle == bsCheck && inClient) {
        // The toggle comes before the click is delivered, so click handlers see the new Down. If a
        // linked action already turned Down from false to true during the press, the values differ
        // and the toggle is skipped.
        if (!Action() || Down() == FCheckBeforeAction)
            SetDown(!Down());
        FStepPush = 0;
    }
    QPointer<TVodCustomGlowButton> self(this);
    bool inheritedRan = false;
    // The base handler turns csClicked into a click, so the flag is restored first, and just for a
    // press that MouseDown did not spend on a menu. inheritedRan keeps the end of the method from
    // delivering the release twice.
    auto runInherited = [&] {
        inheritedRan = true;
        if (FGotButtonClick) {
            SetControlState(ControlState() | csClicked);
            FGotButtonClick = false;
        }
        TCustomControl::WMLButtonUp(message);
    };
    auto* customAction = dynamic_cast<TCustomAction*>(Action());
    if ((FDropDownButton || !IsMenuDropDown()) && FDragging) {
        FDragging = false;
        const bool inside = p.X >= 0 && p.X < ClientWidth() && p.Y >= 0 && p.Y <= ClientHeight();
        if (FGroupIndex != 0 && customAction && (FCheckLinked || FGroupIndexLinked)) {
            // The action keeps Down and the group: the click alone tells it.
            runInherited();
            if (self)
                Invalidate();
            return;
        }
        if (FGroupIndex != 0) {
            // Released inside, a group button toggles, though SetDown may refuse to raise it.
            // Released outside, a button that was down returns to its exclusive look.
            if (inside) {
                SetDown(!Down());
                if (Down())
                    Repaint();
            } else if (Down()) {
                FState = absExclusive;
            }
            Repaint();
        } else {
            FState = absUp;
            FMouseInControl = false;
            if (FStyle == bsCheck && Action()) {
                runInherited();
                if (!self)
                    return;
                // Looked up again because the click that just ran may have changed the linked
                // action.
                auto* plainAction = dynamic_cast<TAction*>(Action());
                // With a linked or auto-checking action, the action decides Down, so the remaining
                // steps must not alter it.
                if (FCheckLinked || FGroupIndexLinked || (plainAction && plainAction->AutoCheck())) {
                    Repaint();
                    return;
                }
            }
            if (FStyle == bsCheck && !inside && Down()) {
                SetDown(false);
                FMouseInControl = true;
                Repaint();
            } else if (inside && FState != absDown && FState != absExclusive) {
                Invalidate();
            }
        }
        MouseCheck();
    }
    if (!inheritedRan) {
        if (FGotButtonClick) {
            SetControlState(ControlState() | csClicked);
            FGotButtonClick = false;
        }
        // A release that arrives while the menu is still open belongs to the menu, so it is not
        // passed on as a click.
        if (!FDroppedDown)
            TCustomControl::WMLButtonUp(message);
    }
    if (!self)
        return;
    if (FStyle == bsCheck || FGroupIndex > 0)
        Repaint();
    Invalidate();
}

void TVodCustomGlowButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    TCustomControl::MouseUp(button, shift, x, y);
    // Ends the repeat. The timer object is kept and reused by the next press.
    if (FRepeatTimer)
        FRepeatTimer->SetEnabled(false);
    FDown = false;
    if (FStyle == bsButton)
        Invalidate();
}

void TVodCustomGlowButton::RepeatTimerExpired()
{
    if (!FRepeatTimer)
        return;
    FRepeatTimer->SetInterval(unsigned(std::max(1, FRepeatPause)));
    // Dragging off the button clears FDown, so the ticks go on without clicking, and clicking
    // resumes when the pointer returns and CMMouseEnter restores FDown.
    if (FDown && MouseCapture()) {
        try {
            Click();
        } catch (...) {
            // The repeat stops; the failure is reported here so that it never unwinds
            // through the timer's event.
            if (FRepeatTimer)
                FRepeatTimer->SetEnabled(false);
            const std::exception_ptr error = std::current_exception();
            // The exception is rethrown inside GuardedCall, which puts it through the usual
            // reporting while this handler returns normally to the timer.
            GuardedCall([error] { std::rethrow_exception(error); });
        }
    }
}

// The form's modal result is set first, so the handlers that follow can still change it. The
// internal handler then runs before the base click.
void TVodCustomGlowButton::Click()
{
    if (TCustomForm* form = ParentFormOf(); form && form != static_cast<TControl*>(this))
        form->SetModalResult(FModalResult);
    if (OnInternalClick)
        OnInternalClick(this);
    TCustomControl::Click();
}

// Performs by code what a press would do, and CMDialogKey uses it for Enter and Escape. The menu
// condition matches MouseDown apart from the split arrow, which has no pointer position to go by
// here.
void TVodCustomGlowButton::InvokeClick()
{
    if ((!FDropDownButton && IsMenuDropDown()) ||
        (FDropDownButton && FStyle != bsCheck && FGroupIndex <= 0 && !FDropDownSplit)) {
        if (FDropDownMenu)
            DoDropDown();
        else
            Click();
        return;
    }
    if (FStyle == bsCheck) {
        // Toggled before Click, as in the mouse path, so handlers read the new value.
        SetDown(!Down());
        FState = absDown;
        Repaint();
    }
    Click();
}

void TVodCustomGlowButton::DoDropDown()
{
    if (!IsMenuDropDown() && !FDropDownMenu)
        return;
    QPointer<TVodCustomGlowButton> self(this);
    if (FDropDownMenu) {
        if (OnInternalDropDown)
            OnInternalDropDown(this);
        // The internal handler may destroy the button or take its menu away, so both are checked
        // again. The menu is tested once more after OnDropDown for the same reason.
        if (!self || !FDropDownMenu)
            return;
        FDropDownMenu->SetPopupComponent(this);
        FState = absDown;
        if (OnDropDown)
            OnDropDown(this);
        if (!self)
            return;
        Invalidate();
        if (FDropDownMenu) {
            const TPoint p = MenuPoint();
            FDropDownMenu->Popup(p.X, p.Y);
        }
        if (!self)
            return;
        // Runs after the menu has closed and takes back the pressed look set before it opened.
        FState = absUp;
        Repaint();
    }
    Invalidate();
}

// ---- Keyboard, focus, check and group ---------------------------------------------------------

void TVodCustomGlowButton::KeyDown(WORD& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    // KeyUp acts on Enter or Space just when this flag is set, so a key pressed in another control
    // and released here does not toggle the button.
    FGotDownKey = true;
    if (key == VK_RETURN || key == VK_SPACE) {
        if (FGroupIndex == 0)
            FDown = true;
        Repaint();
    }
    // VK_F1 + 3 is F4, which opens the menu when pressed without Shift, Alt or Ctrl.
    if (key == VK_F1 + 3 && (shift & (ssShift | ssAlt | ssCtrl)) == 0)
        DoDropDown();
    if (OnInternalKeyDown)
        OnInternalKeyDown(this, key, shift);
}

void TVodCustomGlowButton::KeyPress(QChar& key)
{
    TCustomControl::KeyPress(key);
    if (key == QChar(VK_RETURN) || key == QChar(VK_SPACE)) {
        if (TCustomForm* form = ParentFormOf(); form && form != static_cast<TControl*>(this))
            form->SetModalResult(FModalResult);
        // Calls the event directly and not through Click, so OnInternalClick does not run. Group
        // buttons are left out because KeyUp raises their event, after Down has changed.
        if (OnClick && FGroupIndex == 0)
            OnClick(this);
    }
}

void TVodCustomGlowButton::KeyUp(WORD& key, TShiftState shift)
{
    TCustomControl::KeyUp(key, shift);
    if ((key == VK_RETURN || key == VK_SPACE) && FGotDownKey) {
        if (FGroupIndex != 0) {
            if (FState == absDown || FState == absExclusive) {
                FDown = false;
                FState = absUp;
            } else {
                FState = absExclusive;
            }
            SetDown(!Down());
            // The look follows the resulting Down: a group button that stays down (AllowAllUp
            // False) must not look raised.
            FState = Down() ? absExclusive : absUp;
            // SetDown has already broadcast if the button went down. A repeat does no harm:
            // siblings that are already up ignore it, and so do the others when the sender is not
            // down.
            GroupBroadcast();
            if (OnClick)
                OnClick(this);
        } else {
            FDown = false;
            FState = absUp;
        }
    }
    FGotDownKey = false;
    Repaint();
}

// Handles Enter for the active button and Escape for the cancel button, wherever the focus is.
// FActive is kept up to date by CMFocusChanged.
void TVodCustomGlowButton::CMDialogKey(TMessage& message)
{
    const int key = int(message.WParam);
    const TShiftState shift = KeyDataToShiftState(message.LParam);
    if (((key == VK_RETURN && FActive) || (key == VK_ESCAPE && FCancel)) && (shift & (ssShift | ssAlt | ssCtrl)) == 0 &&
        CanFocus()) {
        if (FGroupIndex == 0) {
            FState = absUp;
        } else if (key == VK_RETURN && FGroupIndex > 0) {
            // For a group button, Enter flips the look first and derives the requested Down from
            // it: absUp becomes absExclusive, so true is requested.
            FState = FState == absUp ? absExclusive : absUp;
            FDown = FState == absExclusive;
            SetDown(FDown);
            // A group button that cannot be raised (AllowAllUp False) keeps its down look.
            FState = Down() ? absExclusive : absUp;
            FDown = Down();
            GroupBroadcast();
            Repaint();
        }
        InvokeClick();
        // A non-zero result marks the key as handled, so the search for another taker ends.
        message.Result = 1;
        return;
    }
    TCustomControl::CMDialogKey(message);
}

void TVodCustomGlowButton::WMGetDlgCode(TMessage& message)
{
    // An enclosing toolbar that takes the button's keys moves across its groups by the arrows.
    if (OnInternalKeyDown) {
        // Asks for the arrow keys, which would otherwise move the focus, so that they reach
        // KeyDown and from there OnInternalKeyDown.
        message.Result = DLGC_WANTARROWS;
        return;
    }
    TCustomControl::WMGetDlgCode(message);
}

void TVodCustomGlowButton::CMDialogChar(TMessage& message)
{
    const bool alt = (message.LParam & KF_ALTDOWN_BIT) != 0;
    // Inside a toolbar an accelerator needs Alt; elsewhere the bare letter is enough. The parent
    // is recognised by its class name as text, so renaming that class would silently switch this
    // rule off.
    if (!alt && Parent() && Parent()->ClassName() == QLatin1String("TVodToolBar")) {
        TCustomControl::CMDialogChar(message);
        return;
    }
    if (CanFocus()) {
        const int key = int(message.WParam);
        if (IsAccel(key, Caption())) {
            // For the caption's accelerator, a split button with a menu clicks, unless
            // IsMenuDropDown holds. An accelerator found in the other texts below opens the menu
            // even on a split button.
            if (IsMenuDropDown() || (FDropDownMenu && !FDropDownSplit))
                DoDropDown();
            else
                Click();
            message.Result = 1;
            return;
        }
        // The wide caption, the hint and the office hint's title may carry the accelerator too.
        if (IsAccel(key, FWideCaption) || IsAccel(key, Hint()) || IsAccel(key, FOfficeHint->Title())) {
            if (IsMenuDropDown() || FDropDownMenu)
                DoDropDown();
            else
                Click();
            message.Result = 1;
            return;
        }
    }
    TCustomControl::CMDialogChar(message);
}

void TVodCustomGlowButton::DoEnter()
{
    TCustomControl::DoEnter();
    Invalidate();
    FHasFocus = true;
}

void TVodCustomGlowButton::DoExit()
{
    TCustomControl::DoExit();
    // If the focus leaves between key down and key up, the release goes elsewhere, so the pressed
    // look is dropped here. A group button keeps its look, since it shows a lasting choice.
    if (FGroupIndex == 0) {
        FDown = false;
        FState = absUp;
    }
    FHasFocus = false;
    Invalidate();
}

void TVodCustomGlowButton::WMSetFocus(TMessage& message)
{
    TCustomControl::WMSetFocus(message);
    FHasFocus = true;
}

void TVodCustomGlowButton::WMKillFocus(TMessage& message)
{
    TCustomControl::WMKillFocus(message);
    FHasFocus = false;
    Invalidate();
}

void TVodCustomGlowButton::CMFocusChanged(TMessage& message)
{
    TCustomControl::CMFocusChanged(message);
    auto* focused = reinterpret_cast<TWinControl*>(message.LParam);
    // A focused glow button takes over the Enter key from the default one. Once the focus is on
    // some other kind of control, the default button becomes active again.
    if (dynamic_cast<TVodCustomGlowButton*>(focused))
        FActive = focused == this;
    else
        FActive = FDefault;
}

void TVodCustomGlowButton::SetCaption(const QString& value)
{
    if (value == Caption())
        return;
    TCustomControl::SetCaption(value);
    DoAutoSize();
}

void TVodCustomGlowButton::CMTextChanged(TMessage&) { Invalidate(); }
void TVodCustomGlowButton::CMFontChanged(TMessage&) { Invalidate(); }

void TVodCustomGlowButton::CMEnabledChanged(TMessage& message)
{
    TCustomControl::CMEnabledChanged(message);
    FDown = false;
    FState = absDisabled;
    Invalidate();
}

void TVodCustomGlowButton::CMStyleChanged(TMessage& message)
{
    TCustomControl::CMStyleChanged(message);
    // This platform has no custom visual styles: the look of the parent toolbar's styler, or
    // else the default look, returns.
    if (TGlowButtonAppearance* shared = ParentGlowButtonAppearance()) {
        // The assignment replaces the look as a whole, so the default colours, font colour and
        // rounding below apply just to buttons without a shared look.
        FAppearance->Assign(shared);
        return;
    }
    FAppearance->SetDefaults();
    Font()->SetColor(clWindowText);
    SetRounded(true);
}

// Reports the background as erased without painting it, which avoids a flash before the button
// draws itself.
void TVodCustomGlowButton::WMEraseBkgnd(TMessage& message) { message.Result = 1; }

void TVodCustomGlowButton::SetDown(bool value)
{
    // Recorded before the rules below can change the value, so that Loaded can ask again with the
    // original one.
    if (IsLoading())
        FInitialDown = value;
    // A plain button outside a group has no lasting down state.
    if (FStyle == bsButton && FGroupIndex == 0)
        value = false;
    // A check button follows the value without regard to AllowAllUp and without a broadcast.
    if (FStyle == bsCheck) {
        FDownChecked = value;
        FState = value ? absDown : absUp;
        Repaint();
        return;
    }
    // With AllowAllUp off, a group button that is down cannot be raised through this method. It
    // goes up when a sibling is pressed, because CMButtonPressed writes the field itself.
    if (value == FDownChecked || (FDownChecked && !FAllowAllUp))
        return;
    FDownChecked = value;
    if (value) {
        if (FState == absUp)
            Invalidate();
        FState = absExclusive;
        // FDownChecked must already be set here: the siblings ask the sender for Down and ignore
        // one that is up.
        GroupBroadcast();
    } else {
        FState = absUp;
        Repaint();
    }
}

void TVodCustomGlowButton::SetAllowAllUp(bool value)
{
    if (value != FAllowAllUp) {
        FAllowAllUp = value;
        GroupBroadcast();
    }
}

void TVodCustomGlowButton::SetGroupIndex(int value)
{
    if (value != FGroupIndex) {
        FGroupIndex = value;
        // Joining a group while down raises the member that was down there, so the group keeps a
        // single choice. The group left behind is not told.
        GroupBroadcast();
    }
}

// Sends the press to the parent's direct children, this button included. The receivers sort out
// the group, the sender's type and the sender itself, so groups are confined to one parent. Index
// 0 means no group.
void TVodCustomGlowButton::GroupBroadcast()
{
    if (FGroupIndex == 0 || !Parent())
        return;
    TWinControl* parent = Parent();
    for (int i = 0; i < parent->ControlCount(); ++i)
        parent->Controls(i)->Perform(CM_BUTTONPRESSED, quintptr(FGroupIndex), qintptr(this));
}

// Raises this button when another of its group goes down. With A down in group 3, pressing B sets
// B down and broadcasts 3; A finds the same group and a sender that is down, and goes up. The
// field is written directly, as SetDown would refuse with AllowAllUp off. No click is raised on A.
void TVodCustomGlowButton::CMButtonPressed(TMessage& message)
{
    // Glass buttons broadcast the same message to their siblings: only a glow button's
    // press raises this one.
    auto* sender = dynamic_cast<TVodCustomGlowButton*>(reinterpret_cast<TControl*>(message.LParam));
    if (int(message.WParam) == FGroupIndex && sender && sender != this && sender->Down() && FDownChecked) {
        FDownChecked = false;
        FState = absUp;
        Invalidate();
    }
}
