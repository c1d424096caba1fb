// TBlockSocket: life, addresses, options, status and errors. The transfers are in
// blocksock_Transfer.cpp, the datagram sockets in blocksock_Dgram.cpp, SOCKS, TCP and the SSL
// plug in blocksock_Tcp.cpp.
#include "link/blocksock.h"

#include "link/ipaddr.h"
#include "platform/rtl/Classes.h"

#include <cstring>
#include <sys/time.h>

namespace {

TWSAData StartupData;

int FamilyOf(TSocketFamily family)
{
    switch (family) {
    case SF_IP4: return AF_INET;
    case SF_IP6: return AF_INET6;
    case SF_Any: break;
    }
    return 0;
}

QByteArray Ansi(const QString& text)
{
    return text.toUtf8();
}

}  // namespace

EBlockSockError::EBlockSockError(int errorCode, const QString& errorMessage)
    : Exception(QStringLiteral("Blocksock TCP/IP Socket error %1: %2").arg(errorCode).arg(errorMessage))
    , FErrorCode(errorCode)
    , FErrorMessage(errorMessage)
{
}

EBlockSockError::EBlockSockError(const QString& message, int errorCode, const QString& errorMessage)
    : Exception(message)
    , FErrorCode(errorCode)
    , FErrorMessage(errorMessage)
{
}

void InitializeBlockSock()
{
    if (!LoadSocketLibrary(QStringLiteral("ws2_32.dll"))) {
        const QString text = QStringLiteral("Error loading Socket interface (ws2_32.dll)!");
        throw EBlockSockError(text, 0, text);
    }
    WSAStartup(0x0202, StartupData);
}

void FinalizeBlockSock()
{
    WSACleanup();
    UnloadSocketLibrary();
}

TWSAData TBlockSocket::WSAData()
{
    return StartupData;
}

TBlockSocket::TBlockSocket() : TBlockSocket(QString())
{
}

TBlockSocket::TBlockSocket(const QString& stub)
{
    Q_UNUSED(stub);
}

TBlockSocket::~TBlockSocket()
{
    // The base close: a descendant's close override has already run its own destructor.
    TBlockSocket::CloseSocket();
}

QString TBlockSocket::IPPortText(const QString& ip, const QString& port)
{
    return ip + QLatin1Char(':') + port;
}

void TBlockSocket::DoStatus(THookSocketReason reason, const QString& value)
{
    if (OnStatus)
        OnStatus(this, reason, value);
}

void TBlockSocket::DoReadFilter(void* buffer, int& length)
{
    if (!OnReadFilter || length <= 0)
        return;
    QByteArray value(static_cast<const char*>(buffer), length);
    OnReadFilter(this, value);
    if (value.size() < length)
        length = int(value.size());
    std::memcpy(buffer, value.constData(), size_t(length));
}

void TBlockSocket::DoMonitor(bool writing, const void* buffer, int length)
{
    if (OnMonitor)
        OnMonitor(this, writing, buffer, length);
}

void TBlockSocket::DoCreateSocket()
{
    if (OnCreateSocket)
        OnCreateSocket(this);
}

void TBlockSocket::DoHeartbeat()
{
    if (OnHeartbeat && FHeartbeatRate != 0)
        OnHeartbeat(this);
}

// --- Errors ---

void TBlockSocket::ResetLastError()
{
    FLastError = 0;
    FLastErrorDesc.clear();
}

int TBlockSocket::SockCheck(int sockResult)
{
    ResetLastError();
    if (sockResult == SOCKET_ERROR) {
        FLastError = WSAGetLastError();
        FLastErrorDesc = GetErrorDescEx();
    }
    return FLastError;
}

void TBlockSocket::ExceptCheck()
{
    FLastErrorDesc = GetErrorDescEx();
    if (FLastError == 0 || FLastError == WSAEWOULDBLOCK || FLastError == WSAEINPROGRESS)
        return;
    DoStatus(THookSocketReason::HR_Error, QStringLiteral("%1,%2").arg(FLastError).arg(FLastErrorDesc));
    if (FRaiseExcept)
        throw EBlockSockError(FLastError, FLastErrorDesc);
}

QString TBlockSocket::GetErrorDescEx()
{
    return GetErrorDesc(FLastError);
}

QString TBlockSocket::GetErrorDesc(int errorCode)
{
    switch (errorCode) {
    case 0: return QString();
    case 10004: return QStringLiteral("Interrupted system call");
    case 10009: return QStringLiteral("Bad file number");
    case 10013: return QStringLiteral("Permission denied");
    case 10014: return QStringLiteral("Bad address");
    case 10022: return QStringLiteral("Invalid argument");
    case 10024: return QStringLiteral("Too many open files");
    case 10035: return QStringLiteral("Operation would block");
    case 10036: return QStringLiteral("Operation now in progress");
    case 10037: return QStringLiteral("Operation already in progress");
    case 10038: return QStringLiteral("Socket operation on nonsocket");
    case 10039: return QStringLiteral("Destination address required");
    case 10040: return QStringLiteral("Message too long");
    case 10041: return QStringLiteral("Protocol wrong type for Socket");
    case 10042: return QStringLiteral("Protocol not available");
    case 10043: return QStringLiteral("Protocol not supported");
    case 10044: return QStringLiteral("Socket not supported");
    case 10045: return QStringLiteral("Operation not supported on Socket");
    case 10046: return QStringLiteral("Protocol family not supported");
    case 10047: return QStringLiteral("Address family not supported");
    case 10048: return QStringLiteral("Address already in use");
    case 10049: return QStringLiteral("Can't assign requested address");
    case 10050: return QStringLiteral("Network is down");
    case 10051: return QStringLiteral("Network is unreachable");
    case 10052: return QStringLiteral("Network dropped connection on reset");
    case 10053: return QStringLiteral("Software caused connection abort");
    case 10054: return QStringLiteral("Connection reset by peer");
    case 10055: return QStringLiteral("No Buffer space available");
    case 10056: return QStringLiteral("Socket is already connected");
    case 10057: return QStringLiteral("Socket is not connected");
    case 10058: return QStringLiteral("Can't send after Socket shutdown");
    case 10059: return QStringLiteral("Too many references:can't splice");
    case 10060: return QStringLiteral("Connection timed out");
    case 10061: return QStringLiteral("Connection refused");
    case 10062: return QStringLiteral("Too many levels of symbolic links");
    case 10063: return QStringLiteral("File name is too long");
    case 10064: return QStringLiteral("Host is down");
    case 10065: return QStringLiteral("No route to host");
    case 10066: return QStringLiteral("Directory is not empty");
    case 10067: return QStringLiteral("Too many processes");
    case 10068: return QStringLiteral("Too many users");
    case 10069: return QStringLiteral("Disk quota exceeded");
    case 10070: return QStringLiteral("Stale NFS file handle");
    case 10071: return QStringLiteral("Too many levels of remote in path");
    case 10091: return QStringLiteral("Network subsystem is unusable");
    case 10092: return QStringLiteral("Winsock DLL cannot support this application");
    case 10093: return QStringLiteral("Winsock not initialized");
    case 10101: return QStringLiteral("Disconnect");
    case 11001: return QStringLiteral("Host not found");
    case 11002: return QStringLiteral("Non authoritative - host not found");
    case 11003: return QStringLiteral("Non recoverable error");
    case 11004: return QStringLiteral("Valid name, no data record of requested type");
    default: return QStringLiteral("Other Winsock error (%1)").arg(errorCode);
    }
}

// --- Properties ---

int TBlockSocket::GetSocketType()
{
    return 0;
}

int TBlockSocket::GetSocketProtocol()
{
    return 0;
}

void TBlockSocket::SetSocket(int value)
{
    FRecvCounter = 0;
    FSendCounter = 0;
    FSocket = value;
    FBuffer.clear();
    GetSins();
    FIP6used = FRemoteSin.AddressFamily() == AF_INET6;
}

void TBlockSocket::SetFamily(TSocketFamily value)
{
    FFamily = value;
    FFamilySave = value;
}

TFDSet TBlockSocket::FDset() const
{
    TFDSet set;
    if (FSocket != INVALID_SOCKET)
        DescriptorSetAdd(FSocket, set);
    return set;
}

// --- Socket life ---

int TBlockSocket::SetSin(TVarSin& sin, const QString& ip, const QString& port)
{
    DoStatus(THookSocketReason::HR_ResolvingBegin, IPPortText(ip, port));
    ResetLastError();
    int family = FamilyOf(FFamily);
    if (FSocket == INVALID_SOCKET && FFamily == SF_Any) {
        if (IsIPv4Text(ip))
            family = AF_INET;
        else if (IsIPv6Text(ip))
            family = AF_INET6;
    }
    const int result = ResolveSocketAddress(sin, Ansi(ip), Ansi(port), family, GetSocketProtocol(), GetSocketType(), FPreferIP4);
    FLastError = result;
    FLastErrorDesc = GetErrorDesc(result);
    DoStatus(THookSocketReason::HR_ResolvingEnd, IPPortText(GetSinIP(sin), QString::number(GetSinPort(sin))));
    return result;
}

void TBlockSocket::InternalCreateSocket(const TVarSin& sin)
{
    FStopFlag = false;
    FRecvCounter = 0;
    FSendCounter = 0;
    ResetLastError();
    if (FSocket != INVALID_SOCKET)
        return;
    FBuffer.clear();
    FBinded = false;
    FIP6used = sin.AddressFamily() == AF_INET6;
    FSocket = SocketCreate(sin.AddressFamily(), GetSocketType(), GetSocketProtocol());
    if (FSocket == INVALID_SOCKET)
        FLastError = WSAGetLastError();
    else
        // Later resolves of this object keep to the socket's family.
        FFamily = FIP6used ? SF_IP6 : SF_IP4;
    ExceptCheck();
    DoStatus(THookSocketReason::HR_SocketCreate, FIP6used ? QStringLiteral("IPv6") : QStringLiteral("IPv4"));
    if (FSocket != INVALID_SOCKET)
        ProcessDelayedOption();
    DoCreateSocket();
}

void TBlockSocket::CreateSocket()
{
    ResetLastError();
    if (FFamily == SF_Any || FSocket != INVALID_SOCKET)
        return;
    TVarSin sin{};
    sin.sin_family = std::uint16_t(FFamily == SF_IP6 ? AF_INET6 : AF_INET);
    InternalCreateSocket(sin);
}

void TBlockSocket::CreateSocketByName(const QString& value)
{
    ResetLastError();
    if (FSocket != INVALID_SOCKET)
        return;
    TVarSin sin{};
    SetSin(sin, value, QStringLiteral("0"));
    if (FLastError == 0)
        InternalCreateSocket(sin);
}

void TBlockSocket::CloseSocket()
{
    AbortSocket();
}

void TBlockSocket::AbortSocket()
{
    if (FSocket != INVALID_SOCKET)
        SocketClose(FSocket);
    FSocket = INVALID_SOCKET;
    FDelayedOptions.clear();
    FFamily = FFamilySave;
    DoStatus(THookSocketReason::HR_SocketClose, QString());
}

void TBlockSocket::Bind(const QString& ip, const QString& port)
{
    ResetLastError();
    if (FSocket == INVALID_SOCKET && FFamily == SF_Any && ip == QLatin1String("0.0.0.0") && port == QLatin1String("0"))
        return;
    TVarSin sin{};
    SetSin(sin, ip, port);
    if (FLastError == 0) {
        if (FSocket == INVALID_SOCKET)
            InternalCreateSocket(sin);
        if (FLastError == 0) {
            SockCheck(BindAddress(FSocket, sin));
            GetSinLocal();
            FBuffer.clear();
            FBinded = FLastError == 0;
        }
    }
    ExceptCheck();
    DoStatus(THookSocketReason::HR_Bind, IPPortText(ip, port));
}

void TBlockSocket::Connect(const QString& ip, const QString& port)
{
    TVarSin sin{};
    SetSin(sin, ip, port);
    if (FLastError == 0) {
        if (FSocket == INVALID_SOCKET)
            InternalCreateSocket(sin);
        if (FLastError == 0) {
            if (FConnectionTimeout <= 0) {
                SockCheck(ConnectAddress(FSocket, sin));
            } else {
                const bool savedMode = FNonBlockMode;
                SetNonBlockMode(true);
                SockCheck(ConnectAddress(FSocket, sin));
                if (FLastError == WSAEWOULDBLOCK || FLastError == WSAEINPROGRESS) {
                    if (!CanWrite(FConnectionTimeout)) {
                        FLastError = WSAETIMEDOUT;
                    } else {
                        // A refused connect also shows as writable: its outcome is SO_ERROR.
                        FLastError = SocketPendingError(FSocket);
                    }
                }
                SetNonBlockMode(savedMode);
            }
            if (FLastError == 0)
                GetSins();
        }
        FBuffer.clear();
        FLastCR = false;
        FLastLF = false;
    }
    ExceptCheck();
    DoStatus(THookSocketReason::HR_Connect, IPPortText(ip, port));
}

void TBlockSocket::Listen()
{
    SockCheck(SocketListen(FSocket, SOMAXCONN));
    GetSins();
    ExceptCheck();
    DoStatus(THookSocketReason::HR_Listen, QString());
}

int TBlockSocket::Accept()
{
    const int result = AcceptConnection(FSocket, FRemoteSin);
    SockCheck(result);
    ExceptCheck();
    DoStatus(THookSocketReason::HR_Accept, QString());
    return result;
}

// --- Addresses ---

void TBlockSocket::SetRemoteSin(const QString& ip, const QString& port)
{
    SetSin(FRemoteSin, ip, port);
}

void TBlockSocket::GetSinLocal()
{
    if (FSocket != INVALID_SOCKET)
        ReadLocalAddress(FSocket, FLocalSin);
}

void TBlockSocket::GetSinRemote()
{
    if (FSocket != INVALID_SOCKET)
        ReadPeerAddress(FSocket, FRemoteSin);
}

void TBlockSocket::GetSins()
{
    GetSinLocal();
    GetSinRemote();
}

QString TBlockSocket::GetSinIP(const TVarSin& sin)
{
    return QString::fromLatin1(AddressToText(sin));
}

int TBlockSocket::GetSinPort(const TVarSin& sin)
{
    return AddressToPortNumber(sin);
}

QString TBlockSocket::GetLocalSinIP()
{
    return GetSinIP(FLocalSin);
}

QString TBlockSocket::GetRemoteSinIP()
{
    return GetSinIP(FRemoteSin);
}

int TBlockSocket::GetLocalSinPort()
{
    return GetSinPort(FLocalSin);
}

int TBlockSocket::GetRemoteSinPort()
{
    return GetSinPort(FRemoteSin);
}

QString TBlockSocket::LocalName()
{
    const QString name = QString::fromUtf8(ReadHostName());
    return name.isEmpty() ? QStringLiteral("127.0.0.1") : name;
}

void TBlockSocket::ResolveNameToIP(const QString& name, TStrings& ipList)
{
    LookupAddressList(Ansi(name), FamilyOf(FFamily), GetSocketProtocol(), GetSocketType(), ipList);
}

QString TBlockSocket::ResolveName(const QString& name)
{
    TStringList list;
    ResolveNameToIP(name, list);
    return list.Strings(0);
}

std::uint16_t TBlockSocket::ResolvePort(const QString& port)
{
    return LookupPortNumber(Ansi(port), FamilyOf(FFamily), GetSocketProtocol(), GetSocketType());
}

QString TBlockSocket::ResolveIPToName(const QString& ip)
{
    QString address = ip;
    if (!IsIPv4Text(address) && !IsIPv6Text(address))
        address = ResolveName(address);
    return QString::fromUtf8(LookupHostName(Ansi(address), FamilyOf(FFamily), GetSocketProtocol(), GetSocketType()));
}

// --- Options ---

void TBlockSocket::DelayedOption(const TSockOption& option)
{
    if (FSocket == INVALID_SOCKET)
        FDelayedOptions.insert(FDelayedOptions.begin(), option);
    else
        SetOption(option);
}

void TBlockSocket::ProcessDelayedOption()
{
    // The front holds the latest option: apply from the back, in the order they were set.
    std::vector<TSockOption> options;
    options.swap(FDelayedOptions);
    for (auto it = options.rbegin(); it != options.rend(); ++it)
        SetOption(*it);
}

void TBlockSocket::SetOption(const TSockOption& option)
{
    auto setInt = [this](int level, int name, int value) { SocketSetOption(FSocket, level, name, &value, sizeof(value)); };
    auto setTime = [this](int name, int ms) {
        timeval time{};
        time.tv_sec = ms / 1000;
        time.tv_usec = (ms % 1000) * 1000;
        SocketSetOption(FSocket, SOL_SOCKET, name, &time, sizeof(time));
    };
    switch (option.Option) {
    case SOT_Linger: {
        linger value{};
        value.l_onoff = option.Enabled ? 1 : 0;
        value.l_linger = option.Value / 1000;
        SocketSetOption(FSocket, SOL_SOCKET, SO_LINGER, &value, sizeof(value));
        break;
    }
    case SOT_RecvBuff: setInt(SOL_SOCKET, SO_RCVBUF, option.Value); break;
    case SOT_SendBuff: setInt(SOL_SOCKET, SO_SNDBUF, option.Value); break;
    case SOT_NonBlock:
        FNonBlockMode = option.Enabled;
        SocketSetNonBlocking(FSocket, option.Enabled);
        break;
    case SOT_RecvTimeout: setTime(SO_RCVTIMEO, option.Value); break;
    case SOT_SendTimeout: setTime(SO_SNDTIMEO, option.Value); break;
    case SOT_Reuse: setInt(SOL_SOCKET, SO_REUSEADDR, option.Enabled ? 1 : 0); break;
    case SOT_TTL:
        if (FIP6used)
            setInt(IPPROTO_IPV6, IPV6_UNICAST_HOPS, option.Value);
        else
            setInt(IPPROTO_IP, IP_TTL, option.Value);
        break;
    case SOT_Broadcast: setInt(SOL_SOCKET, SO_BROADCAST, option.Enabled ? 1 : 0); break;
    case SOT_MulticastTTL:
        if (FIP6used)
            setInt(IPPROTO_IPV6, IPV6_MULTICAST_HOPS, option.Value);
        else
            setInt(IPPROTO_IP, IP_MULTICAST_TTL, option.Value);
        break;
    case SOT_MulticastLoop:
        if (FIP6used)
            setInt(IPPROTO_IPV6, IPV6_MULTICAST_LOOP, option.Enabled ? 1 : 0);
        else
            setInt(IPPROTO_IP, IP_MULTICAST_LOOP, option.Enabled ? 1 : 0);
        break;
    }
}

void TBlockSocket::SetLinger(bool enable, int linger)
{
    DelayedOption({SOT_Linger, enable, linger});
}

void TBlockSocket::EnableReuse(bool value)
{
    DelayedOption({SOT_Reuse, value, 0});
}

void TBlockSocket::SetTimeout(int timeout)
{
    SetSendTimeout(timeout);
    SetRecvTimeout(timeout);
}

void TBlockSocket::SetSendTimeout(int timeout)
{
    DelayedOption({SOT_SendTimeout, false, timeout});
}

void TBlockSocket::SetRecvTimeout(int timeout)
{
    DelayedOption({SOT_RecvTimeout, false, timeout});
}

namespace {

int ReadIntOption(int handle, int level, int name, int fallback)
{
    int value = 0;
    int length = sizeof(value);
    if (handle == INVALID_SOCKET || SocketGetOption(handle, level, name, &value, &length) != 0)
        return fallback;
    return value;
}

}  // namespace

int TBlockSocket::SizeRecvBuffer()
{
    return ReadIntOption(FSocket, SOL_SOCKET, SO_RCVBUF, 1024);
}

void TBlockSocket::SetSizeRecvBuffer(int size)
{
    DelayedOption({SOT_RecvBuff, false, size});
}

int TBlockSocket::SizeSendBuffer()
{
    return ReadIntOption(FSocket, SOL_SOCKET, SO_SNDBUF, 1024);
}

void TBlockSocket::SetSizeSendBuffer(int size)
{
    DelayedOption({SOT_SendBuff, false, size});
}

void TBlockSocket::SetNonBlockMode(bool value)
{
    DelayedOption({SOT_NonBlock, value, 0});
}

int TBlockSocket::TTL()
{
    return FIP6used ? ReadIntOption(FSocket, IPPROTO_IPV6, IPV6_UNICAST_HOPS, 0)
                    : ReadIntOption(FSocket, IPPROTO_IP, IP_TTL, 0);
}

void TBlockSocket::SetTTL(int ttl)
{
    DelayedOption({SOT_TTL, false, ttl});
}
