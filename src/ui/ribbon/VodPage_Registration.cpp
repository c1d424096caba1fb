// The page's and the caption settings' published properties in the property registry.
// PageIndex is not stored: the pager's page order is.
#include "ui/ribbon/VodPage.h"

#include "platform/core/Properties.h"
#include "platform/gui/ControlsRegistration.h"
#include "ui/base/VodHintInfo.h"

// Registers the properties of the page and of the caption settings under the names by which the
// property registry knows them, tying each name to its getter and setter.
void RegisterVodPageClasses()
{
    using C = TVodPageCaption;
    // A Default belongs to the property named just before it, so a new property goes after such a
    // pair and not between its two parts.
    RegisterClass<C, TPersistent>()
        .Persistent()
        .Property("Caption", &C::Caption, &C::SetCaption)
        .Property("Visible", &C::Visible, &C::SetVisible)
        .Default(true)
        .Property("Height", &C::Height, &C::SetHeight)
        .Default(26)
        .Property("Indent", &C::Indent, &C::SetIndent)
        .Default(100)
        .Property("MinWidth", &C::MinWidth, &C::SetMinWidth)
        .Default(100);

    using P = TVodPage;
    // The registration is kept in a variable because the shared drag properties are added by a
    // helper before the page's own.
    auto page = RegisterClass<P, TCustomControl>();
    RegisterDragProperties(page);
    // The default of ShortCutHintPos is passed as a number, so the names listed for it have to
    // stay in the order of the enum.
    page.Component()
        .Property("AutoPosition", &P::AutoPosition, &P::SetAutoPosition)
        .Default(true)
        .Property("Caption", &TControl::Caption, &TControl::SetCaption)
        .Property("ImageIndex", &P::ImageIndex, &P::SetImageIndex)
        .Default(-1)
        .Property("TabHint", &P::TabHint, &P::SetTabHint)
        .Property("TabVisible", &P::TabVisible, &P::SetTabVisible)
        .Default(true)
        .Property("TabEnabled", &P::TabEnabled, &P::SetTabEnabled)
        .Default(true)
        .Object(
            "OfficeHint", "TVodHintInfo", [](const P* p) { return p->OfficeHint(); },
            [](P* p, TVodHintInfo* v) { p->SetOfficeHint(v); })
        .Property("ShortCutHint", &P::ShortCutHint, &P::SetShortCutHint)
        .Enum("ShortCutHintPos", "TShortCutHintPos",
            {"shpLeft", "shpTop", "shpRight", "shpBottom", "shpCenter", "shpAuto", "shpTopLeft", "shpTopRight",
                "shpAboveTop", "shpAboveTopLeft", "shpAboveTopRight", "shpBottomLeft", "shpBottomRight",
                "shpBelowBottom", "shpBelowBottomLeft", "shpBelowBottomRight", "shpBelowBottomCenter"},
            &P::ShortCutHintPos, &P::SetShortCutHintPos)
        .Default(int(shpBottom));
}
