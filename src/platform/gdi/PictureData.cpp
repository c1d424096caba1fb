// One picture read out of a stream as its format lays it out.
#include "platform/gdi/PictureData.h"

#include "platform/rtl/Classes.h"

#include <QtEndian>
#include <algorithm>
#include <cstring>
#include <set>
#include <vector>

namespace {

// Raised inside the reader for a layout that is no picture.
struct TNoPicture {};

// a * b + c, at most LargestPictureSize + 1 (so a product past the bound stays past it).
qint64 Bounded(qint64 a, qint64 b, qint64 c = 0)
{
    constexpr qint64 Past = LargestPictureSize + 1;
    if (a <= 0 || b <= 0)
        return std::min(Past, std::max<qint64>(c, 0));
    if (a > Past / b)
        return Past;
    return std::min(Past, a * b + c);
}

// The bytes of a picture as they are read from its start: each format's walk asks for the
// bytes it needs next, and the reader reads them (a little ahead, so that small fields cost no
// read of their own) and keeps them. Nothing past LargestPictureSize is ever read.
class TReader {
public:
    explicit TReader(TStream& stream) : FStream(stream), FStart(stream.Position())
    {
        const qint64 size = stream.Size();
        FAvailable = size > FStart ? size - FStart : 0;
    }

    qint64 Start() const { return FStart; }
    qint64 Available() const { return FAvailable; }
    QByteArray& Data() { return FData; }
    qint64 Size() const { return FData.size(); }

    // Makes the first count bytes held; false when the stream ends before them. A count past
    // LargestPictureSize is no picture.
    bool Have(qint64 count)
    {
        if (count <= FData.size())
            return true;
        if (count > LargestPictureSize)
            throw TNoPicture{};
        constexpr qint64 ReadAhead = 16 * 1024;
        const qint64 held = FData.size();
        const qint64 target = std::min(FAvailable, std::min(LargestPictureSize, std::max(count, held + ReadAhead)));
        if (target <= held)
            return false;
        if (target > FData.capacity())
            FData.reserve(qsizetype(std::min(FAvailable, std::max(target, 2 * qint64(FData.capacity())))));
        FData.resize(qsizetype(target));
        FStream.SetPosition(FStart + held);
        qint64 done = held;
        while (done < target) {
            const qint64 got = FStream.Read(FData.data() + done, target - done);
            if (got <= 0)
                break;
            done += got;
        }
        FData.truncate(qsizetype(done));
        if (done < target)
            FAvailable = done; // the stream held less than it said
        return count <= FData.size();
    }

    uchar At(qint64 offset) const { return uchar(FData[qsizetype(offset)]); }
    const uchar* Bytes(qint64 offset) const { return reinterpret_cast<const uchar*>(FData.constData()) + offset; }

    // count bytes at offset from the picture's start, read where they lie without keeping what
    // lies before them (fewer at the stream's end).
    QByteArray Peek(qint64 offset, qint64 count)
    {
        if (offset + count <= FData.size())
            return FData.mid(qsizetype(offset), qsizetype(count));
        if (offset >= FAvailable || count <= 0)
            return {};
        QByteArray bytes(qsizetype(std::min(count, FAvailable - offset)), Qt::Uninitialized);
        FStream.SetPosition(FStart + offset);
        qint64 done = 0;
        while (done < bytes.size()) {
            const qint64 got = FStream.Read(bytes.data() + done, bytes.size() - done);
            if (got <= 0)
                break;
            done += got;
        }
        bytes.truncate(qsizetype(done));
        return bytes;
    }

private:
    TStream& FStream;
    qint64 FStart;
    qint64 FAvailable = 0;
    QByteArray FData;
};

// Where a picture ends: its bytes end at Bytes, and the next reader starts at Position (a BMP
// file's size may reach past the pixels it holds).
struct TExtent {
    qint64 Bytes;
    qint64 Position;
};

TExtent Whole(qint64 end)
{
    return {end, end};
}

quint16 LittleWord(const uchar* data) { return qFromLittleEndian<quint16>(data); }
quint32 LittleLong(const uchar* data) { return qFromLittleEndian<quint32>(data); }
quint16 BigWord(const uchar* data) { return qFromBigEndian<quint16>(data); }
quint32 BigLong(const uchar* data) { return qFromBigEndian<quint32>(data); }

// ---- BMP ----------------------------------------------------------------------------------

// The file header's size when it names one, else the end of the pixels (and of a colour profile
// placed after them); the bytes read go no further than the pixels, whatever the file size says.
TExtent BitmapExtent(TReader& reader)
{
    if (!reader.Have(18))
        return Whole(reader.Size());
    const quint32 fileSize = LittleLong(reader.Bytes(2));
    const quint32 offBits = LittleLong(reader.Bytes(10));
    const quint32 headerSize = LittleLong(reader.Bytes(14));
    if (headerSize < 12 || headerSize > PictureHeaderRead)
        throw TNoPicture{};
    if (headerSize != 12 && headerSize < 16)
        throw TNoPicture{};
    if (!reader.Have(14 + qint64(headerSize)))
        return Whole(reader.Size());
    qint64 width;
    qint64 height;
    int bitCount;
    quint32 compression = 0;
    quint32 sizeImage = 0;
    if (headerSize == 12) {
        width = LittleWord(reader.Bytes(18));
        height = qint16(LittleWord(reader.Bytes(20)));
        bitCount = LittleWord(reader.Bytes(24));
    } else {
        width = qint32(LittleLong(reader.Bytes(18)));
        height = qint32(LittleLong(reader.Bytes(22)));
        bitCount = LittleWord(reader.Bytes(28));
        if (headerSize >= 20)
            compression = LittleLong(reader.Bytes(30));
        if (headerSize >= 24)
            sizeImage = LittleLong(reader.Bytes(34));
    }
    if (width <= 0 || height == 0)
        throw TNoPicture{};
    const qint64 rows = std::abs(height);
    // -1: the pixels' end is not known from the header.
    qint64 pixelsEnd = -1;
    const bool plain = compression == 0 || compression == 3 || compression == 6;
    if (plain && (bitCount == 1 || bitCount == 2 || bitCount == 4 || bitCount == 8 || bitCount == 16
                  || bitCount == 24 || bitCount == 32)) {
        const qint64 stride = (Bounded(width, bitCount, 31) / 32) * 4;
        pixelsEnd = Bounded(stride, rows, offBits);
    } else if (sizeImage) {
        pixelsEnd = qint64(offBits) + sizeImage;
    }
    if (pixelsEnd >= 0) {
        pixelsEnd = std::max(pixelsEnd, 14 + qint64(headerSize));
        if (headerSize >= 124 && LittleLong(reader.Bytes(14 + 116)))
            pixelsEnd = std::max(pixelsEnd, 14 + qint64(LittleLong(reader.Bytes(14 + 112)))
                                                + LittleLong(reader.Bytes(14 + 116)));
        if (pixelsEnd > LargestPictureSize)
            throw TNoPicture{};
    }
    if (fileSize > 14) {
        if (fileSize > LargestPictureSize)
            throw TNoPicture{};
        // A file larger than its pixels: its bytes past them (and a header's share of slack for
        // writers that pad) are passed over, not read.
        const qint64 bytes = pixelsEnd >= 0 ? std::min<qint64>(fileSize, std::min(LargestPictureSize, pixelsEnd + PictureHeaderRead)) : fileSize;
        reader.Have(bytes);
        return {std::min(bytes, reader.Size()), fileSize};
    }
    // Some writers leave the file size 0: then the pixels say where it ends, else the stream.
    const qint64 end = pixelsEnd >= 0 ? pixelsEnd : reader.Available();
    reader.Have(end);
    return Whole(std::min(end, reader.Size()));
}

// ---- PNG ----------------------------------------------------------------------------------

bool IsChunkType(const uchar* type)
{
    for (int index = 0; index < 4; ++index)
        if (!((type[index] >= 'A' && type[index] <= 'Z') || (type[index] >= 'a' && type[index] <= 'z')))
            return false;
    return true;
}

// The chunks from IHDR to IEND. The image data may take no more than its pixels would stored
// uncompressed, twice over, and a megabyte: past that it is no image of that size.
TExtent PngExtent(TReader& reader)
{
    if (!reader.Have(8))
        return Whole(reader.Size());
    if (std::memcmp(reader.Bytes(0), "\x89PNG\r\n\x1a\n", 8) != 0)
        throw TNoPicture{};
    qint64 position = 8;
    bool header = false;
    qint64 imageData = 0;
    qint64 imageDataBound = 0;
    for (;;) {
        if (!reader.Have(position + 8))
            return Whole(reader.Size());
        const quint32 length = BigLong(reader.Bytes(position));
        const uchar* type = reader.Bytes(position + 4);
        if (length > 0x7FFFFFFFu || !IsChunkType(type))
            throw TNoPicture{};
        const bool isHeader = std::memcmp(type, "IHDR", 4) == 0;
        if (header == isHeader || (isHeader && length != 13))
            throw TNoPicture{};
        const qint64 end = position + 12 + qint64(length);
        if (std::memcmp(type, "IDAT", 4) == 0) {
            imageData += 12 + qint64(length);
            if (imageData > imageDataBound)
                throw TNoPicture{};
        }
        if (!reader.Have(end))
            return Whole(reader.Size());
        if (isHeader) {
            header = true;
            const qint64 width = BigLong(reader.Bytes(position + 8));
            const qint64 height = BigLong(reader.Bytes(position + 12));
            const int depth = reader.At(position + 16);
            const int colour = reader.At(position + 17);
            const int channels = colour == 0 ? 1 : colour == 2 ? 3 : colour == 3 ? 1 : colour == 4 ? 2 : colour == 6 ? 4 : 0;
            const bool depthValid = colour == 0   ? (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16)
                                    : colour == 3 ? (depth == 1 || depth == 2 || depth == 4 || depth == 8)
                                                  : (depth == 8 || depth == 16);
            if (width == 0 || height == 0 || width > 0x7FFFFFFF || height > 0x7FFFFFFF || !channels || !depthValid
                || reader.At(position + 20) > 1)
                throw TNoPicture{};
            // Each row: a filter byte and its samples (an interlaced image has a few more rows).
            const qint64 row = 1 + (Bounded(width, qint64(channels) * depth, 7) / 8);
            const qint64 raw = Bounded(row, height + 8);
            imageDataBound = Bounded(raw, 2, 1024 * 1024);
        }
        position = end;
        if (std::memcmp(type, "IEND", 4) == 0)
            return Whole(position);
    }
}

// ---- GIF ----------------------------------------------------------------------------------

// Passes over a chain of data sub-blocks; false when the stream ends within it. Their data may
// take no more than bound bytes.
bool SkipSubBlocks(TReader& reader, qint64& position, qint64 bound)
{
    qint64 total = 0;
    for (;;) {
        if (!reader.Have(position + 1))
            return false;
        const int size = reader.At(position);
        ++position;
        if (size == 0)
            return true;
        total += size;
        if (total > bound)
            throw TNoPicture{};
        position += size;
    }
}

// The blocks up to the trailer. Each image's compressed data may take no more than its pixels
// at twelve bits each, and a header's share; data that is no block ends the picture after its
// last image, and a picture without an image is none.
TExtent GifExtent(TReader& reader)
{
    if (!reader.Have(13))
        return Whole(reader.Size());
    qint64 position = 13;
    const int screenFlags = reader.At(10);
    if (screenFlags & 0x80)
        position += 3 << ((screenFlags & 7) + 1);
    bool image = false;
    for (;;) {
        if (!reader.Have(position + 1))
            return Whole(reader.Size());
        const int introducer = reader.At(position);
        if (introducer == 0x3B)
            return Whole(position + 1);
        if (introducer == 0x21) {
            position += 2;
            if (!SkipSubBlocks(reader, position, LargestPictureSize))
                return Whole(reader.Size());
        } else if (introducer == 0x2C) {
            if (!reader.Have(position + 10))
                return Whole(reader.Size());
            const qint64 width = LittleWord(reader.Bytes(position + 5));
            const qint64 height = LittleWord(reader.Bytes(position + 7));
            const int flags = reader.At(position + 9);
            position += 10;
            if (flags & 0x80)
                position += 3 << ((flags & 7) + 1);
            position += 1; // the LZW code size
            image = true;
            if (!SkipSubBlocks(reader, position, Bounded(width * height, 2, PictureHeaderRead)))
                return Whole(reader.Size());
        } else if (image) {
            return Whole(position);
        } else {
            throw TNoPicture{};
        }
    }
}

// ---- JPEG ---------------------------------------------------------------------------------

// The markers from SOI to EOI, with the entropy-coded data of every scan. The scans together
// may take no more than the frame's samples eight times over and a megabyte; a scan before a
// frame header, or no marker where one is due before any scan, is no picture.
TExtent JpegExtent(TReader& reader)
{
    qint64 position = 2;
    qint64 scanBound = -1;
    qint64 scanned = 0;
    bool scan = false;
    for (;;) {
        if (!reader.Have(position + 2))
            return Whole(reader.Size());
        if (reader.At(position) != 0xFF) {
            if (scan)
                return Whole(position);
            throw TNoPicture{};
        }
        const int marker = reader.At(position + 1);
        if (marker == 0xFF) { // fill byte
            ++position;
            continue;
        }
        position += 2;
        if (marker == 0xD9)
            return Whole(position);
        if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (marker == 0x00 || marker == 0xD8)
            throw TNoPicture{};
        if (!reader.Have(position + 2))
            return Whole(reader.Size());
        const int length = BigWord(reader.Bytes(position));
        if (length < 2)
            throw TNoPicture{};
        const qint64 end = position + length;
        if (!reader.Have(end))
            return Whole(reader.Size());
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame && length >= 8) {
            const qint64 height = std::max<qint64>(BigWord(reader.Bytes(position + 3)), 1);
            const qint64 width = BigWord(reader.Bytes(position + 5));
            const qint64 components = reader.At(position + 7);
            scanBound = Bounded(Bounded(width * height, std::max<qint64>(components, 1)), 8, 1024 * 1024);
        }
        position = end;
        if (marker != 0xDA)
            continue;
        if (scanBound < 0)
            throw TNoPicture{};
        scan = true;
        // The entropy-coded data runs to the next marker: 0xFF followed by neither a stuffed
        // zero nor a restart marker.
        for (;;) {
            if (!reader.Have(position + 2))
                return Whole(reader.Size());
            const qint64 held = reader.Size() - 1;
            const auto* from = reader.Bytes(position);
            const auto* found = static_cast<const uchar*>(std::memchr(from, 0xFF, size_t(held - position)));
            const qint64 at = found ? position + (found - from) : held;
            scanned += at - position;
            if (scanned > scanBound)
                throw TNoPicture{};
            position = at;
            if (!found)
                continue;
            const int next = reader.At(at + 1);
            if (next == 0x00 || (next >= 0xD0 && next <= 0xD7)) {
                position = at + 2;
                scanned += 2;
                continue;
            }
            break;
        }
    }
}

// ---- TIFF ---------------------------------------------------------------------------------

// The furthest byte that the image file directories name: each directory, the values stored
// apart from it, the strips and tiles, and the directories they lead to (the next, sub, EXIF,
// GPS and interoperability ones). Only the directories are read to find it.
TExtent TiffExtent(TReader& reader)
{
    if (!reader.Have(8))
        return Whole(reader.Size());
    const bool little = reader.At(0) == 'I';
    const auto word = [little](const uchar* data) { return little ? LittleWord(data) : BigWord(data); };
    const auto longValue = [little](const uchar* data) { return little ? LittleLong(data) : BigLong(data); };
    const auto typeSize = [](int type) {
        switch (type) {
        case 1: case 2: case 6: case 7: return 1;
        case 3: case 8: return 2;
        case 4: case 9: case 11: case 13: return 4;
        case 5: case 10: case 12: return 8;
        default: return 0;
        }
    };
    qint64 extent = 8;
    std::vector<qint64> directories{longValue(reader.Bytes(4))};
    std::set<qint64> visited;
    bool first = true;
    constexpr qint64 LargestValue = 16 * 1024 * 1024;
    while (!directories.empty()) {
        const qint64 offset = directories.back();
        directories.pop_back();
        const bool isFirst = first;
        first = false;
        if (offset < 8 || offset > LargestPictureSize || visited.size() > 4096) {
            if (isFirst)
                throw TNoPicture{};
            continue;
        }
        if (!visited.insert(offset).second)
            continue;
        const QByteArray count = reader.Peek(offset, 2);
        if (count.size() < 2) // cut short: the stream holds what there is of the picture
            return Whole(std::max(extent, reader.Available()));
        const int entries = word(reinterpret_cast<const uchar*>(count.constData()));
        if (entries == 0) {
            if (isFirst)
                throw TNoPicture{};
            continue;
        }
        const qint64 directoryEnd = offset + 2 + 12 * qint64(entries) + 4;
        const QByteArray directory = reader.Peek(offset + 2, 12 * qint64(entries) + 4);
        if (directory.size() < 12 * entries + 4)
            return Whole(std::max(extent, reader.Available()));
        extent = std::max(extent, directoryEnd);
        const auto* data = reinterpret_cast<const uchar*>(directory.constData());
        // The values of an entry: inline when they fit in four bytes, else where it points.
        const auto values = [&](const uchar* entry, qint64 size) {
            if (size <= 4)
                return QByteArray(reinterpret_cast<const char*>(entry + 8), int(size));
            return reader.Peek(longValue(entry + 8), size);
        };
        const auto numbers = [&](const uchar* entry) {
            const int type = word(entry + 2);
            const qint64 items = longValue(entry + 4);
            std::vector<qint64> result;
            if (type != 3 && type != 4 && type != 13)
                return result;
            const qint64 size = Bounded(items, typeSize(type));
            if (size > LargestValue)
                throw TNoPicture{};
            const QByteArray bytes = values(entry, size);
            const auto* raw = reinterpret_cast<const uchar*>(bytes.constData());
            for (qint64 index = 0; (index + 1) * typeSize(type) <= bytes.size(); ++index)
                result.push_back(type == 3 ? word(raw + 2 * index) : longValue(raw + 4 * index));
            return result;
        };
        std::vector<qint64> stripOffsets, stripCounts, tileOffsets, tileCounts;
        for (int index = 0; index < entries; ++index) {
            const uchar* entry = data + 12 * index;
            const int tag = word(entry);
            const qint64 size = Bounded(longValue(entry + 4), typeSize(word(entry + 2)));
            if (size > 4)
                extent = std::max(extent, Bounded(1, size, longValue(entry + 8)));
            switch (tag) {
            case 273: stripOffsets = numbers(entry); break;
            case 279: stripCounts = numbers(entry); break;
            case 324: tileOffsets = numbers(entry); break;
            case 325: tileCounts = numbers(entry); break;
            case 330: case 34665: case 34853: case 40965:
                for (const qint64 next : numbers(entry))
                    directories.push_back(next);
                break;
            default: break;
            }
        }
        for (size_t index = 0; index < std::min(stripOffsets.size(), stripCounts.size()); ++index)
            extent = std::max(extent, stripOffsets[index] + stripCounts[index]);
        for (size_t index = 0; index < std::min(tileOffsets.size(), tileCounts.size()); ++index)
            extent = std::max(extent, tileOffsets[index] + tileCounts[index]);
        if (extent > LargestPictureSize)
            throw TNoPicture{};
        if (const qint64 next = longValue(data + 12 * entries))
            directories.push_back(next);
    }
    reader.Have(extent);
    return Whole(std::min(extent, reader.Size()));
}

// ---- Icons, metafiles ---------------------------------------------------------------------

// Where an icon image that is a device-independent bitmap ends: its header, colour table,
// colour pixels and mask (some writers leave the mask out of the size in the directory).
qint64 IconBitmapEnd(TReader& reader, qint64 offset)
{
    const QByteArray header = reader.Peek(offset, 40);
    if (header.size() < 40 || header.startsWith("\x89PNG"))
        return offset;
    const auto* data = reinterpret_cast<const uchar*>(header.constData());
    const qint64 headerSize = LittleLong(data);
    const qint64 width = qint32(LittleLong(data + 4));
    const qint64 rows = std::abs(qint64(qint32(LittleLong(data + 8)))) / 2;
    const int bitCount = LittleWord(data + 14);
    const qint64 colorsUsed = LittleLong(data + 32);
    if (headerSize < 40 || width <= 0 || width > 65536 || rows > 65536 || bitCount <= 0 || bitCount > 32)
        return offset;
    const qint64 palette = bitCount <= 8 ? 4 * (colorsUsed ? std::min<qint64>(colorsUsed, 256) : qint64(1) << bitCount) : 0;
    const qint64 colour = ((width * bitCount + 31) / 32) * 4 * rows;
    const qint64 mask = ((width + 31) / 32) * 4 * rows;
    return offset + headerSize + palette + colour + mask;
}

// The directory and the furthest of its images; an image of more than 64 MiB is none.
TExtent IconExtent(TReader& reader)
{
    if (!reader.Have(6))
        return Whole(reader.Size());
    const int count = LittleWord(reader.Bytes(4));
    if (count == 0)
        throw TNoPicture{};
    const qint64 directoryEnd = 6 + 16 * qint64(count);
    if (!reader.Have(directoryEnd))
        return Whole(reader.Size());
    qint64 extent = directoryEnd;
    for (int index = 0; index < count; ++index) {
        const uchar* entry = reader.Bytes(6 + 16 * index);
        const qint64 size = LittleLong(entry + 8);
        const qint64 offset = LittleLong(entry + 12);
        if (size == 0 || size > 64 * 1024 * 1024 || offset < directoryEnd)
            throw TNoPicture{};
        extent = std::max({extent, offset + size, std::min(IconBitmapEnd(reader, offset), offset + 64 * 1024 * 1024)});
    }
    reader.Have(extent);
    return Whole(std::min(extent, reader.Size()));
}

// The placeable header and the metafile whose size (in words) its own header gives.
TExtent PlaceableMetafileExtent(TReader& reader)
{
    constexpr qint64 Placeable = 22;
    if (!reader.Have(Placeable + 18))
        return Whole(reader.Size());
    if (LittleWord(reader.Bytes(Placeable + 2)) != 9)
        throw TNoPicture{};
    const qint64 extent = Placeable + 2 * qint64(LittleLong(reader.Bytes(Placeable + 6)));
    if (extent < Placeable + 18)
        throw TNoPicture{};
    reader.Have(extent);
    return Whole(std::min(extent, reader.Size()));
}

// The enhanced metafile's size from its header record.
TExtent EnhancedMetafileExtent(TReader& reader)
{
    const qint64 extent = LittleLong(reader.Bytes(48));
    if (extent < 88)
        throw TNoPicture{};
    reader.Have(extent);
    return Whole(std::min(extent, reader.Size()));
}

TExtent PictureExtent(TReader& reader)
{
    if (!reader.Have(4))
        throw TNoPicture{};
    const uchar* head = reader.Bytes(0);
    if (head[0] == 'B' && head[1] == 'M')
        return BitmapExtent(reader);
    if (std::memcmp(head, "\x89PNG", 4) == 0)
        return PngExtent(reader);
    if (std::memcmp(head, "GIF", 3) == 0)
        return GifExtent(reader);
    if (head[0] == 0xFF && head[1] == 0xD8)
        return JpegExtent(reader);
    if (std::memcmp(head, "II\x2A\x00", 4) == 0 || std::memcmp(head, "MM\x00\x2A", 4) == 0)
        return TiffExtent(reader);
    if (std::memcmp(head, "\x00\x00\x01\x00", 4) == 0 || std::memcmp(head, "\x00\x00\x02\x00", 4) == 0)
        return IconExtent(reader);
    if (std::memcmp(head, "\xD7\xCD\xC6\x9A", 4) == 0)
        return PlaceableMetafileExtent(reader);
    if (LittleLong(head) == 1 && reader.Have(52) && std::memcmp(reader.Bytes(40), " EMF", 4) == 0)
        return EnhancedMetafileExtent(reader);
    throw TNoPicture{};
}

} // namespace

TPictureRead ReadPictureData(TStream& stream, QByteArray& bytes)
{
    TReader reader(stream);
    bytes.clear();
    TExtent extent{};
    try {
        extent = PictureExtent(reader);
    } catch (const TNoPicture&) {
        stream.SetPosition(reader.Start());
        return TPictureRead::NoPicture;
    }
    QByteArray& data = reader.Data();
    data.truncate(qsizetype(std::min(extent.Bytes, reader.Size())));
    // What was read ahead past the picture goes with the reader.
    if (data.capacity() - data.size() > PictureHeaderRead)
        data.squeeze();
    bytes = std::move(data);
    stream.SetPosition(reader.Start() + std::max<qint64>(bytes.size(), std::min(extent.Position, reader.Available())));
    return TPictureRead::Picture;
}
