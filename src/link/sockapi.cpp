/*
 * Wraps the platform's socket calls and resolves names, addresses and ports for the socket
 * classes. Addresses travel as TVarSin, whose family field decides the length passed to the
 * platform. The look-up functions ask UsesAddrInfoApi which way to go: the getaddrinfo way works
 * on local results without the lock, the old IPv4 way holds the library lock around calls that use
 * static buffers. The same lock guards the load counter, and the first load sets the two flags
 * that steer this choice.
 */
#include "link/sockapi.h"

#include "platform/rtl/Classes.h"

#include <cstring>
#include <vector>

const TInAddr6 IPv6AnyAddress = {};
const TInAddr6 IPv6LoopbackAddress = {{{0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1}}};

std::atomic<bool> FullAddressApi{true};
std::atomic<bool> IPv6AddressApi{false};

namespace {

// Read and changed only under SocketLibraryLock.
int LoadCount = 0;

// Spaces around the number are allowed, so " 80 " gives 80. On failure value is overwritten with
// 0.
bool IsNumber(const QByteArray& text, int& value)
{
    bool ok = false;
    value = text.trimmed().toInt(&ok);
    return ok;
}

// A null pointer for an empty text (getaddrinfo then takes no host or no service).
const char* TextOrNull(const QByteArray& text)
{
    return text.isEmpty() ? nullptr : text.constData();
}

void CopyAddress(const QByteArray& raw, TVarSin& address)
{
    // Zeroed first because an IPv4 address brings only 16 of the 28 bytes; the copy is also capped
    // at the size of TVarSin.
    address = TVarSin{};
    std::memcpy(&address, raw.constData(), size_t(std::min<qsizetype>(raw.size(), sizeof(TVarSin))));
}

}  // namespace

TCriticalSection& SocketLibraryLock()
{
    // Built on the first call, which the language makes thread-safe, so the lock is usable
    // whatever the order of static initialisation.
    static TCriticalSection lock;
    return lock;
}

void InitializeSockApi()
{
    // Called for its side effect: the lock exists from here on.
    SocketLibraryLock();
}

void FinalizeSockApi()
{
}

bool LoadSocketLibrary(const QString& libName)
{
    Q_UNUSED(libName);
    SocketLibraryLock().Enter();
    // Only a load from zero resets the flags. A test that clears FullAddressApi after loading
    // therefore keeps its choice through nested loads, but loses it once the count has dropped to
    // 0 and a new load follows.
    if (LoadCount <= 0) {
        // The C library carries getaddrinfo, freeaddrinfo and getnameinfo.
        IPv6AddressApi = false;
        FullAddressApi = true;
    }
    ++LoadCount;
    SocketLibraryLock().Leave();
    return true;
}

bool UnloadSocketLibrary()
{
    SocketLibraryLock().Enter();
    // A surplus unload is ignored, so the next load still counts as the first.
    if (LoadCount > 0)
        --LoadCount;
    SocketLibraryLock().Leave();
    return true;
}

int SocketLoadCount()
{
    SocketLibraryLock().Enter();
    const int count = LoadCount;
    SocketLibraryLock().Leave();
    return count;
}

int WSAStartup(std::uint16_t versionRequired, TWSAData& data)
{
    data.wVersion = versionRequired;
    data.wHighVersion = 0x0202;
    data.szDescription = "BSD sockets";
    data.szSystemStatus = "Running";
    data.iMaxSockets = 0xFFFF;
    data.iMaxUdpDg = 0xFFFF;
    return 0;
}

int WSACleanup()
{
    return 0;
}

int WSAGetLastError()
{
    return SocketLastError();
}

bool UsesAddrInfoApi(int family)
{
    // Evaluated on each call, so a changed flag takes effect at once. With FullAddressApi cleared,
    // family 0 takes the old IPv4 way whatever IPv6AddressApi says.
    return FullAddressApi || (family == AF_INET6 && IPv6AddressApi);
}

int SocketAddressLength(const TVarSin& address)
{
    // The union is 28 bytes whichever family it holds, so its size cannot serve as the address
    // length.
    switch (address.AddressFamily()) {
    case AF_INET: return 16;
    case AF_INET6: return 28;
    default: return 0;
    }
}

int BindAddress(int handle, const TVarSin& address)
{
    return SocketBind(handle, &address, SocketAddressLength(address));
}

int ConnectAddress(int handle, const TVarSin& address)
{
    return SocketConnect(handle, &address, SocketAddressLength(address));
}

int SendDatagramTo(int handle, const void* buffer, int length, int flags, const TVarSin& address)
{
    return SocketSendTo(handle, buffer, length, flags, &address, SocketAddressLength(address));
}

int ReceiveDatagramFrom(int handle, void* buffer, int length, int flags, TVarSin& address)
{
    // Goes in as the room available. The length that comes back is dropped, since the family in
    // address already tells it.
    int size = sizeof(TVarSin);
    return SocketRecvFrom(handle, buffer, length, flags, &address, &size);
}

int AcceptConnection(int handle, TVarSin& address)
{
    int size = sizeof(TVarSin);
    return SocketAccept(handle, &address, &size);
}

int ReadLocalAddress(int handle, TVarSin& address)
{
    // Cleared first, so no part of an earlier address survives in the bytes a shorter IPv4 result
    // does not cover.
    address = TVarSin{};
    int size = sizeof(TVarSin);
    return SocketLocalAddress(handle, &address, &size);
}

int ReadPeerAddress(int handle, TVarSin& address)
{
    address = TVarSin{};
    int size = sizeof(TVarSin);
    return SocketPeerAddress(handle, &address, &size);
}

int SendBytes(int handle, const void* buffer, int length, int flags)
{
    return SocketSend(handle, buffer, length, flags);
}

int ReceiveBytes(int handle, void* buffer, int length, int flags)
{
    return SocketRecv(handle, buffer, length, flags);
}

QByteArray ReadHostName()
{
    return SocketHostName();
}

void DescriptorSetClear(TFDSet& set)
{
    set.fd_count = 0;
}

void DescriptorSetAdd(int handle, TFDSet& set)
{
    // The bound protects the fixed array; the caller gets no sign that a handle was dropped.
    if (set.fd_count < 64)
        set.fd_array[set.fd_count++] = handle;
}

bool DescriptorSetHas(int handle, const TFDSet& set)
{
    for (int i = 0; i < set.fd_count && i < 64; ++i) {
        if (set.fd_array[i] == handle)
            return true;
    }
    return false;
}

// Works on copies of the caller's sets and writes them back only when the wait did not fail. After
// -1 the sets still hold what was asked for; otherwise they hold the result and must be filled
// again before the next wait.
int SelectSockets(TFDSet* read, TFDSet* write, TFDSet* except, int timeoutMs)
{
    TSocketWaitSet sets[3];
    TFDSet* given[3] = {read, write, except};
    for (int k = 0; k < 3; ++k) {
        if (!given[k])
            continue;
        // Limits the copy to the array's 64 entries even if fd_count was set higher by hand.
        sets[k].Count = std::min(given[k]->fd_count, 64);
        std::memcpy(sets[k].Handles, given[k]->fd_array, sizeof(int) * size_t(sets[k].Count));
    }
    // A set the caller left out is passed as null, not as an empty set.
    const int result = SocketWait(read ? &sets[0] : nullptr, write ? &sets[1] : nullptr, except ? &sets[2] : nullptr, timeoutMs);
    if (result < 0)
        return result;
    for (int k = 0; k < 3; ++k) {
        if (!given[k])
            continue;
        given[k]->fd_count = sets[k].Count;
        std::memcpy(given[k]->fd_array, sets[k].Handles, sizeof(int) * size_t(sets[k].Count));
    }
    return result;
}

int ResolveOneAddress(const QByteArray& ip, const QByteArray& port, const TAddrHints& hints, TVarSin& address)
{
    address = TVarSin{};
    // A copy, because the raw socket case changes the type and protocol.
    TAddrHints used = hints;
    std::vector<TResolvedAddress> results;
    // getaddrinfo needs a host or a service. The wildcard and loopback cases pass no host, so an
    // empty port becomes "0" to keep the call valid.
    const QByteArray service = port.isEmpty() ? QByteArray("0") : port;
    int result;
    if (used.ai_socktype == SOCK_RAW) {
        // Raw sockets have no ports: the service is left out, and type and protocol are cleared so
        // that they do not restrict the look-up.
        used.ai_socktype = 0;
        used.ai_protocol = 0;
        result = SocketResolve(TextOrNull(ip), nullptr, used.ai_family, 0, 0, used.ai_flags, results);
    } else if (ip == "0.0.0.0" || ip == "::0") {
        // The passive flag with no host yields the any-address. The family comes from the hints,
        // not from the text, so "::0" asked for with AF_INET gives 0.0.0.0.
        result = SocketResolve(nullptr, service.constData(), used.ai_family, used.ai_socktype, used.ai_protocol,
                               AI_PASSIVE, results);
    } else if (ip == "127.0.0.1" || ip == "::1") {
        // Without AI_PASSIVE no host gives the loopback address.
        result = SocketResolve(nullptr, service.constData(), used.ai_family, used.ai_socktype, used.ai_protocol,
                               used.ai_flags, results);
    } else {
        result = SocketResolve(TextOrNull(ip), TextOrNull(port), used.ai_family, used.ai_socktype, used.ai_protocol,
                               used.ai_flags, results);
    }
    // Only the first result is used, in the order the resolver returned them.
    if (result == 0 && !results.empty())
        CopyAddress(results.front().Address, address);
    else if (result == 0)
        result = 11004;
    return result;
}

int ResolveSocketAddress(TVarSin& address, const QByteArray& ip, const QByteArray& port, int family,
                         int sockProtocol, int sockType, bool preferIP4)
{
    address = TVarSin{};
    if (UsesAddrInfoApi(family)) {
        TAddrHints hints;
        hints.ai_socktype = sockType;
        hints.ai_protocol = sockProtocol;
        // A given family gets a single try, and preferIP4 plays no part in it.
        if (family != 0) {
            hints.ai_family = family;
            return ResolveOneAddress(ip, port, hints, address);
        }
        hints.ai_family = preferIP4 ? AF_INET : AF_INET6;
        int result = ResolveOneAddress(ip, port, hints, address);
        // If both tries fail, the code of the second is returned and address stays zeroed.
        if (result != 0) {
            hints.ai_family = preferIP4 ? AF_INET6 : AF_INET;
            TVarSin second;
            result = ResolveOneAddress(ip, port, hints, second);
            if (result == 0)
                address = second;
        }
        return result;
    }

    // The old IPv4 calls share static buffers: one caller at a time.
    TCriticalSection& lock = SocketLibraryLock();
    lock.Enter();
    int result = 0;
    address.sin_family = AF_INET;
    int number = 0;
    const QByteArray protocolName = SocketProtocolName(sockProtocol);
    int servicePort = -1;
    // A numeric port skips the service table; only a name such as "http" is looked up for the
    // protocol.
    if (!protocolName.isEmpty() && !IsNumber(port, number))
        servicePort = SocketServicePort(port.constData(), protocolName.constData());
    // The service table gives the port in network order already, so it is stored as it is, while a
    // number has to go through htons. On a little-endian machine 80 (0x0050) is stored as 0x5000.
    // A text that is neither gives port 0.
    if (servicePort >= 0)
        address.sin_port = std::uint16_t(servicePort);
    else
        address.sin_port = htons(std::uint16_t(IsNumber(port, number) ? number : 0));
    // inet_addr returns all ones both for this address and for a text it cannot read, so without
    // this case the broadcast address would be looked up as a host name.
    if (ip == "255.255.255.255") {
        address.sin_addr.S_addr = 0xFFFFFFFFu;
    } else {
        address.sin_addr.S_addr = SocketInetAddr(ip.constData());
        // The text is no dotted address, so it is tried as a host name and the first address found
        // is taken.
        if (address.sin_addr.S_addr == INADDR_NONE) {
            std::vector<std::uint32_t> addresses;
            if (SocketHostByName(ip.constData(), addresses) && !addresses.empty())
                address.sin_addr.S_addr = addresses.front();
            result = WSAGetLastError();
        }
    }
    lock.Leave();
    return result;
}

QByteArray AddressToText(const TVarSin& address)
{
    if (UsesAddrInfoApi(address.AddressFamily())) {
        QByteArray host;
        QByteArray service;
        // The numeric flags give the address and port as digits, without asking a name server.
        if (SocketAddressName(&address, SocketAddressLength(address), NI_NUMERICHOST | NI_NUMERICSERV, host, service) != 0)
            return {};
        return host;
    }
    SocketLibraryLock().Enter();
    // Copied into text while the lock is held, because the next old-style call may overwrite the
    // static buffer.
    const QByteArray text = SocketInetNtoa(address.sin_addr.S_addr);
    SocketLibraryLock().Leave();
    return text;
}

int AddressToPortNumber(const TVarSin& address)
{
    return ntohs(address.sin_port);
}

bool SameSocketAddress(const TVarSin& a, const TVarSin& b)
{
    if (a.sin_family != b.sin_family || a.sin_port != b.sin_port)
        return false;
    // The scope counts too, since the same link-local address on two interfaces names two
    // endpoints. The flow information is not compared.
    if (a.sin_family == AF_INET6)
        return std::memcmp(&a.sin6_addr, &b.sin6_addr, sizeof a.sin6_addr) == 0 && a.sin6_scope_id == b.sin6_scope_id;
    return std::memcmp(&a.sin_addr, &b.sin_addr, sizeof a.sin_addr) == 0;
}

void LookupAddressList(const QByteArray& name, int family, int sockProtocol, int sockType, TStrings& list)
{
    list.Clear();
    if (UsesAddrInfoApi(family)) {
        std::vector<TResolvedAddress> results;
        if (SocketResolve(TextOrNull(name), nullptr, family, sockType, sockProtocol, 0, results) == 0) {
            for (const TResolvedAddress& result : results) {
                // Drops results of the other family when one was asked for; with family 0 both
                // kinds are listed.
                if ((family == AF_INET6 && result.Family == AF_INET) || (family == AF_INET && result.Family == AF_INET6))
                    continue;
                QByteArray host;
                QByteArray service;
                if (SocketAddressName(result.Address.constData(), int(result.Address.size()),
                                      NI_NUMERICHOST | NI_NUMERICSERV, host, service) == 0)
                    list.Add(QString::fromLatin1(host));
            }
        }
    } else if (SocketInetAddr(name.constData()) == INADDR_NONE) {
        SocketLibraryLock().Enter();
        std::vector<std::uint32_t> addresses;
        if (SocketHostByName(name.constData(), addresses)) {
            for (std::uint32_t value : addresses) {
                // The number is in network order, so its bytes in memory are already the dotted
                // parts from left to right, on any machine: 127, 0, 0, 1 for the loopback address.
                const auto* bytes = reinterpret_cast<const std::uint8_t*>(&value);
                list.Add(QStringLiteral("%1.%2.%3.%4").arg(bytes[0]).arg(bytes[1]).arg(bytes[2]).arg(bytes[3]));
            }
        }
        SocketLibraryLock().Leave();
    } else {
        list.Add(QString::fromLatin1(name));
    }
    if (list.Count() == 0)
        list.Add(QStringLiteral("0.0.0.0"));
}

std::uint16_t LookupPortNumber(const QByteArray& port, int family, int sockProtocol, int sockType)
{
    if (UsesAddrInfoApi(family)) {
        std::vector<TResolvedAddress> results;
        // No host is given because only the port matters; the resolver returns it inside a
        // wildcard address.
        if (SocketResolve(nullptr, TextOrNull(port), family, sockType, sockProtocol, AI_PASSIVE, results) != 0)
            return 0;
        for (const TResolvedAddress& result : results) {
            // Both families keep the port at the same offset, so one read through sin_port serves
            // either.
            if (result.Family == AF_INET || result.Family == AF_INET6) {
                TVarSin address;
                CopyAddress(result.Address, address);
                return std::uint16_t(AddressToPortNumber(address));
            }
        }
        return 0;
    }
    SocketLibraryLock().Enter();
    int number = 0;
    std::uint16_t result = 0;
    const QByteArray protocolName = SocketProtocolName(sockProtocol);
    // Here the service table is asked first and the number is the fallback, and without a protocol
    // name only a number can succeed.
    const int servicePort = protocolName.isEmpty() ? -1 : SocketServicePort(port.constData(), protocolName.constData());
    if (servicePort >= 0)
        result = ntohs(std::uint16_t(servicePort));
    else if (IsNumber(port, number))
        result = std::uint16_t(number);
    SocketLibraryLock().Leave();
    return result;
}

QByteArray LookupHostName(const QByteArray& ip, int family, int sockProtocol, int sockType)
{
    // The fallback for each failure below: the caller gets its own text back.
    QByteArray result = ip;
    if (UsesAddrInfoApi(family)) {
        std::vector<TResolvedAddress> results;
        if (SocketResolve(TextOrNull(ip), nullptr, family, sockType, sockProtocol, 0, results) == 0 && !results.empty()) {
            QByteArray host;
            QByteArray service;
            // NI_NAMEREQD makes the call fail when the address has no name, instead of returning
            // the digits as if they were one.
            if (SocketAddressName(results.front().Address.constData(), int(results.front().Address.size()), NI_NAMEREQD,
                                  host, service) == 0)
                result = host;
        }
        return result;
    }
    const std::uint32_t address = SocketInetAddr(ip.constData());
    // A text that is no IPv4 address skips the reverse look-up and comes back unchanged.
    if (address != INADDR_NONE) {
        SocketLibraryLock().Enter();
        QByteArray name;
        if (SocketHostByAddr(address, name))
            result = name;
        SocketLibraryLock().Leave();
    }
    return result;
}
