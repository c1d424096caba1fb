#pragma once
// TQvFT232aCheckThread: one scan of the FTDI chips for TQvFT232a, on a short-lived thread
// that frees itself. It starts from what the component gives it (the sought port and the
// matched flag), builds a new list of its own, and hands everything back through Result(),
// which the component's end handler reads on the UI thread. It never touches the component
// or the UI.
//
// The scan holds D2XXDeviceLock() while it runs; when the lock is taken (a UI-thread
// operation is using the device) it does nothing and reports DeviceBusy. Any exception ends
// the scan silently.
#include "platform/core/Thread.h"
#include "programmers/QvFT232a.h"

#include <atomic>
#include <memory>

// What a scan starts from and what it finds.
struct TQvFT232aScan {
    // In:
    QString SoughtPort;          // "*" any port
    bool SoughtPortMatched = false;
    // Out:
    TFTKovixDefListFlags List;
    int ListCount = 0;
    QString ActiveSerial;
    bool DiscoverError = false;
    bool SoughtPortFound = false;
    bool DeviceBusy = false;     // the device lock was taken: nothing was scanned
    QString AccessProblem;       // why a chip could not be opened for lack of permission
};

class TQvFT232aCheckThread : public TThread {
    WL_CLASS(TQvFT232aCheckThread, TThread)
public:
    // Created suspended; scanBusy is the component's scan-busy flag, true while the scan runs.
    TQvFT232aCheckThread(const TQvFT232aScan& start, std::shared_ptr<std::atomic<bool>> scanBusy);
    ~TQvFT232aCheckThread() override;

    // The scan (runs on the thread).
    void ScanDevices();
    // The outcome; read it once the thread has ended (in its end handler).
    const TQvFT232aScan& Result() const { return FScan; }
    // A number the component gives, kept for its end handler.
    quint64 NoticeCount = 0;

protected:
    void Execute() override;

private:
    TQvFT232aScan FScan;
    std::shared_ptr<std::atomic<bool>> FScanBusy;
};
