// The journals of the archive file's writes (TZFJournal) and what the open does with those
// that writes killed midway left: a copy of what an in-place write overwrote is put back, a new
// version never placed is removed, so that the file is the old one or the complete new one
// and nothing of the write lies beside it.
#include "zip/ZipArchiver.h"

#include "platform/rtl/AppPaths.h"
#include "platform/rtl/FileAttributes.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>
#include <set>
#include <zlib.h>

namespace {

constexpr char JournalSignature[8] = {'Z', 'I', 'P', 'J', 'R', 'N', 'L', '\x1A'};
constexpr int64_t JournalPiece = 1 << 20;

uint32_t Crc(const QByteArray& bytes)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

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
    if (!journalName.endsWith(JournalSuffix))
        return journalName + NewVersionSuffix;
    return journalName.left(journalName.size() - JournalSuffix.size()) + NewVersionSuffix;
}

namespace {

// A journal of the archive file whose write is dead: found, read and locked.
struct TFoundJournal {
    QString Name;
    QString Folder;
    TZFJournal Header;
    std::unique_ptr<TExistingFileStream> File;
};

// The archive file's identity when the open looks for its journals.
struct TArchiveFile {
    QString Path;
    TFileIdentity Identity;
    int64_t Birth = 0;
};

// Whether a journal's header names the archive file: the file whose write it journals, or,
// for a new version that took the file's place, that new version.
bool JournalOfFile(const TZFJournal& header, const TArchiveFile& archive)
{
    if (header.Archive == archive.Identity && SameBirth(header.ArchiveBirth, archive.Birth))
        return true;
    return header.Kind == TZFJournal::jkNewVersion && header.Complete && header.NewVersion == archive.Identity &&
           SameBirth(header.NewVersionBirth, archive.Birth);
}

// Locks an open journal and checks that its name still names it: false when its write still
// runs (the lock is held) or another open put it right meanwhile (the name is gone).
bool LockDeadJournal(TFoundJournal& journal)
{
    TFileIdentity opened;
    TFileIdentity named;
    return TryLockFileExclusive(journal.File->Handle()) && FileIdentityOf(journal.File->Handle(), opened) &&
           FileKindAt(journal.Name, &named) == TFileKind::Regular && named == opened;
}

// The dead journals of the archive file in folder. An empty journal of this user, one whose
// write was killed before it wrote the header, belongs to no file: it is removed here.
void FindJournals(const QString& folder, const TArchiveFile& archive, std::vector<TFoundJournal>& found)
{
    // A link, or anything but a regular file, of the name is refused when it is opened.
    for (const QString& entry : FolderNamesMatching(folder, QStringLiteral("FC??????") + JournalSuffix)) {
        TFoundJournal journal;
        journal.Name = IncludeTrailingSlash(folder) + entry;
        journal.Folder = folder;
        try {
            journal.File = std::make_unique<TExistingFileStream>(journal.Name, false);
        } catch (const EFOpenError&) {
            continue;
        }
        // Only a journal this user made is followed: another user's could put any bytes into
        // the file.
        if (!IsFileOfThisUser(journal.File->Handle()))
            continue;
        QByteArray header(TZFJournal::HeaderSize, '\0');
        const qint64 got = journal.File->Read(header.data(), header.size());
        if (got == 0) {
            // Still empty under the lock: its write was killed before the journal held anything.
            if (LockDeadJournal(journal) && journal.File->Size() == 0)
                RemoveJournal(journal.File, journal.Name);
            continue;
        }
        if (got != header.size() || !journal.Header.Decode(header) || !JournalOfFile(journal.Header, archive) ||
            !LockDeadJournal(journal))
            continue;
        found.push_back(std::move(journal));
    }
}

// Puts the copy a complete jkCopy journal holds back into the archive file (open for writing).
// True when the journal can go: the copy is back and flushed, or it never was whole (its write
// never touched the file). False when it must stay: the bytes before the copy's start are not
// those the journal holds (another content that came to have the file's identity), or the
// copy could not be put back.
bool PutCopyBack(TExistingFileStream& archive, TFoundJournal& journal)
{
    const TZFJournal& header = journal.Header;
    QByteArray buffer(int(header.PrefixLength), '\0');
    const int64_t prefixAt = header.From - header.PrefixLength;
    if (archive.Seek(prefixAt, soBeginning) != prefixAt || archive.Read(buffer.data(), buffer.size()) != buffer.size() ||
        Crc(buffer) != header.PrefixCrc)
        return false;
    // A copy that is not whole with its check was never flushed: its write never began.
    TExistingFileStream& copy = *journal.File;
    if (copy.Size() != TZFJournal::HeaderSize + header.OriginalSize - header.From)
        return true;
    uLong crc = crc32(0, nullptr, 0);
    copy.Seek(TZFJournal::HeaderSize, soBeginning);
    for (int64_t done = header.From; done < header.OriginalSize;) {
        const int piece = int(qMin(header.OriginalSize - done, JournalPiece));
        buffer.resize(piece);
        if (copy.Read(buffer.data(), piece) != piece)
            return true;
        crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.constData()), uInt(piece));
        done += piece;
    }
    if (uint32_t(crc) != header.CopyCrc)
        return true;
    try {
        copy.Seek(TZFJournal::HeaderSize, soBeginning);
        archive.Seek(header.From, soBeginning);
        for (int64_t done = header.From; done < header.OriginalSize;) {
            const int piece = int(qMin(header.OriginalSize - done, JournalPiece));
            buffer.resize(piece);
            copy.ReadBuffer(buffer.data(), piece);
            archive.WriteBuffer(buffer.constData(), piece);
            done += piece;
        }
        archive.SetSize(header.OriginalSize);
    } catch (const Exception&) {
        return false;
    }
    return FlushFileHandle(archive.Handle());
}

// Removes the new version a jkNewVersion journal names, when it never took the file's place:
// the file the journal names, or, made before the journal could name it, an empty file of
// this user under the new version's name.
void RemoveUnplacedVersion(const TFoundJournal& journal, const TArchiveFile& archive)
{
    const TZFJournal& header = journal.Header;
    const QString versionName = NewVersionOf(journal.Name);
    TFileIdentity version;
    if (header.Archive != archive.Identity || FileKindAt(versionName, &version) != TFileKind::Regular)
        return;
    bool made = header.Complete && version == header.NewVersion;
    if (!header.Complete) {
        try {
            TExistingFileStream empty(versionName, false);
            made = IsFileOfThisUser(empty.Handle()) && empty.Size() == 0;
        } catch (const EFOpenError&) {
        }
    }
    if (made)
        QFile::remove(versionName);
}

} // namespace

void TZFBaseArchiver::PutRightKilledCommits(const QString& name)
{
    TArchiveFile archive;
    archive.Path = RealPath(name);
    if (FileKindAt(archive.Path) != TFileKind::Regular)
        return;
    try {
        TExistingFileStream file(archive.Path, false);
        if (!FileIdentityOf(file.Handle(), archive.Identity))
            return;
        archive.Birth = FileBirthTime(file.Handle());
    } catch (const EFOpenError&) {
        return;
    }

    // Where the archive's journals lie: beside it, in TempDir, in the runs' temporary folders
    // (each folder once).
    QStringList folders{QFileInfo(archive.Path).absolutePath()};
    if (!FTempDir.isEmpty())
        folders << FTempDir;
    folders << RunTempFolders();
    std::set<std::pair<uint64_t, uint64_t>> seen;
    std::vector<TFoundJournal> found;
    for (const QString& folder : folders) {
        uint64_t device = 0;
        uint64_t inode = 0;
        if (FolderIdentity(folder, device, inode) && seen.insert({device, inode}).second)
            FindJournals(folder, archive, found);
    }
    if (found.empty())
        return;

    // Copies first: what they hold goes back into the file (unless this process cannot write
    // it: they stay for an open that can); a copy that is not Complete was laid down before
    // the file was touched. Then the new versions never placed go.
    std::unique_ptr<TExistingFileStream> file;
    try {
        file = std::make_unique<TExistingFileStream>(archive.Path, true);
        TFileIdentity opened;
        if (!FileIdentityOf(file->Handle(), opened) || opened != archive.Identity)
            file.reset();
    } catch (const EFOpenError&) {
    }
    for (TFoundJournal& journal : found) {
        if (journal.Header.Kind != TZFJournal::jkCopy)
            continue;
        if (journal.Header.Complete && (!file || !PutCopyBack(*file, journal)))
            continue; // the journal stays for the next open
        RemoveJournal(journal.File, journal.Name);
        FlushFolder(journal.Folder);
    }
    for (TFoundJournal& journal : found) {
        if (journal.Header.Kind != TZFJournal::jkNewVersion)
            continue;
        RemoveUnplacedVersion(journal, archive);
        RemoveJournal(journal.File, journal.Name);
    }
}
