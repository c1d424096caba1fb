#pragma once
// Device arrival and removal: the USB devices and tty ports of the machine, and the events
// when they come and go. This is what the system's components got from WM_DEVICECHANGE.
//
// Where it comes from: libudev. Enumeration reads sysfs (subsystem "usb" devtype
// "usb_device", and subsystem "tty"). A USB device's identity is read from the sysfs
// attributes of the usb_device itself ("idVendor", "idProduct", "serial", "manufacturer",
// "product"), never from udev's ID_* properties, which only exist where udevd runs. A tty
// on a USB adapter carries the identity of its usb_device ancestor. Events come from a
// netlink monitor on "udev" where udevd runs (/run/udev/control exists), else on "kernel"
// (containers, sandboxes): both carry the same actions and paths.
//
// Model:
//   - TDeviceInfo: one device (USB device or tty), with its sysfs path, kernel name, device
//     node and, when it is or hangs on a USB device, that device's identity.
//   - TDeviceEvent: an action on a device; its predicates give the notices the components
//     act on: a port arrived (a tty port was added; its device path is Device.DevNode), a
//     port left, a USB device arrived or left (with its identity), and "device nodes
//     changed" (any USB device or tty was added or removed).
//   - TDeviceEventSource: where enumeration and events come from. TUdevDeviceEventSource is
//     the real one; TFakeDeviceEventSource lets tests plug and unplug made-up devices.
//   - TDeviceMonitor (DeviceMonitor()): the process-wide monitor. Components subscribe to
//     it; it runs its source while anyone is subscribed and delivers every event to every
//     subscriber on the UI thread, in the order the events happened.
//
// Removals: a removed device's sysfs entry is gone, so a remove event cannot read
// attributes. The monitor remembers every device it enumerated at start or saw arrive, and
// completes a removal from what it knew (identity, device node, whether it was a port).
// The start's enumeration runs on a thread of its own after the source started watching, so
// subscribing does not wait for a device scan; events wait for that enumeration before they
// are applied and delivered.
//
// Our own interface claims: claiming an FTDI chip's interface for bit-bang writes unbinds
// its kernel driver and the tty leaves; re-attaching the driver brings it back. Those are
// not plug events. SuppressEventsFor drops the events of one device (and of everything
// beneath it) for a while; call it just before the claim, with a duration that covers the
// claim and the re-attach.
//
// Error model: nothing throws. A machine without sysfs enumerates nothing; a monitor that
// cannot be made (no netlink) delivers nothing, and Running() tells.
// Thread-safety: every TDeviceMonitor call may be made from any thread; handlers run on the
// UI thread. A source's Enumerate may be called from any thread.
#include <QString>
#include <QtGlobal>
#include <functional>
#include <memory>
#include <vector>

enum class TDeviceKind { UsbDevice, Tty };
enum class TDeviceAction { Add, Remove, Change, Other };

// A USB device's identity, from its sysfs attributes. Texts are empty when the device
// gives none.
struct TUsbDeviceIdentity {
    quint16 VendorId = 0;
    quint16 ProductId = 0;
    QString Serial;
    QString Manufacturer;
    QString Product;
    // The usb_device's sysfs path and kernel name ("1-1.2").
    QString SysPath;
    QString SysName;
    bool operator==(const TUsbDeviceIdentity&) const = default;
};

struct TDeviceInfo {
    TDeviceKind Kind = TDeviceKind::Tty;
    // The device's sysfs path ("/sys/devices/.../ttyUSB0/tty/ttyUSB0") and kernel name.
    QString SysPath;
    QString SysName;
    // Its device node ("/dev/ttyUSB0", "/dev/bus/usb/001/004"); empty when it has none.
    QString DevNode;
    // For a tty: it stands for a real port (it has a parent device, and a UART port that
    // reports its type reports one). Always false for a USB device.
    bool IsPort = false;
    // Usb holds the identity: always for a USB device, for a tty when it hangs on one.
    bool HasUsb = false;
    TUsbDeviceIdentity Usb;
    bool operator==(const TDeviceInfo&) const = default;
};

struct TDeviceEvent {
    TDeviceAction Action = TDeviceAction::Other;
    TDeviceInfo Device;

    // A tty port was added (Windows: DBT_DEVICEARRIVAL of a port); Device.DevNode names it.
    bool IsPortArrival() const;
    // A tty port was removed (DBT_DEVICEREMOVECOMPLETE of a port).
    bool IsPortRemoval() const;
    // A USB device was added or removed (the device-interface notices of USB devices).
    bool IsUsbArrival() const;
    bool IsUsbRemoval() const;
    // A USB device or a tty was added or removed (DBT_DEVNODES_CHANGED).
    bool ChangesDeviceNodes() const;
};

// The events of a source go to a sink; a source calls it from one thread at a time.
using TDeviceEventSink = std::function<void(const TDeviceEvent& event)>;

class TDeviceEventSource {
public:
    virtual ~TDeviceEventSource() = default;
    // The USB devices and tty ports present now (ttys without a parent device are left
    // out). Callable from any thread, whether started or not.
    virtual std::vector<TDeviceInfo> Enumerate() = 0;
    // Starts reporting events to sink; false when the source cannot watch (it then reports
    // nothing). A started source is started again only after Stop.
    virtual bool Start(TDeviceEventSink sink) = 0;
    // Stops reporting: when it returns, sink is not running and is never called again.
    // Never call it from inside the sink.
    virtual void Stop() = 0;
};

// The real source: libudev enumeration and a netlink monitor on a thread of its own. The
// thread waits in poll at most 200 ms at a time and also wakes on Stop, so Stop returns
// promptly.
class TUdevDeviceEventSource : public TDeviceEventSource {
public:
    TUdevDeviceEventSource();
    ~TUdevDeviceEventSource() override;
    std::vector<TDeviceInfo> Enumerate() override;
    bool Start(TDeviceEventSink sink) override;
    void Stop() override;
    // The netlink group the running monitor listens on: "udev" or "kernel"; "" when it does
    // not run.
    QString MonitorName() const;
    // True when udevd runs here (its control socket exists), so "udev" events come.
    static bool UdevDaemonRunning();

private:
    struct Private;
    std::unique_ptr<Private> d;
};

// The test source: a table of made-up present devices and events injected by the test.
// Events are reported on the thread that injects them, only while started (a device
// plugged in while stopped is present, but its arrival is not reported).
class TFakeDeviceEventSource : public TDeviceEventSource {
public:
    TFakeDeviceEventSource();
    ~TFakeDeviceEventSource() override;
    std::vector<TDeviceInfo> Enumerate() override;
    bool Start(TDeviceEventSink sink) override;
    void Stop() override;
    bool Started() const;

    // Plugs in a USB device (made-up sysfs path "/sys/devices/fake/usb1/1-<n>", kernel name
    // "1-<n>") and reports its arrival. Returns the device as reported.
    TDeviceInfo PlugUsbDevice(quint16 vendorId, quint16 productId, const QString& serial = {},
                              const QString& manufacturer = {}, const QString& product = {});
    // Adds the tty port devNode ("/dev/ttyUSB0") beneath the USB device at usbSysPath, or a
    // built-in port when usbSysPath is empty or unknown, and reports its arrival.
    TDeviceInfo PlugTty(const QString& devNode, const QString& usbSysPath = {});
    // Removes the device and everything beneath it, reporting the removals children first.
    // False when no present device has that path.
    bool Unplug(const QString& sysPath);
    // Reports event as given, changing no present device (a "change", or a removal built
    // by the test).
    void Inject(const TDeviceEvent& event);

private:
    struct Private;
    std::unique_ptr<Private> d;
};

using TDeviceEventHandler = std::function<void(const TDeviceEvent& event)>;
using TDeviceSubscription = quint64;

class TDeviceMonitor {
public:
    TDeviceMonitor();
    ~TDeviceMonitor();
    TDeviceMonitor(const TDeviceMonitor&) = delete;
    TDeviceMonitor& operator=(const TDeviceMonitor&) = delete;

    // Replaces the event source (nullptr: a new TUdevDeviceEventSource, the default). A
    // running source is stopped first, and the new one started when anyone is subscribed;
    // events of the old source not yet delivered are dropped.
    void SetEventSource(std::shared_ptr<TDeviceEventSource> source);
    std::shared_ptr<TDeviceEventSource> EventSource() const;

    // The USB devices and tty ports present now, from the source.
    std::vector<TDeviceInfo> Enumerate() const;

    // Adds a handler; the source starts with the first subscription. The handler runs on
    // the UI thread for every event of a USB device or tty (changes included); one
    // handler's exception goes to the application's exception handler and the others still
    // run. Returns the subscription's number (never 0).
    TDeviceSubscription Subscribe(TDeviceEventHandler handler);
    // Removes a handler: from then on it is not called, not even for events already queued.
    // The source stops with the last subscription. Unknown numbers are ignored.
    void Unsubscribe(TDeviceSubscription subscription);
    // True while the source is started and watching.
    bool Running() const;

    // Drops, for durationMs from now, the events of the device at sysPath and of every
    // device beneath it (a USB device's ttys), and of the devices whose USB ancestor it is.
    void SuppressEventsFor(const QString& sysPath, int durationMs);
    // The same for the USB device with this identity (serial compared exactly; an empty
    // serial matches a device without one) and everything on it.
    void SuppressEventsFor(quint16 vendorId, quint16 productId, const QString& serial, int durationMs);

    // Stops the source and drops every subscription; the program's end.
    void Shutdown();

private:
    struct Private;
    std::shared_ptr<Private> d;
};

// The process-wide monitor that the components use.
TDeviceMonitor& DeviceMonitor();
// Stops it at program end (after the components that subscribe are gone).
void FinalizeDeviceMonitor();
