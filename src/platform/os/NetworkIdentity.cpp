/*
 * Builds the adapter table by joining two kernel sources on the interface name: getifaddrs
 * supplies addresses, masks and hardware addresses, and /proc/net/route supplies gateways. Address
 * entries are merged into one record per name first, and routes are matched to those records
 * afterwards, so a route alone adds no adapter. A reader installed for tests replaces both
 * sources, and the search for a hardware address goes through the same entry point, so it sees the
 * replacement too.
 */
#include "platform/os/NetworkIdentity.h"

#include <QFile>

#include <arpa/inet.h>
#include <ifaddrs.h>
#include <linux/if_packet.h>
#include <net/if.h>
#include <netinet/in.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <mutex>

namespace {

QString Ipv4Text(const sockaddr* address)
{
    if (!address || address->sa_family != AF_INET)
        return QStringLiteral("0.0.0.0");
    char text[INET_ADDRSTRLEN] = {};
    ::inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(address)->sin_addr, text, sizeof text);
    return QString::fromLatin1(text);
}

struct DefaultRoute {
    QString Gateway;
};

// Interfaces through which an IPv4 default route leaves, with the route's gateway.
std::map<QString, DefaultRoute> ReadDefaultRoutes()
{
    std::map<QString, DefaultRoute> routes;
    QFile file(QStringLiteral("/proc/net/route"));
    if (!file.open(QIODevice::ReadOnly))
        return routes;
    file.readLine();  // column titles
    while (!file.atEnd()) {
        const QList<QByteArray> fields = file.readLine().simplified().split(' ');
        // Iface Destination Gateway Flags RefCnt Use Metric Mask ...
        if (fields.size() < 8 || fields[1] != "00000000" || fields[7] != "00000000")
            continue;
        bool ok = false;
        const quint32 gateway = fields[2].toUInt(&ok, 16);  // in network order, as the kernel keeps it
        in_addr address{};
        address.s_addr = ok ? gateway : 0;
        char text[INET_ADDRSTRLEN] = {};
        ::inet_ntop(AF_INET, &address, text, sizeof text);
        // emplace keeps an existing entry, so with several default routes on one interface the
        // first listed wins, whatever its metric.
        routes.emplace(QString::fromLocal8Bit(fields[0]), DefaultRoute{QString::fromLatin1(text)});
    }
    return routes;
}

std::mutex ReaderLock;
TNetworkAdapterReader TestReader;

} // namespace

void SetNetworkAdapterReaderForTest(TNetworkAdapterReader reader)
{
    std::lock_guard<std::mutex> guard(ReaderLock);
    TestReader = std::move(reader);
}

bool ReadNetworkAdapters(std::vector<TNetworkAdapter>& adapters)
{
    adapters.clear();
    TNetworkAdapterReader reader;
    {
        // The reader is copied under the lock and called after it is released, so a reader that
        // itself installs another one does not deadlock on this non-recursive mutex.
        std::lock_guard<std::mutex> guard(ReaderLock);
        reader = TestReader;
    }
    if (reader)
        return reader(adapters);
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    const auto adapterNamed = [&adapters](const QString& name) -> TNetworkAdapter& {
        auto found = std::find_if(adapters.begin(), adapters.end(),
                                  [&name](const TNetworkAdapter& adapter) { return adapter.Name == name; });
        if (found != adapters.end())
            return *found;
        TNetworkAdapter adapter;
        adapter.Name = name;
        adapter.Address = adapter.Mask = adapter.Gateway = QStringLiteral("0.0.0.0");
        adapters.push_back(adapter);
        return adapters.back();
    };
    for (const ifaddrs* entry = list; entry; entry = entry->ifa_next) {
        // getifaddrs may report an interface with a null ifa_addr, so this is tested before the
        // family is read.
        if (!entry->ifa_addr || (entry->ifa_flags & IFF_LOOPBACK))
            continue;
        const QString name = QString::fromLocal8Bit(entry->ifa_name);
        if (entry->ifa_addr->sa_family == AF_PACKET) {
            const auto* link = reinterpret_cast<const sockaddr_ll*>(entry->ifa_addr);
            // sll_addr holds 8 bytes, while sll_halen can state a longer hardware address; the
            // limit keeps the copy inside the field.
            adapterNamed(name).MacAddress =
                QByteArray(reinterpret_cast<const char*>(link->sll_addr), std::min<int>(link->sll_halen, 8));
        } else if (entry->ifa_addr->sa_family == AF_INET) {
            TNetworkAdapter& adapter = adapterNamed(name);
            if (adapter.Address == QLatin1String("0.0.0.0")) {
                adapter.Address = Ipv4Text(entry->ifa_addr);
                adapter.Mask = Ipv4Text(entry->ifa_netmask);
            }
        }
    }
    ::freeifaddrs(list);
    const auto routes = ReadDefaultRoutes();
    for (TNetworkAdapter& adapter : adapters) {
        const auto route = routes.find(adapter.Name);
        if (route != routes.end()) {
            adapter.HasGateway = true;
            adapter.Gateway = route->second.Gateway;
        }
    }
    return true;
}

QByteArray FirstHardwareAddress()
{
    std::vector<TNetworkAdapter> adapters;
    // The result can be ignored here: when getifaddrs fails the list is empty and the loop falls
    // through to the empty array.
    ReadNetworkAdapters(adapters);
    for (const TNetworkAdapter& adapter : adapters) {
        if (!adapter.MacAddress.isEmpty() && adapter.MacAddress.count('\0') != adapter.MacAddress.size())
            return adapter.MacAddress;
    }
    return {};
}
