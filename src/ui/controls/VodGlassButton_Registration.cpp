// The glass button's published properties in the property registry.
#include "ui/controls/VodGlassButton.h"

#include "platform/core/Properties.h"
#include "platform/gui/ControlsRegistration.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodHintInfo.h"

// Describes the glass button to the property registry, so that its properties and events can be
// reached by name. The custom base class is registered first, without properties of its own here,
// and the published class is then registered as its descendant. One registration object collects
// everything in several chains, which lets the key-tip properties be compiled in conditionally
// between them. In each chain a Default belongs to the property just before it, so a new entry
// must not be inserted between the two.
void RegisterGlassButtonClasses()
{
    RegisterClass<TVodCustomGlassButton, TCustomControl>().Component();
    using T = TVodGlassButton;
    // Held in a variable because the later chains and the shared event registration continue on
    // the same object.
    auto registration = RegisterClass<T, TVodCustomGlassButton>();
    registration.Component();
    // The defaults repeat the field initialisers in the class, such as corner radius 4 and glow
    // colour 0xFFBD8D; change both together, or the registry will describe a value that a new
    // button does not have. Enum names stand in declaration order, so bsNone is ordinal 13,
    // between bsNoSpeaker and bsRecord; a value added to the enum needs its name at the same
    // position. Pictures and the office hint go through lambdas because their setters accept any
    // TPersistent, while the registered type is the concrete class.
    registration.Object("Action", "TBasicAction", &T::Action, &T::SetAction)
        .Set("Anchors", "TAnchors", {"akLeft", "akTop", "akRight", "akBottom"}, &T::Anchors, &T::SetAnchors)
        .Default(quint64(AnchorBit(akLeft) | AnchorBit(akTop)))
        .Color("BackColor", &T::BackColor, &T::SetBackColor).Default(0x000000)
        .Color("GlowColor", &T::GlowColor, &T::SetGlowColor).Default(0xFFBD8D)
        .Color("ShineColor", &T::ShineColor, &T::SetShineColor).Default(0xFFFFFF)
        .Color("OuterBorderColor", &T::OuterBorderColor, &T::SetOuterBorderColor).Default(0xFFFFFF)
        .Color("InnerBorderColor", &T::InnerBorderColor, &T::SetInnerBorderColor).Default(0x000000)
        .Color("ForeColor", &T::ForeColor, &T::SetForeColor).Default(0xFFFFFF)
        .Property("CornerRadius", &T::CornerRadius, &T::SetCornerRadius).Default(4)
        .Enum("ButtonShape", "TButtonShape", {"btsRectangle", "btsCurvedRectangle"}, &T::ButtonShape, &T::SetButtonShape)
        .Default(int(btsRectangle))
        .Enum("ButtonDirection", "TButtonDirection", {"bdLeft", "bdRight"}, &T::ButtonDirection, &T::SetButtonDirection)
        .Default(int(bdRight))
        .Enum("BackGroundSymbol", "TBackGroundSymbol",
              {"bsArrowLeft", "bsArrowRight", "bsArrowUp", "bsArrowDown", "bsPlay", "bsPause", "bsStop",
               "bsFastForward", "bsForward", "bsBackward", "bsFastBackward", "bsSpeaker", "bsNoSpeaker", "bsNone",
               "bsRecord", "bsCustom"},
              &T::BackGroundSymbol, &T::SetBackGroundSymbol)
        .Default(int(VodGlassButton::bsNone))
        .Color("BackGroundSymbolColor", &T::BackGroundSymbolColor, &T::SetBackGroundSymbolColor).Default(0xFFFFFF)
        .Object("Picture", "TGDIPPicture", [](const T* button) { return button->Picture(); },
                [](T* button, TGDIPPicture* value) { button->SetPicture(value); })
        .Object("PictureDown", "TGDIPPicture", [](const T* button) { return button->PictureDown(); },
                [](T* button, TGDIPPicture* value) { button->SetPictureDown(value); })
        .Object("PictureDisabled", "TGDIPPicture", [](const T* button) { return button->PictureDisabled(); },
                [](T* button, TGDIPPicture* value) { button->SetPictureDisabled(value); })
        .Enum("Layout", "TButtonLayout",
              {"blGlyphLeft", "blGlyphTop", "blGlyphRight", "blGlyphBottom", "blGlyphLeftAdjusted",
               "blGlyphRightAdjusted", "blGlyphTopAdjusted", "blGlyphBottomAdjusted"},
              &T::Layout, &T::SetLayout)
        .Default(int(blGlyphLeft))
        .Enum("AntiAlias", "TAntiAlias", {"aaNone", "aaClearType", "aaAntiAlias"}, &T::AntiAlias, &T::SetAntiAlias)
        .Default(int(aaClearType))
        .Property("ShowCaption", &T::ShowCaption, &T::SetShowCaption).Default(true)
        .Property("ShowFocusRect", &T::ShowFocusRect, &T::SetShowFocusRect).Default(false)
        .Enum("Style", "TVodToolButtonStyle", {"tasButton", "tasCheck"}, &T::Style, &T::SetStyle)
        .Default(int(tasButton))
        .Property("Down", &T::Down, &T::SetDown).Default(false)
        .Property("GroupIndex", &T::GroupIndex, &T::SetGroupIndex).Default(0)
        .Property("AllowAllUp", &T::AllowAllUp, &T::SetAllowAllUp).Default(false)
        .Property("ForceTransparent", &T::ForceTransparent, &T::SetForceTransparent).Default(false)
        .Object("OfficeHint", "TVodHintInfo", [](const T* button) { return button->OfficeHint(); },
                [](T* button, TVodHintInfo* value) { button->SetOfficeHint(value); })
        .Property("Version", &T::Version, &T::SetVersion);
#ifdef WL_GLASS_BUTTON_KEY_TIPS
    // Compiled only when the glow button's header is available, since the placement type and the
    // key-tip window come from there. The default, shpTop, is the second name in the list and
    // matches the field initialiser.
    registration.Property("ShortCutHint", &T::ShortCutHint, &T::SetShortCutHint)
        .Enum("ShortCutHintPos", "TShortCutHintPos",
              {"shpLeft", "shpTop", "shpRight", "shpBottom", "shpCenter", "shpAuto", "shpTopLeft", "shpTopRight",
               "shpAboveTop", "shpAboveTopLeft", "shpAboveTopRight", "shpBottomLeft", "shpBottomRight",
               "shpBelowBottom", "shpBelowBottomLeft", "shpBelowBottomRight", "shpBelowBottomCenter"},
              &T::ShortCutHintPos, &T::SetShortCutHintPos)
        .Default(int(shpTop));
#endif
    // These properties belong to the control base and are published here for this class. Caption,
    // ShowHint and TabOrder are given no default. The event members are declared in base classes,
    // so their member pointers are cast to pointers into T, the class being registered.
    registration
        .Object("Font", "TFont", [](const T* button) { return button->Font(); },
                [](T* button, TFont* value) { button->SetFont(value); })
        .Property("Caption", &T::Caption, &T::SetCaption)
        .Property("Enabled", &T::Enabled, &T::SetEnabled).Default(true)
        .Property("ParentFont", &T::ParentFont, &T::SetParentFont).Default(true)
        .Property("ParentShowHint", &T::ParentShowHint, &T::SetParentShowHint).Default(true)
        .Property("ShowHint", &T::ShowHint, &T::SetShowHint)
        .Property("TabOrder", &T::TabOrder, &T::SetTabOrder)
        .Property("TabStop", &T::TabStop, &T::SetTabStop).Default(true)
        .Property("Visible", &T::Visible, &T::SetVisible).Default(true)
        .Event("OnClick", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&TControl::OnClick))
        .Event("OnCustomBackgroundSymbol", "TCustomBackgroundSymbolEvent",
               static_cast<TCustomBackgroundSymbolEvent T::*>(&TVodCustomGlassButton::OnCustomBackgroundSymbol));
    // The remaining mouse and keyboard events are requested by name from the shared helper.
    // OnClick is absent from the list because the chain above has already published it.
    RegisterControlEvents(registration, {"OnDblClick", "OnKeyDown", "OnKeyPress", "OnKeyUp", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnMouseEnter", "OnMouseLeave"});
}
