#pragma once
// A ribbon page inside a ribbon pager for the toolbar tests: stand-ins with the class names
// "TVodPage" and "TVodToolBarPager" that give toolbars what they use of the real ones
// (VodToolBarRibbon.h). Tests make them through MakeRibbonPage only and reach them through
// the control base and those interfaces, so the same tests run on the real page and pager
// once they exist.
#include "platform/gui/Controls.h"
#include "ui/toolbar/VodToolBarRibbon.h"
#include "ui/toolbar/VodToolBarStyler.h"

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

    bool FUsesColorTones = false;
    TVodStyle FUIStyle = tsCustom;
    bool FShowDisabledControlsHint = false;

protected:
    void Notification(TComponent* component, TOperation operation) override;

private:
    TCustomVodToolBarStyler* FInternalStyler = nullptr;
    TCustomVodToolBarStyler* FToolBarStyler = nullptr;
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

    // The visibility changes the page heard of, in order.
    std::vector<bool> FVisibilityChanges;

    void CMControlChange(TMessage& message) override;

private:
    std::vector<TVodCustomToolBar*> FToolBars;
};

// A pager of 600 x 120 on parent holding one page of 600 x 94 at (0, 26).
struct TRibbonPageFixture {
    TWinControl* Pager = nullptr;
    TWinControl* Page = nullptr;
};
TRibbonPageFixture MakeRibbonPage(TWinControl* parent);
