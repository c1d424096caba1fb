// The serial port map: udev ports, static entries and COM aliases, served as the computed
// SERIALCOMM key and read back as the serial link component's port list.
#include "platform/os/SerialPortMap.h"

#include "link/QvComPort.h"
#include "platform/os/SerialPortName.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/Registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {

// The values of HKEY_LOCAL_MACHINE\HARDWARE\DEVICEMAP\SERIALCOMM, name -> data.
std::map<QString, QString> SerialCommKey()
{
    std::map<QString, QString> values;
    TRegistry registry(KEY_READ);
    registry.SetRootKey(HKEY_LOCAL_MACHINE);
    if (!registry.OpenKeyReadOnly(QStringLiteral("HARDWARE\\DEVICEMAP\\SERIALCOMM")))
        return values;
    TStringList names;
    registry.GetValueNames(names);
    for (int i = 0; i < names.Count(); ++i)
        values[names.Strings(i)] = registry.ReadString(names.Strings(i));
    return values;
}

class SerialPortMapTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InitializeSerialPortMap();
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        registry.DeleteKey(SerialPortMapKeyPath());
    }
    void TearDown() override
    {
        TRegistry registry;
        registry.SetRootKey(HKEY_CURRENT_USER);
        registry.DeleteKey(SerialPortMapKeyPath());
    }
};

TEST_F(SerialPortMapTest, StaticEntryAndAliasAppearInTheKeyAndThePortList)
{
    const QString board = QStringLiteral("/nonexistent/wirelook-test/ttyBoard");
    const QString adapter = QStringLiteral("/dev/serial/by-id/usb-test-adapter-if00");
    AddStaticSerialPort(board);
    SetSerialPortAlias(QStringLiteral("com7"), adapter);

    const std::map<QString, QString> key = SerialCommKey();
    ASSERT_TRUE(key.count(board));
    EXPECT_EQ(key.at(board), board);
    ASSERT_TRUE(key.count(QStringLiteral("COM7")));
    EXPECT_EQ(key.at(QStringLiteral("COM7")), adapter);

    TQvComPort port(nullptr);
    const QStringList ports = port.AvailableComPorts()->ToStringList();
    EXPECT_TRUE(ports.contains(board));
    EXPECT_TRUE(ports.contains(adapter));
    QStringList sorted = ports;
    sorted.sort(Qt::CaseInsensitive);
    EXPECT_EQ(ports, sorted);

    // An old COM name resolves through its alias; others fall back to the ttyS device.
    EXPECT_EQ(ResolveSerialPortName(QStringLiteral("COM7")), adapter);
    EXPECT_EQ(ResolveSerialPortName(QStringLiteral("COM9")), QStringLiteral("/dev/ttyS8"));

    SetSerialPortAlias(QStringLiteral("COM7"), QString());
    RemoveStaticSerialPort(board);
    EXPECT_EQ(ResolveSerialPortName(QStringLiteral("COM7")), QStringLiteral("/dev/ttyS6"));
    const QStringList after = port.AvailableComPorts()->ToStringList();
    EXPECT_FALSE(after.contains(board));
    EXPECT_FALSE(after.contains(adapter));
}

TEST_F(SerialPortMapTest, EachPathIsListedOnce)
{
    const QString path = QStringLiteral("/nonexistent/wirelook-test/ttyShared");
    AddStaticSerialPort(path, QStringLiteral("bench board"));
    SetSerialPortAlias(QStringLiteral("COM3"), path);
    const std::map<QString, QString> key = SerialCommKey();
    EXPECT_EQ(std::count_if(key.begin(), key.end(), [&](const auto& value) { return value.second == path; }), 1);
    EXPECT_EQ(key.at(QStringLiteral("bench board")), path);
    // The alias is not listed a second time, yet it still resolves.
    EXPECT_EQ(ResolveSerialPortName(QStringLiteral("COM3")), path);
}

TEST_F(SerialPortMapTest, UdevListsRealPortsOnly)
{
    const std::vector<TSerialPortEntry> ports = EnumerateSystemSerialPorts();
    for (const TSerialPortEntry& entry : ports) {
        SCOPED_TRACE(entry.Path.toStdString());
        EXPECT_TRUE(entry.Path.startsWith(QLatin1String("/dev/")));
        EXPECT_TRUE(entry.Name.startsWith(QLatin1String("\\Device\\")));
        EXPECT_FALSE(entry.Path.startsWith(QLatin1String("/dev/pts/")));
    }
    // Reference from sysfs: a legacy ttyS port whose UART type is 0 has no hardware.
    const QDir ttyClass(QStringLiteral("/sys/class/tty"));
    for (const QString& name : ttyClass.entryList({QStringLiteral("ttyS*")}, QDir::AllEntries | QDir::System)) {
        QFile type(ttyClass.filePath(name + QStringLiteral("/type")));
        if (!type.open(QIODevice::ReadOnly) || type.readAll().trimmed() != "0")
            continue;
        const bool listed = std::any_of(ports.begin(), ports.end(), [&](const TSerialPortEntry& entry) {
            return entry.Name == QStringLiteral("\\Device\\") + name;
        });
        EXPECT_FALSE(listed) << name.toStdString();
    }
    // Every udev port is in the key.
    const std::map<QString, QString> key = SerialCommKey();
    for (const TSerialPortEntry& entry : ports) {
        ASSERT_TRUE(key.count(entry.Name));
        EXPECT_EQ(key.at(entry.Name), entry.Path);
    }
}

TEST(SerialPortMapPaths, VirtualTtysAreKnownByTheirPathAlone)
{
    const struct {
        const char* path;
        bool isVirtual;
    } cases[] = {
        {"/sys/devices/virtual/tty/tty0", true},
        {"/sys/devices/virtual/tty/ptmx", true},
        {"/sys/devices/pnp0/00:00/00:00:0/00:00:0.0/tty/ttyS0", false},
        {"/sys/devices/pci0000:00/0000:00:14.0/usb1/1-1/1-1:1.0/ttyUSB0/tty/ttyUSB0", false},
        {nullptr, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsVirtualDevicePath(c.path), c.isVirtual) << (c.path ? c.path : "null");
    // Every tty the kernel lists under the virtual devices has no parent device, so skipping
    // them by path loses no port.
    const QDir ttyClass(QStringLiteral("/sys/class/tty"));
    for (const QString& name : ttyClass.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        const QByteArray target = QFileInfo(ttyClass.filePath(name)).canonicalFilePath().toLocal8Bit();
        if (IsVirtualDevicePath(target.constData())) {
            EXPECT_FALSE(QFileInfo::exists(QString::fromLocal8Bit(target) + QStringLiteral("/device"))) << name.toStdString();
        }
    }
}

TEST_F(SerialPortMapTest, MachineWithoutPortsGivesAnEmptyList)
{
    // Without the computed key (no map served) the port list is empty.
    FinalizeSerialPortMap();
    TQvComPort port(nullptr);
    EXPECT_EQ(port.AvailableComPorts()->Count(), 0);
    InitializeSerialPortMap();
}

} // namespace
