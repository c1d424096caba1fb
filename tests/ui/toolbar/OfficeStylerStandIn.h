#pragma once
// A recording stand-in for a control that uses a toolbar styler (a toolbar or a ribbon pager):
// it registers with the styler, records the change codes and, as a pager, the office-tone and
// quick-access-toolbar calls and its style flags.
#include "ui/toolbar/VodToolBarStyler.h"

#include <optional>
#include <vector>

class TOfficeStylerStandIn : public TCustomControl, public IVodToolBarStylerClient {
public:
    TOfficeStylerStandIn(TToolBarStylerClientKind kind, TCustomVodToolBarStyler* styler)
        : TCustomControl(nullptr)
        , FKind(kind)
        , FStyler(styler)
    {
        SetName(kind == TToolBarStylerClientKind::Pager ? QStringLiteral("Pager") : QStringLiteral("ToolBar"));
        styler->AddControl(this);
    }
    ~TOfficeStylerStandIn() override
    {
        if (FStyler)
            FStyler->RemoveControl(this);
    }
    void Forget() { FStyler = nullptr; }

    TToolBarStylerClientKind StylerClientKind() const override { return FKind; }
    void StylerChanged(int code) override { Codes.push_back(code); }
    bool TabSettingsGlass() const override { return Glass; }
    void SetTabSettingsGlass(bool value) override { Glass = value; }
    void SetWin7ScenicRibbon(bool value) override { Scenic = value; }
    void ClearOfficeTones() override { ++ToneClears; }
    void SetOfficeTones(const TOfficeTones& tones, TGroupStyle groupStyle) override
    {
        Tones = tones;
        ToneGroupStyle = groupStyle;
    }
    void UpdateQAT() override { ++QATUpdates; }
    TPagerAppearances PagerAppearances() const override { return Appearances; }

    std::vector<int> Codes;
    bool Glass = true;
    bool Scenic = true;
    int ToneClears = 0;
    int QATUpdates = 0;
    std::optional<TOfficeTones> Tones;
    TGroupStyle ToneGroupStyle = gsClassic;
    TPagerAppearances Appearances;

private:
    TToolBarStylerClientKind FKind;
    TCustomVodToolBarStyler* FStyler;
};
