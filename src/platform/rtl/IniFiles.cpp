/*
 * Reads and writes settings by section and key, over three stores: a file parsed on every call, a
 * file kept as lines in memory, and registry keys under HKEY_CURRENT_USER. Both file stores work
 * on a plain list of lines: LoadDocument splits the text, the helpers search or edit the list, and
 * SaveDocument joins it again, so lines no helper touches survive as they were read. The disk
 * store runs each change through ChangeFile, which loads, edits and saves under one process-wide
 * lock. The memory store edits its own document, marks it modified and takes that lock just for
 * the save in UpdateFile. The registry store shares none of this and opens the section's key for
 * each call.
 */
#include "platform/rtl/IniFiles.h"

#include "platform/rtl/Registry.h"

#include <QDir>
#include <QFile>

#include <mutex>
#include <optional>

// The file as lines, with what is needed to write it back the way it was.
struct TIniDocument {
    // Line text without its break characters; SaveDocument puts LineBreak back after each one.
    QStringList Lines;
    // These defaults are what a file that cannot be opened, such as a new one, is later written
    // with; LoadDocument overwrites them from the content it finds.
    TEncoding Encoding = TEncoding::UTF8;
    bool HadBOM = false;
    QString LineBreak = QStringLiteral("\r\n");
};

namespace {

// Serialises the read-modify-write cycles of this process.
std::mutex WriteLock;

// Never reports a failure to open: the caller gets an empty document with the default format, so
// reads fall back to their defaults and a write starts a new file.
TIniDocument LoadDocument(const QString& fileName)
{
    TIniDocument document;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return document;
    const QByteArray bytes = file.readAll();
    TDetectedEncoding detected;
    // The detected encoding and byte-order mark are kept with the lines, because SaveDocument must
    // encode the text the same way.
    const QString text = DecodeText(bytes, TEncoding::Default, &detected);
    document.Encoding = detected.Encoding;
    document.HadBOM = detected.PreambleLength > 0;
    // The first line feed decides the break for the whole document: with a carriage return before
    // it the file counts as CR LF, otherwise as LF. A lone CR is considered just when the text has
    // no line feed at all. Text without any break keeps the CR LF default.
    const qsizetype newline = text.indexOf(u'\n');
    if (newline > 0 && text.at(newline - 1) == u'\r')
        document.LineBreak = QStringLiteral("\r\n");
    else if (newline >= 0)
        document.LineBreak = QStringLiteral("\n");
    else if (text.contains(u'\r'))
        document.LineBreak = QStringLiteral("\r");

    // start is the index of the first character of the line being collected. For "a\r\nb" the CR
    // at 1 ends "a", the LF at 2 is skipped, start becomes 3, and "b" is added after the loop.
    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        document.Lines.append(text.mid(start, i - start));
        // CR LF is one break; without this step the LF would end a second, empty line.
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Text that ends in a break has start equal to size here and gains no extra empty line, so
    // repeated load and save cycles do not make the file grow.
    if (start < size)
        document.Lines.append(text.mid(start));
    return document;
}

// Writes document to path atomically; a failure raises with the name the file was given.
void SaveDocument(const QString& path, const QString& fileName, const TIniDocument& document)
{
    QString text;
    for (const QString& line : document.Lines) {
        text += line;
        // The last line gets a break too, even if the file had none at its end.
        text += document.LineBreak;
    }
    if (!WriteFileAtomically(path, EncodeText(text, document.Encoding, document.HadBOM)))
        throw EIniFileException(QStringLiteral("Unable to write to %1").arg(fileName));
}

// The name of a section header line, or none.
std::optional<QString> SectionName(const QString& line)
{
    const QString trimmed = Trim(line);
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    // For "[Main] x" the bracket is at 5, so 4 characters from index 1 give "Main". Without a
    // closing bracket the length is -1, which takes the rest of the line. "[]" is still a header,
    // with an empty name, which differs from no name.
    const qsizetype close = trimmed.indexOf(u']');
    return Trim(trimmed.mid(1, close < 0 ? -1 : close - 1));
}

// The key of a "key=value" line, or none for comments, headers and other lines.
std::optional<QString> KeyName(const QString& line)
{
    const QString trimmed = TrimLeft(line);
    if (trimmed.startsWith(u';') || trimmed.startsWith(u'['))
        return std::nullopt;
    // The first "=" splits the line, so a value may contain more of them: "a = b=c" has the key
    // "a". A line "=x" has an empty key, not none.
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    return Trim(trimmed.left(equals));
}

// Expects a line for which KeyName gave a key, so that an "=" is there to cut at.
QString KeyValue(const QString& line)
{
    QString value = Trim(line.mid(line.indexOf(u'=') + 1));
    // Blanks are trimmed before the quotes are taken off, so blanks inside the quotes stay part of
    // the value. Both ends must be the same quote character, and the size check keeps a lone quote
    // from being matched with itself. One pair is removed: the 5 characters of "a b" with its
    // quotes become the 3 from index 1.
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

// The one comparison for section and key lookups; using another in a new helper would make it
// disagree with the rest on names that differ in case.
bool SameName(const QString& left, const QString& right)
{
    return left.compare(right, Qt::CaseInsensitive) == 0;
}

// Index of the first header of section, or -1.
int FindSection(const QStringList& lines, const QString& section)
{
    for (int i = 0; i < lines.size(); ++i) {
        const std::optional<QString> name = SectionName(lines.at(i));
        if (name && SameName(*name, section))
            return i;
    }
    return -1;
}

// Index of the next header after header, or the line count.
int SectionEnd(const QStringList& lines, int header)
{
    int i = header + 1;
    while (i < lines.size() && !SectionName(lines.at(i)))
        ++i;
    return i;
}

// Index of the first line of ident in the section starting at header, or -1.
int FindKey(const QStringList& lines, int header, const QString& ident)
{
    const int end = SectionEnd(lines, header);
    for (int i = header + 1; i < end; ++i) {
        const std::optional<QString> key = KeyName(lines.at(i));
        if (key && SameName(*key, ident))
            return i;
    }
    return -1;
}

// Names and values must stay on their own line.
QString OneLine(const QString& text)
{
    QString result = text;
    // Each character is replaced by itself, so a CR LF pair becomes two blanks.
    result.replace(u'\r', u' ');
    result.replace(u'\n', u' ');
    return result;
}

// The value lines of a section, as (key, value), first occurrence of each key.
QList<QPair<QString, QString>> SectionEntries(const QStringList& lines, const QString& section)
{
    QList<QPair<QString, QString>> entries;
    const int header = FindSection(lines, section);
    if (header < 0)
        return entries;
    const int end = SectionEnd(lines, header);
    for (int i = header + 1; i < end; ++i) {
        const std::optional<QString> key = KeyName(lines.at(i));
        if (!key)
            continue;
        // Later duplicates are skipped because FindKey also stops at the first match; a listing
        // thus shows the value that a read of the single key returns.
        const bool seen = std::any_of(
            entries.begin(), entries.end(), [&](const auto& entry) { return SameName(entry.first, *key); });
        if (!seen)
            entries.append({*key, KeyValue(lines.at(i))});
    }
    return entries;
}

// The path a file name stands for: "\" is a separator, and a relative name is taken from
// the current folder.
QString IniFilePath(const QString& fileName)
{
    QString path = fileName;
    // The path is made absolute once, in the constructors, so a later change of the current folder
    // does not redirect an object to another file.
    path.replace(u'\\', u'/');
    return QDir::current().absoluteFilePath(path);
}

// A key that is present but has no text after "=" gives an empty string, not defaultValue.
QString GetValue(const QStringList& lines, const QString& section, const QString& ident, const QString& defaultValue)
{
    const int header = FindSection(lines, section);
    if (header < 0)
        return defaultValue;
    const int line = FindKey(lines, header, ident);
    return line < 0 ? defaultValue : KeyValue(lines.at(line));
}

bool HasValue(const QStringList& lines, const QString& section, const QString& ident)
{
    const int header = FindSection(lines, section);
    return header >= 0 && FindKey(lines, header, ident) >= 0;
}

// Changes the first section of that name and the first line of that key in it, the same ones
// GetValue reads, so a written value is the one found next time.
void PutValue(QStringList& lines, const QString& section, const QString& ident, const QString& value)
{
    const QString entry = OneLine(ident) + u'=' + OneLine(value);
    const int header = FindSection(lines, section);
    if (header < 0) {
        // A blank line separates the new section from what is above, unless the list is empty or
        // already ends in a blank line.
        if (!lines.isEmpty() && !Trim(lines.last()).isEmpty())
            lines.append(QString());
        lines.append(u'[' + OneLine(section) + u']');
        lines.append(entry);
    } else if (const int line = FindKey(lines, header, ident); line >= 0) {
        // The whole line is replaced, so any blanks around its "=" and quotes around the old value
        // go with it.
        lines[line] = entry;
    } else {
        // After the last non-blank line of the section, so blank lines before the next
        // section stay where they are.
        int last = SectionEnd(lines, header) - 1;
        // With "[A]", "x=1", "" and "[B]" the search starts at index 2, stops at 1, and the entry
        // goes in at 2, above the blank line. A section without content stops at its header, and
        // the entry follows directly.
        while (last > header && Trim(lines.at(last)).isEmpty())
            --last;
        lines.insert(last + 1, entry);
    }
}

// Removes every section of that name; true when there was one.
bool RemoveSection(QStringList& lines, const QString& section)
{
    bool changed = false;
    for (int header = FindSection(lines, section); header >= 0; header = FindSection(lines, section)) {
        // The range runs from the header up to the next header or the end of the list, so comments
        // and blank lines in between go too. The search then starts anew, because the indexes have
        // shifted.
        lines.remove(header, SectionEnd(lines, header) - header);
        changed = true;
    }
    return changed;
}

// Removes every line of ident in the first section of that name; true when there was one.
bool RemoveKey(QStringList& lines, const QString& section, const QString& ident)
{
    const int header = FindSection(lines, section);
    if (header < 0)
        return false;
    bool changed = false;
    // The search is repeated from the header after each removal, since both the line indexes and
    // the section's end have moved.
    for (int line = FindKey(lines, header, ident); line >= 0; line = FindKey(lines, header, ident)) {
        lines.removeAt(line);
        changed = true;
    }
    return changed;
}

// Duplicate sections are listed once, in the spelling and position of the first header.
QStringList SectionNames(const QStringList& lines)
{
    QStringList names;
    for (const QString& line : lines) {
        const std::optional<QString> name = SectionName(line);
        if (name && !names.contains(*name, Qt::CaseInsensitive))
            names.append(*name);
    }
    return names;
}

QStringList KeyNames(const QStringList& lines, const QString& section)
{
    QStringList names;
    for (const auto& entry : SectionEntries(lines, section))
        names.append(entry.first);
    return names;
}

// A header followed by just comments or blank lines does not count, although SectionNames still
// lists it.
bool HasKeys(const QStringList& lines, const QString& section)
{
    return !SectionEntries(lines, section).isEmpty();
}

// Replaces the content of strings with items, as one update.
void SetStrings(TStrings& strings, const QStringList& items)
{
    strings.BeginUpdate();
    try {
        strings.Clear();
        strings.AddStrings(items);
    } catch (...) {
        // EndUpdate must match BeginUpdate on the failing path as well, or strings would be left
        // in its update state.
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

// One read-modify-write cycle of a file: change edits the lines and tells whether it changed
// anything; only then is the file written.
template <class Change> void ChangeFile(const QString& path, const QString& fileName, Change change)
{
    // The lock covers load, edit and save together; loading before taking it would let two threads
    // start from the same content and the later save drop the earlier change. The mutex is not
    // recursive, so change must not start another cycle or call UpdateFile.
    std::lock_guard<std::mutex> guard(WriteLock);
    TIniDocument document = LoadDocument(path);
    if (change(document.Lines))
        SaveDocument(path, fileName, document);
}

} // namespace

// ---- TCustomIniFile ----

TCustomIniFile::TCustomIniFile(const QString& fileName)
    : FFileName(fileName)
{
}

TCustomIniFile::~TCustomIniFile() = default;

int TCustomIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const
{
    // A missing key reads as empty text, which is no number, so it ends in defaultValue just as
    // malformed text does.
    return StrToIntDef(ReadString(section, ident, QString()), defaultValue);
}

void TCustomIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, IntToStr(value));
}

bool TCustomIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const
{
    // Goes through the virtual ReadInteger, so a store that overrides it supplies its own reading.
    // The default travels as 1 or 0, and text such as "yes" is not an integer and gives the
    // default.
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TCustomIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteInteger(section, ident, value ? 1 : 0);
}

// ---- TIniFile ----

TIniFile::TIniFile(const QString& fileName)
    : TCustomIniFile(fileName)
    , FPath(IniFilePath(fileName))
{
}

TIniFile::~TIniFile() = default;

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    // Reads take no lock: the file is replaced whole by a rename, so a load that runs beside a
    // write gets the old or the new content.
    return GetValue(LoadDocument(FPath).Lines, section, ident, defaultValue);
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    ChangeFile(FPath, FFileName, [&](QStringList& lines) {
        PutValue(lines, section, ident, value);
        // Reports a change even if the value is the same as before, so each call rewrites the file
        // and creates it when missing.
        return true;
    });
}

double TIniFile::ReadFloat(const QString& section, const QString& ident, double defaultValue) const
{
    return StrToFloatDef(ReadString(section, ident, QString()), defaultValue);
}

void TIniFile::WriteFloat(const QString& section, const QString& ident, double value)
{
    WriteString(section, ident, FloatToStr(value));
}

void TIniFile::ReadSection(const QString& section, TStrings& strings) const
{
    SetStrings(strings, KeyNames(LoadDocument(FPath).Lines, section));
}

void TIniFile::ReadSections(TStrings& strings) const
{
    SetStrings(strings, SectionNames(LoadDocument(FPath).Lines));
}

void TIniFile::ReadSectionValues(const QString& section, TStrings& strings) const
{
    QStringList values;
    for (const auto& entry : SectionEntries(LoadDocument(FPath).Lines, section))
        values.append(entry.first + u'=' + entry.second);
    SetStrings(strings, values);
}

bool TIniFile::SectionExists(const QString& section) const
{
    return HasKeys(LoadDocument(FPath).Lines, section);
}

bool TIniFile::ValueExists(const QString& section, const QString& ident) const
{
    return HasValue(LoadDocument(FPath).Lines, section, ident);
}

void TIniFile::EraseSection(const QString& section)
{
    // When no such section exists the edit reports no change and nothing is written, so a missing
    // file is not created by erasing from it.
    ChangeFile(FPath, FFileName, [&](QStringList& lines) { return RemoveSection(lines, section); });
}

void TIniFile::DeleteKey(const QString& section, const QString& ident)
{
    ChangeFile(FPath, FFileName, [&](QStringList& lines) { return RemoveKey(lines, section, ident); });
}

// ---- TMemIniFile ----

TMemIniFile::TMemIniFile(const QString& fileName)
    : TCustomIniFile(fileName)
    , FPath(IniFilePath(fileName))
    , FDocument(std::make_unique<TIniDocument>(LoadDocument(FPath)))
{
}

// Defined here, where TIniDocument is complete, because the unique_ptr that owns the document
// needs the full type to delete it.
TMemIniFile::~TMemIniFile()
{
    if (!FAutoSave || !FModified)
        return;
    // An exception that left a destructor would end the program, so a failed save is handed on
    // instead of thrown.
    try {
        UpdateFile();
    } catch (...) {
        HandleUnraisableException(std::current_exception());
    }
}

// The flag is only ever raised here: a removal that found nothing passes false and must not hide
// an earlier unsaved change.
void TMemIniFile::Changed(bool changed)
{
    if (changed)
        FModified = true;
}

QString TMemIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    return GetValue(FDocument->Lines, section, ident, defaultValue);
}

void TMemIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    PutValue(FDocument->Lines, section, ident, value);
    // Counts as a change even when the value was already the same.
    Changed(true);
}

bool TMemIniFile::SectionExists(const QString& section) const
{
    return HasKeys(FDocument->Lines, section);
}

bool TMemIniFile::ValueExists(const QString& section, const QString& ident) const
{
    return HasValue(FDocument->Lines, section, ident);
}

void TMemIniFile::ReadSection(const QString& section, TStrings& strings) const
{
    SetStrings(strings, KeyNames(FDocument->Lines, section));
}

void TMemIniFile::ReadSections(TStrings& strings) const
{
    SetStrings(strings, SectionNames(FDocument->Lines));
}

void TMemIniFile::EraseSection(const QString& section)
{
    Changed(RemoveSection(FDocument->Lines, section));
}

void TMemIniFile::DeleteKey(const QString& section, const QString& ident)
{
    Changed(RemoveKey(FDocument->Lines, section, ident));
}

void TMemIniFile::UpdateFile()
{
    {
        // Keeps this save from falling between the load and save of a ChangeFile cycle. The file
        // is not read again, so the copy replaces whatever was written to it since this object
        // loaded it.
        std::lock_guard<std::mutex> guard(WriteLock);
        SaveDocument(FPath, FFileName, *FDocument);
    }
    // Reached only after a successful save; when SaveDocument throws, the copy stays marked as
    // modified and can be saved again.
    FModified = false;
}

int TMemIniFile::SectionCount() const
{
    return int(SectionNames(FDocument->Lines).size());
}

// ---- TRegistryIniFile ----

namespace {

// A registry object with the section's key open for reading, or none when it is missing.
std::unique_ptr<TRegistry> OpenForReading(const QString& key)
{
    auto registry = std::make_unique<TRegistry>(KEY_READ);
    registry->SetRootKey(HKEY_CURRENT_USER);
    // Any failure to open gives null, which the callers treat like a missing section.
    if (!registry->OpenKeyReadOnly(key))
        return nullptr;
    return registry;
}

// A registry object with the section's key open for writing, created when missing.
std::unique_ptr<TRegistry> OpenForWriting(const QString& key)
{
    auto registry = std::make_unique<TRegistry>(KEY_ALL_ACCESS);
    registry->SetRootKey(HKEY_CURRENT_USER);
    // The second argument allows the key to be created. A failure raises, so the result is never
    // null and callers use it without a check.
    if (!registry->OpenKey(key, true))
        throw ERegistryException(QStringLiteral("Failed to create key %1").arg(key));
    return registry;
}

} // namespace

TRegistryIniFile::TRegistryIniFile(const QString& fileName)
    : TCustomIniFile(fileName)
{
}

TRegistryIniFile::~TRegistryIniFile() = default;

QString TRegistryIniFile::SectionKey(const QString& section) const
{
    // File name "Software\App" and section "Main" give "Software\App\Main".
    return FFileName + u'\\' + section;
}

QString TRegistryIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    const std::unique_ptr<TRegistry> registry = OpenForReading(SectionKey(section));
    if (!registry || !registry->ValueExists(ident))
        return defaultValue;
    // The stored type decides how the value is read, since WriteInteger and WriteBool leave
    // integers here while WriteString leaves text. Types other than text and integer count as
    // having no usable value.
    switch (registry->GetDataType(ident)) {
    case rdString:
    case rdExpandString: return registry->ReadString(ident);
    case rdInteger: return IntToStr(registry->ReadInteger(ident));
    default: return defaultValue;
    }
}

void TRegistryIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    OpenForWriting(SectionKey(section))->WriteString(ident, value);
}

// Overrides the inherited version, which would turn an integer value into text and parse it back;
// text is still parsed, so numbers stored through WriteString can be read.
int TRegistryIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const
{
    const std::unique_ptr<TRegistry> registry = OpenForReading(SectionKey(section));
    if (!registry || !registry->ValueExists(ident))
        return defaultValue;
    switch (registry->GetDataType(ident)) {
    case rdInteger: return registry->ReadInteger(ident);
    case rdString:
    case rdExpandString: return StrToIntDef(registry->ReadString(ident), defaultValue);
    default: return defaultValue;
    }
}

void TRegistryIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    OpenForWriting(SectionKey(section))->WriteInteger(ident, value);
}

bool TRegistryIniFile::SectionExists(const QString& section) const
{
    // A key without values is enough here, unlike in the file stores, where a section needs at
    // least one key line.
    return OpenForReading(SectionKey(section)) != nullptr;
}

bool TRegistryIniFile::ValueExists(const QString& section, const QString& ident) const
{
    const std::unique_ptr<TRegistry> registry = OpenForReading(SectionKey(section));
    return registry && registry->ValueExists(ident);
}

void TRegistryIniFile::ReadSection(const QString& section, TStrings& strings) const
{
    if (const std::unique_ptr<TRegistry> registry = OpenForReading(SectionKey(section)))
        registry->GetValueNames(strings);
    else
        strings.Clear();
}

void TRegistryIniFile::ReadSections(TStrings& strings) const
{
    if (const std::unique_ptr<TRegistry> registry = OpenForReading(FFileName))
        registry->GetKeyNames(strings);
    else
        strings.Clear();
}

void TRegistryIniFile::EraseSection(const QString& section)
{
    TRegistry registry(KEY_ALL_ACCESS);
    registry.SetRootKey(HKEY_CURRENT_USER);
    const QString key = SectionKey(section);
    // Existence is tested first so that a missing section is passed over silently and a failed
    // deletion alone raises.
    if (registry.KeyExists(key) && !registry.DeleteKey(key))
        throw ERegistryException(QStringLiteral("Failed to delete key %1").arg(key));
}

void TRegistryIniFile::DeleteKey(const QString& section, const QString& ident)
{
    TRegistry registry(KEY_ALL_ACCESS);
    registry.SetRootKey(HKEY_CURRENT_USER);
    // Opened without leave to create, so deleting from a missing section does not leave an empty
    // key behind.
    if (!registry.OpenKey(SectionKey(section), false) || !registry.ValueExists(ident))
        return;
    if (!registry.DeleteValue(ident))
        throw ERegistryException(QStringLiteral("Failed to delete value '%1'").arg(ident));
}
