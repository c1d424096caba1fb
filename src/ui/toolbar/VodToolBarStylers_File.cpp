// The style text file: line 1 the style's name, line 2 AutoThemeAdapt, lines 3 to 304 one
// property each as "key=value" in the order of the line table below.
#include "platform/core/Properties.h"
#include "platform/gdi/Graphics.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/toolbar/VodToolBarStylers.h"

#include <algorithm>
#include <iterator>

using namespace VodToolBarStylers;

namespace {

using S = TCustomVodToolBarStyler;

// Turns a styler's settings into lines of text and back, driven by one table whose entries pair a
// key with accessors for the property. Saving walks the table through WriteLine; loading applies
// the named style first and then hands ReadLine each table entry with the file line at the same
// position. Position decides which property a line belongs to, and for the kinds other than font
// styles the key must match as well. Values taken from a file are also reported to the styler's
// stored-value record, so that applying the style again does not lose them. The order of the table
// is therefore the file format.
enum class TLineKind : quint8 {
    Colour,
    Integer,
    Boolean,
    Direction,
    GradientKind,
    GripStyle,
    FontStyle,
    FontSize,
    FontName
};

// One property line: its key, how its value is written and read, and the property. Values of
// every kind but the font kinds travel as an int; the font kinds work on the font itself.
struct TStyleLine {
    // Serves twice: as the text before "=" in the file and as the path of published property names
    // that TellStored walks. A key that names no published property would still load, but its
    // value would not be recorded as stored.
    const char* Key;
    // Picks the text form in WriteLine and ReadLine and thereby which of the pointers below are
    // used; a font kind with no FontOf, or another kind with no Get and Set, would call through
    // null.
    TLineKind Kind;
    // Null for the kinds FontStyle, FontSize and FontName. Colours, flags and enum values are
    // converted to int so that one pointer type fits them.
    int (*Get)(S*);
    // Casts the int back to the property's own type and goes through the public setter, so
    // whatever the setter does on a change in code also happens on loading.
    void (*Set)(S*, int);
    // Looks the font up from the styler at each call, so the static table holds no object of its
    // own; null for the kinds that use Get and Set.
    TFont* (*FontOf)(S*);
};

// The path is pasted as tokens between s and the member, so ->Color()-> with ColorTo gives
// s->Color()->ColorTo() to read and s->Color()->SetColorTo(...) to write. The getter's return type
// drives the cast from int, which lets bool, enum and colour properties share the macro. The
// lambdas capture nothing, as they must to convert to plain function pointers.
#define WL_STYLE_LINE(kind, key, path, Name)                                                                           \
    TStyleLine                                                                                                         \
    {                                                                                                                  \
        key, TLineKind::kind, [](S* s) { return int(s path Name()); },                                                 \
            [](S* s, int value) { s path Set##Name(static_cast<decltype(s path Name())>(value)); }, nullptr            \
    }
// The font argument is an expression over s, the name of the lambda's parameter, and is evaluated
// at each call. The lines of one font share that expression and differ in kind and key, as with
// "Font.Style", "Font.Size" and "Font.Name".
#define WL_FONT_LINE(kind, key, font)                                                                                  \
    TStyleLine                                                                                                         \
    {                                                                                                                  \
        key, TLineKind::kind, nullptr, nullptr, [](S* s) -> TFont* { return font; }                                    \
    }

// Lines 2 to 304, in file order.
const TStyleLine StyleLines[] = {
    WL_STYLE_LINE(Boolean, "AutoThemeAdapt", ->, AutoThemeAdapt),
    WL_STYLE_LINE(Colour, "ButtonAppearance.Color", ->ButtonAppearance()->, Color),
    WL_STYLE_LINE(Colour, "ButtonAppearance.ColorTo", ->ButtonAppearance()->, ColorTo),
    WL_STYLE_LINE(Colour, "ButtonAppearance.ColorChecked", ->ButtonAppearance()->, ColorChecked),
    WL_STYLE_LINE(Colour, "ButtonAppearance.ColorCheckedTo", ->ButtonAppearance()->, ColorCheckedTo),
    WL_STYLE_LINE(Colour, "ButtonAppearance.ColorDown", ->ButtonAppearance()->, ColorDown),
    WL_STYLE_LINE(Colour, "ButtonAppearance.ColorDownTo", ->ButtonAppearance()->, ColorDownTo),
    WL_STYLE_LINE(Colour, "ButtonAppearance.ColorHot", ->ButtonAppearance()->, ColorHot),
    WL_STYLE_LINE(Colour, "ButtonAppearance.ColorHotTo", ->ButtonAppearance()->, ColorHotTo),
    WL_STYLE_LINE(Colour, "ButtonAppearance.CaptionTextColor", ->ButtonAppearance()->, CaptionTextColor),
    WL_STYLE_LINE(Colour, "ButtonAppearance.CaptionTextColorHot", ->ButtonAppearance()->, CaptionTextColorHot),
    WL_STYLE_LINE(Colour, "ButtonAppearance.CaptionTextColorDown", ->ButtonAppearance()->, CaptionTextColorDown),
    WL_STYLE_LINE(Colour, "ButtonAppearance.CaptionTextColorChecked", ->ButtonAppearance()->, CaptionTextColorChecked),
    WL_STYLE_LINE(Direction, "ButtonAppearance.GradientDirection", ->ButtonAppearance()->, GradientDirection),
    WL_STYLE_LINE(Direction, "ButtonAppearance.GradientDirectionHot", ->ButtonAppearance()->, GradientDirectionHot),
    WL_STYLE_LINE(Direction, "ButtonAppearance.GradientDirectionDown", ->ButtonAppearance()->, GradientDirectionDown),
    WL_STYLE_LINE(
        Direction, "ButtonAppearance.GradientDirectionChecked", ->ButtonAppearance()->, GradientDirectionChecked),
    WL_STYLE_LINE(Colour, "ButtonAppearance.BorderColor", ->ButtonAppearance()->, BorderColor),
    WL_STYLE_LINE(Colour, "ButtonAppearance.BorderDownColor", ->ButtonAppearance()->, BorderDownColor),
    WL_STYLE_LINE(Colour, "ButtonAppearance.BorderHotColor", ->ButtonAppearance()->, BorderHotColor),
    WL_STYLE_LINE(Colour, "ButtonAppearance.BorderCheckedColor", ->ButtonAppearance()->, BorderCheckedColor),
    WL_STYLE_LINE(Colour, "ButtonAppearance.CaptionFont.Color", ->ButtonAppearance()->CaptionFont()->, Color),
    WL_FONT_LINE(FontStyle, "ButtonAppearance.CaptionFont.Style", s->ButtonAppearance()->CaptionFont()),
    WL_FONT_LINE(FontSize, "ButtonAppearance.CaptionFont.Size", s->ButtonAppearance()->CaptionFont()),
    WL_FONT_LINE(FontName, "ButtonAppearance.CaptionFont.Name", s->ButtonAppearance()->CaptionFont()),
    WL_STYLE_LINE(Colour, "Color.Color", ->Color()->, Color),
    WL_STYLE_LINE(Colour, "Color.ColorTo", ->Color()->, ColorTo),
    WL_STYLE_LINE(Direction, "Color.Direction", ->Color()->, Direction),
    WL_STYLE_LINE(Integer, "Color.Steps", ->Color()->, Steps),
    WL_STYLE_LINE(Colour, "Color.Mirror.Color", ->Color()->Mirror()->, Color),
    WL_STYLE_LINE(Colour, "Color.Mirror.ColorTo", ->Color()->Mirror()->, ColorTo),
    WL_STYLE_LINE(Colour, "Color.Mirror.ColorMirror", ->Color()->Mirror()->, ColorMirror),
    WL_STYLE_LINE(Colour, "Color.Mirror.ColorMirrorTo", ->Color()->Mirror()->, ColorMirrorTo),
    WL_STYLE_LINE(Colour, "DockColor.Color", ->DockColor()->, Color),
    WL_STYLE_LINE(Colour, "DockColor.ColorTo", ->DockColor()->, ColorTo),
    WL_STYLE_LINE(Direction, "DockColor.Direction", ->DockColor()->, Direction),
    WL_STYLE_LINE(Integer, "DockColor.Steps", ->DockColor()->, Steps),
    WL_STYLE_LINE(Colour, "Font.Color", ->Font()->, Color),
    WL_FONT_LINE(FontStyle, "Font.Style", s->Font()),
    WL_FONT_LINE(FontSize, "Font.Size", s->Font()),
    WL_FONT_LINE(FontName, "Font.Name", s->Font()),
    WL_STYLE_LINE(GripStyle, "DragGripStyle", ->, DragGripStyle),
    WL_STYLE_LINE(Colour, "RightHandleColor", ->, RightHandleColor),
    WL_STYLE_LINE(Colour, "RightHandleColorHot", ->, RightHandleColorHot),
    WL_STYLE_LINE(Colour, "RightHandleColorTo", ->, RightHandleColorTo),
    WL_STYLE_LINE(Colour, "RightHandleColorHotTo", ->, RightHandleColorHotTo),
    WL_STYLE_LINE(Colour, "RightHandleColorDown", ->, RightHandleColorDown),
    WL_STYLE_LINE(Colour, "RightHandleColorDownTo", ->, RightHandleColorDownTo),
    WL_STYLE_LINE(Colour, "FloatingWindowBorderColor", ->, FloatingWindowBorderColor),
    WL_STYLE_LINE(Integer, "FloatingWindowBorderWidth", ->, FloatingWindowBorderWidth),
    WL_STYLE_LINE(Colour, "CaptionAppearance.CaptionColor", ->CaptionAppearance()->, CaptionColor),
    WL_STYLE_LINE(Colour, "CaptionAppearance.CaptionColorTo", ->CaptionAppearance()->, CaptionColorTo),
    WL_STYLE_LINE(Colour, "CaptionAppearance.CaptionTextColor", ->CaptionAppearance()->, CaptionTextColor),
    WL_STYLE_LINE(Colour, "CaptionAppearance.CaptionBorderColor", ->CaptionAppearance()->, CaptionBorderColor),
    WL_STYLE_LINE(Colour, "CaptionAppearance.CaptionColorHot", ->CaptionAppearance()->, CaptionColorHot),
    WL_STYLE_LINE(Colour, "CaptionAppearance.CaptionColorHotTo", ->CaptionAppearance()->, CaptionColorHotTo),
    WL_STYLE_LINE(Colour, "CaptionAppearance.CaptionTextColorHot", ->CaptionAppearance()->, CaptionTextColorHot),
    WL_STYLE_LINE(Colour, "CaptionAppearance.CaptionBorderColorHot", ->CaptionAppearance()->, CaptionBorderColorHot),
    WL_STYLE_LINE(Colour, "BorderColor", ->, BorderColor),
    WL_STYLE_LINE(Colour, "BorderColorHot", ->, BorderColorHot),
    WL_STYLE_LINE(Colour, "ColorHot.Color", ->ColorHot()->, Color),
    WL_STYLE_LINE(Colour, "ColorHot.ColorTo", ->ColorHot()->, ColorTo),
    WL_STYLE_LINE(Direction, "ColorHot.Direction", ->ColorHot()->, Direction),
    WL_STYLE_LINE(Integer, "ColorHot.Steps", ->ColorHot()->, Steps),
    WL_STYLE_LINE(Colour, "ColorHot.Mirror.Color", ->ColorHot()->Mirror()->, Color),
    WL_STYLE_LINE(Colour, "ColorHot.Mirror.ColorTo", ->ColorHot()->Mirror()->, ColorTo),
    WL_STYLE_LINE(Colour, "ColorHot.Mirror.ColorMirror", ->ColorHot()->Mirror()->, ColorMirror),
    WL_STYLE_LINE(Colour, "ColorHot.Mirror.ColorMirrorTo", ->ColorHot()->Mirror()->, ColorMirrorTo),
    WL_STYLE_LINE(Colour, "CaptionFont.Color", ->CaptionFont()->, Color),
    WL_FONT_LINE(FontStyle, "CaptionFont.Style", s->CaptionFont()),
    WL_FONT_LINE(FontSize, "CaptionFont.Size", s->CaptionFont()),
    WL_STYLE_LINE(Colour, "ContainerAppearance.LineColor", ->ContainerAppearance()->, LineColor),
    WL_STYLE_LINE(Boolean, "ContainerAppearance.Line3D", ->ContainerAppearance()->, Line3D),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.BorderColor", ->GlowButtonAppearance()->, BorderColor),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.BorderColorHot", ->GlowButtonAppearance()->, BorderColorHot),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.BorderColorDown", ->GlowButtonAppearance()->, BorderColorDown),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.BorderColorChecked", ->GlowButtonAppearance()->, BorderColorChecked),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.BorderColorDisabled", ->GlowButtonAppearance()->, BorderColorDisabled),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.Color", ->GlowButtonAppearance()->, Color),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.ColorTo", ->GlowButtonAppearance()->, ColorTo),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.ColorChecked", ->GlowButtonAppearance()->, ColorChecked),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.ColorCheckedTo", ->GlowButtonAppearance()->, ColorCheckedTo),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.ColorDisabled", ->GlowButtonAppearance()->, ColorDisabled),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.ColorDisabledTo", ->GlowButtonAppearance()->, ColorDisabledTo),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.ColorDown", ->GlowButtonAppearance()->, ColorDown),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.ColorDownTo", ->GlowButtonAppearance()->, ColorDownTo),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.ColorHot", ->GlowButtonAppearance()->, ColorHot),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.ColorHotTo", ->GlowButtonAppearance()->, ColorHotTo),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.ColorMirror", ->GlowButtonAppearance()->, ColorMirror),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.ColorMirrorTo", ->GlowButtonAppearance()->, ColorMirrorTo),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.ColorMirrorHot", ->GlowButtonAppearance()->, ColorMirrorHot),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.ColorMirrorHotTo", ->GlowButtonAppearance()->, ColorMirrorHotTo),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.ColorMirrorDown", ->GlowButtonAppearance()->, ColorMirrorDown),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.ColorMirrorDownTo", ->GlowButtonAppearance()->, ColorMirrorDownTo),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.ColorMirrorChecked", ->GlowButtonAppearance()->, ColorMirrorChecked),
    WL_STYLE_LINE(
        Colour, "GlowButtonAppearance.ColorMirrorCheckedTo", ->GlowButtonAppearance()->, ColorMirrorCheckedTo),
    WL_STYLE_LINE(Colour, "GlowButtonAppearance.ColorMirrorDisabled", ->GlowButtonAppearance()->, ColorMirrorDisabled),
    WL_STYLE_LINE(
        Colour, "GlowButtonAppearance.ColorMirrorDisabledTo", ->GlowButtonAppearance()->, ColorMirrorDisabledTo),
    WL_STYLE_LINE(GradientKind, "GlowButtonAppearance.Gradient", ->GlowButtonAppearance()->, Gradient),
    WL_STYLE_LINE(GradientKind, "GlowButtonAppearance.GradientMirror", ->GlowButtonAppearance()->, GradientMirror),
    WL_STYLE_LINE(GradientKind, "GlowButtonAppearance.GradientHot", ->GlowButtonAppearance()->, GradientHot),
    WL_STYLE_LINE(
        GradientKind, "GlowButtonAppearance.GradientMirrorHot", ->GlowButtonAppearance()->, GradientMirrorHot),
    WL_STYLE_LINE(GradientKind, "GlowButtonAppearance.GradientDown", ->GlowButtonAppearance()->, GradientDown),
    WL_STYLE_LINE(
        GradientKind, "GlowButtonAppearance.GradientMirrorDown", ->GlowButtonAppearance()->, GradientMirrorDown),
    WL_STYLE_LINE(GradientKind, "GlowButtonAppearance.GradientChecked", ->GlowButtonAppearance()->, GradientChecked),
    WL_STYLE_LINE(
        GradientKind, "GlowButtonAppearance.GradientMirrorChecked", ->GlowButtonAppearance()->, GradientMirrorChecked),
    WL_STYLE_LINE(GradientKind, "GlowButtonAppearance.GradientDisabled", ->GlowButtonAppearance()->, GradientDisabled),
    WL_STYLE_LINE(GradientKind, "GlowButtonAppearance.GradientMirrorDisabled", ->GlowButtonAppearance()->,
        GradientMirrorDisabled),
    WL_STYLE_LINE(Colour, "PagerCaption.BorderColor", ->PagerCaption()->, BorderColor),
    WL_STYLE_LINE(Colour, "PagerCaption.Color", ->PagerCaption()->, Color),
    WL_STYLE_LINE(Colour, "PagerCaption.ColorTo", ->PagerCaption()->, ColorTo),
    WL_STYLE_LINE(Colour, "PagerCaption.ColorMirror", ->PagerCaption()->, ColorMirror),
    WL_STYLE_LINE(Colour, "PagerCaption.ColorMirrorTo", ->PagerCaption()->, ColorMirrorTo),
    WL_STYLE_LINE(GradientKind, "PagerCaption.Gradient", ->PagerCaption()->, Gradient),
    WL_STYLE_LINE(GradientKind, "PagerCaption.GradientMirror", ->PagerCaption()->, GradientMirror),
    WL_STYLE_LINE(Integer, "PagerCaption.Steps", ->PagerCaption()->, Steps),
    WL_STYLE_LINE(Colour, "PagerCaption.TextColor", ->PagerCaption()->, TextColor),
    WL_STYLE_LINE(Colour, "PagerCaption.Font.Color", ->PagerCaption()->Font()->, Color),
    WL_FONT_LINE(FontStyle, "PagerCaption.Font.Style", s->PagerCaption()->Font()),
    WL_FONT_LINE(FontSize, "PagerCaption.Font.Size", s->PagerCaption()->Font()),
    WL_FONT_LINE(FontName, "PagerCaption.Font.Name", s->PagerCaption()->Font()),
    WL_STYLE_LINE(Colour, "TabAppearance.BackGround.Color", ->TabAppearance()->BackGround()->, Color),
    WL_STYLE_LINE(Colour, "TabAppearance.BackGround.ColorTo", ->TabAppearance()->BackGround()->, ColorTo),
    WL_STYLE_LINE(Direction, "TabAppearance.BackGround.Direction", ->TabAppearance()->BackGround()->, Direction),
    WL_STYLE_LINE(Integer, "TabAppearance.BackGround.Steps", ->TabAppearance()->BackGround()->, Steps),
    WL_STYLE_LINE(Colour, "TabAppearance.BorderColor", ->TabAppearance()->, BorderColor),
    WL_STYLE_LINE(Colour, "TabAppearance.BorderColorHot", ->TabAppearance()->, BorderColorHot),
    WL_STYLE_LINE(Colour, "TabAppearance.BorderColorSelected", ->TabAppearance()->, BorderColorSelected),
    WL_STYLE_LINE(Colour, "TabAppearance.BorderColorSelectedHot", ->TabAppearance()->, BorderColorSelectedHot),
    WL_STYLE_LINE(Colour, "TabAppearance.BorderColorDown", ->TabAppearance()->, BorderColorDown),
    WL_STYLE_LINE(Colour, "TabAppearance.BorderColorDisabled", ->TabAppearance()->, BorderColorDisabled),
    WL_STYLE_LINE(Colour, "TabAppearance.Color", ->TabAppearance()->, Color),
    WL_STYLE_LINE(Colour, "TabAppearance.ColorTo", ->TabAppearance()->, ColorTo),
    WL_STYLE_LINE(Colour, "TabAppearance.ColorSelected", ->TabAppearance()->, ColorSelected),
    WL_STYLE_LINE(Colour, "TabAppearance.ColorSelectedTo", ->TabAppearance()->, ColorSelectedTo),
    WL_STYLE_LINE(Colour, "TabAppearance.ColorDisabled", ->TabAppearance()->, ColorDisabled),
    WL_STYLE_LINE(Colour, "TabAppearance.ColorDisabledTo", ->TabAppearance()->, ColorDisabledTo),
    WL_STYLE_LINE(Colour, "TabAppearance.ColorHot", ->TabAppearance()->, ColorHot),
    WL_STYLE_LINE(Colour, "TabAppearance.ColorHotTo", ->TabAppearance()->, ColorHotTo),
    WL_STYLE_LINE(Colour, "TabAppearance.ColorMirror", ->TabAppearance()->, ColorMirror),
    WL_STYLE_LINE(Colour, "TabAppearance.ColorMirrorTo", ->TabAppearance()->, ColorMirrorTo),
    WL_STYLE_LINE(Colour, "TabAppearance.ColorMirrorHot", ->TabAppearance()->, ColorMirrorHot),
    WL_STYLE_LINE(Colour, "TabAppearance.ColorMirrorHotTo", ->TabAppearance()->, ColorMirrorHotTo),
    WL_STYLE_LINE(Colour, "TabAppearance.ColorMirrorSelected", ->TabAppearance()->, ColorMirrorSelected),
    WL_STYLE_LINE(Colour, "TabAppearance.ColorMirrorSelectedTo", ->TabAppearance()->, ColorMirrorSelectedTo),
    WL_STYLE_LINE(Colour, "TabAppearance.ColorMirrorDisabled", ->TabAppearance()->, ColorMirrorDisabled),
    WL_STYLE_LINE(Colour, "TabAppearance.ColorMirrorDisabledTo", ->TabAppearance()->, ColorMirrorDisabledTo),
    WL_STYLE_LINE(Colour, "TabAppearance.Font.Color", ->TabAppearance()->Font()->, Color),
    WL_FONT_LINE(FontStyle, "TabAppearance.Font.Style", s->TabAppearance()->Font()),
    WL_FONT_LINE(FontSize, "TabAppearance.Font.Size", s->TabAppearance()->Font()),
    WL_FONT_LINE(FontName, "TabAppearance.Font.Name", s->TabAppearance()->Font()),
    WL_STYLE_LINE(GradientKind, "TabAppearance.Gradient", ->TabAppearance()->, Gradient),
    WL_STYLE_LINE(GradientKind, "TabAppearance.GradientMirror", ->TabAppearance()->, GradientMirror),
    WL_STYLE_LINE(GradientKind, "TabAppearance.GradientHot", ->TabAppearance()->, GradientHot),
    WL_STYLE_LINE(GradientKind, "TabAppearance.GradientMirrorHot", ->TabAppearance()->, GradientMirrorHot),
    WL_STYLE_LINE(GradientKind, "TabAppearance.GradientSelected", ->TabAppearance()->, GradientSelected),
    WL_STYLE_LINE(GradientKind, "TabAppearance.GradientMirrorSelected", ->TabAppearance()->, GradientMirrorSelected),
    WL_STYLE_LINE(GradientKind, "TabAppearance.GradientDisabled", ->TabAppearance()->, GradientDisabled),
    WL_STYLE_LINE(GradientKind, "TabAppearance.GradientMirrorDisabled", ->TabAppearance()->, GradientMirrorDisabled),
    WL_STYLE_LINE(Colour, "TabAppearance.TextColor", ->TabAppearance()->, TextColor),
    WL_STYLE_LINE(Colour, "TabAppearance.TextColorHot", ->TabAppearance()->, TextColorHot),
    WL_STYLE_LINE(Colour, "TabAppearance.TextColorSelected", ->TabAppearance()->, TextColorSelected),
    WL_STYLE_LINE(Colour, "TabAppearance.TextColorDisabled", ->TabAppearance()->, TextColorDisabled),
    WL_STYLE_LINE(Colour, "TabAppearance.ShadowColor", ->TabAppearance()->, ShadowColor),
    WL_STYLE_LINE(Colour, "TabAppearance.HighLightColor", ->TabAppearance()->, HighLightColor),
    WL_STYLE_LINE(Colour, "TabAppearance.HighLightColorHot", ->TabAppearance()->, HighLightColorHot),
    WL_STYLE_LINE(Colour, "TabAppearance.HighLightColorSelected", ->TabAppearance()->, HighLightColorSelected),
    WL_STYLE_LINE(Colour, "TabAppearance.HighLightColorSelectedHot", ->TabAppearance()->, HighLightColorSelectedHot),
    WL_STYLE_LINE(Colour, "TabAppearance.HighLightColorDown", ->TabAppearance()->, HighLightColorDown),
    WL_STYLE_LINE(Colour, "PageAppearance.BorderColor", ->PageAppearance()->, BorderColor),
    WL_STYLE_LINE(Colour, "PageAppearance.Color", ->PageAppearance()->, Color),
    WL_STYLE_LINE(Colour, "PageAppearance.ColorTo", ->PageAppearance()->, ColorTo),
    WL_STYLE_LINE(Colour, "PageAppearance.ColorMirror", ->PageAppearance()->, ColorMirror),
    WL_STYLE_LINE(Colour, "PageAppearance.ColorMirrorTo", ->PageAppearance()->, ColorMirrorTo),
    WL_STYLE_LINE(Colour, "PageAppearance.ShadowColor", ->PageAppearance()->, ShadowColor),
    WL_STYLE_LINE(GradientKind, "PageAppearance.Gradient", ->PageAppearance()->, Gradient),
    WL_STYLE_LINE(GradientKind, "PageAppearance.GradientMirror", ->PageAppearance()->, GradientMirror),
    WL_STYLE_LINE(Integer, "PageAppearance.Steps", ->PageAppearance()->, Steps),
    WL_STYLE_LINE(Colour, "GroupAppearance.BorderColor", ->GroupAppearance()->, BorderColor),
    WL_STYLE_LINE(Colour, "GroupAppearance.Color", ->GroupAppearance()->, Color),
    WL_STYLE_LINE(Colour, "GroupAppearance.ColorTo", ->GroupAppearance()->, ColorTo),
    WL_STYLE_LINE(Colour, "GroupAppearance.ColorMirror", ->GroupAppearance()->, ColorMirror),
    WL_STYLE_LINE(Colour, "GroupAppearance.ColorMirrorTo", ->GroupAppearance()->, ColorMirrorTo),
    WL_STYLE_LINE(Colour, "GroupAppearance.Font.Color", ->GroupAppearance()->Font()->, Color),
    WL_FONT_LINE(FontStyle, "GroupAppearance.Font.Style", s->GroupAppearance()->Font()),
    WL_FONT_LINE(FontSize, "GroupAppearance.Font.Size", s->GroupAppearance()->Font()),
    WL_FONT_LINE(FontName, "GroupAppearance.Font.Name", s->GroupAppearance()->Font()),
    WL_STYLE_LINE(GradientKind, "GroupAppearance.Gradient", ->GroupAppearance()->, Gradient),
    WL_STYLE_LINE(GradientKind, "GroupAppearance.GradientMirror", ->GroupAppearance()->, GradientMirror),
    WL_STYLE_LINE(Colour, "GroupAppearance.TextColor", ->GroupAppearance()->, TextColor),
    WL_STYLE_LINE(Colour, "GroupAppearance.CaptionAppearance.CaptionColor", ->GroupAppearance()->CaptionAppearance()->,
        CaptionColor),
    WL_STYLE_LINE(Colour,
        "GroupAppearance.CaptionAppearance.CaptionColorTo", ->GroupAppearance()->CaptionAppearance()->, CaptionColorTo),
    WL_STYLE_LINE(Colour,
        "GroupAppearance.CaptionAppearance.CaptionTextColor", ->GroupAppearance()->CaptionAppearance()->,
        CaptionTextColor),
    WL_STYLE_LINE(Colour,
        "GroupAppearance.CaptionAppearance.CaptionBorderColor", ->GroupAppearance()->CaptionAppearance()->,
        CaptionBorderColor),
    WL_STYLE_LINE(Colour,
        "GroupAppearance.CaptionAppearance.CaptionColorHot", ->GroupAppearance()->CaptionAppearance()->,
        CaptionColorHot),
    WL_STYLE_LINE(Colour,
        "GroupAppearance.CaptionAppearance.CaptionColorHotTo", ->GroupAppearance()->CaptionAppearance()->,
        CaptionColorHotTo),
    WL_STYLE_LINE(Colour,
        "GroupAppearance.CaptionAppearance.CaptionTextColorHot", ->GroupAppearance()->CaptionAppearance()->,
        CaptionTextColorHot),
    WL_STYLE_LINE(Colour,
        "GroupAppearance.CaptionAppearance.CaptionBorderColorHot", ->GroupAppearance()->CaptionAppearance()->,
        CaptionBorderColorHot),
    WL_STYLE_LINE(
        Colour, "GroupAppearance.PageAppearance.BorderColor", ->GroupAppearance()->PageAppearance()->, BorderColor),
    WL_STYLE_LINE(Colour, "GroupAppearance.PageAppearance.Color", ->GroupAppearance()->PageAppearance()->, Color),
    WL_STYLE_LINE(Colour, "GroupAppearance.PageAppearance.ColorTo", ->GroupAppearance()->PageAppearance()->, ColorTo),
    WL_STYLE_LINE(
        Colour, "GroupAppearance.PageAppearance.ColorMirror", ->GroupAppearance()->PageAppearance()->, ColorMirror),
    WL_STYLE_LINE(
        Colour, "GroupAppearance.PageAppearance.ColorMirrorTo", ->GroupAppearance()->PageAppearance()->, ColorMirrorTo),
    WL_STYLE_LINE(
        GradientKind, "GroupAppearance.PageAppearance.Gradient", ->GroupAppearance()->PageAppearance()->, Gradient),
    WL_STYLE_LINE(GradientKind,
        "GroupAppearance.PageAppearance.GradientMirror", ->GroupAppearance()->PageAppearance()->, GradientMirror),
    WL_STYLE_LINE(Integer, "GroupAppearance.PageAppearance.Steps", ->GroupAppearance()->PageAppearance()->, Steps),
    WL_STYLE_LINE(
        Colour, "GroupAppearance.TabAppearance.BorderColor", ->GroupAppearance()->TabAppearance()->, BorderColor),
    WL_STYLE_LINE(
        Colour, "GroupAppearance.TabAppearance.BorderColorHot", ->GroupAppearance()->TabAppearance()->, BorderColorHot),
    WL_STYLE_LINE(Colour, "GroupAppearance.TabAppearance.BorderColorSelected", ->GroupAppearance()->TabAppearance()->,
        BorderColorSelected),
    WL_STYLE_LINE(Colour,
        "GroupAppearance.TabAppearance.BorderColorSelectedHot", ->GroupAppearance()->TabAppearance()->,
        BorderColorSelectedHot),
    WL_STYLE_LINE(Colour, "GroupAppearance.TabAppearance.BorderColorDown", ->GroupAppearance()->TabAppearance()->,
        BorderColorDown),
    WL_STYLE_LINE(Colour, "GroupAppearance.TabAppearance.BorderColorDisabled", ->GroupAppearance()->TabAppearance()->,
        BorderColorDisabled),
    WL_STYLE_LINE(Colour, "GroupAppearance.TabAppearance.Color", ->GroupAppearance()->TabAppearance()->, Color),
    WL_STYLE_LINE(Colour, "GroupAppearance.TabAppearance.ColorTo", ->GroupAppearance()->TabAppearance()->, ColorTo),
    WL_STYLE_LINE(
        Colour, "GroupAppearance.TabAppearance.ColorSelected", ->GroupAppearance()->TabAppearance()->, ColorSelected),
    WL_STYLE_LINE(Colour, "GroupAppearance.TabAppearance.ColorSelectedTo", ->GroupAppearance()->TabAppearance()->,
        ColorSelectedTo),
    WL_STYLE_LINE(
        Colour, "GroupAppearance.TabAppearance.ColorDisabled", ->GroupAppearance()->TabAppearance()->, ColorDisabled),
    WL_STYLE_LINE(Colour, "GroupAppearance.TabAppearance.ColorDisabledTo", ->GroupAppearance()->TabAppearance()->,
        ColorDisabledTo),
    WL_STYLE_LINE(Colour, "GroupAppearance.TabAppearance.ColorHot", ->GroupAppearance()->TabAppearance()->, ColorHot),
    WL_STYLE_LINE(
        Colour, "GroupAppearance.TabAppearance.ColorHotTo", ->GroupAppearance()->TabAppearance()->, ColorHotTo),
    WL_STYLE_LINE(
        Colour, "GroupAppearance.TabAppearance.ColorMirror", ->GroupAppearance()->TabAppearance()->, ColorMirror),
    WL_STYLE_LINE(
        Colour, "GroupAppearance.TabAppearance.ColorMirrorTo", ->GroupAppearance()->TabAppearance()->, ColorMirrorTo),
    WL_STYLE_LINE(
        Colour, "GroupAppearance.TabAppearance.ColorMirrorHot", ->GroupAppearance()->TabAppearance()->, ColorMirrorHot),
    WL_STYLE_LINE(Colour, "GroupAppearance.TabAppearance.ColorMirrorHotTo", ->GroupAppearance()->TabAppearance()->,
        ColorMirrorHotTo),
    WL_STYLE_LINE(Colour, "GroupAppearance.TabAppearance.ColorMirrorSelected", ->GroupAppearance()->TabAppearance()->,
        ColorMirrorSelected),
    WL_STYLE_LINE(Colour, "GroupAppearance.TabAppearance.ColorMirrorSelectedTo", ->GroupAppearance()->TabAppearance()->,
        ColorMirrorSelectedTo),
    WL_STYLE_LINE(Colour, "GroupAppearance.TabAppearance.ColorMirrorDisabled", ->GroupAppearance()->TabAppearance()->,
        ColorMirrorDisabled),
    WL_STYLE_LINE(Colour, "GroupAppearance.TabAppearance.ColorMirrorDisabledTo", ->GroupAppearance()->TabAppearance()->,
        ColorMirrorDisabledTo),
    WL_STYLE_LINE(
        Colour, "GroupAppearance.TabAppearance.Font.Color", ->GroupAppearance()->TabAppearance()->Font()->, Color),
    WL_FONT_LINE(FontStyle, "GroupAppearance.TabAppearance.Font.Style", s->GroupAppearance()->TabAppearance()->Font()),
    WL_FONT_LINE(FontSize, "GroupAppearance.TabAppearance.Font.Size", s->GroupAppearance()->TabAppearance()->Font()),
    WL_FONT_LINE(FontName, "GroupAppearance.TabAppearance.Font.Name", s->GroupAppearance()->TabAppearance()->Font()),
    WL_STYLE_LINE(
        GradientKind, "GroupAppearance.TabAppearance.Gradient", ->GroupAppearance()->TabAppearance()->, Gradient),
    WL_STYLE_LINE(GradientKind, "GroupAppearance.TabAppearance.GradientMirror", ->GroupAppearance()->TabAppearance()->,
        GradientMirror),
    WL_STYLE_LINE(
        GradientKind, "GroupAppearance.TabAppearance.GradientHot", ->GroupAppearance()->TabAppearance()->, GradientHot),
    WL_STYLE_LINE(GradientKind,
        "GroupAppearance.TabAppearance.GradientMirrorHot", ->GroupAppearance()->TabAppearance()->, GradientMirrorHot),
    WL_STYLE_LINE(GradientKind,
        "GroupAppearance.TabAppearance.GradientSelected", ->GroupAppearance()->TabAppearance()->, GradientSelected),
    WL_STYLE_LINE(GradientKind,
        "GroupAppearance.TabAppearance.GradientMirrorSelected", ->GroupAppearance()->TabAppearance()->,
        GradientMirrorSelected),
    WL_STYLE_LINE(GradientKind,
        "GroupAppearance.TabAppearance.GradientDisabled", ->GroupAppearance()->TabAppearance()->, GradientDisabled),
    WL_STYLE_LINE(GradientKind,
        "GroupAppearance.TabAppearance.GradientMirrorDisabled", ->GroupAppearance()->TabAppearance()->,
        GradientMirrorDisabled),
    WL_STYLE_LINE(Colour, "GroupAppearance.TabAppearance.TextColor", ->GroupAppearance()->TabAppearance()->, TextColor),
    WL_STYLE_LINE(
        Colour, "GroupAppearance.TabAppearance.TextColorHot", ->GroupAppearance()->TabAppearance()->, TextColorHot),
    WL_STYLE_LINE(Colour, "GroupAppearance.TabAppearance.TextColorSelected", ->GroupAppearance()->TabAppearance()->,
        TextColorSelected),
    WL_STYLE_LINE(Colour, "GroupAppearance.TabAppearance.TextColorDisabled", ->GroupAppearance()->TabAppearance()->,
        TextColorDisabled),
    WL_STYLE_LINE(
        Colour, "GroupAppearance.TabAppearance.ShadowColor", ->GroupAppearance()->TabAppearance()->, ShadowColor),
    WL_STYLE_LINE(
        Colour, "GroupAppearance.TabAppearance.HighLightColor", ->GroupAppearance()->TabAppearance()->, HighLightColor),
    WL_STYLE_LINE(Colour, "GroupAppearance.TabAppearance.HighLightColorHot", ->GroupAppearance()->TabAppearance()->,
        HighLightColorHot),
    WL_STYLE_LINE(Colour,
        "GroupAppearance.TabAppearance.HighLightColorSelected", ->GroupAppearance()->TabAppearance()->,
        HighLightColorSelected),
    WL_STYLE_LINE(Colour,
        "GroupAppearance.TabAppearance.HighLightColorSelectedHot", ->GroupAppearance()->TabAppearance()->,
        HighLightColorSelectedHot),
    WL_STYLE_LINE(Colour, "GroupAppearance.TabAppearance.HighLightColorDown", ->GroupAppearance()->TabAppearance()->,
        HighLightColorDown),
    WL_STYLE_LINE(Colour, "GroupAppearance.ToolBarAppearance.BorderColor", ->GroupAppearance()->ToolBarAppearance()->,
        BorderColor),
    WL_STYLE_LINE(Colour,
        "GroupAppearance.ToolBarAppearance.BorderColorHot", ->GroupAppearance()->ToolBarAppearance()->, BorderColorHot),
    WL_STYLE_LINE(Colour,
        "GroupAppearance.ToolBarAppearance.Color.Color", ->GroupAppearance()->ToolBarAppearance()->Color()->, Color),
    WL_STYLE_LINE(Colour,
        "GroupAppearance.ToolBarAppearance.Color.ColorTo", ->GroupAppearance()->ToolBarAppearance()->Color()->,
        ColorTo),
    WL_STYLE_LINE(Direction,
        "GroupAppearance.ToolBarAppearance.Color.Direction", ->GroupAppearance()->ToolBarAppearance()->Color()->,
        Direction),
    WL_STYLE_LINE(Integer,
        "GroupAppearance.ToolBarAppearance.Color.Steps", ->GroupAppearance()->ToolBarAppearance()->Color()->, Steps),
    WL_STYLE_LINE(Colour,
        "GroupAppearance.ToolBarAppearance.ColorHot.Color", ->GroupAppearance()->ToolBarAppearance()->ColorHot()->,
        Color),
    WL_STYLE_LINE(Colour,
        "GroupAppearance.ToolBarAppearance.ColorHot.ColorTo", ->GroupAppearance()->ToolBarAppearance()->ColorHot()->,
        ColorTo),
    WL_STYLE_LINE(Direction,
        "GroupAppearance.ToolBarAppearance.ColorHot.Direction", ->GroupAppearance()->ToolBarAppearance()->ColorHot()->,
        Direction),
    WL_STYLE_LINE(Integer,
        "GroupAppearance.ToolBarAppearance.ColorHot.Steps", ->GroupAppearance()->ToolBarAppearance()->ColorHot()->,
        Steps),
    WL_STYLE_LINE(Colour, "CompactGlowButtonAppearance.BorderColor", ->CompactGlowButtonAppearance()->, BorderColor),
    WL_STYLE_LINE(
        Colour, "CompactGlowButtonAppearance.BorderColorHot", ->CompactGlowButtonAppearance()->, BorderColorHot),
    WL_STYLE_LINE(
        Colour, "CompactGlowButtonAppearance.BorderColorDown", ->CompactGlowButtonAppearance()->, BorderColorDown),
    WL_STYLE_LINE(Colour, "CompactGlowButtonAppearance.BorderColorChecked", ->CompactGlowButtonAppearance()->,
        BorderColorChecked),
    WL_STYLE_LINE(Colour, "CompactGlowButtonAppearance.BorderColorDisabled", ->CompactGlowButtonAppearance()->,
        BorderColorDisabled),
    WL_STYLE_LINE(Colour, "CompactGlowButtonAppearance.Color", ->CompactGlowButtonAppearance()->, Color),
    WL_STYLE_LINE(Colour, "CompactGlowButtonAppearance.ColorTo", ->CompactGlowButtonAppearance()->, ColorTo),
    WL_STYLE_LINE(Colour, "CompactGlowButtonAppearance.ColorChecked", ->CompactGlowButtonAppearance()->, ColorChecked),
    WL_STYLE_LINE(
        Colour, "CompactGlowButtonAppearance.ColorCheckedTo", ->CompactGlowButtonAppearance()->, ColorCheckedTo),
    WL_STYLE_LINE(
        Colour, "CompactGlowButtonAppearance.ColorDisabled", ->CompactGlowButtonAppearance()->, ColorDisabled),
    WL_STYLE_LINE(
        Colour, "CompactGlowButtonAppearance.ColorDisabledTo", ->CompactGlowButtonAppearance()->, ColorDisabledTo),
    WL_STYLE_LINE(Colour, "CompactGlowButtonAppearance.ColorDown", ->CompactGlowButtonAppearance()->, ColorDown),
    WL_STYLE_LINE(Colour, "CompactGlowButtonAppearance.ColorDownTo", ->CompactGlowButtonAppearance()->, ColorDownTo),
    WL_STYLE_LINE(Colour, "CompactGlowButtonAppearance.ColorHot", ->CompactGlowButtonAppearance()->, ColorHot),
    WL_STYLE_LINE(Colour, "CompactGlowButtonAppearance.ColorHotTo", ->CompactGlowButtonAppearance()->, ColorHotTo),
    WL_STYLE_LINE(Colour, "CompactGlowButtonAppearance.ColorMirror", ->CompactGlowButtonAppearance()->, ColorMirror),
    WL_STYLE_LINE(
        Colour, "CompactGlowButtonAppearance.ColorMirrorTo", ->CompactGlowButtonAppearance()->, ColorMirrorTo),
    WL_STYLE_LINE(
        Colour, "CompactGlowButtonAppearance.ColorMirrorHot", ->CompactGlowButtonAppearance()->, ColorMirrorHot),
    WL_STYLE_LINE(
        Colour, "CompactGlowButtonAppearance.ColorMirrorHotTo", ->CompactGlowButtonAppearance()->, ColorMirrorHotTo),
    WL_STYLE_LINE(
        Colour, "CompactGlowButtonAppearance.ColorMirrorDown", ->CompactGlowButtonAppearance()->, ColorMirrorDown),
    WL_STYLE_LINE(
        Colour, "CompactGlowButtonAppearance.ColorMirrorDownTo", ->CompactGlowButtonAppearance()->, ColorMirrorDownTo),
    WL_STYLE_LINE(Colour, "CompactGlowButtonAppearance.ColorMirrorChecked", ->CompactGlowButtonAppearance()->,
        ColorMirrorChecked),
    WL_STYLE_LINE(Colour, "CompactGlowButtonAppearance.ColorMirrorCheckedTo", ->CompactGlowButtonAppearance()->,
        ColorMirrorCheckedTo),
    WL_STYLE_LINE(Colour, "CompactGlowButtonAppearance.ColorMirrorDisabled", ->CompactGlowButtonAppearance()->,
        ColorMirrorDisabled),
    WL_STYLE_LINE(Colour, "CompactGlowButtonAppearance.ColorMirrorDisabledTo", ->CompactGlowButtonAppearance()->,
        ColorMirrorDisabledTo),
    WL_STYLE_LINE(GradientKind, "CompactGlowButtonAppearance.Gradient", ->CompactGlowButtonAppearance()->, Gradient),
    WL_STYLE_LINE(
        GradientKind, "CompactGlowButtonAppearance.GradientMirror", ->CompactGlowButtonAppearance()->, GradientMirror),
    WL_STYLE_LINE(
        GradientKind, "CompactGlowButtonAppearance.GradientHot", ->CompactGlowButtonAppearance()->, GradientHot),
    WL_STYLE_LINE(GradientKind, "CompactGlowButtonAppearance.GradientMirrorHot", ->CompactGlowButtonAppearance()->,
        GradientMirrorHot),
    WL_STYLE_LINE(
        GradientKind, "CompactGlowButtonAppearance.GradientDown", ->CompactGlowButtonAppearance()->, GradientDown),
    WL_STYLE_LINE(GradientKind, "CompactGlowButtonAppearance.GradientMirrorDown", ->CompactGlowButtonAppearance()->,
        GradientMirrorDown),
    WL_STYLE_LINE(GradientKind, "CompactGlowButtonAppearance.GradientChecked", ->CompactGlowButtonAppearance()->,
        GradientChecked),
    WL_STYLE_LINE(GradientKind, "CompactGlowButtonAppearance.GradientMirrorChecked", ->CompactGlowButtonAppearance()->,
        GradientMirrorChecked),
    WL_STYLE_LINE(GradientKind, "CompactGlowButtonAppearance.GradientDisabled", ->CompactGlowButtonAppearance()->,
        GradientDisabled),
    WL_STYLE_LINE(GradientKind, "CompactGlowButtonAppearance.GradientMirrorDisabled", ->CompactGlowButtonAppearance()->,
        GradientMirrorDisabled),
    WL_STYLE_LINE(Colour, "QATAppearance.BorderColor", ->QATAppearance()->, BorderColor),
    WL_STYLE_LINE(Colour, "QATAppearance.Color", ->QATAppearance()->, Color),
    WL_STYLE_LINE(Colour, "QATAppearance.ColorTo", ->QATAppearance()->, ColorTo),
    WL_STYLE_LINE(Colour, "QATAppearance.FullSizeBorderColor", ->QATAppearance()->, FullSizeBorderColor),
    WL_STYLE_LINE(Colour, "QATAppearance.FullSizeColor", ->QATAppearance()->, FullSizeColor),
    WL_STYLE_LINE(Colour, "QATAppearance.FullSizeColorTo", ->QATAppearance()->, FullSizeColorTo),
    WL_STYLE_LINE(Integer, "QATAppearance.Steps", ->QATAppearance()->, Steps),
    WL_STYLE_LINE(Colour, "FormBorderColor", ->, FormBorderColor),
};

#undef WL_STYLE_LINE
#undef WL_FONT_LINE

static_assert(std::size(StyleLines) == 303);

// Indexed by TFontStyle from fsBold to fsStrikeOut, and the index found on reading becomes the bit
// to set, so the order has to follow that enum.
const char* const FontStyleNames[] = {"fsBold", "fsItalic", "fsUnderline", "fsStrikeOut"};
// The position is the number of the gradient kind in both directions: "ggVertical" is written for
// 1 and read back as 1. Reordering the names would change the meaning of existing files without an
// error.
const char* const GradientKindNames[] = {"ggRadial", "ggVertical", "ggDiagonalForward", "ggDiagonalBackward"};
// Works like the gradient names, with the position as the number of the grip style; DragGripStyle
// is the one line that uses it.
const char* const GripStyleNames[] = {"dsDots", "dsSingleLine", "dsDoubleLine", "dsFlatDots", "dsNone"};

// The index of text among names without regard to case, or -1.
template <std::size_t N> int IndexOfName(const char* const (&names)[N], const QString& text)
{
    // A plain scan is enough for lists of four or five names. Whole names are compared, so "fsBol"
    // or a name with blanks around it finds nothing.
    for (std::size_t i = 0; i < N; ++i) {
        if (text.compare(QLatin1String(names[i]), Qt::CaseInsensitive) == 0)
            return int(i);
    }
    return -1;
}

// A line of one comma-text item (quoted when it holds a blank, a comma or a quote).
QString OneItemLine(const QString& item)
{
    // The key goes into the item along with the value, so quoting wraps the whole line:
    // Font.Name=Segoe UI is written as "Font.Name=Segoe UI", quotes included. Unquoted, the blank
    // would split it on reading and leave the name Segoe.
    TStringList list;
    list.Add(item);
    return list.CommaText();
}

// The names are joined by bare commas, so a bold italic font gives fsBold,fsItalic and a plain
// font gives an empty text. This leaves the line as several comma-text items, which is why
// ReadLine treats font styles apart from the other kinds.
QString FontStyleText(TFontStyles styles)
{
    QStringList names;
    // Goes through the enum in ordinal order, so equal style sets give equal text whatever order
    // they were set in.
    for (int style = fsBold; style <= fsStrikeOut; ++style) {
        if (HasFontStyle(styles, TFontStyle(style)))
            names << QLatin1String(FontStyleNames[style]);
    }
    return names.join(u',');
}

// Reads the property through the entry's accessor and gives it the text form of its kind, without
// a line end. ReadLine has to accept what is written here, so a change to a case needs its
// counterpart there.
QString WriteLine(S* styler, const TStyleLine& line)
{
    const QString key = QLatin1String(line.Key);
    switch (line.Kind) {
    case TLineKind::Colour:
        return key + u'=' + ColorToString(TColor(line.Get(styler)));
    case TLineKind::Integer:
        return key + u'=' + QString::number(line.Get(styler));
    case TLineKind::Boolean:
        // Neither the keys of this kind nor the two words hold a blank, comma or quote, so the
        // item comes out unquoted, as in AutoThemeAdapt=True.
        return OneItemLine(key + u'=' + (line.Get(styler) ? QStringLiteral("True") : QStringLiteral("False")));
    case TLineKind::Direction:
        // There are two outcomes: a direction other than gdHorizontal is written as gdVertical,
        // the same fallback ReadLine has.
        return key + u'=' +
            (line.Get(styler) == VodToolBar::gdHorizontal ? QStringLiteral("gdHorizontal")
                                                          : QStringLiteral("gdVertical"));
    case TLineKind::GradientKind:
        // Relies on the property holding one of the four kinds, since its number indexes the name
        // list directly.
        return key + u'=' + QLatin1String(GradientKindNames[line.Get(styler)]);
    case TLineKind::GripStyle:
        return key + u'=' + QLatin1String(GripStyleNames[line.Get(styler)]);
    case TLineKind::FontStyle:
        // OneItemLine would put quotes round the whole line once there are two styles, and
        // ReadLine, which cuts the raw text at the first "=", would then be left with a stray
        // closing quote on the last name.
        return key + u'=' + FontStyleText(line.FontOf(styler)->Style());
    case TLineKind::FontSize:
        return key + u'=' + QString::number(line.FontOf(styler)->Size());
    case TLineKind::FontName:
        // Font names often hold blanks, so the quoting matters here; LineValue undoes it on
        // reading.
        return OneItemLine(key + u'=' + line.FontOf(styler)->Name());
    }
    // Reached by no kind of the enum, as each case above returns; it gives the function a value on
    // the path after the switch.
    return key + u'=';
}

// The value of the first comma-text item of the line whose name is key (without regard to
// case); "" when no item has that name.
QString LineValue(const QString& text, const QString& key)
{
    TStringList items;
    // Splitting removes the quotes OneItemLine may have added and keeps a quoted font name in one
    // piece.
    items.SetCommaText(text);
    for (int i = 0; i < items.Count(); ++i) {
        const QString item = items.Strings(i);
        // The first "=" ends the key, so a value may hold further ones: for a=b=c the value is
        // b=c.
        const qsizetype separator = item.indexOf(u'=');
        // Items without "=" are passed over and the search goes on. A line that holds another
        // property's key yields an empty value, the same as a missing line, so a value that moved
        // out of place is not taken over by the wrong property.
        if (separator >= 0 && QStringView(item).left(separator).compare(key, Qt::CaseInsensitive) == 0)
            return item.mid(separator + 1);
    }
    return {};
}

// Applies one line read from the file; raises for a colour or integer that does not convert.
// False when the value names nothing the property takes (an unknown gradient kind or grip
// style), so the property was left as it was.
bool ReadLine(S* styler, const TStyleLine& line, const QString& text)
{
    // Font styles are handled before LineValue is called because that would return the first item
    // alone: Font.Style=fsBold,fsItalic splits into Font.Style=fsBold and fsItalic, and the italic
    // would be lost.
    if (line.Kind == TLineKind::FontStyle) {
        // The key is not looked at: the styles are the items after the line's first "=".
        const qsizetype separator = text.indexOf(u'=');
        TStringList items;
        // A line without "=", a missing one included, gives an empty list and so a font with no
        // styles.
        items.SetCommaText(separator >= 0 ? text.mid(separator + 1) : QString());
        TFontStyles styles = 0;
        for (int i = 0; i < items.Count(); ++i) {
            // Unknown names are skipped rather than raised, so the other styles on the line still
            // take effect; a repeated name sets the same bit again and changes nothing.
            const int style = IndexOfName(FontStyleNames, items.Strings(i));
            if (style >= 0)
                styles |= FontStyleBit(TFontStyle(style));
        }
        TFont* font = line.FontOf(styler);
        font->SetStyle(0);
        font->SetStyle(styles);
        // Counts as taken even when the set is empty, so a plain font from the file is recorded as
        // stored and a style applied again does not bring its bold back.
        return true;
    }
    // From here on the key on the line must match the entry's. If it does not, value is empty and
    // the cases below deal with that themselves, for example as false for a Boolean or as no
    // change for a gradient kind.
    const QString value = LineValue(text, QLatin1String(line.Key));
    switch (line.Kind) {
    case TLineKind::Colour:
        // Conversion comes before the setter, so a colour that does not convert raises with this
        // property untouched; ReadStyleProperties turns the exception into "Corrupt file".
        line.Set(styler, StringToColor(value));
        break;
    case TLineKind::Integer:
        // Takes back the decimal text WriteLine made. Text such as 6x raises, and so does the
        // empty value of a missing line, which ends the load at this entry.
        line.Set(styler, StrToInt(value));
        break;
    case TLineKind::Boolean:
        // Text other than "true" in whatever case, the empty text included, means false and still
        // counts as a value set by the file.
        line.Set(styler, value.compare(QLatin1String("TRUE"), Qt::CaseInsensitive) == 0);
        break;
    case TLineKind::Direction:
        // As with Boolean there is no error path: a misspelt or missing direction is taken as
        // gdVertical.
        line.Set(styler,
            value.compare(QLatin1String("gdHorizontal"), Qt::CaseInsensitive) == 0 ? VodToolBar::gdHorizontal
                                                                                   : VodToolBar::gdVertical);
        break;
    case TLineKind::GradientKind: {
        // A name not in the list gives -1, which must not reach the setter as a gradient kind.
        // Returning false keeps the present value and also keeps the caller from recording it as
        // stored.
        const int kind = IndexOfName(GradientKindNames, value);
        if (kind < 0)
            return false;
        line.Set(styler, kind);
        break;
    }
    case TLineKind::GripStyle: {
        // Treated as the gradient kinds are: an unknown grip style leaves DragGripStyle as it
        // stands.
        const int style = IndexOfName(GripStyleNames, value);
        if (style < 0)
            return false;
        line.Set(styler, style);
        break;
    }
    case TLineKind::FontSize:
        // The font is changed in place through the pointer from FontOf rather than by assigning a
        // new one; a size that does not convert raises before SetSize runs.
        line.FontOf(styler)->SetSize(StrToInt(value));
        break;
    case TLineKind::FontName:
        // The name arrives without its quotes and with inner blanks kept, since LineValue has
        // split the line as comma text. It is not checked against the installed fonts here.
        line.FontOf(styler)->SetName(value);
        break;
    // Handled at the top of the function; the case is there so that the switch names each kind of
    // the enum.
    case TLineKind::FontStyle:
        break;
    }
    // Tells the caller that a setter ran, not that the value differs from before; a value equal to
    // the style's is stored just the same.
    return true;
}

// Tells the styler's record of stored values (when it keeps one) that the property the key
// names, a path of published properties from the styler, now holds a value of the file.
void TellStored(IVodStoredValues* record, S* styler, const char* key)
{
    // The walk starts at the styler and moves one object deeper for each part but the last. For
    // "ButtonAppearance.CaptionFont.Size" it goes to the button appearance, then to its caption
    // font, and reports Size on that font object.
    TObject* instance = styler;
    const QStringList path = QString::fromLatin1(key).split(u'.');
    // Testing instance ends the walk quietly when an object on the path is null or the value does
    // not hold a TObject.
    for (qsizetype part = 0; instance && part < path.size(); ++part) {
        // A part that is not a published property ends the walk without a record; the value itself
        // has already been set by ReadLine.
        const TPropInfo* property = GetPropInfo(instance, path.at(part));
        if (!property)
            return;
        // The pair of object and property is what ApplyStyleAgain looks up, so the object handed
        // over must be the innermost one, such as the font, and not the styler.
        if (part + 1 == path.size())
            record->ValueStored(instance, *property);
        else
            instance = GetPropValue(instance, *property).value<TObject*>();
    }
}

// More than a style file ever holds: lines after line 304 are not read, so a larger file is
// read only this far, up to its last line end within it.
constexpr qint64 MaxStyleFileBytes = 16 * 1024 * 1024;

// The lines of a style file: bytes decoded as the system code page rule detects them (a
// BOM, else UTF-8 when valid, else Latin-1), split at CR LF, CR or LF.
QStringList ReadFileLines(const QString& fileName)
{
    // Declared outside the try block so that decoding runs after the stream is closed, and outside
    // the catch that renames errors.
    QByteArray bytes;
    try {
        // fmShareDenyWrite lets others read the file but keeps them from writing to it while its
        // size and content are taken.
        TFileStream stream(fileName, fmOpenRead | fmShareDenyWrite);
        const qint64 size = stream.Size();
        // The size is capped before memory is taken, so at most 16777216 bytes are allocated
        // however large the file is. An empty file gives an empty array and later no lines.
        bytes.resize(qsizetype(std::min(size, MaxStyleFileBytes)));
        // ReadBuffer raises when it cannot deliver the full count, so either bytes is filled
        // completely or the catch below is entered.
        stream.ReadBuffer(bytes.data(), bytes.size());
        // The cut at the cap may fall inside a line; dropping what follows the last line end keeps
        // half a value from being read as a whole one. With the last line end at index 999, 1000
        // bytes stay; with none, -1 + 1 leaves nothing.
        if (size > MaxStyleFileBytes)
            bytes.truncate(std::max(bytes.lastIndexOf('\n'), bytes.lastIndexOf('\r')) + 1);
    } catch (const Exception&) {
        // Covers a failing read as well as a failing open. The text of the caught exception is
        // dropped, so the caller learns the file name but not the cause.
        throw Exception(QStringLiteral("Cannot open file ") + fileName);
    }
    TStringList lines;
    // The whole array is decoded before it is split into lines, since UTF-16 text cannot be split
    // at single bytes.
    lines.SetText(DecodeText(bytes, TEncoding::Default));
    return lines.ToStringList();
}

} // namespace

namespace VodToolBarStylers {

// Gives 303 lines, without line ends and without the style's name, which SaveToFile puts in front.
// It takes the base styler, as no table entry needs more than the base properties.
QStringList WriteStyleProperties(TCustomVodToolBarStyler* AStyler)
{
    QStringList lines;
    for (const TStyleLine& line : StyleLines)
        lines << WriteLine(AStyler, line);
    return lines;
}

// Pairs table entry i with ALines[AFirst + i]; LoadFromFile passes 1 because index 0 holds the
// style's name. Values go straight to the setters, so an exception midway leaves the entries
// before it applied and recorded.
void ReadStyleProperties(TCustomVodToolBarStyler* AStyler, const QStringList& ALines, int AFirst)
{
    // A file that ends early is read on with empty lines instead of running past the list, so each
    // kind's rule for an empty value decides the outcome. AFirst must not be negative, as the
    // upper bound alone is tested.
    auto lineAt = [&](int index) { return index < ALines.size() ? ALines.at(index) : QString(); };
    // Every value the file sets is a stored value: a style applied again keeps it.
    IVodStoredValues* const record = StoredValuesRecord(AStyler, nullptr);
    // Called once the new value is in place, so the record does not name a property whose line
    // failed. A styler without a record, where the pointer is null, is loaded in the same way.
    auto tell = [&](const TStyleLine& line) {
        if (record)
            TellStored(record, AStyler, line.Key);
    };
    const int count = int(std::size(StyleLines));
    try {
        // Table order matters beyond the format. AutoThemeAdapt comes first, and turning it on can
        // make the styler apply the style of the current Office theme at once; the lines after it
        // then replace those colours with the file's. The loop stops before the last entry, which
        // has a rule of its own below.
        for (int i = 0; i < count - 1; ++i) {
            // A false return is no error: the load goes on with the next entry.
            if (ReadLine(AStyler, StyleLines[i], lineAt(AFirst + i)))
                tell(StyleLines[i]);
        }
        // A missing last line (a file that ends after FormBorderColor's predecessor) reads as
        // black.
        const TStyleLine& lastLine = StyleLines[count - 1];
        // With AFirst 1 and 303 entries this is index 303, the 304th line of the file.
        const QString last = lineAt(AFirst + count - 1);
        TStringList items;
        // Splitting first makes an empty line count as missing, while a line with other text goes
        // through ReadLine and can raise like the other colour lines.
        items.SetCommaText(last);
        if (items.Count() == 0) {
            // Named directly rather than through the table, so FormBorderColor must stay the last
            // entry; with another entry there, tell would record a property that was not set.
            AStyler->SetFormBorderColor(clBlack);
            tell(lastLine);
        } else if (ReadLine(AStyler, lastLine, last)) {
            tell(lastLine);
        }
    } catch (const Exception&) {
        // The block also covers exceptions a setter raises, so the message does not prove that the
        // text of the file is at fault, nor does it name the line.
        throw Exception(QStringLiteral("Corrupt file"));
    }
}

} // namespace VodToolBarStylers

// Collects and encodes the full text before the file is opened, so a failure while reading the
// properties leaves a file already on disk untouched.
void TVodToolBarOfficeStyler::SaveToFile(const QString& FileName)
{
    QStringList lines;
    // The name comes first because LoadFromFile must know the style before it applies single
    // values over it. A styler on bsCustom writes "bsCustom", and the lines after it then carry
    // the whole look.
    lines << StyleFileName(FToolBarStyle);
    lines << WriteStyleProperties(this);
    // join puts CR LF between lines but not after the last, hence the extra one; that makes 304
    // line ends for 304 lines. The false asks for no byte order mark, which ReadFileLines can do
    // without since valid UTF-8 is recognised by itself.
    const QByteArray bytes =
        EncodeText(lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"), TEncoding::UTF8, false);
    try {
        // fmCreate empties a file of that name that already exists, so its old content is gone
        // from here on.
        TFileStream stream(FileName, fmCreate);
        stream.WriteBuffer(bytes.constData(), bytes.size());
    } catch (const Exception&) {
        // Write errors get the same text as a file that cannot be created, as both calls are
        // inside the block.
        throw Exception(QStringLiteral("Cannot Create ") + FileName);
    }
}

// The file is read in full before the styler changes, so a file that cannot be opened leaves the
// styler as it was. The style goes in first and the single values second: the other way round, the
// style would overwrite the values and forget which ones were stored.
void TVodToolBarOfficeStyler::LoadFromFile(const QString& FileName)
{
    const QStringList lines = ReadFileLines(FileName);
    TToolBarStyle style;
    // isEmpty guards first() for an empty file. A first line that names no style is not an error;
    // the current style stays and the property lines are applied over it. The && also keeps style
    // from being used unless StyleFromFileName has set it.
    if (!lines.isEmpty() && StyleFromFileName(lines.first(), style))
        SetStyle(style);
    // Starts at index 1 even when the first line was not recognised, so that line is not taken for
    // a property.
    ReadStyleProperties(this, lines, 1);
}
