/*
 * Unpacks a cabinet in two passes over the reader's entry list. The first turns each stored name
 * into a relative path through SafeRelativeName and gives up on the first refusal, with the disk
 * still untouched. The second takes the entries in the same order: make the folder, extract to a
 * temporary file, place it, then stamp its time. A failure there ends the run without undoing
 * earlier entries.
 */
#include "update/cabfdi.h"

#include "update/UpdateLocalFiles.h"
#include "update/UpdatePlaceFile.h"

#include "platform/os/Cabinet.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/SysUtils.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QTemporaryFile>

#include <fcntl.h>
#include <sys/stat.h>

QString SafeRelativeName(const QString& storedName)
{
    QString name = storedName;
    name.replace(u'\\', u'/');
    // Tested after the separators are unified, so a leading "\" counts as absolute too.
    if (name.startsWith(u'/'))
        return QString();
    QStringList kept;
    for (const QString& part : name.split(u'/', Qt::SkipEmptyParts)) {
        // Refused even where the path would stay inside: "a/../b" gives an empty text, while
        // "a\.\b" gives "a/b".
        if (part == u"..")
            return QString();
        if (part != u".")
            kept.append(part);
    }
    return kept.join(u'/');
}

bool CabinetCopy(const QString& cabFile, const QString& targetFolder, const QString& scratchFolder, QString* errorText,
                 const std::function<bool(const QString& target)>& runnable)
{
    TCabinetReader reader;
    if (!reader.Open(cabFile, errorText))
        return false;
    const QString folder = targetFolder.isEmpty() ? QDir::currentPath() + u'/' : IncludeTrailingPathDelimiter(targetFolder);
    const auto& entries = reader.Entries();
    // Every name is checked before anything is written.
    QStringList names;
    for (const TCabinetEntry& entry : entries) {
        const QString stored = entry.Utf8Name ? QString::fromUtf8(entry.Name) : QString::fromLatin1(entry.Name);
        const QString name = SafeRelativeName(stored);
        // Also catches names made only of dots and separators, such as "./".
        if (name.isEmpty()) {
            if (errorText)
                *errorText = QStringLiteral("Refused name in cabinet: %1").arg(stored);
            return false;
        }
        // Keeps names parallel to entries; the second pass looks both up by the same index.
        names.append(name);
    }
    for (int i = 0; i < int(entries.size()); ++i) {
        const QString target = folder + names.at(i);
        const QString targetDir = ExtractFilePath(target);
        if (!MakeLocalFolders(targetDir)) {
            if (errorText)
                *errorText = QStringLiteral("Cannot create folder %1").arg(targetDir);
            return false;
        }
        QTemporaryFile temporary(IncludeTrailingPathDelimiter(scratchFolder) + QStringLiteral("WUCAB_XXXXXX.tmp"));
        if (!temporary.open()) {
            if (errorText)
                *errorText = temporary.errorString();
            return false;
        }
        // Closing leaves the empty file on disk, so its name stays reserved for Extract.
        temporary.close();
        if (!reader.Extract(i, temporary.fileName(), errorText))
            return false;
        const TCabinetEntry& entry = entries[size_t(i)];
        QDateTime stamp = QDateTime::currentDateTime();
        if (entry.DosDate != 0 || entry.DosTime != 0) {
            // Date 0x5A21 gives 1980 + 45, month 1, day 1; time 0x6C2F gives 13:33:30, as seconds
            // are stored halved. Impossible values keep the current time.
            const QDate date(1980 + (entry.DosDate >> 9), (entry.DosDate >> 5) & 0x0F, entry.DosDate & 0x1F);
            const QTime time(entry.DosTime >> 11, (entry.DosTime >> 5) & 0x3F, (entry.DosTime & 0x1F) * 2);
            if (date.isValid() && time.isValid())
                stamp = QDateTime(date, time, Qt::LocalTime);
        }
        // An empty runnable is tested first, since calling it would throw.
        if (PlaceUpdateFile(temporary.fileName(), target, runnable && runnable(target)) != 0) {
            if (errorText)
                *errorText = QStringLiteral("Cannot rename to %1").arg(target);
            return false;
        }
        // Until here, each early return lets the destructor delete the temporary file.
        temporary.setAutoRemove(false);
        // Set by name: a placed file that kept a read-only mode cannot be opened for it. A link
        // put in its place meanwhile keeps what it points to untouched.
        const qint64 ms = stamp.toMSecsSinceEpoch();
        const timespec times[2] = {{0, UTIME_OMIT}, {time_t(ms / 1000), long(ms % 1000) * 1000000}};
        ::utimensat(AT_FDCWD, FileSystemName(target).constData(), times, AT_SYMLINK_NOFOLLOW);
    }
    return true;
}
