// The journals of in-place writes of the archive file (TZFJournal), the staging files of new
// files, and what the open does with those that writes killed midway left: a file still as the
// killed write could have left it gets its copy back (or is kept, when the write had finished),
// a file changed since is left alone, and a staging file no writer holds is removed, so that
// the file is the old one, the complete new one or what was written over it since, and nothing
// of the write lies beside it.
#include "zip/ZipArchiver.h"

#include "platform/rtl/AppPaths.h"
#include "platform/rtl/FileAttributes.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cerrno>
#include <climits>
#include <cstring>
#include <map>
#include <set>
#include <unistd.h>
#include <zlib.h>

namespace {

constexpr char JournalSignature[8] = {'Z', 'I', 'P', 'J', 'R', 'N', 'L', '\x1B'};
constexpr int64_t JournalPiece = 1 << 20;
constexpr uint32_t OnArchiveDeviceFlag = 1;

uint32_t Crc(const char* bytes, qint64 size)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes), uInt(size)));
}

uint32_t Crc(const QByteArray& bytes)
{
    return Crc(bytes.constData(), bytes.size());
}

bool SameBirth(int64_t recorded, int64_t now)
{
    return recorded == 0 || now == 0 || recorded == now;
}

// The folder of path.
QString FolderOf(const QString& path)
{
    return QFileInfo(path).absolutePath();
}

} // namespace

QByteArray TZFJournal::Encode() const
{
    QByteArray header(HeaderSize, '\0');
    auto* at = reinterpret_cast<uchar*>(header.data());
    memcpy(at, JournalSignature, sizeof JournalSignature);
    qToLittleEndian<uint32_t>(Kind, at + 8);
    qToLittleEndian<uint32_t>(State, at + 12);
    qToLittleEndian<uint64_t>(Archive.Device, at + 16);
    qToLittleEndian<uint64_t>(Archive.Inode, at + 24);
    qToLittleEndian<int64_t>(ArchiveBirth, at + 32);
    qToLittleEndian<int64_t>(From, at + 40);
    qToLittleEndian<int64_t>(OriginalSize, at + 48);
    qToLittleEndian<uint32_t>(CopyCrc, at + 56);
    qToLittleEndian<uint32_t>(PrefixLength, at + 60);
    qToLittleEndian<uint32_t>(PrefixCrc, at + 64);
    qToLittleEndian<uint32_t>(OnArchiveDevice ? OnArchiveDeviceFlag : 0, at + 68);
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
    State = qFromLittleEndian<uint32_t>(at + 12);
    Archive = {qFromLittleEndian<uint64_t>(at + 16), qFromLittleEndian<uint64_t>(at + 24)};
    ArchiveBirth = qFromLittleEndian<int64_t>(at + 32);
    From = qFromLittleEndian<int64_t>(at + 40);
    OriginalSize = qFromLittleEndian<int64_t>(at + 48);
    CopyCrc = qFromLittleEndian<uint32_t>(at + 56);
    PrefixLength = qFromLittleEndian<uint32_t>(at + 60);
    PrefixCrc = qFromLittleEndian<uint32_t>(at + 64);
    OnArchiveDevice = (qFromLittleEndian<uint32_t>(at + 68) & OnArchiveDeviceFlag) != 0;
    return Kind == jkCopy && State <= jsDone && From >= 0 && From <= OriginalSize &&
           PrefixLength <= uint32_t(PrefixChecked) && PrefixLength <= From;
}

QByteArray TZFJournal::Record(TRecord type, uint64_t a, uint64_t b, uint32_t value)
{
    QByteArray record(RecordSize, '\0');
    auto* at = reinterpret_cast<uchar*>(record.data());
    qToLittleEndian<uint32_t>(type, at);
    qToLittleEndian<uint32_t>(value, at + 4);
    qToLittleEndian<uint64_t>(a, at + 8);
    qToLittleEndian<uint64_t>(b, at + 16);
    qToLittleEndian<uint32_t>(Crc(record.left(RecordSize - 4)), at + RecordSize - 4);
    return record;
}

namespace {

// "FC_" + 16 hex digits of the SHA-1 of the name of the file at path + suffix, beside it: the
// same for the same name each time.
QString HashedName(const QString& path, const QString& suffix)
{
    const QFileInfo file(path);
    const QByteArray hash = QCryptographicHash::hash(QFile::encodeName(file.fileName()), QCryptographicHash::Sha1);
    return IncludeTrailingSlash(file.absolutePath()) + QStringLiteral("FC_") +
           QString::fromLatin1(hash.toHex().left(16)) + suffix;
}

bool FitsAsFileName(const QString& path)
{
    return QFile::encodeName(QFileInfo(path).fileName()).size() <= NAME_MAX;
}

// A name of the engine's own beside the file at path: "FC_" + its name + suffix, or, where that
// is longer than a file name can be, its HashedName, so that the next open of that name finds
// what a killed write left there.
QString BesideName(const QString& path, const QString& suffix)
{
    const QFileInfo file(path);
    const QString named = IncludeTrailingSlash(file.absolutePath()) + QStringLiteral("FC_") + file.fileName() + suffix;
    return FitsAsFileName(named) ? named : HashedName(path, suffix);
}

} // namespace

QString JournalNameBeside(const QString& path)
{
    return BesideName(path, QStringLiteral(".jnl"));
}

QString JournalNameByIdentity(const QString& folder, uint64_t inode, int64_t birth)
{
    return IncludeTrailingSlash(folder) + QStringLiteral("FC_%1_%2.jnl").arg(inode, 0, 16).arg(uint64_t(birth), 0, 16);
}

namespace {

// What the link at name names, read as written; empty when it is no link.
QString LinkTarget(const QString& name)
{
    QByteArray target(PATH_MAX, '\0');
    const ssize_t length = ::readlink(QFile::encodeName(name).constData(), target.data(), size_t(target.size()));
    return length > 0 && length < target.size() ? QFile::decodeName(target.left(int(length))) : QString();
}

} // namespace

QString JournalPointerName(const QString& folder, uint64_t inode, int64_t birth)
{
    return JournalNameByIdentity(folder, inode, birth) + QStringLiteral(".at");
}

bool PlaceJournalPointer(const QString& folder, uint64_t inode, int64_t birth, const QString& journal)
{
    const QByteArray pointer = QFile::encodeName(JournalPointerName(folder, inode, birth));
    const QByteArray target = QFile::encodeName(journal);
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (::symlink(target.constData(), pointer.constData()) == 0) {
            FlushFolder(folder);
            return true;
        }
        // A pointer a killed write left (its journal put right or gone since) gives way.
        if (errno != EEXIST || FileKindAt(QFile::decodeName(pointer)) != TFileKind::Link ||
            ::unlink(pointer.constData()) != 0)
            return false;
    }
    return false;
}

void RemoveJournalPointer(const QString& pointer, const QString& journal)
{
    if (!pointer.isEmpty() && FileKindAt(pointer) == TFileKind::Link && LinkTarget(pointer) == journal)
        RemoveFileName(pointer);
}

QString StagingNameOf(const QString& target)
{
    return BesideName(target, QStringLiteral(".new"));
}

namespace {

// Locks an open file and checks that its name still names it: false when a live writer holds
// it (the lock is taken), another open removed it meanwhile (the name is gone), or files here
// take no locks.
bool LockDeadFile(THandleStream& file, const QString& name)
{
    TFileIdentity opened;
    TFileIdentity named;
    return TryLockFileExclusive(file.Handle()) && FileIdentityOf(file.Handle(), opened) &&
           FileKindAt(name, &named) == TFileKind::Regular && named == opened;
}

} // namespace

bool RemoveDeadFile(const QString& name)
{
    if (FileKindAt(name) != TFileKind::Regular)
        return false;
    try {
        TExistingFileStream file(name, false);
        if (IsFileOfThisUser(file.Handle()) && LockDeadFile(file, name))
            return RemoveFileName(name);
    } catch (const EFOpenError&) {
    }
    return false;
}

bool RemoveDeadStagingFile(const QString& target)
{
    return RemoveDeadFile(StagingNameOf(target));
}

QString StagingPartName(const QString& target, int part)
{
    const QString named = StagingNameOf(target) + QStringLiteral(".%1").arg(part);
    return FitsAsFileName(named) ? named : HashedName(target, QStringLiteral(".new.%1").arg(part));
}

void RemoveDeadNewFiles(const QString& target, const QStringList& folders)
{
    // The volumes of a dead set are dead with it: its own file held them while it lived.
    // Their names begin as the staging file's, or, where that would make one too long, as its
    // hashed name.
    if (RemoveDeadStagingFile(target)) {
        QStringList sets{QFileInfo(StagingNameOf(target)).fileName() + QStringLiteral(".")};
        if (const QString hashed = QFileInfo(HashedName(target, QStringLiteral(".new."))).fileName(); hashed != sets.first())
            sets << hashed;
        const QDir folder(FolderOf(target));
        for (const QString& set : sets) {
            for (const QString& part :
                 folder.entryList({set + QStringLiteral("*")}, QDir::Files | QDir::Hidden | QDir::System)) {
                bool numbered = false;
                part.mid(set.size()).toUInt(&numbered);
                if (numbered)
                    RemoveDeadFile(folder.filePath(part));
            }
        }
    }
    for (const QString& elsewhere : folders)
        RemoveDeadStagingFile(IncludeTrailingSlash(elsewhere) + QFileInfo(target).fileName());
}

std::unique_ptr<TNewFileStream> CreateStagingFile(const QString& target, unsigned rights, QString& name)
{
    const QString staging = StagingNameOf(target);
    bool locks = true;
    for (int attempt = 0; attempt < 10 && locks; ++attempt) {
        std::unique_ptr<TNewFileStream> file;
        try {
            file = std::make_unique<TNewFileStream>(staging, rights);
        } catch (const EFCreateError&) {
            if (FileKindAt(staging) == TFileKind::Missing)
                break; // the folder takes no new file, or the name is too long
            RemoveDeadStagingFile(target);
            if (FileKindAt(staging) != TFileKind::Missing)
                break; // a live writer holds it
            continue;
        }
        if (!TryLockFileExclusive(file->Handle())) {
            // Held: an open found it unlocked and removes it. Refused: no locks here.
            locks = errno == EWOULDBLOCK;
            file.reset();
            if (!locks)
                RemoveFileName(staging);
            continue;
        }
        TFileIdentity opened;
        TFileIdentity named;
        if (FileIdentityOf(file->Handle(), opened) && FileKindAt(staging, &named) == TFileKind::Regular &&
            named == opened) {
            name = staging;
            return file;
        }
    }
    // A name no open looks for, made as any new file beside target.
    const QString folder = IncludeTrailingSlash(FolderOf(target));
    for (int attempt = 0; attempt < 100; ++attempt) {
        const QString free = CreateTemporaryFile(folder, QStringLiteral("FC"));
        if (free.isEmpty())
            break;
        RemoveFileName(free);
        try {
            auto file = std::make_unique<TNewFileStream>(free, rights);
            name = free;
            return file;
        } catch (const EFCreateError&) {
        }
    }
    name.clear();
    return nullptr;
}

namespace {

// A journal of the archive file whose write is dead: found, read and locked.
struct TFoundJournal {
    QString Name;
    QString Folder;
    TZFJournal Header;
    std::unique_ptr<TExistingFileStream> File;
    // Where its records end: past the last whole one (a torn one after it is written over).
    int64_t RecordsEnd = 0;
};

// The archive file's identity when the open looks for its journals.
struct TArchiveFile {
    QString Path;
    TFileIdentity Identity;
    int64_t Birth = 0;
};

// Whether a journal's header names the archive file: its inode and birth time, and its device:
// that of the journal's folder now when the journal lay on the archive's file system (which may
// come back under another device number), else the one recorded, or, where the file system
// tells birth times, any device for the same inode and birth.
bool JournalOfFile(const TZFJournal& header, const QString& folder, const TArchiveFile& archive)
{
    if (header.Archive.Inode != archive.Identity.Inode || !SameBirth(header.ArchiveBirth, archive.Birth))
        return false;
    if (header.OnArchiveDevice) {
        uint64_t device = 0;
        uint64_t inode = 0;
        return FolderIdentity(folder, device, inode) && device == archive.Identity.Device;
    }
    return header.Archive.Device == archive.Identity.Device || (header.ArchiveBirth != 0 && archive.Birth != 0);
}

// The dead journal of the archive file at name in folder, if there is one. An empty journal of
// this user, one whose write was killed before it wrote the header, is removed here.
void FindJournal(const QString& name, const TArchiveFile& archive, std::vector<TFoundJournal>& found)
{
    if (FileKindAt(name) != TFileKind::Regular)
        return;
    TFoundJournal journal;
    journal.Name = name;
    journal.Folder = FolderOf(name);
    try {
        journal.File = std::make_unique<TExistingFileStream>(name, false);
    } catch (const EFOpenError&) {
        return;
    }
    // Only a journal this user made is followed: another user's could put any bytes into the
    // file.
    if (!IsFileOfThisUser(journal.File->Handle()))
        return;
    QByteArray header(TZFJournal::HeaderSize, '\0');
    const qint64 got = journal.File->Read(header.data(), header.size());
    if (got == 0) {
        // Still empty under the lock: its write was killed before the journal held anything.
        if (LockDeadFile(*journal.File, name) && journal.File->Size() == 0)
            RemoveLockedFile(journal.File, journal.Name);
        return;
    }
    if (got != header.size() || !journal.Header.Decode(header) || !JournalOfFile(journal.Header, journal.Folder, archive) ||
        !LockDeadFile(*journal.File, name))
        return;
    found.push_back(std::move(journal));
}

// What the check of the archive file against a complete journal found.
enum class TJournalVerdict {
    Killed,   // as the killed write could have left it: the copy goes back
    Finished, // the write finished and the file is as it left it: kept
    Changed,  // changed since (or another file): left alone, the copy never applied
    ChangedSinceFinished, // the write finished, the file changed since: left alone
};

// Checks the archive file against the journal's copy and records, before anything is written:
// the bytes just before From are those recorded; the size is one the write could have given
// the file; every block from From on is dirty (anything), holds the CRC-32 and length last
// logged for it, or, never logged, the copy's bytes. A finished write must have left every
// block logged clean, at the size it finished with.
TJournalVerdict CheckAgainstJournal(TExistingFileStream& archive, TFoundJournal& journal)
{
    const TZFJournal& header = journal.Header;
    TExistingFileStream& copy = *journal.File;
    QByteArray buffer(int(header.PrefixLength), '\0');
    const int64_t prefixAt = header.From - header.PrefixLength;
    if (archive.Seek(prefixAt, soBeginning) != prefixAt || archive.Read(buffer.data(), buffer.size()) != buffer.size() ||
        Crc(buffer) != header.PrefixCrc)
        return TJournalVerdict::Changed;

    // The records, up to the first torn or unknown one.
    struct TBlock {
        bool Dirty = false;
        int64_t Length = 0;
        uint32_t Crc = 0;
    };
    std::map<int64_t, TBlock> blocks;
    int64_t cut = -1;
    int64_t finished = -1;
    int64_t highest = -1;
    const int64_t maxBlocks = (int64_t(1) << 40) / TZFJournal::Block;
    journal.RecordsEnd = header.RecordsAt();
    copy.Seek(header.RecordsAt(), soBeginning);
    QByteArray record(TZFJournal::RecordSize, '\0');
    for (; copy.Read(record.data(), record.size()) == record.size(); journal.RecordsEnd += TZFJournal::RecordSize) {
        const auto* at = reinterpret_cast<const uchar*>(record.constData());
        if (qFromLittleEndian<uint32_t>(at + TZFJournal::RecordSize - 4) != Crc(record.left(TZFJournal::RecordSize - 4)))
            break;
        const uint32_t type = qFromLittleEndian<uint32_t>(at);
        const uint32_t value = qFromLittleEndian<uint32_t>(at + 4);
        const int64_t a = qFromLittleEndian<int64_t>(at + 8);
        const int64_t b = qFromLittleEndian<int64_t>(at + 16);
        if (type == TZFJournal::jrDirty && a >= 0 && a <= b && b - a <= maxBlocks) {
            for (int64_t block = a; block < b; ++block)
                blocks[block] = {true, 0, 0};
            highest = qMax(highest, b - 1);
        } else if (type == TZFJournal::jrClean && a >= 0 && a < maxBlocks && b >= 0 && b <= TZFJournal::Block) {
            blocks[a] = {false, b, value};
            highest = qMax(highest, a);
        } else if (type == TZFJournal::jrCut && a >= 0) {
            cut = a;
        } else if (type == TZFJournal::jrFinished && a >= 0) {
            finished = a;
        } else {
            break;
        }
    }

    const int64_t size = archive.Size();
    const TJournalVerdict changed = finished >= 0 ? TJournalVerdict::ChangedSinceFinished : TJournalVerdict::Changed;
    if (finished >= 0) {
        if (size != finished)
            return changed;
    } else {
        // Before its cut the write only grows the file, within the blocks it logged.
        const int64_t lowest = cut >= 0 ? qMin(cut, header.OriginalSize) : header.OriginalSize;
        const int64_t largest = qMax(header.OriginalSize, header.From + (highest + 1) * TZFJournal::Block);
        if (size < lowest || size > largest)
            return changed;
    }
    const int64_t end = qMax(qMax(size, header.OriginalSize), header.From + (highest + 1) * TZFJournal::Block);
    QByteArray original;
    for (int64_t block = 0; header.From + block * TZFJournal::Block < end; ++block) {
        const int64_t start = header.From + block * TZFJournal::Block;
        const int64_t length = qBound(int64_t(0), size - start, TZFJournal::Block);
        const auto logged = blocks.find(block);
        if (logged != blocks.end() && logged->second.Dirty) {
            if (finished >= 0)
                return changed;
            continue;
        }
        buffer.resize(int(length));
        if (length > 0 && (archive.Seek(start, soBeginning) != start || archive.Read(buffer.data(), length) != length))
            return changed;
        if (logged != blocks.end()) {
            if (length != logged->second.Length || Crc(buffer) != logged->second.Crc)
                return changed;
            continue;
        }
        const int64_t originalLength = qBound(int64_t(0), header.OriginalSize - start, TZFJournal::Block);
        if (length != originalLength)
            return changed;
        original.resize(int(length));
        const int64_t inCopy = TZFJournal::HeaderSize + start - header.From;
        if (copy.Seek(inCopy, soBeginning) != inCopy || copy.Read(original.data(), length) != length ||
            original != buffer)
            return changed;
    }
    return finished >= 0 ? TJournalVerdict::Finished : TJournalVerdict::Killed;
}

// Writes bytes into a found journal at at (through a handle of its own, the journal still
// locked by its finder), cuts it there and flushes it; false when the journal cannot take it.
bool WriteFoundJournal(TFoundJournal& journal, int64_t at, const QByteArray& bytes, bool cut)
{
    try {
        TExistingFileStream writable(journal.Name, true);
        TFileIdentity opened;
        TFileIdentity locked;
        if (!FileIdentityOf(writable.Handle(), opened) || !FileIdentityOf(journal.File->Handle(), locked) ||
            opened != locked || writable.Seek(at, soBeginning) != at)
            return false;
        writable.WriteBuffer(bytes);
        if (cut)
            writable.SetSize(at + bytes.size());
        return FlushFileHandle(writable.Handle());
    } catch (const Exception&) {
        return false;
    }
}

// Puts the copy a complete journal holds back into the archive file (open for writing), once
// the file checked out: true when the copy is back and flushed, or it never was whole (its
// write never touched the file). Every block it may change is logged dirty in the journal
// first, as the write's own put-back does, so that the next open takes a put-back killed
// midway for what it is and finishes it; where the journal cannot take that, the file is left
// as it is for an open that can.
bool PutCopyBack(TExistingFileStream& archive, TFoundJournal& journal)
{
    const TZFJournal& header = journal.Header;
    TExistingFileStream& copy = *journal.File;
    if (copy.Size() < header.RecordsAt())
        return true;
    QByteArray buffer;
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
    const int64_t top = qMax<int64_t>(archive.Size(), header.OriginalSize);
    const int64_t blocks = (top - header.From + TZFJournal::Block - 1) / TZFJournal::Block;
    if (blocks > 0 &&
        !WriteFoundJournal(journal, journal.RecordsEnd, TZFJournal::Record(TZFJournal::jrDirty, 0, uint64_t(blocks)), true))
        return false;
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

// Marks a journal done (its header rewritten and flushed), so that no open applies it again;
// then lets it go.
void MarkJournalDone(TFoundJournal& journal)
{
    TZFJournal done = journal.Header;
    done.State = TZFJournal::jsDone;
    WriteFoundJournal(journal, 0, done.Encode(), false);
    journal.File.reset();
}

// Removes a dead journal by name (while locked); where its name cannot be removed (a folder
// that no longer takes changes), marks it done.
void DropFoundJournal(TFoundJournal& journal)
{
    if (!RemoveFileName(journal.Name)) {
        if (journal.Header.State != TZFJournal::jsDone)
            MarkJournalDone(journal);
        journal.File.reset();
        return;
    }
    journal.File.reset();
    FlushFolder(journal.Folder);
}

// The copy of a journal whose file changed since its write was killed: its bytes are set aside
// beside the archive (else beside the journal) in "<archive>.original-bytes-from-<From>", never
// applied; false when no such file could be made.
bool SetCopyAside(const TArchiveFile& archive, TFoundJournal& journal)
{
    const TZFJournal& header = journal.Header;
    const QString suffix = QStringLiteral(".original-bytes-from-%1").arg(header.From);
    for (const QString& name : {archive.Path + suffix,
                                IncludeTrailingSlash(journal.Folder) + QFileInfo(archive.Path).fileName() + suffix}) {
        std::unique_ptr<TNewFileStream> aside;
        try {
            aside = std::make_unique<TNewFileStream>(name, 0600);
            TExistingFileStream& copy = *journal.File;
            copy.Seek(TZFJournal::HeaderSize, soBeginning);
            QByteArray buffer;
            for (int64_t done = header.From; done < header.OriginalSize;) {
                const int piece = int(qMin(header.OriginalSize - done, JournalPiece));
                buffer.resize(piece);
                copy.ReadBuffer(buffer.data(), piece);
                aside->WriteBuffer(buffer.constData(), piece);
                done += piece;
            }
            if (FlushFileHandle(aside->Handle()))
                return true;
        } catch (const Exception&) {
        }
        if (aside)
            RemoveFileName(name);
    }
    return false;
}

} // namespace

void TZFBaseArchiver::PutRightKilledCommits(const QString& name)
{
    TArchiveFile archive;
    archive.Path = RealPath(name);
    // A new file or set for this name that a killed write left beside it, or, a spanned set's,
    // where such sets are staged.
    RemoveDeadNewFiles(archive.Path, SpanStagingFolders());
    if (FileKindAt(archive.Path) != TFileKind::Regular)
        return;
    std::unique_ptr<TExistingFileStream> held;
    try {
        held = std::make_unique<TExistingFileStream>(archive.Path, false);
        if (!FileIdentityOf(held->Handle(), archive.Identity))
            return;
        archive.Birth = FileBirthTime(held->Handle());
    } catch (const EFOpenError&) {
        return;
    }

    // Its journals: beside it, and by its identity (or under the name beside it, moved there)
    // in TempDir and the user's journal folder, each folder once; one look-up each.
    QStringList folders;
    if (!FTempDir.isEmpty())
        folders << FTempDir;
    if (const QString journals = JournalFolder(false); !journals.isEmpty())
        folders << journals;
    std::set<std::pair<uint64_t, uint64_t>> seen;
    std::vector<TFoundJournal> found;
    std::vector<std::pair<QString, QString>> pointers;
    const QString beside = JournalNameBeside(archive.Path);
    {
        uint64_t device = 0;
        uint64_t inode = 0;
        if (FolderIdentity(FolderOf(archive.Path), device, inode))
            seen.insert({device, inode});
        FindJournal(beside, archive, found);
    }
    for (const QString& folder : folders) {
        uint64_t device = 0;
        uint64_t inode = 0;
        if (!FolderIdentity(folder, device, inode) || !seen.insert({device, inode}).second)
            continue;
        const QString byIdentity = JournalNameByIdentity(folder, archive.Identity.Inode, archive.Birth);
        FindJournal(byIdentity, archive, found);
        FindJournal(IncludeTrailingSlash(folder) + QFileInfo(beside).fileName(), archive, found);
        // A link beside that name points at the journal of a write through another name of the
        // file (another hard link): found through this name too.
        const QString pointer = JournalPointerName(folder, archive.Identity.Inode, archive.Birth);
        if (FileKindAt(pointer) == TFileKind::Link) {
            const QString target = LinkTarget(pointer);
            if (!target.isEmpty() && target != beside)
                FindJournal(target, archive, found);
            pointers.push_back({pointer, target});
        }
    }
    // A pointer goes once its journal is gone (put right, or its write finished) or was put
    // right here (dropped, or marked done where its name stays).
    const auto dropPointers = [&pointers, &found] {
        for (const auto& [pointer, target] : pointers) {
            bool done = target.isEmpty() || FileKindAt(target) == TFileKind::Missing;
            for (const TFoundJournal& journal : found)
                if (journal.Name == target && !journal.File)
                    done = true;
            if (done)
                RemoveJournalPointer(pointer, target);
        }
    };
    if (found.empty()) {
        dropPointers();
        return;
    }
    // A live component of any process that writes the file holds its lock: its journals are
    // not dead, whatever their own lock says. Held from here on, no component starts writing
    // the file while it is put right.
    if (!TryLockFileExclusive(held->Handle()) && errno == EWOULDBLOCK)
        return;

    // The file opened for writing (unless this process cannot write it: the journals stay for an
    // open that can).
    std::unique_ptr<TExistingFileStream> file;
    try {
        file = std::make_unique<TExistingFileStream>(archive.Path, true);
        TFileIdentity opened;
        if (!FileIdentityOf(file->Handle(), opened) || opened != archive.Identity)
            file.reset();
    } catch (const EFOpenError&) {
    }
    for (TFoundJournal& journal : found) {
        // Laid down before the file was touched, or already put back: nothing to apply.
        if (journal.Header.State != TZFJournal::jsComplete) {
            DropFoundJournal(journal);
            continue;
        }
        if (!file)
            continue;
        switch (CheckAgainstJournal(*file, journal)) {
        case TJournalVerdict::Finished:
            DropFoundJournal(journal);
            break;
        case TJournalVerdict::Killed:
            if (PutCopyBack(*file, journal))
                DropFoundJournal(journal);
            break;
        case TJournalVerdict::ChangedSinceFinished:
            // The old bytes are of no use once the write had finished.
            DropFoundJournal(journal);
            break;
        case TJournalVerdict::Changed:
            // The file is not what the write left: what was written since stays, and the old
            // bytes are set aside under a name that says what they are (or, where no such file
            // can be made, stay in the journal marked done).
            if (SetCopyAside(archive, journal))
                DropFoundJournal(journal);
            else
                MarkJournalDone(journal);
            break;
        }
    }
    dropPointers();
}
