#pragma once
// VodGlassButton: a windowed push button with a "glass" look drawn through GDI+: a
// translucent tinted body between an outer and an inner 1-pixel outline, a shine over the
// upper half and a glow that rises from the bottom edge while the button is pressed. It is a
// plain, a check or a grouped (mutually exclusive) button, shows a picture (normal, pressed,
// disabled and hot) beside its caption in eight layouts, a background symbol, and has a
// rectangular or a curved shape. The parent's background is painted under the body so the
// translucent glass shows what lies behind it.
//
// Colours are TColor values ($BBGGRR). GlowColor, ShineColor, BackgroundColor and the symbol
// colour are taken by their three low bytes as red, green and blue (system colour constants
// are not resolved there); BackColor, the outlines and the caption colour are resolved.
//
// Actions: a button follows its Action through a TVodGlassButtonActionLink: caption, enabled,
// visible, hint, help and click through the control base, Checked as Down (only from the
// action's later changes) and GroupIndex through the link; there is no image.
//
// Error model: nothing raises; GDI+ failures leave parts undrawn. Exceptions of event
// handlers run inside the control base's guard. Thread-safety: UI thread only.
#include "platform/gui/ActnList.h"
#include "platform/gui/Controls.h"
#include "ui/base/VodGDIP.h"

#include <functional>
#include <memory>

class TTimer;
class TGDIPPicture;
class TVodHintInfo;

// The picture/caption arrangement and the drawing state are the glow button's.
// Key tips use the glow button's key-tip window and placements.
#if __has_include("ui/controls/VodGlowButton.h")
#include "ui/controls/VodGlowButton.h"
#define WL_GLASS_BUTTON_KEY_TIPS 1
#else
enum TButtonLayout {
    blGlyphLeft, blGlyphTop, blGlyphRight, blGlyphBottom,
    blGlyphLeftAdjusted, blGlyphRightAdjusted, blGlyphTopAdjusted, blGlyphBottomAdjusted
};
enum TVodButtonState { absUp, absDisabled, absDown, absDropDown, absExclusive };
#endif
enum TVodToolButtonStyle { tasButton, tasCheck };

enum TButtonShape { btsRectangle, btsCurvedRectangle };
// The end of a curved button that is a half circle.
enum TButtonDirection { bdLeft, bdRight };
// In the unit's namespace because bsNone is also a form border style; every value but
// bsNone is brought out, so that one is written VodGlassButton::bsNone.
namespace VodGlassButton {
enum TBackGroundSymbol {
    bsArrowLeft, bsArrowRight, bsArrowUp, bsArrowDown, bsPlay, bsPause, bsStop, bsFastForward,
    bsForward, bsBackward, bsFastBackward, bsSpeaker, bsNoSpeaker, bsNone, bsRecord, bsCustom
};
} // namespace VodGlassButton
using VodGlassButton::TBackGroundSymbol;
using VodGlassButton::bsArrowLeft;
using VodGlassButton::bsArrowRight;
using VodGlassButton::bsArrowUp;
using VodGlassButton::bsArrowDown;
using VodGlassButton::bsPlay;
using VodGlassButton::bsPause;
using VodGlassButton::bsStop;
using VodGlassButton::bsFastForward;
using VodGlassButton::bsForward;
using VodGlassButton::bsBackward;
using VodGlassButton::bsFastBackward;
using VodGlassButton::bsSpeaker;
using VodGlassButton::bsNoSpeaker;
using VodGlassButton::bsRecord;
using VodGlassButton::bsCustom;

// Draws a custom background symbol in rect (0, 0, W - 1, H - 1) with the button's graphics.
using TCustomBackgroundSymbolEvent = std::function<void(TObject* sender, TGPRectF rect, TGPGraphics* graphics)>;

// ---- Shapes (new paths, owned by the caller) ---------------------------------------------

// Rounded rectangle with corner radius r (arcs of diameter 2r).
TGPGraphicsPath* GlassRoundRectPath(const TGPRectF& rect, float radius);
// Only the two upper corners rounded; straight sides and bottom.
TGPGraphicsPath* GlassTopRoundedPath(const TGPRectF& rect, float radius);
// The curved shape: a half circle at the direction's end, an inward bulge at the other.
TGPGraphicsPath* GlassCurvedPath(const TGPRectF& rect, TButtonDirection direction);
// The shine of the curved shape: a quarter circle at the direction's end.
TGPGraphicsPath* GlassCurvedShinePath(const TGPRectF& rect, TButtonDirection direction);
// The pressed glow's ellipse for a client area of width x height: centred on the middle of
// the bottom edge, 1.7 x 2.3 times the inner size.
TGPRectF GlassGlowEllipseRect(int width, int height);
TGPGraphicsPath* GlassGlowEllipsePath(int width, int height);

// Fills ellipse with a radial gradient from centreColor in its centre to edgeColor on its
// edge. GDI+ path gradients fade over the whole ellipse; libgdiplus fades over a circle of
// min(width, height) / 2, so a circular gradient is drawn through a transform that stretches
// it to the ellipse. The graphics' clip and transform are kept.
void FillEllipseGradient(TGPGraphics* graphics, const TGPRectF& ellipse, ARGB centreColor, ARGB edgeColor);

// ---- Face and symbols ----------------------------------------------------------------------

struct TGlassFaceParams {
    TRect ClientRect;
    QString Caption; // empty when the caption is not shown
    TButtonDirection Direction = bdRight;
    TButtonShape Shape = btsRectangle;
    int CornerRadius = 0; // already DPI-scaled
    TGDIPPicture* Picture = nullptr; // may be empty or null
    TButtonLayout Layout = blGlyphLeft;
    TAntiAlias AntiAlias = aaClearType;
    TFont* Font = nullptr;
    bool Enabled = true;
    bool Focused = false;
};

// Draws focus outline, caption and picture of a glass button on canvas. The caption goes
// through GDI+ unless AntiAlias is aaNone or the font is not an installed outline font; then
// through GDI with word breaking. "\n" (either case) in the caption breaks the line. Leaves
// the canvas brush clear.
void DrawGlassFace(TCanvas* canvas, const TGlassFaceParams& params);

// True when the caption goes through GDI+ for this font and mode (see DrawGlassFace).
bool GlassCaptionUsesGdiPlus(TCanvas* canvas, TFont* font, TAntiAlias antiAlias);

// Draws symbol on graphics over a client area of width x height in color (low bytes as RGB)
// at alpha 160. bsNone, bsCustom and clNone draw nothing.
void DrawGlassBackgroundSymbol(TGPGraphics* graphics, TBackGroundSymbol symbol, TColor color, int width, int height);

// ---- The button ----------------------------------------------------------------------------

class TVodCustomGlassButton : public TCustomControl {
    Q_OBJECT
    WL_CLASS(TVodCustomGlassButton, TCustomControl)
public:
    // 100 x 32, Tahoma caption font following the parent's, TabStop on, ShowHint off.
    explicit TVodCustomGlassButton(TComponent* owner);
    ~TVodCustomGlassButton() override;

    void Loaded() override;
    void SetBounds(int left, int top, int width, int height) override;
    void Paint() override;
    // Draws body and face (no parent background) on canvas.
    virtual void DrawButton(TCanvas* canvas);
    // Fires OnCustomBackgroundSymbol with a copy of rect.
    virtual void DoCustomBackgroundSymbol(TGPGraphics* graphics, TGPRectF rect);
    virtual unsigned GetVersionNr() const { return 0x01030100; }
    void Click() override;
    TControlActionLinkClass GetActionLinkClass() const override;
    // The control base's values, then the GroupIndex of a TCustomAction when CheckDefaults
    // or the button has no group.
    void ActionChange(TObject* Sender, bool CheckDefaults) override;

    TColor BackColor() const { return FBackColor; }
    void SetBackColor(TColor value);
    TColor GlowColor() const { return FGlowColor; }
    void SetGlowColor(TColor value);
    TColor ShineColor() const { return FShineColor; }
    void SetShineColor(TColor value);
    TColor OuterBorderColor() const { return FOuterBorderColor; }
    void SetOuterBorderColor(TColor value);
    TColor InnerBorderColor() const { return FInnerBorderColor; }
    void SetInnerBorderColor(TColor value);
    // Stored and repaints; the caption uses Font.Color.
    TColor ForeColor() const { return FForeColor; }
    void SetForeColor(TColor value);
    // Opaque fill under the tint; clNone (the default) paints none.
    TColor BackgroundColor() const { return FBackgroundColor; }
    void SetBackgroundColor(TColor value);
    // Before DPI scaling. Negative values are ignored; stored clamped to half the smaller side.
    int CornerRadius() const { return FCornerRadius; }
    void SetCornerRadius(int value);
    TButtonShape ButtonShape() const { return FButtonShape; }
    void SetButtonShape(TButtonShape value);
    TButtonDirection ButtonDirection() const { return FButtonDirection; }
    void SetButtonDirection(TButtonDirection value);
    TBackGroundSymbol BackGroundSymbol() const { return FBackGroundSymbol; }
    void SetBackGroundSymbol(TBackGroundSymbol value);
    // clNone hides the symbol.
    TColor BackGroundSymbolColor() const { return FBackGroundSymbolColor; }
    void SetBackGroundSymbolColor(TColor value);
    // Owned pictures; setters copy.
    TGDIPPicture* Picture() const { return FIPicture.get(); }
    void SetPicture(const TPersistent* value);
    TGDIPPicture* PictureDown() const { return FIPictureDown.get(); }
    void SetPictureDown(const TPersistent* value);
    TGDIPPicture* PictureDisabled() const { return FIPictureDisabled.get(); }
    void SetPictureDisabled(const TPersistent* value);
    // Shown while hovered when not empty (not published).
    TGDIPPicture* PictureHot() const { return FIPictureHot.get(); }
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout value);
    TAntiAlias AntiAlias() const { return FAntiAlias; }
    void SetAntiAlias(TAntiAlias value);
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool value);
    bool ShowFocusRect() const { return FShowFocusRect; }
    void SetShowFocusRect(bool value);
    // Stored without repainting.
    TVodToolButtonStyle Style() const { return FStyle; }
    void SetStyle(TVodToolButtonStyle value) { FStyle = value; }
    // A tasButton without GroupIndex is never down.
    bool Down() const { return FDown; }
    void SetDown(bool value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value);
    // Overlapping visible glass buttons of the same parent show through this one.
    bool ForceTransparent() const { return FForceTransparent; }
    void SetForceTransparent(bool value);
#ifdef WL_GLASS_BUTTON_KEY_TIPS
    // Key-tip text and placement (shpTop by default).
    QString ShortCutHint() const { return FShortCutHintText; }
    void SetShortCutHint(const QString& value) { FShortCutHintText = value; }
    TShortCutHintPos ShortCutHintPos() const { return FShortCutHintPos; }
    void SetShortCutHintPos(TShortCutHintPos value) { FShortCutHintPos = value; }
    // Shows the key tip (nothing without a parent), made on first use: centred on the edge
    // that ShortCutHintPos names; any other position leaves the window where it was. The
    // ribbon pager asks for it with CM_HINTSHOW, WParam 1, LParam 1 (show) or 0 (hide).
    void ShowShortCutHint();
    // Hides and frees the key-tip window.
    void HideShortCutHint();
    // The key-tip window while it exists.
    TShortCutHintWindow* ShortCutHintWindow() const { return FShortCutHint.get(); }
#endif
    TVodHintInfo* OfficeHint() const { return FOfficeHint.get(); }
    void SetOfficeHint(const TPersistent* value);
    // "1.3.1.0"; writing is ignored.
    QString Version() const;
    void SetVersion(const QString&) {}

    // The form's monitor DPI over the form's design DPI (1 at 96 DPI).
    double FormScaleFactor() const;
    TVodButtonState State() const { return FState; }
    bool MouseInControl() const { return FMouseInControl; }
    // The hover timer (tests tick it with Timer()).
    TTimer* UnHotTimer() const { return FUnHotTimer; }

    TCustomBackgroundSymbolEvent OnCustomBackgroundSymbol;

    void CMMouseEnter(TMessage& message) override;
    void CMMouseLeave(TMessage& message) override;
    void CMEnabledChanged(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;
    void CMTextChanged(TMessage& message) override;
    void CMFocusChanged(TMessage& message) override;
    void CMDialogKey(TMessage& message) override;
    void CMDialogChar(TMessage& message) override;
    void CMButtonPressed(TMessage& message) override;
    void CMEnter(TMessage& message) override;
    void CMExit(TMessage& message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyPress(QChar& key) override;
    void Dispatch(TMessage& message) override;

protected:
    void DrawGlassBody(TGPGraphics* graphics);
    void UpdateExclusive();
    void UpdateTracking();
    void UnHotTimerTick(TObject* sender);
    int ClampCornerRadius(int value) const;
    void PictureChanged(TObject* sender);

private:
    TColor FBackColor = 0x000000;
    TColor FGlowColor = 0xFFBD8D;
    TColor FShineColor = 0xFFFFFF;
    TColor FOuterBorderColor = 0xFFFFFF;
    TColor FInnerBorderColor = 0x000000;
    TColor FForeColor = 0xFFFFFF;
    TColor FBackgroundColor = clNone;
    int FCornerRadius = 4;
    TButtonShape FButtonShape = btsRectangle;
    TButtonDirection FButtonDirection = bdRight;
    TBackGroundSymbol FBackGroundSymbol = VodGlassButton::bsNone;
    TColor FBackGroundSymbolColor = 0xFFFFFF;
    std::unique_ptr<TGDIPPicture> FIPicture;
    std::unique_ptr<TGDIPPicture> FIPictureDown;
    std::unique_ptr<TGDIPPicture> FIPictureDisabled;
    std::unique_ptr<TGDIPPicture> FIPictureHot;
    TButtonLayout FLayout = blGlyphLeft;
    TAntiAlias FAntiAlias = aaClearType;
    bool FShowCaption = true;
    bool FShowFocusRect = false;
    TVodToolButtonStyle FStyle = tasButton;
    bool FDown = false;
    int FGroupIndex = 0;
    bool FAllowAllUp = false;
    bool FForceTransparent = false;
    std::unique_ptr<TVodHintInfo> FOfficeHint;
#ifdef WL_GLASS_BUTTON_KEY_TIPS
    QString FShortCutHintText;
    TShortCutHintPos FShortCutHintPos = shpTop;
    std::unique_ptr<TShortCutHintWindow> FShortCutHint;
#endif

    TVodButtonState FState = absUp;
    bool FMouseInControl = false;
    bool FMouseDownInControl = false;
    bool FDragging = false;
    bool FActive = false;
    bool FInitialDown = false;
    TTimer* FUnHotTimer = nullptr; // owned through the component tree
};

// The link through which a glass button follows an action: Checked reaches Down and
// GroupIndex the group, each only while the button agrees with the action.
class TVodGlassButtonActionLink : public TDownButtonActionLink<TVodCustomGlassButton> {
public:
    using TDownButtonActionLink::TDownButtonActionLink;
};

// The glass button with its properties published.
class TVodGlassButton : public TVodCustomGlassButton {
    Q_OBJECT
    WL_CLASS(TVodGlassButton, TVodCustomGlassButton)
public:
    explicit TVodGlassButton(TComponent* owner) : TVodCustomGlassButton(owner) {}
};

// Registers TVodCustomGlassButton and TVodGlassButton with the property registry. May run
// more than once. UI thread, at start-up.
void RegisterGlassButtonClasses();
