#pragma once
// INI files with the Windows profile semantics the program relies on (not QSettings).
//
// - Sections and keys are compared without case; the first section and the first key of a
//   name count. Blanks around keys, "=" and values are ignored; a value enclosed in "..." or
//   '...' is read without the quotes. Lines starting with ';' are comments.
// - Every call reads the file afresh, and every write goes to disk at once: the whole file is
//   read, changed and written back atomically (a temporary file in the same folder renamed
//   over it), keeping every other line, comment and blank line in its place. A new key goes
//   after the last line of its section, a new section at the end of the file. Line breaks in
//   written names and values become blanks, so a value cannot add lines of its own.
// - An existing file keeps its line ends and its encoding (detected as TStringList does); a
//   new file is written with CR LF, in UTF-8 without BOM.
// - A missing or unreadable file reads as empty (every read gives its default). A write that
//   fails raises EIniFileException "Unable to write to <file>" and leaves the old file whole.
//   Bytes that are not valid text are read as Latin-1, so any file reads without failing.
//
// Thread-safety: one object per thread; writes to the same file from several threads of
// this process are serialised. Two processes writing the same file at the same moment may
// lose one of the two writes, as with the Windows calls.
#include "platform/rtl/Classes.h"

#include <QString>

class TIniFile {
public:
    explicit TIniFile(const QString& fileName);
    virtual ~TIniFile();
    TIniFile(const TIniFile&) = delete;
    TIniFile& operator=(const TIniFile&) = delete;

    const QString& FileName() const { return FFileName; }

    // The value of ident in section, or defaultValue when the key is missing.
    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;
    void WriteString(const QString& section, const QString& ident, const QString& value);
    // A decimal or "$"/"0x" hexadecimal value; anything else gives defaultValue.
    int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
    void WriteInteger(const QString& section, const QString& ident, int value);
    // Read as an integer: non-zero is true. Written as "1" or "0".
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;
    void WriteBool(const QString& section, const QString& ident, bool value);
    // FloatToStr / StrToFloat text; text that is not a number gives defaultValue.
    double ReadFloat(const QString& section, const QString& ident, double defaultValue) const;
    void WriteFloat(const QString& section, const QString& ident, double value);

    // Replace the content of strings with the key names of section / the section names /
    // the "key=value" lines of section (values as ReadString gives them).
    void ReadSection(const QString& section, TStrings& strings) const;
    void ReadSections(TStrings& strings) const;
    void ReadSectionValues(const QString& section, TStrings& strings) const;
    // True when section holds at least one key.
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& ident) const;
    // Removes the section (every section of that name) with all its lines.
    void EraseSection(const QString& section);
    void DeleteKey(const QString& section, const QString& ident);
    // Writes are never buffered, so there is nothing to flush.
    void UpdateFile() {}

private:
    QString FFileName;
};

// An INI file read once, when the object is made, and then read from memory with
// TIniFile's rules (a file that changes afterwards is not seen; nothing is written).
class TMemIniFile {
public:
    explicit TMemIniFile(const QString& fileName);

    const QString& FileName() const { return FFileName; }
    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const;
    int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;
    bool SectionExists(const QString& section) const;
    // The number of distinct section names.
    int SectionCount() const;

private:
    QString FFileName;
    QStringList FLines;
};
