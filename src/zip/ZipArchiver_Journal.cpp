// The journals of the archive file's writes (TZFJournal) and what the open does with those
// that writes killed midway left: a copy of what an in-place write overwrote is put back, a new
// version never placed is removed, so that the file is the old one or the complete new one
// and nothing of the write lies beside it.
#include "zip/ZipArchiver.h"

#include "platform/rtl/AppPaths.h"
#include "platform/rtl/FileAttributes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <set>
#include <zlib.h>

namespace {

const char JournalSignature[8] = {'Z', 'I', 'P', 'J', 'R', 'N', 'L', '\x1A'};
constexpr int64_t JournalPiece = 1 << 20;

uint32_t Crc(const QByteArray& bytes)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

// A journal found for the archive file, locked (its write is dead).
struct TFoundJournal {
    QString Name;
    QString Folder;
    TZFJournal Header;
    std::unique_ptr<TExistingFileStream> File;
};

bool SameBirth(int64_t recorded, int64_t now)
{
    return recorded == 0 || now == 0 || recorded == now;
}

} // namespace

QByteArray TZFJournal::Encode() const
{
    QByteArray header(HeaderSize, '\0');
    auto* at = reinterpret_cast<uchar*>(header.data());
    memcpy(at, JournalSignature, sizeof JournalSignature);
    qToLittleEndian<uint32_t>(Kind, at + 8);
    qToLittleEndian<uint32_t>(Complete ? 1 : 0, at + 12);
    qToLittleEndian<uint64_t>(Archive.Device, at + 16);
    qToLittleEndian<uint64_t>(Archive.Inode, at + 24);
    qToLittleEndian<int64_t>(ArchiveBirth, at + 32);
    qToLittleEndian<int64_t>(From, at + 40);
    qToLittleEndian<int64_t>(OriginalSize, at + 48);
    qToLittleEndian<uint32_t>(CopyCrc, at + 56);
    qToLittleEndian<uint32_t>(PrefixLength, at + 60);
    qToLittleEndian<uint32_t>(PrefixCrc, at + 64);
    qToLittleEndian<uint64_t>(NewVersion.Device, at + 72);
    qToLittleEndian<uint64_t>(NewVersion.Inode, at + 80);
    qToLittleEndian<int64_t>(NewVersionBirth, at + 88);
    qToLittleEndian<uint32_t>(Crc(header.left(HeaderSize - 4)), at + HeaderSize - 4);
    return header;
}

bool TZFJournal::Decode(const QByteArray& header)
{
    if (header.size() < HeaderSize || memcmp(header.constData(), JournalSignature, sizeof JournalSignature) != 0)
        return false;
    const auto* at = reinterpret_cast<const uchar*>(header.constData());
    if (qFromLittleEndian<uint32_t>(at + HeaderSize - 4) != Crc(header.left(HeaderSize - 4)))
        return false;
    Kind = qFromLittleEndian<uint32_t>(at + 8);
    Complete = qFromLittleEndian<uint32_t>(at + 12) != 0;
    Archive = {qFromLittleEndian<uint64_t>(at + 16), qFromLittleEndian<uint64_t>(at + 24)};
    ArchiveBirth = qFromLittleEndian<int64_t>(at + 32);
    From = qFromLittleEndian<int64_t>(at + 40);
    OriginalSize = qFromLittleEndian<int64_t>(at + 48);
    CopyCrc = qFromLittleEndian<uint32_t>(at + 56);
    PrefixLength = qFromLittleEndian<uint32_t>(at + 60);
    PrefixCrc = qFromLittleEndian<uint32_t>(at + 64);
    NewVersion = {qFromLittleEndian<uint64_t>(at + 72), qFromLittleEndian<uint64_t>(at + 80)};
    NewVersionBirth = qFromLittleEndian<int64_t>(at + 88);
    return (Kind == jkCopy || Kind == jkNewVersion) && From >= 0 && From <= OriginalSize &&
           PrefixLength <= uint32_t(PrefixChecked) && PrefixLength <= From;
}

QString NewVersionOf(const QString& journalName)
{
    return journalName.left(journalName.size() - JournalSuffix.size()) + NewVersionSuffix;
}

void TZFBaseArchiver::PutRightKilledCommits(const QString& name)
{
    const QString path = RealPath(name);
    if (FileKindAt(path) != TFileKind::Regular)
        return;
    TFileIdentity identity;
    int64_t birth = 0;
    try {
        TExistingFileStream archive(path, false);
        if (!FileIdentityOf(archive.Handle(), identity))
            return;
        birth = FileBirthTime(archive.Handle());
    } catch (const EFOpenError&) {
        return;
    }

    // Where the archive's journals lie: beside it, in TempDir, in the runs' temporary folders.
    QStringList folders{QFileInfo(path).absolutePath()};
    if (!FTempDir.isEmpty())
        folders << FTempDir;
    folders << RunTempFolders();
    std::set<std::pair<uint64_t, uint64_t>> seen;
    std::vector<TFoundJournal> found;
    for (const QString& folder : folders) {
        uint64_t device = 0;
        uint64_t inode = 0;
        if (!FolderIdentity(folder, device, inode) || !seen.insert({device, inode}).second)
            continue;
        const QStringList names = QDir(folder).entryList({QStringLiteral("FC??????") + JournalSuffix},
                                                         QDir::Files | QDir::Hidden | QDir::System | QDir::NoSymLinks);
        for (const QString& entry : names) {
            TFoundJournal journal;
            journal.Name = IncludeTrailingSlash(folder) + entry;
            journal.Folder = folder;
            try {
                journal.File = std::make_unique<TExistingFileStream>(journal.Name, false);
            } catch (const EFOpenError&) {
                continue;
            }
            // Only a journal this user made is followed: another user's could put any bytes
            // into the file.
            if (!IsFileOfThisUser(journal.File->Handle()))
                continue;
            QByteArray header(TZFJournal::HeaderSize, '\0');
            const qint64 got = journal.File->Read(header.data(), header.size());
            const bool empty = got == 0;
            if (!empty && (got != header.size() || !journal.Header.Decode(header)))
                continue;
            const TZFJournal& h = journal.Header;
            const bool ofThisFile = !empty && h.Archive == identity && SameBirth(h.ArchiveBirth, birth);
            const bool placedHere = !empty && h.Kind == TZFJournal::jkNewVersion && h.Complete &&
                                    h.NewVersion == identity && SameBirth(h.NewVersionBirth, birth);
            if (!empty && !ofThisFile && !placedHere)
                continue;
            // Held by a write that still runs, or put right by another open meanwhile: left alone.
            TFileIdentity opened;
            TFileIdentity named;
            if (!TryLockFileExclusive(journal.File->Handle()) || !FileIdentityOf(journal.File->Handle(), opened) ||
                FileKindAt(journal.Name, &named) != TFileKind::Regular || named != opened)
                continue;
            // Empty still under the lock: its write was killed before the journal held anything.
            if (empty) {
                if (journal.File->Size() == 0)
                    RemoveJournal(journal.File, journal.Name);
                continue;
            }
            found.push_back(std::move(journal));
        }
    }
    if (found.empty())
        return;

    // Copies first: what they hold goes back into the file (unless this process cannot write
    // it: they stay for an open that can); then new versions never placed go.
    std::unique_ptr<TExistingFileStream> archive;
    try {
        archive = std::make_unique<TExistingFileStream>(path, true);
        TFileIdentity opened;
        if (!FileIdentityOf(archive->Handle(), opened) || opened != identity)
            archive.reset();
    } catch (const EFOpenError&) {
    }
    for (TFoundJournal& journal : found) {
        const TZFJournal& h = journal.Header;
        if (h.Kind != TZFJournal::jkCopy)
            continue;
        if (h.Complete) {
            if (!archive)
                continue;
            // The bytes before the copy's start are never written: other bytes there mean the
            // journal is of another content that came to have this file's identity.
            QByteArray prefix(int(h.PrefixLength), '\0');
            if (archive->Seek(h.From - h.PrefixLength, soBeginning) != h.From - h.PrefixLength ||
                archive->Read(prefix.data(), prefix.size()) != prefix.size() || Crc(prefix) != h.PrefixCrc)
                continue;
            // A copy that is not whole with its check was never flushed: its write never began.
            bool whole = journal.File->Size() == TZFJournal::HeaderSize + h.OriginalSize - h.From;
            uLong crc = crc32(0, nullptr, 0);
            QByteArray buffer;
            journal.File->Seek(TZFJournal::HeaderSize, soBeginning);
            for (int64_t done = h.From; whole && done < h.OriginalSize;) {
                const int piece = int(qMin(h.OriginalSize - done, JournalPiece));
                buffer.resize(piece);
                whole = journal.File->Read(buffer.data(), piece) == piece;
                crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.constData()), uInt(piece));
                done += piece;
            }
            if (whole && uint32_t(crc) == h.CopyCrc) {
                try {
                    journal.File->Seek(TZFJournal::HeaderSize, soBeginning);
                    archive->Seek(h.From, soBeginning);
                    for (int64_t done = h.From; done < h.OriginalSize;) {
                        const int piece = int(qMin(h.OriginalSize - done, JournalPiece));
                        buffer.resize(piece);
                        journal.File->ReadBuffer(buffer.data(), piece);
                        archive->WriteBuffer(buffer.constData(), piece);
                        done += piece;
                    }
                    archive->SetSize(h.OriginalSize);
                } catch (const Exception&) {
                    continue; // the journal stays for the next open
                }
                if (!FlushFileHandle(archive->Handle()))
                    continue;
            }
        }
        RemoveJournal(journal.File, journal.Name);
        FlushFolder(journal.Folder);
    }
    for (TFoundJournal& journal : found) {
        const TZFJournal& h = journal.Header;
        if (h.Kind != TZFJournal::jkNewVersion)
            continue;
        // The new version never placed: the one the journal names, or, made before the journal
        // could name it, an empty one of the journal's name.
        const QString versionName = NewVersionOf(journal.Name);
        TFileIdentity version;
        if (h.Archive == identity && FileKindAt(versionName, &version) == TFileKind::Regular) {
            bool made = h.Complete && version == h.NewVersion;
            if (!h.Complete) {
                try {
                    TExistingFileStream empty(versionName, false);
                    made = IsFileOfThisUser(empty.Handle()) && empty.Size() == 0;
                } catch (const EFOpenError&) {
                }
            }
            if (made)
                QFile::remove(versionName);
        }
        RemoveJournal(journal.File, journal.Name);
    }
}
