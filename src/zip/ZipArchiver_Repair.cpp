// Self-extractors (a stub file before the ZIP data), the validity check and the repair of
// archives whose directory is lost or damaged.
#include "zip/ZipArchiver.h"

#include "platform/rtl/FileAttributes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

void TZFBaseArchiver::MakeSFX(const QString& sfxFileName)
{
    if (FSFXStub.isEmpty())
        throw EZFException(17, this);
    if (!QFileInfo(FSFXStub).isFile())
        throw EZFException(18, {FSFXStub}, this);
    if (FSpanningMode != smNone)
        throw EZFException(49, this);
    if (FUpdateCount > 0) {
        FUpdateCount = 1;
        EndUpdate();
    }
    TFileStream stub(FSFXStub, fmOpenRead | fmShareDenyNone);
    TFileStream output(sfxFileName, fmCreate);
    const auto write = [&] {
        std::unique_ptr<TFileStream> ownArchive;
        std::unique_ptr<TZFDirManager> ownManager;
        TStream* archive = FCompressedStream;
        TZFDirManager* manager = FDMHandle.get();
        if (!FActive || !archive) {
            ownArchive = std::make_unique<TFileStream>(FFileName, fmOpenRead | fmShareDenyNone);
            ownManager = std::make_unique<TZFDirManager>(ownArchive.get(), false, this);
            ownManager->LoadDir();
            archive = ownArchive.get();
            manager = ownManager.get();
        }
        if (manager->StubSize > 0 || manager->IsSFXArchive())
            throw EZFException(50, this);
        const bool progress = FProgressEnabled;
        FProgressEnabled = true;
        const bool appended = FastFileAppend(output, stub, FSFXStub) && (archive->SetPosition(0), true) &&
                              FastFileAppend(output, *archive, FFileName);
        FProgressEnabled = progress;
        if (!appended)
            throw EZFException(56, this);
        // The directory read back finds the stub and moves the offsets past it; written in place,
        // they count from the new file's start.
        TZFDirManager sfx(&output, false, this);
        sfx.FIsCustomStream = true;
        sfx.LoadDir();
        sfx.SaveDir(false);
        FlushFileHandle(output.Handle());
    };
    // An output that could not be written whole is removed: no half self-extractor is left
    // (the archive itself, named as the output, is never removed).
    try {
        write();
    } catch (...) {
        if (QFileInfo(sfxFileName).canonicalFilePath() != QFileInfo(FFileName).canonicalFilePath())
            QFile::remove(sfxFileName);
        throw;
    }
}

bool TZFBaseArchiver::FastFileAppend(TStream& output, TStream& input, const QString& fileName)
{
    constexpr int64_t Piece = 1 << 20;
    const int64_t total = input.Size() - input.Position();
    bool cancel = false;
    if (FProgressEnabled) {
        DoFileProgress(fileName, 0, poMakeSFX, ppStart, cancel);
        DoOverallProgress(0, poMakeSFX, ppStart, cancel);
    }
    output.Seek(0, soEnd);
    QByteArray buffer;
    int64_t done = 0;
    while (done < total && !cancel) {
        const int64_t piece = qMin(Piece, total - done);
        buffer.resize(int(piece));
        if (input.Read(buffer.data(), piece) != piece || output.Write(buffer.constData(), piece) != piece)
            return false;
        done += piece;
        if (FProgressEnabled) {
            const double percent = double(done) / double(total) * 100;
            DoFileProgress(fileName, percent, poMakeSFX, ppProcess, cancel);
            if (!cancel)
                DoOverallProgress(percent, poMakeSFX, ppProcess, cancel);
        }
    }
    if (FProgressEnabled && !cancel) {
        DoFileProgress(fileName, 100, poMakeSFX, ppEnd, cancel);
        DoOverallProgress(100, poMakeSFX, ppEnd, cancel);
    }
    return true;
}

bool TZFBaseArchiver::IsValidArchiveFile()
{
    if (FActive)
        return true;
    if (!QFileInfo(FFileName).isFile())
        return false;
    TZipArchiver probe(nullptr);
    probe.SetFileName(FFileName);
    probe.SetOpenCorruptedArchives(false);
    probe.FSingleFileOpen = true;
    // A probe asks for no media: a set whose other volumes are needed is not judged valid.
    probe.OnRequestFirstVolume = [](TObject*, QString&, bool& cancel) { cancel = true; };
    probe.OnRequestMiddleVolume = [](TObject*, int, QString&, bool& cancel) { cancel = true; };
    probe.OnRequestLastVolume = [](TObject*, QString&, bool& cancel) { cancel = true; };
    try {
        probe.OpenArchive(fmOpenRead | fmShareDenyNone);
        return true;
    } catch (const Exception&) {
    }
    // No end record: a directory rebuilt from the local headers counts when it finds items
    // that all pass their test.
    try {
        probe.SetOpenCorruptedArchives(true);
        probe.OpenArchive(fmOpenRead | fmShareDenyNone);
        if (probe.DirManager()->CDir.Count() == 0)
            return false;
        bool failed = false;
        probe.OnProcessFileFailure = [&failed](TObject*, const QString&, TZFProcessOperation, int, int,
                                               const QString&, TZFAction& action) {
            failed = true;
            action = fxaAbort;
        };
        probe.OnPassword = [](TObject*, const QString&, QByteArray&, bool& skip) { skip = true; };
        probe.TestFiles("*.*", 10431, QString());
        return !failed;
    } catch (const Exception&) {
        return false;
    }
}

void TZFBaseArchiver::RepairArchive(const QString& outputFileName)
{
    if (FActive)
        throw EZFException(37, this);
    // The archive itself as the output, by whatever path, is repaired in place, as without an
    // output: into a new file beside the archive (its real file, when FileName is a link)
    // that then replaces it.
    const QString archive = QFileInfo(FFileName).canonicalFilePath();
    const bool replace = outputFileName.isEmpty() ||
                         (!archive.isEmpty() && QFileInfo(outputFileName).canonicalFilePath() == archive);
    QString target = outputFileName;
    if (replace) {
        // The archive must take writing before anything is made.
        try {
            TFileStream probe(FFileName, fmOpenReadWrite | fmShareExclusive);
            if (!TryLockFileExclusive(probe.Handle()))
                throw EZFException(36, {FFileName}, this);
        } catch (const EFOpenError&) {
            throw EZFException(36, {FFileName}, this);
        }
        target = CreateTemporaryFile(QFileInfo(archive).absolutePath(), QStringLiteral("FC"));
        if (target.isEmpty())
            throw EZFException(36, {FFileName}, this);
    } else {
        QFile::remove(target);
        QFile probe(target);
        if (!probe.open(QIODevice::WriteOnly))
            throw EZFException(36, {target}, this);
        probe.close();
        QFile::remove(target);
    }
    struct Cleanup {
        QString Path;
        bool Keep = false;
        ~Cleanup()
        {
            if (!Keep)
                QFile::remove(Path);
        }
    } cleanup{target};

    const bool openCorrupted = FOpenCorruptedArchives;
    const bool extractCorrupted = FExtractCorruptedFiles;
    FOpenCorruptedArchives = true;
    struct Restore {
        TZFBaseArchiver* Self;
        bool Open, Extract;
        bool& OpenFlag;
        bool& ExtractFlag;
        ~Restore()
        {
            OpenFlag = Open;
            ExtractFlag = Extract;
            try {
                Self->CloseArchive();
            } catch (...) {
            }
        }
    } restore{this, openCorrupted, extractCorrupted, FOpenCorruptedArchives, FExtractCorruptedFiles};
    FSingleFileOpen = true;
    try {
        OpenArchive(fmOpenRead | fmShareDenyNone);
    } catch (...) {
        FSingleFileOpen = false;
        throw;
    }
    FSingleFileOpen = false;
    // Damaged items are salvaged: their checks fail silently and what could be read is kept.
    FExtractCorruptedFiles = true;

    // An item is whole as stored when its local header is there and its data ends inside the
    // archive, before the directory.
    const auto storedWhole = [this](const TDirItem& item) {
        TZFZipLocalHeader local;
        if (!ReadLocalHeader(item, local))
            return false;
        const int64_t at = item.LocalHeaderOffset();
        const int64_t size = FCompressedStream->Size();
        const int64_t end = FDMHandle->CentralDirOffset > at ? qMin(FDMHandle->CentralDirOffset, size) : size;
        return at + LocalHeaderSize + local.nameLength + local.extraLength + item.CompressedSize() <= end;
    };

    TZipArchiver repaired(nullptr);
    repaired.SetFileName(target);
    repaired.FEncryptionMethod = FEncryptionMethod;
    repaired.SetCompressionMode(FCompressionMode);
    repaired.Options()->OEMFileNames = FOptions.OEMFileNames;
    repaired.OpenArchive(fmCreate);
    repaired.BeginUpdate();
    const TZFDirArray& items = FDMHandle->CDir;
    for (int i = 0; i < items.Count(); ++i) {
        const TDirItem item = items.GetItem(i);
        TMemoryStream data;
        if (!item.IsFolder()) {
            // A failure of one item never ends the repair. An item of which nothing could be
            // read (at a place that cannot be read) is left out rather than stored as an empty
            // file.
            const bool decodable = item.CompressionMethod == 0 || item.CompressionMethod == 8;
            bool skipped = false;
            bool passed = false;
            FCancel = false;
            if (decodable) {
                try {
                    passed = ExtractItemData(i, &data, 0, 0, skipped);
                } catch (const Exception&) {
                    continue;
                }
                // A cancel in the progress events ends the repair with nothing written.
                if (FCancel) {
                    repaired.CancelUpdate();
                    return;
                }
            }
            // An item that cannot be decoded here (a method the engine does not read, or a
            // password not given) but is whole goes over as it is stored, after the items
            // before it.
            if (!decodable || skipped) {
                if (storedWhole(item)) {
                    repaired.EndUpdate();
                    try {
                        repaired.AppendStoredItem(*FCompressedStream, item);
                    } catch (const Exception&) {
                    }
                    repaired.BeginUpdate();
                }
                continue;
            }
            if (!passed && data.Size() == 0)
                continue;
        }
        // The password of the moment: one typed at the prompt for this item protects it again.
        repaired.SetPassword(FPassword);
        // Every item is a new one: two items of one name both go over, in their order.
        const int index =
            repaired.AddStreamItem(item.Name, &data, true, 0, 0, int(item.CentralDir.externalAttr), 0, true);
        if (index >= 0) {
            TDirItem* added = repaired.DirManager()->CDir.GetItemPtr(index);
            // Each item keeps its time, attributes and comment.
            added->CentralDir.lastModTime = item.CentralDir.lastModTime;
            added->CentralDir.lastModDate = item.CentralDir.lastModDate;
            added->CentralDir.internalAttr = item.CentralDir.internalAttr;
            added->Comment = item.Comment;
            added->CentralDir.commentLength = uint16_t(item.Comment.size());
        }
    }
    repaired.EndUpdate();
    repaired.CloseArchive();
    if (replace) {
        {
            TFileStream written(target, fmOpenRead);
            FlushFileHandle(written.Handle());
        }
        CloseArchive();
        // The repaired archive keeps the permission bits of the one it replaces.
        const int permissions = FileGetPermissions(archive);
        if (permissions >= 0)
            FileSetPermissions(target, unsigned(permissions));
        if (!ReplaceFileByRename(target, archive))
            throw EZFException(36, {FFileName}, this);
    }
    cleanup.Keep = true;
}
