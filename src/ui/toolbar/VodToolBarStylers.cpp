// The Office toolbar styler: style tables, construction, theme adaptation, the style
// interfaces and registration. Applying a style is in VodToolBarStylers_Styles.cpp, the style
// file in VodToolBarStylers_File.cpp.
#include "ui/toolbar/VodToolBarStylers.h"

#include "platform/core/Properties.h"
#include "platform/rtl/SysUtils.h"

#include <QScopedValueRollback>

#include <algorithm>
#include <iterator>

using namespace VodToolBarStylers;

namespace {

// Maps toolbar styles to file names, form-wide styles and Office themes through tables indexed by
// enum value, and decides when the styler applies a style. Theme notices, loading, interface calls
// and application-colour updates lead to SetStyle, directly for a new style or through
// ApplyStyleAgain for the current one. ApplyStyleAgain rests on two shared records, FValuesOfStyle
// with the values a style left and FStoredValues with the properties set since, and uses them to
// put tuned values back after the style has overwritten them.
const char* const ToolBarStyleValueNames[] = {
    "bsOffice2003Blue",
    "bsOffice2003Silver",
    "bsOffice2003Olive",
    "bsOffice2003Classic",
    "bsOffice2007Luna",
    "bsOffice2007Obsidian",
    "bsWindowsXP",
    "bsWhidbeyStyle",
    "bsCustom",
    "bsOffice2007Silver",
    "bsOfficeXP",
    "bsWindowsVista",
    "bsWindows7",
    "bsTerminal",
    "bsOffice2010Blue",
    "bsOffice2010Silver",
    "bsOffice2010Black",
    "bsWindows8",
    "bsOffice2013White",
    "bsOffice2013LightGray",
    "bsOffice2013Gray",
    "bsWindows10",
    "bsOffice2016White",
    "bsOffice2016Gray",
    "bsOffice2016Black",
    "bsOffice2019White",
    "bsOffice2019Gray",
    "bsOffice2019Black",
};
// Checks the count, not the order: two names in swapped places would still compile and give files
// and the property registry the wrong style. A new enum value needs its name at the same position.
static_assert(std::size(ToolBarStyleValueNames) == bsOffice2019Black + 1);

// The form-wide style each toolbar style hands to the pagers (bsCustom hands none).
constexpr TVodStyle PassedStyles[] = {
    tsOffice2003Blue,
    tsOffice2003Silver,
    tsOffice2003Olive,
    tsOffice2003Classic,
    tsOffice2007Luna,
    tsOffice2007Obsidian,
    tsWindowsXP,
    tsWhidbey,
    tsCustom,
    tsOffice2007Silver,
    tsWindowsXP,
    tsWindowsVista,
    tsWindows7,
    tsTerminal,
    tsOffice2010Blue,
    tsOffice2010Silver,
    tsOffice2010Black,
    tsWindows8,
    tsOffice2013White,
    tsOffice2013LightGray,
    tsOffice2013Gray,
    tsWindows10,
    tsOffice2016White,
    tsOffice2016Gray,
    tsOffice2016Black,
    tsOffice2019White,
    tsOffice2019Gray,
    tsOffice2019Black,
};
static_assert(std::size(PassedStyles) == bsOffice2019Black + 1);

// The toolbar style of each Office theme, in TOfficeTheme's order (otUnknown excluded).
constexpr TToolBarStyle ThemeStyles[] = {
    bsOffice2003Blue,
    bsOffice2003Silver,
    bsOffice2003Olive,
    bsOffice2003Classic,
    bsOffice2007Luna,
    bsOffice2007Silver,
    bsOffice2007Obsidian,
    bsOffice2010Blue,
    bsOffice2010Silver,
    bsOffice2010Black,
    bsOffice2013White,
    bsOffice2013LightGray,
    bsOffice2013Gray,
    bsOffice2016White,
    bsOffice2016Gray,
    bsOffice2016Black,
    bsOffice2019White,
    bsOffice2019Gray,
    bsOffice2019Black,
};
// otUnknown has to stay behind the known themes, since its ordinal serves both as the table's
// length and as the bound ToolBarStyleOfTheme tests. The order is not the toolbar enum's: for
// Office 2007, Silver comes before Obsidian here.
static_assert(std::size(ThemeStyles) == otUnknown);

} // namespace

namespace VodToolBarStylers {

QStringList ToolBarStyleNames()
{
    QStringList names;
    for (const char* name : ToolBarStyleValueNames)
        names << QLatin1String(name);
    return names;
}

QString StyleFileName(TToolBarStyle AStyle)
{
    if (AStyle == bsWhidbeyStyle)
        return QStringLiteral("bsWhidbey");
    return QLatin1String(ToolBarStyleValueNames[AStyle]);
}

// Compares with StyleFileName rather than the value names, so "bsWhidbey" is found and
// "bsWhidbeyStyle" is not. AStyle keeps its former content when false is returned.
bool StyleFromFileName(const QString& AName, TToolBarStyle& AStyle)
{
    for (int style = bsOffice2003Blue; style <= bsOffice2019Black; ++style) {
        if (AName.compare(StyleFileName(TToolBarStyle(style)), Qt::CaseInsensitive) == 0) {
            AStyle = TToolBarStyle(style);
            return true;
        }
    }
    return false;
}

TVodStyle PassedVodStyle(TToolBarStyle AStyle)
{
    return PassedStyles[AStyle];
}

// Windows 10 is the one style where the two lookups part: pagers are handed tsWindows10 while
// tsWindows8 is recorded, and ToolBarStyleOf turns that record back into bsWindows8.
TVodStyle RecordedVodStyle(TToolBarStyle AStyle)
{
    return AStyle == bsWindows10 ? tsWindows8 : PassedStyles[AStyle];
}

TToolBarStyle ToolBarStyleOf(TVodStyle AStyle)
{
    if (AStyle == tsCustom)
        return bsCustom;
    for (int style = bsOffice2003Blue; style <= bsOffice2019Black; ++style) {
        // bsOfficeXP and bsWindowsXP both pass tsWindowsXP, and the reverse lookup settles on
        // bsWindowsXP. A form-wide style with no entry falls through to bsCustom.
        if (style != bsOfficeXP && PassedStyles[style] == AStyle)
            return TToolBarStyle(style);
    }
    return bsCustom;
}

TToolBarStyle ToolBarStyleOfTheme(TOfficeTheme ATheme)
{
    return ATheme < otUnknown ? ThemeStyles[ATheme] : bsCustom;
}

void TNotifierWindow::WndProc(TMessage& message)
{
    if (message.Msg == WM_THEMECHANGED && OnOfficeThemeChange)
        OnOfficeThemeChange(this);
    TThemeNotifierWindow::WndProc(message);
}

} // namespace VodToolBarStylers

// ---------------------------------------------------------------------------------------
// TVodToolBarOfficeStyler
// ---------------------------------------------------------------------------------------

TVodToolBarOfficeStyler::TVodToolBarOfficeStyler(TComponent* AOwner)
    : TCustomVodToolBarStyler(AOwner)
{
    FNotifierWnd = new TNotifierWindow(this);
    FToolBarStyle = bsCustom;
    FOldOfficeTheme = otUnknown;
    FNotifierWnd->OnOfficeThemeChange = [this](TObject*) { AdaptToOfficeTheme(); };
    // A styler read together with its form has an owner that is still loading, so it skips the
    // design-time style and takes the snapshot that later tells tuned values from untouched ones.
    FDesignTime = IsDesigning() && AOwner && !AOwner->IsLoading();
    FToolBarStyle = bsOffice2003Blue;
    if (FDesignTime)
        SetComponentStyle(FindFormStyle(AOwner, tsOffice2019White));
    else
        FValuesOfStyle = PublishedValues();
}

void TVodToolBarOfficeStyler::RegisterNotifierWindow()
{
    // The notifier serves every styler: it belongs to the form (or the main form), never to
    // this styler.
    if (!FNotifierWnd->RegisteredWith())
        FNotifierWnd->RegisterWith(GetGlobalThemeNotifier(Owner()));
}

namespace {

// Recurses depth first and appends in the order GetPropList gives, which ApplyStyleAgain relies on
// when it compares two runs index by index. A read-only class property is still followed, because
// the nested object's own properties can be writable; components and containers are left out.
void CollectPublishedValues(TObject* object, std::vector<TPublishedValue>& values, int depth)
{
    // Nested objects are owned parts; the bound only guards against a class that holds itself.
    if (depth > 16)
        return;
    for (const TPropInfo* property : GetPropList(object)) {
        if (property->IsWriteOnly() || property->Kind == TPropertyKind::Method)
            continue;
        if (property->Kind != TPropertyKind::Class) {
            if (!property->IsReadOnly())
                values.push_back({object, property, GetPropValue(object, *property)});
            continue;
        }
        auto* nested = GetPropValue(object, *property).value<TObject*>();
        if (!nested || dynamic_cast<TComponent*>(nested))
            continue;
        const TClassInfo* info = FindClassInfo(nested);
        if (info && info->Container == TContainerShape::None)
            CollectPublishedValues(nested, values, depth + 1);
    }
}

} // namespace

std::vector<TPublishedValue> TVodToolBarOfficeStyler::PublishedValues()
{
    std::vector<TPublishedValue> values;
    CollectPublishedValues(this, values, 0);
    return values;
}

void TVodToolBarOfficeStyler::ValueStored(TObject* AInstance, const TPropInfo& AProperty)
{
    FStoredValues.emplace(AInstance, &AProperty);
}

void TVodToolBarOfficeStyler::ApplyStyleAgain()
{
    // Which values are stored is decided before the style changes any of them.
    std::vector<TPublishedValue> stored;
    const std::vector<TPublishedValue> values = PublishedValues();
    // The records are matched by position, so a different length makes the comparison meaningless;
    // each value other than the style then counts as tuned and is kept.
    const bool comparable = values.size() == FValuesOfStyle.size();
    for (size_t index = 0; index < values.size(); ++index) {
        const TPublishedValue& value = values[index];
        // The style itself is what is applied again.
        if (value.Property->SetFirst)
            continue;
        const bool tuned = !comparable || FValuesOfStyle[index].Instance != value.Instance ||
            FValuesOfStyle[index].Property != value.Property || FValuesOfStyle[index].Value != value.Value;
        if (tuned || FStoredValues.count({value.Instance, value.Property}))
            stored.push_back(value);
    }
    const TToolBarStyle style = FToolBarStyle;
    BeginStyleUpdate();
    {
        QScopedValueRollback<bool> again(FApplyingAgain, true);
        FToolBarStyle = bsCustom;
        SetStyle(style);
    }
    // Taken between the style and the restored values, so the record holds what the style alone
    // gives. If the style leaves 5 and the tuned value is 8, the record says 5 and the next run
    // still sees 8 as tuned.
    FValuesOfStyle = PublishedValues();
    for (const TPublishedValue& value : stored) {
        SetPropValue(value.Instance, *value.Property, value.Value);
        FStoredValues.emplace(value.Instance, value.Property);
    }
    EndStyleUpdate();
    NotifyStyleChange(2);
}

void TVodToolBarOfficeStyler::Loaded()
{
    TCustomVodToolBarStyler::Loaded();
    if (!IsDesigning()) {
        AdaptToOfficeTheme();
        if (AutoThemeAdapt())
            RegisterNotifierWindow();
    }
    // Tested after the theme adaptation, so it sees a style that may just have come from the
    // theme. The range leans on the enum order: ordinals 17 to 20 are bsWindows8 and the three
    // Office 2013 styles.
    if (FToolBarStyle >= bsWindows8 && FToolBarStyle <= bsOffice2013Gray)
        ApplyStyleAgain();
}

void TVodToolBarOfficeStyler::AdaptToOfficeTheme()
{
    if (!AutoThemeAdapt() || IsDesigning() || IsLoading())
        return;
    const TOfficeTheme theme = CurrentOfficeTheme();
    if (theme == FOldOfficeTheme)
        return;
    FToolBarStyle = bsCustom;
    if (theme != otUnknown)
        SetStyle(ToolBarStyleOfTheme(theme));
    FOldOfficeTheme = theme;
}

void TVodToolBarOfficeStyler::SetAutoThemeAdapt(bool Value)
{
    if (Value == AutoThemeAdapt())
        return;
    // The base stores the flag before AdaptToOfficeTheme reads it, and resetting the old theme
    // makes a theme seen before the switch count as new.
    TCustomVodToolBarStyler::SetAutoThemeAdapt(Value);
    if (Value) {
        FOldOfficeTheme = otUnknown;
        AdaptToOfficeTheme();
    }
    if (IsDesigning() || IsLoading() || !FNotifierWnd->Handle())
        return;
    if (Value)
        RegisterNotifierWindow();
    else
        FNotifierWnd->UnRegister();
}

void TVodToolBarOfficeStyler::ApplyCurrentStyle()
{
    ApplyStyleAgain();
}

void TVodToolBarOfficeStyler::UpdateAppColors()
{
    ApplyStyleAgain();
}

void TVodToolBarOfficeStyler::SetComponentStyle(TVodStyle AStyle)
{
    SetComponentStyleAndAppColor(AStyle, clNone);
}

void TVodToolBarOfficeStyler::SetComponentStyleAndAppColor(TVodStyle AStyle, TColor AAppColor)
{
    if (AAppColor != clNone) {
        TAppColor* app = AppColor();
        app->SetAppButtonColor(AAppColor);
        const TColor rgb = ColorToRGB(AAppColor);
        // Luma 0.299 R + 0.587 G + 0.114 B in thousandths, so that 186 itself compares exactly.
        const int luma = 299 * (rgb & 0xFF) + 587 * ((rgb >> 8) & 0xFF) + 114 * ((rgb >> 16) & 0xFF);
        // Grey 186 gives exactly 186000 and still counts as dark; light starts above that. Light
        // colours are darkened for hovering and dark ones lightened, except that the Office 2019
        // White button hover goes the other way by 15 percent.
        const bool light = luma > 186000;
        if (AStyle == tsOffice2019White) {
            const TColor hover = BrightenColor(AAppColor, light ? 15 : -15);
            app->SetAppButtonHoverColor(hover);
            app->SetSelectedColor(hover);
            app->SetHoverColor(BrightenColor(AAppColor, light ? -30 : 30));
        } else {
            app->SetAppButtonHoverColor(BrightenColor(AAppColor, light ? -30 : 30));
        }
    }
    if (AStyle != tsCustom)
        SetStyle(ToolBarStyleOf(AStyle));
}

void TVodToolBarOfficeStyler::SetColorTones(const TColorTones& ATones)
{
    SetComponentStyleAndAppColor(tsOffice2016White, ATones.Foreground.BrushColor);
}

TColor TVodToolBarOfficeStyler::BrightenColor(TColor AColor, int Percent)
{
    const TColor rgb = ColorToRGB(AColor);
    TColor result = 0;
    for (int shift = 0; shift <= 16; shift += 8) {
        const int v = (rgb >> shift) & 0xFF;
        // At 30 percent a byte of 100 becomes 130 and one of 200 would be 260, which the clamp
        // holds at 255 so that it cannot spill into the next byte.
        const qint64 changed = Round(double(v) * Percent / 100.0 + v);
        result |= TColor(std::clamp<qint64>(changed, 0, 255)) << shift;
    }
    return result;
}

// ---------------------------------------------------------------------------------------
// Registration
// ---------------------------------------------------------------------------------------

void RegisterVodToolBarStylers()
{
    // SetFirst puts Style ahead of the other values read for the styler, and ApplyStyleAgain uses
    // the same flag to leave Style out of the values it restores. The default equals the style the
    // constructor records.
    RegisterClass<TVodToolBarOfficeStyler, TCustomVodToolBarStyler>()
        .Component()
        .Enum("Style", "TToolBarStyle", ToolBarStyleNames(), &TVodToolBarOfficeStyler::Style,
            &TVodToolBarOfficeStyler::SetStyle)
        .SetFirst()
        .Default(int(bsOffice2003Blue));
}
