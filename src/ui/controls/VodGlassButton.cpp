// The glass button: state handling, body drawing and the paint with the parent background.
#include "ui/controls/VodGlassButton.h"

#include "platform/core/Application.h"
#include "platform/core/Timer.h"
#include "platform/gdi/Gdi.h"
#include "platform/gui/Forms.h"
#include "platform/gui/Mouse.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodHintInfo.h"

#include <QApplication>
#include <QCursor>
#include <algorithm>
#include <cmath>

namespace {

// The three low bytes of a colour as red, green and blue, with alpha.
ARGB PackedColor(std::uint8_t alpha, TColor color)
{
    const auto c = quint32(color);
    return PackARGB(alpha, std::uint8_t(c & 0xFF), std::uint8_t((c >> 8) & 0xFF), std::uint8_t((c >> 16) & 0xFF));
}

// With the default rounding mode ties go to the even number: 2.5 gives 2 and 3.5 gives 4.
int RoundHalfEven(double value) { return int(std::nearbyint(value)); }

} // namespace

// ---- Shapes ---------------------------------------------------------------------------------

TGPGraphicsPath* GlassRoundRectPath(const TGPRectF& rect, float radius)
{
    // The caller owns the returned path; DrawGlassBody puts it in a unique_ptr. The radius is not
    // limited here, so it must not exceed half the shorter side, or the corner arcs overlap.
    auto* path = new TGPGraphicsPath();
    const float x = rect.X, y = rect.Y, w = rect.Width, h = rect.Height, d = radius * 2;
    if (d <= 0) {
        path->AddRectangle(rect);
        return path;
    }
    // The outline runs clockwise from the left end of the top-left corner. Angles are in degrees,
    // with 0 pointing right and 90 pointing down, and each arc ends where the next side starts.
    path->AddArc(x, y, d, d, 180, 90);
    path->AddLine(x + radius, y, x + w - radius, y);
    path->AddArc(x + w - d, y, d, d, 270, 90);
    path->AddLine(x + w, y + radius, x + w, y + h - radius);
    path->AddArc(x + w - d, y + h - d, d, d, 0, 90);
    path->AddLine(x + w - radius, y + h, x + radius, y + h);
    path->AddArc(x, y + h - d, d, d, 90, 90);
    path->AddLine(x, y + h - radius, x, y + radius);
    path->CloseFigure();
    return path;
}

// Rounds the top corners only, so the shine band fits the body above and ends in a straight lower
// edge. With a zero radius the arcs are left out and the lines meet in square corners.
TGPGraphicsPath* GlassTopRoundedPath(const TGPRectF& rect, float radius)
{
    auto* path = new TGPGraphicsPath();
    const float x = rect.X, y = rect.Y, w = rect.Width, h = rect.Height, d = radius * 2;
    if (d > 0)
        path->AddArc(x, y, d, d, 180, 90);
    path->AddLine(x + radius, y, x + w - radius, y);
    if (d > 0)
        path->AddArc(x + w - d, y, d, d, 270, 90);
    path->AddLine(x + w, y + radius, x + w, y + h);
    path->AddLine(x + w, y + h, x, y + h);
    path->AddLine(x, y + h, x, y + radius);
    path->CloseFigure();
    return path;
}

// One end is a half circle whose diameter is the full height, the other a curve bent inwards. For
// bdRight the round end is on the right; otherwise the shape is mirrored. The result belongs to
// the caller.
TGPGraphicsPath* GlassCurvedPath(const TGPRectF& rect, TButtonDirection direction)
{
    auto* path = new TGPGraphicsPath();
    const int x = int(rect.X), y = int(rect.Y), w = int(rect.Width), d = int(rect.Height);
    if (direction == bdRight) {
        // For a rectangle at 1,1 with height 29, the integer divisions and the rounding give the
        // points 1,1, then 5,8, then 7,15, then 5,22 and 1,30, so the dent is 6 pixels deep at
        // mid-height.
        const TGPPointF curve[5] = {{float(x), float(y)},
                                    {float(x + d / 6), float(y + d / 4)},
                                    {float(RoundHalfEven(x + d / 4.85)), float(y + d / 2)},
                                    {float(x + d / 6), float(y + d * 3 / 4)},
                                    {float(x), float(y + d)}};
        path->AddCurve(curve, 5);
        path->AddLine(float(x), float(y + d), float(x + w - d), float(y + d));
        // The negative sweep runs from the bottom through the right side to the top, which
        // continues the outline without crossing it.
        path->AddArc(float(x + w - d), float(y), float(d), float(d), 90, -180);
        path->AddLine(float(x + w - d / 2), float(y), float(x), float(y));
    } else {
        path->AddArc(float(x), float(y), float(d), float(d), 90, 180);
        path->AddLine(float(x + d), float(y), float(x + w), float(y));
        const TGPPointF curve[5] = {{float(x + w), float(y)},
                                    {float(x + w - d / 6), float(y + d / 4)},
                                    {float(RoundHalfEven(x + w - d / 4.7)), float(y + d / 2)},
                                    {float(x + w - d / 6), float(y + d * 3 / 4)},
                                    {float(x + w), float(y + d)}};
        path->AddCurve(curve, 5);
        path->AddLine(float(x + w), float(y + d), float(x + d), float(y + d));
    }
    path->CloseFigure();
    return path;
}

// Covers the upper part of GlassCurvedPath. Here d is the height of the band, about half that of
// the body, so a quarter circle of radius d follows the body's round end.
TGPGraphicsPath* GlassCurvedShinePath(const TGPRectF& rect, TButtonDirection direction)
{
    auto* path = new TGPGraphicsPath();
    const int x = int(rect.X), y = int(rect.Y), w = int(rect.Width), d = int(rect.Height);
    if (direction == bdRight) {
        const TGPPointF curve[3] = {{float(x), float(y)},
                                    {float(x + d / 3), float(y + d / 2)},
                                    {float(RoundHalfEven(x + d / 2.35)), float(y + d)}};
        path->AddCurve(curve, 3);
        path->AddLine(float(RoundHalfEven(x + d / 2.35)), float(y + d), float(x + w - d), float(y + d));
        // The arc starts at the right end of the lower edge, and the path joins it to the previous
        // point with a straight line. CloseFigure then draws the top edge back to the start.
        path->AddArc(float(x + w - 2 * d), float(y), float(2 * d), float(2 * d), 0, -90);
    } else {
        path->AddArc(float(x), float(y), float(2 * d), float(2 * d), 180, 90);
        path->AddLine(float(x + d), float(y), float(x + w), float(y));
        const TGPPointF curve[3] = {{float(x + w), float(y)},
                                    {float(x + w - d / 3), float(y + d / 2)},
                                    {float(RoundHalfEven(x + w - d / 2.35)), float(y + d)}};
        path->AddCurve(curve, 3);
    }
    path->CloseFigure();
    return path;
}

// The ellipse is larger than the button and centred near its bottom. For 100 by 32 it starts at
// -32.6, -3.2 and measures 163.2 by 64.4, which puts the centre at 49, 29. Whoever fills it has to
// clip it to the body.
TGPRectF GlassGlowEllipseRect(int width, int height)
{
    const float w = float(width - 4), h = float(height - 4);
    return MakeGPRectF(1 - 0.35f * w, 1 - 0.15f * h, 1.7f * w, 2.3f * h);
}

TGPGraphicsPath* GlassGlowEllipsePath(int width, int height)
{
    auto* path = new TGPGraphicsPath();
    path->AddEllipse(GlassGlowEllipseRect(width, height));
    return path;
}

void FillEllipseGradient(TGPGraphics* graphics, const TGPRectF& ellipse, ARGB centreColor, ARGB edgeColor)
{
    // Also keeps the two scale factors below from dividing by zero. Buttons of 4 pixels or less in
    // either direction end here, as their glow rectangle has no area.
    if (ellipse.Width <= 0 || ellipse.Height <= 0)
        return;
    // A circle of the ellipse's height around its centre, stretched horizontally: the
    // gradient then fades over the whole ellipse whatever the engine's radius rule.
    const float cx = ellipse.X + ellipse.Width / 2, cy = ellipse.Y + ellipse.Height / 2;
    const float radius = ellipse.Height / 2;
    TGPGraphicsPath circle;
    circle.AddEllipse(cx - radius, cy - radius, 2 * radius, 2 * radius);
    TGPPathGradientBrush brush(&circle);
    brush.SetCenterPoint(TGPPointF{cx, cy});
    brush.SetCenterColor(centreColor);
    int count = 1;
    brush.SetSurroundColors(&edgeColor, count);
    // Moves the centre to the origin, scales the width and moves back, so the circle widens in
    // place. A 163.2 by 64.4 ellipse scales by about 2.53.
    graphics->TranslateTransform(cx, cy);
    graphics->ScaleTransform(ellipse.Width / ellipse.Height, 1);
    graphics->TranslateTransform(-cx, -cy);
    graphics->FillPath(&brush, &circle);
    // Applies the inverse scale about the same centre instead of resetting the transform, so one
    // the caller had set stays in force.
    graphics->TranslateTransform(cx, cy);
    graphics->ScaleTransform(ellipse.Height / ellipse.Width, 1);
    graphics->TranslateTransform(-cx, -cy);
}

// ---- The button -------------------------------------------------------------------------------

TVodCustomGlassButton::TVodCustomGlassButton(TComponent* owner)
    : TCustomControl(owner),
      FIPicture(std::make_unique<TGDIPPicture>()),
      FIPictureDown(std::make_unique<TGDIPPicture>()),
      FIPictureDisabled(std::make_unique<TGDIPPicture>()),
      FIPictureHot(std::make_unique<TGDIPPicture>()),
      FOfficeHint(std::make_unique<TVodHintInfo>())
{
    // Changing the normal or the disabled picture in place repaints the button through
    // PictureChanged, without a call to a setter.
    FIPicture->OnChange = [this](TObject* sender) { PictureChanged(sender); };
    FIPictureDisabled->OnChange = [this](TObject* sender) { PictureChanged(sender); };
    // The timer runs only while the pointer is held to be over the button: CMMouseEnter starts it,
    // and CMMouseLeave or the tick itself stops it.
    FUnHotTimer = new TTimer(this);
    FUnHotTimer->SetInterval(1);
    FUnHotTimer->SetEnabled(false);
    FUnHotTimer->OnTimer = [this](TObject* sender) { GuardedCall([&] { UnHotTimerTick(sender); }); };
    Font()->SetName("Tahoma");
    SetTabStop(true);
    SetShowHint(false);
    SetBounds(Left(), Top(), 100, 32);
}

TVodCustomGlassButton::~TVodCustomGlassButton() = default;

#ifdef WL_GLASS_BUTTON_KEY_TIPS
// Reached through Dispatch. The window is made on the first request and reused by later ones until
// HideShortCutHint destroys it, while caption and position are set afresh each time.
void TVodCustomGlassButton::ShowShortCutHint()
{
    if (!Parent())
        return;
    if (!FShortCutHint) {
        FShortCutHint = std::make_unique<TShortCutHintWindow>(nullptr);
        FShortCutHint->SetVisible(false);
    }
    FShortCutHint->SetCaption(FShortCutHintText);
    const TPoint p = ClientToScreen(TPoint{0, 0});
    const int W = Width(), H = Height(), w = FShortCutHint->Width(), h = FShortCutHint->Height();
    // The hint is centred on the chosen edge, so half of it overlaps the button. With shpTop, a 20
    // pixel wide hint on a 100 pixel wide button starts 40 pixels in, and its middle lies on the
    // top edge.
    switch (FShortCutHintPos) {
    case shpLeft:
        FShortCutHint->SetBounds(p.X - w / 2, p.Y + (H - h) / 2, w, h);
        break;
    case shpTop:
        FShortCutHint->SetBounds(p.X + (W - w) / 2, p.Y - h / 2, w, h);
        break;
    case shpRight:
        FShortCutHint->SetBounds(p.X + W - w / 2, p.Y + (H - h) / 2, w, h);
        break;
    case shpBottom:
        FShortCutHint->SetBounds(p.X + (W - w) / 2, p.Y + H - h / 2, w, h);
        break;
    default:
        break;
    }
    FShortCutHint->SetVisible(true);
}

void TVodCustomGlassButton::HideShortCutHint()
{
    if (FShortCutHint) {
        FShortCutHint->SetVisible(false);
        FShortCutHint.reset();
    }
}
#endif

QString TVodCustomGlassButton::Version() const
{
    // Each byte is one part of the version, highest first: 0x01020304 reads as 1.2.3.4.
    const unsigned v = GetVersionNr();
    return QString("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

// 96 DPI counts as 1, so 120 DPI gives 1.25. Without a Screen object the factor is 1.
double TVodCustomGlassButton::FormScaleFactor() const
{
    // Forms are designed and shown at the screen's DPI here.
    return Screen ? Screen->PixelsPerInch() / 96.0 : 1.0;
}

void TVodCustomGlassButton::PictureChanged(TObject*)
{
    Invalidate();
}

// The generated setters store and repaint only when the value differs, so assigning the same value
// again costs no paint.
#define WL_GLASS_SETTER(Name, Type, Field)                                                                            \
    void TVodCustomGlassButton::Set##Name(Type value)                                                                 \
    {                                                                                                                 \
        if (Field != value) {                                                                                         \
            Field = value;                                                                                            \
            Invalidate();                                                                                             \
        }                                                                                                             \
    }
WL_GLASS_SETTER(BackColor, TColor, FBackColor)
WL_GLASS_SETTER(GlowColor, TColor, FGlowColor)
WL_GLASS_SETTER(ShineColor, TColor, FShineColor)
WL_GLASS_SETTER(OuterBorderColor, TColor, FOuterBorderColor)
WL_GLASS_SETTER(InnerBorderColor, TColor, FInnerBorderColor)
WL_GLASS_SETTER(ForeColor, TColor, FForeColor)
WL_GLASS_SETTER(BackgroundColor, TColor, FBackgroundColor)
WL_GLASS_SETTER(ButtonShape, TButtonShape, FButtonShape)
WL_GLASS_SETTER(ButtonDirection, TButtonDirection, FButtonDirection)
WL_GLASS_SETTER(BackGroundSymbol, TBackGroundSymbol, FBackGroundSymbol)
WL_GLASS_SETTER(BackGroundSymbolColor, TColor, FBackGroundSymbolColor)
WL_GLASS_SETTER(Layout, TButtonLayout, FLayout)
WL_GLASS_SETTER(AntiAlias, TAntiAlias, FAntiAlias)
WL_GLASS_SETTER(ShowCaption, bool, FShowCaption)
WL_GLASS_SETTER(ShowFocusRect, bool, FShowFocusRect)
WL_GLASS_SETTER(ForceTransparent, bool, FForceTransparent)
#undef WL_GLASS_SETTER

int TVodCustomGlassButton::ClampCornerRadius(int value) const
{
    // Half the shorter side is the largest radius at which two corner arcs still fit side by side:
    // 16 for a 100 by 32 button.
    return std::min(value, std::min(Width(), Height()) / 2);
}

void TVodCustomGlassButton::SetCornerRadius(int value)
{
    if (value < 0 || value == FCornerRadius)
        return;
    // The stored value may be smaller than the one asked for: 50 on a 100 by 32 button is kept as
    // 16.
    FCornerRadius = ClampCornerRadius(value);
    Invalidate();
}

void TVodCustomGlassButton::SetPicture(const TPersistent* value)
{
    FIPicture->Assign(value);
    Invalidate();
}

void TVodCustomGlassButton::SetPictureDown(const TPersistent* value)
{
    FIPictureDown->Assign(value);
}

void TVodCustomGlassButton::SetPictureDisabled(const TPersistent* value)
{
    FIPictureDisabled->Assign(value);
    Invalidate();
}

void TVodCustomGlassButton::SetOfficeHint(const TPersistent* value)
{
    FOfficeHint->Assign(value);
}

void TVodCustomGlassButton::SetGroupIndex(int value)
{
    if (FGroupIndex != value) {
        FGroupIndex = value;
        UpdateExclusive();
    }
}

void TVodCustomGlassButton::SetAllowAllUp(bool value)
{
    if (FAllowAllUp != value) {
        FAllowAllUp = value;
        UpdateExclusive();
    }
}

void TVodCustomGlassButton::SetDown(bool value)
{
    // While the form loads, the group and style may not have been read yet, so the wish is
    // remembered and Loaded applies it again.
    if (IsLoading())
        FInitialDown = value;
    // A plain button outside a group cannot stay down.
    if (FStyle == tasButton && FGroupIndex == 0)
        value = false;
    // A check button switches freely: it skips the group rules below and sends no message to its
    // siblings.
    if (FStyle == tasCheck) {
        FDown = value;
        FState = value ? absDown : absUp;
        Repaint();
        return;
    }
    // The button that is down in a group cannot be released here unless all may be up. A sibling
    // going down still releases it, because CMButtonPressed writes the field directly.
    if (value == FDown || (FDown && !FAllowAllUp))
        return;
    FDown = value;
    if (value) {
        if (FState == absUp)
            Invalidate();
        FState = absExclusive;
        // FDown has to be set before this call, since the siblings ask the sender for Down() while
        // they handle the message.
        UpdateExclusive();
    } else {
        FState = absUp;
        Repaint();
    }
}

// Tells the parent's controls about this button, with the group in WParam and the sender in
// LParam. Besides a press, a change of group or of FAllowAllUp sends it too. Without a group or a
// parent nothing is sent.
void TVodCustomGlassButton::UpdateExclusive()
{
    if (FGroupIndex == 0 || !Parent())
        return;
    TMessage message{CM_BUTTONPRESSED, quintptr(FGroupIndex), qintptr(this), 0};
    Parent()->Broadcast(message);
}

void TVodCustomGlassButton::CMButtonPressed(TMessage& message)
{
    auto* sender = reinterpret_cast<TControl*>(message.LParam);
    if (int(message.WParam) != FGroupIndex || sender == this || !sender)
        return;
    auto* other = dynamic_cast<TVodCustomGlassButton*>(sender);
    if (!other)
        return;
    // Only a sender that is down releases this button. The message also arrives from buttons that
    // are up, and those merely pass on their FAllowAllUp.
    if (other->Down() && FDown) {
        FDown = false;
        FState = absUp;
        // The linked action is unchecked as well, so that it agrees with the released button.
        if (auto* action = dynamic_cast<TCustomAction*>(Action()))
            action->SetChecked(false);
        Invalidate();
    }
    // Keeps the setting equal across the group. Writing the field instead of calling SetAllowAllUp
    // avoids answering a broadcast with another one.
    FAllowAllUp = other->AllowAllUp();
}

void TVodCustomGlassButton::Loaded()
{
    TCustomControl::Loaded();
    if (FInitialDown != FDown)
        SetDown(FInitialDown);
    // Without a double-click handler the style is dropped, so the second of two fast clicks counts
    // as an ordinary press.
    if (!OnDblClick)
        SetControlStyle(ControlStyle() & ~unsigned(csDoubleClicks));
    // The radius is kept in units of 96 DPI and scaled when drawn, so the limit uses the unscaled
    // size. A 125 by 40 button at a factor of 1.25 counts as 100 by 32, which limits the radius to
    // 16.
    const double s = FormScaleFactor();
    const int limit = std::min(RoundHalfEven(Width() / s), RoundHalfEven(Height() / s)) / 2;
    FCornerRadius = std::min(FCornerRadius, limit);
}

void TVodCustomGlassButton::SetBounds(int left, int top, int width, int height)
{
    TCustomControl::SetBounds(left, top, width, height);
    // While loading at run time, a passing small size would cut the radius for good, as clamping
    // never raises it again. Loaded applies the limit once the size is known.
    if (!(IsLoading() && !IsDesigning()))
        FCornerRadius = ClampCornerRadius(FCornerRadius);
}

void TVodCustomGlassButton::Click()
{
    TCustomControl::Click();
}

TControlActionLinkClass TVodCustomGlassButton::GetActionLinkClass() const
{
    return &NewActionLink<TVodGlassButtonActionLink>;
}

void TVodCustomGlassButton::ActionChange(TObject* Sender, bool CheckDefaults)
{
    TCustomControl::ActionChange(Sender, CheckDefaults);
    auto* action = dynamic_cast<TCustomAction*>(Sender);
    // With CheckDefaults off, a group index already set on the button is kept, and the action's
    // index only fills in a zero.
    if (action && (CheckDefaults || FGroupIndex == 0))
        SetGroupIndex(action->GroupIndex());
}

// ---- Mouse and keys ------------------------------------------------------------------------

void TVodCustomGlassButton::CMMouseEnter(TMessage& message)
{
    if (!IsDesigning()) {
        FMouseInControl = true;
        // From now on UnHotTimerTick polls the pointer, so the hot state ends even if no leave
        // message arrives.
        FUnHotTimer->SetEnabled(true);
    }
    TCustomControl::CMMouseEnter(message);
}

void TVodCustomGlassButton::CMMouseLeave(TMessage& message)
{
    FUnHotTimer->SetEnabled(false);
    FMouseInControl = false;
    TCustomControl::CMMouseLeave(message);
}

void TVodCustomGlassButton::UnHotTimerTick(TObject*)
{
    const std::optional<TPoint> pointer = Mouse->CursorPosInWindows();
    // While the pointer is inside, the timer keeps running. An unknown pointer position counts as
    // outside and ends the hot state.
    if (pointer && PtInRect(ClientRect(), ScreenToClient(*pointer)))
        return;
    FUnHotTimer->SetEnabled(false);
    FMouseInControl = false;
    if (Enabled())
        Invalidate();
}

// Works out enter or leave from the widget that is really under the pointer. A window lying over
// the button therefore counts as having left it.
void TVodCustomGlassButton::UpdateTracking()
{
    const QPoint global = QCursor::pos();
    QWidget* under = QApplication::widgetAt(global);
    Perform(under == this ? CM_MOUSEENTER : CM_MOUSELEAVE, 0, 0);
}

void TVodCustomGlassButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && Enabled() && !IsDesigning()) {
        FMouseDownInControl = true;
        // A button that is already down in a group keeps its absExclusive state during the press;
        // a check button goes to absDown either way.
        if (!FDown) {
            FState = absDown;
            Invalidate();
        }
        if (FStyle == tasCheck) {
            FState = absDown;
            Repaint();
        }
        if (TabStop() && CanFocus())
            SetFocus();
        // From here MouseMove follows the press, and MouseUp acts on the release only while this
        // flag is set.
        FDragging = true;
    }
    TCustomControl::MouseDown(button, shift, x, y);
}

void TVodCustomGlassButton::MouseMove(TShiftState shift, int x, int y)
{
    TCustomControl::MouseMove(shift, x, y);
    if (FDragging) {
        // Dragging a plain pressed button outside shows it as absUp, and moving back in shows
        // absDown again. A button that is down in a group stays absExclusive in both places.
        TVodButtonState state = FDown ? absExclusive : absUp;
        if (x >= 0 && x < ClientWidth() && y >= 0 && y <= ClientHeight())
            state = FDown ? absExclusive : absDown;
        if (FStyle == tasCheck && FDown)
            state = absDown;
        if (state != FState) {
            FState = state;
            Invalidate();
        }
    } else if (!FMouseInControl) {
        UpdateTracking();
    }
}

void TVodCustomGlassButton::MouseUp(TMouseButton button, TShiftState shift, int x, int y)
{
    if (button == mbLeft && !IsDesigning()) {
        FMouseDownInControl = false;
        Invalidate();
        if (FDragging) {
            FDragging = false;
            const bool inside = x >= 0 && x < ClientWidth() && y >= 0 && y <= ClientHeight();
            if (FGroupIndex != 0) {
                if (inside) {
                    const bool wasDown = FDown;
                    // This only asks for the switch: SetDown refuses to release the button that is
                    // down unless FAllowAllUp is set.
                    SetDown(!FDown);
                    if (!wasDown && FDown)
                        Repaint();
                } else {
                    if (FDown)
                        FState = absExclusive;
                    Repaint();
                }
            } else {
                FState = absUp;
                // Cleared for now; UpdateTracking below sets it again if the pointer is still over
                // the button.
                FMouseInControl = false;
                if (FStyle == tasCheck) {
                    SetDown(!FDown);
                    // For a check button this value does not last: Paint sets absDown again
                    // whenever FDown is true.
                    FState = absUp;
                }
                if (inside && FState != absDown && FState != absExclusive)
                    Invalidate();
            }
            UpdateTracking();
        }
    }
    TCustomControl::MouseUp(button, shift, x, y);
    Invalidate();
}

void TVodCustomGlassButton::KeyPress(QChar& key)
{
    // The base class gets the key by reference before the test, so a key replaced there no longer
    // clicks.
    TCustomControl::KeyPress(key);
    if (key == QChar(' '))
        Click();
}

void TVodCustomGlassButton::CMDialogKey(TMessage& message)
{
    auto* form = dynamic_cast<TCustomForm*>(GetParentForm(this));
    const bool focused = form ? form->ActiveControl() == this : Focused();
    // Enter clicks only without Shift, Ctrl or Alt and while the button is the active control. A
    // result of 1 reports the key as handled.
    if (message.WParam == VK_RETURN && focused && KeyDataToShiftState(message.LParam) == 0 && CanFocus()) {
        Click();
        message.Result = 1;
        return;
    }
    TCustomControl::CMDialogKey(message);
}

void TVodCustomGlassButton::CMDialogChar(TMessage& message)
{
    // Needs no focus: with the caption "&Save" the accelerator S clicks from elsewhere on the
    // form. The caption counts even when FShowCaption hides it.
    if (IsAccel(int(message.WParam), Caption()) && CanFocus()) {
        Click();
        message.Result = 1;
        return;
    }
    TCustomControl::CMDialogChar(message);
}

void TVodCustomGlassButton::Dispatch(TMessage& message)
{
#ifdef WL_GLASS_BUTTON_KEY_TIPS
    // The ribbon pager's key-tip request: WParam 1, LParam 1 shows and 0 hides.
    if (message.Msg == CM_HINTSHOW && message.WParam == 1) {
        if (message.LParam == 1)
            ShowShortCutHint();
        else
            HideShortCutHint();
        // Returning here keeps the base class from also treating the request as an ordinary hint.
        message.Result = 1;
        return;
    }
#endif
    // A button command notification with code 0 is a click.
    if (message.Msg == CN_COMMAND && ((message.WParam >> 16) & 0xFFFF) == 0) {
        Click();
        return;
    }
    TCustomControl::Dispatch(message);
}

void TVodCustomGlassButton::CMEnter(TMessage& message)
{
    TCustomControl::CMEnter(message);
    Invalidate();
}

void TVodCustomGlassButton::CMExit(TMessage& message)
{
    TCustomControl::CMExit(message);
    Invalidate();
}

void TVodCustomGlassButton::CMFocusChanged(TMessage& message)
{
    FActive = reinterpret_cast<TWinControl*>(message.LParam) == this;
    TCustomControl::CMFocusChanged(message);
}

void TVodCustomGlassButton::CMEnabledChanged(TMessage& message)
{
    TCustomControl::CMEnabledChanged(message);
    Invalidate();
}

void TVodCustomGlassButton::CMFontChanged(TMessage& message)
{
    TCustomControl::CMFontChanged(message);
    Invalidate();
}

void TVodCustomGlassButton::CMTextChanged(TMessage& message)
{
    TCustomControl::CMTextChanged(message);
    Invalidate();
}

// ---- Painting -------------------------------------------------------------------------------

void TVodCustomGlassButton::Paint()
{
    // FState follows the enabled state at paint time. Disabling also drops a running drag, so a
    // later release does not count as a press; once enabled again, the state is rebuilt from
    // FDown.
    if (!Enabled()) {
        FState = absDisabled;
        FDragging = false;
    } else if (FState == absDisabled) {
        FState = (FDown && FGroupIndex != 0) ? absExclusive : absUp;
    }
    // Comes after the enabled test, so a checked button has absDown even when disabled.
    if (FStyle == tasCheck && FDown)
        FState = absDown;

    HDC dc = Canvas()->Handle();
    // The clip is meant for the parent background only, and RestoreDC removes it before the button
    // is drawn.
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, 0, 0, ClientWidth(), ClientHeight());
    PaintParentBackground(dc);
    RestoreDC(dc, saved);

    if (FForceTransparent && Parent()) {
        const QRect mine = BoundsRect();
        for (int i = 0; i < Parent()->ControlCount(); ++i) {
            auto* sibling = dynamic_cast<TVodCustomGlassButton*>(Parent()->Controls(i));
            // A hidden sibling is not on the screen, so it must not show through.
            if (!sibling || sibling == this || !sibling->Visible())
                continue;
            const QRect overlap = mine.intersected(sibling->BoundsRect());
            if (overlap.isEmpty())
                continue;
            // The image has the sibling's full size because DrawButton draws from its own origin.
            // Only the overlapping part is copied in and out.
            QImage image(sibling->Width(), sibling->Height(), QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::transparent);
            HDC siblingDC = CreateImageDC(&image);
            // The same overlap in both coordinate systems. With this button at Left 50 and a
            // sibling at Left 0 that is 80 wide, the shared 30 pixels start at 50 in the sibling
            // and at 0 here.
            const int sx = overlap.left() - sibling->Left(), sy = overlap.top() - sibling->Top();
            const int mx = overlap.left() - Left(), my = overlap.top() - Top();
            // The pixels painted so far go under the sibling first, so its translucent layers
            // blend with them.
            BitBlt(siblingDC, sx, sy, overlap.width(), overlap.height(), dc, mx, my, SRCCOPY);
            {
                TCanvas siblingCanvas;
                siblingCanvas.SetHandle(siblingDC);
                // Calls DrawButton rather than Paint, so the sibling neither changes its state nor
                // starts looking for its own siblings.
                sibling->DrawButton(&siblingCanvas);
                // Detaches the DC, so the canvas no longer holds it when DeleteDC runs.
                siblingCanvas.SetHandle(nullptr);
            }
            BitBlt(dc, mx, my, overlap.width(), overlap.height(), siblingDC, sx, sy, SRCCOPY);
            DeleteDC(siblingDC);
        }
    }
    DrawButton(Canvas());
}

void TVodCustomGlassButton::DrawButton(TCanvas* canvas)
{
    TGDIPPicture* picture = FIPicture.get();
    // A disabled button without a disabled picture uses the normal choice. There the down picture
    // comes before the hot one, and an empty picture is passed over.
    if (Enabled() || FIPictureDisabled->Empty()) {
        if (((FMouseDownInControl && FMouseInControl) || FDown) && !FIPictureDown->Empty())
            picture = FIPictureDown.get();
        else if (FMouseInControl && !FIPictureHot->Empty())
            picture = FIPictureHot.get();
    } else {
        picture = FIPictureDisabled.get();
    }

    {
        // The inner block ends the GDI+ object before DrawGlassFace draws through the same canvas.
        TGPGraphics graphics(canvas->Handle());
        graphics.SetSmoothingMode(SmoothingModeAntiAlias);
        DrawGlassBody(&graphics);
    }

    TGlassFaceParams params;
    params.ClientRect = ClientRect();
    params.Caption = FShowCaption ? Caption() : QString();
    params.Direction = FButtonDirection;
    params.Shape = FButtonShape;
    // Scaled and rounded just as in DrawGlassBody, so face and body use the same corners: 16
    // becomes 20 at a factor of 1.25.
    params.CornerRadius = RoundHalfEven(FCornerRadius * FormScaleFactor());
    params.Picture = picture;
    params.Layout = FLayout;
    params.AntiAlias = FAntiAlias;
    params.Font = Font();
    params.Enabled = Enabled();
    params.Focused = hasFocus() && FShowFocusRect;
    DrawGlassFace(canvas, params);
}

// Paints from back to front: outer border, base colour, tint, glow, shine, symbol and inner
// border. The layers in between are translucent, so changing their order changes the colours.
void TVodCustomGlassButton::DrawGlassBody(TGPGraphics* graphics)
{
    const int W = ClientWidth(), H = ClientHeight();
    const float r = float(RoundHalfEven(FCornerRadius * FormScaleFactor()));
    auto shape = [&](const TGPRectF& rect) {
        return std::unique_ptr<TGPGraphicsPath>(FButtonShape == btsRectangle ? GlassRoundRectPath(rect, r)
                                                                             : GlassCurvedPath(rect, FButtonDirection));
    };

    {
        TGPPen pen(ColorToOpaqueARGB(FOuterBorderColor), 1);
        // A one-pixel outline covers its last coordinate too, so a width of 100 needs W - 1 to end
        // at 99. The body, from 1 to W - 2, lies just inside it.
        auto outer = shape(MakeGPRectF(0, 0, float(W - 1), float(H - 1)));
        graphics->DrawPath(&pen, outer.get());
    }
    auto body = shape(MakeGPRectF(1, 1, float(W - 3), float(H - 3)));
    // An opaque base for the tint that follows. With clNone the parent background shows through
    // the half-transparent tint instead.
    if (FBackgroundColor != clNone) {
        TGPSolidBrush brush(PackedColor(255, FBackgroundColor));
        graphics->FillPath(&brush, body.get());
    }
    {
        TGPSolidBrush brush(AlphaColorToARGB(127, FBackColor));
        graphics->FillPath(&brush, body.get());
    }

    if (FMouseDownInControl || FDown || FState == absDown || FState == absExclusive) {
        // The glow ellipse reaches beyond the button, so it is held to the body's outline. The
        // clip is lifted afterwards, as it would cut off the outer half of the inner border.
        graphics->SetClip(body.get());
        FillEllipseGradient(graphics, GlassGlowEllipseRect(W, H), PackedColor(173, FGlowColor),
                            PackedColor(0, FGlowColor));
        graphics->ResetClip();
    }

    // For H = 32 this is 14: the band is 15 high, from 1 to 16, and the gradient ends at 14 + 2 =
    // 16 as well, so it does not repeat inside the band.
    const int shineHeight = (H - 3) / 2;
    if (W - 3 > 0 && shineHeight > 0) {
        const TGPRectF area = MakeGPRectF(1, 1, float(W - 3), float(shineHeight + 1));
        std::unique_ptr<TGPGraphicsPath> shine(FButtonShape == btsRectangle
                                                   ? GlassTopRoundedPath(area, r)
                                                   : GlassCurvedShinePath(area, FButtonDirection));
        // From two points: a rectangle-made gradient stretches on long shapes here.
        TGPLinearGradientBrush brush(TGPPointF{1, 1}, TGPPointF{1, float(shineHeight + 2)},
                                     PackedColor(153, FShineColor), PackedColor(51, FShineColor));
        graphics->FillPath(&brush, shine.get());
    }

    // A symbol colour of clNone turns off the custom symbol too, so the event does not fire then.
    if (FBackGroundSymbolColor != clNone && FBackGroundSymbol != VodGlassButton::bsNone) {
        if (FBackGroundSymbol == bsCustom)
            DoCustomBackgroundSymbol(graphics, MakeGPRectF(0, 0, float(W - 1), float(H - 1)));
        else
            DrawGlassBackgroundSymbol(graphics, FBackGroundSymbol, FBackGroundSymbolColor, W, H);
    }

    // Drawn last, because the fills and the symbol would otherwise cover the inner half of this
    // line.
    TGPPen pen(ColorToOpaqueARGB(FInnerBorderColor), 1);
    graphics->DrawPath(&pen, body.get());
}

void TVodCustomGlassButton::DoCustomBackgroundSymbol(TGPGraphics* graphics, TGPRectF rect)
{
    // Without a handler a custom symbol draws nothing. The handler draws in the middle of the body
    // painting, so a clip or transform it leaves behind would also affect the inner border.
    if (OnCustomBackgroundSymbol)
        OnCustomBackgroundSymbol(this, rect, graphics);
}
