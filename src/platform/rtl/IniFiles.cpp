#include "platform/rtl/IniFiles.h"

#include <QFile>

#include <mutex>
#include <optional>

namespace {

// Serialises the read-modify-write cycles of this process.
std::mutex WriteLock;

// The file as lines, with what is needed to write it back the way it was.
struct TIniDocument {
    QStringList Lines;
    TEncoding Encoding = TEncoding::UTF8;
    bool HadBOM = false;
    QString LineBreak = QStringLiteral("\r\n");
};

TIniDocument LoadDocument(const QString& fileName)
{
    TIniDocument document;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return document;
    const QByteArray bytes = file.readAll();
    TDetectedEncoding detected;
    const QString text = DecodeText(bytes, TEncoding::Default, &detected);
    document.Encoding = detected.Encoding;
    document.HadBOM = detected.PreambleLength > 0;
    const qsizetype newline = text.indexOf(u'\n');
    if (newline > 0 && text.at(newline - 1) == u'\r')
        document.LineBreak = QStringLiteral("\r\n");
    else if (newline >= 0)
        document.LineBreak = QStringLiteral("\n");
    else if (text.contains(u'\r'))
        document.LineBreak = QStringLiteral("\r");

    qsizetype start = 0;
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const QChar c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        document.Lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    if (start < size)
        document.Lines.append(text.mid(start));
    return document;
}

void SaveDocument(const QString& fileName, const TIniDocument& document)
{
    QString text;
    for (const QString& line : document.Lines) {
        text += line;
        text += document.LineBreak;
    }
    if (!WriteFileAtomically(fileName, EncodeText(text, document.Encoding, document.HadBOM)))
        throw EIniFileException(QStringLiteral("Unable to write to %1").arg(fileName));
}

// The name of a section header line, or none.
std::optional<QString> SectionName(const QString& line)
{
    const QString trimmed = Trim(line);
    if (!trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype close = trimmed.indexOf(u']');
    return Trim(trimmed.mid(1, close < 0 ? -1 : close - 1));
}

// The key of a "key=value" line, or none for comments, headers and other lines.
std::optional<QString> KeyName(const QString& line)
{
    const QString trimmed = TrimLeft(line);
    if (trimmed.startsWith(u';') || trimmed.startsWith(u'['))
        return std::nullopt;
    const qsizetype equals = trimmed.indexOf(u'=');
    if (equals < 0)
        return std::nullopt;
    return Trim(trimmed.left(equals));
}

QString KeyValue(const QString& line)
{
    QString value = Trim(line.mid(line.indexOf(u'=') + 1));
    if (value.size() >= 2 && (value.front() == u'"' || value.front() == u'\'') && value.back() == value.front())
        value = value.mid(1, value.size() - 2);
    return value;
}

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
        const bool seen = std::any_of(entries.begin(), entries.end(), [&](const auto& entry) { return SameName(entry.first, *key); });
        if (!seen)
            entries.append({*key, KeyValue(lines.at(i))});
    }
    return entries;
}

}  // namespace

TCustomIniFile::TCustomIniFile(const QString& fileName) : FFileName(fileName) {}

TCustomIniFile::~TCustomIniFile() = default;

TIniFile::TIniFile(const QString& fileName) : TCustomIniFile(fileName) {}

TIniFile::~TIniFile() = default;

QString TIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    const TIniDocument document = LoadDocument(FFileName);
    const int header = FindSection(document.Lines, section);
    if (header < 0)
        return defaultValue;
    const int line = FindKey(document.Lines, header, ident);
    return line < 0 ? defaultValue : KeyValue(document.Lines.at(line));
}

void TIniFile::WriteString(const QString& section, const QString& ident, const QString& value)
{
    std::lock_guard<std::mutex> guard(WriteLock);
    TIniDocument document = LoadDocument(FFileName);
    const QString entry = OneLine(ident) + u'=' + OneLine(value);
    int header = FindSection(document.Lines, section);
    if (header < 0) {
        if (!document.Lines.isEmpty() && !Trim(document.Lines.last()).isEmpty())
            document.Lines.append(QString());
        document.Lines.append(u'[' + OneLine(section) + u']');
        document.Lines.append(entry);
    } else if (const int line = FindKey(document.Lines, header, ident); line >= 0) {
        document.Lines[line] = entry;
    } else {
        // After the last non-blank line of the section, so blank lines before the next
        // section stay where they are.
        int last = SectionEnd(document.Lines, header) - 1;
        while (last > header && Trim(document.Lines.at(last)).isEmpty())
            --last;
        document.Lines.insert(last + 1, entry);
    }
    SaveDocument(FFileName, document);
}

int TIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const
{
    return StrToIntDef(ReadString(section, ident, QString()), defaultValue);
}

void TIniFile::WriteInteger(const QString& section, const QString& ident, int value)
{
    WriteString(section, ident, IntToStr(value));
}

bool TIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

void TIniFile::WriteBool(const QString& section, const QString& ident, bool value)
{
    WriteString(section, ident, value ? QStringLiteral("1") : QStringLiteral("0"));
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
    const TIniDocument document = LoadDocument(FFileName);
    strings.BeginUpdate();
    try {
        strings.Clear();
        for (const auto& entry : SectionEntries(document.Lines, section))
            strings.Add(entry.first);
    } catch (...) {
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

void TIniFile::ReadSections(TStrings& strings) const
{
    const TIniDocument document = LoadDocument(FFileName);
    QStringList names;
    for (const QString& line : document.Lines) {
        const std::optional<QString> name = SectionName(line);
        if (name && !names.contains(*name, Qt::CaseInsensitive))
            names.append(*name);
    }
    strings.BeginUpdate();
    try {
        strings.Clear();
        strings.AddStrings(names);
    } catch (...) {
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

void TIniFile::ReadSectionValues(const QString& section, TStrings& strings) const
{
    const TIniDocument document = LoadDocument(FFileName);
    strings.BeginUpdate();
    try {
        strings.Clear();
        for (const auto& entry : SectionEntries(document.Lines, section))
            strings.Add(entry.first + u'=' + entry.second);
    } catch (...) {
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

bool TIniFile::SectionExists(const QString& section) const
{
    return !SectionEntries(LoadDocument(FFileName).Lines, section).isEmpty();
}

bool TIniFile::ValueExists(const QString& section, const QString& ident) const
{
    const TIniDocument document = LoadDocument(FFileName);
    const int header = FindSection(document.Lines, section);
    return header >= 0 && FindKey(document.Lines, header, ident) >= 0;
}

void TIniFile::EraseSection(const QString& section)
{
    std::lock_guard<std::mutex> guard(WriteLock);
    TIniDocument document = LoadDocument(FFileName);
    bool changed = false;
    for (int header = FindSection(document.Lines, section); header >= 0; header = FindSection(document.Lines, section)) {
        const int end = SectionEnd(document.Lines, header);
        document.Lines.remove(header, end - header);
        changed = true;
    }
    if (changed)
        SaveDocument(FFileName, document);
}

void TIniFile::DeleteKey(const QString& section, const QString& ident)
{
    std::lock_guard<std::mutex> guard(WriteLock);
    TIniDocument document = LoadDocument(FFileName);
    const int header = FindSection(document.Lines, section);
    if (header < 0)
        return;
    bool changed = false;
    for (int line = FindKey(document.Lines, header, ident); line >= 0; line = FindKey(document.Lines, header, ident)) {
        document.Lines.removeAt(line);
        changed = true;
    }
    if (changed)
        SaveDocument(FFileName, document);
}

TMemIniFile::TMemIniFile(const QString& fileName) : TCustomIniFile(fileName), FLines(LoadDocument(fileName).Lines) {}

// Interface stubs: the writes of the memory copy come next.
TMemIniFile::~TMemIniFile() = default;
void TMemIniFile::WriteString(const QString&, const QString&, const QString&) {}
void TMemIniFile::WriteInteger(const QString&, const QString&, int) {}
void TMemIniFile::WriteBool(const QString&, const QString&, bool) {}
bool TMemIniFile::ValueExists(const QString&, const QString&) const { return false; }
void TMemIniFile::ReadSection(const QString&, TStrings&) const {}
void TMemIniFile::ReadSections(TStrings&) const {}
void TMemIniFile::EraseSection(const QString&) {}
void TMemIniFile::DeleteKey(const QString&, const QString&) {}
void TMemIniFile::UpdateFile() {}

TRegistryIniFile::TRegistryIniFile(const QString& fileName) : TCustomIniFile(fileName) {}
TRegistryIniFile::~TRegistryIniFile() = default;
QString TRegistryIniFile::ReadString(const QString&, const QString&, const QString& defaultValue) const { return defaultValue; }
void TRegistryIniFile::WriteString(const QString&, const QString&, const QString&) {}
int TRegistryIniFile::ReadInteger(const QString&, const QString&, int defaultValue) const { return defaultValue; }
void TRegistryIniFile::WriteInteger(const QString&, const QString&, int) {}
bool TRegistryIniFile::ReadBool(const QString&, const QString&, bool defaultValue) const { return defaultValue; }
void TRegistryIniFile::WriteBool(const QString&, const QString&, bool) {}
bool TRegistryIniFile::SectionExists(const QString&) const { return false; }
bool TRegistryIniFile::ValueExists(const QString&, const QString&) const { return false; }
void TRegistryIniFile::ReadSection(const QString&, TStrings&) const {}
void TRegistryIniFile::ReadSections(TStrings&) const {}
void TRegistryIniFile::EraseSection(const QString&) {}
void TRegistryIniFile::DeleteKey(const QString&, const QString&) {}

QString TMemIniFile::ReadString(const QString& section, const QString& ident, const QString& defaultValue) const
{
    const int header = FindSection(FLines, section);
    if (header < 0)
        return defaultValue;
    const int line = FindKey(FLines, header, ident);
    return line < 0 ? defaultValue : KeyValue(FLines.at(line));
}

int TMemIniFile::ReadInteger(const QString& section, const QString& ident, int defaultValue) const
{
    return StrToIntDef(ReadString(section, ident, QString()), defaultValue);
}

bool TMemIniFile::ReadBool(const QString& section, const QString& ident, bool defaultValue) const
{
    return ReadInteger(section, ident, defaultValue ? 1 : 0) != 0;
}

bool TMemIniFile::SectionExists(const QString& section) const
{
    return !SectionEntries(FLines, section).isEmpty();
}

int TMemIniFile::SectionCount() const
{
    QStringList names;
    for (const QString& line : FLines) {
        const std::optional<QString> name = SectionName(line);
        if (name && !names.contains(*name, Qt::CaseInsensitive))
            names.append(*name);
    }
    return int(names.size());
}
