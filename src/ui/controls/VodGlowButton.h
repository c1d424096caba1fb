#pragma once
// TVodGlowButton: a windowed push button drawn through GDI+ in an Office-like look: an
// upper gradient half and a lower mirror half, colour sets per state (normal, hot, down,
// checked, disabled) blended by a glow animation, a glyph (a picture, or an entry of the
// Images, HotImages or DisabledImages list; a BMP picture with its bottom-left colour
// transparent), a caption (through GDI+, or through DrawText with grey text when disabled for
// AntiAlias aaNone or a font that is no outline font of the screen), an optional drop-down
// area with split line and popup menu, key tips, repeated clicking while held, and check and
// group (radio) behaviour.
//
// Also here: TGlowButtonAppearance (the colour sets), BlendColor and DarkenColor (the colour
// arithmetic of the glow button), TShortCutHintWindow and TShortCutHintPos (the key tip and
// its placements, shared with the glass button), and IVodDropDownMenu, the interface a popup
// menu offers to be a button's DropDownMenu.
//
// Actions: a button follows its Action through a TVodGlowButtonActionLink (caption, enabled,
// visible, hint, help and click through the control base; Checked as Down, GroupIndex and
// ImageIndex through the link). An action whose list has images gives the glyph's list: a
// TActionList's Images, a TActionManager's (Large)DisabledImages while disabled and its
// (Large)Images otherwise, in place of the button's own lists with ImageListType
// ipActionList, only when the button has none with ipOwnLists.
//
// Timers: the glow timer (interval GlowSpeed) exists only while an animation runs; the
// repeat timer is created on the first press with RepeatClick. Both are TTimer components
// owned by the button (GlowTimer(), RepeatTimer() give them to tests).
//
// Error model: nothing raises except exceptions of the user's event handlers. Those raised
// by a repeat click or during a paint stop what they interrupted (the repeat timer, the
// glyph) and go to Application->HandleException; the others reach it through the control
// base. Thread-safety: UI thread only.
#include "platform/gui/ActnList.h"
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "ui/base/VodGDIP.h"
#include "ui/base/VodStyleIF.h"

#include <memory>

class TTimer;
class TGDIPPicture;
class TVodHintInfo;
class TStrings;
class TStringList;
class TCustomForm;

enum TVodButtonStyle { bsButton, bsCheck };
enum TVodButtonState { absUp, absDisabled, absDown, absDropDown, absExclusive };
enum TGlowState { gsHover, gsPush, gsNone };
enum TGlowButtonState { gsNormal, gsHot, gsDown };
enum TButtonLayout { blGlyphLeft, blGlyphTop, blGlyphRight, blGlyphBottom, blGlyphLeftAdjusted,
                     blGlyphRightAdjusted, blGlyphTopAdjusted, blGlyphBottomAdjusted };
enum TDropDownPosition { dpRight, dpBottom };
enum TDropDownDirection { ddDown, ddRight, ddUp };
enum TFocusType { ftBorder, ftHot, ftHotBorder, ftNone };
enum TShortCutHintPos { shpLeft, shpTop, shpRight, shpBottom, shpCenter, shpAuto, shpTopLeft, shpTopRight,
                        shpAboveTop, shpAboveTopLeft, shpAboveTopRight, shpBottomLeft, shpBottomRight,
                        shpBelowBottom, shpBelowBottomLeft, shpBelowBottomRight, shpBelowBottomCenter };
enum TButtonPosition { bpStandalone, bpLeft, bpMiddle, bpRight };
enum TButtonSizeState { bsGlyph, bsLabel, bsLarge };
enum TImageListType { ipActionList, ipOwnLists };
enum TGDIPGradient { ggRadial, ggVertical, ggDiagonalForward, ggDiagonalBackward };

// The glow mix: P >= 100 gives A; P <= 0 or A = clNone gives B; B = clNone gives A;
// otherwise each RGB channel is round(x * a + (1 - x) * b) (halves to even, at most 255)
// with x = P / 100 of the colours through ColorToRGB.
TColor BlendColor(TColor A, TColor B, int P);
// Darkening by percent (zero or negative): each channel c > 0 becomes
// round((100 + p) / 100 * c), halves to even; a zero channel becomes 0 for p <= 0 and p
// otherwise. The three-percent form takes red, green and blue percents.
TColor DarkenColor(TColor Color, int Percent);
TColor DarkenColor(TColor Color, int PercentRed, int PercentGreen, int PercentBlue);
// The border of a button in a joined row at (x, y), w x h, corners of radius r: the outline
// without the joined side(s) in border, the right edge between two buttons slightly darker
// (separatorInset pixels short at both ends), and the left separator of a middle or right
// button: full height in that darker colour when strong, else a light line two pixels short
// at both ends.
void DrawRowBorder(TGPGraphics& g, TButtonPosition position, float x, float y, float w, float h, float r,
                   TColor border, bool strong, int separatorInset = 0);
// A radial glow: a path gradient from centreColor at centre to surroundColor on the ellipse,
// filling fill; the fade follows the whole ellipse, however wide.
void FillRadialGlow(TGPGraphics& g, const TGPRectF& ellipse, const TGPPointF& centre, ARGB centreColor,
                    ARGB surroundColor, const TGPRectF& fill);
// One half of a glass face over r: solid in c1 (upper) or c2 (lower), then a linear gradient
// from c1 to c2 of the kind, or for ggRadial a glow on an ellipse of r's size whose centre lies
// on the top edge (upper, ellipse raised by half its height less 2) or the bottom edge, from
// c2 (upper) or c1 outwards. One colour clNone stands for the other.
void FillGlassHalf(TGPGraphics& g, const TRect& r, TColor c1, TColor c2, TGDIPGradient kind, bool upper);

// What a popup menu offers to serve as a glow button's DropDownMenu. Popup is modal: it
// returns when the menu closes. Component() is the menu as a component (free notification
// clears the button's reference when it goes).
class IVodDropDownMenu {
public:
    virtual ~IVodDropDownMenu() = default;
    virtual TComponent* Component() = 0;
    virtual TPopupAlignment Alignment() const = 0;
    virtual void SetPopupComponent(TComponent* component) = 0;
    virtual void Popup(int X, int Y) = 0;
};

// The colours of a glow button per state. Setters store a different value and fire
// OnChange; BorderColorCheckedHot, TextColorDisabled, TranspHover and NoBorderDefault are
// plain fields.
class TGlowButtonAppearance : public TPersistent {
    WL_CLASS(TGlowButtonAppearance, TPersistent)
public:
    TGlowButtonAppearance();
    // Another appearance: every colour set, border (not BorderColorFocused), gradient and
    // text colour; other sources go to the inherited Assign.
    void Assign(const TPersistent* Source) override;
    // Restores the initial values.
    void SetDefaults();

    TNotifyEvent OnChange;

#define WL_GLOW_PROP(Type, Name) \
    Type Name() const { return F##Name; } \
    void Set##Name(Type value) { if (F##Name != value) { F##Name = value; Changed(); } }
    WL_GLOW_PROP(TColor, BorderColor) WL_GLOW_PROP(TColor, BorderColorHot) WL_GLOW_PROP(TColor, BorderColorDown)
    WL_GLOW_PROP(TColor, BorderColorDisabled) WL_GLOW_PROP(TColor, BorderColorChecked)
    WL_GLOW_PROP(TColor, BorderColorFocused)
    WL_GLOW_PROP(TColor, Color) WL_GLOW_PROP(TColor, ColorTo) WL_GLOW_PROP(TColor, ColorDown)
    WL_GLOW_PROP(TColor, ColorDownTo) WL_GLOW_PROP(TColor, ColorHot) WL_GLOW_PROP(TColor, ColorHotTo)
    WL_GLOW_PROP(TColor, ColorCheckedTo) WL_GLOW_PROP(TColor, ColorDisabled) WL_GLOW_PROP(TColor, ColorDisabledTo)
    WL_GLOW_PROP(TColor, ColorChecked) WL_GLOW_PROP(TColor, ColorMirror) WL_GLOW_PROP(TColor, ColorMirrorTo)
    WL_GLOW_PROP(TColor, ColorMirrorHot) WL_GLOW_PROP(TColor, ColorMirrorHotTo) WL_GLOW_PROP(TColor, ColorMirrorDown)
    WL_GLOW_PROP(TColor, ColorMirrorDownTo) WL_GLOW_PROP(TColor, ColorMirrorDisabledTo)
    WL_GLOW_PROP(TColor, ColorMirrorDisabled) WL_GLOW_PROP(TColor, ColorMirrorCheckedTo)
    WL_GLOW_PROP(TColor, ColorMirrorChecked)
    WL_GLOW_PROP(TGDIPGradient, GradientDown) WL_GLOW_PROP(TGDIPGradient, GradientMirror)
    WL_GLOW_PROP(TGDIPGradient, GradientMirrorHot) WL_GLOW_PROP(TGDIPGradient, Gradient)
    WL_GLOW_PROP(TGDIPGradient, GradientMirrorDown) WL_GLOW_PROP(TGDIPGradient, GradientHot)
    WL_GLOW_PROP(TGDIPGradient, GradientChecked) WL_GLOW_PROP(TGDIPGradient, GradientDisabled)
    WL_GLOW_PROP(TGDIPGradient, GradientMirrorChecked) WL_GLOW_PROP(TGDIPGradient, GradientMirrorDisabled)
    WL_GLOW_PROP(TColor, TextColorHot) WL_GLOW_PROP(TColor, TextColorDown) WL_GLOW_PROP(TColor, TextColorChecked)
    WL_GLOW_PROP(TColor, TextColor) WL_GLOW_PROP(bool, SystemFont)
#undef WL_GLOW_PROP
    TColor BorderColorCheckedHot() const { return FBorderColorCheckedHot; }
    void SetBorderColorCheckedHot(TColor value) { FBorderColorCheckedHot = value; }
    TColor TextColorDisabled() const { return FTextColorDisabled; }
    void SetTextColorDisabled(TColor value) { FTextColorDisabled = value; }
    bool TranspHover() const { return FTranspHover; }
    void SetTranspHover(bool value) { FTranspHover = value; }
    bool NoBorderDefault() const { return FNoBorderDefault; }
    void SetNoBorderDefault(bool value) { FNoBorderDefault = value; }

private:
    void Changed();
    TColor FBorderColor, FBorderColorHot, FBorderColorDown, FBorderColorDisabled, FBorderColorChecked,
        FBorderColorCheckedHot, FBorderColorFocused, FColor, FColorTo, FColorDown, FColorDownTo, FColorHot,
        FColorHotTo, FColorCheckedTo, FColorDisabled, FColorDisabledTo, FColorChecked, FColorMirror,
        FColorMirrorTo, FColorMirrorHot, FColorMirrorHotTo, FColorMirrorDown, FColorMirrorDownTo;
    TGDIPGradient FGradientDown, FGradientMirror, FGradientMirrorHot, FGradient, FGradientMirrorDown, FGradientHot;
    TColor FColorMirrorDisabledTo, FColorMirrorDisabled, FColorMirrorCheckedTo, FColorMirrorChecked;
    TGDIPGradient FGradientChecked, FGradientDisabled, FGradientMirrorChecked, FGradientMirrorDisabled;
    TColor FTextColorHot, FTextColorDown, FTextColorDisabled;
    bool FSystemFont, FTranspHover, FNoBorderDefault;
    TColor FTextColorChecked, FTextColor;
    bool FSilent = false;
};

// A parent whose glow buttons share one appearance (a toolbar with its own styler). A glow
// button on such a parent copies ChildGlowButtonAppearance() when it is loaded and when the
// application style changes; nullptr means the parent has none to give (the button then
// returns to its default look on a style change).
class IVodGlowButtonAppearanceSource {
public:
    virtual ~IVodGlowButtonAppearanceSource() = default;
    virtual TGlowButtonAppearance* ChildGlowButtonAppearance() const = 0;
};

// The style preset's normal, hot, down and checked colours (the checked hot border included)
// for AStyle, through the appearance's setters; colours the preset leaves open, and every
// colour for tsCustom, stay. The glow button's SetComponentStyle and the toolbar stylers
// share these colours, so buttons and bars of one style match.
void ApplyGlowButtonStyleColors(TGlowButtonAppearance* Appearance, TVodStyle AStyle);

// A key tip: a small topmost window with one or two characters, painted as a 16-band
// vertical gradient from Color to ColorTo with the text centred and a grey rounded frame.
class TShortCutHintWindow : public THintWindow {
    Q_OBJECT
    WL_CLASS(TShortCutHintWindow, THintWindow)
public:
    explicit TShortCutHintWindow(TComponent* owner);
    TColor Color() const { return FColor; }
    void SetColor(TColor value);
    TColor ColorTo() const { return FColorTo; }
    void SetColorTo(TColor value);
    // The window's text; the width grows to at least the width of "O" plus 8.
    void SetCaption(const QString& value) override;
    void Paint() override;
    void WMEraseBkgnd(TMessage& message) override;
    void Resize() override;

private:
    void EnsureMinimumWidth();
    TColor FColor = clInfoBk;
    TColor FColorTo = clInfoBk;
};

class TVodCustomGlowButton;
using TGlowButtonDrawEvent =
    std::function<void(TObject* Sender, TCanvas* Canvas, TRect& Rect, TGlowButtonState State)>;
using TSetButtonSizeEvent = std::function<void(TObject* Sender, int& W, int& H)>;
using TOnGetShortCutHintPos =
    std::function<void(TObject* Sender, TButtonSizeState ButtonSizeState, TShortCutHintPos& ShortCutHintPosition)>;

// The glow animation interval of every glow button (ms); 0 or less: no animation.
int GlowSpeed();
void SetGlowSpeed(int value);

class TVodCustomGlowButton : public TCustomControl, public IVodStyle, public IVodTones {
    Q_OBJECT
    WL_CLASS(TVodCustomGlowButton, TCustomControl)
public:
    // 100 x 41, default appearance, no double-click messages.
    explicit TVodCustomGlowButton(TComponent* owner);
    ~TVodCustomGlowButton() override;

    void Paint() override;
    void Click() override;
    void Loaded() override;
    // From another glow button: the look, behaviour and content properties, Action and
    // last Down (not Appearance, the drop-down properties, Style, GroupIndex, Layout or
    // WideCaption). Any other source is ignored.
    void Assign(const TPersistent* Source) override;
    TControlActionLinkClass GetActionLinkClass() const override;
    // The control base's values, then: GroupIndex (when CheckDefaults or the button has
    // none), ImageIndex and Down (as Checked) from a TCustomAction; then the auto size.
    void ActionChange(TObject* Sender, bool CheckDefaults) override;
    void SetComponentStyle(TVodStyle AStyle) override;
    void SetColorTones(const TColorTones& ATones) override;
    // A new text re-measures an auto-sized button (from code or from its action), then
    // repaints.
    void SetCaption(const QString& value) override;

    // The size the button needs in the given size state (ribbon groups): the face measured
    // with the size state's glyph size and layout, plus spacing, margins and drop-down area.
    void CalcButtonSize(TButtonSizeState SizeState, TSize& Size);
    // The size auto-sizing gives the button in SizeState, without changing it (OnSetButtonSize
    // is not asked): the one measure of size states, which auto-sizing applies and ribbon
    // groups read for their reduction steps.
    virtual TSize MeasureSizeState(TButtonSizeState SizeState);
    // With AutoSize: measures the face and sets Width and Height (OnSetButtonSize may change
    // them); without: repaints.
    void DoAutoSize();

    // Keyboard and key-tip click; opens the menu for a whole-button drop-down.
    void InvokeClick();
    // Opens DropDownMenu at the drop-down point (modal); nothing without a menu.
    void DoDropDown();
    void ShowShortCutHint();
    void HideShortCutHint();
    // The key-tip window (nullptr until first shown).
    TShortCutHintWindow* ShortCutHintWindow() const { return FShortCutHint; }

    virtual bool IsMenuDropDown() { return false; }
    virtual bool IsBorderVisible() { return FBorderStyle == bsSingle; }
    virtual bool IsDropDown() { return false; }
    virtual void SetIsOnRibbon(bool value) { FIsOnRibbon = value; }
    bool IsOnRibbon() const { return FIsOnRibbon; }
    // The repeat timer's tick.
    virtual void RepeatTimerExpired();
    QString Version() const;
    void SetVersion(const QString&) {}

    // Properties (see the class's manual above for their meaning).
    TGlowButtonAppearance* Appearance() const { return FAppearance.get(); }
    void SetAppearance(const TGlowButtonAppearance* value);
    TAntiAlias AntiAlias() const { return FAntiAlias; }
    void SetAntiAlias(TAntiAlias value) { if (value != FAntiAlias) { FAntiAlias = value; Invalidate(); } }
    TBorderStyle BorderStyle() const { return FBorderStyle; }
    void SetBorderStyle(TBorderStyle value) { FBorderStyle = value; Invalidate(); }
    bool Cancel() const { return FCancel; }
    void SetCancel(bool value) { FCancel = value; }
    bool Default() const { return FDefault; }
    void SetDefault(bool value) { FDefault = value; FActive = value; }
    TFocusType FocusType() const { return FFocusType; }
    void SetFocusType(TFocusType value) { FFocusType = value; }
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value) { FImageIndex = value; DoAutoSize(); }
    // Image lists of the glyph (not owned; cleared when the list is freed first). Images is
    // the normal list, HotImages the one while hot, DisabledImages the one while disabled
    // (drawn in full colour); without DisabledImages a disabled button draws its list
    // greyed. A change of a list repaints the button (Images: auto size too).
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* value);
    TCustomImageList* DisabledImages() const { return FDisabledImages; }
    void SetDisabledImages(TCustomImageList* value);
    TCustomImageList* HotImages() const { return FHotImages; }
    void SetHotImages(TCustomImageList* value);
    // Whether an action list's images replace the button's own lists (ipActionList) or
    // serve only when it has none (ipOwnLists).
    TImageListType ImageListType() const { return FImageListType; }
    void SetImageListType(TImageListType value);
    // The list used when no other list applies (nullptr until a descendant makes it).
    TCustomImageList* InternalImages() const { return FInternalImages.get(); }
    int MarginVert() const { return FMarginVert; }
    void SetMarginVert(int value) { if (value != FMarginVert) { FMarginVert = value; DoAutoSize(); } }
    int MarginHorz() const { return FMarginHorz; }
    void SetMarginHorz(int value) { if (value != FMarginHorz) { FMarginHorz = value; DoAutoSize(); } }
    int ModalResult() const { return FModalResult; }
    void SetModalResult(int value) { FModalResult = value; }
    TStrings* Notes() const;
    void SetNotes(const TStrings* value);
    TFont* NotesFont() const { return FNotesFont.get(); }
    void SetNotesFont(const TFont* value);
    TVodHintInfo* OfficeHint() const { return FOfficeHint.get(); }
    void SetOfficeHint(const TVodHintInfo* value);
    TGDIPPicture* Picture() const { return FIPicture.get(); }
    void SetPicture(const TGDIPPicture* value);
    TGDIPPicture* DisabledPicture() const { return FIDisabledPicture.get(); }
    void SetDisabledPicture(const TGDIPPicture* value);
    TGDIPPicture* HotPicture() const { return FIHotPicture.get(); }
    void SetHotPicture(const TGDIPPicture* value);
    TGDIPPicture* DownPicture() const { return FIDownPicture.get(); }
    void SetDownPicture(const TGDIPPicture* value);
    TButtonPosition Position() const { return FButtonPosition; }
    void SetPosition(TButtonPosition value) { FButtonPosition = value; Invalidate(); }
    int InitRepeatPause() const { return FInitRepeatPause; }
    void SetInitRepeatPause(int value) { FInitRepeatPause = value; }
    int RepeatPause() const { return FRepeatPause; }
    void SetRepeatPause(int value) { FRepeatPause = value; }
    bool RepeatClick() const { return FRepeatClick; }
    void SetRepeatClick(bool value) { FRepeatClick = value; }
    bool Rounded() const { return FRounded; }
    void SetRounded(bool value) { if (value != FRounded) { FRounded = value; Invalidate(); } }
    QString ShortCutHint() const { return FShortCutHintText; }
    void SetShortCutHint(const QString& value) { FShortCutHintText = value; }
    TShortCutHintPos ShortCutHintPos() const { return FShortCutHintPos; }
    void SetShortCutHintPos(TShortCutHintPos value) { FShortCutHintPos = value; }
    bool ShowCaption() const { return FShowCaption; }
    void SetShowCaption(bool value) { FShowCaption = value; DoAutoSize(); }
    bool ShowDisabled() const { return FShowDisabled; }
    void SetShowDisabled(bool value) { FShowDisabled = value; Invalidate(); }
    int Spacing() const { return FSpacing; }
    void SetSpacing(int value) { if (value != FSpacing) { FSpacing = value; Invalidate(); } }
    bool Transparent() const { return FTransparent; }
    void SetTransparent(bool value) { if (value != FTransparent) { FTransparent = value; Invalidate(); } }
    bool UseAppearance() const { return FUseAppearance; }
    void SetUseAppearance(bool value) { FUseAppearance = value; }
    bool WordWrap() const { return FWordWrap; }
    void SetWordWrap(bool value) { if (value != FWordWrap) { FWordWrap = value; Invalidate(); } }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value) { if (value != FAutoSize) { FAutoSize = value; DoAutoSize(); } }
    StringTrimming Trimming() const { return FTrimming; }
    void SetTrimming(StringTrimming value) { if (value != FTrimming) { FTrimming = value; Invalidate(); } }
    bool DesignClicks() const { return FDesignClicks; }
    void SetDesignClicks(bool value) { FDesignClicks = value; }
    bool DoubleClicks() const { return FDoubleClicks; }
    void SetDoubleClicks(bool value);
    bool StaticButton() const { return FStaticButton; }
    void SetStaticButton(bool value) { FStaticButton = value; }
    // Set on buttons a toolbar customizer made, with the index of their command (-1 none).
    bool CustomizerCreated() const { return FCustomizerCreated; }
    void SetCustomizerCreated(bool value) { FCustomizerCreated = value; }
    int CommandID() const { return FCommandID; }
    void SetCommandID(int value) { FCommandID = value; }
    bool DrawSplitLineAlways() const { return FDrawSplitLineAlways; }
    void SetDrawSplitLineAlways(bool value);
    QString WideCaption() const { return FWideCaption; }
    void SetWideCaption(const QString& value);
    TVodStyle UIStyle() const { return FVodStyle; }
    void SetUIStyle(TVodStyle value) { SetComponentStyle(value); }

    bool Down() const { return FDownChecked; }
    void SetDown(bool value);
    bool AllowAllUp() const { return FAllowAllUp; }
    void SetAllowAllUp(bool value);
    int GroupIndex() const { return FGroupIndex; }
    void SetGroupIndex(int value);
    bool AlwaysShowAccel() const { return FAlwaysShowAccel; }
    void SetAlwaysShowAccel(bool value) { if (value != FAlwaysShowAccel) { FAlwaysShowAccel = value; Invalidate(); } }
    TButtonLayout Layout() const { return FLayout; }
    void SetLayout(TButtonLayout value) { FLayout = value; Invalidate(); }
    TVodButtonStyle Style() const { return FStyle; }
    void SetStyle(TVodButtonStyle value) { FStyle = value; }
    TButtonSizeState MaxButtonSizeState() const { return FMaxButtonSizeState; }
    void SetMaxButtonSizeState(TButtonSizeState value);
    TButtonSizeState MinButtonSizeState() const { return FMinButtonSizeState; }
    void SetMinButtonSizeState(TButtonSizeState value);
    TButtonSizeState ButtonSizeState() const { return FButtonSizeState; }
    void SetButtonSizeState(TButtonSizeState value);
    bool DropDownButton() const { return FDropDownButton; }
    void SetDropDownButton(bool value) { if (value != FDropDownButton) { FDropDownButton = value; Invalidate(); } }
    TDropDownPosition DropDownPosition() const { return FDropDownPosition; }
    void SetDropDownPosition(TDropDownPosition value) { if (value != FDropDownPosition) { FDropDownPosition = value; Invalidate(); } }
    TDropDownDirection DropDownDirection() const { return FDropDownDirection; }
    void SetDropDownDirection(TDropDownDirection value) { if (value != FDropDownDirection) { FDropDownDirection = value; Invalidate(); } }
    bool DropDownSplit() const { return FDropDownSplit; }
    void SetDropDownSplit(bool value) { FDropDownSplit = value; }
    int DropDownWidth() const { return FDropDownWidth; }
    void SetDropDownWidth(int value) { if (value != FDropDownWidth) { FDropDownWidth = value; Invalidate(); } }
    IVodDropDownMenu* DropDownMenu() const { return FDropDownMenu; }
    void SetDropDownMenu(IVodDropDownMenu* value);
    TVodButtonState State() const { return FState; }
    void SetState(TVodButtonState value) { FState = value; }
    bool DroppedDown() const { return FDroppedDown; }

    // Owner hooks and events.
    TNotifyEvent OnDropDown;
    TGlowButtonDrawEvent OnDrawButton;
    TSetButtonSizeEvent OnSetButtonSize;
    TOnGetShortCutHintPos OnGetShortCutHintPos;
    TNotifyEvent OnInternalClick;
    TNotifyEvent OnInternalDropDown;
    TKeyEvent OnInternalKeyDown;

    // The glow and repeat timers (nullptr when none exists).
    TTimer* GlowTimer() const { return FTimer; }
    TTimer* RepeatTimer() const { return FRepeatTimer; }
    int StepHover() const { return FStepHover; }
    int StepPush() const { return FStepPush; }

    // Message handlers.
    void CMMouseEnter(TMessage& message) override;
    void CMMouseLeave(TMessage& message) override;
    void WMLButtonDown(TMessage& message) override;
    void WMLButtonUp(TMessage& message) override;
    void CMEnabledChanged(TMessage& message) override;
    void CMButtonPressed(TMessage& message) override;
    void CMDialogKey(TMessage& message) override;
    void CMDialogChar(TMessage& message) override;
    // When an enclosing toolbar takes the button's keys (OnInternalKeyDown: a ribbon group, or a
    // toolbar container's toolbar), the arrow keys reach KeyDown instead of moving the form's
    // focus; Escape goes to the form's dialog keys first, as for any control.
    void WMGetDlgCode(TMessage& message) override;
    void CMTextChanged(TMessage& message) override;
    void CMFontChanged(TMessage& message) override;
    void CMFocusChanged(TMessage& message) override;
    void CMStyleChanged(TMessage& message) override;
    // The appearance the parent shares with its glow buttons (IVodGlowButtonAppearanceSource),
    // or nullptr.
    TGlowButtonAppearance* ParentGlowButtonAppearance() const;
    void WMEraseBkgnd(TMessage& message) override;
    void WMSetFocus(TMessage& message) override;
    void WMKillFocus(TMessage& message) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void KeyDown(WORD& key, TShiftState shift) override;
    void KeyPress(QChar& key) override;
    void KeyUp(WORD& key, TShiftState shift) override;
    void DoEnter() override;
    void DoExit() override;

protected:
    friend class TVodGlowButtonActionLink;
    // The internal image list, made on first use.
    TCustomImageList* EnsureInternalImages();
    virtual void AfterPaintButton() {}
    virtual void PaintButtonOverlay(TCanvas*, const TRect&) {}
    // Lets a descendant replace the picture chosen for this paint.
    virtual void AdjustPicture(TGDIPPicture*&) {}
    void Notification(TComponent* component, TOperation operation) override;

private:
    void GlowTimerTick();
    void StartGlowTimer(int interval);
    void FreeGlowTimer();
    void MouseCheck();
    void GroupBroadcast();
    void RefreshHintColors();
    void AppearanceChanged();
    int DropDownAreaSize();
    TPoint MenuPoint();
    // The face routine: paints the face for the current state, or with measure only
    // computes the size the glyph, caption and notes need (requested: glyph size forced by
    // a small size state, 0 x 0 otherwise).
    TSize PaintFace(TCanvas* canvas, bool measure, TSize requested, TGDIPPicture* picture, bool showText,
                    TButtonLayout layout, TDropDownPosition dropDownPosition, TCustomImageList* images,
                    bool imageEnabled);
    TGDIPPicture* ChosenPicture(bool withDownPicture);
    // The image list of the current state and whether its pictures draw enabled.
    TCustomImageList* ChosenImages(bool& imageEnabled);
    // The images of the action's list, when it has some, in place of or in the absence of
    // images (Paint's rule; measuring uses the action list only for the same image index).
    void ApplyActionImages(TCustomImageList*& images, bool& imageEnabled, bool measuring);
    // The requested glyph size of the current size state; a list glyph then replaces the
    // picture.
    TSize RequestedGlyph(bool small, TCustomImageList* images, TGDIPPicture*& picture);
    void AutoSizePass(TCanvas* canvas);
    void RepairCorners(TCanvas* canvas);
    TCustomForm* ParentFormOf();

    bool FActive = false, FDown = false, FLeftDown = false, FMouseDown = false;
    TTimer* FTimer = nullptr;
    int FStepHover = 0, FStepPush = 0, FTimeInc = 0;
    TGlowState FGlowState = gsNone;
    int FImageIndex = -1;
    TCustomImageList* FImages = nullptr;
    TCustomImageList* FDisabledImages = nullptr;
    TCustomImageList* FHotImages = nullptr;
    TChangeLink FImageChangeLink, FDisabledImageChangeLink, FHotImageChangeLink;
    std::unique_ptr<TCustomImageList> FInternalImages;
    TImageListType FImageListType = ipActionList;
    // Whether the action's Checked, respectively GroupIndex, agreed with the button when
    // the link last asked (the release rules read them).
    bool FCheckLinked = false, FGroupIndexLinked = false;
    TVodButtonState FState = absUp;
    bool FMouseInControl = false, FHasMouse = false, FMouseEnter = false;
    bool FDownChecked = false, FInitialDown = false, FDragging = false;
    TVodButtonStyle FStyle = bsButton;
    int FGroupIndex = 0;
    bool FAllowAllUp = false, FTransparent = false;
    TButtonLayout FLayout = blGlyphLeft;
    bool FDropDownButton = false, FDropDownSplit = true;
    int FDropDownWidth = 14;
    TDropDownDirection FDropDownDirection = ddDown;
    IVodDropDownMenu* FDropDownMenu = nullptr;
    TDropDownPosition FDropDownPosition = dpRight;
    std::unique_ptr<TGlowButtonAppearance> FAppearance;
    std::unique_ptr<TGDIPPicture> FIPicture, FIDisabledPicture, FIHotPicture, FIDownPicture;
    bool FShowCaption = true;
    TAntiAlias FAntiAlias = aaClearType;
    int FModalResult = 0;
    bool FDefault = false, FCancel = false, FInButton = false;
    TBorderStyle FBorderStyle = bsSingle;
    TButtonPosition FButtonPosition = bpStandalone;
    std::unique_ptr<TVodHintInfo> FOfficeHint;
    TFocusType FFocusType = ftBorder;
    TShortCutHintWindow* FShortCutHint = nullptr; // owned through the component tree
    TShortCutHintPos FShortCutHintPos = shpTop;
    QString FShortCutHintText;
    bool FShowDisabled = true, FDroppedDown = false;
    int FSpacing = 2;
    bool FAutoSize = false, FWordWrap = true;
    int FMarginVert = 1, FMarginHorz = 1;
    bool FRounded = true;
    QString FWideCaption;
    TTimer* FRepeatTimer = nullptr;
    int FInitRepeatPause = 400, FRepeatPause = 100;
    bool FRepeatClick = false, FPainting = false;
    TButtonSizeState FButtonSizeState = bsLarge, FMaxButtonSizeState = bsLarge, FMinButtonSizeState = bsGlyph;
    TButtonLayout FOldLayout = blGlyphLeft;
    TDropDownPosition FOldDropDownPosition = dpRight;
    std::unique_ptr<TStringList> FNotes;
    std::unique_ptr<TFont> FNotesFont;
    bool FGotButtonClick = false, FHasFocus = false, FKeepDown = false;
    TVodStyle FCompStyle = tsCustom;
    bool FAlwaysShowAccel = false, FDrawSplitLineAlways = false, FDesignClicks = false, FUseAppearance = false;
    bool FDoubleClicks = false, FGotDownKey = false, FCheckBeforeAction = false;
    TVodStyle FVodStyle = tsCustom;
    bool FHot = false, FIsOnRibbon = false, FStaticButton = false, FCustomizerCreated = false;
    int FCommandID = -1;
    bool FDoAutoSize = false, FFirstPaint = true;
    StringTrimming FTrimming = StringTrimmingNone;
};

// The link through which a glow button follows an action: Checked reaches Down, GroupIndex
// the group, and ImageIndex the glyph. The tests also record the agreement in the button.
// SetImageIndex passes the index on while the group agrees (it tests the group, not the
// image, and so a button whose ImageIndex was changed on its own still follows).
class TVodGlowButtonActionLink : public TControlActionLink {
public:
    explicit TVodGlowButtonActionLink(TControl* client);
    bool IsCheckedLinked() override;
    bool IsGroupIndexLinked() override;
    bool IsHelpLinked() override;
    bool IsImageIndexLinked() override;
    void SetChecked(bool value) override;
    void SetGroupIndex(int value) override;
    void SetImageIndex(int value) override;

protected:
    void AssignClient(TControl* client) override;

private:
    int FImageIndex = 0; // the last image index passed on
    TVodCustomGlowButton* FGlowClient = nullptr;
};

// The published glow button.
class TVodGlowButton : public TVodCustomGlowButton {
    Q_OBJECT
    WL_CLASS(TVodGlowButton, TVodCustomGlowButton)
public:
    explicit TVodGlowButton(TComponent* owner) : TVodCustomGlowButton(owner) {}
};

// Registers TVodCustomGlowButton and TVodGlowButton with their published properties.
void RegisterVodGlowButtonClasses();
