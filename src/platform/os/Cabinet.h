#pragma once
// Reading Microsoft cabinet files and expanding LZ-compressed (SZDD) files, over libmspack.
// Paths are taken by the bytes the file system names them by (FileSystemName), so a file in
// a program folder whose name is not UTF-8 is read and written there.
//
// Error model: nothing throws; calls return false (or an empty list) with the reason in
// errorText. An output file is written under the name given; a failed extraction may
// leave part of it, so callers write to a temporary name and rename it. libmspack is loaded
// at the first use; when it cannot be, every call fails and errorText names the library.
// Thread-safety: an object belongs to one thread; separate objects may run in parallel.
#include <QByteArray>
#include <QString>
#include <memory>
#include <vector>

struct TCabinetEntry {
    // The stored name as bytes, with its own separators ("\" on Windows cabinets).
    QByteArray Name;
    // True when the name is UTF-8, else 8-bit text of the packing system.
    bool Utf8Name = false;
    quint32 Size = 0;
    // MS-DOS date and time of the entry (both 0 when it has none).
    quint16 DosDate = 0;
    quint16 DosTime = 0;
};

class TCabinetReader {
public:
    TCabinetReader();
    ~TCabinetReader();
    TCabinetReader(const TCabinetReader&) = delete;
    TCabinetReader& operator=(const TCabinetReader&) = delete;

    // Opens a cabinet file; false when it is missing or no cabinet.
    bool Open(const QString& fileName, QString* errorText = nullptr);
    const std::vector<TCabinetEntry>& Entries() const { return FEntries; }
    // Writes the entry's content to outputFile; false when the data is damaged.
    bool Extract(int index, const QString& outputFile, QString* errorText = nullptr);

private:
    struct Private;
    std::unique_ptr<Private> d;
    std::vector<TCabinetEntry> FEntries;
};

// The SZDD header of fileName: true for an SZDD file, with the expanded length and the
// character that replaces the last one of its name (0 when the header gives none).
bool ReadSzddHeader(const QString& fileName, quint32& expandedLength, char& missingCharacter);
// Expands an SZDD file into outputFile; false unless exactly the header's length came out.
bool ExpandSzddFile(const QString& fileName, const QString& outputFile, QString* errorText = nullptr);
