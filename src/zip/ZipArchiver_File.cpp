// Writing the archive file. Every call that writes an archive file comes here: a change to the
// open archive goes into a new version beside the file that takes its place with all the file
// has (owner, group, mode, extended attributes) while the name still names the file opened, or,
// where that cannot be or there is no room for it, into the file itself over a complete copy of
// what it overwrites; a whole new archive file is put at its name by the same rules
// (PlaceArchiveFile). The new version and the copy each have a journal (TZFJournal,
// ZipArchiver_Journal.cpp) that the next open follows should the write be killed midway.
#include "zip/ZipArchiver.h"

#include "platform/rtl/AppPaths.h"
#include "platform/rtl/FileAttributes.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <sys/stat.h>
#include <utility>
#include <zlib.h>

namespace {

constexpr int64_t CopyPiece = 1 << 20;

bool FlushStream(TStream& stream)
{
    auto* file = dynamic_cast<THandleStream*>(&stream);
    return !file || FlushFileHandle(file->Handle());
}

// Where two streams first differ (read from their starts); the shorter one's size when one
// begins the other.
int64_t FirstDifference(TStream& first, TStream& second)
{
    const int64_t common = qMin(first.Size(), second.Size());
    first.Seek(0, soBeginning);
    second.Seek(0, soBeginning);
    QByteArray a;
    QByteArray b;
    for (int64_t done = 0; done < common;) {
        const int piece = int(qMin(common - done, CopyPiece));
        a.resize(piece);
        b.resize(piece);
        first.ReadBuffer(a.data(), piece);
        second.ReadBuffer(b.data(), piece);
        if (a != b) {
            int at = 0;
            while (a[at] == b[at])
                ++at;
            return done + at;
        }
        done += piece;
    }
    return common;
}

// The number of names (hard links) the open file has; 1 when it cannot be read.
nlink_t LinkCount(int handle)
{
    struct stat info {};
    return ::fstat(handle, &info) == 0 ? info.st_nlink : 1;
}

uint32_t Crc(const QByteArray& bytes)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(bytes.constData()), uInt(bytes.size())));
}

// A new journal file holding header, locked for as long as it is open: at fixedName, or, for
// a stream that is no file (or where files take no locks) under a free name in folder that no
// open looks for; null when none can be made. It is locked before its header is written, and
// then checked to be still under its name: an open that found it empty and unlocked took it for
// the journal of a write killed before it began, and removed it.
std::unique_ptr<THandleStream> CreateJournal(const QString& fixedName, const QString& folder, const TZFJournal& header,
                                             QString& name)
{
    bool locks = !fixedName.isEmpty();
    for (int attempt = 0; attempt < 10 && locks; ++attempt) {
        std::unique_ptr<THandleStream> journal;
        try {
            journal = std::make_unique<TNewFileStream>(fixedName, 0600);
        } catch (const EFCreateError&) {
            // Another journal of the file lies there (a live write's, or one an open could not
            // put right), or the folder takes no new file.
            name.clear();
            return nullptr;
        }
        if (!TryLockFileExclusive(journal->Handle())) {
            // Held: an open found it empty and removes it. Refused: no locks here.
            locks = errno == EWOULDBLOCK;
            if (!locks)
                RemoveFileName(fixedName);
            continue;
        }
        try {
            journal->WriteBuffer(header.Encode());
        } catch (const Exception&) {
            RemoveFileName(fixedName);
            name.clear();
            return nullptr;
        }
        TFileIdentity opened;
        TFileIdentity named;
        if (FileIdentityOf(journal->Handle(), opened) && FileKindAt(fixedName, &named) == TFileKind::Regular &&
            named == opened) {
            name = fixedName;
            return journal;
        }
    }
    name = CreateTemporaryFile(folder, QStringLiteral("FC"));
    if (name.isEmpty())
        return nullptr;
    std::unique_ptr<THandleStream> journal;
    try {
        journal = std::make_unique<TExistingFileStream>(name, true);
        // A copy that no open can apply (of a stream that is no file) serves this process
        // alone: it has no name, and goes with the process however that ends.
        if (fixedName.isEmpty() && RemoveFileName(name))
            name.clear();
        journal->WriteBuffer(header.Encode());
        return journal;
    } catch (const Exception&) {
        if (!name.isEmpty())
            RemoveFileName(name);
        name.clear();
        return nullptr;
    }
}

} // namespace

// ---------------------------------------------------------------------------------------
// An in-place write over a complete copy

TZFInPlaceWrite::TZFInPlaceWrite(TZFBaseArchiver& arc, TStream& target, int64_t from, const QString& path)
    : FArc(arc), FTarget(target), FFrom(from), FOriginalSize(target.Size()), FSize(from), FPosition(from),
      FReached(from)
{
    FFrom = qBound(int64_t(0), from, FOriginalSize);
    FSize = FPosition = FReached = FFrom;
    // The copy's journal header ties it to the file written, and to the bytes just before
    // FFrom, which the write never touches.
    TZFJournal journal;
    journal.Kind = TZFJournal::jkCopy;
    journal.From = FFrom;
    journal.OriginalSize = FOriginalSize;
    auto* file = dynamic_cast<THandleStream*>(&target);
    FTied = file && !path.isEmpty() && FileIdentityOf(file->Handle(), journal.Archive);
    if (FTied)
        journal.ArchiveBirth = FileBirthTime(file->Handle());
    journal.PrefixLength = uint32_t(qMin<int64_t>(FFrom, TZFJournal::PrefixChecked));
    QByteArray buffer(int(journal.PrefixLength), '\0');
    try {
        FTarget.Seek(FFrom - journal.PrefixLength, soBeginning);
        FTarget.ReadBuffer(buffer.data(), buffer.size());
    } catch (const EReadError&) {
        throw EZFException(46, &FArc);
    }
    journal.PrefixCrc = Crc(buffer);
    const QStringList folders = FArc.CopyFolders(FTied ? path : QString());
    const QString journals = JournalFolderName();
    int failure = 19;
    for (int at = 0; at < folders.size(); ++at) {
        const QString& folder = folders[at];
        if (folder == journals && JournalFolder(true).isEmpty())
            continue;
        // Beside the file under the file's name, elsewhere under its identity: one look-up
        // for the open.
        QString fixedName;
        if (FTied) {
            fixedName = at == 0 ? JournalNameBeside(path)
                                : JournalNameByIdentity(folder, journal.Archive.Inode, journal.ArchiveBirth);
            uint64_t device = 0;
            uint64_t inode = 0;
            journal.OnArchiveDevice = FolderIdentity(folder, device, inode) && device == journal.Archive.Device;
        }
        QString name;
        std::unique_ptr<THandleStream> copy = CreateJournal(fixedName, folder, journal, name);
        if (!copy)
            continue;
        // An open through another name of the file (a hard link elsewhere) looks for the
        // journal by the file's identity: in the user's journal folder, else in TempDir, where
        // a link names it. Without one the journal goes where such an open looks for it.
        if (FTied && !name.isEmpty() && folder != journals && LinkCount(file->Handle()) > 1) {
            QStringList pointerFolders;
            if (const QString made = JournalFolder(true); !made.isEmpty())
                pointerFolders << made;
            if (!FArc.TempDir().isEmpty() && folder != FArc.TempDir())
                pointerFolders << FArc.TempDir();
            for (const QString& where : pointerFolders) {
                if (PlaceJournalPointer(where, journal.Archive.Inode, journal.ArchiveBirth, name)) {
                    FPointerName = JournalPointerName(where, journal.Archive.Inode, journal.ArchiveBirth);
                    break;
                }
            }
            if (FPointerName.isEmpty() && folder != FArc.TempDir()) {
                RemoveLockedFile(copy, name);
                continue;
            }
        }
        failure = 46;
        try {
            FTarget.Seek(FFrom, soBeginning);
            uLong crc = crc32(0, nullptr, 0);
            for (int64_t done = FFrom; done < FOriginalSize;) {
                const int piece = int(qMin(FOriginalSize - done, CopyPiece));
                buffer.resize(piece);
                FTarget.ReadBuffer(buffer.data(), piece);
                crc = crc32(crc, reinterpret_cast<const Bytef*>(buffer.constData()), uInt(piece));
                copy->WriteBuffer(buffer.constData(), piece);
                done += piece;
            }
            TZFJournal complete = journal;
            complete.State = TZFJournal::jsComplete;
            complete.CopyCrc = uint32_t(crc);
            copy->Seek(0, soBeginning);
            copy->WriteBuffer(complete.Encode());
            if (copy->Size() == complete.RecordsAt() && FlushFileHandle(copy->Handle())) {
                FlushFolder(folder);
                FCopy = std::move(copy);
                FCopyName = name;
                FCopyFolder = folder;
                FHeader = complete;
                FRecordsEnd = complete.RecordsAt();
                // The run's temporary folder, where no TempDir is set, takes a stream's copy.
                FCopyPrivate = FArc.TempDir().isEmpty() && !FTied;
                return;
            }
        } catch (const EReadError&) {
            RemoveJournalPointer(FPointerName, name);
            RemoveFileName(name);
            throw EZFException(46, &FArc);
        } catch (const Exception&) {
        }
        RemoveJournalPointer(FPointerName, name);
        FPointerName.clear();
        RemoveFileName(name);
    }
    throw EZFException(failure, {folders.isEmpty() ? QString() : folders.last() + QStringLiteral("/FC")}, &FArc);
}

TZFInPlaceWrite::~TZFInPlaceWrite()
{
    if (!FDone)
        PutBack();
}

bool TZFInPlaceWrite::AppendRecords(const QByteArray& log)
{
    try {
        FCopy->Seek(FRecordsEnd, soBeginning);
        FCopy->WriteBuffer(log.constData(), log.size());
    } catch (const Exception&) {
        return false;
    }
    FRecordsEnd += log.size();
    return true;
}

bool TZFInPlaceWrite::CleanRecords(QByteArray& log)
{
    const int64_t size = FTarget.Size();
    QByteArray buffer;
    for (const int64_t block : FDirty) {
        const int64_t start = FFrom + block * TZFJournal::Block;
        const int64_t length = qBound(int64_t(0), size - start, TZFJournal::Block);
        buffer.resize(int(length));
        if (length > 0 && (FTarget.Seek(start, soBeginning) != start || FTarget.Read(buffer.data(), length) != length))
            return false;
        log += TZFJournal::Record(TZFJournal::jrClean, uint64_t(block), uint64_t(length), Crc(buffer));
    }
    // Counted as clean before the records are written: a put-back then logs them again.
    FCleaned.insert(FCleaned.end(), FDirty.begin(), FDirty.end());
    FDirty.clear();
    return true;
}

bool TZFInPlaceWrite::WillChange(int64_t from, int64_t to)
{
    from = qMax(from, FFrom);
    if (!FTied || to <= from)
        return true;
    const int64_t first = (from - FFrom) / TZFJournal::Block;
    const int64_t last = (to - 1 - FFrom) / TZFJournal::Block;
    bool logged = true;
    for (int64_t block = first; block <= last && logged; ++block)
        logged = std::find(FDirty.begin(), FDirty.end(), block) != FDirty.end();
    if (logged)
        return true;
    // The blocks left are on the disk before the journal says what they hold.
    QByteArray log;
    if (!FDirty.empty() && (!FlushStream(FTarget) || !CleanRecords(log)))
        return false;
    // A write that goes on forward logs a run of blocks ahead, longer each time up to 16.
    int64_t end = last + 1;
    if (first > FHighest) {
        end = qMax(end, first + FRun);
        FRun = qMin(FRun * 2, 16);
    } else {
        FRun = 1;
    }
    log += TZFJournal::Record(TZFJournal::jrDirty, uint64_t(first), uint64_t(end));
    FHighest = qMax(FHighest, end - 1);
    if (!AppendRecords(log) || !FlushFileHandle(FCopy->Handle()))
        return false;
    // Dirty only once the journal says so.
    for (int64_t block = first; block < end; ++block)
        FDirty.push_back(block);
    std::erase_if(FCleaned, [&](int64_t block) { return block >= first && block < end; });
    return true;
}

void TZFInPlaceWrite::DropJournal()
{
    // The link that named it for the file's other names goes after it.
    const QString pointer = std::exchange(FPointerName, QString());
    const QString journal = FCopyName;
    if (!FCopyName.isEmpty() && !RemoveFileName(FCopyName)) {
        // Its name stays (a folder that no longer takes changes): marked done, never applied.
        try {
            TZFJournal done = FHeader;
            done.State = TZFJournal::jsDone;
            FCopy->Seek(0, soBeginning);
            FCopy->WriteBuffer(done.Encode());
            FlushFileHandle(FCopy->Handle());
        } catch (const Exception&) {
        }
    }
    FCopy.reset();
    RemoveJournalPointer(pointer, journal);
}

qint64 TZFInPlaceWrite::Read(void* buffer, qint64 count)
{
    if (count <= 0 || FPosition >= FSize)
        return 0;
    if (FTarget.Seek(FPosition, soBeginning) != FPosition)
        return 0;
    const qint64 got = FTarget.Read(buffer, qMin(count, FSize - FPosition));
    FPosition += qMax<qint64>(got, 0);
    return got;
}

qint64 TZFInPlaceWrite::Write(const void* buffer, qint64 count)
{
    if (count <= 0 || !WillChange(FPosition, FPosition + count) || FTarget.Seek(FPosition, soBeginning) != FPosition)
        return 0;
    const qint64 written = qMax<qint64>(FTarget.Write(buffer, count), 0);
    FPosition += written;
    FReached = qMax(FReached, FPosition);
    FSize = qMax(FSize, FPosition);
    return written;
}

qint64 TZFInPlaceWrite::Seek(qint64 offset, TSeekOrigin origin)
{
    const qint64 base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FSize;
    if (base + offset < 0)
        return -1;
    FPosition = base + offset;
    return FPosition;
}

void TZFInPlaceWrite::SetSize(qint64 newSize)
{
    // A shorter stream keeps its bytes in the file until Finish; a longer one grows the file.
    if (newSize > FTarget.Size()) {
        if (!WillChange(FTarget.Size(), newSize))
            throw EZFException(46, &FArc);
        FTarget.SetSize(newSize);
    }
    FSize = qMax<qint64>(newSize, 0);
}

qint64 TZFInPlaceWrite::ReadOriginal(int64_t at, void* buffer, qint64 count)
{
    if (at < 0 || count <= 0 || at >= FOriginalSize)
        return 0;
    count = qMin<qint64>(count, FOriginalSize - at);
    if (at < FFrom) {
        count = qMin<qint64>(count, FFrom - at);
        return FTarget.Seek(at, soBeginning) == at ? FTarget.Read(buffer, count) : 0;
    }
    const qint64 inCopy = at - FFrom + TZFJournal::HeaderSize;
    return FCopy->Seek(inCopy, soBeginning) == inCopy ? FCopy->Read(buffer, count) : 0;
}

void TZFInPlaceWrite::Finish()
{
    // Cutting the file drops original bytes too: a put-back then rewrites all of them.
    FReached = qMax(FReached, FOriginalSize);
    if (FTied && FSize < FTarget.Size() &&
        (!WillChange(FSize, FTarget.Size()) || !AppendRecords(TZFJournal::Record(TZFJournal::jrCut, uint64_t(FSize))) ||
         !FlushFileHandle(FCopy->Handle())))
        throw EZFException(46, &FArc);
    FTarget.SetSize(FSize);
    if (!FlushStream(FTarget))
        throw EZFException(46, &FArc);
    // The file is complete and on the disk: the journal says so, with what each block holds.
    if (FTied) {
        QByteArray log;
        if (!CleanRecords(log))
            throw EZFException(46, &FArc);
        log += TZFJournal::Record(TZFJournal::jrFinished, uint64_t(FSize));
        if (!AppendRecords(log) || !FlushFileHandle(FCopy->Handle()))
            throw EZFException(46, &FArc);
    }
    FDone = true;
    DropJournal();
    FlushFolder(FCopyFolder);
}

bool TZFInPlaceWrite::PutBack()
{
    FDone = true;
    try {
        const int64_t end = qMin(FReached, FOriginalSize);
        // Every block the put-back may change is dirty before it does; where the journal cannot
        // take that, the file stays as it is, for the next open to put back. While no block was
        // logged clean the journal already says so: each block is dirty or holds the copy's
        // bytes (a full disk then still lets the put-back run).
        if (FTied && !FCleaned.empty()) {
            const int64_t top = qMax(qMax(FTarget.Size(), FOriginalSize), FReached);
            const int64_t blocks = (top - FFrom + TZFJournal::Block - 1) / TZFJournal::Block;
            if (blocks > 0 && (!AppendRecords(TZFJournal::Record(TZFJournal::jrDirty, 0, uint64_t(blocks))) ||
                               !FlushFileHandle(FCopy->Handle())))
                return false;
        }
        FCopy->Seek(TZFJournal::HeaderSize, soBeginning);
        FTarget.Seek(FFrom, soBeginning);
        QByteArray buffer;
        for (int64_t done = FFrom; done < end;) {
            const int piece = int(qMin(end - done, CopyPiece));
            buffer.resize(piece);
            FCopy->ReadBuffer(buffer.data(), piece);
            FTarget.WriteBuffer(buffer.constData(), piece);
            done += piece;
        }
        if (FTarget.Size() != FOriginalSize)
            FTarget.SetSize(FOriginalSize);
        if (FTarget.Size() != FOriginalSize || !FlushStream(FTarget))
            return NameKeptCopy();
    } catch (const Exception&) {
        return NameKeptCopy();
    }
    DropJournal();
    return true;
}

bool TZFInPlaceWrite::NameKeptCopy()
{
    // A copy without a name is kept for the person under a new one, with all it holds.
    if (!FCopyName.isEmpty())
        return false;
    const QString name = CreateTemporaryFile(FCopyFolder, QStringLiteral("FC"));
    if (name.isEmpty())
        return false;
    try {
        TExistingFileStream kept(name, true);
        FCopy->Seek(0, soBeginning);
        QByteArray buffer(int(CopyPiece), '\0');
        qint64 got = 0;
        while ((got = FCopy->Read(buffer.data(), CopyPiece)) > 0)
            kept.WriteBuffer(buffer.constData(), got);
        if (FlushFileHandle(kept.Handle())) {
            FCopyName = name;
            return false;
        }
    } catch (const Exception&) {
    }
    RemoveFileName(name);
    return false;
}

EZFException TZFInPlaceWrite::KeptCopyError(std::exception_ptr failure) const
{
    EZFException error(46, &FArc);
    try {
        if (failure)
            std::rethrow_exception(failure);
    } catch (const EZFException& raised) {
        error = raised;
    } catch (...) {
    }
    QString detail = QStringLiteral(". The archive could not be put back: its original bytes from offset %1 on are "
                                    "kept in \"%2\"")
                         .arg(FFrom)
                         .arg(FCopyName);
    if (FCopyPrivate)
        detail += QStringLiteral(", in the program's temporary folder, which is removed when the program ends");
    if (FTied)
        detail += QStringLiteral("; opening the archive again puts them back");
    error.AddDetail(detail);
    return error;
}

// ---------------------------------------------------------------------------------------
// Rewriting the open archive

QString TZFBaseArchiver::TemporaryFolder() const
{
    return FTempDir.isEmpty() ? TempFolder() : FTempDir;
}

QStringList TZFBaseArchiver::SpanStagingFolders(bool make) const
{
    if (!FTempDir.isEmpty())
        return {FTempDir};
    const QString journals = JournalFolder(make);
    return journals.isEmpty() ? QStringList() : QStringList{journals};
}

QStringList TZFBaseArchiver::CopyFolders(const QString& name) const
{
    QStringList folders;
    if (!name.isEmpty())
        folders << QFileInfo(name).absolutePath();
    if (!FTempDir.isEmpty())
        return folders << FTempDir;
    // A file's copy outlives the run that wrote it, for the next open to find (the folder is
    // made when a copy goes there); it never goes where no open looks for it.
    if (!name.isEmpty())
        return folders << JournalFolderName();
    try {
        folders << TempFolder();
    } catch (const EInOutError&) {
    }
    return folders;
}

bool TZFBaseArchiver::ReplacesFile() const
{
    return !FWriteInPlace && !FIsCustomStream && !FInMemory && FSpanningMode == smNone && FSpanStaging.isEmpty() &&
           FDMHandle && FDMHandle->VolumeBases.empty() && dynamic_cast<THandleStream*>(FCompressedStream) &&
           !FArchivePath.isEmpty() && CanReplaceByRename(FArchivePath, FArchiveIdentity);
}

void TZFBaseArchiver::BeginRewrite(int64_t cut)
{
    TZFDirManager& dm = *FDMHandle;
    FRewriteCut = cut;
    FRewriteState = {dm.CentralDirEnd, dm.Zip64CentralDirEnd, dm.Zip64CentralDirEndLocator, dm.ArchiveComment,
                     dm.StubSize, dm.CentralDirOffset, dm.FZip64};
    if (ReplacesFile() && BeginReplacement(cut)) {
        FOriginal.Attach(FReplaced, nullptr);
        return;
    }
    const bool file = !FInMemory && !FIsCustomStream && !FArchivePath.isEmpty();
    FInPlace = std::make_unique<TZFInPlaceWrite>(*this, *FCompressedStream, cut, file ? FArchivePath : QString());
    FCompressedStream = FInPlace.get();
    dm.FCompressedStream = FCompressedStream;
    FOriginal.Attach(nullptr, FInPlace.get());
}

void TZFBaseArchiver::FinishRewrite()
{
    if (FInPlace) {
        FInPlace->Finish();
        FCompressedStream = &FInPlace->Target();
        FDMHandle->FCompressedStream = FCompressedStream;
        FInPlace.reset();
    } else if (FReplaced) {
        FinishReplacement();
    }
    FOriginal.Attach(nullptr, nullptr);
}

std::exception_ptr TZFBaseArchiver::AbandonRewrite(std::exception_ptr failure)
{
    FOriginal.Attach(nullptr, nullptr);
    const bool rewriting = FInPlace || FReplaced;
    if (FInPlace) {
        std::unique_ptr<TZFInPlaceWrite> rewrite = std::move(FInPlace);
        FCompressedStream = &rewrite->Target();
        FDMHandle->FCompressedStream = FCompressedStream;
        if (!rewrite->PutBack())
            failure = std::make_exception_ptr(rewrite->KeptCopyError(failure));
    } else {
        AbandonReplacement();
    }
    if (rewriting) {
        TZFDirManager& dm = *FDMHandle;
        dm.CentralDirEnd = FRewriteState.CentralDirEnd;
        dm.Zip64CentralDirEnd = FRewriteState.Zip64CentralDirEnd;
        dm.Zip64CentralDirEndLocator = FRewriteState.Zip64CentralDirEndLocator;
        dm.ArchiveComment = FRewriteState.ArchiveComment;
        dm.StubSize = FRewriteState.StubSize;
        dm.CentralDirOffset = FRewriteState.CentralDirOffset;
        dm.FZip64 = FRewriteState.FZip64;
    }
    return failure;
}

bool TZFBaseArchiver::BeginReplacement(int64_t keep)
{
    TZFDirManager& dm = *FDMHandle;
    // The file opened, not a link that names it: the link stays and names the new version.
    FReplacedName = FArchivePath;
    // Held locked under its staging name until it takes the file's place or is removed.
    std::unique_ptr<TNewFileStream> file = CreateStagingFile(FReplacedName, 0600, FReplacementName);
    // No room even for the new version's first bytes, or no new file there: written in place.
    if (!file)
        return false;
    FReplaced = FCompressedStream;
    FCompressedStream = file.release();
    dm.FCompressedStream = FCompressedStream;
    FBesideFile = FCompressedStream;
    try {
        keep = qBound(int64_t(0), keep, int64_t(FReplaced->Size()));
        FReplaced->Seek(0, soBeginning);
        QByteArray buffer;
        for (int64_t done = 0; done < keep;) {
            const int64_t piece = qMin(keep - done, CopyPiece);
            buffer.resize(int(piece));
            FReplaced->ReadBuffer(buffer.data(), piece);
            WriteArchive(buffer.constData(), piece);
            done += piece;
        }
    } catch (const ENoRoomBeside&) {
        AbandonReplacement();
        return false;
    } catch (...) {
        AbandonReplacement();
        throw;
    }
    return true;
}

bool TZFBaseArchiver::TakeRewriteInPlace()
{
    if (!FReplaced || FCompressedStream != FBesideFile || FCompressedStream->Position() < FRewriteCut)
        throw ENoRoomBeside(QStringLiteral("No room beside the file"));
    TStream& fresh = *FCompressedStream;
    const int64_t position = fresh.Position();
    const int64_t size = fresh.Size();
    std::unique_ptr<TZFInPlaceWrite> rewrite;
    try {
        rewrite = std::make_unique<TZFInPlaceWrite>(*this, *FReplaced, FRewriteCut, FArchivePath);
    } catch (const EZFException&) {
        return false;
    }
    // What the new version holds past the cut goes into the file, over the copy.
    try {
        fresh.Seek(FRewriteCut, soBeginning);
        rewrite->Seek(FRewriteCut, soBeginning);
        QByteArray buffer;
        for (int64_t done = FRewriteCut; done < size;) {
            const int piece = int(qMin(size - done, CopyPiece));
            buffer.resize(piece);
            fresh.ReadBuffer(buffer.data(), piece);
            rewrite->WriteBuffer(buffer.constData(), piece);
            done += piece;
        }
    } catch (const Exception&) {
        if (!rewrite->PutBack())
            throw rewrite->KeptCopyError(std::make_exception_ptr(EZFException(65, this)));
        return false;
    }
    rewrite->Seek(position, soBeginning);
    // The new version's name goes while it is still locked.
    RemoveFileName(FReplacementName);
    delete FCompressedStream;
    FReplacementName.clear();
    FInPlace = std::move(rewrite);
    FCompressedStream = FInPlace.get();
    FDMHandle->FCompressedStream = FCompressedStream;
    FReplaced = nullptr;
    FBesideFile = nullptr;
    FOriginal.Attach(nullptr, FInPlace.get());
    return true;
}

void TZFBaseArchiver::FinishReplacement()
{
    auto* file = static_cast<THandleStream*>(FCompressedStream);
    FBesideFile = nullptr;
    // A file that replaces another must be on the disk first.
    if (!FlushFileHandle(file->Handle()))
        throw EZFException(46, this);
    auto* old = dynamic_cast<THandleStream*>(FReplaced);
    if (old && CopyFileAttributes(old->Handle(), file->Handle()) &&
        RenameOver(FReplacementName, FReplacedName, TFileKind::Regular, FArchiveIdentity) == 0) {
        FileIdentityOf(file->Handle(), FArchiveIdentity);
        delete FReplaced;
        FReplaced = nullptr;
        FReplacementName.clear();
        // Its staging lock stays as the archive's own, as the file it replaced held it: every
        // open that writes keeps the lock of its file.
        return;
    }
    // The new version cannot take the file's place with all the file has (an owner or an
    // attribute it cannot be given, a rename refused, the name no longer naming the file
    // opened): the file opened is written in place from where the new version differs.
    WriteInPlaceFrom(*FReplaced, *FCompressedStream, FRewriteCut, FArchivePath);
    RemoveFileName(FReplacementName);
    delete FCompressedStream;
    FCompressedStream = FReplaced;
    FDMHandle->FCompressedStream = FCompressedStream;
    FReplaced = nullptr;
    FReplacementName.clear();
}

void TZFBaseArchiver::AbandonReplacement()
{
    FBesideFile = nullptr;
    if (!FReplaced)
        return;
    // The new version's name goes while it is still locked.
    RemoveFileName(FReplacementName);
    delete FCompressedStream;
    FCompressedStream = FReplaced;
    FReplaced = nullptr;
    FReplacementName.clear();
    FDMHandle->FCompressedStream = FCompressedStream;
}

// ---------------------------------------------------------------------------------------
// The archive as it was

void TZFOriginalArchive::Attach(TStream* file, TZFInPlaceWrite* inPlace)
{
    // The position stays: a rewrite that moves in place midway goes on reading where it was.
    FFile = file;
    FInPlace = inPlace;
}

qint64 TZFOriginalArchive::Read(void* buffer, qint64 count)
{
    auto* at = static_cast<char*>(buffer);
    qint64 done = 0;
    while (done < count) {
        qint64 got = 0;
        if (FInPlace)
            got = FInPlace->ReadOriginal(FPosition, at + done, count - done);
        else if (FFile && FFile->Seek(FPosition, soBeginning) == FPosition)
            got = FFile->Read(at + done, count - done);
        if (got <= 0)
            break;
        FPosition += got;
        done += got;
    }
    return done;
}

qint64 TZFOriginalArchive::Seek(qint64 offset, TSeekOrigin origin)
{
    const qint64 base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : Size();
    if (base + offset < 0)
        return -1;
    FPosition = base + offset;
    return FPosition;
}

qint64 TZFOriginalArchive::Size()
{
    return FInPlace ? FInPlace->OriginalSize() : FFile ? FFile->Size() : 0;
}

void TZFBaseArchiver::WriteInPlaceFrom(TStream& file, TStream& source, int64_t from, const QString& path)
{
    TZFInPlaceWrite rewrite(*this, file, from, path);
    try {
        source.Seek(rewrite.From(), soBeginning);
        rewrite.Seek(rewrite.From(), soBeginning);
        const int64_t size = source.Size();
        QByteArray buffer;
        for (int64_t done = rewrite.From(); done < size;) {
            const int piece = int(qMin(size - done, CopyPiece));
            buffer.resize(piece);
            source.ReadBuffer(buffer.data(), piece);
            // A short write asks the disk-full question as every write of the archive does.
            if (!WriteOutput(&rewrite, reinterpret_cast<const uint8_t*>(buffer.constData()), piece))
                throw EWriteCancelled(QStringLiteral("Operation aborted"));
            done += piece;
        }
        rewrite.SetSize(size);
        rewrite.Finish();
    } catch (...) {
        if (!rewrite.PutBack())
            throw rewrite.KeptCopyError(std::current_exception());
        throw;
    }
}

// ---------------------------------------------------------------------------------------
// A whole new archive file at a name

std::unique_ptr<TExistingFileStream> TZFBaseArchiver::HoldExistingFile(const QString& name, bool& held)
{
    held = false;
    std::unique_ptr<TExistingFileStream> file;
    try {
        file = std::make_unique<TExistingFileStream>(name, false);
    } catch (const EFOpenError&) {
        return nullptr;
    }
    // Refused rather than held: files here take no locks.
    if (!TryLockFileExclusive(file->Handle()))
        held = errno == EWOULDBLOCK;
    return file;
}

QString TZFBaseArchiver::HeldElsewhereDetail()
{
    return QStringLiteral(". Another component keeps the file open for writing");
}

void TZFBaseArchiver::PlaceArchiveFile(const QString& name, TStream& content, const QString& contentFile, int failure,
                                       const TFileIdentity* expected)
{
    // A file at name that a write killed midway left broken is put right before anything else.
    PutRightKilledCommits(name);
    TFileIdentity found;
    const TFileKind kind = FileKindAt(name, &found);
    const auto refuse = [&] { return EZFException(failure, {name}, this); };
    if (kind == TFileKind::Folder || kind == TFileKind::Other ||
        (expected && (kind != TFileKind::Regular || found != *expected)))
        throw refuse();
    // A file there that another component keeps open for writing (its lock) is neither replaced
    // nor written over: that component's commits would go to a file the name no longer names,
    // or be overwritten. Held from here on, no open starts writing it until it is placed.
    std::unique_ptr<TExistingFileStream> held;
    if (kind == TFileKind::Regular) {
        bool another = false;
        held = HoldExistingFile(name, another);
        if (another) {
            EZFException refused = refuse();
            refused.AddDetail(HeldElsewhereDetail());
            throw refused;
        }
    }
    const QString folder = QFileInfo(name).absolutePath();

    // The new file beside name: the content's own file when it lies there, else a copy of it
    // in name's staging file, locked until it takes the name or its name is removed (both
    // before the file is closed).
    QString beside;
    std::unique_ptr<THandleStream> besideFile;
    std::unique_ptr<TNewFileStream> made;
    struct Cleanup {
        QString Path;
        TStream*& BesideFile;
        ~Cleanup()
        {
            BesideFile = nullptr;
            if (!Path.isEmpty())
                RemoveFileName(Path);
        }
    } madeHere{{}, FBesideFile};
    if (!contentFile.isEmpty() && QFileInfo(contentFile).absolutePath() == folder) {
        besideFile = std::make_unique<TFileStream>(contentFile, fmOpenRead);
        beside = contentFile;
    } else {
        QString created;
        made = CreateStagingFile(name, 0666, created);
        if (made) {
            madeHere.Path = created;
            // A regular file at name is written in place where there is no room beside it.
            if (kind == TFileKind::Regular)
                FBesideFile = made.get();
            try {
                content.Seek(0, soBeginning);
                const int64_t size = content.Size();
                QByteArray buffer;
                for (int64_t done = 0; done < size;) {
                    const int piece = int(qMin(size - done, CopyPiece));
                    buffer.resize(piece);
                    content.ReadBuffer(buffer.data(), piece);
                    if (!WriteOutput(made.get(), reinterpret_cast<const uint8_t*>(buffer.constData()), piece))
                        throw EWriteCancelled(QStringLiteral("Operation aborted"));
                    done += piece;
                }
                besideFile = std::move(made);
                beside = created;
            } catch (const ENoRoomBeside&) {
                RemoveFileName(madeHere.Path);
                madeHere.Path.clear();
                made.reset();
            }
            FBesideFile = nullptr;
        }
    }
    if (besideFile && !FlushFileHandle(besideFile->Handle()))
        throw EZFException(46, this);

    if (kind == TFileKind::Missing || kind == TFileKind::Link) {
        if (beside.isEmpty())
            throw refuse();
        if (const int error = RenameOver(beside, name, kind, found); error != 0) {
            // The reason the name was not taken: something came to lie there, or the system's.
            EZFException refused = refuse();
            refused.AddDetail(QStringLiteral(". %1").arg(error == ESTALE || error == EEXIST
                                                             ? QStringLiteral("Another file took the name meanwhile")
                                                             : SysErrorMessage(error)));
            throw refused;
        }
        madeHere.Path.clear();
        return;
    }
    // A regular file: replaced with its owner, group, mode and attributes, or written in place.
    if (besideFile && CanReplaceByRename(name, found)) {
        try {
            TExistingFileStream old(name, false);
            TFileIdentity opened;
            if (FileIdentityOf(old.Handle(), opened) && opened == found &&
                CopyFileAttributes(old.Handle(), besideFile->Handle()) &&
                RenameOver(beside, name, TFileKind::Regular, found) == 0) {
                madeHere.Path.clear();
                return;
            }
        } catch (const EFOpenError&) {
        }
    }
    std::unique_ptr<TExistingFileStream> target;
    try {
        target = std::make_unique<TExistingFileStream>(name, true);
    } catch (const EFOpenError&) {
        throw refuse();
    }
    TFileIdentity opened;
    if (!FileIdentityOf(target->Handle(), opened) || opened != found)
        throw refuse();
    TStream& source = besideFile ? static_cast<TStream&>(*besideFile) : content;
    WriteInPlaceFrom(*target, source, FirstDifference(*target, source), RealPath(name));
}
