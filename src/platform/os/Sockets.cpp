/*
 * Thin wrappers over the Linux socket, poll and name look-up calls that report failures as
 * Winsock-style numbers. Most socket calls pass their result through Checked, which on a negative
 * result turns errno into such a number, stores it in the thread's LastSocketError and returns -1.
 * SocketResolve and SocketHostByName store their outcome themselves, 0 on success included, while
 * SocketPendingError and SocketAddressName hand the code back as their result and leave the stored
 * one alone. A successful send or receive does not reset the stored code, so read it only straight
 * after a failure.
 */
#include "platform/os/Sockets.h"

#include <arpa/inet.h>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

namespace {

thread_local int LastSocketError = 0;

int Fail(int errnoValue)
{
    LastSocketError = SocketErrorFromErrno(errnoValue);
    return -1;
}

// Records the outcome of a call that returns -1 and sets errno on failure.
int Checked(long result)
{
    // errno is read at once, before another library call can change it.
    if (result < 0)
        return Fail(errno);
    return int(result);
}

}  // namespace

int SocketLastError()
{
    return LastSocketError;
}

void SetSocketLastError(int code)
{
    LastSocketError = code;
}

// Pairs codes by name, not by situation: a non-blocking connect under way gives EINPROGRESS and so
// 10036, not 10035. EWOULDBLOCK has no case because on Linux it equals EAGAIN, and a duplicate
// label would not compile. Errors without a case pass through, so EPIPE stays 32.
int SocketErrorFromErrno(int errnoValue)
{
    switch (errnoValue) {
    case 0: return 0;
    case EINTR: return 10004;
    case EBADF: return 10009;
    case EACCES: return 10013;
    case EFAULT: return 10014;
    case EINVAL: return 10022;
    case EMFILE: return 10024;
    case EAGAIN: return 10035;
    case EINPROGRESS: return 10036;
    case EALREADY: return 10037;
    case ENOTSOCK: return 10038;
    case EDESTADDRREQ: return 10039;
    case EMSGSIZE: return 10040;
    case EPROTOTYPE: return 10041;
    case ENOPROTOOPT: return 10042;
    case EPROTONOSUPPORT: return 10043;
    case ESOCKTNOSUPPORT: return 10044;
    case EOPNOTSUPP: return 10045;
    case EPFNOSUPPORT: return 10046;
    case EAFNOSUPPORT: return 10047;
    case EADDRINUSE: return 10048;
    case EADDRNOTAVAIL: return 10049;
    case ENETDOWN: return 10050;
    case ENETUNREACH: return 10051;
    case ENETRESET: return 10052;
    case ECONNABORTED: return 10053;
    case ECONNRESET: return 10054;
    case ENOBUFS: return 10055;
    case EISCONN: return 10056;
    case ENOTCONN: return 10057;
    case ESHUTDOWN: return 10058;
    case ETOOMANYREFS: return 10059;
    case ETIMEDOUT: return 10060;
    case ECONNREFUSED: return 10061;
    case ELOOP: return 10062;
    case ENAMETOOLONG: return 10063;
    case EHOSTDOWN: return 10064;
    case EHOSTUNREACH: return 10065;
    case ENOTEMPTY: return 10066;
    case EUSERS: return 10068;
    case EDQUOT: return 10069;
    case ESTALE: return 10070;
    case EREMOTE: return 10071;
    default: return errnoValue;
    }
}

int SocketErrorFromAddrInfo(int result)
{
    switch (result) {
    case 0: return 0;
    case EAI_NONAME: return 11001;
    case EAI_AGAIN: return 11002;
    case EAI_FAIL: return 11003;
    case EAI_NODATA: return 11004;
    // EAI_SYSTEM means the reason is in errno, so nothing that may change errno should run between
    // the look-up and this call.
    case EAI_SYSTEM: return SocketErrorFromErrno(errno);
    default: return result;
    }
}

int SocketCreate(int family, int type, int protocol)
{
    // Close-on-exec is set in the same call, so a program started meanwhile by another thread
    // cannot inherit the handle.
    return Checked(::socket(family, type | SOCK_CLOEXEC, protocol));
}

int SocketClose(int handle)
{
    // Not retried on EINTR: Linux has released the descriptor by then, and a second close could
    // hit a handle another thread has just been given.
    return Checked(::close(handle));
}

int SocketBind(int handle, const void* address, int length)
{
    return Checked(::bind(handle, static_cast<const sockaddr*>(address), socklen_t(length)));
}

int SocketConnect(int handle, const void* address, int length)
{
    return Checked(::connect(handle, static_cast<const sockaddr*>(address), socklen_t(length)));
}

int SocketListen(int handle, int backlog)
{
    return Checked(::listen(handle, backlog));
}

int SocketAccept(int handle, void* address, int* length)
{
    // A null length means the caller does not want the peer's address; accept4 then gets a null
    // size too.
    socklen_t size = length ? socklen_t(*length) : 0;
    // The accepted handle does not inherit close-on-exec from the listening one, so it is asked
    // for again here.
    const int result = Checked(::accept4(handle, static_cast<sockaddr*>(address), length ? &size : nullptr, SOCK_CLOEXEC));
    if (length)
        *length = int(size);
    return result;
}

int SocketSend(int handle, const void* buffer, int length, int flags)
{
    // A negative length sends nothing; converted directly to size_t, -1 would become the largest
    // possible size. With MSG_NOSIGNAL a closed connection shows as an EPIPE failure instead of a
    // signal that ends the process.
    return Checked(::send(handle, buffer, size_t(length < 0 ? 0 : length), flags | MSG_NOSIGNAL));
}

int SocketRecv(int handle, void* buffer, int length, int flags)
{
    // On a stream socket, 0 for a non-zero length means that the peer has closed its sending side;
    // it is not a failure.
    return Checked(::recv(handle, buffer, size_t(length < 0 ? 0 : length), flags));
}

int SocketSendTo(int handle, const void* buffer, int length, int flags, const void* address, int addressLength)
{
    return Checked(::sendto(handle, buffer, size_t(length < 0 ? 0 : length), flags | MSG_NOSIGNAL,
                            static_cast<const sockaddr*>(address), socklen_t(addressLength)));
}

int SocketRecvFrom(int handle, void* buffer, int length, int flags, void* address, int* addressLength)
{
    // The size goes through a socklen_t of its own and is copied back afterwards, as in
    // SocketAccept.
    socklen_t size = addressLength ? socklen_t(*addressLength) : 0;
    const int result = Checked(::recvfrom(handle, buffer, size_t(length < 0 ? 0 : length), flags,
                                          static_cast<sockaddr*>(address), addressLength ? &size : nullptr));
    if (addressLength)
        *addressLength = int(size);
    return result;
}

int SocketShutdown(int handle, int how)
{
    return Checked(::shutdown(handle, how));
}

int SocketSetOption(int handle, int level, int name, const void* value, int length)
{
    return Checked(::setsockopt(handle, level, name, value, socklen_t(length)));
}

int SocketGetOption(int handle, int level, int name, void* value, int* length)
{
    // Unlike in SocketAccept, length must not be null here or in the two address calls below.
    socklen_t size = socklen_t(*length);
    const int result = Checked(::getsockopt(handle, level, name, value, &size));
    *length = int(size);
    return result;
}

int SocketLocalAddress(int handle, void* address, int* length)
{
    socklen_t size = socklen_t(*length);
    const int result = Checked(::getsockname(handle, static_cast<sockaddr*>(address), &size));
    *length = int(size);
    return result;
}

int SocketPeerAddress(int handle, void* address, int* length)
{
    socklen_t size = socklen_t(*length);
    const int result = Checked(::getpeername(handle, static_cast<sockaddr*>(address), &size));
    *length = int(size);
    return result;
}

int SocketSetNonBlocking(int handle, bool enabled)
{
    // The present flags are read first because F_SETFL replaces the whole set; only O_NONBLOCK may
    // change.
    const int flags = ::fcntl(handle, F_GETFL);
    if (flags < 0)
        return Fail(errno);
    return Checked(::fcntl(handle, F_SETFL, enabled ? flags | O_NONBLOCK : flags & ~O_NONBLOCK));
}

int SocketBytesWaiting(int handle, int* count)
{
    int value = 0;
    const int result = Checked(::ioctl(handle, FIONREAD, &value));
    *count = result < 0 ? 0 : value;
    return result;
}

int SocketPendingError(int handle)
{
    // Reading SO_ERROR also clears it, so a second call returns 0 unless a new error has arisen.
    // If the query itself fails, its own mapped error is returned, not -1.
    int value = 0;
    socklen_t size = sizeof(value);
    if (::getsockopt(handle, SOL_SOCKET, SO_ERROR, &value, &size) < 0)
        return SocketErrorFromErrno(errno);
    return SocketErrorFromErrno(value);
}

int SocketWait(TSocketWaitSet* read, TSocketWaitSet* write, TSocketWaitSet* except, int timeoutMs)
{
    // One pollfd per handle and set, so a handle in two sets is judged for each.
    struct TEntry {
        TSocketWaitSet* Set;
        short Events;
    };
    const TEntry sets[] = {{read, POLLIN}, {write, POLLOUT}, {except, POLLPRI}};
    // Room for three full sets of 64 handles; the loops stop at 64 even if a Count is larger.
    pollfd fds[3 * 64];
    int count = 0;
    for (const TEntry& entry : sets) {
        if (!entry.Set)
            continue;
        for (int i = 0; i < entry.Set->Count && i < 64; ++i)
            fds[count++] = pollfd{entry.Set->Handles[i], entry.Events, 0};
    }
    int result;
    // A signal that interrupts the wait is not reported as a failure; poll is called again.
    do {
        result = ::poll(count ? fds : nullptr, nfds_t(count), timeoutMs < 0 ? -1 : timeoutMs);
    } while (result < 0 && errno == EINTR);
    // On failure the caller's sets are left as they were.
    if (result < 0)
        return Fail(errno);
    int ready = 0;
    // Runs through fds in the order they were filled, so this loop must skip null sets and cap the
    // count exactly as the first one does.
    int index = 0;
    for (const TEntry& entry : sets) {
        if (!entry.Set)
            continue;
        // Ready handles are gathered in a fresh set, which keeps them packed from index 0. With
        // handles 5, 6, 7 and only 6 ready, the caller gets Count 1 and Handles[0] = 6.
        TSocketWaitSet kept;
        for (int i = 0; i < entry.Set->Count && i < 64; ++i, ++index) {
            // An error or hang-up makes a handle readable and writable, as select reports it.
            const short mask = entry.Events == POLLPRI ? POLLPRI : short(entry.Events | POLLERR | POLLHUP);
            if (fds[index].revents & mask)
                kept.Handles[kept.Count++] = fds[index].fd;
        }
        // Counts per set: a handle ready for both reading and writing adds 2.
        ready += kept.Count;
        *entry.Set = kept;
    }
    return ready;
}

int SocketResolve(const char* host, const char* service, int family, int type, int protocol, int flags,
                  std::vector<TResolvedAddress>& results)
{
    results.clear();
    addrinfo hints{};
    hints.ai_family = family;
    hints.ai_socktype = type;
    hints.ai_protocol = protocol;
    hints.ai_flags = flags;
    addrinfo* list = nullptr;
    // Keeps an errno left by an earlier call from being taken for the reason of an EAI_SYSTEM
    // result.
    errno = 0;
    const int result = ::getaddrinfo(host, service, &hints, &list);
    if (result == 0) {
        for (addrinfo* item = list; item; item = item->ai_next) {
            // Keeps the promise that callers can store each address in 28 bytes. Longer ones are
            // dropped, so success does not by itself guarantee a non-empty list.
            if (item->ai_addrlen > 28)
                continue;
            results.push_back({item->ai_family, QByteArray(reinterpret_cast<const char*>(item->ai_addr), int(item->ai_addrlen))});
        }
    }
    if (list)
        ::freeaddrinfo(list);
    const int code = SocketErrorFromAddrInfo(result);
    // Stored on success too, which resets an earlier error to 0.
    LastSocketError = code;
    return code;
}

int SocketAddressName(const void* address, int length, int flags, QByteArray& host, QByteArray& service)
{
    char hostBuffer[1025] = {};
    char serviceBuffer[32] = {};
    const int result = ::getnameinfo(static_cast<const sockaddr*>(address), socklen_t(length), hostBuffer,
                                     sizeof(hostBuffer), serviceBuffer, sizeof(serviceBuffer), flags);
    host = result == 0 ? QByteArray(hostBuffer) : QByteArray();
    service = result == 0 ? QByteArray(serviceBuffer) : QByteArray();
    return SocketErrorFromAddrInfo(result);
}

QByteArray SocketHostName()
{
    // gethostname may leave a cut-off name unterminated; offering it 254 of the 255 zeroed bytes
    // keeps a final zero.
    char buffer[255] = {};
    if (::gethostname(buffer, 254) != 0)
        return {};
    return QByteArray(buffer);
}

std::uint32_t SocketInetAddr(const char* text)
{
    return ::inet_addr(text);
}

QByteArray SocketInetNtoa(std::uint32_t networkAddress)
{
    in_addr address{};
    address.s_addr = networkAddress;
    // inet_ntoa returns a static buffer that the next call overwrites; QByteArray takes a copy.
    return QByteArray(::inet_ntoa(address));
}

bool SocketHostByName(const char* name, std::vector<std::uint32_t>& addresses)
{
    addresses.clear();
    const hostent* entry = ::gethostbyname(name);
    if (!entry || entry->h_addrtype != AF_INET || entry->h_length != 4) {
        // An entry that is not IPv4 counts as a name without data and ends in the default case,
        // 11004.
        switch (entry ? NO_DATA : h_errno) {
        case HOST_NOT_FOUND: LastSocketError = 11001; break;
        case TRY_AGAIN: LastSocketError = 11002; break;
        case NO_RECOVERY: LastSocketError = 11003; break;
        default: LastSocketError = 11004; break;
        }
        return false;
    }
    for (char** item = entry->h_addr_list; *item; ++item) {
        std::uint32_t value;
        // The list holds plain char pointers, so the four bytes are copied rather than read
        // through a cast that assumes alignment.
        std::memcpy(&value, *item, 4);
        addresses.push_back(value);
    }
    LastSocketError = 0;
    return true;
}

bool SocketHostByAddr(std::uint32_t networkAddress, QByteArray& name)
{
    // On failure name keeps its old value and LastSocketError is not set.
    const hostent* entry = ::gethostbyaddr(&networkAddress, 4, AF_INET);
    if (!entry || !entry->h_name)
        return false;
    name = QByteArray(entry->h_name);
    return true;
}

QByteArray SocketProtocolName(int protocol)
{
    const protoent* entry = ::getprotobynumber(protocol);
    return entry && entry->p_name ? QByteArray(entry->p_name) : QByteArray();
}

int SocketServicePort(const char* service, const char* protocol)
{
    const servent* entry = ::getservbyname(service, protocol);
    // The port stays in network order: on a little-endian machine port 80 comes back as 20480
    // (0x5000). The cast keeps it within 0 to 65535, so it never collides with -1.
    return entry ? int(std::uint16_t(entry->s_port)) : -1;
}
