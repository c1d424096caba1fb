// Finding items, the item loop, extraction to files, streams, buffers and strings, testing,
// and the data path (local header, decryption, inflate, CRC-32 and size checks).
#include "zip/ZFZlib.h"
#include "zip/ZipArchiver.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/ProcessCodePages.h"
#include "platform/rtl/FileAttributes.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QScopeGuard>
#include <cstring>
#include <sys/stat.h>

namespace {

// Both shared buffers have this size, so one archive read and one inflate call handle at most 1
// MiB each.
constexpr int64_t ChunkSize = 1 << 20;
// Stored data is handed on in pieces of this size at most.
constexpr int64_t StoredPiece = 65535;

// A mask matched against one name with the adjustments of the search; "\" in a mask
// separates folders as "/" does.
bool SingleMaskMatches(QString name, QString mask)
{
    mask.replace(u'\\', u'/');
    const int allFiles = int(mask.indexOf(QStringLiteral("*.*")));
    if (allFiles >= 0)
        mask.replace(allFiles, 3, QStringLiteral("*"));
    // A mask that ends in a dot asks for names without an extension: "*." accepts "Makefile" and
    // refuses "read.me". Just the part after the last slash is looked at, so a dot in a folder
    // name does no harm.
    if (mask.endsWith(u'.')) {
        mask.chop(1);
        const QString namePart = name.mid(name.lastIndexOf(u'/') + 1);
        if (namePart.contains(u'.'))
            return false;
    }
    // A name stored as "readme." is compared as "readme".
    if (name.endsWith(u'.'))
        name.chop(1);
    return WildcardMatch(name, mask, true);
}

// The slash stays on the result, so it can be appended to a base as it is: "a/b/c.txt" gives
// "a/b/", and a name without a slash gives an empty string.
QString FolderOf(const QString& name)
{
    const int slash = int(name.lastIndexOf(u'/'));
    return slash < 0 ? QString() : name.left(slash + 1);
}

// Without a slash lastIndexOf returns -1, the start becomes 0 and the whole name comes back. A
// name that ends in a slash gives an empty string, which is why callers drop that slash first.
QString NamePart(const QString& name)
{
    return name.mid(name.lastIndexOf(u'/') + 1);
}

QString AsciiLowerCase(const QString& text)
{
    return LowerCase(text);
}

// Unix hosts keep permission bits in the high word of the external attributes.
constexpr int UnixHost = 3;

// The high byte of versionMadeBy is the host, and the Unix mode sits in the upper 16 bits of the
// attributes. For 0xA1FF0000 the mode is 0xA1FF; masked with S_IFMT it leaves 0xA000, which is
// S_IFLNK.
bool IsLinkEntry(const TDirItem& item)
{
    const uint32_t mode = item.CentralDir.externalAttr >> 16;
    return (item.CentralDir.versionMadeBy >> 8) == UnixHost && (mode & S_IFMT) == S_IFLNK;
}

} // namespace

// ---------------------------------------------------------------------------------------
// Searching

bool TZFBaseArchiver::ItemMatches(const TDirItem& item, const TInternalSearchRec& search) const
{
    if (!SearchAttrFinds(int(item.CentralDir.externalAttr), search.FFindAttr))
        return false;
    // Folder entries are stored with a closing slash. It is dropped so that a mask "docs" can
    // match the entry "docs/".
    QString name = item.Name;
    if (name.endsWith(u'/'))
        name.chop(1);
    // In this mode an item must fit at least one entry of FFileMasks and no entry of
    // FExclusionMasks, each tried against the whole stored path. An empty FFileMasks therefore
    // finds nothing.
    if (search.UseProperties) {
        bool matched = false;
        for (int i = 0; i < FFileMasks.Count() && !matched; ++i)
            matched = SingleMaskMatches(name, FFileMasks.Strings(i));
        if (!matched)
            return false;
        for (int i = 0; i < FExclusionMasks.Count(); ++i)
            if (SingleMaskMatches(name, FExclusionMasks.Strings(i)))
                return false;
        return true;
    }
    // Here the mask may fit either the full path or the bare name, so "a.txt" can match
    // "docs/a.txt". The exclusion mask below is tried in the same two ways.
    if (!SingleMaskMatches(name, search.CFindMask) && !SingleMaskMatches(NamePart(name), search.CFindMask))
        return false;
    if (!search.ExclusionMask.isEmpty() &&
        (SingleMaskMatches(name, search.ExclusionMask) || SingleMaskMatches(NamePart(name), search.ExclusionMask)))
        return false;
    return true;
}

void TZFBaseArchiver::FillArchiveItem(int index, TZFArchiveItem& f) const
{
    const TDirItem& item = *FDMHandle->CDir.GetItemPtr(index);
    QString name = item.Name;
    if (name.endsWith(u'/'))
        name.chop(1);
    f.FileName = NamePart(name);
    f.StoredPath = FolderOf(name);
    f.CompressedSize = item.CompressedSize();
    f.UncompressedSize = item.UncompressedSize();
    // The rate is the share saved: 250 bytes out of 1000 give 75. Data that grew gives 0 instead
    // of a negative value, and an empty item counts as 100, which avoids a division by zero.
    f.CompressionRate = f.UncompressedSize == 0 ? 100.0
                                                : qMax(0.0, (1.0 - double(f.CompressedSize) / f.UncompressedSize) * 100);
    f.Encrypted = item.CentralDir.genPurposeFlag & 1;
    f.LastModFileDate = item.CentralDir.lastModDate;
    f.LastModFileTime = item.CentralDir.lastModTime;
    f.CRC = int32_t(item.CentralDir.crc32);
    f.ExternalFileAttributes = item.CentralDir.externalAttr;
    f.Comment = item.Comment;
    // Of the search record just the position changes, so the masks and attributes in it survive
    // for FindNext. Callers also use this number to get back to the directory entry.
    f.Handle.ItemNo = index;
}

// Searches from Handle.ItemNo onwards and fills f with the first hit. Wildcards, recursion and
// property searches walk the directory in order; a plain name goes through the directory's own
// lookup. With no archive open the result is false.
bool TZFBaseArchiver::SearchFrom(TZFArchiveItem& f)
{
    if (!FDMHandle)
        return false;
    TInternalSearchRec& search = f.Handle;
    const TZFDirArray& dir = FDMHandle->CDir;
    if (search.UseProperties || search.FWildCards || FOptions.Recurse) {
        const QString maskFolder = AsciiLowerCase(FolderOf(search.CFindMask));
        for (int i = qMax(0, search.ItemNo); i < dir.Count(); ++i) {
            const TDirItem& item = *dir.GetItemPtr(i);
            if (!FOptions.Recurse && !search.UseProperties) {
                QString name = item.Name;
                if (name.endsWith(u'/'))
                    name.chop(1);
                if (AsciiLowerCase(FolderOf(name)) != maskFolder)
                    continue;
            }
            if (ItemMatches(item, search)) {
                FillArchiveItem(i, f);
                return true;
            }
        }
        return false;
    }
    int index = -1;
    // The position test ends a FindNext loop. After a hit at 5 the search goes on from 6, the
    // lookup returns 5 again, and the hit is refused instead of being reported for ever.
    if (dir.FileExists(search.CFindMask, index) && index >= search.ItemNo) {
        FillArchiveItem(index, f);
        return true;
    }
    return false;
}

bool TZFBaseArchiver::FindFirst(const QString& fileMask, TZFArchiveItem& f, int searchAttr,
                                const QString& exclusionMask)
{
    f = TZFArchiveItem();
    QString mask = fileMask;
    mask.replace(u'\\', u'/');
    // The search record has room for 259 characters; longer masks find nothing.
    if (mask.size() > 259)
        return false;
    f.Handle.CFindMask = mask;
    f.Handle.FWildCards = mask.contains(u'*') || mask.contains(u'?');
    f.Handle.FFindAttr = searchAttr;
    f.Handle.ExclusionMask = exclusionMask;
    f.Handle.ItemNo = 0;
    return SearchFrom(f);
}

bool TZFBaseArchiver::FindFirst(TZFArchiveItem& f)
{
    f = TZFArchiveItem();
    // CFindMask stays empty in this mode: ItemMatches takes its masks from FFileMasks and
    // FExclusionMasks.
    f.Handle.UseProperties = true;
    f.Handle.FFindAttr = FOptions.SearchAttr;
    return SearchFrom(f);
}

bool TZFBaseArchiver::FindNext(TZFArchiveItem& f)
{
    // The record must be as the previous find left it. Stepping past the last hit first keeps the
    // same item from being found twice.
    ++f.Handle.ItemNo;
    return SearchFrom(f);
}

// Marks the matching entries for ProcessTagged and returns how many there are. Tags of an earlier
// call are cleared first, or that call's files would be processed again. FDMHandle is used without
// a test, so callers run CheckOpen before this.
int TZFBaseArchiver::TagFiles(const QString& fileMask, int searchAttr, const QString& exclusionMask,
                              bool useProperties)
{
    FDMHandle->CDir.ClearTags();
    TZFArchiveItem f;
    int tagged = 0;
    bool found = useProperties ? FindFirst(f) : FindFirst(fileMask, f, searchAttr, exclusionMask);
    while (found) {
        FDMHandle->CDir.GetItemPtr(f.Handle.ItemNo)->Tagged = true;
        ++tagged;
        found = FindNext(f);
    }
    return tagged;
}

// ---------------------------------------------------------------------------------------
// The item loop

void TZFBaseArchiver::ExtractFiles()
{
    CheckOpen();
    CheckNoTransaction();
    TagFiles(QString(), 0, QString(), true);
    ProcessTagged(poExtract);
}

void TZFBaseArchiver::ExtractFiles(const QString& fileMask, int searchAttr, const QString& exclusionMask)
{
    CheckOpen();
    CheckNoTransaction();
    // A plain name is looked up once, and if it is not there the call returns without any progress
    // event. The other branch runs ProcessTagged even when nothing was tagged, so its start and
    // end events still come.
    const bool single = !FOptions.Recurse && !fileMask.contains(u'*') && !fileMask.contains(u'?') &&
                        exclusionMask.isEmpty() && searchAttr == 10431;
    if (single) {
        FDMHandle->CDir.ClearTags();
        TZFArchiveItem f;
        if (!FindFirst(fileMask, f, searchAttr, exclusionMask))
            return;
        FDMHandle->CDir.GetItemPtr(f.Handle.ItemNo)->Tagged = true;
    } else {
        TagFiles(fileMask, searchAttr, exclusionMask, false);
    }
    ProcessTagged(poExtract);
}

void TZFBaseArchiver::TestFiles()
{
    CheckOpen();
    CheckNoTransaction();
    // With the last argument true the mask, attributes and exclusion passed here are not looked
    // at; the component's own properties decide.
    TagFiles(QString(), 0, QString(), true);
    ProcessTagged(poTest);
}

void TZFBaseArchiver::TestFiles(const QString& fileMask, int searchAttr, const QString& exclusionMask)
{
    CheckOpen();
    CheckNoTransaction();
    TagFiles(fileMask, searchAttr, exclusionMask, false);
    ProcessTagged(poTest);
}

// Runs one operation over the tagged items in directory order. Each item goes through
// confirmation, the work itself and, on an EZFException, the failure event, whose answer decides
// between repeating, going on and stopping.
void TZFBaseArchiver::ProcessTagged(TZFProcessOperation operation)
{
    ZipEngineEnter();
    // The destructor pairs the ZipEngineEnter above with its leave on every way out, including
    // exceptions from event handlers.
    struct Leave {
        ~Leave() { ZipEngineLeave(); }
    } leave;
    const bool reading = operation == poExtract || operation == poTest;
    // ReportProgress passes this field to the events. It goes back to poExtract on exit because
    // ExtractToStream does not set it, and would otherwise report a test after TestFiles.
    struct ProgressOperation {
        TZFProcessOperation& Field;
        ~ProgressOperation() { Field = poExtract; }
    } progressOperation{FProgressOperation};
    FProgressOperation = operation == poTest ? poTest : poExtract;
    FProcessedFileNo = 0;
    FProcessedFileCount = 0;
    // The total has to be known before the first item, since ReportProgress divides by it for the
    // overall percentage.
    for (int i = 0; i < FDMHandle->CDir.Count(); ++i)
        FProcessedFileCount += FDMHandle->CDir.GetItemPtr(i)->Tagged ? 1 : 0;
    FCancel = false;
    FProgressEnabled = true;
    // The resolved base folder and the answer about removable media are kept for one run. Both are
    // forgotten here, as folders and drives may differ by the next call.
    FCanonicalBaseOf.clear();
    FRemovableTarget = -1;
    bool cancel = false;
    if (reading) {
        DoOverallProgress(0, operation, ppStart, cancel);
        FCancel = cancel;
    }
    TZFAction action = fxaIgnore;
    for (int i = 0; i < FDMHandle->CDir.Count() && !FCancel && action != fxaAbort;) {
        TDirItem* item = FDMHandle->CDir.GetItemPtr(i);
        if (!item->Tagged) {
            ++i;
            continue;
        }
        // A pending change keeps its own operation: only an update that takes place sets it.
        if (reading)
            item->Operation = operation;
        // This is a copy, because deleting the item takes its entry out of the directory while the
        // name may still be needed for the failure event.
        const QString name = item->Name;
        bool removed = false;
        do {
            action = fxaIgnore;
            try {
                bool confirm = true;
                // A refusal leaves the inner loop with the action still at fxaIgnore, so the item
                // counts as processed and the next one follows.
                DoConfirmProcessFile(name, operation, confirm);
                if (!confirm)
                    break;
                if (FCurrentDir.isEmpty())
                    FCurrentDir = QDir::currentPath();
                const QString base = FolderOrCurrentDir(FBaseDir, FCurrentDir);
                if (reading) {
                    DoFileProgress(name, 0, operation, ppStart, cancel);
                    if (cancel) {
                        FCancel = true;
                        break;
                    }
                }
                switch (operation) {
                case poExtract: ExtractItemToFile(i, base); break;
                case poTest: TestItem(i); break;
                case poUpdate: UpdateFile(i); break;
                case poDelete:
                    DeleteFile(i);
                    removed = true;
                    break;
                default: break;
                }
                if (reading) {
                    DoFileProgress(name, 100, operation, ppEnd, cancel);
                    FCancel = FCancel || cancel;
                }
            } catch (const EZFException& error) {
                // The handler's answer lands in action: fxaRetry starts this item again from its
                // confirmation, fxaAbort ends the outer loop, and other answers move on to the
                // next item. Exceptions of other types are not caught here and end the whole run.
                DoProcessFileFailure(name, operation, error.NativeError(), error.ErrorCode(), error.Message(), action);
            }
        } while (action == fxaRetry);
        if (FCancel)
            break;
        ++FProcessedFileNo;
        // A deleted item's place is taken by the one after it.
        if (!removed)
            ++i;
    }
    if (reading)
        DoOverallProgress(100, operation, ppEnd, cancel);
    // This is reached for reading operations as well as for updates, after the closing progress
    // event.
    if (FCancel || action == fxaAbort)
        CancelUpdate();
}

bool TZFBaseArchiver::ReportProgress(const QString& name, int64_t done, int64_t maximum)
{
    // The return value means "go on". With no handler set, or progress switched off, the work is
    // skipped and the data path continues.
    if (!FProgressEnabled || (!OnFileProgress && !OnOverallProgress))
        return true;
    const double fraction = maximum > 0 ? double(done) / double(maximum) : 0;
    bool cancel = false;
    DoFileProgress(name, fraction * 100, FProgressOperation, ppProcess, cancel);
    // The overall value adds the finished files to the part done of the current one. With 4 files,
    // 1 finished and the second half done, (0.5 + 1) / 4 * 100 gives 37.5.
    if (!cancel && FProcessedFileCount > 0)
        DoOverallProgress((fraction + FProcessedFileNo) / FProcessedFileCount * 100, FProgressOperation, ppProcess,
                          cancel);
    if (cancel)
        FCancel = true;
    return !cancel;
}

// ---------------------------------------------------------------------------------------
// One item to a file

void TZFBaseArchiver::ExtractItemToFile(int index, const QString& destinationBase)
{
    const TDirItem item = FDMHandle->CDir.GetItem(index);
    const bool folderItem = item.IsFolder();
    QString name;
    // A stored name that cannot be normalised raises error 19 here, before any folder or file has
    // been made.
    if (!NormaliseStoredName(item.Name, IsDosLikeHost(item.CentralDir.versionMadeBy >> 8), name))
        throw EZFException(19, {item.Name}, this);
    const QString normalised = name;
    uint32_t attributes = item.CentralDir.externalAttr;
    DoExtractFile(name, attributes, item.Comment);
    // The event may change the name. A changed name skips the two checks below that keep stored
    // names inside the destination; they apply to names that come from the archive.
    const bool nameFromHandler = name != normalised;

    QString base = destinationBase;
    if (name.startsWith(u'/'))
        base.clear();
    // Without folder creation just the last part is kept: "docs/a.txt" is written as "a.txt"
    // straight into the base.
    if (!FOptions.CreateDirs) {
        name = NamePart(ExcludeTrailingSlash(name));
    } else {
        const QString folder = base + FolderOf(name);
        if (!nameFromHandler) {
            // A stored name that leads through a file (such as a link entry written as a
            // file) is refused like a name that climbs out.
            QString walked = base;
            const QStringList parts = FolderOf(name).split(u'/', Qt::SkipEmptyParts);
            // Each part is tested from the base downwards. One that is missing (-1) or is a folder
            // passes, a plain file raises the error, and a link is left to the check of the
            // resolved path further down.
            for (const QString& part : parts) {
                walked += part + u'/';
                const int found = FileGetAttr(ExcludeTrailingSlash(walked));
                if (found != -1 && !(found & faDirectory) && !QFileInfo(ExcludeTrailingSlash(walked)).isSymLink())
                    throw EZFException(19, {item.Name}, this);
            }
        }
        if (!folder.isEmpty() && !ForceDirectories(folder))
            throw EZFException(20, {folder}, this);
        // A folder reached through a link must still lie inside the destination.
        if (!nameFromHandler && !folder.isEmpty()) {
            if (FCanonicalBaseOf != base) {
                FCanonicalBaseOf = base;
                FCanonicalBase = QFileInfo(base).canonicalFilePath();
            }
            const QString& realBase = FCanonicalBase;
            const QString realFolder = QFileInfo(folder).canonicalFilePath();
            // The slash added to the base matters: with a base of "/out", "/out/docs" passes and
            // "/outside" does not. canonicalFilePath returns an empty string for a path that does
            // not exist, so a missing base is refused as well.
            if (realBase.isEmpty() || (realFolder != realBase && !realFolder.startsWith(IncludeTrailingSlash(realBase))))
                throw EZFException(19, {item.Name}, this);
        }
    }
    // A folder entry is finished at this point. FolderOf("docs/") is "docs/" itself, so
    // ForceDirectories has already made the folder if CreateDirs is on.
    if (folderItem || name.isEmpty())
        return;

    const QString target = base + name;
    const int existing = FileGetAttr(target);
    if (existing != -1) {
        // A read-only file that may not be replaced is kept without an error, and the item counts
        // as processed. The same holds for the other early returns in this block.
        if (!FOptions.ReplaceReadOnly && (existing & faReadOnly))
            return;
        switch (FOptions.OverwriteMode) {
        case omPrompt: {
            bool confirm = true;
            QString destination = target;
            DoConfirmOverwrite(name, destination, confirm);
            if (!confirm)
                return;
            break;
        }
        case omNever: return;
        case omIfNewer:
        case omIfOlder: {
            // With the date in the high word and the time in the low word, one integer comparison
            // orders by date first: 0x5821 and 0x6000 give 0x58216000. Equal times leave the
            // existing file alone in both modes.
            const int64_t itemTime = int64_t(item.CentralDir.lastModDate) << 16 | item.CentralDir.lastModTime;
            const int64_t fileTime = FileAgeDos(target);
            if (FOptions.OverwriteMode == omIfNewer ? itemTime <= fileTime : itemTime >= fileTime)
                return;
            break;
        }
        case omAlways: break;
        }
        // A file is replaced by a file only.
        if (existing & faDirectory)
            throw EZFException(19, {target}, this);
    }

    // Unix permission bits apply (never set-id or sticky, under the umask); link entries
    // become plain files that hold the link text.
    unsigned rights = 0666;
    // The mode comes from attributes, which the event may have changed, and not from the directory
    // entry. For example 0104755 gives 0755. A mode of 0 says nothing about rights, so the default
    // 0666 stays.
    const uint32_t unixMode = attributes >> 16;
    if (FOptions.SetAttributes && (item.CentralDir.versionMadeBy >> 8) == UnixHost && unixMode != 0 &&
        !IsLinkEntry(item))
        rights = unixMode & 0777;
    // An existing file is replaced only by a complete new one: the data goes into a new file
    // beside it, which takes the target's name at the end. Whatever fails before that leaves
    // the old file as it was.
    const bool replacing = existing != -1;
    QString written = target;
    std::unique_ptr<TNewFileStream> file = CreateExtractedFile(target, rights, replacing, written);
    bool skipped = false;
    bool ok = false;
    // The exception is held back so that the file can be closed and removed first; it is thrown
    // again at the end of the method for ProcessTagged to handle.
    std::exception_ptr failure;
    try {
        ok = ExtractItemData(index, file.get(), 0, 0, skipped);
    } catch (...) {
        failure = std::current_exception();
    }
    // The date is set after the last write, since a later write would change it again, and before
    // Close, since it goes through the open handle.
    FileSetDateDos(file->Handle(), uint32_t(item.CentralDir.lastModDate) << 16 | item.CentralDir.lastModTime);
    // FRemovableTarget is -1 while unknown, then 0 or 1, so the medium is asked about once per
    // run. The flush needs the handle and therefore comes before Close.
    if (FOptions.FlushBuffers && FRemovableTarget < 0)
        FRemovableTarget = IsRemovablePath(target) ? 1 : 0;
    if (FOptions.FlushBuffers && FRemovableTarget == 1)
        FlushFileHandle(file->Handle());
    file->Close();
    // FExtractCorruptedFiles keeps a file whose data failed its checks. It does not cover an
    // exception, after which the partial file is still removed.
    const bool failed = failure || (!ok && !FExtractCorruptedFiles);
    if (skipped || FCancel || failed) {
        ::DeleteFile(written);
    } else {
        if (FOptions.SetAttributes && (attributes & faReadOnly))
            FileSetAttr(written, attributes);
        // The attributes are set on the new file before the rename, so the target name appears
        // with them in place. If the rename fails the new file is removed and the old one stays.
        if (replacing && !ReplaceFileByRename(written, target)) {
            ::DeleteFile(written);
            throw EZFException(19, {target}, this);
        }
    }
    if (failure)
        std::rethrow_exception(failure);
    if (!ok && !FCancel && !skipped && !FExtractCorruptedFiles)
        throw EZFException(8, this);
}

// Returns the open stream and puts the path really used into created, which the caller needs for
// the later rename or removal. Without beside that path is the target itself.
std::unique_ptr<TNewFileStream> TZFBaseArchiver::CreateExtractedFile(const QString& target, unsigned rights,
                                                                     bool beside, QString& created)
{
    created = target;
    if (!beside) {
        try {
            return std::make_unique<TNewFileStream>(target, rights);
        } catch (const EFCreateError&) {
            throw EZFException(19, {target}, this);
        }
    }
    // A free name in the target's folder, so that the final rename stays on one file system.
    const QString folder = IncludeTrailingSlash(QFileInfo(target).absolutePath());
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    for (int attempt = 0; attempt < 100; ++attempt) {
        QString name = folder + QStringLiteral("FC");
        // Six random characters follow "FC". The array is 63 bytes long with its closing zero, and
        // the subtraction keeps the index within the 62 letters and digits.
        for (int i = 0; i < 6; ++i)
            name += QLatin1Char(letters[QRandomGenerator::global()->bounded(int(sizeof(letters) - 1))]);
        if (FileGetAttr(name) != -1)
            continue;
        try {
            auto file = std::make_unique<TNewFileStream>(name, rights);
            created = name;
            return file;
        } catch (const EFCreateError&) {
            // Taken in the meantime: another name; any other reason ends the search.
            if (FileGetAttr(name) == -1)
                break;
        }
    }
    throw EZFException(19, {target}, this);
}

// The item takes the same path as an extraction, with decryption, inflate and all checks, but the
// output goes to a null stream. Folders hold no data and pass at once.
void TZFBaseArchiver::TestItem(int index)
{
    const TDirItem* item = FDMHandle->CDir.GetItemPtr(index);
    if (item->IsFolder())
        return;
    TNullStream sink;
    bool skipped = false;
    const bool ok = ExtractItemData(index, &sink, 0, 0, skipped);
    if (!ok && !FCancel && !skipped && !FExtractCorruptedFiles)
        throw EZFException(8, this);
}

// ---------------------------------------------------------------------------------------
// The data path

bool TZFBaseArchiver::WriteOutput(TStream* stream, const uint8_t* data, int64_t count)
{
    // A short write moves on and tries the rest. A write that stores nothing raises the disk-full
    // event, and unless the user cancels, the same bytes are tried again, so true means everything
    // was written.
    while (count > 0) {
        const int64_t written = stream->Write(data, count);
        if (written == count)
            return true;
        if (written > 0) {
            data += written;
            count -= written;
            continue;
        }
        bool cancel = false;
        DoDiskFull(-1, ArchiveName(), cancel);
        if (cancel) {
            FCancel = true;
            return false;
        }
    }
    return true;
}

// Leaves the archive positioned just behind the fixed part of the header. The signature expected
// depends on isZIPFormat, so a header of the other kind fails the item.
bool TZFBaseArchiver::ReadLocalHeader(const TDirItem& item, TZFZipLocalHeader& local)
{
    const int64_t at = item.LocalHeaderOffset();
    uint8_t header[LocalHeaderSize];
    if (at < 0 || FCompressedStream->Seek(at, soBeginning) != at ||
        FCompressedStream->Read(header, LocalHeaderSize) != LocalHeaderSize)
        return false;
    local = TZFZipLocalHeader::FromBytes(header);
    return local.signature == (isZIPFormat ? ZipLocalSignature : ZipOwnLocalSignature);
}

bool TZFBaseArchiver::ExtractItemData(int index, TStream* stream, int64_t startPosition, int64_t count,
                                      bool& skipped)
{
    // Data that fails its check on a volume that only its own directory vouches for (one
    // holding data and no header) may be another volume's: the volume is asked for again and
    // the item read anew from there, over what it wrote.
    const int64_t outputStart = stream->Position();
    // Just a stream that stood at its end may be cut back before another try. If the caller's
    // stream had data beyond this position, cutting it would destroy that data.
    const bool appended = stream->Size() <= outputStart;
    while (true) {
        int64_t failedDataEnd = -1;
        const bool sound = ReadItemData(index, stream, startPosition, count, skipped, failedDataEnd);
        // The loop ends on success, on a failure that did not come from the data checks
        // (failedDataEnd still negative), or when no other volume is supplied.
        if (sound || failedDataEnd < 0 ||
            !AskAgainForDataVolumes(FDMHandle->CDir.GetItemPtr(index)->LocalHeaderOffset(), failedDataEnd))
            return sound;
        stream->Seek(outputStart, soBeginning);
        if (appended)
            stream->SetSize(outputStart);
    }
}

bool TZFBaseArchiver::ReadItemData(int index, TStream* stream, int64_t startPosition, int64_t count, bool& skipped,
                                   int64_t& failedDataEnd)
{
    skipped = false;
    failedDataEnd = -1;
    if (index < 0 || index >= FDMHandle->CDir.Count())
        throw EZFException(16, this);
    const TDirItem item = FDMHandle->CDir.GetItem(index);
    const TZFZipCentralDir& cd = item.CentralDir;
    const QString name = item.Name;
    TStream* archive = FCompressedStream;

    // Only the last volume is open: items on other volumes fail their checks.
    const uint32_t lastDisk = FDMHandle->CentralDirEnd.diskNumber != 0xFFFF ? FDMHandle->CentralDirEnd.diskNumber
                              : FDMHandle->FZip64 ? FDMHandle->Zip64CentralDirEnd.diskNumber
                                                  : 0;
    if (FDMHandle->VolumeBases.empty() && item.DiskNumber() != lastDisk)
        return false;
    const int64_t headerAt = item.LocalHeaderOffset();
    TZFZipLocalHeader local;
    if (!ReadLocalHeader(item, local))
        return false;
    // The lengths come from the local header because its extra field may differ in length from the
    // one in the central directory. With a name of 8 and an extra field of 20, the data starts 28
    // bytes after the fixed header.
    const int64_t dataStart = headerAt + LocalHeaderSize + local.nameLength + local.extraLength;

    int64_t compressedSize = item.CompressedSize();
    const int64_t uncompressedSize = item.UncompressedSize();
    const int64_t archiveEnd = qMin(archive->Size(), FSpanningMode == smNone && FDMHandle->CentralDirOffset > 0
                                                         ? FDMHandle->CentralDirOffset
                                                         : archive->Size());
    // A cut-off item is read as far as it goes. With the end at 5000, the data at 4900 and a size
    // of 300, 100 bytes are read, and the size check at the end normally fails the item.
    if (dataStart + compressedSize > archiveEnd)
        compressedSize = qMax<int64_t>(0, archiveEnd - dataStart);
    const bool partial = count > 0;
    FProgressMax = partial ? startPosition + count : uncompressedSize;
    if (FProgressMax == 0)
        FProgressMax = 2;

    const uint16_t method = item.CompressionMethod;
    if (method == 9)
        throw EZFException(55, nullptr);
    // Method 0 is stored data and 8 is deflate. Other methods fail without setting failedDataEnd,
    // so no volume is asked for again.
    if (method != 0 && method != 8)
        return false;

    const bool encrypted = cd.genPurposeFlag & 1;
    // The data is known to be read as it was written when the password passed its check.
    bool passwordChecked = !encrypted;
    const bool aes = encrypted && item.ZFEncryptionAlgorithm != caPkzipClassic && cd.extractVersion < OwnVariantVersion;
    std::unique_ptr<TAESCryptoTransform> transform;
    TZipKeys keys;
    if (encrypted) {
        if (aes) {
            const int strength = item.ZFEncryptionAlgorithm == caAES_128   ? 128
                                 : item.ZFEncryptionAlgorithm == caAES_192 ? 192
                                                                           : 256;
            transform = CreateAESEncryption(strength, 2, method);
            transform->Initialize(Decryption, item);
            transform->GenerateKey(FPassword);
            // The stored size includes the blocks before and after the ciphertext. They are taken
            // off so that the read loop stops just in front of the end block, which is loaded
            // afterwards.
            compressedSize -= transform->GetFileStorageStartBlockSize() + transform->GetFileStorageEndBlockSize();
        } else {
            // Classic encryption puts a 12-byte header before the data: a stored size of 112
            // leaves 100 bytes to decrypt.
            compressedSize -= 12;
        }
        if (compressedSize < 0)
            return false;
        // Until the password fits, or the user skips the file.
        while (true) {
            // Each attempt has consumed the start block or the 12-byte header, so the next one
            // must begin at the same place again.
            archive->Seek(dataStart, soBeginning);
            bool right = false;
            if (aes) {
                // A start block that is not there fails the item: no password could fit.
                if (!transform->LoadFileStorageStartBlock(*archive, 0))
                    return false;
                right = transform->CheckPassword(FPassword, item);
            } else if (!FPassword.isEmpty()) {
                uint8_t check[12];
                if (archive->Read(check, 12) != 12)
                    return false;
                // This also leaves the keys in the state needed for the first data byte, so the
                // read loop can go on with them directly.
                InitZipKeysAndDecryptHeader(FPassword, keys, check);
                // The last header byte repeats a known value: the top byte of the CRC, or of the
                // time when bit 3 says the CRC was not yet known at writing. A CRC of 0xCBF43926
                // expects 0xCB. One byte lets about 1 wrong password in 256 through, which the
                // later checks have to catch.
                const uint8_t expected = (cd.genPurposeFlag & 8) ? uint8_t(cd.lastModTime >> 8) : uint8_t(cd.crc32 >> 24);
                right = check[11] == expected;
            }
            passwordChecked = right;
            // With FNoPasswordEvent set the reading goes on even with a password that did not fit;
            // passwordChecked then stays false.
            if (right || FNoPasswordEvent)
                break;
            bool skip = false;
            DoPassword(name, FPassword, skip);
            // A skipped item returns true, so callers look at skipped to tell it from one that was
            // really read.
            if (skip) {
                skipped = true;
                return true;
            }
            // The AES key has to follow the new password. The classic keys need no such step, as
            // they are set up anew in each round.
            if (aes)
                transform->GenerateKey(FPassword);
        }
    } else {
        archive->Seek(dataStart, soBeginning);
    }

    // The 1 MiB buffers live as long as the component: items reuse them.
    if (!FInputBuffer) {
        FInputBuffer.reset(new uint8_t[size_t(ChunkSize)]);
        FOutputBuffer.reset(new uint8_t[size_t(ChunkSize)]);
    }
    uint8_t* const input = FInputBuffer.get();
    uint8_t* const output = FOutputBuffer.get();
    std::unique_ptr<TZFInflater> inflater;
    if (method == 8)
        inflater = std::make_unique<TZFInflater>();
    // The CRC-32 starts with all bits set and is inverted at the end, hence the ~crc in the final
    // comparisons.
    uint32_t crc = 0xFFFFFFFF;
    int64_t produced = 0;  // bytes of uncompressed data so far
    int64_t remaining = compressedSize;
    bool streamEnded = false;
    bool overrun = false;
    bool done = false;

    // Hands a piece of output on: the CRC, the partial window, the target.
    auto deliver = [&](const uint8_t* data, int64_t length) -> bool {
        crc = ZipCrc32Update(crc, data, size_t(length));
        const int64_t from = produced;
        produced += length;
        if (produced > uncompressedSize && !partial) {
            overrun = true;  // more data than declared: stop before it fills the target
            return false;
        }
        if (partial) {
            // Only the overlap with the window is written. For a window of 50 bytes from 100 and a
            // piece covering 80 to 200, begin is 100 and end is 150, so 50 bytes go out starting
            // 20 bytes into the piece.
            const int64_t begin = qMax(from, startPosition);
            const int64_t end = qMin(produced, startPosition + count);
            if (end > begin && !WriteOutput(stream, data + (begin - from), end - begin))
                return false;
            // Returning false here stops the reading early; it is not a failure, as the partial
            // case below returns true.
            if (produced >= startPosition + count) {
                done = true;
                return false;
            }
            return true;
        }
        if (!WriteOutput(stream, data, length))
            return false;
        return ReportProgress(name, produced, FProgressMax);
    };

    bool keepGoing = true;
    while (remaining > 0 && keepGoing) {
        const int64_t want = qMin(remaining, ChunkSize);
        const int64_t got = archive->Read(input, want);
        // An archive that ends early leaves the loop with bytes remaining, and the checks after it
        // decide about the item.
        if (got <= 0)
            break;
        remaining -= got;
        if (transform)
            transform->DecryptBuffer(input, 0, int(got), input, 0);
        else if (encrypted)
            DecryptZipBuffer(input, size_t(got), keys);
        if (streamEnded)
            continue;  // the rest still passes through the authentication code
        if (method == 0) {
            // Small pieces let progress and cancelling act within a chunk. A full 1 MiB chunk
            // makes 16 pieces of 65535 bytes and one of 16.
            for (int64_t at = 0; at < got && keepGoing; at += StoredPiece)
                keepGoing = deliver(input + at, qMin(StoredPiece, got - at));
            continue;
        }
        inflater->SetInput(input, size_t(got));
        const bool last = remaining == 0;
        while (keepGoing) {
            size_t made = 0;
            const TZFInflater::TResult result = inflater->Inflate(output, size_t(ChunkSize), made, last);
            // Output is delivered before the result is looked at, so the bytes made by the call
            // that ends the stream are counted too.
            if (made)
                keepGoing = deliver(output, int64_t(made));
            if (result == TZFInflater::TResult::Failed) {
                keepGoing = false;
                overrun = true;  // damaged data fails the item
                break;
            }
            if (result == TZFInflater::TResult::End) {
                streamEnded = true;
                break;
            }
            // New input is needed once the old is used up and the output buffer was not filled. A
            // full buffer may mean that more output is waiting, so Inflate is called again first.
            if (inflater->InputUsed() && made < size_t(ChunkSize))
                break;
        }
    }
    // A partial read stops before the end of the item, so the size, CRC and authentication checks
    // below cannot apply to it.
    if (partial || FCancel)
        return !FCancel;
    // Reports where the item's data ends, so that ExtractItemData can ask for its volumes again.
    // This is done just when the password passed its check, since otherwise a wrong password could
    // be the cause. The full stored size is used, as compressedSize has been reduced by now.
    const auto failed = [&] {
        if (passwordChecked)
            failedDataEnd = dataStart + item.CompressedSize();
        return false;
    };
    if (overrun || produced != uncompressedSize)
        return failed();
    // Everything read: the whole encrypted data went through the authentication code.
    if (cd.extractVersion >= OwnVariantVersion)
        return true;
    // The end block follows directly on the ciphertext, so it can be loaded only when nothing
    // remains unread and the archive stands right behind the data.
    if (transform) {
        if (remaining > 0 || !transform->LoadFileStorageEndBlock(*archive, 0) ||
            transform->IsDirItemCorrupted(item, ~crc))
            return failed();
        return true;
    }
    return (~crc) == cd.crc32 || failed();
}

// ---------------------------------------------------------------------------------------
// Streams, buffers, strings and password checks

int TZFBaseArchiver::FindItemForStream(const QString& fileName)
{
    // The exact name is tried first, then a search with FindFirst. If both fail error 15 is
    // raised, so callers get a valid index and need no test.
    int index = -1;
    if (FDMHandle->CDir.FileExists(fileName, index))
        return index;
    TZFArchiveItem f;
    if (FindFirst(fileName, f, 10431, QString()))
        return f.Handle.ItemNo;
    throw EZFException(15, {fileName}, this);
}

void TZFBaseArchiver::ExtractToStream(const QString& fileName, TStream* stream)
{
    CheckOpen();
    CheckNoTransaction();
    FProgressEnabled = true;
    FCancel = false;
    FProcessedFileNo = 0;
    FProcessedFileCount = 1;
    // Recursion is off during the lookup so that a plain name is not searched for in other
    // folders. The old setting is restored both after success and before the exception goes on.
    const bool recurse = FOptions.Recurse;
    FOptions.Recurse = false;
    int index;
    bool cancel = false;
    try {
        DoOverallProgress(0, poExtract, ppStart, cancel);
        index = FindItemForStream(fileName);
    } catch (...) {
        FOptions.Recurse = recurse;
        throw;
    }
    FOptions.Recurse = recurse;
    bool skipped = false;
    // Cancelling and skipping raise no error; the stream then holds whatever was written up to
    // that point, and the closing events below are still sent.
    if (!ExtractItemData(index, stream, 0, 0, skipped) && !FCancel && !FExtractCorruptedFiles)
        throw EZFException(8, this);
    DoFileProgress(FDMHandle->CDir.GetItemPtr(index)->Name, 100, poExtract, ppEnd, cancel);
    DoOverallProgress(100, poExtract, ppEnd, cancel);
}

void TZFBaseArchiver::ExtractToBuffer(const QString& fileName, void* buffer, int count, int64_t startPosition)
{
    CheckOpen();
    CheckNoTransaction();
    // Progress comes back on however the call ends: a name not found raises before the data.
    FProgressEnabled = false;
    const auto progressBack = qScopeGuard([this] { FProgressEnabled = true; });
    FCancel = false;
    const int index = FindItemForStream(fileName);
    // The data is collected here first, so a failed item raises its error before the caller's
    // buffer has been touched.
    TMemoryStream memory;
    bool skipped = false;
    // A count above zero reads just that window and skips the whole-item checks. Otherwise the
    // start position is ignored and the complete item is read and checked.
    const bool ok = ExtractItemData(index, &memory, count > 0 ? startPosition : 0, qMax(0, count), skipped);
    if (!ok && !FExtractCorruptedFiles)
        throw EZFException(8, this);
    memory.SetPosition(0);
    memory.ReadBuffer(buffer, count);
}

void TZFBaseArchiver::ExtractToString(const QString& fileName, QString& text)
{
    CheckOpen();
    CheckNoTransaction();
    // Progress comes back on however the call ends: a name not found raises before the data.
    FProgressEnabled = false;
    const auto progressBack = qScopeGuard([this] { FProgressEnabled = true; });
    FCancel = false;
    const int index = FindItemForStream(fileName);
    TMemoryStream memory;
    bool skipped = false;
    const bool ok = ExtractItemData(index, &memory, 0, 0, skipped);
    if (!ok && !FExtractCorruptedFiles)
        throw EZFException(8, this);
    // The bytes are decoded with the process's ANSI code page, whatever encoding the file had. The
    // text changes only after the item has been read, so an error leaves it as it was.
    text = StringFromCodePage(memory.Bytes(), ProcessAnsiCodePage);
}

bool TZFBaseArchiver::IsFilePasswordValid(const QString& fileName, const QByteArray& password)
{
    CheckOpen();
    TZFArchiveItem f;
    if (!FindFirst(fileName, f, 10431, QString()))
        throw EZFException(42, {fileName}, this);
    const int index = f.Handle.ItemNo;
    const TDirItem item = FDMHandle->CDir.GetItem(index);
    // An item that is not encrypted accepts every password.
    if (!(item.CentralDir.genPurposeFlag & 1))
        return true;
    if (item.CompressionMethod != 0 && item.CompressionMethod != 8)
        return false;
    uint8_t header[LocalHeaderSize];
    const int64_t headerAt = item.LocalHeaderOffset();
    if (FCompressedStream->Seek(headerAt, soBeginning) != headerAt ||
        FCompressedStream->Read(header, LocalHeaderSize) != LocalHeaderSize)
        return false;
    const TZFZipLocalHeader local = TZFZipLocalHeader::FromBytes(header);
    // Reading the header left the archive behind its fixed part, so a relative move over the name
    // and extra field reaches the start of the encrypted data.
    FCompressedStream->Seek(local.nameLength + local.extraLength, soCurrent);
    bool right = false;
    if (item.ZFEncryptionAlgorithm != caPkzipClassic && item.CentralDir.extractVersion < OwnVariantVersion) {
        const int strength = item.ZFEncryptionAlgorithm == caAES_128   ? 128
                             : item.ZFEncryptionAlgorithm == caAES_192 ? 192
                                                                       : 256;
        auto transform = CreateAESEncryption(strength, 2, item.CompressionMethod);
        transform->Initialize(Decryption, item);
        transform->GenerateKey(password);
        right = transform->LoadFileStorageStartBlock(*FCompressedStream, 0) && transform->CheckPassword(password, item);
    } else {
        uint8_t check[12];
        if (FCompressedStream->Read(check, 12) != 12)
            return false;
        TZipKeys keys;
        InitZipKeysAndDecryptHeader(password, keys, check);
        const uint8_t expected = (item.CentralDir.genPurposeFlag & 8) ? uint8_t(item.CentralDir.lastModTime >> 8)
                                                                      : uint8_t(item.CentralDir.crc32 >> 24);
        // This quick test rejects most wrong passwords without reading the data. One byte can
        // match by chance, so a password that passes is confirmed by the full read below.
        right = check[11] == expected;
    }
    if (!right)
        return false;
    const QByteArray saved = FPassword;
    const bool savedProgress = FProgressEnabled;
    // ReadItemData takes the password from FPassword and would ask the user if it did not fit, so
    // the one to test is put in its place with the event switched off. All three fields are set
    // back after the read.
    FNoPasswordEvent = true;
    FPassword = password;
    FProgressEnabled = false;
    bool valid = false;
    try {
        TNullStream sink;
        bool skipped = false;
        valid = ExtractItemData(index, &sink, 0, 0, skipped);
    } catch (const EZFException&) {
        // An error raised while reading counts as a wrong password instead of reaching the caller.
        valid = false;
    }
    FNoPasswordEvent = false;
    FPassword = saved;
    FProgressEnabled = savedProgress;
    return valid;
}
