#pragma once
// The computer's network identity: its adapters with their IPv4 addresses, masks, default
// routes and hardware addresses (the host name comes with the socket library). It stands in for the adapter table and
// the NetBIOS adapter status that the UDP link component reads.
//
// Where it comes from: getifaddrs (IPv4 entries give the address and mask, AF_PACKET entries
// the hardware address), the kernel's IPv4 routing table (/proc/net/route) for the default
// route. Loopback interfaces are never listed.
//
// Error model: nothing throws. ReadNetworkAdapters reports failure through its result flag;
// a machine whose only interface is loopback has an empty list.
// Thread-safety: every function may be called from any thread.
#include <QByteArray>
#include <QString>
#include <functional>
#include <vector>

struct TNetworkAdapter {
    QString Name;           // interface name ("eth0")
    QByteArray MacAddress;  // hardware address bytes (6 for Ethernet); empty when unknown
    QString Address;        // first IPv4 address, "0.0.0.0" when the interface has none
    QString Mask;           // its mask, "0.0.0.0" when none
    bool HasGateway = false;  // a default route leaves through this interface
    QString Gateway;        // that route's gateway, "0.0.0.0" when it has none or there is no route
};

// The non-loopback interfaces in the system's order. False when the interfaces cannot be
// read (list left empty).
bool ReadNetworkAdapters(std::vector<TNetworkAdapter>& adapters);

// The first non-loopback hardware address that is not all zero bytes, or an empty array.
QByteArray FirstHardwareAddress();

// Tests stand in their own adapter table for the system's: the reader fills the list and
// answers whether it could be read. An empty reader returns to the system's table.
using TNetworkAdapterReader = std::function<bool(std::vector<TNetworkAdapter>& adapters)>;
void SetNetworkAdapterReaderForTest(TNetworkAdapterReader reader);
