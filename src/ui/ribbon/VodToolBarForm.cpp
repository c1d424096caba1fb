/*
 * Implements a form that can give up the system frame and host a ribbon, drawing its own border,
 * answering resize hit tests and insetting its children to match. The ribbon flag, the flat-tone
 * flag and the border style together decide the window flags, the client inset and what Paint
 * draws, so a change to one usually needs a new layout and a repaint. Colour tones set during
 * construction or loading are only stored; Loaded then posts a message, and WndProc applies them.
 * The form can also swap its ribbon for a dock panel and back, and hides the ribbon when the
 * window gets narrow.
 */
#include "ui/ribbon/VodToolBarForm.h"

#include "platform/core/Application.h"
#include "platform/core/Properties.h"
#include "platform/gui/FormFrame.h"
#include "platform/rtl/Registry.h"
#include "platform/rtl/SysUtils.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodToolBarPager.h"
#include "ui/toolbar/VodDockPanel.h"
#include "ui/toolbar/VodToolBar.h"
#include "ui/toolbar/VodToolBarDraw.h"
#include "ui/toolbar/VodToolBarStyler.h"

#include <QEvent>
#include <QScopedValueRollback>

namespace {

// The frame's sizing bands: 3 pixels at the top and left, 12 at the right and bottom, and
// 20 x 20 corners.
constexpr int NearBand = 3;
constexpr int FarBand = 12;
constexpr int CornerSize = 20;
// Below this width the ribbon shows its caption bar only.
constexpr int RibbonHideWidth = 300;
constexpr TColor DefaultFrameColor = TColor(0x808080);

// Never returns null: an owner that is missing or is not a TWinControl raises EInvalidCast. The
// switch methods use it to find where a control goes when it leaves the form.
TWinControl* OwnerControl(TControl* Control)
{
    auto* owner = dynamic_cast<TWinControl*>(Control->Owner());
    if (!owner)
        throw EInvalidCast(QStringLiteral("Invalid class typecast"));
    return owner;
}

} // namespace

// P is in client coordinates. Later tests overwrite earlier ones, so their order is the priority.
// With a 400 x 300 window, x = 389 at mid height gives HTRIGHT because it exceeds 400 - 12, while
// x = 388 keeps the inherited result. Any state other than normal switches the bands off.
int RibbonFormHitTest(TPoint P, int Width, int Height, TWindowState State, int Inherited)
{
    if (State != wsNormal)
        return Inherited;
    int result = Inherited;
    if (P.Y < NearBand)
        result = HTTOP;
    if (P.X < NearBand)
        result = HTLEFT;
    if (P.X > Width - FarBand)
        result = HTRIGHT;
    if (P.Y > Height - FarBand)
        result = HTBOTTOM;
    // Corners are tested after the edges so that they win, and they reach further in: (15, 15)
    // lies outside both 3-pixel bands yet gives HTTOPLEFT.
    if (P.X > Width - CornerSize && P.Y > Height - CornerSize)
        result = HTBOTTOMRIGHT;
    if (P.X < CornerSize && P.Y < CornerSize)
        result = HTTOPLEFT;
    if (P.X > Width - CornerSize && P.Y < CornerSize)
        result = HTTOPRIGHT;
    if (P.X < CornerSize && P.Y > Height - CornerSize)
        result = HTBOTTOMLEFT;
    return result;
}

// All four conditions must hold. For a form 800 wide, a cursor at x = 700 qualifies and 701 does
// not, so a drag held near the right end of the caption never maximizes. A top 19 pixels below the
// work area's top passes, 20 fails, and a top above it passes too.
bool SnapsToMaximized(int CursorX, int Width, int Top, int WorkAreaTop, bool NoAutoMax, bool WinArrange)
{
    return CursorX <= Width - 100 && Top - WorkAreaTop < 20 && !NoAutoMax && WinArrange;
}

// Falls back to true when the key cannot be opened or the read throws. A value that is read but
// differs from "1" gives false.
bool WindowArrangementActive()
{
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_CURRENT_USER);
    if (!registry.OpenKeyReadOnly(QStringLiteral("Control Panel\\Desktop")))
        return true;
    try {
        return registry.ReadString(QStringLiteral("WindowArrangementActive")) == QLatin1String("1");
    } catch (const std::exception&) {
        return true;
    }
}

// ---- Life cycle ---------------------------------------------------------------------------

TVodToolBarForm::TVodToolBarForm(TComponent* AOwner)
    : TForm(AOwner)
    , FCanvas(std::make_unique<TControlCanvas>(this))
{
    // Tones found now wait for the resource's Loaded, when the ribbon exists.
    QScopedValueRollback<bool> constructing(FConstructing, true);
    // Kept in a field, so MoveEnded works with the setting as it was at construction.
    FWinArrange = WindowArrangementActive();
    FBorderWidth = 2;
    InitColorTones();
    ApplyCreateParams();
}

// The unnamed int only selects this overload. Unlike the other constructor, this one does not
// raise FConstructing around InitColorTones.
TVodToolBarForm::TVodToolBarForm(TComponent* AOwner, int)
    : TForm(AOwner)
    , FCanvas(std::make_unique<TControlCanvas>(this))
{
    InitColorTones();
    ApplyCreateParams();
}

TVodToolBarForm::~TVodToolBarForm()
{
    // Raised before the children go, so that a size message during teardown makes
    // ApplyRibbonWidthRule return instead of touching the ribbon.
    FDestroying = true;
    // Children go while the canvas still exists.
    DestroyComponents();
}

void TVodToolBarForm::InitColorTones()
{
    // Same value as the registered default of SizeGripColor; change both together. Tones applied
    // below replace it with their selected brush colour.
    FSizeGripColor = TColor(0xF2BC00);
    if (!ColorTonesUnset(MetroColorTones) && !FOffice2013)
        SetColorTones(MetroColorTones);
}

void TVodToolBarForm::Loaded()
{
    TForm::Loaded();
    FInitBorderStyle = BorderStyle();
    // The constructor ran this before the stored properties were read, so the frame is chosen
    // again from the loaded values.
    ApplyCreateParams();
    // The platform raised OnActivate already for an activation during loading.
    FActivated = false;
    // The rule does nothing while the form is loading, so a form stored narrower than 300 pixels
    // gets its ribbon hidden only here, after the inherited Loaded.
    ApplyRibbonWidthRule();
    // Posted, so the tones are applied after Loaded has returned. FDoSetMetro stays true until
    // WndProc handles the message.
    if (FDoSetMetro && WM_TBSETMETRO != 0)
        PostMessage(this, WM_TBSETMETRO, 1, 0);
}

// With a single border or flat tones the border style is left alone and only the flags are
// renewed. In ribbon mode without either, the style is overwritten with bsSizeable or bsSingle,
// whatever was set before.
void TVodToolBarForm::ApplyCreateParams()
{
    if (UsesSingleBorder() || FItones) {
        ApplyWindowFlags();
        return;
    }
    if (!FSubClassAsRibbon) {
        if (FSwitchingOnXP)
            SetBorderStyle(bsSizeable);
        else
            ApplyWindowFlags();
        return;
    }
    SetBorderStyle(FSwitchingOnXP ? bsSizeable : bsSingle);
}

void TVodToolBarForm::RecreateWnd()
{
    ApplyCreateParams();
    Realign();
    Invalidate();
}

Qt::WindowFlags TVodToolBarForm::WantedWindowFlags() const
{
    const Qt::WindowFlags flags = TForm::WantedWindowFlags();
    // The ribbon form drops the system frame here; Paint, AdjustClientRect and WMNCHitTest provide
    // the border, its inset and the sizing zones in its place.
    return FSubClassAsRibbon ? flags | Qt::FramelessWindowHint : flags;
}

bool TVodToolBarForm::FixedSizeFrame() const
{
    // ApplyCreateParams may give a ribbon form bsSingle, which normally means a fixed size. This
    // override and SizeableFrame keep it resizable all the same.
    return !FSubClassAsRibbon && TForm::FixedSizeFrame();
}

bool TVodToolBarForm::SizeableFrame() const
{
    return FSubClassAsRibbon || TForm::SizeableFrame();
}

void TVodToolBarForm::changeEvent(QEvent* Event)
{
    TForm::changeEvent(Event);
    // Losing activation does not clear the flag: it records that the form has been active since
    // loading, which SetColorTones checks before raising the window.
    if (Event->type() == QEvent::ActivationChange && isActiveWindow())
        FActivated = true;
    // The drawn frame and its inset come and go with the normal state, also where the
    // window keeps its size.
    if (Event->type() == QEvent::WindowStateChange) {
        Realign();
        Invalidate();
    }
}

// ---- Properties ---------------------------------------------------------------------------

void TVodToolBarForm::SetSubclassAsRibbon(bool Value)
{
    // Stored before the calls below because UpdateAero returns at once unless the flag is already
    // set. An unchanged value is not filtered out, so setting it again reapplies the border.
    FSubClassAsRibbon = Value;
    if (Value)
        UpdateAero();
    else
        FIsAeroVista = false;
    // The frame and the fixed size follow.
    SetBorderStyle(BorderStyle());
    NudgeWidth();
}

void TVodToolBarForm::SetSingleBorder(bool Value)
{
    FSingleBorder = Value;
    ApplySingleBorder(Value);
    NudgeWidth();
}

void TVodToolBarForm::SetThickBorder(bool Value)
{
    if (FThickBorder == Value)
        return;
    FThickBorder = Value;
    Invalidate();
}

void TVodToolBarForm::SetSizeGrip(bool Value)
{
    if (FSizeGrip == Value)
        return;
    FSizeGrip = Value;
    Invalidate();
    // Under flat tones the grip changes the bottom inset from 2 to 16 pixels, so the children need
    // a new layout as well as a repaint.
    NudgeWidth();
}

void TVodToolBarForm::SetSizeGripColor(TColor Value)
{
    if (FSizeGripColor == Value)
        return;
    // Lasts until the next SetColorTones, which overwrites it with the selected brush colour.
    FSizeGripColor = Value;
    Invalidate();
}

// The children lay themselves out again. (A width nudge would pass a 300-pixel form through
// 299 and leave its ribbon hidden.)
void TVodToolBarForm::NudgeWidth()
{
    Realign();
    Invalidate();
}

void TVodToolBarForm::UpdateAero()
{
    if (IsDesigning() || !FSubClassAsRibbon)
        return;
    FIsAeroVista = false;
    ApplySingleBorder(FSingleBorder);
    if (TVodToolBarPager* ribbon = Ribbon())
        ribbon->SetAeroVista(false);
}

// Acts only on true and outside the designer. Passing false does not bring an earlier border style
// back.
void TVodToolBarForm::ApplySingleBorder(bool Value)
{
    if (!IsDesigning() && Value)
        SetBorderStyle(bsNone);
}

// ---- Queries ------------------------------------------------------------------------------

bool TVodToolBarForm::IsFullyMaximized() const
{
    if (WindowState() != wsMaximized)
        return false;
    if (Constraints()->MaxWidth() == 0 && Constraints()->MaxHeight() == 0)
        return true;
    // A size limit can keep a maximized form smaller than the screen, so its size is compared with
    // some slack: for a 1920 x 1040 work area, 1910 x 1010 still counts as full. Without a Screen
    // the area is empty and the test passes.
    const QRect area = Screen ? Screen->WorkAreaRectAt(pos()) : QRect();
    return Width() >= area.width() - 10 && Height() >= area.height() - 30;
}

TVodToolBarPager* TVodToolBarForm::Ribbon() const
{
    // Searches direct children only and returns the first pager. Callers must cope with null, as a
    // form may have no ribbon.
    for (int i = 0; i < ControlCount(); ++i)
        if (auto* pager = dynamic_cast<TVodToolBarPager*>(Controls(i)))
            return pager;
    return nullptr;
}

int TVodToolBarForm::GetRibbonCaptionHeight() const
{
    const TVodToolBarPager* ribbon = Ribbon();
    // -1 means there is no ribbon, which keeps that case apart from a caption of height 0.
    return ribbon ? ribbon->ScaledCaptionHeight() : -1;
}

TColor TVodToolBarForm::FrameColor() const
{
    const TVodToolBarPager* ribbon = Ribbon();
    const TCustomVodToolBarStyler* styler = ribbon ? ribbon->CurrentToolBarStyler() : nullptr;
    if (styler && styler->FormBorderColor() != clNone)
        return styler->FormBorderColor();
    return DefaultFrameColor;
}

// ---- Tones --------------------------------------------------------------------------------

void TVodToolBarForm::SetColorTones(const TColorTones& ATones)
{
    // Ignores calls that come back in while tones are being passed on, for example from the
    // ribbon's own SetColorTones.
    if (FItonesBeingSet)
        return;
    FOffice2013 = false;
    QScopedValueRollback<bool> guard(FItonesBeingSet, true);
    MetroColorTones = ATones;
    FBorderClr = ATones.Selected.BrushColor;
    FSizeGripColor = ATones.Selected.BrushColor;
    // The tones are already stored at this point, so a deferred call loses nothing, and with
    // several of them the last one wins. FDoSetMetro is itself part of the test: until WndProc
    // clears it, each further call only stores.
    if (IsLoading() || FConstructing || FDoSetMetro) {
        FDoSetMetro = true;
        return;
    }
    EnterFlatTones();
    if (TVodToolBarPager* ribbon = Ribbon())
        ribbon->SetColorTones(ATones);
    Invalidate();
    if (FActivated)
        raise();
}

void TVodToolBarForm::EnterFlatTones()
{
    // A second tone change must stop here. Otherwise the saved border style and Ctl3D would be
    // overwritten with the flat values, and LeaveFlatTones could not restore the originals.
    if (FItones)
        return;
    FIsAeroVista = false;
    FItones = true;
    FOldBorderStyle = BorderStyle();
    FOldCtl3D = Ctl3D();
    SetBorderStyle(bsNone);
    SetCtl3D(false);
    Realign();
}

void TVodToolBarForm::LeaveFlatTones()
{
    if (!FItones)
        return;
    FItones = false;
    FIsAeroVista = false;
    SetBorderStyle(FOldBorderStyle);
    SetCtl3D(FOldCtl3D);
    // Runs after the old style is restored, because with a single border it sets bsNone again at
    // run time.
    UpdateAero();
    Realign();
    Invalidate();
}

// ---- Messages -----------------------------------------------------------------------------

void TVodToolBarForm::WndProc(TMessage& Message)
{
    const unsigned msg = Message.Msg;
    // A message id that is still 0 would match message 0, so that value is left out of the
    // comparisons.
    if (msg != 0) {
        if (msg == WM_TBSETMETRO) {
            // Must be cleared before SetColorTones, which would otherwise take its deferral branch
            // and never apply the tones.
            FDoSetMetro = false;
            SetColorTones(MetroColorTones);
        } else if (msg == WM_TBSETOFFICE2013) {
            FDoSetMetro = false;
            SetColorTones(Office2013ColorTones);
        } else if (msg == WM_TBREVERTMETRO)
            RecreateWnd();
    }
    TForm::WndProc(Message);
    // Checked after the inherited handling, when the move is finished. A ribbon form gets this
    // snap only under flat tones.
    if (msg == WM_EXITSIZEMOVE && Message.WParam == 0 && (!FSubClassAsRibbon || FItones))
        MoveEnded(MousePos(Message.LParam));
}

void TVodToolBarForm::MoveEnded(TPoint ScreenPoint)
{
    if (IsDesigning() || !Screen)
        return;
    const TPoint client = ScreenToClient(ScreenPoint);
    if (SnapsToMaximized(client.X, Width(), Top(), Screen->WorkAreaRect().top(), FNoAutoMax, FWinArrange))
        SetWindowState(wsMaximized);
}

void TVodToolBarForm::ApplyRibbonWidthRule()
{
    if (IsDesigning() || IsLoading() || IsDestroying() || FDestroying)
        return;
    TVodToolBarPager* ribbon = Ribbon();
    if (!ribbon)
        return;
    // Both comparisons are strict: 299 hides the ribbon, 301 shows it, and exactly 300 keeps the
    // current state. The HideState checks avoid setting a state that already holds.
    if (Width() < RibbonHideWidth && !ribbon->HideState())
        ribbon->SetHideState(true);
    else if (Width() > RibbonHideWidth && ribbon->HideState())
        ribbon->SetHideState(false);
}

void TVodToolBarForm::WMSize(TMessage& Message)
{
    ApplyRibbonWidthRule();
    Invalidate();
    TForm::WMSize(Message);
}

void TVodToolBarForm::WMNCHitTest(TMessage& Message)
{
    // The inherited answer comes first because RibbonFormHitTest returns it for points outside the
    // bands.
    TForm::WMNCHitTest(Message);
    if (!FSubClassAsRibbon || IsDesigning())
        return;
    const TPoint p = ScreenToClient(MousePos(Message.LParam));
    Message.Result = RibbonFormHitTest(p, Width(), Height(), WindowState(), int(Message.Result));
}

void TVodToolBarForm::AdjustClientRect(TRect& Rect)
{
    TForm::AdjustClientRect(Rect);
    if (!FSubClassAsRibbon)
        return;
    // Flat tones leave the top edge alone. A 400 x 300 rectangle becomes 2 to 398 across with its
    // bottom at 284 when the grip is on, which leaves a strip for the squares of PaintSizeGrip, or
    // at 298 without it.
    if (FItones) {
        Rect.Left += 2;
        Rect.Right -= 2;
        Rect.Bottom -= FSizeGrip ? 16 : 2;
        return;
    }
    // Stays 0 for a borderless form without a single border, and for one that is not in the normal
    // state. A thick single border at scale 2 gives 6, but 1 once maximized, when Paint draws the
    // thin line too.
    int inset = 0;
    if (UsesSingleBorder())
        inset = FThickBorder && WindowState() != wsMaximized ? int(Round(3 * double(ToolBarDPIScale))) : 1;
    else if (BorderStyle() != bsNone && WindowState() == wsNormal)
        // The frame drawn in place of the system's.
        inset = 1;
    Rect.Left += inset;
    Rect.Top += inset;
    Rect.Right -= inset;
    Rect.Bottom -= inset;
}

// ---- Painting -----------------------------------------------------------------------------

TCanvas* TVodToolBarForm::Canvas() const
{
    return FCanvas.get();
}

void TVodToolBarForm::PaintWindow(HDC DC)
{
    // The destructor clears the paint handle even if Paint throws, so the canvas does not keep a
    // DC that is valid only for this call.
    struct TScope {
        TControlCanvas* Canvas;
        ~TScope() { Canvas->SetPaintHandle(nullptr); }
    } scope {FCanvas.get()};
    FCanvas->SetPaintHandle(DC);
    Paint();
}

void TVodToolBarForm::Paint()
{
    if (!FSubClassAsRibbon)
        return;
    TCanvas* canvas = Canvas();
    const int w = Width();
    const int h = Height();
    const TColor frame = FrameColor();
    const TVodToolBarPager* ribbon = Ribbon();
    const int lineLength = int(Round(25.0 * ToolBarPixelsPerInch)) + (ribbon ? ribbon->Caption()->Height() : 0);
    const bool maximized = WindowState() == wsMaximized;

    // The frame Windows draws around a normal captionless window.
    if (!FIsAeroVista && !FItones && BorderStyle() != bsNone && WindowState() == wsNormal) {
        canvas->Brush()->SetStyle(bsClear);
        canvas->Pen()->SetColor(frame);
        canvas->Pen()->SetWidth(1);
        canvas->Rectangle(0, 0, w, h);
    }

    if (UsesSingleBorder() || (FItones && !IsDesigning())) {
        canvas->Brush()->SetStyle(bsClear);
        canvas->Pen()->SetColor(FItones ? FBorderClr : frame);
        if (FThickBorder && !maximized) {
            const int pen = int(Round(4 * double(ToolBarDPIScale)));
            canvas->Pen()->SetWidth(pen);
            // A wide pen is centred on the outline, so the rectangle moves in by half the pen to
            // keep the stroke inside the window. With pen 4 and width 400 it runs from 2 to 399;
            // the 1 is added because the right and bottom edges are exclusive.
            canvas->Rectangle(pen / 2, pen / 2, w - pen / 2 + 1, h - pen / 2 + 1);
        } else {
            canvas->Pen()->SetWidth(1);
            canvas->Rectangle(0, 0, w, h);
            if (FItones) {
                canvas->Pen()->SetWidth(FBorderWidth);
                for (const int x : {w - 1, 0, 1}) {
                    canvas->MoveTo(x, 0);
                    canvas->LineTo(x, lineLength);
                }
            }
        }
    }
    PaintSizeGrip();
}

void TVodToolBarForm::PaintSizeGrip()
{
    if (!FItones || IsDesigning() || !FSizeGrip || WindowState() == wsMaximized)
        return;
    TCanvas* canvas = Canvas();
    canvas->Brush()->SetStyle(bsSolid);
    canvas->Brush()->SetColor(FSizeGripColor);
    const int x0 = ClientWidth() - 3;
    int y = ClientHeight() - 3;
    // Builds a triangle from the bottom row up, with 4, 3, 2 and 1 squares of 2 x 2 pixels at a
    // pitch of 3, each row aligned right. In a 400 x 300 client area the rows end at y = 297, 294,
    // 291 and 288, and the first square spans x 395 to 397.
    for (int squares = 4; squares >= 1; --squares, y -= 3)
        for (int i = 0, x = x0; i < squares; ++i, x -= 3)
            canvas->FillRect(TRect {x - 2, y - 2, x, y});
}

// ---- Ribbon and dock panel ----------------------------------------------------------------

void TVodToolBarForm::SwitchFromDockPanelToRibbon(TVodDockPanel* ADockPanel, TVodToolBarPager* ARibbon)
{
    // Comes first so that an unsuitable owner raises its exception before the form has changed.
    ADockPanel->SetParent(OwnerControl(ADockPanel));
    FDoNotSizeWindow = false;
    // The ribbon must be a child before SetSubclassAsRibbon runs, since UpdateAero finds it
    // through Ribbon().
    ARibbon->SetParent(this);
    SetSubclassAsRibbon(true);
    if (FSwitchingOnXP)
        RecreateWnd();
    ARibbon->Invalidate();
}

void TVodToolBarForm::SwitchFromRibbonToDockPanel(TVodToolBarPager* ARibbon, TVodDockPanel* ADockPanel)
{
    ARibbon->SetParent(OwnerControl(ARibbon));
    FDoNotSizeWindow = true;
    SetSubclassAsRibbon(false);
    if (FSwitchingOnXP)
        RecreateWnd();
    // The dock panel enters last, when the form has already left ribbon mode and its insets.
    ADockPanel->SetParent(this);
}

void TVodToolBarForm::InitRibbonAndDockPanel(TVodToolBarPager* ARibbon, TVodDockPanel* ADockPanel)
{
    // Has to be set before the switch, which reads it to decide on RecreateWnd, as does
    // ApplyCreateParams to choose bsSizeable.
    FSwitchingOnXP = !FIsAeroVista;
    SwitchFromDockPanelToRibbon(ADockPanel, ARibbon);
    // Handles pending messages before returning, so posted tones may be applied and other handlers
    // may run inside this call.
    Application->ProcessMessages();
}

void TVodToolBarForm::InitDockPanelAndRibbon(TVodDockPanel* ADockPanel, TVodToolBarPager* ARibbon)
{
    // Passes through ribbon mode first and ends with the dock panel showing; FSwitchingOnXP, set
    // by this call, still governs the second switch.
    InitRibbonAndDockPanel(ARibbon, ADockPanel);
    SwitchFromRibbonToDockPanel(ARibbon, ADockPanel);
}

// ---- Registration -------------------------------------------------------------------------

void RegisterVodToolBarFormClasses()
{
    using T = TVodToolBarForm;
    // OnActivate is declared in TCustomForm, so its member pointer is cast to one of this class to
    // give the template the type it registers. The default of SizeGripColor repeats the value in
    // InitColorTones.
    RegisterClass<T, TForm>()
        .Component()
        .Property("SubclassAsRibbon", &T::SubclassAsRibbon, &T::SetSubclassAsRibbon)
        .Default(true)
        .Property("NoDropShadow", &T::NoDropShadow, &T::SetNoDropShadow)
        .Default(false)
        .Property("SingleBorder", &T::SingleBorder, &T::SetSingleBorder)
        .Default(false)
        .Property("ThickBorder", &T::ThickBorder, &T::SetThickBorder)
        .Default(false)
        .Property("SizeGrip", &T::SizeGrip, &T::SetSizeGrip)
        .Default(false)
        .Color("SizeGripColor", &T::SizeGripColor, &T::SetSizeGripColor)
        .Default(0xF2BC00)
        .Property("AutoScale", &T::AutoScale, &T::SetAutoScale)
        .Default(false)
        .Event("OnActivate", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&TCustomForm::OnActivate));
}
