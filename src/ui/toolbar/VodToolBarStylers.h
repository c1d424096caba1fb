#pragma once
// The Office toolbar styler: 28 predefined colour styles for dock panels, toolbars, ribbon
// pagers and ribbon forms, adaptation to the Office theme of the registry store, and the
// style text file that keeps a tuned style.
//
// A style is applied by SetStyle: it fills the appearance objects of the base styler with the
// style's colours inside one style update and then tells the registered controls once (change
// code 2). bsCustom keeps the current colours. A style set while the styler is being loaded
// sets every value too (values read after it then replace the style's); only the pagers' style
// flags and the broadcasts are left out.
//
// Stored values win over the style applied again (Loaded for the four pager-dependent styles,
// ApplyCurrentStyle when a pager loads, UpdateAppColors): a value counts as stored when a read,
// a style file or a clone set it, whatever its value, or when it differs from what the last
// style applied in full left (a value tuned in code). Applying a style in full (Style,
// SetComponentStyle, a theme) forgets the stored values; applying it again sets them back
// after the style.
//
// Style file: the style's name, then AutoThemeAdapt and 302 property lines "key=value" in a
// fixed order, CR LF after each line. Written as UTF-8 without BOM; read as UTF-8 or UTF-16
// when a BOM or valid UTF-8 says so, else as Latin-1.
//
// Error model: SaveToFile raises Exception "Cannot Create <name>", LoadFromFile "Cannot open
// file <name>" and, for a value that does not convert or a read failure, "Corrupt file"
// (values applied before the failing line stay). Nothing else raises.
// Thread-safety: UI thread only; theme notices arrive as window messages.
#include "ui/base/VodStoredValues.h"
#include "ui/base/VodStyleIF.h"
#include "ui/toolbar/VodToolBarStyler.h"

#include <QString>
#include <QStringList>
#include <QVariant>
#include <set>
#include <utility>
#include <vector>

struct TPropInfo;

// Names that other units of the library also define (the glass button's bsCustom) live in
// the unit's namespace.
namespace VodToolBarStylers {

// The predefined colour styles; bsCustom keeps the current colours.
enum TToolBarStyle : quint8 {
    bsOffice2003Blue,
    bsOffice2003Silver,
    bsOffice2003Olive,
    bsOffice2003Classic,
    bsOffice2007Luna,
    bsOffice2007Obsidian,
    bsWindowsXP,
    bsWhidbeyStyle,
    bsCustom,
    bsOffice2007Silver,
    bsOfficeXP,
    bsWindowsVista,
    bsWindows7,
    bsTerminal,
    bsOffice2010Blue,
    bsOffice2010Silver,
    bsOffice2010Black,
    bsWindows8,
    bsOffice2013White,
    bsOffice2013LightGray,
    bsOffice2013Gray,
    bsWindows10,
    bsOffice2016White,
    bsOffice2016Gray,
    bsOffice2016Black,
    bsOffice2019White,
    bsOffice2019Gray,
    bsOffice2019Black,
};

// The value names of TToolBarStyle in ordinal order (for the property registry).
QStringList ToolBarStyleNames();
// The name a style has on line 1 of a style file: its value name, except "bsWhidbey".
QString StyleFileName(TToolBarStyle AStyle);
// The style whose file name equals AName without regard to case (no trimming); false when
// none does.
bool StyleFromFileName(const QString& AName, TToolBarStyle& AStyle);

// The form-wide style a toolbar style hands to the pagers, and the one it records.
TVodStyle PassedVodStyle(TToolBarStyle AStyle);
TVodStyle RecordedVodStyle(TToolBarStyle AStyle);
// The toolbar style of a form-wide style (tsCustom: bsCustom) and of an Office theme
// (otUnknown: bsCustom).
TToolBarStyle ToolBarStyleOf(TVodStyle AStyle);
TToolBarStyle ToolBarStyleOfTheme(TOfficeTheme ATheme);

// The styler's hidden window: the Office-theme message (2993) and WM_THEMECHANGED both call
// OnOfficeThemeChange, so the styler adapts to either kind of theme change.
class TNotifierWindow : public TThemeNotifierWindow {
    WL_UNIT_CLASS(VodToolBarStylers, TNotifierWindow, TThemeNotifierWindow)
public:
    using TThemeNotifierWindow::TThemeNotifierWindow;
    void WndProc(TMessage& message) override;
};

// The style file's property lines 2 to 304 of a styler, in file order.
QStringList WriteStyleProperties(TCustomVodToolBarStyler* AStyler);
// Applies lines 2 to 304 from ALines[AFirst] on (missing lines read as empty) through the
// properties' setters. Raises Exception "Corrupt file" for a colour or integer value that does
// not convert; the values applied before stay.
void ReadStyleProperties(TCustomVodToolBarStyler* AStyler, const QStringList& ALines, int AFirst);

// The colours of one style row, from which a family rule fills the appearances.
struct TStyleColours;

// One published value of a styler, or of an object it holds (an appearance, a font).
struct TPublishedValue {
    TObject* Instance = nullptr;
    const TPropInfo* Property = nullptr;
    QVariant Value;
};

} // namespace VodToolBarStylers

// The Office toolbar styler.
class TVodToolBarOfficeStyler : public TCustomVodToolBarStyler,
                                public IVodStyleEx,
                                public IVodTones,
                                public IVodStoredValues {
    WL_CLASS(TVodToolBarOfficeStyler, TCustomVodToolBarStyler)
public:
    using TToolBarStyle = VodToolBarStylers::TToolBarStyle;

    // Style bsOffice2003Blue recorded but not applied; at design time (a styler dropped on a
    // form) the form styler's style, else Office 2019 White, is applied at once.
    explicit TVodToolBarOfficeStyler(TComponent* AOwner);

    TToolBarStyle Style() const { return FToolBarStyle; }
    // Applies the style's colours (every call, unchanged values included); see the unit
    // comment for loading.
    virtual void SetStyle(TToolBarStyle Value);

    // Turning it on adapts at once to the current Office theme and registers the notifier
    // window with the global theme notifier; off unregisters it (the colours stay).
    void SetAutoThemeAdapt(bool Value) override;
    // Re-applies the current style; stored values stay.
    void ApplyCurrentStyle() override;
    // Re-applies the current style (the application colours are read afresh); stored values
    // stay.
    void UpdateAppColors();
    // With AutoThemeAdapt on and not designing or loading: applies the style of a newly seen
    // Office theme (bsCustom and no colour change for an unknown one).
    void AdaptToOfficeTheme();

    // IVodStyle, IVodStyleEx, IVodTones.
    void SetComponentStyle(TVodStyle AStyle) override;
    // A colour other than clNone sets the application-button colours from it; a style other
    // than tsCustom is then applied.
    void SetComponentStyleAndAppColor(TVodStyle AStyle, TColor AAppColor) override;
    // Office 2016 White with the tones' foreground brush colour as application colour.
    void SetColorTones(const TColorTones& ATones) override;

    // The style file. Raise as the unit comment says.
    void SaveToFile(const QString& FileName);
    void LoadFromFile(const QString& FileName);

    // After loading: adapts to the Office theme, registers for its notices with
    // AutoThemeAdapt on, and re-applies the styles bsWindows8 to bsOffice2013Gray; stored
    // values stay.
    void Loaded() override;

    // IVodStoredValues: a value a read, a style file or a clone set counts as stored.
    void ValueStored(TObject* AInstance, const TPropInfo& AProperty) override;

    // The hidden window that receives the Office theme notices.
    VodToolBarStylers::TNotifierWindow* NotifierWindow() const { return FNotifierWnd; }

    // Each byte v of the colour's RGB value becomes Round(v * Percent / 100 + v), halves to
    // even, kept in 0..255.
    static TColor BrightenColor(TColor AColor, int Percent);

private:
    void ApplyCommonSteps(TToolBarStyle Value);
    void ApplyStyleBranch(TToolBarStyle Value);
    void ApplyGradientFamily(TToolBarStyle Value, const VodToolBarStylers::TStyleColours& c);
    void ApplyFlatFamily(TToolBarStyle Value, const VodToolBarStylers::TStyleColours& c);
    void ApplyOffice2007Luna();
    void ApplyOffice2016White();
    static void SetTabHighlights(TCustomTabAppearance* tab);
    TOfficeTones StartOfficeTones() const;
    void ApplyOfficeTones(IVodToolBarStylerClient* pager, TOfficeTones tones, TGroupStyle groupStyle);
    void FlattenFromPager(IVodToolBarStylerClient* pager, bool borders);
    // Adds the notifier window to the global theme notifier's windows / takes it out again.
    void RegisterNotifierWindow();
    // The readable and writable published values of the styler and, depth first, of the
    // objects it holds that are neither components nor containers, always in one order.
    std::vector<VodToolBarStylers::TPublishedValue> PublishedValues();
    // Applies the current style again and then sets the stored values back.
    void ApplyStyleAgain();

    TOfficeTheme FOldOfficeTheme = otUnknown;
    bool FDesignTime = false;
    VodToolBarStylers::TNotifierWindow* FNotifierWnd = nullptr;
    TToolBarStyle FToolBarStyle = VodToolBarStylers::bsOffice2003Blue;
    // What the last style applied in full (or the constructor) left in the published values,
    // in PublishedValues' order.
    std::vector<VodToolBarStylers::TPublishedValue> FValuesOfStyle;
    // The values read, loaded from a style file or cloned since then, whatever their values.
    std::set<std::pair<const TObject*, const TPropInfo*>> FStoredValues;
    // Set while a style is applied again: SetStyle then keeps both records.
    bool FApplyingAgain = false;
};

// Registers TVodToolBarOfficeStyler's own published property Style (the base styler registers
// AutoThemeAdapt, with its virtual setter, and the rest).
void RegisterVodToolBarStylers();
