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
#include "platform/core/MessageWindow.h"
#include "platform/core/Thread.h"

#include <QString>
#include <QStringList>
#include <atomic>
#include <memory>

class TUDPBlockSocket;

class TUploadThread : public TThread {
    WL_CLASS(TUploadThread, TThread)
public:
    // Created suspended; sets canClose False until the worker ends. It frees itself once its
    // end handler ran.
    TUploadThread(HWND parentWindow, std::shared_ptr<std::atomic<bool>> canClose);

    void SetWiFi(bool value) { FWiFi = value; }
    void SetModuleList(bool value) { FModuleList = value; }
    void SetPassword(const QString& value) { FPassword = value; }
    void SetLocalIP(const QString& value) { FLocalIP = value; }

    // The module-list poll pause; tests keep the whole list in its real time.
    static void Delay(int ms);

protected:
    void Execute() override;

private:
    void PostToParent(unsigned msg, const QString& text, qintptr number);
    void UdpPath();
    void ModuleList(TUDPBlockSocket& socket);

    HWND FWindow;
    std::shared_ptr<std::atomic<bool>> FCanClose;
    bool FWiFi = false;
    bool FModuleList = false;
    QString FPassword;
    QString FLocalIP;
};
