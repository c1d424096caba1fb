#pragma once
// The socket API binding: the thin layer between the socket classes (blocksock) and the
// platform's BSD sockets (platform/os/Sockets.h), and the address functions that hide the
// difference between the name look-up API (getaddrinfo, getnameinfo) and the old IPv4 one
// (gethostbyname, inet_addr and their kin).
//
// Nothing is loaded at run time: the sockets are part of the C library. LoadSocketLibrary
// and UnloadSocketLibrary keep a load counter; the first load marks the full address API
// present. FullAddressApi can be cleared (tests) to run the old IPv4 branch, which works
// under SocketLibraryLock because its results live in static buffers.
//
// Address families, socket types, protocols and option names are the Linux ones.
//
// Thread-safety: any thread may call every function; the lock serialises only loading and
// the old address API.
#include "platform/core/Thread.h"
#include "platform/os/Sockets.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>

class TStrings;

// An IPv4 address, as bytes or as one 32-bit number in network order.
struct TInAddr {
    union {
        std::uint8_t S_bytes[4];
        std::uint32_t S_addr;
    };
};

// An IPv6 address.
struct TInAddr6 {
    union {
        std::uint8_t S6_addr[16];
        std::uint16_t Word[8];
    };
};

// A socket address of either family: the platform's IPv4 and IPv6 addresses overlaid.
struct TVarSin {
    union {
        struct {
            std::uint16_t sin_family;
            std::uint16_t sin_port;  // network order
            TInAddr sin_addr;
            char sin_zero[8];
        };
        struct {
            std::uint16_t sin6_family;
            std::uint16_t sin6_port;  // network order
            std::uint32_t sin6_flowinfo;
            TInAddr6 sin6_addr;
            std::uint32_t sin6_scope_id;
        };
        std::uint8_t Raw[28];
    };
    std::uint16_t AddressFamily() const { return sin_family; }
};
static_assert(sizeof(TVarSin) == 28, "TVarSin is 28 bytes");

// The descriptor set of the waits: at most 64 handles.
struct TFDSet {
    int fd_count = 0;
    int fd_array[64] = {};
};

// The start-up record.
struct TWSAData {
    std::uint16_t wVersion = 0;
    std::uint16_t wHighVersion = 0;
    QByteArray szDescription;
    QByteArray szSystemStatus;
    std::uint16_t iMaxSockets = 0;
    std::uint16_t iMaxUdpDg = 0;
};

// Look-up hints: flags, family, socket type, protocol.
struct TAddrHints {
    int ai_flags = 0;
    int ai_family = 0;
    int ai_socktype = 0;
    int ai_protocol = 0;
};

constexpr int INVALID_SOCKET = -1;
constexpr int SOCKET_ERROR = -1;

extern const TInAddr6 IPv6AnyAddress;       // ::
extern const TInAddr6 IPv6LoopbackAddress;  // ::1

// The full address API (getaddrinfo, freeaddrinfo, getnameinfo) is present; cleared, every
// family takes the old IPv4 branch.
extern std::atomic<bool> FullAddressApi;
// Only the IPv6 work has the address API (never set here; kept for the choice rule).
extern std::atomic<bool> IPv6AddressApi;

// The lock of loading and of the old address API.
TCriticalSection& SocketLibraryLock();

// Unit start and end (the lock itself lives as long as the program).
void InitializeSockApi();
void FinalizeSockApi();

// Raises the load counter; the first load marks the full address API present. Empty
// libName means the default; the name is not used otherwise. Always true.
bool LoadSocketLibrary(const QString& libName);
// Lowers the load counter (not below 0). Always true.
bool UnloadSocketLibrary();
int SocketLoadCount();

// Start-up and clean-up of the socket library (version 2.2); both return 0.
int WSAStartup(std::uint16_t versionRequired, TWSAData& data);
int WSACleanup();
// The code of the last failed socket call on this thread.
int WSAGetLastError();

// True when the address functions use getaddrinfo for family.
bool UsesAddrInfoApi(int family);

// Thin calls: each returns the platform result unchanged (-1 with WSAGetLastError on failure).
int SocketAddressLength(const TVarSin& address);  // 16 IPv4, 28 IPv6, 0 otherwise
int BindAddress(int handle, const TVarSin& address);
int ConnectAddress(int handle, const TVarSin& address);
int SendDatagramTo(int handle, const void* buffer, int length, int flags, const TVarSin& address);
int ReceiveDatagramFrom(int handle, void* buffer, int length, int flags, TVarSin& address);
int AcceptConnection(int handle, TVarSin& address);
int ReadLocalAddress(int handle, TVarSin& address);
int ReadPeerAddress(int handle, TVarSin& address);
int SendBytes(int handle, const void* buffer, int length, int flags);
int ReceiveBytes(int handle, void* buffer, int length, int flags);
// The computer's host name (empty on failure).
QByteArray ReadHostName();

void DescriptorSetClear(TFDSet& set);
// Appends handle while the set holds fewer than 64 handles; a 65th is ignored.
void DescriptorSetAdd(int handle, TFDSet& set);
bool DescriptorSetHas(int handle, const TFDSet& set);
// select over the sets (any may be null): ready handles stay, the others are removed.
// timeoutMs < 0 waits without limit. Returns the number ready, 0 on time-out, -1 on failure.
int SelectSockets(TFDSet* read, TFDSet* write, TFDSet* except, int timeoutMs);

// One getaddrinfo try (wildcard and loopback texts resolve with no host). Returns its code.
int ResolveOneAddress(const QByteArray& ip, const QByteArray& port, const TAddrHints& hints, TVarSin& address);
// The address of ip and port: one try with a given family; for family 0 two tries (IPv4
// first when preferIP4), the second only when the first failed. Without the address API,
// IPv4 only through the old calls. Returns 0 or the failure code (11001 host not found).
int ResolveSocketAddress(TVarSin& address, const QByteArray& ip, const QByteArray& port, int family,
                         int sockProtocol, int sockType, bool preferIP4);
// The numeric host text of the address; empty on failure.
QByteArray AddressToText(const TVarSin& address);
// The port in host order.
int AddressToPortNumber(const TVarSin& address);
// Whether both name one endpoint: the same family, address and port.
bool SameSocketAddress(const TVarSin& a, const TVarSin& b);
// Every address of name (of family, when given) as text; "0.0.0.0" alone when none.
void LookupAddressList(const QByteArray& name, int family, int sockProtocol, int sockType, TStrings& list);
// The port of a service name or number text, 0 when unknown.
std::uint16_t LookupPortNumber(const QByteArray& port, int family, int sockProtocol, int sockType);
// The host name of an address text; the text itself when none is found.
QByteArray LookupHostName(const QByteArray& ip, int family, int sockProtocol, int sockType);
