#pragma once
// The published properties the control classes share, for the registration code of the
// controls here and of the styled control libraries. UI thread, at start-up.
#include "platform/core/Properties.h"
#include "platform/gui/Controls.h"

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

// OnClick, OnDblClick and the mouse events.
template <class T> void RegisterMouseEvents(TClassRegistration<T>& registration)
{
    registration
        .Event("OnClick", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&TControl::OnClick))
        .Event("OnDblClick", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&TControl::OnDblClick))
        .Event("OnMouseDown", "TMouseEvent", static_cast<TMouseEvent T::*>(&TControl::OnMouseDown))
        .Event("OnMouseUp", "TMouseEvent", static_cast<TMouseEvent T::*>(&TControl::OnMouseUp))
        .Event("OnMouseMove", "TMouseMoveEvent", static_cast<TMouseMoveEvent T::*>(&TControl::OnMouseMove))
        .Event("OnMouseEnter", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&TControl::OnMouseEnter))
        .Event("OnMouseLeave", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&TControl::OnMouseLeave));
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
    registration.Property("TabStop", &T::TabStop, &T::SetTabStop)
        .Property("TabOrder", &T::TabOrder, &T::SetTabOrder)
        .Event("OnEnter", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&TWinControl::OnEnter))
        .Event("OnExit", "TNotifyEvent", static_cast<TNotifyEvent T::*>(&TWinControl::OnExit))
        .Event("OnKeyDown", "TKeyEvent", static_cast<TKeyEvent T::*>(&TWinControl::OnKeyDown))
        .Event("OnKeyPress", "TKeyPressEvent", static_cast<TKeyPressEvent T::*>(&TWinControl::OnKeyPress))
        .Event("OnKeyUp", "TKeyEvent", static_cast<TKeyEvent T::*>(&TWinControl::OnKeyUp));
}
