// The name index, the path and name helpers, the wildcard matcher and the Unicode name block.
#include "platform/rtl/CodePage.h"
#include "platform/rtl/ProcessCodePages.h"
#include "zip/ZipArchiver.h"

#include <QDir>
#include <QFileInfo>
#include <QtEndian>

// ---------------------------------------------------------------------------------------
// TZFStringHash

TZFStringHash::TZFStringHash(int size) : Buckets(size_t(qMax(1, size))) {}

// Each step rotates the hash left by two bits and mixes in one UTF-16 unit, so the order of
// characters counts: "ab" gives (0x61 << 2) ^ 0x62 = 0x1E6, "ba" gives 0x1E9.
uint32_t TZFStringHash::HashOf(const QString& key) const
{
    uint32_t h = 0;
    for (QChar c : key)
        h = ((h << 2) | (h >> 30)) ^ c.unicode();
    return h;
}

// Duplicates are allowed and go to the back of the chain. The other methods search from the back,
// so the entry added last wins.
void TZFStringHash::Add(const QString& key, int value)
{
    Buckets[HashOf(key) % Buckets.size()].push_back(THashItem{key, value});
}

void TZFStringHash::Remove(const QString& key)
{
    auto& chain = Buckets[HashOf(key) % Buckets.size()];
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (it->Key == key) {
            // A reverse iterator's base() is one element further on, hence the std::next. The
            // erase invalidates the iterators, so the loop must end here; an older entry with the
            // same key becomes visible again.
            chain.erase(std::next(it).base());
            return;
        }
}

bool TZFStringHash::Modify(const QString& key, int value)
{
    auto& chain = Buckets[HashOf(key) % Buckets.size()];
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (it->Key == key) {
            it->Value = value;
            return true;
        }
    return false;
}

int TZFStringHash::ValueOf(const QString& key) const
{
    const auto& chain = Buckets[HashOf(key) % Buckets.size()];
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        if (it->Key == key)
            return it->Value;
    // Values are list indexes, so -1 can stand for a missing key.
    return -1;
}

void TZFStringHash::Clear()
{
    for (auto& chain : Buckets)
        chain.clear();
}

// ---------------------------------------------------------------------------------------
// TZFHashedStringList

TZFHashedStringList::TZFHashedStringList() = default;
TZFHashedStringList::~TZFHashedStringList() = default;

// Everything filed in or looked up from either hash must pass through here, or lists that ignore
// case would miss entries.
QString TZFHashedStringList::Key(const QString& text) const
{
    return CaseSensitive() ? text : LowerCase(text);
}

int TZFHashedStringList::Add(const QString& text)
{
    const int index = TStringList::Add(text);
    if (FValueHash && FValueHashValid) {
        FValueHash->Add(Key(text), index);
        // Drops a table that has become too crowded. With a Size() of 1000 the 5001st item does
        // it, and the next lookup builds a table sized by Count(). The 64-bit product cannot
        // overflow.
        if (qint64(FValueHash->Size()) * 5 < Count()) {
            FValueHash.reset();
            FValueHashValid = false;
        }
    }
    FNameHashValid = false;
    return index;
}

void TZFHashedStringList::Clear()
{
    TStringList::Clear();
    if (FValueHash)
        FValueHash->Clear();
    // An emptied hash matches an empty list, so Add can go on filing into it without a rebuild.
    FValueHashValid = true;
    FNameHashValid = false;
}

void TZFHashedStringList::Delete(int index)
{
    TStringList::Delete(index);
    // Items after the deleted one move down, which makes their stored indexes stale. Both hashes
    // are rebuilt at the next lookup.
    FValueHashValid = false;
    FNameHashValid = false;
}

void TZFHashedStringList::MakeValueHash() const
{
    if (!FValueHash) {
        FValueHash = std::make_unique<TZFStringHash>(qMax(Count(), 1000));
        // Clear may have left the flag true with no table present, so a new table has to force the
        // fill below.
        FValueHashValid = false;
    }
    if (!FValueHashValid) {
        FValueHash->Clear();
        for (int i = 0; i < Count(); ++i)
            FValueHash->Add(Key(Strings(i)), i);
        FValueHashValid = true;
    }
}

// For duplicates the entry filed last is returned: after a rebuild of "a", "b", "a", looking up
// "a" gives 2.
int TZFHashedStringList::IndexOf(const QString& text) const
{
    MakeValueHash();
    return FValueHash->ValueOf(Key(text));
}

int TZFHashedStringList::IndexOfName(const QString& name) const
{
    if (!FNameHash)
        FNameHash = std::make_unique<TZFStringHash>(256);
    if (!FNameHashValid) {
        FNameHash->Clear();
        for (int i = 0; i < Count(); ++i) {
            const QString text = Strings(i);
            const int separator = int(text.indexOf(NameValueSeparator()));
            // Only the text before the first separator is the key. Items without a separator are
            // not filed, so they cannot be found by name.
            if (separator >= 0)
                FNameHash->Add(Key(text.left(separator)), i);
        }
        FNameHashValid = true;
    }
    return FNameHash->ValueOf(Key(name));
}

void TZFHashedStringList::Update(int index, const QString& newValue)
{
    MakeValueHash();
    // The old key is read from the list itself, so this must happen before Put overwrites the
    // text.
    FValueHash->Remove(Key(Strings(index)));
    Put(index, newValue);
    FValueHash->Add(Key(newValue), index);
    FNameHashValid = false;
}

// ---------------------------------------------------------------------------------------
// Path and name helpers

QString IncludeTrailingSlash(const QString& path)
{
    // An empty path becomes "/", the root, so callers with a possibly empty folder need a fallback
    // first, as in FolderOrCurrentDir.
    return path.endsWith(u'/') ? path : path + u'/';
}

QString ExcludeTrailingSlash(const QString& path)
{
    return path.endsWith(u'/') ? path.left(path.size() - 1) : path;
}

QString FolderOrCurrentDir(const QString& folder, const QString& currentDir)
{
    return IncludeTrailingSlash(folder.isEmpty() ? currentDir : folder);
}

namespace {

inline QChar AsciiLower(QChar c)
{
    return (c >= u'A' && c <= u'Z') ? QChar(c.unicode() + 32) : c;
}

// Walks text and mask in step and recurses only at a star. For "a.txt" and "*.txt" the suffix
// "a.txt" fails against ".txt", then the suffix ".txt" matches to the end of both.
bool MatchFrom(const QString& text, int t, const QString& mask, int m, bool ignoreCase)
{
    while (true) {
        // This must precede the end-of-text test, so that "abc*" also matches "abc".
        if (mask.mid(m) == QStringLiteral("*"))
            return true;
        if (t >= text.size())
            return m >= mask.size();
        if (m >= mask.size())
            return false;
        const QChar mc = mask[m];
        if (mc == u'*') {
            // Try the rest of the mask on every non-empty suffix from here on.
            for (int start = t; start < text.size(); ++start)
                if (MatchFrom(text, start, mask, m + 1, ignoreCase))
                    return true;
            return false;
        }
        if (mc != u'?') {
            const QChar tc = text[t];
            if (ignoreCase ? AsciiLower(mc) != AsciiLower(tc) : mc != tc)
                return false;
        }
        ++t;
        ++m;
    }
}

} // namespace

bool WildcardMatch(const QString& text, const QString& mask, bool ignoreCase)
{
    // Matches names without a dot as well, such as "README", which the general matcher would
    // refuse.
    if (mask == QStringLiteral("*.*"))
        return true;
    return MatchFrom(text, 0, mask, 0, ignoreCase);
}

// The result tells whether the bytes were decoded as UTF-8. Pure ASCII returns false, since both
// readings agree; ToArchiveName relies on this.
bool FromArchiveName(const QByteArray& bytes, QString& name)
{
    bool nonAscii = false;
    for (char c : bytes)
        if (uchar(c) >= 0x80) {
            nonAscii = true;
            break;
        }
    if (nonAscii && IsValidUtf8(bytes)) {
        name = QString::fromUtf8(bytes);
        return true;
    }
    name = StringFromCodePage(bytes, ProcessAnsiCodePage);
    return false;
}

bool IsDosLikeHost(int host)
{
    return host == 0 || host == 6 || host == 10 || host == 11 || host == 14;
}

// Resolves "." and ".." and drops empty parts: "a/./b//../c/" becomes "a/c/". False means the name
// is absolute or climbs above its root. True with an empty result is possible, as for "a/..".
bool NormaliseStoredName(const QString& name, bool dosHost, QString& normalised)
{
    // Every rejection therefore leaves an empty result. The two arguments must be different
    // strings, because this would otherwise empty the input.
    normalised.clear();
    if (name.startsWith(u'/'))
        return false;
    // Only DOS-like hosts have drives; for others "c:x" is an ordinary name. isLetter accepts
    // letters of any script, so the last test narrows it to ASCII.
    if (dosHost && name.size() >= 2 && name[1] == u':' && name[0].isLetter() && name[0].unicode() < 128)
        return false;
    QStringList kept;
    for (const QString& part : name.split(u'/')) {
        if (part.isEmpty() || part == QStringLiteral("."))
            continue;
        if (part == QStringLiteral("..")) {
            if (kept.isEmpty())
                return false;
            kept.removeLast();
            continue;
        }
        kept.append(part);
    }
    normalised = kept.join(u'/');
    // The closing slash is kept, but not on an empty result, which would turn into the absolute
    // "/".
    if (name.endsWith(u'/') && !normalised.isEmpty())
        normalised += u'/';
    return true;
}

// ---------------------------------------------------------------------------------------
// TUnicodeExtendedInfo

bool TUnicodeExtendedInfo::Load(const QByteArray& data)
{
    TMemoryStream stream;
    stream.WriteBuffer(data);
    return LoadFromStream(stream);
}

// The layout is four signature bytes, a little-endian 32-bit count of UTF-16 units, then two bytes
// per unit, so "ab" takes 12 bytes. FName stays unchanged when the header cannot be read.
bool TUnicodeExtendedInfo::LoadFromStream(TStream& stream)
{
    // Load leaves the position behind the data it wrote, so the signature could not be read
    // without this.
    stream.SetPosition(0);
    char signature[4];
    uint32_t count = 0;
    if (stream.Read(signature, 4) != 4 || QByteArray(signature, 4) != "NUCX")
        return false;
    if (stream.Read(&count, 4) != 4)
        return false;
    const qint64 available = (stream.Size() - stream.Position()) / 2;
    // The stated count is capped by the data present, which also bounds the allocation: a count of
    // 100 with 7 bytes left gives 3 units, and the odd byte is ignored.
    const qint64 units = qMin<qint64>(qFromLittleEndian(count), available);
    QByteArray raw(int(units * 2), '\0');
    stream.Read(raw.data(), raw.size());
    FName.resize(int(units));
    for (int i = 0; i < units; ++i)
        FName[i] = QChar(uchar(raw[2 * i]) | uchar(raw[2 * i + 1]) << 8);
    return true;
}

void TUnicodeExtendedInfo::SaveToStream(TStream& stream) const
{
    stream.WriteBuffer("NUCX", 4);
    const uint32_t count = qToLittleEndian(uint32_t(FName.size()));
    stream.WriteBuffer(&count, 4);
    for (QChar c : FName) {
        const char unit[2] = {char(c.unicode() & 0xFF), char(c.unicode() >> 8)};
        stream.WriteBuffer(unit, 2);
    }
}

void RenameUnicodeNameBlocks(std::vector<TZFExtraFieldDataBlock>& blocks, const QString& name)
{
    for (TZFExtraFieldDataBlock& block : blocks)
        if (block.headerID == 0x554E) {
            TMemoryStream stream;
            TUnicodeExtendedInfo info;
            info.SetName(name);
            info.SaveToStream(stream);
            // This constructor copies the bytes, so the block outlives the local stream. dataSize
            // must follow pData: "abc" gives 8 + 6 = 14.
            block.pData = QByteArray(static_cast<const char*>(stream.Memory()), int(stream.Size()));
            block.dataSize = uint16_t(block.pData.size());
        }
}

// ---------------------------------------------------------------------------------------
// THackMemoryStream and the compression tables

qint64 THackMemoryStream::CopyFrom(TStream& source, qint64 count)
{
    // Zero asks for the whole source from its start; any other count copies from the current
    // position.
    if (count == 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    constexpr qint64 Piece = 10000;
    char buffer[Piece];
    qint64 left = count;
    while (left > 0) {
        const qint64 take = qMin(left, Piece);
        source.ReadBuffer(buffer, take);
        WriteBuffer(buffer, take);
        left -= take;
    }
    return count;
}

const TZFCompressionModeInfo& CompressionModeInfo(int mode)
{
    using namespace ZipArchiver;
    constexpr int MiB = 1 << 20;
    static const TZFCompressionModeInfo table[10] = {
        {clNone, {0x78, 0xDA}, MiB},           {clFastest, {0x78, 0x01}, MiB / 2},
        {clFastest, {0x78, 0x01}, MiB / 2},    {clFastest, {0x78, 0x5E}, MiB / 2},
        {clNormal, {0x78, 0x5E}, MiB},         {clNormal, {0x78, 0x9C}, MiB},
        {clNormal, {0x78, 0x9C}, MiB},         {clMax, {0x78, 0xDA}, MiB + MiB / 2},
        {clMax, {0x78, 0xDA}, MiB + MiB / 2},  {clMax, {0x78, 0xDA}, MiB + MiB / 2},
    };
    // The mode is the row index, so it is checked before the lookup.
    if (mode < 0 || mode > 9)
        throw EZFException(5, nullptr);
    return table[mode];
}

int CompressionModeOfLevel(TZFCompressionLevel level)
{
    // In CompressionModeInfo these modes lead to clNone, clFastest, clNormal and clMax. The enum
    // must number them 0 to 3 in that order for both functions to agree.
    static const int modes[] = {0, 1, 6, 9};
    return modes[level];
}

// ---------------------------------------------------------------------------------------
// Names written, stored names and folders

bool ToArchiveName(const QString& name, bool oemFileNames, QByteArray& bytes)
{
    // A name goes 8-bit only when ANSI holds it, and then in OEM when OEM holds it too.
    bytes = CodePageFromString(name, ProcessAnsiCodePage);
    // Characters the code page lacks do not survive the round trip, so comparing the strings
    // detects them.
    bool fits = StringFromCodePage(bytes, ProcessAnsiCodePage) == name;
    if (fits && oemFileNames) {
        bytes = CodePageFromString(name, ProcessOemCodePage);
        fits = StringFromCodePage(bytes, ProcessOemCodePage) == name;
    }
    // Bytes that happen to form UTF-8 with non-ASCII characters may read back as UTF-8.
    QString asUtf8;
    // With Windows-1252 as the ANSI page, "Ã©" becomes C3 A9, which would read back as "é"; such a
    // name is stored as UTF-8 instead.
    if (fits && FromArchiveName(bytes, asUtf8))
        fits = false;
    if (!fits)
        bytes = name.toUtf8();
    // The limit counts encoded bytes, not characters: 30000 characters of three bytes each exceed
    // it.
    if (bytes.size() > 65535)
        throw EZFException(61, {name}, nullptr);
    return !fits;
}

QString ResolvePath(const QString& base, const QString& name, const QString& currentDir)
{
    const QString current = currentDir.isEmpty() ? QDir::currentPath() : currentDir;
    // A relative base is itself taken from the current folder: "docs" in "/home" gives
    // "/home/docs/".
    const QString prefix = IncludeTrailingSlash(base.isEmpty() ? current : QDir(current).absoluteFilePath(base));
    if (name.startsWith(u'/'))
        return QDir::cleanPath(name);
    if (!name.isEmpty())
        return QDir::cleanPath(prefix + name);
    // cleanPath strips the closing slash, so it is put back to mark a folder.
    return IncludeTrailingSlash(QDir::cleanPath(prefix));
}

QString MakeStoredName(const QString& fileName, const QString& baseDir, TZFStorePathMode storePath,
                       const QString& currentDir)
{
    const QString base = ResolvePath(baseDir, QString(), currentDir);
    QString full = ResolvePath(base, fileName, currentDir);
    // Without this, spNoPath would find nothing after the last slash of a folder.
    if (full.endsWith(u'/') && full.size() > 1)
        full.chop(1);
    if (full.endsWith(u'.'))
        full.chop(1);
    QString stored;
    switch (storePath) {
    case spNoPath: stored = full.mid(full.lastIndexOf(u'/') + 1); break;
    case spRelativePath: {
        const QString relative = QDir(base).relativeFilePath(full);
        // A file outside the base keeps its full path: "/a/c.txt" with base "/a/b/" ends as
        // "a/c.txt". Testing for "../" with its slash leaves a name like "..data" relative.
        stored = relative.startsWith(QStringLiteral("../")) || relative == QStringLiteral("..") ? full : relative;
        break;
    }
    default: stored = full; break;
    }
    // No drives here; an absolute name is stored without its leading "/" like one from a drive.
    while (stored.startsWith(u'/'))
        stored.remove(0, 1);
    return stored;
}

QString RealPath(const QString& path)
{
    const QFileInfo info(path);
    const QString real = info.canonicalFilePath();
    if (!real.isEmpty())
        return real;
    // canonicalFilePath is empty for a path that does not exist, so only the parent's links are
    // resolved and the last name is appended as given.
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    return folder.isEmpty() ? info.absoluteFilePath() : IncludeTrailingSlash(folder) + info.fileName();
}

// Removes folders only, deepest first. A file anywhere inside keeps its folder and all parents up
// to the top, and the result is then false.
bool RemoveFolderTree(const QString& folder)
{
    QDir dir(folder);
    if (!dir.exists())
        return true;
    for (const QString& sub : dir.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System)) {
        const QString path = dir.filePath(sub);
        // Links to folders are not followed, so the removal stays within this tree.
        if (QFileInfo(path).isSymLink())
            continue;
        RemoveFolderTree(path);
    }
    dir.rmdir(dir.absolutePath());
    // Results of the recursive calls and of rmdir are not needed, because a leftover below keeps
    // this folder in existence.
    return !QDir(folder).exists();
}
