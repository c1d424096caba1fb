// The menu stylers in the property registry.
#include "ui/controls/VodMenusRegistration.h"

#include "platform/core/Properties.h"
#include "platform/gdi/Graphics.h"
#include "ui/controls/VodMenuStylers.h"
#include "ui/controls/VodMenus.h"

#include <functional>
#include <type_traits>

namespace {

// Publishes the appearance parts, the stylers and the two styled menus to the property registry,
// each property with its name, its accessors and, where one is set, its default.
// RegisterVodMenusClasses works from the bottom up: a class registered here that serves as a base
// comes before its descendants, so the gradient bar precedes the parts built on it and the custom
// styler precedes both stylers. What several classes share sits in three templates: the gradient
// triple, a styler's parts and fonts, and the properties of the two menus. The order of the calls
// is the published order, so moving a call moves the property.
const QStringList DirectionNames{"gdVertical", "gdHorizontal"};
// Enum names are passed as a plain list while defaults are passed as the enumerator's integer
// value, so a name's position has to equal that value. The name of a new enumerator goes in at the
// matching place in its list.
const QStringList GradientTypeNames{"gtLeft", "gtRight", "gtBoth"};

// Publishes the three gradient properties on the descendant T and not on TGradientBar, because the
// defaults differ from class to class: TIconBar starts with gdHorizontal, TSelectedItem with
// gdVertical. The accessors are looked up through T, so inherited ones serve as well.
template <class T>
void RegisterGradient(TClassRegistration<T>& r, TColor color, TColor colorTo, TGradientDirection direction)
{
    // Each Default belongs to the property added just before it in the chain. A property inserted
    // between the two would take over its neighbour's default.
    r.Color("Color", &T::Color, &T::SetColor).Default(quint32(color))
        .Color("ColorTo", &T::ColorTo, &T::SetColorTo).Default(quint32(colorTo))
        .Enum("GradientDirection", "TGradientDirection", DirectionNames, &T::GradientDirection,
              &T::SetGradientDirection)
        .Default(int(direction));
}

// The parts and fonts every styler publishes, in their published order.
template <class T>
void RegisterStylerParts(TClassRegistration<T>& r)
{
    // Both stylers call this, so T must offer every accessor named here. Background and
    // ButtonAppearance are left to the callers because the two stylers publish ButtonAppearance at
    // different places: one after these parts, the other before them.
    r.Object("IconBar", "TIconBar", &T::IconBar, &T::SetIconBar)
        .Object("SelectedItem", "TSelectedItem", &T::SelectedItem, &T::SetSelectedItem)
        .Object("RootItem", "TRootItem", &T::RootItem, &T::SetRootItem)
        .Object("Glyphs", "TMenuGlyphs", &T::Glyphs, &T::SetGlyphs)
        .Object("SideBar", "TSideBar", &T::SideBar, &T::SetSideBar)
        .Object("Separator", "TSeparator", &T::Separator, &T::SetSeparator)
        .Object("Font", "TFont", &T::Font, &T::SetFont)
        .Object("NotesFont", "TFont", &T::NotesFont, &T::SetNotesFont)
        .Property("UseSystemFont", &T::UseSystemFont, &T::SetUseSystemFont).Default(true)
        .Color("MenuBorderColor", &T::MenuBorderColor, &T::SetMenuBorderColor).Default(0x7C7C94);
}

// The properties of the styled popup and main menus, in their published order (the popup's
// HelpContext and TrackButton among them); afterMenuStyler adds the menu's own ones that come
// between MenuStyler and ShowNotes.
template <class T>
void RegisterStyledMenu(TClassRegistration<T>& r,
                        const std::type_identity_t<std::function<void(TClassRegistration<T>&)>>& afterMenuStyler = {})
{
    // Some accessors are wrapped in lambdas and not given as member pointers. Inside a lambda the
    // call is resolved by ordinary lookup on T, so an inherited or overloaded accessor needs no
    // exact member pointer type.
    r.Enum("ActionImages", "TActionImage", {"aiNormal", "aiLarge"}, &T::ActionImages, &T::SetActionImages)
        .Default(int(aiNormal))
        .Enum(
            "AutoHotkeys", "TMenuAutoFlag", {"maAutomatic", "maManual", "maParent"},
            [](const T* menu) { return menu->AutoHotkeys(); },
            [](T* menu, TMenuAutoFlag value) { menu->SetAutoHotkeys(value); })
        .Default(int(maAutomatic))
        .Enum(
            "BiDiMode", "TBiDiMode",
            {"bdLeftToRight", "bdRightToLeft", "bdRightToLeftNoAlign", "bdRightToLeftReadingOnly"},
            [](const T* menu) { return menu->BiDiMode(); }, [](T* menu, TBiDiMode value) { menu->SetBiDiMode(value); })
        .Default(int(bdLeftToRight))
        .Object("DisabledImages", "TCustomImageList", &T::DisabledImages, &T::SetDisabledImages);
    // The chain is interrupted here so that HelpContext lands between DisabledImages and Images
    // for the popup menu. For the main menu the branch is discarded at compile time and adds
    // nothing.
    if constexpr (std::is_same_v<T, TVodPopupMenu>)
        r.Property(
             "HelpContext", [](const T* menu) { return menu->HelpContext(); },
             [](T* menu, int value) { menu->SetHelpContext(value); })
            .Default(0);
    // Continues the list for both menus. Images and MenuStyler carry no default, as they refer to
    // other objects.
    r.Object(
         "Images", "TCustomImageList", [](const T* menu) { return menu->Images(); },
         [](T* menu, TCustomImageList* value) { menu->SetImages(value); })
        .Property("IntlKeybShortCuts", &T::IntlKeybShortCuts, &T::SetIntlKeybShortCuts)
        .Default(false)
        .Object("MenuStyler", "TCustomVodMenuStyler", &T::MenuStyler, &T::SetMenuStyler);
    // The test is needed because the parameter defaults to an empty std::function, and calling an
    // empty one throws. Its type is wrapped in type_identity so that T is deduced from r alone;
    // otherwise a lambda passed by the caller would not match the template.
    if (afterMenuStyler)
        afterMenuStyler(r);
    r.Property("ShowNotes", &T::ShowNotes, &T::SetShowNotes).Default(true);
    // Another popup-only property, placed between ShowNotes and UIStyle. It follows the callback's
    // properties, so whatever a caller adds there still comes before it.
    if constexpr (std::is_same_v<T, TVodPopupMenu>)
        r.Enum(
             "TrackButton", "TTrackButton", {"tbRightButton", "tbLeftButton"},
             [](const T* menu) { return menu->TrackButton(); },
             [](T* menu, TTrackButton value) { menu->SetTrackButton(value); })
            .Default(int(tbRightButton));
    // The style names come from VodStyleNames() and not from a list written here, so their order
    // is kept in that one place. Version has no default.
    r.Enum("UIStyle", "TVodStyle", VodStyleNames(), &T::UIStyle, &T::SetUIStyle)
        .Default(int(tsCustom))
        .Property("Version", &T::Version, &T::SetVersion);
}

} // namespace

// Each class gets a block of its own, which lets the short names T and r be reused without
// clashing. Blocks that hand r to a template need it as a named variable, since the templates take
// a non-const reference; the others chain directly on RegisterClass.
void RegisterVodMenusClasses()
{
    // Registered without properties: the descendants publish the gradient triple themselves
    // through RegisterGradient, each with its own defaults.
    RegisterClass<TGradientBar, TPersistent>().Persistent();
    {
        using T = TIconBar;
        auto r = RegisterClass<T, TGradientBar>();
        r.Persistent();
        // TIconBar gets Color 0xFFF9F9, ColorTo 0xBBA0A1 and a horizontal direction as defaults.
        RegisterGradient(r, 0xFFF9F9, 0xBBA0A1, gdHorizontal);
        // Painting reads the check group or the radio group behind a mark, depending on the item.
        // Size is the width of the icon column before scaling: 24 becomes 36 at a factor of 1.5.
        // MeasureMenuItem may raise it at run time when the menu's pictures are wider, so the
        // value read later can differ from the one that was set.
        r.Color("CheckColor", &T::CheckColor, &T::SetCheckColor).Default(0x6FC0FF)
            .Color("CheckColorTo", &T::CheckColorTo, &T::SetCheckColorTo).Default(quint32(clNone))
            .Color("CheckBorder", &T::CheckBorder, &T::SetCheckBorder).Default(0x6F4B4B)
            .Enum("CheckGradientDirection", "TGradientDirection", DirectionNames, &T::CheckGradientDirection,
                  &T::SetCheckGradientDirection).Default(int(gdVertical))
            .Color("RadioColor", &T::RadioColor, &T::SetRadioColor).Default(0x6FC0FF)
            .Color("RadioColorTo", &T::RadioColorTo, &T::SetRadioColorTo).Default(quint32(clNone))
            .Color("RadioBorder", &T::RadioBorder, &T::SetRadioBorder).Default(0x6F4B4B)
            .Enum("RadioGradientDirection", "TGradientDirection", DirectionNames, &T::RadioGradientDirection,
                  &T::SetRadioGradientDirection).Default(int(gdVertical))
            .Color("SeparatorColor", &T::SeparatorColor, &T::SetSeparatorColor).Default(quint32(clNone))
            .Property("Size", &T::Size, &T::SetSize).Default(24);
    }
    {
        using T = TSelectedItem;
        auto r = RegisterClass<T, TGradientBar>();
        r.Persistent();
        // ColorTo defaults to clNone here, unlike TIconBar's, which has a second colour from the
        // start.
        RegisterGradient(r, 0xC2EEFF, clNone, gdVertical);
        // The check and radio accessors carry the same names as those of TIconBar. The painting
        // code runs one generic lambda over both classes, so a renamed accessor has to change in
        // both. CheckColor and RadioColor default to 0x3E80FE here against 0x6FC0FF there, which
        // changes the mark's background while the item is selected.
        r.Color("ColorMirror", &T::ColorMirror, &T::SetColorMirror).Default(quint32(clNone))
            .Color("ColorMirrorTo", &T::ColorMirrorTo, &T::SetColorMirrorTo).Default(quint32(clNone))
            .Color("BorderColor", &T::BorderColor, &T::SetBorderColor).Default(0x6F4B4B)
            .Object("Font", "TFont", &T::Font, &T::SetFont)
            .Object("NotesFont", "TFont", &T::NotesFont, &T::SetNotesFont)
            .Property("UseSystemFont", &T::UseSystemFont, &T::SetUseSystemFont).Default(true)
            .Color("CheckColor", &T::CheckColor, &T::SetCheckColor).Default(0x3E80FE)
            .Color("CheckColorTo", &T::CheckColorTo, &T::SetCheckColorTo).Default(quint32(clNone))
            .Color("CheckBorder", &T::CheckBorder, &T::SetCheckBorder).Default(0x6F4B4B)
            .Enum("CheckGradientDirection", "TGradientDirection", DirectionNames, &T::CheckGradientDirection,
                  &T::SetCheckGradientDirection).Default(int(gdVertical))
            .Color("RadioColor", &T::RadioColor, &T::SetRadioColor).Default(0x3E80FE)
            .Color("RadioColorTo", &T::RadioColorTo, &T::SetRadioColorTo).Default(quint32(clNone))
            .Color("RadioBorder", &T::RadioBorder, &T::SetRadioBorder).Default(0x6F4B4B)
            .Enum("RadioGradientDirection", "TGradientDirection", DirectionNames, &T::RadioGradientDirection,
                  &T::SetRadioGradientDirection).Default(int(gdVertical));
    }
    {
        using T = TRootItem;
        auto r = RegisterClass<T, TGradientBar>();
        r.Persistent();
        RegisterGradient(r, 0xE5D7D7, 0xF7F2F2, gdHorizontal);
        // Two parallel groups for a menu bar item. Painting tests the selected state first, so an
        // item that is both selected and hot takes the Selected colours. A text colour of clNone
        // keeps the colour of the font in use.
        r.Object("Font", "TFont", &T::Font, &T::SetFont)
            .Property("UseSystemFont", &T::UseSystemFont, &T::SetUseSystemFont).Default(true)
            .Color("SelectedColor", &T::SelectedColor, &T::SetSelectedColor).Default(0xF2E8E8)
            .Color("SelectedColorTo", &T::SelectedColorTo, &T::SetSelectedColorTo).Default(0xCDB8B9)
            .Color("SelectedColorMirror", &T::SelectedColorMirror, &T::SetSelectedColorMirror).Default(quint32(clNone))
            .Color("SelectedColorMirrorTo", &T::SelectedColorMirrorTo, &T::SetSelectedColorMirrorTo)
            .Default(quint32(clNone))
            .Enum("SelectedGradientDirection", "TGradientDirection", DirectionNames, &T::SelectedGradientDirection,
                  &T::SetSelectedGradientDirection).Default(int(gdVertical))
            .Color("SelectedBorderColor", &T::SelectedBorderColor, &T::SetSelectedBorderColor).Default(0x947C7C)
            .Color("SelectedTextColor", &T::SelectedTextColor, &T::SetSelectedTextColor).Default(quint32(clWindowText))
            .Color("HoverColor", &T::HoverColor, &T::SetHoverColor).Default(0xCFF6FF)
            .Color("HoverColorTo", &T::HoverColorTo, &T::SetHoverColorTo).Default(0x9DD8FF)
            .Color("HoverColorMirror", &T::HoverColorMirror, &T::SetHoverColorMirror).Default(quint32(clNone))
            .Color("HoverColorMirrorTo", &T::HoverColorMirrorTo, &T::SetHoverColorMirrorTo).Default(quint32(clNone))
            .Enum("HoverGradientDirection", "TGradientDirection", DirectionNames, &T::HoverGradientDirection,
                  &T::SetHoverGradientDirection).Default(int(gdVertical))
            .Color("HoverBorderColor", &T::HoverBorderColor, &T::SetHoverBorderColor).Default(0x6F4B4B)
            .Color("HoverTextColor", &T::HoverTextColor, &T::SetHoverTextColor).Default(quint32(clWindowText));
    }
    {
        using T = TBackground;
        auto r = RegisterClass<T, TGradientBar>();
        r.Persistent();
        // TBackground serves three properties: the Background of a styler, and both Background and
        // Image of the side bar. These defaults are registered for the class, so they apply to all
        // three.
        RegisterGradient(r, 0xFFFAFD, clNone, gdVertical);
        // The getter lambda receives a const pointer, and the cast lets it call Image() on the
        // object as non-const. OffsetX and OffsetY place the picture for bpXY. The margins shrink
        // the painted area on both sides: a MarginX of 3 takes 6 pixels off its width.
        r.Object("Image", "TPicture", [](const T* b) { return const_cast<T*>(b)->Image(); },
                 [](T* b, TPicture* value) { b->SetImage(value); })
            .Enum("Position", "TBackgroundPosition",
                  {"bpTopLeft", "bpTopRight", "bpBottomLeft", "bpBottomRight", "bpTopCenter", "bpBottomCenter",
                   "bpTiled", "bpStretched", "bpCenter", "bpXY"},
                  &T::Position, &T::SetPosition)
            .Property("OffsetX", &T::OffsetX, &T::SetOffsetX).Default(0)
            .Property("OffsetY", &T::OffsetY, &T::SetOffsetY).Default(0)
            .Property("MarginX", &T::MarginX, &T::SetMarginX).Default(0)
            .Property("MarginY", &T::MarginY, &T::SetMarginY).Default(0);
    }
    {
        using T = TSeparator;
        auto r = RegisterClass<T, TGradientBar>();
        r.Persistent();
        RegisterGradient(r, 0x8F6D6E, clNone, gdHorizontal);
        // Width is the thickness of the line, whichever way it runs. The measured height of a
        // separator item comes from it: at scale 1 the default gives 1 + 2 = 3 pixels.
        r.Property("Width", &T::Width, &T::SetWidth).Default(1)
            .Property("Margin", &T::Margin, &T::SetMargin).Default(2)
            .Enum("GradientType", "TGradientType", GradientTypeNames, &T::GradientType, &T::SetGradientType)
            .Property("GradientWidth", &T::GradientWidth, &T::SetGradientWidth).Default(0);
    }
    {
        using T = TMenuGlyphs;
        // No defaults, as these are bitmaps. Painting skips a glyph that is null or empty, so an
        // unset one leaves its place blank.
        RegisterClass<T, TPersistent>()
            .Persistent()
            .Object("SubMenu", "TBitmap", &T::SubMenu, &T::SetSubMenu)
            .Object("Check", "TBitmap", &T::Check, &T::SetCheck)
            .Object("Radio", "TBitmap", &T::Radio, &T::SetRadio);
    }
    {
        using T = TBarCaption;
        // Alignment is relative to the reading direction. With the defaults, dDownToUp and
        // taLeftJustify, the caption starts at the bottom of the side bar and runs up. Depth is
        // the distance in pixels by which the shadow is shifted, and a ShadowColor of clNone draws
        // no shadow.
        RegisterClass<T, TPersistent>()
            .Persistent()
            .Property("Caption", [](const T* c) { return c->Caption(); }, [](T* c, QString v) { c->SetCaption(v); })
            .Object("Font", "TFont", &T::Font, &T::SetFont)
            .Enum("Direction", "TDirection", {"dDownToUp", "dUpToDown"}, &T::Direction, &T::SetDirection)
            .Default(int(dDownToUp))
            .Color("ShadowColor", &T::ShadowColor, &T::SetShadowColor).Default(quint32(clNone))
            .Property("Depth", &T::Depth, &T::SetDepth).Default(1)
            .Enum("Alignment", "TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &T::Alignment,
                  &T::SetAlignment)
            .Default(int(taLeftJustify));
    }
    {
        using T = TSideBar;
        // Names TBarCaption as its base, which is why that class is registered just before and why
        // the caption properties are not repeated here. Visible defaults to false, and ShowSideBar
        // answers false until it is set. Size and SplitterWidth together make the reserved width,
        // 24 + 1 = 25 pixels at scale 1.
        RegisterClass<T, TBarCaption>()
            .Persistent()
            .Object("Background", "TBackground", &T::Background, &T::SetBackground)
            .Object("Image", "TBackground", &T::Image, &T::SetImage)
            .Property("SplitterWidth", &T::SplitterWidth, &T::SetSplitterWidth).Default(1)
            .Property("Size", &T::Size, &T::SetSize).Default(24)
            .Property("SplitterMargin", &T::SplitterMargin, &T::SetSplitterMargin).Default(0)
            .Property("SplitterGradientWidth", &T::SplitterGradientWidth, &T::SetSplitterGradientWidth).Default(0)
            .Enum("SplitterGradientType", "TGradientType", GradientTypeNames, &T::SplitterGradientType,
                  &T::SetSplitterGradientType)
            .Default(int(gtBoth))
            .Color("BorderColor", &T::BorderColor, &T::SetBorderColor).Default(0xA19D9D)
            .Color("SplitterColor", &T::SplitterColor, &T::SetSplitterColor).Default(0x808080)
            .Color("SplitterColorTo", &T::SplitterColorTo, &T::SetSplitterColorTo).Default(quint32(clNone))
            .Enum("VisibleIn", "TSideBarVisibleIn", {"viFirstVisible", "viFirstLevel", "viAnyLevel"}, &T::VisibleIn,
                  &T::SetVisibleIn)
            .Default(int(viFirstVisible))
            .Property("Visible", &T::Visible, &T::SetVisible).Default(false);
    }
    {
        using T = TButtonAppearance;
        // The colours follow no alphabetical or logical order, for instance ColorTo before Color.
        // The sequence is the published one, so it should not be tidied up.
        RegisterClass<T, TPersistent>()
            .Persistent()
            .Color("HoverColor", &T::HoverColor, &T::SetHoverColor).Default(0xD2BDB6)
            .Color("ColorTo", &T::ColorTo, &T::SetColorTo).Default(quint32(clNone))
            .Color("Color", &T::Color, &T::SetColor).Default(quint32(clNone))
            .Color("HoverColorTo", &T::HoverColorTo, &T::SetHoverColorTo).Default(quint32(clNone))
            .Color("DownColorTo", &T::DownColorTo, &T::SetDownColorTo).Default(quint32(clNone))
            .Color("DownColor", &T::DownColor, &T::SetDownColor).Default(0xB59285)
            .Color("DownBorderColor", &T::DownBorderColor, &T::SetDownBorderColor).Default(0x6A240A)
            .Color("BorderColor", &T::BorderColor, &T::SetBorderColor).Default(quint32(clNone))
            .Color("HoverBorderColor", &T::HoverBorderColor, &T::SetHoverBorderColor).Default(0x6A240A)
            .Enum("GradientDirection", "TGradientDirection", DirectionNames, &T::GradientDirection,
                  &T::SetGradientDirection)
            .Default(int(gdVertical))
            .Object("CaptionFont", "TFont", &T::CaptionFont, &T::SetCaptionFont)
            .Property("UseSystemFont", &T::UseSystemFont, &T::SetUseSystemFont).Default(true);
    }
    // Registered without properties as the common base of the two stylers. The menus' MenuStyler
    // property names this type, so either styler can be assigned to it.
    RegisterClass<TCustomVodMenuStyler, TComponent>().Component();
    {
        using T = TVodMenuStyler;
        auto r = RegisterClass<T, TCustomVodMenuStyler>();
        r.Component()
            .Enum("AntiAlias", "TAntiAlias", {"aaNone", "aaClearType", "aaAntiAlias"}, &T::AntiAlias,
                  &T::SetAntiAlias)
            .Object("Background", "TBackground", &T::Background, &T::SetBackground);
        // Placed between Background and ButtonAppearance, which gives this styler its published
        // order.
        RegisterStylerParts(r);
        r.Object("ButtonAppearance", "TButtonAppearance", &T::ButtonAppearance, &T::SetButtonAppearance);
    }
    {
        using T = TVodPopupMenu;
        auto r = RegisterClass<T, TComponent>();
        // Alignment comes before the shared menu properties. The qualified call asks for
        // TPopupMenu's getter by name, whatever T itself declares under that name.
        r.Component()
            .Enum("Alignment", "TPopupAlignment", {"paLeft", "paRight", "paCenter"},
                  [](const T* menu) { return menu->TPopupMenu::Alignment(); },
                  [](T* menu, TPopupAlignment value) { menu->SetAlignment(value); });
        RegisterStyledMenu(r);
        // The address of an inherited member has a pointer type of the base class. The cast turns
        // OnPopup into a member pointer of T, the form in which OnClose is passed.
        r.Event("OnClose", "TNotifyEvent", &T::OnClose)
            .Event("OnPopup", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&TPopupMenu::OnPopup));
    }
    {
        using T = TVodMainMenu;
        auto r = RegisterClass<T, TComponent>();
        r.Component();
        // OwnerDraw is added through the callback because it belongs in the middle of the shared
        // list, after MenuStyler and before ShowNotes.
        RegisterStyledMenu(r, [](TClassRegistration<T>& main) {
            main.Property("OwnerDraw", &T::OwnerDraw, &T::SetOwnerDraw).Default(true);
        });
    }
    {
        using T = TVodMenuOfficeStyler;
        auto r = RegisterClass<T, TCustomVodMenuStyler>();
        // The style names are not grouped by family: osCustom stands at index 6, between two
        // Office 2007 styles. Their positions have to follow the enumerators, so sorting them
        // would change what a stored number means. SetFirst applies to Style, the property just
        // before it, and has to stay directly behind it.
        r.Component()
            .Enum("AntiAlias", "TAntiAlias", {"aaNone", "aaClearType", "aaAntiAlias"}, &T::AntiAlias,
                  &T::SetAntiAlias)
            .Property("AutoThemeAdapt", &T::AutoThemeAdapt, &T::SetAutoThemeAdapt)
            .Enum("Style", "TOfficeStyle",
                  {"osOffice2003Blue", "osOffice2003Silver", "osOffice2003Olive", "osOfficeXP", "osOffice2007Luna",
                   "osOffice2007Obsidian", "osCustom", "osOffice2007Silver", "osVista", "osWhidbey", "osWindows7",
                   "osTerminal", "osOffice2010Blue", "osOffice2010Silver", "osOffice2010Black", "osWindows8",
                   "osOffice2013White", "osOffice2013LightGray", "osOffice2013Gray", "osWindows10",
                   "osOffice2016White", "osOffice2016Gray", "osOffice2016Black", "osOffice2019White",
                   "osOffice2019Gray", "osOffice2019Black"},
                  &T::Style, &T::SetStyle)
            .SetFirst()
            .Object("Background", "TBackground", &T::Background, &T::SetBackground)
            .Object("ButtonAppearance", "TButtonAppearance", &T::ButtonAppearance, &T::SetButtonAppearance);
        // Comes last here, after ButtonAppearance, whereas TVodMenuStyler publishes
        // ButtonAppearance after these parts.
        RegisterStylerParts(r);
    }
}
