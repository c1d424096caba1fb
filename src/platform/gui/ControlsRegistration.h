#pragma once
// The published properties the control classes share, for the registration code of the
// controls here and of the styled control libraries. UI thread, at start-up.
#include "platform/core/Properties.h"
#include "platform/gui/Controls.h"

#include <QtGlobal>

#include <initializer_list>
#include <string_view>
#include <type_traits>

// DragMode and the four drag events.
template <class T> void RegisterDragProperties(TClassRegistration<T>& registration)
{
    registration.Enum("DragMode", "TDragMode", {"dmManual", "dmAutomatic"}, &T::DragMode, &T::SetDragMode)
        .Default(int(dmManual))
        .Event("OnDragDrop", "TDragDropEvent", static_cast<TDragDropEvent T::*>(&TControl::OnDragDrop))
        .Event("OnDragOver", "TDragOverEvent", static_cast<TDragOverEvent T::*>(&TControl::OnDragOver))
        .Event("OnEndDrag", "TEndDragEvent", static_cast<TEndDragEvent T::*>(&TControl::OnEndDrag))
        .Event("OnStartDrag", "TStartDragEvent", static_cast<TStartDragEvent T::*>(&TControl::OnStartDrag));
}

// The windowed controls' share of RegisterControlEvents: false for a name it does not know
// or a class that is not windowed.
template <class T> bool RegisterWinControlEvent(TClassRegistration<T>& registration, std::string_view name)
{
    if constexpr (std::is_base_of_v<TWinControl, T>) {
        if (name == "OnEnter")
            registration.Event("OnEnter", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&TWinControl::OnEnter));
        else if (name == "OnExit")
            registration.Event("OnExit", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&TWinControl::OnExit));
        else if (name == "OnKeyDown")
            registration.Event("OnKeyDown", "TKeyEvent", static_cast<TKeyEvent T::*>(&TWinControl::OnKeyDown));
        else if (name == "OnKeyPress")
            registration.Event(
                "OnKeyPress", "TKeyPressEvent", static_cast<TKeyPressEvent T::*>(&TWinControl::OnKeyPress));
        else if (name == "OnKeyUp")
            registration.Event("OnKeyUp", "TKeyEvent", static_cast<TKeyEvent T::*>(&TWinControl::OnKeyUp));
        else
            return false;
        return true;
    } else {
        (void)registration;
        (void)name;
        return false;
    }
}

// Publishes the named events the controls inherit, in the order given (the order they are
// written in): OnClick, OnDblClick, OnMouseDown, OnMouseUp, OnMouseMove, OnMouseEnter,
// OnMouseLeave and, for windowed controls, OnEnter, OnExit, OnKeyDown, OnKeyPress, OnKeyUp.
// Any other name is a fault of the registration code and stops the program.
template <class T>
void RegisterControlEvents(TClassRegistration<T>& registration, std::initializer_list<std::string_view> names)
{
    for (std::string_view name : names) {
        if (name == "OnClick")
            registration.Event("OnClick", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&TControl::OnClick));
        else if (name == "OnDblClick")
            registration.Event("OnDblClick", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&TControl::OnDblClick));
        else if (name == "OnMouseDown")
            registration.Event("OnMouseDown", "TMouseEvent", static_cast<TMouseEvent T::*>(&TControl::OnMouseDown));
        else if (name == "OnMouseUp")
            registration.Event("OnMouseUp", "TMouseEvent", static_cast<TMouseEvent T::*>(&TControl::OnMouseUp));
        else if (name == "OnMouseMove")
            registration.Event(
                "OnMouseMove", "TMouseMoveEvent", static_cast<TMouseMoveEvent T::*>(&TControl::OnMouseMove));
        else if (name == "OnMouseEnter")
            registration.Event("OnMouseEnter", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&TControl::OnMouseEnter));
        else if (name == "OnMouseLeave")
            registration.Event("OnMouseLeave", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&TControl::OnMouseLeave));
        else if (!RegisterWinControlEvent(registration, name))
            qFatal("RegisterControlEvents: no inherited event %.*s", int(name.size()), name.data());
    }
}

// OnClick, OnDblClick and the mouse events.
template <class T> void RegisterMouseEvents(TClassRegistration<T>& registration)
{
    RegisterControlEvents(registration,
        {"OnClick", "OnDblClick", "OnMouseDown", "OnMouseUp", "OnMouseMove", "OnMouseEnter", "OnMouseLeave"});
}

// The control properties every standard control publishes.
template <class T> void RegisterControlBasics(TClassRegistration<T>& registration)
{
    registration
        .Enum("Align", "TAlign", {"alNone", "alTop", "alBottom", "alLeft", "alRight", "alClient", "alCustom"},
            &T::Align, &T::SetAlign)
        .Default(int(alNone))
        .Set("Anchors", "TAnchors", {"akLeft", "akTop", "akRight", "akBottom"}, &T::Anchors, &T::SetAnchors)
        .Default(quint64(AnchorBit(akLeft) | AnchorBit(akTop)))
        .Color("Color", &T::Color, &T::SetColor)
        .Property("Enabled", &T::Enabled, &T::SetEnabled)
        .Default(true)
        .Object(
            "Font", "TFont", [](const T* control) { return control->Font(); },
            [](T* control, TFont* value) { control->SetFont(value); })
        .Property("ParentColor", &T::ParentColor, &T::SetParentColor)
        .Property("ParentFont", &T::ParentFont, &T::SetParentFont)
        .Default(true)
        .Property("ShowHint", &T::ShowHint, &T::SetShowHint)
        .Property("Visible", &T::Visible, &T::SetVisible)
        .Default(true);
    RegisterMouseEvents(registration);
    RegisterDragProperties(registration);
}

// What the windowed ones add.
template <class T> void RegisterWinControlBasics(TClassRegistration<T>& registration)
{
    RegisterControlBasics(registration);
    registration.Property("TabStop", &T::TabStop, &T::SetTabStop).Property("TabOrder", &T::TabOrder, &T::SetTabOrder);
    RegisterControlEvents(registration, {"OnEnter", "OnExit", "OnKeyDown", "OnKeyPress", "OnKeyUp"});
}
