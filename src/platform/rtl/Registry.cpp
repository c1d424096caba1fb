/*
 * Keeps a Windows-style registry in two text files in the configuration folder, one for each
 * supported root, together with keys whose values are computed in memory. Reads through TRegistry
 * parse the file again, while writes go through MutateStore, which locks, re-reads, edits,
 * compares, rewrites, records a snapshot and only then calls subscribers. With the first
 * subscriber the hub starts an inotify thread that compares a touched file with the last snapshot
 * and reports the differences through the same path. TRegistryChangeWaiter turns those callbacks
 * into a blocking wait. Paths are normalized before they are compared, and letter case never
 * matters.
 */
#include "platform/rtl/Registry.h"

#include "platform/rtl/AppPaths.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"

#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <mutex>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/inotify.h>
#include <thread>
#include <unistd.h>

// ---------------------------------------------------------------------------------------
// Values
// ---------------------------------------------------------------------------------------

namespace {

// The two zero bytes form one UTF-16 terminator, which counts as part of the value's data. A
// three-letter text therefore takes 8 bytes, and that is the size GetDataSize reports.
QByteArray Utf16Data(const QString& text)
{
    QByteArray data = EncodeText(text, TEncoding::Unicode, false);
    data.append('\0');
    data.append('\0');
    return data;
}

// The text of a string value's data, up to its first zero character; none when the data
// is not a whole number of UTF-16 units ending in a zero.
bool StringOfData(const QByteArray& data, QString& text, bool stopAtZero)
{
    // Both last bytes must be zero and the size even. An odd size is refused even if the data ends
    // in zeros, and so is a single byte.
    if (data.size() < 2 || data.size() % 2 != 0 || data.at(data.size() - 1) != 0 || data.at(data.size() - 2) != 0)
        return false;
    text = DecodeText(data.left(data.size() - 2), TEncoding::Unicode);
    if (stopAtZero) {
        const qsizetype zero = text.indexOf(QChar(u'\0'));
        if (zero >= 0)
            text.truncate(zero);
    }
    return true;
}

}  // namespace

TRegistryValue TRegistryValue::String(const QString& name, const QString& text)
{
    return {name, REG_SZ, Utf16Data(text)};
}

TRegistryValue TRegistryValue::ExpandString(const QString& name, const QString& text)
{
    return {name, REG_EXPAND_SZ, Utf16Data(text)};
}

// The bytes are laid out lowest first whatever the host's byte order, and ReadInteger and
// ValueLine rebuild the number the same way. 258 is 0x102 and becomes 02 01 00 00; -1 becomes four
// FF bytes. Shifting the unsigned copy keeps negative numbers well defined.
TRegistryValue TRegistryValue::Integer(const QString& name, qint32 value)
{
    const quint32 bits = quint32(value);
    QByteArray data(4, Qt::Uninitialized);
    for (int i = 0; i < 4; ++i)
        data[i] = char((bits >> (8 * i)) & 0xFF);
    return {name, REG_DWORD, data};
}

TRegistryValue TRegistryValue::Binary(const QString& name, const QByteArray& bytes)
{
    return {name, REG_BINARY, bytes};
}

// Types other than these four give rdUnknown, but their number and raw bytes are still kept,
// written to the store and readable through ReadBinaryData.
TRegDataType TRegistryValue::DataType() const
{
    switch (Type) {
    case REG_SZ:
        return rdString;
    case REG_EXPAND_SZ:
        return rdExpandString;
    case REG_DWORD:
        return rdInteger;
    case REG_BINARY:
        return rdBinary;
    default:
        return rdUnknown;
    }
}

// ---------------------------------------------------------------------------------------
// Paths and store content
// ---------------------------------------------------------------------------------------

namespace {

QString NormalizePath(const QString& path)
{
    return path.split(u'\\', Qt::SkipEmptyParts).join(u'\\');
}

// Also used for value names, so Width and width are the same value.
bool SamePath(const QString& left, const QString& right)
{
    return left.compare(right, Qt::CaseInsensitive) == 0;
}

// True when path lies strictly below ancestor.
bool IsBelow(const QString& path, const QString& ancestor)
{
    // An empty ancestor is the root, and each non-empty path lies below it. It needs its own case
    // because no backslash follows an empty prefix.
    if (ancestor.isEmpty())
        return !path.isEmpty();
    // The backslash test stops a shared prefix from counting as a parent. For the ancestor
    // Software\App, 12 characters long, Software\App2 has a 2 at index 12 and fails, while
    // Software\App\View has the backslash there and passes. The size test comes first so that
    // index exists.
    return path.size() > ancestor.size() && path.at(ancestor.size()) == u'\\'
           && SamePath(path.left(ancestor.size()), ancestor);
}

// A top-level key gives an empty path, which means the root.
QString ParentPath(const QString& path)
{
    const qsizetype slash = path.lastIndexOf(u'\\');
    return slash < 0 ? QString() : path.left(slash);
}

// Key names are kept on one line of the store: no control characters, no lone surrogates.
bool IsStorableKeyPath(const QString& path)
{
    // SerializeStore writes key paths unescaped between brackets, so a line feed would split the
    // header line, and a lone surrogate would not survive the conversion to UTF-8. Value names
    // need no such check because they are escaped.
    if (!path.isValidUtf16())
        return false;
    return std::none_of(path.begin(), path.end(), [](QChar c) { return c.unicode() < 0x20 || c.unicode() == 0x7F; });
}

// Other roots have no store file, so opening, creating and deleting keys under them fails.
bool IsStoreRoot(HKEY root)
{
    return root == HKEY_CURRENT_USER || root == HKEY_LOCAL_MACHINE;
}

struct TStoredKey {
    // Normalized, unique within a store without regard to case, and empty for values held by the
    // root itself.
    QString Path;
    std::vector<TRegistryValue> Values;
};
using TStoreContent = std::vector<TStoredKey>;

int FindStoredKey(const TStoreContent& content, const QString& path)
{
    for (size_t i = 0; i < content.size(); ++i)
        if (SamePath(content[i].Path, path))
            return int(i);
    return -1;
}

// Returns -1 when no value has that name. The unnamed default value is found with an empty name.
int FindValueIndex(const std::vector<TRegistryValue>& values, const QString& name)
{
    for (size_t i = 0; i < values.size(); ++i)
        if (SamePath(values[i].Name, name))
            return int(i);
    return -1;
}

// Ignores the order of the values. Checking one direction is enough: the sizes are equal and names
// are unique within a key, so if each value on the left has its match on the right, nothing is
// left over there.
bool SameValues(const std::vector<TRegistryValue>& left, const std::vector<TRegistryValue>& right)
{
    if (left.size() != right.size())
        return false;
    for (const TRegistryValue& value : left) {
        const int index = FindValueIndex(right, value.Name);
        if (index < 0 || right[size_t(index)].Type != value.Type || right[size_t(index)].Data != value.Data)
            return false;
    }
    return true;
}

// The keys whose values changed, or that were created or deleted, from before to after.
// One key's change: its path and what changed (RegistryValuesChanged and the others).
struct TKeyChange {
    QString Path;
    // A set of flag bits, since a key can be created and receive values in a single step.
    unsigned Changes = 0;
};
using TKeyChanges = std::vector<TKeyChange>;

TKeyChanges ChangedKeys(const TStoreContent& before, const TStoreContent& after)
{
    TKeyChanges changed;
    for (const TStoredKey& key : after) {
        const int index = FindStoredKey(before, key.Path);
        // A key that appears already holding values reports both flags, so a listener that asked
        // only for value changes hears of it too.
        if (index < 0)
            changed.push_back({key.Path, RegistryKeyCreated | (key.Values.empty() ? 0u : RegistryValuesChanged)});
        else if (!SameValues(before[size_t(index)].Values, key.Values))
            changed.push_back({key.Path, RegistryValuesChanged});
    }
    // Deleted keys come after the created and changed ones. Only keys with an entry of their own
    // are compared; a parent that is merely implied by a longer path is not reported.
    for (const TStoredKey& key : before)
        if (FindStoredKey(after, key.Path) < 0)
            changed.push_back({key.Path, RegistryKeyDeleted});
    return changed;
}

// path with each leading part spelled as the store already spells it.
QString CanonicalPath(const TStoreContent& content, const QString& path)
{
    QStringList parts = path.split(u'\\', Qt::SkipEmptyParts);
    for (const TStoredKey& key : content) {
        const QStringList stored = key.Path.split(u'\\', Qt::SkipEmptyParts);
        qsizetype common = 0;
        // Counts how many leading parts agree and takes just those from the stored key. With
        // Software\App in the store, software\app\View becomes Software\App\View; the last part is
        // new and keeps the caller's spelling.
        while (common < parts.size() && common < stored.size() && SamePath(parts[common], stored[common]))
            ++common;
        for (qsizetype i = 0; i < common; ++i)
            parts[i] = stored[i];
    }
    return parts.join(u'\\');
}

// A parent needs no entry of its own: when only Software\App is stored, Software exists as well.
// The root exists even in an empty store.
bool KeyExistsIn(const TStoreContent& content, const QString& path)
{
    if (path.isEmpty())
        return true;
    return std::any_of(content.begin(), content.end(), [&](const TStoredKey& key) {
        return SamePath(key.Path, path) || IsBelow(key.Path, path);
    });
}

// ---------------------------------------------------------------------------------------
// The store file format
// ---------------------------------------------------------------------------------------

QString EscapeText(const QString& text)
{
    QString result;
    result.reserve(text.size() + 2);
    for (QChar c : text) {
        const char16_t unit = c.unicode();
        switch (unit) {
        case u'\\':
            result += QStringLiteral("\\\\");
            break;
        case u'"':
            result += QStringLiteral("\\\"");
            break;
        case u'\r':
            result += QStringLiteral("\\r");
            break;
        case u'\n':
            result += QStringLiteral("\\n");
            break;
        case u'\t':
            result += QStringLiteral("\\t");
            break;
        default:
            if (unit < 0x20 || unit == 0x7F || c.isSurrogate())
                result += QStringLiteral("\\u%1").arg(unsigned(unit), 4, 16, QChar(u'0'));
            else
                result += c;
        }
    }
    return result;
}

// Reads a quoted, escaped text starting at line[i] == '"'; i ends after the closing quote.
bool ParseQuoted(const QString& line, qsizetype& i, QString& text)
{
    // On failure i may already have moved and text may hold a partial result, so callers give up
    // on the line.
    if (i >= line.size() || line.at(i) != u'"')
        return false;
    ++i;
    text.clear();
    while (i < line.size()) {
        const QChar c = line.at(i++);
        if (c == u'"')
            return true;
        if (c != u'\\') {
            text += c;
            continue;
        }
        if (i >= line.size())
            return false;
        const QChar escaped = line.at(i++);
        switch (escaped.unicode()) {
        case u'r':
            text += u'\r';
            break;
        case u'n':
            text += u'\n';
            break;
        case u't':
            text += u'\t';
            break;
        case u'u': {
            bool ok = false;
            const uint unit = line.mid(i, 4).toUInt(&ok, 16);
            // mid returns fewer than four characters near the end of the line and toUInt would
            // still accept them, so the length is checked as well.
            if (!ok || i + 4 > line.size())
                return false;
            text += QChar(char16_t(unit));
            i += 4;
            break;
        }
        // Covers the escaped backslash and quote, and takes an unknown escape as the character
        // itself.
        default:
            text += escaped;
        }
    }
    return false;
}

QString HexBytes(const QByteArray& data)
{
    QStringList bytes;
    // Going through quint8 keeps bytes of 0x80 and above from being sign-extended: FF would
    // otherwise print as ffffffff.
    for (char byte : data)
        bytes.append(QStringLiteral("%1").arg(unsigned(quint8(byte)), 2, 16, QChar(u'0')));
    return bytes.join(u',');
}

bool ParseHexBytes(const QString& text, QByteArray& data)
{
    data.clear();
    // Empty text means a value with no bytes, which is valid. It is handled before the split,
    // which would yield one empty part and fail to parse as a number.
    if (Trim(text).isEmpty())
        return true;
    for (const QString& part : text.split(u',')) {
        bool ok = false;
        const uint byte = Trim(part).toUInt(&ok, 16);
        if (!ok || byte > 0xFF)
            return false;
        data.append(char(byte));
    }
    return true;
}

// Picks the most readable form that can be turned back into the same type and data. When the data
// does not fit its type, such as a REG_DWORD of three bytes or a string without its terminator,
// the value falls through to the hex form with the type number, which keeps the bytes exactly as
// they are.
QString ValueLine(const TRegistryValue& value)
{
    QString line = value.Name.isEmpty() ? QStringLiteral("@") : u'"' + EscapeText(value.Name) + u'"';
    line += u'=';
    QString text;
    // Passing false keeps characters after an embedded zero. Cutting the text there, as ReadString
    // does, would lose data each time the store is rewritten.
    if (value.Type == REG_SZ && StringOfData(value.Data, text, false)) {
        line += u'"' + EscapeText(text) + u'"';
    } else if (value.Type == REG_EXPAND_SZ && StringOfData(value.Data, text, false)) {
        line += QStringLiteral("expand:\"") + EscapeText(text) + u'"';
    } else if (value.Type == REG_DWORD && value.Data.size() == 4) {
        quint32 bits = 0;
        // Starts at the highest byte, so 02 01 00 00 gives 0x102 and prints as dword:00000102.
        for (int i = 3; i >= 0; --i)
            bits = (bits << 8) | quint8(value.Data.at(i));
        line += QStringLiteral("dword:%1").arg(bits, 8, 16, QChar(u'0'));
    } else if (value.Type == REG_BINARY) {
        line += QStringLiteral("hex:") + HexBytes(value.Data);
    } else {
        line += QStringLiteral("hex(%1):").arg(value.Type, 0, 16) + HexBytes(value.Data);
    }
    return line;
}

// The inverse of ValueLine. It returns false for a line it can't read, and value may then be
// partly filled. For the two string forms, text after the closing quote is ignored.
bool ParseValueLine(const QString& line, TRegistryValue& value)
{
    qsizetype i = 0;
    if (line.startsWith(u'@')) {
        value.Name.clear();
        i = 1;
    } else if (!ParseQuoted(line, i, value.Name)) {
        return false;
    }
    if (i >= line.size() || line.at(i) != u'=')
        return false;
    ++i;
    const QString data = line.mid(i);
    QString text;
    qsizetype position = 0;
    if (data.startsWith(u'"')) {
        if (!ParseQuoted(data, position, text))
            return false;
        value.Type = REG_SZ;
        value.Data = Utf16Data(text);
        return true;
    }
    if (data.startsWith(QStringLiteral("expand:"))) {
        // The length of the expand: prefix, so parsing starts at the opening quote.
        position = 7;
        if (!ParseQuoted(data, position, text))
            return false;
        value.Type = REG_EXPAND_SZ;
        value.Data = Utf16Data(text);
        return true;
    }
    if (data.startsWith(QStringLiteral("dword:"))) {
        bool ok = false;
        const uint bits = data.mid(6).toUInt(&ok, 16);
        if (!ok)
            return false;
        value = TRegistryValue::Integer(value.Name, qint32(bits));
        return true;
    }
    if (data.startsWith(QStringLiteral("hex:"))) {
        value.Type = REG_BINARY;
        return ParseHexBytes(data.mid(4), value.Data);
    }
    if (data.startsWith(QStringLiteral("hex("))) {
        // In hex(7):41,00 the closing parenthesis is at index 5, so the type is the one character
        // from index 4 and the bytes start at index 7. Without a closing parenthesis ok stays
        // false and the line is refused.
        const qsizetype close = data.indexOf(QStringLiteral("):"));
        bool ok = false;
        const uint type = close < 0 ? 0 : data.mid(4, close - 4).toUInt(&ok, 16);
        if (!ok)
            return false;
        value.Type = type;
        return ParseHexBytes(data.mid(close + 2), value.Data);
    }
    return false;
}

QString RootName(HKEY root)
{
    return root == HKEY_LOCAL_MACHINE ? QStringLiteral("HKEY_LOCAL_MACHINE") : QStringLiteral("HKEY_CURRENT_USER");
}

// Builds the whole file anew from the parsed content, so comments added to it by hand disappear
// with the next write.
QByteArray SerializeStore(HKEY root, const TStoreContent& content)
{
    QString text = QStringLiteral("; Wirelook registry store: %1\n").arg(RootName(root));
    for (const TStoredKey& key : content) {
        text += QStringLiteral("\n[") + key.Path + QStringLiteral("]\n");
        for (const TRegistryValue& value : key.Values)
            text += ValueLine(value) + u'\n';
    }
    return text.toUtf8();
}

TStoreContent ParseStore(const QByteArray& bytes)
{
    TStoreContent content;
    TStoredKey* current = nullptr;
    const QString text = DecodeText(bytes, TEncoding::UTF8);
    for (QString line : text.split(u'\n')) {
        // Accepts files saved with CR LF line ends.
        if (line.endsWith(u'\r'))
            line.chop(1);
        if (line.isEmpty() || line.startsWith(u';'))
            continue;
        if (line.startsWith(u'[') && line.endsWith(u']')) {
            const QString path = NormalizePath(line.mid(1, line.size() - 2));
            const int index = FindStoredKey(content, path);
            // A key header that appears twice continues the first entry, which keeps paths unique
            // as FindStoredKey expects.
            if (index >= 0) {
                current = &content[size_t(index)];
            } else {
                // Growing the vector may move its elements and leave current dangling, so current
                // is taken again at once.
                content.push_back({path, {}});
                current = &content.back();
            }
            continue;
        }
        TRegistryValue value;
        // Value lines before the first key header have no key to belong to and are skipped too.
        if (!current || !ParseValueLine(line, value))
            continue;  // a damaged line is skipped, the rest of the store still reads
        // If a name occurs twice in a key, the first line wins.
        const int index = FindValueIndex(current->Values, value.Name);
        if (index < 0)
            current->Values.push_back(value);
    }
    return content;
}

// ---------------------------------------------------------------------------------------
// Store files and their lock
// ---------------------------------------------------------------------------------------

TStoreContent ReadStoreFile(HKEY root)
{
    const QString fileName = RegistryStoreFileName(root);
    if (fileName.isEmpty())
        return {};
    QFile file(fileName);
    // A store that has not been written yet has no file and reads as empty.
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return ParseStore(file.readAll());
}

// An flock of the store's lock file, held for the object's life.
class TStoreLock {
public:
    // Both stores share one lock file, and this code never replaces it, so holders lock the same
    // file even when a store is swapped for a new one. Each object opens the file for itself, and
    // flock ties the lock to that opening, so the lock also works between threads of this process.
    // For the same reason, taking an exclusive lock while the thread already holds another would
    // block forever.
    explicit TStoreLock(bool exclusive)
    {
        QString fileName;
        try {
            fileName = ConfigFolder() + QStringLiteral("registry.lock");
        } catch (const Exception&) {
            return;
        }
        FHandle = ::open(QFile::encodeName(fileName).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
        if (FHandle < 0)
            return;
        int result;
        // A signal can interrupt the wait for the lock; the call is then simply repeated.
        do {
            result = ::flock(FHandle, exclusive ? LOCK_EX : LOCK_SH);
        } while (result != 0 && errno == EINTR);
        if (result != 0) {
            ::close(FHandle);
            FHandle = -1;
        }
    }
    ~TStoreLock()
    {
        if (FHandle >= 0)
            ::close(FHandle);  // closing the descriptor releases the lock
    }
    TStoreLock(const TStoreLock&) = delete;
    TStoreLock& operator=(const TStoreLock&) = delete;
    bool Locked() const { return FHandle >= 0; }

private:
    int FHandle = -1;
};

// ---------------------------------------------------------------------------------------
// The hub: computed keys, subscribers, snapshots and the watcher thread
// ---------------------------------------------------------------------------------------

struct TComputedKey {
    HKEY Root;
    QString Path;
    // Called by OpenKey each time the key is opened, not when it is registered.
    TComputedRegistryValues Values;
};

// Held through shared pointers, so an object that Notify is still using outlives its removal from
// the hub's map. CallLock is recursive because a callback may write to the registry itself, which
// brings the same thread back into Notify for the same subscriber.
struct TSubscriber {
    TRegistryChangeCallback Callback;
    std::recursive_mutex CallLock;  // held while the callback runs
    bool Active = true;
    // The thread now running the callback, or a default id when none is. Unsubscribe compares it
    // with its own thread.
    std::atomic<std::thread::id> CallingThread{};
};

// Shared by the hub and the watcher's thread. The thread keeps its own reference, so the handles
// stay open until the loop has ended, even if the hub has let go.
struct TWatcher {
    int InotifyHandle = -1;
    int WakeHandle = -1;
    std::atomic<bool> Stop{false};
    std::thread Thread;

    ~TWatcher()
    {
        if (InotifyHandle >= 0)
            ::close(InotifyHandle);
        if (WakeHandle >= 0)
            ::close(WakeHandle);
    }
};

class TRegistryHub {
public:
    static TRegistryHub& Instance()
    {
        // Never destroyed: waiters and subscriptions may outlive other static objects.
        static TRegistryHub* hub = new TRegistryHub;
        return *hub;
    }

    // Computed keys ---------------------------------------------------------------------

    void RegisterComputed(HKEY root, const QString& path, TComputedRegistryValues values)
    {
        std::lock_guard<std::mutex> guard(FLock);
        for (TComputedKey& key : FComputed) {
            if (key.Root == root && SamePath(key.Path, path)) {
                key.Values = std::move(values);
                return;
            }
        }
        FComputed.push_back({root, path, std::move(values)});
    }

    void UnregisterComputed(HKEY root, const QString& path)
    {
        std::lock_guard<std::mutex> guard(FLock);
        std::erase_if(FComputed, [&](const TComputedKey& key) { return key.Root == root && SamePath(key.Path, path); });
    }

    // The function of the computed key at path, if it is one.
    TComputedRegistryValues ComputedAt(HKEY root, const QString& path)
    {
        std::lock_guard<std::mutex> guard(FLock);
        for (const TComputedKey& key : FComputed)
            if (key.Root == root && SamePath(key.Path, path))
                return key.Values;
        return {};
    }

    // True when path is a computed key or lies below one (nothing may be created there).
    bool InComputed(HKEY root, const QString& path)
    {
        std::lock_guard<std::mutex> guard(FLock);
        return std::any_of(FComputed.begin(), FComputed.end(), [&](const TComputedKey& key) {
            return key.Root == root && (SamePath(key.Path, path) || IsBelow(path, key.Path));
        });
    }

    // The computed keys at or below path.
    QStringList ComputedBelow(HKEY root, const QString& path, bool includeSelf)
    {
        std::lock_guard<std::mutex> guard(FLock);
        QStringList paths;
        for (const TComputedKey& key : FComputed)
            if (key.Root == root && ((includeSelf && SamePath(key.Path, path)) || IsBelow(key.Path, path)))
                paths.append(key.Path);
        return paths;
    }

    // Subscribers -----------------------------------------------------------------------

    TRegistrySubscription Subscribe(TRegistryChangeCallback callback)
    {
        auto subscriber = std::make_shared<TSubscriber>();
        subscriber->Callback = std::move(callback);
        TRegistrySubscription token;
        {
            std::lock_guard<std::mutex> guard(FLock);
            token = FNextToken++;
            FSubscribers[token] = subscriber;
        }
        // Called after FLock is released, because EnsureWatcher takes FLifecycle first and then
        // FLock; the two are always taken in that order.
        EnsureWatcher();
        return token;
    }

    // When this returns on another thread, the callback is neither running nor going to run again:
    // taking CallLock waits for a call in progress, and Active stops a Notify that copied the list
    // earlier. An unknown token is ignored.
    void Unsubscribe(TRegistrySubscription token)
    {
        std::shared_ptr<TSubscriber> subscriber;
        bool last = false;
        {
            std::lock_guard<std::mutex> guard(FLock);
            const auto found = FSubscribers.find(token);
            if (found == FSubscribers.end())
                return;
            subscriber = found->second;
            FSubscribers.erase(found);
            last = FSubscribers.empty();
        }
        if (subscriber->CallingThread.load() == std::this_thread::get_id()) {
            subscriber->Active = false;  // inside its own callback, which holds CallLock
        } else {
            std::lock_guard<std::recursive_mutex> guard(subscriber->CallLock);
            subscriber->Active = false;
        }
        if (last)
            StopWatcherIfIdle();
    }

    // Runs the callbacks on the calling thread, which is either the writer's or the watcher's. The
    // list is copied first so that FLock is free during the calls and a callback may subscribe,
    // unsubscribe or write.
    void Notify(HKEY root, const TKeyChanges& changes)
    {
        if (changes.empty())
            return;
        std::vector<std::shared_ptr<TSubscriber>> subscribers;
        {
            std::lock_guard<std::mutex> guard(FLock);
            for (const auto& entry : FSubscribers)
                subscribers.push_back(entry.second);
        }
        for (const auto& subscriber : subscribers) {
            std::lock_guard<std::recursive_mutex> guard(subscriber->CallLock);
            // The earlier id is put back afterwards because calls can nest. If an inner Notify
            // cleared it, Unsubscribe in the outer callback would no longer recognise its own
            // thread.
            const std::thread::id previous = subscriber->CallingThread.exchange(std::this_thread::get_id());
            for (const TKeyChange& change : changes) {
                // Tested before each change, so a callback that unsubscribes itself is not called
                // for the rest of the list.
                if (!subscriber->Active)
                    break;
                try {
                    subscriber->Callback(root, change.Path, change.Changes);
                } catch (...) {
                    // A subscriber's failure must not break the writer or the watcher.
                }
            }
            subscriber->CallingThread.store(previous);
        }
    }

    // Snapshots -------------------------------------------------------------------------

    // Records content as the last known state of root and returns what changed since the
    // previous one.
    TKeyChanges UpdateSnapshot(HKEY root, const TStoreContent& content)
    {
        std::lock_guard<std::mutex> guard(FLock);
        // A root seen for the first time starts from an empty snapshot, so its stored keys come
        // back as created. EnsureWatcher ignores that first result.
        TStoreContent& snapshot = FSnapshots[root];
        TKeyChanges changed = ChangedKeys(snapshot, content);
        snapshot = content;
        return changed;
    }

    // Re-reads root's file and reports the keys another process changed.
    void CheckRoot(HKEY root)
    {
        TKeyChanges changed;
        {
            // The shared lock covers both the read and the snapshot. It waits for a MutateStore
            // that has written the file but not yet recorded it, so this process's own write is
            // not taken for a change from outside. Notify comes after the lock is released because
            // a callback that writes needs the exclusive lock.
            TStoreLock lock(false);
            changed = UpdateSnapshot(root, ReadStoreFile(root));
        }
        Notify(root, changed);
    }

    // The watcher -----------------------------------------------------------------------

    void EnsureWatcher()
    {
        std::lock_guard<std::mutex> lifecycle(FLifecycle);
        {
            std::lock_guard<std::mutex> guard(FLock);
            // Does nothing when a watcher is already there, or when the new subscriber has left
            // again in the meantime.
            if (FWatcher || FSubscribers.empty())
                return;
        }
        auto watcher = std::make_shared<TWatcher>();
        QString folder;
        try {
            folder = ConfigFolder();
        } catch (const Exception&) {
            return;  // no folder: only this process's writes are reported
        }
        watcher->InotifyHandle = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        watcher->WakeHandle = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
        // The folder is watched rather than the files, since a store may not exist yet and a watch
        // on a file would not follow its replacement. If a step fails, the watcher's destructor
        // closes the handles and a later Subscribe tries again.
        if (watcher->InotifyHandle < 0 || watcher->WakeHandle < 0
            || ::inotify_add_watch(watcher->InotifyHandle, QFile::encodeName(folder).constData(),
                                   IN_CLOSE_WRITE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM)
                   < 0)
            return;
        // The snapshots are taken after the watch is set, so a write after this call returns
        // is either in the snapshot or reported by an event.
        for (HKEY root : {HKEY_CURRENT_USER, HKEY_LOCAL_MACHINE}) {
            TStoreLock lock(false);
            UpdateSnapshot(root, ReadStoreFile(root));
        }
        const QString currentUserFile = ExtractFileName(RegistryStoreFileName(HKEY_CURRENT_USER));
        const QString localMachineFile = ExtractFileName(RegistryStoreFileName(HKEY_LOCAL_MACHINE));
        // The lambda's copy of the shared pointer is what keeps the watcher alive after EndWatcher
        // detaches the thread.
        watcher->Thread = std::thread([this, watcher, currentUserFile, localMachineFile] {
            Watch(*watcher, currentUserFile, localMachineFile);
        });
        std::lock_guard<std::mutex> guard(FLock);
        FWatcher = watcher;
    }

    void StopWatcherIfIdle()
    {
        std::shared_ptr<TWatcher> watcher;
        {
            std::lock_guard<std::mutex> lifecycle(FLifecycle);
            std::lock_guard<std::mutex> guard(FLock);
            // Checked again under the locks, because someone may have subscribed since Unsubscribe
            // saw the map empty.
            if (!FSubscribers.empty())
                return;
            watcher.swap(FWatcher);
        }
        // Joined without holding a lock, so a callback running on the watcher thread may
        // still subscribe or unsubscribe.
        EndWatcher(watcher);
    }

    // Stops the thread but leaves the subscribers registered, so they still hear of writes made by
    // this process.
    void Finalize()
    {
        std::shared_ptr<TWatcher> watcher;
        {
            std::lock_guard<std::mutex> lifecycle(FLifecycle);
            std::lock_guard<std::mutex> guard(FLock);
            watcher.swap(FWatcher);
        }
        EndWatcher(watcher);
    }

private:
    static void EndWatcher(const std::shared_ptr<TWatcher>& watcher)
    {
        if (!watcher)
            return;
        // The flag is set before the wake-up is sent, so the thread finds it whether it is blocked
        // in poll or busy with a check.
        watcher->Stop = true;
        const quint64 one = 1;
        [[maybe_unused]] const ssize_t written = ::write(watcher->WakeHandle, &one, sizeof one);
        if (watcher->Thread.get_id() == std::this_thread::get_id())
            watcher->Thread.detach();  // ended from its own callback: it stops on return
        else if (watcher->Thread.joinable())
            watcher->Thread.join();
    }

    void Watch(TWatcher& watcher, const QString& currentUserFile, const QString& localMachineFile)
    {
        // Aligned because the bytes are read in place as inotify_event structures.
        alignas(inotify_event) char buffer[4096];
        while (!watcher.Stop) {
            pollfd handles[2] = {{watcher.InotifyHandle, POLLIN, 0}, {watcher.WakeHandle, POLLIN, 0}};
            const int ready = ::poll(handles, 2, -1);
            if (ready < 0 && errno != EINTR)
                return;
            if (watcher.Stop || (handles[1].revents & POLLIN))
                return;
            bool currentUser = false;
            bool localMachine = false;
            // Reads until the non-blocking handle is empty, so a burst of events leads to one
            // check per root.
            for (;;) {
                const ssize_t length = ::read(watcher.InotifyHandle, buffer, sizeof buffer);
                if (length <= 0)
                    break;
                for (ssize_t offset = 0; offset < length;) {
                    const auto* event = reinterpret_cast<const inotify_event*>(buffer + offset);
                    // The kernel dropped events, so it is unknown which file changed and both are
                    // checked.
                    if (event->mask & IN_Q_OVERFLOW) {
                        currentUser = localMachine = true;
                    } else if (event->len > 0) {
                        const QString name = QFile::decodeName(event->name);
                        // The name filter is essential. The lock file lies in the same folder and
                        // is opened for writing, so closing it also raises IN_CLOSE_WRITE. Without
                        // the filter, each CheckRoot would trigger the next one by releasing its
                        // own lock.
                        currentUser |= name == currentUserFile;
                        localMachine |= name == localMachineFile;
                    }
                    // Events vary in length: the padded name follows the fixed part, and len
                    // covers both name and padding.
                    offset += ssize_t(sizeof(inotify_event) + event->len);
                }
            }
            if (currentUser && !watcher.Stop)
                CheckRoot(HKEY_CURRENT_USER);
            if (localMachine && !watcher.Stop)
                CheckRoot(HKEY_LOCAL_MACHINE);
        }
    }

    std::mutex FLock;       // guards every member below but FLifecycle
    std::mutex FLifecycle;  // serialises starting and stopping the watcher
    std::vector<TComputedKey> FComputed;
    std::map<TRegistrySubscription, std::shared_ptr<TSubscriber>> FSubscribers;
    TRegistrySubscription FNextToken = 1;
    // The last known content of each root, written by both MutateStore and the watcher and
    // compared to find out what changed.
    std::map<HKEY, TStoreContent> FSnapshots;
    std::shared_ptr<TWatcher> FWatcher;
};

// Applies change to root's store under the exclusive lock, writes the store when change
// returns true and reports the changed keys. False when the store could not be locked or
// written.
bool MutateStore(HKEY root, const std::function<bool(TStoreContent&)>& change)
{
    TRegistryHub& hub = TRegistryHub::Instance();
    TKeyChanges changed;
    {
        TStoreLock lock(true);
        if (!lock.Locked())
            return false;
        const TStoreContent before = ReadStoreFile(root);
        TStoreContent after = before;
        if (!change(after))
            return true;
        changed = ChangedKeys(before, after);
        // Storing a value equal to the present one neither touches the file nor calls a
        // subscriber.
        if (changed.empty())
            return true;
        if (!WriteFileAtomically(RegistryStoreFileName(root), SerializeStore(root, after)))
            return false;
        // Recorded while the lock is still held, so the watcher, woken by this very write, finds
        // no difference and does not report it a second time.
        hub.UpdateSnapshot(root, after);
    }
    hub.Notify(root, changed);
    return true;
}

}  // namespace

// ---------------------------------------------------------------------------------------
// Public functions
// ---------------------------------------------------------------------------------------

QString RegistryStoreFileName(HKEY root)
{
    if (!IsStoreRoot(root))
        return {};
    QString folder;
    try {
        folder = ConfigFolder();
    } catch (const Exception&) {
        return {};
    }
    return folder + (root == HKEY_CURRENT_USER ? QStringLiteral("HKCU.reg") : QStringLiteral("HKLM.reg"));
}

void RegisterComputedRegistryKey(HKEY root, const QString& keyPath, TComputedRegistryValues values)
{
    TRegistryHub::Instance().RegisterComputed(root, NormalizePath(keyPath), std::move(values));
}

void UnregisterComputedRegistryKey(HKEY root, const QString& keyPath)
{
    TRegistryHub::Instance().UnregisterComputed(root, NormalizePath(keyPath));
}

TRegistrySubscription SubscribeRegistryChanges(TRegistryChangeCallback callback)
{
    return TRegistryHub::Instance().Subscribe(std::move(callback));
}

void UnsubscribeRegistryChanges(TRegistrySubscription subscription)
{
    TRegistryHub::Instance().Unsubscribe(subscription);
}

void FinalizeRegistry()
{
    TRegistryHub::Instance().Finalize();
}

// Root, Path, Subtree and Filter are set before the subscription starts and not changed
// afterwards, so the callback reads them without Lock. Lock guards the two flags.
struct TRegistryChangeWaiter::TState {
    std::mutex Lock;
    std::condition_variable Condition;
    bool Signalled = false;
    bool Cancelled = false;
    HKEY Root = 0;
    QString Path;
    bool Subtree = false;
    quint32 Filter = 0;
};

TRegistryChangeWaiter::TRegistryChangeWaiter(HKEY root, const QString& keyPath, bool watchSubtree, quint32 filter)
    : FState(std::make_shared<TState>())
{
    FState->Root = root;
    FState->Path = NormalizePath(keyPath);
    FState->Subtree = watchSubtree;
    FState->Filter = filter;
    // The callback holds only a weak reference, so it does not keep the state alive and does
    // nothing once the waiter is gone.
    std::weak_ptr<TState> weak = FState;
    FSubscription = SubscribeRegistryChanges([weak](HKEY changedRoot, const QString& changedPath, unsigned changes) {
        const std::shared_ptr<TState> state = weak.lock();
        if (!state || changedRoot != state->Root)
            return;
        // A value change counts at the key itself, and below it only with Subtree. Creating or
        // deleting counts at the key and at its direct children, and deeper only with Subtree.
        // When Software\App is watched without Subtree, creating Software\App\View signals, but
        // creating Software\App\View\Columns does not.
        const bool atKey = SamePath(changedPath, state->Path);
        const bool below = IsBelow(changedPath, state->Path);
        const bool directlyBelow = below && SamePath(ParentPath(changedPath), state->Path);
        bool matches = false;
        if ((changes & RegistryValuesChanged) && (state->Filter & REG_NOTIFY_CHANGE_LAST_SET))
            matches = atKey || (state->Subtree && below);
        if ((changes & (RegistryKeyCreated | RegistryKeyDeleted)) && (state->Filter & REG_NOTIFY_CHANGE_NAME))
            matches = matches || atKey || (state->Subtree ? below : directlyBelow);
        if (!matches)
            return;
        std::lock_guard<std::mutex> guard(state->Lock);
        state->Signalled = true;
        state->Condition.notify_all();
    });
}

TRegistryChangeWaiter::~TRegistryChangeWaiter()
{
    Cancel();
    UnsubscribeRegistryChanges(FSubscription);
}

// A change that came before the call is remembered and ends the wait at once; several changes
// count as one. A negative timeout waits without limit and zero only asks. If several threads
// wait, the first to wake resets the signal and the others go on waiting.
TRegistryWaitResult TRegistryChangeWaiter::Wait(int timeoutMs)
{
    std::unique_lock<std::mutex> lock(FState->Lock);
    auto ready = [this] { return FState->Signalled || FState->Cancelled; };
    if (timeoutMs < 0)
        FState->Condition.wait(lock, ready);
    else if (!FState->Condition.wait_for(lock, std::chrono::milliseconds(timeoutMs), ready))
        return TRegistryWaitResult::Timeout;
    // Cancelling wins over a pending change and is never reset, so later calls return Cancelled
    // too.
    if (FState->Cancelled)
        return TRegistryWaitResult::Cancelled;
    FState->Signalled = false;
    return TRegistryWaitResult::Changed;
}

void TRegistryChangeWaiter::Cancel()
{
    std::lock_guard<std::mutex> guard(FState->Lock);
    FState->Cancelled = true;
    FState->Condition.notify_all();
}

// ---------------------------------------------------------------------------------------
// TRegistry
// ---------------------------------------------------------------------------------------

namespace {

[[noreturn]] void RaiseInvalidType(const QString& name)
{
    throw ERegistryException(QStringLiteral("Invalid data type for '%1'").arg(name));
}

[[noreturn]] void RaiseSetFailed(const QString& name)
{
    throw ERegistryException(QStringLiteral("Failed to set data for '%1'").arg(name));
}

}  // namespace

TRegistry::TRegistry(quint32 access) : FAccess(access) {}

TRegistry::~TRegistry()
{
    CloseKey();
}

// Setting the same root again keeps the open key; a different root closes it, since its path
// belongs to the old one.
void TRegistry::SetRootKey(HKEY rootKey)
{
    if (rootKey == FRootKey)
        return;
    CloseKey();
    FRootKey = rootKey;
}

// Either of the two write rights is enough to make the access writable.
bool TRegistry::ReadOnlyAccess() const
{
    return (FAccess & (KEY_SET_VALUE | KEY_CREATE_SUB_KEY)) == 0;
}

// A leading backslash makes the path start at the root; otherwise it continues from the open key.
// With Software\App open, View gives Software\App\View and \View gives View. An empty key gives
// the open key itself.
QString TRegistry::ResolvePath(const QString& key) const
{
    if (!key.startsWith(u'\\') && FKeyOpen && !FCurrentPath.isEmpty())
        return NormalizePath(FCurrentPath + u'\\' + key);
    return NormalizePath(key);
}

// Looks for a computed key first, then for a stored or implied one, and creates the key last if
// that is allowed. When it returns false, the key that was open before stays open.
bool TRegistry::OpenKey(const QString& key, bool canCreate)
{
    if (!IsStoreRoot(FRootKey))
        return false;
    QString path = ResolvePath(key);
    TRegistryHub& hub = TRegistryHub::Instance();
    if (const TComputedRegistryValues values = hub.ComputedAt(FRootKey, path)) {
        std::vector<TRegistryValue> computed;
        try {
            computed = values();
        } catch (...) {
            return false;
        }
        // The values are computed once, here, and stay as they are until the key is opened again.
        FComputedValues = std::move(computed);
        FKeyComputed = true;
        FKeyReadOnly = true;
        FKeyOpen = true;
        FCurrentPath = path;
        return true;
    }
    const bool belowComputed = hub.InComputed(FRootKey, path);
    TStoreContent content = ReadStoreFile(FRootKey);
    // Stored keys under a computed key are hidden. A parent of a computed key exists even when the
    // store knows nothing of it.
    bool exists = !belowComputed && (KeyExistsIn(content, path) || !hub.ComputedBelow(FRootKey, path, false).isEmpty());
    if (!exists) {
        if (!canCreate || ReadOnlyAccess() || belowComputed || !IsStorableKeyPath(path))
            return false;
        const bool written = MutateStore(FRootKey, [&](TStoreContent& store) {
            // Another process may have created the key since the check above. Returning false then
            // leaves the store alone and MutateStore still reports success.
            if (KeyExistsIn(store, path))
                return false;
            store.push_back({CanonicalPath(store, path), {}});
            return true;
        });
        if (!written)
            return false;
        content = ReadStoreFile(FRootKey);
    }
    const int index = FindStoredKey(content, path);
    // An implied parent has no entry of its own, so its spelling is taken from the stored keys
    // below it.
    FCurrentPath = index >= 0 ? content[size_t(index)].Path : CanonicalPath(content, path);
    FKeyOpen = true;
    FKeyComputed = false;
    FKeyReadOnly = ReadOnlyAccess();
    FComputedValues.clear();
    return true;
}

// Lowers the access for this one call and restores it, so the next OpenKey can write again. The
// key opened here stays read-only because FKeyReadOnly belongs to the open key.
bool TRegistry::OpenKeyReadOnly(const QString& key)
{
    const quint32 saved = FAccess;
    FAccess = KEY_READ;
    const bool opened = OpenKey(key, false);
    FAccess = saved;
    if (opened)
        FKeyReadOnly = true;
    return opened;
}

void TRegistry::CloseKey()
{
    FKeyOpen = false;
    FKeyReadOnly = false;
    FKeyComputed = false;
    FCurrentPath.clear();
    FComputedValues.clear();
}

bool TRegistry::CreateKey(const QString& key)
{
    const QString path = ResolvePath(key);
    // Declared to return bool, though it always throws, so it can stand in return statements and
    // in the conditional at the end.
    auto fail = [&]() -> bool { throw ERegistryException(QStringLiteral("Failed to create key %1").arg(key)); };
    if (!IsStoreRoot(FRootKey) || path.isEmpty())
        return fail();
    TRegistryHub& hub = TRegistryHub::Instance();
    // A key that already exists counts as created, whether computed or stored. The open key is not
    // changed by this method.
    if (hub.ComputedAt(FRootKey, path))
        return true;
    if (hub.InComputed(FRootKey, path) || ReadOnlyAccess() || !IsStorableKeyPath(path))
        return fail();
    const bool written = MutateStore(FRootKey, [&](TStoreContent& store) {
        if (KeyExistsIn(store, path))
            return false;
        store.push_back({CanonicalPath(store, path), {}});
        return true;
    });
    return written ? true : fail();
}

// Removes the key together with the stored keys below it. The root, computed keys and paths below
// them are refused.
bool TRegistry::DeleteKey(const QString& key)
{
    const QString path = ResolvePath(key);
    if (!IsStoreRoot(FRootKey) || path.isEmpty() || ReadOnlyAccess() || TRegistryHub::Instance().InComputed(FRootKey, path))
        return false;
    bool removed = false;
    const bool written = MutateStore(FRootKey, [&](TStoreContent& store) {
        const auto before = store.size();
        std::erase_if(store, [&](const TStoredKey& stored) { return SamePath(stored.Path, path) || IsBelow(stored.Path, path); });
        // MutateStore also returns true when nothing matched, so this flag tells a real deletion
        // from a missing key.
        removed = store.size() != before;
        return removed;
    });
    return written && removed;
}

bool TRegistry::KeyExists(const QString& key)
{
    if (!IsStoreRoot(FRootKey))
        return false;
    const QString path = ResolvePath(key);
    TRegistryHub& hub = TRegistryHub::Instance();
    if (!hub.ComputedBelow(FRootKey, path, true).isEmpty())
        return true;
    if (hub.InComputed(FRootKey, path))
        return false;
    return KeyExistsIn(ReadStoreFile(FRootKey), path);
}

bool TRegistry::HasSubKeys()
{
    TStringList names;
    GetKeyNames(names);
    return names.Count() > 0;
}

// Reads the file again for a stored key, so changes by other processes show without reopening. A
// key deleted in the meantime has no values, and neither has an implied parent.
std::vector<TRegistryValue> TRegistry::CurrentValues()
{
    if (!FKeyOpen)
        return {};
    if (FKeyComputed)
        return FComputedValues;
    const TStoreContent content = ReadStoreFile(FRootKey);
    const int index = FindStoredKey(content, FCurrentPath);
    return index >= 0 ? content[size_t(index)].Values : std::vector<TRegistryValue>();
}

bool TRegistry::FindValue(const QString& name, TRegistryValue& value)
{
    const std::vector<TRegistryValue> values = CurrentValues();
    const int index = FindValueIndex(values, name);
    if (index < 0)
        return false;
    value = values[size_t(index)];
    return true;
}

bool TRegistry::ValueExists(const QString& name)
{
    TRegistryValue value;
    return FindValue(name, value);
}

bool TRegistry::DeleteValue(const QString& name)
{
    if (!FKeyOpen || FKeyReadOnly || FKeyComputed)
        return false;
    bool removed = false;
    const QString path = FCurrentPath;
    const bool written = MutateStore(FRootKey, [&](TStoreContent& store) {
        const int key = FindStoredKey(store, path);
        if (key < 0)
            return false;
        auto& values = store[size_t(key)].Values;
        const int index = FindValueIndex(values, name);
        if (index < 0)
            return false;
        values.erase(values.begin() + index);
        removed = true;
        return true;
    });
    return written && removed;
}

void TRegistry::GetValueNames(TStrings& strings)
{
    const std::vector<TRegistryValue> values = CurrentValues();
    strings.BeginUpdate();
    try {
        strings.Clear();
        for (const TRegistryValue& value : values)
            strings.Add(value.Name);
    } catch (...) {
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

void TRegistry::GetKeyNames(TStrings& strings)
{
    QStringList names;
    if (FKeyOpen && !FKeyComputed) {
        QStringList below;
        for (const TStoredKey& key : ReadStoreFile(FRootKey))
            if (IsBelow(key.Path, FCurrentPath))
                below.append(key.Path);
        below += TRegistryHub::Instance().ComputedBelow(FRootKey, FCurrentPath, false);
        // Skips the open path and its backslash. With Software open, skip is 9, Software\App\View
        // leaves App\View, and its first part App is the subkey. The same child can come from many
        // deeper paths, so repeated names are dropped.
        const qsizetype skip = FCurrentPath.isEmpty() ? 0 : FCurrentPath.size() + 1;
        for (const QString& path : below) {
            const QString child = path.mid(skip).section(u'\\', 0, 0);
            if (!names.contains(child, Qt::CaseInsensitive))
                names.append(child);
        }
        // Windows enumerates subkeys in alphabetical order.
        std::sort(names.begin(), names.end(), [](const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) < 0; });
    }
    strings.BeginUpdate();
    try {
        strings.Clear();
        strings.AddStrings(names);
    } catch (...) {
        // EndUpdate must match BeginUpdate even when filling the list throws, or the list would
        // stay in its updating state.
        strings.EndUpdate();
        throw;
    }
    strings.EndUpdate();
}

TRegDataType TRegistry::GetDataType(const QString& name)
{
    TRegistryValue value;
    return FindValue(name, value) ? value.DataType() : rdUnknown;
}

// The size in bytes, including a string's terminator; -1 if the value is missing.
int TRegistry::GetDataSize(const QString& name)
{
    TRegistryValue value;
    return FindValue(name, value) ? int(value.Data.size()) : -1;
}

QString TRegistry::ReadString(const QString& name)
{
    TRegistryValue value;
    // A missing value and one with no data both read as empty text, before the type is looked at.
    // A non-empty value of another type raises.
    if (!FindValue(name, value) || value.Data.isEmpty())
        return {};
    QString text;
    if ((value.Type != REG_SZ && value.Type != REG_EXPAND_SZ))
        RaiseInvalidType(name);
    if (!StringOfData(value.Data, text, true)) {
        // Data without its terminating zero: take the whole units.
        text = DecodeText(value.Data.left(value.Data.size() & ~qsizetype(1)), TEncoding::Unicode);
        const qsizetype zero = text.indexOf(QChar(u'\0'));
        if (zero >= 0)
            text.truncate(zero);
    }
    return text;
}

// The common end of the write methods; a key that is closed, read-only or computed raises.
void TRegistry::PutValue(const TRegistryValue& value)
{
    if (!FKeyOpen || FKeyReadOnly || FKeyComputed)
        RaiseSetFailed(value.Name);
    const QString path = FCurrentPath;
    const bool written = MutateStore(FRootKey, [&](TStoreContent& store) {
        int key = FindStoredKey(store, path);
        // The key has no entry if it was only implied by a longer path or has been deleted since
        // it was opened. It is then added along with the value.
        if (key < 0) {
            store.push_back({CanonicalPath(store, path), {}});
            key = int(store.size()) - 1;
        }
        auto& values = store[size_t(key)].Values;
        const int index = FindValueIndex(values, value.Name);
        if (index >= 0) {
            // Only type and data are replaced, so the name keeps its stored spelling and the value
            // its place in the file.
            values[size_t(index)].Type = value.Type;
            values[size_t(index)].Data = value.Data;
        } else {
            values.push_back(value);
        }
        return true;
    });
    if (!written)
        RaiseSetFailed(value.Name);
}

void TRegistry::WriteString(const QString& name, const QString& value)
{
    PutValue(TRegistryValue::String(name, value));
}

void TRegistry::WriteExpandString(const QString& name, const QString& value)
{
    PutValue(TRegistryValue::ExpandString(name, value));
}

// Unlike ReadString, a missing value raises here just as a wrong type does, and ReadBool inherits
// that.
int TRegistry::ReadInteger(const QString& name)
{
    TRegistryValue value;
    if (!FindValue(name, value) || value.Type != REG_DWORD || value.Data.size() != 4)
        RaiseInvalidType(name);
    quint32 bits = 0;
    for (int i = 3; i >= 0; --i)
        bits = (bits << 8) | quint8(value.Data.at(i));
    return int(bits);
}

void TRegistry::WriteInteger(const QString& name, int value)
{
    PutValue(TRegistryValue::Integer(name, value));
}

bool TRegistry::ReadBool(const QString& name)
{
    return ReadInteger(name) != 0;
}

void TRegistry::WriteBool(const QString& name, bool value)
{
    WriteInteger(name, value ? 1 : 0);
}

int TRegistry::ReadBinaryData(const QString& name, void* buffer, int bufferSize)
{
    TRegistryValue value;
    if (!FindValue(name, value))
        return 0;
    const TRegDataType type = value.DataType();
    // Raw types without a name of their own may be read as bytes, but strings and integers may
    // not. Data larger than the buffer raises instead of being cut short.
    if ((type != rdBinary && type != rdUnknown) || value.Data.size() > bufferSize)
        RaiseInvalidType(name);
    std::memcpy(buffer, value.Data.constData(), size_t(value.Data.size()));
    return int(value.Data.size());
}

QByteArray TRegistry::ReadBinaryData(const QString& name)
{
    TRegistryValue value;
    if (!FindValue(name, value))
        return {};
    const TRegDataType type = value.DataType();
    if (type != rdBinary && type != rdUnknown)
        RaiseInvalidType(name);
    return value.Data;
}

void TRegistry::WriteBinaryData(const QString& name, const void* buffer, int size)
{
    // A negative size stores an empty value. Passed on as it is, it would make QByteArray look for
    // a terminating zero in the buffer.
    PutValue(TRegistryValue::Binary(name, QByteArray(static_cast<const char*>(buffer), std::max(size, 0))));
}

void TRegistry::WriteBinaryData(const QString& name, const QByteArray& bytes)
{
    PutValue(TRegistryValue::Binary(name, bytes));
}
