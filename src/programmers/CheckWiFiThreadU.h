#pragma once
// TCheckWiFi: one query of one WiFi-UART module on its command port (48899): the pass phrase,
// the "+ok" handshake and the "AT+" queries, which must show a module that identifies itself
// with "+ok=KOVIX". Its result text is "error" or four fields each followed by ",": the data
// port, the network protocol, the network mode and the UART speed ("8899,UDP,Server,115200,").
//
// Delivery: a connection check (index -1) posts WM_WIFI_CONNECTED to the bootloader
// component's window, 1 when the module was accepted, else 0 (also when the module's answers
// have too few fields). A list query (index >= 0) writes its result text into its slot of the
// shared result block under the block's lock; the block lives as long as its last holder, so
// a query that outlives its list worker writes only to the block nobody reads any more.
//
// Each wait is bounded (2 s per answer), so a query ends within about 12 s. The thread frees
// itself.
#include "platform/core/MessageWindow.h"
#include "platform/core/Thread.h"

#include <QString>
#include <memory>
#include <vector>

// The result slots of one module list: one text per module, empty until its query answered.
struct TWiFiQueryResults {
    TCriticalSection Lock;
    std::vector<QString> Slots;
};

class TCheckWiFi : public TThread {
    WL_CLASS(TCheckWiFi, TThread)
public:
    // Created suspended; results is null for a connection check (index -1).
    TCheckWiFi(std::shared_ptr<TWiFiQueryResults> results, int index);
    ~TCheckWiFi() override;

    QString RemoteIP;
    QString RemotePort = QStringLiteral("48899");
    QString Password;
    HWND Window = 0;  // the bootloader component's window, for a connection check

    // The reply with every white-space character removed.
    static QString WithoutWhiteSpace(const QString& text);

protected:
    void Execute() override;

private:
    // Runs the steps of the query; the result text, or "error" when a step failed.
    QString Query();

    std::shared_ptr<TWiFiQueryResults> FResults;
    int FIndex;
};
