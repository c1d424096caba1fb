/*
 * Builds one list of serial ports from three sources: ttys found through sysfs and udev, static
 * entries, and COM aliases, the last two kept under HKEY_CURRENT_USER. SerialPortMap merges them
 * in that order. InitializeSerialPortMap offers the result as the values of the SERIALCOMM key and
 * hooks in the alias lookup; FinalizeSerialPortMap takes both away. Nothing is cached here: each
 * call reads the store and the devices again.
 */
#include "platform/os/SerialPortMap.h"

#include "platform/os/SerialPortName.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Registry.h"

#include <QDir>
#include <QFile>

#include <dirent.h>
#include <libudev.h>
#include <climits>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

const QString SerialCommKeyPath = QStringLiteral("HARDWARE\\DEVICEMAP\\SERIALCOMM");

// The string values of an HKEY_CURRENT_USER key, in the store's order; none when the key is
// missing.
std::vector<TSerialPortEntry> ReadStringValues(const QString& keyPath)
{
    std::vector<TSerialPortEntry> entries;
    try {
        TRegistry registry(KEY_READ);
        registry.SetRootKey(HKEY_CURRENT_USER);
        if (!registry.OpenKeyReadOnly(keyPath))
            return entries;
        TStringList names;
        registry.GetValueNames(names);
        for (int i = 0; i < names.Count(); ++i) {
            const QString name = names.Strings(i);
            if (registry.GetDataType(name) != rdString)
                continue;
            // Trimmed here, so callers compare and open clean paths; a value of blanks only is
            // left out.
            const QString path = registry.ReadString(name).trimmed();
            if (!path.isEmpty())
                entries.push_back({name, path});
        }
    } catch (const std::exception&) {
        // An unreadable store lists what was read so far.
    }
    return entries;
}

// Opens keyPath of HKEY_CURRENT_USER for writing (creating it); false when the store
// cannot be written.
bool OpenForWriting(TRegistry& registry, const QString& keyPath)
{
    registry.SetRootKey(HKEY_CURRENT_USER);
    return registry.OpenKey(keyPath, true);
}

// A "COM<n>" name in upper case with n >= 1, or "" for anything else.
QString NormalizedComName(const QString& name)
{
    const QString upper = name.trimmed().toUpper();
    if (!upper.startsWith(QLatin1String("COM")) || upper.size() < 4)
        return QString();
    // Checked by hand because toInt also accepts a sign, and "COM+5" must not pass as COM5.
    for (qsizetype i = 3; i < upper.size(); ++i) {
        if (upper[i] < u'0' || upper[i] > u'9')
            return QString();
    }
    bool ok = false;
    // Going through a number drops leading zeros and catches overflow: " com07 " becomes COM7,
    // while COM0 and COM99999999999 give an empty text.
    const int number = QStringView(upper).mid(3).toInt(&ok);
    return ok && number >= 1 ? QStringLiteral("COM%1").arg(number) : QString();
}

// One deleter for three libudev handle types; overloading picks the matching unref. unique_ptr
// does not call it for null.
struct UdevDeleter {
    void operator()(udev* context) const { udev_unref(context); }
    void operator()(udev_enumerate* enumeration) const { udev_enumerate_unref(enumeration); }
    void operator()(udev_device* device) const { udev_device_unref(device); }
};


} // namespace

QString SerialPortMapKeyPath()
{
    return QStringLiteral("Software\\wirelook\\SerialPorts");
}

QString SerialPortAliasKeyPath()
{
    return SerialPortMapKeyPath() + QStringLiteral("\\Aliases");
}

std::vector<TSerialPortEntry> EnumerateSystemSerialPorts()
{
    std::vector<TSerialPortEntry> ports;
    std::unique_ptr<udev, UdevDeleter> context(udev_new());
    if (!context)
        return ports;
    for (const QByteArray& syspath : NonVirtualTtySysPaths()) {
        // Null when the device went away after the listing; it is then skipped. The context is
        // declared outside the loop and so outlives each device.
        std::unique_ptr<udev_device, UdevDeleter> device(udev_device_new_from_syspath(context.get(), syspath.constData()));
        if (!device || !IsRealSerialPort(device.get()))
            continue;
        // Both strings belong to device and die with it, hence the copies into QString below.
        const char* node = udev_device_get_devnode(device.get());
        const char* kernelName = udev_device_get_sysname(device.get());
        if (!node || !kernelName)
            continue;
        ports.push_back({QStringLiteral("\\Device\\") + QString::fromLocal8Bit(kernelName),
                         QString::fromLocal8Bit(node)});
    }
    // This is text order, not numeric order: /dev/ttyS10 comes before /dev/ttyS2.
    std::sort(ports.begin(), ports.end(),
              [](const TSerialPortEntry& a, const TSerialPortEntry& b) { return a.Path < b.Path; });
    return ports;
}

// Without a name the path itself becomes the value name. Value names are unique within a key, so
// adding a known name again replaces its path.
void AddStaticSerialPort(const QString& path, const QString& name)
{
    try {
        TRegistry registry;
        if (OpenForWriting(registry, SerialPortMapKeyPath()))
            registry.WriteString(name.isEmpty() ? path : name, path);
    } catch (const std::exception&) {
        // A store that cannot be written keeps the map as it was.
    }
}

void RemoveStaticSerialPort(const QString& path)
{
    try {
        TRegistry registry;
        if (!OpenForWriting(registry, SerialPortMapKeyPath()))
            return;
        // The loop runs over a separate copy of the list, so deleting values does not disturb it.
        // One path may be stored under several names, and all of them go.
        for (const TSerialPortEntry& entry : StaticSerialPorts()) {
            if (entry.Path == path)
                registry.DeleteValue(entry.Name);
        }
    } catch (const std::exception&) {
    }
}

std::vector<TSerialPortEntry> StaticSerialPorts()
{
    return ReadStringValues(SerialPortMapKeyPath());
}

// An empty path removes the alias. A name that is not COM<n> is ignored without telling the
// caller.
void SetSerialPortAlias(const QString& comName, const QString& path)
{
    const QString name = NormalizedComName(comName);
    if (name.isEmpty())
        return;
    try {
        TRegistry registry;
        if (!OpenForWriting(registry, SerialPortAliasKeyPath()))
            return;
        // Value names compare without case, so an alias stored as "com7" is replaced too.
        registry.DeleteValue(name);
        if (!path.isEmpty())
            registry.WriteString(name, path);
    } catch (const std::exception&) {
    }
}

QString SerialPortAlias(const QString& comName)
{
    const QString name = NormalizedComName(comName);
    if (name.isEmpty())
        return QString();
    for (const TSerialPortEntry& alias : SerialPortAliases()) {
        // Both sides are normalized, so a plain comparison finds "COM7" when asked for "com7".
        if (alias.Name == name)
            return alias.Path;
    }
    return QString();
}

std::vector<TSerialPortEntry> SerialPortAliases()
{
    std::vector<TSerialPortEntry> aliases;
    for (TSerialPortEntry& entry : ReadStringValues(SerialPortAliasKeyPath())) {
        entry.Name = NormalizedComName(entry.Name);
        if (!entry.Name.isEmpty())
            aliases.push_back(std::move(entry));
    }
    return aliases;
}

// An entry is dropped when its path or its name is already listed, so the order of the three add
// calls decides which one stays. With /dev/ttyS0 detected as \Device\ttyS0, an alias COM1 for
// /dev/ttyS0 does not appear here, though SerialPortAlias still finds it.
std::vector<TSerialPortEntry> SerialPortMap()
{
    std::vector<TSerialPortEntry> map;
    const auto add = [&map](const std::vector<TSerialPortEntry>& entries) {
        for (const TSerialPortEntry& entry : entries) {
            const bool listed = std::any_of(map.begin(), map.end(), [&](const TSerialPortEntry& known) {
                return known.Path == entry.Path || known.Name.compare(entry.Name, Qt::CaseInsensitive) == 0;
            });
            if (!listed)
                map.push_back(entry);
        }
    };
    add(EnumerateSystemSerialPorts());
    add(StaticSerialPorts());
    add(SerialPortAliases());
    return map;
}

std::vector<TRegistryValue> SerialCommValues()
{
    std::vector<TRegistryValue> values;
    for (const TSerialPortEntry& entry : SerialPortMap())
        values.push_back(TRegistryValue::String(entry.Name, entry.Path));
    return values;
}

void InitializeSerialPortMap()
{
    // Both callbacks gather their data when called, not now, so ports and aliases that change
    // later are seen without registering again.
    RegisterComputedRegistryKey(HKEY_LOCAL_MACHINE, SerialCommKeyPath, [] { return SerialCommValues(); });
    SetSerialPortAliasResolver([](const QString& comName) { return SerialPortAlias(comName); });
}

void FinalizeSerialPortMap()
{
    SetSerialPortAliasResolver({});
    UnregisterComputedRegistryKey(HKEY_LOCAL_MACHINE, SerialCommKeyPath);
}

// sysfs keeps ttys without hardware behind them, such as the virtual consoles, below this folder.
// A null path counts as not virtual.
bool IsVirtualDevicePath(const char* syspath)
{
    return syspath && std::strstr(syspath, "/devices/virtual/") != nullptr;
}

std::vector<QByteArray> NonVirtualTtySysPaths()
{
    std::vector<QByteArray> paths;
    DIR* folder = opendir("/sys/class/tty");
    if (!folder)
        return paths;
    while (const dirent* entry = readdir(folder)) {
        if (entry->d_name[0] == '.')
            continue;
        // Each entry links to the device: "../../devices/pnp0/00:04/tty/ttyS0".
        char target[PATH_MAX];
        // readlinkat writes no terminating zero, so one byte is kept free for it. An entry that is
        // no link gives -1 and is skipped.
        const ssize_t length = readlinkat(dirfd(folder), entry->d_name, target, sizeof target - 1);
        if (length <= 0)
            continue;
        target[length] = '\0';
        if (IsVirtualDevicePath(target))
            continue;
        // The link is relative to /sys/class/tty, and cleanPath resolves the dots: the example
        // above becomes /sys/devices/pnp0/00:04/tty/ttyS0.
        paths.push_back(QDir::cleanPath(QStringLiteral("/sys/class/tty/") + QFile::decodeName(target)).toLocal8Bit());
    }
    closedir(folder);
    // readdir promises no order; sorting makes the result repeatable.
    std::sort(paths.begin(), paths.end());
    return paths;
}

// Needs a parent device in udev. The parent handle belongs to device and must not be released
// here.
bool IsRealSerialPort(udev_device* device)
{
    if (!device || !udev_device_get_parent(device))
        return false;
    const char* type = udev_device_get_sysattr_value(device, "type");
    // A driver that has no "type" attribute passes. sysfs text ends with a line feed, so "0\n"
    // must be trimmed before the comparison.
    return !type || QByteArray(type).trimmed() != "0";
}
