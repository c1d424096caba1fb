// The glow menu button, the page scroll button's behaviour and the Vista button's.
#include "ui/ribbon/VodRibbonButtons.h"

#include "platform/core/Properties.h"
#include "platform/core/Timer.h"
#include "ui/base/VodGDIP.h"
#include "ui/ribbon/VodQuickAccessToolBar.h"

// ---- TVodGlowMenuButton -----------------------------------------------------------------

TVodGlowMenuButton::TVodGlowMenuButton(TComponent* AOwner)
    : TVodCustomGlowButton(AOwner)
{
    SetDropDownButton(true);
    SetWidth(32);
}

// ---- TVodPageScrollButton ---------------------------------------------------------------

namespace {

// What the page scroll button and the Vista button start with.
void InitArrowButton(TControl* button)
{
    // Replaces the whole style set, so flags from the base constructor are dropped. Capture keeps
    // the release coming to the button after the pointer has left it, and RepeatTimerTick clicks
    // only while the button has the capture.
    button->SetControlStyle(csCaptureMouse | csDoubleClicks);
    button->SetBounds(0, 0, 22, 23);
    button->SetParentFont(true);
    button->Font()->SetName(QStringLiteral("Tahoma"));
    button->SetShowHint(false);
}

} // namespace

TVodPageScrollButton::TVodPageScrollButton(TComponent* AOwner)
    : TCustomControl(AOwner)
    , FAppearance(std::make_unique<TGlowButtonAppearance>())
{
    // The handler may hold a bare this because the button owns the appearance, which cannot
    // outlive it.
    FAppearance->OnChange = [this](TObject* Sender) { AppearanceChanged(Sender); };
    InitArrowButton(this);
}

// Defined here because std::unique_ptr needs the complete TGlowButtonAppearance to delete it.
TVodPageScrollButton::~TVodPageScrollButton() = default;

void TVodPageScrollButton::SetAppearance(const TGlowButtonAppearance* Value)
{
    // Copies into the owned object instead of taking the pointer, so the OnChange handler set in
    // the constructor stays attached and the caller keeps its own object.
    FAppearance->Assign(Value);
}

// Only stores; the new value shows at the next paint.
void TVodPageScrollButton::SetTransparent(bool Value)
{
    FTransparent = Value;
}

void TVodPageScrollButton::SetScrollArrow(TScrollArrow Value)
{
    FScrollArrow = Value;
    Invalidate();
}

// A press clicks nothing itself; it only arms the timer. With the default pauses, a press held for
// 650 ms clicks at about 400, 500 and 600 ms and once more on release, while a press of 200 ms
// clicks only on release.
void TVodPageScrollButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled() || IsDesigning())
        return;
    if (FRepeatClick) {
        if (!FRepeatTimer) {
            // Made once and reused for later presses; the button is its owner.
            FRepeatTimer = new TTimer(this);
            FRepeatTimer->SetOnTimer([this](TObject* Sender) { RepeatTimerTick(Sender); });
        }
        // Set again at each press, because the first tick of an earlier press left the shorter
        // FRepeatPause in the timer.
        FRepeatTimer->SetInterval(unsigned(FInitRepeatPause));
        FRepeatTimer->SetEnabled(true);
    }
    FMouseDown = true;
    Invalidate();
}

void TVodPageScrollButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
    if (IsDesigning())
        return;
    Invalidate();
    // Cleared before Click, so a tick that arrives while the click handler runs messages does
    // nothing. Invalidate only requests a paint, so that paint already sees the button released.
    FMouseDown = false;
    // The timer stops also when the click raises.
    struct TStopRepeat {
        TTimer* Timer;
        ~TStopRepeat()
        {
            // Runs when MouseUp ends, after Click. The timer is null when no press with
            // RepeatClick on has made it.
            if (Timer)
                Timer->SetEnabled(false);
        }
    } stop {FRepeatTimer};
    // A button disabled between press and release does not click, but its timer still stops.
    if (Enabled())
        Click();
}

void TVodPageScrollButton::RepeatTimerTick(TObject*)
{
    // The first tick comes after the long initial pause; from here on the short one applies.
    FRepeatTimer->SetInterval(unsigned(FRepeatPause));
    // While the capture is lost, ticks pass without a click, but the timer stays on until MouseUp
    // or a failing click stops it.
    if (!FMouseDown || !MouseCapture())
        return;
    try {
        Click();
    } catch (...) {
        // The timer's guard reports the error; the button stops repeating.
        FRepeatTimer->SetEnabled(false);
        throw;
    }
}

void TVodPageScrollButton::CMMouseEnter(TMessage& Message)
{
    // FMouseEnter is kept up to date on a disabled button too, only without a repaint, so the
    // state is right once the button is enabled. Repeated enter messages repaint once, and the
    // base class gets the message in every case.
    if (Message.LParam == 0 && !IsDesigning() && !FMouseEnter) {
        FMouseEnter = true;
        if (Enabled())
            Invalidate();
    }
    TCustomControl::CMMouseEnter(Message);
}

void TVodPageScrollButton::CMMouseLeave(TMessage& Message)
{
    // FMouseDown is left alone, so dragging the pointer off a pressed button does not end the
    // press.
    if (Message.LParam == 0 && !IsDesigning() && FMouseEnter) {
        FMouseEnter = false;
        if (Enabled())
            Invalidate();
    }
    TCustomControl::CMMouseLeave(Message);
}

void TVodPageScrollButton::WMEraseBkgnd(TMessage& Message)
{
    // Nothing is erased: what the face leaves uncovered shows the parent.
    Message.Result = 1;
}

void TVodPageScrollButton::AppearanceChanged(TObject*)
{
    Invalidate();
}

// ---- TVodVistaButton --------------------------------------------------------------------

TVodVistaButton::TVodVistaButton(TComponent* AOwner)
    : TGraphicControl(AOwner)
    , FAppearance(std::make_unique<TGlowButtonAppearance>())
{
    FAppearance->OnChange = [this](TObject* Sender) { AppearanceChanged(Sender); };
    InitArrowButton(this);
}

TVodVistaButton::~TVodVistaButton() = default;

void TVodVistaButton::SetAppearance(const TGlowButtonAppearance* Value)
{
    // As in the page scroll button, the values are copied and the handler stays attached.
    FAppearance->Assign(Value);
}

void TVodVistaButton::SetTransparent(bool Value)
{
    FTransparent = Value;
}

void TVodVistaButton::SetScrollArrow(TScrollArrow Value)
{
    FScrollArrow = Value;
    Invalidate();
}

void TVodVistaButton::SetArrowStyle(TArrowStyle Value)
{
    if (FArrowStyle == Value)
        return;
    FArrowStyle = Value;
    Invalidate();
}

void TVodVistaButton::SetDown(bool Value)
{
    if (FDown == Value)
        return;
    // FDown is separate from FMouseDown: the owner sets and clears it, and no mouse message here
    // changes it.
    FDown = Value;
    Invalidate();
}

bool TVodVistaButton::UsesGlassArrows() const
{
    // A quick access toolbar is never on glass here (no desktop composition).
    if (dynamic_cast<TVodCustomQuickAccessToolBar*>(Parent()))
        return false;
    // Reached also without a parent, since dynamic_cast of a null pointer gives null. Both global
    // settings must be on.
    return GlobalTabGlass() && GlobalScenicRibbon();
}

void TVodVistaButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
    if (Button != mbLeft || !Enabled() || IsDesigning())
        return;
    // There is no repeat timer here, so a press only changes the state and the click comes on
    // release.
    FMouseDown = true;
    Invalidate();
}

void TVodVistaButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseUp(Button, Shift, X, Y);
    if (IsDesigning())
        return;
    Invalidate();
    // Cleared before Click, so a handler that opens a menu does not find the button still pressed;
    // to keep it looking held, the owner uses SetDown.
    FMouseDown = false;
    if (Enabled())
        Click();
}

void TVodVistaButton::CMMouseEnter(TMessage& Message)
{
    if (Message.LParam == 0 && !IsDesigning() && !FMouseEnter) {
        FMouseEnter = true;
        // While the owner holds the button down, the pointer coming or going requests no repaint,
        // but FMouseEnter still follows it.
        if (Enabled() && !FDown)
            Invalidate();
    }
    TGraphicControl::CMMouseEnter(Message);
}

void TVodVistaButton::CMMouseLeave(TMessage& Message)
{
    if (Message.LParam == 0 && !IsDesigning() && FMouseEnter) {
        FMouseEnter = false;
        if (Enabled() && !FDown)
            Invalidate();
    }
    TGraphicControl::CMMouseLeave(Message);
}

void TVodVistaButton::AppearanceChanged(TObject*)
{
    Invalidate();
}

// ---- Registration -----------------------------------------------------------------------

void RegisterVodRibbonButtonClasses()
{
    using T = TVodGlowMenuButton;
    // Each Default belongs to the entry just before it. DropDownMenu is held as an interface but
    // published as a component: the getter returns the component behind it or nullptr, and the
    // setter casts back, so a component that does not implement IVodDropDownMenu clears the menu.
    // The cast at OnDropDown is needed because the member is declared in the base class, while the
    // registry call takes a pointer to a member of T.
    RegisterClass<T, TVodCustomGlowButton>()
        .Component()
        .Object(
            "Appearance", "TGlowButtonAppearance", [](const T* b) { return b->Appearance(); },
            [](T* b, TGlowButtonAppearance* v) { b->SetAppearance(v); })
        .Property("Enabled", &T::Enabled, &T::SetEnabled)
        .Default(true)
        .Enum("Layout", "TButtonLayout",
            {"blGlyphLeft", "blGlyphTop", "blGlyphRight", "blGlyphBottom", "blGlyphLeftAdjusted",
                "blGlyphRightAdjusted", "blGlyphTopAdjusted", "blGlyphBottomAdjusted"},
            &T::Layout, &T::SetLayout)
        .Default(int(blGlyphLeft))
        // Set by the constructor, so stored whenever it is on.
        .Property("DropDownButton", &T::DropDownButton, &T::SetDropDownButton)
        .Default(false)
        .Enum("DropDownPosition", "TDropDownPosition", {"dpRight", "dpBottom"}, &T::DropDownPosition,
            &T::SetDropDownPosition)
        .Default(int(dpRight))
        .Property("DropDownSplit", &T::DropDownSplit, &T::SetDropDownSplit)
        .Default(true)
        .Object(
            "DropDownMenu", "TPopupMenu",
            [](const T* b) { return b->DropDownMenu() ? b->DropDownMenu()->Component() : nullptr; },
            [](T* b, TComponent* v) { b->SetDropDownMenu(dynamic_cast<IVodDropDownMenu*>(v)); })
        .Event("OnDropDown", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&TVodCustomGlowButton::OnDropDown));
    // These two are registered without published properties of their own; the toolbar and the
    // ribbon set them up in code.
    RegisterClass<TVodPageScrollButton, TCustomControl>().Component();
    RegisterClass<TVodVistaButton, TGraphicControl>().Component();
}
