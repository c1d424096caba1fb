#pragma once
// Status bar stylers: the colours an Office status bar draws with (its frame colour and a
// light and a dark panel colour set) and the Office styler with 27 presets that can follow
// the installed Office theme.
//
// A styler keeps the list of bars that use it; a change of a normal or pressed colour (and of
// BorderColor) tells every bar in the list (StylerChanged), a change of a hot colour only
// stores it.
//
// Error model: Assign from a foreign object raises the class library's conversion error.
// Thread-safety: UI thread only.
#include "platform/core/Component.h"
#include "platform/gdi/Graphics.h"
#include "ui/base/VodDbgList.h"
#include "ui/base/VodStyleIF.h"

#include <functional>
#include <memory>
#include <vector>

// What a styler tells a bar that uses it.
class TOfficeStatusBarStylerClient {
public:
    virtual ~TOfficeStatusBarStylerClient() = default;
    // The styler's colours changed: repaint.
    virtual void StylerChanged() = 0;
};

// One panel colour set: normal, hot and pressed colours and the text colours.
class TVistaBackground : public TPersistent {
    WL_CLASS(TVistaBackground, TPersistent)
public:
    TVistaBackground();

#define WL_VISTA_PROP(Name, Notify)                                                                                     \
    TColor Name() const { return F##Name; }                                                                            \
    void Set##Name(TColor value)                                                                                       \
    {                                                                                                                  \
        if (F##Name == value)                                                                                          \
            return;                                                                                                    \
        F##Name = value;                                                                                               \
        if (Notify)                                                                                                    \
            Changed();                                                                                                 \
    }
    WL_VISTA_PROP(Color, true)
    WL_VISTA_PROP(ColorTo, true)
    WL_VISTA_PROP(ColorMirror, true)
    WL_VISTA_PROP(ColorMirrorTo, true)
    WL_VISTA_PROP(BorderColor, true)
    WL_VISTA_PROP(TextColor, true)
    WL_VISTA_PROP(ColorDown, true)
    WL_VISTA_PROP(ColorDownTo, true)
    WL_VISTA_PROP(ColorMirrorDown, true)
    WL_VISTA_PROP(ColorMirrorDownTo, true)
    WL_VISTA_PROP(BorderColorDown, true)
    WL_VISTA_PROP(TextColorDown, true)
    // Hot colours only store (no repaint follows).
    WL_VISTA_PROP(ColorHot, false)
    WL_VISTA_PROP(ColorHotTo, false)
    WL_VISTA_PROP(ColorMirrorHot, false)
    WL_VISTA_PROP(ColorMirrorHotTo, false)
    WL_VISTA_PROP(BorderColorHot, false)
    WL_VISTA_PROP(TextColorHot, false)
#undef WL_VISTA_PROP

    // Font style of panel text; always notifies.
    TFontStyles TextStyle() const { return FTextStyle; }
    void SetTextStyle(TFontStyles value);
    // Stored and copied only (panels draw a fixed 128 bands).
    int Steps() const { return FSteps; }
    void SetSteps(int value);

    // Copies every field from another TVistaBackground, then TextStyle through its setter.
    void Assign(const TPersistent* source) override;

    std::function<void(TObject* sender)> OnChange;

private:
    void Changed();

    TColor FColor = 0xFFFFFF, FColorTo = 0xFFFFFF, FColorMirror = 0xC0C0C0, FColorMirrorTo = 0xFFFFFF;
    TColor FBorderColor = clNone;
    TColor FColorHot = 0xFFFFFF, FColorHotTo = 0xFFFFFF, FColorMirrorHot = 0xC0C0C0, FColorMirrorHotTo = 0xFFFFFF;
    TColor FBorderColorHot = 0x808080;
    TColor FColorDown = 0xFFFFFF, FColorDownTo = 0xFFFFFF, FColorMirrorDown = 0xC0C0C0, FColorMirrorDownTo = 0xFFFFFF;
    TColor FBorderColorDown = 0x808080;
    TColor FTextColor = 0, FTextColorHot = 0, FTextColorDown = 0;
    TFontStyles FTextStyle = 0;
    int FSteps = 64;
};

class TCustomVodOfficeStatusBarStyler : public TComponent {
    WL_CLASS(TCustomVodOfficeStatusBarStyler, TComponent)
public:
    explicit TCustomVodOfficeStatusBarStyler(TComponent* owner);
    ~TCustomVodOfficeStatusBarStyler() override;

    // The bars that use this styler.
    void AddControl(TOfficeStatusBarStylerClient* bar);
    void RemoveControl(TOfficeStatusBarStylerClient* bar);
    const TDbgList& ControlList() const { return FControlList; }
    // Tells every bar in the list.
    void Changed();

    TColor BorderColor() const { return FBorderColor; }
    void SetBorderColor(TColor value);
    TVistaBackground* PanelAppearanceLight() const { return FPanelAppearanceLight.get(); }
    void SetPanelAppearanceLight(const TVistaBackground* value) { FPanelAppearanceLight->Assign(value); }
    TVistaBackground* PanelAppearanceDark() const { return FPanelAppearanceDark.get(); }
    void SetPanelAppearanceDark(const TVistaBackground* value) { FPanelAppearanceDark->Assign(value); }
    bool AutoThemeAdapt() const { return FAutoThemeAdapt; }
    virtual void SetAutoThemeAdapt(bool value);

    // From another status bar styler: AutoThemeAdapt, both sets and BorderColor.
    void Assign(const TPersistent* source) override;

protected:
    virtual void ThemeChanged() {}

    bool FAutoThemeAdapt = false;

private:
    TDbgList FControlList;
    std::unique_ptr<TVistaBackground> FPanelAppearanceLight;
    std::unique_ptr<TVistaBackground> FPanelAppearanceDark;
    TColor FBorderColor = 0x825A3B;
};

// Presets, in TVodStyle's order.
enum TOfficeStatusBarStyle : quint8 {
    psOffice2003Blue, psOffice2003Silver, psOffice2003Olive, psOffice2003Classic, psOffice2007Luna,
    psOffice2007Obsidian, psWindowsXP, psWhidbey, psCustom, psOffice2007Silver, psWindowsVista, psWindows7,
    psTerminal, psOffice2010Blue, psOffice2010Silver, psOffice2010Black, psWindows8, psOffice2013White,
    psOffice2013LightGray, psOffice2013Gray, psWindows10, psOffice2016White, psOffice2016Gray, psOffice2016Black,
    psOffice2019White, psOffice2019Gray, psOffice2019Black
};

class TVodOfficeStatusBarOfficeStyler : public TCustomVodOfficeStatusBarStyler, public IVodStyleEx {
    WL_CLASS(TVodOfficeStatusBarOfficeStyler, TCustomVodOfficeStatusBarStyler)
public:
    explicit TVodOfficeStatusBarOfficeStyler(TComponent* owner);

    TOfficeStatusBarStyle Style() const { return FOfficeStatusBarStyle; }
    // Loads the preset (psCustom changes no colour) and tells the bars.
    void SetStyle(TOfficeStatusBarStyle value) { ApplyStyle(value, clNone); }
    // Follow the installed Office theme (see ThemeChanged).
    void SetAutoThemeAdapt(bool value) override;

    void SetComponentStyle(TVodStyle AStyle) override;
    void SetComponentStyleAndAppColor(TVodStyle AStyle, TColor AppColor) override;
    // Loads preset s; AppColor feeds the Office 2016 White hot and pressed colours.
    void ApplyStyle(TOfficeStatusBarStyle s, TColor AppColor);

    // After loading: applies the current theme and, with AutoThemeAdapt on, registers the
    // notifier window with the global theme notifier.
    void Loaded() override;
    // The window that receives the Office theme notifications.
    TThemeNotifierWindow* NotifierWindow() const { return FNotifierWnd; }
    // With AutoThemeAdapt on: applies the preset of a newly seen Office theme (Style reads
    // psCustom for an unknown theme, the colours stay).
    void ThemeChanged() override;

private:
    TOfficeStatusBarStyle FOfficeStatusBarStyle = psOffice2003Blue;
    TOfficeTheme FOldOfficeTheme = otUnknown;
    TThemeNotifierWindow* FNotifierWnd = nullptr;
};

// Registers the published properties of the styler classes.
void RegisterVodOfficeStatusBarStylers();
