// Preparing changes: adding files found by masks (and moving them), adding from streams,
// buffers and strings, freshening, deleting, renaming, changing attributes and comments, and
// merging another archive. Each operation runs in its own transaction, which commits at the
// outermost EndUpdate.
#include "zip/ZipArchiver.h"

#include "platform/rtl/CodePage.h"
#include "platform/rtl/FileAttributes.h"
#include "platform/rtl/ProcessCodePages.h"

#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <algorithm>

namespace {

// Turns requests into entries of the archive's directory, FDMHandle->CDir, and marks them with an
// Operation and the Modified flag; apart from merging, no archive data is written here. Files
// found by masks travel from AddByMasks through ScanMask and ConsiderPath to FindOrAddItem, which
// settles clashes and calls FillItem; streams, buffers and strings join that path at
// FindOrAddItem. Freshening, deleting and attribute or comment changes first tag items with
// TagFiles, then work on the tagged ones inside InTransaction. FCurrentDir is a snapshot of the
// working directory that path resolution relies on, so it is set before paths are resolved.
// MergeWith stands apart: it writes to the archive directly and carries its own way back.
bool HasWildcards(const QString& text)
{
    return text.contains(u'*') || text.contains(u'?');
}

// Gives the present moment in the same packed form as the times stored in items, so the two can be
// compared as plain integers.
uint32_t DosNow()
{
    return DosDateTimeFromTime(time(nullptr));
}

// A TDateTime (days since 1899-12-30, local time) as a DOS date-time; 0 means now.
uint32_t DosOfDateTime(double dateTime)
{
    // Zero doubles as the "now" marker, so midnight of 1899-12-30 itself can't be requested.
    if (dateTime == 0)
        return DosNow();
    const QDateTime epoch(QDate(1899, 12, 30), QTime(0, 0));
    // A day has 86400000 ms. The cast truncates towards zero, so half a millisecond is added away
    // from zero to round to the nearest one: 1.5 becomes 129600000 ms, which is 1899-12-31 12:00.
    const QDateTime when = epoch.addMSecs(qint64(dateTime * 86400000.0 + (dateTime >= 0 ? 0.5 : -0.5)));
    return DosDateTimeFromTime(time_t(when.toSecsSinceEpoch()));
}

// Runs an operation's work inside its own transaction; an exception cancels it.
template <class Work>
void InTransaction(TZFBaseArchiver& archiver, Work&& work)
{
    // BeginUpdate stands outside the try block, so a failure to open the transaction is not
    // answered with a CancelUpdate that has nothing to match.
    archiver.BeginUpdate();
    try {
        work();
    } catch (...) {
        archiver.CancelUpdate();
        throw;
    }
    // EndUpdate is also outside the try block: an exception it raises goes straight to the caller
    // and CancelUpdate is not called here.
    archiver.EndUpdate();
}

} // namespace

// Name, attributes and comment are passed by reference, so the handler can replace them before the
// item is looked up. Without a handler they stay as the caller gave them.
void TZFBaseArchiver::DoStoreFile(QString& fileName, uint32_t& fileAttr, QByteArray& comment,
                                  const QString& originalFileName)
{
    if (OnStoreFile)
        OnStoreFile(this, fileName, fileAttr, comment, originalFileName);
}

// ---------------------------------------------------------------------------------------
// Items

void TZFBaseArchiver::FillItem(TDirItem& item, const QString& name, bool folder, uint32_t dosTime,
                               const QString& source)
{
    // Refills an item as if it were new. Operation, Comment and ExtraFields are not touched here,
    // so callers deal with them themselves.
    UpdateCompressionMethod();
    item.Name = name;
    item.StoredName.reset();
    item.Modified = true;
    item.Password = FPassword;
    item.SrcFileName = source;
    item.CompressionMode = folder ? 0 : uint8_t(FCompressionMode);
    // The whole central header is replaced, which wipes sizes and attributes of an earlier
    // version. Callers therefore write externalAttr and the uncompressed size after this call, not
    // before it.
    item.CentralDir = TZFZipCentralDir();
    TZFZipCentralDir& cd = item.CentralDir;
    cd.signature = isZIPFormat ? ZipCentralSignature : ZipOwnCentralSignature;
    cd.compMethod = FCompressionMethod;
    cd.extractVersion = isZIPFormat ? (FOptions.OEMFileNames ? 20 : 2836) : OwnVariantVersion;
    cd.versionMadeBy = cd.extractVersion;
    // Bit 0 of the general purpose flag marks an encrypted entry in the ZIP format.
    cd.genPurposeFlag = FPassword.isEmpty() ? 0 : 1;
    // The packed value holds the date in its high 16 bits and the time in the low 16: 0x58210000
    // gives date 0x5821, which is 2024-01-01, and time 0, midnight.
    cd.lastModTime = uint16_t(dosTime & 0xFFFF);
    cd.lastModDate = uint16_t(dosTime >> 16);
    cd.crc32 = 0xFFFFFFFF;
    // A folder has no data, so it gets method 0 and a zero checksum. The flag is assigned, not
    // combined, which also drops the encryption bit that a password set above.
    if (folder) {
        cd.compMethod = 0;
        cd.crc32 = 0;
        cd.genPurposeFlag = 2;
    }
    // Copied after the folder case, so that the item and its header name the same method.
    item.CompressionMethod = cd.compMethod;
    item.bHugeFile = false;
    item.Zip64ExtInfo = TZFZip64ExtendedInfo();
}

// Returns the index of the item to be filled further, or -1 when an existing item is kept. With
// appendNew the lookup is skipped, so a second item of the same name can be appended.
int TZFBaseArchiver::FindOrAddItem(QString name, uint32_t& attributes, QByteArray& comment, const QString& original,
                                   uint32_t dosTime, bool appendNew)
{
    // The store handler runs before the lookup, so the name it hands back is the one checked for a
    // clash and stored.
    QString shown = name;
    DoStoreFile(shown, attributes, comment, original);
    name = shown;
    TZFDirArray& dir = FDMHandle->CDir;
    int index = -1;
    if (!appendNew && dir.FileExists(name, index)) {
        const TDirItem& item = *dir.GetItemPtr(index);
        // With the date above the time, a larger number is a later moment, and the tests below
        // need no unpacking.
        const uint32_t itemTime = uint32_t(item.CentralDir.lastModDate) << 16 | item.CentralDir.lastModTime;
        bool replace = false;
        switch (FOptions.OverwriteMode) {
        case omPrompt: {
            QString destination = name;
            replace = false;
            // Only the answer in replace is used afterwards; destination is a local copy and the
            // item keeps its name.
            DoConfirmOverwrite(original, destination, replace);
            break;
        }
        case omAlways: replace = true; break;
        case omNever: replace = false; break;
        // The comparison is strict, so equal times keep the existing item. DOS times count in
        // steps of two seconds, so two versions saved within one step look equal.
        case omIfNewer: replace = dosTime > itemTime; break;
        case omIfOlder: replace = dosTime < itemTime; break;
        }
        if (!replace)
            return -1;
        TDirItem* replaced = dir.GetItemPtr(index);
        // The item may still hold a stream from an earlier add in the same transaction; it is let
        // go before the item is filled from its new source.
        replaced->ReleaseStream();
        replaced->Operation = poUpdate;
    } else {
        index = dir.Count();
        dir.SetCount(index + 1);
        TDirItem fresh;
        fresh.Name = name;
        fresh.Operation = poAdd;
        dir.SetItem(index, fresh);
    }
    TDirItem& item = *dir.GetItemPtr(index);
    const TZFProcessOperation operation = item.Operation;
    // The trailing slash alone decides whether the item is a folder, so callers must have put it
    // on or taken it off by now.
    const bool folder = name.endsWith(u'/');
    FillItem(item, name, folder, dosTime, original);
    item.Operation = operation;
    item.CentralDir.externalAttr = attributes;
    // The length field has 16 bits. Cutting first keeps field and bytes in step: a comment of
    // 70000 bytes is stored as 65535 with length 65535.
    item.Comment = comment.left(0xFFFF);
    item.CentralDir.commentLength = uint16_t(item.Comment.size());
    item.UseOldRijndael = false;
    item.ExtraFields.clear();
    // A rename recorded for the earlier item no longer applies once its content is replaced.
    item.OldName.clear();
    return index;
}

// ---------------------------------------------------------------------------------------
// Adding files by masks

bool TZFBaseArchiver::Excluded(const QString& path, const QStringList& exclusions) const
{
    // Masks fall into three kinds: one starting with a slash is tried on the full path, one
    // without a slash on the last name part, and one with a slash inside on the path below the
    // base folder. The trailing slash of a folder is cut first, or /data/docs/ would have an empty
    // name part instead of docs.
    const QString bare = path.endsWith(u'/') ? path.left(path.size() - 1) : path;
    const QString namePart = bare.mid(bare.lastIndexOf(u'/') + 1);
    const QString base = ResolvePath(FBaseDir, QString(), FCurrentDir);
    // A path outside the base folder gets an empty relative part, so masks with a folder part
    // inside them can't exclude it.
    const QString relative = bare.startsWith(base) ? bare.mid(base.size()) : QString();
    for (QString mask : exclusions) {
        if (mask.isEmpty())
            continue;
        mask.replace(u'\\', u'/');
        // Handled apart from wildcard matching, so that it also covers names without a dot.
        if (mask == QStringLiteral("*.*"))
            return true;
        if (mask.startsWith(u'/')) {
            if (WildcardMatch(bare, mask, true) || WildcardMatch(path, mask, true))
                return true;
            continue;
        }
        if (!mask.contains(u'/')) {
            if (WildcardMatch(namePart, mask, true))
                return true;
            continue;
        }
        if (!relative.isEmpty() && (WildcardMatch(relative, mask, true) || WildcardMatch(relative + u'/', mask, true)))
            return true;
    }
    return false;
}

// Keeps the archive from being read as a source while it is being written. An in-memory archive
// has no file of its own to compare, and the staging file counts only while its name is set.
bool TZFBaseArchiver::IsOwnFile(const QString& path) const
{
    // Resolved paths: a folder named through a link (TempDir, BaseDir or the archive's own
    // name) still leads to the same file.
    const QString real = RealPath(path);
    return (!FInMemory && real == RealPath(ArchiveName())) ||
           (!FSpanStaging.isEmpty() && real == RealPath(FSpanStaging));
}

// The result tells whether the path was accepted, not whether an item changed: it is false for an
// excluded or refused path, but true when the overwrite rule keeps the existing item. ScanMask
// relies on this to decide whether to enter a folder.
bool TZFBaseArchiver::ConsiderPath(const QString& path, bool folder, int attributes, int64_t size, uint32_t dosTime,
                                   const QStringList& exclusions, bool move)
{
    if (Excluded(path, exclusions))
        return false;
    bool confirm = true;
    DoConfirmProcessFile(path, move ? poMove : poAdd, confirm);
    if (!confirm)
        return false;
    QString stored = MakeStoredName(path, FBaseDir, FOptions.StorePath, FCurrentDir);
    if (folder)
        stored += u'/';
    // Zero or a negative value carries no usable attributes, so the archive bit stands in for it.
    uint32_t attributesStored = uint32_t(attributes > 0 ? attributes : 0x20);
    QByteArray comment;
    const int index = FindOrAddItem(stored, attributesStored, comment, path, dosTime);
    if (index < 0)
        return true;
    TDirItem& item = *FDMHandle->CDir.GetItemPtr(index);
    // Replaces the poAdd or poUpdate that FindOrAddItem has just set, for new and replaced items
    // alike.
    if (move)
        item.Operation = poMove;
    if (!folder) {
        // These masks follow the same matching rules as exclusions, since Excluded does the test;
        // the first match is enough. Folders are left out because FillItem has already set their
        // mode and method to 0.
        for (int i = 0; i < FNoCompressionMasks.Count(); ++i)
            if (Excluded(path, {FNoCompressionMasks.Strings(i)})) {
                item.CompressionMode = 0;
                item.CentralDir.compMethod = (FCompressionMethod == 0 || FCompressionMethod == 8) ? 0 : 255;
                item.CompressionMethod = item.CentralDir.compMethod;
                break;
            }
    }
    // 0xFFFFFFFF in the 32-bit field means that the real size is in the Zip64 record, so that
    // exact size must go there as well: 4294967294 still fits, 4294967295 does not.
    if (size >= 0xFFFFFFFF || FZip64Mode == zmAlways) {
        item.bHugeFile = true;
        item.CentralDir.unCompSize = 0xFFFFFFFF;
        item.Zip64ExtInfo.uncompSize = size;
    } else {
        item.CentralDir.unCompSize = uint32_t(size);
    }
    return true;
}

// Scans one folder and calls itself for subfolders, taking matching files before going deeper. The
// visited list is shared by the whole recursion for one mask.
void TZFBaseArchiver::ScanMask(const QString& folder, const QString& mask, int searchAttr,
                               const QStringList& exclusions, bool move,
                               std::vector<std::pair<uint64_t, uint64_t>>& visited)
{
    // A relative mask is resolved against the folder scanned; an absolute one stands as it is.
    const QString resolved = mask.startsWith(u'/') ? mask : IncludeTrailingSlash(folder) + mask;
    const int slash = int(resolved.lastIndexOf(u'/'));
    const QString scanFolder = resolved.left(slash + 1);
    const QString pattern = resolved.mid(slash + 1);
    // A mask that ends in a slash names nothing inside the folder and so adds nothing.
    if (pattern.isEmpty())
        return;
    uint64_t device = 0, inode = 0;
    // A folder that is missing or can't be identified ends this branch quietly, without an error.
    if (!FolderIdentity(scanFolder, device, inode))
        return;
    // A folder reached twice (through a link) is not entered again: link cycles end.
    const auto identity = std::make_pair(device, inode);
    if (std::find(visited.begin(), visited.end(), identity) != visited.end())
        return;
    // Recorded before any subfolder is entered, so a link from below that leads back here is
    // recognised.
    visited.push_back(identity);

    std::vector<TFolderEntry> entries;
    if (!ListFolder(scanFolder, entries))
        return;
    // Sorting makes the order of new items independent of the order in which the file system lists
    // them.
    std::sort(entries.begin(), entries.end(),
              [](const TFolderEntry& a, const TFolderEntry& b) { return a.Name < b.Name; });
    // Without the folder bit, a filter of faDirectory alone becomes 0, shares no bit with a file
    // and takes none.
    const int fileAttr = searchAttr & ~faDirectory;
    for (const TFolderEntry& entry : entries) {
        if (entry.Attributes & faDirectory)
            continue;
        if (!WildcardMatch(entry.Name, pattern, true))
            continue;
        // The search lists a hidden or system file only when it is asked for; a file listed is
        // taken when its attributes share a bit with the filter.
        if (!SearchAttrFinds(entry.Attributes, fileAttr) || !(entry.Attributes & fileAttr))
            continue;
        const QString path = scanFolder + entry.Name;
        if (IsOwnFile(path))
            continue;
        ConsiderPath(path, false, entry.Attributes, entry.Size, entry.DosTime, exclusions, move);
    }
    // Subfolders matter if folder items are wanted or the search recurses; otherwise the files
    // above were the whole job.
    if (!(searchAttr & faDirectory) && !FOptions.Recurse)
        return;
    // Subfolders: one that the mask names is an item itself and is entered only when it is
    // taken; the others are searched for the mask when recursing (a mask with a folder part
    // reaches deeper only through its wildcards).
    const bool maskHasFolder = mask.contains(u'/');
    for (const TFolderEntry& entry : entries) {
        if (!(entry.Attributes & faDirectory))
            continue;
        const QString path = scanFolder + entry.Name + u'/';
        // An excluded folder is passed over here together with its contents, before the mask is
        // even compared with its name.
        if (Excluded(path, exclusions))
            continue;
        const QString subfolder = scanFolder + entry.Name;
        // The second test puts a dot at the end, so a folder such as docs can match *.* although
        // its name has none.
        const bool named = WildcardMatch(entry.Name, pattern, true) || WildcardMatch(entry.Name + u'.', pattern, true);
        if ((searchAttr & faDirectory) && named) {
            if (ConsiderPath(path, true, entry.Attributes, 0, entry.DosTime, exclusions, move))
                ScanMask(subfolder, pattern, searchAttr, exclusions, move, visited);
        } else if (FOptions.Recurse) {
            // A plain mask such as *.txt is passed on whole. One with a folder part continues with
            // its last part, and only if the resolved path has a wildcard, so sub/readme.txt is
            // looked for in that one folder.
            if (!maskHasFolder)
                ScanMask(subfolder, mask, searchAttr, exclusions, move, visited);
            else if (HasWildcards(resolved))
                ScanMask(subfolder, pattern, searchAttr, exclusions, move, visited);
        }
    }
}

void TZFBaseArchiver::AddByMasks(const QStringList& masks, int searchAttr, const QStringList& exclusions, bool move)
{
    // The local object leaves the engine again on normal return and on an exception, so the calls
    // stay paired.
    ZipEngineEnter();
    struct Leave {
        ~Leave() { ZipEngineLeave(); }
    } leave;
    // Taken once for the operation and reused by Excluded and ConsiderPath, so one run resolves
    // its paths against one directory.
    FCurrentDir = QDir::currentPath();
    const QString base = ResolvePath(FBaseDir, QString(), FCurrentDir);
    for (QString mask : masks) {
        mask.replace(u'\\', u'/');
        if (mask.startsWith(QStringLiteral("./")))
            mask.remove(0, 2);
        if (mask.isEmpty())
            continue;
        // A lone slash stands for the contents of the base folder, not for the root of the file
        // system.
        if (mask == QStringLiteral("/"))
            mask = QStringLiteral("*");
        if (mask.startsWith(u'/') && !HasWildcards(mask)) {
            // An absolute path without wildcards names one file or folder.
            const QFileInfo info(mask);
            if (!info.exists())
                continue;
            const int attributes = FileGetAttr(mask);
            if (!SearchAttrFinds(attributes, searchAttr))
                continue;
            if (info.isDir()) {
                if (searchAttr & faDirectory) {
                    ConsiderPath(IncludeTrailingSlash(mask), true, attributes, 0,
                                 DosDateTimeFromTime(info.lastModified().toSecsSinceEpoch()), exclusions, move);
                }
                continue;
            }
            if (IsOwnFile(mask))
                continue;
            ConsiderPath(mask, false, attributes, info.size(),
                         DosDateTimeFromTime(info.lastModified().toSecsSinceEpoch()), exclusions, move);
            continue;
        }
        // The list starts empty for each mask, so a later mask can scan the same folders again. A
        // file that two masks match meets its own item the second time, and OverwriteMode decides.
        std::vector<std::pair<uint64_t, uint64_t>> visited;
        ScanMask(base, mask, searchAttr, exclusions, move, visited);
    }
}

// The checks come before the transaction opens, so an exception from them leaves nothing to
// cancel.
void TZFBaseArchiver::AddFiles()
{
    CheckOpen();
    CheckSplit();
    InTransaction(*this, [&] { AddByMasks(FFileMasks.ToStringList(), FOptions.SearchAttr, FExclusionMasks.ToStringList(), false); });
}

void TZFBaseArchiver::AddFiles(const QString& fileMask, int searchAttr, const QString& exclusionMask)
{
    CheckOpen();
    CheckSplit();
    QStringList exclusions;
    // An empty mask means no exclusions; the archiver's own FExclusionMasks are not consulted in
    // this overload.
    if (!exclusionMask.isEmpty())
        exclusions << exclusionMask;
    InTransaction(*this, [&] { AddByMasks({fileMask}, searchAttr, exclusions, false); });
}

// Takes the same path as adding, except that ConsiderPath marks the items poMove. The source files
// are not removed here.
void TZFBaseArchiver::MoveFiles()
{
    CheckOpen();
    CheckSplit();
    InTransaction(*this, [&] { AddByMasks(FFileMasks.ToStringList(), FOptions.SearchAttr, FExclusionMasks.ToStringList(), true); });
}

void TZFBaseArchiver::MoveFiles(const QString& fileMask, int searchAttr, const QString& exclusionMask)
{
    CheckOpen();
    QStringList exclusions;
    if (!exclusionMask.isEmpty())
        exclusions << exclusionMask;
    InTransaction(*this, [&] { AddByMasks({fileMask}, searchAttr, exclusions, true); });
}

// ---------------------------------------------------------------------------------------
// Streams, buffers and strings

void TZFBaseArchiver::AddFromStream(const QString& fileName, TStream* stream, bool copyToBuffer, int64_t position,
                                    int64_t count, int attr, double dateTime)
{
    // The index is dropped, so a caller can't tell from this method that an existing item was
    // kept.
    AddStreamItem(fileName, stream, copyToBuffer, position, count, attr, dateTime, false);
}

// Returns the item's index, or -1 if the overwrite rule kept the old item. With copyToBuffer the
// item owns a private copy; without it the item holds the caller's pointer, and the stream must
// stay alive as long as the item may read it.
int TZFBaseArchiver::AddStreamItem(const QString& fileName, TStream* stream, bool copyToBuffer, int64_t position,
                                   int64_t count, int attr, double dateTime, bool appendNew)
{
    CheckOpen();
    CheckSplit();
    if (!stream)
        throw EZFException(6, this);
    const bool progress = FProgressEnabled;
    // Progress stays off through EndUpdate, so a commit that happens there is silent too. The
    // destructor puts the flag back after that, also on an exception.
    FProgressEnabled = false;
    struct Restore {
        bool& Flag;
        bool Value;
        ~Restore() { Flag = Value; }
    } restore{FProgressEnabled, progress};
    int index = -1;
    InTransaction(*this, [&] {
        QString name = fileName;
        name.replace(u'\\', u'/');
        const bool folder = attr & faDirectory;
        // FindOrAddItem tells folders by the trailing slash, so the name is brought in line with
        // attr: docs/ without faDirectory becomes docs, and docs with it becomes docs/.
        if (name.endsWith(u'/') && !folder)
            name.chop(1);
        if (folder && !name.endsWith(u'/'))
            name += u'/';
        uint32_t attributes = uint32_t(attr);
        QByteArray comment;
        const uint32_t dosTime = DosOfDateTime(dateTime);
        index = FindOrAddItem(name, attributes, comment, QString(), dosTime, appendNew);
        if (index < 0)
            return;
        TDirItem& item = *FDMHandle->CDir.GetItemPtr(index);
        item.CentralDir.externalAttr = uint32_t(attr);
        item.SrcFileName.clear();
        // A position past the end gives 0 instead of a negative amount. A count of 0 or less means
        // everything from position on: a stream of 100 bytes at position 40 yields 60, and a count
        // of 80 is cut to 60 as well.
        const int64_t available = qMax<int64_t>(0, stream->Size() - position);
        const int64_t take = count > 0 ? qMin(count, available) : available;
        if (copyToBuffer) {
            auto* copy = new TMemoryStream;
            // The caller's stream gets its position back after the copy.
            const qint64 old = stream->Position();
            stream->SetPosition(position);
            if (take > 0)
                copy->CopyFrom(*stream, take);
            stream->SetPosition(old);
            item.Stream = copy;
            item.bDestroyStream = true;
            // The copy holds nothing but the chosen range, so the item reads it from the start,
            // whatever position was in the source.
            item.Position = 0;
            item.StreamCount = 0;
        } else {
            item.Stream = stream;
            item.bDestroyStream = false;
            item.Position = position;
            item.StreamCount = take;
        }
        if (take >= 0xFFFFFFFF || FZip64Mode == zmAlways) {
            item.bHugeFile = true;
            item.CentralDir.unCompSize = 0xFFFFFFFF;
            item.Zip64ExtInfo.uncompSize = take;
        } else {
            item.CentralDir.unCompSize = uint32_t(take);
        }
    });
    return index;
}

void TZFBaseArchiver::AddFromBuffer(const QString& fileName, const void* buffer, int count, int attr, double dateTime)
{
    TMemoryStream stream;
    if (count > 0)
        stream.WriteBuffer(buffer, count);
    // The stream is a local object that dies on return, so the copy requested by the true argument
    // is essential. A count of 0 or less gives an empty item.
    AddFromStream(fileName, &stream, true, 0, 0, attr, dateTime);
}

void TZFBaseArchiver::AddFromString(const QString& fileName, const QString& text, int attr, double dateTime)
{
    // The item holds bytes in the ProcessAnsiCodePage encoding, so whoever reads it back must
    // decode with the same code page.
    const QByteArray bytes = CodePageFromString(text, ProcessAnsiCodePage);
    AddFromBuffer(fileName, bytes.constData(), int(bytes.size()), attr, dateTime);
}

// ---------------------------------------------------------------------------------------
// Freshening and deleting

void TZFBaseArchiver::UpdateFiles()
{
    UpdateFiles(QString(), FOptions.SearchAttr, QString());
}

void TZFBaseArchiver::UpdateFiles(const QString& fileMask, int searchAttr, const QString& exclusionMask)
{
    CheckOpen();
    CheckSplit();
    // An empty mask calls TagFiles with its last argument true, and searchAttr and exclusionMask
    // are then ignored. Tagging comes before the transaction, so an exception there needs no
    // cancel.
    if (fileMask.isEmpty())
        TagFiles(QString(), 0, QString(), true);
    else
        TagFiles(fileMask, searchAttr, exclusionMask, false);
    InTransaction(*this, [&] {
        FCurrentDir = QDir::currentPath();
        ProcessTagged(poUpdate);
    });
}

// Replaces one item by the file its name leads to below the base folder. A bad index or a missing
// transaction raises an exception; a folder item, a missing file or a refused overwrite just
// leaves the item unchanged.
void TZFBaseArchiver::UpdateFile(int index)
{
    if (!FDMHandle || index < 0 || index >= FDMHandle->CDir.Count())
        throw EZFException(24, this);
    if (FUpdateCount <= 0)
        throw EZFException(25, this);
    TZFDirArray& dir = FDMHandle->CDir;
    // UpdateFiles sets this beforehand; a caller that opened the transaction itself may arrive
    // with it empty.
    if (FCurrentDir.isEmpty())
        FCurrentDir = QDir::currentPath();
    const QString base = ResolvePath(FBaseDir, QString(), FCurrentDir);
    TDirItem& item = *dir.GetItemPtr(index);
    if (item.IsFolder())
        return;
    const QString path = ResolvePath(base, item.Name, FCurrentDir);
    const QFileInfo info(path);
    // The archive being rewritten is never the source of one of its items.
    if (!info.isFile() || IsOwnFile(path))
        return;
    // The read-only bit tested is the one stored in the archive, not that of the file on disk.
    if (!FOptions.ReplaceReadOnly && (item.CentralDir.externalAttr & faReadOnly))
        return;
    const uint32_t fileTime = DosDateTimeFromTime(info.lastModified().toSecsSinceEpoch());
    const uint32_t itemTime = uint32_t(item.CentralDir.lastModDate) << 16 | item.CentralDir.lastModTime;
    bool replace = false;
    switch (FOptions.OverwriteMode) {
    case omPrompt: {
        QString destination = item.Name;
        DoConfirmOverwrite(path, destination, replace);
        break;
    }
    case omAlways: replace = true; break;
    case omNever: replace = false; break;
    case omIfNewer: replace = fileTime > itemTime; break;
    case omIfOlder: replace = fileTime < itemTime; break;
    }
    if (!replace)
        return;
    // The item is refilled from the file: its time and attributes, a comment that starts
    // empty. It keeps its stored name, which found the file; a stream still pending for it
    // gives way to the file, as a replaced item's does.
    const int attributes = FileGetAttr(path);
    item.ReleaseStream();
    FillItem(item, item.Name, false, fileTime, path);
    // A negative result carries no attributes, so the archive bit is used instead; zero is kept as
    // it is.
    item.CentralDir.externalAttr = uint32_t(attributes >= 0 ? attributes : faArchive);
    item.Comment.clear();
    item.ExtraFields.clear();
    item.Operation = poUpdate;
    const int64_t size = info.size();
    if (size >= 0xFFFFFFFF || FZip64Mode == zmAlways) {
        item.bHugeFile = true;
        item.CentralDir.unCompSize = 0xFFFFFFFF;
        item.Zip64ExtInfo.uncompSize = size;
    } else {
        item.CentralDir.unCompSize = uint32_t(size);
    }
}

void TZFBaseArchiver::DeleteFiles()
{
    DeleteFiles(QString(), FOptions.SearchAttr, QString());
}

void TZFBaseArchiver::DeleteFiles(const QString& fileMask, int searchAttr, const QString& exclusionMask)
{
    CheckOpen();
    CheckSplit();
    if (fileMask.isEmpty())
        TagFiles(QString(), 0, QString(), true);
    else
        TagFiles(fileMask, searchAttr, exclusionMask, false);
    // The items were tagged beforehand, so the transaction covers just the removal of the tagged
    // ones.
    InTransaction(*this, [&] { ProcessTagged(poDelete); });
}

// Works only inside a transaction the caller has opened, unlike DeleteFiles, which opens its own.
void TZFBaseArchiver::DeleteFile(int index)
{
    if (!FDMHandle || index < 0 || index >= FDMHandle->CDir.Count())
        throw EZFException(21, this);
    if (FUpdateCount <= 0)
        throw EZFException(22, this);
    FDMHandle->CDir.DeleteItem(index);
}

// ---------------------------------------------------------------------------------------
// Renaming and changing attributes and comments

void TZFBaseArchiver::RenameItem(int index, const QString& renamed)
{
    TZFDirArray& dir = FDMHandle->CDir;
    TDirItem& item = *dir.GetItemPtr(index);
    if (renamed == item.Name)
        return;
    // Only the first rename is recorded: after a to b to c, OldName is still a.
    if (item.OldName.isEmpty())
        item.OldName = item.Name;
    dir.SetItemName(index, renamed);
    // The header counts bytes, not characters: é.txt has 5 characters but a length of 6.
    item.CentralDir.nameLength = uint16_t(renamed.toUtf8().size());
    // An item waiting to be added or updated keeps that operation, since its new data is still to
    // be written, and simply carries the new name. Unchanged items and those with just an
    // attribute or comment change become poRename.
    if (!item.Modified || item.Operation == poChangeAttr || item.Operation == poChangeComment) {
        item.Modified = true;
        item.Operation = poRename;
    }
    RenameUnicodeNameBlocks(item.ExtraFields, renamed);
}

void TZFBaseArchiver::RenameFile(const QString& oldName, const QString& newName)
{
    CheckOpen();
    QString from = oldName, to = newName;
    from.replace(u'\\', u'/');
    to.replace(u'\\', u'/');
    // Both names lose a trailing slash, so a folder can be given with or without one; the item's
    // own slash is put back later.
    if (from.endsWith(u'/'))
        from.chop(1);
    if (to.endsWith(u'/'))
        to.chop(1);
    // The first item the name finds; a folder item is also found by its stored name.
    TZFArchiveItem found;
    if (!FindFirst(from, found, 10431, QString()) && !FindFirst(from + u'/', found, 10431, QString()))
        throw EZFException(30, {oldName}, this);
    const int index = found.Handle.ItemNo;
    TZFDirArray& dir = FDMHandle->CDir;
    const TDirItem& item = *dir.GetItemPtr(index);
    const bool folder = item.IsFolder();
    // For a folder stored as docs/ this gives bare docs and trailing /, while a file has an empty
    // trailing part.
    const QString bare = item.Name.endsWith(u'/') ? item.Name.left(item.Name.size() - 1) : item.Name;
    const QString trailing = item.Name.mid(bare.size());
    // The name changes where it equals the old name: as a whole, or in its last part (by which
    // the search found it). The old name standing inside a part is left alone.
    const QString lowerBare = LowerCase(bare);
    const QString lowerFrom = LowerCase(from);
    QString renamedBare;
    // Comparison ignores case, but the part kept in front is cut from the original spelling:
    // Work/Docs with docs renamed to papers becomes Work/papers. If neither test holds, the method
    // returns without a change or an error.
    if (lowerBare == lowerFrom)
        renamedBare = to;
    else if (lowerBare.endsWith(u'/' + lowerFrom))
        renamedBare = bare.left(bare.size() - from.size()) + to;
    else
        return;
    InTransaction(*this, [&] {
        RenameItem(index, renamedBare + trailing);
        if (!folder)
            return;
        // Everything below a renamed folder moves with it, at any depth.
        const QString oldPrefix = lowerBare + u'/';
        // The slash at the end of both prefixes keeps docs2/x.txt out when docs is renamed. With
        // papers as the new name, docs/a/b.txt becomes papers/a/b.txt.
        const QString newPrefix = renamedBare + u'/';
        for (int i = 0; i < dir.Count(); ++i) {
            // A copy, because RenameItem changes the name of the item while the old text is still
            // needed.
            const QString name = dir.GetItemPtr(i)->Name;
            // The folder itself is skipped because it already has its new name. Renaming docs to
            // docs/old gives docs/old/, which still starts with docs/ and would otherwise be
            // renamed twice.
            if (i != index && LowerCase(name).startsWith(oldPrefix))
                RenameItem(i, newPrefix + name.mid(oldPrefix.size()));
        }
    });
}

void TZFBaseArchiver::ChangeItems(const QString& fileMask, int notFound, const std::function<void(TDirItem&)>& change,
                                  TZFProcessOperation operation)
{
    CheckOpen();
    // If nothing matches, the caller's error code is raised before a transaction is opened.
    if (TagFiles(fileMask, 10431, QString(), false) == 0)
        throw EZFException(notFound, {fileMask}, this);
    InTransaction(*this, [&] {
        TZFDirArray& dir = FDMHandle->CDir;
        for (int i = 0; i < dir.Count(); ++i) {
            TDirItem& item = *dir.GetItemPtr(i);
            if (!item.Tagged)
                continue;
            change(item);
            // An item that already has a pending operation keeps it, and the change goes along: a
            // comment set on a file waiting to be added doesn't turn the add into poChangeComment.
            if (!item.Modified) {
                item.Modified = true;
                item.Operation = operation;
            }
        }
    });
}

void TZFBaseArchiver::ChangeFilesAttr(const QString& fileMask, uint32_t newAttr)
{
    ChangeItems(fileMask, 31,
                [newAttr](TDirItem& item) {
                    // The folder bit is carried over, so a folder stays one even if newAttr lacks
                    // the bit.
                    const bool folder = item.CentralDir.externalAttr & faDirectory;
                    item.CentralDir.externalAttr = newAttr | (folder ? faDirectory : 0);
                },
                poChangeAttr);
}

void TZFBaseArchiver::ChangeFilesIntAttr(const QString& fileMask, uint32_t newAttr)
{
    // The internal attributes have 16 bits; higher bits of newAttr are dropped, so 0x10001 is
    // stored as 1.
    ChangeItems(fileMask, 38, [newAttr](TDirItem& item) { item.CentralDir.internalAttr = uint16_t(newAttr); },
                poChangeAttr);
}

void TZFBaseArchiver::ChangeFilesComment(const QString& fileMask, const QByteArray& newComment)
{
    ChangeItems(fileMask, 31,
                [&newComment](TDirItem& item) {
                    item.Comment = newComment.left(0xFFFF);
                    item.CentralDir.commentLength = uint16_t(item.Comment.size());
                },
                poChangeComment);
}

// ---------------------------------------------------------------------------------------
// Merging

void TZipArchiver::MergeWith(const QString& archiveFileName)
{
    // Copies the other archive's item data as raw bytes, without unpacking it, over the place
    // where our directory began, then joins the two directories. Since this writes at once instead
    // of queueing changes, it must not run inside a transaction.
    CheckOpen();
    CheckNoTransaction();
    if (IsReadOnlyOpen())
        throw EZFException(32, this);
    TZipArchiver other(nullptr);
    other.SetFileName(archiveFileName);
    other.OpenArchive(fmOpenRead | fmShareDenyNone);
    other.Options()->OverwriteMode = FOptions.OverwriteMode;
    TZFDirManager& dm = *FDMHandle;
    TZFDirManager& theirs = *other.FDMHandle;
    // Kept in a local because it is needed twice: as the place where rewriting starts and as the
    // base for the new offsets.
    const int64_t oldDirectory = dm.CentralDirOffset;
    const int64_t start = theirs.StubSize;
    const int64_t stop = theirs.CentralDirOffset;
    // The copy is taken before anything changes, so restore can bring back the directory in memory
    // along with the file.
    TZFDirArray savedItems;
    savedItems.Assign(dm.CDir);
    // The archive is rewritten from its directory on: the other's items, then the new
    // directory. A merge that fails or is cancelled puts it back byte for byte.
    const auto restore = [&](std::exception_ptr failure) {
        // A cancel passes no failure, so control returns to the caller unless AbandonRewrite
        // itself hands back an exception; whatever it returns is thrown on.
        dm.CDir.Assign(savedItems);
        if (std::exception_ptr raised = AbandonRewrite(failure))
            std::rethrow_exception(raised);
    };
    bool cancel = false;
    try {
        BeginRewrite(oldDirectory);
        other.FCompressedStream->Seek(start, soBeginning);
        QByteArray buffer;
        int64_t done = 0;
        // With nothing to copy the loop is skipped, and the percentage below is never divided by
        // zero.
        const int64_t total = qMax<int64_t>(0, stop - start);
        DoOverallProgress(0, poMerge, ppStart, cancel);
        while (done < total && !cancel) {
            // At most 1 MiB is held in memory at a time: 2.5 MiB goes over as pieces of 1, 1 and
            // 0.5 MiB.
            const int64_t piece = qMin<int64_t>(total - done, 1 << 20);
            buffer.resize(int(piece));
            other.FCompressedStream->ReadBuffer(buffer.data(), piece);
            WriteArchive(buffer.constData(), piece);
            done += piece;
            const double percent = double(done) / double(total) * 100;
            DoFileProgress(archiveFileName, percent, poMerge, ppProcess, cancel);
            // Skipped after a cancel, so the second handler can't overwrite the first one's
            // answer.
            if (!cancel)
                DoOverallProgress(percent, poMerge, ppProcess, cancel);
        }
    } catch (const EWriteCancelled&) {
        // A write cancelled at the disk-full question cancels the merge.
        cancel = true;
    } catch (...) {
        restore(std::current_exception());
    }
    if (cancel) {
        restore(nullptr);
    } else {
        TZFDirArray& mine = dm.CDir;
        // Tags left by earlier operations would make MoveTaggedOffsets shift our own items too.
        mine.ClearTags();
        for (int i = 0; i < theirs.CDir.Count(); ++i) {
            TDirItem item = theirs.CDir.GetItem(i);
            // The tag selects this item for the offset shift. With oldDirectory 5000 and start
            // 200, data at offset 700 in the other archive now lies at 5500.
            item.Tagged = true;
            int existing = -1;
            // The data of both items is already in the archive at this point; the choice settles
            // which directory entry remains.
            if (mine.FileExists(item.Name, existing)) {
                const TDirItem& have = *mine.GetItemPtr(existing);
                const uint32_t haveTime = uint32_t(have.CentralDir.lastModDate) << 16 | have.CentralDir.lastModTime;
                const uint32_t newTime = uint32_t(item.CentralDir.lastModDate) << 16 | item.CentralDir.lastModTime;
                bool replace = false;
                bool stopMerging = false;
                switch (FOptions.OverwriteMode) {
                case omPrompt: {
                    QString destination = FFileName + u'/' + item.Name;
                    DoConfirmOverwrite(archiveFileName + u'/' + item.Name, destination, replace);
                    // A refused prompt ends the loop, so later items of the other archive are left
                    // out, yet those already taken stay and the merge is still saved.
                    stopMerging = !replace;
                    break;
                }
                case omAlways: replace = true; break;
                case omNever: break;
                case omIfNewer: replace = newTime > haveTime; break;
                case omIfOlder: replace = newTime < haveTime; break;
                }
                if (replace)
                    mine.SetItem(existing, item);
                if (stopMerging)
                    break;
                continue;
            }
            const int index = mine.Count();
            mine.SetCount(index + 1);
            mine.SetItem(index, item);
        }
        // The other archive's offsets, less its prefix, now count from our old directory.
        dm.MoveTaggedOffsets(oldDirectory - start);
        try {
            // The directory goes after the copied data and is written before the rewrite is
            // finished; until then restore can still undo the merge.
            dm.SaveDir(true);
            FinishRewrite();
        } catch (const EWriteCancelled&) {
            restore(nullptr);
        } catch (...) {
            restore(std::current_exception());
        }
    }
    // Also reached after a cancelled merge, whereas an exception thrown on by restore skips it.
    DoOverallProgress(100, poMerge, ppEnd, cancel);
}
