// The USB and serial-port arrival detector, driven by the device monitor's fake source.
#include "platform/core/Dispatch.h"
#include "platform/core/Properties.h"
#include "platform/os/DeviceMonitor.h"
#include "platform/os/SerialPortMap.h"
#include "platform/rtl/Classes.h"
#include "programmers/qv_usb_detector.h"
#include "support/PumpUntil.h"

#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTemporaryDir>

#include <memory>

namespace {

// Runs everything already queued for the UI thread (posted before this call).
void Drain()
{
    // The probe goes to the back of the queue, so once it has run, whatever was posted earlier has
    // run too. Tests call this before asserting that something did not happen. A timeout here is
    // fatal only to this helper: the calling test records the failure and goes on.
    bool reached = false;
    PostToUi([&reached] { reached = true; });
    ASSERT_TRUE(PumpUntil([&] { return reached; }));
}

// One OnUsbDetect call as the handler got it. InOut is 1 for an arrival and 0 for a removal, and
// -1 can only mean that nobody set it. The defaulted comparison lets a test check a whole call in
// one EXPECT_EQ.
struct UsbCall {
    QString Name, Vid, Pid;
    int InOut = -1;
    bool operator==(const UsbCall&) const = default;
};

struct ComCall {
    QString Port;
    int InOut = -1;
    bool operator==(const ComCall&) const = default;
};

// GoogleTest finds this printer by argument-dependent lookup, so it has to stay in the same
// namespace as UsbCall; elsewhere a failed comparison would show raw bytes.
std::ostream& operator<<(std::ostream& out, const UsbCall& call)
{
    return out << call.Name.toStdString() << "," << call.Vid.toStdString() << "," << call.Pid.toStdString() << ","
               << call.InOut;
}

std::ostream& operator<<(std::ostream& out, const ComCall& call)
{
    return out << call.Port.toStdString() << "," << call.InOut;
}

} // namespace

// Readable failures for the port records.
void PrintTo(const TQvComInfo& info, std::ostream* out)
{
    *out << "{" << info.sPort.toStdString() << ", " << info.iPort << ", " << info.PortType.toStdString() << ", "
         << info.VID.toStdString() << ", " << info.PID.toStdString() << ", " << info.Serial.toStdString() << ", "
         << info.Manufacturer.toStdString() << ", " << info.Chip.toStdString() << "}";
}

namespace {

// Events travel from the fake source through the device monitor to the detector, whose handlers
// append to the three vectors below. Tests plug or unplug something, pump until a vector has the
// size they expect, and then compare its contents.
class UsbDetectorTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // This runs before each test, so the registration has to bear being repeated within one
        // process.
        RegisterUsbDetectorClasses();
        fake = std::make_shared<TFakeDeviceEventSource>();
        // The source is swapped before the detector is built, so whatever the detector asks the
        // monitor during its construction is already answered by the fake and not by the machine
        // running the tests.
        DeviceMonitor().SetEventSource(fake);
        detector = std::make_unique<TQvUsbDetector>(nullptr);
        detector->OnUsbDetect = [this](TObject* sender, const QString& name, const QString& vid, const QString& pid,
                                       int inout) {
            EXPECT_EQ(sender, detector.get());
            usbCalls.push_back({name, vid, pid, inout});
        };
        detector->OnComDetect = [this](TObject*, const QString& port, int inout) {
            comCalls.push_back({port, inout});
        };
        detector->OnNewComInfo = [this](TObject*, const std::vector<TQvComInfo>& info, int count) {
            EXPECT_EQ(count, int(info.size()));
            comInfo.push_back(info);
        };
    }

    // The handlers capture this fixture, and the vectors they fill are declared after the
    // detector, so they would be destroyed before it. Resetting the detector by hand ends it while
    // they still exist, and before the monitor loses the fake source.
    void TearDown() override
    {
        detector.reset();
        DeviceMonitor().SetEventSource(nullptr);
    }

    // Plugs an FT232R adapter and its port, and waits until the port's details arrived.
    TDeviceInfo PlugFt232r(const QString& serial, const QString& port)
    {
        const TDeviceInfo usb = fake->PlugUsbDevice(0x0403, 0x6001, serial, "FTDI", "FT232R USB UART");
        // The adapter's SysPath makes it the parent of the port, which is what ties the port to
        // the adapter's IDs and serial number.
        fake->PlugTty(port, usb.SysPath);
        // The details are the last thing to arrive, so callers may count on the USB and port calls
        // being recorded already. The wait ends at once if comInfo already holds something, so the
        // helper only works for the first port of a test. It uses EXPECT because ASSERT cannot be
        // used in a function that returns a value.
        EXPECT_TRUE(PumpUntil([&] { return !comInfo.empty(); }));
        return usb;
    }

    std::shared_ptr<TFakeDeviceEventSource> fake;
    std::unique_ptr<TQvUsbDetector> detector;
    std::vector<UsbCall> usbCalls;
    std::vector<ComCall> comCalls;
    // One entry per OnNewComInfo call, each with the whole list that call delivered.
    std::vector<std::vector<TQvComInfo>> comInfo;
};

TEST_F(UsbDetectorTest, AUsbAspIsNamedWhenItArrivesAndLeaves)
{
    const TDeviceInfo usbAsp = fake->PlugUsbDevice(0x16c0, 0x05dc, {}, "www.fischl.de", "USBasp");
    ASSERT_TRUE(PumpUntil([&] { return usbCalls.size() == 1; }));
    // The IDs are written as four upper-case hexadecimal digits with leading zeros kept: 0x05dc
    // becomes "PID_05DC". The name comes from the ID pair, as the device was plugged without a
    // serial number.
    EXPECT_EQ(usbCalls[0], (UsbCall{"ZEP-USBASP", "VID_16C0", "PID_05DC", 1}));
    EXPECT_EQ(detector->ArrivedNames().ToStringList(), QStringList{"ZEP-USBASP"});

    fake->Unplug(usbAsp.SysPath);
    ASSERT_TRUE(PumpUntil([&] { return usbCalls.size() == 2; }));
    EXPECT_EQ(usbCalls[1], (UsbCall{"ZEP-USBASP", "VID_16C0", "PID_05DC", 0}));
    // The removal call still carried the name, but afterwards the list of arrived names no longer
    // holds it.
    EXPECT_EQ(detector->ArrivedNames().Count(), 0);
}

TEST_F(UsbDetectorTest, OtherDevicesAreNamedByTheirInstanceText)
{
    struct Case {
        quint16 Vendor, Product;
        QString Serial;
        const char* Vid;
        const char* Pid;
    };
    const Case cases[] = {
        {0x0403, 0x6001, "A5XK3RJT", "VID_0403", "PID_6001"},
        // Only the USBasp's own pair gets the programmer's name.
        {0x16c0, 0x05dd, "ab12", "VID_16C0", "PID_05DD"},
        // Without a serial number the kernel name stands for the device.
        {0x2341, 0x0043, "", "VID_2341", "PID_0043"},
    };
    for (const Case& c : cases) {
        usbCalls.clear();
        const TDeviceInfo device = fake->PlugUsbDevice(c.Vendor, c.Product, c.Serial);
        const QString name = c.Serial.isEmpty() ? device.SysName : c.Serial;
        // The device goes again without any wait after its arrival. Both calls must still come, in
        // order and with the same name, so neither may be dropped or merged with the other.
        fake->Unplug(device.SysPath);
        ASSERT_TRUE(PumpUntil([&] { return usbCalls.size() == 2; }));
        EXPECT_EQ(usbCalls[0], (UsbCall{name, c.Vid, c.Pid, 1}));
        EXPECT_EQ(usbCalls[1], (UsbCall{name, c.Vid, c.Pid, 0}));
    }
}

TEST_F(UsbDetectorTest, AnFt232rPortIsLookedUpAfterItsAdapterArrived)
{
    const TDeviceInfo adapter = PlugFt232r("A5XK3RJT", "/dev/ttyUSB0");
    // The helper waited only for the port's details, so finding exactly one port call here shows
    // that the arrival was reported by then, and once.
    ASSERT_EQ(comCalls.size(), 1u);
    EXPECT_EQ(comCalls[0], (ComCall{"/dev/ttyUSB0", 1}));
    EXPECT_EQ(detector->LastPort(), QByteArray("/dev/ttyUSB0"));

    ASSERT_EQ(comInfo.size(), 1u);
    ASSERT_EQ(comInfo[0].size(), 1u);
    // The fields are port path, number, type, vendor, product, serial, manufacturer and chip. The
    // number 0 is the one at the end of "ttyUSB0", and the type is the adapter's product text.
    const TQvComInfo expected{"/dev/ttyUSB0", 0, "FT232R USB UART", "VID_0403", "PID_6001", "A5XK3RJT", "FTDI", "FT232R"};
    EXPECT_EQ(comInfo[0][0], expected);
    EXPECT_EQ(detector->QvComInfo(), comInfo[0]);
    ASSERT_EQ(detector->FT232RCount(), 1);
    EXPECT_EQ(detector->FT232RList()[0].sPort, "/dev/ttyUSB0");
    EXPECT_EQ(detector->FT232RList()[0].Serial, "A5XK3RJT");

    // Unplugged: the port leaves first, and the FT232R list forgets it.
    fake->Unplug(adapter.SysPath);
    // Only the adapter was unplugged; its port goes with it. Since the port's removal is reported
    // first, the second USB call means that both port calls are in.
    ASSERT_TRUE(PumpUntil([&] { return usbCalls.size() == 2; }));
    ASSERT_EQ(comCalls.size(), 2u);
    EXPECT_EQ(comCalls[1], (ComCall{"/dev/ttyUSB0", 0}));
    EXPECT_EQ(usbCalls[1], (UsbCall{"A5XK3RJT", "VID_0403", "PID_6001", 0}));
    EXPECT_EQ(detector->FT232RCount(), 0);
}

TEST_F(UsbDetectorTest, APortWithoutArrivedDevicesIsOnlyReported)
{
    fake->PlugTty("/dev/ttyS4");
    ASSERT_TRUE(PumpUntil([&] { return comCalls.size() == 1; }));
    EXPECT_EQ(comCalls[0], (ComCall{"/dev/ttyS4", 1}));
    // There is no event to wait for when nothing should happen, so the queue is emptied first;
    // otherwise a lookup still waiting in it would go unnoticed.
    Drain();
    EXPECT_TRUE(comInfo.empty());
}

TEST_F(UsbDetectorTest, APortIsNotGivenTheNameOfAnotherArrivedDevice)
{
    fake->PlugUsbDevice(0x16c0, 0x05dc, {}, "www.fischl.de", "USBasp");
    const TDeviceInfo uno = fake->PlugUsbDevice(0x2341, 0x0043, "75237333536351F0D1C1", "Arduino (www.arduino.cc)",
                                                "Arduino Uno (R3)");
    fake->PlugTty("/dev/ttyACM0", uno.SysPath);
    ASSERT_TRUE(PumpUntil([&] { return !comInfo.empty(); }));
    // The USBasp arrived first and so heads the list. A lookup that simply took the first arrived
    // name would give the port the wrong device; the port must match its own parent, the second
    // entry.
    ASSERT_EQ(detector->ArrivedNames().ToStringList(), (QStringList{"ZEP-USBASP", "75237333536351F0D1C1"}));
    ASSERT_EQ(comInfo[0].size(), 1u);
    const TQvComInfo expected{"/dev/ttyACM0", 0, "Arduino Uno (R3)", "VID_2341", "PID_0043", "75237333536351F0D1C1",
                              "Arduino (www.arduino.cc)", ""};
    EXPECT_EQ(comInfo[0][0], expected);
    EXPECT_EQ(detector->FT232RCount(), 0);
}

TEST_F(UsbDetectorTest, CheckUSBaspFindsAProgrammerPluggedInBefore)
{
    fake->PlugUsbDevice(0x0403, 0x6001, "A5XK3RJT", "FTDI", "FT232R USB UART");
    ASSERT_TRUE(PumpUntil([&] { return usbCalls.size() == 1; }));
    usbCalls.clear();
    detector->CheckUSBasp();
    // An FT232R alone must not be taken for the programmer. The check is made without pumping, as
    // CheckUSBasp calls the handler before it returns.
    EXPECT_TRUE(usbCalls.empty());

    fake->PlugUsbDevice(0x16c0, 0x05dc, {}, "www.fischl.de", "USBasp");
    ASSERT_TRUE(PumpUntil([&] { return usbCalls.size() == 1; }));
    // Clearing removes the call made by the plugging itself, so the one found below can only come
    // from CheckUSBasp, which reports a programmer already present as an arrival, with 1.
    usbCalls.clear();
    detector->CheckUSBasp();
    ASSERT_EQ(usbCalls.size(), 1u);
    EXPECT_EQ(usbCalls[0], (UsbCall{"ZEP-USBASP", "VID_16C0", "PID_05DC", 1}));
}

TEST_F(UsbDetectorTest, GetAvailableComPortsExReadsEveryPortOnce)
{
    PlugFt232r("A5XK3RJT", "/dev/ttyUSB0");
    fake->PlugTty("/dev/ttyS2");
    ASSERT_TRUE(PumpUntil([&] { return comCalls.size() == 2; }));

    // The second round shows that each call rebuilds the lists: if entries were appended, the
    // count would be 4 and the FT232R would appear twice.
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        ASSERT_EQ(detector->GetAvailableComPortsEx(), 2);
        // The order counts in this comparison: ttyUSB0 was plugged first and comes first, although
        // "/dev/ttyS2" sorts before it. A port without a USB parent has only its path, number and
        // a general type, with the other fields empty.
        const std::vector<TQvComInfo> expected = {
            {"/dev/ttyUSB0", 0, "FT232R USB UART", "VID_0403", "PID_6001", "A5XK3RJT", "FTDI", "FT232R"},
            {"/dev/ttyS2", 2, "Communications Port", "", "", "", "", ""},
        };
        EXPECT_EQ(detector->QvComInfo(), expected);
        EXPECT_EQ(detector->FT232RCount(), 1);
    }
}

TEST_F(UsbDetectorTest, SplitStrKeepsEmptyPieces)
{
    struct Case {
        QString Source, Delimiter;
        QStringList Pieces;
    };
    // Each delimiter ends a piece, even an empty one, so "a,,b," gives four pieces, the last of
    // them empty. An empty delimiter leaves the text whole, and an empty source gives one empty
    // piece, not an empty list.
    const Case cases[] = {
        {"USB\\VID_0403&PID_6001\\A5XK3RJT", "\\", {"USB", "VID_0403&PID_6001", "A5XK3RJT"}},
        {"a,,b,", ",", {"a", "", "b", ""}},
        {"DoNewComInfo:/dev/ttyUSB0", ":", {"DoNewComInfo", "/dev/ttyUSB0"}},
        {"a--b", "--", {"a", "b"}},
        {"abc", "", {"abc"}},
        {"", ",", {""}},
    };
    TStringList list;
    // The list is reused for all cases and starts with a leftover, so SplitStr has to clear it on
    // every call.
    list.Add("stale");
    for (const Case& c : cases) {
        detector->SplitStr(c.Source, c.Delimiter, &list);
        EXPECT_EQ(list.ToStringList(), c.Pieces) << c.Source.toStdString();
    }
}

TEST_F(UsbDetectorTest, IsRegisteredWithItsPublishedProperties)
{
    std::unique_ptr<TObject> object(CreateObject("TQvUsbDetector"));
    ASSERT_NE(dynamic_cast<TQvUsbDetector*>(object.get()), nullptr);
    EXPECT_EQ(GetPropValue(object.get(), "Version").toString(), "1.7");
    const TPropInfo* version = GetPropInfo(object.get(), "Version");
    ASSERT_NE(version, nullptr);
    EXPECT_TRUE(version->IsReadOnly());
    const TPropInfo* usbDetect = GetPropInfo(object.get(), "OnUsbDetect");
    ASSERT_NE(usbDetect, nullptr);
    // The type name is compared exactly, and its capitals differ from those of the property: "USB"
    // here, "Usb" in "OnUsbDetect".
    EXPECT_EQ(usbDetect->TypeName, "TOnUSBDetect");
    for (const char* event : {"OnComDetect", "OnVolumeDetect", "OnNewVolInfo", "OnNewComInfo"})
        EXPECT_NE(GetPropInfo(object.get(), event), nullptr) << event;
}

// The serial map's static entries stand for ports of any kind; the names give the kinds.
class AvailableComPortsTest : public UsbDetectorTest {
protected:
    void SetUp() override
    {
        UsbDetectorTest::SetUp();
        InitializeSerialPortMap();
        // A fatal failure in SetUp skips the test body, but TearDown still runs, so it may remove
        // entries that were never added.
        ASSERT_TRUE(folder.isValid());
        for (const Port& port : ports)
            AddStaticSerialPort(Path(port), port.ValueName);
    }
    void TearDown() override
    {
        // The map is reached through free functions and does not belong to the fixture, so entries
        // left in it could turn up in a later test of the same process.
        for (const Port& port : ports)
            RemoveStaticSerialPort(Path(port));
        UsbDetectorTest::TearDown();
    }

    struct Port {
        QString BaseName, ValueName;
        // What follows the path in a named entry: blanks that pad the base name to 7
        // characters, and the kind.
        QString Suffix;
        int Number;
    };
    // Only a path is formed; no file is created in the folder. The folder's unique name keeps
    // these entries apart from real ports.
    QString Path(const Port& port) const { return folder.path() + "/" + port.BaseName; }

    QTemporaryDir folder;
    // The value name decides the kind, and a name of no known kind is shown itself, trimmed.
    // "COM3" has 4 characters and gets 3 blanks, "ttyS17" gets 1, and "rfcomm12" with 8 gets none,
    // so its kind follows directly. The number is read from the digits at the end, and is 0 for
    // "ttyX".
    const std::vector<Port> ports = {
        {"COM3", "\\Device\\VCP0", "   Virtual com port", 3},
        {"ttyS17", "\\Device\\Serial1", " Serial com port", 17},
        {"rfcomm12", "\\Device\\BthModem2", "Bluetooth com port", 12},
        {"ttyX", "  Other port ", "   Other port", 0},
    };
};

TEST_F(AvailableComPortsTest, ListsEveryPortOfTheMapWithItsKind)
{
    TStringList plain;
    detector->GetAvailableComPorts(&plain, false);
    QStringList mapPaths;
    for (const TSerialPortEntry& entry : SerialPortMap())
        mapPaths << entry.Path;
    // The expected list is taken from the map, not from the four entries above, because the map
    // may also hold ports of the machine. The sorting has to ignore case just as the detector's
    // does.
    std::sort(mapPaths.begin(), mapPaths.end(),
              [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    EXPECT_EQ(plain.ToStringList(), mapPaths);

    TStringList named;
    detector->GetAvailableComPorts(&named, true);
    ASSERT_EQ(named.Count(), int(mapPaths.size()));
    for (const Port& port : ports) {
        const QString expected = Path(port) + port.Suffix;
        const int index = named.IndexOf(expected);
        ASSERT_GE(index, 0) << expected.toStdString();
        // The list's object slot carries the port number itself cast to a pointer. It points to
        // nothing and must never be dereferenced or freed.
        EXPECT_EQ(reinterpret_cast<quintptr>(named.Objects(index)), quintptr(port.Number));
    }
    // The order is checked on the full texts, as the padding and the kind are part of what is
    // sorted.
    const QStringList texts = named.ToStringList();
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end(), [](const QString& a, const QString& b) {
        return a.compare(b, Qt::CaseInsensitive) < 0;
    }));
}

} // namespace
