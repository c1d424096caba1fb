#pragma once
// A small ZIP writer for the tests' own fixtures: stored or deflated entries with any name
// bytes, host, attributes, flags and times, traditional encryption, and knobs to damage what
// it writes (a wrong CRC, declared sizes, extra fields, Zip64 records). It is written from
// the published format, independently of the engine, so the engine reads something it did
// not write itself.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <optional>
#include <vector>

namespace ZipTest {

struct Entry {
    QByteArray Name;             // the stored name bytes
    QByteArray Data;             // the uncompressed content
    uint16_t Method = 8;         // 0 stored, 8 deflated; any other value is written as given
    uint16_t Flags = 0;          // bit 0 is set by Password, bit 3 by Descriptor
    uint8_t Host = 0;            // 0 DOS, 3 Unix
    uint32_t ExternalAttr = 0x20;
    uint16_t DosTime = 0x6000;   // 12:00:00
    uint16_t DosDate = 0x5A8C;   // 2025-04-12
    QByteArray Password;         // traditional encryption when not empty
    bool Descriptor = false;     // sizes and CRC in a data descriptor (flag bit 3)
    bool DescriptorSignature = true;  // the descriptor starts with its signature
    bool Zip64Descriptor = false; // a Zip64 block in the local header, 8-byte sizes in the descriptor
    bool Zip64Local = false;      // the local header's sizes in a Zip64 block (0xFFFFFFFF in its fields)
    QByteArray Extra;            // central and local extra field
    std::optional<uint32_t> Crc;              // replaces the real CRC-32
    std::optional<uint32_t> DeclaredSize;     // replaces the uncompressed size
    std::optional<QByteArray> RawCompressed;  // replaces the compressed bytes
};

struct Options {
    QByteArray Prefix;            // bytes before the ZIP data (offsets count from after them)
    bool AdjustedPrefix = false;  // offsets count from the file's start, prefix included
    QByteArray Comment;
    bool Zip64 = false;           // Zip64 end record and locator
    std::optional<uint64_t> Zip64Count;       // replaces the Zip64 entry count
    std::optional<uint64_t> LocatorOffset;    // replaces where the locator points
    bool OmitZip64Record = false; // a locator without its record
    QByteArray Zip64Extensible;   // the Zip64 end record's extensible data sector
    std::vector<int> DirectoryOrder;          // the entries the directory lists, in its order (default: all, theirs)
};

uint32_t Crc32(const QByteArray& data);
QByteArray RawDeflate(const QByteArray& data, int level = 6);
QByteArray Build(const std::vector<Entry>& entries, const Options& options = {});

} // namespace ZipTest
