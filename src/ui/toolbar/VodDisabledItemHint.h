#pragma once
// TDisabledItemHint: lends a disabled item's hint to the bar that holds it. A disabled item
// takes no input, so the hint machinery never asks it for its hint; a bar whose owner shows
// hints of disabled controls (the ribbon pager's ShowDisabledControlsHint) tracks the item
// under the pointer from its own MouseMove and hands that item's Hint over from its own
// CM_HINTSHOW. The toolbar and the quick access toolbar both keep one.
//
// While its bar lends hints (and shows hints itself), the pointer over a disabled control
// inside the bar is the bar's: the window system delivers a move to the control under the
// pointer, disabled or not, and such a move is handed to the bar instead, at the bar's own
// point (the bar's MouseMove runs and the bar becomes the hint control). The disabled control
// itself sees none of those moves, so its own hint does not show beside the one the bar
// lends. A control disabled only through its parent (its own Enabled on) keeps its moves.
//
// The tracked control is held weakly: one that is freed is forgotten by itself.
//
// Thread-safety: UI thread only.
#include "platform/gui/Controls.h"

#include <QPointer>

#include <functional>

class TDisabledItemHint {
public:
    // Host: the bar. Lends: whether the bar lends its disabled items' hints now.
    TDisabledItemHint(TWinControl* Host, std::function<bool()> Lends);
    ~TDisabledItemHint();
    TDisabledItemHint(const TDisabledItemHint&) = delete;
    TDisabledItemHint& operator=(const TDisabledItemHint&) = delete;

    bool Lends() const { return FLends(); }
    // Makes the deepest control of the bar under its client point (X, Y) the tracked one,
    // disabled and windowed controls included at any depth (none when the point is on the
    // bar itself). A change cancels the application's current hint and arms the bar's hint
    // again, so the next one is asked for at the new item once the pointer rests.
    void Track(int X, int Y);
    // When Info's text is empty or equals HostHint (the bar's own Hint) and the tracked control
    // is disabled with ShowHint on, its Hint becomes the text and it becomes the hint control.
    // Any other text (a hint the bar chose itself) is left alone.
    void Apply(THintInfo& Info, const QString& HostHint) const;

    TControl* Control() const { return FControl; }
    // Forgets Control when it is the tracked one (it left the bar).
    void Forget(const TControl* Control);

    // The bar that takes the pointer's moves over widget (a control or a Qt part of one): the
    // nearest bar holding it, when the control is disabled itself and that bar is enabled,
    // shows hints (ShowHint) and lends them now; else nullptr.
    static TWinControl* LendingBarOver(const QWidget* widget);

private:
    TWinControl* FHost;
    std::function<bool()> FLends;
    QPointer<TControl> FControl;
};
