// Records, the directory array and the directory manager (end-record search, loading with
// Zip64 and prefixes, rebuilding from local headers).
#include "platform/rtl/CodePage.h"
#include "platform/rtl/ProcessCodePages.h"
#include "zip/ZipArchiver.h"

#include <QtEndian>
#include <cstring>

namespace {

inline uint16_t U16(const uint8_t* p)
{
    return qFromLittleEndian<uint16_t>(p);
}
inline uint32_t U32(const uint8_t* p)
{
    return qFromLittleEndian<uint32_t>(p);
}
inline uint64_t U64(const uint8_t* p)
{
    return qFromLittleEndian<uint64_t>(p);
}

constexpr int64_t EndSearchWindow = 65600;
constexpr int StubSearchWindow = 10000;
constexpr int RebuildSearchWindow = 65535;

} // namespace

TZFZipCentralDir TZFZipCentralDir::FromBytes(const uint8_t* b)
{
    TZFZipCentralDir r;
    r.signature = U32(b);
    r.versionMadeBy = U16(b + 4);
    r.extractVersion = U16(b + 6);
    r.genPurposeFlag = U16(b + 8);
    r.compMethod = U16(b + 10);
    r.lastModTime = U16(b + 12);
    r.lastModDate = U16(b + 14);
    r.crc32 = U32(b + 16);
    r.compSize = U32(b + 20);
    r.unCompSize = U32(b + 24);
    r.nameLength = U16(b + 28);
    r.extraLength = U16(b + 30);
    r.commentLength = U16(b + 32);
    r.diskNumberStart = U16(b + 34);
    r.internalAttr = U16(b + 36);
    r.externalAttr = U32(b + 38);
    r.relOffsetLH = U32(b + 42);
    return r;
}

TZFZipLocalHeader TZFZipLocalHeader::FromBytes(const uint8_t* b)
{
    TZFZipLocalHeader r;
    r.signature = U32(b);
    r.extractVersion = U16(b + 4);
    r.genPurposeFlag = U16(b + 6);
    r.compMethod = U16(b + 8);
    r.lastModTime = U16(b + 10);
    r.lastModDate = U16(b + 12);
    r.crc32 = U32(b + 14);
    r.compSize = U32(b + 18);
    r.unCompSize = U32(b + 22);
    r.nameLength = U16(b + 26);
    r.extraLength = U16(b + 28);
    return r;
}

TZFZipCentralDirEnd TZFZipCentralDirEnd::FromBytes(const uint8_t* b)
{
    TZFZipCentralDirEnd r;
    r.signature = U32(b);
    r.diskNumber = U16(b + 4);
    r.startDiskNumber = U16(b + 6);
    r.entriesOnDisk = U16(b + 8);
    r.entriesCentralDir = U16(b + 10);
    r.centralDirSize = U32(b + 12);
    r.offsetStartDir = U32(b + 16);
    r.commentLength = U16(b + 20);
    return r;
}

TZFZip64CentralDirEnd TZFZip64CentralDirEnd::FromBytes(const uint8_t* b)
{
    TZFZip64CentralDirEnd r;
    r.signature = U32(b);
    r.centralDirEndSize = U64(b + 4);
    r.versionMadeBy = U16(b + 12);
    r.versionNeededToExtract = U16(b + 14);
    r.diskNumber = U32(b + 16);
    r.startDiskNumber = U32(b + 20);
    r.entriesOnDisk = U64(b + 24);
    r.entriesCentralDir = U64(b + 32);
    r.centralDirSize = U64(b + 40);
    r.offsetStartDir = U64(b + 48);
    return r;
}

TZFZip64CentralDirEndLocator TZFZip64CentralDirEndLocator::FromBytes(const uint8_t* b)
{
    TZFZip64CentralDirEndLocator r;
    r.signature = U32(b);
    r.startDiskNumber = U32(b + 4);
    r.offsetStartDirEnd = U64(b + 8);
    r.totalNumberOfDisks = U32(b + 16);
    return r;
}

int64_t TDirItem::CompressedSize() const
{
    return CentralDir.compSize == 0xFFFFFFFF ? Zip64ExtInfo.compSize : int64_t(CentralDir.compSize);
}

int64_t TDirItem::UncompressedSize() const
{
    return CentralDir.unCompSize == 0xFFFFFFFF ? Zip64ExtInfo.uncompSize : int64_t(CentralDir.unCompSize);
}

int64_t TDirItem::LocalHeaderOffset() const
{
    return CentralDir.relOffsetLH == 0xFFFFFFFF ? Zip64ExtInfo.relOffsetLH : int64_t(CentralDir.relOffsetLH);
}

uint32_t TDirItem::DiskNumber() const
{
    return CentralDir.diskNumberStart == 0xFFFF ? Zip64ExtInfo.diskNumberStart : CentralDir.diskNumberStart;
}

bool TDirItem::IsFolder() const
{
    return (CentralDir.externalAttr & 0x10) || Name.endsWith(u'/');
}

void TDirItem::ReleaseStream()
{
    if (bDestroyStream)
        delete Stream;
    Stream = nullptr;
    bDestroyStream = false;
}

// ---------------------------------------------------------------------------------------
// TZFDirArray

TZFDirArray::TZFDirArray()
{
    // Item names keep their exact case: two names that differ only in case are two items.
    FItemNamesList.SetCaseSensitive(true);
}

TZFDirArray::~TZFDirArray()
{
    Clear();
}

void TZFDirArray::SetCount(int count)
{
    if (count <= 0) {
        for (TDirItem& item : FItems)
            if (item.bDestroyStream)
                delete item.Stream;
        FItems.clear();
        FItems.shrink_to_fit();
        AllocItemCount = 0;
        ItemCount = 0;
        return;
    }
    // Room grows by the allocation step; items are made only as the count reaches them, so a
    // one-item archive does not construct a thousand empty ones.
    if (count > AllocItemCount) {
        AllocBy = qMin(AllocBy * 2, MaxAllocBy);
        AllocItemCount = qMax(AllocItemCount + AllocBy, count);
        FItems.reserve(size_t(AllocItemCount));
    }
    if (size_t(count) > FItems.size())
        FItems.resize(size_t(count));
    ItemCount = count;
}

TDirItem TZFDirArray::GetItem(int index) const
{
    if (index < 0 || index >= ItemCount)
        throw EZFException(2, nullptr);
    return FItems[size_t(index)];
}

TDirItem* TZFDirArray::GetItemPtr(int index)
{
    if (index < 0 || index >= ItemCount)
        throw EZFException(3, nullptr);
    return &FItems[size_t(index)];
}

const TDirItem* TZFDirArray::GetItemPtr(int index) const
{
    if (index < 0 || index >= ItemCount)
        throw EZFException(3, nullptr);
    return &FItems[size_t(index)];
}

void TZFDirArray::SetItem(int index, const TDirItem& value)
{
    if (index < 0 || index >= ItemCount)
        throw EZFException(1, nullptr);
    if (index < FItemNamesList.Count())
        FItemNamesList.Update(index, value.Name);
    else if (index == FItemNamesList.Count())
        FItemNamesList.Add(value.Name);
    else
        throw EZFException(58, nullptr);
    FItems[size_t(index)] = value;
}

void TZFDirArray::Clear()
{
    SetCount(0);
    FItemNamesList.Clear();
}

void TZFDirArray::Assign(const TZFDirArray& other)
{
    Clear();
    Append(other);
}

void TZFDirArray::Append(const TZFDirArray& other)
{
    const int start = ItemCount;
    SetCount(start + other.Count());
    for (int i = 0; i < other.Count(); ++i)
        SetItem(start + i, other.FItems[size_t(i)]);
}

void TZFDirArray::DeleteItem(int index)
{
    if (index < 0 || index >= ItemCount)
        throw EZFException(4, nullptr);
    TDirItem& item = FItems[size_t(index)];
    if (item.bDestroyStream)
        delete item.Stream;
    FItems.erase(FItems.begin() + index);
    FItems.emplace_back();
    FItemNamesList.Delete(index);
    --ItemCount;
}

void TZFDirArray::ClearTags()
{
    for (int i = 0; i < ItemCount; ++i)
        FItems[size_t(i)].Tagged = false;
}

bool TZFDirArray::FileExists(const QString& fileName, int& itemNo) const
{
    itemNo = FItemNamesList.IndexOf(fileName);
    return itemNo >= 0;
}

void TZFDirArray::SetItemName(int index, const QString& name)
{
    // The item's entry is the one in its place: items of one name each have their own.
    TDirItem* item = GetItemPtr(index);
    if (index < FItemNamesList.Count() && FItemNamesList.Strings(index) == item->Name)
        FItemNamesList.Update(index, name);
    else if (index == FItemNamesList.Count())
        FItemNamesList.Add(name);
    else
        throw EZFException(59, nullptr);
    item->Name = name;
}

// ---------------------------------------------------------------------------------------
// TZFDirManager

TZFDirManager::TZFDirManager(TStream* stream, bool create, TZFBaseArchiver* arc)
    : FCompressedStream(stream), FCreate(create), FIsCustomStream(arc && stream != arc->FCompressedStream), FArc(arc)
{
    ResetCentralDirEnd();
    if (!create || !arc || arc->FSFXStub.isEmpty())
        return;
    // A new archive starts with the self-extractor stub; its items count from the stream's start.
    try {
        TFileStream stub(arc->FSFXStub, fmOpenRead | fmShareDenyNone);
        FCompressedStream->SetSize(0);
        FCompressedStream->Seek(0, soBeginning);
        FCompressedStream->CopyFrom(stub, 0);
        StubSize = stub.Size();
    } catch (const EFOpenError&) {
        throw EZFException(18, {arc->FSFXStub}, arc);
    }
}

TZFDirManager::~TZFDirManager() = default;

void TZFDirManager::ResetCentralDirEnd()
{
    CDir.Clear();
    CentralDirEnd = TZFZipCentralDirEnd();
    CentralDirEnd.signature = (!FArc || FArc->isZIPFormat) ? ZipEndSignature : ZipOwnEndSignature;
}

void TZFDirManager::ReadFully(void* buffer, int64_t count)
{
    FCompressedStream->ReadBuffer(buffer, count);
}

bool TZFDirManager::IsSFXArchive() const
{
    // The item that lies first in the file starts the ZIP data; a directory may list another first.
    return CDir.Count() > 0 && CDir.GetItemPtr(FirstInFile())->LocalHeaderOffset() != 0;
}

bool TZFDirManager::IsEncrypted() const
{
    return CDir.Count() > 0 && (CDir.GetItemPtr(0)->CentralDir.genPurposeFlag & 1);
}

int64_t TZFDirManager::FindDirEndRecord(uint32_t signature, TZFZipCentralDirEnd& record)
{
    ArchiveComment.clear();
    const int64_t size = FCompressedStream->Size();
    // The end record of a set stands on its last volume.
    const int64_t floor = VolumeBases.empty() ? 0 : VolumeBases.back();
    const int64_t window = qMin(size - floor, EndSearchWindow);
    if (window < CentralDirEndSize)
        return -1;
    QByteArray buffer(int(window), '\0');
    const int64_t base = size - window;
    FCompressedStream->Seek(base, soBeginning);
    if (FCompressedStream->Read(buffer.data(), window) != window)
        return -1;
    const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.constData());
    const uint8_t high = uint8_t(signature >> 24);
    for (int64_t i = window - 1; i >= 3; --i) {
        if (bytes[i] != high || U32(bytes + i - 3) != signature)
            continue;
        const int64_t start = i - 3;
        const int64_t p = base + start;
        if (window - start < CentralDirEndSize)
            continue;
        const TZFZipCentralDirEnd candidate = TZFZipCentralDirEnd::FromBytes(bytes + start);
        if (candidate.startDiskNumber > candidate.diskNumber || candidate.entriesOnDisk > candidate.entriesCentralDir)
            continue;
        // A directory that starts on an earlier volume may be larger than this last one.
        if (candidate.startDiskNumber == candidate.diskNumber && candidate.centralDirSize != 0xFFFFFFFF &&
            int64_t(candidate.centralDirSize) >= p + CentralDirEndSize)
            continue;
        if (candidate.startDiskNumber == candidate.diskNumber && candidate.offsetStartDir != 0xFFFFFFFF &&
            int64_t(candidate.offsetStartDir) >=
                p + CentralDirEndSize - (candidate.centralDirSize == 0xFFFFFFFF ? 0 : candidate.centralDirSize))
            continue;
        if (candidate.commentLength > window - start - CentralDirEndSize)
            continue;
        record = candidate;
        ArchiveComment = buffer.mid(int(start + CentralDirEndSize), candidate.commentLength);
        return p;
    }
    return -1;
}

bool TZFDirManager::HasCentralDirEnd()
{
    TZFZipCentralDirEnd record;
    const uint32_t signature = (!FArc || FArc->isZIPFormat) ? ZipEndSignature : ZipOwnEndSignature;
    bool found = FindDirEndRecord(signature, record) >= 0;
    if (found)
        CentralDirEnd = record;
    return found || (FArc && FArc->OpenCorruptedArchives());
}

int64_t TZFDirManager::FindSignature(uint32_t signature, int64_t position, int window, int minimumAfter)
{
    const int64_t size = FCompressedStream->Size();
    QByteArray buffer;
    while (position + 4 <= size) {
        const int64_t length = qMin<int64_t>(window, size - position);
        buffer.resize(int(length));
        FCompressedStream->Seek(position, soBeginning);
        if (FCompressedStream->Read(buffer.data(), length) != length)
            return -1;
        const auto* bytes = reinterpret_cast<const uint8_t*>(buffer.constData());
        for (int64_t i = 0; i + 4 <= length; ++i)
            if (bytes[i] == uint8_t(signature) && U32(bytes + i) == signature && position + i + minimumAfter <= size)
                return position + i;
        if (position + length >= size)
            break;
        position += length - 3;
    }
    return -1;
}

void TZFDirManager::ReadName(TDirItem& item, const QByteArray& bytes, bool zipSignature, bool hostKnown)
{
    const int host = item.CentralDir.versionMadeBy >> 8;
    const bool utf8Flag = item.CentralDir.genPurposeFlag & 0x800;
    QString name;
    if (utf8Flag) {
        FromArchiveName(bytes, name);
    } else {
        bool nonAscii = false;
        for (char c : bytes)
            nonAscii |= uchar(c) >= 0x80;
        // Unix zip stores its UTF-8 names without the flag; a local header names no host.
        if ((host == 3 || !hostKnown) && nonAscii && IsValidUtf8(bytes))
            name = QString::fromUtf8(bytes);
        else if (zipSignature && (!FArc || FArc->Options()->OEMFileNames))
            // Straight to Unicode: every OEM byte has its character, so distinct names stay distinct.
            name = StringFromCodePage(bytes, ProcessOemCodePage);
        else
            FromArchiveName(bytes, name);
    }
    if (IsDosLikeHost(host))
        name.replace(u'\\', u'/');
    item.Name = name;
    item.StoredName = bytes;
}

void TZFDirManager::ReadExtraField(TDirItem& item, const QByteArray& extra)
{
    const auto* bytes = reinterpret_cast<const uint8_t*>(extra.constData());
    int offset = 0;
    while (extra.size() - offset >= 4) {
        TZFExtraFieldDataBlock block;
        block.headerID = U16(bytes + offset);
        const int size = qMin<int>(U16(bytes + offset + 2), int(extra.size()) - offset - 4);
        block.dataSize = uint16_t(size);
        block.pData = extra.mid(offset + 4, size);
        const uint8_t* data = bytes + offset + 4;
        offset += 4 + size;
        if (block.headerID == 0x0001) {
            int at = 0;
            auto take64 = [&](int64_t& value) {
                if (at + 8 <= size) {
                    value = int64_t(U64(data + at));
                    at += 8;
                }
            };
            if (item.CentralDir.unCompSize == 0xFFFFFFFF)
                take64(item.Zip64ExtInfo.uncompSize);
            if (item.CentralDir.compSize == 0xFFFFFFFF)
                take64(item.Zip64ExtInfo.compSize);
            if (item.CentralDir.relOffsetLH == 0xFFFFFFFF)
                take64(item.Zip64ExtInfo.relOffsetLH);
            if (item.CentralDir.diskNumberStart == 0xFFFF && at + 2 <= size)
                item.Zip64ExtInfo.diskNumberStart = U16(data + at);
            item.bHugeFile = true;
            continue;
        }
        if (block.headerID == 0x554E) {
            TUnicodeExtendedInfo info;
            if (info.Load(block.pData))
                item.Name = info.Name();
        } else if (block.headerID == 0x9901 && item.CentralDir.extractVersion < OwnVariantVersion && size >= 7) {
            switch (data[4]) {
            case 1: item.ZFEncryptionAlgorithm = caAES_128; break;
            case 2: item.ZFEncryptionAlgorithm = caAES_192; break;
            case 3: item.ZFEncryptionAlgorithm = caAES_256; break;
            default: break;
            }
            item.CompressionMethod = U16(data + 5);
        }
        item.ExtraFields.push_back(block);
    }
}

void TZFDirManager::LoadDir()
{
    ResetCentralDirEnd();
    StubSize = 0;
    FZip64 = false;
    VolumeMarks.clear();
    const bool zipFormat = !FArc || FArc->isZIPFormat;
    TZFZipCentralDirEnd record;
    int64_t p = -1;
    bool zipSignature = true;
    if (!zipFormat) {
        p = FindDirEndRecord(ZipOwnEndSignature, record);
        zipSignature = false;
    }
    if (p < 0) {
        p = FindDirEndRecord(ZipEndSignature, record);
        zipSignature = true;
    }
    if (p < 0) {
        RebuildFromLocalHeaders();
        return;
    }
    CentralDirEnd = record;
    const int64_t streamSize = FCompressedStream->Size();

    // A Zip64 locator stands just before the end record.
    if (p > Zip64LocatorSize) {
        uint8_t locator[Zip64LocatorSize];
        FCompressedStream->Seek(p - Zip64LocatorSize, soBeginning);
        if (FCompressedStream->Read(locator, Zip64LocatorSize) == Zip64LocatorSize &&
            U32(locator) == Zip64LocatorSignature) {
            FZip64 = true;
            Zip64CentralDirEndLocator = TZFZip64CentralDirEndLocator::FromBytes(locator);
            p -= Zip64LocatorSize;
            int64_t end64At = -1;
            auto readEnd64 = [&](int64_t at) {
                uint8_t end64[Zip64CentralDirEndSize];
                if (at < 0 || at + Zip64CentralDirEndSize > streamSize)
                    return false;
                FCompressedStream->Seek(at, soBeginning);
                if (FCompressedStream->Read(end64, Zip64CentralDirEndSize) != Zip64CentralDirEndSize ||
                    U32(end64) != Zip64EndSignature)
                    return false;
                Zip64CentralDirEnd = TZFZip64CentralDirEnd::FromBytes(end64);
                end64At = at;
                return true;
            };
            // The locator counts from the start of the ZIP data (of its volume in a joined
            // split set); with a prefix in front it points short, and the record just before
            // the locator is the one.
            const uint32_t end64Disk = Zip64CentralDirEndLocator.startDiskNumber;
            const int64_t end64Base = end64Disk < VolumeBases.size() ? VolumeBases[end64Disk] : 0;
            if (p <= Zip64CentralDirEndSize ||
                !(readEnd64(end64Base + int64_t(Zip64CentralDirEndLocator.offsetStartDirEnd)) ||
                  readEnd64(p - Zip64CentralDirEndSize)))
                throw EZFException(40, nullptr);
            // A record with an extensible data sector is longer than its fixed part; its size
            // field tells where it starts.
            if (uint64_t(p - end64At) == Zip64CentralDirEnd.centralDirEndSize + 12)
                p = end64At;
            else
                p -= Zip64CentralDirEndSize;
        }
    }
    if (!FZip64 && CentralDirEnd.entriesCentralDir == 0xFFFF) {
        RebuildFromLocalHeaders();
        return;
    }
    const int64_t lastDisk = CentralDirEnd.diskNumber != 0xFFFF
                                 ? CentralDirEnd.diskNumber
                                 : (FZip64 ? int64_t(Zip64CentralDirEndLocator.totalNumberOfDisks) - 1 : 0);
    const uint64_t count = FZip64 ? Zip64CentralDirEnd.entriesCentralDir : CentralDirEnd.entriesCentralDir;
    const uint64_t dirSize = FZip64 ? Zip64CentralDirEnd.centralDirSize : CentralDirEnd.centralDirSize;
    int64_t position = dirSize > uint64_t(p) ? -1 : p - int64_t(dirSize);
    // The items' names as stored, for the prefix search.
    std::vector<QByteArray> storedNames;
    if (!VolumeBases.empty()) {
        // A joined split set: the directory starts on its own volume.
        const uint32_t startDisk = CentralDirEnd.startDiskNumber != 0xFFFF
                                       ? CentralDirEnd.startDiskNumber
                                       : (FZip64 ? Zip64CentralDirEnd.startDiskNumber : 0);
        const uint64_t offset = FZip64 ? Zip64CentralDirEnd.offsetStartDir : CentralDirEnd.offsetStartDir;
        position = startDisk < VolumeBases.size() ? VolumeBases[startDisk] + int64_t(offset) : -1;
        if (position > p)
            position = -1;
    }

    try {
        if (position < 0)
            throw EReadError(QStringLiteral("Stream read error"));
        // The whole directory is read at once; it lies between its start and the end records
        // (in a set whose volumes stand apart in the stream, it is as long as recorded).
        int64_t length = p - position;
        if (!VolumeBases.empty())
            length = qMin<int64_t>(length, int64_t(dirSize));
        QByteArray directory(int(qMin<int64_t>(length, INT32_MAX)), '\0');
        FCompressedStream->Seek(position, soBeginning);
        ReadFully(directory.data(), directory.size());
        const auto* bytes = reinterpret_cast<const uint8_t*>(directory.constData());
        const int64_t available = directory.size();
        int64_t at = 0;
        CentralDirOffset = position;
        const uint32_t centralSignature = zipSignature ? ZipCentralSignature : ZipOwnCentralSignature;
        // A damaged archive's end record may count fewer items than its directory holds: the
        // records that follow within the directory are read as well.
        const bool readPastCount = FArc && FArc->OpenCorruptedArchives() && VolumeBases.empty();
        const auto anotherRecord = [&] {
            return readPastCount && available - at >= CentralHeaderSize && U32(bytes + at) == centralSignature;
        };
        for (uint64_t i = 0; i < count || anotherRecord(); ++i) {
            if (available - at < CentralHeaderSize || U32(bytes + at) != centralSignature)
                throw EReadError(QStringLiteral("Stream read error"));
            TDirItem item;
            item.CentralDir = TZFZipCentralDir::FromBytes(bytes + at);
            at += CentralHeaderSize;
            const TZFZipCentralDir& cd = item.CentralDir;
            if (available - at < int64_t(cd.nameLength) + cd.extraLength + cd.commentLength)
                throw EReadError(QStringLiteral("Stream read error"));
            if ((cd.genPurposeFlag & 1) && cd.extractVersion < OwnVariantVersion)
                item.ZFEncryptionAlgorithm = caPkzipClassic;
            item.CompressionMethod = cd.compMethod;
            const QByteArray nameBytes = directory.mid(int(at), cd.nameLength);
            storedNames.push_back(nameBytes);
            ReadName(item, nameBytes, zipSignature);
            at += cd.nameLength;
            ReadExtraField(item, directory.mid(int(at), cd.extraLength));
            at += cd.extraLength;
            item.Comment = directory.mid(int(at), cd.commentLength);
            at += cd.commentLength;
            if (!VolumeBases.empty())
                VolumeMarks.push_back({item.DiskNumber(), item.LocalHeaderOffset(), nameBytes, cd.crc32});
            JoinOffset(item);
            const int index = CDir.Count();
            CDir.SetCount(index + 1);
            CDir.SetItem(index, item);
        }
    } catch (const Exception& error) {
        // A volume that was asked for and not given is no damage.
        if (const auto* zipError = dynamic_cast<const EZFException*>(&error); zipError && zipError->NativeError() == 45)
            throw;
        if (FArc && FArc->OpenCorruptedArchives()) {
            RebuildFromLocalHeaders();
            return;
        }
        throw;
    }

    if (FArc && !FArc->OpenCorruptedArchives() && FArc->SpanningMode() == smNone) {
        int64_t total = 0;
        for (int i = 0; i < CDir.Count(); ++i) {
            total += CDir.GetItemPtr(i)->CompressedSize();
            if (total > streamSize || total < 0)
                throw EZFException(57, nullptr);
        }
    }
    // The offsets count from the start of the ZIP data: they move by where the prefix search
    // finds it.
    if (lastDisk == 0) {
        const int first = FirstInFile();
        const int64_t shift =
            DetectStub(p, first >= 0 && size_t(first) < storedNames.size() ? storedNames[size_t(first)] : QByteArray());
        if (shift != 0)
            ApplyStubOffset(shift);
    }
}

void TZFDirManager::JoinOffset(TDirItem& item) const
{
    if (VolumeBases.empty())
        return;
    const uint32_t disk = item.DiskNumber();
    const int64_t absolute = (disk < VolumeBases.size() ? VolumeBases[disk] : 0) + item.LocalHeaderOffset();
    item.CentralDir.diskNumberStart = 0;
    item.Zip64ExtInfo.diskNumberStart = 0;
    if (absolute < 0xFFFFFFFF && item.CentralDir.relOffsetLH != 0xFFFFFFFF) {
        item.CentralDir.relOffsetLH = uint32_t(absolute);
    } else {
        item.CentralDir.relOffsetLH = 0xFFFFFFFF;
        item.Zip64ExtInfo.relOffsetLH = absolute;
        item.bHugeFile = true;
    }
}

namespace {

// Moves an item's local header offset by shift; past 32 bits it goes into the Zip64 value.
void MoveOffset(TDirItem& item, int64_t shift)
{
    const int64_t moved = item.LocalHeaderOffset() + shift;
    if (moved < 0xFFFFFFFF && item.CentralDir.relOffsetLH != 0xFFFFFFFF) {
        item.CentralDir.relOffsetLH = uint32_t(moved);
    } else {
        item.bHugeFile = true;
        item.CentralDir.relOffsetLH = 0xFFFFFFFF;
        item.Zip64ExtInfo.relOffsetLH = moved;
    }
}

} // namespace

void TZFDirManager::ApplyStubOffset(int64_t shift)
{
    // Folder items have local headers of their own and move with the others.
    for (int k = 0; k < CDir.Count(); ++k)
        MoveOffset(*CDir.GetItemPtr(k), shift);
}

int TZFDirManager::FirstInFile() const
{
    int first = -1;
    for (int i = 0; i < CDir.Count(); ++i)
        if (first < 0 || CDir.GetItemPtr(i)->LocalHeaderOffset() < CDir.GetItemPtr(first)->LocalHeaderOffset())
            first = i;
    return first;
}

int64_t TZFDirManager::DetectStub(int64_t endPosition, const QByteArray& firstName)
{
    if (CentralDirEnd.entriesCentralDir == 0 && !(FZip64 && Zip64CentralDirEnd.entriesCentralDir) &&
        CDir.Count() == 0) {
        StubSize = endPosition;
        return 0;
    }
    if (CDir.Count() == 0)
        return 0;
    const int firstIndex = FirstInFile();
    const TDirItem* first = CDir.GetItemPtr(firstIndex);
    const TZFZipCentralDir& cd = first->CentralDir;
    const int64_t firstOffset = first->LocalHeaderOffset();
    const uint32_t signature = (!FArc || FArc->isZIPFormat) ? ZipLocalSignature : ZipOwnLocalSignature;
    const int64_t streamSize = FCompressedStream->Size();
    // The local header at position, its name and extra field (empty when the file ends inside
    // them); false when no local header signature stands there.
    const auto headerAt = [&](int64_t position, TZFZipLocalHeader& local, QByteArray& name, QByteArray& extra) {
        uint8_t header[LocalHeaderSize];
        if (position < 0 || position + LocalHeaderSize > streamSize ||
            FCompressedStream->Seek(position, soBeginning) != position ||
            FCompressedStream->Read(header, LocalHeaderSize) != LocalHeaderSize || U32(header) != signature)
            return false;
        local = TZFZipLocalHeader::FromBytes(header);
        name.clear();
        extra.clear();
        QByteArray nameAndExtra(local.nameLength + local.extraLength, '\0');
        if (position + LocalHeaderSize + nameAndExtra.size() <= streamSize &&
            FCompressedStream->Read(nameAndExtra.data(), nameAndExtra.size()) == nameAndExtra.size()) {
            name = nameAndExtra.left(local.nameLength);
            extra = nameAndExtra.mid(local.nameLength);
        }
        return true;
    };
    const auto carriesName = [&](int64_t position, const QByteArray& stored) {
        TZFZipLocalHeader local;
        QByteArray name, extra;
        return headerAt(position, local, name, extra) && local.nameLength == stored.size() && name == stored;
    };
    // The other items find their own headers (signature and name) where shift moves them: at
    // least one is checked, and no fewer are found than missed (one damaged record or header
    // does not outvote the rest). A few items decide; a shift that is not the archive's finds
    // none of them.
    const auto othersFoundAt = [&](int64_t shift) {
        constexpr int Checked = 8;
        int found = 0, missed = 0;
        for (int i = 0; i < CDir.Count() && found + missed < Checked; ++i) {
            const TDirItem* other = CDir.GetItemPtr(i);
            if (i == firstIndex)
                continue;
            const int64_t at = other->LocalHeaderOffset();
            if (at >= 0 && at <= streamSize - shift && carriesName(at + shift, other->StoredName.value_or(QByteArray())))
                ++found;
            else
                ++missed;
        }
        return found > 0 && found >= missed;
    };

    // The ZIP data starts where the end records place it: a directory of the recorded size
    // at the recorded offset ends where they stand, and everything before is moved by the
    // difference (0 when the offsets count from the file's start, a prefix included). A local
    // header there that carries the first item's name is the first item's, whatever its other
    // fields say (a damaged byte in them, or in the record's). Where it is not, the place
    // stands when the other items find their headers there.
    const uint64_t directorySize = FZip64 ? Zip64CentralDirEnd.centralDirSize : CentralDirEnd.centralDirSize;
    const uint64_t directoryOffset = FZip64 ? Zip64CentralDirEnd.offsetStartDir : CentralDirEnd.offsetStartDir;
    if (directorySize <= uint64_t(endPosition) && directoryOffset <= uint64_t(endPosition) - directorySize) {
        const int64_t placed = endPosition - int64_t(directorySize) - int64_t(directoryOffset);
        const int64_t start = firstOffset + placed;
        if (start <= endPosition && (carriesName(start, firstName) || othersFoundAt(placed))) {
            StubSize = start;
            return placed;
        }
    }

    // Otherwise the end records are damaged: the first item's header is searched from its
    // recorded offset on. A header there or past it counts when it describes the same data
    // (past the recorded offset with the first item's name as well: another item alike in
    // everything but its name is not the first one moved), and, where the directory has other
    // items, when they find their own headers where it moves them: a second copy of the first
    // item, written again under its name, moves none of them to theirs.
    const auto matches = [&](int64_t hit) {
        TZFZipLocalHeader local;
        QByteArray name, extra;
        if (!headerAt(hit, local, name, extra))
            return false;
        const bool complete = name.size() == local.nameLength;
        const auto* extraBytes = reinterpret_cast<const uint8_t*>(extra.constData());
        bool zip64Block = false;
        for (int at = 0; at + 4 <= extra.size(); at += 4 + U16(extraBytes + at + 2))
            zip64Block |= U16(extraBytes + at) == 0x0001;
        // A header written as a stream has no CRC or sizes yet (flag bit 3), or keeps them
        // in its Zip64 block; it is known by its name, method and flags.
        const bool streamed = (local.genPurposeFlag & 0x8) ||
                              ((local.compSize == 0xFFFFFFFF || local.unCompSize == 0xFFFFFFFF) && zip64Block);
        if (streamed)
            return complete && local.compMethod == cd.compMethod && local.genPurposeFlag == cd.genPurposeFlag &&
                   name == firstName;
        // The version needed may differ between the two headers (writers raise it in the
        // directory record alone when only the offset needs Zip64).
        return local.compMethod == cd.compMethod && local.lastModTime == cd.lastModTime &&
               local.lastModDate == cd.lastModDate && local.crc32 == cd.crc32 && local.compSize == cd.compSize &&
               local.unCompSize == cd.unCompSize && (hit == firstOffset || (complete && name == firstName));
    };
    int64_t position = firstOffset;
    while (true) {
        const int64_t hit = FindSignature(signature, position, StubSearchWindow, LocalHeaderSize);
        if (hit < 0)
            return 0;
        if (matches(hit) && (CDir.Count() == 1 || othersFoundAt(hit - firstOffset))) {
            StubSize = hit;
            return hit - firstOffset;
        }
        position = hit + 1;
    }
}

bool RecordStartsAt(TStream& stream, int64_t position, uint32_t localSignature)
{
    const int64_t size = stream.Size();
    if (position == size)
        return true;
    uint8_t signature[4];
    if (position < 0 || position > size - 4 || stream.Seek(position, soBeginning) != position ||
        stream.Read(signature, 4) != 4)
        return false;
    const uint32_t found = U32(signature);
    return found == localSignature || found == ZipLocalSignature || found == ZipCentralSignature ||
           found == ZipEndSignature || found == Zip64EndSignature || found == Zip64LocatorSignature ||
           found == ZipOwnCentralSignature || found == ZipOwnEndSignature;
}

int64_t TZFDirManager::ConfirmedEnd(const TDirItem& item)
{
    const int64_t size = FCompressedStream->Size();
    const int64_t at = item.LocalHeaderOffset();
    uint8_t header[LocalHeaderSize];
    if (at < 0 || at + LocalHeaderSize > size || FCompressedStream->Seek(at, soBeginning) != at ||
        FCompressedStream->Read(header, LocalHeaderSize) != LocalHeaderSize)
        return -1;
    const TZFZipLocalHeader local = TZFZipLocalHeader::FromBytes(header);
    const int64_t dataEnd =
        at + LocalHeaderSize + local.nameLength + local.extraLength + qMax<int64_t>(0, item.CompressedSize());
    const auto recordAt = [&](int64_t position) { return RecordStartsAt(*FCompressedStream, position, local.signature); };
    if (!(local.genPurposeFlag & 8))
        return recordAt(dataEnd) ? dataEnd : -1;
    // A data descriptor follows, with or without its signature, its sizes in 4 or 8 bytes.
    for (const int64_t length : {16, 24, 12, 20})
        if (recordAt(dataEnd + length))
            return dataEnd + length;
    return -1;
}

void TZFDirManager::RebuildFromLocalHeaders()
{
    CDir.Clear();
    if (FArc && FArc->SpanningMode() != smNone)
        throw EZFException(44, nullptr);
    const bool zipFormat = !FArc || FArc->isZIPFormat;
    const uint32_t signature = zipFormat ? ZipLocalSignature : ZipOwnLocalSignature;
    const int64_t streamSize = FCompressedStream->Size();
    int64_t hit = FindSignature(signature, 0, RebuildSearchWindow, LocalHeaderSize);
    if (hit < 0)
        throw EZFException(35, nullptr);
    while (hit >= 0) {
        int64_t next = hit + 4;
        uint8_t header[LocalHeaderSize];
        FCompressedStream->Seek(hit, soBeginning);
        if (FCompressedStream->Read(header, LocalHeaderSize) == LocalHeaderSize &&
            TZFZipLocalHeader::FromBytes(header).extraLength <= 260) {
            const TZFZipLocalHeader local = TZFZipLocalHeader::FromBytes(header);
            TDirItem item;
            TZFZipCentralDir& cd = item.CentralDir;
            cd.signature = local.signature;
            cd.versionMadeBy = local.extractVersion;
            cd.extractVersion = local.extractVersion;
            cd.genPurposeFlag = local.genPurposeFlag;
            cd.compMethod = local.compMethod;
            cd.lastModTime = local.lastModTime;
            cd.lastModDate = local.lastModDate;
            cd.crc32 = local.crc32;
            cd.compSize = local.compSize;
            cd.unCompSize = local.unCompSize;
            cd.nameLength = local.nameLength;
            cd.extraLength = local.extraLength;
            cd.relOffsetLH = hit <= 0xFFFFFFFE ? uint32_t(hit) : 0xFFFFFFFF;
            if (cd.relOffsetLH == 0xFFFFFFFF)
                item.Zip64ExtInfo.relOffsetLH = hit;
            QByteArray name;
            if (hit + LocalHeaderSize + local.nameLength <= streamSize) {
                name.resize(local.nameLength);
                if (FCompressedStream->Read(name.data(), name.size()) != name.size())
                    name.clear();
            }
            QByteArray extra(local.extraLength, '\0');
            if (FCompressedStream->Read(extra.data(), extra.size()) != extra.size())
                extra.clear();
            // A local header's Zip64 block holds both sizes, in this order, and they are read
            // from it when either field holds its maximum; with the block a data descriptor
            // holds 8-byte sizes.
            const auto* bytes = reinterpret_cast<const uint8_t*>(extra.constData());
            bool zip64Block = false;
            for (int at = 0; at + 4 <= extra.size(); at += 4 + U16(bytes + at + 2))
                zip64Block |= U16(bytes + at) == 0x0001 && U16(bytes + at + 2) >= 16;
            const bool zip64 = zip64Block && (cd.compSize == 0xFFFFFFFF || cd.unCompSize == 0xFFFFFFFF);
            if (zip64)
                cd.compSize = cd.unCompSize = 0xFFFFFFFF;
            if ((cd.genPurposeFlag & 1) && cd.extractVersion < OwnVariantVersion)
                item.ZFEncryptionAlgorithm = caPkzipClassic;
            item.CompressionMethod = cd.compMethod;
            ReadName(item, name, zipFormat, false);
            ReadExtraField(item, extra);
            if ((zip64 || cd.compSize != 0xFFFFFFFF) && item.CompressedSize() >= 0 &&
                item.CompressedSize() < streamSize) {
                const bool described =
                    (local.genPurposeFlag & 8) &&
                    ReadDescriptor(item, hit + LocalHeaderSize + local.nameLength + local.extraLength, zip64Block);
                // A name ending in "/" with no data is a folder, whatever its flags; an empty item
                // of any other name stays a file.
                const bool folder = item.Name.endsWith(u'/') && item.UncompressedSize() == 0;
                cd.externalAttr = folder ? 0x10 : 0x20;
                // The sizes of a header written before its data (flag bit 3) are not known until
                // its descriptor: without one, the 0 it holds is not the item's size.
                const bool sizeUnknown = (local.genPurposeFlag & 8) && !described && !folder && cd.compSize == 0;
                if (!sizeUnknown) {
                    const int index = CDir.Count();
                    CDir.SetCount(index + 1);
                    CDir.SetItem(index, item);
                    // Headers inside the data of an item that a record follows belong to that
                    // data (a stored archive in the archive), not to this one.
                    next = qMax(next, ConfirmedEnd(item));
                }
            }
        }
        hit = FindSignature(signature, next, RebuildSearchWindow, LocalHeaderSize);
    }
    CentralDirOffset = streamSize;
}

bool TZFDirManager::ReadDescriptor(TDirItem& item, int64_t dataStart, bool zip64)
{
    // The descriptor whose compressed size is the distance from the data's start is the
    // item's; without one, the first found.
    TZFZipCentralDir& cd = item.CentralDir;
    const int64_t streamSize = FCompressedStream->Size();
    int64_t first = -1;
    uint8_t firstBytes[24] = {};
    for (int64_t at = FindSignature(ZipDescriptorSignature, dataStart, RebuildSearchWindow, 16); at >= 0;
         at = FindSignature(ZipDescriptorSignature, at + 4, RebuildSearchWindow, 16)) {
        uint8_t d[24] = {};
        const int64_t length = qMin<int64_t>(24, streamSize - at);
        FCompressedStream->Seek(at, soBeginning);
        if (FCompressedStream->Read(d, length) != length)
            break;
        const bool wide = length == 24 && int64_t(U64(d + 8)) == at - dataStart;
        const bool narrow = int64_t(U32(d + 8)) == at - dataStart;
        if (first < 0) {
            first = at;
            std::memcpy(firstBytes, d, sizeof d);
        }
        if (!wide && !narrow)
            continue;
        cd.crc32 = U32(d + 4);
        if (wide && (zip64 || !narrow)) {
            cd.compSize = cd.unCompSize = 0xFFFFFFFF;
            item.Zip64ExtInfo.compSize = int64_t(U64(d + 8));
            item.Zip64ExtInfo.uncompSize = int64_t(U64(d + 16));
            item.bHugeFile = true;
        } else {
            cd.compSize = U32(d + 8);
            cd.unCompSize = U32(d + 12);
        }
        return true;
    }
    if (first < 0)
        return false;
    cd.crc32 = U32(firstBytes + 4);
    if (zip64) {
        cd.compSize = cd.unCompSize = 0xFFFFFFFF;
        item.Zip64ExtInfo.compSize = int64_t(U64(firstBytes + 8));
        item.Zip64ExtInfo.uncompSize = int64_t(U64(firstBytes + 16));
    } else {
        cd.compSize = U32(firstBytes + 8);
        cd.unCompSize = U32(firstBytes + 12);
    }
    return true;
}

// ---------------------------------------------------------------------------------------
// Writing the directory

namespace {

void Put16(QByteArray& out, uint16_t value)
{
    const char bytes[2] = {char(value & 0xFF), char(value >> 8)};
    out.append(bytes, 2);
}

void Put32(QByteArray& out, uint32_t value)
{
    Put16(out, uint16_t(value & 0xFFFF));
    Put16(out, uint16_t(value >> 16));
}

void Put64(QByteArray& out, uint64_t value)
{
    Put32(out, uint32_t(value & 0xFFFFFFFF));
    Put32(out, uint32_t(value >> 32));
}

} // namespace

void TZFDirManager::SaveDir(bool recreateCDirEnd, TStream* stream)
{
    if (stream)
        FCompressedStream = stream;
    const bool zipFormat = !FArc || FArc->isZIPFormat;
    const bool oem = !FArc || FArc->Options()->OEMFileNames;
    int64_t start = -1;
    if (!recreateCDirEnd) {
        // The search reads the stored comment; the one to write is the one in memory.
        const QByteArray comment = ArchiveComment;
        TZFZipCentralDirEnd found;
        const int64_t p = FindDirEndRecord(CentralDirEnd.signature, found);
        ArchiveComment = comment;
        if (p >= 0) {
            // A Zip64 end record and locator stand between the directory and the end record.
            const int64_t dirSize = FZip64 ? int64_t(Zip64CentralDirEnd.centralDirSize) : int64_t(found.centralDirSize);
            const int64_t records = FZip64 ? Zip64LocatorSize + Zip64CentralDirEndSize : 0;
            start = p - records - dirSize;
        }
    }
    if (start < 0)
        start = FCompressedStream->Size();
    FCompressedStream->SetSize(start);
    FCompressedStream->Seek(start, soBeginning);
    CentralDirOffset = start;

    // The component's own stream goes through its disk-full handling.
    const auto write = [this](const QByteArray& bytes) {
        if (FArc && FCompressedStream == FArc->FCompressedStream)
            FArc->WriteArchive(bytes.constData(), bytes.size());
        else
            FCompressedStream->WriteBuffer(bytes);
    };
    QByteArray out;
    const uint32_t centralSignature = zipFormat ? ZipCentralSignature : ZipOwnCentralSignature;
    for (int i = 0; i < CDir.Count(); ++i) {
        TDirItem& item = *CDir.GetItemPtr(i);
        TZFZipCentralDir& cd = item.CentralDir;
        QByteArray zip64;
        if (cd.unCompSize == 0xFFFFFFFF)
            Put64(zip64, uint64_t(item.Zip64ExtInfo.uncompSize));
        if (cd.compSize == 0xFFFFFFFF)
            Put64(zip64, uint64_t(item.Zip64ExtInfo.compSize));
        if (cd.relOffsetLH == 0xFFFFFFFF)
            Put64(zip64, uint64_t(item.Zip64ExtInfo.relOffsetLH));
        if (cd.diskNumberStart == 0xFFFF)
            Put32(zip64, item.Zip64ExtInfo.diskNumberStart);
        QByteArray extra;
        if (!zip64.isEmpty()) {
            Put16(extra, 0x0001);
            Put16(extra, uint16_t(zip64.size()));
            extra += zip64;
        }
        for (const TZFExtraFieldDataBlock& block : item.ExtraFields) {
            Put16(extra, block.headerID);
            Put16(extra, uint16_t(block.pData.size()));
            extra += block.pData;
        }
        // An item in the file keeps its name as stored; a new one takes the writing rule.
        QByteArray name;
        if (item.StoredName)
            name = *item.StoredName;
        else if (ToArchiveName(item.Name, oem && zipFormat, name))
            cd.genPurposeFlag |= 0x800;
        else
            cd.genPurposeFlag &= ~0x800;
        cd.signature = centralSignature;
        cd.nameLength = uint16_t(name.size());
        cd.extraLength = uint16_t(qMin<int>(extra.size(), 0xFFFF));
        cd.commentLength = uint16_t(qMin<int>(item.Comment.size(), 0xFFFF));
        Put32(out, cd.signature);
        Put16(out, cd.versionMadeBy);
        Put16(out, cd.extractVersion);
        Put16(out, cd.genPurposeFlag);
        Put16(out, cd.compMethod);
        Put16(out, cd.lastModTime);
        Put16(out, cd.lastModDate);
        Put32(out, cd.crc32);
        Put32(out, cd.compSize);
        Put32(out, cd.unCompSize);
        Put16(out, cd.nameLength);
        Put16(out, cd.extraLength);
        Put16(out, cd.commentLength);
        Put16(out, cd.diskNumberStart);
        Put16(out, cd.internalAttr);
        Put32(out, cd.externalAttr);
        Put32(out, cd.relOffsetLH);
        out += name;
        out += extra.left(cd.extraLength);
        out += item.Comment.left(cd.commentLength);
        if (out.size() >= (1 << 20)) {
            write(out);
            out.clear();
        }
    }
    const int64_t dirSize = FCompressedStream->Position() - start + out.size();
    const int64_t after = start + dirSize;
    const int64_t count = CDir.Count();
    const uint32_t volume = 0;
    FZip64 = after >= 0xFFFFFFFF || count >= 0xFFFF;
    if (FZip64) {
        Zip64CentralDirEnd = TZFZip64CentralDirEnd();
        Zip64CentralDirEnd.signature = Zip64EndSignature;
        Zip64CentralDirEnd.centralDirEndSize = 44;
        Zip64CentralDirEnd.versionMadeBy = 45;
        Zip64CentralDirEnd.versionNeededToExtract = 45;
        Zip64CentralDirEnd.diskNumber = volume;
        Zip64CentralDirEnd.startDiskNumber = volume;
        Zip64CentralDirEnd.entriesOnDisk = uint64_t(count);
        Zip64CentralDirEnd.entriesCentralDir = uint64_t(count);
        Zip64CentralDirEnd.centralDirSize = uint64_t(dirSize);
        Zip64CentralDirEnd.offsetStartDir = uint64_t(start);
        const TZFZip64CentralDirEnd& e = Zip64CentralDirEnd;
        Put32(out, e.signature);
        Put64(out, e.centralDirEndSize);
        Put16(out, e.versionMadeBy);
        Put16(out, e.versionNeededToExtract);
        Put32(out, e.diskNumber);
        Put32(out, e.startDiskNumber);
        Put64(out, e.entriesOnDisk);
        Put64(out, e.entriesCentralDir);
        Put64(out, e.centralDirSize);
        Put64(out, e.offsetStartDir);
        Zip64CentralDirEndLocator = TZFZip64CentralDirEndLocator();
        Zip64CentralDirEndLocator.signature = Zip64LocatorSignature;
        Zip64CentralDirEndLocator.startDiskNumber = volume;
        Zip64CentralDirEndLocator.offsetStartDirEnd = uint64_t(after);
        Zip64CentralDirEndLocator.totalNumberOfDisks = volume + 1;
        Put32(out, Zip64CentralDirEndLocator.signature);
        Put32(out, Zip64CentralDirEndLocator.startDiskNumber);
        Put64(out, Zip64CentralDirEndLocator.offsetStartDirEnd);
        Put32(out, Zip64CentralDirEndLocator.totalNumberOfDisks);
    }
    TZFZipCentralDirEnd& end = CentralDirEnd;
    end.signature = zipFormat ? ZipEndSignature : ZipOwnEndSignature;
    end.diskNumber = uint16_t(volume);
    end.startDiskNumber = uint16_t(volume);
    end.entriesOnDisk = uint16_t(count <= 0xFFFE ? count : 0xFFFF);
    end.entriesCentralDir = end.entriesOnDisk;
    end.centralDirSize = uint32_t(dirSize < 0xFFFFFFFF ? dirSize : 0xFFFFFFFF);
    end.offsetStartDir = uint32_t(start < 0xFFFFFFFF ? start : 0xFFFFFFFF);
    if (ArchiveComment.size() > 0xFFFF)
        ArchiveComment.truncate(0xFFFF);
    end.commentLength = uint16_t(ArchiveComment.size());
    Put32(out, end.signature);
    Put16(out, end.diskNumber);
    Put16(out, end.startDiskNumber);
    Put16(out, end.entriesOnDisk);
    Put16(out, end.entriesCentralDir);
    Put32(out, end.centralDirSize);
    Put32(out, end.offsetStartDir);
    Put16(out, end.commentLength);
    out += ArchiveComment;
    write(out);
}

void TZFDirManager::MoveTaggedOffsets(int64_t shift)
{
    for (int i = 0; i < CDir.Count(); ++i)
        if (CDir.GetItemPtr(i)->Tagged)
            MoveOffset(*CDir.GetItemPtr(i), shift);
}

void TZFDirManager::MergeWith(TZFDirManager& other)
{
    CDir.ClearTags();
    const int first = CDir.Count();
    CDir.Append(other.CDir);
    for (int i = first; i < CDir.Count(); ++i)
        CDir.GetItemPtr(i)->Tagged = true;
    MoveTaggedOffsets(CentralDirOffset - other.StubSize);
}
