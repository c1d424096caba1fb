// The glow button, its appearance and its key-tip window.
#include "ui/controls/VodGlowButton.h"

#include "platform/core/Application.h"
#include "platform/core/Timer.h"
#include "platform/gui/Forms.h"
#include "platform/rtl/Classes.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodGdipColor.h"
#include "ui/base/VodHintInfo.h"

#include <QPointer>
#include <algorithm>
#include <cmath>
#include <exception>

namespace {

int GlowSpeedValue = 20;
bool SplitLineAlways = false;

int RoundEven(double value) { return int(std::nearbyint(value)); }

int ChannelOf(TColor rgb, int shift) { return (int(rgb) >> shift) & 0xFF; }

} // namespace

int GlowSpeed() { return GlowSpeedValue; }
void SetGlowSpeed(int value) { GlowSpeedValue = value; }

TColor BlendColor(TColor A, TColor B, int P)
{
    if (P >= 100)
        return A;
    if (P <= 0 || A == clNone)
        return B;
    if (B == clNone)
        return A;
    const TColor a = ColorToRGB(A), b = ColorToRGB(B);
    const double x = P / 100.0;
    int result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int v = std::min(255, RoundEven(x * ChannelOf(a, shift) + (1 - x) * ChannelOf(b, shift)));
        result |= v << shift;
    }
    return result;
}

TColor DarkenColor(TColor Color, int PercentRed, int PercentGreen, int PercentBlue)
{
    const TColor c = ColorToRGB(Color);
    const int percents[3] = {PercentRed, PercentGreen, PercentBlue};
    int result = 0;
    for (int i = 0; i < 3; ++i) {
        const int v = ChannelOf(c, i * 8);
        const int p = percents[i];
        const int r = v > 0 ? RoundEven((100.0 + p) / 100.0 * v) : (p <= 0 ? 0 : p);
        result |= (r & 0xFF) << (i * 8);
    }
    return result;
}

TColor DarkenColor(TColor Color, int Percent) { return DarkenColor(Color, Percent, Percent, Percent); }

// ---- TGlowButtonAppearance -----------------------------------------------------------------

TGlowButtonAppearance::TGlowButtonAppearance() { SetDefaults(); }

void TGlowButtonAppearance::Changed()
{
    if (!FSilent && OnChange)
        OnChange(this);
}

void TGlowButtonAppearance::SetDefaults()
{
    FColor = 0xFFFFFF; FColorTo = 0xFFFFFF; FColorMirror = 0xC0C0C0; FColorMirrorTo = 0xFFFFFF;
    FBorderColor = 0xC0C0C0;
    FColorHot = 0xF5F0E1; FColorHotTo = 0xF9D2B2; FColorMirrorHot = 0xF5C8AD; FColorMirrorHotTo = 0xFFF8F4;
    FBorderColorHot = 0xFF0000;
    // Down and checked: the hot colours darkened by 10 % in red and green.
    FColorDown = DarkenColor(FColorHot, -10, -10, 0); FColorDownTo = DarkenColor(FColorHotTo, -10, -10, 0);
    FColorMirrorDown = DarkenColor(FColorMirrorHot, -10, -10, 0);
    FColorMirrorDownTo = DarkenColor(FColorMirrorHotTo, -10, -10, 0);
    FBorderColorDown = 0x800000;
    FColorChecked = FColorDown; FColorCheckedTo = FColorDownTo; FColorMirrorChecked = FColorMirrorDown;
    FColorMirrorCheckedTo = FColorMirrorDownTo; FBorderColorChecked = 0xFF0000;
    // Disabled: the normal colours darkened by 5 %.
    FColorDisabled = DarkenColor(FColor, -5); FColorDisabledTo = DarkenColor(FColorTo, -5);
    FColorMirrorDisabled = DarkenColor(FColorMirror, -5); FColorMirrorDisabledTo = DarkenColor(FColorMirrorTo, -5);
    FBorderColorDisabled = 0x808080;
    FGradient = ggVertical; FGradientMirror = ggVertical; FGradientHot = ggRadial; FGradientMirrorHot = ggRadial;
    FGradientDown = ggRadial; FGradientMirrorDown = ggRadial; FGradientChecked = ggRadial;
    FGradientMirrorChecked = ggVertical; FGradientDisabled = ggRadial; FGradientMirrorDisabled = ggRadial;
    FBorderColorCheckedHot = clNone; FBorderColorFocused = 0xE4AD89;
    FSystemFont = true; FTextColorHot = 0; FTextColorDown = 0; FTextColorChecked = 0; FTextColorDisabled = 0x808080;
    FTextColor = clNone; FTranspHover = false; FNoBorderDefault = false;
    Changed();
}

void TGlowButtonAppearance::Assign(const TPersistent* Source)
{
    if (!Source)
        return;
    const auto* s = dynamic_cast<const TGlowButtonAppearance*>(Source);
    if (!s) {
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

// ---- TShortCutHintWindow ---------------------------------------------------------------------

TShortCutHintWindow::TShortCutHintWindow(TComponent* owner) : THintWindow(owner)
{
    // The window's creation resets both colours to the hint colour; the owner applies its
    // own colours afterwards.
    FColor = clInfoBk;
    FColorTo = clInfoBk;
}

void TShortCutHintWindow::SetColor(TColor value)
{
    if (value != FColor) { FColor = value; Invalidate(); }
}

void TShortCutHintWindow::SetColorTo(TColor value)
{
    if (value != FColorTo) { FColorTo = value; Invalidate(); }
}

void TShortCutHintWindow::EnsureMinimumWidth()
{
    const int minimum = Canvas()->TextWidth(QStringLiteral("O")) + 8;
    if (Width() < minimum)
        SetWidth(minimum);
}

void TShortCutHintWindow::SetCaption(const QString& value)
{
    THintWindow::SetCaption(value);
    const int h = Canvas()->TextHeight(QStringLiteral("O")) + 4;
    if (Height() < h)
        SetHeight(h);
    EnsureMinimumWidth();
}

void TShortCutHintWindow::Resize()
{
    THintWindow::Resize();
    EnsureMinimumWidth();
}

void TShortCutHintWindow::WMEraseBkgnd(TMessage& message) { message.Result = 1; }

void TShortCutHintWindow::Paint()
{
    TCanvas* canvas = Canvas();
    const TRect r = ClientRect();
    const int height = r.Bottom - r.Top;
    const TColor from = ColorToRGB(FColor), to = ColorToRGB(FColorTo);
    for (int i = 0; i < 16; ++i) {
        int color = 0;
        for (int shift = 0; shift <= 16; shift += 8) {
            const int s = ChannelOf(from, shift), e = ChannelOf(to, shift);
            color |= ((s + RoundEven(i * (e - s) / 16.0)) & 0xFF) << shift;
        }
        canvas->Pen()->SetColor(color);
        canvas->Brush()->SetColor(color);
        const int top = r.Top + RoundEven(i * height / 16.0);
        canvas->Rectangle(r.Left, top, r.Right, top + RoundEven(height / 16.0) + 1);
    }
    canvas->Brush()->SetStyle(bsClear);
    canvas->Font()->Assign(Font());
    TRect textRect = r;
    QString text = Caption();
    canvas->TextRect(textRect, text, TextFormatBit(tfCenter) | TextFormatBit(tfVerticalCenter) | TextFormatBit(tfSingleLine));
    canvas->Pen()->SetColor(0x808080);
    canvas->RoundRect(r.Left, r.Top, r.Right, r.Bottom, 3, 3);
}

// ---- TVodCustomGlowButton --------------------------------------------------------------------

TVodCustomGlowButton::TVodCustomGlowButton(TComponent* owner)
    : TCustomControl(owner), FAppearance(std::make_unique<TGlowButtonAppearance>()),
      FIPicture(std::make_unique<TGDIPPicture>()), FIDisabledPicture(std::make_unique<TGDIPPicture>()),
      FIHotPicture(std::make_unique<TGDIPPicture>()), FIDownPicture(std::make_unique<TGDIPPicture>()),
      FOfficeHint(std::make_unique<TVodHintInfo>()), FNotes(std::make_unique<TStringList>()),
      FNotesFont(std::make_unique<TFont>())
{
    SetControlStyle(ControlStyle() & ~unsigned(csDoubleClicks));
    SetBounds(Left(), Top(), 100, 41);
    SetTabStop(false);
    FNotesFont->SetName(QStringLiteral("Tahoma"));
    FNotesFont->SetSize(8);
    FAppearance->OnChange = [this](TObject*) { AppearanceChanged(); };
    // Editing the notes list itself re-measures only an auto-sized button.
    FNotes->OnChange = [this](TStrings*) {
        if (FAutoSize)
            DoAutoSize();
    };
    FIPicture->OnChange = [this](TObject*) { DoAutoSize(); };
    FIDisabledPicture->OnChange = [this](TObject*) { DoAutoSize(); };
    FImageChangeLink.OnChange = [this](TObject*) { DoAutoSize(); };
    FDisabledImageChangeLink.OnChange = [this](TObject*) { Invalidate(); };
    FHotImageChangeLink.OnChange = [this](TObject*) { Invalidate(); };
}

TVodCustomGlowButton::~TVodCustomGlowButton()
{
    FreeGlowTimer();
    if (FDropDownMenu && FDropDownMenu->Component())
        FDropDownMenu->Component()->RemoveFreeNotification(this);
}

QString TVodCustomGlowButton::Version() const
{
    const quint32 v = 0x02070000;
    return QStringLiteral("%1.%2.%3.%4").arg(v >> 24).arg((v >> 16) & 0xFF).arg((v >> 8) & 0xFF).arg(v & 0xFF);
}

void TVodCustomGlowButton::AppearanceChanged()
{
    Invalidate();
    RefreshHintColors();
}

void TVodCustomGlowButton::RefreshHintColors()
{
    if (FShortCutHint) {
        FShortCutHint->SetColor(0xFFFFFF);
        FShortCutHint->SetColorTo(FAppearance->Color());
    }
}

void TVodCustomGlowButton::SetAppearance(const TGlowButtonAppearance* value)
{
    FAppearance->Assign(value);
    RefreshHintColors();
}

TStrings* TVodCustomGlowButton::Notes() const { return FNotes.get(); }
void TVodCustomGlowButton::SetNotes(const TStrings* value) { if (value) FNotes->Assign(*value); Invalidate(); }
void TVodCustomGlowButton::SetNotesFont(const TFont* value) { FNotesFont->Assign(value); Invalidate(); }
void TVodCustomGlowButton::SetOfficeHint(const TVodHintInfo* value) { FOfficeHint->Assign(value); }
void TVodCustomGlowButton::SetPicture(const TGDIPPicture* value) { FIPicture->Assign(value); Invalidate(); }
void TVodCustomGlowButton::SetDisabledPicture(const TGDIPPicture* value) { FIDisabledPicture->Assign(value); Invalidate(); }
void TVodCustomGlowButton::SetHotPicture(const TGDIPPicture* value) { FIHotPicture->Assign(value); }
void TVodCustomGlowButton::SetDownPicture(const TGDIPPicture* value) { FIDownPicture->Assign(value); }

void TVodCustomGlowButton::SetDoubleClicks(bool value)
{
    FDoubleClicks = value;
    SetControlStyle(value ? ControlStyle() & ~unsigned(csDoubleClicks) : ControlStyle() | csDoubleClicks);
}

void TVodCustomGlowButton::SetDrawSplitLineAlways(bool value)
{
    FDrawSplitLineAlways = value;
    SplitLineAlways = value;
}

void TVodCustomGlowButton::SetDropDownMenu(IVodDropDownMenu* value)
{
    if (FDropDownMenu && FDropDownMenu->Component())
        FDropDownMenu->Component()->RemoveFreeNotification(this);
    FDropDownMenu = value;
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

void TVodCustomGlowButton::Notification(TComponent* component, TOperation operation)
{
    TCustomControl::Notification(component, operation);
    if (operation != opRemove || !component)
        return;
    if (FDropDownMenu && FDropDownMenu->Component() == component)
        FDropDownMenu = nullptr;
    bool repaint = false;
    for (TCustomImageList** list : {&FImages, &FDisabledImages, &FHotImages}) {
        if (*list == component) {
            *list = nullptr;
            repaint = true;
        }
    }
    if (repaint && !IsDestroying())
        Invalidate();
}

void TVodCustomGlowButton::Loaded()
{
    TCustomControl::Loaded();
    if (FInitialDown != Down())
        SetDown(FInitialDown);
    if (TGlowButtonAppearance* shared = ParentGlowButtonAppearance())
        FAppearance->Assign(shared);
}

TGlowButtonAppearance* TVodCustomGlowButton::ParentGlowButtonAppearance() const
{
    const auto* source = dynamic_cast<const IVodGlowButtonAppearanceSource*>(Parent());
    return source ? source->ChildGlowButtonAppearance() : nullptr;
}

TCustomForm* TVodCustomGlowButton::ParentFormOf() { return dynamic_cast<TCustomForm*>(GetParentForm(this)); }

// ---- Glow animation ---------------------------------------------------------------------------

void TVodCustomGlowButton::StartGlowTimer(int interval)
{
    if (FTimer)
        return;
    FTimer = new TTimer(this);
    FTimer->SetInterval(unsigned(interval));
    FTimer->SetOnTimer([this](TObject*) { GlowTimerTick(); });
}

void TVodCustomGlowButton::FreeGlowTimer()
{
    if (FTimer) {
        FTimer->SetEnabled(false);
        FTimer->OnTimer = nullptr;
        delete FTimer;
        FTimer = nullptr;
    }
}

void TVodCustomGlowButton::GlowTimerTick()
{
    int* step = FGlowState == gsHover ? &FStepHover : FGlowState == gsPush ? &FStepPush : nullptr;
    if (!step)
        return;
    *step += FTimeInc;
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
    if (IsDesigning() || FMouseEnter)
        return;
    FHot = true;
    FDown = FLeftDown;
    if (!FTimer && GlowSpeedValue > 0)
        StartGlowTimer(GlowSpeedValue);
    if (!FDown && FGlowState != gsPush) {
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
    if (FDown && FMouseDown) {
        FDown = false;
        FTimeInc = -20;
        FGlowState = gsHover;
        Repaint();
        FLeftDown = true;
    } else {
        FDown = false;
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
    return RoundEven(14 * CanvasTextScale(Canvas(), nullptr));
}

TPoint TVodCustomGlowButton::MenuPoint()
{
    TPoint p = FDropDownDirection == ddRight ? TPoint{Left() + Width(), Top()} : TPoint{Left(), Top() + Height()};
    if (Parent())
        p = Parent()->ClientToScreen(p);
    if (FDropDownMenu) {
        if (FDropDownMenu->Alignment() == paRight)
            p.X += Width();
        else if (FDropDownMenu->Alignment() == paCenter)
            p.X += Width() / 2;
    }
    return p;
}

void TVodCustomGlowButton::WMLButtonDown(TMessage& message)
{
    FGotButtonClick = true;
    TCustomControl::WMLButtonDown(message);
}

void TVodCustomGlowButton::MouseDown(TMouseButton button, TShiftState shift, int x, int y)
{
    FCheckBeforeAction = Down();
    TCustomControl::MouseDown(button, shift, x, y);
    if (button != mbLeft)
        return;
    if (FRepeatClick) {
        if (!FRepeatTimer) {
            FRepeatTimer = new TTimer(this);
            FRepeatTimer->SetOnTimer([this](TObject*) { RepeatTimerExpired(); });
        }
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
    const bool inArea = (FDropDownPosition == dpRight && x > Width() - d) ||
                        (FDropDownPosition == dpBottom && y > Height() - d);
    if ((!FDropDownButton && IsMenuDropDown()) || (FDropDownButton && inArea && FDropDownSplit) ||
        (FDropDownButton && !FDropDownSplit && FStyle != bsCheck && FGroupIndex <= 0)) {
        // A modal menu takes the release that follows: this press clicks nothing.
        SetControlState(ControlState() & ~unsigned(csClicked));
        FGotButtonClick = false;
        if (FRepeatTimer)
            FRepeatTimer->SetEnabled(false);
        FMouseInControl = false;
        QPointer<TVodCustomGlowButton> self(this);
        if (OnDropDown)
            OnDropDown(this);
        if (self && FDropDownMenu) {
            FDropDownMenu->SetPopupComponent(this);
            FDown = !FDropDownSplit;
            FDroppedDown = true;
            FMouseEnter = false;
            Repaint();
            const TPoint p = MenuPoint();
            FDropDownMenu->Popup(p.X, p.Y);
            if (!self)
                return;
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
    if (inButton != FInButton) {
        FInButton = inButton;
        Invalidate();
    }
    if (FDragging) {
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
    const bool over = rect().contains(mapFromGlobal(QCursor::pos()));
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
        if (!Action() || Down() == FCheckBeforeAction)
            SetDown(!Down());
        FStepPush = 0;
    }
    QPointer<TVodCustomGlowButton> self(this);
    bool inheritedRan = false;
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
                auto* plainAction = dynamic_cast<TAction*>(Action());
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
    if (FDown && MouseCapture()) {
        try {
            Click();
        } catch (...) {
            // The repeat stops; the failure is reported here so that it never unwinds
            // through the timer's event.
            if (FRepeatTimer)
                FRepeatTimer->SetEnabled(false);
            const std::exception_ptr error = std::current_exception();
            GuardedCall([error] { std::rethrow_exception(error); });
        }
    }
}

void TVodCustomGlowButton::Click()
{
    if (TCustomForm* form = ParentFormOf(); form && form != static_cast<TControl*>(this))
        form->SetModalResult(FModalResult);
    if (OnInternalClick)
        OnInternalClick(this);
    TCustomControl::Click();
}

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
        FState = absUp;
        Repaint();
    }
    Invalidate();
}

// ---- Keyboard, focus, check and group ---------------------------------------------------------

void TVodCustomGlowButton::KeyDown(WORD& key, TShiftState shift)
{
    TCustomControl::KeyDown(key, shift);
    FGotDownKey = true;
    if (key == VK_RETURN || key == VK_SPACE) {
        if (FGroupIndex == 0)
            FDown = true;
        Repaint();
    }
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

void TVodCustomGlowButton::CMDialogKey(TMessage& message)
{
    const int key = int(message.WParam);
    const TShiftState shift = KeyDataToShiftState(message.LParam);
    if (((key == VK_RETURN && FActive) || (key == VK_ESCAPE && FCancel)) && (shift & (ssShift | ssAlt | ssCtrl)) == 0 &&
        CanFocus()) {
        if (FGroupIndex == 0) {
            FState = absUp;
        } else if (key == VK_RETURN && FGroupIndex > 0) {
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
        message.Result = 1;
        return;
    }
    TCustomControl::CMDialogKey(message);
}

void TVodCustomGlowButton::CMWantSpecialKey(TMessage& message)
{
    const int key = int(message.WParam);
    if (FIsOnRibbon && OnInternalKeyDown
        && (key == VK_LEFT || key == VK_RIGHT || key == VK_UP || key == VK_ESCAPE)) {
        message.Result = 1;
        return;
    }
    TCustomControl::CMWantSpecialKey(message);
}

void TVodCustomGlowButton::CMDialogChar(TMessage& message)
{
    const bool alt = (message.LParam & KF_ALTDOWN_BIT) != 0;
    if (!alt && Parent() && Parent()->ClassName() == QLatin1String("TVodToolBar")) {
        TCustomControl::CMDialogChar(message);
        return;
    }
    if (CanFocus()) {
        const QChar ch = QChar(int(message.WParam)).toUpper();
        auto matches = [&](const QString& text) {
            const int i = text.indexOf(QLatin1Char('&'));
            return i >= 0 && i + 1 < text.size() && text.at(i + 1).toUpper() == ch;
        };
        if (!Caption().isEmpty() && matches(Caption())) {
            if (IsMenuDropDown() || (FDropDownMenu && !FDropDownSplit))
                DoDropDown();
            else
                Click();
            message.Result = 1;
            return;
        }
        if ((!FWideCaption.isEmpty() && matches(FWideCaption)) || (!Hint().isEmpty() && matches(Hint()))) {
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
    if (dynamic_cast<TVodCustomGlowButton*>(focused))
        FActive = focused == this;
    else
        FActive = FDefault;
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
        FAppearance->Assign(shared);
        return;
    }
    FAppearance->SetDefaults();
    Font()->SetColor(clWindowText);
    SetRounded(true);
}

void TVodCustomGlowButton::WMEraseBkgnd(TMessage& message) { message.Result = 1; }

void TVodCustomGlowButton::SetDown(bool value)
{
    if (IsLoading())
        FInitialDown = value;
    if (FStyle == bsButton && FGroupIndex == 0)
        value = false;
    if (FStyle == bsCheck) {
        FDownChecked = value;
        FState = value ? absDown : absUp;
        Repaint();
        return;
    }
    if (value == FDownChecked || (FDownChecked && !FAllowAllUp))
        return;
    FDownChecked = value;
    if (value) {
        if (FState == absUp)
            Invalidate();
        FState = absExclusive;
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
        GroupBroadcast();
    }
}

void TVodCustomGlowButton::GroupBroadcast()
{
    if (FGroupIndex == 0 || !Parent())
        return;
    TWinControl* parent = Parent();
    for (int i = 0; i < parent->ControlCount(); ++i)
        parent->Controls(i)->Perform(CM_BUTTONPRESSED, quintptr(FGroupIndex), qintptr(this));
}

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

void TVodCustomGlowButton::SetButtonSizeState(TButtonSizeState value)
{
    if (value == FButtonSizeState)
        return;
    if (FButtonSizeState == bsLarge) {
        FOldLayout = FLayout;
        FOldDropDownPosition = FDropDownPosition;
    }
    FButtonSizeState = value;
    if (FAutoSize) {
        FLayout = value == bsLarge ? FOldLayout : blGlyphLeft;
        FDropDownPosition = value == bsLarge ? FOldDropDownPosition : dpRight;
    }
    FFirstPaint = true;
    // An auto-size button has its new size when the call returns, shown or not.
    if (FAutoSize)
        DoAutoSize();
    else
        Repaint();
}

void TVodCustomGlowButton::SetMaxButtonSizeState(TButtonSizeState value)
{
    if (value != FMaxButtonSizeState) {
        FMaxButtonSizeState = value;
        SetButtonSizeState(value);
    }
}

void TVodCustomGlowButton::SetMinButtonSizeState(TButtonSizeState value)
{
    FMinButtonSizeState = value;
    if (FButtonSizeState < value)
        SetButtonSizeState(value);
}

// ---- Key tips ---------------------------------------------------------------------------------

void TVodCustomGlowButton::ShowShortCutHint()
{
    if (!FShortCutHint) {
        FShortCutHint = new TShortCutHintWindow(this);
        FShortCutHint->SetParent(nullptr);
        FShortCutHint->SetVisible(false);
    }
    // Applied after the window exists, so the first tip shows the button's colours.
    RefreshHintColors();
    FShortCutHint->SetCaption(FShortCutHintText);
    const TPoint p = ClientToScreen({0, 0});
    TShortCutHintPos pos = FShortCutHintPos;
    if (OnGetShortCutHintPos)
        OnGetShortCutHintPos(this, FButtonSizeState, pos);
    if (pos == shpAuto)
        pos = shpTop;
    const int W = Width(), H = Height(), w = FShortCutHint->Width(), h = FShortCutHint->Height();
    int x = p.X, y = p.Y;
    switch (pos) {
    case shpLeft: x += 6; y += (H - h) / 2; break;
    case shpTop: case shpAuto: x += (W - w) / 2; y -= h / 2; break;
    case shpRight: x += W - w / 2; y += (H - h) / 2; break;
    case shpBottom: x += (W - w) / 2; y += H - h / 2; break;
    case shpCenter: x += (W - w) / 2; y += (H - h) / 2; break;
    case shpTopLeft: x += 6; y -= h / 2; break;
    case shpTopRight: x += W - w + 1; y -= h / 2; break;
    case shpAboveTop: x += (W - w) / 2; y -= h; break;
    case shpAboveTopLeft: x += 6; y -= h; break;
    case shpAboveTopRight: x += W - w + 1; y -= h; break;
    case shpBottomLeft: x += 6; y += H - h / 2; break;
    case shpBottomRight: x += W - w + 1; y += H - h / 2; break;
    case shpBelowBottom: case shpBelowBottomCenter: x += (W - w) / 2; y += H; break;
    case shpBelowBottomLeft: x += 6; y += H; break;
    case shpBelowBottomRight: x += W - w + 1; y += H; break;
    }
    FShortCutHint->SetBounds(x, y, w, h);
    FShortCutHint->SetVisible(true);
}

void TVodCustomGlowButton::HideShortCutHint()
{
    if (FShortCutHint)
        FShortCutHint->SetVisible(false);
}

// ---- Styles -----------------------------------------------------------------------------------

void TVodCustomGlowButton::SetColorTones(const TColorTones& ATones)
{
    TGlowButtonAppearance* a = FAppearance.get();
    a->SetColor(ATones.Background.BrushColor); a->SetColorTo(clNone);
    a->SetBorderColor(ATones.Background.BorderColor);
    a->SetColorMirror(ATones.Background.BrushColor); a->SetColorMirrorTo(ATones.Background.BrushColor);
    a->SetColorHot(ATones.Hover.BrushColor); a->SetColorHotTo(ATones.Hover.BrushColor);
    a->SetColorMirrorHot(ATones.Hover.BrushColor); a->SetColorMirrorHotTo(ATones.Hover.BrushColor);
    a->SetBorderColorHot(ATones.Hover.BorderColor); a->SetTextColorHot(ATones.Hover.TextColor);
    a->SetTextColorDown(ATones.Selected.TextColor);
    a->SetColorDown(ATones.Selected.BrushColor); a->SetColorDownTo(ATones.Selected.BrushColor);
    a->SetColorMirrorDown(ATones.Selected.BrushColor); a->SetColorMirrorDownTo(ATones.Selected.BrushColor);
    a->SetBorderColorDown(ATones.Selected.BorderColor);
    a->SetColorDisabled(ATones.Background.BrushColor); a->SetColorDisabledTo(ATones.Background.BrushColor);
    a->SetColorMirrorDisabled(ATones.Background.BrushColor);
    a->SetColorMirrorDisabledTo(ATones.Background.BrushColor);
    a->SetBorderColorDisabled(ATones.Disabled.TextColor);
    a->SetColorChecked(ATones.Selected.BrushColor); a->SetColorCheckedTo(ATones.Selected.BrushColor);
    a->SetColorMirrorChecked(ATones.Selected.BrushColor); a->SetColorMirrorCheckedTo(ATones.Selected.BrushColor);
    a->SetBorderColorChecked(ATones.Selected.BorderColor);
    GlowSpeedValue = 0;
    SetRounded(false);
    Font()->SetColor(ATones.Background.TextColor);
    a->SetTextColorDisabled(ATones.Disabled.TextColor == ATones.Disabled.BrushColor ? TColor(0x808080)
                                                                                      : ATones.Disabled.TextColor);
    Font()->SetName(DefaultUIFontName());
}

// ---- Painting ---------------------------------------------------------------------------------

namespace {

struct TColorSet {
    TColor From, To, MirrorFrom, MirrorTo, Border;
    TGDIPGradient Gradient, GradientMirror;
};

TColorSet Blend(const TColorSet& a, const TColorSet& b, int p, bool border)
{
    TColorSet r = a;
    r.From = BlendColor(a.From, b.From, p); r.To = BlendColor(a.To, b.To, p);
    r.MirrorFrom = BlendColor(a.MirrorFrom, b.MirrorFrom, p); r.MirrorTo = BlendColor(a.MirrorTo, b.MirrorTo, p);
    r.Border = border ? BlendColor(a.Border, b.Border, p) : b.Border;
    return r;
}

void AddRoundRect(TGPGraphicsPath& path, float x, float y, float w, float h, float r)
{
    if (r <= 0) {
        path.AddRectangle(MakeGPRectF(x, y, w, h));
        return;
    }
    const float d = 2 * r;
    path.AddArc(x, y, d, d, 180, 90);
    path.AddArc(x + w - d, y, d, d, 270, 90);
    path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
    path.AddArc(x, y + h - d, d, d, 90, 90);
    path.CloseFigure();
}

} // namespace

void FillRadialGlow(TGPGraphics& g, const TGPRectF& ellipse, const TGPPointF& centre, ARGB centreColor,
                    ARGB surroundColor, const TGPRectF& fill)
{
    // libgdiplus fades a path gradient over a circle of radius min(w, h) / 2 whatever the
    // path, so the glow is built as a circle in a scaled space and stretched to the ellipse
    // by the world transform: the fade then follows the ellipse's full width.
    const float side = std::min(ellipse.Width, ellipse.Height);
    if (side <= 0)
        return;
    const float sx = ellipse.Width / side, sy = ellipse.Height / side;
    g.ScaleTransform(sx, sy);
    TGPGraphicsPath path;
    path.AddEllipse(ellipse.X / sx, ellipse.Y / sy, side, side);
    TGPPathGradientBrush brush(&path);
    brush.SetCenterPoint(TGPPointF{centre.X / sx, centre.Y / sy});
    brush.SetCenterColor(centreColor);
    int count = 1;
    brush.SetSurroundColors(&surroundColor, count);
    g.FillRectangle(&brush, fill.X / sx, fill.Y / sy, fill.Width / sx, fill.Height / sy);
    g.ResetTransform();
}

void FillGlassHalf(TGPGraphics& g, const TRect& r, TColor c1, TColor c2, TGDIPGradient kind, bool upper)
{
    if (c2 == clNone)
        c2 = c1;
    else if (c1 == clNone)
        c1 = c2;
    const float x = float(r.Left), y = float(r.Top), w = float(r.Right - r.Left), h = float(r.Bottom - r.Top);
    if (w <= 0 || h <= 0)
        return;
    TGPSolidBrush solid(GdipColorFromTColor(upper ? c1 : c2));
    g.FillRectangle(&solid, x, y, w, h);
    if (kind != ggRadial) {
        const LinearGradientMode mode = kind == ggVertical ? LinearGradientModeVertical
                                        : kind == ggDiagonalForward ? LinearGradientModeForwardDiagonal
                                                                    : LinearGradientModeBackwardDiagonal;
        TGPLinearGradientBrush brush(MakeGPRectF(x, y, w, h), GdipColorFromTColor(c1), GdipColorFromTColor(c2), mode);
        g.FillRectangle(&brush, x, y, w, h);
        return;
    }
    const float ey = upper ? y - float(int(h) / 2) + 2 : y;
    FillRadialGlow(g, MakeGPRectF(x, ey, w, h), TGPPointF{x + w / 2, upper ? y : y + h},
                   GdipColorFromTColor(upper ? c2 : c1), GdipColorFromTColor(upper ? c1 : c2), MakeGPRectF(x, y, w, h));
}

TGDIPPicture* TVodCustomGlowButton::ChosenPicture(bool withDownPicture)
{
    if (!Enabled() && !FIDisabledPicture->Empty())
        return FIDisabledPicture.get();
    if (FHot && !FIHotPicture->Empty())
        return FIHotPicture.get();
    if (withDownPicture && (FState == absDown || (FState == absExclusive && FDownChecked && FGroupIndex != 0)))
        return FIDownPicture->Empty() ? FIPicture.get() : FIDownPicture.get();
    return FIPicture.get();
}

TCustomImageList* TVodCustomGlowButton::ChosenImages(bool& imageEnabled)
{
    if (Enabled() || !FDisabledImages) {
        imageEnabled = Enabled();
        if (TCustomImageList* list = FHot && FHotImages ? FHotImages : FImages)
            return list;
        imageEnabled = true;
        return FInternalImages.get();
    }
    imageEnabled = true;
    return FDisabledImages;
}

TSize TVodCustomGlowButton::RequestedGlyph(bool small, TCustomImageList* images, TGDIPPicture*& picture)
{
    if (!small)
        return TSize{0, 0};
    if (images && FImageIndex >= 0)
        picture = nullptr;
    return TSize{16, 16};
}

void TVodCustomGlowButton::SetWideCaption(const QString& value)
{
    if (value == FWideCaption)
        return;
    FWideCaption = value;
    DoAutoSize();
}

void TVodCustomGlowButton::DoAutoSize()
{
    if (!FAutoSize) {
        Invalidate();
        return;
    }
    FDoAutoSize = true;
    Repaint();
    if (Parent() && !IsDesigning() && !IsLoading() && FDoAutoSize)
        AutoSizePass(Canvas());
    FDoAutoSize = false;
    Invalidate();
}

void TVodCustomGlowButton::AutoSizePass(TCanvas*)
{
    const TSize size = MeasureSizeState(FButtonSizeState);
    int w = size.cx;
    int h = size.cy;
    if (OnSetButtonSize)
        OnSetButtonSize(this, w, h);
    FFirstPaint = false;
    FDoAutoSize = false;
    if (w != Width() || h != Height())
        SetBounds(Left(), Top(), w, h);
}

TSize TVodCustomGlowButton::MeasureSizeState(TButtonSizeState SizeState)
{
    const bool small = SizeState < bsLarge;
    const bool showText = FShowCaption && SizeState != bsGlyph;
    // The current state keeps the layout the button has; another takes the layout setting
    // that state would give it.
    TButtonLayout layout = FLayout;
    TDropDownPosition dropDownPosition = FDropDownPosition;
    if (SizeState != FButtonSizeState) {
        const bool large = SizeState == bsLarge;
        layout = large ? FOldLayout : blGlyphLeft;
        dropDownPosition = large ? FOldDropDownPosition : dpRight;
    }
    TGDIPPicture* picture = ChosenPicture(true);
    bool imageEnabled = true;
    TCustomImageList* images = ChosenImages(imageEnabled);
    ApplyActionImages(images, imageEnabled, false);
    AdjustPicture(picture);
    const TSize requested = RequestedGlyph(small, images, picture);
    const TSize m = PaintFace(Canvas(), true, requested, picture, showText, layout, dropDownPosition, images,
                              imageEnabled);
    const bool hasCaption = FShowCaption && !(Caption().isEmpty() && FWideCaption.isEmpty());
    int w = hasCaption ? FSpacing * 3 + m.cx + FMarginHorz * 2 + 2 : m.cx + FMarginHorz * 2 - 1;
    const bool topOrBottom = layout == blGlyphTop || layout == blGlyphBottom || layout == blGlyphTopAdjusted ||
                             layout == blGlyphBottomAdjusted;
    int h = topOrBottom ? FMarginVert * 2 + m.cy : FSpacing * 2 + m.cy + FMarginVert * 2;
    if (FDropDownButton) {
        if (dropDownPosition == dpBottom)
            h += DropDownAreaSize();
        else
            w += DropDownAreaSize();
    }
    return {w, h};
}

void TVodCustomGlowButton::CalcButtonSize(TButtonSizeState SizeState, TSize& Size)
{
    const bool small = FAutoSize && SizeState < bsLarge;
    TGDIPPicture* picture = ChosenPicture(false);
    bool imageEnabled = true;
    TCustomImageList* images = ChosenImages(imageEnabled);
    ApplyActionImages(images, imageEnabled, true);
    const TSize requested = RequestedGlyph(small, images, picture);
    const bool showText = FShowCaption && !(FAutoSize && SizeState == bsGlyph);
    TButtonLayout layout = FLayout;
    TDropDownPosition position = FDropDownPosition;
    if (FAutoSize) {
        const bool large = SizeState == bsLarge;
        layout = large ? (FButtonSizeState == bsLarge ? FLayout : FOldLayout) : blGlyphLeft;
        position = large ? (FButtonSizeState == bsLarge ? FDropDownPosition : FOldDropDownPosition) : dpRight;
    }
    Size = PaintFace(Canvas(), true, requested, picture, showText, layout, position, images, imageEnabled);
    Size.cx += FSpacing * 3 + FMarginHorz * 2 + 2;
    Size.cy += FSpacing * 2 + FMarginVert * 2;
    if (FDropDownButton) {
        if (position == dpBottom)
            Size.cy += DropDownAreaSize();
        else
            Size.cx += DropDownAreaSize();
    }
}

void TVodCustomGlowButton::Paint()
{
    if (FPainting)
        return;
    FPainting = true;
    struct Reset {
        bool& flag;
        ~Reset() { flag = false; }
    } reset{FPainting};
    TCanvas* canvas = Canvas();
    if (FTransparent && (FAppearance->TranspHover() || !FMouseEnter || FStaticButton))
        PaintParentBackground(canvas->Handle());
    if (Enabled()) {
        if (FState == absDisabled)
            FState = (FDownChecked && FGroupIndex != 0) ? absExclusive : absUp;
    } else {
        FState = absDisabled;
        FDragging = false;
    }
    if (FStyle == bsCheck && FDownChecked)
        FState = absDown;
    if (FKeepDown) {
        FState = absDown;
        FDown = true;
    }
    const TVodButtonState paintedState = FState;
    const bool paintedEntered = FMouseEnter;
    TGDIPPicture* picture = ChosenPicture(true);
    bool imageEnabled = true;
    TCustomImageList* images = ChosenImages(imageEnabled);
    ApplyActionImages(images, imageEnabled, false);
    AdjustPicture(picture);
    const bool small = FAutoSize && FButtonSizeState < bsLarge;
    const TSize requested = RequestedGlyph(small, images, picture);
    const bool showText = FShowCaption && !(FAutoSize && FButtonSizeState == bsGlyph);
    // Every failure inside the face (a picture that cannot be decoded into memory, a
    // handler) is reported here: a paint never unwinds into the event loop.
    GuardedCall([&] {
        if (FAutoSize && (FDoAutoSize || FFirstPaint))
            AutoSizePass(canvas);
        PaintFace(canvas, false, requested, picture, showText, FLayout, FDropDownPosition, images, imageEnabled);
    });
    GuardedCall([&] {
        AfterPaintButton();
        TRect r = ClientRect();
        PaintButtonOverlay(canvas, r);
        if (OnDrawButton)
            OnDrawButton(this, canvas, r, paintedState == absDown ? gsDown : paintedEntered ? gsHot : gsNormal);
    });
    if (Parent() && FRounded && (!FTransparent || FMouseEnter || FState == absDown || FHot))
        RepairCorners(canvas);
}

void TVodCustomGlowButton::RepairCorners(TCanvas* canvas)
{
    const bool left = FButtonPosition == bpStandalone || FButtonPosition == bpLeft;
    const bool right = FButtonPosition == bpStandalone || FButtonPosition == bpRight;
    if (!left && !right)
        return;
    // One parent paint clipped to all the corner pixels at once (the parent paints its face
    // for each call): the button's area less its inner columns, its inner rows and the side
    // that keeps square corners.
    const int w = Width(), h = Height();
    HDC dc = canvas->Handle();
    const int saved = SaveDC(dc);
    IntersectClipRect(dc, 0, 0, w, h);
    ExcludeClipRect(dc, 1, 0, w - 1, h);
    ExcludeClipRect(dc, 0, 1, w, h - 1);
    if (!right)
        ExcludeClipRect(dc, std::max(w - 1, 1), 0, w, h);
    if (!left)
        ExcludeClipRect(dc, 0, 0, std::min(1, w - 1), h);
    PaintParentBackground(dc);
    RestoreDC(dc, saved);
}

namespace {

bool IsSideLayout(TButtonLayout layout)
{
    return layout == blGlyphLeft || layout == blGlyphRight || layout == blGlyphLeftAdjusted ||
           layout == blGlyphRightAdjusted;
}

bool IsTopOrBottomLayout(TButtonLayout layout) { return !IsSideLayout(layout); }

// Draws list entry index at (x, y) through GDI+ as the entry's icon would draw: alpha kept and
// in full colour (the lists here are all 32-bit, so no greyed or colour-keyed rendering).
void DrawListGlyphThroughGdiPlus(TGPGraphics& g, TCustomImageList* images, int index, int x, int y)
{
    TBitmap entry;
    images->GetBitmap(index, &entry);
    const QImage* pixels = entry.Image();
    if (!pixels || pixels->isNull())
        return;
    const int w = pixels->width(), h = pixels->height();
    TGPBitmap icon(w, h, PixelFormat32bppARGB);
    for (int row = 0; row < h; ++row) {
        const auto* line = reinterpret_cast<const QRgb*>(pixels->constScanLine(row));
        for (int column = 0; column < w; ++column) {
            const QRgb c = qUnpremultiply(line[column]);
            icon.SetPixel(column, row, PackARGB(qAlpha(c), qRed(c), qGreen(c), qBlue(c)));
        }
    }
    g.DrawImage(&icon, MakeGPRectF(float(x), float(y), float(w), float(h)), 0, 0, float(w), float(h), UnitPixel);
}

} // namespace

void DrawRowBorder(TGPGraphics& g, TButtonPosition position, float x, float y, float w, float h, float r,
                   TColor border, bool strong)
{
    TGPPen pen(GdipColorFromTColor(border), 1);
    const float d = 2 * r;
    TGPPen separator(GdipColorFromTColor(DarkenColor(border, -5)), 1);
    auto leftEdge = [&] {
        if (strong) {
            g.DrawLine(&separator, x, y, x, y + h);
        } else {
            TGPPen light(GdipColorFromTColor(0xE6E6E6), 1);
            g.DrawLine(&light, x, y + 2, x, y + h - 2);
        }
    };
    if (position == bpLeft) {
        TGPGraphicsPath path;
        path.AddLine(x + w, y + h, x + r, y + h);
        if (r > 0)
            path.AddArc(x, y + h - d, d, d, 90, 90);
        path.AddLine(x, y + h - r, x, y + r);
        if (r > 0)
            path.AddArc(x, y, d, d, 180, 90);
        path.AddLine(x + r, y, x + w, y);
        g.DrawPath(&pen, &path);
        g.DrawLine(&separator, x + w, y, x + w, y + h);
    } else if (position == bpMiddle) {
        g.DrawLine(&pen, x - 1, y + h, x + w, y + h);
        g.DrawLine(&pen, x - 1, y, x + w, y);
        g.DrawLine(&separator, x + w, y, x + w, y + h);
        leftEdge();
    } else {
        TGPGraphicsPath path;
        path.AddLine(x, y, x + w - r, y);
        if (r > 0)
            path.AddArc(x + w - d, y, d, d, 270, 90);
        path.AddLine(x + w, y + r, x + w, y + h - r);
        if (r > 0)
            path.AddArc(x + w - d, y + h - d, d, d, 0, 90);
        path.AddLine(x + w - r, y + h, x, y + h);
        g.DrawPath(&pen, &path);
        leftEdge();
    }
}

TSize TVodCustomGlowButton::PaintFace(TCanvas* canvas, bool measure, TSize requested, TGDIPPicture* picture,
                                      bool showText, TButtonLayout layout, TDropDownPosition dropDownPosition,
                                      TCustomImageList* images, bool imageEnabled)
{
    const TGlowButtonAppearance& a = *FAppearance;
    const TColorSet normal{a.Color(), a.ColorTo(), a.ColorMirror(), a.ColorMirrorTo(), a.BorderColor(), a.Gradient(),
                           a.GradientMirror()};
    const TColorSet hot{a.ColorHot(), a.ColorHotTo(), a.ColorMirrorHot(), a.ColorMirrorHotTo(), a.BorderColorHot(),
                        a.GradientHot(), a.GradientMirrorHot()};
    const TColorSet down{a.ColorDown(), a.ColorDownTo(), a.ColorMirrorDown(), a.ColorMirrorDownTo(),
                         a.BorderColorDown(), a.GradientDown(), a.GradientMirrorDown()};
    TColorSet checked{a.ColorChecked(), a.ColorCheckedTo(), a.ColorMirrorChecked(), a.ColorMirrorCheckedTo(),
                      a.BorderColorChecked(), a.GradientChecked(), a.GradientMirrorChecked()};
    const TColorSet disabled{a.ColorDisabled(), a.ColorDisabledTo(), a.ColorMirrorDisabled(),
                             a.ColorMirrorDisabledTo(), a.BorderColorDisabled(), a.GradientDisabled(),
                             a.GradientMirrorDisabled()};
    const bool showDisabled = (FState == absDisabled || !Enabled()) && FShowDisabled;
    bool hotFlag = false;
    TColorSet set = normal;
    if (showDisabled) {
        set = disabled;
    } else if (FState == absDown && FStyle == bsButton) {
        set = down;
        hotFlag = true;
    } else if (FState == absExclusive || (FState == absDown && FStyle == bsCheck)) {
        if (FMouseInControl && a.BorderColorCheckedHot() != clNone && !FMouseDown)
            checked.Border = a.BorderColorCheckedHot();
        set = checked;
        if (FTimer && (FMouseInControl || (FStyle != bsCheck && (FGroupIndex <= 0 || FState == absDown))))
            set = Blend(checked, down, FStepPush, false);
    } else if (FHot) {
        set = hot;
        hotFlag = true;
    }
    if (set.MirrorFrom == clNone)
        set.MirrorFrom = set.From;
    if (FTimer) {
        const bool checkDown = FStyle == bsCheck && FState == absDown;
        if (!FDown && !FTransparent && FState != absExclusive && !checkDown)
            set = Blend(hot, normal, FStepHover, true);
        else if (checkDown && FDown)
            set = FMouseEnter ? Blend(checked, down, FStepPush, false) : Blend(down, checked, FStepPush, false);
        else if (FDown && FState != absExclusive && !FKeepDown)
            set = Blend(down, hot, FStepPush, true);
    }
    if (FButtonPosition != bpStandalone && FDown && FMouseDown &&
        (FCompStyle == tsOffice2003Blue || FCompStyle == tsOffice2003Silver || FCompStyle == tsOffice2003Olive ||
         FCompStyle == tsOffice2003Classic))
        set.Border = a.BorderColor();
    if (showDisabled)
        set = disabled;
    if (FHasFocus && (FFocusType == ftHot || FFocusType == ftHotBorder) && !FDown) {
        set = hot;
        hotFlag = true;
    }
    const bool focusBorder = FHasFocus && (FFocusType == ftBorder || FFocusType == ftHotBorder);

    TGPGraphics g(canvas->Handle());
    g.SetSmoothingMode(SmoothingModeAntiAlias);
    TRect r = ClientRect();
    const int L0 = r.Left, T0 = r.Top, R = r.Right, B = r.Bottom, W = R - L0, H = B - T0;
    const float s = ControlDPIScale(Parent() ? static_cast<TControl*>(ParentFormOf()) : nullptr, canvas);
    const int dd = RoundEven(FDropDownWidth * s);
    const TRect dropArea = dropDownPosition == dpRight ? TRect{R - dd, T0, R, B} : TRect{L0, B - dd, R, B};
    TRect main = r;
    if (FDropDownButton) {
        if (dropDownPosition == dpRight)
            main.Right = dropArea.Left;
        else if (FDropDownSplit)
            main.Bottom = dropArea.Top;
    }
    int Wm = main.Right - main.Left, Hm = main.Bottom - main.Top;
    const int half = H / 2;
    if (set.MirrorTo == clNone && set.MirrorFrom == clNone)
        set.MirrorTo = set.From;
    if (set.MirrorFrom == clNone)
        set.MirrorFrom = set.From;
    const bool transparentLook = FStaticButton || (FTransparent && !FMouseEnter &&
                                                   !(FHasFocus && (FFocusType == ftHot || FFocusType == ftHotBorder)) &&
                                                   FState != absDown);
    const bool background = !measure && (!transparentLook || FDroppedDown || FDownChecked);
    const bool transpHoverBoth = a.TranspHover() && FTransparent;
    const int L = L0, T = T0;
    if (background) {
        if (FDropDownButton && hotFlag && FDropDownSplit) {
            const int hoverPart = FInButton ? 1 : (FMouseEnter || FMouseDown) ? 2 : 0;
            const TColorSet dark{DarkenColor(set.From, -10), DarkenColor(set.To, -10), DarkenColor(set.MirrorFrom, -10),
                                 DarkenColor(set.MirrorTo, -10), set.Border, set.Gradient, set.GradientMirror};
            TRect ddLower, ddUpper, mLower, mUpper;
            if (dropDownPosition == dpRight) {
                ddLower = {R - dd, T + half - 1, R, B}; ddUpper = {R - dd, T, R, B - half};
                mLower = {L, T + half - 1, R - dd, B}; mUpper = {L, T, R - dd, B - half};
            } else {
                const int h2 = (H - dd) / 2;
                ddLower = {L, B - 6, R, B}; ddUpper = {L, B - dd, R, B};
                mLower = {L, T + h2 - 1, R, B - dd}; mUpper = {L, T, R, B - dd - h2};
            }
            const TColorSet& mainSet = hoverPart == 2 ? set : dark;
            if (hoverPart == 2 || !transpHoverBoth) {
                FillGlassHalf(g, mLower, mainSet.MirrorTo, mainSet.MirrorFrom, set.GradientMirror, false);
                FillGlassHalf(g, mUpper, mainSet.From, mainSet.To, set.Gradient, true);
            }
            if (hoverPart == 2) {
                if (!transpHoverBoth) {
                    FillGlassHalf(g, ddUpper, dark.From, dark.To, set.Gradient, true);
                    if (dropDownPosition == dpRight)
                        FillGlassHalf(g, ddLower, dark.MirrorTo, dark.MirrorFrom, set.GradientMirror, false);
                }
            } else {
                FillGlassHalf(g, ddUpper, set.From, set.To, ggRadial, true);
                if (dropDownPosition == dpRight)
                    FillGlassHalf(g, ddLower, set.MirrorTo, set.MirrorFrom, set.GradientMirror, false);
            }
        } else {
            FillGlassHalf(g, {L, T + half - 1, R, B}, set.MirrorTo, set.MirrorFrom, set.GradientMirror, false);
            FillGlassHalf(g, {L, T, R, B - half}, set.From, set.To, set.Gradient, true);
        }
    }
    const float rad = FRounded ? 3.0f : 0.0f;
    if (background && IsBorderVisible() && (!a.NoBorderDefault() || FMouseEnter || FDroppedDown)) {
        if (FButtonPosition == bpStandalone) {
            TGPPen pen(GdipColorFromTColor(set.Border), 1);
            TGPGraphicsPath path;
            AddRoundRect(path, float(L), float(T), float(W - 1), float(H - 1), rad);
            g.DrawPath(&pen, &path);
        } else {
            DrawRowBorder(g, FButtonPosition, float(L), float(T), float(W - 1), float(H - 1), rad, set.Border,
                          FMouseEnter || FDownChecked);
        }
    }
    if (focusBorder && !measure) {
        TGPPen pen(GdipColorFromTColor(a.BorderColorFocused()), 1);
        TGPGraphicsPath path;
        AddRoundRect(path, float(L + 1), float(T + 1), float(W - 3), float(H - 3), rad);
        g.DrawPath(&pen, &path);
        TGPPen dots(GdipColorFromTColor(0x808080), 1);
        dots.SetDashStyle(DashStyleDot);
        TGPGraphicsPath inner;
        AddRoundRect(inner, float(L + 2), float(T + 2), float(W - 5), float(H - 5), rad);
        g.DrawPath(&dots, &inner);
    }

    // Text colour and font of the state.
    TColor textColor = a.TextColor() != clNone ? a.TextColor() : Font()->Color();
    if (textColor == clNone)
        textColor = clWindowText;
    if (FHot)
        textColor = a.TextColorHot();
    if (FState == absDown)
        textColor = a.TextColorDown();
    if ((FStyle == bsCheck && FState == absDown) || (FState == absExclusive && FGroupIndex != 0))
        textColor = a.TextColorChecked();
    if (!Enabled())
        textColor = a.TextColorDisabled();
    TFont font;
    font.Assign(Font());
    font.SetColor(textColor);
    if (a.SystemFont())
        font.SetName(DefaultUIFontName());

    // Adjusted layouts move the glyph and text origin by the margins.
    int Lx = main.Left, Ty = main.Top;
    if (!measure && layout == blGlyphLeftAdjusted)
        Lx += FMarginHorz;
    if (!measure && layout == blGlyphTopAdjusted)
        Ty += FMarginVert;

    // Glyph size.
    const bool hasPicture = picture && !picture->Empty() && picture->GetImageSizes();
    const bool hasListGlyph = !hasPicture && images && FImageIndex >= 0;
    int GW = 0, GH = 0;
    if (hasPicture) {
        GW = picture->Width();
        GH = picture->Height();
        if (requested.cx > 0 && requested.cy > 0) {
            GW = requested.cx;
            GH = requested.cy;
        }
    } else if (hasListGlyph) {
        GW = images->Width();
        GH = images->Height();
    }
    QString caption = showText ? Caption() : QString();
    QString wideCaption = showText ? FWideCaption : QString();
    const bool withText = !caption.isEmpty() || !wideCaption.isEmpty();
    if (withText) {
        if (IsSideLayout(layout) && GW > 0)
            GW += FSpacing;
        if ((layout == blGlyphTop || layout == blGlyphTopAdjusted) && GH > 0)
            GH += FSpacing;
    }
    TSize measured{GW, GH};

    // Text: measured, then placed beside, above or below the glyph.
    QString text = caption.isEmpty() ? wideCaption : caption;
    const QString lineBreak = requested.cx == 0 || requested.cy == 0 ? QStringLiteral("\n\r") : QStringLiteral(" ");
    text.replace(QStringLiteral("\\n"), lineBreak, Qt::CaseInsensitive);
    if (measure && text.isEmpty())
        text = QStringLiteral("!");
    TGPRectF box = MakeGPRectF(float(Lx), float(Ty), float(Wm), float(Hm));
    double TW = 0, TH = 0, NW = 0, NH = 0, textX = box.X;
    // Without anti-aliasing the caption goes through the platform's DrawText.
    const bool gdiText = FAntiAlias == aaNone;
    const UINT prefixFlag = FAlwaysShowAccel ? 0 : DT_HIDEPREFIX;
    int textRight = 0;
    TFont gdiNotesFont;
    gdiNotesFont.Assign(FNotesFont.get());
    gdiNotesFont.SetHeight(RoundEven(FNotesFont->Height() * s));
    const QString notes = FNotes->Count() > 0 ? FNotes->Text().trimmed() : QString();
    std::unique_ptr<TGPFont> gpFont, notesFont;
    TGPStringFormat format(FWordWrap ? 0 : StringFormatFlagsNoWrap);
    if (!text.isEmpty() && gdiText) {
        if (measure) {
            box.Width = 4096;
            box.Height = 4096;
        }
        canvas->Font()->Assign(&font);
        TRect calc{int(box.X), int(box.Y), int(box.X + box.Width), int(box.Y)};
        DrawText(canvas->RequiredState(TCanvas::csHandleValid | TCanvas::csFontValid), text, -1, &calc,
                 DT_CALCRECT | prefixFlag | (FWordWrap ? DT_WORDBREAK : DT_SINGLELINE));
        TW = calc.Width();
        TH = calc.Height();
        textRight = calc.Right;
        if (!notes.isEmpty()) {
            canvas->Font()->Assign(&gdiNotesFont);
            TRect notesCalc{0, 0, int(box.Width) - GW - FMarginHorz, 0};
            DrawText(canvas->RequiredState(TCanvas::csHandleValid | TCanvas::csFontValid), notes, -1, &notesCalc,
                     DT_CALCRECT | (FWordWrap ? DT_WORDBREAK : 0));
            NW = notesCalc.Width();
            NH = notesCalc.Height();
        }
        if (IsTopOrBottomLayout(layout)) {
            measured.cx = std::max(RoundEven(TW) + FSpacing, GW + FSpacing);
            measured.cy = RoundEven(TH) + GH + FSpacing;
        } else {
            const bool right = layout == blGlyphRight || layout == blGlyphRightAdjusted;
            const int textWidth = layout == blGlyphLeft || right ? RoundEven(TW) : std::max(RoundEven(TW), RoundEven(NW));
            measured.cx = textWidth + GW + FSpacing;
            measured.cy = std::max(RoundEven(TH) + FSpacing + (right ? 0 : RoundEven(NH)), GH + FSpacing);
        }
    } else if (!text.isEmpty()) {
        if (measure) {
            box.Width = 4096;
            box.Height = 4096;
        }
        format.SetAlignment(layout == blGlyphLeftAdjusted    ? StringAlignmentNear
                            : layout == blGlyphRightAdjusted ? StringAlignmentFar
                                                             : StringAlignmentCenter);
        format.SetLineAlignment(layout == blGlyphTopAdjusted      ? StringAlignmentNear
                                : layout == blGlyphBottomAdjusted ? StringAlignmentFar
                                                                  : StringAlignmentCenter);
        format.SetHotkeyPrefix(FAlwaysShowAccel ? HotkeyPrefixShow : HotkeyPrefixHide);
        format.SetTrimming(FTrimming);
        g.SetTextRenderingHint(FAntiAlias == aaAntiAlias ? TextRenderingHintAntiAlias
                                                         : TextRenderingHintClearTypeGridFit);
        gpFont.reset(TGPGraphics::MakeFont(font));
        TGPRectF measureBox = box;
        if (IsSideLayout(layout))
            measureBox.Width -= float(FSpacing);
        TGPRectF bounds{};
        g.MeasureString(text, -1, gpFont.get(), measureBox, &format, bounds);
        TW = bounds.Width;
        TH = bounds.Height;
        textX = bounds.X;
        // Beside the text the glyph narrows its box; above or below it takes no width from
        // it (a wrapping caption would otherwise break inside a word and sit off centre).
        if (GW > 0 && IsSideLayout(layout))
            box.Width -= float(GW + FSpacing);
        if (!notes.isEmpty()) {
            notesFont.reset(TGPGraphics::MakeFont(*FNotesFont, RoundEven(FNotesFont->Size() * s)));
            TGPRectF notesBounds{};
            g.MeasureString(notes, -1, notesFont.get(), box, &format, notesBounds);
            NW = notesBounds.Width;
            NH = notesBounds.Height;
        }
        if (IsTopOrBottomLayout(layout)) {
            measured.cx = std::max(RoundEven(TW) + FSpacing, GW + FSpacing);
            measured.cy = RoundEven(TH) + GH;
        } else {
            measured.cx = std::max(RoundEven(TW), RoundEven(NW)) + GW + FSpacing;
            measured.cy = std::max(RoundEven(TH) + FSpacing + RoundEven(NH), GH + FSpacing);
        }
    }
    if (measure)
        return measured;

    // Positions.
    if (!FWordWrap)
        box = MakeGPRectF(float(Lx), float(Ty), float(Wm), float(Hm));
    int Gx = Lx, Gy = Ty;
    const int centredGy = Ty + std::max(0, (Hm - GH) / 2);
    switch (layout) {
    case blGlyphLeft:
    case blGlyphLeftAdjusted:
        box.X = float(Lx + GW + 2);
        box.Width = float(Wm - GW - 2 - (layout == blGlyphLeftAdjusted ? FMarginHorz : 0));
        Gx = std::max(2, RoundEven(textX - GW / 2)) + (layout == blGlyphLeftAdjusted ? FMarginHorz : 0);
        if (gdiText && layout == blGlyphLeft)
            Gx = (R - textRight - GW - (FDropDownButton ? dd : 0)) / 2 - 2;
        Gy = centredGy;
        break;
    case blGlyphTop:
    case blGlyphTopAdjusted:
        box.Y = float(Ty + GH);
        box.Height = float(Hm - GH - 2);
        Gx = Lx + std::max(0, (Wm - GW) / 2);
        Gy = layout == blGlyphTopAdjusted
                 ? std::max(2, Ty)
                 : std::max(2, std::max(0, (RoundEven(box.Height - TH) / 2) / 2) + int(box.Y) - GH);
        if (gdiText && layout == blGlyphTop)
            Gy -= 4;
        break;
    case blGlyphBottom:
    case blGlyphBottomAdjusted:
        box.Y = 2;
        box.Height = float(layout == blGlyphBottom ? Hm - GH - 2 : Hm - FSpacing - GH);
        Gx = Lx + std::max(0, (Wm - GW) / 2);
        Gy = layout == blGlyphBottom
                 ? std::max(0, RoundEven(box.Height - TH) / 2) + RoundEven(TH + (gdiText ? 5 : 2)) + FSpacing
                 : Hm / 2 + RoundEven(TH + 2);
        if (Gy > Hm - GH)
            Gy = Hm - GH - 2;
        if (gdiText && layout == blGlyphBottomAdjusted) {
            box.Height = float(Hm - FSpacing - GH - 2);
            Gy = Hm - GH - 2;
        }
        break;
    case blGlyphRight:
    case blGlyphRightAdjusted:
        box.X = 2;
        box.Width = float(Wm - GW - 4);
        if (layout == blGlyphRightAdjusted) {
            Gx = Wm - GW - 2;
        } else {
            Gx = std::max(0, RoundEven(box.Width - TW) / 2) + RoundEven(TW) + 4;
            if (Gx > Wm - GW)
                Gx = Wm - GW - 2;
        }
        Gx += FSpacing;
        Gy = centredGy;
        break;
    }

    // Caption and notes.
    if (!text.isEmpty() && gdiText) {
        const int bx = RoundEven(box.X), by = RoundEven(box.Y);
        TRect t{bx, by, bx + RoundEven(box.Width), by + RoundEven(box.Height)};
        const bool withNotes = !notes.isEmpty();
        UINT flags = (FWordWrap ? DT_WORDBREAK : DT_SINGLELINE) | prefixFlag;
        switch (layout) {
        case blGlyphLeft:
            flags |= DT_CENTER | (withNotes ? 0 : DT_VCENTER);
            break;
        case blGlyphTop:
        case blGlyphTopAdjusted:
            flags |= DT_CENTER;
            break;
        case blGlyphRight:
        case blGlyphBottom:
            flags |= DT_CENTER | DT_VCENTER;
            break;
        case blGlyphLeftAdjusted:
            t.Left += 2;
            if (withNotes)
                t.Top = (t.Bottom - t.Top - RoundEven(TH) - RoundEven(NH)) / 2;
            else
                flags |= DT_VCENTER;
            break;
        case blGlyphRightAdjusted:
            flags |= DT_RIGHT | DT_VCENTER;
            break;
        case blGlyphBottomAdjusted:
            flags |= DT_CENTER | DT_BOTTOM;
            break;
        }
        TFont gdiFont;
        gdiFont.Assign(&font);
        if (!Enabled())
            gdiFont.SetColor(0x808080);
        canvas->Brush()->SetStyle(bsClear);
        canvas->Font()->Assign(&gdiFont);
        HDC dc = canvas->RequiredState(TCanvas::csHandleValid | TCanvas::csFontValid | TCanvas::csBrushValid);
        SetBkMode(dc, TRANSPARENT);
        if (FWordWrap) {
            TRect calc = t;
            DrawText(dc, text, -1, &calc, flags | DT_CALCRECT);
            int h = calc.Height();
            const bool leftLayout = layout == blGlyphLeft || layout == blGlyphLeftAdjusted;
            if (leftLayout && withNotes)
                h += RoundEven(NH);
            if (leftLayout || layout == blGlyphRight || layout == blGlyphBottom || layout == blGlyphRightAdjusted)
                t.Top = (t.Bottom - t.Top - h) / 2;
            else if (layout == blGlyphTop)
                t.Top = Gy + GH;
            else if (layout == blGlyphBottomAdjusted)
                t.Top = t.Bottom - h;
        }
        DrawText(dc, text, -1, &t, flags);
        if (withNotes) {
            t.Top += RoundEven(TH);
            t.Bottom = t.Top + RoundEven(NH);
            canvas->Font()->Assign(&gdiNotesFont);
            DrawText(canvas->RequiredState(TCanvas::csHandleValid | TCanvas::csFontValid), notes, -1, &t, flags);
        }
    } else if (!text.isEmpty() && gpFont) {
        if (!notes.isEmpty()) {
            format.SetLineAlignment(StringAlignmentNear);
            box.Y += float((box.Height - RoundEven(TH) - RoundEven(NH)) / 2);
            if (layout == blGlyphTop || layout == blGlyphBottom || layout == blGlyphTopAdjusted)
                box.Y += float(GH);
        }
        box.X -= 1;
        TGPSolidBrush brush(GdipColorFromTColor(textColor));
        g.DrawString(text, -1, gpFont.get(), box, &format, &brush);
        if (!notes.isEmpty() && notesFont) {
            box.Y += float(RoundEven(TH));
            TGPSolidBrush notesBrush(GdipColorFromTColor(FNotesFont->Color()));
            g.DrawString(notes, -1, notesFont.get(), box, &format, &notesBrush);
        }
    }

    // Glyph: beside the text, or centred in the main area without text.
    if (hasPicture || hasListGlyph) {
        if (FDropDownButton) {
            if (dropDownPosition == dpBottom)
                Hm -= 8;
            else
                Wm -= dd;
        }
        int w = GW, h = GH;
        if (hasListGlyph) {
            w = images->Width();
            h = images->Height();
        } else if (requested.cx <= 0 || requested.cy <= 0) {
            w = std::min(picture->Width(), Wm);
            h = std::min(picture->Height(), Hm);
        }
        if (!withText) {
            Gx = Lx + std::max(0, (Wm - w) / 2);
            Gy = Ty + std::max(0, (Hm - h) / 2);
        }
        // A disabled button without DisabledImages has its list with imageEnabled off, which
        // draws the picture greyed; DisabledImages comes with imageEnabled on (full colour).
        // On a quick access toolbar under the tab glass and scenic look the entry goes
        // through GDI+ (there is no glass toolbar here: no desktop composition).
        const bool qatGlass = Parent() && Parent()->ClassName() == QLatin1String("TVodQuickAccessToolBar")
            && GlobalTabGlass() && GlobalScenicRibbon();
        if (hasListGlyph && qatGlass)
            DrawListGlyphThroughGdiPlus(g, images, FImageIndex, Gx, Gy);
        else if (hasListGlyph)
            images->Draw(canvas, Gx, Gy, FImageIndex, imageEnabled);
        else
            picture->DrawImageRect(&g, Gx, Gy, w, h);
    }

    if (FDropDownButton) {
        if ((hotFlag || SplitLineAlways) && FDropDownSplit) {
            TGPPen pen(GdipColorFromTColor(set.Border), 1);
            if (dropDownPosition == dpBottom)
                g.DrawLine(&pen, float(dropArea.Left), float(dropArea.Top), float(dropArea.Right), float(dropArea.Top));
            else
                g.DrawLine(&pen, float(dropArea.Left), float(dropArea.Top), float(dropArea.Left), float(dropArea.Bottom));
        }
        const int ax = dropArea.Left + ((dropArea.Right - dropArea.Left) -
                                        RoundEven(s * (FDropDownDirection == ddDown ? 3 : 5))) / 2;
        const int ay = dropArea.Top + 1 + ((dropArea.Bottom - dropArea.Top) - 3) / 2;
        const int e = RoundEven(2 * s) / 2;
        const float gx = float(ax + RoundEven(s) - e + 1), gy = float(ay - e + 1), d = s;
        TGPPen pen(GdipColorFromTColor(Enabled() ? textColor : TColor(0x808080)), 1.4f * s);
        TGPPointF pts[3];
        if (FDropDownDirection == ddDown)
            pts[0] = {gx - 3 * d, gy - 2 * d}, pts[1] = {gx, gy + d}, pts[2] = {gx + 3 * d, gy - 2 * d};
        else if (FDropDownDirection == ddRight)
            pts[0] = {gx - 2 * d, gy - 3 * d}, pts[1] = {gx + d, gy}, pts[2] = {gx - 2 * d, gy + 3 * d};
        else
            pts[0] = {gx - 3 * d, gy + d}, pts[1] = {gx, gy - 2 * d}, pts[2] = {gx + 3 * d, gy + d};
        g.DrawLine(&pen, pts[0].X, pts[0].Y, pts[1].X, pts[1].Y);
        g.DrawLine(&pen, pts[1].X, pts[1].Y, pts[2].X, pts[2].Y);
    }
    return measured;
}
