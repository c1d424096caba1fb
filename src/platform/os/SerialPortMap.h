#pragma once
// The serial port map: which serial ports this machine has, and the "COM<n>" names of older
// settings. It stands in for the registry key HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM,
// which InitializeSerialPortMap serves as a computed key: one string value per port, read
// afresh on every open of the key.
//
// Where the ports come from:
//  - libudev: tty devices that have a parent device, i.e. real ports (ttyUSB*, ttyACM*, a
//    ttyS* whose UART is present; a ttyS* whose "type" attribute is 0 has no UART and is left
//    out). Value name "\Device\<kernel name>", data the device node ("/dev/ttyUSB0").
//  - static entries, kept in the registry store under HKEY_CURRENT_USER
//    "Software\wirelook\SerialPorts": each string value is one port, its name the value name
//    shown in the map, its data the device path (a pty link, a /dev/serial/by-id path...).
//  - aliases, kept under "Software\wirelook\SerialPorts\Aliases": value name "COM<n>", data
//    the device path it stands for. Each alias is listed in the map under its COM name, and
//    ResolveSerialPortName turns the COM name into its path.
// Every device path appears once: an entry whose path is already listed (by udev, or a
// static entry before an alias) is left out; the alias still resolves.
// Names are shown and stored as device paths; a "COM<n>" without an alias resolves to
// "/dev/ttyS<n-1>" (SerialPortName.h).
//
// Error model: nothing throws. A machine without udev data (a sandbox without /sys) simply
// lists no udev ports; unreadable store entries are skipped.
// Thread-safety: every function may be called from any thread; InitializeSerialPortMap and
// FinalizeSerialPortMap belong to start-up and shut-down.
#include <QByteArray>
#include <QString>
#include <vector>

struct TRegistryValue;

// One port of the map: its value name and its device path.
struct TSerialPortEntry {
    QString Name;
    QString Path;
    bool operator==(const TSerialPortEntry&) const = default;
};

// The store key of the static entries (HKEY_CURRENT_USER), and of the aliases below it.
QString SerialPortMapKeyPath();
QString SerialPortAliasKeyPath();

// The real serial ports libudev knows, sorted by path.
std::vector<TSerialPortEntry> EnumerateSystemSerialPorts();

// Static entries: adds (or replaces) the entry named name (the path itself when name is
// empty); removes the entries with that path.
void AddStaticSerialPort(const QString& path, const QString& name = {});
void RemoveStaticSerialPort(const QString& path);
std::vector<TSerialPortEntry> StaticSerialPorts();

// Aliases: comName ("COM7", any letter case, stored upper-case) stands for path; an empty
// path removes the alias. SerialPortAlias answers the path or "" when there is none.
void SetSerialPortAlias(const QString& comName, const QString& path);
QString SerialPortAlias(const QString& comName);
std::vector<TSerialPortEntry> SerialPortAliases();

// The whole map in order: udev ports, static entries, aliases, each path once.
std::vector<TSerialPortEntry> SerialPortMap();
// The map as the values of the computed SERIALCOMM key (string values).
std::vector<TRegistryValue> SerialCommValues();

// Serves HKEY_LOCAL_MACHINE "HARDWARE\DEVICEMAP\SERIALCOMM" from the map and installs the
// alias resolver for "COM<n>" names. May run more than once.
void InitializeSerialPortMap();
// Withdraws the computed key and the resolver.
void FinalizeSerialPortMap();

// True for a device path under /sys/devices/virtual (virtual terminals, ptys, the
// console): never a serial port.
bool IsVirtualDevicePath(const char* syspath);
// The sysfs paths of the tty devices that are not virtual, sorted: the candidates for ports.
// Read from the links of /sys/class/tty alone, since a udev scan of the tty subsystem reads
// each of the tens of virtual terminals and ptys of every machine. Empty without sysfs.
std::vector<QByteArray> NonVirtualTtySysPaths();

struct udev_device;
// True when a tty device stands for a port that exists: it has a parent device, and a UART
// port that reports its type reports one (type 0 is a legacy port without hardware).
bool IsRealSerialPort(udev_device* device);
