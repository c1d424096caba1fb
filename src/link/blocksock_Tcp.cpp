// The SOCKS client, the stream socket (direct, SOCKS, HTTP tunnel) and the SSL plug.
#include "link/blocksock.h"

#include "link/ipaddr.h"
#include "link/textcodec.h"
#include "link/textutil.h"

#include <algorithm>
#include <cstring>

namespace {

// The bytes are UTF-8, so a character outside ASCII takes two to four of them, and the 255 limit
// in CountedText counts these bytes, not characters.
QByteArray Ansi(const QString& text)
{
    return text.toUtf8();
}

// A length byte and the text, cut to the 255 bytes a length byte can count.
QByteArray CountedText(const QByteArray& text)
{
    // "abc" becomes 03 61 62 63. A length above 127 is stored in a char and read back through
    // std::uint8_t, as SocksDecode does.
    const QByteArray cut = text.left(255);
    return QByteArray(1, char(cut.size())) + cut;
}

// The caller must have checked that four bytes follow from at. The casts keep bytes above 127
// positive: C0 A8 00 01 gives 192.168.0.1.
QString DottedText(const QByteArray& bytes, int at)
{
    return QStringLiteral("%1.%2.%3.%4")
        .arg(std::uint8_t(bytes[at]))
        .arg(std::uint8_t(bytes[at + 1]))
        .arg(std::uint8_t(bytes[at + 2]))
        .arg(std::uint8_t(bytes[at + 3]));
}

// High byte first, as in network order: 1F 90 is 31 * 256 + 144 = 8080. Two bytes must exist at
// at.
int PortAt(const QByteArray& bytes, int at)
{
    return (std::uint8_t(bytes[at]) << 8) | std::uint8_t(bytes[at + 1]);
}

}  // namespace

// The default constructor of TTCPBlockSocket reads this when a socket is built, so assigning
// another factory reaches only sockets constructed afterwards.
TSSLClass SSLImplementation = [](TTCPBlockSocket* owner) -> std::unique_ptr<TCustomSSL> {
    return std::make_unique<TSSLNone>(owner);
};

// --- TSocksBlockSocket ---

TSocksBlockSocket::TSocksBlockSocket() : TBlockSocket()
{
}

TSocksBlockSocket::TSocksBlockSocket(const QString& stub) : TBlockSocket(stub)
{
}

// SOCKS4 has no greeting, so that branch succeeds without any traffic; SOCKS5 first agrees on a
// login method. FUsingSocks tells that this step worked, not that a later request was granted, and
// the address getters of TTCPBlockSocket switch on it.
bool TSocksBlockSocket::SocksOpen()
{
    FUsingSocks = false;
    if (FSocksType == ST_Socks4) {
        FUsingSocks = true;
        return true;
    }
    bool result = false;
    // Without a user name one method is offered, 0 (no login); with one, 2 (name and password) and
    // 0, and the proxy picks. The explicit lengths are needed because the text holds a zero byte,
    // where a plain C string would end.
    if (FSocksUsername.isEmpty())
        SendString(QByteArray("\x05\x01\x00", 3));
    else
        SendString(QByteArray("\x05\x02\x02\x00", 4));
    if (FLastError == 0) {
        const QByteArray answer = RecvBufferStr(2, FSocksTimeout);
        // A proxy that accepts no offered method answers 05 FF; that matches neither branch below
        // and result stays false.
        if (answer.size() == 2 && answer[0] == 0x05) {
            if (answer[1] == 0x00) {
                result = true;
            } else if (answer[1] == 0x02) {
                // RFC 1929 user name and password.
                SendString(QByteArray(1, '\x01') + CountedText(Ansi(FSocksUsername)) + CountedText(Ansi(FSocksPassword)));
                if (FLastError == 0) {
                    const QByteArray status = RecvBufferStr(2, FSocksTimeout);
                    result = status.size() == 2 && status[1] == 0x00;
                }
            }
        }
    }
    FUsingSocks = result;
    return result;
}

// Builds the address part of a request. SOCKS4 wants the port before the address and SOCKS5 after
// it, so portBytes is placed differently in the two branches. The SOCKS5 form also heads each
// datagram that TUDPBlockSocket relays.
QByteArray TSocksBlockSocket::SocksCode(const QString& ip, const QString& port)
{
    const QByteArray portBytes = EncodeWordBE(ResolvePort(port));
    QString address = ip;
    if (FSocksType == ST_Socks4) {
        // With FSocksResolver set, the name goes to the proxy as text and is looked up there;
        // otherwise it is resolved here first.
        if (!IsIPv4Text(address) && !FSocksResolver)
            address = ResolveName(address);
        QByteArray code = portBytes;
        if (IsIPv4Text(address))
            code += IPv4ToRawBytes(address) + Ansi(FSocksUsername) + '\0';
        else
            code += QByteArray("\x00\x00\x00\x01", 4) + Ansi(FSocksUsername) + '\0' + Ansi(address) + '\0';
        return code;
    }
    if (!IsIPv4Text(address) && !IsIPv6Text(address) && !FSocksResolver)
        address = ResolveName(address);
    QByteArray code;
    if (IsIPv4Text(address))
        code = QByteArray(1, '\x01') + IPv4ToRawBytes(address);
    else if (IsIPv6Text(address))
        code = QByteArray(1, '\x04') + IPv6TextToBytes(address);
    else
        code = QByteArray(1, '\x03') + CountedText(Ansi(address));
    return code + portBytes;
}

int TSocksBlockSocket::SocksDecode(const QByteArray& value, QString& ip, QString& port)
{
    ip.clear();
    port.clear();
    if (value.isEmpty())
        return 0;
    int at = 1;
    switch (std::uint8_t(value[0])) {
    case 0x01:
        // The check in each case counts the two port bytes as well, so PortAt below can read
        // without a further test.
        if (value.size() < at + 4 + 2)
            return 0;
        ip = DottedText(value, at);
        at += 4;
        break;
    case 0x03: {
        if (value.size() < 2)
            return 0;
        // The name's length byte sits at index 1, so the name starts at 2; a three-letter name
        // needs at least 2 + 3 + 2 = 7 bytes.
        const int length = std::uint8_t(value[1]);
        at = 2;
        if (value.size() < at + length + 2)
            return 0;
        ip = QString::fromUtf8(value.mid(at, length));
        at += length;
        break;
    }
    case 0x04:
        if (value.size() < at + 16 + 2)
            return 0;
        ip = IPv6BytesToText(value.mid(at, 16));
        at += 16;
        break;
    default:
        return 0;
    }
    port = QString::number(PortAt(value, at));
    return at + 2;
}

// cmd is 1 to connect, 2 to bind and 3 for a UDP association. Call SocksOpen first. The return
// value covers the sending alone; the proxy's verdict comes from SocksResponse.
bool TSocksBlockSocket::SocksRequest(std::uint8_t cmd, const QString& ip, const QString& port)
{
    QByteArray request;
    if (FSocksType == ST_Socks4)
        request = QByteArray(1, '\x04') + char(cmd) + SocksCode(ip, port);
    else
        request = QByteArray(1, '\x05') + char(cmd) + '\0' + SocksCode(ip, port);
    SendString(request);
    return FLastError == 0;
}

// Reads one reply from the proxy. A bind brings two of them: Listen reads the first and Accept the
// second. FSocksLastError stays -1 unless a whole reply was parsed, so a refusal by the proxy can
// be told from a broken exchange.
bool TSocksBlockSocket::SocksResponse()
{
    FSocksLastError = -1;
    FSocksResponseIP.clear();
    FSocksResponsePort.clear();
    if (FSocksType == ST_Socks4) {
        // The SOCKS4 reply has a fixed size: a zero byte, the result code, two port bytes and four
        // address bytes.
        const QByteArray answer = RecvBufferStr(8, FSocksTimeout);
        if (FLastError != 0 || answer.size() != 8 || answer[0] != 0x00)
            return false;
        FSocksLastError = std::uint8_t(answer[1]);
        FSocksResponsePort = QString::number(PortAt(answer, 2));
        FSocksResponseIP = DottedText(answer, 4);
    } else {
        // The length of a SOCKS5 reply depends on its fourth byte, the kind of address, so it is
        // read in steps. Asking for the longest form at once would wait for bytes that a short
        // reply never brings.
        const QByteArray head = RecvBufferStr(4, FSocksTimeout);
        if (FLastError != 0 || head.size() != 4 || head[0] != 0x05)
            return false;
        // The kind byte is put back in front because SocksDecode expects it there.
        QByteArray address(1, head[3]);
        switch (std::uint8_t(head[3])) {
        case 0x01: address += RecvBufferStr(4, FSocksTimeout); break;
        case 0x03: {
            const QByteArray length = RecvBufferStr(1, FSocksTimeout);
            if (FLastError != 0 || length.size() != 1)
                return false;
            address += length;
            if (std::uint8_t(length[0]) > 0)
                address += RecvBufferStr(std::uint8_t(length[0]), FSocksTimeout);
            break;
        }
        case 0x04: address += RecvBufferStr(16, FSocksTimeout); break;
        default: return false;
        }
        // Tested before the next read, since RecvBufferStr begins with ResetLastError and would
        // wipe out the failure.
        if (FLastError != 0)
            return false;
        address += RecvBufferStr(2, FSocksTimeout);
        if (FLastError != 0)
            return false;
        if (SocksDecode(address, FSocksResponseIP, FSocksResponsePort) == 0)
            return false;
        FSocksLastError = std::uint8_t(head[1]);
    }
    // SOCKS5 reports success as 0 and SOCKS4 as 90.
    return FSocksLastError == 0 || FSocksLastError == 90;
}

// --- TCustomSSL ---

TCustomSSL::TCustomSSL(TTCPBlockSocket* value) : FSocket(value)
{
}

// Copies the settings, credentials and certificates. FSocket and the last error are left alone, so
// the receiving plug stays tied to its own socket.
void TCustomSSL::Assign(const TCustomSSL& value)
{
    Username = value.Username;
    Password = value.Password;
    VerifyCert = value.VerifyCert;
    FSSLType = value.FSSLType;
    KeyPassword = value.KeyPassword;
    Ciphers = value.Ciphers;
    CertificateFile = value.CertificateFile;
    PrivateKeyFile = value.PrivateKeyFile;
    CertCAFile = value.CertCAFile;
    CertCA = value.CertCA;
    TrustCertificate = value.TrustCertificate;
    TrustCertificateFile = value.TrustCertificateFile;
    Certificate = value.Certificate;
    PrivateKey = value.PrivateKey;
    PFX = value.PFX;
    PFXfile = value.PFXfile;
    CertComplianceLevel = value.CertComplianceLevel;
    SNIHost = value.SNIHost;
}

// The nonzero code matters: after a failed SSLDoConnect, GetErrorDescEx of the socket sees it and
// returns this text instead of a general socket message.
void TCustomSSL::NotCompiled()
{
    FLastError = -1;
    FLastErrorDesc = QStringLiteral("SSL/TLS support is not compiled!");
}

QString TCustomSSL::LibVersion() { return QString(); }
QString TCustomSSL::LibName() { return QString(); }
// In this base class the operations that need a real library fail through NotCompiled.
bool TCustomSSL::Connect() { NotCompiled(); return false; }
bool TCustomSSL::Accept() { NotCompiled(); return false; }
bool TCustomSSL::Shutdown() { NotCompiled(); return false; }
bool TCustomSSL::BiShutdown() { NotCompiled(); return false; }
int TCustomSSL::SendBuffer(const void*, int) { NotCompiled(); return -1; }
int TCustomSSL::RecvBuffer(void*, int) { NotCompiled(); return -1; }
// With 0 here, TTCPBlockSocket::WaitingData goes on to ask the socket itself.
int TCustomSSL::WaitingData() { NotCompiled(); return 0; }
// The queries from here on return empty or fixed values and leave FLastError alone, so asking for
// details does not look like a failed operation.
QString TCustomSSL::GetSSLVersion() { return QString(); }
QString TCustomSSL::GetPeerSubject() { return QString(); }
int TCustomSSL::GetPeerSerialNo() { return -1; }
QString TCustomSSL::GetPeerIssuer() { return QString(); }
QString TCustomSSL::GetPeerName() { return QString(); }
int TCustomSSL::GetPeerNameHash() { return 0; }
QString TCustomSSL::GetPeerFingerprint() { return QString(); }
QString TCustomSSL::GetCertInfo() { return QString(); }
QString TCustomSSL::GetCipherName() { return QString(); }
int TCustomSSL::GetCipherBits() { return 0; }
int TCustomSSL::GetCipherAlgBits() { return 0; }
int TCustomSSL::GetVerifyCert() { return 1; }

QString TSSLNone::LibVersion()
{
    return QStringLiteral("Without SSL support");
}

QString TSSLNone::LibName()
{
    return QStringLiteral("ssl_none");
}

// --- TTCPBlockSocket ---

TTCPBlockSocket::TTCPBlockSocket() : TTCPBlockSocket(SSLImplementation)
{
}

// FSSL owns the plug, while the plug keeps a plain pointer back to this socket and so must not
// outlive it.
TTCPBlockSocket::TTCPBlockSocket(const TSSLClass& sslPlugin)
{
    FSSL = sslPlugin(this);
}

TTCPBlockSocket::~TTCPBlockSocket()
{
    // The stream part of CloseSocket; the base destructor closes the handle itself.
    EndStream();
    // Released after EndStream, which still needs the plug for the closing message and for reading
    // in Purge.
    FSSL.reset();
}

// The order matters: the SSL closing message must go out while the stream can still be written,
// then the write side is shut, then input that has already arrived is drained.
void TTCPBlockSocket::EndStream()
{
    if (FSSL && FSSL->SSLEnabled())
        FSSL->Shutdown();
    // Closing a TCP socket with unread input can make the system send a reset, which may destroy
    // data still on its way to the peer. After an error this step is skipped.
    if (FSocket != INVALID_SOCKET && FLastError == 0) {
        SocketShutdown(FSocket, SHUT_WR);
        Purge();
    }
}

void TTCPBlockSocket::CloseSocket()
{
    EndStream();
    TSocksBlockSocket::CloseSocket();
}

// A SOCKS proxy takes precedence when an HTTP tunnel is set as well.
void TTCPBlockSocket::Connect(const QString& ip, const QString& port)
{
    if (!FSocksIP.isEmpty())
        SocksDoConnect(ip, port);
    else if (!FHTTPTunnelIP.isEmpty())
        HTTPTunnelDoConnect(ip, port);
    else
        TSocksBlockSocket::Connect(ip, port);
    // Runs after the proxy handshake, so a handler that writes to the socket already talks to the
    // final peer.
    if (FLastError == 0 && OnAfterConnect)
        OnAfterConnect(this);
}

void TTCPBlockSocket::SocksDoConnect(const QString& ip, const QString& port)
{
    // The qualified call connects straight to the proxy. Plain Connect would come back to this
    // method, since FSocksIP is still set.
    TSocksBlockSocket::Connect(FSocksIP, FSocksPort);
    if (FLastError == 0) {
        bool ok = SocksOpen();
        if (ok)
            ok = SocksRequest(1, ip, port);
        if (ok)
            ok = SocksResponse();
        // A refusal by the proxy is no socket error and leaves FLastError at 0. Without this line,
        // Connect would take it for success and call OnAfterConnect.
        if (!ok && FLastError == 0)
            FLastError = WSASYSNOTREADY;
        // From here on the getters show the address the proxy gave as the local end and the
        // requested target as the remote end, not the two ends of the link to the proxy.
        FSocksLocalIP = FSocksResponseIP;
        FSocksLocalPort = FSocksResponsePort;
        FSocksRemoteIP = ip;
        FSocksRemotePort = port;
    }
    ExceptCheck();
    DoStatus(THookSocketReason::HR_Connect, IPPortText(ip, port));
}

void TTCPBlockSocket::HTTPTunnelDoConnect(const QString& ip, const QString& port)
{
    FHTTPTunnel = false;
    // Brackets keep the colons of an IPv6 address apart from the one before the port: ::1 with
    // port 443 is sent as [::1]:443.
    const QString host = IsIPv6Text(ip) ? QLatin1Char('[') + ip + QLatin1Char(']') : ip;
    TSocksBlockSocket::Connect(FHTTPTunnelIP, FHTTPTunnelPort);
    if (FLastError != 0)
        return;
    QByteArray request = "CONNECT " + Ansi(host) + ':' + QByteArray::number(ResolvePort(port)) + " HTTP/1.0\r\n";
    if (!FHTTPTunnelUser.isEmpty())
        request += "Proxy-Authorization: Basic " + EncodeBase64Text(Ansi(FHTTPTunnelUser) + ':' + Ansi(FHTTPTunnelPass)) + "\r\n";
    request += "\r\n";
    SendString(request);
    // Reads the answer up to its blank line, so that the next byte received belongs to the
    // tunnelled peer. As the terminator is a lone LF, RecvTerminated leaves the CR on the line,
    // and a blank line arrives as "\r", or empty if the proxy sends bare LFs.
    while (FLastError == 0) {
        const QByteArray line = RecvTerminated(FHTTPTunnelTimeout, QByteArray("\n"));
        if (FLastError != 0 || line.isEmpty() || line == "\r")
            break;
        // In "HTTP/1.0 200 OK" index 9 is the first digit of the status, so any 2xx answer opens
        // the tunnel. The size test makes sure that indexes 9 to 11 exist.
        if (line.startsWith("HTTP/") && line.size() > 11)
            FHTTPTunnel = line[9] == '2';
    }
    // An answer with another status, or with no status line before the blank one, counts as a
    // refused connection.
    if (FLastError == 0 && !FHTTPTunnel)
        FLastError = WSAECONNREFUSED;
    FHTTPTunnelRemoteIP = ip;
    FHTTPTunnelRemotePort = port;
    ExceptCheck();
}

// With SOCKS nothing listens locally: the proxy is asked to bind a port for us, and the connection
// to the proxy later carries the accepted peer's data.
void TTCPBlockSocket::Listen()
{
    if (FSocksIP.isEmpty()) {
        TSocksBlockSocket::Listen();
        return;
    }
    // The local address and port are read before SocksOpen sets FUsingSocks; after that the
    // getters answer with FSocksLocalIP and FSocksLocalPort.
    QString localIP = GetLocalSinIP();
    if (localIP == QLatin1String("0.0.0.0"))
        localIP = LocalName();
    const QString localPort = QString::number(GetLocalSinPort());
    TSocksBlockSocket::Connect(FSocksIP, FSocksPort);
    bool ok = FLastError == 0 && SocksOpen();
    if (ok)
        ok = SocksRequest(2, localIP, localPort);
    if (ok)
        ok = SocksResponse();
    if (!ok && FLastError == 0)
        FLastError = WSANO_RECOVERY;
    FSocksLocalIP = FSocksResponseIP == QLatin1String("0.0.0.0") ? FSocksIP : FSocksResponseIP;
    FSocksLocalPort = FSocksResponsePort;
    FSocksRemoteIP.clear();
    FSocksRemotePort.clear();
    ExceptCheck();
    DoStatus(THookSocketReason::HR_Listen, QString());
}

// Through SOCKS the second reply to the bind request announces the peer. No new socket comes into
// being: the returned handle is this object's own FSocket, which now carries the peer's data.
int TTCPBlockSocket::Accept()
{
    if (!FUsingSocks)
        return TSocksBlockSocket::Accept();
    ResetLastError();
    if (!SocksResponse() && FLastError == 0)
        FLastError = WSANO_RECOVERY;
    FSocksRemoteIP = FSocksResponseIP;
    FSocksRemotePort = FSocksResponsePort;
    ExceptCheck();
    DoStatus(THookSocketReason::HR_Accept, QString());
    return FSocket;
}

// Returns the bytes handed over before an error, so a caller must compare the result with length.
// Without SSL the work goes to the base class.
int TTCPBlockSocket::SendBuffer(const void* buffer, int length)
{
    if (!FSSL || !FSSL->SSLEnabled())
        return TSocksBlockSocket::SendBuffer(buffer, length);
    if (TestStopFlag())
        return 0;
    ResetLastError();
    DoMonitor(true, buffer, length);
    int sent = 0;
    while (sent < length) {
        // With a chunk limit of 4000, 10000 bytes go out as 4000, 4000 and 2000. If the plug takes
        // fewer, the next piece starts where it stopped.
        const int piece = std::min(FSendMaxChunk, length - sent);
        if (piece <= 0)
            break;
        LimitBandwidth(piece, FMaxSendBandwidth, FNextSend);
        const int count = FSSL->SendBuffer(AdvancePointer(buffer, sent), piece);
        // Plug errors are folded into WSASYSNOTREADY, the code by which GetErrorDescEx knows to
        // ask the plug for its text.
        if (FSSL->LastError() != 0 || count < 0) {
            FLastError = WSASYSNOTREADY;
            break;
        }
        FSendCounter += count;
        if (OnStatus)
            DoStatus(THookSocketReason::HR_WriteCount, QString::number(count));
        sent += count;
    }
    ExceptCheck();
    return sent;
}

int TTCPBlockSocket::RecvBuffer(void* buffer, int length)
{
    if (!FSSL || !FSSL->SSLEnabled())
        return TSocksBlockSocket::RecvBuffer(buffer, length);
    if (TestStopFlag())
        return 0;
    ResetLastError();
    LimitBandwidth(length, FMaxRecvBandwidth, FNextRecv);
    int count = FSSL->RecvBuffer(buffer, length);
    if (FSSL->LastError() != 0)
        FLastError = WSASYSNOTREADY;
    ExceptCheck();
    if (count > 0) {
        FRecvCounter += count;
        if (OnStatus)
            DoStatus(THookSocketReason::HR_ReadCount, QString::number(count));
        DoMonitor(false, buffer, count);
        DoReadFilter(buffer, count);
    }
    return count;
}

// The plug is asked first because decrypted bytes can sit inside it when the socket has nothing
// left to report. Without this, RecvPacket would wait for the network with data already at hand.
int TTCPBlockSocket::WaitingData()
{
    if (FSSL && FSSL->SSLEnabled() && FSocket != INVALID_SOCKET) {
        const int count = FSSL->WaitingData();
        if (count != 0)
            return count;
    }
    return TSocksBlockSocket::WaitingData();
}

QString TTCPBlockSocket::GetLocalSinIP()
{
    return FUsingSocks ? FSocksLocalIP : TSocksBlockSocket::GetLocalSinIP();
}

QString TTCPBlockSocket::GetRemoteSinIP()
{
    if (FUsingSocks)
        return FSocksRemoteIP;
    if (FHTTPTunnel)
        return FHTTPTunnelRemoteIP;
    return TSocksBlockSocket::GetRemoteSinIP();
}

// An empty port text converts to 0; the remote port reads so between Listen and Accept through
// SOCKS.
int TTCPBlockSocket::GetLocalSinPort()
{
    return FUsingSocks ? FSocksLocalPort.toInt() : TSocksBlockSocket::GetLocalSinPort();
}

int TTCPBlockSocket::GetRemoteSinPort()
{
    if (FUsingSocks)
        return FSocksRemotePort.toInt();
    if (FHTTPTunnel)
        return FHTTPTunnelRemotePort.toInt();
    return TSocksBlockSocket::GetRemoteSinPort();
}

int TTCPBlockSocket::GetSocketType()
{
    return SOCK_STREAM;
}

int TTCPBlockSocket::GetSocketProtocol()
{
    return IPPROTO_TCP;
}

QString TTCPBlockSocket::GetErrorDescEx()
{
    if (FLastError == WSASYSNOTREADY && FSSL && FSSL->LastError() != 0)
        return FSSL->LastErrorDesc();
    return TSocksBlockSocket::GetErrorDescEx();
}

// The TCP connection must already stand and FSSL must not be null.
void TTCPBlockSocket::SSLDoConnect()
{
    ResetLastError();
    if (!FSSL->Connect())
        FLastError = WSASYSNOTREADY;
    ExceptCheck();
}

// The result of BiShutdown is not looked at, so a peer that does not finish the closing exchange
// raises no error here.
void TTCPBlockSocket::SSLDoShutdown()
{
    ResetLastError();
    FSSL->BiShutdown();
}

bool TTCPBlockSocket::SSLAcceptConnection()
{
    ResetLastError();
    if (!FSSL->Accept())
        FLastError = WSASYSNOTREADY;
    ExceptCheck();
    return FLastError == 0;
}

// --- Datagram sockets ---

void TDgramBlockSocket::Connect(const QString& ip, const QString& port)
{
    // Nothing is sent: connecting a datagram socket here means storing the peer. The address must
    // be set first, as InternalCreateSocket is given it.
    SetRemoteSin(ip, port);
    InternalCreateSocket(FRemoteSin);
    // Drops bytes left from an earlier peer, so they are not read as data from the new one.
    FBuffer.clear();
    DoStatus(THookSocketReason::HR_Connect, IPPortText(ip, port));
}

int TDgramBlockSocket::SendBuffer(const void* buffer, int length)
{
    return SendBufferTo(buffer, length);
}

int TDgramBlockSocket::RecvBuffer(void* buffer, int length)
{
    return RecvBufferFrom(buffer, length);
}

// A SOCKS association lasts as long as its TCP control connection, so dropping this socket also
// ends the relay.
TUDPBlockSocket::~TUDPBlockSocket()
{
    FSocksControlSock.reset();
}

int TUDPBlockSocket::GetSocketType()
{
    return SOCK_DGRAM;
}

int TUDPBlockSocket::GetSocketProtocol()
{
    return IPPROTO_UDP;
}

void TUDPBlockSocket::EnableBroadcast(bool value)
{
    DelayedOption({SOT_Broadcast, value, 0});
}

void TUDPBlockSocket::EnableMulticastLoop(bool value)
{
    DelayedOption({SOT_MulticastLoop, value, 0});
}

int TUDPBlockSocket::MulticastTTL()
{
    int value = 0;
    int length = sizeof(value);
    const int level = FIP6used ? IPPROTO_IPV6 : IPPROTO_IP;
    const int name = FIP6used ? IPV6_MULTICAST_HOPS : IP_MULTICAST_TTL;
    if (FSocket == INVALID_SOCKET || SocketGetOption(FSocket, level, name, &value, &length) != 0)
        return 0;
    // Some systems return this option as a single byte. Then only the first byte of value was
    // written, and length says so.
    return length == 1 ? std::uint8_t(value) : value;
}

void TUDPBlockSocket::SetMulticastTTL(int value)
{
    DelayedOption({SOT_MulticastTTL, false, value});
}

void TUDPBlockSocket::ChangeMulticast(const QString& mcastIP, bool join)
{
    int result;
    if (FIP6used) {
        ipv6_mreq request{};
        const QByteArray group = IPv6TextToBytes(mcastIP);
        // mcastIP must be an IPv6 address here, as 16 bytes of the group are copied.
        std::memcpy(&request.ipv6mr_multiaddr, group.constData(), 16);
        request.ipv6mr_interface = 0;
        result = SocketSetOption(FSocket, IPPROTO_IPV6, join ? IPV6_ADD_MEMBERSHIP : IPV6_DROP_MEMBERSHIP, &request,
                                 sizeof(request));
    } else {
        ip_mreq request{};
        request.imr_multiaddr.s_addr = htonl(IPv4ToNumber(mcastIP));
        request.imr_interface.s_addr = FLocalSin.sin_addr.S_addr;
        result = SocketSetOption(FSocket, IPPROTO_IP, join ? IP_ADD_MEMBERSHIP : IP_DROP_MEMBERSHIP, &request,
                                 sizeof(request));
    }
    SockCheck(result);
    ExceptCheck();
}

void TUDPBlockSocket::AddMulticast(const QString& mcastIP)
{
    ChangeMulticast(mcastIP, true);
}

void TUDPBlockSocket::DropMulticast(const QString& mcastIP)
{
    ChangeMulticast(mcastIP, false);
}

// Asks the proxy for a UDP relay over a separate TCP connection. SendBufferTo calls this for each
// datagram while FSocksIP is set, and each call closes and reopens that connection. Without a
// proxy it succeeds and leaves FUsingSocks false.
bool TUDPBlockSocket::UdpAssociation()
{
    FUsingSocks = false;
    if (FSocksIP.isEmpty())
        return true;
    if (!FSocksControlSock)
        FSocksControlSock = std::make_unique<TTCPBlockSocket>();
    TTCPBlockSocket& control = *FSocksControlSock;
    control.CloseSocket();
    control.CreateSocketByName(FSocksIP);
    control.Connect(FSocksIP, FSocksPort);
    if (control.LastError() != 0)
        return false;
    // The request tells the proxy which port our datagrams come from, so the socket needs one
    // first; port 0 lets the system pick it.
    if (!FBinded)
        Bind(QStringLiteral("0.0.0.0"), QStringLiteral("0"));
    // Must precede SocksOpen, which chooses its greeting by whether there is a user name.
    control.SetSocksUsername(FSocksUsername);
    control.SetSocksPassword(FSocksPassword);
    bool ok = control.SocksOpen();
    if (ok)
        ok = control.SocksRequest(3, GetLocalSinIP(), QString::number(GetLocalSinPort()));
    if (ok)
        ok = control.SocksResponse();
    if (!ok && FLastError == 0)
        FLastError = WSANO_RECOVERY;
    FUsingSocks = control.UsingSocks();
    // The reply names the relay, and SendBufferTo sends its datagrams there.
    FSocksRemoteIP = control.SocksResponseIP();
    FSocksRemotePort = control.SocksResponsePort();
    return ok && FLastError == 0;
}

int TUDPBlockSocket::SendBufferTo(const void* buffer, int length)
{
    FUsingSocks = false;
    if (!FSocksIP.isEmpty() && !UdpAssociation()) {
        FLastError = WSANO_RECOVERY;
        ExceptCheck();
        return 0;
    }
    if (!FUsingSocks)
        return TDgramBlockSocket::SendBufferTo(buffer, length);
    // FRemoteSin has to point at the relay for the send, so the real peer is kept here and put
    // back afterwards.
    const QString peerIP = GetRemoteSinIP();
    const QString peerPort = QString::number(GetRemoteSinPort());
    SetRemoteSin(FSocksRemoteIP, FSocksRemotePort);
    const QByteArray datagram =
        QByteArray(3, '\0') + SocksCode(peerIP, peerPort) + QByteArray(static_cast<const char*>(buffer), length);
    const int result = TDgramBlockSocket::SendBufferTo(datagram.constData(), int(datagram.size()));
    // Saved because SetRemoteSin may change FLastError and would hide the outcome of the send.
    const int error = FLastError;
    SetRemoteSin(peerIP, peerPort);
    FLastError = error;
    FLastErrorDesc = GetErrorDescEx();
    return result;
}

// Through a relay, the header lands in the caller's buffer too, so length must cover the header
// plus the largest expected payload.
int TUDPBlockSocket::RecvBufferFrom(void* buffer, int length)
{
    int count = TDgramBlockSocket::RecvBufferFrom(buffer, length);
    if (!FUsingSocks || count <= 0)
        return count;
    // The relay puts a header before the data: reserved 2, fragment 1, the sender's address.
    const QByteArray datagram(static_cast<const char*>(buffer), count);
    QString ip;
    QString port;
    const int used = datagram.size() > 3 ? SocksDecode(datagram.mid(3), ip, port) : 0;
    if (used == 0) {
        FLastError = WSANO_RECOVERY;
        ExceptCheck();
        return -1;
    }
    // For an IPv4 sender SocksDecode uses 7 bytes, so the header takes 10, and a datagram of 40
    // bytes leaves 30 for the caller.
    const int header = 3 + used;
    count -= header;
    std::memmove(buffer, datagram.constData() + header, size_t(count));
    const int error = FLastError;
    // The receive stored the relay's address; the real sender replaces it, so that a reply goes to
    // the right peer.
    SetRemoteSin(ip, port);
    FLastError = error;
    FLastErrorDesc = GetErrorDescEx();
    return count;
}
