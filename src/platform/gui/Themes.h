#pragma once
// The class library's style services: which application style (skin) is active. This platform
// has none: the active style is the system's own look, "Windows", and is never enabled, so
// controls keep their own colours.
//
// Thread-safety: the services object is created on first use on the UI thread.
#include <QString>

class TCustomStyleServices {
public:
    // True when an application style paints the controls (never here).
    bool Enabled() const { return false; }
    // The active style's name.
    QString Name() const { return QStringLiteral("Windows"); }
    // True when the active style is the system's own look.
    bool IsSystemStyle() const { return true; }
};

// The active style services (one object for the process).
TCustomStyleServices* StyleServices();
