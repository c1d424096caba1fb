/*
 * Holds what FTDI backends share: the pending access-problem text, the muting of plug events
 * around interface claims, the process-wide choice of backend and a check for locked device files.
 * The text and the installed backend each have their own mutex.
 */
#include "platform/os/FtdiBackend.h"

#include "platform/os/DeviceMonitor.h"
#include "platform/os/LibFtdiBackend.h"

#include <QFile>

#include <sys/stat.h>
#include <sys/sysmacros.h>

QString FtdiBackend::TakeAccessProblem()
{
    std::lock_guard lock(FStateLock);
    QString text;
    // Swapping empties the stored text, so each problem is handed out once; a newer note replaces
    // one not yet taken.
    text.swap(FAccessProblem);
    return text;
}

void FtdiBackend::NoteAccessProblem(const QString& text)
{
    std::lock_guard lock(FStateLock);
    FAccessProblem = text;
}

void FtdiBackend::SuppressClaimEvents(const FtdiDeviceEntry& device, const QString& usbSysPath)
{
    if (!usbSysPath.isEmpty()) {
        DeviceMonitor().SuppressEventsFor(usbSysPath, ClaimEventsMilliseconds);
        return;
    }
    // A multi-interface chip lists its channels with a letter after the device's serial number.
    QByteArray serial = device.SerialNumber;
    // The monitor compares serials exactly, so "FT123A" must become "FT123" to match the USB
    // device.
    if (device.DeviceType == FtdiDevice2232C || device.DeviceType == FtdiDevice2232H ||
        device.DeviceType == FtdiDevice4232H)
        serial.chop(1);
    DeviceMonitor().SuppressEventsFor(quint16(device.ID >> 16), quint16(device.ID & 0xFFFF),
                                      QString::fromLatin1(serial), ClaimEventsMilliseconds);
}

namespace {

std::mutex BackendLock;
std::shared_ptr<FtdiBackend> InstalledBackend;

} // namespace

std::shared_ptr<FtdiBackend> CurrentFtdiBackend()
{
    std::lock_guard lock(BackendLock);
    // Also reached after SetFtdiBackend was given nullptr, which thus restores the default.
    // Callers share ownership, so a replaced backend lives until its last user lets go.
    if (!InstalledBackend)
        InstalledBackend = std::make_shared<LibFtdiBackend>();
    return InstalledBackend;
}

std::shared_ptr<FtdiBackend> SetFtdiBackend(std::shared_ptr<FtdiBackend> backend)
{
    std::lock_guard lock(BackendLock);
    std::shared_ptr<FtdiBackend> previous = std::move(InstalledBackend);
    InstalledBackend = std::move(backend);
    return previous;
}

bool IsDeviceFileLocked(const QString& path)
{
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    // Lines read "1: FLOCK  ADVISORY  WRITE 1234 00:05:678 0 EOF": the file is named by the
    // major and minor number (hex) of its file system's device and its inode (decimal).
    const QByteArray wanted = QByteArray::number(major(info.st_dev), 16).rightJustified(2, '0') + ':' +
                              QByteArray::number(minor(info.st_dev), 16).rightJustified(2, '0') + ':' +
                              QByteArray::number(quint64(info.st_ino));
    // Whole fields are compared, so inode 678 does not match 5678. Only flock locks count, and
    // false also covers a file or lock table that cannot be read.
    for (const QByteArray& line : locks.readAll().split('\n')) {
        const QList<QByteArray> fields = line.simplified().split(' ');
        if (!fields.contains("FLOCK"))
            continue;
        for (const QByteArray& field : fields) {
            if (field == wanted)
                return true;
        }
    }
    return false;
}
