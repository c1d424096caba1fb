#pragma once
// BSD sockets for the socket library (link/sockapi): thin calls that keep the socket
// library's error model. Every call returns what the BSD call returns (-1 on failure) and
// leaves the failure in a per-thread code read with SocketLastError: errno mapped to the
// Winsock code of the same name (EAGAIN 10035, EADDRINUSE 10048, ...), name look-up codes
// EAI_NONAME/AGAIN/FAIL/NODATA mapped to 11001..11004; other codes keep their number.
//
// Option levels, option names, address families and flags are the Linux ones, by name.
// Sends never raise SIGPIPE. Waits use poll: a wait with no handle just sleeps.
//
// Thread-safety: every call may run on any thread; the old IPv4 look-ups (gethostbyname and
// kin) return static data, so their callers serialise them (the socket library's lock).
#include <QByteArray>
#include <QStringList>
#include <vector>
#include <cstdint>
#include <netdb.h>
#include <netinet/in.h>
#include <sys/socket.h>

// The error code of the last failed call on this thread (0 after a successful look-up).
int SocketLastError();
void SetSocketLastError(int code);
// The socket library's code for an errno value / a getaddrinfo result.
int SocketErrorFromErrno(int errnoValue);
int SocketErrorFromAddrInfo(int result);

int SocketCreate(int family, int type, int protocol);
int SocketClose(int handle);
int SocketBind(int handle, const void* address, int length);
int SocketConnect(int handle, const void* address, int length);
int SocketListen(int handle, int backlog);
// length: in, the room at address; out, the address's length.
int SocketAccept(int handle, void* address, int* length);
int SocketSend(int handle, const void* buffer, int length, int flags);
int SocketRecv(int handle, void* buffer, int length, int flags);
int SocketSendTo(int handle, const void* buffer, int length, int flags, const void* address, int addressLength);
int SocketRecvFrom(int handle, void* buffer, int length, int flags, void* address, int* addressLength);
int SocketShutdown(int handle, int how);
int SocketSetOption(int handle, int level, int name, const void* value, int length);
int SocketGetOption(int handle, int level, int name, void* value, int* length);
int SocketLocalAddress(int handle, void* address, int* length);
int SocketPeerAddress(int handle, void* address, int* length);
// O_NONBLOCK on or off.
int SocketSetNonBlocking(int handle, bool enabled);
// Bytes queued for reading (FIONREAD) into count.
int SocketBytesWaiting(int handle, int* count);
// The pending error of the socket (SO_ERROR), mapped; 0 when none.
int SocketPendingError(int handle);

// Waits for readiness as select does: handles in read/write are kept when ready, removed
// otherwise; returns the number of ready handles, 0 on time-out, -1 on failure.
// timeoutMs < 0 waits without limit. With no handles at all it waits the time-out.
struct TSocketWaitSet {
    int Count = 0;
    int Handles[64] = {};
};
int SocketWait(TSocketWaitSet* read, TSocketWaitSet* write, TSocketWaitSet* except, int timeoutMs);

// Name look-ups. The address results are raw socket addresses of up to 28 bytes.
struct TResolvedAddress {
    int Family = 0;
    QByteArray Address;
};
// getaddrinfo with the hints; host or service may be null. Returns the mapped code (0 = OK).
int SocketResolve(const char* host, const char* service, int family, int type, int protocol, int flags,
                  std::vector<TResolvedAddress>& results);
// getnameinfo; returns the mapped code and the host and service texts.
int SocketAddressName(const void* address, int length, int flags, QByteArray& host, QByteArray& service);
// gethostname; the text up to the first zero byte (empty on failure).
QByteArray SocketHostName();

// The old IPv4 look-ups (not thread-safe: the caller holds its lock).
// inet_addr: the address in network order, INADDR_NONE when the text is no address.
std::uint32_t SocketInetAddr(const char* text);
QByteArray SocketInetNtoa(std::uint32_t networkAddress);
// gethostbyname: the IPv4 addresses (network order); false with SocketLastError set.
bool SocketHostByName(const char* name, std::vector<std::uint32_t>& addresses);
// gethostbyaddr of an IPv4 address; false when none.
bool SocketHostByAddr(std::uint32_t networkAddress, QByteArray& name);
// getprotobynumber: the protocol's name, empty when unknown.
QByteArray SocketProtocolName(int protocol);
// getservbyname: the port in network order, -1 when unknown.
int SocketServicePort(const char* service, const char* protocol);
