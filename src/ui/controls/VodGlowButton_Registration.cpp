// The glow button's, its appearance's and its key-tip window's published properties in the
// property registry.
#include "ui/controls/VodGlowButton.h"

#include "platform/core/Properties.h"
#include "platform/gui/ControlsRegistration.h"
#include "platform/rtl/Classes.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodHintInfo.h"

namespace {

// The list holds bare names, while a default is handed over beside it as int(initial), so a name
// and its enum value are tied together by position alone. Keep the order in step with
// TGDIPGradient: a name moved or inserted in the middle would make the numbers after it stand for
// the wrong gradient. All ten gradient properties below share this one list.
const QStringList GradientNames{"ggRadial", "ggVertical", "ggDiagonalForward", "ggDiagonalBackward"};

// Registers the appearance class first and then adds its properties one by one through two local
// helpers, one for colours and one for gradients. Defaults come from two sources: most colours are
// read from a freshly built instance, while the gradients, the text colours and one border colour
// are written out as constants. A change to the constructor therefore reaches only the first group
// by itself.
void RegisterAppearance()
{
    using A = TGlowButtonAppearance;
    // The second template argument names the parent class in the registry. The result is kept in a
    // variable because both helpers below add to this same registration.
    auto r = RegisterClass<A, TPersistent>();
    r.Persistent();
    // Taking the accessors as member pointers lets one body serve every colour. Their types are
    // fixed, so a getter must be const and return TColor by value, and a setter must take a single
    // TColor; anything else fails to compile here. The helper captures r by reference and so can
    // be used only within this function.
    auto color = [&r](const char* name, TColor (A::*getter)() const, void (A::*setter)(TColor), TColor initial) {
        r.Color(QLatin1String(name), getter, setter).Default(initial);
    };
    // The counterpart of the colour helper for enum properties; it adds the shared name list to
    // each call, so the calls below give only a name, the two accessors and the default.
    auto gradient = [&r](const char* name, TGDIPGradient (A::*getter)() const, void (A::*setter)(TGDIPGradient),
                         TGDIPGradient initial) {
        // The type name is plain text that the compiler does not check against the enum, so
        // renaming the enum means changing this string by hand. The default is cast to int because
        // it is registered as a number, not as one of the names.
        r.Enum(QLatin1String(name), "TGDIPGradient", GradientNames, getter, setter).Default(int(initial));
    };
    // A default-constructed appearance serves as the source of the colour defaults, so they follow
    // the constructor without being repeated here. Only colour values are copied out of it, so it
    // may go away when the function returns.
    const A defaults;
    color("BorderColor", &A::BorderColor, &A::SetBorderColor, defaults.BorderColor());
    color("BorderColorHot", &A::BorderColorHot, &A::SetBorderColorHot, defaults.BorderColorHot());
    color("BorderColorDown", &A::BorderColorDown, &A::SetBorderColorDown, defaults.BorderColorDown());
    color("BorderColorChecked", &A::BorderColorChecked, &A::SetBorderColorChecked, defaults.BorderColorChecked());
    // This default is the constant clNone, unlike those of the neighbouring border colours, so a
    // different colour set in the constructor would not show up here.
    color("BorderColorCheckedHot", &A::BorderColorCheckedHot, &A::SetBorderColorCheckedHot, clNone);
    color("BorderColorDisabled", &A::BorderColorDisabled, &A::SetBorderColorDisabled,
          defaults.BorderColorDisabled());
    color("BorderColorFocused", &A::BorderColorFocused, &A::SetBorderColorFocused, defaults.BorderColorFocused());
    // Fill colours come in pairs, a start colour and its To partner, and the mirror colours
    // further down repeat the pattern. One button state is thus spread over several groups: Hot,
    // for example, has a border colour, two fill colours, two mirror colours, two gradients and a
    // text colour, eight entries in all. A new state needs an entry in each group.
    color("Color", &A::Color, &A::SetColor, defaults.Color());
    color("ColorTo", &A::ColorTo, &A::SetColorTo, defaults.ColorTo());
    color("ColorChecked", &A::ColorChecked, &A::SetColorChecked, defaults.ColorChecked());
    color("ColorCheckedTo", &A::ColorCheckedTo, &A::SetColorCheckedTo, defaults.ColorCheckedTo());
    color("ColorDisabled", &A::ColorDisabled, &A::SetColorDisabled, defaults.ColorDisabled());
    color("ColorDisabledTo", &A::ColorDisabledTo, &A::SetColorDisabledTo, defaults.ColorDisabledTo());
    color("ColorDown", &A::ColorDown, &A::SetColorDown, defaults.ColorDown());
    color("ColorDownTo", &A::ColorDownTo, &A::SetColorDownTo, defaults.ColorDownTo());
    color("ColorHot", &A::ColorHot, &A::SetColorHot, defaults.ColorHot());
    color("ColorHotTo", &A::ColorHotTo, &A::SetColorHotTo, defaults.ColorHotTo());
    color("ColorMirror", &A::ColorMirror, &A::SetColorMirror, defaults.ColorMirror());
    color("ColorMirrorTo", &A::ColorMirrorTo, &A::SetColorMirrorTo, defaults.ColorMirrorTo());
    color("ColorMirrorHot", &A::ColorMirrorHot, &A::SetColorMirrorHot, defaults.ColorMirrorHot());
    color("ColorMirrorHotTo", &A::ColorMirrorHotTo, &A::SetColorMirrorHotTo, defaults.ColorMirrorHotTo());
    color("ColorMirrorDown", &A::ColorMirrorDown, &A::SetColorMirrorDown, defaults.ColorMirrorDown());
    color("ColorMirrorDownTo", &A::ColorMirrorDownTo, &A::SetColorMirrorDownTo, defaults.ColorMirrorDownTo());
    color("ColorMirrorChecked", &A::ColorMirrorChecked, &A::SetColorMirrorChecked, defaults.ColorMirrorChecked());
    color("ColorMirrorCheckedTo", &A::ColorMirrorCheckedTo, &A::SetColorMirrorCheckedTo,
          defaults.ColorMirrorCheckedTo());
    color("ColorMirrorDisabled", &A::ColorMirrorDisabled, &A::SetColorMirrorDisabled,
          defaults.ColorMirrorDisabled());
    color("ColorMirrorDisabledTo", &A::ColorMirrorDisabledTo, &A::SetColorMirrorDisabledTo,
          defaults.ColorMirrorDisabledTo());
    // From here on the gradient defaults are constants and are not taken from the instance above.
    // If the constructor's gradients change, these values have to be changed by hand to agree with
    // them.
    gradient("Gradient", &A::Gradient, &A::SetGradient, ggVertical);
    gradient("GradientMirror", &A::GradientMirror, &A::SetGradientMirror, ggVertical);
    gradient("GradientHot", &A::GradientHot, &A::SetGradientHot, ggRadial);
    gradient("GradientMirrorHot", &A::GradientMirrorHot, &A::SetGradientMirrorHot, ggRadial);
    gradient("GradientDown", &A::GradientDown, &A::SetGradientDown, ggRadial);
    gradient("GradientMirrorDown", &A::GradientMirrorDown, &A::SetGradientMirrorDown, ggRadial);
    gradient("GradientChecked", &A::GradientChecked, &A::SetGradientChecked, ggRadial);
    // The checked state is the only one whose two gradients differ by default: radial for the main
    // part and vertical for the mirror.
    gradient("GradientMirrorChecked", &A::GradientMirrorChecked, &A::SetGradientMirrorChecked, ggVertical);
    gradient("GradientDisabled", &A::GradientDisabled, &A::SetGradientDisabled, ggRadial);
    gradient("GradientMirrorDisabled", &A::GradientMirrorDisabled, &A::SetGradientMirrorDisabled, ggRadial);
    // A bool fits neither helper, so it is registered directly on r.
    r.Property("SystemFont", &A::SystemFont, &A::SetSystemFont).Default(true);
    color("TextColorChecked", &A::TextColorChecked, &A::SetTextColorChecked, 0);
    // 0x808080 has 128 in each of its three channels, a middle grey, so it reads the same whether
    // red or blue comes first. The 0 given to the other three text colours is black.
    color("TextColorDisabled", &A::TextColorDisabled, &A::SetTextColorDisabled, 0x808080);
    color("TextColorDown", &A::TextColorDown, &A::SetTextColorDown, 0);
    color("TextColorHot", &A::TextColorHot, &A::SetTextColorHot, 0);
}

// Registers the key-tip window as a component below THintWindow, all in one chained expression.
// Its two colours are given no default, unlike those of the appearance.
void RegisterKeyTip()
{
    using K = TShortCutHintWindow;
    RegisterClass<K, THintWindow>()
        .Component()
        .Color("Color", &K::Color, &K::SetColor)
        .Color("ColorTo", &K::ColorTo, &K::SetColorTo);
}

} // namespace

// Registers the two helper classes, then the custom button, and last the button derived from it,
// so the parent is in place before the class that names it. A property added to c belongs to the
// base and reaches every descendant, while one added to r belongs to TVodGlowButton and its own
// descendants. The accessor lambdas capture nothing, so they do not depend on this function's
// locals after it returns.
void RegisterVodGlowButtonClasses()
{
    // The button's Appearance property below refers to this class by the text
    // "TGlowButtonAppearance", so that string has to follow if the class is renamed.
    RegisterAppearance();
    RegisterKeyTip();
    // The properties the table of the glow button publishes; TVodGlowButton and the data-aware
    // button inherit them.
    using C = TVodCustomGlowButton;
    // The handle stays in a variable because the events are added to it in separate statements
    // after the long property chain.
    auto c = RegisterClass<C, TCustomControl>();
    c.Component();
    // The glow button's own properties.
    c.Object("Action", "TBasicAction", &C::Action, &C::SetAction);
    // Each Default applies to the property just before it in the chain, so a new property must not
    // be put between another one and its Default. Enum defaults are positions in the name list:
    // aaClearType stands second, at index 1, and the plain 0 given for Trimming picks the first
    // name, StringTrimmingNone. Pictures, image lists, ShortCutHint and Version have no Default at
    // all. ImageIndex starts at -1, since 0 is already the first image of a list.
    c.Enum("AntiAlias", "TAntiAlias", {"aaNone", "aaClearType", "aaAntiAlias"}, &C::AntiAlias, &C::SetAntiAlias)
        .Default(int(aaClearType))
        .Property("AutoSize", &C::AutoSize, &C::SetAutoSize).Default(false)
        .Enum("BorderStyle", "TBorderStyle", {"bsNone", "bsSingle"}, &C::BorderStyle, &C::SetBorderStyle)
        .Default(int(bsSingle))
        .Property("Cancel", &C::Cancel, &C::SetCancel).Default(false)
        .Property("Default", &C::Default, &C::SetDefault).Default(false)
        .Object("DownPicture", "TGDIPPicture", [](const C* b) { return b->DownPicture(); },
                [](C* b, TGDIPPicture* v) { b->SetDownPicture(v); })
        .Object("DisabledPicture", "TGDIPPicture", [](const C* b) { return b->DisabledPicture(); },
                [](C* b, TGDIPPicture* v) { b->SetDisabledPicture(v); })
        .Enum("FocusType", "TFocusType", {"ftBorder", "ftHot", "ftHotBorder", "ftNone"}, &C::FocusType,
              &C::SetFocusType)
        .Default(int(ftBorder))
        .Object("HotPicture", "TGDIPPicture", [](const C* b) { return b->HotPicture(); },
                [](C* b, TGDIPPicture* v) { b->SetHotPicture(v); })
        .Object("DisabledImages", "TCustomImageList", &C::DisabledImages, &C::SetDisabledImages)
        .Object("HotImages", "TCustomImageList", &C::HotImages, &C::SetHotImages)
        .Property("ImageIndex", &C::ImageIndex, &C::SetImageIndex).Default(-1)
        .Object("Images", "TCustomImageList", &C::Images, &C::SetImages)
        .Enum("ImageListType", "TImageListType", {"ipActionList", "ipOwnLists"}, &C::ImageListType,
              &C::SetImageListType)
        .Default(int(ipActionList))
        .Property("MarginVert", &C::MarginVert, &C::SetMarginVert).Default(1)
        .Property("MarginHorz", &C::MarginHorz, &C::SetMarginHorz).Default(1)
        .Property("ModalResult", &C::ModalResult, &C::SetModalResult).Default(0)
        // The notes list travels as its text (string lists are not registry objects).
        .Property("Notes", TPropertyKind::String, "TStrings", [](const C* b) { return b->Notes()->Text(); },
                  [](C* b, const QString& v) {
                      // The text goes into the list the button already holds; the list object
                      // itself is not replaced, and the previous lines are lost. Both the reader
                      // and the writer use Notes() without a null test, so the button must have
                      // its list whenever the property is accessed.
                      b->Notes()->SetText(v);
                      // The line above changes the list directly and not through a setter of the
                      // button, so the repaint is requested here.
                      b->Invalidate();
                  })
        .Object("NotesFont", "TFont", [](const C* b) { return b->NotesFont(); },
                [](C* b, TFont* v) { b->SetNotesFont(v); })
        .Object("OfficeHint", "TVodHintInfo", [](const C* b) { return b->OfficeHint(); },
                [](C* b, TVodHintInfo* v) { b->SetOfficeHint(v); })
        .Object("Picture", "TGDIPPicture", [](const C* b) { return b->Picture(); },
                [](C* b, TGDIPPicture* v) { b->SetPicture(v); })
        .Enum("Position", "TButtonPosition", {"bpStandalone", "bpLeft", "bpMiddle", "bpRight"}, &C::Position,
              &C::SetPosition)
        .Default(int(bpStandalone))
        .Property("InitRepeatPause", &C::InitRepeatPause, &C::SetInitRepeatPause).Default(400)
        .Property("RepeatPause", &C::RepeatPause, &C::SetRepeatPause).Default(100)
        .Property("RepeatClick", &C::RepeatClick, &C::SetRepeatClick).Default(false)
        .Property("Rounded", &C::Rounded, &C::SetRounded).Default(true)
        .Property("ShortCutHint", &C::ShortCutHint, &C::SetShortCutHint)
        .Enum("ShortCutHintPos", "TShortCutHintPos",
              {"shpLeft", "shpTop", "shpRight", "shpBottom", "shpCenter", "shpAuto", "shpTopLeft", "shpTopRight",
               "shpAboveTop", "shpAboveTopLeft", "shpAboveTopRight", "shpBottomLeft", "shpBottomRight",
               "shpBelowBottom", "shpBelowBottomLeft", "shpBelowBottomRight", "shpBelowBottomCenter"},
              &C::ShortCutHintPos, &C::SetShortCutHintPos)
        .Default(int(shpTop))
        .Property("ShowCaption", &C::ShowCaption, &C::SetShowCaption).Default(true)
        .Property("ShowDisabled", &C::ShowDisabled, &C::SetShowDisabled).Default(true)
        .Property("Spacing", &C::Spacing, &C::SetSpacing).Default(2)
        .Property("Transparent", &C::Transparent, &C::SetTransparent).Default(false)
        .Enum("Trimming", "StringTrimming",
              {"StringTrimmingNone", "StringTrimmingCharacter", "StringTrimmingWord", "StringTrimmingEllipsisCharacter",
               "StringTrimmingEllipsisWord", "StringTrimmingEllipsisPath"},
              &C::Trimming, &C::SetTrimming)
        .Default(0)
        .Property("Version", &C::Version, &C::SetVersion)
        .Property("UseAppearance", &C::UseAppearance, &C::SetUseAppearance).Default(false)
        .Property("WordWrap", &C::WordWrap, &C::SetWordWrap).Default(true);
    // Only these two events are registered for the base class; the click, focus, other mouse and
    // keyboard events are added to TVodGlowButton at the end.
    RegisterControlEvents(c, {"OnMouseEnter", "OnMouseLeave"});
    // The cast spells out the member pointer's type, with C as the class. For OnDropDown further
    // down the same form does more: the member is named through the base class, and the cast turns
    // it into a member pointer of TVodGlowButton, the class being registered there.
    c.Event("OnDrawButton", "TGlowButtonDrawEvent",
               static_cast<TGlowButtonDrawEvent C::*>(&TVodCustomGlowButton::OnDrawButton));
    using T = TVodGlowButton;
    // The parent given here has to be the class registered just above, as that is how the
    // properties on c become part of this button.
    auto r = RegisterClass<T, TVodCustomGlowButton>();
    // Two properties in the chains below need care. The Anchors default is a set, built by joining
    // the left and top bits with OR, not a list position. DropDownMenu is held as an interface but
    // published as a component: reading gives the menu's Component(), or null when there is no
    // menu, and writing uses dynamic_cast, so a component that does not implement IVodDropDownMenu
    // arrives at SetDropDownMenu as null, just as if no menu had been given.
    r.Component();
    // Inherited control properties published as they are.
    r.Enum("Align", "TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"}, &T::Align,
           &T::SetAlign)
        .Default(int(alNone))
        .Set("Anchors", "TAnchors", {"akLeft", "akTop", "akRight", "akBottom"}, &T::Anchors, &T::SetAnchors)
        .Default(quint64(AnchorBit(akLeft) | AnchorBit(akTop)))
        .Property("Caption", &T::Caption, &T::SetCaption)
        .Object("Font", "TFont", [](const T* b) { return b->Font(); }, [](T* b, TFont* v) { b->SetFont(v); })
        .Property("ParentFont", &T::ParentFont, &T::SetParentFont).Default(true)
        .Object("PopupMenu", "TPopupMenu", [](const T* b) { return b->PopupMenu(); },
                [](T* b, TComponent* v) { b->SetPopupMenu(v); })
        .Property("ParentShowHint", &T::ParentShowHint, &T::SetParentShowHint).Default(true)
        .Property("ShowHint", &T::ShowHint, &T::SetShowHint)
        .Property("TabOrder", &T::TabOrder, &T::SetTabOrder)
        .Property("TabStop", &T::TabStop, &T::SetTabStop).Default(false)
        .Property("Visible", &T::Visible, &T::SetVisible).Default(true)
        .Property("Enabled", &T::Enabled, &T::SetEnabled).Default(true);
    // Published by the glow button class itself.
    r.Property("AllowAllUp", &T::AllowAllUp, &T::SetAllowAllUp).Default(false)
        .Property("AlwaysShowAccel", &T::AlwaysShowAccel, &T::SetAlwaysShowAccel).Default(false)
        .Object("Appearance", "TGlowButtonAppearance", [](const T* b) { return b->Appearance(); },
                [](T* b, TGlowButtonAppearance* v) { b->SetAppearance(v); })
        .Property("Down", &T::Down, &T::SetDown).Default(false)
        .Property("GroupIndex", &T::GroupIndex, &T::SetGroupIndex).Default(0)
        .Enum("Layout", "TButtonLayout",
              {"blGlyphLeft", "blGlyphTop", "blGlyphRight", "blGlyphBottom", "blGlyphLeftAdjusted",
               "blGlyphRightAdjusted", "blGlyphTopAdjusted", "blGlyphBottomAdjusted"},
              &T::Layout, &T::SetLayout)
        .Default(int(blGlyphLeft))
        .Enum("Style", "TVodButtonStyle", {"bsButton", "bsCheck"}, &T::Style, &T::SetStyle).Default(int(bsButton))
        .Enum("MaxButtonSizeState", "TButtonSizeState", {"bsGlyph", "bsLabel", "bsLarge"}, &T::MaxButtonSizeState,
              &T::SetMaxButtonSizeState)
        .Default(int(bsLarge))
        .Enum("MinButtonSizeState", "TButtonSizeState", {"bsGlyph", "bsLabel", "bsLarge"}, &T::MinButtonSizeState,
              &T::SetMinButtonSizeState)
        .Default(int(bsGlyph))
        .Property("DropDownButton", &T::DropDownButton, &T::SetDropDownButton).Default(false)
        .Enum("DropDownPosition", "TDropDownPosition", {"dpRight", "dpBottom"}, &T::DropDownPosition,
              &T::SetDropDownPosition)
        .Default(int(dpRight))
        .Enum("DropDownDirection", "TDropDownDirection", {"ddDown", "ddRight", "ddUp"}, &T::DropDownDirection,
              &T::SetDropDownDirection)
        .Default(int(ddDown))
        .Property("DropDownSplit", &T::DropDownSplit, &T::SetDropDownSplit).Default(true)
        .Property("DropDownWidth", &T::DropDownWidth, &T::SetDropDownWidth).Default(14)
        .Object("DropDownMenu", "TPopupMenu",
                [](const T* b) { return b->DropDownMenu() ? b->DropDownMenu()->Component() : nullptr; },
                [](T* b, TComponent* v) { b->SetDropDownMenu(dynamic_cast<IVodDropDownMenu*>(v)); })
        .Event("OnDropDown", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&TVodCustomGlowButton::OnDropDown))
        .Enum("UIStyle", "TVodStyle", VodStyleNames(), &T::UIStyle, &T::SetUIStyle)
        .Default(int(tsCustom));
    // Inherited events published as they are.
    RegisterControlEvents(r, {"OnClick", "OnExit", "OnEnter", "OnMouseDown", "OnMouseUp", "OnMouseMove", "OnKeyDown", "OnKeyUp", "OnKeyPress"});
}
