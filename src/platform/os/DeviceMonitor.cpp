/*
 * Watches USB devices and ttys and passes their arrivals, removals and changes to subscribers on
 * the UI thread. A source, either udev or a fake one driven by calls, reports events to a sink on
 * its own or the caller's thread; the monitor completes and filters them, then posts them to the
 * UI. The first subscriber starts the source and the last one to leave stops it. Each start and
 * stop raises a generation number, and events carrying an older number are dropped. Control calls
 * take ControlLock before Lock, while the sink takes Lock alone.
 */
#include "platform/os/DeviceMonitor.h"
#include "platform/os/SerialPortMap.h"

#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"

#include <libudev.h>

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <thread>

// --- events ------------------------------------------------------------------------------

bool TDeviceEvent::IsPortArrival() const
{
    return Action == TDeviceAction::Add && Device.Kind == TDeviceKind::Tty && Device.IsPort;
}

bool TDeviceEvent::IsPortRemoval() const
{
    return Action == TDeviceAction::Remove && Device.Kind == TDeviceKind::Tty && Device.IsPort;
}

bool TDeviceEvent::IsUsbArrival() const
{
    return Action == TDeviceAction::Add && Device.Kind == TDeviceKind::UsbDevice;
}

bool TDeviceEvent::IsUsbRemoval() const
{
    return Action == TDeviceAction::Remove && Device.Kind == TDeviceKind::UsbDevice;
}

bool TDeviceEvent::ChangesDeviceNodes() const
{
    // A change leaves the set of nodes as it was, so only additions and removals count.
    return Action == TDeviceAction::Add || Action == TDeviceAction::Remove;
}

namespace {

// True when path is base or lies below it in the sysfs tree.
bool IsSameOrBeneath(const QString& path, const QString& base)
{
    if (base.isEmpty() || path.isEmpty())
        return false;
    // The slash test keeps siblings apart: "/sys/x/1-10" starts with "/sys/x/1-1" but is not below
    // it. Since equality is tested first, a path that starts with base is longer, and
    // at(base.size()) stays in range.
    return path == base || (path.startsWith(base) && path.at(base.size()) == u'/');
}

// --- libudev -----------------------------------------------------------------------------

struct UdevDeleter {
    void operator()(udev* context) const { udev_unref(context); }
    void operator()(udev_enumerate* enumeration) const { udev_enumerate_unref(enumeration); }
    void operator()(udev_device* device) const { udev_device_unref(device); }
    void operator()(udev_monitor* monitor) const { udev_monitor_unref(monitor); }
};

QString Text(const char* text)
{
    // libudev returns null for a missing value, which becomes a null string here, so callers need
    // no check of their own.
    return text ? QString::fromUtf8(text).trimmed() : QString();
}

QString Attribute(udev_device* device, const char* name)
{
    return Text(udev_device_get_sysattr_value(device, name));
}

// Reads the identity of a usb_device from its sysfs attributes. A removed device has none
// left; its vendor and product then come from the kernel's PRODUCT property
// ("16c0/5dc/102"). False when neither gives them.
bool ReadUsbIdentity(udev_device* usb, TUsbDeviceIdentity& identity)
{
    identity.SysPath = Text(udev_device_get_syspath(usb));
    identity.SysName = Text(udev_device_get_sysname(usb));
    // Both numbers are parsed as hexadecimal. toUShort clears its flag on an empty or malformed
    // text, and that is what selects the fallback below.
    bool vendorOk = false;
    bool productOk = false;
    identity.VendorId = Attribute(usb, "idVendor").toUShort(&vendorOk, 16);
    identity.ProductId = Attribute(usb, "idProduct").toUShort(&productOk, 16);
    if (!vendorOk || !productOk) {
        const QStringList parts = Text(udev_device_get_property_value(usb, "PRODUCT")).split(u'/');
        // "16c0/5dc/102" gives vendor 0x16c0 and product 0x05dc; the third part is not used. With
        // fewer than two parts the flags keep their earlier values and the result is false.
        if (parts.size() >= 2) {
            identity.VendorId = parts[0].toUShort(&vendorOk, 16);
            identity.ProductId = parts[1].toUShort(&productOk, 16);
        }
    }
    identity.Serial = Attribute(usb, "serial");
    identity.Manufacturer = Attribute(usb, "manufacturer");
    identity.Product = Attribute(usb, "product");
    return vendorOk && productOk;
}


// Describes a USB device or a tty; false for any other device. present: the device's sysfs
// entry exists (enumeration, an addition), so its attributes and parents can be read.
bool DescribeDevice(udev_device* device, bool present, TDeviceInfo& info)
{
    const QString subsystem = Text(udev_device_get_subsystem(device));
    if (subsystem == QLatin1String("usb")) {
        // The usb subsystem also holds the interfaces of each device; taking them too would report
        // one plugged device several times.
        if (Text(udev_device_get_devtype(device)) != QLatin1String("usb_device"))
            return false;
        info.Kind = TDeviceKind::UsbDevice;
        info.HasUsb = ReadUsbIdentity(device, info.Usb);
    } else if (subsystem == QLatin1String("tty")) {
        info.Kind = TDeviceKind::Tty;
        const QString sysPath = Text(udev_device_get_syspath(device));
        // A tty whose entry is gone was a port unless it was a virtual terminal or pty.
        info.IsPort = present ? IsRealSerialPort(device) : !sysPath.startsWith(QLatin1String("/sys/devices/virtual/"));
        // Climbs from the tty to the USB device that carries it. The parent belongs to the child
        // device, so it gets no deleter here. A tty without such a parent, like a built-in port,
        // keeps HasUsb as it was.
        if (udev_device* usb = udev_device_get_parent_with_subsystem_devtype(device, "usb", "usb_device"))
            info.HasUsb = ReadUsbIdentity(usb, info.Usb);
    } else {
        return false;
    }
    info.SysPath = Text(udev_device_get_syspath(device));
    info.SysName = Text(udev_device_get_sysname(device));
    info.DevNode = Text(udev_device_get_devnode(device));
    return true;
}

TDeviceAction ActionOf(const char* action)
{
    // A null action becomes an empty text and so ends as Other, as do further kernel actions such
    // as "bind".
    const QByteArray text(action ? action : "");
    if (text == "add")
        return TDeviceAction::Add;
    if (text == "remove")
        return TDeviceAction::Remove;
    if (text == "change")
        return TDeviceAction::Change;
    return TDeviceAction::Other;
}

} // namespace

// --- the udev source ---------------------------------------------------------------------

struct TUdevDeviceEventSource::Private {
    std::mutex Lock; // Start, Stop and MonitorName
    std::thread Thread;
    std::atomic<bool> StopRequested{false};
    // Written by Start before the thread exists and closed by Stop after the join, so the thread
    // reads it without taking Lock.
    int WakeFd = -1;
    QString MonitorName;

    void Run(udev* context, udev_monitor* monitor, TDeviceEventSink sink);
};

TUdevDeviceEventSource::TUdevDeviceEventSource() : d(std::make_unique<Private>()) {}

TUdevDeviceEventSource::~TUdevDeviceEventSource()
{
    Stop();
}

bool TUdevDeviceEventSource::UdevDaemonRunning()
{
    // The control socket exists while udevd runs; its presence is tested without opening it.
    return access("/run/udev/control", F_OK) == 0;
}

std::vector<TDeviceInfo> TUdevDeviceEventSource::Enumerate()
{
    std::vector<TDeviceInfo> devices;
    std::unique_ptr<udev, UdevDeleter> context(udev_new());
    if (!context)
        return devices;
    // USB devices from udev's scan; ttys from their links, so the virtual ones (never ports)
    // are not read one by one.
    std::vector<QByteArray> syspaths = NonVirtualTtySysPaths();
    std::unique_ptr<udev_enumerate, UdevDeleter> enumeration(udev_enumerate_new(context.get()));
    if (enumeration && udev_enumerate_add_match_subsystem(enumeration.get(), "usb") >= 0
        && udev_enumerate_scan_devices(enumeration.get()) >= 0) {
        udev_list_entry* entry = nullptr;
        udev_list_entry_foreach(entry, udev_enumerate_get_list_entry(enumeration.get()))
            syspaths.emplace_back(udev_list_entry_get_name(entry));
    }
    for (const QByteArray& syspath : syspaths) {
        std::unique_ptr<udev_device, UdevDeleter> device(udev_device_new_from_syspath(context.get(), syspath.constData()));
        TDeviceInfo info;
        // A device can vanish between the scan and this lookup, which then gives null; it is
        // skipped and the rest are still listed.
        if (!device || !DescribeDevice(device.get(), true, info))
            continue;
        if (info.Kind == TDeviceKind::Tty && !info.IsPort)
            continue;
        devices.push_back(std::move(info));
    }
    // Orders by kind and then by path, so the result does not depend on the order of the scan.
    std::sort(devices.begin(), devices.end(), [](const TDeviceInfo& a, const TDeviceInfo& b) {
        return a.Kind != b.Kind ? a.Kind < b.Kind : a.SysPath < b.SysPath;
    });
    return devices;
}

// Prepares everything that can fail before the thread starts, so a false return leaves no thread
// and no state behind. While a thread exists, another call returns true and keeps the first sink.
bool TUdevDeviceEventSource::Start(TDeviceEventSink sink)
{
    std::lock_guard lock(d->Lock);
    if (d->Thread.joinable())
        return true;
    std::unique_ptr<udev, UdevDeleter> context(udev_new());
    if (!context)
        return false;
    // Without udevd, libudev's "udev" monitor would listen to a group nobody sends to.
    const char* group = UdevDaemonRunning() ? "udev" : "kernel";
    std::unique_ptr<udev_monitor, UdevDeleter> monitor(udev_monitor_new_from_netlink(context.get(), group));
    if (!monitor)
        return false;
    // The filters widen one another: whole USB devices or ttys of any type pass. They are set
    // before receiving is enabled, so unrelated events do not reach the socket.
    if (udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "usb", "usb_device") < 0
        || udev_monitor_filter_add_match_subsystem_devtype(monitor.get(), "tty", nullptr) < 0
        || udev_monitor_enable_receiving(monitor.get()) < 0)
        return false;
    // An eventfd becomes readable once written to, which lets Stop interrupt the poll. It is the
    // last step that can fail, so the failure paths have no descriptor to close.
    const int wakeFd = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (wakeFd < 0)
        return false;
    d->WakeFd = wakeFd;
    d->StopRequested = false;
    d->MonitorName = QString::fromLatin1(group);
    // release() hands both udev objects to the thread, where Run takes ownership at once. The flag
    // and WakeFd must be set before this line, as Run reads them from its start.
    d->Thread = std::thread([p = d.get(), context = context.release(), monitor = monitor.release(),
                             sink = std::move(sink)]() mutable { p->Run(context, monitor, std::move(sink)); });
    return true;
}

// Runs on the source's thread until Stop sets the flag or poll fails for good. The sink is called
// here without Lock held, but it must not call Stop, which would join the thread from itself.
void TUdevDeviceEventSource::Private::Run(udev* context, udev_monitor* monitor, TDeviceEventSink sink)
{
    // Declared before the monitor's owner and therefore released after it.
    const std::unique_ptr<udev, UdevDeleter> contextOwner(context);
    const std::unique_ptr<udev_monitor, UdevDeleter> monitorOwner(monitor);
    pollfd fds[2] = {{udev_monitor_get_fd(monitor), POLLIN, 0}, {WakeFd, POLLIN, 0}};
    while (!StopRequested) {
        // Bounded, so a lost wake-up still ends the loop soon.
        const int ready = poll(fds, 2, 200);
        if (ready < 0 && errno != EINTR)
            break;
        if (StopRequested || (fds[0].revents & POLLNVAL))
            break;
        // A timeout, an interrupted poll or a wake-up without device data starts the next round.
        // POLLERR goes on to the receive call, which takes the pending error off the socket.
        if (ready <= 0 || !(fds[0].revents & (POLLIN | POLLERR)))
            continue;
        // The socket does not block: receive until it is empty. An overflow (ENOBUFS) loses
        // events but the monitor goes on.
        while (!StopRequested) {
            std::unique_ptr<udev_device, UdevDeleter> device(udev_monitor_receive_device(monitor));
            if (!device)
                break;
            TDeviceEvent event;
            event.Action = ActionOf(udev_device_get_action(device.get()));
            // Anything but a removal is read as present, so "change" and other actions also get
            // fresh attributes.
            const bool present = event.Action != TDeviceAction::Remove;
            if (DescribeDevice(device.get(), present, event.Device))
                sink(event);
        }
    }
}

// The order matters: raise the flag, wake the poll, join, and only then close the descriptor.
// Closing it earlier could let its number be reused while the thread still polls it. Without a
// running thread the call does nothing.
void TUdevDeviceEventSource::Stop()
{
    std::lock_guard lock(d->Lock);
    if (!d->Thread.joinable())
        return;
    d->StopRequested = true;
    const quint64 one = 1;
    // The result can be ignored, because the poll's 200 ms limit ends the wait even if this write
    // fails.
    [[maybe_unused]] const ssize_t written = write(d->WakeFd, &one, sizeof one);
    d->Thread.join();
    close(d->WakeFd);
    d->WakeFd = -1;
    d->MonitorName.clear();
}

QString TUdevDeviceEventSource::MonitorName() const
{
    std::lock_guard lock(d->Lock);
    return d->MonitorName;
}

// --- the fake source ---------------------------------------------------------------------

struct TFakeDeviceEventSource::Private {
    mutable std::mutex Lock; // Devices, Sink, NextUsb
    // Held while the sink runs, so Stop waits for a report in progress.
    std::mutex DeliveryLock;
    std::vector<TDeviceInfo> Devices;
    TDeviceEventSink Sink;
    int NextUsb = 1;

    void Report(const TDeviceEvent& event)
    {
        // Taken before Lock, in the same order as in Stop. The sink runs with Lock free, so it may
        // wait for another thread that is calling Enumerate, as the monitor's SourceEvent does. It
        // must not plug, unplug or stop from inside the call, since this mutex is not recursive.
        std::lock_guard delivery(DeliveryLock);
        TDeviceEventSink sink;
        {
            std::lock_guard lock(Lock);
            sink = Sink;
        }
        if (sink)
            sink(event);
    }
};

TFakeDeviceEventSource::TFakeDeviceEventSource() : d(std::make_unique<Private>()) {}

TFakeDeviceEventSource::~TFakeDeviceEventSource()
{
    Stop();
}

std::vector<TDeviceInfo> TFakeDeviceEventSource::Enumerate()
{
    std::lock_guard lock(d->Lock);
    return d->Devices;
}

bool TFakeDeviceEventSource::Start(TDeviceEventSink sink)
{
    std::lock_guard lock(d->Lock);
    d->Sink = std::move(sink);
    return true;
}

void TFakeDeviceEventSource::Stop()
{
    // Waits for a running report; once Stop returns, the old sink is not called again.
    std::lock_guard delivery(d->DeliveryLock);
    std::lock_guard lock(d->Lock);
    d->Sink = nullptr;
}

bool TFakeDeviceEventSource::Started() const
{
    std::lock_guard lock(d->Lock);
    return bool(d->Sink);
}

TDeviceInfo TFakeDeviceEventSource::PlugUsbDevice(quint16 vendorId, quint16 productId, const QString& serial,
                                                  const QString& manufacturer, const QString& product)
{
    TDeviceEvent event;
    event.Action = TDeviceAction::Add;
    TDeviceInfo& info = event.Device;
    {
        std::lock_guard lock(d->Lock);
        // The first device gets number 1, hence "1-1", "/sys/devices/fake/usb1/1-1" and
        // "/dev/bus/usb/001/002". Numbers are not reused after an unplug, so paths stay distinct.
        const int number = d->NextUsb++;
        info.Kind = TDeviceKind::UsbDevice;
        info.SysName = QStringLiteral("1-%1").arg(number);
        info.SysPath = QStringLiteral("/sys/devices/fake/usb1/") + info.SysName;
        info.DevNode = QStringLiteral("/dev/bus/usb/001/%1").arg(number + 1, 3, 10, QLatin1Char('0'));
        info.HasUsb = true;
        info.Usb = {vendorId, productId, serial, manufacturer, product, info.SysPath, info.SysName};
        d->Devices.push_back(info);
    }
    // Reported after the device is in the list and Lock is free, so a sink that enumerates finds
    // it.
    d->Report(event);
    return info;
}

TDeviceInfo TFakeDeviceEventSource::PlugTty(const QString& devNode, const QString& usbSysPath)
{
    TDeviceEvent event;
    event.Action = TDeviceAction::Add;
    TDeviceInfo& info = event.Device;
    {
        std::lock_guard lock(d->Lock);
        // "/dev/ttyUSB0" gives "ttyUSB0"; without a slash lastIndexOf returns -1 and the whole
        // text is taken.
        const QString name = devNode.mid(devNode.lastIndexOf(u'/') + 1);
        info.Kind = TDeviceKind::Tty;
        info.SysName = name;
        info.DevNode = devNode;
        info.IsPort = true;
        const auto usb = std::find_if(d->Devices.begin(), d->Devices.end(), [&](const TDeviceInfo& device) {
            return device.Kind == TDeviceKind::UsbDevice && device.SysPath == usbSysPath;
        });
        if (usb != d->Devices.end()) {
            info.HasUsb = true;
            info.Usb = usb->Usb;
            // Placing the tty below its USB device lets Unplug and path suppressions cover both.
            // "ttyUSB0" on "1-1" gets "/sys/devices/fake/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0".
            info.SysPath = usb->SysPath + u'/' + usb->SysName + QStringLiteral(":1.0/") + name + QStringLiteral("/tty/")
                           + name;
        } else {
            info.SysPath = QStringLiteral("/sys/devices/fake/serial/") + name + QStringLiteral("/tty/") + name;
        }
        d->Devices.push_back(info);
    }
    d->Report(event);
    return info;
}

// Removes the device and everything below it, then reports each one; false when nothing matched.
// The list is already up to date when the first report goes out.
bool TFakeDeviceEventSource::Unplug(const QString& sysPath)
{
    std::vector<TDeviceInfo> removed;
    {
        std::lock_guard lock(d->Lock);
        for (auto it = d->Devices.begin(); it != d->Devices.end();) {
            if (IsSameOrBeneath(it->SysPath, sysPath)) {
                removed.push_back(*it);
                it = d->Devices.erase(it);
            } else {
                ++it;
            }
        }
    }
    // The kernel removes children before their parent.
    std::stable_sort(removed.begin(), removed.end(),
                     [](const TDeviceInfo& a, const TDeviceInfo& b) { return a.SysPath.size() > b.SysPath.size(); });
    for (const TDeviceInfo& device : removed)
        d->Report({TDeviceAction::Remove, device});
    return !removed.empty();
}

// Sends the event as it is, without touching the device list, so events that match no plugged
// device can be made too.
void TFakeDeviceEventSource::Inject(const TDeviceEvent& event)
{
    d->Report(event);
}

// --- the monitor -------------------------------------------------------------------------

struct TDeviceMonitor::Private : std::enable_shared_from_this<Private> {
    struct Subscriber {
        TDeviceSubscription Id = 0;
        TDeviceEventHandler Handler;
        // Cleared when the subscription ends; Deliver tests it because its copy of the list may
        // still hold the subscriber.
        std::atomic<bool> Alive{true};
    };
    struct Suppression {
        QString SysPath; // empty: by identity
        quint16 VendorId = 0;
        quint16 ProductId = 0;
        QString Serial;
        std::chrono::steady_clock::time_point Until;
    };

    // Lock guards everything below except the source's start and stop, which ControlLock
    // serialises; the source's sink takes only Lock.
    mutable std::mutex Lock;
    // Taken before Lock where both are needed. The sink never takes it, so a stop can hold it
    // while waiting for the source's thread.
    std::mutex ControlLock;
    std::shared_ptr<TDeviceEventSource> Source;
    bool Started = false;
    bool Watching = false;
    // Counts source starts; events of an earlier start are not delivered.
    quint64 Generation = 0;
    std::vector<std::shared_ptr<Subscriber>> Subscribers;
    TDeviceSubscription NextId = 1;
    // The devices last known present, by sysfs path: what completes a removal. KnownReady
    // once the start's enumeration filled it; KnownChanged tells waiting events.
    std::map<QString, TDeviceInfo> Known;
    bool KnownReady = true;
    std::condition_variable KnownChanged;
    // Reads the start's list of devices; joined when the source stops (ControlLock held).
    std::thread Enumerator;
    std::vector<Suppression> Suppressions;

    // Creates the udev source at first need, unless one was set before. Takes Lock itself, so it
    // must be called without it.
    std::shared_ptr<TDeviceEventSource> CurrentSource()
    {
        std::lock_guard lock(Lock);
        if (!Source)
            Source = std::make_shared<TUdevDeviceEventSource>();
        return Source;
    }

    // With ControlLock held. The source starts watching at once; the list of devices present
    // (what completes later removals) is read on a thread of its own, since a udev scan takes
    // milliseconds that the first subscriber, made while the main window is built, should not
    // wait for. Events wait in SourceEvent until that list is in, so none is lost or applied
    // to a list that is then overwritten.
    void StartSource()
    {
        if (Started)
            return;
        {
            std::lock_guard lock(Lock);
            // The subscriber that asked for the start may have left again before ControlLock was
            // free.
            if (Subscribers.empty())
                return;
        }
        const std::shared_ptr<TDeviceEventSource> source = CurrentSource();
        quint64 generation = 0;
        {
            std::lock_guard lock(Lock);
            Known.clear();
            KnownReady = false;
            // Known is emptied and marked unready together with the new number, before the source
            // can report, so that no event meets the list of an earlier start.
            generation = ++Generation;
        }
        // The sink holds only a weak pointer: the source is shared and may outlive this monitor,
        // and a strong pointer would form a cycle.
        std::weak_ptr<Private> self = weak_from_this();
        Watching = source->Start([self, generation](const TDeviceEvent& event) {
            if (const std::shared_ptr<Private> monitor = self.lock())
                monitor->SourceEvent(generation, event);
        });
        // Set even when the source could not watch, so StopSource still joins the enumerator;
        // Watching keeps the result for Running().
        Started = true;
        // Captures this directly, which holds because StopSource joins the thread before the
        // object goes away.
        Enumerator = std::thread([this, source, generation] {
            std::map<QString, TDeviceInfo> known;
            for (TDeviceInfo& device : source->Enumerate())
                known.emplace(device.SysPath, std::move(device));
            {
                std::lock_guard lock(Lock);
                // A list read for a stopped start is thrown away. The ready flag is still set, and
                // cannot mark a later start as ready, because the stop joins this thread first.
                if (generation == Generation)
                    Known = std::move(known);
                KnownReady = true;
            }
            KnownChanged.notify_all();
        });
    }

    // With ControlLock held.
    void StopSource()
    {
        if (!Started)
            return;
        std::shared_ptr<TDeviceEventSource> source;
        {
            std::lock_guard lock(Lock);
            source = Source;
            // Must come before source->Stop(): an event waiting in SourceEvent would otherwise
            // hold the source's thread, and the stop would wait for it.
            ++Generation;
        }
        // Events waiting for the start's list give up: they belong to the stopped start.
        KnownChanged.notify_all();
        if (source)
            source->Stop();
        // Joined without Lock held, since the thread needs Lock to store its list. A scan in
        // progress is waited for.
        if (Enumerator.joinable())
            Enumerator.join();
        Started = false;
        Watching = false;
    }

    static bool Suppresses(const Suppression& suppression, const TDeviceInfo& device)
    {
        // A path covers the device itself and whatever hangs on it, so a tty is also matched
        // through its USB device. Without a path, vendor, product and serial must all agree; an
        // empty serial matches only a device without one.
        if (!suppression.SysPath.isEmpty())
            return IsSameOrBeneath(device.SysPath, suppression.SysPath)
                   || (device.HasUsb && IsSameOrBeneath(device.Usb.SysPath, suppression.SysPath));
        return device.HasUsb && device.Usb.VendorId == suppression.VendorId
               && device.Usb.ProductId == suppression.ProductId && device.Usb.Serial == suppression.Serial;
    }

    // On the source's thread: completes a removal, keeps the known devices current, drops
    // suppressed events and queues the rest for the UI thread.
    void SourceEvent(quint64 generation, TDeviceEvent event)
    {
        {
            std::unique_lock lock(Lock);
            KnownChanged.wait(lock, [&] { return KnownReady || generation != Generation; });
            if (generation != Generation)
                return;
            if (event.Action == TDeviceAction::Remove) {
                const auto known = Known.find(event.Device.SysPath);
                if (known != Known.end()) {
                    // A removed device has lost its attributes, so the remembered description
                    // replaces the event's. A removal thus still carries the serial, which a
                    // suppression by identity needs in order to match.
                    event.Device = known->second;
                    Known.erase(known);
                }
            } else if (event.Action == TDeviceAction::Add) {
                Known[event.Device.SysPath] = event.Device;
            } else if (Known.count(event.Device.SysPath)) {
                Known[event.Device.SysPath] = event.Device;
            }
            const auto now = std::chrono::steady_clock::now();
            // Expired entries are cleared here, on the next event. This and the test below come
            // after Known is updated, so a suppressed event still keeps the list right.
            std::erase_if(Suppressions, [now](const Suppression& suppression) { return suppression.Until <= now; });
            for (const Suppression& suppression : Suppressions) {
                if (Suppresses(suppression, event.Device))
                    return;
            }
        }
        std::weak_ptr<Private> self = weak_from_this();
        PostToUi([self, generation, event] {
            if (const std::shared_ptr<Private> monitor = self.lock())
                monitor->Deliver(generation, event);
        });
    }

    // On the UI thread.
    void Deliver(quint64 generation, const TDeviceEvent& event)
    {
        std::vector<std::shared_ptr<Subscriber>> subscribers;
        {
            std::lock_guard lock(Lock);
            // Tested again because the source may have been stopped or replaced while the event
            // sat in the UI queue.
            if (generation != Generation)
                return;
            // Handlers run on a copy and without Lock, so they may subscribe or unsubscribe; one
            // added meanwhile first sees the next event.
            subscribers = Subscribers;
        }
        for (const std::shared_ptr<Subscriber>& subscriber : subscribers) {
            if (subscriber->Alive)
                GuardedCall([&] { subscriber->Handler(event); });
        }
    }
};

TDeviceMonitor::TDeviceMonitor() : d(std::make_shared<Private>()) {}

TDeviceMonitor::~TDeviceMonitor()
{
    Shutdown();
}

// Swaps the source, with null choosing udev. The old one is stopped while Source still names it,
// and the new one starts only if the old was started. Subscribers stay.
void TDeviceMonitor::SetEventSource(std::shared_ptr<TDeviceEventSource> source)
{
    std::lock_guard control(d->ControlLock);
    const bool wasStarted = d->Started;
    d->StopSource();
    {
        std::lock_guard lock(d->Lock);
        d->Source = source ? std::move(source) : std::make_shared<TUdevDeviceEventSource>();
        d->Known.clear();
    }
    if (wasStarted)
        d->StartSource();
}

std::shared_ptr<TDeviceEventSource> TDeviceMonitor::EventSource() const
{
    return d->CurrentSource();
}

std::vector<TDeviceInfo> TDeviceMonitor::Enumerate() const
{
    return d->CurrentSource()->Enumerate();
}

// Adds the subscriber before starting, since StartSource does nothing for an empty list. Lock is
// released before ControlLock is taken, which keeps the lock order. Ids start at 1, so 0 is not
// handed out.
TDeviceSubscription TDeviceMonitor::Subscribe(TDeviceEventHandler handler)
{
    auto subscriber = std::make_shared<Private::Subscriber>();
    subscriber->Handler = std::move(handler);
    {
        std::lock_guard lock(d->Lock);
        subscriber->Id = d->NextId++;
        d->Subscribers.push_back(subscriber);
    }
    std::lock_guard control(d->ControlLock);
    d->StartSource();
    return subscriber->Id;
}

// An unknown or already ended subscription is ignored. Clearing Alive also stops delivery of
// events already queued for the UI thread.
void TDeviceMonitor::Unsubscribe(TDeviceSubscription subscription)
{
    bool none = false;
    {
        std::lock_guard lock(d->Lock);
        const auto it = std::find_if(d->Subscribers.begin(), d->Subscribers.end(),
                                     [subscription](const auto& subscriber) { return subscriber->Id == subscription; });
        if (it == d->Subscribers.end())
            return;
        (*it)->Alive = false;
        d->Subscribers.erase(it);
        none = d->Subscribers.empty();
    }
    if (none) {
        std::lock_guard control(d->ControlLock);
        // Asked again under ControlLock, because another thread may have subscribed since Lock was
        // released; stopping then would cut that subscriber off.
        bool stillNone = false;
        {
            std::lock_guard lock(d->Lock);
            stillNone = d->Subscribers.empty();
        }
        if (stillNone)
            d->StopSource();
    }
}

bool TDeviceMonitor::Running() const
{
    std::lock_guard control(d->ControlLock);
    return d->Started && d->Watching;
}

void TDeviceMonitor::SuppressEventsFor(const QString& sysPath, int durationMs)
{
    // An empty path marks a suppression by identity, so storing one here would match vendor 0 and
    // product 0 instead.
    if (sysPath.isEmpty())
        return;
    std::lock_guard lock(d->Lock);
    Private::Suppression suppression;
    suppression.SysPath = sysPath;
    // A negative duration counts as 0, which has expired by the next event and suppresses nothing.
    suppression.Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(durationMs, 0));
    d->Suppressions.push_back(std::move(suppression));
}

void TDeviceMonitor::SuppressEventsFor(quint16 vendorId, quint16 productId, const QString& serial, int durationMs)
{
    std::lock_guard lock(d->Lock);
    Private::Suppression suppression;
    suppression.VendorId = vendorId;
    suppression.ProductId = productId;
    suppression.Serial = serial;
    suppression.Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(std::max(durationMs, 0));
    d->Suppressions.push_back(std::move(suppression));
}

// Ends the subscriptions first, so events already posted reach no handler, then stops the source
// and joins its threads. A repeated call finds nothing to stop, and a later Subscribe starts the
// source again.
void TDeviceMonitor::Shutdown()
{
    {
        std::lock_guard lock(d->Lock);
        for (const auto& subscriber : d->Subscribers)
            subscriber->Alive = false;
        d->Subscribers.clear();
        d->Suppressions.clear();
    }
    std::lock_guard control(d->ControlLock);
    d->StopSource();
}

TDeviceMonitor& DeviceMonitor()
{
    static TDeviceMonitor monitor;
    return monitor;
}

void FinalizeDeviceMonitor()
{
    // Joins the threads at a chosen moment instead of during static destruction, where the
    // destructor's own Shutdown then finds nothing left to stop.
    DeviceMonitor().Shutdown();
}
