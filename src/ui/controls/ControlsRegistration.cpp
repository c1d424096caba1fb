// The styled controls in the property registry.
#include "ui/controls/ControlsRegistration.h"

#include "platform/core/Properties.h"
#include "platform/gui/ControlsRegistration.h"
#include "ui/controls/DBVodGlowButton.h"
#include "ui/controls/VodEdit.h"
#include "ui/controls/VodGlassButton.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/controls/VodMenusRegistration.h"
#include "ui/controls/VodProgressBar.h"

namespace {

// Fills the property registry with the names, accessors and defaults of a progress bar, a masked
// edit and the edit's label class, then calls the button and menu units to add theirs. The two
// local functions each open a registration for their class, let a shared template add the layout
// and visibility properties, and chain the class's own properties and events onto the same object.
// The order of the chained calls is the published order. Enum and set properties pair a list of
// names with C++ enum values by position, so a list and its enum must change together.
const QStringList AlignNames{"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"};
// These name the elements of a set, not single values: a property using this list can hold several
// of them at once. Their order has to follow the element order behind AnchorBit.
const QStringList AnchorNames{"akLeft", "akTop", "akRight", "akBottom"};

// The control properties a styled control publishes from its ancestors.
template <class T>
void RegisterStyledControlBasics(TClassRegistration<T>& registration)
{
    // A Default belongs to the property chained just before it, so a property inserted between the
    // two would take it over. ShowHint has none. The default of an enum is passed as an int, that
    // of a set as a quint64 bit mask, here the left and top bits together. The member pointers are
    // formed on T, so a class that uses this template must offer all of these accessors, inherited
    // or its own.
    registration.Enum("Align", "TAlign", AlignNames, &T::Align, &T::SetAlign)
        .Default(int(alNone))
        .Set("Anchors", "TAnchors", AnchorNames, &T::Anchors, &T::SetAnchors)
        .Default(quint64(AnchorBit(akLeft) | AnchorBit(akTop)))
        .Property("ShowHint", &T::ShowHint, &T::SetShowHint)
        .Property("Visible", &T::Visible, &T::SetVisible)
        .Default(true);
}

// Works on one registration object in three steps: the shared basics, the bar's own properties,
// then its events. The basics therefore come first in the published order.
void RegisterProgressBar()
{
    using T = TVodProgressBar;
    // Held in a named variable because RegisterStyledControlBasics takes a non-const reference,
    // which a temporary cannot bind to.
    auto registration = RegisterClass<T, TGraphicControl>();
    registration.Component();
    RegisterStyledControlBasics(registration);
    // Min and Max come before Position, so code that applies the properties in this order has the
    // range in place before the position; the defaults are 50 within 0 to 100. Font uses lambdas
    // with a qualified TControl:: call, which picks that class's accessors directly and skips any
    // virtual override, something a plain member pointer cannot do. Format, Font and Version carry
    // no default. The names of Orientation must stay in the order of the TGaugeOrientation values.
    registration.Color("Level0Color", &T::Level0Color, &T::SetLevel0Color).Default(0x00FF00)
        .Color("Level0ColorTo", &T::Level0ColorTo, &T::SetLevel0ColorTo).Default(0xE1FFE1)
        .Color("Level1Color", &T::Level1Color, &T::SetLevel1Color).Default(0x00FFFF)
        .Color("Level1ColorTo", &T::Level1ColorTo, &T::SetLevel1ColorTo).Default(0xCAFFFF)
        .Color("Level2Color", &T::Level2Color, &T::SetLevel2Color).Default(0x53A9FF)
        .Color("Level2ColorTo", &T::Level2ColorTo, &T::SetLevel2ColorTo).Default(0xA8D3FF)
        .Color("Level3Color", &T::Level3Color, &T::SetLevel3Color).Default(0x0000FF)
        .Color("Level3ColorTo", &T::Level3ColorTo, &T::SetLevel3ColorTo).Default(0xCACAFF)
        .Property("Level1Perc", &T::Level1Perc, &T::SetLevel1Perc).Default(70)
        .Property("Level2Perc", &T::Level2Perc, &T::SetLevel2Perc).Default(90)
        .Color("Level0BkColor", &T::Level0BkColor, &T::SetLevel0BkColor).Default(clNone)
        .Color("Level1BkColor", &T::Level1BkColor, &T::SetLevel1BkColor).Default(clNone)
        .Color("Level2BkColor", &T::Level2BkColor, &T::SetLevel2BkColor).Default(clNone)
        .Color("BackgroundColor", &T::BackgroundColor, &T::SetBackgroundColor).Default(0xFFFFFF)
        .Color("BorderColor", &T::BorderColor, &T::SetBorderColor).Default(0x808080)
        .Property("ShowBorder", &T::ShowBorder, &T::SetShowBorder).Default(true)
        .Property("Rounded", &T::Rounded, &T::SetRounded).Default(true)
        .Property("ShowGradient", &T::ShowGradient, &T::SetShowGradient).Default(true)
        .Property("Steps", &T::Steps, &T::SetSteps).Default(8)
        .Property("CompletionSmooth", &T::CompletionSmooth, &T::SetCompletionSmooth).Default(false)
        .Property("Stacked", &T::Stacked, &T::SetStacked).Default(false)
        .Property("ShowPosition", &T::ShowPosition, &T::SetShowPosition).Default(true)
        .Property("ShowPercentage", &T::ShowPercentage, &T::SetShowPercentage).Default(true)
        .Property("Format", &T::Format, &T::SetFormat)
        .Object("Font", "TFont", [](const T* bar) { return bar->TControl::Font(); },
                [](T* bar, TFont* value) { bar->TControl::SetFont(value); })
        .Enum("Orientation", "TGaugeOrientation", {"goHorizontal", "goVertical"}, &T::Orientation, &T::SetOrientation)
        .Default(int(goHorizontal))
        .Property("Min", &T::Min, &T::SetMin).Default(0)
        .Property("Max", &T::Max, &T::SetMax).Default(100)
        .Property("Position", &T::Position, &T::SetPosition).Default(50)
        .Property("Infinite", &T::Infinite, &T::SetInfinite).Default(false)
        .Property("Animated", &T::Animated, &T::SetAnimated).Default(false)
        .Property("InfiniteInterval", &T::InfiniteInterval, &T::SetInfiniteInterval).Default(50)
        .Enum("UIStyle", "TVodStyle", VodStyleNames(), &T::UIStyle, &T::SetUIStyle)
        .Default(int(tsCustom))
        .Property("Version", &T::Version, &T::SetVersion);
    // The bar descends from TGraphicControl, which cannot take the keyboard focus, so mouse events
    // are listed here but no focus or key events, unlike for the mask edit.
    RegisterControlEvents(registration, {"OnMouseDown", "OnMouseUp", "OnMouseMove"});
}

void RegisterMaskEdit()
{
    // The inheritance chain is registered from the top down, so the parent that TVodCustomMaskEdit
    // and later TVodMaskEdit name has already been added when its child is. Keep this order when a
    // class is inserted into the chain.
    RegisterClass<TCustomMaskEdit, TWinControl>().Component();
    RegisterClass<TVodCustomMaskEdit, TCustomMaskEdit>().Component();
    // The label class descends from TLabel and stands outside the edit's chain, so it needs a
    // registration of its own. It adds one property to those of its parent.
    RegisterClass<TCustomVodEditLabel, TLabel>().Component()
        .Property("AlwaysEnable", &TCustomVodEditLabel::AlwaysEnable, &TCustomVodEditLabel::SetAlwaysEnable)
        .Default(false);
    using T = TVodMaskEdit;
    // The two ancestors above are registered without properties of their own, so whatever the edit
    // publishes beyond the platform classes has to be listed from here on.
    auto registration = RegisterClass<T, TVodCustomMaskEdit>();
    registration.Component();
    RegisterStyledControlBasics(registration);
    // PasswordChar is published as a string of kind "Char": its setter takes the first character
    // and ignores the rest, so "*#" gives '*', and an empty string gives a null QChar instead of
    // reading position 0. EditMask, MaxLength and CharCase precede Text, so they are in place
    // first when the properties are applied in order. OnChange is declared in a base class, and
    // &T::OnChange would still have the base's member pointer type; the static_cast turns it into
    // a member pointer of T.
    registration.Property("AutoSelect", &T::AutoSelect, &T::SetAutoSelect).Default(true)
        .Property("EditMask", &T::EditMask, &T::SetEditMask)
        .Object("Font", "TFont", [](const T* edit) { return edit->Font(); },
                [](T* edit, TFont* value) { edit->SetFont(value); })
        .Property("MaxLength", &T::MaxLength, &T::SetMaxLength).Default(0)
        .Enum("CharCase", "TEditCharCase", {"ecNormal", "ecUpperCase", "ecLowerCase"}, &T::CharCase, &T::SetCharCase)
        .Default(int(ecNormal))
        .Property("PasswordChar", TPropertyKind::String, "Char",
                  [](const T* edit) { return QString(edit->PasswordChar()); },
                  [](T* edit, const QString& value) { edit->SetPasswordChar(value.isEmpty() ? QChar() : value.at(0)); })
        .Property("ParentColor", &T::ParentColor, &T::SetParentColor).Default(false)
        .Property("ParentFont", &T::ParentFont, &T::SetParentFont).Default(true)
        .Property("ParentShowHint", &T::ParentShowHint, &T::SetParentShowHint).Default(true)
        .Object(
            "PopupMenu", "TPopupMenu", [](const T* edit) { return edit->PopupMenu(); },
            [](T* edit, TComponent* value) { edit->SetPopupMenu(value); })
        .Property("ReadOnly", &T::ReadOnly, &T::SetReadOnly).Default(false)
        .Property("TabOrder", &T::TabOrder, &T::SetTabOrder)
        .Property("TabStop", &T::TabStop, &T::SetTabStop).Default(true)
        .Property("Text", &T::Text, &T::SetText)
        .Enum("Alignment", "TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &T::Alignment,
              &T::SetAlignment)
        .Default(int(taLeftJustify))
        .Property("AutoFocus", &T::AutoFocus, &T::SetAutoFocus).Default(false)
        .Property("AutoTab", &T::AutoTab, &T::SetAutoTab).Default(true)
        .Property("ReturnIsTab", &T::ReturnIsTab, &T::SetReturnIsTab).Default(true)
        .Property("DefaultHandling", &T::DefaultHandling, &T::SetDefaultHandling).Default(true)
        .Property("CanUndo", &T::CanUndo, &T::SetCanUndo).Default(false)
        .Color("Color", &T::Color, &T::SetColor).Default(clWindow)
        .Color("FocusColor", &T::FocusColor, &T::SetFocusColor).Default(clNone)
        .Color("FocusFontColor", &T::FocusFontColor, &T::SetFocusFontColor).Default(0x000000)
        .Color("DisabledColor", &T::DisabledColor, &T::SetDisabledColor).Default(0xC0C0C0)
        .Property("DisabledBorder", &T::DisabledBorder, &T::SetDisabledBorder).Default(true)
        .Color("BorderColor", &T::BorderColor, &T::SetBorderColor).Default(clNone)
        .Color("FocusBorderColor", &T::FocusBorderColor, &T::SetFocusBorderColor).Default(clNone)
        .Property("FocusBorder", &T::FocusBorder, &T::SetFocusBorder).Default(false)
        .Property("Flat", &T::Flat, &T::SetFlat).Default(false)
        .Color("FlatLineColor", &T::FlatLineColor, &T::SetFlatLineColor).Default(0x000000)
        .Property("FlatParentColor", &T::FlatParentColor, &T::SetFlatParentColor).Default(true)
        .Property("SoftBorder", &T::SoftBorder, &T::SetSoftBorder).Default(false)
        .Property("ShowModified", &T::ShowModified, &T::SetShowModified).Default(false)
        .Color("ModifiedColor", &T::ModifiedColor, &T::SetModifiedColor).Default(0x0000FF)
        .Property("SelectFirstChar", &T::SelectFirstChar, &T::SetSelectFirstChar).Default(false)
        .Enum("UIStyle", "TVodStyle", VodStyleNames(), &T::UIStyle, &T::SetUIStyle)
        .Default(int(tsCustom))
        .Property("Version", &T::Version, &T::SetVersion)
        .Enum("BorderStyle", "TBorderStyle", {"bsNone", "bsSingle"}, &T::BorderStyle, &T::SetBorderStyle)
        .Default(int(bsSingle))
        .Property("Ctl3D", &T::Ctl3D, &T::SetCtl3D).Default(true)
        .Property("LabelCaption", &T::LabelCaption, &T::SetLabelCaption)
        .Enum("LabelPosition", "TLabelPosition",
              {"lpLeftTop", "lpLeftCenter", "lpLeftBottom", "lpTopLeft", "lpBottomLeft", "lpLeftTopLeft",
               "lpLeftCenterLeft", "lpLeftBottomLeft", "lpTopCenter", "lpBottomCenter", "lpRightTop", "lpRightCenter",
               "lpRighBottom", "lpTopRight", "lpBottomRight"},
              &T::LabelPosition, &T::SetLabelPosition)
        .Default(int(lpLeftTop))
        .Property("LabelMargin", &T::LabelMargin, &T::SetLabelMargin).Default(4)
        .Property("LabelTransparent", &T::LabelTransparent, &T::SetLabelTransparent).Default(false)
        .Property("LabelAlwaysEnabled", &T::LabelAlwaysEnabled, &T::SetLabelAlwaysEnabled).Default(false)
        .Object("LabelFont", "TFont", &T::LabelFont, &T::SetLabelFont)
        .Property("FocusLabel", &T::FocusLabel, &T::SetFocusLabel).Default(false)
        .Event("OnChange", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&TCustomMaskEdit::OnChange));
    // These helpers add to the same registration, so the drag, mouse, focus and key events land
    // between OnChange and the mask and clipboard events below.
    RegisterDragProperties(registration);
    RegisterMouseEvents(registration);
    RegisterControlEvents(registration, {"OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp"});
    // The chain is taken up again after the helpers, with the events that TVodCustomMaskEdit
    // declares. They need the same cast to a member pointer of T as OnChange.
    registration
        .Event("OnMaskComplete", "TMaskCompleteEvent",
               static_cast<TMaskCompleteEvent T::*>(&TVodCustomMaskEdit::OnMaskComplete))
        .Event("OnClipboardCopy", "TClipboardEvent", static_cast<TClipboardEvent T::*>(&TVodCustomMaskEdit::OnClipboardCopy))
        .Event("OnClipboardCut", "TClipboardEvent", static_cast<TClipboardEvent T::*>(&TVodCustomMaskEdit::OnClipboardCut))
        .Event("OnClipboardPaste", "TClipboardEvent",
               static_cast<TClipboardEvent T::*>(&TVodCustomMaskEdit::OnClipboardPaste))
        .Event("OnAfterClipboardCopy", "TNotifyEvent",
               static_cast<TNotifyEvent T::*>(&TVodCustomMaskEdit::OnAfterClipboardCopy))
        .Event("OnAfterClipboardCut", "TNotifyEvent",
               static_cast<TNotifyEvent T::*>(&TVodCustomMaskEdit::OnAfterClipboardCut))
        .Event("OnAfterClipboardPaste", "TNotifyEvent",
               static_cast<TNotifyEvent T::*>(&TVodCustomMaskEdit::OnAfterClipboardPaste));
}

} // namespace

void RegisterUiControlsClasses()
{
    RegisterProgressBar();
    RegisterMaskEdit();
    // The glow button classes go before the data-aware one, whose registration names
    // TVodCustomGlowButton as its parent.
    RegisterVodGlowButtonClasses();
    RegisterDBVodGlowButtonClasses();
    RegisterGlassButtonClasses();
    RegisterVodMenusClasses();
}
