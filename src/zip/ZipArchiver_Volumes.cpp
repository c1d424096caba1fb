// Split and spanned sets: volume names, the volume requests and their prompts, copying a
// committed archive onto volumes (a local header and a directory record never straddle two
// volumes), joining the volumes of a split set into one stream for reading, and reading a
// spanned set one requested volume at a time.
#include "zip/ZipArchiver.h"

#include "platform/gui/MessageDlg.h"
#include "platform/rtl/AppPaths.h"
#include "platform/rtl/FileAttributes.h"

#include <QFile>
#include <QFileInfo>
#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <limits>
#include <map>

namespace {

constexpr int64_t CopyPiece = 1000000;
constexpr int64_t NoLimit = std::numeric_limits<int64_t>::max();
// A medium must offer more than this to take a volume.
constexpr int64_t MinimumVolumeRoom = 65536;
// A spanned set is read as one stream in which volume n starts at n windows: an item's data
// that runs past the end of its volume goes on at the start of the next volume.
constexpr int64_t SpannedVolumeWindow = int64_t(1) << 40;

const char* const BlankDiskPrompt = "Please insert a blank disk #%d";
const char* const FirstDiskPrompt = "Please insert the first disk";
const char* const LastDiskPrompt = "Please insert the last disk";
const char* const LastDiskMissing = "File '%s' not found on inserted disk. Please insert last disk with required file";
const char* const MiddleDiskPrompt = "Please insert disk #%d";
const char* const DiskFullPrompt = "Disk is full. Required free space: %d bytes, but available only: %d bytes. "
                                   "Clean the disk or find another blank disk";

bool Confirmed(const QString& text, TMsgDlgType type = mtConfirmation)
{
    return MessageDlg(text, type, mbOKCancel) == mrOk;
}

// What tells a file given as a volume from another: its real path, size, time and first
// bytes (one removable drive's path holds every medium in turn).
QString FileSeen(const QString& name, TStream& file)
{
    const int64_t size = file.Size();
    QByteArray head(int(qMin<int64_t>(size, 64)), '\0');
    file.Seek(0, soBeginning);
    if (file.Read(head.data(), head.size()) != head.size())
        head.clear();
    const QFileInfo info(name);
    return info.canonicalFilePath() + u'|' + QString::number(size) + u'|' +
           QString::number(info.lastModified().toMSecsSinceEpoch()) + u'|' + QString::fromLatin1(head.toHex());
}

// The volumes of a spanned set as one read-only stream (positions as above). One volume file
// is open at a time, so the medium of any other can be taken out; the others are opened
// through opener, which asks for their media.
class TSpannedStream : public TStream {
public:
    // Opens volume, asked for; seen receives the file's identity.
    using TOpener = std::function<std::unique_ptr<TFileStream>(int volume, QString& seen)>;
    TSpannedStream(int lastVolume, std::unique_ptr<TFileStream> last, const QString& lastSeen, TOpener opener)
        : FLast(lastVolume), FOpen(std::move(last)), FOpenVolume(lastVolume), FOpener(std::move(opener))
    {
        FSizes[lastVolume] = FOpen->Size();
        FSeen[lastVolume] = lastSeen;
    }
    int LastVolume() const { return FLast; }
    const QString& Seen(int volume) { return FSeen[volume]; }
    // The volumes that bytes from position up to end lie on, as far as their sizes are known.
    std::vector<int> VolumesBetween(int64_t position, int64_t end)
    {
        std::vector<int> volumes;
        int volume = int(position / SpannedVolumeWindow);
        int64_t offset = position % SpannedVolumeWindow;
        int64_t left = end - position;
        while (left > 0 && volume <= FLast && FSizes.count(volume)) {
            volumes.push_back(volume);
            const int64_t here = FSizes[volume] - offset;
            if (here >= left)
                break;
            left -= qMax<int64_t>(here, 0);
            offset = 0;
            ++volume;
        }
        return volumes;
    }
    // The file given again for volume takes its place, and is read from there while it stays
    // the file it was.
    bool Replace(int volume, const QString& name, std::unique_ptr<TFileStream>& file, const QString& seen)
    {
        FOpen = std::move(file);
        FOpenVolume = volume;
        FSizes[volume] = FOpen->Size();
        FSeen[volume] = seen;
        FGiven[volume] = name;
        return true;
    }
    qint64 Read(void* buffer, qint64 count) override
    {
        qint64 done = 0;
        auto* out = static_cast<char*>(buffer);
        while (done < count && FPosition >= 0) {
            int volume = int(FPosition / SpannedVolumeWindow);
            int64_t offset = FPosition % SpannedVolumeWindow;
            if (volume > FLast)
                break;
            // Past the end of a volume the bytes go on in the next one.
            while (offset >= SizeOf(volume) && volume < FLast) {
                offset -= SizeOf(volume);
                ++volume;
            }
            if (offset >= SizeOf(volume))
                break;
            Select(volume);
            const int64_t take = qMin<int64_t>(count - done, FSizes[volume] - offset);
            FOpen->Seek(offset, soBeginning);
            const qint64 got = FOpen->Read(out + done, take);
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
        const qint64 base = origin == soBeginning ? 0 : origin == soCurrent ? FPosition : Size();
        if (base + offset < 0)
            return -1;
        FPosition = base + offset;
        return FPosition;
    }
    qint64 Size() override { return FLast * SpannedVolumeWindow + FSizes[FLast]; }

private:
    int64_t SizeOf(int volume)
    {
        if (FSizes.find(volume) == FSizes.end())
            Select(volume);
        return FSizes[volume];
    }
    void Select(int volume)
    {
        if (volume == FOpenVolume && FOpen)
            return;
        // The open volume is closed first: its medium may be taken out while asking.
        FOpen.reset();
        FOpenVolume = -1;
        if (const auto given = FGiven.find(volume); given != FGiven.end() && QFileInfo(given->second).isFile()) {
            try {
                auto file = std::make_unique<TFileStream>(given->second, fmOpenRead | fmShareDenyNone);
                if (FileSeen(given->second, *file) == FSeen[volume])
                    FOpen = std::move(file);
            } catch (const EFOpenError&) {
            }
        }
        if (!FOpen)
            FOpen = FOpener(volume, FSeen[volume]);
        FOpenVolume = volume;
        FSizes[volume] = FOpen->Size();
    }

    int FLast;
    std::unique_ptr<TFileStream> FOpen;
    int FOpenVolume;
    TOpener FOpener;
    std::map<int, int64_t> FSizes;
    std::map<int, QString> FSeen;
    std::map<int, QString> FGiven;
    int64_t FPosition = 0;
};

// The volumes of a split set read as one stream, the last volume at the end.
class TJoinedStream : public TStream {
public:
    // Each part with the name it was opened by.
    TJoinedStream(std::vector<std::unique_ptr<TFileStream>> parts, const QStringList& names)
        : FParts(std::move(parts))
    {
        for (size_t part = 0; part < FParts.size(); ++part) {
            FBases.push_back(FSize);
            FSize += FParts[part]->Size();
            FSeen << FileSeen(names.value(int(part)), *FParts[part]);
        }
    }
    const std::vector<int64_t>& Bases() const { return FBases; }
    size_t PartCount() const { return FParts.size(); }
    TFileStream& Part(size_t index) { return *FParts[index]; }
    int LastVolume() const { return int(FParts.size()) - 1; }
    const QString& Seen(int volume) const { return FSeen[volume]; }
    // The parts that bytes from position up to end lie on.
    std::vector<int> VolumesBetween(int64_t position, int64_t end) const
    {
        std::vector<int> volumes;
        for (size_t part = 0; part < FParts.size(); ++part) {
            const int64_t partEnd = part + 1 < FParts.size() ? FBases[part + 1] : FSize;
            if (position < partEnd && end > FBases[part])
                volumes.push_back(int(part));
        }
        return volumes;
    }
    // The file given again for a part takes its place when it is as long: the places of the
    // parts after it stay.
    bool Replace(int volume, const QString&, std::unique_ptr<TFileStream>& file, const QString& seen)
    {
        if (file->Size() != FParts[size_t(volume)]->Size())
            return false;
        FParts[size_t(volume)] = std::move(file);
        FSeen[volume] = seen;
        return true;
    }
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
    QStringList FSeen;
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

void TZFVolumeNumberInfo::Init()
{
    FVolumeKind = vnkUnknown;
    FVolumeNumber = -1;
    FLastVolumeNumber = -1;
}

void TZFVolumeNumberInfo::SetFirstVolume(bool value)
{
    if (!value)
        return;
    FVolumeNumber = 0;
    FVolumeKind = vnkFirst;
}

bool TZFVolumeNumberInfo::LastVolume() const
{
    return FLastVolumeNumber < 0 ? FVolumeKind == vnkLast : FVolumeNumber == FLastVolumeNumber;
}

void TZFVolumeNumberInfo::SetLastVolume(bool value)
{
    if (!value)
        return;
    FVolumeNumber = FLastVolumeNumber;
    FVolumeKind = vnkLast;
}

void TZFVolumeNumberInfo::SetVolumeNumber(int value)
{
    FVolumeNumber = value;
    FVolumeKind = vnkCustom;
}

bool TZFVolumeNumberInfo::IsEqualTo(const TZFVolumeNumberInfo& other) const
{
    if (LastVolume())
        return other.LastVolume();
    if (FirstVolume())
        return other.FirstVolume();
    return FVolumeNumber < 0 ? FVolumeKind == other.FVolumeKind : FVolumeNumber == other.FVolumeNumber;
}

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

bool TZFBaseArchiver::IsSelfExtractorName() const
{
    return QFileInfo(ArchiveName()).suffix().compare(QLatin1String("exe"), Qt::CaseInsensitive) == 0;
}

bool TZFBaseArchiver::IsSelfExtracting() const
{
    return IsSelfExtractorName() || !FSFXStub.isEmpty() || (FDMHandle && FDMHandle->StubSize > 0);
}

QString TZFBaseArchiver::VolumeName(int volume, bool mustExist) const
{
    const QString& archive = ArchiveName();
    const QFileInfo info(archive);
    const QString stem = info.path() + u'/' + info.completeBaseName();
    const QString extension = info.suffix().isEmpty() ? QString() : u'.' + info.suffix();
    const bool selfExtracting = IsSelfExtracting();
    const QString exe = IsSelfExtractorName() ? extension : QStringLiteral(".exe");
    // The first of the names that exists when it must, else the first.
    const auto pick = [mustExist](const QStringList& names) {
        if (mustExist)
            for (const QString& name : names)
                if (QFileInfo::exists(name))
                    return name;
        return names.front();
    };
    const auto numbered = [&](const QString& suffix) {
        return stem + QString::asprintf("_%03u", unsigned(volume + 1)) + suffix;
    };
    if (FSpanningMode == smSpanning) {
        if (volume < 0)
            return archive;
        // Every medium carries the archive's name, ".exe" for a self-extractor; with
        // AdvancedNaming the volume's number stands before the extension. Sets made elsewhere
        // may use the other naming or the other extension.
        const QString own = selfExtracting ? exe : extension;
        const QString other = own == extension ? exe : extension;
        const auto plain = [&](const QString& suffix) { return suffix == extension ? archive : stem + suffix; };
        const bool advanced = FSpanningOptions.AdvancedNaming;
        return pick({advanced ? numbered(own) : plain(own), advanced ? plain(own) : numbered(own),
                     advanced ? numbered(other) : plain(other), advanced ? plain(other) : numbered(other)});
    }
    if (volume < 0) {
        if (!selfExtracting)
            return archive;
        return pick({stem + QStringLiteral(".zip"), stem + QStringLiteral(".ZIP")});
    }
    if (volume == 0 && selfExtracting)
        return IsSelfExtractorName() ? archive : stem + exe;
    const QString advanced = numbered(extension);
    const QString plain = stem + QString::asprintf(".z%02d", volume + 1);
    const QString first = FSpanningOptions.AdvancedNaming ? advanced : plain;
    // Sets made elsewhere may use ".Z01", or the other naming; the first volume of a
    // self-extracting set is its ".exe".
    QStringList names{first, stem + QString::asprintf(".Z%02d", volume + 1), plain, advanced};
    if (volume == 0)
        names << stem + exe;
    return pick(names);
}

bool TZFBaseArchiver::JoinVolumes(const QString& lastName)
{
    const uint32_t lastDisk = FDMHandle->CentralDirEnd.diskNumber;
    if (lastDisk == 0 || lastDisk == 0xFFFF)
        return false;
    std::vector<std::unique_ptr<TFileStream>> parts;
    QStringList names;
    for (uint32_t disk = 0; disk < lastDisk; ++disk) {
        const QString name = VolumeName(int(disk), true);
        if (!QFileInfo(name).isFile())
            return false;
        parts.push_back(std::make_unique<TFileStream>(name, fmOpenRead | fmShareDenyNone));
        names << name;
    }
    parts.push_back(std::make_unique<TFileStream>(lastName, fmOpenRead | fmShareDenyNone));
    names << lastName;
    RememberLastVolume(*parts.back());
    auto* joined = new TJoinedStream(std::move(parts), names);
    FreeArchiveStream();
    FCompressedStream = joined;
    FFileOpenMode = fmOpenRead | fmShareDenyNone;
    FDMHandle->FCompressedStream = joined;
    FDMHandle->VolumeBases = joined->Bases();
    FSpanningMode = smSplitting;
    return true;
}


void TZFBaseArchiver::RememberLastVolume(TStream& last)
{
    constexpr int64_t TailLength = 64;
    const int64_t size = last.Size();
    const int64_t length = qMin(size, TailLength);
    QByteArray tail(int(length), '\0');
    last.Seek(size - length, soBeginning);
    if (last.Read(tail.data(), length) != length)
        tail.clear();
    FDMHandle->LastVolumeSize = size;
    FDMHandle->LastVolumeTail = tail;
}

bool TZFBaseArchiver::VolumeIsRight(int volume, TStream& file) const
{
    const TZFDirManager& dm = *FDMHandle;
    const TZFZipCentralDirEnd& end = dm.CentralDirEnd;
    const bool zip64 = dm.FZip64 && dm.Zip64CentralDirEnd.signature == Zip64EndSignature;
    const int64_t lastVolume = end.diskNumber != 0xFFFF ? end.diskNumber
                               : zip64                  ? int64_t(dm.Zip64CentralDirEnd.diskNumber)
                                                        : -1;
    const int64_t size = file.Size();
    const auto readAt = [&file, size](int64_t at, int64_t length) {
        QByteArray bytes;
        if (at < 0 || length < 0 || at + length > size || file.Seek(at, soBeginning) != at)
            return bytes;
        bytes.resize(int(length));
        if (file.Read(bytes.data(), length) != length)
            bytes.clear();
        return bytes;
    };
    // The last volume is known by its size and its last bytes (the end records).
    if (dm.LastVolumeSize >= 0 && lastVolume >= 0) {
        const int64_t tail = dm.LastVolumeTail.size();
        const bool isLast = size == dm.LastVolumeSize && readAt(size - tail, tail) == dm.LastVolumeTail;
        if (isLast != (volume == lastVolume))
            return false;
        if (isLast)
            return true;
    }
    // The volume on which the directory starts has a directory record there.
    const uint32_t startDisk = end.startDiskNumber != 0xFFFF ? end.startDiskNumber
                               : zip64                       ? dm.Zip64CentralDirEnd.startDiskNumber
                                                             : 0;
    const uint64_t directoryAt = zip64 ? dm.Zip64CentralDirEnd.offsetStartDir : end.offsetStartDir;
    const uint64_t directorySize = zip64 ? dm.Zip64CentralDirEnd.centralDirSize : end.centralDirSize;
    if ((zip64 || !dm.FZip64) && startDisk == uint32_t(volume) && directorySize > 0) {
        const QByteArray signature = readAt(int64_t(directoryAt), 4);
        const uint32_t expected = isZIPFormat ? ZipCentralSignature : ZipOwnCentralSignature;
        if (signature.size() != 4 || qFromLittleEndian<uint32_t>(signature.constData()) != expected)
            return false;
    }
    // Of the local headers the directory places on the volume, one at least is there.
    bool marked = false;
    const uint32_t localSignature = isZIPFormat ? ZipLocalSignature : ZipOwnLocalSignature;
    for (const TZFDirManager::TVolumeMark& mark : dm.VolumeMarks) {
        if (mark.Volume != uint32_t(volume))
            continue;
        marked = true;
        const QByteArray read = readAt(mark.Offset, LocalHeaderSize);
        if (read.size() != LocalHeaderSize)
            continue;
        // The fields are read from a copy of the header's fixed size.
        uint8_t header[LocalHeaderSize];
        std::memcpy(header, read.constData(), LocalHeaderSize);
        if (qFromLittleEndian<uint32_t>(header) != localSignature)
            continue;
        // A header written before its data was known (flag bit 3) holds no CRC.
        const bool streamed = qFromLittleEndian<uint16_t>(header + 6) & 0x8;
        if (!streamed && qFromLittleEndian<uint32_t>(header + 14) != mark.Crc)
            continue;
        const int nameLength = qFromLittleEndian<uint16_t>(header + 26);
        if (mark.Name.isEmpty() ||
            (nameLength == mark.Name.size() && readAt(mark.Offset + LocalHeaderSize, nameLength) == mark.Name))
            return true;
    }
    return !marked;
}

bool TZFBaseArchiver::VolumeHoldsOnlyData(int volume) const
{
    const TZFDirManager& dm = *FDMHandle;
    const TZFZipCentralDirEnd& end = dm.CentralDirEnd;
    const bool zip64 = dm.FZip64 && dm.Zip64CentralDirEnd.signature == Zip64EndSignature;
    const int64_t lastVolume = end.diskNumber != 0xFFFF ? end.diskNumber
                               : zip64                  ? int64_t(dm.Zip64CentralDirEnd.diskNumber)
                                                        : -1;
    const uint32_t startDisk = end.startDiskNumber != 0xFFFF ? end.startDiskNumber
                               : zip64                       ? dm.Zip64CentralDirEnd.startDiskNumber
                                                             : 0;
    if (volume == lastVolume || uint32_t(volume) == startDisk)
        return false;
    return std::none_of(dm.VolumeMarks.begin(), dm.VolumeMarks.end(),
                        [volume](const TZFDirManager::TVolumeMark& mark) { return mark.Volume == uint32_t(volume); });
}

bool TZFBaseArchiver::AskAgainForDataVolumes(int64_t from, int64_t to)
{
    auto* joined = dynamic_cast<TJoinedStream*>(FCompressedStream);
    auto* spanned = dynamic_cast<TSpannedStream*>(FCompressedStream);
    if (!joined && !spanned)
        return false;
    const std::vector<int> volumes = joined ? joined->VolumesBetween(from, to) : spanned->VolumesBetween(from, to);
    const int last = joined ? joined->LastVolume() : spanned->LastVolume();
    // Which of the volumes is wrong is not known: each is asked for, and the data is read
    // again when one of them is given anew.
    bool asked = false;
    bool changed = false;
    for (const int volume : volumes) {
        if (!VolumeHoldsOnlyData(volume))
            continue;
        asked = true;
        const QString current = joined ? joined->Seen(volume) : spanned->Seen(volume);
        QStringList refused;
        while (true) {
            const QString name = RequestVolume(volume, last);
            std::unique_ptr<TFileStream> file;
            try {
                file = std::make_unique<TFileStream>(name, fmOpenRead | fmShareDenyNone);
            } catch (const EFOpenError&) {
                throw EZFException(45, this);
            }
            const QString seen = FileSeen(name, *file);
            if (seen == current)
                break;
            // A file refused once and given again ends the operation.
            if (refused.contains(seen))
                throw EZFException(45, this);
            if (VolumeIsRight(volume, *file) &&
                (joined ? joined->Replace(volume, name, file, seen) : spanned->Replace(volume, name, file, seen))) {
                changed = true;
                break;
            }
            refused << seen;
        }
    }
    // The same files again: the data would fail as it did.
    if (asked && !changed)
        throw EZFException(45, this);
    return changed;
}

void TZFBaseArchiver::LoadVolumeSet(const QString& lastName, uint32_t lastDisk)
{
    FSpanningMode = smNone;
    if (lastDisk == 0 || lastDisk == 0xFFFF) {
        FDMHandle->LoadDir();
        return;
    }
    // The volume before the last one beside it, in either naming, makes the set a split set,
    // whose missing volumes are asked for by their own names. Otherwise the set is spanned,
    // unless the archive is a self-extractor.
    const bool split = QFileInfo(VolumeName(int(lastDisk) - 1, true)).isFile();
    if (!split && IsSelfExtractorName()) {
        FDMHandle->LoadDir();
        return;
    }
    if (split && JoinVolumes(lastName)) {
        std::exception_ptr failure;
        try {
            FDMHandle->LoadDir();
        } catch (...) {
            failure = std::current_exception();
        }
        auto* joined = dynamic_cast<TJoinedStream*>(FCompressedStream);
        bool right = true;
        for (uint32_t volume = 0; right && joined && volume + 1 < joined->PartCount(); ++volume)
            right = VolumeIsRight(int(volume), joined->Part(volume));
        if (right) {
            if (failure)
                std::rethrow_exception(failure);
            return;
        }
        // A file stands in the place of another volume: the set is read one volume at a
        // time, each asked for and checked when it is needed.
        FDMHandle.reset();
        FreeArchiveStream();
        FCompressedStream = new TFileStream(lastName, fmOpenRead | fmShareDenyNone);
        FFileOpenMode = fmOpenRead | fmShareDenyNone;
        FDMHandle = std::make_unique<TZFDirManager>(FCompressedStream, false, this);
        FDMHandle->HasCentralDirEnd();
    }
    FVolumeFileName = lastName;
    ReadSpannedSet(int(lastDisk), split ? smSplitting : smSpanning);
    FDMHandle->LoadDir();
}

// ---------------------------------------------------------------------------------------
// Writing a new set

// The volumes of a new set in order: each is asked for (and, in smSpanning, checked for free
// space) when the one before is full.
class TZFBaseArchiver::TVolumeOutput {
public:
    explicit TVolumeOutput(TZFBaseArchiver& archiver)
        : FArc(archiver), FSpanning(archiver.FSpanningMode == smSpanning)
    {
    }
    // Volumes of a split set not placed (the set failed) go; what lay at their names stays.
    ~TVolumeOutput()
    {
        FFile.reset();
        for (const TWrittenVolume& volume : FWritten)
            if (!volume.Written.isEmpty())
                QFile::remove(volume.Written);
    }
    TVolumeOutput(const TVolumeOutput&) = delete;
    TVolumeOutput& operator=(const TVolumeOutput&) = delete;
    int Volume() const { return FVolume; }
    int64_t Used() const { return FUsed; }
    const QString& Name() const { return FName; }
    bool Spanning() const { return FSpanning; }
    void Start() { Open(0); }
    // Bytes that still fit on the open volume: its size limit, and on a medium of a spanned
    // set the free space found when it was accepted.
    int64_t Room() const
    {
        if (FFull)
            return 0;
        int64_t room = NoLimit;
        const int64_t size = FArc.FSpanningOptions.GetVolumeSize(FVolume == 0);
        if (size > 0)
            room = size - FUsed;
        if (FSpanning && FFree >= 0)
            room = qMin(room, FFree - FUsed);
        return room;
    }
    // Writes what the medium takes and returns that count.
    int64_t Write(const void* data, int64_t count)
    {
        const int64_t written = qMax<int64_t>(0, FFile->Write(data, count));
        FUsed += written;
        return written;
    }
    // Cuts the open volume back to length bytes.
    void Cut(int64_t length)
    {
        FFile->SetSize(length);
        FFile->Seek(length, soBeginning);
        FUsed = length;
    }
    void MarkFull() { FFull = true; }
    void Next()
    {
        Close();
        // Volume numbers past 65,534 would need Zip64 records, which multi-volume sets do not get.
        if (FVolume + 1 >= 0xFFFE)
            throw EZFException(46, &FArc);
        Open(FVolume + 1);
    }
    void Close()
    {
        if (!FFile)
            return;
        FlushFileHandle(FFile->Handle());
        FFile.reset();
    }
    // Once every volume of a split set is written, each takes its name, the last one lastName.
    // Volumes at other names than the archive's are renamed into place first, an older file
    // at such a name kept aside; then the volumes at the archive's name and at lastName are
    // placed as every archive file is. A failure on the way puts the older files back and
    // removes what was placed, so the folder is as it was; on success the older files go, and
    // so does an older file at the name the last volume was numbered with.
    void PlaceSplitSet(const QString& lastName)
    {
        struct TRenamed {
            QString Name;
            QString Aside; // the older file that lay at Name, or empty
        };
        std::vector<TRenamed> renamed;
        const QString archive = RealPath(FArc.ArchiveName());
        try {
            for (size_t i = 0; i < FWritten.size(); ++i) {
                TWrittenVolume& volume = FWritten[i];
                const bool last = i + 1 == FWritten.size();
                if (last || RealPath(volume.Name) == archive)
                    continue;
                const TFileKind kind = FileKindAt(volume.Name);
                if (kind == TFileKind::Folder || kind == TFileKind::Other)
                    throw EZFException(19, {volume.Name}, &FArc);
                TRenamed entry{volume.Name, QString()};
                if (kind != TFileKind::Missing) {
                    entry.Aside = CreateTemporaryFile(QFileInfo(volume.Name).absolutePath(), QStringLiteral("FC"));
                    if (entry.Aside.isEmpty())
                        throw EZFException(19, {volume.Name}, &FArc);
                    if (!ReplaceFileByRename(volume.Name, entry.Aside)) {
                        QFile::remove(entry.Aside);
                        throw EZFException(19, {volume.Name}, &FArc);
                    }
                }
                if (RenameOver(volume.Written, volume.Name, TFileKind::Missing, {}) != 0) {
                    if (!entry.Aside.isEmpty())
                        ReplaceFileByRename(entry.Aside, entry.Name);
                    throw EZFException(19, {volume.Name}, &FArc);
                }
                renamed.push_back(entry);
                volume.Written.clear();
            }
            for (size_t i = 0; i < FWritten.size(); ++i) {
                TWrittenVolume& volume = FWritten[i];
                if (volume.Written.isEmpty())
                    continue;
                const bool last = i + 1 == FWritten.size();
                FArc.PlaceVolume(volume.Written, last ? lastName : volume.Name);
                volume.Written.clear();
            }
        } catch (...) {
            for (auto entry = renamed.rbegin(); entry != renamed.rend(); ++entry) {
                if (entry->Aside.isEmpty())
                    QFile::remove(entry->Name);
                else
                    ReplaceFileByRename(entry->Aside, entry->Name);
            }
            throw;
        }
        for (const TRenamed& entry : renamed)
            if (!entry.Aside.isEmpty())
                QFile::remove(entry.Aside);
        const QString& numbered = FWritten.back().Name;
        if (RealPath(numbered) != RealPath(lastName) && RealPath(numbered) != archive)
            QFile::remove(numbered);
        FWritten.clear();
    }

private:
    void Open(int volume)
    {
        FVolume = volume;
        FName = FArc.AcceptBlankVolume(volume, FFree);
        // A volume is a new file: a link at its name is replaced, a folder, a FIFO or a
        // device refused, never opened for writing.
        const TFileKind there = FileKindAt(FName);
        if (there == TFileKind::Folder || there == TFileKind::Other)
            throw EZFException(19, {FName}, &FArc);
        if (!FSpanning) {
            // A volume of a split set is written into a new file beside its name, and what
            // lies there (the archive, a volume of an older set) stays until the set is complete.
            // Named after the set's staging file, found and removed with it should the process
            // be killed; a set staged under a free name has its volumes under free names too.
            QString written;
            const QString part = StagingPartName(FArc.ArchiveName(), volume);
            if (FArc.FSpanStaging == StagingNameOf(FArc.ArchiveName())) {
                RemoveDeadFile(part);
                try {
                    FFile = std::make_unique<TNewFileStream>(part, 0666);
                    written = part;
                } catch (const EFCreateError&) {
                }
            }
            if (!FFile)
                FFile = FArc.CreateExtractedFile(FName, 0666, true, written);
            FWritten.push_back({written, FName});
        } else {
            QFile::remove(FName);
            try {
                FFile = std::make_unique<TFileStream>(FName, fmCreate);
            } catch (const EFCreateError&) {
                throw EZFException(19, {FName}, &FArc);
            } catch (const EFOpenError&) {
                throw EZFException(19, {FName}, &FArc);
            }
        }
        FUsed = 0;
        FFull = false;
        FArc.FVolumeNumberInfo.SetVolumeNumber(volume);
        FArc.FVolumeFileName = FName;
    }

    TZFBaseArchiver& FArc;
    bool FSpanning;
    int FVolume = -1;
    QString FName;
    std::unique_ptr<THandleStream> FFile;
    int64_t FUsed = 0;
    int64_t FFree = -1;
    bool FFull = false;
    // The volumes of a split set, each written beside the name it takes at the end.
    struct TWrittenVolume {
        QString Written;
        QString Name;
    };
    std::vector<TWrittenVolume> FWritten;
};

QString TZFBaseArchiver::AcceptBlankVolume(int volume, int64_t& freeSpace)
{
    const int64_t size = FSpanningOptions.GetVolumeSize(volume == 0);
    while (true) {
        QString name = ArchiveName();
        bool cancel = false;
        DoRequestBlankVolume(volume, name, cancel);
        if (cancel)
            throw EZFException(45, this);
        freeSpace = FreeDiskSpace(name);
        const int64_t known = freeSpace < 0 ? NoLimit : freeSpace;
        if (known > MinimumVolumeRoom && (size <= 0 || FSpanningMode == smSplitting || known >= size))
            return name;
        cancel = false;
        DoDiskFull(volume, name, cancel);
        if (cancel)
            throw EZFException(45, this);
    }
}

int TZFBaseArchiver::DistributeVolumes(TVolumeOutput& output)
{
    TZFDirManager& dm = *FDMHandle;
    TStream& file = *FCompressedStream;
    const int64_t total = file.Size();
    const int64_t directoryStart = dm.CentralDirOffset;

    int64_t copied = 0;
    int64_t reported = 0;
    // A cancel ends the copy; at the end there is nothing left to cancel.
    auto progress = [&](TZFProgressPhase phase, double percent) {
        bool cancel = false;
        DoCopyTempFileProgress(percent, phase, cancel);
        if (cancel && phase != ppEnd)
            throw EZFException(45, this);
    };
    progress(ppStart, 0);
    output.Start();
    // Writes a block; one that must stay together starts a new volume when it does not fit
    // (and when the medium turns out full halfway). place learns where the block starts before
    // its bytes are written. Returns that volume and offset.
    using TPlace = std::function<void(int volume, int64_t offset)>;
    auto put = [&](const uint8_t* data, int64_t length, bool together, const TPlace& place = nullptr) {
        if (together && output.Used() > 0 && length > output.Room())
            output.Next();
        std::pair<int, int64_t> start{output.Volume(), output.Used()};
        if (place)
            place(start.first, start.second);
        int64_t done = 0;
        while (done < length) {
            const int64_t room = output.Room();
            if (room <= 0) {
                output.Next();
                if (done == 0) {
                    start = {output.Volume(), 0};
                    if (place)
                        place(start.first, start.second);
                }
                continue;
            }
            const int64_t piece = qMin(room, length - done);
            const int64_t written = output.Write(data + done, piece);
            if (written == piece) {
                done += piece;
                continue;
            }
            if (!output.Spanning()) {
                // The folder of a split set is full: the handler may make room.
                bool cancel = false;
                DoDiskFull(output.Volume(), output.Name(), cancel);
                if (cancel)
                    throw EZFException(65, this);
                done += written;
                continue;
            }
            // The medium took less than its free space promised: the rest goes on the next one,
            // a block that must stay together whole.
            if (together && start.second > 0 && output.Volume() == start.first) {
                output.Cut(start.second);
                output.Next();
                start = {output.Volume(), 0};
                if (place)
                    place(start.first, start.second);
                done = 0;
                continue;
            }
            done += written;
            output.MarkFull();
        }
        copied += length;
        while (total > 0 && copied - reported >= CopyPiece) {
            reported += CopyPiece;
            progress(ppProcess, double(reported) / double(total) * 100);
        }
        return start;
    };
    QByteArray buffer;
    auto copy = [&](int64_t from, int64_t length) {
        file.Seek(from, soBeginning);
        while (length > 0) {
            const int64_t piece = qMin<int64_t>(length, CopyPiece);
            buffer.resize(int(piece));
            file.ReadBuffer(buffer.data(), piece);
            put(reinterpret_cast<const uint8_t*>(buffer.constData()), piece, false);
            length -= piece;
        }
    };

    TZFDirArray& items = dm.CDir;
    const int64_t firstItem = items.Count() > 0 ? items.GetItemPtr(0)->LocalHeaderOffset() : directoryStart;
    copy(0, firstItem);
    std::vector<std::pair<int, int64_t>> placed(size_t(items.Count()));
    for (int i = 0; i < items.Count(); ++i) {
        const int64_t at = items.GetItemPtr(i)->LocalHeaderOffset();
        const int64_t end = i + 1 < items.Count() ? items.GetItemPtr(i + 1)->LocalHeaderOffset() : directoryStart;
        uint8_t header[LocalHeaderSize];
        file.Seek(at, soBeginning);
        file.ReadBuffer(header, LocalHeaderSize);
        const int64_t headerLength = LocalHeaderSize + qFromLittleEndian<uint16_t>(header + 26) +
                                     qFromLittleEndian<uint16_t>(header + 28);
        QByteArray local(int(headerLength), '\0');
        file.Seek(at, soBeginning);
        file.ReadBuffer(local.data(), headerLength);
        placed[size_t(i)] = put(reinterpret_cast<const uint8_t*>(local.constData()), headerLength, true);
        copy(at + headerLength, end - at - headerLength);
    }

    // The directory with each record's volume and offset.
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
        const auto [recordVolume, recordOffset] = put(bytes + at, length, true);
        if (startVolume < 0) {
            startVolume = recordVolume;
            startOffset = recordOffset;
        }
        recordVolumes.push_back(recordVolume);
        at += length;
    }
    const int endLength = int(directory.size()) - at;
    uint8_t* const endBlock = bytes + at;
    // The end records name the volume they stand on, which is known only when they are placed.
    auto placeEnd = [&](int volume, int64_t offset) {
        const int directoryVolume = startVolume < 0 ? volume : startVolume;
        const int64_t directoryOffset = startVolume < 0 ? offset : startOffset;
        int64_t onLast = 0;
        for (int v : recordVolumes)
            onLast += v == volume ? 1 : 0;
        uint8_t* end = endBlock;
        if (dm.FZip64) {
            // The Zip64 end record and its locator stand before the end record.
            uint8_t* end64 = end;
            uint8_t* locator = end64 + Zip64CentralDirEndSize;
            end = locator + Zip64LocatorSize;
            qToLittleEndian<uint32_t>(uint32_t(volume), end64 + 16);
            qToLittleEndian<uint32_t>(uint32_t(directoryVolume), end64 + 20);
            qToLittleEndian<uint64_t>(uint64_t(onLast), end64 + 24);
            qToLittleEndian<uint64_t>(uint64_t(directoryOffset), end64 + 48);
            qToLittleEndian<uint32_t>(uint32_t(volume), locator + 4);
            qToLittleEndian<uint64_t>(uint64_t(offset), locator + 8);
            qToLittleEndian<uint32_t>(uint32_t(volume + 1), locator + 16);
        }
        qToLittleEndian<uint16_t>(uint16_t(volume), end + 4);
        qToLittleEndian<uint16_t>(uint16_t(directoryVolume), end + 6);
        // Counts and an offset that the Zip64 record holds stay marked as such.
        if (qFromLittleEndian<uint16_t>(end + 8) != 0xFFFF)
            qToLittleEndian<uint16_t>(uint16_t(onLast), end + 8);
        if (qFromLittleEndian<uint32_t>(end + 16) != 0xFFFFFFFF)
            qToLittleEndian<uint32_t>(uint32_t(directoryOffset), end + 16);
    };
    put(endBlock, endLength, true, placeEnd);
    output.Close();
    progress(ppEnd, 100);
    return output.Volume();
}

void TZFBaseArchiver::PlaceVolume(const QString& written, const QString& name)
{
    {
        TFileStream content(written, fmOpenRead | fmShareDenyNone);
        PlaceArchiveFile(name, content, written, 19, nullptr);
    }
    // Written into the file at name in place, the volume's own file is left.
    if (QFileInfo::exists(written) && !SameFile(written, name))
        QFile::remove(written);
}

void TZFBaseArchiver::WriteNewSet()
{
    // The directory as committed: it alone knows which items were moved, for a split set's
    // directory is read back from its volumes.
    std::unique_ptr<TZFDirManager> written;
    try {
        TVolumeOutput output(*this);
        const int last = DistributeVolumes(output);
        // The last volume takes the archive's name: a split set's always (a self-extracting
        // set's ".zip"; a set of one volume named ".exe" stays the self-extractor it is), a
        // spanned set's with AdvancedNaming unless a handler placed it in another folder.
        QString lastName = output.Name();
        if (FSpanningMode == smSplitting) {
            if (last > 0 || !IsSelfExtractorName())
                lastName = VolumeName(-1, false);
        } else if (RealPath(QFileInfo(lastName).absolutePath()) == RealPath(QFileInfo(ArchiveName()).absolutePath())) {
            lastName = ArchiveName();
        }
        written = std::move(FDMHandle);
        // The set's staging file stays open, and so locked, until its volumes have their names:
        // no open takes them for those of a killed write meanwhile. Its name goes first.
        std::unique_ptr<TStream> staging(FCompressedStream);
        FCompressedStream = nullptr;
        if (!output.Spanning())
            output.PlaceSplitSet(lastName);
        else if (output.Name() != lastName)
            PlaceVolume(output.Name(), lastName);
        RemoveFileName(FSpanStaging);
        FSpanStaging.clear();
        staging.reset();
        // From now on the set is read through its last volume.
        FCompressedStream = new TFileStream(lastName, fmOpenRead | fmShareDenyNone);
        if (FSpanningMode == smSplitting)
            FFileOpenMode = fmOpenRead | fmShareDenyNone;
        FDMHandle = std::make_unique<TZFDirManager>(FCompressedStream, false, this);
        FDMHandle->HasCentralDirEnd();
        if (FSpanningMode == smSplitting) {
            JoinVolumes(lastName);
            FDMHandle->LoadDir();
        } else {
            // The directory as written; each volume is asked for when it is read.
            FVolumeFileName = lastName;
            ReadSpannedSet(last);
            FDMHandle->StubSize = written->StubSize;
            FDMHandle->FZip64 = written->FZip64;
            FDMHandle->CDir.Assign(written->CDir);
            for (int i = 0; i < FDMHandle->CDir.Count(); ++i) {
                TDirItem& item = *FDMHandle->CDir.GetItemPtr(i);
                FDMHandle->VolumeMarks.push_back(
                    {item.DiskNumber(), item.LocalHeaderOffset(), QByteArray(), item.CentralDir.crc32});
                FDMHandle->JoinOffset(item);
            }
        }
    } catch (...) {
        // Nothing is left to write: the archive closes and the temporary file goes, as have the
        // volumes of a split set not placed.
        FDMHandle.reset();
        if (!FSpanStaging.isEmpty())
            RemoveFileName(FSpanStaging);
        FSpanStaging.clear();
        FreeArchiveStream();
        FUpdateCount = 0;
        FActive = false;
        FOpenedName.clear();
        throw;
    }
    // Moved files are deleted only now that their set is on its volumes and reads back.
    TZFAction action = fxaIgnore;
    DeleteMovedSources(written->CDir, action);
}

// ---------------------------------------------------------------------------------------
// Reading a spanned set

QString TZFBaseArchiver::RequestVolume(int volume, int last)
{
    // The prompts of a spanned set ask again for as long as the person answers; a handler
    // that gives the same missing file twice, or none, ends the request.
    QString previous;
    while (true) {
        QString name = ArchiveName();
        bool cancel = false;
        bool handled = false;
        if (volume < 0 || volume == last) {
            handled = bool(OnRequestLastVolume);
            DoRequestLastVolume(name, cancel);
        } else if (volume == 0) {
            handled = bool(OnRequestFirstVolume);
            DoRequestFirstVolume(name, cancel);
        } else {
            handled = bool(OnRequestMiddleVolume);
            DoRequestMiddleVolume(volume, name, cancel);
        }
        if (cancel)
            throw EZFException(45, this);
        if (QFileInfo(name).isFile())
            return name;
        if ((handled || FSpanningMode != smSpanning) && (name.isEmpty() || name == previous))
            throw EZFException(45, this);
        previous = name;
    }
}

void TZFBaseArchiver::ReadSpannedSet(int lastVolume, TZFSpanningMode mode)
{
    std::unique_ptr<TFileStream> last(dynamic_cast<TFileStream*>(FCompressedStream));
    if (!last)
        throw EZFException(51, this);
    FCompressedStream = nullptr;
    RememberLastVolume(*last);
    const QString lastSeen = FileSeen(FVolumeFileName.isEmpty() ? ArchiveName() : FVolumeFileName, *last);
    auto opener = [this, lastVolume](int volume, QString& fileSeen) {
        // A file refused once and given again (the same answer, the same medium) ends the
        // operation; another file is checked in its turn.
        QStringList refused;
        while (true) {
            const QString name = RequestVolume(volume, lastVolume);
            std::unique_ptr<TFileStream> file;
            try {
                file = std::make_unique<TFileStream>(name, fmOpenRead | fmShareDenyNone);
            } catch (const EFOpenError&) {
                throw EZFException(45, this);
            }
            const QString seen = FileSeen(name, *file);
            if (VolumeIsRight(volume, *file)) {
                FVolumeNumberInfo.SetVolumeNumber(volume);
                FVolumeFileName = name;
                fileSeen = seen;
                return file;
            }
            if (refused.contains(seen))
                throw EZFException(45, this);
            refused << seen;
        }
    };
    auto* spanned = new TSpannedStream(lastVolume, std::move(last), lastSeen, opener);
    FCompressedStream = spanned;
    FIsCustomStream = false;
    FFileOpenMode = fmOpenRead | fmShareDenyNone;
    FDMHandle->FCompressedStream = spanned;
    FDMHandle->VolumeBases.clear();
    for (int volume = 0; volume <= lastVolume; ++volume)
        FDMHandle->VolumeBases.push_back(volume * SpannedVolumeWindow);
    FSpanningMode = mode;
    FVolumeNumberInfo.SetLastVolumeNumber(lastVolume);
    FVolumeNumberInfo.SetVolumeNumber(lastVolume);
}

// ---------------------------------------------------------------------------------------
// Volume events and their prompts

void TZFBaseArchiver::DoCopyTempFileProgress(double progress, TZFProgressPhase phase, bool& cancel)
{
    cancel = false;
    if (OnCopyTempFileProgress)
        OnCopyTempFileProgress(this, progress, phase, cancel);
}

void TZFBaseArchiver::DoRequestBlankVolume(int volumeNumber, QString& volumeFileName, bool& cancel)
{
    cancel = false;
    volumeFileName = VolumeName(volumeNumber, false);
    if (OnRequestBlankVolume)
        OnRequestBlankVolume(this, volumeNumber + 1, volumeFileName, cancel);
    else if (FSpanningMode == smSpanning)
        cancel = !Confirmed(Format(QString::fromLatin1(BlankDiskPrompt), {volumeNumber + 1}));
}

void TZFBaseArchiver::DoRequestFirstVolume(QString& volumeFileName, bool& cancel)
{
    cancel = false;
    volumeFileName = VolumeName(0, !OnRequestFirstVolume);
    if (OnRequestFirstVolume) {
        OnRequestFirstVolume(this, volumeFileName, cancel);
        return;
    }
    if (FSpanningMode == smSpanning) {
        cancel = !Confirmed(QString::fromLatin1(FirstDiskPrompt));
        volumeFileName = VolumeName(0, true);
    } else {
        cancel = !QFileInfo(volumeFileName).isFile();
    }
}

void TZFBaseArchiver::DoRequestLastVolume(QString& volumeFileName, bool& cancel)
{
    cancel = false;
    volumeFileName = VolumeName(-1, true);
    if (OnRequestLastVolume) {
        OnRequestLastVolume(this, volumeFileName, cancel);
        return;
    }
    if (FSpanningMode != smSpanning) {
        cancel = !QFileInfo(volumeFileName).isFile();
        return;
    }
    cancel = !Confirmed(QString::fromLatin1(LastDiskPrompt));
    while (!cancel && !QFileInfo(volumeFileName).isFile())
        cancel = !Confirmed(Format(QString::fromLatin1(LastDiskMissing), {volumeFileName}));
}

void TZFBaseArchiver::DoRequestMiddleVolume(int volumeNumber, QString& volumeFileName, bool& cancel)
{
    cancel = false;
    volumeFileName = VolumeName(volumeNumber, !OnRequestMiddleVolume);
    if (OnRequestMiddleVolume) {
        OnRequestMiddleVolume(this, volumeNumber + 1, volumeFileName, cancel);
        return;
    }
    if (FSpanningMode == smSpanning)
        cancel = !Confirmed(Format(QString::fromLatin1(MiddleDiskPrompt), {volumeNumber + 1}));
    else
        cancel = !QFileInfo(volumeFileName).isFile();
    volumeFileName = VolumeName(volumeNumber, true);
}

void TZFBaseArchiver::DoDiskFull(int volumeNumber, const QString& volumeFileName, bool& cancel)
{
    cancel = false;
    if (OnDiskFull) {
        OnDiskFull(this, volumeNumber + 1, volumeFileName, cancel);
        return;
    }
    if (FSpanningMode != smSpanning || volumeNumber < 0)
        throw EZFException(65, nullptr);
    // A medium takes a volume only with more than the minimum room, whatever the volume size.
    const int64_t required = qMax(FSpanningOptions.GetVolumeSize(volumeNumber == 0), MinimumVolumeRoom + 1);
    const int64_t available = FreeDiskSpace(volumeFileName);
    cancel = !Confirmed(Format(QString::fromLatin1(DiskFullPrompt), {qlonglong(required), qlonglong(available)}),
                        mtWarning);
}
