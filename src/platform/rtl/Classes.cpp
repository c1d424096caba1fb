/*
 * Gives byte streams one small primitive set, Read, Write and Seek, and builds everything else on
 * it, then layers string lists on top for text files. The stream base derives position, size,
 * exact-count transfers and copying from those primitives, so the descriptor and memory streams
 * supply little more than them. The string list base does the same with item access, adding
 * parsing, joining, name and value lookup and encoding; TStringList stores the items in a vector
 * and can keep them sorted. Bulk edits sit between BeginUpdate and EndUpdate, which nest and must
 * be paired even when an exception passes through, or change notifications stay suppressed.
 */
#include "platform/rtl/Classes.h"
#include "platform/rtl/StreamWriteFault.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <numeric>
#include <sys/stat.h>
#include <unistd.h>

// ---------------------------------------------------------------------------------------
// TStream
// ---------------------------------------------------------------------------------------

TStream::~TStream() = default;

qint64 TStream::Position()
{
    return Seek(0, soCurrent);
}

void TStream::SetPosition(qint64 position)
{
    Seek(position, soBeginning);
}

// Measures by seeking to the end and back, so the position is moved for a moment and then
// restored. This needs a seekable stream, and another thread using the same stream meanwhile would
// see the wrong position.
qint64 TStream::Size()
{
    const qint64 position = Seek(0, soCurrent);
    const qint64 size = Seek(0, soEnd);
    Seek(position, soBeginning);
    return size;
}

// The base ignores the request, so a stream that can't be resized needs no override.
void TStream::SetSize(qint64) {}

// All or nothing for the caller: a short read raises. The bytes that did arrive have already been
// consumed and lie in buffer, so the position isn't where it was before the call. A count of zero
// or less does nothing.
void TStream::ReadBuffer(void* buffer, qint64 count)
{
    if (count > 0 && Read(buffer, count) != count)
        throw EReadError(QStringLiteral("Stream read error"));
}

void TStream::WriteBuffer(const void* buffer, qint64 count)
{
    if (count > 0 && Write(buffer, count) != count)
        throw EWriteError(QStringLiteral("Stream write error"));
}

// A count of zero or less means the whole source, rewound to its start; a positive count copies
// from the source's current position. The result is the number of bytes copied. Because the
// transfers go through ReadBuffer and WriteBuffer, a source that ends early raises instead of
// returning a smaller number.
qint64 TStream::CopyFrom(TStream& source, qint64 count)
{
    if (count <= 0) {
        source.SetPosition(0);
        count = source.Size();
    }
    const qint64 total = count;
    // Bounds the memory used for large copies: 100000 bytes go as one chunk of 61440 and one of
    // 38560.
    constexpr qint64 chunkSize = 0xF000;
    QByteArray buffer(int(std::min(count, chunkSize)), Qt::Uninitialized);
    while (count > 0) {
        const qint64 chunk = std::min(count, chunkSize);
        source.ReadBuffer(buffer.data(), chunk);
        WriteBuffer(buffer.constData(), chunk);
        count -= chunk;
    }
    return total;
}

// ---------------------------------------------------------------------------------------
// THandleStream, TFileStream
// ---------------------------------------------------------------------------------------

namespace {

// State of the simulated write failures, shared by all handle streams of the process. It is atomic
// because writes may come from several threads. Write numbers start at 1, and they are only
// counted while WriteFaultArmed is set.
std::atomic<bool> WriteFaultArmed{false};
std::atomic<qint64> WritesCounted{0};
std::atomic<qint64> WriteFailAt{0};
std::atomic<qint64> WriteFailCount{0};
std::atomic<qint64> WriteSignalAt{0};
std::atomic<int> WriteSignal{0};

// Takes the next write number, raises the signal if that number is the chosen one, and tells
// whether the write must fail. With a first failure at 3 and a count of 2, writes 3 and 4 fail and
// write 5 succeeds.
bool WriteFaultHits()
{
    const qint64 number = WritesCounted.fetch_add(1) + 1;
    if (number == WriteSignalAt.load())
        ::raise(WriteSignal.load());
    const qint64 first = WriteFailAt.load();
    // Subtracting instead of adding first and count keeps a very large count, meaning every later
    // write fails, from overflowing.
    return number >= first && number - first < WriteFailCount.load();
}

} // namespace

// Disarms first and arms last, so a write on another thread doesn't normally act on half-changed
// settings. The counter restarts, and a signal set earlier is cleared, so
// SetHandleStreamWriteSignal has to be called after this. A failAt of zero or less leaves the
// simulation off, and with it the counting.
void SetHandleStreamWriteFault(qint64 failAt, qint64 failCount)
{
    WriteFaultArmed.store(false);
    WritesCounted.store(0);
    WriteFailAt.store(failAt);
    WriteFailCount.store(failCount);
    WriteSignalAt.store(0);
    WriteFaultArmed.store(failAt > 0);
}

// The signal number is stored before the write number that triggers it. It takes effect only while
// the write fault is armed, since writes aren't counted otherwise.
void SetHandleStreamWriteSignal(qint64 at, int signal)
{
    WriteSignal.store(signal);
    WriteSignalAt.store(at);
}

qint64 HandleStreamWritesCounted()
{
    return WritesCounted.load();
}

// Loops because read may deliver less than asked for, and repeats a call that a signal
// interrupted. A result below count therefore means the end of the file or an error; the two look
// the same to the caller here.
qint64 THandleStream::Read(void* buffer, qint64 count)
{
    auto* destination = static_cast<char*>(buffer);
    qint64 done = 0;
    while (done < count) {
        const ssize_t got = ::read(FHandle, destination + done, size_t(count - done));
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        done += got;
    }
    return done;
}

qint64 THandleStream::Write(const void* buffer, qint64 count)
{
    // The flag is tested first, so an unarmed run pays for one relaxed load and counts nothing.
    // One call of this method is one counted write, however many system writes it needs. The
    // simulated failure looks like a full disk: nothing is written and errno is set, which
    // WriteBuffer turns into EWriteError.
    if (WriteFaultArmed.load(std::memory_order_relaxed) && count > 0 && WriteFaultHits()) {
        errno = ENOSPC;
        return 0;
    }
    const auto* source = static_cast<const char*>(buffer);
    qint64 done = 0;
    while (done < count) {
        const ssize_t put = ::write(FHandle, source + done, size_t(count - done));
        if (put < 0 && errno == EINTR)
            continue;
        if (put <= 0)
            break;
        done += put;
    }
    return done;
}

// Returns the new offset, or -1 when the descriptor can't seek, as with a pipe; nothing is raised.
qint64 THandleStream::Seek(qint64 offset, TSeekOrigin origin)
{
    const int whence = origin == soBeginning ? SEEK_SET : origin == soCurrent ? SEEK_CUR : SEEK_END;
    return qint64(::lseek(FHandle, off_t(offset), whence));
}

void THandleStream::SetSize(qint64 newSize)
{
    if (::ftruncate(FHandle, off_t(newSize)) != 0)
        throw EStreamError(SysErrorMessage(errno));
    // ftruncate leaves the offset alone. Without this step a shortened file would be written on
    // beyond its new end, leaving a hole of zeros.
    if (Position() > newSize)
        Seek(newSize, soBeginning);
}

// Opens or creates the file and raises EFCreateError or EFOpenError with the system's reason on
// failure. The create mode is tested first and takes over the whole mode; it empties an existing
// file. Otherwise the low two bits choose the access, and the fourth combination is refused. The
// rights matter only for a file that is made, and the process umask still applies to them.
TFileStream::TFileStream(const QString& fileName, quint32 mode, quint32 rights)
    : THandleStream(-1), FFileName(fileName)
{
    const QByteArray path = QFile::encodeName(fileName);
    const bool create = (mode & fmCreate) == fmCreate;
    // Keeps the descriptor from leaking into programs started by this process.
    int flags = O_CLOEXEC;
    if (create) {
        flags |= O_RDWR | O_CREAT | O_TRUNC;
    } else {
        switch (mode & 3) {
        case fmOpenRead:
            flags |= O_RDONLY;
            break;
        case fmOpenWrite:
            flags |= O_WRONLY;
            break;
        case fmOpenReadWrite:
            flags |= O_RDWR;
            break;
        default:
            throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, SysErrorMessage(EINVAL)));
        }
    }
    // Never returns, so the code after each call can rely on the check having passed.
    auto fail = [&](int errorCode) {
        if (create)
            throw EFCreateError(QStringLiteral("Cannot create file \"%1\". %2").arg(fileName, SysErrorMessage(errorCode)));
        throw EFOpenError(QStringLiteral("Cannot open file \"%1\". %2").arg(fileName, SysErrorMessage(errorCode)));
    };
    if (fileName.isEmpty())
        fail(ENOENT);
    do {
        FHandle = ::open(path.constData(), flags, mode_t(rights));
    } while (FHandle < 0 && errno == EINTR);
    if (FHandle < 0)
        fail(errno);
    // Opening a folder for reading succeeds on POSIX systems and only reads fail later, so folders
    // are refused here. The descriptor must be closed by hand: when a constructor throws, the
    // destructor of its own class doesn't run.
    struct stat info;
    if (::fstat(FHandle, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(FHandle);
        FHandle = -1;
        fail(EISDIR);
    }
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

// ---------------------------------------------------------------------------------------
// TMemoryStream, TStringStream, TResourceStream
// ---------------------------------------------------------------------------------------

qint64 TMemoryStream::Read(void* buffer, qint64 count)
{
    if (count <= 0 || FPosition >= FData.size())
        return 0;
    const qint64 available = std::min(count, qint64(FData.size()) - FPosition);
    std::memcpy(buffer, FData.constData() + FPosition, size_t(available));
    FPosition += available;
    return available;
}

// Overwrites from the position and grows the data when needed. The position may lie beyond the
// end: with 4 bytes of data and the position at 10, writing 2 bytes gives 12, where bytes 4 to 9
// are zero.
qint64 TMemoryStream::Write(const void* buffer, qint64 count)
{
    if (count <= 0)
        return 0;
    const qint64 end = FPosition + count;
    if (end > FData.size())
        TMemoryStream::SetSize(end);
    std::memcpy(FData.data() + FPosition, buffer, size_t(count));
    FPosition = end;
    return count;
}

// A target before the start returns -1 and leaves the position unchanged. A target past the end is
// accepted; Read then returns 0 and Write fills the gap.
qint64 TMemoryStream::Seek(qint64 offset, TSeekOrigin origin)
{
    qint64 target = offset;
    if (origin == soCurrent)
        target += FPosition;
    else if (origin == soEnd)
        target += FData.size();
    if (target < 0)
        return -1;
    FPosition = target;
    return FPosition;
}

void TMemoryStream::SetSize(qint64 newSize)
{
    if (newSize < 0)
        newSize = 0;
    const qint64 oldSize = FData.size();
    FData.resize(qsizetype(newSize));
    // QByteArray::resize leaves the added bytes uninitialised, so they are cleared here; Write
    // relies on this for its gaps.
    if (newSize > oldSize)
        std::memset(FData.data() + oldSize, 0, size_t(newSize - oldSize));
    if (FPosition > newSize)
        FPosition = newSize;
}

void TMemoryStream::Clear()
{
    FData.clear();
    FPosition = 0;
}

void TMemoryStream::SetBytes(QByteArray bytes)
{
    FData = std::move(bytes);
    FPosition = 0;
}

// Takes the whole source from its start, whatever its position. The bytes go into a separate array
// first, so a read error leaves this stream's content and position as they were.
void TMemoryStream::LoadFromStream(TStream& source)
{
    source.SetPosition(0);
    const qint64 size = source.Size();
    QByteArray data(qsizetype(size), Qt::Uninitialized);
    source.ReadBuffer(data.data(), size);
    FData = data;
    FPosition = 0;
}

void TMemoryStream::LoadFromFile(const QString& fileName)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file);
}

// Writes all the data regardless of the position, which doesn't move.
void TMemoryStream::SaveToStream(TStream& destination)
{
    destination.WriteBuffer(FData.constData(), FData.size());
}

void TMemoryStream::SaveToFile(const QString& fileName)
{
    TFileStream file(fileName, fmCreate);
    SaveToStream(file);
}

TStringStream::TStringStream(const QByteArray& data, TEncoding encoding) : FEncoding(encoding)
{
    FData = data;
}

TStringStream::TStringStream(const QString& text, TEncoding encoding) : FEncoding(encoding)
{
    FData = EncodeText(text, encoding, false);
}

// The count is in bytes of the encoding, not in characters, so it can cut a multi-byte character
// in two. It is limited to what remains; a negative count or a position past the end yields an
// empty string and no movement.
QString TStringStream::ReadString(qint64 count)
{
    const qint64 available = std::max<qint64>(0, std::min(count, qint64(FData.size()) - FPosition));
    const QByteArray bytes = FData.mid(qsizetype(FPosition), qsizetype(available));
    FPosition += available;
    return DecodeText(bytes, FEncoding);
}

void TStringStream::WriteString(const QString& text)
{
    WriteBuffer(EncodeText(text, FEncoding, false));
}

// Loads the whole resource into memory. The exact name is tried first, then the first entry that
// matches without regard to case. A name with a slash is refused, so the lookup stays directly
// inside the resource folder.
TResourceStream::TResourceStream(const QString& resourceName)
{
    static const QString folder = QStringLiteral(":/resources");
    QString path = folder + u'/' + resourceName;
    if (resourceName.isEmpty() || resourceName.contains(u'/') || !QFile::exists(path)) {
        path.clear();
        if (!resourceName.isEmpty() && !resourceName.contains(u'/')) {
            const QStringList names = QDir(folder).entryList(QDir::Files);
            for (const QString& name : names) {
                if (name.compare(resourceName, Qt::CaseInsensitive) == 0) {
                    path = folder + u'/' + name;
                    break;
                }
            }
        }
    }
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly))
        throw EResNotFound(QStringLiteral("Resource %1 not found").arg(resourceName));
    FData = file.readAll();
}

qint64 TResourceStream::Write(const void*, qint64)
{
    throw EStreamError(QStringLiteral("Can't write to a read-only resource stream"));
}

void TResourceStream::SetSize(qint64)
{
    throw EStreamError(QStringLiteral("Can't write to a read-only resource stream"));
}

// ---------------------------------------------------------------------------------------
// TStrings
// ---------------------------------------------------------------------------------------

namespace {

// Error replaces the %d in these messages with its number; the messages without it ignore the
// number.
const QString ListIndexError = QStringLiteral("List index out of bounds (%d)");
const QString SortedListError = QStringLiteral("Operation not allowed on sorted list");
const QString DuplicateStringError = QStringLiteral("String list does not allow duplicates");

}  // namespace

TStrings::~TStrings() = default;

// Together with the empty PutObject this lets a list without attached objects skip both; such a
// list reports nullptr for each item.
TObject* TStrings::GetObject(int) const
{
    return nullptr;
}

// Replaces by deleting and inserting, for lists without a direct way. The object is fetched first
// because Delete would lose it, and the update bracket turns the two steps into one notification.
void TStrings::Put(int index, const QString& text)
{
    TObject* object = GetObject(index);
    BeginUpdate();
    try {
        Delete(index);
        InsertObject(index, text, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::PutObject(int, TObject*) {}

void TStrings::SetUpdateState(bool) {}

int TStrings::CompareStrings(const QString& left, const QString& right) const
{
    return AnsiCompareText(left, right);
}

// Always throws; callers such as CheckIndex go straight on after it and depend on that.
void TStrings::Error(const QString& message, int data) const
{
    QString text = message;
    text.replace(QStringLiteral("%d"), QString::number(data));
    throw EStringListError(text);
}

int TStrings::Add(const QString& text)
{
    const int index = GetCount();
    Insert(index, text);
    return index;
}

int TStrings::AddObject(const QString& text, TObject* object)
{
    const int index = Add(text);
    PutObject(index, object);
    return index;
}

void TStrings::InsertObject(int index, const QString& text, TObject* object)
{
    Insert(index, text);
    PutObject(index, object);
}

void TStrings::Exchange(int index1, int index2)
{
    BeginUpdate();
    try {
        const QString text = Get(index1);
        TObject* object = GetObject(index1);
        Put(index1, Get(index2));
        PutObject(index1, GetObject(index2));
        Put(index2, text);
        PutObject(index2, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// The new index is the item's place in the finished list: moving 0 to 2 in a, b, c deletes a, then
// inserts it at 2 to give b, c, a. The target is checked before Delete, so a bad index loses no
// string.
void TStrings::Move(int currentIndex, int newIndex)
{
    if (currentIndex == newIndex)
        return;
    BeginUpdate();
    try {
        const QString text = Get(currentIndex);
        TObject* object = GetObject(currentIndex);
        if (newIndex < 0 || newIndex >= GetCount())
            Error(ListIndexError, newIndex);
        Delete(currentIndex);
        InsertObject(newIndex, text, object);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::AddStrings(const TStrings& strings)
{
    BeginUpdate();
    try {
        // The count is taken once, so adding a list to itself ends after the original number of
        // items.
        const int count = strings.Count();
        for (int i = 0; i < count; ++i)
            AddObject(strings.Get(i), strings.GetObject(i));
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::AddStrings(const QStringList& strings)
{
    BeginUpdate();
    try {
        for (const QString& text : strings)
            Add(text);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Assign(const TStrings& source)
{
    // Clear would empty the source too if both were the same list.
    if (&source == this)
        return;
    BeginUpdate();
    try {
        Clear();
        FLineBreak = source.FLineBreak;
        FDelimiter = source.FDelimiter;
        FQuoteChar = source.FQuoteChar;
        FNameValueSeparator = source.FNameValueSeparator;
        FStrictDelimiter = source.FStrictDelimiter;
        FEncoding = source.FEncoding;
        FEncodingHadBOM = source.FEncodingHadBOM;
        FWriteBOM = source.FWriteBOM;
        AddStrings(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

void TStrings::Assign(const QStringList& strings)
{
    BeginUpdate();
    try {
        Clear();
        AddStrings(strings);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Compares the strings exactly, case included and without CompareStrings; attached objects and
// settings play no part.
bool TStrings::Equals(const TStrings& other) const
{
    const int count = GetCount();
    if (count != other.GetCount())
        return false;
    for (int i = 0; i < count; ++i)
        if (Get(i) != other.Get(i))
            return false;
    return true;
}

QStringList TStrings::ToStringList() const
{
    QStringList list;
    const int count = GetCount();
    list.reserve(count);
    for (int i = 0; i < count; ++i)
        list.append(Get(i));
    return list;
}

int TStrings::IndexOf(const QString& text) const
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (CompareStrings(Get(i), text) == 0)
            return i;
    return -1;
}

// Compares only the part before the first separator, by CompareStrings. Items without a separator
// have no name and are skipped. The first match wins when a name occurs twice.
int TStrings::IndexOfName(const QString& name) const
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        const QString text = Get(i);
        const qsizetype separator = text.indexOf(FNameValueSeparator);
        if (separator >= 0 && CompareStrings(text.left(separator), name) == 0)
            return i;
    }
    return -1;
}

int TStrings::IndexOfObject(const TObject* object) const
{
    const int count = GetCount();
    for (int i = 0; i < count; ++i)
        if (GetObject(i) == object)
            return i;
    return -1;
}

// SetUpdateState runs before the count rises, because Changing in TStringList stays silent unless
// the count is 0. EndUpdate mirrors this by lowering the count first. Only the outermost pair
// notifies.
void TStrings::BeginUpdate()
{
    if (FUpdateCount == 0)
        SetUpdateState(true);
    ++FUpdateCount;
}

void TStrings::EndUpdate()
{
    if (FUpdateCount <= 0)
        return;
    --FUpdateCount;
    if (FUpdateCount == 0)
        SetUpdateState(false);
}

// Every string gets a line break, the last one included; SetText accounts for that and adds no
// empty string for it.
QString TStrings::Text() const
{
    QString text;
    const int count = GetCount();
    for (int i = 0; i < count; ++i) {
        text += Get(i);
        text += FLineBreak;
    }
    return text;
}

void TStrings::SetText(const QString& text)
{
    QStringList lines;
    // With a usual line break, or none, any mix of CR LF, CR and LF ends a line, so files from
    // other systems load correctly. Only an unusual break is matched literally.
    const bool standardBreak = FLineBreak == QLatin1String("\r\n") || FLineBreak == QLatin1String("\n")
                               || FLineBreak == QLatin1String("\r") || FLineBreak.isEmpty();
    if (standardBreak) {
        qsizetype start = 0;
        const qsizetype size = text.size();
        for (qsizetype i = 0; i < size; ++i) {
            const QChar c = text.at(i);
            if (c != u'\r' && c != u'\n')
                continue;
            lines.append(text.mid(start, i - start));
            // CR followed by LF counts as one break: "a\r\nb\n" gives a and b, whereas "a\n\nb"
            // gives a, an empty string and b.
            if (c == u'\r' && i + 1 < size && text.at(i + 1) == u'\n')
                ++i;
            start = i + 1;
        }
        if (start < size)
            lines.append(text.mid(start));
    } else {
        lines = text.split(FLineBreak);
        if (text.endsWith(FLineBreak))
            lines.removeLast();
    }
    BeginUpdate();
    try {
        Clear();
        for (const QString& line : lines)
            Add(line);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

QString TStrings::DelimitedTextWith(QChar delimiter, QChar quoteChar, bool strict) const
{
    const int count = GetCount();
    // A single empty string is written as two quote characters, since an empty result already
    // stands for an empty list.
    if (count == 1 && Get(0).isEmpty())
        return QString(2, quoteChar);
    QString result;
    for (int i = 0; i < count; ++i) {
        const QString text = Get(i);
        // An item is quoted when parsing would otherwise split or alter it. Blanks and control
        // characters matter only outside strict mode, where they separate items.
        const bool needsQuotes = std::any_of(text.begin(), text.end(), [&](QChar c) {
            return c == quoteChar || c == delimiter || (!strict && c.unicode() <= u' ');
        });
        if (i > 0)
            result += delimiter;
        result += needsQuotes ? AnsiQuotedStr(text, quoteChar) : text;
    }
    return result;
}

// Replaces the list with the items parsed from text. Outside strict mode blanks separate items as
// well as the delimiter, so "a b, c" gives a, b and c; in strict mode they belong to the item. A
// quote character has its special meaning only at the start of an item.
void TStrings::SetDelimitedTextWith(const QString& text, QChar delimiter, QChar quoteChar, bool strict)
{
    // The text ends at its first NUL character, as the class library's zero-terminated scan
    // does; a NUL is neither blank nor part of an item, so scanning past it would never end.
    const qsizetype nul = text.indexOf(QChar(u'\0'));
    const qsizetype size = nul >= 0 ? nul : text.size();
    auto isBlank = [&](qsizetype i) { return !strict && i < size && text.at(i).unicode() >= 1 && text.at(i).unicode() <= u' '; };
    BeginUpdate();
    try {
        Clear();
        qsizetype i = 0;
        while (isBlank(i))
            ++i;
        while (i < size) {
            QString item;
            if (text.at(i) == quoteChar) {
                // A quoted item: doubled quote characters stand for one; it ends at the
                // closing quote or at the end of the text.
                ++i;
                while (i < size) {
                    if (text.at(i) == quoteChar) {
                        if (i + 1 < size && text.at(i + 1) == quoteChar) {
                            item += quoteChar;
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    item += text.at(i++);
                }
            } else {
                const qsizetype start = i;
                while (i < size && text.at(i) != delimiter && (strict || text.at(i).unicode() > u' '))
                    ++i;
                item = text.mid(start, i - start);
            }
            Add(item);
            while (isBlank(i))
                ++i;
            if (i < size && text.at(i) == delimiter) {
                // A delimiter at the very end is followed by one more, empty item: "a," gives a
                // and an empty string, which is what DelimitedTextWith writes for that pair.
                if (i + 1 == size)
                    Add(QString());
                ++i;
                while (isBlank(i))
                    ++i;
            }
        }
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

QString TStrings::DelimitedText() const
{
    return DelimitedTextWith(FDelimiter, FQuoteChar, FStrictDelimiter);
}

void TStrings::SetDelimitedText(const QString& text)
{
    SetDelimitedTextWith(text, FDelimiter, FQuoteChar, FStrictDelimiter);
}

QString TStrings::CommaText() const
{
    return DelimitedTextWith(u',', u'"', false);
}

void TStrings::SetCommaText(const QString& text)
{
    SetDelimitedTextWith(text, u',', u'"', false);
}

QString TStrings::Names(int index) const
{
    const QString text = Get(index);
    const qsizetype separator = text.indexOf(FNameValueSeparator);
    return separator >= 0 ? text.left(separator) : QString();
}

QString TStrings::ValueFromIndex(int index) const
{
    if (index < 0)
        return {};
    const QString text = Get(index);
    const qsizetype separator = text.indexOf(FNameValueSeparator);
    return separator >= 0 ? text.mid(separator + 1) : QString();
}

// An empty value deletes the item instead of storing an empty one, and a negative index appends a
// new item. The part before the first separator is kept.
void TStrings::SetValueFromIndex(int index, const QString& value)
{
    if (!value.isEmpty()) {
        if (index < 0)
            index = Add(QString());
        Put(index, Names(index) + FNameValueSeparator + value);
    } else if (index >= 0) {
        Delete(index);
    }
}

// An absent name and a name with an empty value both give an empty string; use IndexOfName to tell
// them apart.
QString TStrings::Values(const QString& name) const
{
    const int index = IndexOfName(name);
    return index >= 0 ? ValueFromIndex(index) : QString();
}

void TStrings::SetValues(const QString& name, const QString& value)
{
    int index = IndexOfName(name);
    if (!value.isEmpty()) {
        if (index < 0)
            index = Add(QString());
        Put(index, name + FNameValueSeparator + value);
    } else if (index >= 0) {
        Delete(index);
    }
}

void TStrings::LoadFromFile(const QString& fileName, TEncoding encoding)
{
    TFileStream file(fileName, fmOpenRead | fmShareDenyWrite);
    LoadFromStream(file, encoding);
}

void TStrings::SaveToFile(const QString& fileName, TEncoding encoding) const
{
    // Encoded before the file is opened, because opening with fmCreate empties it; if encoding
    // raises, the old file is still intact.
    const QByteArray bytes = EncodedText(encoding);
    TFileStream file(fileName, fmCreate);
    file.WriteBuffer(bytes);
}

// Reads from the current position to the end, not from the start.
void TStrings::LoadFromStream(TStream& stream, TEncoding encoding)
{
    const qint64 size = std::max<qint64>(0, stream.Size() - stream.Position());
    QByteArray bytes(qsizetype(size), Qt::Uninitialized);
    stream.ReadBuffer(bytes.data(), size);
    TDetectedEncoding detected;
    const QString text = DecodeText(bytes, encoding, &detected);
    BeginUpdate();
    try {
        SetText(text);
    } catch (...) {
        EndUpdate();
        throw;
    }
    // Remembered for EncodedText, so a later save can keep the file's encoding. It is set after
    // SetText, so a failed load doesn't change it, and before EndUpdate, so a change handler
    // already sees it.
    FEncoding = detected.Encoding;
    FEncodingHadBOM = detected.PreambleLength > 0;
    EndUpdate();
}

// An explicit encoding wins, with a byte order mark if FWriteBOM allows it. With Default, the
// remembered encoding is used, and the mark is written only if the loaded file had one too. With
// nothing remembered the result is UTF-8 without a mark.
QByteArray TStrings::EncodedText(TEncoding encoding) const
{
    if (encoding != TEncoding::Default)
        return EncodeText(Text(), encoding, FWriteBOM);
    if (FEncoding == TEncoding::Default)
        return EncodeText(Text(), TEncoding::UTF8, false);
    return EncodeText(Text(), FEncoding, FEncodingHadBOM && FWriteBOM);
}

void TStrings::SaveToStream(TStream& stream, TEncoding encoding) const
{
    stream.WriteBuffer(EncodedText(encoding));
}

// ---------------------------------------------------------------------------------------
// TStringList
// ---------------------------------------------------------------------------------------

TStringList::~TStringList()
{
    OnChange = nullptr;
    OnChanging = nullptr;
}

void TStringList::Changed()
{
    if (UpdateCount() == 0 && OnChange)
        OnChange(this);
}

void TStringList::Changing()
{
    if (UpdateCount() == 0 && OnChanging)
        OnChanging(this);
}

void TStringList::SetUpdateState(bool updating)
{
    if (updating)
        Changing();
    else
        Changed();
}

int TStringList::CompareStrings(const QString& left, const QString& right) const
{
    return FCaseSensitive ? CompareStr(left, right) : AnsiCompareText(left, right);
}

void TStringList::CheckIndex(int index) const
{
    if (index < 0 || index >= int(FList.size()))
        Error(ListIndexError, index);
}

QString TStringList::Get(int index) const
{
    CheckIndex(index);
    return FList[size_t(index)].String;
}

TObject* TStringList::GetObject(int index) const
{
    CheckIndex(index);
    return FList[size_t(index)].Object;
}

void TStringList::Put(int index, const QString& text)
{
    if (FSorted)
        Error(SortedListError, 0);
    CheckIndex(index);
    Changing();
    FList[size_t(index)].String = text;
    Changed();
}

// Allowed on a sorted list, unlike Put, because objects don't affect the order.
void TStringList::PutObject(int index, TObject* object)
{
    CheckIndex(index);
    Changing();
    FList[size_t(index)].Object = object;
    Changed();
}

// Doesn't check the index or the order; AddObject and InsertObject do that before calling it.
void TStringList::InsertItem(int index, const QString& text, TObject* object)
{
    Changing();
    FList.insert(FList.begin() + index, TStringItem{text, object});
    Changed();
}

int TStringList::Add(const QString& text)
{
    return AddObject(text, nullptr);
}

// On a sorted list Find supplies the insertion place. For a string already present, dupIgnore
// returns the existing index and doesn't store the new object, dupError raises, and dupAccept
// inserts. Add leads here while the base AddObject calls Add, so dropping this override would make
// the two call each other endlessly.
int TStringList::AddObject(const QString& text, TObject* object)
{
    int index = int(FList.size());
    if (FSorted && Find(text, index)) {
        if (FDuplicates == dupIgnore)
            return index;
        if (FDuplicates == dupError)
            Error(DuplicateStringError, 0);
    }
    InsertItem(index, text, object);
    return index;
}

void TStringList::Insert(int index, const QString& text)
{
    InsertObject(index, text, nullptr);
}

void TStringList::InsertObject(int index, const QString& text, TObject* object)
{
    if (FSorted)
        Error(SortedListError, 0);
    // An index equal to the size is valid and appends.
    if (index < 0 || index > int(FList.size()))
        Error(ListIndexError, index);
    InsertItem(index, text, object);
}

void TStringList::Delete(int index)
{
    CheckIndex(index);
    Changing();
    FList.erase(FList.begin() + index);
    Changed();
}

void TStringList::Clear()
{
    if (FList.empty())
        return;
    Changing();
    FList.clear();
    Changed();
}

void TStringList::Exchange(int index1, int index2)
{
    // Both indexes are checked before Changing, so a bad one raises without a notification that
    // has no counterpart.
    CheckIndex(index1);
    CheckIndex(index2);
    Changing();
    std::swap(FList[size_t(index1)], FList[size_t(index2)]);
    Changed();
}

void TStringList::Move(int currentIndex, int newIndex)
{
    // Refused before anything is deleted, so a sorted list loses no string.
    if (FSorted && currentIndex != newIndex)
        Error(SortedListError, 0);
    TStrings::Move(currentIndex, newIndex);
}

int TStringList::IndexOf(const QString& text) const
{
    if (!FSorted)
        return TStrings::IndexOf(text);
    int index;
    return Find(text, index) ? index : -1;
}

void TStringList::Assign(const TStrings& source)
{
    if (&source == this)
        return;
    BeginUpdate();
    try {
        Clear();
        if (const auto* list = dynamic_cast<const TStringList*>(&source)) {
            // The comparison, duplicate and sorting settings are taken over before the strings,
            // since the base Assign adds them through AddObject, which uses all three. A source of
            // another kind leaves them as they are.
            FCaseSensitive = list->FCaseSensitive;
            FDuplicates = list->FDuplicates;
            FSorted = list->FSorted;
        }
        TStrings::Assign(source);
    } catch (...) {
        EndUpdate();
        throw;
    }
    EndUpdate();
}

// Binary search that relies on the list being ordered by CompareStrings. Index receives the match
// or, if there is none, the place where text belongs: for b in a, c that is 1.
bool TStringList::Find(const QString& text, int& index) const
{
    bool found = false;
    int low = 0;
    int high = int(FList.size()) - 1;
    while (low <= high) {
        const int middle = (low + high) / 2;
        const int comparison = CompareStrings(FList[size_t(middle)].String, text);
        if (comparison < 0) {
            low = middle + 1;
        } else {
            high = middle - 1;
            if (comparison == 0) {
                found = true;
                // Without accepted duplicates one match is enough, and this ends the loop at it.
                // With them the search goes on to the left for the first of the equals: in a, b,
                // b, c it hits index 1, tries 0 and ends with 1.
                if (FDuplicates != dupAccept)
                    low = middle;
            }
        }
    }
    index = low;
    return found;
}

void TStringList::Sort()
{
    CustomSort([](TStringList* list, int index1, int index2) {
        return list->CompareStrings(list->FList[size_t(index1)].String, list->FList[size_t(index2)].String);
    });
}

// Does nothing on a sorted list, so SetSorted and SetCaseSensitive must call Sort while FSorted is
// false. Equal items keep their order.
void TStringList::CustomSort(const TStringListSortCompare& compare)
{
    if (FSorted || FList.size() < 2)
        return;
    Changing();
    // Sort a permutation, so the comparison always sees the list unchanged.
    std::vector<int> order(FList.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return compare(this, a, b) < 0; });
    std::vector<TStringItem> sorted;
    sorted.reserve(FList.size());
    // Order holds old indexes in their new sequence: c, a, b gives 1, 2, 0 and so a, b, c.
    for (int index : order)
        sorted.push_back(FList[size_t(index)]);
    FList.swap(sorted);
    Changed();
}

// Sorting comes before the flag is set, as CustomSort would otherwise return at once. Duplicates
// already in the list stay, and switching sorting off keeps the current order.
void TStringList::SetSorted(bool sorted)
{
    if (FSorted == sorted)
        return;
    if (sorted)
        Sort();
    FSorted = sorted;
}

void TStringList::SetCaseSensitive(bool caseSensitive)
{
    if (FCaseSensitive == caseSensitive)
        return;
    FCaseSensitive = caseSensitive;
    // The order depends on the comparison, and Find would miss strings if the list stayed in the
    // old one. The flag is dropped for the moment so that Sort does its work.
    if (FSorted) {
        FSorted = false;
        Sort();
        FSorted = true;
    }
}
