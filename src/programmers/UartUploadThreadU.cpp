/*
 * Uploads a firmware image to a board's bootloader over a serial port or UDP, or lists the WiFi
 * modules that answer a broadcast. Execute picks the path; each path opens its channel, sends the
 * reset if one is chosen, wraps the channel in a Link and runs WaitForBootloader,
 * ReadBootloaderInfo and Upload in that order. ReadBootloaderInfo sets FPageSize, which Upload
 * depends on. Progress, errors and results reach the parent window as posted messages, and the
 * shared FCanClose flag tells when the thread no longer needs the window.
 */
#include "programmers/UartUploadThreadU.h"

#include "link/blockser.h"
#include "link/blocksock.h"
#include "link/textutil.h"
#include "platform/rtl/CodePage.h"
#include "programmers/CheckWiFiThreadU.h"
#include "programmers/QvBootLoad.h"

#include <QDateTime>
#include <chrono>
#include <functional>
#include <thread>

namespace {

// Counted in polls of 100 ms, so about 0.6 s of silence ends the collection of module answers.
constexpr int EmptyPollsToEnd = 6;
constexpr int ResultLooks = 31;
// The largest page a bootloader may announce: a larger one would size the padded image from
// a number off the wire.
constexpr int MaxPageSize = 4096;
constexpr int MaxMisses = 50;
// The pause after the end byte before the port is closed (and purged).
constexpr int EndByteSettleMs = 100;

void Sleep(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

qint64 NowMs()
{
    return QDateTime::currentMSecsSinceEpoch();
}

// Spaces and control characters off both ends.
QString TrimmedText(const QString& text)
{
    // For a text of blanks only, first ends one past last, so the length below is 0 and the result
    // is empty.
    int first = 0, last = int(text.size()) - 1;
    while (first <= last && text[first].unicode() <= 32)
        ++first;
    while (last >= first && text[last].unicode() <= 32)
        --last;
    return text.mid(first, last - first + 1);
}

} // namespace

// The flag is shared with the creator, so it outlives this self-freeing object. It turns false
// here, before the thread starts, which leaves no gap in which the upload looks finished.
TUploadThread::TUploadThread(HWND parentWindow, std::shared_ptr<std::atomic<bool>> canClose)
    : TThread(true), FWindow(parentWindow), FCanClose(std::move(canClose))
{
    SetFreeOnTerminate(true);
    *FCanClose = false;
}

TUploadThread::~TUploadThread()
{
    EndBeforeDestruction();
    // Execute sets the flag at its own end; a thread that never ran would otherwise leave it false
    // for good.
    if (!FExecuted)
        *FCanClose = true;
}

void TUploadThread::Delay(int ms)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

void TUploadThread::PostToParent(unsigned msg, const QString& text, qintptr number)
{
    PostTextMessage(FWindow, msg, text, number);
}

// The upload steps see the channel only through these calls, so one protocol serves both serial
// and UDP. The functions capture the local port or socket by reference, so a Link must not outlive
// the path method that made it.
struct TUploadThread::Link {
    std::function<bool(int)> CanRead;
    std::function<std::uint8_t(int)> RecvByte;
    std::function<QByteArray(int)> RecvPacket;
    std::function<QByteArray(int, const QByteArray&)> RecvTerminated;
    std::function<void(const QByteArray&)> Send;
    std::function<int()> LastError;
    std::function<QString()> LastErrorDesc;
    std::function<void()> InterPacketOff;
    // Hands the bytes sent so far to the board before the link is closed.
    std::function<void()> Drain;
    // The status text of a failed page write.
    std::function<QString()> WriteErrorText;
    // Read errors that are a missed "@", not a lost link: a read that found nothing (and,
    // over UDP, an empty datagram).
    std::function<bool(int)> IsMiss;
};

void TUploadThread::Execute()
{
    FExecuted = true;
    if (FWiFi)
        UdpPath();
    else
        SerialPath();
    *FCanClose = true;
    // Posted after the flag is set, so a window that handles this message finds FCanClose already
    // true.
    PostToParent(WM_BLS_THREAD_END, QString(), 0);
}

// The header holds six fields separated by commas, in this order: info, start, stop, page, address
// and hidden mark. An empty header changes nothing and leaves FOwnHeader unset, so the page size
// then comes from the bootloader's text.
void TUploadThread::SetOwnerHeader(const QString& header)
{
    if (header.isEmpty())
        return;
    QString rest = header;
    Fhinfo = CutToken(rest, QStringLiteral(","));
    Fhstart = CutToken(rest, QStringLiteral(","));
    Fhstop = CutToken(rest, QStringLiteral(","));
    Fhpage = CutToken(rest, QStringLiteral(","));
    Fhadr = CutToken(rest, QStringLiteral(","));
    Fhhidden = CutToken(rest, QStringLiteral(","));
    FOwnHeader = true;
}

// The binary image wins when both are given; the hex text is converted only when there is no
// binary.
QByteArray TUploadThread::GetImage(const QByteArray& bin, const QByteArray& hex)
{
    if (!bin.isEmpty())
        return bin;
    return ImageFromHexText(hex);
}

std::pair<QString, int> TUploadThread::ExceptionStatus(TSite site, const QString& message)
{
    switch (site) {
    case TSite::Serial:
        return {QStringLiteral("UART_Bootloader Thread exception error: ") + message, -200};
    case TSite::ModuleList:
        return {QStringLiteral("GetWiFiModulesList Thread exception error: ") + message, -201};
    case TSite::Udp:
        break;
    }
    return {QStringLiteral("UDP Thread exception error: ") + message, -202};
}

// Reports a failure in two messages: first the text with its code, then the action status -1 that
// marks the action as failed.
void TUploadThread::Fail(const QString& text, int code)
{
    PostToParent(WM_BLS_STATUS, text, code);
    PostToParent(WM_BLS_ACTION_STATUS, QString(), -1);
}

QString TUploadThread::ElapsedText() const
{
    // The wall clock can be set back during an upload, so a negative span counts as 0. For
    // example, 125045 ms gives "02 m 05 s 045 ms"; the minutes start again at 0 after 59.
    const qint64 elapsed = std::max<qint64>(0, NowMs() - FClockMs);
    const qint64 ms = elapsed % 1000;
    const qint64 seconds = (elapsed / 1000) % 60;
    const qint64 minutes = (elapsed / 60000) % 60;
    return QStringLiteral("%1 m %2 s %3 ms")
        .arg(minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 2, 10, QLatin1Char('0'))
        .arg(ms, 3, 10, QLatin1Char('0'));
}

void TUploadThread::SerialPath()
{
    TBlockSerial port;
    try {
        port.SetDeadlockTimeout(1000);
        FImage = GetImage(FBin, FHex);
        Sleep(50);
        port.SetDeadlockTimeout(5000);
        // From here on port errors are read from LastError after the calls, which the retries and
        // the upload loop rely on.
        port.SetRaiseExcept(false);

        bool numeric = false;
        int baud = FBaudrate.trimmed().toInt(&numeric);
        if (!numeric)
            baud = 9600;
        // Opening is tried up to three times with 500 ms between attempts, and the port is
        // configured only when the connect succeeded. The error left by the last attempt decides
        // what follows.
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (attempt > 0)
                Sleep(500);
            port.Connect(FComPort);
            if (port.LastError() == 0)
                port.Config(baud, 8, QLatin1Char('N'), 0, false, false);
            if (port.LastError() == 0)
                break;
        }
        if (port.LastError() != 0) {
            Fail(QStringLiteral("Port ") + FComPort + QStringLiteral(" error # ") + port.LastErrorDesc(),
                 port.LastError());
        } else {
            // Dropping the line for 5 ms and raising it again gives the edge on which boards wired
            // for automatic reset restart. DTR and RTS are chosen separately, and both may be
            // used.
            if (FHwRstDTR) {
                port.SetDTR(false);
                Sleep(5);
                port.SetDTR(true);
            }
            if (FHwRstRTS) {
                port.SetRTS(false);
                Sleep(5);
                port.SetRTS(true);
            }
            if (FUseSoftRST) {
                if (FUseBluetooth)
                    Sleep(2500);
                // The command is trimmed first and the carriage return added afterwards, since
                // trimming would remove it.
                QByteArray command = AnsiFromString(FSoftRSTCommand.trimmed());
                if (FUseCRafterSoftRST)
                    command.append('\r');
                port.SendString(command);
            }

            Link link;
            link.CanRead = [&](int ms) { return port.CanRead(ms); };
            link.RecvByte = [&](int ms) { return port.RecvByte(ms); };
            link.RecvPacket = [&](int ms) { return port.RecvPacket(ms); };
            link.RecvTerminated = [&](int ms, const QByteArray& t) { return port.RecvTerminated(ms, t); };
            link.Send = [&](const QByteArray& bytes) { port.SendString(bytes); };
            link.LastError = [&] { return port.LastError(); };
            link.LastErrorDesc = [&] { return port.LastErrorDesc(); };
            link.InterPacketOff = [&] {
                port.SetDeadlockTimeout(5000);
                port.SetInterPacketTimeout(false);
            };
            link.WriteErrorText = [&] {
                return QStringLiteral("Port ") + FComPort + QStringLiteral(" error # ") + port.LastErrorDesc();
            };
            link.IsMiss = [](int error) { return error == ErrTimeout; };
            // Closing purges the port's queues: the last page and the end byte must be out
            // first, through the driver and the adapter's own buffer.
            link.Drain = [&] {
                port.Flush();
                Sleep(EndByteSettleMs);
            };

            if (!WaitForBootloader(link, 10, 100)) {
                PostToParent(WM_BLS_STATUS, FComPort + QStringLiteral(" - no response from BLS"), -100);
                PostToParent(WM_BLS_ACTION, QString(), _check_bls);
                PostToParent(WM_BLS_ACTION_STATUS, QString(), -1);
            } else {
                // The information is read before Upload begins. When reading fails, FPageSize is
                // -1 and Upload reports the bad page size, so no separate check is needed here.
                Upload(link, ReadBootloaderInfo(link, true));
            }
        }
    } catch (const std::exception& error) {
        const auto [text, code] = ExceptionStatus(TSite::Serial, QString::fromUtf8(error.what()));
        PostToParent(WM_BLS_STATUS, text, code);
        // A failure after an exception: the previous action's status would read as success.
        PostToParent(WM_BLS_ACTION_STATUS, QString(), -1);
    }
    // Placed after the handler, so the port is closed after success, failure and a caught
    // exception alike.
    port.CloseSocket();
}

// Waits for the "?" the bootloader sends. Idle rounds are polls without data or with a zero byte;
// another byte starts the count again. The first silent poll sets the limit to 35 whatever was
// passed in, so a silent line fails in round 36, after about 3.6 s. The budget bounds the total
// for a line that keeps sending other bytes: a budget of 100 ends in round 102 at the latest.
bool TUploadThread::WaitForBootloader(Link& link, int limit, int budget)
{
    int idle = 0;
    for (;;) {
        if (link.CanRead(100)) {
            const std::uint8_t b = link.RecvByte(100);
            if (b == '?')
                return true;
            if (b != 0)
                idle = 0;
        } else {
            limit = 35;
        }
        if (++idle > limit)
            return false;
        if (budget < 0)
            return false;
        --budget;
    }
}

// Sends "u" and the first character of Fhinfo, then reads the answer up to the Fhstop mark and
// takes the page size from it. An empty result does not by itself mean failure: with an owner
// header the text may be cleared while the page size is valid, so Upload judges by FPageSize.
QString TUploadThread::ReadBootloaderInfo(Link& link, bool serial)
{
    // Set before anything can fail, so that an early return leaves a value Upload refuses and not
    // one from before.
    FPageSize = -1;
    const QByteArray info = AnsiFromString(Fhinfo).left(1);
    if (serial) {
        // The serial path pauses before each of the two bytes, and sends them apart.
        Delay(50);
        link.Send(QByteArrayLiteral("u"));
        Delay(50);
        link.Send(info);
        if (link.LastError() != 0)
            return {};
    } else {
        link.Send(QByteArrayLiteral("u"));
        link.Send(info);
    }
    QString text;
    if (link.CanRead(2000)) {
        link.InterPacketOff();
        text = StringFromAnsi(link.RecvTerminated(serial ? 5000 : 1000, AnsiFromString(Fhstop)));
    } else if (!serial) {
        // Over UDP one more read of up to 1 s is tried after the silent 2 s, while the serial path
        // gives up at once.
        text = StringFromAnsi(link.RecvTerminated(1000, AnsiFromString(Fhstop)));
    } else {
        return {};
    }
    text = TrimmedText(text);
    if (link.LastError() != 0 || text.isEmpty())
        return {};
    // A text without the owner's hidden mark counts as no text; the page size then comes
    // from the header alone.
    if (FOwnHeader && !Fhhidden.isEmpty() && !text.contains(Fhhidden))
        text.clear();

    QString rest = text;
    // Everything up to the start mark is dropped, so the page size is the first field after it.
    // With "&" as the mark, "&128,..." gives 128.
    CutToken(rest, Fhstart);
    const QString page = CutToken(rest, QStringLiteral(","));
    QString address = CutToken(rest, QStringLiteral(","));
    CutToken(rest, QStringLiteral(","));
    CutToken(rest, QStringLiteral(","));
    CutToken(rest, QStringLiteral(","));
    bool ok = false;
    FPageSize = page.toInt(&ok);
    // A failed conversion yields 0, so it is turned into -1 to tell it from a page size that
    // really reads 0.
    if (!ok)
        FPageSize = -1;
    // The owner header's page size replaces the one in the text, even when the header's own value
    // is not a number and gives -1.
    if (FOwnHeader) {
        FPageSize = Fhpage.toInt(&ok);
        if (!ok)
            FPageSize = -1;
        address = Fhadr;
    }
    // A page size of 0 passes here with its text, and Upload then refuses it and shows that text
    // in the error.
    if (FPageSize < 0)
        return {};
    return text;
}

void TUploadThread::Upload(Link& link, const QString& info)
{
    // The lower bound also protects the remainder and the loop step below, which would otherwise
    // divide by zero or never advance.
    if (FPageSize <= 0 || FPageSize > MaxPageSize) {
        Fail(QStringLiteral("ERROR - Bad PageSize from BLS [") + info + QLatin1Char(']'), -101);
        return;
    }
    // Posted before the wait below, so the window has the board's information while FStopDecision
    // is being polled.
    PostToParent(WM_BLS_INFO, info, FCheckOnly ? _check_bls : _upload);
    if (FCheckOnly) {
        PostToParent(WM_BLS_ACTION_STATUS, QString(), 0);
        return;
    }

    // Polls for a decision, where -1 means none yet. With no answer by look 99, after roughly 0.1
    // s, the decision becomes 1 and the upload stops, so silence never lets an image through. Any
    // other value lets it go on.
    int looks = 0;
    int decision = -1;
    while (looks < 100) {
        Delay(1);
        decision = FStopDecision;
        ++looks;
        if (decision != -1)
            break;
        if (looks >= 99) {
            decision = 1;
            break;
        }
    }
    if (decision == 1) {
        FStopDecision = -1;
        QString rest = info;
        // The target is the third field after "&"; the two cuts before it skip the page size and
        // the address.
        CutToken(rest, QStringLiteral("&"));
        CutToken(rest, QStringLiteral(","));
        CutToken(rest, QStringLiteral(","));
        const QString target = CutToken(rest, QStringLiteral(","));
        Fail(QStringLiteral("\"Stop Bad Target - ") + target + QLatin1Char('"'), -112);
        return;
    }

    // The loop sends whole pages, so the image is filled up with FF hex, the value of erased
    // flash. An image of 1000 bytes with pages of 128 leaves a remainder of 104, so 24 bytes are
    // added and 8 pages are sent.
    if (const qsizetype rest = FImage.size() % FPageSize; rest != 0)
        FImage.append(QByteArray(FPageSize - rest, char(0xFF)));
    const qsizetype padded = FImage.size();
    PostToParent(WM_BLS_UPLOAD_START, QString(), padded);

    // Takes in what the board has already sent and drops it, so an old byte is not mistaken for
    // the "@" that asks for a page.
    link.RecvPacket(1000);
    link.Send(QByteArrayLiteral("w"));
    FClockMs = NowMs();

    // Counted over the whole upload and not reset after a page: 50 misses are tolerated, and the
    // next one ends the upload.
    int misses = 0;
    qsizetype sent = 0;
    qsizetype offset = 0;
    while (offset < padded) {
        // The board asks for each page with "@". A different byte and a read that found nothing
        // both count as a miss.
        while (link.RecvByte(200) != '@') {
            // A link that is gone (cable pulled) is a port error, not a missed "@".
            if (const int error = link.LastError(); error != 0 && !link.IsMiss(error)) {
                Fail(link.WriteErrorText(), error);
                return;
            }
            // The clock starts again at each miss, so the time shown with the progress runs from
            // the latest miss.
            FClockMs = NowMs();
            if (++misses > MaxMisses) {
                Fail(QStringLiteral("Timeout"), -200);
                return;
            }
        }
        // A frame is the byte 1 followed by one page, so 129 bytes for a page of 128. The byte 0
        // sent after the loop stands in the same place and tells the board that no page follows.
        QByteArray frame(1, char(1));
        frame.append(FImage.mid(offset, FPageSize));
        offset += FPageSize;
        link.Send(frame);
        if (link.LastError() != 0) {
            Fail(link.WriteErrorText(), link.LastError());
            return;
        }
        sent += FPageSize;
        // The image is padded to whole pages, so the last page gives exactly 100. The third of 8
        // pages of 128 bytes gives 384 * 100 / 1024 = 37.
        PostToParent(WM_BLS_PROGRESS, ElapsedText(), qintptr(sent * 100 / padded));
    }
    link.Send(QByteArray(1, char(0)));
    link.Drain();
    PostToParent(WM_BLS_UPLOAD_OK, QString(), 0);
    PostToParent(WM_BLS_ACTION_STATUS, QString(), 0);
}

void TUploadThread::UdpPath()
{
    try {
        TUDPBlockSocket socket;
        socket.CreateSocket();
        // Without a local address the socket is bound to all interfaces; port 0 lets the system
        // choose a free one.
        const QString local = FLocalIP.trimmed().isEmpty() ? QStringLiteral("0.0.0.0") : FLocalIP.trimmed();
        socket.Bind(local, QStringLiteral("0"));
        socket.SetTimeout(20000);
        socket.SetMulticastTTL(64);
        socket.EnableBroadcast(true);
        if (socket.LastError() != 0) {
            PostToParent(WM_BLS_STATUS, QStringLiteral("WiFi error # ") + socket.LastErrorDesc(), socket.LastError());
            PostToParent(WM_BLS_ACTION_STATUS, QString(), -1);
            return;
        }
        // Comes before the image and address checks, because the module list needs neither.
        if (FModuleList) {
            ModuleList(socket);
            return;
        }
        FImage = GetImage(FBin, FHex);
        if (FRemotePort.trimmed().isEmpty()) {
            Fail(QStringLiteral("Missing or bad Port"), -200);
            return;
        }
        if (FRemoteIP.trimmed().isEmpty()) {
            Fail(QStringLiteral("Missing or bad IP address"), -200);
            return;
        }
        socket.Connect(FRemoteIP.trimmed(), FRemotePort.trimmed());
        socket.SendString(QByteArrayLiteral("\r"));
        Sleep(100);
        if (FUseSoftRST) {
            QByteArray command = AnsiFromString(FSoftRSTCommand.trimmed());
            // Added after the trim, as on the serial path.
            if (FUseCRafterSoftRST)
                command.append('\r');
            socket.SendString(command);
        }
        if (socket.LastError() != 0) {
            Fail(socket.LastErrorDesc(), socket.LastError());
            return;
        }

        Link link;
        link.CanRead = [&](int ms) { return socket.CanRead(ms); };
        link.RecvByte = [&](int ms) { return socket.RecvByte(ms); };
        link.RecvPacket = [&](int ms) { return socket.RecvPacket(ms); };
        link.RecvTerminated = [&](int ms, const QByteArray& t) { return socket.RecvTerminated(ms, t); };
        link.Send = [&](const QByteArray& bytes) { socket.SendString(bytes); };
        link.LastError = [&] { return socket.LastError(); };
        link.LastErrorDesc = [&] { return socket.LastErrorDesc(); };
        link.InterPacketOff = [&] { socket.SetInterPacketTimeout(false); };
        link.WriteErrorText = [&] { return socket.LastErrorDesc(); };
        link.IsMiss = [](int error) { return error == WSAETIMEDOUT || error == WSAECONNRESET; };
        // Each send hands over a complete datagram, so there is no queue to wait for before
        // closing.
        link.Drain = [] {};

        if (!WaitForBootloader(link, 100, 200)) {
            PostToParent(WM_BLS_STATUS, FRemoteIP + QLatin1Char(':') + FRemotePort + QStringLiteral(" - no response from BLS"),
                         -100);
            PostToParent(WM_BLS_ACTION, QString(), _check_bls);
            PostToParent(WM_BLS_ACTION_STATUS, QString(), -1);
            return;
        }
        Upload(link, ReadBootloaderInfo(link, false));
    } catch (const std::exception& error) {
        const auto [text, code] = ExceptionStatus(TSite::Udp, QString::fromUtf8(error.what()));
        PostToParent(WM_BLS_STATUS, text, code);
        // A module list run reports its failures through the status message alone, so the action
        // status is left out for it.
        if (!FModuleList)
            PostToParent(WM_BLS_ACTION_STATUS, QString(), -1);
    }
}

// Broadcasts the password text, collects the modules that answer, then asks each of them for its
// details with a TCheckWiFi query of its own. An answer "A,B,C" is kept as the line "A,C"; a query
// result "D" makes it "A,D,C". Lines, addresses and slots share one index, which must hold until
// the results are merged.
void TUploadThread::ModuleList(TUDPBlockSocket& socket)
{
    try {
        socket.Connect(QStringLiteral("255.255.255.255"), QStringLiteral("48899"));
        if (FPassword.trimmed().isEmpty())
            FPassword = DefaultWifiPassword();
        socket.SendString(AnsiFromString(FPassword));
        QStringList lines;
        QStringList addresses;

        int emptyPolls = 0;
        while (emptyPolls < EmptyPollsToEnd) {
            if (!socket.CanRead(100)) {
                ++emptyPolls;
                continue;
            }
            // Only silence in a row counts: each datagram, even an empty one, starts the count
            // again.
            emptyPolls = 0;
            const QString packet = StringFromAnsi(socket.RecvPacket(1000));
            if (packet.isEmpty())
                continue;
            const QStringList fields = packet.split(QLatin1Char(','));
            // One answer with fewer than three fields ends the whole list; the handler below posts
            // the message with code -201.
            if (fields.size() < 3)
                throw std::runtime_error("List index out of bounds (" + std::to_string(fields.size()) + ")");
            lines.append(fields[0] + QLatin1Char(',') + fields[2]);
            addresses.append(fields[0]);
        }

        // Shared with the queries, so a slow one still has a valid place to write after this
        // method has given up and returned.
        auto results = std::make_shared<TWiFiQueryResults>();
        // Sized before the first query starts, so the slots need not grow while threads write to
        // them. An empty slot means that its query has not answered yet.
        results->Slots.assign(size_t(addresses.size()), QString());
        for (int i = 0; i < addresses.size(); ++i) {
            auto* query = new TCheckWiFi(results, i);
            query->RemoteIP = addresses[i];
            query->RemotePort = QStringLiteral("48899");
            query->Password = FPassword;
            try {
                query->Start();
            } catch (...) {
                // A query the system could not start ends the list with its reason; it never
                // ran, so it is freed here. The queries already running end on their own.
                delete query;
                throw;
            }
        }

        // With no address at all the whole wait runs too (about 3.1 s).
        bool missing = false;
        for (int look = 0; look < ResultLooks; ++look) {
            missing = false;
            // Stops at the first empty slot; the lock is held for one slot at a time, so queries
            // can store results in between.
            for (size_t slot = 0; slot < results->Slots.size() && !missing; ++slot) {
                results->Lock.Enter();
                missing = results->Slots[slot].isEmpty();
                results->Lock.Leave();
            }
            if (!missing && !addresses.isEmpty())
                break;
            Delay(100);
        }
        // A single unanswered query gives up the whole list; no partial list is posted.
        if (missing || addresses.isEmpty()) {
            PostToParent(WM_BLS_STATUS, QStringLiteral("Get WiFi modules list - Timeout"), -200);
            return;
        }

        // The answers are copied under the lock and merged without it.
        results->Lock.Enter();
        const std::vector<QString> answers = results->Slots;
        results->Lock.Leave();
        for (int k = 0; k < lines.size(); ++k) {
            if (answers[size_t(k)] == QLatin1String("error")) {
                // Failed lines are only marked here. Removing them at once would shift the later
                // lines away from their answers, so removal and sorting wait until the loop has
                // ended.
                lines[k] = QStringLiteral("error");
                continue;
            }
            const int comma = lines[k].indexOf(QLatin1Char(','));
            lines[k].insert(comma + 1, answers[size_t(k)]);
        }
        lines.removeAll(QStringLiteral("error"));
        lines.sort(Qt::CaseInsensitive);
        const QString text = lines.join(QStringLiteral("\r\n"));
        PostToParent(WM_BLS_WIFI_LIST, text, lines.size());
        PostToParent(WM_BLS_ACTION_STATUS, text, lines.size());
    } catch (const std::exception& error) {
        const auto [text, code] = ExceptionStatus(TSite::ModuleList, QString::fromUtf8(error.what()));
        PostToParent(WM_BLS_STATUS, text, code);
    }
}
