// The glow menu button, the page scroll button's behaviour and the Vista button's.
#include "ui/ribbon/VodRibbonButtons.h"

#include "platform/core/Properties.h"
#include "platform/core/Timer.h"

// ---- TVodGlowMenuButton -----------------------------------------------------------------

TVodGlowMenuButton::TVodGlowMenuButton(TComponent* AOwner)
    : TVodCustomGlowButton(AOwner)
{
    SetDropDownButton(true);
    SetWidth(32);
}

// ---- TVodPageScrollButton ---------------------------------------------------------------

TVodPageScrollButton::TVodPageScrollButton(TComponent* AOwner)
    : TCustomControl(AOwner)
    , FAppearance(std::make_unique<TGlowButtonAppearance>())
{
    SetControlStyle(csCaptureMouse | csDoubleClicks);
    SetBounds(0, 0, 22, 23);
}

TVodPageScrollButton::~TVodPageScrollButton() = default;

void TVodPageScrollButton::SetAppearance(const TGlowButtonAppearance*)
{
}

void TVodPageScrollButton::SetTransparent(bool Value)
{
    FTransparent = Value;
}

void TVodPageScrollButton::SetScrollArrow(TScrollArrow Value)
{
    FScrollArrow = Value;
}

void TVodPageScrollButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseDown(Button, Shift, X, Y);
}

void TVodPageScrollButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TCustomControl::MouseUp(Button, Shift, X, Y);
}

void TVodPageScrollButton::CMMouseEnter(TMessage& Message)
{
    TCustomControl::CMMouseEnter(Message);
}

void TVodPageScrollButton::CMMouseLeave(TMessage& Message)
{
    TCustomControl::CMMouseLeave(Message);
}

void TVodPageScrollButton::WMEraseBkgnd(TMessage& Message)
{
    TCustomControl::WMEraseBkgnd(Message);
}

void TVodPageScrollButton::RepeatTimerTick(TObject*)
{
}

void TVodPageScrollButton::AppearanceChanged(TObject*)
{
}

// ---- TVodVistaButton --------------------------------------------------------------------

TVodVistaButton::TVodVistaButton(TComponent* AOwner)
    : TGraphicControl(AOwner)
    , FAppearance(std::make_unique<TGlowButtonAppearance>())
{
    SetControlStyle(csCaptureMouse | csDoubleClicks);
    SetBounds(0, 0, 22, 23);
}

TVodVistaButton::~TVodVistaButton() = default;

void TVodVistaButton::SetAppearance(const TGlowButtonAppearance*)
{
}

void TVodVistaButton::SetTransparent(bool Value)
{
    FTransparent = Value;
}

void TVodVistaButton::SetScrollArrow(TScrollArrow Value)
{
    FScrollArrow = Value;
}

void TVodVistaButton::SetArrowStyle(TArrowStyle Value)
{
    FArrowStyle = Value;
}

void TVodVistaButton::SetDown(bool Value)
{
    FDown = Value;
}

bool TVodVistaButton::UsesGlassArrows() const
{
    return false;
}

void TVodVistaButton::MouseDown(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseDown(Button, Shift, X, Y);
}

void TVodVistaButton::MouseUp(TMouseButton Button, TShiftState Shift, int X, int Y)
{
    TGraphicControl::MouseUp(Button, Shift, X, Y);
}

void TVodVistaButton::CMMouseEnter(TMessage& Message)
{
    TGraphicControl::CMMouseEnter(Message);
}

void TVodVistaButton::CMMouseLeave(TMessage& Message)
{
    TGraphicControl::CMMouseLeave(Message);
}

void TVodVistaButton::AppearanceChanged(TObject*)
{
}

void RegisterVodRibbonButtonClasses()
{
    RegisterClass<TVodGlowMenuButton, TVodCustomGlowButton>().Component();
    RegisterClass<TVodPageScrollButton, TCustomControl>().Component();
    RegisterClass<TVodVistaButton, TGraphicControl>().Component();
}
