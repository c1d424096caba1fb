// The toolbar's published properties in the property registry.
#include "ui/toolbar/VodToolBarControl.h"

#include "platform/core/Properties.h"
#include "platform/gui/ControlsRegistration.h"
#include "platform/gui/ImgList.h"
#include "platform/gui/Menus.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodHintInfo.h"

// Describes the toolbar classes to the property registry, so that their properties and events can
// be reached by name. The custom base class comes first with UIStyle alone, then TVodToolBar is
// registered as its descendant with the rest. Each entry ties a name to a getter and setter or to
// an event member, and a Default call records the value that counts as default. These defaults are
// only declared here, not assigned to a toolbar, so they have to be kept equal to what the class
// really starts with.
void RegisterVodToolBarControlClasses()
{
    using C = TVodCustomToolBar;
    // UIStyle is registered on the custom class and not repeated for TVodToolBar, whose
    // registration names this class as its parent. Its default is handed over as the integer value
    // of the enumerator, as with the other enumerations here.
    RegisterClass<C, TCustomControl>()
        .Enum("UIStyle", "TVodStyle", VodStyleNames(), &C::UIStyle, &C::SetUIStyle)
        .Default(int(tsCustom));

    using T = TVodToolBar;
    // The second template argument is the parent class. The result is kept in a variable because
    // the properties, the events and RegisterControlEvents all add to the same registration.
    auto r = RegisterClass<T, TVodCustomToolBar>();
    r.Component();
    // The calls form one chain in which Default belongs to the entry just before it. A new
    // property therefore goes in front of a Property or Enum call, never between an entry and its
    // Default. Entries such as Caption, ToolBarIndex and Version declare no default. Value names
    // of enumerations and sets are spelled out as text, so a change to one of those types has to
    // be repeated here. Where an object property uses lambdas, they fix the accessor's signature:
    // the getter takes a const toolbar, the setter a plain pointer to the new object.
    r.Property("AllowFloating", &T::AllowFloating, &T::SetAllowFloating)
        .Default(true)
        .Enum("AntiAlias", "TAntiAlias", {"aaNone", "aaClearType", "aaAntiAlias"}, &T::AntiAlias, &T::SetAntiAlias)
        .Default(int(aaClearType))
        .Property("AutoArrangeButtons", &T::AutoArrangeButtons, &T::SetAutoArrangeButtons)
        .Default(true)
        .Property("AutoDockOnClose", &T::AutoDockOnClose, &T::SetAutoDockOnClose)
        .Default(false)
        .Property("AutoMDIButtons", &T::AutoMDIButtons, &T::SetAutoMDIButtons)
        .Default(false)
        .Property("AutoOptionMenu", &T::AutoOptionMenu, &T::SetAutoOptionMenu)
        .Default(false)
        .Property("AutoPositionControls", &T::AutoPositionControls, &T::SetAutoPositionControls)
        .Default(true)
        .Property("AutoPositionMultiRow", &T::AutoPositionMultiRow, &T::SetAutoPositionMultiRow)
        .Default(false)
        .Property("AutoSize", &T::AutoSize, &T::SetAutoSize)
        .Default(true)
        .Property("Locked", &T::Locked, &T::SetLocked)
        .Default(false)
        .Property("Caption", &T::Caption, &T::SetCaption)
        .Object(
            "CaptionFont", "TFont", [](const T* t) { return t->CaptionFont(); },
            [](T* t, TFont* v) { t->SetCaptionFont(v); })
        .Property("CaptionHeight", &T::CaptionHeight, &T::SetCaptionHeight)
        .Default(16)
        .Enum("CaptionPosition", "TCaptionPosition", {"cpTop", "cpBottom"}, &T::CaptionPosition, &T::SetCaptionPosition)
        .Default(int(cpTop))
        .Enum("CaptionAlignment", "TAlignment", {"taLeftJustify", "taRightJustify", "taCenter"}, &T::CaptionAlignment,
            &T::SetCaptionAlignment)
        .Default(int(taLeftJustify))
        .Property("CompactCaption", &T::CompactCaption, &T::SetCompactCaption)
        .Object(
            "CompactPicture", "TGDIPPicture", [](const T* t) { return t->CompactPicture(); },
            [](T* t, TGDIPPicture* v) { t->SetCompactPicture(v); })
        .Property("CompactImageIndex", &T::CompactImageIndex, &T::SetCompactImageIndex)
        .Default(-1)
        .Property("CompactShortCutHint", &T::CompactShortCutHint, &T::SetCompactShortCutHint)
        .Property("ShowCaption", &T::ShowCaption, &T::SetShowCaption)
        .Default(false)
        .Property("HintOptionButton", &T::HintOptionButton, &T::SetHintOptionButton)
        .Property("HintCloseButton", &T::HintCloseButton, &T::SetHintCloseButton)
        .Property("ShowRightHandle", &T::ShowRightHandle, &T::SetShowRightHandle)
        .Default(true)
        .Property("ShowClose", &T::ShowClose, &T::SetShowClose)
        .Default(true)
        .Property("ShowOptionIndicator", &T::ShowOptionIndicator, &T::SetShowOptionIndicator)
        .Default(true)
        .Set("DockableTo", "TDockableTo", {"daLeft", "daTop", "daRight", "daBottom"}, &T::DockableTo, &T::SetDockableTo)
        .Default(quint64(AllDockAligns))
        .Enum("DockMode", "TDockMode", {"dmAll", "dmAllParentDockPanels", "dmParentDockPanelOnly"}, &T::DockMode,
            &T::SetDockMode)
        .Default(int(dmAll))
        .Property("Enabled", &T::Enabled, &T::SetEnabled)
        .Default(true)
        .Property("FullSize", &T::FullSize, &T::SetFullSize)
        .Default(false)
        .Property("TextAutoOptionMenu", &T::TextAutoOptionMenu, &T::SetTextAutoOptionMenu)
        .Property("TextOptionMenu", &T::TextOptionMenu, &T::SetTextOptionMenu)
        .Property("ParentStyler", &T::ParentStyler, &T::SetParentStyler)
        .Default(true)
        .Object(
            "ToolBarStyler", "TCustomVodToolBarStyler", [](const T* t) { return t->ToolBarStyler(); },
            [](T* t, TCustomVodToolBarStyler* v) { t->SetToolBarStyler(v); })
        .Object("Images", "TCustomImageList", &T::Images, &T::SetImages)
        .Object("DisabledImages", "TCustomImageList", &T::DisabledImages, &T::SetDisabledImages)
        .Object("Menu", "TMainMenu", &T::Menu, &T::SetMenu)
        .Object("OptionMenu", "TPopupMenu", &T::OptionMenu, &T::SetOptionMenu)
        .Object(
            "OptionDisabledPicture", "TGDIPPicture", [](const T* t) { return t->OptionDisabledPicture(); },
            [](T* t, TGDIPPicture* v) { t->SetOptionDisabledPicture(v); })
        .Object(
            "OptionPicture", "TGDIPPicture", [](const T* t) { return t->OptionPicture(); },
            [](T* t, TGDIPPicture* v) { t->SetOptionPicture(v); })
        .Property("ParentOptionPicture", &T::ParentOptionPicture, &T::SetParentOptionPicture)
        .Default(true)
        .Property("ParentShowHint", &T::ParentShowHint, &T::SetParentShowHint)
        .Default(true)
        .Property("ShowHint", &T::ShowHint, &T::SetShowHint)
        .Default(true)
        .Property("ToolBarIndex", &T::ToolBarIndex, &T::SetToolBarIndex)
        .Object(
            "OfficeHint", "TVodHintInfo", [](const T* t) { return t->OfficeHint(); },
            [](T* t, TVodHintInfo* v) { t->SetOfficeHint(v); })
        .Property("Version", &T::Version, &T::SetVersion)
        .Property("Visible", &T::Visible, &T::SetVisible)
        .Default(true);
    // In C++ the expression &T::OnClose has the type of a member of the class that declares
    // OnClose, which may be a base of T. The cast turns it into a member pointer of T itself, so
    // Event is given the same class for each entry. It also means that an event has to be a data
    // member of exactly the stated type: an accessor method or another event type would not
    // compile here.
    r.Event("OnClose", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&T::OnClose))
        .Event("OnCompactShow", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&T::OnCompactShow))
        .Event("OnCompactCloseQuery", "TCloseQueryEvent", static_cast<TCloseQueryEvent T::*>(&T::OnCompactCloseQuery))
        .Event("OnOptionClick", "TOptionEvent", static_cast<TOptionEvent T::*>(&T::OnOptionClick))
        .Event("OnCanFloat", "TCanFloatEvent", static_cast<TCanFloatEvent T::*>(&T::OnCanFloat))
        .Event("OnDocked", "TDockedEvent", static_cast<TDockedEvent T::*>(&T::OnDocked))
        .Event("OnUnDocked", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&T::OnUnDocked));
    // The events common to controls are chosen by name from this list, without member pointers. A
    // name has to be spelled exactly as the event is called, since the compiler can't check the
    // text.
    RegisterControlEvents(r, {"OnClick", "OnDblClick", "OnMouseDown", "OnMouseMove", "OnMouseUp", "OnMouseEnter", "OnMouseLeave", "OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp"});
    // OnResize isn't in the list above and is added by hand. Its member is named through TControl,
    // and the cast carries it over to T.
    r.Event("OnResize", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&TControl::OnResize));
}
