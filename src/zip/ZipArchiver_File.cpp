// Writing the archive file. Every call that writes an archive file comes here: a change to the
// open archive goes into a new version beside the file that takes its place with all the file
// has (owner, group, mode, extended attributes) while the name still names the file opened, or,
// where that cannot be, into the file itself over a complete copy of what it overwrites; a whole
// new archive file is put at its name by the same rules (PlaceArchiveFile).
#include "zip/ZipArchiver.h"

#include "platform/rtl/AppPaths.h"
#include "platform/rtl/FileAttributes.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>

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

} // namespace

// ---------------------------------------------------------------------------------------
// An in-place write over a complete copy

TZFInPlaceWrite::TZFInPlaceWrite(TZFBaseArchiver& arc, TStream& target, int64_t from, const QStringList& folders)
    : FArc(arc), FTarget(target), FFrom(from), FOriginalSize(target.Size()), FSize(from), FPosition(from),
      FReached(from)
{
    FFrom = qBound(int64_t(0), from, FOriginalSize);
    FSize = FPosition = FReached = FFrom;
    int failure = 19;
    for (const QString& folder : folders) {
        const QString name = CreateTemporaryFile(folder, QStringLiteral("FC"));
        if (name.isEmpty())
            continue;
        failure = 46;
        try {
            auto copy = std::make_unique<TFileStream>(name, fmOpenReadWrite);
            FTarget.Seek(FFrom, soBeginning);
            QByteArray buffer;
            for (int64_t done = FFrom; done < FOriginalSize;) {
                const int piece = int(qMin(FOriginalSize - done, CopyPiece));
                buffer.resize(piece);
                FTarget.ReadBuffer(buffer.data(), piece);
                copy->WriteBuffer(buffer.constData(), piece);
                done += piece;
            }
            if (copy->Size() == FOriginalSize - FFrom && FlushFileHandle(copy->Handle())) {
                FlushFolder(folder);
                FCopy = std::move(copy);
                FCopyName = name;
                // The run's temporary folder stands last when no TempDir is set.
                FCopyPrivate = FArc.TempDir().isEmpty() && &folder == &folders.last();
                return;
            }
        } catch (const EReadError&) {
            QFile::remove(name);
            throw EZFException(46, &FArc);
        } catch (const Exception&) {
        }
        QFile::remove(name);
    }
    throw EZFException(failure, {folders.isEmpty() ? QString() : folders.last() + QStringLiteral("/FC")}, &FArc);
}

TZFInPlaceWrite::~TZFInPlaceWrite()
{
    if (!FDone)
        PutBack();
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
    if (count <= 0 || FTarget.Seek(FPosition, soBeginning) != FPosition)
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
    if (newSize > FTarget.Size())
        FTarget.SetSize(newSize);
    FSize = qMax<qint64>(newSize, 0);
}

void TZFInPlaceWrite::Finish()
{
    // Cutting the file drops original bytes too: a put-back then rewrites all of them.
    FReached = qMax(FReached, FOriginalSize);
    FTarget.SetSize(FSize);
    if (!FlushStream(FTarget))
        throw EZFException(46, &FArc);
    FDone = true;
    FCopy.reset();
    QFile::remove(FCopyName);
}

bool TZFInPlaceWrite::PutBack()
{
    FDone = true;
    try {
        const int64_t end = qMin(FReached, FOriginalSize);
        FCopy->Seek(0, soBeginning);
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
            return false;
    } catch (const Exception&) {
        return false;
    }
    FCopy.reset();
    QFile::remove(FCopyName);
    return true;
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
    error.AddDetail(detail);
    return error;
}

// ---------------------------------------------------------------------------------------
// Rewriting the open archive

QString TZFBaseArchiver::TemporaryFolder() const
{
    return FTempDir.isEmpty() ? TempFolder() : FTempDir;
}

QStringList TZFBaseArchiver::CopyFolders(const QString& name) const
{
    QStringList folders;
    if (!name.isEmpty())
        folders << QFileInfo(name).absolutePath();
    try {
        folders << TemporaryFolder();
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
    if (ReplacesFile()) {
        BeginReplacement(cut);
        FCopySource = FReplaced;
        FCopyBase = 0;
        return;
    }
    const bool file = !FInMemory && !FIsCustomStream && !FArchivePath.isEmpty();
    FInPlace = std::make_unique<TZFInPlaceWrite>(*this, *FCompressedStream, cut,
                                                 CopyFolders(file ? FArchivePath : QString()));
    FCompressedStream = FInPlace.get();
    dm.FCompressedStream = FCompressedStream;
    FCopySource = &FInPlace->Copy();
    FCopyBase = FInPlace->From();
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
    FCopySource = nullptr;
}

std::exception_ptr TZFBaseArchiver::AbandonRewrite(std::exception_ptr failure)
{
    FCopySource = nullptr;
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

void TZFBaseArchiver::BeginReplacement(int64_t keep)
{
    TZFDirManager& dm = *FDMHandle;
    // The file opened, not a link that names it: the link stays and names the new version.
    FReplacedName = FArchivePath;
    QString created;
    std::unique_ptr<TNewFileStream> file = CreateExtractedFile(FReplacedName, 0600, true, created);
    FReplacementName = created;
    // Another component finds the new version held as it found the old one.
    if ((FFileOpenMode & 3) != fmOpenRead && (FFileOpenMode & 0xF0) == fmShareDenyWrite)
        TryLockFileExclusive(file->Handle());
    FReplaced = FCompressedStream;
    FCompressedStream = file.release();
    dm.FCompressedStream = FCompressedStream;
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
    } catch (...) {
        AbandonReplacement();
        throw;
    }
}

void TZFBaseArchiver::FinishReplacement()
{
    auto* file = static_cast<THandleStream*>(FCompressedStream);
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
        return;
    }
    // The new version cannot take the file's place with all the file has (an owner or an
    // attribute it cannot be given, a rename refused, the name no longer naming the file
    // opened): the file opened is written in place from where the new version differs.
    WriteInPlaceFrom(*FReplaced, *FCompressedStream, FRewriteCut, CopyFolders(FArchivePath));
    delete FCompressedStream;
    FCompressedStream = FReplaced;
    FDMHandle->FCompressedStream = FCompressedStream;
    FReplaced = nullptr;
    QFile::remove(FReplacementName);
    FReplacementName.clear();
}

void TZFBaseArchiver::AbandonReplacement()
{
    if (!FReplaced)
        return;
    delete FCompressedStream;
    FCompressedStream = FReplaced;
    FReplaced = nullptr;
    QFile::remove(FReplacementName);
    FReplacementName.clear();
    FDMHandle->FCompressedStream = FCompressedStream;
}

void TZFBaseArchiver::WriteInPlaceFrom(TStream& file, TStream& source, int64_t from, const QStringList& folders)
{
    TZFInPlaceWrite rewrite(*this, file, from, folders);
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

void TZFBaseArchiver::PlaceArchiveFile(const QString& name, TStream& content, const QString& contentFile, int failure,
                                       const TFileIdentity* expected)
{
    TFileIdentity found;
    const TFileKind kind = FileKindAt(name, &found);
    const auto refuse = [&] { return EZFException(failure, {name}, this); };
    if (kind == TFileKind::Folder || kind == TFileKind::Other ||
        (expected && (kind != TFileKind::Regular || found != *expected)))
        throw refuse();
    const QString folder = QFileInfo(name).absolutePath();

    // The new file beside name: the content's own file when it lies there, else a copy of it.
    QString beside;
    std::unique_ptr<THandleStream> besideFile;
    struct Cleanup {
        QString Path;
        ~Cleanup()
        {
            if (!Path.isEmpty())
                QFile::remove(Path);
        }
    } madeHere;
    if (!contentFile.isEmpty() && QFileInfo(contentFile).absolutePath() == folder) {
        besideFile = std::make_unique<TFileStream>(contentFile, fmOpenRead);
        beside = contentFile;
    } else {
        QString created;
        std::unique_ptr<TNewFileStream> made;
        try {
            made = CreateExtractedFile(name, 0666, true, created);
        } catch (const EZFException&) {
        }
        if (made) {
            madeHere.Path = created;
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
    WriteInPlaceFrom(*target, source, FirstDifference(*target, source), CopyFolders(name));
}
