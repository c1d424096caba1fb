#pragma once
// INI files with the Windows profile semantics the program relies on (not QSettings).
//
// - Sections and keys are compared without case; the first section and the first key of a
//   name count. Blanks around keys, "=" and values are ignored; a value enclosed in "..." or
//   '...' is read without the quotes. Lines starting with ';' are comments.
// - TIniFile reads the file afresh on every call, and every write goes to disk at once (a
//   TMemIniFile holds a copy, see below): the whole file is read, changed and written back
//   atomically (a temporary file in the same folder renamed over it), keeping every other
//   line, comment and blank line in its place. A new key goes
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

#include <memory>

// What every profile store offers: the INI file on disk, the INI file held in memory and the
// registry store. A relative file name is relative to the current folder when the object is
// made; "\" counts as a path separator. FileName gives the name as it was given.
class TCustomIniFile {
public:
    explicit TCustomIniFile(const QString& fileName);
    virtual ~TCustomIniFile();
    TCustomIniFile(const TCustomIniFile&) = delete;
    TCustomIniFile& operator=(const TCustomIniFile&) = delete;

    const QString& FileName() const { return FFileName; }

    // The value of ident in section, or defaultValue when the key is missing.
    virtual QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const = 0;
    virtual void WriteString(const QString& section, const QString& ident, const QString& value) = 0;
    // A decimal or "$"/"0x" hexadecimal value; anything else gives defaultValue.
    virtual int ReadInteger(const QString& section, const QString& ident, int defaultValue) const;
    // Written as decimal text.
    virtual void WriteInteger(const QString& section, const QString& ident, int value);
    // Read as an integer: non-zero is true. Written as the integer 1 or 0.
    virtual bool ReadBool(const QString& section, const QString& ident, bool defaultValue) const;
    virtual void WriteBool(const QString& section, const QString& ident, bool value);
    // True when section holds at least one key.
    virtual bool SectionExists(const QString& section) const = 0;
    virtual bool ValueExists(const QString& section, const QString& ident) const = 0;
    // Replace the content of strings with the key names of section / the section names.
    virtual void ReadSection(const QString& section, TStrings& strings) const = 0;
    virtual void ReadSections(TStrings& strings) const = 0;
    // Removes the section with all its keys; a missing section is no error.
    virtual void EraseSection(const QString& section) = 0;
    // Removes the key; a missing key is no error.
    virtual void DeleteKey(const QString& section, const QString& ident) = 0;
    // Writes what is held in memory (nothing to do for stores that write at once).
    virtual void UpdateFile() = 0;

protected:
    QString FFileName;
};

// The INI file on disk, read and written on every call.
class TIniFile : public TCustomIniFile {
public:
    explicit TIniFile(const QString& fileName);
    ~TIniFile() override;

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const override;
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    // FloatToStr / StrToFloat text; text that is not a number gives defaultValue.
    double ReadFloat(const QString& section, const QString& ident, double defaultValue) const;
    void WriteFloat(const QString& section, const QString& ident, double value);

    void ReadSection(const QString& section, TStrings& strings) const override;
    void ReadSections(TStrings& strings) const override;
    // Replaces the content of strings with the "key=value" lines of section (values as
    // ReadString gives them).
    void ReadSectionValues(const QString& section, TStrings& strings) const;
    bool SectionExists(const QString& section) const override;
    bool ValueExists(const QString& section, const QString& ident) const override;
    // Removes every section of that name with all its lines.
    void EraseSection(const QString& section) override;
    // Removes every line of the key in the section.
    void DeleteKey(const QString& section, const QString& ident) override;
    // Writes are never buffered, so there is nothing to flush.
    void UpdateFile() override { }

private:
    QString FPath;
};

struct TIniDocument;

// An INI file held in memory: read once, when the object is made, with TIniFile's rules (a
// file that changes afterwards is not seen). Writes change the memory copy only; UpdateFile
// writes the whole copy atomically with TIniFile's encoding and line-end rules, and so does
// the destructor when AutoSave is on (off by default) and the copy changed. A destructor's
// write failure goes to HandleUnraisableException (the exception guard), never thrown.
class TMemIniFile : public TCustomIniFile {
public:
    explicit TMemIniFile(const QString& fileName);
    ~TMemIniFile() override;

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const override;
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    bool SectionExists(const QString& section) const override;
    bool ValueExists(const QString& section, const QString& ident) const override;
    void ReadSection(const QString& section, TStrings& strings) const override;
    void ReadSections(TStrings& strings) const override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
    // Writes the whole copy, changed or not. Raises EIniFileException "Unable to write to
    // <file>" when the file cannot be written (the old file stays whole).
    void UpdateFile() override;
    // The number of distinct section names.
    int SectionCount() const;
    bool AutoSave() const { return FAutoSave; }
    void SetAutoSave(bool value) { FAutoSave = value; }
    // True when the copy changed since it was read or last written.
    bool Modified() const { return FModified; }

private:
    void Changed(bool changed);

    QString FPath;
    std::unique_ptr<TIniDocument> FDocument;
    bool FAutoSave = false;
    bool FModified = false;
};

// The registry store seen as an INI file: section S of file name K is the key
// HKCU\K\S; integers are DWORD values (ReadInteger also takes a decimal string), strings and
// Booleans (as 0 and 1) as written by WriteString and WriteInteger. Reads of missing keys or
// values give the default; a string read of a DWORD value gives its decimal text. A key or
// value that cannot be created, written or removed raises ERegistryException.
class TRegistryIniFile : public TCustomIniFile {
public:
    explicit TRegistryIniFile(const QString& fileName);
    ~TRegistryIniFile() override;

    QString ReadString(const QString& section, const QString& ident, const QString& defaultValue) const override;
    void WriteString(const QString& section, const QString& ident, const QString& value) override;
    int ReadInteger(const QString& section, const QString& ident, int defaultValue) const override;
    void WriteInteger(const QString& section, const QString& ident, int value) override;
    // True when the section's key exists.
    bool SectionExists(const QString& section) const override;
    bool ValueExists(const QString& section, const QString& ident) const override;
    // The value names of the section's key / the subkey names of the file name's key.
    void ReadSection(const QString& section, TStrings& strings) const override;
    void ReadSections(TStrings& strings) const override;
    void EraseSection(const QString& section) override;
    void DeleteKey(const QString& section, const QString& ident) override;
    void UpdateFile() override { }

private:
    QString SectionKey(const QString& section) const;
};
