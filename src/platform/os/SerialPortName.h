#pragma once
// Serial port names: the program shows and stores device paths ("/dev/ttyUSB0", a pty path,
// a "/dev/serial/by-id/..." link). Names from older settings are turned into paths here:
//  - "COM<n>" (any letter case, n >= 1): the alias resolver's answer when one is installed and
//    knows the name, else "/dev/ttyS<n-1>";
//  - a bare kernel name without "/" ("ttyUSB0"): "/dev/" + name;
//  - anything else (a path): unchanged.
//
// Thread-safety: ResolveSerialPortName may be called on any thread; install the resolver at
// start-up, before any thread resolves names.
#include <QString>
#include <functional>

// Answers the device path for a "COM<n>" name, or an empty text when it knows none.
using SerialPortAliasResolver = std::function<QString(const QString& comName)>;

// Installs (or, with an empty function, removes) the resolver for "COM<n>" names.
void SetSerialPortAliasResolver(SerialPortAliasResolver resolver);

// The device path for a port name as described above.
QString ResolveSerialPortName(const QString& name);
