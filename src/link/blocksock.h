#pragma once
// The blocking socket library: TBlockSocket and its family.
//
// TBlockSocket owns one socket handle, resolves text addresses, keeps a receive line buffer,
// waits with time-outs and reports every failure as a numeric LastError with an English
// LastErrorDesc. TDgramBlockSocket / TUDPBlockSocket make it a datagram socket with a
// default peer (Connect only records the peer; every receive names the sender as the new
// peer). TSocksBlockSocket adds a SOCKS 4/4a/5 client, TTCPBlockSocket a stream socket that
// connects directly, through SOCKS or through an HTTP proxy tunnel. TSSLNone is the SSL plug
// without SSL: every SSL operation fails with "SSL/TLS support is not compiled!".
//
// Life of a handle: an object starts without one (Socket() == INVALID_SOCKET). The handle is
// made by CreateSocket (with a known Family), CreateSocketByName, or the first Bind, Connect
// or datagram Connect that resolves an address, in that address's family. Options set
// before (SetTimeout, EnableBroadcast, MulticastTTL, ...) are queued and applied right
// after the handle is made, in the order set. CloseSocket returns to the handle-less state.
//
// Error model: no operation throws while RaiseExcept is False (the default). Each leaves
// LastError / LastErrorDesc: a Winsock-style code (errno mapped by name: 10048 "Address
// already in use", 10061 "Connection refused", ...; 11001 "Host not found") or one of the
// class's own: 10053 the stop flag aborted a transfer, 10054 the peer closed or a readable
// socket had nothing waiting, 10055 a line longer than MaxLineLength, 10060 time-out,
// 10091 SOCKS connect or SSL failure, 11003 SOCKS bind or relay failure. Failures are also
// reported to OnStatus as HR_Error "code,description". With RaiseExcept they raise
// EBlockSockError "Blocksock TCP/IP Socket error <code>: <description>".
//
// Thread-safety: one thread uses an object at a time; hooks run on that thread. Only
// StopFlag may be set from another thread (it aborts the next transfer or wait).
#include "link/sockapi.h"
#include "platform/core/Component.h"
#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TStream;
class TStrings;

enum TSocketFamily { SF_Any, SF_IP4, SF_IP6 };

// Why OnStatus was called (a scoped enum: the serial library names some reasons alike).
enum class THookSocketReason {
    HR_ResolvingBegin,
    HR_ResolvingEnd,
    HR_SocketCreate,
    HR_SocketClose,
    HR_Bind,
    HR_Connect,
    HR_CanRead,
    HR_CanWrite,
    HR_Listen,
    HR_Accept,
    HR_ReadCount,
    HR_WriteCount,
    HR_Wait,
    HR_Error
};

// (sender, reason, value): "ip:port" for resolving, bind and connect; "IPv4"/"IPv6" for
// HR_SocketCreate; the byte count for HR_ReadCount/HR_WriteCount; the milliseconds for
// HR_Wait; "code,description" for HR_Error; empty otherwise.
using THookSocketStatus = std::function<void(TObject* sender, THookSocketReason reason, const QString& value)>;
// Sees received bytes and may replace them (stream receives only).
using THookDataFilter = std::function<void(TObject* sender, QByteArray& value)>;
using THookCreateSocket = std::function<void(TObject* sender)>;
// Every buffer sent (writing) or received.
using THookMonitor = std::function<void(TObject* sender, bool writing, const void* buffer, int length)>;
using THookHeartbeat = std::function<void(TObject* sender)>;
using THookAfterConnect = std::function<void(TObject* sender)>;

enum TSockOptionType {
    SOT_Linger,
    SOT_RecvBuff,
    SOT_SendBuff,
    SOT_NonBlock,
    SOT_RecvTimeout,
    SOT_SendTimeout,
    SOT_Reuse,
    SOT_TTL,
    SOT_Broadcast,
    SOT_MulticastTTL,
    SOT_MulticastLoop
};

struct TSockOption {
    TSockOptionType Option = SOT_Linger;
    bool Enabled = false;
    int Value = 0;
};

// Raised only with RaiseExcept.
class EBlockSockError : public Exception {
public:
    EBlockSockError(int errorCode, const QString& errorMessage);
    EBlockSockError(const QString& message, int errorCode, const QString& errorMessage);
    int ErrorCode() const { return FErrorCode; }
    const QString& ErrorMessage() const { return FErrorMessage; }

private:
    int FErrorCode;
    QString FErrorMessage;
};

// The codes the classes set themselves.
constexpr int WSAEINVAL = 10022;
constexpr int WSAEWOULDBLOCK = 10035;
constexpr int WSAEINPROGRESS = 10036;
constexpr int WSAECONNABORTED = 10053;
constexpr int WSAECONNRESET = 10054;
constexpr int WSAENOBUFS = 10055;
constexpr int WSAETIMEDOUT = 10060;
constexpr int WSAECONNREFUSED = 10061;
constexpr int WSASYSNOTREADY = 10091;
constexpr int WSANO_RECOVERY = 11003;

class TBlockSocket : public TObject {
    WL_CLASS(TBlockSocket, TObject)
public:
    TBlockSocket();
    // The stub text is not used.
    explicit TBlockSocket(const QString& stub);
    ~TBlockSocket() override;
    TBlockSocket(const TBlockSocket&) = delete;
    TBlockSocket& operator=(const TBlockSocket&) = delete;

    // Hooks, called only when assigned.
    THookSocketStatus OnStatus;
    THookDataFilter OnReadFilter;
    THookCreateSocket OnCreateSocket;
    THookMonitor OnMonitor;
    THookHeartbeat OnHeartbeat;

    // --- Socket life ---
    // Makes a socket of Family when it is not SF_Any and none exists.
    void CreateSocket();
    // Makes a socket in the family that value resolves to, when none exists.
    void CreateSocketByName(const QString& value);
    // Closes the handle (when valid), drops queued options, restores Family; HR_SocketClose.
    virtual void CloseSocket();
    virtual void AbortSocket();
    // Binds (a fresh SF_Any object given "0.0.0.0" and "0" does nothing: the first send binds).
    void Bind(const QString& ip, const QString& port);
    // Stream connect; with ConnectionTimeout > 0 the wait is limited to it (10060).
    virtual void Connect(const QString& ip, const QString& port);
    virtual void Listen();
    // Accepts one connection into RemoteSin; the new handle (or INVALID_SOCKET).
    virtual int Accept();

    // --- Sending (Part of the transfers) ---
    virtual int SendBuffer(const void* buffer, int length);
    virtual void SendByte(std::uint8_t data);
    virtual void SendString(const QByteArray& data);
    // Four bytes, least significant first.
    virtual void SendInteger(std::int32_t data);
    // SendInteger(length) and the data, as one SendString.
    virtual void SendBlock(const QByteArray& data);
    virtual void SendStreamRaw(TStream& stream);
    virtual void SendStream(TStream& stream);
    virtual void SendStreamIndy(TStream& stream);

    // --- Receiving ---
    // One raw receive; returns the count (0 when the peer closed, -1 on error).
    virtual int RecvBuffer(void* buffer, int length);
    // Collects exactly length bytes (the surplus of the last packet stays in the line buffer).
    virtual int RecvBufferEx(void* buffer, int length, int timeout);
    virtual QByteArray RecvBufferStr(int length, int timeout);
    // The next byte; 0 when nothing came.
    virtual std::uint8_t RecvByte(int timeout);
    // Four bytes, least significant first; 0 on error.
    virtual std::int32_t RecvInteger(int timeout);
    // RecvTerminated(timeout, CR LF); empty on error.
    virtual QByteArray RecvString(int timeout);
    // The bytes before terminator; what follows stays in the line buffer. On a time-out
    // everything received so far stays there for the next call.
    virtual QByteArray RecvTerminated(int timeout, const QByteArray& terminator);
    // The line buffer when it holds bytes, else the next arrival (10060 when none came).
    virtual QByteArray RecvPacket(int timeout);
    // RecvInteger as a length, then that many bytes; a negative length is error 10022.
    virtual QByteArray RecvBlock(int timeout);
    virtual void RecvStreamRaw(TStream& stream, int timeout);
    void RecvStreamSize(TStream& stream, int timeout, std::int64_t size);
    virtual void RecvStream(TStream& stream, int timeout);
    virtual void RecvStreamIndy(TStream& stream, int timeout);
    // Receive without removing the data.
    virtual int PeekBuffer(void* buffer, int length);
    virtual std::uint8_t PeekByte(int timeout);
    // Bytes waiting in the socket (0 on failure, at most 65536).
    virtual int WaitingData();
    int WaitingDataEx();
    // Reads and discards what is waiting; clears the error.
    void Purge();

    // --- Waiting ---
    virtual bool WaitReadable(int timeout);
    virtual bool CanRead(int timeout);
    virtual bool CanReadEx(int timeout);
    virtual bool CanWrite(int timeout);
    // One wait over the sockets of socketList (at most 64); canReadList gets the readable ones.
    static bool GroupCanRead(const std::vector<TBlockSocket*>& socketList, int timeout,
                             std::vector<TBlockSocket*>& canReadList);

    // --- Addressed datagram transfer (to / from RemoteSin) ---
    virtual int SendBufferTo(const void* buffer, int length);
    virtual int RecvBufferFrom(void* buffer, int length);

    // --- Addresses ---
    void SetRemoteSin(const QString& ip, const QString& port);
    void GetSinLocal();
    void GetSinRemote();
    void GetSins();
    virtual QString GetLocalSinIP();
    virtual QString GetRemoteSinIP();
    virtual int GetLocalSinPort();
    virtual int GetRemoteSinPort();
    // The text address of sin ("" when it cannot be written).
    QString GetSinIP(const TVarSin& sin);
    int GetSinPort(const TVarSin& sin);
    // The computer's host name; "127.0.0.1" when it has none.
    QString LocalName();
    void ResolveNameToIP(const QString& name, TStrings& ipList);
    QString ResolveName(const QString& name);
    std::uint16_t ResolvePort(const QString& port);
    QString ResolveIPToName(const QString& ip);
    const TVarSin& LocalSin() const { return FLocalSin; }
    const TVarSin& RemoteSin() const { return FRemoteSin; }
    void SetLocalSin(const TVarSin& sin) { FLocalSin = sin; }
    void SetRemoteSinAddress(const TVarSin& sin) { FRemoteSin = sin; }

    // --- Options (applied at once when a socket exists, else queued) ---
    void SetLinger(bool enable, int linger);
    void EnableReuse(bool value);
    void SetTimeout(int timeout);
    void SetSendTimeout(int timeout);
    void SetRecvTimeout(int timeout);
    int SizeRecvBuffer();
    void SetSizeRecvBuffer(int size);
    int SizeSendBuffer();
    void SetSizeSendBuffer(int size);
    bool NonBlockMode() const { return FNonBlockMode; }
    void SetNonBlockMode(bool value);
    int TTL();
    void SetTTL(int ttl);

    // --- Errors ---
    void ResetLastError();
    // Takes the outcome of a socket call: -1 sets LastError from the platform. Returns LastError.
    virtual int SockCheck(int sockResult);
    // Describes LastError; reports and (with RaiseExcept) raises a real error.
    void ExceptCheck();
    static QString GetErrorDesc(int errorCode);
    virtual QString GetErrorDescEx();
    int LastError() const { return FLastError; }
    const QString& LastErrorDesc() const { return FLastErrorDesc; }

    // --- Properties ---
    virtual int GetSocketType();
    virtual int GetSocketProtocol();
    int Socket() const { return FSocket; }
    virtual void SetSocket(int value);
    TSocketFamily Family() const { return FFamily; }
    virtual void SetFamily(TSocketFamily value);
    bool IP6used() const { return FIP6used; }
    bool PreferIP4() const { return FPreferIP4; }
    void SetPreferIP4(bool value) { FPreferIP4 = value; }
    const QByteArray& LineBuffer() const { return FBuffer; }
    void SetLineBuffer(const QByteArray& value) { FBuffer = value; }
    bool RaiseExcept() const { return FRaiseExcept; }
    void SetRaiseExcept(bool value) { FRaiseExcept = value; }
    int MaxLineLength() const { return FMaxLineLength; }
    void SetMaxLineLength(int value) { FMaxLineLength = value; }
    int MaxSendBandwidth() const { return FMaxSendBandwidth; }
    void SetMaxSendBandwidth(int value) { FMaxSendBandwidth = value; }
    int MaxRecvBandwidth() const { return FMaxRecvBandwidth; }
    void SetMaxRecvBandwidth(int value) { FMaxRecvBandwidth = value; }
    void SetMaxBandwidth(int value) { FMaxSendBandwidth = value; FMaxRecvBandwidth = value; }
    bool ConvertLineEnd() const { return FConvertLineEnd; }
    void SetConvertLineEnd(bool value) { FConvertLineEnd = value; }
    bool InterPacketTimeout() const { return FInterPacketTimeout; }
    void SetInterPacketTimeout(bool value) { FInterPacketTimeout = value; }
    int RecvCounter() const { return FRecvCounter; }
    int SendCounter() const { return FSendCounter; }
    int SendMaxChunk() const { return FSendMaxChunk; }
    void SetSendMaxChunk(int value) { FSendMaxChunk = value; }
    bool StopFlag() const { return FStopFlag; }
    void SetStopFlag(bool value) { FStopFlag = value; }
    int NonblockSendTimeout() const { return FNonblockSendTimeout; }
    void SetNonblockSendTimeout(int value) { FNonblockSendTimeout = value; }
    int HeartbeatRate() const { return FHeartbeatRate; }
    void SetHeartbeatRate(int value) { FHeartbeatRate = value; }
    int ConnectionTimeout() const { return FConnectionTimeout; }
    void SetConnectionTimeout(int value) { FConnectionTimeout = value; }
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }
    TObject* Owner() const { return FOwner; }
    void SetOwner(TObject* value) { FOwner = value; }
    // A descriptor set holding only this socket (empty without one).
    TFDSet FDset() const;
    // The start-up record of the socket library.
    static TWSAData WSAData();

protected:
    void DoStatus(THookSocketReason reason, const QString& value);
    void DoReadFilter(void* buffer, int& length);
    void DoMonitor(bool writing, const void* buffer, int length);
    void DoCreateSocket();
    void DoHeartbeat();
    // Resolves ip and port into sin (status events, LastError); returns the code.
    int SetSin(TVarSin& sin, const QString& ip, const QString& port);
    // Makes the socket for sin's family when none exists, then applies the queued options.
    void InternalCreateSocket(const TVarSin& sin);
    void DelayedOption(const TSockOption& option);
    void ProcessDelayedOption();
    void SetOption(const TSockOption& option);
    // The stop-flag test of every raw transfer: true (and 10053) when it aborted.
    bool TestStopFlag();
    void LimitBandwidth(int length, int maxBandwidth, std::uint32_t& next);
    void SendStreamCore(TStream& stream, bool withSize, bool indy);
    // Collects length bytes from RecvPacket into out, growing it as bytes arrive.
    void CollectBytes(int length, int timeout, QByteArray& out);
    static QString IPPortText(const QString& ip, const QString& port);

    TVarSin FLocalSin{};
    TVarSin FRemoteSin{};
    int FTag = 0;
    QByteArray FBuffer;
    bool FRaiseExcept = false;
    bool FNonBlockMode = false;
    int FMaxLineLength = 0;
    int FMaxSendBandwidth = 0;
    int FMaxRecvBandwidth = 0;
    std::uint32_t FNextSend = 0;
    std::uint32_t FNextRecv = 0;
    bool FConvertLineEnd = false;
    bool FLastCR = false;
    bool FLastLF = false;
    bool FBinded = false;
    TSocketFamily FFamily = SF_Any;
    TSocketFamily FFamilySave = SF_Any;
    bool FIP6used = false;
    bool FPreferIP4 = true;
    std::vector<TSockOption> FDelayedOptions;  // front = most recently set
    bool FInterPacketTimeout = true;
    int FRecvCounter = 0;
    int FSendCounter = 0;
    int FSendMaxChunk = 65536;
    std::atomic<bool> FStopFlag{false};
    int FNonblockSendTimeout = 15000;
    int FHeartbeatRate = 0;
    int FConnectionTimeout = 0;
    int FSocket = INVALID_SOCKET;
    int FLastError = 0;
    QString FLastErrorDesc;
    TObject* FOwner = nullptr;
};

enum TSocksType { ST_Socks5, ST_Socks4 };

// The SOCKS 4/4a/5 client; the datagram classes descend from it.
class TSocksBlockSocket : public TBlockSocket {
    WL_CLASS(TSocksBlockSocket, TBlockSocket)
public:
    TSocksBlockSocket();
    explicit TSocksBlockSocket(const QString& stub);

    // Greeting (and RFC 1929 login) on the connected proxy; sets UsingSocks.
    bool SocksOpen();
    // A request of cmd (1 connect, 2 bind, 3 UDP associate) for ip and port.
    bool SocksRequest(std::uint8_t cmd, const QString& ip, const QString& port);
    // Reads the proxy's answer into SocksResponseIP/Port and SocksLastError.
    bool SocksResponse();
    // The SOCKS address of ip and port (type, address, port) as requests and relay
    // datagrams carry it.
    QByteArray SocksCode(const QString& ip, const QString& port);
    // Parses a SOCKS address at the start of value into ip and port; the bytes it used,
    // 0 when value is too short or of an unknown type.
    int SocksDecode(const QByteArray& value, QString& ip, QString& port);

    const QString& SocksIP() const { return FSocksIP; }
    void SetSocksIP(const QString& value) { FSocksIP = value; }
    const QString& SocksPort() const { return FSocksPort; }
    void SetSocksPort(const QString& value) { FSocksPort = value; }
    int SocksTimeout() const { return FSocksTimeout; }
    void SetSocksTimeout(int value) { FSocksTimeout = value; }
    const QString& SocksUsername() const { return FSocksUsername; }
    void SetSocksUsername(const QString& value) { FSocksUsername = value; }
    const QString& SocksPassword() const { return FSocksPassword; }
    void SetSocksPassword(const QString& value) { FSocksPassword = value; }
    bool UsingSocks() const { return FUsingSocks; }
    bool SocksResolver() const { return FSocksResolver; }
    void SetSocksResolver(bool value) { FSocksResolver = value; }
    int SocksLastError() const { return FSocksLastError; }
    const QString& SocksResponseIP() const { return FSocksResponseIP; }
    const QString& SocksResponsePort() const { return FSocksResponsePort; }
    const QString& SocksLocalIP() const { return FSocksLocalIP; }
    const QString& SocksLocalPort() const { return FSocksLocalPort; }
    const QString& SocksRemoteIP() const { return FSocksRemoteIP; }
    const QString& SocksRemotePort() const { return FSocksRemotePort; }
    TSocksType SocksType() const { return FSocksType; }
    void SetSocksType(TSocksType value) { FSocksType = value; }

protected:
    QString FSocksIP;
    QString FSocksPort = QStringLiteral("1080");
    int FSocksTimeout = 60000;
    QString FSocksUsername;
    QString FSocksPassword;
    bool FUsingSocks = false;
    bool FSocksResolver = true;
    int FSocksLastError = 0;
    QString FSocksResponseIP;
    QString FSocksResponsePort;
    QString FSocksLocalIP;
    QString FSocksLocalPort;
    QString FSocksRemoteIP;
    QString FSocksRemotePort;
    TSocksType FSocksType = ST_Socks5;
};

class TTCPBlockSocket;

enum TSSLType { LT_all, LT_SSLv2, LT_SSLv3, LT_TLSv1, LT_TLSv1_1, LT_TLSv1_2, LT_SSHv2 };
using THookVerifyCert = std::function<bool(TObject* sender)>;

// The SSL plug interface; this base fails every SSL operation.
class TCustomSSL : public TObject {
    WL_CLASS(TCustomSSL, TObject)
public:
    explicit TCustomSSL(TTCPBlockSocket* value);
    virtual void Assign(const TCustomSSL& value);
    virtual QString LibVersion();
    virtual QString LibName();
    virtual bool Connect();
    virtual bool Accept();
    virtual bool Shutdown();
    virtual bool BiShutdown();
    virtual int SendBuffer(const void* buffer, int length);
    virtual int RecvBuffer(void* buffer, int length);
    virtual int WaitingData();
    virtual QString GetSSLVersion();
    virtual QString GetPeerSubject();
    virtual int GetPeerSerialNo();
    virtual QString GetPeerIssuer();
    virtual QString GetPeerName();
    virtual int GetPeerNameHash();
    virtual QString GetPeerFingerprint();
    virtual QString GetCertInfo();
    virtual QString GetCipherName();
    virtual int GetCipherBits();
    virtual int GetCipherAlgBits();
    virtual int GetVerifyCert();

    THookVerifyCert OnVerifyCert;
    TTCPBlockSocket* SocketOwner() const { return FSocket; }
    bool SSLEnabled() const { return FSSLEnabled; }
    void SetSSLEnabled(bool value) { FSSLEnabled = value; }
    int LastError() const { return FLastError; }
    const QString& LastErrorDesc() const { return FLastErrorDesc; }
    TSSLType SSLType() const { return FSSLType; }
    void SetSSLType(TSSLType value) { FSSLType = value; }

    QByteArray KeyPassword, Ciphers, CertificateFile, PrivateKeyFile, Certificate, PrivateKey, PFX, PFXfile,
        CertCA, CertCAFile, TrustCertificate, TrustCertificateFile, Username, Password, SSHChannelType,
        SSHChannelArg1, SSHChannelArg2, SNIHost;
    bool VerifyCert = false;
    int CertComplianceLevel = -1;

protected:
    // The failure of every operation without SSL.
    void NotCompiled();

    TTCPBlockSocket* FSocket;
    bool FSSLEnabled = false;
    int FLastError = 0;
    QString FLastErrorDesc;
    TSSLType FSSLType = LT_all;
};

class TSSLNone : public TCustomSSL {
    WL_CLASS(TSSLNone, TCustomSSL)
public:
    using TCustomSSL::TCustomSSL;
    QString LibVersion() override;  // "Without SSL support"
    QString LibName() override;     // "ssl_none"
};

// Makes the SSL plug of a new stream socket (the unit's SSL class: TSSLNone).
using TSSLClass = std::function<std::unique_ptr<TCustomSSL>(TTCPBlockSocket* owner)>;
extern TSSLClass SSLImplementation;

class TTCPBlockSocket : public TSocksBlockSocket {
    WL_CLASS(TTCPBlockSocket, TSocksBlockSocket)
public:
    TTCPBlockSocket();
    explicit TTCPBlockSocket(const TSSLClass& sslPlugin);
    ~TTCPBlockSocket() override;

    THookAfterConnect OnAfterConnect;

    void CloseSocket() override;
    void Connect(const QString& ip, const QString& port) override;
    void Listen() override;
    int Accept() override;
    int SendBuffer(const void* buffer, int length) override;
    int RecvBuffer(void* buffer, int length) override;
    int WaitingData() override;
    QString GetLocalSinIP() override;
    QString GetRemoteSinIP() override;
    int GetLocalSinPort() override;
    int GetRemoteSinPort() override;
    int GetSocketType() override;
    int GetSocketProtocol() override;
    QString GetErrorDescEx() override;

    void SSLDoConnect();
    void SSLDoShutdown();
    bool SSLAcceptConnection();

    TCustomSSL* SSL() const { return FSSL.get(); }
    bool HTTPTunnel() const { return FHTTPTunnel; }
    const QString& HTTPTunnelIP() const { return FHTTPTunnelIP; }
    void SetHTTPTunnelIP(const QString& value) { FHTTPTunnelIP = value; }
    const QString& HTTPTunnelPort() const { return FHTTPTunnelPort; }
    void SetHTTPTunnelPort(const QString& value) { FHTTPTunnelPort = value; }
    const QString& HTTPTunnelUser() const { return FHTTPTunnelUser; }
    void SetHTTPTunnelUser(const QString& value) { FHTTPTunnelUser = value; }
    const QString& HTTPTunnelPass() const { return FHTTPTunnelPass; }
    void SetHTTPTunnelPass(const QString& value) { FHTTPTunnelPass = value; }
    int HTTPTunnelTimeout() const { return FHTTPTunnelTimeout; }
    void SetHTTPTunnelTimeout(int value) { FHTTPTunnelTimeout = value; }

protected:
    // Shuts the SSL plug and the sending side down and reads what is left.
    void EndStream();
    void SocksDoConnect(const QString& ip, const QString& port);
    void HTTPTunnelDoConnect(const QString& ip, const QString& port);

    std::unique_ptr<TCustomSSL> FSSL;
    QString FHTTPTunnelIP;
    QString FHTTPTunnelPort;
    bool FHTTPTunnel = false;
    QString FHTTPTunnelRemoteIP;
    QString FHTTPTunnelRemotePort;
    QString FHTTPTunnelUser;
    QString FHTTPTunnelPass;
    int FHTTPTunnelTimeout = 30000;
};

// A datagram socket with a default peer.
class TDgramBlockSocket : public TSocksBlockSocket {
    WL_CLASS(TDgramBlockSocket, TSocksBlockSocket)
public:
    using TSocksBlockSocket::TSocksBlockSocket;
    // Records the peer (resolving it) and makes the socket when none exists; sends nothing.
    void Connect(const QString& ip, const QString& port) override;
    // One datagram to the peer.
    int SendBuffer(const void* buffer, int length) override;
    // One datagram from whoever sent it (the sender becomes the peer).
    int RecvBuffer(void* buffer, int length) override;
};

class TUDPBlockSocket : public TDgramBlockSocket {
    WL_CLASS(TUDPBlockSocket, TDgramBlockSocket)
public:
    using TDgramBlockSocket::TDgramBlockSocket;
    ~TUDPBlockSocket() override;

    void EnableBroadcast(bool value);
    void EnableMulticastLoop(bool value);
    int MulticastTTL();
    void SetMulticastTTL(int value);
    // Join / leave a multicast group at once (IPv4 on the local address, IPv6 on interface 0).
    void AddMulticast(const QString& mcastIP);
    void DropMulticast(const QString& mcastIP);

    // Through the SOCKS UDP relay when SocksIP is set.
    int SendBufferTo(const void* buffer, int length) override;
    int RecvBufferFrom(void* buffer, int length) override;
    int GetSocketType() override;
    int GetSocketProtocol() override;

protected:
    bool UdpAssociation();
    void ChangeMulticast(const QString& mcastIP, bool join);

    std::unique_ptr<TTCPBlockSocket> FSocksControlSock;
};

// Unit start: loads the socket library (raises EBlockSockError "Error loading Socket
// interface (ws2_32.dll)!" when it cannot); unit end: cleans up and unloads.
void InitializeBlockSock();
void FinalizeBlockSock();
