// The appearance objects: initial values, setter rules, change relays, Assign
// rules and their registration.
#include "ui/toolbar/VodToolBarAppearance.h"

#include "platform/core/Properties.h"
#include "platform/rtl/SysUtils.h"
#include "ui/base/VodTypes_JSON.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using VodToolBar::TButtonAppearance;
using VodToolBar::TVistaBackground;

// A new appearance object of a registered class with a counter on its OnChange.
struct Probe {
    // Owns the object under test. It is held as TPersistent so that the table-driven tests can
    // treat all classes alike, through property names and Assign.
    std::unique_ptr<TPersistent> Object;
    // The OnChange handler set in Make holds the address of this field, so a Probe must stay where
    // it was created: neither moved nor copied while its object can still report.
    int Changes = 0;
};

// Creates a T and connects its OnChange to the probe's counter. The handler is attached after
// construction, so whatever the constructor sets is not counted and each probe starts at 0.
template <class T> std::unique_ptr<Probe> Make()
{
    // The probe lives on the heap, so the address of Changes that the handler captures stays valid
    // when the unique_ptr is returned and passed on.
    auto probe = std::make_unique<Probe>();
    auto* object = new T();
    object->OnChange = [counter = &probe->Changes](TObject*) { ++*counter; };
    probe->Object.reset(object);
    return probe;
}

// Turns a class name from the tables into a new probe. Each call builds another object, so source,
// target and fresh objects of one class share nothing through the probe.
std::unique_ptr<Probe> MakeByName(const QString& name)
{
    // Holds one factory function for each class, not an object; the map is built once, at the
    // first call. A class named in one of the tables below needs an entry here.
    static const std::map<QString, std::unique_ptr<Probe> (*)()> makers{
        {"TButtonAppearance", &Make<TButtonAppearance>},
        {"TGradientBackground", &Make<TGradientBackground>},
        {"TMirrorGradient", &Make<TMirrorGradient>},
        {"TVistaGradientBackground", &Make<TVistaGradientBackground>},
        {"TContainerAppearance", &Make<TContainerAppearance>},
        {"TCustomTabAppearance", &Make<TCustomTabAppearance>},
        {"TTabAppearance", &Make<TTabAppearance>},
        {"TVistaBackground", &Make<TVistaBackground>},
        {"TVistaPageBackground", &Make<TVistaPageBackground>},
        {"TVistaTextBackground", &Make<TVistaTextBackground>},
        {"TGroupAppearance", &Make<TGroupAppearance>},
        {"TCaptionAppearance", &Make<TCaptionAppearance>},
        {"TToolBarAppearance", &Make<TToolBarAppearance>},
        {"TQATAppearance", &Make<TQATAppearance>},
        {"TAppColor", &Make<TAppColor>},
    };
    // at() throws std::out_of_range for a name without an entry, so a misspelt class in a table
    // fails the test instead of being skipped.
    return makers.at(name)();
}

// How a property setter reports through OnChange. Compare: only when the new value differs from
// the stored one. Always: at every call, even with the same value. Store: the value is kept but
// nothing is reported.
enum class Rule { Compare, Always, Store };

// One published property of one class: what it holds after construction and which rule its setter
// follows.
struct Row {
    // Must be a key of the map in MakeByName.
    const char* Class;
    // Looked up by name at run time, so a renamed property shows up as a failed assertion and not
    // as a build error.
    const char* Property;
    qint64 Initial; // colour, ordinal, Boolean or integer
    Rule Setter;
};

// The colour constants are widened to qint64, the type in which Read returns colours, ordinals,
// Booleans and integers. One comparison then serves all rows.
constexpr qint64 None = clNone;
constexpr qint64 BtnFace = clBtnFace;
// One-letter names for the rules, which keep each row of the table on a single line.
constexpr Rule C = Rule::Compare;
constexpr Rule A = Rule::Always;
constexpr Rule S = Rule::Store;

// The value properties of every class with their initial values and setter
// rules.
const Row Rows[] = {
    {"TButtonAppearance", "Color", None, C},
    {"TButtonAppearance", "ColorTo", None, C},
    {"TButtonAppearance", "ColorChecked", 0xD8D5D4, C},
    {"TButtonAppearance", "ColorCheckedTo", None, C},
    {"TButtonAppearance", "ColorDown", 0xB59285, C},
    {"TButtonAppearance", "ColorDownTo", None, C},
    {"TButtonAppearance", "ColorHot", 0xD2BDB6, C},
    {"TButtonAppearance", "ColorHotTo", None, C},
    {"TButtonAppearance", "CaptionTextColor", 0, C},
    {"TButtonAppearance", "CaptionTextColorHot", 0, C},
    {"TButtonAppearance", "CaptionTextColorDown", 0, C},
    {"TButtonAppearance", "CaptionTextColorChecked", 0, C},
    {"TButtonAppearance", "GradientDirection", 1, C},
    {"TButtonAppearance", "GradientDirectionHot", 1, S},
    {"TButtonAppearance", "GradientDirectionDown", 1, S},
    {"TButtonAppearance", "GradientDirectionChecked", 1, S},
    {"TButtonAppearance", "BorderColor", None, C},
    {"TButtonAppearance", "BorderDownColor", 0x6A240A, S},
    {"TButtonAppearance", "BorderHotColor", 0x6A240A, S},
    {"TButtonAppearance", "BorderCheckedColor", 0x6A240A, C},
    {"TButtonAppearance", "SystemFont", 1, S},
    {"TGradientBackground", "Color", 0xFFFFFF, A},
    {"TGradientBackground", "ColorTo", BtnFace, A},
    {"TGradientBackground", "Direction", 0, A},
    {"TGradientBackground", "Steps", 64, A},
    {"TMirrorGradient", "Color", 0xFFFFFF, C},
    {"TMirrorGradient", "ColorTo", BtnFace, C},
    {"TMirrorGradient", "ColorMirror", 0xEDD9C8, C},
    {"TMirrorGradient", "ColorMirrorTo", 0xFFF4E3, C},
    {"TContainerAppearance", "LineColor", clBtnShadow, C},
    {"TContainerAppearance", "Line3D", 1, C},
    {"TTabAppearance", "BorderColor", BtnFace, C},
    {"TTabAppearance", "BorderColorHot", 0xFF0000, S},
    {"TTabAppearance", "BorderColorSelected", BtnFace, C},
    {"TTabAppearance", "BorderColorSelectedHot", None, C},
    {"TTabAppearance", "BorderColorDisabled", None, C},
    {"TTabAppearance", "BorderColorDown", None, C},
    {"TTabAppearance", "Color", BtnFace, C},
    {"TTabAppearance", "ColorTo", 0xFFFFFF, C},
    {"TTabAppearance", "ColorSelected", 0xFFFFFF, C},
    {"TTabAppearance", "ColorSelectedTo", BtnFace, C},
    {"TTabAppearance", "ColorDisabled", None, C},
    {"TTabAppearance", "ColorDisabledTo", None, C},
    {"TTabAppearance", "ColorHot", 0x00FFFF, C},
    {"TTabAppearance", "ColorHotTo", None, C},
    {"TTabAppearance", "ColorMirror", 0xFFFFFF, C},
    {"TTabAppearance", "ColorMirrorTo", 0xFFFFFF, C},
    {"TTabAppearance", "ColorMirrorHot", None, C},
    {"TTabAppearance", "ColorMirrorHotTo", None, C},
    {"TTabAppearance", "ColorMirrorSelected", 0xFFFFFF, C},
    {"TTabAppearance", "ColorMirrorSelectedTo", 0xFFFFFF, C},
    {"TTabAppearance", "ColorMirrorDisabled", None, C},
    {"TTabAppearance", "ColorMirrorDisabledTo", None, C},
    {"TTabAppearance", "Gradient", 1, C},
    {"TTabAppearance", "GradientMirror", 1, C},
    {"TTabAppearance", "GradientHot", 1, C},
    {"TTabAppearance", "GradientMirrorHot", 1, C},
    {"TTabAppearance", "GradientSelected", 1, C},
    {"TTabAppearance", "GradientMirrorSelected", 1, C},
    {"TTabAppearance", "GradientDisabled", 1, C},
    {"TTabAppearance", "GradientMirrorDisabled", 1, C},
    {"TTabAppearance", "SystemFont", 1, S},
    {"TTabAppearance", "TextColor", 0xFF0000, C},
    {"TTabAppearance", "TextColorHot", 0xFF0000, C},
    {"TTabAppearance", "TextColorSelected", 0xFF0000, C},
    {"TTabAppearance", "TextColorDisabled", 0xFFFFFF, C},
    {"TTabAppearance", "ShadowColor", 0xE8C7AE, S},
    {"TTabAppearance", "HighLightColor", 0xFFFABF, S},
    {"TTabAppearance", "HighLightColorHot", 0xFDF4ED, S},
    {"TTabAppearance", "HighLightColorSelected", 0x63CCF8, S},
    {"TTabAppearance", "HighLightColorSelectedHot", 0xBDFFFF, S},
    {"TTabAppearance", "HighLightColorDown", 0xFFFBD0, S},
    {"TVistaPageBackground", "BorderColor", 0x808080, C},
    {"TVistaPageBackground", "Color", 0xFFFFFF, C},
    {"TVistaPageBackground", "ColorTo", 0xFFFFFF, C},
    {"TVistaPageBackground", "ColorMirror", 0xC0C0C0, C},
    {"TVistaPageBackground", "ColorMirrorTo", 0xFFFFFF, C},
    {"TVistaPageBackground", "Gradient", 1, C},
    {"TVistaPageBackground", "GradientMirror", 1, C},
    {"TVistaPageBackground", "Steps", 64, C},
    {"TVistaPageBackground", "ShadowColor", 0xC4AA96, S},
    {"TVistaPageBackground", "HighLightColor", 0xFDF9CE, S},
    {"TVistaTextBackground", "TextColor", 0xFF0000, C},
    {"TVistaTextBackground", "TextColorExtended", 0x808080, C},
    {"TVistaTextBackground", "SystemFont", 1, S},
    {"TGroupAppearance", "Background", clInfoBk, C},
    {"TGroupAppearance", "BorderColor", 0xA3B8AC, C},
    {"TGroupAppearance", "Color", 0xFFFFFF, C},
    {"TGroupAppearance", "ColorTo", 0xFFFFFF, C},
    {"TGroupAppearance", "ColorMirror", 0xC0C0C0, C},
    {"TGroupAppearance", "ColorMirrorTo", 0xFFFFFF, C},
    {"TGroupAppearance", "Gradient", 1, C},
    {"TGroupAppearance", "GradientMirror", 1, C},
    {"TGroupAppearance", "TextColor", 0xFF0000, C},
    {"TGroupAppearance", "SystemFont", 1, S},
    {"TCaptionAppearance", "CaptionColor", 0x808080, C},
    {"TCaptionAppearance", "CaptionColorTo", None, C},
    {"TCaptionAppearance", "CaptionTextColor", 0xFFFFFF, C},
    {"TCaptionAppearance", "CaptionBorderColor", None, C},
    {"TCaptionAppearance", "CaptionColorHot", None, C},
    {"TCaptionAppearance", "CaptionColorHotTo", None, C},
    {"TCaptionAppearance", "CaptionTextColorHot", 0xFFFFFF, C},
    {"TCaptionAppearance", "CaptionBorderColorHot", None, C},
    {"TToolBarAppearance", "BorderColor", None, C},
    {"TToolBarAppearance", "BorderColorHot", None, C},
    {"TQATAppearance", "BorderColor", 0x808080, C},
    {"TQATAppearance", "Color", 0xFFFFFF, C},
    {"TQATAppearance", "ColorTo", 0xC0C0C0, C},
    {"TQATAppearance", "FullSizeBorderColor", 0xC59F81, C},
    {"TQATAppearance", "FullSizeColor", 0xE3B28D, C},
    {"TQATAppearance", "FullSizeColorTo", 0xE3B28D, C},
    {"TQATAppearance", "Steps", 64, C},
    {"TAppColor", "AppButtonColor", 0xE29E00, C},
    {"TAppColor", "AppButtonHoverColor", 0xFFAC3C, C},
    {"TAppColor", "TextColor", 0xFFFFFF, C},
    {"TAppColor", "HoverColor", 0xF7E6CD, C},
    {"TAppColor", "HoverTextColor", 0, C},
    {"TAppColor", "HoverBorderColor", 0xE7BE7A, C},
    {"TAppColor", "SelectedColor", 0xE7BE7A, C},
    {"TAppColor", "SelectedTextColor", 0, C},
    {"TAppColor", "SelectedBorderColor", 0xE7BE7A, C},
};

// Reads a published property by name as a number, so that it can be compared with Row::Initial
// whatever its type. A Boolean gives 0 or 1.
qint64 Read(const TObject* object, const QString& property)
{
    const QVariant value = GetPropValue(object, property);
    // The type of the variant decides the conversion: true becomes 1, which is how the table
    // writes Line3D or SystemFont.
    return value.typeId() == QMetaType::Bool ? qint64(value.toBool()) : value.toLongLong();
}

// A value other than value for the property (a colour, the next enumeration
// value, the other Boolean, another integer).
qint64 Other(const TObject* object, const QString& property, qint64 value, int salt = 0)
{
    // The result is used without a check, so the property must exist. InitialValuesAndSetterRules
    // asserts that before it calls Other.
    const TPropInfo* info = GetPropInfo(object, property);
    switch (info->Kind) {
    case TPropertyKind::Boolean:
        // There is just one other Boolean, so salt has no effect here; the same holds for
        // enumerations.
        return value ? 0 : 1;
    case TPropertyKind::Enumeration:
        // The remainder wraps the last value round to the first: with two names, 1 gives (1 + 1) %
        // 2 = 0. An enumeration needs at least two names for the result to differ.
        return (value + 1) % info->EnumNames.size();
    case TPropertyKind::Color:
        // The old value is not looked at. This works because no row of the table starts with this
        // colour. Salt keeps several colours of one object apart: 1 gives 0x102031, 2 gives
        // 0x102032.
        return 0x102030 + salt;
    default:
        // Integers move up from the current value: Steps 64 becomes 67 with salt 0 and 68 with
        // salt 1.
        return value + 3 + salt;
    }
}

// Checks each row in three steps: the value after construction, a set to the same value, and a set
// to another one. The two counts together tell the three rules apart: Compare gives 0 then 1,
// Always 1 then 1, Store 0 then 0.
TEST(ToolBarAppearance, InitialValuesAndSetterRules)
{
    for (const Row& row : Rows) {
        SCOPED_TRACE(std::string(row.Class) + "." + row.Property);
        // A new object for each row, so that a value set for one property cannot influence the
        // check of the next.
        auto probe = MakeByName(row.Class);
        TPersistent* object = probe->Object.get();
        // An assertion and not an expectation: Other, further down, dereferences the property
        // information. A wrong name therefore ends the whole test at this row.
        ASSERT_NE(GetPropInfo(object, row.Property), nullptr);
        EXPECT_EQ(Read(object, row.Property), row.Initial);
        // Writes back the value the object should already hold; only a setter of the Always kind
        // may report that.
        SetPropValue(object, row.Property, row.Initial);
        EXPECT_EQ(probe->Changes, row.Setter == Rule::Always ? 1 : 0) << "same value";
        // Cleared so that the report of an Always setter for the same value is not added to the
        // count for the new one.
        probe->Changes = 0;
        const qint64 other = Other(object, row.Property, row.Initial);
        SetPropValue(object, row.Property, other);
        // The value has to arrive under all three rules, also where the setter stays silent.
        EXPECT_EQ(Read(object, row.Property), other);
        EXPECT_EQ(probe->Changes, row.Setter == Rule::Store ? 0 : 1) << "new value";
    }
}

// Checks which nested objects pass their changes on. Where they are connected, the owner's
// OnChange fires once and names the owner, not the nested object, as the sender.
TEST(ToolBarAppearance, OwnedObjectsReportThroughTheirOwnerOrNot)
{
    TTabAppearance tab;
    int tabChanges = 0;
    tab.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &tab);
        ++tabChanges;
    };
    // The change is made on the nested gradient, while the handler hangs on the tab; the count can
    // only rise if the tab relays it.
    tab.BackGround()->SetColor(0x123456);
    EXPECT_EQ(tabChanges, 1);

    TGroupAppearance group;
    int groupChanges = 0;
    group.OnChange = [&](TObject* sender) {
        EXPECT_EQ(sender, &group);
        ++groupChanges;
    };
    group.TabAppearance()->SetColorHot(0x123456);
    group.CaptionAppearance()->SetCaptionColor(0x123456);
    group.PageAppearance()->SetColor(0x123456);
    group.ToolBarAppearance()->SetBorderColor(0x123456);
    // One report for each of the four nested setters above, neither lost nor doubled on the way
    // up.
    EXPECT_EQ(groupChanges, 4);

    // Not connected: the mirror of a vista gradient, the gradients of a toolbar
    // appearance.
    TVistaGradientBackground vista;
    int vistaChanges = 0;
    vista.OnChange = [&](TObject*) { ++vistaChanges; };
    vista.Mirror()->SetColorMirror(0x123456);
    EXPECT_EQ(vistaChanges, 0);
    TToolBarAppearance toolBar;
    int toolBarChanges = 0;
    toolBar.OnChange = [&](TObject*) { ++toolBarChanges; };
    toolBar.Color()->SetColorTo(0x123456);
    toolBar.ColorHot()->SetColor(0x123456);
    EXPECT_EQ(toolBarChanges, 0);
    // The temporary lives until the end of the full expression, so the pointer returned by
    // ColorHot() is still valid here. The hot gradient starts with clNone as its end colour,
    // unlike a separately created TGradientBackground, which starts with clBtnFace.
    EXPECT_EQ(TToolBarAppearance().ColorHot()->ColorTo(), clNone);
    EXPECT_EQ(TToolBarAppearance().ColorHot()->Steps(), 64);
}

// Follows the font through construction and the SystemFont switch. The height after construction
// and the height set by the switch are separate values and need not agree: a custom tab starts at
// -11 but gets -12 when the switch is turned on.
TEST(ToolBarAppearance, FontsFollowTheSystemFontRule)
{
    TCustomTabAppearance tab;
    EXPECT_EQ(tab.Font()->Name(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(tab.Font()->Height(), -11);
    // Turning the switch off leaves the font as it is; only turning it on sets one.
    tab.SetSystemFont(false);
    EXPECT_EQ(tab.Font()->Height(), -11);
    tab.SetSystemFont(true);
    EXPECT_EQ(tab.Font()->Height(), -12);

    // The starting height depends on the class: -11 for the text background, -12 for the group and
    // the button.
    EXPECT_EQ(TVistaTextBackground().Font()->Height(), -11);
    EXPECT_EQ(TGroupAppearance().Font()->Height(), -12);
    TButtonAppearance button;
    EXPECT_EQ(button.CaptionFont()->Name(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(button.CaptionFont()->Height(), -12);
    // The caption font setter reports; the system-font switch does not.
    int changes = 0;
    // Attached only now, so the count covers the font setter and the two switches below.
    button.OnChange = [&](TObject*) { ++changes; };
    TFont arial;
    arial.SetName("Arial");
    button.SetCaptionFont(&arial);
    EXPECT_EQ(button.CaptionFont()->Name(), QStringLiteral("Arial"));
    // SystemFont starts as true, so it is turned off first to make the following true a real
    // change. That change must replace Arial.
    button.SetSystemFont(false);
    button.SetSystemFont(true);
    EXPECT_EQ(button.CaptionFont()->Name(), QStringLiteral("Segoe UI"));
    EXPECT_EQ(changes, 1);
}

// Fills the check from the property list itself, so a colour property added to the tab later is
// covered without an edit here. The last two checks mark where clearing stops: at values that are
// not colours and at the owned gradient.
TEST(ToolBarAppearance, ClearColorsSetsEveryColourToNoneSilently)
{
    TTabAppearance tab;
    // Set before the handler is attached, so it is not counted. It gives ClearColors a non-colour
    // value that it must leave alone.
    tab.SetGradientHot(ggRadial);
    int changes = 0;
    tab.OnChange = [&](TObject*) { ++changes; };
    tab.ClearColors();
    EXPECT_EQ(changes, 0);
    for (const TPropInfo* info : GetPropList(&tab))
        if (info->Kind == TPropertyKind::Color) {
            EXPECT_EQ(Read(&tab, info->Name), qint64(clNone)) << info->Name.toStdString();
        }
    EXPECT_EQ(tab.GradientHot(), ggRadial);
    // The gradient object keeps the white it was built with, since ClearColors does not reach into
    // it.
    EXPECT_EQ(tab.BackGround()->Color(), clWhite);
}

// How Assign treats the value properties of one class: copied directly, through
// the setters (reported when they change) or not at all.
struct AssignRule {
    const char* Class;
    // Arrive in the target without an OnChange report.
    QStringList Direct;
    // Arrive as well, but each one that differs from the target's value is reported once.
    QStringList ThroughSetters;
    // Stay at the target's own value even though the source holds another one.
    QStringList NotCopied;
};

// Unlike the table of initial values, the text background's entry repeats inherited properties
// such as Steps and Color, because the table describes the outcome of a whole Assign call. A
// property in the wrong list fails either the value check or the count of reports.
const AssignRule AssignRules[] = {
    {"TButtonAppearance",
     {"Color", "ColorTo", "ColorChecked", "ColorCheckedTo", "ColorDown", "ColorDownTo", "ColorHot", "ColorHotTo",
      "CaptionTextColor", "CaptionTextColorHot", "CaptionTextColorDown", "CaptionTextColorChecked", "GradientDirection",
      "BorderColor", "BorderHotColor", "BorderDownColor", "BorderCheckedColor"},
     {},
     {"GradientDirectionHot", "GradientDirectionDown", "GradientDirectionChecked", "SystemFont"}},
    {"TGradientBackground", {"Color", "ColorTo", "Direction", "Steps"}, {}, {}},
    {"TMirrorGradient", {"Color", "ColorTo", "ColorMirror", "ColorMirrorTo"}, {}, {}},
    {"TContainerAppearance", {}, {"LineColor", "Line3D"}, {}},
    {"TTabAppearance",
     {"BorderColor",
      "BorderColorHot",
      "BorderColorSelected",
      "BorderColorSelectedHot",
      "BorderColorDisabled",
      "BorderColorDown",
      "Color",
      "ColorTo",
      "ColorSelected",
      "ColorSelectedTo",
      "ColorDisabled",
      "ColorDisabledTo",
      "ColorHot",
      "ColorHotTo",
      "ColorMirror",
      "ColorMirrorTo",
      "ColorMirrorHot",
      "ColorMirrorHotTo",
      "ColorMirrorSelected",
      "ColorMirrorSelectedTo",
      "ColorMirrorDisabled",
      "ColorMirrorDisabledTo",
      "Gradient",
      "GradientMirror",
      "GradientHot",
      "GradientMirrorHot",
      "GradientSelected",
      "GradientMirrorSelected",
      "GradientDisabled",
      "GradientMirrorDisabled",
      "TextColorDisabled",
      "TextColorSelected",
      "ShadowColor",
      "HighLightColor",
      "HighLightColorHot",
      "HighLightColorSelected",
      "HighLightColorSelectedHot",
      "HighLightColorDown"},
     {"TextColor", "TextColorHot"},
     {"SystemFont"}},
    {"TVistaPageBackground",
     {"Steps", "Color", "ColorTo", "ColorMirror", "ColorMirrorTo", "BorderColor", "ShadowColor", "HighLightColor"},
     {"Gradient", "GradientMirror"},
     {}},
    {"TVistaTextBackground",
     {"Steps", "Color", "ColorTo", "ColorMirror", "ColorMirrorTo", "BorderColor"},
     {"Gradient", "GradientMirror", "TextColor", "TextColorExtended"},
     {"SystemFont"}},
    {"TGroupAppearance",
     {"Background", "Color", "ColorTo", "ColorMirror", "ColorMirrorTo", "BorderColor", "TextColor"},
     {"Gradient", "GradientMirror"},
     {"SystemFont"}},
    {"TCaptionAppearance",
     {"CaptionColor", "CaptionColorTo", "CaptionTextColor", "CaptionBorderColor", "CaptionBorderColorHot",
      "CaptionColorHot"},
     {"CaptionColorHotTo", "CaptionTextColorHot"},
     {}},
    {"TToolBarAppearance", {"BorderColor", "BorderColorHot"}, {}, {}},
    {"TQATAppearance",
     {"BorderColor", "Color", "ColorTo", "FullSizeBorderColor", "FullSizeColor"},
     {"FullSizeColorTo"},
     {"Steps"}},
    {"TAppColor",
     {"AppButtonColor", "AppButtonHoverColor", "TextColor", "HoverColor", "HoverTextColor", "SelectedColor",
      "SelectedTextColor", "SelectedBorderColor"},
     {},
     {"HoverBorderColor"}},
};

// Gives the source a different value for each listed property, assigns it to an untouched target
// and compares property by property. The number of reports then separates direct copies from
// copies through setters, which look the same by value.
TEST(ToolBarAppearance, AssignCopiesDirectlyThroughSettersOrNotAtAll)
{
    for (const AssignRule& rule : AssignRules) {
        SCOPED_TRACE(rule.Class);
        auto source = MakeByName(rule.Class);
        auto target = MakeByName(rule.Class);
        // Never changed; it supplies the initial values that the properties in NotCopied must
        // still have.
        const auto fresh = MakeByName(rule.Class);
        // Raised for each property, so that the colours of one source all differ and a copy into
        // the wrong field is noticed.
        int salt = 0;
        // The NotCopied properties are changed too; otherwise a value copied by mistake would
        // equal the initial one and pass.
        for (const QStringList* names : {&rule.Direct, &rule.ThroughSetters, &rule.NotCopied})
            for (const QString& name : *names)
                SetPropValue(source->Object.get(), name,
                             Other(source->Object.get(), name, Read(source->Object.get(), name), ++salt));
        target->Object->Assign(source->Object.get());
        for (const QStringList* names : {&rule.Direct, &rule.ThroughSetters})
            for (const QString& name : *names)
                EXPECT_EQ(Read(target->Object.get(), name), Read(source->Object.get(), name)) << name.toStdString();
        for (const QString& name : rule.NotCopied)
            EXPECT_EQ(Read(target->Object.get(), name), Read(fresh->Object.get(), name)) << name.toStdString();
        // Only the setters report: once for each value that changed.
        EXPECT_EQ(target->Changes, int(rule.ThroughSetters.size()));
        // The second Assign finds source and target equal in the setter-copied values, so the
        // comparing setters have nothing to report.
        target->Changes = 0;
        target->Object->Assign(source->Object.get());
        EXPECT_EQ(target->Changes, 0);
    }
}

// Covers what the value tables leave out: nested objects, fonts, and sources that are of a related
// class but not the same one.
TEST(ToolBarAppearance, AssignCopiesOwnedObjectsAndFonts)
{
    TTabAppearance source;
    // The source font differs in height, name, colour and style, so that each part can be checked
    // by itself.
    source.Font()->SetHeight(-16);
    source.Font()->SetName("Arial");
    source.Font()->SetColor(0x123456);
    source.Font()->SetStyle(FontStyleBit(fsBold));
    source.BackGround()->SetColor(0x654321);
    TTabAppearance target;
    target.Assign(&source);
    // The height is the one part that is not carried over: the source has -16, the target ends at
    // -11. Name, colour and style do arrive.
    EXPECT_EQ(target.Font()->Height(), -11);
    EXPECT_EQ(target.Font()->Name(), QStringLiteral("Arial"));
    EXPECT_EQ(target.Font()->Color(), 0x123456);
    EXPECT_EQ(target.Font()->Style(), FontStyleBit(fsBold));
    EXPECT_EQ(target.BackGround()->Color(), 0x654321);

    TVistaGradientBackground vista;
    vista.Mirror()->SetColorMirror(0x111111);
    TVistaGradientBackground vistaCopy;
    vistaCopy.Assign(&vista);
    EXPECT_EQ(vistaCopy.Mirror()->ColorMirror(), 0x111111);
    // A plain gradient source gives the gradient part only.
    TGradientBackground plain;
    // 9 differs from the initial 64, so the check below proves that the steps came from this
    // source.
    plain.SetSteps(9);
    vistaCopy.Assign(&plain);
    EXPECT_EQ(vistaCopy.Steps(), 9);
    // Still the value from the earlier Assign: a source without a mirror must not reset the
    // target's mirror.
    EXPECT_EQ(vistaCopy.Mirror()->ColorMirror(), 0x111111);

    TToolBarAppearance toolBar;
    toolBar.ColorHot()->SetColor(0x222222);
    TToolBarAppearance toolBarCopy;
    toolBarCopy.Assign(&toolBar);
    EXPECT_EQ(toolBarCopy.ColorHot()->Color(), 0x222222);

    TGroupAppearance group;
    group.TabAppearance()->SetColorHot(0x333333);
    group.Font()->SetName("Arial");
    TGroupAppearance groupCopy;
    groupCopy.Assign(&group);
    // The nested tab appearance is copied along with the group, not left at its initial values.
    EXPECT_EQ(groupCopy.TabAppearance()->ColorHot(), 0x333333);
    EXPECT_EQ(groupCopy.Font()->Name(), QStringLiteral("Arial"));

    // A text background takes a plain vista background's colours only.
    TVistaPageBackground page;
    page.SetColor(0x444444);
    TVistaTextBackground text;
    text.Assign(&page);
    EXPECT_EQ(text.Color(), 0x444444);
    // The page has no text colour to give, so the text background keeps its initial blue, 0xFF0000
    // in the table above.
    EXPECT_EQ(text.TextColor(), clBlue);
}

// nil and foreign sources: ignored or the conversion error.
struct ForeignRule {
    const char* Class;
    // True where Assign(nullptr) must raise EConvertError; false where it must return without an
    // exception.
    bool NilRaises;
    // The same for a source of an unrelated class, for which the test uses a TFont.
    bool OtherRaises;
};

// Three behaviours occur: both sources ignored, only the foreign one refused, or both refused. A
// class that raises for nil also raises for a foreign object.
const ForeignRule ForeignRules[] = {
    {"TButtonAppearance", false, false},
    {"TGradientBackground", false, false},
    {"TVistaGradientBackground", false, false},
    {"TMirrorGradient", true, true},
    {"TContainerAppearance", false, true},
    {"TTabAppearance", false, false},
    {"TVistaPageBackground", false, true},
    {"TVistaTextBackground", false, true},
    {"TGroupAppearance", false, true},
    {"TCaptionAppearance", false, true},
    {"TToolBarAppearance", true, true},
    {"TQATAppearance", false, true},
    {"TAppColor", false, false},
};

TEST(ToolBarAppearance, NilAndForeignSources)
{
    // A persistent object with which none of the appearance classes shares its properties; one
    // instance serves all rows.
    TFont foreign;
    for (const ForeignRule& rule : ForeignRules) {
        SCOPED_TRACE(rule.Class);
        auto probe = MakeByName(rule.Class);
        if (rule.NilRaises)
            EXPECT_THROW(probe->Object->Assign(nullptr), EConvertError);
        else
            EXPECT_NO_THROW(probe->Object->Assign(nullptr));
        if (rule.OtherRaises)
            EXPECT_THROW(probe->Object->Assign(&foreign), EConvertError);
        else
            EXPECT_NO_THROW(probe->Object->Assign(&foreign));
        // Neither an ignored nor a refused source may look like a change to the owner.
        EXPECT_EQ(probe->Changes, 0);
    }
    // The two classes the menus and the status bar also have are told apart by
    // the registry.
    EXPECT_EQ(TButtonAppearance::StaticRegistryName(), QStringLiteral("VodToolBar.TButtonAppearance"));
    EXPECT_EQ(TVistaPageBackground::StaticRegistryName(), QStringLiteral("VodToolBar.TVistaPageBackground"));
    // The inheritance query takes registry names as well, so the prefix is needed on both sides.
    EXPECT_TRUE(ClassInheritsFrom("VodToolBar.TVistaTextBackground", "VodToolBar.TVistaBackground"));
}

// Writes an object with changed colours to JSON, reads it into a second object and compares both
// the text and the colours. The objects come from the registered factories, so the registration of
// each class is tested on the way.
TEST(ToolBarAppearance, EveryClassSurvivesAJsonRoundTrip)
{
    RegisterPlatformCoreClasses();
    RegisterPlatformGdiClasses();
    for (const char* name :
         {"VodToolBar.TButtonAppearance", "TGradientBackground", "TMirrorGradient", "TVistaGradientBackground",
          "TContainerAppearance", "TCustomTabAppearance", "TTabAppearance", "VodToolBar.TVistaBackground",
          "VodToolBar.TVistaPageBackground", "VodToolBar.TVistaTextBackground", "TGroupAppearance",
          "TCaptionAppearance", "TToolBarAppearance", "TQATAppearance", "TAppColor"}) {
        SCOPED_TRACE(name);
        // Searches by registry name, which is why four of the names carry the VodToolBar prefix,
        // unlike the keys in MakeByName.
        const TClassInfo* info = FindClassInfo(QString::fromLatin1(name));
        ASSERT_NE(info, nullptr);
        // The factory is called twice below, so an empty one has to end the test here.
        ASSERT_TRUE(info->PersistentFactory);
        std::unique_ptr<TObject> original(info->PersistentFactory());
        std::unique_ptr<TObject> copy(info->PersistentFactory());
        // A value of every published colour property that differs from the copy's.
        int salt = 0;
        // Multiplication and remainder run from left to right: the first colour is 0x010203, the
        // second 0x020406. The remainder keeps the result below 0xFFFFFF, within 24 bits and never
        // white.
        for (const TPropInfo* property : GetPropList(original.get()))
            if (property->Kind == TPropertyKind::Color)
                SetPropValue(original.get(), *property, 0x010203 * ++salt % 0xFFFFFF);
        const QString json = ObjectToJSON(original.get());
        ObjectFromJSON(copy.get(), json);
        // Comparing the text also covers the properties that are not colours, nested objects
        // included as far as they are written.
        EXPECT_EQ(ObjectToJSON(copy.get()).toStdString(), json.toStdString());
        for (const TPropInfo* property : GetPropList(original.get()))
            if (property->Kind == TPropertyKind::Color) {
                // Needed beside the text comparison: a colour left out of the JSON would be absent
                // from both texts, which would still be equal, while the values would differ here.
                EXPECT_EQ(Read(copy.get(), property->Name), Read(original.get(), property->Name))
                    << property->Name.toStdString();
            }
    }
}

} // namespace
