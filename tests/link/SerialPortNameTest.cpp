/*
 * Checks how a serial port name becomes a device path. COM names count from 1 and ttyS devices
 * from 0, a bare device name gains the /dev/ prefix, and a full path or an empty name passes
 * through unchanged. An installed alias resolver is asked before the COM rule.
 */
#include "platform/os/SerialPortName.h"

#include <gtest/gtest.h>

namespace {

TEST(SerialPortName, NamesResolveToDevicePaths)
{
    struct Case {
        const char* name;
        const char* path;
    };
    const Case cases[] = {
        {"COM1", "/dev/ttyS0"},
        {"com12", "/dev/ttyS11"},
        {"ttyUSB0", "/dev/ttyUSB0"},
        {"/dev/ttyACM0", "/dev/ttyACM0"},
        {"/dev/serial/by-id/usb-FTDI_FT232R-if00-port0", "/dev/serial/by-id/usb-FTDI_FT232R-if00-port0"},
        {"/dev/pts/7", "/dev/pts/7"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolveSerialPortName(QString::fromLatin1(c.name)), QString::fromLatin1(c.path)) << c.name;
}

TEST(SerialPortName, AliasResolverAnswersFirst)
{
    SetSerialPortAliasResolver([](const QString& comName) {
        return comName.compare(QLatin1String("COM3"), Qt::CaseInsensitive) == 0 ? QStringLiteral("/dev/ttyUSB1")
                                                                              : QString();
    });
    EXPECT_EQ(ResolveSerialPortName(QStringLiteral("COM3")), QStringLiteral("/dev/ttyUSB1"));
    // An empty answer means no alias, so the number decides: 4 - 1 = 3.
    EXPECT_EQ(ResolveSerialPortName(QStringLiteral("COM4")), QStringLiteral("/dev/ttyS3"));
    // The resolver outlives the test body, so it is taken out again here.
    SetSerialPortAliasResolver({});
    EXPECT_EQ(ResolveSerialPortName(QStringLiteral("COM3")), QStringLiteral("/dev/ttyS2"));
}

} // namespace
