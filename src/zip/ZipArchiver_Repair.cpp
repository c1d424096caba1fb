// Self-extractors (a stub file before the ZIP data), the validity check and the repair of
// archives whose directory is lost or damaged.
#include "zip/ZipArchiver.h"

#include "platform/rtl/AppPaths.h"
#include "platform/rtl/FileAttributes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>
#include <functional>
#include <map>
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
    // A closed archive is read from its file as an open reads it: what a write of the file
    // killed midway left is put right first.
    if (archiveFromFile && !FActive)
        PutRightKilledCommits(ArchiveName());
    if (archiveFromFile && FActive && !FArchivePath.isEmpty()) {
        archive = FArchiveIdentity;
        archiveKnown = true;
    } else if (archiveFromFile) {
        archiveKnown = FileKindAt(RealPath(ArchiveName()), &archive) == TFileKind::Regular;
    }
    TFileIdentity atOutput;
    const bool outputIsFile = FileKindAt(RealPath(sfxFileName), &atOutput) == TFileKind::Regular;
    const bool archiveReplaced = archiveKnown && outputIsFile && atOutput == archive;
    const bool inPlace = archiveReplaced || (outputIsFile && SameFile(sfxFileName, FSFXStub));
    const QString target = inPlace ? RealPath(sfxFileName) : QFileInfo(sfxFileName).absoluteFilePath();
    const TFileKind there = FileKindAt(target);
    if (there == TFileKind::Folder || there == TFileKind::Other)
        throw EZFException(19, {sfxFileName}, this);
    // The output's staging file stays locked until its name is gone (taken by the output or
    // removed): a later open of the output removes it only when its writer is dead.
    std::unique_ptr<THandleStream> created;
    QString outputName;
    struct Cleanup {
        QString* Path;
        ~Cleanup()
        {
            if (!Path->isEmpty())
                RemoveFileName(*Path);
        }
    } cleanup{&outputName};
    created = CreateStagingFile(target, 0666, outputName);
    if (!created) {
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
            ownArchive = std::make_unique<TFileStream>(ArchiveName(), fmOpenRead | fmShareDenyNone);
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
    // An archive open on the replaced file is opened again on the new one, by the name it was
    // opened by.
    const bool reopen = archiveReplaced && FActive;
    const quint32 mode = FFileOpenMode == fmCreate ? quint32(fmOpenReadWrite | fmShareDenyWrite) : FFileOpenMode;
    const QString reopenName = ArchiveName();
    if (reopen)
        CloseArchive();
    try {
        PlaceArchiveFile(target, output, outputName, 19, inPlace ? &atOutput : nullptr);
    } catch (...) {
        if (reopen)
            OpenArchiveAt(reopenName, mode, true);
        throw;
    }
    if (reopen) {
        // The output's file, placed at the archive's name, lets go of its lock (its staging
        // name gone first) for the archive's own open to take.
        RemoveFileName(outputName);
        outputName.clear();
        created.reset();
        OpenArchiveAt(reopenName, mode, true);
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
    // Its open looks for what a killed write of the file left in this TempDir too.
    probe.SetTempDir(FTempDir);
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

// What a record says of an item's data (method, encryption, check sum, uncompressed size,
// time), at the place and of the length its local header confirms: the header's data ends
// where another record starts, the record's does not.
TDirItem DescribedByRecord(const TDirItem& record, const TDirItem& header)
{
    TDirItem item = record;
    item.CentralDir.relOffsetLH = header.CentralDir.relOffsetLH;
    item.Zip64ExtInfo.relOffsetLH = header.Zip64ExtInfo.relOffsetLH;
    item.CentralDir.compSize = header.CentralDir.compSize;
    item.Zip64ExtInfo.compSize = header.Zip64ExtInfo.compSize;
    item.CentralDir.diskNumberStart = header.CentralDir.diskNumberStart;
    item.Zip64ExtInfo.diskNumberStart = header.Zip64ExtInfo.diskNumberStart;
    item.bHugeFile = item.CentralDir.compSize == 0xFFFFFFFF || item.CentralDir.unCompSize == 0xFFFFFFFF ||
                     item.CentralDir.relOffsetLH == 0xFFFFFFFF;
    // A record whose name is the start of its header's name, or the other way round, was read
    // with a damaged name length: the header's name is the item's.
    const QByteArray recordName = record.StoredName.value_or(QByteArray());
    const QByteArray headerName = header.StoredName.value_or(QByteArray());
    if (recordName != headerName && (recordName.startsWith(headerName) || headerName.startsWith(recordName))) {
        item.Name = header.Name;
        item.StoredName = header.StoredName;
        item.CentralDir.genPurposeFlag = uint16_t((item.CentralDir.genPurposeFlag & ~0x800) |
                                                  (header.CentralDir.genPurposeFlag & 0x800));
    }
    return item;
}

// Both describe the data alike: one reading checks both.
bool SameDescription(const TDirItem& a, const TDirItem& b)
{
    return a.CentralDir.compMethod == b.CentralDir.compMethod && a.CompressionMethod == b.CompressionMethod &&
           (a.CentralDir.genPurposeFlag & 1) == (b.CentralDir.genPurposeFlag & 1) &&
           a.ZFEncryptionAlgorithm == b.ZFEncryptionAlgorithm && a.CentralDir.crc32 == b.CentralDir.crc32 &&
           a.UncompressedSize() == b.UncompressedSize() && a.CompressedSize() == b.CompressedSize() &&
           a.LocalHeaderOffset() == b.LocalHeaderOffset();
}

// The highest version a reader is asked to know (its low byte; the high byte names the host):
// a record that asks for more is damaged, and readers refuse the whole archive for it.
constexpr int HighestVersionNeeded = 63;
// The flag bits of an item that passed its check: encryption, the deflate options, a data
// descriptor, a UTF-8 name. The others (patched data, strong encryption, a masked header,
// the reserved ones) describe data the engine does not read.
constexpr uint16_t ReadFlags = 0x0001 | 0x0002 | 0x0004 | 0x0008 | 0x0800;

// The engine reads the data of these methods; any other is carried unread.
bool Readable(const TDirItem& item)
{
    return item.CompressionMethod == 0 || item.CompressionMethod == 8;
}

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
    // The repaired archive's staging file stays locked until its name is gone (taken by the
    // output or removed): a later open of the output removes it only when its writer is dead.
    QString target;
    std::unique_ptr<TNewFileStream> staging = CreateStagingFile(placeAt, 0666, target);
    if (!staging)
        target = CreateTemporaryFile(TemporaryFolder(), QStringLiteral("FC"));
    if (target.isEmpty())
        throw EZFException(36, {replace ? FFileName : outputFileName}, this);
    struct Cleanup {
        QString Path;
        ~Cleanup() { RemoveFileName(Path); }
    } cleanup{target};

    const bool openCorrupted = FOpenCorruptedArchives;
    const bool extractCorrupted = FExtractCorruptedFiles;
    const bool noPasswordEvent = FNoPasswordEvent;
    FOpenCorruptedArchives = true;
    struct Restore {
        TZFBaseArchiver* Self;
        bool Open, Extract, NoPassword;
        ~Restore()
        {
            Self->FOpenCorruptedArchives = Open;
            Self->FExtractCorruptedFiles = Extract;
            Self->FNoPasswordEvent = NoPassword;
            try {
                Self->CloseArchive();
            } catch (...) {
            }
        }
    } restore{this, openCorrupted, extractCorrupted, noPasswordEvent};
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

    // The repaired archive is written in one pass, straight into its file: every item as it
    // is stored (a sound one's data is checked, never decoded anywhere or compressed again),
    // the directory once at the end. It asks no question of its own: the caller's disk-full
    // event (or error) answers a write that falls short, naming the file written, and its
    // first failure ends the repair.
    TRepairFailure failure;
    TZipArchiver repaired(nullptr);
    repaired.FWriteInPlace = true;
    repaired.SetFileName(target);
    repaired.FZip64Mode = zmAuto;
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
    repaired.OpenArchive(fmCreate);
    TZFDirArray& written = repaired.FDMHandle->CDir;
    const auto append = [&written](const TDirItem& item) {
        const int index = written.Count();
        written.SetCount(index + 1);
        written.SetItem(index, item);
        return index;
    };
    // Runs one write of the repaired archive: a write that fell short and was cancelled at the
    // disk-full question is the disk-full error.
    const auto writing = [this](const std::function<void()>& write) {
        try {
            write();
        } catch (const EWriteCancelled&) {
            throw EZFException(65, this);
        }
    };

    // Carries an item as stored: its local header, data and data descriptor go to the end of
    // the repaired archive, and its record describes it as item does. The header of an item
    // that passed its check takes what the check confirmed; any other keeps what it holds, so
    // every reader still sees the item as it sees it now. False when the archive ends inside
    // what the item holds.
    const auto carry = [&](TDirItem item, bool sound) {
        TStream& output = *repaired.FCompressedStream;
        const int64_t at = output.Size();
        output.Seek(at, soBeginning);
        item.Modified = false;
        item.OldName.clear();
        item.SavedIndex = -1;
        item.Stream = nullptr;
        item.bDestroyStream = false;
        item.CentralDir.diskNumberStart = 0;
        item.Zip64ExtInfo.diskNumberStart = 0;
        const TDirItem stored = item;
        uint8_t header[LocalHeaderSize];
        try {
            FCompressedStream->Seek(stored.LocalHeaderOffset(), soBeginning);
            FCompressedStream->ReadBuffer(header, LocalHeaderSize);
            writing([&] { repaired.CopyStoredItem(item, stored, *FCompressedStream, stored.LocalHeaderOffset()); });
        } catch (const EReadError&) {
            output.SetSize(at);
            output.Seek(at, soBeginning);
            return false;
        }
        if (sound) {
            uint8_t confirmed[LocalHeaderSize];
            std::memcpy(confirmed, header, LocalHeaderSize);
            const TZFZipCentralDir& cd = stored.CentralDir;
            const uint16_t flag = qFromLittleEndian<uint16_t>(header + 6);
            // Both headers get one flag: the bits the reading went by, the local header's
            // data-descriptor bit (a descriptor follows the data as copied) unless the password
            // check went by the record's, and none that a sound reading disproves.
            const bool timeChecked = (cd.genPurposeFlag & 1) && item.ZFEncryptionAlgorithm == caPkzipClassic;
            const uint16_t descriptor = timeChecked ? cd.genPurposeFlag & 8 : flag & 8;
            item.CentralDir.genPurposeFlag = uint16_t((cd.genPurposeFlag & ReadFlags & ~8) | descriptor);
            qToLittleEndian<uint16_t>(item.CentralDir.genPurposeFlag, confirmed + 6);
            qToLittleEndian<uint16_t>(cd.compMethod, confirmed + 8);
            qToLittleEndian<uint16_t>(cd.lastModTime, confirmed + 10);
            qToLittleEndian<uint16_t>(cd.lastModDate, confirmed + 12);
            // Without a data descriptor the header holds the check sum and the sizes (a Zip64
            // block keeps sizes that need it).
            if (!(flag & 8)) {
                qToLittleEndian<uint32_t>(cd.crc32, confirmed + 14);
                if (qFromLittleEndian<uint32_t>(header + 18) != 0xFFFFFFFF && stored.CompressedSize() < 0xFFFFFFFF)
                    qToLittleEndian<uint32_t>(uint32_t(stored.CompressedSize()), confirmed + 18);
                if (qFromLittleEndian<uint32_t>(header + 22) != 0xFFFFFFFF && stored.UncompressedSize() < 0xFFFFFFFF)
                    qToLittleEndian<uint32_t>(uint32_t(stored.UncompressedSize()), confirmed + 22);
            }
            if (std::memcmp(confirmed, header, LocalHeaderSize) != 0) {
                const int64_t end = output.Position();
                output.Seek(at, soBeginning);
                writing([&] { repaired.WriteArchive(confirmed, LocalHeaderSize); });
                output.Seek(end, soBeginning);
            }
        }
        append(item);
        return true;
    };

    // A folder gets a new local header of its own, with its time, attributes and comment.
    const auto writeFolder = [&](const TDirItem& item) {
        TDirItem folder;
        repaired.FillItem(folder, item.Name, true,
                          uint32_t(item.CentralDir.lastModDate) << 16 | item.CentralDir.lastModTime, QString());
        folder.Operation = poAdd;
        folder.CentralDir.externalAttr = item.CentralDir.externalAttr | faDirectory;
        folder.CentralDir.internalAttr = item.CentralDir.internalAttr;
        folder.Comment = item.Comment;
        const int index = append(folder);
        repaired.FCompressedStream->Seek(0, soEnd);
        TZFAction action = fxaIgnore;
        bool added = false;
        writing([&] { added = repaired.WriteItem(index, action); });
        if (!added) {
            written.DeleteItem(index);
            if (failure.NativeError >= 0) {
                EZFException error(failure.NativeError, this);
                error.SetMessage(failure.Message);
                throw error;
            }
            return false;
        }
        TDirItem* made = written.GetItemPtr(index);
        made->Modified = false;
        made->CentralDir.commentLength = uint16_t(qMin<int>(made->Comment.size(), 0xFFFF));
        return true;
    };

    TNullStream sink;
    int recovered = 0;
    const int count = FDMHandle->CDir.Count();
    for (int i = 0; i < count; ++i) {
        TDirItem item = FDMHandle->CDir.GetItem(i);
        // A name ending in "/" with no data is a folder; anything else is a file, whatever its
        // attributes say.
        const bool folder =
            item.Name.endsWith(u'/') && (item.UncompressedSize() == 0 || item.CompressedSize() == 0);
        if (folder) {
            if (writeFolder(item))
                ++recovered;
            continue;
        }
        item.CentralDir.externalAttr &= ~uint32_t(faDirectory);
        // A version needed past what any reader knows (or the engine's own variant, in a ZIP
        // archive) is a damaged byte: the local header's, or the plain one, stands instead.
        if (isZIPFormat && ((item.CentralDir.extractVersion & 0xFF) > HighestVersionNeeded ||
                            item.CentralDir.extractVersion >= OwnVariantVersion)) {
            TZFZipLocalHeader local;
            const bool sane = ReadLocalHeader(item, local) && (local.extractVersion & 0xFF) <= HighestVersionNeeded &&
                              local.extractVersion < OwnVariantVersion;
            item.CentralDir.extractVersion = sane ? local.extractVersion : item.bHugeFile ? 45 : 20;
        }
        // A traditionally encrypted item written with a data descriptor is checked by its
        // time: when the password fits the local header's time and not the record's, the
        // record's time is the damaged one.
        const bool encrypted = item.CentralDir.genPurposeFlag & 1;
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
                    check[11] != uint8_t(item.CentralDir.lastModTime >> 8))
                    item.CentralDir.lastModTime = local.lastModTime;
            }
        }
        // Where record and local header disagree about the data, the item is read as each of
        // them describes it, the one that needs no password first; the first reading that
        // passes its check decides. When none does (the data is damaged, or cannot be
        // checked: a method the engine does not read, a password not given), the record's
        // description stands, as the readers that go by the directory see the item.
        std::vector<TDirItem> readings{item};
        TDirItem fallback = item;
        if (const auto recorded = replacedRecords.find(i); recorded != replacedRecords.end()) {
            fallback = DescribedByRecord(recorded->second, item);
            fallback.CentralDir.externalAttr &= ~uint32_t(faDirectory);
            fallback.CentralDir.extractVersion = item.CentralDir.extractVersion;
            if (!SameDescription(fallback, item)) {
                const bool recordAsksLess = !(fallback.CentralDir.genPurposeFlag & 1) && encrypted;
                readings.insert(recordAsksLess ? readings.begin() : readings.end(), fallback);
            }
        }
        int passed = -1;
        const QByteArray password = FPassword;
        // The first of two readings asks for no password: the other may need none.
        const auto read = [&](size_t k, bool quiet) {
            if (!Readable(readings[k]))
                return false;
            FDMHandle->CDir.SetItem(i, readings[k]);
            FNoPasswordEvent = quiet;
            FCancel = false;
            bool skipped = false;
            bool sound = false;
            try {
                sound = ExtractItemData(i, &sink, 0, 0, skipped);
            } catch (const EZFException& error) {
                // A volume that was asked for and not given ends the repair.
                if (error.NativeError() == 45)
                    throw;
            } catch (const Exception&) {
            }
            FNoPasswordEvent = noPasswordEvent;
            return sound && !skipped && !FCancel;
        };
        for (size_t k = 0; k < readings.size() && passed < 0 && !FCancel; ++k)
            if (read(k, readings.size() > 1 && k == 0))
                passed = int(k);
        // A password typed for the second reading is tried on the first as well.
        if (passed < 0 && !FCancel && readings.size() > 1 && FPassword != password && read(0, true))
            passed = 0;
        // A cancel in the progress events ends the repair with nothing written.
        if (FCancel)
            return;
        const TDirItem& chosen = passed >= 0 ? readings[size_t(passed)] : fallback;
        FDMHandle->CDir.SetItem(i, chosen);
        // An item not read back whole and sound is never given a check sum computed over what
        // was read: it goes over as it is stored, with its own check sum, or, when its stored
        // data is not whole, it is left out.
        if (passed < 0 && (checkedDirectory.Unconfirmed.count(i) || !storedWhole(chosen)))
            continue;
        if (carry(chosen, passed >= 0))
            ++recovered;
    }
    // Nothing recovered: the archive stays as it is.
    if (recovered == 0)
        throw EZFException(35, this);
    writing([&] {
        repaired.FDMHandle->ArchiveComment = FDMHandle->ArchiveComment;
        repaired.FDMHandle->SaveDir(true);
    });
    if (auto* file = dynamic_cast<THandleStream*>(repaired.FCompressedStream); file && !FlushFileHandle(file->Handle()))
        throw EZFException(46, this);
    repaired.CloseArchive();
    CloseArchive();
    TFileStream repairedFile(target, fmOpenRead);
    PlaceArchiveFile(placeAt, repairedFile, target, 36, replace ? &opened : nullptr);
}
