#pragma once
// The ribbon form (TVodToolBarForm): a form whose title bar is replaced by the ribbon pager
// (VodToolBarPager.h) sitting on it as a child control. The pager draws the caption, the
// application button and the caption buttons; the form does the window's side of it.
//
// With SubclassAsRibbon (the default) the window is frameless and sizeable whatever its
// BorderStyle: the form draws a one-pixel frame in the frame colour (the pager's styler
// FormBorderColor, else $808080) while normal, answers WM_NCHITTEST with sizing bands along
// its edges (RibbonFormHitTest; the pager hands the presses on its own edge strips to it),
// and below 300 pixels of width puts the pager into hide state (its caption bar only).
//
// Flat tones (SetColorTones, also applied by the pager when it takes tones): the form draws a
// coloured border with two-pixel side lines, insets its children by 2 (and by 16 at the
// bottom with SizeGrip, where it draws a size grip), and snaps to maximized when a move of
// our own ends with its top near the work area's top (SnapsToMaximized; so does a form whose
// ribbon does not own the caption; a window manager snaps its own moves). Tones given while
// the form loads are applied once loading is over ("TBSetMetro" posted from Loaded); a form
// made later takes the last applied tones (MetroColorTones), so all ribbon forms agree.
//
// Linux has no desktop composition: glass mode (FIsAeroVista) is never chosen and the
// glass-only branches are not built.
//
// Error model: SwitchFromDockPanelToRibbon and SwitchFromRibbonToDockPanel raise EInvalidCast
// ("Invalid class typecast") when the control's owner is not a windowed control. Nothing else
// raises. Thread-safety: UI thread only.
#include "platform/gui/Forms.h"
#include "ui/base/VodStyleIF.h"

#include <memory>

class TControlCanvas;
class TVodDockPanel;
class TVodToolBarPager;

// The sizing answer of a normal ribbon form's frame at P (client coordinates) on a form of
// Width x Height, each later test overriding: Y < 3 top, X < 3 left, X > Width - 12 right,
// Y > Height - 12 bottom, then the 20 x 20 corners. Inherited is returned where no band
// lies and for every point of a form that is not wsNormal.
int RibbonFormHitTest(TPoint P, int Width, int Height, TWindowState State, int Inherited);

// Whether a move that ended with the pointer at client X CursorX snaps the form to maximized:
// X <= Width - 100, the form's Top less than 20 below the work area's top, automatic
// maximizing not suppressed and the user's window-arrangement setting on.
bool SnapsToMaximized(int CursorX, int Width, int Top, int WorkAreaTop, bool NoAutoMax, bool WinArrange);

// The user's window-arrangement (snap) setting: HKCU "Control Panel\Desktop" value
// "WindowArrangementActive" is "1". A key that cannot be opened, or a value that cannot be
// read as text, leaves it on; a missing value reads as empty (off).
bool WindowArrangementActive();

class TVodToolBarForm : public TForm {
    Q_OBJECT
    WL_CLASS(TVodToolBarForm, TForm)
public:
    // A form built from a form resource (the resource's Loaded follows; a form built in
    // code calls Loaded itself): reads the window-arrangement setting, and takes the last
    // applied tones once loaded.
    explicit TVodToolBarForm(TComponent* AOwner);
    // A form without a resource: takes the last applied tones at once; never snaps.
    TVodToolBarForm(TComponent* AOwner, int Dummy);
    ~TVodToolBarForm() override;

    // ---- Properties ------------------------------------------------------------------------
    // The ribbon owns the caption (frameless, sized by the form's own bands); off makes the
    // form an ordinary one. A change re-lays out the children.
    bool SubclassAsRibbon() const { return FSubClassAsRibbon; }
    void SetSubclassAsRibbon(bool Value);
    // Stored only (the window has no drop shadow of ours).
    bool NoDropShadow() const { return FNoDropShadow; }
    void SetNoDropShadow(bool Value) { FNoDropShadow = Value; }
    // A thin frame of the form's own (UsesSingleBorder); the border style becomes bsNone.
    bool SingleBorder() const { return FSingleBorder; }
    void SetSingleBorder(bool Value);
    // A frame pen of Round(4 x DPI scale) pixels when the form draws a single or flat border.
    bool ThickBorder() const { return FThickBorder; }
    void SetThickBorder(bool Value);
    // The size grip of the flat-tones look and its dot colour.
    bool SizeGrip() const { return FSizeGrip; }
    void SetSizeGrip(bool Value);
    TColor SizeGripColor() const { return FSizeGripColor; }
    void SetSizeGripColor(TColor Value);
    // Rescaling to the screen's pixels per inch (which always equals the form's here).
    bool AutoScale() const { return FAutoScale; }
    void SetAutoScale(bool Value) { FAutoScale = Value; }

    // ---- Tones -----------------------------------------------------------------------------
    // Enters the flat-tones look with these colours (border and grip in Selected.BrushColor)
    // and hands them to the ribbon. Ignored while it runs already; while loading (or with
    // tones pending) they are kept and applied once after loading.
    void SetColorTones(const TColorTones& ATones);
    // Leaves the flat-tones look (the ribbon calls it when it leaves its flat mode).
    void LeaveFlatTones();
    bool FlatTones() const { return FItones; }
    // What the ribbon writes after handing over its tones: the border colour and side-line
    // width of the flat look, and whether office tones were applied.
    TColor BorderColor() const { return FBorderClr; }
    void SetBorderColor(TColor Value) { FBorderClr = Value; }
    int BorderWidth() const { return FBorderWidth; }
    void SetBorderWidth(int Value) { FBorderWidth = Value; }
    bool Office2013() const { return FOffice2013; }
    void SetOffice2013(bool Value) { FOffice2013 = Value; }
    // Tones given while loading wait for "TBSetMetro".
    bool TonesPending() const { return FDoSetMetro; }
    // Suppresses snapping (the ribbon sets it around its restore and minimize clicks).
    bool NoAutoMax() const { return FNoAutoMax; }
    void SetNoAutoMax(bool Value) { FNoAutoMax = Value; }
    bool WinArrange() const { return FWinArrange; }

    // ---- Queries ---------------------------------------------------------------------------
    bool IsAeroVista() const { return FIsAeroVista; }
    bool UsesSingleBorder() const { return FSingleBorder && !FIsAeroVista; }
    // Maximized and, with size constraints, filling the work area (10 and 30 pixels spare).
    bool IsFullyMaximized() const;
    // The first ribbon pager among the form's child controls, or nullptr.
    TVodToolBarPager* Ribbon() const;
    // Its scaled caption height, -1 without one.
    int GetRibbonCaptionHeight() const;
    // Always -1: no glass.
    int GetGlassTabHeight() const { return -1; }
    // The colour of the drawn frame: the ribbon's styler FormBorderColor, else $808080.
    TColor FrameColor() const;

    // ---- Ribbon and dock panel -------------------------------------------------------------
    // The dock panel goes to its owner, the ribbon onto the form; the ribbon owns the caption.
    void SwitchFromDockPanelToRibbon(TVodDockPanel* ADockPanel, TVodToolBarPager* ARibbon);
    // The ribbon goes to its owner, the dock panel onto the form; an ordinary sizeable form.
    void SwitchFromRibbonToDockPanel(TVodToolBarPager* ARibbon, TVodDockPanel* ADockPanel);
    // First use: the ribbon shows (and, for the second, the dock panel replaces it again).
    void InitRibbonAndDockPanel(TVodToolBarPager* ARibbon, TVodDockPanel* ADockPanel);
    void InitDockPanelAndRibbon(TVodDockPanel* ADockPanel, TVodToolBarPager* ARibbon);

    // ---- Overrides -------------------------------------------------------------------------
    void Loaded() override;
    void WndProc(TMessage& Message) override;
    void AdjustClientRect(TRect& Rect) override;
    void PaintWindow(HDC DC) override;
    void WMSize(TMessage& Message) override;
    void WMNCHitTest(TMessage& Message) override;
    bool SizeableFrame() const override;
    // The form's face: frame lines and the size grip (after the inherited background).
    virtual void Paint();
    TCanvas* Canvas() const;

protected:
    bool FixedSizeFrame() const override;
    Qt::WindowFlags WantedWindowFlags() const override;
    void changeEvent(QEvent* Event) override;

private:
    void InitColorTones();
    // The window parameters of a ribbon form: non-glass ribbon forms take bsSingle
    // (bsSizeable while switching to a dock panel); then the window flags follow.
    void ApplyCreateParams();
    void RecreateWnd();
    void UpdateAero();
    void ApplySingleBorder(bool Value);
    void EnterFlatTones();
    // Re-lays out the children (a width nudge).
    void NudgeWidth();
    void PaintSizeGrip();
    // Below 300 pixels of width the ribbon shows its caption bar only, above it all of it.
    void ApplyRibbonWidthRule();
    // A move of our own ended with the pointer at ScreenPoint: snaps when the rule says so.
    void MoveEnded(TPoint ScreenPoint);

    bool FIsAeroVista = false;
    bool FDestroying = false;
    bool FActivated = false;
    bool FSubClassAsRibbon = true;
    bool FNoDropShadow = false;
    bool FDoNotSizeWindow = false;
    bool FSwitchingOnXP = false;
    bool FSingleBorder = false;
    bool FThickBorder = false;
    bool FSizeGrip = false;
    TColor FSizeGripColor = TColor(0xF2BC00);
    bool FAutoScale = false;
    TBorderStyle FInitBorderStyle = bsSizeable;
    bool FItones = false;
    bool FOffice2013 = false;
    bool FItonesBeingSet = false;
    bool FConstructing = false;
    TBorderStyle FOldBorderStyle = bsSizeable;
    bool FOldCtl3D = true;
    TColor FBorderClr = clNone;
    bool FDoSetMetro = false;
    int FBorderWidth = 0;
    bool FNoAutoMax = false;
    bool FWinArrange = false;
    std::unique_ptr<TControlCanvas> FCanvas;
};

// Registers the published properties of TVodToolBarForm.
void RegisterVodToolBarFormClasses();
