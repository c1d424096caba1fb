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

// What every profile store offers: the INI file on disk, the INI file held in memory and the
// registry store. A relative file name is relative to the current folder; "\" counts as a
// path separator.
class TCustomIniFile {
public:
    explicit TCustomIniFile(const QString& fileName);
    virtual ~TCustomIniFile();
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    const QString& FileName() const { return FFileName; }

    virtual QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const = 0;
    virtual void WriteString(const QString& section, const QString& ident, const QString& value) = 0;
    virtual int ReadInteger(const QString& section, const QString& ident, int defaultValue) const = 0;
    virtual void WriteInteger(const QString& section, const QString& ident, int value) = 0;
    virtual bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const = 0;
    virtual void WriteBool(const QString& section, const QString& ident, bool value) = 0;
    virtual bool SectionExists(const QString& section) const = 0;
    virtual bool ValueExists(const QString& section, const QString& ident) const = 0;
    virtual void ReadSection(const QString& section, TStrings& strings) const = 0;
    virtual void ReadSections(TStrings& strings) const = 0;
    virtual void EraseSection(const QString& section) = 0;
    virtual void DeleteKey(const QString& section, const QString& ident) = 0;
    // Writes what is held in memory (nothing to do for stores that write at once).
    virtual void UpdateFile() = 0;

protected:
    QString FFileName;
};

class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const QString& fileName);
    ~TIniFile() override;

    // The value of ident in section, or defaultValue when the key is missing.
    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const override;
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    // A decimal or "$"/"0x" hexadecimal value; anything else gives defaultValue.
    int ReadInteger(const QString& section, const QString& ident, int defaultValue) const override;
    void WriteInteger(const QString& section, const QString& ident, int value) override;
    // Read as an integer: non-zero is true. Written as "1" or "0".
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const override;
    void WriteBool(const QString& section, const QString& ident, bool value) override;
    // FloatToStr / StrToFloat text; text that is not a number gives defaultValue.
    double ReadFloat(const QString& section, const QString& ident, double defaultValue) const;
    void WriteFloat(const QString& section, const QString& ident, double value);

    // Replace the content of strings with the key names of section / the section names /
    // the "key=value" lines of section (values as ReadString gives them).
    void ReadSection(const QString& section, TStrings& strings) const override;
    void ReadSections(TStrings& strings) const override;
    void ReadSectionValues(const QString& section, TStrings& strings) const;
    // True when section holds at least one key.
    bool SectionExists(const QString& section) const override;
    bool ValueExists(const QString& section, const QString& ident) const override;
    // Removes the section (every section of that name) with all its lines.
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
    // Writes are never buffered, so there is nothing to flush.
    void UpdateFile() override {}
};

// An INI file held in memory: read once, when the object is made, with TIniFile's rules (a
// file that changes afterwards is not seen). Writes change the memory copy only; UpdateFile
// writes the whole copy atomically with TIniFile's encoding and line-end rules, and so does
// the destructor when AutoSave is on (off by default). A destructor's write failure is handed
// to the exception guard, never thrown.
class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(const QString& fileName);
    ~TMemIniFile() override;

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const override;
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    int ReadInteger(const QString& section, const QString& ident, int defaultValue) const override;
    void WriteInteger(const QString& section, const QString& ident, int value) override;
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const override;
    void WriteBool(const QString& section, const QString& ident, bool value) override;
    bool SectionExists(const QString& section) const override;
    bool ValueExists(const QString& section, const QString& ident) const override;
    void ReadSection(const QString& section, TStrings& strings) const override;
    void ReadSections(TStrings& strings) const override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
    // Raises EIniFileException "Unable to write to <file>" when the file cannot be written.
    void UpdateFile() override;
    // The number of distinct section names.
    int SectionCount() const;
    bool AutoSave() const { return FAutoSave; }
    void SetAutoSave(bool value) { FAutoSave = value; }

private:
    QStringList FLines;
    bool FAutoSave = false;
    bool FModified = false;
};

// The registry store seen as an INI file: section S of file name K is the key
// HKCU\K\S; integers are DWORD values (ReadInteger also takes a decimal string), strings
// string values. Reads of missing keys or values give the default. A key that cannot be
// created or written raises ERegistryException.
class TRegistryIniFile : public TCustomIniFile {
public:
    explicit TRegistryIniFile(const QString& fileName);
    ~TRegistryIniFile() override;

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const override;
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    int ReadInteger(const QString& section, const QString& ident, int defaultValue) const override;
    void WriteInteger(const QString& section, const QString& ident, int value) override;
    bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const override;
    void WriteBool(const QString& section, const QString& ident, bool value) override;
    bool SectionExists(const QString& section) const override;
    bool ValueExists(const QString& section, const QString& ident) const override;
    void ReadSection(const QString& section, TStrings& strings) const override;
    void ReadSections(TStrings& strings) const override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
    void UpdateFile() override {}
};
