#pragma once
// The Office status bar control: a row of panels (mini-HTML text by default, plain text,
// time, date, key states, progress gauges, images, image rows, animations, owner drawing,
// shortened texts) coloured by a status bar styler, with a 100 ms timer that refreshes the
// time, date and key-state panels, steps animations and makes blinking HTML text blink; a
// size grip, panel click and double-click events, hyperlinks and per-panel hints.
//
// Hyperlinks: a press on an http, https or mailto address opens it through ShellOpener (the
// shell by default); every other address is reported through OnAnchorClick.
//
// Hints: over a panel the bar hands its HintControl to the hint system with the panel's
// OfficeHint; with AnchorHint on and the mouse over a hyperlink, the hint text is the link's
// title, or its address when it has none.
//
// Auto-size panels: HTML panels take their measured text width + 10, text kinds (text, time,
// date, key states with their long text "NUM", "CAP", "SCRL", image panels with their image)
// the measured width + 12, the last one 16 more while SizeGrip is on; never below MinWidth.
//
// Right to left: under a right-to-left system locale (SysLocaleRightToLeft) a bar whose
// BiDiMode is bdRightToLeft aligns every panel's content to the right; the simple text ends
// at the right edge for bdRightToLeft whatever the locale. Hyperlinks are hit where drawn.
//
// Error model: nothing raises; a StretchPanel out of range is ignored.
// Thread-safety: UI thread only.
#include "platform/core/Collection.h"
#include "platform/gui/Controls.h"
#include "ui/statusbar/HTMLEngine.h"
#include "ui/statusbar/VodOfficeStatusBar.h"
#include "ui/statusbar/VodOfficeStatusBarStylers.h"

#include <QStringList>
#include <functional>
#include <memory>

class TVodOfficeStatusBar;
class TVodOfficeStatusPanel;
class TVodHintInfo;

enum TVodOfficeStatusPanelStyle {
    psHTML, psText, psOwnerDraw, psTime, psDate, psNumLock, psCapsLock, psScrollLock, psProgress, psImage,
    psImageList, psAnimation, psEllipsText, psFileEllipsText
};
enum TPanelAppearanceStyle { psLight, psDark };
enum TVerticalPanelAlignment { vpaTop, vpaCenter, vpaBottom };
enum TURLStyle { usUnderline, usNone };

using TPanelClick = std::function<void(TObject* sender, int PanelIndex)>;
using TAnchorClick = std::function<void(TObject* sender, const QString& Anchor)>;
// Owner drawing of a psOwnerDraw panel in its unadjusted paint rectangle; the background is
// drawn and the canvas font set when it runs.
using TDrawPanelEvent = std::function<void(TVodOfficeStatusBar* StatusBar, TVodOfficeStatusPanel* Panel,
                                           const TRect& Rect)>;

// The invisible control the bar hands to the hint system, so that a rich-hint window reads
// the hint of the panel under the mouse from its OfficeHint.
class TDummyHintControl : public TControl {
    WL_CLASS(TDummyHintControl, TControl)
public:
    explicit TDummyHintControl(TComponent* owner);
    ~TDummyHintControl() override;
    TVodHintInfo* OfficeHint() const { return FOfficeHint.get(); }
    void SetOfficeHint(const TVodHintInfo* value);

private:
    std::unique_ptr<TVodHintInfo> FOfficeHint;
};

class TVodOfficeStatusPanel : public TCollectionItem {
    WL_CLASS(TVodOfficeStatusPanel, TCollectionItem)
public:
    explicit TVodOfficeStatusPanel(TCollection* collection);
    ~TVodOfficeStatusPanel() override;

    QString Text() const { return FText; }
    // Stores a different text and repaints the bar (auto-size panels are sized again).
    void SetText(const QString& value);
    TVodOfficeStatusPanelStyle Style() const { return FStyle; }
    void SetStyle(TVodOfficeStatusPanelStyle value);
    int Width() const { return FWidth; }
    void SetWidth(int value);
    int MinWidth() const { return FMinWidth; }
    void SetMinWidth(int value) { FMinWidth = value; }
    bool AutoSize() const { return FAutoSize; }
    void SetAutoSize(bool value);
    TAlignment Alignment() const { return FAlignment; }
    void SetAlignment(TAlignment value);
    TVerticalPanelAlignment VAlignment() const { return FVAlignment; }
    void SetVAlignment(TVerticalPanelAlignment value);
    TPanelAppearanceStyle AppearanceStyle() const { return FAppearanceStyle; }
    void SetAppearanceStyle(TPanelAppearanceStyle value);
    bool Button() const { return FButton; }
    void SetButton(bool value);
    bool Enabled() const { return FEnabled; }
    void SetEnabled(bool value);
    int HTMLOffsetX() const { return FHTMLOffsetX; }
    void SetHTMLOffsetX(int value);
    int HTMLOffsetY() const { return FHTMLOffsetY; }
    void SetHTMLOffsetY(int value);
    TProgressStyle* Progress() const { return FProgress.get(); }
    void SetProgress(const TProgressStyle* value);
    qint64 PanelTag() const { return FTag; }
    void SetPanelTag(qint64 value) { FTag = value; }
    // Image of a psImage panel in the bar's Images (-1 none).
    int ImageIndex() const { return FImageIndex; }
    void SetImageIndex(int value);
    // Frames of a psAnimation panel (not owned; cleared when the list is freed first). A
    // change of the list repaints the panel.
    TCustomImageList* AnimationImages() const { return FAnimationImages; }
    void SetAnimationImages(TCustomImageList* value);
    // Timer ticks between frames minus one; a negative value is ignored.
    int AnimationDelay() const { return FAnimationDelay; }
    void SetAnimationDelay(int value);
    // Show the current frame (else always frame 0).
    bool Animated() const { return FAnimated; }
    void SetAnimated(bool value);
    int AnimationIndex() const { return FAnimationIndex; }
    // FormatDateTime formats of psTime and psDate panels (the global ones at creation).
    QString TimeFormat() const { return FTimeFormat; }
    void SetTimeFormat(const QString& value);
    QString DateFormat() const { return FDateFormat; }
    void SetDateFormat(const QString& value);
    // Rich hint shown while the mouse is over the panel.
    TVodHintInfo* OfficeHint() const { return FOfficeHint.get(); }
    void SetOfficeHint(const TVodHintInfo* value);
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    // Stores a different mode and stops following the bar's.
    void SetBiDiMode(TBiDiMode value);
    bool ParentBiDiMode() const { return FParentBiDiMode; }
    void SetParentBiDiMode(bool value);
    // Takes the bar's BiDiMode while ParentBiDiMode is set.
    void ParentBiDiModeChanged();
    // The system locale reads right to left and BiDiMode is bdRightToLeft.
    bool UseRightToLeftAlignment() const;
    // The system locale reads right to left and BiDiMode is not bdLeftToRight.
    bool UseRightToLeftReading() const;

    // Image index list of a psImageList panel: GetImageIndexes gives -1 beyond the list;
    // SetImageIndexes pads with -1 up to index. A negative index raises EStringListError in
    // both.
    int GetImageIndexes(int index) const;
    void SetImageIndexes(int index, int value);
    void ClearImageIndexes();
    int ImageCount() const { return int(FImageIndexes.size()); }

    // Position + 1 while below Max; a full gauge stays at Max.
    void StepIt();
    // The panel's hit-test rectangle.
    TRect Rect() const;
    QString DisplayName() const override;
    // Copies Text, Width, Alignment, Style, DateFormat, TimeFormat, Progress, OfficeHint,
    // AppearanceStyle, AutoSize, MinWidth, VAlignment and Tag from another panel.
    void Assign(const TPersistent* source) override;

    std::function<void()> OnChange;

private:
    TVodOfficeStatusBar* Bar() const;
    void Changed(bool allItems);

    QString FText;
    TVodOfficeStatusPanelStyle FStyle = psHTML;
    int FWidth = 50, FMinWidth = 20;
    bool FAutoSize = false;
    TAlignment FAlignment = taLeftJustify;
    TVerticalPanelAlignment FVAlignment = vpaCenter;
    TPanelAppearanceStyle FAppearanceStyle = psLight;
    bool FButton = false, FEnabled = true;
    int FHTMLOffsetX = 1, FHTMLOffsetY = 1;
    std::unique_ptr<TProgressStyle> FProgress;
    qint64 FTag = 0;
    int FImageIndex = -1;
    TCustomImageList* FAnimationImages = nullptr;
    TChangeLink FAnimationChangeLink;
    int FAnimationDelay = 0;
    bool FAnimated = false;
    int FAnimationIndex = 0;
    QString FTimeFormat, FDateFormat;
    std::unique_ptr<TVodHintInfo> FOfficeHint;
    TBiDiMode FBiDiMode = bdLeftToRight;
    bool FParentBiDiMode = true;
    QStringList FImageIndexes;

    friend class TVodOfficeStatusBar;
};

class TVodOfficeStatusPanels : public TCollection {
    WL_CLASS(TVodOfficeStatusPanels, TCollection)
public:
    explicit TVodOfficeStatusPanels(TVodOfficeStatusBar* bar);
    TVodOfficeStatusBar* StatusBar() const { return FStatusBar; }
    TVodOfficeStatusPanel* Add() { return static_cast<TVodOfficeStatusPanel*>(TCollection::Add()); }
    TVodOfficeStatusPanel* GetItem(int index) const { return static_cast<TVodOfficeStatusPanel*>(Items(index)); }
    void SetItem(int index, const TVodOfficeStatusPanel* value) { SetItems(index, value); }

protected:
    // A panel's own change repaints it; adding, deleting, clearing or moving panels repaints
    // the bar.
    void ChangeNotice(TCollectionItem* item) override;

private:
    TVodOfficeStatusBar* FStatusBar;
};

class TVodOfficeStatusBar : public TCustomControl,
                            public IVodStyleEx,
                            public IVodTones,
                            public TOfficeStatusBarStylerClient {
    Q_OBJECT
    WL_CLASS(TVodOfficeStatusBar, TCustomControl)
public:
    explicit TVodOfficeStatusBar(TComponent* owner);
    ~TVodOfficeStatusBar() override;

    TVodOfficeStatusPanels* Panels() const { return FPanels.get(); }
    void SetPanels(const TVodOfficeStatusPanels* value) { FPanels->Assign(value); }
    bool SimplePanel() const { return FSimplePanel; }
    void SetSimplePanel(bool value);
    QString SimpleText() const { return FSimpleText; }
    void SetSimpleText(const QString& value);
    bool ShowSplitter() const { return FShowSplitter; }
    void SetShowSplitter(bool value);
    bool SizeGrip() const { return FSizeGrip; }
    void SetSizeGrip(bool value);
    int StretchPanel() const { return FStretchPanel; }
    // Accepts -1 .. Panels.Count - 1; other values are ignored.
    void SetStretchPanel(int value);
    TCustomVodOfficeStatusBarStyler* Styler() const { return FOfficeStatusBarStyler; }
    void SetStyler(TCustomVodOfficeStatusBarStyler* value);
    // The styler in effect (Styler, else the internal one).
    TCustomVodOfficeStatusBarStyler* CurrentStyler() const { return FCurrentOfficeStatusBarStyler; }
    TVodStyle UIStyle() const { return FVodStyle; }
    void SetUIStyle(TVodStyle value);
    TColor URLColor() const { return FURLColor; }
    void SetURLColor(TColor value) { FURLColor = value; }
    TURLStyle URLStyle() const { return FURLStyle; }
    void SetURLStyle(TURLStyle value) { FURLStyle = value; }
    TAntiAlias AntiAlias() const { return FAntiAlias; }
    void SetAntiAlias(TAntiAlias value);
    int TimerCount() const { return FTimerCount; }
    // Images of image, image-list and HTML panels, and of disabled image panels (not owned;
    // cleared when the list is freed first). A change of either list repaints the bar.
    TCustomImageList* Images() const { return FImages; }
    void SetImages(TCustomImageList* value);
    TCustomImageList* DisabledImages() const { return FDisabledImages; }
    void SetDisabledImages(TCustomImageList* value);
    // Named pictures for HTML text (not owned).
    TPictureContainer* PictureContainer() const { return FPictureContainer; }
    // Cleared when the container is freed first.
    void SetPictureContainer(TPictureContainer* value);
    // Show a hyperlink's title (or address) as the hint.
    bool AnchorHint() const { return FAnchorHint; }
    void SetAnchorHint(bool value) { FAnchorHint = value; }
    // Hint actions write their text into the bar (see ExecuteAction).
    bool AutoHint() const { return FAutoHint; }
    void SetAutoHint(bool value) { FAutoHint = value; }
    // Use the screen's hint font; switching it on turns ParentFont off. The hint font is
    // applied again after loading, when the desktop's fonts change (CM_SYSFONTCHANGED) and on
    // CM_WININICHANGE for any setting or the non-client metrics; a change of the parent's
    // font with ParentFont on turns it off.
    bool UseSystemFont() const { return FUseSystemFont; }
    void SetUseSystemFont(bool value);
    // Reading order; panels with ParentBiDiMode follow it. Setting it stops following the
    // parent's, which is always bdLeftToRight: the platform's windows read left to right.
    TBiDiMode BiDiMode() const { return FBiDiMode; }
    void SetBiDiMode(TBiDiMode value);
    bool ParentBiDiMode() const { return FParentBiDiMode; }
    // Switching it on takes the parent's bdLeftToRight.
    void SetParentBiDiMode(bool value);
    // The system locale reads right to left and BiDiMode is bdRightToLeft: panels then
    // align their content to the right whatever their Alignment says.
    bool UseRightToLeftAlignment() const;
    // Mirrors the panel order (not in the simple mode; child controls stay): the panels'
    // Assign-copied values are written back in reverse order, the last panel takes panel 0's
    // width and panel 0 the client width left by the others. Values that Assign does not copy
    // (ImageIndex, the HTML offsets, Enabled, Button, animation, BiDiMode) keep their position.
    void FlipChildren(bool AllLevels);
    // "1.7.2.2"; writing is ignored.
    QString Version() const;
    void SetVersion(const QString&) {}
    // Flat drawing (set by SetColorTones).
    bool Metro() const { return FMetro; }
    // The invisible control whose OfficeHint the hint system shows for a panel.
    TDummyHintControl* HintControl() const { return FDummyHintControl; }

    // Index of the panel whose hit-test rectangle contains x (edges included), -1 for none.
    int GetPanel(int x) const;
    // Hit-test rectangle of panel index: top 1, bottom Height - 1, the last panel reaching
    // Width - 1; (-1, -1, -1, -1) beyond the panels.
    TRect GetPanelRect(int index) const;
    void RemoveStyler();
    void SetComponentStyle(TVodStyle AStyle) override;
    void SetComponentStyleAndAppColor(TVodStyle AStyle, TColor AppColor) override;
    // Flat colours from a set of tones: flat drawing once any background, border or text
    // colour is set; both panel appearances take the tones' colours.
    void SetColorTones(const TColorTones& ATones) override;
    void StylerChanged() override { Invalidate(); }
    // A hint action's text goes to SimpleText (simple mode or no panels) or panel 0 when
    // AutoHint is on and no OnHint handler takes it; true when the bar handled it.
    bool ExecuteHintAction(const QString& hint);
    // The application's hint action (THintAction) through ExecuteHintAction; any other
    // action, or one the bar leaves, goes to the control's own handling.
    bool ExecuteAction(TBasicAction* action) override;
    // Fires OnHint; true when it is assigned.
    virtual bool DoHint();

    // Services for the panels.
    void UpdatePanel(int index);
    void InvalidatePanel(int index);
    void PanelsChanged();
    void AutoSizePanels();
    // Whether the grip shows: SizeGrip on, a sizeable parent form that is not maximized.
    bool IsSizeGripVisible() const;
    virtual bool CanShowSizeGrip() const;
    // One timer tick's work: time, date and key-state texts, animation frames, blinking
    // HTML panels.
    virtual void UpdateTimedPanels();

    void Loaded() override;
    void Paint() override;
    void WMTimer(unsigned id) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    // On a sizeable form (not in the flat look): the grip answers HTBOTTOMRIGHT, so a press
    // there sizes the form; the outer 4 pixels at the bottom and right are the form's
    // (HTTRANSPARENT).
    void WMNCHitTest(TMessage& message) override;
    // Address and title of the hyperlink under a point (both empty for none).
    void AnchorAt(int x, int y, QString& address, QString& title);

    TPanelClick OnPanelClick, OnPanelRightClick, OnPanelDblClick;
    TAnchorClick OnAnchorClick, OnAnchorEnter, OnAnchorExit;
    TDrawPanelEvent OnDrawPanel;
    TNotifyEvent OnHint;
    // Opens an http, https or mailto address; true when it was handed on.
    std::function<bool(const QString&)> ShellOpener;
    // Whether a toggle key (VK_NUMLOCK, VK_CAPITAL, VK_SCROLL) is on; GetKeyState bit 0 by
    // default.
    std::function<bool(int virtualKey)> KeyToggled;

protected:
    virtual void DrawPanel(TVodOfficeStatusPanel* panel, const TRect& rect);
    void CMMouseLeave(TMessage& message) override;
    void CMParentFontChanged(TMessage& message) override;
    // CM_SYSFONTCHANGED and CM_WININICHANGE apply the system font.
    void DefaultHandler(TMessage& message) override;
    // Fills the hint of the panel under the cursor (see the header comment).
    void CMHintShow(TMessage& message) override;
    void WMLButtonDblClk(TMessage& message) override;
    // A removed external styler puts the internal one in effect again; a removed picture
    // container or image list (Images, DisabledImages, a panel's AnimationImages) is cleared.
    void Notification(TComponent* component, TOperation operation) override;

private:
    // With UseSystemFont on and not loading: Font := the screen's hint font.
    void ApplySystemFont();
    void PaintPanels();
    void DrawPanelBackground(TVodOfficeStatusPanel* panel, const TRect& q);
    void DrawSimpleText();
    // Draws (or only measures) SimpleText in rect; the measured width.
    int DrawSimpleHTML(const TRect& rect, bool checkOnly);
    // The simple text's rectangle: for bdRightToLeft its left is moved so that the text
    // ends 3 pixels from the right edge (18 with the grip).
    TRect SimpleTextRect(TRect rect);
    void DrawSizeGrip(int left, int bottom);
    void DrawImage(TVodOfficeStatusPanel* panel, TCustomImageList* list, int index, int x, int y);
    int DrawPanelTextIn(TVodOfficeStatusPanel* panel, UINT format, const TRect& q, TAlignment alignment);
    int FixedPanelsWidth(float f) const;
    float DpiFactor() const;
    int PanelCount() const { return FPanels->Count(); }

    std::unique_ptr<TVodOfficeStatusPanels> FPanels;
    TCustomVodOfficeStatusBarStyler* FInternalOfficeStatusBarStyler = nullptr;
    TCustomVodOfficeStatusBarStyler* FOfficeStatusBarStyler = nullptr;
    TCustomVodOfficeStatusBarStyler* FCurrentOfficeStatusBarStyler = nullptr;
    bool FSimplePanel = false;
    QString FSimpleText;
    bool FShowSplitter = true, FSizeGrip = true;
    int FStretchPanel = -1;
    TVodStyle FVodStyle = tsCustom;
    TColor FURLColor = 0xFF0000;
    TURLStyle FURLStyle = usUnderline;
    TAntiAlias FAntiAlias = aaClearType;
    int FTimerCount = 0;
    int FHotPanelIndex = -1, FDownPanelIndex = -1, FMousePanel = -1;
    QString FAnchor;
    TCursor FOldCursor = crDefault;
    bool FMetro = false;
    bool FFormScaled = true;
    TCustomImageList* FImages = nullptr;
    TCustomImageList* FDisabledImages = nullptr;
    TChangeLink FImageChangeLink, FDisabledImageChangeLink;
    TPictureContainer* FPictureContainer = nullptr;
    bool FAnchorHint = false, FAutoHint = false, FUseSystemFont = false;
    TDummyHintControl* FDummyHintControl = nullptr;
    TBiDiMode FBiDiMode = bdLeftToRight;
    bool FParentBiDiMode = true;
    int FLastDownX = 0;
};

// Registers the published properties of the status bar, its panels and its collection.
void RegisterVodOfficeStatusBar();
