// Split sets: volume names, cutting a committed archive into volumes of a fixed size (a
// local header and a directory record never straddle two volumes), and joining the volumes
// of a set into one stream for reading.
#include "zip/ZipArchiver.h"

#include "platform/rtl/FileAttributes.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>

namespace {

// The volumes of a split set read as one stream, the last volume at the end.
class TJoinedStream : public TStream {
public:
    explicit TJoinedStream(std::vector<std::unique_ptr<TFileStream>> parts) : FParts(std::move(parts))
    {
        for (const auto& part : FParts) {
            FBases.push_back(FSize);
            FSize += part->Size();
        }
    }
    const std::vector<int64_t>& Bases() const { return FBases; }
    qint64 Read(void* buffer, qint64 count) override
    {
        qint64 done = 0;
        auto* out = static_cast<char*>(buffer);
        while (done < count && FPosition < FSize) {
            size_t part = 0;
            while (part + 1 < FParts.size() && FBases[part + 1] <= FPosition)
                ++part;
            TFileStream& file = *FParts[part];
            const int64_t inPart = FPosition - FBases[part];
            const int64_t take = qMin<int64_t>(count - done, file.Size() - inPart);
            file.Seek(inPart, soBeginning);
            const qint64 got = file.Read(out + done, take);
            if (got <= 0)
                break;
            done += got;
            FPosition += got;
        }
        return done;
    }
    qint64 Write(const void*, qint64) override { return 0; }
    qint64 Seek(qint64 offset, TSeekOrigin origin) override
    {
        const qint64 base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : FSize;
        if (base + offset < 0)
            return -1;
        FPosition = base + offset;
        return FPosition;
    }
    qint64 Size() override { return FSize; }

private:
    std::vector<std::unique_ptr<TFileStream>> FParts;
    std::vector<int64_t> FBases;
    int64_t FSize = 0;
    int64_t FPosition = 0;
};

// The 8-byte local-header offset inside the Zip64 extra field of a central record of the given
// length; nullptr when the record has no such slot.
uint8_t* Zip64OffsetSlot(uint8_t* record, int length)
{
    const int nameLength = qFromLittleEndian<uint16_t>(record + 28);
    const int extraLength = qFromLittleEndian<uint16_t>(record + 30);
    int at = CentralHeaderSize + nameLength;
    const int extraEnd = qMin(at + extraLength, length);
    while (at + 4 <= extraEnd) {
        const uint16_t id = qFromLittleEndian<uint16_t>(record + at);
        const int size = qFromLittleEndian<uint16_t>(record + at + 2);
        if (id == 0x0001) {
            int slot = at + 4;
            if (qFromLittleEndian<uint32_t>(record + 24) == 0xFFFFFFFF)
                slot += 8;  // uncompressed size
            if (qFromLittleEndian<uint32_t>(record + 20) == 0xFFFFFFFF)
                slot += 8;  // compressed size
            return slot + 8 <= at + 4 + size && slot + 8 <= extraEnd ? record + slot : nullptr;
        }
        at += 4 + size;
    }
    return nullptr;
}

} // namespace

void TZFSpanningOptions::Assign(const TPersistent* source)
{
    if (const auto* other = dynamic_cast<const TZFSpanningOptions*>(source)) {
        AdvancedNaming = other->AdvancedNaming;
        FirstVolumeSize = other->FirstVolumeSize;
        VolumeSize = other->VolumeSize;
        FCustomVolumeSize = other->FCustomVolumeSize;
        SaveDirToFirstVolume = other->SaveDirToFirstVolume;
        return;
    }
    TPersistent::Assign(source);
}

int64_t TZFSpanningOptions::GetVolumeSize(bool first) const
{
    if (first && FirstVolumeSize > 0)
        return FirstVolumeSize;
    static const int64_t sizes[] = {-1,        0,         1457664,   104857600, 209715200,
                                    262144000, 629145600, 681574400, 734003200, 4928307200LL};
    return VolumeSize == vsCustom ? FCustomVolumeSize : sizes[VolumeSize];
}

QString TZFBaseArchiver::VolumeName(int volume, bool mustExist) const
{
    const QFileInfo info(FFileName);
    const QString stem = info.path() + u'/' + info.completeBaseName();
    const bool selfExtracting = info.suffix().compare(QLatin1String("exe"), Qt::CaseInsensitive) == 0;
    if (volume < 0) {
        if (!selfExtracting)
            return FFileName;
        const QString last = stem + QStringLiteral(".zip");
        const QString upper = stem + QStringLiteral(".ZIP");
        return mustExist && !QFileInfo::exists(last) && QFileInfo::exists(upper) ? upper : last;
    }
    if (volume == 0 && selfExtracting)
        return FFileName;
    const QString extension = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const QString advanced = stem + QString::asprintf("_%03u", unsigned(volume + 1)) + extension;
    const QString plain = stem + QString::asprintf(".z%02d", volume + 1);
    const QString first = FSpanningOptions.AdvancedNaming ? advanced : plain;
    if (!mustExist || QFileInfo::exists(first))
        return first;
    // Sets made elsewhere may use ".Z01", or the other naming.
    for (const QString& other : {stem + QString::asprintf(".Z%02d", volume + 1), plain, advanced})
        if (QFileInfo::exists(other))
            return other;
    return first;
}

bool TZFBaseArchiver::JoinVolumes(const QString& lastName)
{
    const uint32_t lastDisk = FDMHandle->CentralDirEnd.diskNumber;
    if (lastDisk == 0 || lastDisk == 0xFFFF)
        return false;
    std::vector<std::unique_ptr<TFileStream>> parts;
    for (uint32_t disk = 0; disk < lastDisk; ++disk) {
        const QString name = VolumeName(int(disk), true);
        if (!QFileInfo(name).isFile())
            return false;
        parts.push_back(std::make_unique<TFileStream>(name, fmOpenRead | fmShareDenyNone));
    }
    parts.push_back(std::make_unique<TFileStream>(lastName, fmOpenRead | fmShareDenyNone));
    auto* joined = new TJoinedStream(std::move(parts));
    FreeArchiveStream();
    FCompressedStream = joined;
    FFileOpenMode = fmOpenRead | fmShareDenyNone;
    FDMHandle->FCompressedStream = joined;
    FDMHandle->VolumeBases = joined->Bases();
    FSpanningMode = smSplitting;
    return true;
}

void TZFBaseArchiver::SplitIntoVolumes()
{
    TZFDirManager& dm = *FDMHandle;
    TStream& file = *FCompressedStream;
    const int64_t total = file.Size();
    const int64_t directoryStart = dm.CentralDirOffset;

    int volume = 0;
    int64_t used = 0;
    std::unique_ptr<TFileStream> output;
    std::vector<QString> written;
    auto limit = [&]() { return FSpanningOptions.GetVolumeSize(volume == 0); };
    auto open = [&]() {
        const QString name = VolumeName(volume, false);
        QFile::remove(name);
        output = std::make_unique<TFileStream>(name, fmCreate);
        written.push_back(name);
        used = 0;
    };
    auto next = [&]() {
        FlushFileHandle(output->Handle());
        ++volume;
        open();
    };
    // Bytes that must stay on one volume start a new one when they do not fit.
    auto keep = [&](int64_t length) {
        const int64_t size = limit();
        if (size > 0 && used > 0 && used + length > size)
            next();
    };
    QByteArray buffer;
    auto copy = [&](int64_t from, int64_t length, bool together) {
        if (together)
            keep(length);
        file.Seek(from, soBeginning);
        while (length > 0) {
            const int64_t size = limit();
            int64_t room = size > 0 ? size - used : length;
            if (room <= 0) {
                next();
                continue;
            }
            const int64_t piece = qMin<int64_t>(qMin(room, length), 1 << 20);
            buffer.resize(int(piece));
            file.ReadBuffer(buffer.data(), piece);
            output->WriteBuffer(buffer.constData(), piece);
            used += piece;
            length -= piece;
        }
    };

    open();
    TZFDirArray& items = dm.CDir;
    const int64_t firstItem = items.Count() > 0 ? items.GetItemPtr(0)->LocalHeaderOffset() : directoryStart;
    copy(0, firstItem, false);
    std::vector<std::pair<int, int64_t>> placed(size_t(items.Count()));
    for (int i = 0; i < items.Count(); ++i) {
        const int64_t at = items.GetItemPtr(i)->LocalHeaderOffset();
        const int64_t end = i + 1 < items.Count() ? items.GetItemPtr(i + 1)->LocalHeaderOffset() : directoryStart;
        uint8_t header[LocalHeaderSize];
        file.Seek(at, soBeginning);
        file.ReadBuffer(header, LocalHeaderSize);
        const int64_t headerLength = LocalHeaderSize + qFromLittleEndian<uint16_t>(header + 26) +
                                     qFromLittleEndian<uint16_t>(header + 28);
        keep(headerLength);
        placed[size_t(i)] = {volume, used};
        copy(at, headerLength, true);
        copy(at + headerLength, end - at - headerLength, false);
    }

    // The directory with each record's disk and offset, never a record across two volumes.
    const int64_t endRecords = total - directoryStart;
    QByteArray directory(int(endRecords), '\0');
    file.Seek(directoryStart, soBeginning);
    file.ReadBuffer(directory.data(), directory.size());
    auto* bytes = reinterpret_cast<uint8_t*>(directory.data());
    int at = 0;
    int startVolume = -1;
    int64_t startOffset = 0;
    std::vector<int> recordVolumes;
    for (int i = 0; i < items.Count(); ++i) {
        const int length = CentralHeaderSize + qFromLittleEndian<uint16_t>(bytes + at + 28) +
                           qFromLittleEndian<uint16_t>(bytes + at + 30) + qFromLittleEndian<uint16_t>(bytes + at + 32);
        const auto [placedVolume, placedOffset] = placed[size_t(i)];
        if (placedVolume >= 0xFFFF)
            throw EZFException(46, this);
        qToLittleEndian<uint16_t>(uint16_t(placedVolume), bytes + at + 34);
        TDirItem* item = items.GetItemPtr(i);
        item->CentralDir.diskNumberStart = uint16_t(placedVolume);
        if (qFromLittleEndian<uint32_t>(bytes + at + 42) == 0xFFFFFFFF) {
            // The offset stands in the Zip64 field, after the sizes the record leaves there.
            uint8_t* slot = Zip64OffsetSlot(bytes + at, length);
            if (!slot)
                throw EZFException(46, this);
            qToLittleEndian<uint64_t>(uint64_t(placedOffset), slot);
            item->Zip64ExtInfo.relOffsetLH = placedOffset;
        } else {
            // A volume offset is never above the offset it had in the whole archive.
            qToLittleEndian<uint32_t>(uint32_t(placedOffset), bytes + at + 42);
            item->CentralDir.relOffsetLH = uint32_t(placedOffset);
        }
        keep(length);
        if (startVolume < 0) {
            startVolume = volume;
            startOffset = used;
        }
        recordVolumes.push_back(volume);
        output->WriteBuffer(bytes + at, length);
        used += length;
        at += length;
    }
    const int endLength = int(directory.size()) - at;
    keep(endLength);
    if (startVolume < 0) {
        startVolume = volume;
        startOffset = used;
    }
    if (volume >= 0xFFFF)
        throw EZFException(46, this);
    int64_t onLast = 0;
    for (int v : recordVolumes)
        onLast += v == volume ? 1 : 0;
    uint8_t* end = bytes + at;
    if (dm.FZip64) {
        // The Zip64 end record and its locator stand on the last volume, before the end record.
        uint8_t* end64 = end;
        uint8_t* locator = end64 + Zip64CentralDirEndSize;
        end = locator + Zip64LocatorSize;
        qToLittleEndian<uint32_t>(uint32_t(volume), end64 + 16);
        qToLittleEndian<uint32_t>(uint32_t(startVolume), end64 + 20);
        qToLittleEndian<uint64_t>(uint64_t(onLast), end64 + 24);
        qToLittleEndian<uint64_t>(uint64_t(startOffset), end64 + 48);
        qToLittleEndian<uint32_t>(uint32_t(volume), locator + 4);
        qToLittleEndian<uint64_t>(uint64_t(used), locator + 8);
        qToLittleEndian<uint32_t>(uint32_t(volume + 1), locator + 16);
    }
    qToLittleEndian<uint16_t>(uint16_t(volume), end + 4);
    qToLittleEndian<uint16_t>(uint16_t(startVolume), end + 6);
    // Counts and an offset that the Zip64 record holds stay marked as such.
    if (qFromLittleEndian<uint16_t>(end + 8) != 0xFFFF)
        qToLittleEndian<uint16_t>(uint16_t(onLast), end + 8);
    if (qFromLittleEndian<uint32_t>(end + 16) != 0xFFFFFFFF)
        qToLittleEndian<uint32_t>(uint32_t(startOffset), end + 16);
    output->WriteBuffer(bytes + at, endLength);
    FlushFileHandle(output->Handle());
    output.reset();

    // The last volume takes the archive's own name (a self-extractor's: ".zip"); a self-
    // extractor of one volume stays as it is.
    FreeArchiveStream();
    FDMHandle.reset();
    const QString lastName = volume == 0 ? written.back() : VolumeName(-1, false);
    if (written.back() != lastName && !ReplaceFileByRename(written.back(), lastName))
        throw EZFException(19, {lastName}, this);
    FCompressedStream = new TFileStream(lastName, fmOpenRead | fmShareDenyNone);
    FFileOpenMode = fmOpenRead | fmShareDenyNone;
    FDMHandle = std::make_unique<TZFDirManager>(FCompressedStream, false, this);
    FDMHandle->HasCentralDirEnd();
    JoinVolumes(lastName);
    FDMHandle->LoadDir();
}
