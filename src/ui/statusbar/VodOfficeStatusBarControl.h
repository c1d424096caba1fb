#pragma once
// The Office status bar control: a row of panels (mini-HTML text by default, plain text,
// progress gauges) coloured by a status bar styler, with a 100 ms timer that makes blinking
// HTML text blink, a size grip, panel click events and hyperlinks.
//
// Hyperlinks: a press on an http, https or mailto address opens it through ShellOpener (the
// shell by default); every other address is reported through OnAnchorClick.
//
// Error model: nothing raises; a StretchPanel out of range is ignored.
// Thread-safety: UI thread only.
#include "platform/core/Collection.h"
#include "platform/gui/Controls.h"
#include "ui/statusbar/HTMLEngine.h"
#include "ui/statusbar/VodOfficeStatusBar.h"
#include "ui/statusbar/VodOfficeStatusBarStylers.h"

#include <functional>
#include <memory>

class TVodOfficeStatusBar;

enum TVodOfficeStatusPanelStyle {
    psHTML, psText, psOwnerDraw, psTime, psDate, psNumLock, psCapsLock, psScrollLock, psProgress, psImage,
    psImageList, psAnimation, psEllipsText, psFileEllipsText
};
enum TPanelAppearanceStyle { psLight, psDark };
enum TVerticalPanelAlignment { vpaTop, vpaCenter, vpaBottom };
enum TURLStyle { usUnderline, usNone };

using TPanelClick = std::function<void(TObject* sender, int PanelIndex)>;
using TAnchorClick = std::function<void(TObject* sender, const QString& Anchor)>;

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
    // Position + 1 while below Max.
    void StepIt();
    // The panel's hit-test rectangle.
    TRect Rect() const;
    QString DisplayName() const override;
    // Copies Text, Width, Alignment, Style, Progress, AppearanceStyle, AutoSize, MinWidth,
    // VAlignment and Tag from another panel.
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
};

class TVodOfficeStatusPanels : public TCollection {
    WL_CLASS(TVodOfficeStatusPanels, TCollection)
public:
    explicit TVodOfficeStatusPanels(TVodOfficeStatusBar* bar);
    TVodOfficeStatusBar* StatusBar() const { return FStatusBar; }
    TVodOfficeStatusPanel* Add() { return static_cast<TVodOfficeStatusPanel*>(TCollection::Add()); }
    TVodOfficeStatusPanel* GetItem(int index) const { return static_cast<TVodOfficeStatusPanel*>(Items(index)); }
    void SetItem(int index, const TVodOfficeStatusPanel* value) { SetItems(index, value); }

private:
    TVodOfficeStatusBar* FStatusBar;
};

class TVodOfficeStatusBar : public TCustomControl, public IVodStyleEx, public TOfficeStatusBarStylerClient {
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

    // Index of the panel whose hit-test rectangle contains x (edges included), -1 for none.
    int GetPanel(int x) const;
    // Hit-test rectangle of panel index: top 1, bottom Height - 1, the last panel reaching
    // Width - 1; (-1, -1, -1, -1) beyond the panels.
    TRect GetPanelRect(int index) const;
    void RemoveStyler();
    void SetComponentStyle(TVodStyle AStyle) override;
    void SetComponentStyleAndAppColor(TVodStyle AStyle, TColor AppColor) override;
    void StylerChanged() override { Invalidate(); }

    // Services for the panels.
    void UpdatePanel(int index);
    void InvalidatePanel(int index);
    void PanelsChanged();
    void AutoSizePanels();
    // Whether the grip shows: SizeGrip on, a sizeable parent form that is not maximized.
    bool IsSizeGripVisible() const;
    virtual bool CanShowSizeGrip() const;
    // One timer tick's work (blinking HTML panels).
    virtual void UpdateTimedPanels();

    void Loaded() override;
    void Paint() override;
    void WMTimer(unsigned id) override;
    void MouseDown(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseUp(TMouseButton button, TShiftState shift, int x, int y) override;
    void MouseMove(TShiftState shift, int x, int y) override;
    // Address and title of the hyperlink under a point (both empty for none).
    void AnchorAt(int x, int y, QString& address, QString& title);

    TPanelClick OnPanelClick, OnPanelRightClick, OnPanelDblClick;
    TAnchorClick OnAnchorClick, OnAnchorEnter, OnAnchorExit;
    // Opens an http, https or mailto address; true when it was handed on.
    std::function<bool(const QString&)> ShellOpener;

protected:
    virtual void DrawPanel(TVodOfficeStatusPanel* panel, const TRect& rect);
    void CMMouseLeave(TMessage& message) override;
    // A removed external styler puts the internal one in effect again.
    void Notification(TComponent* component, TOperation operation) override;

private:
    void PaintPanels();
    void DrawPanelBackground(TVodOfficeStatusPanel* panel, const TRect& q);
    void DrawSimpleText();
    void DrawSizeGrip(int left, int bottom);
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
};

// Registers the published properties of the status bar, its panels and its collection.
void RegisterVodOfficeStatusBar();
