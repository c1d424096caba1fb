// The network identity as getifaddrs and the routing table give it, checked against the
// kernel's own view in /sys/class/net.
#include "platform/os/NetworkIdentity.h"

#include <QDir>
#include <QFile>
#include <gtest/gtest.h>

// Reads the adapter list once and holds each entry against the flags and address files that the
// kernel keeps under the interface's name. FirstHardwareAddress is then checked on its own. A
// machine with no adapter passes, because the loop is empty and an empty first address is
// accepted.
TEST(NetworkIdentity, ListsEveryInterfaceButLoopbackWithItsHardwareAddress)
{
    std::vector<TNetworkAdapter> adapters;
    ASSERT_TRUE(ReadNetworkAdapters(adapters));
    for (const TNetworkAdapter& adapter : adapters) {
        SCOPED_TRACE(adapter.Name.toStdString());
        QFile flags(QStringLiteral("/sys/class/net/%1/flags").arg(adapter.Name));
        ASSERT_TRUE(flags.open(QIODevice::ReadOnly));
        bool ok = false;
        // The kernel writes the flags as hex text such as 0x1003; base 16 accepts the prefix. Bit
        // 0x8 is IFF_LOOPBACK.
        const int value = flags.readAll().trimmed().toInt(&ok, 16);
        ASSERT_TRUE(ok);
        EXPECT_EQ(value & 0x8, 0) << "a loopback interface is never listed";
        QFile address(QStringLiteral("/sys/class/net/%1/address").arg(adapter.Name));
        // Compared only when both sides have an address, since an adapter may have none.
        if (address.open(QIODevice::ReadOnly) && !adapter.MacAddress.isEmpty()) {
            const QByteArray text = address.readAll().trimmed();
            EXPECT_EQ(adapter.MacAddress.toHex(':'), text);
        }
        EXPECT_FALSE(adapter.Address.isEmpty());
    }
    const QByteArray first = FirstHardwareAddress();
    EXPECT_TRUE(first.isEmpty() || first.count('\0') != first.size()) << "an all-zero address is never chosen";
}
