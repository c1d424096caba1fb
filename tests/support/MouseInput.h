#pragma once
// Mouse events as the platform delivers them, for widget tests: to a widget at a point of its
// own, or to the widget holding the pointer grab at a screen point (a form following the
// pointer watches those).
#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

// A press carries its button as held; a move or a release carries none.
inline void SendMouse(QWidget* Target, QEvent::Type Type, QPoint Local, Qt::MouseButton Button = Qt::NoButton)
{
    const Qt::MouseButtons buttons = Type == QEvent::MouseButtonPress ? Qt::MouseButtons(Button) : Qt::NoButton;
    QMouseEvent event(Type, QPointF(Local), QPointF(Target->mapToGlobal(Local)), Button, buttons, Qt::NoModifier);
    QApplication::sendEvent(Target, &event);
}

// False when no widget holds the grab.
inline bool SendToMouseGrabber(QEvent::Type Type, QPoint Global, Qt::MouseButton Button = Qt::NoButton)
{
    QWidget* grabber = QWidget::mouseGrabber();
    if (!grabber)
        return false;
    QMouseEvent event(
        Type, QPointF(grabber->mapFromGlobal(Global)), QPointF(Global), Button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(grabber, &event);
    return true;
}
