#pragma once
// Streams and string lists after the class library's Classes unit.
//
// Error model: stream and list operations raise the exceptions of SysUtils.h with the class
// library's texts (EReadError "Stream read error", EWriteError "Stream write error",
// EFOpenError / EFCreateError naming the file and the system's reason, EResNotFound,
// EStringListError "List index out of bounds (<index>)" ...). Read/Write/Seek themselves
// report short transfers through their results and do not raise.
//
// Thread-safety: an object may be used by one thread at a time; distinct objects are
// independent. OnChange/OnChanging run on the thread that changes the list.
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>
#include <vector>

// The component layer's root class; string lists only carry pointers to it.
class TObject;

// ---------------------------------------------------------------------------------------
// Streams
// ---------------------------------------------------------------------------------------

enum TSeekOrigin { soBeginning = 0, soCurrent = 1, soEnd = 2 };
// The class library's older numeric origins.
inline constexpr TSeekOrigin soFromBeginning = soBeginning;
inline constexpr TSeekOrigin soFromCurrent = soCurrent;
inline constexpr TSeekOrigin soFromEnd = soEnd;

// Open modes of TFileStream: one access mode, optionally or-ed with one share mode
// (share modes are accepted and not enforced), or fmCreate alone.
inline constexpr quint32 fmCreate = 0xFF00;  // create or truncate, read and write
inline constexpr quint32 fmOpenRead = 0x0000;
inline constexpr quint32 fmOpenWrite = 0x0001;
inline constexpr quint32 fmOpenReadWrite = 0x0002;
inline constexpr quint32 fmShareCompat = 0x0000;
inline constexpr quint32 fmShareExclusive = 0x0010;
inline constexpr quint32 fmShareDenyWrite = 0x0020;
inline constexpr quint32 fmShareDenyRead = 0x0030;
inline constexpr quint32 fmShareDenyNone = 0x0040;

// A sequence of bytes with a position.
class TStream {
public:
    virtual ~TStream();

    // Copies up to count bytes at the position into buffer and advances; returns the number
    // copied (0 at the end or on an error).
    virtual qint64 Read(void* buffer, qint64 count) = 0;
    // Writes up to count bytes at the position and advances; returns the number written.
    virtual qint64 Write(const void* buffer, qint64 count) = 0;
    // Moves the position; returns the new position (-1 when the stream cannot seek there).
    virtual qint64 Seek(qint64 offset, TSeekOrigin origin) = 0;

    qint64 Position();
    void SetPosition(qint64 position);
    virtual qint64 Size();
    // Changes the size; the base class does nothing, as in the class library.
    virtual void SetSize(qint64 newSize);

    // Read / Write that must transfer every byte: a short transfer raises EReadError
    // "Stream read error" / EWriteError "Stream write error".
    void ReadBuffer(void* buffer, qint64 count);
    void WriteBuffer(const void* buffer, qint64 count);
    void WriteBuffer(const QByteArray& bytes) { WriteBuffer(bytes.constData(), bytes.size()); }
    // Copies count bytes from source at its position; count 0 copies the whole source from
    // its start. Returns the number copied; a short source raises EReadError.
    qint64 CopyFrom(TStream& source, qint64 count);
};

// A stream over an open file descriptor that the caller owns.
class THandleStream : public TStream {
public:
    explicit THandleStream(int handle) : FHandle(handle) {}
    int Handle() const { return FHandle; }
    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    // Truncates or extends the file; raises EStreamError on failure.
    void SetSize(qint64 newSize) override;

protected:
    int FHandle = -1;
};

// A stream over a file that it opens and closes.
class TFileStream : public THandleStream {
public:
    // mode: fmCreate, or fmOpenRead / fmOpenWrite / fmOpenReadWrite with a share flag.
    // Raises EFCreateError "Cannot create file "<name>". <reason>" or EFOpenError
    // "Cannot open file "<name>". <reason>". rights are the permissions of a new file.
    TFileStream(const QString& fileName, quint32 mode, quint32 rights = 0666);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;
    const QString& FileName() const { return FFileName; }

private:
    QString FFileName;
};

// A stream in memory that grows as it is written.
class TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 Size() override { return FData.size(); }
    // New bytes are zero; a position past the new end moves to the end.
    void SetSize(qint64 newSize) override;

    // The bytes (valid until the size changes).
    void* Memory() { return FData.data(); }
    const void* Memory() const { return FData.constData(); }
    // A copy of the whole content.
    const QByteArray& Bytes() const { return FData; }
    void Clear();
    // Replaces the content with bytes (shared, not copied) and moves the position to 0.
    void SetBytes(QByteArray bytes);
    // Replaces the content with all of source (read from its start) / of the file.
    void LoadFromStream(TStream& source);
    void LoadFromFile(const QString& fileName);
    // Writes the whole content to destination at its position / to a new file.
    void SaveToStream(TStream& destination);
    void SaveToFile(const QString& fileName);

protected:
    QByteArray FData;
    qint64 FPosition = 0;
};

// A memory stream holding byte text. DataString() is the bytes; Text() is them decoded in
// the stream's encoding (ANSI by default: Latin-1, every byte kept).
class TStringStream : public TMemoryStream {
public:
    explicit TStringStream(const QByteArray& data = {}, TEncoding encoding = TEncoding::ANSI);
    explicit TStringStream(const QString& text, TEncoding encoding = TEncoding::ANSI);
    explicit TStringStream(const char* text) : TStringStream(QByteArray(text)) {}
    QByteArray DataString() const { return FData; }
    QString Text() const { return DecodeText(FData, FEncoding); }
    TEncoding Encoding() const { return FEncoding; }
    // Reads count bytes (fewer at the end) and decodes them.
    QString ReadString(qint64 count);
    // Encodes text and writes it at the position.
    void WriteString(const QString& text);

private:
    TEncoding FEncoding;
};

// A read-only stream over an embedded resource of the program: the resource name maps to
// the Qt resource ":/resources/<NAME>" (looked up ignoring case). A missing resource raises
// EResNotFound "Resource <name> not found"; writing raises EStreamError
// "Can't write to a read-only resource stream".
class TResourceStream : public TMemoryStream {
public:
    explicit TResourceStream(const QString& resourceName);
    qint64 Write(const void* buffer, qint64 count) override;
    void SetSize(qint64 newSize) override;
};

// ---------------------------------------------------------------------------------------
// String lists
// ---------------------------------------------------------------------------------------

class TStrings;
using TStringsNotifyEvent = std::function<void(TStrings* sender)>;

// An abstract list of strings, each with an object pointer, and the class library's text
// forms of it. Descendants store the strings (TStringList, a memo's lines).
class TStrings {
public:
    TStrings() = default;
    virtual ~TStrings();
    TStrings(const TStrings&) = delete;
    TStrings& operator=(const TStrings&) = delete;

    int Count() const { return GetCount(); }
    // Raise EStringListError "List index out of bounds (<index>)" for a bad index.
    QString Strings(int index) const { return Get(index); }
    void SetStrings(int index, const QString& text) { Put(index, text); }
    TObject* Objects(int index) const { return GetObject(index); }
    void SetObjects(int index, TObject* object) { PutObject(index, object); }

    // Adds at the end (a sorted list puts it in order); returns the index.
    virtual int Add(const QString& text);
    virtual int AddObject(const QString& text, TObject* object);
    void Append(const QString& text) { Add(text); }
    virtual void Insert(int index, const QString& text) = 0;
    virtual void InsertObject(int index, const QString& text, TObject* object);
    virtual void Delete(int index) = 0;
    virtual void Clear() = 0;
    virtual void Exchange(int index1, int index2);
    // Moves the string (and its object) from currentIndex to newIndex; a bad index raises
    // before anything changes.
    virtual void Move(int currentIndex, int newIndex);
    void AddStrings(const TStrings& strings);
    void AddStrings(const QStringList& strings);
    // Copies strings, objects and the text-form settings of source.
    virtual void Assign(const TStrings& source);
    void Assign(const QStringList& strings);
    // Same count and the same strings, compared case-sensitively.
    bool Equals(const TStrings& other) const;
    QStringList ToStringList() const;

    // Index of the first string equal to text (compared without case unless the list says
    // otherwise), or -1.
    virtual int IndexOf(const QString& text) const;
    int IndexOfName(const QString& name) const;
    int IndexOfObject(const TObject* object) const;

    // Groups changes: OnChanging fires at the first BeginUpdate, OnChange at the last EndUpdate.
    void BeginUpdate();
    void EndUpdate();
    int UpdateCount() const { return FUpdateCount; }

    // Every string followed by LineBreak (CR LF by default). Setting it splits on CR, LF or
    // CR LF (or on LineBreak when that is something else); a final line break makes no
    // empty last line.
    QString Text() const;
    virtual void SetText(const QString& text);
    const QString& LineBreak() const { return FLineBreak; }
    void SetLineBreak(const QString& lineBreak) { FLineBreak = lineBreak; }

    // The strings separated by Delimiter; a string holding QuoteChar, Delimiter or (unless
    // StrictDelimiter) a character <= ' ' is quoted with inner quotes doubled. A list of one
    // empty string gives two quote characters. Setting splits the text the same way; without
    // StrictDelimiter blanks outside quotes also separate strings.
    QString DelimitedText() const;
    void SetDelimitedText(const QString& text);
    // DelimitedText with ',' and '"' and without StrictDelimiter, whatever the settings.
    QString CommaText() const;
    void SetCommaText(const QString& text);
    QChar Delimiter() const { return FDelimiter; }
    void SetDelimiter(QChar delimiter) { FDelimiter = delimiter; }
    QChar QuoteChar() const { return FQuoteChar; }
    void SetQuoteChar(QChar quoteChar) { FQuoteChar = quoteChar; }
    bool StrictDelimiter() const { return FStrictDelimiter; }
    void SetStrictDelimiter(bool strict) { FStrictDelimiter = strict; }

    // Name=value strings. Names(i) is the part before the first NameValueSeparator ("" when
    // there is none); ValueFromIndex(i) the part after it; Values(name) the value of the
    // first string with that name (compared as IndexOf does), "" when there is none.
    // Setting a value to "" deletes the string; setting a new name adds one.
    QString Names(int index) const;
    QString ValueFromIndex(int index) const;
    void SetValueFromIndex(int index, const QString& value);
    QString Values(const QString& name) const;
    void SetValues(const QString& name, const QString& value);
    QChar NameValueSeparator() const { return FNameValueSeparator; }
    void SetNameValueSeparator(QChar separator) { FNameValueSeparator = separator; }

    // Reads the text of a file or of the rest of a stream. Default detects the encoding (BOM,
    // else UTF-8 when valid, else ANSI) and remembers it, so saving with Default writes the
    // text back in the encoding it came in (with a BOM when it had one). A list never loaded
    // saves Default as UTF-8 without BOM. An explicit encoding is used as given and written
    // with its BOM when WriteBOM is set. Errors: EFOpenError / EFCreateError, EReadError.
    void LoadFromFile(const QString& fileName, TEncoding encoding = TEncoding::Default);
    void SaveToFile(const QString& fileName, TEncoding encoding = TEncoding::Default) const;
    void LoadFromStream(TStream& stream, TEncoding encoding = TEncoding::Default);
    void SaveToStream(TStream& stream, TEncoding encoding = TEncoding::Default) const;
    TEncoding Encoding() const { return FEncoding; }
    bool WriteBOM() const { return FWriteBOM; }
    void SetWriteBOM(bool writeBOM) { FWriteBOM = writeBOM; }

protected:
    virtual QString Get(int index) const = 0;
    virtual int GetCount() const = 0;
    virtual TObject* GetObject(int index) const;
    virtual void Put(int index, const QString& text);
    virtual void PutObject(int index, TObject* object);
    // Called with true at the first BeginUpdate and false at the last EndUpdate.
    virtual void SetUpdateState(bool updating);
    // How IndexOf, IndexOfName and Values compare: the base ignores case.
    virtual int CompareStrings(const QString& left, const QString& right) const;
    // Raises EStringListError with message (its "%d" replaced by data).
    [[noreturn]] void Error(const QString& message, int data) const;

private:
    QString DelimitedTextWith(QChar delimiter, QChar quoteChar, bool strict) const;
    void SetDelimitedTextWith(const QString& text, QChar delimiter, QChar quoteChar, bool strict);
    QByteArray EncodedText(TEncoding encoding) const;

    int FUpdateCount = 0;
    QString FLineBreak = QStringLiteral("\r\n");
    QChar FDelimiter = u',';
    QChar FQuoteChar = u'"';
    QChar FNameValueSeparator = u'=';
    bool FStrictDelimiter = false;
    TEncoding FEncoding = TEncoding::Default;
    bool FEncodingHadBOM = false;
    bool FWriteBOM = true;
};

enum TDuplicates { dupIgnore, dupAccept, dupError };

class TStringList;
// Compares the strings at index1 and index2 of list: < 0, 0 or > 0.
using TStringListSortCompare = std::function<int(TStringList* list, int index1, int index2)>;

// The class library's string list: optionally sorted (with a duplicates rule), compared
// without case unless CaseSensitive, with change events.
class TStringList : public TStrings {
public:
    TStringList() = default;
    ~TStringList() override;

    // A sorted list inserts in order; an equal string is ignored (dupIgnore, returning the
    // existing index), added (dupAccept) or refused with EStringListError "String list does
    // not allow duplicates" (dupError).
    int Add(const QString& text) override;
    int AddObject(const QString& text, TObject* object) override;
    // Insert, Move and Strings[i] := raise EStringListError "Operation not allowed on sorted
    // list" on a sorted list.
    void Insert(int index, const QString& text) override;
    void InsertObject(int index, const QString& text, TObject* object) override;
    void Delete(int index) override;
    void Clear() override;
    void Exchange(int index1, int index2) override;
    void Move(int currentIndex, int newIndex) override;
    int IndexOf(const QString& text) const override;
    // Also copies Sorted, Duplicates and CaseSensitive when source is a TStringList.
    void Assign(const TStrings& source) override;

    // Binary search of a sorted list: true when found; index receives the position of the
    // string (the first of equal ones unless dupAccept) or where it would be inserted.
    bool Find(const QString& text, int& index) const;
    virtual void Sort();
    virtual void CustomSort(const TStringListSortCompare& compare);

    bool Sorted() const { return FSorted; }
    void SetSorted(bool sorted);
    TDuplicates Duplicates() const { return FDuplicates; }
    void SetDuplicates(TDuplicates duplicates) { FDuplicates = duplicates; }
    bool CaseSensitive() const { return FCaseSensitive; }
    // A sorted list is sorted again under the new rule.
    void SetCaseSensitive(bool caseSensitive);

    // OnChanging runs before and OnChange after each change (once per BeginUpdate/EndUpdate).
    TStringsNotifyEvent OnChange;
    TStringsNotifyEvent OnChanging;

protected:
    QString Get(int index) const override;
    int GetCount() const override { return int(FList.size()); }
    TObject* GetObject(int index) const override;
    void Put(int index, const QString& text) override;
    void PutObject(int index, TObject* object) override;
    void SetUpdateState(bool updating) override;
    int CompareStrings(const QString& left, const QString& right) const override;
    virtual void Changed();
    virtual void Changing();

private:
    struct TStringItem {
        QString String;
        TObject* Object = nullptr;
    };
    void CheckIndex(int index) const;
    void InsertItem(int index, const QString& text, TObject* object);

    std::vector<TStringItem> FList;
    bool FSorted = false;
    bool FCaseSensitive = false;
    TDuplicates FDuplicates = dupIgnore;
};
