// The pager's published properties in the property registry.
#include "ui/ribbon/VodToolBarPager.h"

#include "platform/core/Properties.h"
#include "platform/gui/ControlsRegistration.h"
#include "platform/gui/ImgList.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodHintInfo.h"
#include "ui/ribbon/VodPage.h"
#include "ui/ribbon/VodTabSettings.h"
#include "ui/toolbar/VodToolBarPersistence.h"

// Publishes TVodToolBarPager to the property registry under the names by which its properties and
// events can be looked up. One builder collects everything: first the properties, each with a
// getter and a setter, then the events as plain members, and last two shared helpers that add the
// common control events and the drag properties. The function keeps no state of its own, so the
// builder's chains are the whole record of what is published. A property added to the pager stays
// out of the registry until it gets an entry here.
void RegisterVodToolBarPagerClasses()
{
    using T = TVodToolBarPager;
    // The builder is held in a variable because several separate statements add to it: the
    // property chain, the event chain and the two helper calls at the end.
    auto r = RegisterClass<T, TCustomControl>();
    r.Component();
    // A Default belongs to the entry right before it, so a new entry must not be put between a
    // property and its Default. Enum defaults are passed as the enumerator's integer value, as
    // with int(aaClearType) and int(tsCustom). Some entries state no default, among them ShowHint,
    // Version and the two page margins. Where a lambda stands in place of a member pointer, it
    // just forwards to the accessor of the same name and fixes the exact pointer type that goes in
    // and out; PopupMenu, for one, is read as TPopupMenu but set through a TComponent pointer.
    r.Object("ActivePage", "TVodPage", &T::ActivePage, &T::SetActivePage)
        .Enum("AntiAlias", "TAntiAlias", {"aaNone", "aaClearType", "aaAntiAlias"}, &T::AntiAlias, &T::SetAntiAlias)
        .Default(int(aaClearType))
        .Property("AutoMDIButtons", &T::AutoMDIButtons, &T::SetAutoMDIButtons)
        .Default(false)
        .Property("CanMove", &T::CanMove, &T::SetCanMove)
        .Default(true)
        .Object(
            "Caption", "TVodPageCaption", [](const T* t) { return t->Caption(); },
            [](T* t, TVodPageCaption* v) { t->SetCaption(v); })
        .Set("CaptionButtons", "TCaptionButtons", {"cbClose", "cbMinimize", "cbMaximize"}, &T::CaptionButtons,
            &T::SetCaptionButtons)
        .Object("Images", "TCustomImageList", &T::Images, &T::SetImages)
        .Object("DisabledImages", "TCustomImageList", &T::DisabledImages, &T::SetDisabledImages)
        .Property("HidePagesOnDblClick", &T::HidePagesOnDblClick, &T::SetHidePagesOnDblClick)
        .Default(true)
        .Property("EnableWheel", &T::EnableWheel, &T::SetEnableWheel)
        .Default(true)
        .Object(
            "TabGroups", "TTabGroups", [](const T* t) { return t->TabGroups(); },
            [](T* t, TTabGroups* v) { t->SetTabGroups(v); })
        .Object(
            "TabSettings", "TATBTabSettings", [](const T* t) { return t->TabSettings(); },
            [](T* t, TATBTabSettings* v) { t->SetTabSettings(v); })
        .Object(
            "Persistence", "TPersistence", [](const T* t) { return t->Persistence(); },
            [](T* t, TPersistence* v) { t->SetPersistence(v); })
        .Object(
            "PopupMenu", "TPopupMenu", [](const T* t) { return t->PopupMenu(); },
            [](T* t, TComponent* v) { t->SetPopupMenu(v); })
        .Object(
            "ToolBarStyler", "TCustomVodToolBarStyler", [](const T* t) { return t->ToolBarStyler(); },
            [](T* t, TCustomVodToolBarStyler* v) { t->SetToolBarStyler(v); })
        .Property("ShowDisabledControlsHint", &T::ShowDisabledControlsHint, &T::SetShowDisabledControlsHint)
        .Default(false)
        .Property("ShowHelpButton", &T::ShowHelpButton, &T::SetShowHelpButton)
        .Default(true)
        .Property("ShowExpandCollapsButton", &T::ShowExpandCollapsButton, &T::SetShowExpandCollapsButton)
        .Default(false)
        .Property("ShowNonSelectedTabs", &T::ShowNonSelectedTabs, &T::SetShowNonSelectedTabs)
        .Default(false)
        .Property("ShowTabHint", &T::ShowTabHint, &T::SetShowTabHint)
        .Default(false)
        .Property("ParentShowHint", &T::ParentShowHint, &T::SetParentShowHint)
        .Default(true)
        .Property("ShowHint", &T::ShowHint, &T::SetShowHint)
        .Object(
            "Hints", "TPagerHints", [](const T* t) { return t->Hints(); },
            [](T* t, TPagerHints* v) { t->SetHints(v); })
        .Object(
            "OfficeHint", "TVodHintInfo", [](const T* t) { return t->OfficeHint(); },
            [](T* t, TVodHintInfo* v) { t->SetOfficeHint(v); })
        .Property("Version", &T::Version, &T::SetVersion)
        .Property("PageLeftMargin", &T::PageLeftMargin, &T::SetPageLeftMargin)
        .Property("PageRightMargin", &T::PageRightMargin, &T::SetPageRightMargin)
        .Object(
            "HelpButtonPicture", "TGDIPPicture", [](const T* t) { return t->HelpButtonPicture(); },
            [](T* t, TGDIPPicture* v) { t->SetHelpButtonPicture(v); })
        .Object(
            "OptionPicture", "TGDIPPicture", [](const T* t) { return t->OptionPicture(); },
            [](T* t, TGDIPPicture* v) { t->SetOptionPicture(v); })
        .Object(
            "OptionDisabledPicture", "TGDIPPicture", [](const T* t) { return t->OptionDisabledPicture(); },
            [](T* t, TGDIPPicture* v) { t->SetOptionDisabledPicture(v); })
        .Object(
            "BrandingPicture", "TGDIPPicture", [](const T* t) { return t->BrandingPicture(); },
            [](T* t, TGDIPPicture* v) { t->SetBrandingPicture(v); })
        .Property("Visible", &T::Visible, &T::SetVisible)
        .Default(true)
        .Property("TabOrder", &T::TabOrder, &T::SetTabOrder)
        .Default(-1)
        .Property("TabStop", &T::TabStop, &T::SetTabStop)
        .Default(true)
        .Property("Win7ScenicRibbon", &T::Win7ScenicRibbon, &T::SetWin7ScenicRibbon)
        .Default(false)
        .Enum("UIStyle", "TVodStyle", VodStyleNames(), &T::UIStyle, &T::SetUIStyle)
        .Default(int(tsCustom));
    // Events are given as the address of the handler member, with no setter, so assigning one runs
    // no code of the pager. The type name beside each tells which handler signature fits:
    // OnTabClick and OnTabDblClick share TTabClickEvent, while OnFloatingRibbonHide has its own
    // type because its handler can refuse the hide.
    r.Event("OnChange", "TNotifyEvent", &T::OnChange)
        .Event("OnChanging", "TTabChangingEvent", &T::OnChanging)
        .Event("OnTabChanged", "TNotifyEvent", &T::OnTabChanged)
        .Event("OnTabClick", "TTabClickEvent", &T::OnTabClick)
        .Event("OnTabDblClick", "TTabClickEvent", &T::OnTabDblClick)
        .Event("OnTabGroupClick", "TTabGroupClickEvent", &T::OnTabGroupClick)
        .Event("OnCloseButtonClick", "TNotifyEvent", &T::OnCloseButtonClick)
        .Event("OnMinButtonClick", "TNotifyEvent", &T::OnMinButtonClick)
        .Event("OnMaxButtonClick", "TNotifyEvent", &T::OnMaxButtonClick)
        .Event("OnHelpClick", "TNotifyEvent", &T::OnHelpClick)
        .Event("OnExpand", "TNotifyEvent", &T::OnExpand)
        .Event("OnCollaps", "TNotifyEvent", &T::OnCollaps)
        .Event("OnFloatingRibbonHide", "TRibbonHideEvent", &T::OnFloatingRibbonHide)
        .Event("OnHintHelpF1", "THintHelpEvent", &T::OnHintHelpF1);
    // These events are passed by name alone, without a member of the pager, so a misspelt name
    // would not be caught by the compiler. OnClick is not in the list.
    RegisterControlEvents(r, {"OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnMouseEnter", "OnMouseLeave", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp"});
    // The helper gets the same builder, so what it adds lands on this class beside the entries
    // above.
    RegisterDragProperties(r);
}
