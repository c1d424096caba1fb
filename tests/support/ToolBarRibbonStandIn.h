#pragma once
// A ribbon page inside a ribbon pager for the toolbar tests: stand-ins with the class names
// "TVodPage" and "TVodToolBarPager" that give toolbars what they use of the real ones
// (VodToolBarRibbon.h). Tests make them through MakeRibbonPage only and reach them through
// the control base and those interfaces, so the same tests run on the real page and pager
// once they exist. The compact popup stand-in ("TCompactWindow") is made by the toolbar
// through the class registry once RegisterStandInCompactWindow ran; it needs no test
// framework, so the demo program can link it too.
#include "platform/gui/Controls.h"
#include "platform/gui/Forms.h"
#include "ui/toolbar/VodToolBarRibbon.h"
#include "ui/toolbar/VodToolBarStyler.h"

#include <memory>
#include <vector>

class TVodCustomToolBar;

// The pager: a styler client of kind Pager with an internal styler of its own.
class TStandInRibbonPager : public TCustomControl, public IVodToolBarStylerClient, public IVodRibbonPager {
    WL_UNIT_CLASS(ToolBarStandIn, TVodToolBarPager, TCustomControl)
public:
    explicit TStandInRibbonPager(TComponent* owner);
    ~TStandInRibbonPager() override;

    TToolBarStylerClientKind StylerClientKind() const override { return TToolBarStylerClientKind::Pager; }
    void StylerChanged(int) override { }
    TCustomVodToolBarStyler* ToolBarStyler() const override { return FToolBarStyler; }
    void SetToolBarStyler(TCustomVodToolBarStyler* value) override;

    TCustomVodToolBarStyler* CurrentToolBarStyler() const override;
    TCustomVodToolBarStyler* InternalToolBarStyler() const override { return FInternalStyler; }
    bool UsesColorTones() const override { return FUsesColorTones; }
    TGlowButtonAppearance* PagerGlowButtonAppearance() const override;
    TVodStyle PagerUIStyle() const override { return FUIStyle; }
    bool ShowDisabledControlsHint() const override { return FShowDisabledControlsHint; }
    bool TabRoundEdges() const override { return FTabRoundEdges; }
    TGDIPPicture* PagerOptionPicture() const override { return FOptionPicture.get(); }
    TGDIPPicture* PagerOptionDisabledPicture() const override { return FOptionDisabledPicture.get(); }
    bool ChangeByKeyPress() const override { return FChangeByKeyPress; }
    void SetChangeByKeyPress(bool value) override { FChangeByKeyPress = value; }
    void RestoreFocus() override { ++FFocusRestores; }
    void ShowTabShortCuts() override { FTabShortCutsShowing = true; }
    bool FloatingRibbonShowing() const override { return FFloatingRibbonShowing; }
    void HideFloatingRibbon() override { FFloatingRibbonShowing = false; }
    TVodCustomGlowButton* LastDroppedCompactBtn() const override { return FLastDroppedCompactBtn; }
    void SetLastDroppedCompactBtn(TVodCustomGlowButton* button) override { FLastDroppedCompactBtn = button; }
    void FocusCompactButtonUnderMouse() override { }

    bool FUsesColorTones = false;
    TVodStyle FUIStyle = tsCustom;
    bool FShowDisabledControlsHint = false;
    bool FTabRoundEdges = true;
    bool FChangeByKeyPress = false;
    bool FTabShortCutsShowing = false;
    bool FFloatingRibbonShowing = false;
    int FFocusRestores = 0;
    TVodCustomGlowButton* FLastDroppedCompactBtn = nullptr;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TCustomVodToolBarStyler* FInternalStyler = nullptr;
    TCustomVodToolBarStyler* FToolBarStyler = nullptr;
    std::unique_ptr<TGDIPPicture> FOptionPicture;
    std::unique_ptr<TGDIPPicture> FOptionDisabledPicture;
};

// The page: keeps its toolbars in insertion order and places them side by side.
class TStandInRibbonPage : public TCustomControl, public IVodRibbonPage {
    WL_UNIT_CLASS(ToolBarStandIn, TVodPage, TCustomControl)
public:
    explicit TStandInRibbonPage(TComponent* owner)
        : TCustomControl(owner)
    {
    }

    int IndexOfToolBar(const TVodCustomToolBar* toolBar) const override;
    int ToolBarCount() const override { return int(FToolBars.size()); }
    void MoveToolBar(TVodCustomToolBar* toolBar, int index) override;
    void PositionToolBars() override;
    void ToolBarVisibilityChanged(TVodCustomToolBar* toolBar, bool shown) override;
    TWinControl* SelfClone() const override { return nullptr; }
    void UpdateAllToolBars() override { PositionToolBars(); }
    void FitToolBars() override { PositionToolBars(); }
    bool ToolBarShortCutShowing() const override { return FToolBarShortCutShowing; }
    bool HasShortCutHintWindow() const override { return false; }
    // Shows (or hides) every group's key tips and starts (or ends) the typed letters.
    void ShowToolBarShortCuts() override;
    void HideToolBarShortCuts() override;
    QString ShortCutChars() const override { return FShortCutChars; }
    void SetShortCutChars(const QString& chars) override { FShortCutChars = chars; }
    // Asks the groups in order until one activates a button.
    bool ProcessShortCutHintKeys() override;

    // The visibility changes the page heard of, in order.
    std::vector<bool> FVisibilityChanges;
    bool FToolBarShortCutShowing = false;
    QString FShortCutChars;

    void CMControlChange(TMessage& message) override;

private:
    std::vector<TVodCustomToolBar*> FToolBars;
};

// A compact group's popup: a frameless stay-on-top form owned by the group that shows the
// group's clone at its top left and sizes itself to it. Hiding it tells the clone that it
// closed and the group that it hid, and raises the compact button.
class TStandInCompactWindow : public TCustomForm, public IVodCompactWindow {
    WL_UNIT_CLASS(ToolBarStandIn, TCompactWindow, TCustomForm)
public:
    explicit TStandInCompactWindow(TComponent* owner);

    void SetPopupParent(TWinControl*) override { }
    TVodCustomToolBar* ToolBar() const override { return FToolBar; }
    void SetToolBar(TVodCustomToolBar* toolBar) override;
    void SetWindowSize() override;
    TVodCustomGlowButton* DropDownButton() const override { return FDropDownButton; }
    void SetDropDownButton(TVodCustomGlowButton* button) override { FDropDownButton = button; }
    void SetRoundRegion() override { }
    void ShowPopup() override { Show(); }
    void HidePopup() override;
    bool HideOnDeActivate() const override { return FHideOnDeActivate; }
    void SetHideOnDeActivate(bool value) override { FHideOnDeActivate = value; }

private:
    TVodCustomToolBar* FToolBar = nullptr;
    TVodCustomGlowButton* FDropDownButton = nullptr;
    bool FHideOnDeActivate = true;
};

// Registers TStandInCompactWindow under the class name "TCompactWindow".
void RegisterStandInCompactWindow();

// A pager of 600 x 120 on parent holding one page of 600 x 94 at (0, 26).
struct TRibbonPageFixture {
    TWinControl* Pager = nullptr;
    TWinControl* Page = nullptr;
};
TRibbonPageFixture MakeRibbonPage(TWinControl* parent);
