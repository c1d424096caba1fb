#pragma once
// TUploadThread: the bootloader component's worker. One worker performs one action and reports
// only by posting the component's messages (QvBootLoad.h) to its window; its last message is
// WM_BLS_THREAD_END, after it set the component's can-close flag again.
//
// This version carries the UDP set-up and the module list: a broadcast of the pass phrase to
// 255.255.255.255:48899, the answers collected until six empty polls of 100 ms in a row, one
// TCheckWiFi per answering address, a wait of at most 31 x 100 ms for their results, then the
// accepted modules sorted as text ("IP,Port,UDP_TCP,cln_srv,Baudrate,Name" lines) in
// WM_BLS_WIFI_LIST and their number as the action status. No answer, or a query still
// outstanding after the wait: "Get WiFi modules list - Timeout" (-200). A reply that cannot
// be read: "GetWiFiModulesList Thread exception error: " and the reason (-201).
//
// The queries share a result block with the worker; the worker never waits for a query that
// outlives its wait.
//
// Bootloader check and upload, over the serial port or (WiFi) the module's UDP data port:
// reset the board ("AT+RST?" CR), wait for its "?" prompt, ask "u" + hinfo for the
// information text, post it (WM_BLS_INFO) and wait up to about 100 ms for the component's stop
// decision, pad the image with FFh to whole pages (WM_BLS_UPLOAD_START), send "w", then per
// page wait for "@" and send 01h + the page (WM_BLS_PROGRESS), and end with 00h
// (WM_BLS_UPLOAD_OK). Failures post WM_BLS_STATUS and the action status -1; no prompt also
// sets the action to _check_bls. A page that cannot be written ends the upload with the
// port's (socket's) error, not with 00h.
#include "platform/core/MessageWindow.h"
#include "platform/core/Thread.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>
#include <utility>

class TUDPBlockSocket;
class TBlockSerial;

class TUploadThread : public TThread {
    WL_CLASS(TUploadThread, TThread)
public:
    // Created suspended; sets canClose False until the worker ends. It frees itself once its
    // end handler ran.
    TUploadThread(HWND parentWindow, std::shared_ptr<std::atomic<bool>> canClose);
    // Waits for a started worker; one whose Execute never ran gives the can-close flag back.
    ~TUploadThread() override;

    void SetWiFi(bool value) { FWiFi = value; }
    void SetModuleList(bool value) { FModuleList = value; }
    void SetPassword(const QString& value) { FPassword = value; }
    void SetLocalIP(const QString& value) { FLocalIP = value; }
    void SetCheckOnly(bool value) { FCheckOnly = value; }
    void SetImage(const QByteArray& bin, const QByteArray& hex) { FBin = bin; FHex = hex; }
    void SetSerial(const QString& comPort, const QString& baudrate, bool useBluetooth)
    {
        FComPort = comPort;
        FBaudrate = baudrate;
        FUseBluetooth = useBluetooth;
    }
    void SetRemote(const QString& ip, const QString& port) { FRemoteIP = ip; FRemotePort = port; }
    void SetReset(bool useSoftRST, bool dtr, bool rts, const QString& command, bool crAfter)
    {
        FUseSoftRST = useSoftRST;
        FHwRstDTR = dtr;
        FHwRstRTS = rts;
        FSoftRSTCommand = command;
        FUseCRafterSoftRST = crAfter;
    }
    // The owner header ("" for none): hinfo, hstart, hstop, hpage, hadr, hhidden cut at ",".
    void SetOwnerHeader(const QString& header);
    // Written by the component on the UI thread: 0 go on, 1 stop (-1 undecided).
    void SetStopDecision(int value) { FStopDecision = value; }

    // The image to send: WsadBIN when not empty, else WsadHEX converted (throws on a pair
    // that is not hexadecimal).
    static QByteArray GetImage(const QByteArray& bin, const QByteArray& hex);

    // The module-list poll pause; tests keep the whole list in its real time.
    static void Delay(int ms);

    // Where an exception stopped a worker: its serial path, its UDP path or its module list.
    enum class TSite { Serial, Udp, ModuleList };
    // The status text and code an exception with this message reports at site.
    static std::pair<QString, int> ExceptionStatus(TSite site, const QString& message);
    // The site of this worker's action as a whole: where a failure to start it reports.
    TSite ActionSite() const { return !FWiFi ? TSite::Serial : FModuleList ? TSite::ModuleList : TSite::Udp; }

protected:
    void Execute() override;

private:
    // The byte link under the bootloader protocol (serial port or UDP data port).
    struct Link;

    void PostToParent(unsigned msg, const QString& text, qintptr number);
    void Fail(const QString& text, int code);
    void SerialPath();
    void UdpPath();
    bool WaitForBootloader(Link& link, int limit, int budget);
    QString ReadBootloaderInfo(Link& link, bool serial);
    // Steps from the information text to the end byte; shared by both links.
    void Upload(Link& link, const QString& info);
    QString ElapsedText() const;
    void ModuleList(TUDPBlockSocket& socket);

    HWND FWindow;
    std::shared_ptr<std::atomic<bool>> FCanClose;
    // Set when Execute begins; Execute gives the can-close flag back itself.
    std::atomic<bool> FExecuted{false};
    bool FWiFi = false;
    bool FModuleList = false;
    QString FPassword;
    QString FLocalIP;
    bool FCheckOnly = false;
    QByteArray FBin;
    QByteArray FHex;
    QByteArray FImage;
    QString FComPort;
    QString FBaudrate;
    bool FUseBluetooth = false;
    QString FRemoteIP;
    QString FRemotePort;
    bool FUseSoftRST = true;
    bool FHwRstDTR = false;
    bool FHwRstRTS = false;
    QString FSoftRSTCommand = QStringLiteral("AT+RST?");
    bool FUseCRafterSoftRST = true;
    QString Fhinfo = QStringLiteral("i");
    QString Fhstart = QStringLiteral("&");
    QString Fhstop = QStringLiteral("*");
    QString Fhpage;
    QString Fhadr;
    QString Fhhidden;
    bool FOwnHeader = false;
    int FPageSize = 0;
    std::atomic<int> FStopDecision{-1};
    qint64 FClockMs = 0;
};
