// The toolbar items' published properties in the property registry.
#include "ui/toolbar/VodToolBarButtons.h"

#include "platform/core/Properties.h"
#include "platform/gui/ControlsRegistration.h"
#include "platform/gui/ActnList.h"
#include "ui/base/VodHintInfo.h"
#include "ui/controls/VodMenus.h"

namespace {

// Describes the toolbar item classes to the property registry: the names, types, accessors and
// defaults of their published properties, plus their events. RegisterVodToolBarButtonClasses
// drives it and takes parent classes before the classes derived from them. The two concrete button
// classes pass through one shared template, after which the plain button adds its own entries; the
// separator is described apart. Enum names are listed by position and enum defaults are given as
// the enumerator's integer, so both have to keep step with the enum declarations.
const QStringList DockAlignNames {"daLeft", "daTop", "daRight", "daBottom"};

// What the published button and the menu button share.
template <class T> void RegisterCommonButtonProperties(TClassRegistration<T>& r)
{
    // T is the concrete button class, so every accessor named here must be reachable in both
    // classes that use the template. A property that just one of them has belongs in
    // RegisterVodToolBarButtonClasses. A Default has to agree with the value a fresh button starts
    // with: a value equal to it may be left out when stored, and then comes back as whatever the
    // constructor set.
    r.Object("Action", "TBasicAction", &T::Action, &T::SetAction)
        .Object(
            "Appearance", "VodToolBar.TButtonAppearance", [](const T* b) { return b->Appearance(); },
            [](T* b, VodToolBar::TButtonAppearance* v) { b->SetAppearance(v); })
        .Property("CanRotate", &T::CanRotate, &T::SetCanRotate)
        .Default(true)
        .Enum("GlyphPosition", "TGlyphPosition", {"gpLeft", "gpTop", "gpRight", "gpBottom"}, &T::GlyphPosition,
            &T::SetGlyphPosition)
        .Default(int(VodToolBar::gpLeft))
        .Property("DropDownButton", &T::DropDownButton, &T::SetDropDownButton)
        .Default(false)
        .Object("DropDownMenu", "TVodPopupMenu", &T::DropDownMenu, &T::SetDropDownMenu)
        .Property("DropDownSplit", &T::DropDownSplit, &T::SetDropDownSplit)
        .Default(true)
        .Property("Caption", &T::Caption, &T::SetCaption)
        .Property("Enabled", &T::Enabled, &T::SetEnabled)
        .Default(true)
        .Object(
            "Font", "TFont", [](const T* b) { return b->Font(); }, [](T* b, TFont* v) { b->SetFont(v); })
        .Object(
            "Glyph", "TBitmap", [](const T* b) { return b->Glyph(); }, [](T* b, TBitmap* v) { b->SetGlyph(v); })
        .Object(
            "GlyphHot", "TBitmap", [](const T* b) { return b->GlyphHot(); },
            [](T* b, TBitmap* v) { b->SetGlyphHot(v); })
        .Object(
            "GlyphDown", "TBitmap", [](const T* b) { return b->GlyphDown(); },
            [](T* b, TBitmap* v) { b->SetGlyphDown(v); })
        .Object(
            "GlyphDisabled", "TBitmap", [](const T* b) { return b->GlyphDisabled(); },
            [](T* b, TBitmap* v) { b->SetGlyphDisabled(v); })
        .Object(
            "GlyphChecked", "TBitmap", [](const T* b) { return b->GlyphChecked(); },
            [](T* b, TBitmap* v) { b->SetGlyphChecked(v); })
        .Property("ImageIndex", &T::ImageIndex, &T::SetImageIndex)
        .Default(-1)
        .Object(
            "Picture", "TPicture", [](const T* b) { return b->Picture(); }, [](T* b, TPicture* v) { b->SetPicture(v); })
        .Property("ParentStyler", &T::ParentStyler, &T::SetParentStyler)
        .Default(true)
        // Always stored.
        .Enum("Position", "TDockAlign", DockAlignNames, &T::Position, &T::SetPosition)
        .Property("Shaded", &T::Shaded, &T::SetShaded)
        .Default(true)
        .Property("ShowCaption", &T::ShowCaption, &T::SetShowCaption)
        .Default(false)
        .Property("ShowHint", &T::ShowHint, &T::SetShowHint)
        .Object(
            "OfficeHint", "TVodHintInfo", [](const T* b) { return b->OfficeHint(); },
            [](T* b, TVodHintInfo* v) { b->SetOfficeHint(v); })
        .Property("Version", &T::Version, &T::SetVersion)
        .Property("Visible", &T::Visible, &T::SetVisible)
        .Default(true);
    RegisterControlEvents(r, {"OnClick", "OnMouseEnter", "OnMouseLeave"});
    // OnDropDown is named through the base class, so its plain address is not a pointer to member
    // of T. The cast converts it to one, matching the registration of T that receives it.
    r.Event("OnDropDown", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&TVodCustomToolBarButton::OnDropDown));
}

// The draw offsets live in a TPersistent rather than a control, hence Persistent() where the other
// classes call Component(). TVodToolBarButton publishes an object of this class as DrawPosition,
// so it is described ahead of the button.
void RegisterDrawPosition()
{
    using D = TVodToolBarButtonDrawPosition;
    RegisterClass<D, TPersistent>()
        .Persistent()
        .Property("Enabled", &D::Enabled, &D::SetEnabled)
        .Default(false)
        .Property("TextX", &D::TextX, &D::SetTextX)
        .Default(0)
        .Property("TextY", &D::TextY, &D::SetTextY)
        .Default(0)
        .Property("ImageX", &D::ImageX, &D::SetImageX)
        .Default(0)
        .Property("ImageY", &D::ImageY, &D::SetImageY)
        .Default(0)
        .Event("OnChange", "TNotifyEvent", &D::OnChange);
}

} // namespace

void RegisterVodToolBarButtonClasses()
{
    RegisterDrawPosition();
    // Both custom bases are registered without properties, which leaves each derived class to
    // choose what it publishes.
    RegisterClass<TVodCustomToolBarControl, TGraphicControl>().Component();
    RegisterClass<TVodCustomToolBarButton, TVodCustomToolBarControl>().Component();

    using B = TVodToolBarButton;
    // Held in a named variable because the template takes the registration by non-const reference,
    // which cannot bind to a temporary. The same object then collects the button's own properties
    // and events.
    auto button = RegisterClass<B, TVodCustomToolBarButton>();
    button.Component();
    RegisterCommonButtonProperties(button);
    // Grouping, check state, rotation direction and the other entries here are published for this
    // class alone.
    button.Property("AllowAllUp", &B::AllowAllUp, &B::SetAllowAllUp)
        .Default(false)
        .Property("AutoSize", &B::AutoSize, &B::SetAutoSize)
        .Default(true)
        .Property("GroupIndex", &B::GroupIndex, &B::SetGroupIndex)
        .Default(0)
        .Property("Down", &B::Down, &B::SetDown)
        .Default(false)
        .Object(
            "DrawPosition", "VodToolBar.TVodToolBarButtonDrawPosition", [](const B* b) { return b->DrawPosition(); },
            [](B* b, TVodToolBarButtonDrawPosition* v) { b->SetDrawPosition(v); })
        .Object(
            "PictureDisabled", "TPicture", [](const B* b) { return b->PictureDisabled(); },
            [](B* b, TPicture* v) { b->SetPictureDisabled(v); })
        .Property("ParentFont", &B::ParentFont, &B::SetParentFont)
        .Default(true)
        .Property("ParentShowHint", &B::ParentShowHint, &B::SetParentShowHint)
        .Default(true)
        .Object(
            "PopupMenu", "TPopupMenu", [](const B* b) { return b->PopupMenu(); },
            [](B* b, TComponent* v) { b->SetPopupMenu(v); })
        .Enum("RotateDirection", "TRotateDirection", {"rdNormal", "rdReverse"}, &B::RotateDirection,
            &B::SetRotateDirection)
        .Default(int(rdNormal))
        .Enum("Style", "TVodToolButtonStyle", {"tasButton", "tasCheck"}, &B::Style, &B::SetStyle)
        .Default(int(tasButton))
        .Property("Transparent", &B::Transparent, &B::SetTransparent)
        .Default(true);
    // These join the OnClick, OnMouseEnter, OnMouseLeave and OnDropDown from the template, so this
    // button has eight events and the menu button four.
    RegisterControlEvents(button, {"OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp"});

    using M = TVodToolBarMenuButton;
    // The parent is the custom button, not TVodToolBarButton, so the menu button gets nothing from
    // the block above.
    auto menuButton = RegisterClass<M, TVodCustomToolBarButton>();
    menuButton.Component();
    RegisterCommonButtonProperties(menuButton);

    using S = TVodToolBarSeparator;
    // A separator descends from the control base, not the button base, so even Visible has to be
    // registered again here.
    RegisterClass<S, TVodCustomToolBarControl>()
        .Component()
        .Enum("SeparatorStyle", "TVodSeparatorStyle", {"ssOffice2003", "ssBlank"}, &S::SeparatorStyle,
            &S::SetSeparatorStyle)
        .Default(int(ssOffice2003))
        .Color("LineColor", &S::LineColor, &S::SetLineColor)
        .Default(clBtnShadow)
        .Property("Visible", &S::Visible, &S::SetVisible)
        .Default(true);
}
