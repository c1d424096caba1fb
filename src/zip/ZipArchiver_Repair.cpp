// Self-extractors (a stub file before the ZIP data), the validity check and the repair of
// archives whose directory is lost or damaged.
#include "zip/ZipArchiver.h"

#include "platform/rtl/AppPaths.h"
#include "platform/rtl/FileAttributes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <map>
#include <optional>
#include <set>
#include <vector>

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
    // The self-extractor is written to a new file, beside its output (or in the temporary
    // folder where that folder takes no new file), and put at the output once complete, as
    // every archive file is written. An output that is the archive read from FileName, or the
    // stub, by any path or link, replaces that file (a link to it stays); at any other output
    // a link is replaced, a FIFO, a device or a folder refused.
    const bool archiveFromFile = !FInMemory && !(FActive && FIsCustomStream);
    TFileIdentity archive;
    bool archiveKnown = false;
    if (archiveFromFile && FActive && !FArchivePath.isEmpty()) {
        archive = FArchiveIdentity;
        archiveKnown = true;
    } else if (archiveFromFile) {
        archiveKnown = FileKindAt(RealPath(FFileName), &archive) == TFileKind::Regular;
    }
    TFileIdentity atOutput;
    const bool outputIsFile = FileKindAt(RealPath(sfxFileName), &atOutput) == TFileKind::Regular;
    const bool archiveReplaced = archiveKnown && outputIsFile && atOutput == archive;
    const bool inPlace = archiveReplaced || (outputIsFile && SameFile(sfxFileName, FSFXStub));
    const QString target = inPlace ? RealPath(sfxFileName) : QFileInfo(sfxFileName).absoluteFilePath();
    const TFileKind there = FileKindAt(target);
    if (there == TFileKind::Folder || there == TFileKind::Other)
        throw EZFException(19, {sfxFileName}, this);
    QString outputName;
    struct Cleanup {
        QString* Path;
        ~Cleanup()
        {
            if (!Path->isEmpty())
                QFile::remove(*Path);
        }
    } cleanup{&outputName};
    std::unique_ptr<THandleStream> created;
    try {
        created = CreateExtractedFile(target, 0666, true, outputName);
    } catch (const EZFException&) {
        outputName = CreateTemporaryFile(TemporaryFolder(), QStringLiteral("FC"));
        if (outputName.isEmpty())
            throw EZFException(19, {sfxFileName}, this);
        created = std::make_unique<TFileStream>(outputName, fmOpenReadWrite);
    }
    THandleStream& output = *created;
    {
        TFileStream stub(FSFXStub, fmOpenRead | fmShareDenyNone);
        std::unique_ptr<TFileStream> ownArchive;
        std::unique_ptr<TZFDirManager> ownManager;
        TStream* archiveStream = FCompressedStream;
        TZFDirManager* manager = FDMHandle.get();
        if (!FActive || !archiveStream) {
            ownArchive = std::make_unique<TFileStream>(FFileName, fmOpenRead | fmShareDenyNone);
            ownManager = std::make_unique<TZFDirManager>(ownArchive.get(), false, this);
            ownManager->LoadDir();
            archiveStream = ownArchive.get();
            manager = ownManager.get();
        }
        if (manager->StubSize > 0 || manager->IsSFXArchive())
            throw EZFException(50, this);
        const bool progress = FProgressEnabled;
        FProgressEnabled = true;
        const bool appended = FastFileAppend(output, stub, FSFXStub) && (archiveStream->SetPosition(0), true) &&
                              FastFileAppend(output, *archiveStream, FFileName);
        FProgressEnabled = progress;
        if (!appended)
            throw EZFException(56, this);
        // A copy cancelled in the progress events replaces nothing and leaves no half output.
        if (output.Size() != stub.Size() + archiveStream->Size())
            return;
        // The directory read back finds the stub and moves the offsets past it; written in place,
        // they count from the new file's start.
        TZFDirManager sfx(&output, false, this);
        sfx.FIsCustomStream = true;
        try {
            sfx.LoadDir();
            sfx.SaveDir(false);
        } catch (const EZFException&) {
            throw;
        } catch (const Exception&) {
            throw EZFException(56, this);
        }
    }
    // An archive open on the replaced file is opened again on the new one.
    const bool reopen = archiveReplaced && FActive;
    const quint32 mode = FFileOpenMode == fmCreate ? quint32(fmOpenReadWrite | fmShareDenyWrite) : FFileOpenMode;
    if (reopen)
        CloseArchive();
    try {
        PlaceArchiveFile(target, output, outputName, 19, inPlace ? &atOutput : nullptr);
    } catch (...) {
        if (reopen)
            OpenArchive(mode);
        throw;
    }
    if (reopen)
        OpenArchive(mode);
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

namespace {

// The local header (with its data descriptor) describes the data as the record does.
bool SameData(const TDirItem& record, const TDirItem& local)
{
    return record.LocalHeaderOffset() == local.LocalHeaderOffset() &&
           record.CentralDir.compMethod == local.CentralDir.compMethod &&
           (record.CentralDir.genPurposeFlag & 1) == (local.CentralDir.genPurposeFlag & 1) &&
           record.CentralDir.crc32 == local.CentralDir.crc32 && record.CompressedSize() == local.CompressedSize() &&
           record.UncompressedSize() == local.UncompressedSize();
}

// The item as its local header describes it, with what only the record holds: the host,
// attributes and comment (and the name as the record's host reads it, when both agree).
TDirItem TakenFromLocalHeader(const TDirItem& record, const TDirItem& local)
{
    TDirItem item = local;
    item.CentralDir.versionMadeBy = record.CentralDir.versionMadeBy;
    item.CentralDir.externalAttr = record.CentralDir.externalAttr;
    item.CentralDir.internalAttr = record.CentralDir.internalAttr;
    item.Comment = record.Comment;
    item.CentralDir.commentLength = record.CentralDir.commentLength;
    if (record.StoredName == local.StoredName)
        item.Name = record.Name;
    return item;
}

// Checks the directory that was read against the local headers found by scanning (a
// damaged field of a record loses no item that its local header still describes):
// - an end record that lies inside an item's data (a stored archive whose outer directory
//   was lost) is not this archive's: the local headers alone give the items;
// - each record is matched with its local header, by place and name, else by name, else by
//   place; where they disagree about the data and the header's data ends at another record,
//   the item is taken from its header;
// - headers that no record names, after the prefix and before the directory, whose data ends
//   at another record, are items the directory lost, unless a record of the same name lies
//   later in the file (the item was replaced without the file being rewritten).
// What the check found, by the items' indexes in the directory: the records replaced by
// their headers, and the items taken from headers whose data does not end at another record
// (the next header damaged), which count only when their data passes its check.
struct TCheckedDirectory {
    std::map<int, TDirItem> ReplacedRecords;
    std::set<int> Unconfirmed;
};

TCheckedDirectory CheckDirectoryAgainstHeaders(TZFDirManager& dm, TZFDirManager& scan)
{
    TCheckedDirectory result;
    std::map<int, TDirItem>& replacedRecords = result.ReplacedRecords;
    TZFDirArray& records = dm.CDir;
    const TZFDirArray& headers = scan.CDir;
    std::vector<int64_t> ends(size_t(headers.Count()));
    for (int j = 0; j < headers.Count(); ++j)
        ends[size_t(j)] = scan.ConfirmedEnd(*headers.GetItemPtr(j));
    for (int j = 0; j < headers.Count(); ++j) {
        if (headers.GetItemPtr(j)->LocalHeaderOffset() < dm.CentralDirOffset && dm.CentralDirOffset < ends[size_t(j)]) {
            records.Assign(headers);
            dm.CentralDirOffset = scan.CentralDirOffset;
            dm.StubSize = 0;
            dm.ArchiveComment.clear();
            return result;
        }
    }
    std::map<int64_t, int> byPlace;
    for (int j = headers.Count() - 1; j >= 0; --j)
        byPlace[headers.GetItemPtr(j)->LocalHeaderOffset()] = j;
    std::vector<bool> used(size_t(headers.Count()), false);
    // A header at the place a record names is that record's, even when the record finds no
    // header there (its size damaged, say): another record of its name never takes it.
    std::set<int64_t> recordPlaces;
    for (int i = 0; i < records.Count(); ++i)
        recordPlaces.insert(records.GetItemPtr(i)->LocalHeaderOffset());
    TZFDirArray checked;
    const auto append = [&checked](const TDirItem& item) {
        const int index = checked.Count();
        checked.SetCount(index + 1);
        checked.SetItem(index, item);
    };
    for (int i = 0; i < records.Count(); ++i) {
        TDirItem record = records.GetItem(i);
        const auto place = byPlace.find(record.LocalHeaderOffset());
        const int atPlace = place != byPlace.end() && !used[size_t(place->second)] ? place->second : -1;
        int match = atPlace >= 0 && headers.GetItemPtr(atPlace)->StoredName == record.StoredName ? atPlace : -1;
        for (int j = 0; match < 0 && j < headers.Count(); ++j) {
            const TDirItem& header = *headers.GetItemPtr(j);
            if (!used[size_t(j)] && header.StoredName == record.StoredName &&
                (header.LocalHeaderOffset() == record.LocalHeaderOffset() ||
                 !recordPlaces.count(header.LocalHeaderOffset())))
                match = j;
        }
        if (match < 0)
            match = atPlace;
        if (match >= 0) {
            used[size_t(match)] = true;
            const TDirItem& local = *headers.GetItemPtr(match);
            // A record whose name is the start of its header's name, or the other way round,
            // was read with a damaged name length: the header's name is the item's.
            const QByteArray recordName = record.StoredName.value_or(QByteArray());
            const QByteArray headerName = local.StoredName.value_or(QByteArray());
            const bool nameCut = recordName != headerName &&
                                 (recordName.startsWith(headerName) || headerName.startsWith(recordName));
            if ((!SameData(record, local) || nameCut) && ends[size_t(match)] >= 0) {
                replacedRecords.emplace(checked.Count(), record);
                record = TakenFromLocalHeader(record, local);
            }
        }
        append(record);
    }
    std::map<QByteArray, int64_t> lastPlace;
    for (int i = 0; i < checked.Count(); ++i) {
        const TDirItem& record = *checked.GetItemPtr(i);
        int64_t& place = lastPlace.try_emplace(record.StoredName.value_or(QByteArray()), -1).first->second;
        place = qMax(place, record.LocalHeaderOffset());
    }
    // Without a record the prefix is not known: every header counts. The prefix ends before
    // the first header that a record was matched with (a damaged offset in the record of the
    // first item makes a later item look first).
    int64_t start = records.Count() > 0 ? dm.StubSize : 0;
    for (int j = 0; j < headers.Count(); ++j)
        if (used[size_t(j)])
            start = qMin(start, headers.GetItemPtr(j)->LocalHeaderOffset());
    for (int j = 0; j < headers.Count(); ++j) {
        const TDirItem& local = *headers.GetItemPtr(j);
        const auto later = lastPlace.find(local.StoredName.value_or(QByteArray()));
        const bool replaced = later != lastPlace.end() && later->second > local.LocalHeaderOffset();
        if (used[size_t(j)] || replaced || local.LocalHeaderOffset() < start ||
            local.LocalHeaderOffset() >= dm.CentralDirOffset || ends[size_t(j)] > dm.CentralDirOffset)
            continue;
        if (ends[size_t(j)] < 0)
            result.Unconfirmed.insert(checked.Count());
        append(local);
    }
    records.Assign(checked);
    return result;
}

// The temporary file a repair decodes items into. A write that falls short is the repair's
// own failure, not an item's damage: it is remembered so that it ends the repair.
class TScratchStream : public TFileStream {
public:
    using TFileStream::TFileStream;
    qint64 Write(const void* buffer, qint64 count) override
    {
        const qint64 written = TFileStream::Write(buffer, count);
        Short = Short || written != count;
        return written;
    }
    bool Short = false;
};

// What the repair's own writing met: the first failure of the archive it writes, which ends
// the repair with that failure's error.
struct TRepairFailure {
    int NativeError = -1;
    QString Message;
};

} // namespace

void TZFBaseArchiver::RepairArchive(const QString& outputFileName)
{
    // Memory that cannot be had ends the repair with the engine's error; what it made is
    // removed on the way out and the archive stays as it was.
    try {
        RepairArchiveTo(outputFileName);
    } catch (const std::bad_alloc&) {
        throw EZFException(46, this);
    }
}

void TZFBaseArchiver::RepairArchiveTo(const QString& outputFileName)
{
    if (FActive)
        throw EZFException(37, this);
    // The archive itself as the output, by whatever path, is repaired in place, as without an
    // output: into a new file beside the archive (its real file, when FileName is a link)
    // that then replaces it.
    const QString archive = QFileInfo(FFileName).canonicalFilePath();
    const bool replace = outputFileName.isEmpty() ||
                         (!archive.isEmpty() && QFileInfo(outputFileName).canonicalFilePath() == archive);
    // The repaired archive is written into a new file beside its place (or in the temporary
    // folder where that folder takes no new file) and put there once complete, as every
    // archive file is written.
    const QString placeAt = replace ? archive : QFileInfo(outputFileName).absoluteFilePath();
    if (replace) {
        // The archive must take writing before anything is made.
        try {
            TFileStream probe(FFileName, fmOpenReadWrite | fmShareExclusive);
            if (!TryLockFileExclusive(probe.Handle()))
                throw EZFException(36, {FFileName}, this);
        } catch (const EFOpenError&) {
            throw EZFException(36, {FFileName}, this);
        }
    } else if (const TFileKind there = FileKindAt(placeAt); there == TFileKind::Folder || there == TFileKind::Other) {
        throw EZFException(36, {outputFileName}, this);
    }
    QString target;
    try {
        CreateExtractedFile(placeAt, 0666, true, target);
    } catch (const EZFException&) {
        target = CreateTemporaryFile(TemporaryFolder(), QStringLiteral("FC"));
    }
    if (target.isEmpty())
        throw EZFException(36, {replace ? FFileName : outputFileName}, this);
    struct Cleanup {
        QString Path;
        ~Cleanup() { QFile::remove(Path); }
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
    const TFileIdentity opened = FArchiveIdentity;
    // A set is repaired only into another file: in place, one of its volumes would take
    // what was recovered from all of them.
    if (replace && (FSpanningMode != smNone || !FDMHandle->VolumeBases.empty()))
        throw EZFException(52, this);
    // Damaged items are salvaged: their checks fail silently and what could be read is kept.
    FExtractCorruptedFiles = true;
    TCheckedDirectory checkedDirectory;
    const std::map<int, TDirItem>& replacedRecords = checkedDirectory.ReplacedRecords;
    if (FSpanningMode == smNone && FDMHandle->VolumeBases.empty()) {
        TZFDirManager scan(FCompressedStream, false, this);
        bool scanned = true;
        try {
            scan.RebuildFromLocalHeaders();
        } catch (const EZFException&) {
            scanned = false;
        }
        if (scanned)
            checkedDirectory = CheckDirectoryAgainstHeaders(*FDMHandle, scan);
    }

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

    // Decoded data passes through a temporary file, never memory: each item is decoded into
    // it, the items waiting in the transaction are read from it, and a commit empties it.
    const QString scratchFolder = FTempDir.isEmpty() ? TempFolder() : FTempDir;
    const QString scratchName = CreateTemporaryFile(scratchFolder, QStringLiteral("FC"));
    if (scratchName.isEmpty())
        throw EZFException(19, {scratchFolder + QStringLiteral("/FC")}, this);
    struct ScratchCleanup {
        QString Path;
        ~ScratchCleanup() { QFile::remove(Path); }
    } scratchCleanup{scratchName};
    TScratchStream scratch(scratchName, fmOpenReadWrite);
    TMemoryStream nothing;
    // The archive written asks no question of its own: the caller's disk-full event (or
    // error) answers a write that falls short, and its first failure ends the repair.
    TRepairFailure failure;
    TZipArchiver repaired(nullptr);
    repaired.FWriteInPlace = true;
    repaired.SetFileName(target);
    repaired.FEncryptionMethod = FEncryptionMethod;
    repaired.FZip64Mode = zmAuto;
    repaired.SetCompressionMode(FCompressionMode);
    repaired.Options()->OEMFileNames = FOptions.OEMFileNames;
    repaired.OnDiskFull = [this](TObject*, int volumeNumber, const QString& volumeFileName, bool& cancel) {
        DoDiskFull(volumeNumber - 1, volumeFileName, cancel);
    };
    repaired.OnProcessFileFailure = [&failure](TObject*, const QString&, TZFProcessOperation, int nativeError, int,
                                               const QString& message, TZFAction& action) {
        if (failure.NativeError < 0)
            failure = {nativeError, message};
        action = fxaAbort;
    };
    // A write that fell short and was cancelled at the disk-full question is the disk-full error.
    const auto raiseFailure = [&] {
        if (failure.NativeError < 0 && !repaired.FCancel)
            return;
        EZFException error(failure.NativeError < 0 ? 65 : failure.NativeError, this);
        if (failure.NativeError >= 0)
            error.SetMessage(failure.Message);
        repaired.CancelUpdate();
        throw error;
    };
    // The encryption the items waiting in the repaired archive's transaction are written with.
    std::optional<TZFCryptoAlgorithm> pendingEncryption;
    const auto commit = [&] {
        repaired.EndUpdate();
        raiseFailure();
        pendingEncryption.reset();
    };
    repaired.OpenArchive(fmCreate);
    repaired.DirManager()->ArchiveComment = FDMHandle->ArchiveComment;
    repaired.BeginUpdate();
    int recovered = 0;
    // Items waiting in the transaction keep their data in the temporary file: a commit once
    // it holds this much keeps it small.
    constexpr int64_t PendingLimit = 32 << 20;
    const TZFDirArray& items = FDMHandle->CDir;
    for (int i = 0; i < items.Count(); ++i) {
        TDirItem item = items.GetItem(i);
        const bool encrypted = item.CentralDir.genPurposeFlag & 1;
        int64_t dataAt = 0;
        int64_t dataSize = 0;
        // A name ending in "/" with no data is a folder; anything else is a file, whatever its
        // attributes say.
        const bool folder =
            item.Name.endsWith(u'/') && (item.UncompressedSize() == 0 || item.CompressedSize() == 0);
        if (!folder) {
            // A failure to read one item never ends the repair.
            bool skipped = false;
            bool passed = false;
            FCancel = false;
            // A traditionally encrypted item written with a data descriptor is checked by its
            // time: when the password fits the local header's time and not the record's, the
            // record's time is the damaged one.
            if (encrypted && item.ZFEncryptionAlgorithm == caPkzipClassic && (item.CentralDir.genPurposeFlag & 8) &&
                !FPassword.isEmpty()) {
                TZFZipLocalHeader local;
                uint8_t check[12];
                if (ReadLocalHeader(item, local) && local.lastModTime != item.CentralDir.lastModTime &&
                    FCompressedStream->Seek(local.nameLength + local.extraLength, soCurrent) >= 0 &&
                    FCompressedStream->Read(check, 12) == 12) {
                    TZipKeys keys;
                    InitZipKeysAndDecryptHeader(FPassword, keys, check);
                    if (check[11] == uint8_t(local.lastModTime >> 8) &&
                        check[11] != uint8_t(item.CentralDir.lastModTime >> 8)) {
                        item.CentralDir.lastModTime = local.lastModTime;
                        FDMHandle->CDir.SetItem(i, item);
                    }
                }
            }
            // An item taken from its local header is read as its record tells when what the
            // header tells fails the check (a damaged field of the header).
            const auto recorded = replacedRecords.find(i);
            for (int attempt = 0; !passed && !skipped && attempt < 2; ++attempt) {
                if (attempt == 1) {
                    if (recorded == replacedRecords.end() || !(recorded->second.CompressionMethod == 0 ||
                                                               recorded->second.CompressionMethod == 8))
                        break;
                    item = recorded->second;
                    FDMHandle->CDir.SetItem(i, item);
                }
                if (item.CompressionMethod != 0 && item.CompressionMethod != 8)
                    continue;
                dataAt = scratch.Size();
                scratch.Seek(dataAt, soBeginning);
                scratch.Short = false;
                try {
                    passed = ExtractItemData(i, &scratch, 0, 0, skipped);
                } catch (const EZFException& error) {
                    // A volume that was asked for and not given, or the temporary file not
                    // taking the data, ends the repair.
                    if (error.NativeError() == 45 || scratch.Short) {
                        repaired.CancelUpdate();
                        throw;
                    }
                } catch (const Exception&) {
                    if (scratch.Short) {
                        repaired.CancelUpdate();
                        throw;
                    }
                }
                // A write to the temporary file that fell short and was cancelled at the
                // disk-full question is the disk-full error.
                if (scratch.Short && FCancel) {
                    repaired.CancelUpdate();
                    throw EZFException(65, this);
                }
                // A cancel in the progress events ends the repair with nothing written.
                if (FCancel) {
                    repaired.CancelUpdate();
                    return;
                }
                dataSize = scratch.Size() - dataAt;
                if (!passed)
                    scratch.SetSize(dataAt);
            }
            // An item not read back whole and sound (its check failed, its data could not be
            // decoded to the end, a method the engine does not read, a password not given or
            // one that does not decrypt it) is never given a check sum computed over what was
            // read: it goes over as it is stored, with its own check sum, so every reader
            // still sees what it sees now, or, when its stored data is not whole, it is left
            // out.
            if (!passed || skipped) {
                if (!checkedDirectory.Unconfirmed.count(i) && storedWhole(item)) {
                    commit();
                    scratch.SetSize(0);
                    try {
                        repaired.AppendStoredItem(*FCompressedStream, item);
                    } catch (const EWriteCancelled&) {
                        repaired.FCancel = true;
                        raiseFailure();
                    }
                    ++recovered;
                    repaired.BeginUpdate();
                }
                continue;
            }
        }
        // Each item keeps its encryption: an encrypted one is written with the password of
        // the moment (one typed at the prompt for it) and its own method, another as it was.
        if (encrypted && !folder) {
            if (pendingEncryption && *pendingEncryption != item.ZFEncryptionAlgorithm) {
                commit();
                repaired.BeginUpdate();
            }
            pendingEncryption = item.ZFEncryptionAlgorithm;
            repaired.FEncryptionMethod = item.ZFEncryptionAlgorithm;
            repaired.SetPassword(FPassword);
        } else {
            repaired.SetPassword(QByteArray());
        }
        // Every item is a new one: two items of one name both go over, in their order.
        TStream* source = dataSize > 0 ? static_cast<TStream*>(&scratch) : &nothing;
        const int index = repaired.AddStreamItem(item.Name, source, false, dataSize > 0 ? dataAt : 0, dataSize,
                                                 int(folder ? item.CentralDir.externalAttr | 0x10u : item.CentralDir.externalAttr & ~0x10u), 0,
                                                 true);
        if (index >= 0) {
            TDirItem* added = repaired.DirManager()->CDir.GetItemPtr(index);
            // Each item keeps its time, attributes and comment.
            added->CentralDir.lastModTime = item.CentralDir.lastModTime;
            added->CentralDir.lastModDate = item.CentralDir.lastModDate;
            added->CentralDir.internalAttr = item.CentralDir.internalAttr;
            added->Comment = item.Comment;
            added->CentralDir.commentLength = uint16_t(item.Comment.size());
            ++recovered;
        }
        if (scratch.Size() >= PendingLimit) {
            commit();
            repaired.BeginUpdate();
            scratch.SetSize(0);
        }
    }
    commit();
    // Nothing recovered: the archive stays as it is.
    if (recovered == 0)
        throw EZFException(35, this);
    repaired.CloseArchive();
    raiseFailure();
    CloseArchive();
    TFileStream written(target, fmOpenRead);
    PlaceArchiveFile(placeAt, written, target, 36, replace ? &opened : nullptr);
}
