#pragma once
// TDisabledItemHint: lends a disabled item's hint to the bar that holds it. A disabled control
// receives no mouse messages, so the hint machinery never asks it for its hint; a bar whose
// owner shows hints of disabled controls (the ribbon pager's ShowDisabledControlsHint) tracks
// the item under the pointer from its own MouseMove and hands that item's Hint over from its
// own CM_HINTSHOW. The toolbar and the quick access toolbar both keep one.
//
// The tracked control is held weakly: one that is freed is forgotten by itself.
//
// Thread-safety: UI thread only.
#include "platform/gui/Controls.h"

#include <QPointer>

class TDisabledItemHint {
public:
    // Makes the deepest control of Host under the client point (X, Y) the tracked one,
    // disabled and windowed controls included at any depth (none when the point is on Host
    // itself). A change cancels the application's current hint, so the next one is asked for.
    void Track(TWinControl* Host, int X, int Y);
    // When Info's text is empty or equals HostHint (the bar's own Hint) and the tracked control
    // is disabled with ShowHint on, its Hint becomes the text and it becomes the hint control.
    // Any other text (a hint the bar chose itself) is left alone.
    void Apply(THintInfo& Info, const QString& HostHint) const;

    TControl* Control() const { return FControl; }
    // Forgets Control when it is the tracked one (it left the bar).
    void Forget(const TControl* Control);

private:
    QPointer<TControl> FControl;
};
