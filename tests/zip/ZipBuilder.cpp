/*
 * Assembles a ZIP archive in memory from a list of entries, with overrides that can make its
 * fields disagree with its data. Build takes the entries in turn: it compresses and optionally
 * encrypts the data, appends it to the body behind a local header, and sets aside a matching
 * central directory record. The records are then joined in the requested order and followed by the
 * optional Zip64 records and the end record. An entry's offset is the body's size when its turn
 * comes, so it must be taken before the entry's header is appended.
 */
#include "zip/ZipBuilder.h"

#include <QtEndian>
#include <zlib.h>

namespace ZipTest {

namespace {

void Put16(QByteArray& out, uint16_t v)
{
    out.append(char(v & 0xFF)).append(char(v >> 8));
}

void Put32(QByteArray& out, uint32_t v)
{
    // Low byte first whatever the machine's byte order: 0x04034B50 goes out as 50 4B 03 04.
    for (int i = 0; i < 4; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

void Put64(QByteArray& out, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out.append(char((v >> (8 * i)) & 0xFF));
}

// Traditional encryption from the published description, written here independently.
struct Keys {
    uint32_t K0 = 0x12345678, K1 = 0x23456789, K2 = 0x34567890;
    // The order matters: K1 mixes in the new K0, and K2 takes the top byte of the new K1. The
    // argument is the plain byte, so a reader has to decrypt a byte before it can advance its
    // keys.
    void Update(uint8_t c)
    {
        // zlib's crc32 inverts on the way in and out; the key update is the bare step.
        K0 = ~uint32_t(crc32(~K0 & 0xFFFFFFFFu, &c, 1));
        K1 = (K1 + (K0 & 0xFF)) * 134775813u + 1;
        uint8_t high = uint8_t(K1 >> 24);
        K2 = ~uint32_t(crc32(~K2 & 0xFFFFFFFFu, &high, 1));
    }
    uint8_t Stream() const
    {
        // The 16-bit mask keeps the product within 32 bits. With the starting K2 of 0x34567890, t
        // is 0x7892, and 0x7892 * 0x7893 gives the stream byte 0xAB.
        const uint32_t t = (K2 | 2) & 0xFFFF;
        return uint8_t((t * (t ^ 1)) >> 8);
    }
};

} // namespace

uint32_t Crc32(const QByteArray& data)
{
    return uint32_t(crc32(0, reinterpret_cast<const Bytef*>(data.constData()), uInt(data.size())));
}

QByteArray RawDeflate(const QByteArray& data, int level)
{
    z_stream stream{};
    // Negative window bits give a bare deflate stream without zlib's header and checksum, which is
    // the form ZIP method 8 stores.
    deflateInit2(&stream, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // The bound depends on the initialised stream, so it comes after deflateInit2. It leaves
    // enough room for the single Z_FINISH call below to complete.
    QByteArray out(int(deflateBound(&stream, uLong(data.size()))), '\0');
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    stream.next_out = reinterpret_cast<Bytef*>(out.data());
    stream.avail_out = uInt(out.size());
    deflate(&stream, Z_FINISH);
    out.resize(int(stream.total_out));
    deflateEnd(&stream);
    return out;
}

QByteArray Build(const std::vector<Entry>& entries, const Options& options)
{
    QByteArray body;
    std::vector<QByteArray> records;
    for (const Entry& e : entries) {
        QByteArray central;
        const uint32_t crc = e.Crc.value_or(Crc32(e.Data));
        // RawCompressed wins over the method. A method other than 8 only labels the bytes, which
        // are stored as they are.
        QByteArray payload = e.RawCompressed ? *e.RawCompressed : (e.Method == 8 ? RawDeflate(e.Data) : e.Data);
        uint16_t flags = e.Flags;
        if (!e.Password.isEmpty()) {
            flags |= 1;
            Keys keys;
            for (char c : e.Password)
                keys.Update(uint8_t(c));
            QByteArray header(12, '\x5A');
            // The last header byte lets a reader test the password. With a descriptor the local
            // header has no CRC yet, so the time's high byte is used: 0x6000 gives 0x60.
            header[11] = char(e.Descriptor ? (e.DosTime >> 8) : (crc >> 24));
            QByteArray encrypted;
            // The header runs through the same key stream ahead of the data and counts as payload:
            // 5 stored bytes give a compressed size of 17.
            for (char c : header + payload) {
                const uint8_t plain = uint8_t(c);
                encrypted.append(char(plain ^ keys.Stream()));
                keys.Update(plain);
            }
            payload = encrypted;
        }
        if (e.Descriptor)
            flags |= 8;
        const uint32_t size = e.DeclaredSize.value_or(uint32_t(e.Data.size()));
        const uint32_t offset = uint32_t(body.size() + (options.AdjustedPrefix ? options.Prefix.size() : 0));
        const uint16_t version = 20;
        QByteArray local;
        Put32(local, 0x04034B50);
        Put16(local, version);
        Put16(local, flags);
        Put16(local, e.Method);
        Put16(local, e.DosTime);
        Put16(local, e.DosDate);
        Put32(local, e.Descriptor ? 0 : crc);
        Put32(local, e.Descriptor ? 0 : e.Zip64Local ? 0xFFFFFFFF : uint32_t(payload.size()));
        Put32(local, e.Descriptor ? 0 : e.Zip64Local ? 0xFFFFFFFF : size);
        // A writer that does not know the sizes yet leaves room for them in a Zip64 block.
        QByteArray localExtra = e.Extra;
        if (e.Zip64Local && !e.Descriptor) {
            Put16(localExtra, 0x0001);
            Put16(localExtra, 16);
            // Uncompressed size first, the reverse of the order in the header fields and in the
            // descriptor.
            Put64(localExtra, size);
            Put64(localExtra, uint64_t(payload.size()));
        }
        if (e.Descriptor && e.Zip64Descriptor) {
            Put16(localExtra, 0x0001);
            Put16(localExtra, 16);
            Put64(localExtra, 0);
            Put64(localExtra, 0);
        }
        Put16(local, uint16_t(e.Name.size()));
        Put16(local, uint16_t(localExtra.size()));
        body += local + e.Name + localExtra + payload;
        if (e.Descriptor) {
            if (e.DescriptorSignature)
                Put32(body, 0x08074B50);
            Put32(body, crc);
            if (e.Zip64Descriptor) {
                Put64(body, uint64_t(payload.size()));
                Put64(body, size);
            } else {
                Put32(body, uint32_t(payload.size()));
                Put32(body, size);
            }
        }
        Put32(central, 0x02014B50);
        // Host in the high byte, version in the low one: host 3 gives 0x0314.
        Put16(central, uint16_t(e.Host << 8 | version));
        Put16(central, version);
        Put16(central, flags);
        Put16(central, e.Method);
        Put16(central, e.DosTime);
        Put16(central, e.DosDate);
        Put32(central, crc);
        Put32(central, uint32_t(payload.size()));
        Put32(central, size);
        Put16(central, uint16_t(e.Name.size()));
        // Only the caller's extra field; the Zip64 blocks added above stay in the local header.
        Put16(central, uint16_t(e.Extra.size()));
        Put16(central, 0);
        Put16(central, 0);
        Put16(central, 0);
        Put32(central, e.ExternalAttr);
        Put32(central, offset);
        central += e.Name + e.Extra;
        records.push_back(central);
    }
    QByteArray central;
    if (options.DirectoryOrder.empty())
        for (const QByteArray& record : records)
            central += record;
    else
        for (int index : options.DirectoryOrder)
            central += records[size_t(index)];
    QByteArray out = options.Prefix + body + central;
    const uint64_t centralStart = uint64_t(body.size() + (options.AdjustedPrefix ? options.Prefix.size() : 0));
    const size_t listed = options.DirectoryOrder.empty() ? entries.size() : options.DirectoryOrder.size();
    if (options.Zip64) {
        const uint64_t recordAt = centralStart + uint64_t(central.size());
        if (!options.OmitZip64Record) {
            Put32(out, 0x06064B50);
            // The record's length without its first 12 bytes: 2+2+4+4+8+8+8+8 = 44, plus the
            // extensible data.
            Put64(out, 44 + uint64_t(options.Zip64Extensible.size()));
            Put16(out, 45);
            Put16(out, 45);
            Put32(out, 0);
            Put32(out, 0);
            Put64(out, options.Zip64Count.value_or(listed));
            Put64(out, options.Zip64Count.value_or(listed));
            Put64(out, uint64_t(central.size()));
            Put64(out, centralStart);
            out += options.Zip64Extensible;
        }
        // Written even when the record is omitted, so the locator then points at its own position.
        Put32(out, 0x07064B50);
        Put32(out, 0);
        Put64(out, options.LocatorOffset.value_or(recordAt));
        Put32(out, 1);
    }
    Put32(out, 0x06054B50);
    Put16(out, 0);
    Put16(out, 0);
    const uint16_t count = options.Zip64 ? 0xFFFF : uint16_t(listed);
    Put16(out, count);
    Put16(out, count);
    Put32(out, uint32_t(central.size()));
    Put32(out, options.Zip64 ? 0xFFFFFFFF : uint32_t(centralStart));
    Put16(out, uint16_t(options.Comment.size()));
    out += options.Comment;
    return out;
}

} // namespace ZipTest
