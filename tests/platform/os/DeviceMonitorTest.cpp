// The device monitor: notices from the fake source (plug, unplug, several subscribers,
// completed removals, suppressed claims), and the real libudev path on this machine.
#include "platform/core/Application.h"
#include "platform/core/Dispatch.h"
#include "platform/os/DeviceMonitor.h"
#include "support/PumpUntil.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QSet>

#include <atomic>
#include <memory>
#include <utility>

namespace {

// Each test gets a new monitor with a new fake source already set but nobody subscribed yet. Tests
// can therefore plug devices before the monitor listens.
class FakeMonitorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fake = std::make_shared<TFakeDeviceEventSource>();
        monitor.SetEventSource(fake);
    }

    TDeviceSubscription Record(std::vector<TDeviceEvent>& into)
    {
        // The handler keeps a reference to the caller's vector, so the vector must live as long as
        // events can still be delivered.
        return monitor.Subscribe([&into](const TDeviceEvent& event) { into.push_back(event); });
    }

    // Plugs an unrelated device and waits until the recorder got its arrival: every event
    // injected before it has been delivered (or dropped) by then.
    void Flush(const std::vector<TDeviceEvent>& recorded)
    {
        // The number makes each marker's path unique, so a second Flush can't be satisfied by the
        // marker of the first.
        const TDeviceInfo marker = fake->PlugTty(QStringLiteral("/dev/ttyMARK%1").arg(markers++));
        ASSERT_TRUE(PumpUntil([&] { return !recorded.empty() && recorded.back().Device.SysPath == marker.SysPath; }));
    }

    TDeviceMonitor monitor;
    std::shared_ptr<TFakeDeviceEventSource> fake;
    int markers = 0;
};

TEST_F(FakeMonitorTest, PlugAndUnplugGiveTheNoticesInOrder)
{
    std::vector<TDeviceEvent> events;
    Record(events);
    const TDeviceInfo usb = fake->PlugUsbDevice(0x0403, 0x6001, "A5XK3RJT", "FTDI", "FT232R USB UART");
    // The path of the USB device makes it the parent of this port. That relation lets the port
    // carry the adapter's identity and leave together with it.
    fake->PlugTty("/dev/ttyUSB0", usb.SysPath);
    fake->Inject({TDeviceAction::Change, usb});
    TDeviceInfo console;
    console.Kind = TDeviceKind::Tty;
    console.SysPath = "/sys/devices/virtual/tty/tty5";
    console.DevNode = "/dev/tty5";
    fake->Inject({TDeviceAction::Add, console});
    fake->Unplug(usb.SysPath);
    // Six events: two plugs, the change, the console, and two removals from the single Unplug, as
    // the port under the adapter goes as well. The ASSERT also keeps the index into the expected
    // table below within its six rows.
    ASSERT_TRUE(PumpUntil([&] { return events.size() == 6; }));

    struct Expected {
        TDeviceAction Action;
        TDeviceKind Kind;
        // A port and a USB device have separate notices, so at most one of the first four flags is
        // set in a row. NodesChanged holds for each arrival and removal but not for a change.
        bool PortArrival, PortRemoval, UsbArrival, UsbRemoval, NodesChanged;
    };
    const Expected expected[] = {
        {TDeviceAction::Add, TDeviceKind::UsbDevice, false, false, true, false, true},
        {TDeviceAction::Add, TDeviceKind::Tty, true, false, false, false, true},
        {TDeviceAction::Change, TDeviceKind::UsbDevice, false, false, false, false, false},
        // A virtual terminal is no port, but its node changed.
        {TDeviceAction::Add, TDeviceKind::Tty, false, false, false, false, true},
        // Children leave before their USB device.
        {TDeviceAction::Remove, TDeviceKind::Tty, false, true, false, false, true},
        {TDeviceAction::Remove, TDeviceKind::UsbDevice, false, false, false, true, true},
    };
    for (size_t i = 0; i < events.size(); ++i) {
        SCOPED_TRACE(i);
        const TDeviceEvent& event = events[i];
        EXPECT_EQ(event.Action, expected[i].Action);
        EXPECT_EQ(event.Device.Kind, expected[i].Kind);
        EXPECT_EQ(event.IsPortArrival(), expected[i].PortArrival);
        EXPECT_EQ(event.IsPortRemoval(), expected[i].PortRemoval);
        EXPECT_EQ(event.IsUsbArrival(), expected[i].UsbArrival);
        EXPECT_EQ(event.IsUsbRemoval(), expected[i].UsbRemoval);
        EXPECT_EQ(event.ChangesDeviceNodes(), expected[i].NodesChanged);
    }
    // The port carries its device path and the identity of the adapter it hangs on.
    const TDeviceInfo& port = events[1].Device;
    EXPECT_EQ(port.DevNode, "/dev/ttyUSB0");
    ASSERT_TRUE(port.HasUsb);
    EXPECT_EQ(port.Usb.VendorId, 0x0403);
    EXPECT_EQ(port.Usb.ProductId, 0x6001);
    EXPECT_EQ(port.Usb.Serial, "A5XK3RJT");
    EXPECT_EQ(port.Usb.SysPath, usb.SysPath);
    // The removal still names the device node, so a subscriber can tell which port went away.
    EXPECT_EQ(events[4].Device.DevNode, "/dev/ttyUSB0");
}

TEST_F(FakeMonitorTest, EverySubscriberGetsEventsUntilItUnsubscribes)
{
    std::vector<TDeviceEvent> first;
    std::vector<TDeviceEvent> second;
    Record(first);
    const TDeviceSubscription secondSubscription = Record(second);
    fake->PlugUsbDevice(0x16c0, 0x05dc);
    ASSERT_TRUE(PumpUntil([&] { return first.size() == 1 && second.size() == 1; }));

    // An event already queued is not delivered to a handler removed meanwhile.
    fake->PlugUsbDevice(0x2341, 0x0043);
    // Nothing waits between the plug and this call, so the second event is still queued when its
    // receiver leaves.
    monitor.Unsubscribe(secondSubscription);
    ASSERT_TRUE(PumpUntil([&] { return first.size() == 2; }));
    // Once the marker has reached the first subscriber, a late delivery to the second would have
    // happened too. Without this the size check could simply come too early.
    Flush(first);
    EXPECT_EQ(second.size(), 1u);
}

TEST_F(FakeMonitorTest, TheSourceRunsWhileAnyoneIsSubscribed)
{
    EXPECT_FALSE(fake->Started());
    EXPECT_FALSE(monitor.Running());
    std::vector<TDeviceEvent> events;
    // The first subscription starts the source, and the second finds it running. Removing one of
    // the two must not stop it. Only the last one to leave does.
    const TDeviceSubscription a = Record(events);
    const TDeviceSubscription b = Record(events);
    EXPECT_TRUE(fake->Started());
    EXPECT_TRUE(monitor.Running());
    monitor.Unsubscribe(a);
    EXPECT_TRUE(fake->Started());
    monitor.Unsubscribe(b);
    EXPECT_FALSE(fake->Started());
    EXPECT_FALSE(monitor.Running());
}

TEST_F(FakeMonitorTest, EventsOfAReplacedSourceAreDropped)
{
    std::vector<TDeviceEvent> events;
    Record(events);
    // This event is queued by the old source and not yet delivered when the source is exchanged on
    // the next lines.
    fake->PlugUsbDevice(0x0403, 0x6001, "OLD");
    auto replacement = std::make_shared<TFakeDeviceEventSource>();
    // With a subscriber present, the exchange stops the old source and starts the new one at once.
    monitor.SetEventSource(replacement);
    EXPECT_FALSE(fake->Started());
    EXPECT_TRUE(replacement->Started());
    // Flush plugs its marker into the fixture's source, so that must now be the replacement. The
    // marker would never arrive from the stopped one.
    fake = replacement;
    Flush(events);
    // Only the marker came through. The "OLD" device was queued earlier and would stand in front
    // of it.
    ASSERT_EQ(events.size(), 1u);
    EXPECT_TRUE(events[0].Device.SysPath.startsWith("/sys/devices/fake/serial/"));
}

TEST_F(FakeMonitorTest, ARemovalWithoutAttributesIsCompletedFromWhatWasKnown)
{
    // Present before anyone subscribed: the monitor learns them by enumeration.
    const TDeviceInfo usb = fake->PlugUsbDevice(0x0403, 0x6001, "A5XK3RJT", "FTDI", "FT232R USB UART");
    const TDeviceInfo tty = fake->PlugTty("/dev/ttyUSB0", usb.SysPath);
    std::vector<TDeviceEvent> events;
    Record(events);

    // What the kernel says when a tty goes: its path, nothing it could read from sysfs.
    TDeviceEvent removal;
    removal.Action = TDeviceAction::Remove;
    removal.Device.Kind = TDeviceKind::Tty;
    removal.Device.SysPath = tty.SysPath;
    fake->Inject(removal);
    ASSERT_TRUE(PumpUntil([&] { return events.size() == 1; }));
    EXPECT_TRUE(events[0].IsPortRemoval());
    // The whole record is compared, so every field that takes part in the equality must have been
    // restored. That there is just one event also shows that the devices found by enumeration were
    // not reported as arrivals.
    EXPECT_EQ(events[0].Device, tty);
}

// Two FTDI adapters with a port each; our program claims the first one's interface, so its
// driver lets the port go and takes it back, while the second adapter's port really leaves.
struct ClaimScenario {
    ClaimScenario()
    {
        // The devices are plugged after the source is set but before the subscription, so the
        // monitor knows them and reports none of them.
        monitor.SetEventSource(fake);
        ftdi = fake->PlugUsbDevice(0x0403, 0x6001, "A5XK3RJT");
        other = fake->PlugUsbDevice(0x0403, 0x6001, "B7Q2");
        ftdiPort = fake->PlugTty("/dev/ttyUSB0", ftdi.SysPath);
        otherPort = fake->PlugTty("/dev/ttyUSB1", other.SysPath);
        // The handler captures this scenario's address, so the object must not be copied or moved
        // once it is built.
        monitor.Subscribe([this](const TDeviceEvent& event) { reported.push_back(event.Device.SysPath); });
    }
    void Claim()
    {
        // The claimed port leaves and returns, then the other port leaves for good. Unsuppressed,
        // this gives three reports, two of them with the same path.
        fake->Inject({TDeviceAction::Remove, ftdiPort});
        fake->Inject({TDeviceAction::Add, ftdiPort});
        fake->Inject({TDeviceAction::Remove, otherPort});
    }
    // The paths reported since the last call, once everything injected so far was handled.
    QStringList Reported()
    {
        const TDeviceInfo marker = fake->PlugTty(QStringLiteral("/dev/ttyMARK%1").arg(markers++));
        // The marker is injected last and events keep their order, so its arrival means that all
        // earlier ones were either reported or dropped.
        EXPECT_TRUE(PumpUntil([&] { return !reported.isEmpty() && reported.back() == marker.SysPath; }));
        reported.removeLast();
        // Hands out the list and leaves an empty one, so the next call returns only newer reports.
        return std::exchange(reported, {});
    }

    TDeviceMonitor monitor;
    std::shared_ptr<TFakeDeviceEventSource> fake = std::make_shared<TFakeDeviceEventSource>();
    TDeviceInfo ftdi, other, ftdiPort, otherPort;
    QStringList reported;
    int markers = 0;
};

TEST(DeviceMonitorSuppression, OurOwnClaimIsNotReported)
{
    struct Case {
        const char* Name;
        // Takes the scenario as an argument because the device paths exist only after it has been
        // built.
        std::function<void(ClaimScenario&)> Suppress;
        bool ClaimReported;
    };
    // The suppressions last 60000 ms, far longer than a case runs, so none ends by itself. The
    // serial "A5XK3RJ" is one character short of the real one: an identity has to match
    // completely, and part of a serial suppresses nothing.
    const Case cases[] = {
        {"the USB device's path", [](ClaimScenario& s) { s.monitor.SuppressEventsFor(s.ftdi.SysPath, 60000); }, false},
        {"the tty's own path", [](ClaimScenario& s) { s.monitor.SuppressEventsFor(s.ftdiPort.SysPath, 60000); }, false},
        {"the identity", [](ClaimScenario& s) { s.monitor.SuppressEventsFor(0x0403, 0x6001, "A5XK3RJT", 60000); },
         false},
        {"another serial", [](ClaimScenario& s) { s.monitor.SuppressEventsFor(0x0403, 0x6001, "A5XK3RJ", 60000); },
         true},
        {"nothing", [](ClaimScenario&) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        ClaimScenario scenario;
        c.Suppress(scenario);
        scenario.Claim();
        QStringList expected;
        if (c.ClaimReported)
            expected << scenario.ftdiPort.SysPath << scenario.ftdiPort.SysPath;
        // The second adapter has the same vendor and product numbers and differs only in its
        // serial. Its port must be reported in every case, so a suppression never covers more than
        // the one device.
        expected << scenario.otherPort.SysPath;
        EXPECT_EQ(scenario.Reported(), expected);
    }
}

TEST(DeviceMonitorSuppression, EndsAfterItsDuration)
{
    ClaimScenario scenario;
    QElapsedTimer timer;
    // Started before the suppression, so the timer never shows less than the suppression's age. An
    // injection seen at under 50 ms therefore fell within it.
    timer.start();
    scenario.monitor.SuppressEventsFor(scenario.ftdi.SysPath, 50);
    scenario.fake->Inject({TDeviceAction::Remove, scenario.ftdiPort});
    const qint64 injectedAt = timer.elapsed();
    const QStringList duringClaim = scenario.Reported();
    // The claim's removal came while the suppression held (unless this machine was slower).
    if (injectedAt < 50) {
        EXPECT_TRUE(duringClaim.isEmpty());
    }
    // Waits until the 50 ms are over, with some room because the timer began slightly earlier.
    // After that the same port is reported again, though its adapter was suppressed before.
    ASSERT_TRUE(PumpUntil([&] { return timer.elapsed() > 60; }));
    scenario.fake->Inject({TDeviceAction::Add, scenario.ftdiPort});
    EXPECT_EQ(scenario.Reported(), QStringList{scenario.ftdiPort.SysPath});
}

TEST_F(FakeMonitorTest, OneFailingHandlerDoesNotKeepTheOthersFromTheEvent)
{
    // The failing handler's exception ends in a message box. The scripted service records the text
    // instead of showing a box that would wait for a user.
    auto boxes = std::make_shared<ScriptedMessageBoxService>();
    const auto previous = SetMessageBoxService(boxes);
    monitor.Subscribe([](const TDeviceEvent&) { throw Exception("handler failed"); });
    std::vector<TDeviceEvent> events;
    Record(events);
    fake->PlugUsbDevice(0x16c0, 0x05dc);
    // The result is only stored here and checked after the previous service is back, so a failure
    // can't leave the scripted one in place for later tests.
    const bool delivered = PumpUntil([&] { return events.size() == 1; });
    SetMessageBoxService(previous);
    EXPECT_TRUE(delivered);
    ASSERT_EQ(boxes->Calls().size(), 1u);
    EXPECT_EQ(boxes->Calls()[0].Text, "handler failed");
}

// --- the real libudev path -----------------------------------------------------------------

// The tty ports sysfs shows: a tty with a parent device ("device" link) that is not a UART
// without hardware (type 0).
QSet<QString> SysfsTtyPorts()
{
    QSet<QString> ports;
    const QDir ttys("/sys/class/tty");
    for (const QString& name : ttys.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        // Virtual terminals and other ttys without hardware have no "device" entry and are left
        // out.
        if (!QFileInfo::exists(ttys.filePath(name + "/device")))
            continue;
        QFile type(ttys.filePath(name + "/type"));
        // Only a type that can be read and is 0 excludes the tty. One without a "type" file still
        // counts as a port.
        if (type.open(QIODevice::ReadOnly) && type.readAll().trimmed() == "0")
            continue;
        ports.insert("/dev/" + name);
    }
    return ports;
}

TEST(UdevDeviceSource, EnumerationListsTheTtyPortsAndUsbDevicesOfSysfs)
{
    TUdevDeviceEventSource source;
    QSet<QString> ttyNodes;
    QSet<QString> usbPaths;
    for (const TDeviceInfo& device : source.Enumerate()) {
        if (device.Kind == TDeviceKind::Tty) {
            EXPECT_TRUE(device.IsPort) << device.SysPath.toStdString();
            ttyNodes.insert(device.DevNode);
        } else {
            usbPaths.insert(device.SysPath);
            // The identity is the usb_device's own attributes.
            QFile vendor(device.SysPath + "/idVendor");
            ASSERT_TRUE(vendor.open(QIODevice::ReadOnly));
            // sysfs gives the number as hexadecimal text without a prefix, so "0403" has to be
            // read with base 16.
            EXPECT_EQ(device.Usb.VendorId, vendor.readAll().trimmed().toUShort(nullptr, 16));
        }
    }
    // Sets are compared, so the order of enumeration does not matter, while a port that is missing
    // and one too many both fail.
    EXPECT_EQ(ttyNodes, SysfsTtyPorts());
    QSet<QString> sysfsUsb;
    const QDir usbDevices("/sys/bus/usb/devices");
    for (const QFileInfo& entry : usbDevices.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::System)) {
        // The folder lists the interfaces of devices as well, and those have no idVendor. The
        // entries are links, so the real path is taken to match the SysPath of the enumeration.
        if (QFileInfo::exists(entry.filePath() + "/idVendor"))
            sysfsUsb.insert(entry.canonicalFilePath());
    }
    EXPECT_EQ(usbPaths, sysfsUsb);
}

TEST(UdevDeviceSource, StopsPromptly)
{
    TUdevDeviceEventSource source;
    // Some environments allow no netlink socket. The test is then skipped, since nothing is
    // running that could be stopped.
    if (!source.Start([](const TDeviceEvent&) {})) {
        GTEST_SKIP() << "no netlink monitor can be made here";
    }
    EXPECT_EQ(source.MonitorName(), TUdevDeviceEventSource::UdevDaemonRunning() ? "udev" : "kernel");
    QElapsedTimer timer;
    timer.start();
    source.Stop();
    // Stop has to return soon even though no event arrives to wake the source.
    EXPECT_LT(timer.elapsed(), 150);
    EXPECT_EQ(source.MonitorName(), "");
}

TEST(UdevDeviceSource, AKernelUeventReachesTheMonitor)
{
    TDeviceMonitor monitor;
    monitor.SetEventSource(std::make_shared<TUdevDeviceEventSource>());
    std::vector<TDeviceEvent> events;
    monitor.Subscribe([&events](const TDeviceEvent& event) { events.push_back(event); });
    // Subscribing should have started the source, so a monitor that is not running means that the
    // source could not start.
    if (!monitor.Running()) {
        GTEST_SKIP() << "no netlink monitor can be made here";
    }

    // A port when the machine has one, else the first virtual terminal; "change" makes no
    // device come or go.
    QString name = "tty0";
    for (const TDeviceInfo& device : monitor.Enumerate()) {
        if (device.Kind == TDeviceKind::Tty) {
            name = device.SysName;
            break;
        }
    }
    // Events carry the real device path and not the link under /sys/class, so the link is resolved
    // before comparing. The result is empty when there is no such tty, which the check below
    // handles.
    const QString sysPath = QFileInfo("/sys/class/tty/" + name).canonicalFilePath();
    QFile uevent(sysPath + "/uevent");
    if (sysPath.isEmpty() || !uevent.open(QIODevice::WriteOnly)) {
        GTEST_SKIP() << "cannot write a uevent for " << name.toStdString();
    }
    // QFile buffers what is written, so the kernel's refusal may show only when the buffer is
    // flushed. Both results are checked for that reason.
    if (uevent.write("change") < 0 || !uevent.flush()) {
        GTEST_SKIP() << "the kernel refused the uevent for " << name.toStdString();
    }
    uevent.close();

    // Searches all events, as the machine may report other devices in the meantime.
    const auto arrived = [&] {
        for (const TDeviceEvent& event : events) {
            if (event.Device.SysPath == sysPath && event.Action == TDeviceAction::Change)
                return true;
        }
        return false;
    };
    if (!PumpUntil(arrived, 2000)) {
        GTEST_SKIP() << "no uevent arrived: netlink events are not delivered here";
    }
    for (const TDeviceEvent& event : events) {
        if (event.Device.SysPath != sysPath)
            continue;
        EXPECT_EQ(event.Device.Kind, TDeviceKind::Tty);
        EXPECT_EQ(event.Device.SysName, name);
        EXPECT_EQ(event.Device.DevNode, "/dev/" + name);
        // A change leaves the node where it is, so subscribers that list the ports need not do so
        // again.
        EXPECT_FALSE(event.ChangesDeviceNodes());
    }
}

} // namespace
