/*
 * Scans the FTDI chips once on a worker thread and leaves the outcome in FScan. Execute runs
 * ScanDevices, which tries the device lock, fetches the driver's device list, reads each chip in
 * turn, adds the chip IDs and then settles the active chip and the stored texts. The driver calls
 * leave their results in the shared D2XX object, so values are copied into the chip's entry before
 * the next chip is opened. The order of the numbered steps matters: the last passes depend on
 * which chips got a chip ID and a port.
 */
#include "programmers/QvFT232aCheckThreadU.h"

#include "programmers/D2XXUnit.h"
#include "programmers/FTChipID.h"

#include <QFileInfo>

#include <algorithm>
#include <cstring>

namespace {

QString Latin1Text(const char* text, int size)
{
    // The length search stops at the array's size, so a field filled to its last byte without a
    // zero is still read within bounds.
    return QString::fromLatin1(text, int(qstrnlen(text, uint(size))));
}

// Ports are device paths: equal as texts, or naming the same device node.
bool SamePort(const QString& port, const QString& sought)
{
    if (port == sought)
        return true;
    // "COM?" and "*" are markers, not paths, so they must not reach the file system look-up.
    if (port.isEmpty() || sought.isEmpty() || port == QLatin1String("COM?") || sought == QLatin1String("*"))
        return false;
    // The canonical path resolves symbolic links, so a link to /dev/ttyUSB0 matches the node
    // itself. It is empty for a path that does not exist; without the test below, two missing
    // nodes would count as the same port.
    const QString a = QFileInfo(port).canonicalFilePath();
    return !a.isEmpty() && a == QFileInfo(sought).canonicalFilePath();
}

// Trim of the class library: leading and trailing spaces and control characters.
QString TrimControl(const QString& text)
{
    qsizetype first = 0;
    qsizetype last = text.size();
    while (first < last && text.at(first).unicode() <= u' ')
        ++first;
    while (last > first && text.at(last - 1).unicode() <= u' ')
        --last;
    return text.mid(first, last - first);
}

// Clears the scan-busy flag however the scan ends.
struct BusyFlag {
    std::atomic<bool>& Flag;
    explicit BusyFlag(std::atomic<bool>& flag) : Flag(flag) { Flag = true; }
    ~BusyFlag() { Flag = false; }
};

} // namespace

TQvFT232aCheckThread::TQvFT232aCheckThread(const TQvFT232aScan& start, std::shared_ptr<std::atomic<bool>> scanBusy)
    : TThread(true), FScan(start), FScanBusy(std::move(scanBusy))
{
}

TQvFT232aCheckThread::~TQvFT232aCheckThread()
{
    // Terminate makes the chip loops stop at their next round. The wait is needed because Execute
    // still uses FScan and the busy flag; a self-freeing thread is excluded, as it would be
    // waiting for itself.
    Terminate();
    if (Started() && !Finished() && !FreeOnTerminate())
        WaitFor();
}

void TQvFT232aCheckThread::Execute()
{
    try {
        ScanDevices();
    } catch (...) {
        // A scan that fails ends without a word; the component scans again later.
    }
}

void TQvFT232aCheckThread::ScanDevices()
{
    TD2XXLockGuard lock(TD2XXLockGuard::lmTry);
    if (!lock.Locked()) {
        FScan.DeviceBusy = true;
        return;
    }
    // Declared after the lock, so it is destroyed first: the flag is already false when the lock
    // is released.
    BusyFlag busy(*FScanBusy);

    // 1.
    FScan.DiscoverError = false;
    D2XX.ErrorReportEnabled = false;
    FScan.List = TFTKovixDefListFlags();
    // The result is dropped on purpose: the text taken at the end should belong to this scan.
    CurrentFtdiBackend()->TakeAccessProblem();

    // 2.
    Create_Device_Info_List();
    Get_Device_Info_List();
    // The list is a fixed array of QvFT232aMaxChips entries, so chips beyond that number are
    // ignored.
    const int count = int(std::min(D2XX.DeviceCount, quint32(QvFT232aMaxChips)));
    FScan.ListCount = count;
    // With "*" the port counts as found from the start, so step f marks no chip as just
    // discovered.
    FScan.SoughtPortFound = FScan.SoughtPort == QLatin1String("*");
    FScan.ActiveSerial.clear();
    bool allSerials = true;
    bool allPorts = true;

    // 3.
    for (int i = 0; i < count && !Terminated(); ++i) {
        TRFTKovixDefListFlags& chip = FScan.List[size_t(i)];
        const FT_Device_Info_Node& node = D2XX.DeviceInfoList[size_t(i)];
        // a.
        chip.Active = 1;
        chip.JustDiscovered = 0;
        chip.FTChipID.clear();
        chip.DeviceType = node.DeviceType;
        chip.LocID = node.LocID;
        chip.SerialNumber = Latin1Text(node.SerialNumber, sizeof node.SerialNumber);
        chip.Description = Latin1Text(node.Description, sizeof node.Description);
        chip.chip = DeviceTypeName(node.DeviceType);
        // b.
        if (chip.SerialNumber.trimmed().isEmpty()) {
            allSerials = false;
            FScan.DiscoverError = true;
        }
        // c.
        if (D2XX.Handle != 0)
            Close_Open_Device();
        Open_USB_Device_By_Serial_Number(chip.SerialNumber);
        // d. A chip that cannot be read has an empty user area, never the previous chip's.
        std::memset(D2XX.UserAreaBuffer, 0, sizeof D2XX.UserAreaBuffer);
        if (Get_User_Area_Size() != FT_OK)
            D2XX.UserAreaSize = 0;
        // Kept aside and put back after the read, so the checks below use the size the query gave.
        const quint32 userAreaSize = D2XX.UserAreaSize;
        if (Read_User_Area() != FT_OK)
            std::memset(D2XX.UserAreaBuffer, 0, sizeof D2XX.UserAreaBuffer);
        D2XX.UserAreaSize = userAreaSize;
        // The first byte holds the text length. With an area of 30 bytes, a length of 40 becomes
        // 29; with an area of 0 it becomes -1, which the clamp turns into 0. A value of 150 or
        // more skips this cut and is limited by the buffer alone.
        int length = D2XX.UserAreaBuffer[0];
        if (length > int(userAreaSize) && length < 150)
            length = int(userAreaSize) - 1;
        length = std::clamp(length, 0, D2XXUserAreaBufferSize - 1);
        chip.KovixDesc.clear();
        for (int k = 1; k <= length; ++k)
            chip.KovixDesc.append(QChar(D2XX.UserAreaBuffer[k]));
        const int rawCount = userAreaSize == 0 ? 21 : int(std::min(userAreaSize, quint32(D2XXUserAreaBufferSize)));
        chip.FTUAorg.clear();
        for (int k = 0; k < rawCount; ++k)
            chip.FTUAorg.append(QChar(D2XX.UserAreaBuffer[k]));
        // e.
        QString port;
        if (Get_Device_Com_Port(quint32(i), port) != FT_OK) {
            chip.ComPort = QStringLiteral("COM?");
            allPorts = false;
        } else {
            chip.ComPort = port;
        }
        // f.
        if (!FScan.SoughtPortFound && SamePort(chip.ComPort, FScan.SoughtPort)) {
            FScan.SoughtPortFound = true;
            FScan.SoughtPortMatched = true;
            chip.Active = 1;
            chip.JustDiscovered = 1;
        }
        // g. The list ends at a chip without a port. A sought port is not found then, so the
        // scan is repeated; a scan for any port still reports the list.
        if (chip.ComPort == QLatin1String("COM?")) {
            FScan.SoughtPortFound = FScan.SoughtPort == QLatin1String("*");
            FScan.SoughtPortMatched = false;
            chip.Active = 2;
            // Chips after this one keep their default entries, although ListCount still counts
            // them.
            break;
        }
        // h.
        if (Read_Device_EEPROM() == FT_OK)
            chip.clkout = D2XX.EepromData.Cbus0;
    }

    // 4.
    if (D2XX.Handle != 0)
        Close_Open_Device();
    quint32 chipIdDevices = 0;
    if (CFTChipID::GetNumDevices(chipIdDevices) == FTID_SUCCESS) {
        for (quint32 index = 0; index < chipIdDevices && !Terminated(); ++index) {
            TSerialNumber serial = {};
            quint32 chipId = 0;
            if (CFTChipID::GetDeviceSerialNumber(index, serial) != FTID_SUCCESS ||
                CFTChipID::GetDeviceChipID(index, chipId) != FTID_SUCCESS)
                continue;
            // The chip-ID library numbers devices by itself, so its index says nothing about the
            // position in the list; entries are matched by serial number.
            const QString serialText = Latin1Text(serial, sizeof serial);
            for (int i = 0; i < count; ++i) {
                if (FScan.List[size_t(i)].SerialNumber == serialText)
                    FScan.List[size_t(i)].FTChipID = QStringLiteral("%1").arg(chipId, 8, 16, QLatin1Char('0')).toUpper();
            }
        }
    }

    // 5.
    if (D2XX.Handle != 0)
        Close_Open_Device();
    // One chip without a serial or a port is enough to leave the list with no active chip and an
    // empty active serial.
    if (count > 0 && allSerials && allPorts) {
        FScan.List[0].Active = 0;
        FScan.ActiveSerial = FScan.List[0].SerialNumber;
    }

    // 6.
    for (int i = 0; i < count; ++i) {
        TRFTKovixDefListFlags& chip = FScan.List[size_t(i)];
        // Without a chip ID the user area is read as plain text up to the first zero, with no
        // length byte, and replaces the text built in step d.
        if (chip.FTChipID.isEmpty()) {
            const qsizetype zero = chip.FTUAorg.indexOf(QChar(0));
            chip.KovixDesc = TrimControl(zero < 0 ? chip.FTUAorg : chip.FTUAorg.left(zero));
        }
    }

    // 7.
    for (int i = 0; i < count; ++i) {
        // Runs after step 6, so the limit of 50 characters applies to both ways of reading the
        // text.
        TRFTKovixDefListFlags& chip = FScan.List[size_t(i)];
        if (chip.ComPort != QLatin1String("COM?") && chip.KovixDesc.size() > 50)
            chip.KovixDesc = QStringLiteral("empty");
    }

    FScan.AccessProblem = CurrentFtdiBackend()->TakeAccessProblem();
    // 8: the busy flag clears as the scan ends.
}
