#pragma once
// TmxStorage: a non-visual component that keeps whole files inside the program. Each file is
// one stored item (TmxStoredItem) of the component's collection (TmxStoredItems); an item
// holds its file zlib-compressed in memory and is written into the owner form's resource as
// the binary value "StoredItem" (ReadData/WriteData below), so the files are loaded with the
// form and inflated only when someone asks for their content.
//
// Stored bytes of an item (its data stream):
//   - Compression clNone: the file's bytes unchanged.
//   - any other level: one zlib stream (window bits 15, memory level 8, default strategy, zlib
//     level 1 for clFastest, zlib's default for clDefault, 9 for clMax) whose inflated content
//     is a signed 32-bit little-endian size S followed by exactly S bytes of the file.
// The "StoredItem" value is a signed 32-bit little-endian count N followed by the N stored
// bytes; an item with no stored bytes has no such value.
//
// Error model: zlib failures raise EZCompressionError / EZDecompressionError with zlib's
// text; inflated content shorter than its size field raises EReadError "Stream read error";
// file operations raise the stream classes' errors (EFOpenError, EFCreateError). A duplicate
// item name raises EmxStorageError "Duplicated stored item name". ExtractTo never raises for
// an item: it reports through OnExtractError and its result.
//
// Thread-safety: UI thread only, like every component; no locking. AsStream changes an
// item's in-memory encoding, so two users of one item must not interleave.
#include "platform/core/Collection.h"
#include "platform/core/Component.h"

#include <QByteArray>
#include <QString>
#include <functional>
#include <memory>

class TStream;
class TMemoryStream;
class TmxStorage;
class TmxStoredItems;

// The zlib stream classes' errors.
WL_EXCEPTION(EZLibError, Exception)
WL_EXCEPTION(EZCompressionError, EZLibError)
WL_EXCEPTION(EZDecompressionError, EZLibError)
// Raised by the stored-item name setter.
WL_EXCEPTION(EmxStorageError, Exception)

// How an item's bytes are kept: raw (clNone) or deflated at a zlib level. The zlib unit's
// names, kept in their own namespace: the graphics unit has a clNone and a clDefault too.
namespace ZLib {
enum TCompressionLevel { clNone, clFastest, clDefault, clMax };
}
using ZLib::TCompressionLevel;

using TmxStreamEvent = std::function<void(TObject* Sender, TStream* Stream)>;
using TmxExtractError = std::function<void(TObject* Sender, const QString& Path, const QString& FileName)>;
// The handler may change where the item goes (Path, FileName) and whether it goes at all.
using TmxBeforeExtract =
    std::function<void(TObject* Sender, QString& Path, QString& FileName, bool& CanExtract)>;
using TmxAfterExtract = std::function<void(TObject* Sender, const QString& Path, const QString& FileName)>;

// One stored file.
class TmxStoredItem : public TCollectionItem {
    WL_CLASS(TmxStoredItem, TCollectionItem)
public:
    // A new, empty item (Compression clDefault, no file name, Tag 0) at the end of collection;
    // the collection names it "mxStoredItem<n>" (see TmxStoredItems::SetItemName). OnCreate
    // runs here when assigned.
    explicit TmxStoredItem(TmxStoredItems* collection);
    // Frees the stored bytes, then raises OnDestroy.
    ~TmxStoredItem() override;
    TmxStoredItem(const TmxStoredItem&) = delete;
    TmxStoredItem& operator=(const TmxStoredItem&) = delete;

    // The storage component that owns the item's collection, or nullptr.
    TmxStorage* Storage() const;

    // Published properties.
    TCompressionLevel Compression() const { return FCompression; }
    // While the owning storage is being loaded from its form the value is only stored.
    // Otherwise a different value re-encodes the stored bytes at the new level (through
    // SaveToStream and LoadFromStream, so their events run); a zlib error leaves the item as
    // it was and passes on to the caller.
    void SetCompression(TCompressionLevel value);
    int Tag() const { return FTag; }
    void SetTag(int value) { FTag = value; }
    // The item's display name; unique in its collection ignoring case.
    const QString& Name() const { return FName; }
    // A name equal to the current one ignoring case changes nothing (not even the letter
    // case). A name that another item of the collection has (ignoring case) raises
    // EmxStorageError "Duplicated stored item name" and keeps the old name.
    void SetName(const QString& value);
    const QString& FileName() const { return FFileName; }
    // FileName and FileSize can be written only while the owning storage is being loaded from
    // its form; at other times the value is ignored (LoadFromFile and LoadFromStream set them).
    void SetFileName(const QString& value);
    // The size of the original file in bytes.
    int FileSize() const { return FFileSize; }
    void SetFileSize(int value);
    // The number of stored bytes (compressed unless Compression is clNone).
    int Size() const;
    // Size / FileSize x 100 with two decimals (the user's decimal separator) and "%";
    // "100%" when FileSize is 0.
    QString Ratio() const;

    QString DisplayName() const override { return FName; }

    // Switches the item to clNone (inflating it once), rewinds the stored bytes and returns
    // them as a stream that stays owned by the item: copy from it, never free it. Afterwards
    // Size equals FileSize. Raises what SetCompression raises.
    TMemoryStream* AsStream();

    // Writes the file's bytes to stream (nothing for nullptr). The content is inflated in
    // full before anything is written, so a damaged item writes nothing. Raises OnBeforeSave
    // before and OnAfterSave after.
    void SaveToStream(TStream* stream);
    // Replaces the stored bytes with all of stream (read from its start) at the item's
    // Compression and sets FileSize to its size. An empty or missing stream leaves the item
    // empty (FileSize 0) and raises no event; otherwise OnBeforeLoad and OnAfterLoad run.
    void LoadFromStream(TStream* stream);
    // Writes the file's bytes to a file, replacing it atomically (a damaged item or a failed
    // write leaves any existing file untouched). Raises EFCreateError
    // "Cannot create file "<name>". <reason>" when the file cannot be written.
    void SaveToFile(const QString& fileName);
    // Loads the file (LoadFromStream), then sets FileName to the name part of the path.
    // Raises EFOpenError when the file cannot be opened.
    void LoadFromFile(const QString& fileName);

    // The "StoredItem" value of the form resource (the item's DefineProperties): HasData is
    // false for an item without stored bytes, which writes no value. WriteData writes the
    // count and the stored bytes as they are; ReadData replaces the stored bytes with a value
    // so written, without decoding it. ReadData raises EReadError for a value shorter than its
    // count or with a negative count, and then leaves the item empty.
    bool HasData() const;
    void WriteData(TStream& stream) const;
    void ReadData(TStream& stream);

    TNotifyEvent OnCreate;
    TNotifyEvent OnDestroy;
    TmxStreamEvent OnBeforeLoad;
    TmxStreamEvent OnBeforeSave;
    TNotifyEvent OnAfterLoad;
    TNotifyEvent OnAfterSave;

protected:
    // Copies Tag and the stored bytes (with their Compression and FileSize, which say how to
    // read them) into another TmxStoredItem; Name and FileName stay the destination's. Any
    // other destination raises the class library's assignment error.
    void AssignTo(TPersistent* destination) const override;

private:
    friend class TmxStoredItems;
    bool StorageLoading() const;
    // The stored bytes decoded: the file's content.
    QByteArray DecodedContent() const;

    int FTag = 0;
    QString FName;
    QString FFileName;
    int FFileSize = 0;
    std::unique_ptr<TMemoryStream> FData;
    TCompressionLevel FCompression = ZLib::clDefault;
};

// The items of a storage component.
class TmxStoredItems : public TCollection {
    WL_CLASS(TmxStoredItems, TCollection)
public:
    // owner: the storage component whose published property the collection is.
    explicit TmxStoredItems(TmxStorage* owner);

    TmxStorage* Storage() const;
    // A new item at the end, named "mxStoredItem<n>".
    TmxStoredItem* Add();
    // The item at index; raises EListError "List index out of bounds (<index>)" for a bad one.
    TmxStoredItem* Items(int index) const;
    // Assigns source to the item at index (TmxStoredItem's AssignTo).
    void SetItems(int index, const TmxStoredItem* source);

    // Gives item the default name "mxStoredItem<n>" with the smallest n from 1 that no other
    // item has (compared ignoring ASCII case).
    void SetItemName(TmxStoredItem* item);
    // Told when an item changed; nothing to do for stored files.
    void Update(TmxStoredItem* item);
};

class TmxStorage : public TComponent {
    WL_CLASS(TmxStorage, TComponent)
public:
    explicit TmxStorage(TComponent* owner);
    ~TmxStorage() override;
    TmxStorage(const TmxStorage&) = delete;
    TmxStorage& operator=(const TmxStorage&) = delete;

    // Published properties. The read-only values have setters that ignore what they are
    // given, so a form resource may carry them.
    // The sum of the items' FileSize.
    int OriginalSize() const;
    void SetOriginalSize(int) {}
    // Size / OriginalSize x 100 with two decimals and "%"; "100%" when OriginalSize is 0.
    QString Ratio() const;
    void SetRatio(const QString&) {}
    // The sum of the items' stored bytes.
    int Size() const;
    void SetSize(int) {}
    TmxStoredItems* StoredItems() const { return FStoredItems.get(); }
    // Copies the given collection's items into the owned one (TCollection::Assign).
    void SetStoredItems(TmxStoredItems* value);
    // The component's version, "1.21".
    QString Version() const;
    void SetVersion(const QString&) {}

    // The first item whose Name / FileName equals name ignoring case, or nullptr.
    TmxStoredItem* ItemByName(const QString& name) const;
    TmxStoredItem* ItemByFileName(const QString& fileName) const;
    // The item at index; nullptr when index is at or past the count; a negative index raises
    // EListError. ItemByIndex is the same.
    TmxStoredItem* GetItem(int index) const;
    TmxStoredItem* ItemByIndex(int index) const { return GetItem(index); }

    // Writes every item to the folder path (created with its parents), each as
    // path/FileName, asking OnBeforeExtract first (which may change the folder, the name, or
    // skip the item). An item that fails (the folder cannot be made, the file cannot be
    // written, the item is damaged) raises OnExtractError(path, FileName) and makes the result
    // false; an item after it is still tried. An empty path is a folder that cannot be made.
    bool ExtractTo(const QString& path);

    TmxExtractError OnExtractError;
    TmxBeforeExtract OnBeforeExtract;
    TmxAfterExtract OnAfterExtract;

private:
    std::unique_ptr<TmxStoredItems> FStoredItems;
    int FVersion = 277;
};

// Registers TmxStorage, TmxStoredItems and TmxStoredItem with their published properties
// (idempotent).
void RegisterStorageClasses();
