// Update transactions and their commit: the archive is rewritten from where the first change
// starts (BeginRewrite, ZipArchiver_File.cpp), new and changed items through the item writer,
// the others copied from what the archive held, and a cancelled or failed commit puts the
// archive back.
#include "zip/ZFZlib.h"
#include "zip/ZipArchiver.h"

#include "platform/rtl/AppPaths.h"
#include "platform/rtl/FileAttributes.h"
#include "platform/rtl/SystemRandom.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <cstring>
#include <zlib.h>

namespace {

constexpr int64_t CopyPiece = 1 << 20;
constexpr uint16_t VersionZip64 = 45;

uint16_t VersionOf(bool oemFileNames)
{
    return oemFileNames ? 20 : 2836;
}

void Put16(uint8_t* at, uint16_t value)
{
    qToLittleEndian(value, at);
}

void Put32(uint8_t* at, uint32_t value)
{
    qToLittleEndian(value, at);
}

void Put64(uint8_t* at, uint64_t value)
{
    qToLittleEndian(value, at);
}

// One block of an extra field as it stands in a header: ID, data size, data.
void AppendExtraBlock(QByteArray& extra, const TZFExtraFieldDataBlock& block)
{
    uint8_t head[4];
    Put16(head, block.headerID);
    Put16(head + 2, uint16_t(block.pData.size()));
    extra += QByteArray(reinterpret_cast<const char*>(head), 4) + block.pData;
}

// Whether a local header's extra field holds a Zip64 block: its data descriptor then gives
// the sizes in 8 bytes each.
bool HasZip64Block(const QByteArray& extra)
{
    // Read from a copy of its own, whose bounds the compiler sees.
    const std::vector<uint8_t> bytes(extra.begin(), extra.end());
    for (size_t at = 0; at + 4 <= bytes.size(); at += 4 + qFromLittleEndian<uint16_t>(bytes.data() + at + 2))
        if (qFromLittleEndian<uint16_t>(bytes.data() + at) == 0x0001)
            return true;
    return false;
}

// The length of the data descriptor at position in source: a signature or none, then the
// CRC and two sizes of 4 bytes, or of 8 with a Zip64 block in the local header. The length
// is taken when a record (or the end) follows it; otherwise the other size width when one
// follows that, as a rebuild confirms descriptors.
int64_t DescriptorLength(TStream& source, int64_t position, bool zip64, uint32_t localSignature)
{
    uint8_t signature[4] = {};
    const bool signed_ = source.Seek(position, soBeginning) == position && source.Read(signature, 4) == 4 &&
                         qFromLittleEndian<uint32_t>(signature) == ZipDescriptorSignature;
    const int64_t head = signed_ ? 8 : 4;
    const int64_t sized = head + (zip64 ? 16 : 8);
    const int64_t other = head + (zip64 ? 8 : 16);
    if (!RecordStartsAt(source, position + sized, localSignature) &&
        RecordStartsAt(source, position + other, localSignature))
        return other;
    return sized;
}

int AesStrength(TZFCryptoAlgorithm algorithm)
{
    return algorithm == caAES_128 ? 128 : algorithm == caAES_192 ? 192 : 256;
}

// Releases an item's source when the writer leaves: a file is closed, a caller's stream gets
// its position back. A stream the item owns stays with it until the item's fate is final, so
// a Retry reads it again: the writer frees it once the item is written, and the directory
// frees it with an item that is left out, restored or rolled back.
struct TSourceGuard {
    TDirItem* Item = nullptr;
    TStream* Stream = nullptr;
    std::unique_ptr<TFileStream> File;
    qint64 CallerPosition = 0;
    ~TSourceGuard() { Release(); }
    void Release()
    {
        if (File)
            File.reset();
        else if (Stream && Item && !Item->bDestroyStream)
            Stream->SetPosition(CallerPosition);
        Stream = nullptr;
    }
};

// Where the commit cuts the file, given k, the first index whose item differs from the saved
// one in its place, and end, where the saved items end (the old directory, or the prefix of an
// empty archive). Items are copied from the temporary copy of everything after the cut, so the
// cut lies at or below every saved item from k on; the items before k stay in place, so each
// of them must start below the cut (and then ends before it, items not overlapping). The
// directory need not list the items in the order of the file: a kept item that lies at or
// above the cut is rewritten too, which moves k back to it.
int64_t PlaceCut(const TZFDirArray& saved, int64_t end, int& k)
{
    const int count = saved.Count();
    std::vector<int64_t> lowestFrom(size_t(count) + 1, end);
    for (int i = count - 1; i >= 0; --i)
        lowestFrom[size_t(i)] = qMin(lowestFrom[size_t(i) + 1], saved.GetItemPtr(i)->LocalHeaderOffset());
    int best = 0;
    int64_t highestBefore = -1;
    for (int i = 0; i <= k; ++i) {
        if (highestBefore < lowestFrom[size_t(i)])
            best = i;
        if (i < count)
            highestBefore = qMax(highestBefore, saved.GetItemPtr(i)->LocalHeaderOffset());
    }
    k = best;
    return lowestFrom[size_t(best)];
}

} // namespace

// ---------------------------------------------------------------------------------------
// Transactions

bool TZFBaseArchiver::IsReadOnlyOpen() const
{
    return !FIsCustomStream && !FInMemory && FFileOpenMode != fmCreate && (FFileOpenMode & 3) == fmOpenRead;
}

void TZFBaseArchiver::CheckSplit() const
{
    if (FUpdateCount == 0 && FDMHandle && FDMHandle->CDir.Count() > 0 && FSpanningMode != smNone)
        throw EZFException(52, this);
}

void TZFBaseArchiver::BeginUpdate()
{
    if (FSpanningMode != smNone && FUpdated)
        throw EZFException(62, nullptr);
    if (FUpdateCount == 0) {
        if (!FActive)
            SetActive(true);
        if (IsReadOnlyOpen())
            throw EZFException(32, this);
        for (int i = 0; i < FDMHandle->CDir.Count(); ++i) {
            TDirItem* item = FDMHandle->CDir.GetItemPtr(i);
            item->Modified = false;
            item->SavedIndex = i;
        }
        FDMHandle->RBCDir.Assign(FDMHandle->CDir);
        // The saved directory describes the file; sources of pending items stay with CDir.
        for (int i = 0; i < FDMHandle->RBCDir.Count(); ++i) {
            TDirItem* saved = FDMHandle->RBCDir.GetItemPtr(i);
            saved->Stream = nullptr;
            saved->bDestroyStream = false;
        }
    }
    ++FUpdateCount;
}

void TZFBaseArchiver::CancelUpdate()
{
    // The pending changes go with the transaction: a later one must start from the directory
    // that describes the file.
    if (FUpdateCount > 0 && FDMHandle)
        FDMHandle->CDir.Assign(FDMHandle->RBCDir);
    if (FUpdateCount > 0 && !FSpanStaging.isEmpty())
        FSpanDiscarded = true;
    FUpdateCount = 0;
}

void TZFBaseArchiver::EndUpdate()
{
    if (FUpdateCount <= 0)
        return;
    if (FUpdateCount == 1) {
        FUpdated = true;
        bool committed = false;
        try {
            committed = Commit();
        } catch (...) {
            FSpanDiscarded = true;
            throw;
        }
        // A new set goes onto its volumes once its transaction is committed; cancelled or
        // aborted, it writes none, and closing writes none either.
        if (!FSpanStaging.isEmpty()) {
            if (committed)
                WriteNewSet();
            else
                FSpanDiscarded = true;
        }
        return;
    }
    --FUpdateCount;
}

void TZFBaseArchiver::SetComment(const QByteArray& value)
{
    CheckOpen();
    CheckSplit();
    if (FUpdateCount == 0 && FSpanningMode == smNone) {
        if (IsReadOnlyOpen())
            throw EZFException(32, this);
        // The directory is written anew with the comment; whatever fails leaves the archive
        // and its comment as they were.
        TZFDirManager& dm = *FDMHandle;
        BeginRewrite(dm.CentralDirOffset);
        dm.ArchiveComment = value.left(0xFFFF);
        try {
            dm.SaveDir(true);
            FinishRewrite();
        } catch (...) {
            std::rethrow_exception(AbandonRewrite(std::current_exception()));
        }
        return;
    }
    FDMHandle->ArchiveComment = value.left(0xFFFF);
}

void TZFBaseArchiver::SetInMemory(bool value)
{
    if (FActive && FInMemory && !value) {
        if (FFileName.isEmpty())
            throw EZFException(29, this);
        if (FUpdateCount > 0)
            Commit();
        // The archive in memory becomes the file FileName as every archive file is written:
        // a link there is replaced, a FIFO or a device refused, a file there keeps what it has.
        // It is opened again by the name it was placed at.
        const QString name = QFileInfo(FFileName).absoluteFilePath();
        PlaceArchiveFile(name, *FCompressedStream, QString(), 19, nullptr);
        FInMemory = false;
        CloseArchive();
        OpenArchiveAt(name, OpenModeFor(name), true);
        return;
    }
    if (FActive && !FInMemory && value) {
        CloseArchive();
        FInMemory = true;
        OpenArchive();
        return;
    }
    FInMemory = value;
}

void TZFBaseArchiver::WriteArchive(const void* data, int64_t count)
{
    // The write falls short only when the disk-full question was cancelled.
    if (!WriteOutput(FCompressedStream, static_cast<const uint8_t*>(data), count))
        throw EWriteCancelled(QStringLiteral("Operation aborted"));
}

// ---------------------------------------------------------------------------------------
// The commit

bool TZFBaseArchiver::Commit()
{
    if (FUpdateCount <= 0)
        return true;
    FUpdateCount = 0;
    TZFDirManager& dm = *FDMHandle;
    TZFDirArray& current = dm.CDir;
    TZFDirArray& saved = dm.RBCDir;

    FProcessedFileNo = 0;
    FProcessedFileCount = 0;
    FTotalBytes = 0;
    FProcessedBytes = 0;
    TZFProcessOperation operation = poDelete;
    bool anyModified = false;
    for (int i = 0; i < current.Count(); ++i) {
        const TDirItem* item = current.GetItemPtr(i);
        if (!item->Modified)
            continue;
        if (!anyModified)
            operation = item->Operation;
        anyModified = true;
        ++FProcessedFileCount;
        FTotalBytes += item->UncompressedSize();
    }
    // The file stays as it is up to the first item that differs from the saved one in its
    // place: another item, another name, or a change.
    int k = 0;
    const int shorter = qMin(current.Count(), saved.Count());
    while (k < shorter && current.GetItemPtr(k)->SavedIndex == k &&
           current.GetItemPtr(k)->Name == saved.GetItemPtr(k)->Name && !current.GetItemPtr(k)->Modified)
        ++k;
    const int64_t cut = PlaceCut(saved, saved.Count() == 0 ? dm.StubSize : dm.CentralDirOffset, k);

    FCancel = false;
    bool cancel = false;
    DoOverallProgress(0, operation, ppStart, cancel);
    FCancel = cancel;
    TZFAction action = fxaIgnore;
    if (!FCancel) {
        try {
            // An archive file gets a new version beside it, holding the file up to the cut, which
            // replaces it once complete; or (where the new version cannot take its place, or
            // finds no room) the archive is written in place from the cut over a complete copy
            // of what follows it. Either way the items the archive holds are copied from what it
            // held (FOriginal), and a failure or a cancel puts it back.
            BeginRewrite(cut);
            for (int i = k; i < current.Count() && !FCancel;) {
                TDirItem* item = current.GetItemPtr(i);
                const bool write = item->Modified && item->Operation != poRename &&
                                   item->Operation != poChangeAttr && item->Operation != poChangeComment;
                bool written = true;
                do {
                    action = fxaIgnore;
                    if (write)
                        written = WriteItem(i, action);
                    else
                        CopyItem(i);
                } while (action == fxaRetry);
                if (action == fxaAbort || FCancel)
                    break;
                if (!written) {
                    // A new item, or one the file does not hold yet, is left out (a deleted
                    // item of the same name stays deleted); any other keeps the version the
                    // file holds of it, under the name it has now.
                    const TDirItem* failed = current.GetItemPtr(i);
                    if (failed->Operation == poAdd || failed->SavedIndex < 0) {
                        current.DeleteItem(i);
                        continue;
                    }
                    TDirItem restored = saved.GetItem(failed->SavedIndex);
                    if (failed->Name != restored.Name) {
                        restored.OldName = restored.Name;
                        restored.Name = failed->Name;
                        RenameUnicodeNameBlocks(restored.ExtraFields, restored.Name);
                    }
                    current.GetItemPtr(i)->ReleaseStream();
                    current.SetItem(i, restored);
                    CopyItem(i);
                } else {
                    ++FProcessedFileNo;
                }
                ++i;
            }
            if (!FCancel && action != fxaAbort) {
                dm.SaveDir(true);
                FinishRewrite();
                // The file now holds every item under its new name.
                for (int i = 0; i < current.Count(); ++i)
                    current.GetItemPtr(i)->OldName.clear();
            }
        } catch (const EWriteCancelled&) {
            // Cancelled at the disk-full question: the commit is rolled back below as cancelled,
            // without a failure question.
            FCancel = true;
        } catch (...) {
            Rollback(std::current_exception());
        }
    }
    // The sources of a new set's moved items go once the set is on its volumes.
    if (!FCancel && action != fxaAbort && FSpanStaging.isEmpty())
        DeleteMovedSources(current, action);
    if (!FCancel && action != fxaAbort)
        DoOverallProgress(100, operation, ppEnd, cancel);
    if (FCancel || action == fxaAbort) {
        Rollback(nullptr);
        return false;
    }
    return true;
}

void TZFBaseArchiver::Rollback(std::exception_ptr failure)
{
    TZFDirManager& dm = *FDMHandle;
    dm.CDir.Assign(dm.RBCDir);
    if (std::exception_ptr raised = AbandonRewrite(failure))
        std::rethrow_exception(raised);
}

void TZFBaseArchiver::DeleteMovedSources(const TZFDirArray& items, TZFAction& action)
{
    for (int pass = 0; pass < 2; ++pass)
        for (int i = 0; i < items.Count(); ++i) {
            const TDirItem* item = items.GetItemPtr(i);
            if (!item->Modified || item->Operation != poMove || item->IsFolder() != (pass == 1))
                continue;
            const QString source = item->SrcFileName;
            do {
                action = fxaIgnore;
                try {
                    if (pass == 0) {
                        if (!QFile::remove(source)) {
                            FileSetAttr(source, 0);
                            if (!QFile::remove(source) && QFileInfo::exists(source))
                                throw EZFException(27, {source}, this);
                        }
                    } else if (!RemoveFolderTree(source)) {
                        throw EZFException(60, {source}, this);
                    }
                } catch (const EZFException& error) {
                    DoProcessFileFailure(source, poMove, error.NativeError(), error.ErrorCode(), error.Message(),
                                         action);
                }
            } while (action == fxaRetry);
            if (action == fxaAbort) {
                action = fxaIgnore;  // the archive is complete; stop deleting only
                return;
            }
        }
}

// ---------------------------------------------------------------------------------------
// The item copier

void TZFBaseArchiver::CopyItem(int index)
{
    TDirItem& item = *FDMHandle->CDir.GetItemPtr(index);
    if (item.SavedIndex < 0 || item.SavedIndex >= FDMHandle->RBCDir.Count() || !FOriginal.Attached())
        throw EZFException(7, this);
    const TDirItem& before = *FDMHandle->RBCDir.GetItemPtr(item.SavedIndex);
    CopyStoredItem(item, before, FOriginal, before.LocalHeaderOffset());
}

void TZFBaseArchiver::CopyStoredItem(TDirItem& item, const TDirItem& before, TStream& source, int64_t headerAt)
{
    const bool renamed = item.Name != before.Name;
    const int64_t position = FCompressedStream->Position();
    if (position >= 0xFFFFFFFF || before.CentralDir.relOffsetLH == 0xFFFFFFFF) {
        item.CentralDir.relOffsetLH = 0xFFFFFFFF;
        item.Zip64ExtInfo.relOffsetLH = position;
        item.bHugeFile = true;
    } else {
        item.CentralDir.relOffsetLH = uint32_t(position);
    }
    source.Seek(headerAt, soBeginning);
    uint8_t header[LocalHeaderSize];
    source.ReadBuffer(header, LocalHeaderSize);
    const TZFZipLocalHeader local = TZFZipLocalHeader::FromBytes(header);
    QByteArray localName(local.nameLength, '\0');
    QByteArray localExtra(local.extraLength, '\0');
    source.ReadBuffer(localName.data(), localName.size());
    source.ReadBuffer(localExtra.data(), localExtra.size());

    // The data, and a data descriptor when flag bit 3 says one follows it.
    int64_t length = before.CompressedSize();
    if (local.genPurposeFlag & 8) {
        const qint64 dataStart = source.Position();
        length += DescriptorLength(source, dataStart + length, HasZip64Block(localExtra), local.signature);
        source.Seek(dataStart, soBeginning);
    }
    if (renamed) {
        QByteArray name;
        const bool utf8 = ToArchiveName(item.Name, FOptions.OEMFileNames && isZIPFormat, name);
        uint16_t flag = local.genPurposeFlag;
        flag = utf8 ? (flag | 0x800) : (flag & ~0x800);
        item.CentralDir.genPurposeFlag = utf8 ? (item.CentralDir.genPurposeFlag | 0x800)
                                              : (item.CentralDir.genPurposeFlag & ~0x800);
        item.StoredName = name;
        // The local extra field stays, except an old Unicode name block, which would name the
        // item by its old name: the item's renamed block takes its place, so both headers
        // carry the same name.
        QByteArray extra;
        for (int at = 0; at + 4 <= localExtra.size();) {
            const uint16_t id = qFromLittleEndian<uint16_t>(localExtra.constData() + at);
            const int size = qMin<int>(qFromLittleEndian<uint16_t>(localExtra.constData() + at + 2),
                                       int(localExtra.size()) - at - 4);
            if (id != 0x554E)
                extra += localExtra.mid(at, 4 + size);
            at += 4 + size;
        }
        for (const TZFExtraFieldDataBlock& block : item.ExtraFields)
            if (block.headerID == 0x554E)
                AppendExtraBlock(extra, block);
        Put16(header + 6, flag);
        Put16(header + 26, uint16_t(name.size()));
        Put16(header + 28, uint16_t(extra.size()));
        WriteArchive(header, LocalHeaderSize);
        WriteArchive(name.constData(), name.size());
        WriteArchive(extra.constData(), extra.size());
    } else {
        WriteArchive(header, LocalHeaderSize);
        WriteArchive(localName.constData(), localName.size());
        WriteArchive(localExtra.constData(), localExtra.size());
    }
    QByteArray buffer;
    while (length > 0) {
        const int64_t piece = qMin(length, CopyPiece);
        buffer.resize(int(piece));
        source.ReadBuffer(buffer.data(), piece);
        WriteArchive(buffer.constData(), piece);
        length -= piece;
    }
    item.OldName.clear();
}

// ---------------------------------------------------------------------------------------
// The item writer

bool TZFBaseArchiver::WriteItem(int index, TZFAction& action)
{
    TDirItem& item = *FDMHandle->CDir.GetItemPtr(index);
    UpdateCompressionMethod();
    const bool fromDisk = item.Operation == poAdd || item.Operation == poMove || !item.SrcFileName.isEmpty();
    const QString progressName = (item.Operation == poAdd || item.Operation == poMove) && !item.SrcFileName.isEmpty()
                                     ? item.SrcFileName
                                     : item.Name;
    bool cancel = false;
    if (FProgressEnabled)
        DoFileProgress(progressName, 0, item.Operation, ppStart, cancel);
    if (cancel) {
        FCancel = true;
        return false;
    }
    TSourceGuard source;
    source.Item = &item;
    const int64_t headerPosition = FCompressedStream->Position();
    try {
        QByteArray name;
        const bool utf8 = ToArchiveName(item.Name, FOptions.OEMFileNames && isZIPFormat, name);
        item.CentralDir.genPurposeFlag = utf8 ? (item.CentralDir.genPurposeFlag | 0x800)
                                              : (item.CentralDir.genPurposeFlag & ~0x800);
        item.StoredName = name;
        item.bHugeFile = false;
        item.ExtraFields.clear();

        int64_t sourceSize = 0;
        const bool folder = item.IsFolder();
        if (item.Stream) {
            source.Stream = item.Stream;
            source.CallerPosition = item.Stream->Position();
            const int64_t available = qMax<int64_t>(0, item.Stream->Size() - item.Position);
            sourceSize = item.StreamCount > 0 ? qMin(item.StreamCount, available) : available;
            item.Stream->SetPosition(item.Position);
        } else if (!folder && fromDisk) {
            if (IsPathTooLong(item.SrcFileName))
                throw EZFException(61, {item.SrcFileName}, this);
            try {
                source.File = std::make_unique<TFileStream>(item.SrcFileName, fmOpenRead | fmShareDenyNone);
            } catch (const Exception&) {
                throw EZFException(33, {item.SrcFileName}, this);
            }
            source.Stream = source.File.get();
            sourceSize = source.File->Size();
        }
        const bool hasSource = source.Stream != nullptr;

        const bool encrypt = isZIPFormat && hasSource && !item.Password.isEmpty();
        const bool aes = encrypt && FEncryptionMethod != caPkzipClassic;
        item.CentralDir.genPurposeFlag = encrypt ? (item.CentralDir.genPurposeFlag | 1)
                                                 : (item.CentralDir.genPurposeFlag & ~1);
        if (folder)
            item.CentralDir.genPurposeFlag = 2;
        if (sourceSize == 0 && hasSource) {
            item.CompressionMethod = 0;
            item.CentralDir.compMethod = 0;
        } else if (!folder) {
            item.CompressionMethod = item.CompressionMode == 0 ? 0 : FCompressionMethod;
            item.CentralDir.compMethod = item.CompressionMethod;
        }

        // Zip64 room in the local header: by the mode, or when the data may pass 4 GiB once
        // deflate's growth and the encryption's overhead are added.
        const int64_t worst = sourceSize + sourceSize / 1000 + 1024;
        const bool zip64Room = FZip64Mode == zmAlways || worst >= 0xFFFFFFFF;
        const bool offsetHuge = headerPosition >= 0xFFFFFFFF || FZip64Mode == zmAlways;
        if (offsetHuge) {
            item.CentralDir.relOffsetLH = 0xFFFFFFFF;
            item.Zip64ExtInfo.relOffsetLH = headerPosition;
            item.bHugeFile = true;
        } else {
            item.CentralDir.relOffsetLH = uint32_t(headerPosition);
        }
        if (zip64Room)
            item.bHugeFile = true;
        if (item.bHugeFile && FZip64Mode == zmDisabled) {
            source.Release();
            throw EZFException(43, this);
        }
        const uint16_t version =
            (item.bHugeFile || sourceSize >= 0xFFFFFFFF) ? VersionZip64 : VersionOf(FOptions.OEMFileNames);
        item.CentralDir.versionMadeBy = version;
        item.CentralDir.extractVersion = version;
        item.CentralDir.diskNumberStart = 0;
        item.CentralDir.signature = isZIPFormat ? ZipCentralSignature : ZipOwnCentralSignature;

        // The extra field of the local header.
        QByteArray extra;
        if (zip64Room)
            extra += QByteArray(20, '\0');
        if (FUnicodeFilenames) {
            TMemoryStream block;
            TUnicodeExtendedInfo info;
            info.SetName(item.Name);
            info.SaveToStream(block);
            TZFExtraFieldDataBlock unicode;
            unicode.headerID = 0x554E;
            unicode.pData = QByteArray(static_cast<const char*>(block.Memory()), int(block.Size()));
            unicode.dataSize = uint16_t(unicode.pData.size());
            item.ExtraFields.push_back(unicode);
        }
        std::unique_ptr<TAESCryptoTransform> transform;
        if (aes) {
            item.ZFEncryptionAlgorithm = FEncryptionMethod;
            transform = CreateAESEncryption(AesStrength(FEncryptionMethod), 2, item.CompressionMethod);
            transform->Initialize(Encryption, item);
            item.ExtraFields.push_back(transform->GetExtraFieldData());
            item.CentralDir.compMethod = 99;
        } else {
            item.ZFEncryptionAlgorithm = caPkzipClassic;
        }
        for (const TZFExtraFieldDataBlock& block : item.ExtraFields)
            AppendExtraBlock(extra, block);

        uint8_t header[LocalHeaderSize] = {};
        auto fillHeader = [&]() {
            Put32(header, isZIPFormat ? ZipLocalSignature : ZipOwnLocalSignature);
            Put16(header + 4, version);
            Put16(header + 6, item.CentralDir.genPurposeFlag);
            Put16(header + 8, item.CentralDir.compMethod);
            Put16(header + 10, item.CentralDir.lastModTime);
            Put16(header + 12, item.CentralDir.lastModDate);
            Put32(header + 14, item.CentralDir.crc32);
            Put32(header + 18, zip64Room ? 0xFFFFFFFF : item.CentralDir.compSize);
            Put32(header + 22, zip64Room ? 0xFFFFFFFF : item.CentralDir.unCompSize);
            Put16(header + 26, uint16_t(name.size()));
            Put16(header + 28, uint16_t(extra.size()));
        };
        item.CentralDir.crc32 = 0;
        item.CentralDir.compSize = 0;
        item.CentralDir.unCompSize = 0;
        fillHeader();
        WriteArchive(header, LocalHeaderSize);
        WriteArchive(name.constData(), name.size());
        WriteArchive(extra.constData(), extra.size());

        if (hasSource) {
            bool cancelled = false;
            if (!CompressSource(item, source.Stream, sourceSize, cancelled) || cancelled) {
                source.Release();
                FCompressedStream->SetSize(headerPosition);
                FCompressedStream->Seek(headerPosition, soBeginning);
                if (cancelled)
                    FCancel = true;
                return false;
            }
        } else {
            item.CentralDir.crc32 = 0;
            item.CentralDir.compMethod = 0;
            item.CompressionMethod = 0;
        }
        if (zip64Room) {
            if (item.CentralDir.compSize != 0xFFFFFFFF) {
                item.Zip64ExtInfo.compSize = item.CompressedSize();
                item.CentralDir.compSize = 0xFFFFFFFF;
            }
            if (item.CentralDir.unCompSize != 0xFFFFFFFF) {
                item.Zip64ExtInfo.uncompSize = item.UncompressedSize();
                item.CentralDir.unCompSize = 0xFFFFFFFF;
            }
        }
        const int64_t end = FCompressedStream->Position();
        fillHeader();
        FCompressedStream->Seek(headerPosition, soBeginning);
        WriteArchive(header, LocalHeaderSize);
        if (zip64Room) {
            uint8_t block[20];
            Put16(block, 0x0001);
            Put16(block + 2, 16);
            Put64(block + 4, uint64_t(item.UncompressedSize()));
            Put64(block + 12, uint64_t(item.CompressedSize()));
            FCompressedStream->Seek(headerPosition + LocalHeaderSize + name.size(), soBeginning);
            WriteArchive(block, 20);
        }
        FCompressedStream->Seek(end, soBeginning);
        source.Release();
        if (item.bDestroyStream)
            item.ReleaseStream();
        item.Modified = true;
        if (FProgressEnabled)
            DoFileProgress(progressName, 100, item.Operation, ppEnd, cancel);
        return true;
    } catch (const EZFException& error) {
        source.Release();
        if (!FCompressedStream) {
            action = fxaAbort;
            return false;
        }
        FCompressedStream->SetSize(headerPosition);
        FCompressedStream->Seek(headerPosition, soBeginning);
        DoProcessFileFailure(item.Operation == poUpdate ? item.Name : progressName, item.Operation,
                             error.NativeError(), error.ErrorCode(), error.Message(), action);
        return false;
    }
}

bool TZFBaseArchiver::CompressSource(TDirItem& item, TStream* source, int64_t sourceSize, bool& cancelled)
{
    const int chunk = CompressionModeInfo(item.CompressionMode).BufferSize;
    const bool deflating = item.CompressionMethod == 8;
    const bool encrypt = isZIPFormat && !item.Password.isEmpty();
    const bool aes = encrypt && FEncryptionMethod != caPkzipClassic;
    const bool traditional = encrypt && !aes;
    const QString progressName = item.SrcFileName.isEmpty() ? item.Name : item.SrcFileName;
    int64_t compressed = 0;
    uint32_t crc = uint32_t(crc32(0, nullptr, 0));
    const int64_t start = source->Position();

    const size_t outputSize = size_t((chunk + chunk / 10 + 12 + 255) / 256 * 256);
    if (FWriteInputSize < size_t(chunk)) {
        FWriteInput.reset(new uint8_t[size_t(chunk)]);
        FWriteInputSize = size_t(chunk);
    }
    if (FWriteOutputSize < outputSize) {
        FWriteOutput.reset(new uint8_t[outputSize]);
        FWriteOutputSize = outputSize;
    }
    uint8_t* const input = FWriteInput.get();
    uint8_t* const output = FWriteOutput.get();

    TZipKeys keys;
    if (traditional) {
        // The header's check bytes need the CRC before the data: one pass over the source.
        int64_t left = sourceSize;
        while (left > 0) {
            const int64_t got = source->Read(input, qMin<int64_t>(left, chunk));
            if (got <= 0)
                break;
            crc = uint32_t(crc32(crc, input, uInt(got)));
            left -= got;
        }
        source->SetPosition(start);
        uint8_t header[12];
        GetRandomBytes(header, 10);
        header[10] = uint8_t(crc >> 16);
        header[11] = uint8_t(crc >> 24);
        InitZipKeys(item.Password, keys);
        for (uint8_t& byte : header)
            byte = EncryptZipByte(byte, keys);
        WriteArchive(header, 12);
        compressed += 12;
    }
    std::unique_ptr<TAESCryptoTransform> transform;
    if (aes) {
        transform = CreateAESEncryption(AesStrength(FEncryptionMethod), 2, item.CompressionMethod);
        transform->Initialize(Encryption, item);
        transform->GenerateKey(item.Password);
        const QByteArray block = transform->GetFileStorageStartBlock();
        WriteArchive(block.constData(), block.size());
        compressed += block.size();
    }

    z_stream zs {};
    if (deflating)
        ZCompressCheck(deflateInit2(&zs, item.CompressionMode, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY));
    struct EndDeflate {
        z_stream* Stream;
        bool Active;
        ~EndDeflate()
        {
            if (Active)
                deflateEnd(Stream);
        }
    } endDeflate{&zs, deflating};

    int64_t processed = 0;
    bool cancel = false;
    auto put = [&](uint8_t* data, int64_t count) {
        if (count <= 0)
            return;
        if (traditional)
            EncryptZipRange(int(count), 0, data, keys);
        else if (transform)
            transform->EncryptBuffer(data, 0, int(count), data, 0);
        WriteArchive(data, count);
        compressed += count;
    };
    while (processed < sourceSize) {
        if (FProgressEnabled)
            DoFileProgress(progressName, double(processed) / double(sourceSize) * 100, item.Operation, ppProcess, cancel);
        if (!cancel && FProgressEnabled)
            DoOverallProgress(FTotalBytes > 0 ? double(FProcessedBytes + processed) / double(FTotalBytes) * 100 : 50,
                              item.Operation, ppProcess, cancel);
        if (cancel) {
            cancelled = true;
            return false;
        }
        const int64_t want = qMin<int64_t>(chunk, sourceSize - processed);
        const int64_t got = source->Read(input, want);
        if (got <= 0)
            break;
        if (!traditional)
            crc = uint32_t(crc32(crc, input, uInt(got)));
        processed += got;
        if (deflating) {
            zs.next_in = input;
            zs.avail_in = uInt(got);
            const int flush = processed >= sourceSize ? Z_FINISH : Z_SYNC_FLUSH;
            int result;
            do {
                zs.next_out = output;
                zs.avail_out = uInt(outputSize);
                result = ZCompressCheck(deflate(&zs, flush));
                put(output, int64_t(outputSize - zs.avail_out));
            } while (zs.avail_out == 0 || (flush == Z_FINISH && result != Z_STREAM_END));
        } else {
            put(input, got);
        }
        if (got < want)
            break;
    }
    if (transform) {
        const QByteArray block = transform->GetFileStorageEndBlock();
        WriteArchive(block.constData(), block.size());
        compressed += block.size();
    }
    FProcessedBytes += sourceSize;
    if (processed != sourceSize)
        throw EZFException(34, {qlonglong(sourceSize), qlonglong(processed)}, this);
    // An AE-2 item stores CRC 0: its authentication code checks the data in place of a CRC-32.
    item.CentralDir.crc32 = aes ? 0 : crc;
    const auto place = [&](uint32_t& field, int64_t& wide, int64_t value) {
        if (value >= 0xFFFFFFFF || FZip64Mode == zmAlways) {
            field = 0xFFFFFFFF;
            wide = value;
            item.bHugeFile = true;
        } else {
            field = uint32_t(value);
        }
    };
    place(item.CentralDir.compSize, item.Zip64ExtInfo.compSize, compressed);
    place(item.CentralDir.unCompSize, item.Zip64ExtInfo.uncompSize, sourceSize);
    if (item.bHugeFile && FZip64Mode == zmDisabled)
        throw EZFException(41, {progressName}, this);
    return true;
}
