#pragma once
// The ZIP engine: TZipArchiver (on TZFBaseArchiver, which holds the engine) opens archives
// from a file, memory or a caller's stream, lists their items, tests them and extracts them to
// files, streams, buffers and strings, with traditional and WinZip AES decryption; it creates
// and changes archives (stored or deflated, Zip64, traditional or AES-encrypted items),
// writes self-extractors behind a stub file and repairs archives that lost their directory.
//
// Changes wait in the in-memory directory until the outermost EndUpdate (or closing)
// commits them. Every write of an archive file follows one set of rules (ZipArchiver_File.cpp):
// - The archive open is the file opened: its real path and its device and inode are fixed
//   when it is opened, so a change goes to that file whatever has been moved over its name
//   or wherever the current folder has gone since.
// - A commit, a new comment or a merge writes a new version beside the file (its staging
//   file "FC_<name>.new", locked while it is written, in the folder of the real file when
//   FileName is a link), holding the file up
//   to the first change and the rest rewritten from the file itself; once complete and
//   flushed it takes the file's owner, group, mode and extended attributes (ACLs included)
//   and is renamed over the file while the name still names the file opened. A failure, a
//   cancel or an Abort answer deletes it, the file byte for byte as before.
// - Where the new version cannot take the file's place with all the file has (another hard
//   link, a folder that takes no new file or lets this process rename over no file of
//   another owner, a bind-mounted file, an owner or attribute that cannot be given, a rename
//   refused, the name no longer naming the file opened), or finds no room beside it (a full
//   file system, a quota, a file size limit: the rewrite then goes on in the file itself,
//   holding what the new version held), the file itself is written from the first change
//   on, over a complete copy of what it overwrites that is written and flushed first, beside
//   the file (or in TempDir or the user's journal folder where the file's folder does not
//   take it) and removed once the file is complete and flushed. A failure puts the copy back;
//   when that fails too, the error names the copy (and its offset in the archive) and the
//   copy stays. Bytes before the first change are not touched.
// - The copy is a journal (TZFJournal) that ties it to the file and logs the file's blocks as
//   the write changes them, so that every open of an archive file, and every write of a whole
//   file over one, first puts right what a write killed midway (kill -9, a power cut) left:
//   the copy goes back into a file still as the write left it (a file changed since is left
//   alone, the copy set aside), and a staging file no live writer holds is removed. The file
//   is then the old one, the complete new one or what was written over it since, and nothing
//   of the write lies beside it. The open looks these files up by name (one look-up per
//   folder), never by listing a folder; journals an earlier version left ("FC" + six
//   characters + ".jnl") are not looked for.
// - A whole new archive file (SetInMemory(False), MakeSFX, RepairArchive, a new single-file
//   archive created over FileName) is put at its name by the same rules; a link at such a
//   name is replaced, never written through, and a FIFO, a device or a folder there is
//   refused with native error 19 (36 for a repair's output), never opened. The volumes of a
//   new split or spanned set are new files too: a link at a volume's name is replaced, a
//   FIFO, a device or a folder there refused with native error 19.
// An archive in memory or on a caller's stream is written in place the same way, its copy in
// TempDir or the run's temporary folder. Unchanged items are copied by their place in the
// saved directory, never by name, so two items of one name keep their own data. Sources of
// MoveFiles are deleted only after the new directory is written and flushed. Names are
// written in the OEM code page (with OEMFileNames, else ANSI) when they survive it,
// otherwise as UTF-8 with flag bit 11; an item that an update leaves alone keeps the name
// bytes and flag it was stored with, so its directory record names it as its copied local
// header does.
//
// Records in the file are little-endian and packed; the in-memory directory keeps every
// central-header field of an item (TDirItem). Names: "/" separates folders; names without
// the UTF-8 flag are read in the OEM code page (437) straight to Unicode, except that valid
// UTF-8 from a Unix host (or from a local header, rebuilt) stays UTF-8; "\" from
// DOS-like hosts reads as "/". The name index keeps exact case; masks compare ASCII letters
// without case. Names given to events and search results use "/".
//
// Extraction never writes outside the destination: a stored name is normalised ("." and
// empty parts dropped, ".." resolved) before OnExtractFile, and absolute names (a leading
// "/", server heads included), drives from DOS-like hosts, ".." above the base and paths that
// lead through a file or a link out of the destination are refused with native error 19 (a
// name set by an OnExtractFile handler stays as given). A link found at a target path is
// replaced, never written through; link entries become files holding the link text. An
// existing file is replaced only by a complete new version, written beside it under a
// temporary name and renamed over it: a failed, cancelled or skipped item leaves it as it
// was. Files get their DOS time (local time) and, from Unix hosts, their permission bits
// without set-id or sticky bits, under the umask; attribute 0x01 clears the write bits.
// Inflating stops as soon as the output passes the declared size.
//
// Volumes: a split set (smSplitting) is one folder of numbered files and a last file under
// the archive's name; it is read as one joined stream. A spanned set (smSpanning) has one
// volume per removable medium, each under the archive's name (or "_001" ... with
// AdvancedNaming): it is written by committing to a temporary file and copying that onto
// the volumes, each requested with OnRequestBlankVolume (or a prompt) and filled up to its
// free space, and it is read one volume at a time, each requested with OnRequestFirstVolume,
// OnRequestMiddleVolume or OnRequestLastVolume (or a prompt) when it is needed. Nothing on a
// medium is touched before its request is answered, and a cancelled request ends the
// operation with native error 45. A local header and a directory record never straddle
// two volumes. An archive on removable media without its end record is taken for a volume
// of a spanned set. Elsewhere only the last volume is read: items on other volumes fail
// their checks.
//
// Error model: every failure meant for the caller is an EZFException (ZFExcept.h); inside the
// item loops it goes to OnProcessFileFailure (or the built-in question) first.
// Thread-safety: one component is used by one thread at a time; a process-wide recursive
// lock keeps the item loops of different components from interleaving.
#include "platform/core/Component.h"
#include "platform/gui/PasswordDialog.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/FileAttributes.h"
#include "zip/ZFExcept.h"

#include <QByteArray>
#include <QString>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class TNewFileStream;
class TZFBaseArchiver;
class TZFInPlaceWrite;
class TZFCryptoTransform;

namespace ZipArchiver {
enum TZFCompressionLevel { clNone, clFastest, clNormal, clMax };
}
using ZipArchiver::TZFCompressionLevel;

enum TZip64Mode { zmDisabled, zmAuto, zmAlways };
enum TZFCryptoAlgorithm { caPkzipClassic, caAES_128, caAES_192, caAES_256 };
enum TZFCompressionAlgorithm { caZLIB, caBZIP, caPPM };
enum TZFSpanningMode { smNone, smSpanning, smSplitting };
enum TZFStorePathMode { spNoPath, spRelativePath, spFullPath, spFullPathWithDrive };
enum TZFFileShareMode { smShareCompat, smShareExclusive, smShareDenyWrite, smShareDenyRead, smShareDenyNone };
enum TZFOverwriteMode { omPrompt, omAlways, omNever, omIfNewer, omIfOlder };
enum TZFAction { fxaRetry, fxaIgnore, fxaAbort };
enum TZFProgressPhase { ppStart, ppProcess, ppEnd };
enum TZFProcessOperation {
    poAdd, poMove, poDelete, poUpdate, poExtract, poTest, poRename, poChangeAttr, poChangeComment, poMakeSFX, poMerge
};

// ---------------------------------------------------------------------------------------
// Records
// ---------------------------------------------------------------------------------------

inline constexpr uint32_t ZipLocalSignature = 0x04034B50;
inline constexpr uint32_t ZipCentralSignature = 0x02014B50;
inline constexpr uint32_t ZipEndSignature = 0x06054B50;
inline constexpr uint32_t ZipOwnLocalSignature = 0x05045C61;
inline constexpr uint32_t ZipOwnCentralSignature = 0x03025C61;
inline constexpr uint32_t ZipOwnEndSignature = 0x06054141;
inline constexpr uint32_t Zip64EndSignature = 0x06064B50;
inline constexpr uint32_t Zip64LocatorSignature = 0x07064B50;
inline constexpr uint32_t ZipDescriptorSignature = 0x08074B50;
inline constexpr uint16_t OwnVariantVersion = 16660;

inline constexpr int LocalHeaderSize = 30;
inline constexpr int CentralHeaderSize = 46;
inline constexpr int CentralDirEndSize = 22;
inline constexpr int Zip64CentralDirEndSize = 56;
inline constexpr int Zip64LocatorSize = 20;

struct TZFZipCentralDir {
    uint32_t signature = 0;
    uint16_t versionMadeBy = 0;
    uint16_t extractVersion = 0;
    uint16_t genPurposeFlag = 0;
    uint16_t compMethod = 0;
    uint16_t lastModTime = 0;
    uint16_t lastModDate = 0;
    uint32_t crc32 = 0;
    uint32_t compSize = 0;
    uint32_t unCompSize = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;
    uint16_t commentLength = 0;
    uint16_t diskNumberStart = 0;
    uint16_t internalAttr = 0;
    uint32_t externalAttr = 0;
    uint32_t relOffsetLH = 0;

    static TZFZipCentralDir FromBytes(const uint8_t* bytes);
};

struct TZFZipLocalHeader {
    uint32_t signature = 0;
    uint16_t extractVersion = 0;
    uint16_t genPurposeFlag = 0;
    uint16_t compMethod = 0;
    uint16_t lastModTime = 0;
    uint16_t lastModDate = 0;
    uint32_t crc32 = 0;
    uint32_t compSize = 0;
    uint32_t unCompSize = 0;
    uint16_t nameLength = 0;
    uint16_t extraLength = 0;

    static TZFZipLocalHeader FromBytes(const uint8_t* bytes);
};

struct TZFZipCentralDirEnd {
    uint32_t signature = 0;
    uint16_t diskNumber = 0;
    uint16_t startDiskNumber = 0;
    uint16_t entriesOnDisk = 0;
    uint16_t entriesCentralDir = 0;
    uint32_t centralDirSize = 0;
    uint32_t offsetStartDir = 0;
    uint16_t commentLength = 0;

    static TZFZipCentralDirEnd FromBytes(const uint8_t* bytes);
};

struct TZFZip64CentralDirEnd {
    uint32_t signature = 0;
    uint64_t centralDirEndSize = 0;
    uint16_t versionMadeBy = 0;
    uint16_t versionNeededToExtract = 0;
    uint32_t diskNumber = 0;
    uint32_t startDiskNumber = 0;
    uint64_t entriesOnDisk = 0;
    uint64_t entriesCentralDir = 0;
    uint64_t centralDirSize = 0;
    uint64_t offsetStartDir = 0;

    static TZFZip64CentralDirEnd FromBytes(const uint8_t* bytes);
};

struct TZFZip64CentralDirEndLocator {
    uint32_t signature = 0;
    uint32_t startDiskNumber = 0;
    uint64_t offsetStartDirEnd = 0;
    uint32_t totalNumberOfDisks = 0;

    static TZFZip64CentralDirEndLocator FromBytes(const uint8_t* bytes);
};

// One block of an item's extra field; the item owns the data.
struct TZFExtraFieldDataBlock {
    uint16_t headerID = 0;
    uint16_t dataSize = 0;
    QByteArray pData;
};

struct TZFZip64ExtendedInfo {
    int64_t uncompSize = 0;
    int64_t compSize = 0;
    int64_t relOffsetLH = 0;
    uint32_t diskNumberStart = 0;
};

// One item of the directory.
struct TDirItem {
    TZFZipCentralDir CentralDir;
    QString Name;
    QString OldName;
    // Which item of the saved directory (RBCDir) this one is: the version the file holds, found
    // by its place since two items may share a name; -1 for an item the file does not hold.
    // BeginUpdate numbers the items.
    int SavedIndex = -1;
    // The name bytes of the item's local header and directory record as they stand in the
    // file (flag bit 11 as stored); none for an item not written yet.
    std::optional<QByteArray> StoredName;
    QByteArray Comment;
    std::vector<TZFExtraFieldDataBlock> ExtraFields;
    TZFCryptoAlgorithm ZFEncryptionAlgorithm = caPkzipClassic;
    bool bHugeFile = false;
    TZFZip64ExtendedInfo Zip64ExtInfo;
    bool Modified = false;
    QByteArray Password;
    TStream* Stream = nullptr;
    bool bDestroyStream = false;
    int64_t Position = 0;
    // Bytes of Stream from Position that the item takes; all that follow when <= 0.
    int64_t StreamCount = 0;
    bool Tagged = false;
    QString SrcFileName;
    uint16_t CompressionMethod = 0;
    uint8_t CompressionMode = 0;
    TZFProcessOperation Operation = poAdd;
    bool UseOldRijndael = false;

    // The Zip64 values where the 32-bit fields hold their maximum.
    int64_t CompressedSize() const;
    int64_t UncompressedSize() const;
    int64_t LocalHeaderOffset() const;
    uint32_t DiskNumber() const;
    bool IsFolder() const;
    // Drops the item's source stream, freeing it when the item owns it.
    void ReleaseStream();
};

// ---------------------------------------------------------------------------------------
// Name index and helpers
// ---------------------------------------------------------------------------------------

// A string-to-integer hash with chains; the newest of equal keys is found first.
class TZFStringHash {
public:
    explicit TZFStringHash(int size);
    virtual ~TZFStringHash() = default;
    virtual uint32_t HashOf(const QString& key) const;
    void Add(const QString& key, int value);
    // Adds a node among the nodes of equal keys in the order of their values, so the highest
    // value is found first.
    void AddInOrder(const QString& key, int value);
    void Remove(const QString& key);
    // Unlinks the node of key that holds value, if any: with equal keys, exactly that one.
    void Remove(const QString& key, int value);
    bool Modify(const QString& key, int value);
    int ValueOf(const QString& key) const;
    void Clear();
    int Size() const { return int(Buckets.size()); }

private:
    struct THashItem {
        QString Key;
        int Value;
    };
    std::vector<std::vector<THashItem>> Buckets;
};

// A string list whose IndexOf and IndexOfName go through hash indexes built on demand.
class TZFHashedStringList : public TStringList {
public:
    TZFHashedStringList();
    ~TZFHashedStringList() override;
    int Add(const QString& text) override;
    void Clear() override;
    void Delete(int index) override;
    int IndexOf(const QString& text) const override;
    int IndexOfName(const QString& name) const;
    // Replaces the string at index and its index entry.
    void Update(int index, const QString& newValue);

private:
    QString Key(const QString& text) const;
    void MakeValueHash() const;
    mutable std::unique_ptr<TZFStringHash> FValueHash;
    mutable std::unique_ptr<TZFStringHash> FNameHash;
    mutable bool FValueHashValid = true;
    mutable bool FNameHashValid = false;
};

QString IncludeTrailingSlash(const QString& path);
QString ExcludeTrailingSlash(const QString& path);
QString FolderOrCurrentDir(const QString& folder, const QString& currentDir);
// Wildcards "*" and "?"; "*.*" matches everything.
bool WildcardMatch(const QString& text, const QString& mask, bool ignoreCase);
// Valid UTF-8 with a non-ASCII byte decodes as UTF-8 (true); anything else as ANSI (false).
bool FromArchiveName(const QByteArray& bytes, QString& name);
// The bytes a name is written with: the code page written (OEM with oemFileNames, else ANSI)
// when ANSI and that code page hold the name and its bytes do not read as UTF-8 (false),
// otherwise UTF-8 (true: flag bit 11). Names are never cut; past 65,535 bytes raises native
// error 61.
bool ToArchiveName(const QString& name, bool oemFileNames, QByteArray& bytes);
// The absolute path of name relative to base ("/" separators); an empty base means
// currentDir, an empty currentDir the process's current folder.
QString ResolvePath(const QString& base, const QString& name, const QString& currentDir);
// The name under which a file on disk is stored: relative to baseDir under spRelativePath
// when it lies below it, otherwise the absolute path without its leading "/".
QString MakeStoredName(const QString& fileName, const QString& baseDir, TZFStorePathMode storePath,
                       const QString& currentDir);
// The path with every link, "." and ".." resolved, so two names of one file compare equal;
// a file that does not exist yet gets its folder's resolved path (the absolute path when the
// folder is missing too).
QString RealPath(const QString& path);
// Removes the folders of a tree depth-first (files stay); true when the folder is gone.
bool RemoveFolderTree(const QString& folder);
// The Unicode name block ("NUCX", a count, UTF-16LE units).
class TUnicodeExtendedInfo {
public:
    bool Load(const QByteArray& data);
    bool LoadFromStream(TStream& stream);
    void SaveToStream(TStream& stream) const;
    const QString& Name() const { return FName; }
    void SetName(const QString& name) { FName = name; }

private:
    QString FName;
    int32_t FAdditionalSignature = 0;
};

// Gives every Unicode name block among blocks the name.
void RenameUnicodeNameBlocks(std::vector<TZFExtraFieldDataBlock>& blocks, const QString& name);

// A memory stream whose CopyFrom moves at most 10,000 bytes at a time; count 0 copies the
// whole source from its start.
class THackMemoryStream : public TMemoryStream {
public:
    qint64 CopyFrom(TStream& source, qint64 count);
};

// What a compression mode (0 to 9) means: its level, the zlib header that stands in front
// of raw deflate data at that mode, and the chunk size for reading a source while compressing.
struct TZFCompressionModeInfo {
    TZFCompressionLevel Level;
    uint8_t ZlibHeader[2];
    int BufferSize;
};
// Raises native error 5 for a mode outside 0 to 9.
const TZFCompressionModeInfo& CompressionModeInfo(int mode);
int CompressionModeOfLevel(TZFCompressionLevel level);

// True when a record of an archive (a local header of localSignature's variant, a directory
// or end record) starts at position in stream, or the stream ends there: what follows the end
// of an item's data and its data descriptor.
bool RecordStartsAt(TStream& stream, int64_t position, uint32_t localSignature);

// A stream that takes every byte and keeps none (testing extracts into it).
class TNullStream : public TStream {
public:
    qint64 Read(void*, qint64 count) override { return count; }
    qint64 Write(const void*, qint64 count) override { return count; }
    qint64 Seek(qint64, TSeekOrigin) override { return 0; }
    void SetSize(qint64) override {}
};

// A stored name made safe to join to a destination: "\" is already "/"; "." and empty parts
// are dropped and ".." resolved. False for a name that is absolute (a leading "/", which
// covers server heads), starts with a drive (from DOS-like hosts, where "X:" is one), or
// climbs above its base.
bool NormaliseStoredName(const QString& name, bool dosHost, QString& normalised);
// Hosts whose names use "\" as a separator and "X:" as a drive.
bool IsDosLikeHost(int host);

// ---------------------------------------------------------------------------------------
// Directory
// ---------------------------------------------------------------------------------------

class TZFDirArray {
public:
    TZFDirArray();
    ~TZFDirArray();
    int Count() const { return ItemCount; }
    void SetCount(int count);
    TDirItem GetItem(int index) const;
    TDirItem* GetItemPtr(int index);
    const TDirItem* GetItemPtr(int index) const;
    void SetItem(int index, const TDirItem& value);
    void Clear();
    void Assign(const TZFDirArray& other);
    void Append(const TZFDirArray& other);
    void DeleteItem(int index);
    void ClearTags();
    bool FileExists(const QString& fileName, int& itemNo) const;
    void SetItemName(int index, const QString& name);

    int AllocBy = 500;
    int deAllocBy = 100;
    int MaxAllocBy = 10000;

private:
    std::vector<TDirItem> FItems;
    TZFHashedStringList FItemNamesList;
    int AllocItemCount = 0;
    int ItemCount = 0;
};

class TZFDirManager {
public:
    TZFDirManager(TStream* stream, bool create, TZFBaseArchiver* arc);
    ~TZFDirManager();

    void LoadDir();
    bool HasCentralDirEnd();
    // Moves every item by shift, the prefix the offsets do not count (past 32 bits: Zip64).
    void ApplyStubOffset(int64_t shift);
    bool IsSFXArchive() const;
    bool IsEncrypted() const;
    // Writes the directory and the end records: at the end of the stream when
    // recreateCDirEnd, else over the directory found. stream, when given, becomes the
    // manager's stream.
    void SaveDir(bool recreateCDirEnd, TStream* stream = nullptr);
    // Appends other's items and moves the offsets of every tagged item by CentralDirOffset
    // minus other's prefix.
    void MergeWith(TZFDirManager& other);
    // Moves the local header offsets of the tagged items by shift (past 32 bits: Zip64).
    void MoveTaggedOffsets(int64_t shift);
    // Turns an item's volume and offset into its offset in the joined stream of a set.
    void JoinOffset(TDirItem& item) const;
    // Fills CDir from the local headers found by scanning the stream (native error 35 when
    // there is none, 44 in a spanned or split set). Sizes come from a Zip64 block or a data
    // descriptor where the header has none; the headers inside an item's data are skipped
    // when a record or the stream's end follows that data.
    void RebuildFromLocalHeaders();
    // Where item's data (and its data descriptor) ends in the stream, read from its local
    // header, when another record or the end of the stream follows there; -1 otherwise.
    int64_t ConfirmedEnd(const TDirItem& item);

    TStream* FCompressedStream;
    bool FCreate;
    bool FIsCustomStream;
    TZFBaseArchiver* FArc;
    TZFDirArray RBCDir;
    TZFDirArray CDir;
    QByteArray ArchiveComment;
    TZFZip64CentralDirEndLocator Zip64CentralDirEndLocator;
    TZFZip64CentralDirEnd Zip64CentralDirEnd;
    TZFZipCentralDirEnd CentralDirEnd;
    int64_t StubSize = 0;
    bool FZip64 = false;
    int64_t CentralDirOffset = 0;
    // Where each volume of a joined split set starts in the joined stream (empty for one file).
    std::vector<int64_t> VolumeBases;
    // The local headers the directory of a set places on its volumes (volume, offset in it,
    // stored name, empty when unknown, and CRC-32): a file given as a volume must hold its own.
    struct TVolumeMark {
        uint32_t Volume = 0;
        int64_t Offset = 0;
        QByteArray Name;
        uint32_t Crc = 0;
    };
    std::vector<TVolumeMark> VolumeMarks;
    // The size and the last bytes of a set's last volume: no other volume is taken for it.
    int64_t LastVolumeSize = -1;
    QByteArray LastVolumeTail;

private:
    void ResetCentralDirEnd();
    // Position of the valid end record nearest the end, or -1.
    int64_t FindDirEndRecord(uint32_t signature, TZFZipCentralDirEnd& record);
    // Sets StubSize to where the ZIP data starts (the local header of the item that lies first
    // in the file; firstName is its stored name) and returns the shift its offsets need.
    int64_t DetectStub(int64_t endPosition, const QByteArray& firstName);
    // The item whose local header lies first in the file (-1 without items).
    int FirstInFile() const;
    // Searches signature from position on in windows; -1 when absent. minimumAfter bytes
    // must follow a hit.
    int64_t FindSignature(uint32_t signature, int64_t position, int window, int minimumAfter);
    void ReadName(TDirItem& item, const QByteArray& bytes, bool zipSignature, bool hostKnown = true);
    // Takes CRC and sizes of a rebuilt item (flag bit 3) from its data descriptor; zip64 when
    // its local header has a Zip64 block, so the sizes take 8 bytes each. False when no
    // descriptor follows.
    bool ReadDescriptor(TDirItem& item, int64_t dataStart, bool zip64);
    void ReadExtraField(TDirItem& item, const QByteArray& extra);
    void ReadFully(void* buffer, int64_t count);
};

// ---------------------------------------------------------------------------------------
// Encryption: traditional ZIP encryption and the transform interface with WinZip AES
// ---------------------------------------------------------------------------------------

struct TZipKeys {
    uint32_t Key0 = 0;
    uint32_t Key1 = 0;
    uint32_t Key2 = 0;
};

// The CRC-32 step without the initial and final inversion.
uint32_t ZipCrc32Update(uint32_t crc, const void* buffer, size_t count);
void ZipCrc32Accumulate(const void* buffer, size_t count, uint32_t& crc);
void InitZipKeys(const QByteArray& password, TZipKeys& keys);
void InitZipKeysAndDecryptHeader(const QByteArray& password, TZipKeys& keys, uint8_t* header12);
uint8_t ZipKeystreamByte(const TZipKeys& keys);
void UpdateZipKeys(uint8_t c, TZipKeys& keys);
uint8_t EncryptZipByte(uint8_t& p, TZipKeys& keys);
void EncryptZipRange(int count, int startIndex, uint8_t* buffer, TZipKeys& keys);
void DecryptZipBuffer(uint8_t* buffer, size_t count, TZipKeys& keys);

enum TCryptoTransformMode { Encryption, Decryption };

// The per-item encryption interface.
class TZFCryptoTransform {
public:
    TZFCryptoTransform() = default;
    virtual ~TZFCryptoTransform() = default;
    virtual void GenerateKey(const QByteArray& password) = 0;
    virtual bool CheckPassword(const QByteArray& password, const TDirItem& item) = 0;
    virtual QByteArray GetKey() const = 0;
    virtual QByteArray GetPassword() const = 0;
    virtual void Initialize(TCryptoTransformMode mode, const TDirItem&) { FTransformMode = mode; }
    virtual void Reset() = 0;
    virtual int DecryptBuffer(const uint8_t* inputBuffer, int inputOffset, int inputCount, uint8_t* outputBuffer,
                              int outputOffset) = 0;
    virtual int EncryptBuffer(const uint8_t* inputBuffer, int inputOffset, int inputCount, uint8_t* outputBuffer,
                              int outputOffset) = 0;
    virtual QByteArray GetFileStorageStartBlock() = 0;
    // Moves the stream by offset from its position and reads the block; false on a short read.
    virtual bool LoadFileStorageStartBlock(TStream& stream, int64_t offset) = 0;
    virtual int GetFileStorageStartBlockSize() const = 0;
    virtual QByteArray GetFileStorageEndBlock() = 0;
    virtual bool LoadFileStorageEndBlock(TStream& stream, int64_t offset) = 0;
    virtual int GetFileStorageEndBlockSize() const = 0;
    virtual bool IsDirItemCorrupted(const TDirItem& item, uint32_t crc32) = 0;
    virtual TZFExtraFieldDataBlock GetExtraFieldData() const = 0;

protected:
    TCryptoTransformMode FTransformMode = Encryption;
};

// WinZip AES (AE-1, AE-2): PBKDF2-HMAC-SHA1 keys, AES-CTR, a salt and a 2-byte verifier
// before the data, for AE-2 a 10-byte HMAC-SHA1 code after it.
class TAESCryptoTransform : public TZFCryptoTransform {
public:
    TAESCryptoTransform(int strength, uint16_t cryptVersion, uint16_t actualCompMethod);
    ~TAESCryptoTransform() override;

    void GenerateKey(const QByteArray& password) override;
    bool CheckPassword(const QByteArray& password, const TDirItem& item) override;
    QByteArray GetKey() const override { return FEncryptionKey; }
    QByteArray GetPassword() const override { return FPassword; }
    void Reset() override;
    int DecryptBuffer(const uint8_t* inputBuffer, int inputOffset, int inputCount, uint8_t* outputBuffer,
                      int outputOffset) override;
    int EncryptBuffer(const uint8_t* inputBuffer, int inputOffset, int inputCount, uint8_t* outputBuffer,
                      int outputOffset) override;
    QByteArray GetFileStorageStartBlock() override;
    bool LoadFileStorageStartBlock(TStream& stream, int64_t offset) override;
    int GetFileStorageStartBlockSize() const override { return FKeyLengthBytes / 2 + 2; }
    QByteArray GetFileStorageEndBlock() override;
    bool LoadFileStorageEndBlock(TStream& stream, int64_t offset) override;
    int GetFileStorageEndBlockSize() const override { return FVersion == 1 ? 0 : FAuthenticationCodeSize; }
    bool IsDirItemCorrupted(const TDirItem& item, uint32_t crc32) override;
    TZFExtraFieldDataBlock GetExtraFieldData() const override;

    QByteArray SaltValue() const { return FSaltValue; }
    QByteArray PasswordVerificationValue() const { return FPasswordVerificationValue; }

private:
    void DeriveKeys();
    void StartCoders();
    QByteArray FinishHmac();

    struct Private;
    std::unique_ptr<Private> d;
    uint16_t FKeyLengthBytes;
    QByteArray FHashKey;
    QByteArray FEncryptionKey;
    QByteArray FPasswordVerificationValue;
    QByteArray FSaltValue;
    QByteArray FAuthenticationCode;
    QByteArray FPassword;
    uint16_t FVersion;
    uint16_t FActualCompressionMethod;
    int FAuthenticationCodeSize = 10;
};

std::unique_ptr<TAESCryptoTransform> CreateAESEncryption(int keyLengthBits, uint16_t versionNumber,
                                                         uint16_t compressionMethod);

// ---------------------------------------------------------------------------------------
// The component
// ---------------------------------------------------------------------------------------

enum TZFVolumeNumberKind { vnkFirst, vnkLast, vnkCustom, vnkUnknown };

// Which volume of a set is open: a zero-based number, or the first or last one by kind
// while its number is not known.
class TZFVolumeNumberInfo : public TObject {
    WL_CLASS(TZFVolumeNumberInfo, TObject)
public:
    void Init();
    bool FirstVolume() const { return FVolumeNumber == 0; }
    void SetFirstVolume(bool value);
    bool LastVolume() const;
    void SetLastVolume(bool value);
    int VolumeNumber() const { return FVolumeNumber; }
    void SetVolumeNumber(int value);
    int LastVolumeNumber() const { return FLastVolumeNumber; }
    void SetLastVolumeNumber(int value) { FLastVolumeNumber = value; }
    TZFVolumeNumberKind VolumeKind() const { return FVolumeKind; }
    bool IsEqualTo(const TZFVolumeNumberInfo& other) const;

private:
    TZFVolumeNumberKind FVolumeKind = vnkUnknown;
    int FVolumeNumber = -1;
    int FLastVolumeNumber = -1;
};

enum TZFVolumeSize { vsAutoDetect, vsCustom, vs1_44MB, vs100MB, vs200MB, vs250MB, vs600MB, vs650MB, vs700MB, vs4700MB };

// Volume sizes of split sets.
class TZFSpanningOptions : public TPersistent {
    WL_CLASS(TZFSpanningOptions, TPersistent)
public:
    void Assign(const TPersistent* source) override;
    int64_t CustomVolumeSize() const { return FCustomVolumeSize; }
    // Values below 65,536 become 65,536.
    void SetCustomVolumeSize(int64_t value) { FCustomVolumeSize = qMax<int64_t>(value, 65536); }
    // Bytes of a volume (the first one when first): -1 means no limit.
    int64_t GetVolumeSize(bool first) const;

    bool AdvancedNaming = false;
    int64_t FirstVolumeSize = 0;
    TZFVolumeSize VolumeSize = vsAutoDetect;
    bool SaveDirToFirstVolume = false;

private:
    int64_t FCustomVolumeSize = 0;
};

class TZFOptions : public TPersistent {
    WL_CLASS(TZFOptions, TPersistent)
public:
    void Assign(const TPersistent* source) override;

    bool Recurse = true;
    TZFStorePathMode StorePath = spRelativePath;
    TZFFileShareMode ShareMode = smShareDenyNone;
    TZFOverwriteMode OverwriteMode = omAlways;
    bool CreateDirs = true;
    bool ReplaceReadOnly = true;
    bool SetAttributes = true;
    int SearchAttr = 10431;
    bool FlushBuffers = true;
    bool OEMFileNames = true;
};

struct TInternalSearchRec {
    int ItemNo = 0;
    QString CFindMask;
    bool FWildCards = false;
    int FFindAttr = 0;
    QString ExclusionMask;
    bool UseProperties = false;
};

struct TZFArchiveItem {
    QString FileName;
    QString StoredPath;
    int64_t CompressedSize = 0;
    int64_t UncompressedSize = 0;
    double CompressionRate = 0;
    bool Encrypted = false;
    uint16_t LastModFileDate = 0;
    uint16_t LastModFileTime = 0;
    int32_t CRC = 0;
    uint32_t ExternalFileAttributes = 0;
    QByteArray Comment;
    TInternalSearchRec Handle;
};

using TZFProgressEvent = std::function<void(TObject* Sender, double Progress, TZFProcessOperation Operation,
                                            TZFProgressPhase ProgressPhase, bool& Cancel)>;
using TZFFileProgressEvent = std::function<void(TObject* Sender, const QString& FileName, double Progress,
                                                TZFProcessOperation Operation, TZFProgressPhase ProgressPhase,
                                                bool& Cancel)>;
using TZFConfirmOverwriteEvent =
    std::function<void(TObject* Sender, const QString& SourceFileName, QString& DestFileName, bool& Confirm)>;
using TZFConfirmProcessFileEvent =
    std::function<void(TObject* Sender, const QString& FileName, TZFProcessOperation Operation, bool& Confirm)>;
using TZFOnPasswordEvent =
    std::function<void(TObject* Sender, const QString& FileName, QByteArray& NewPassword, bool& SkipFile)>;
using TZFProcessFileFailureEvent =
    std::function<void(TObject* Sender, const QString& FileName, TZFProcessOperation Operation, int NativeError,
                       int ErrorCode, const QString& ErrorMessage, TZFAction& Action)>;
using TZFOnDiskFullEvent =
    std::function<void(TObject* Sender, int VolumeNumber, const QString& VolumeFileName, bool& Cancel)>;
// Volume numbers given to the volume events count from 1.
using TZFOnRequestBlankVolumeEvent =
    std::function<void(TObject* Sender, int VolumeNumber, QString& VolumeFileName, bool& Cancel)>;
using TZFOnRequestFirstVolumeEvent = std::function<void(TObject* Sender, QString& VolumeFileName, bool& Cancel)>;
using TZFOnRequestLastVolumeEvent = std::function<void(TObject* Sender, QString& VolumeFileName, bool& Cancel)>;
using TZFOnRequestMiddleVolumeEvent =
    std::function<void(TObject* Sender, int VolumeNumber, QString& VolumeFileName, bool& Cancel)>;
using TZFCopyTempFileProgressEvent =
    std::function<void(TObject* Sender, double Progress, TZFProgressPhase ProgressPhase, bool& Cancel)>;
using TZFOnStoreFileEvent = std::function<void(TObject* Sender, QString& FileName, uint32_t& FileAttr,
                                               QByteArray& Comment, const QString& OriginalFileName)>;
using TZFOnExtractFileEvent =
    std::function<void(TObject* Sender, QString& FileName, uint32_t& FileAttr, const QByteArray& Comment)>;

// What an in-place write of an archive file lays down first, so that the next open of the file
// puts it right should the process be killed midway (PutRightKilledCommits): a journal file
// held locked (flock) while its write runs and removed (its name first, then its lock) once the
// file is complete or put back. Its header (HeaderSize bytes, little-endian, with a CRC-32 of
// its own) ties it to the archive file by its inode, birth time, the bytes just before From
// (up to 4 KiB, which the write never touches) and its device (that of the journal's folder
// when the journal lies on the archive's file system, so that a file system mounted again under
// another device number still finds its journals). A copy of what the file held from From to
// its old end (OriginalSize) follows the header, which is then marked jsComplete with the
// copy's CRC-32 and flushed before the file's first byte is touched. Records follow the copy
// (RecordSize bytes each, with a CRC-32 of their own, so that a torn last one is ignored), all
// about blocks of Block bytes counted from From:
// - jrDirty (blocks A to B-1): the write may change them; flushed before it does.
// - jrClean (block A holds B bytes of CRC-32 value): written when the write leaves a block,
//   after the file is flushed.
// - jrCut (size A): the file may be cut to A (its blocks from there on are dirty first).
// - jrFinished (size A): the file is complete at A bytes and flushed.
// The open checks the file against them before it writes anything: a file still as the killed
// write could have left it gets the copy back (or, finished, is kept as it is); a file changed
// since is left alone and the copy is set aside. A put-back, the write's own or an open's,
// first logs every block it may change jrDirty (an open's over a torn last record), so that
// the next open finishes a put-back killed midway. A journal put back whose name cannot be
// removed is marked jsDone, which no open applies. Journals lie beside the archive under
// JournalNameBeside, else in TempDir or the user's journal folder (JournalFolder) under
// JournalNameByIdentity: an open looks them up by name, never by listing a folder. The journal
// of a file with more than one name lying elsewhere has a link (JournalPointerName) in the
// user's journal folder (or TempDir) that names it (PlaceJournalPointer), for opens through the
// file's other names.
struct TZFJournal {
    enum TKind : uint32_t { jkCopy = 1 };
    enum TState : uint32_t { jsLaidDown = 0, jsComplete = 1, jsDone = 2 };
    enum TRecord : uint32_t { jrDirty = 1, jrClean = 2, jrCut = 3, jrFinished = 4 };
    static constexpr int HeaderSize = 128;
    static constexpr int PrefixChecked = 4096;
    static constexpr int64_t Block = 64 * 1024;
    static constexpr int RecordSize = 32;
    uint32_t Kind = jkCopy;
    uint32_t State = jsLaidDown;
    TFileIdentity Archive;
    int64_t ArchiveBirth = 0;
    int64_t From = 0;
    int64_t OriginalSize = 0;
    uint32_t CopyCrc = 0;
    uint32_t PrefixLength = 0;
    uint32_t PrefixCrc = 0;
    // The journal's folder was on the archive's device when it was written.
    bool OnArchiveDevice = false;
    QByteArray Encode() const;
    // False when header is no journal header (its signature or its CRC-32 wrong, or too short).
    bool Decode(const QByteArray& header);
    // Where the records start in the journal file.
    int64_t RecordsAt() const { return HeaderSize + OriginalSize - From; }
    static QByteArray Record(TRecord type, uint64_t a, uint64_t b = 0, uint32_t value = 0);
};

// The journal of the archive file at path beside it; that of the archive file of this inode
// and birth time in another folder; the staging file of a new file for target (beside it),
// which its writer holds locked until it takes target's name or is removed.
QString JournalNameBeside(const QString& path);
QString JournalNameByIdentity(const QString& folder, uint64_t inode, int64_t birth);
QString StagingNameOf(const QString& target);
// A link at JournalPointerName in folder that names journal: how an open through another name
// of an archive file with more than one (hard links in other folders) finds the journal beside
// the name it was written through. A link a killed write left there gives way. False when
// folder takes no link there.
QString JournalPointerName(const QString& folder, uint64_t inode, int64_t birth);
bool PlaceJournalPointer(const QString& folder, uint64_t inode, int64_t birth, const QString& journal);
// Removes the link at pointer when it names journal.
void RemoveJournalPointer(const QString& pointer, const QString& journal);
// A new file at StagingNameOf(target) (rights as TNewFileStream's), locked, its path in name;
// a dead one there (no writer holds it) is removed first. Where files take no locks, or a live
// writer holds that name, a new file of another free name in target's folder, which no open
// looks for. Null when no file can be made.
std::unique_ptr<TNewFileStream> CreateStagingFile(const QString& target, unsigned rights, QString& name);
// Removes the file at name that a killed writer left: a regular file of this user that no one
// holds locked. True when it went.
bool RemoveDeadFile(const QString& name);
// Removes the staging file of target that a killed writer left (RemoveDeadFile).
bool RemoveDeadStagingFile(const QString& target);
// The file beside target in which volume part of a new split set staged for target is written
// before it takes its name; found and removed with the set's staging file.
QString StagingPartName(const QString& target, int part);
// Removes target's dead staging file (with the volumes of a dead split set staged for target)
// and the dead staging files for target's name in folders.
void RemoveDeadNewFiles(const QString& target, const QStringList& folders);
// Removes a journal or a staging file by name while it is still open and locked, then closes
// it; forgets both.
template <class Stream> void RemoveLockedFile(std::unique_ptr<Stream>& file, QString& name)
{
    if (!name.isEmpty())
        RemoveFileName(name);
    file.reset();
    name.clear();
}

// Writes a stream (an archive file, or an archive in memory or on a caller's stream) from
// position from on in place, over a complete copy of what it held from there: the copy is
// written and flushed before the first byte is touched. The copy is a journal (TZFJournal,
// jkCopy) tied to the stream's file when it is one, which then logs each block before the
// write changes it and once the write leaves it. The stream is not cut before Finish (its size
// here is what the writes make it), so a write that fails leaves every byte past the last one
// written as it was, and a put-back rewrites only what was written.
class TZFInPlaceWrite : public TStream {
public:
    // Makes the copy in the first folder that takes it whole: beside the file at path (the
    // stream's file, empty for a stream that is none), else TempDir, else the user's journal
    // folder (a file) or the run's temporary folder (memory): a file's journal only goes where
    // the next open of the file looks for it. A file with more than one name whose journal is
    // not in the user's journal folder gets a link there (else in TempDir) that names it
    // (PlaceJournalPointer), or the journal goes to the next folder. Raises the engine's error,
    // the stream untouched: 19 when no file can be made in any, 46 when none takes the copy
    // whole and flushed.
    TZFInPlaceWrite(TZFBaseArchiver& arc, TStream& target, int64_t from, const QString& path);
    // Puts the stream back unless Finish or PutBack ran.
    ~TZFInPlaceWrite() override;
    TZFInPlaceWrite(const TZFInPlaceWrite&) = delete;
    TZFInPlaceWrite& operator=(const TZFInPlaceWrite&) = delete;
    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void* buffer, qint64 count) override;
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 Size() override { return FSize; }
    void SetSize(qint64 newSize) override;
    TStream& Target() { return FTarget; }
    // Reads what the stream held at position at, before this write: below From() from the
    // stream, from there on from the copy. The number of bytes read (0 past the old end).
    qint64 ReadOriginal(int64_t at, void* buffer, qint64 count);
    int64_t OriginalSize() const { return FOriginalSize; }
    int64_t From() const { return FFrom; }
    // The stream is cut where the writes end it and flushed, the journal records it finished,
    // then the copy is removed (its name before its lock; and its folder flushed, so that no
    // copy of the old bytes comes back to be put back). Raises (46 for a flush that fails)
    // with the copy kept for PutBack.
    void Finish();
    // Puts back what the stream held and removes the copy; false when that failed, the copy
    // then kept.
    bool PutBack();
    // The error to raise for failure when PutBack failed: failure's (46 when it is not the
    // engine's) with a sentence naming the copy and where its bytes belong.
    EZFException KeptCopyError(std::exception_ptr failure) const;

private:
    // A put-back failed: a copy without a name (of a stream that is no file) is written into a
    // new file of its folder, named in KeptCopyError. False.
    bool NameKeptCopy();
    // Logs the blocks of bytes from to to-1 dirty (flushed) unless they are: the blocks left
    // since are logged clean first, after the stream is flushed. False when the journal
    // cannot take it.
    bool WillChange(int64_t from, int64_t to);
    // Appends jrClean records of the dirty blocks (read back from the stream) to log.
    bool CleanRecords(QByteArray& log);
    bool AppendRecords(const QByteArray& log);
    // Removes the journal's name while it is locked, else marks it jsDone; then closes it.
    void DropJournal();
    TZFBaseArchiver& FArc;
    TStream& FTarget;
    int64_t FFrom;
    int64_t FOriginalSize;
    int64_t FSize;
    int64_t FPosition;
    // The end of what was written into the stream (no less than From()).
    int64_t FReached;
    QString FCopyName;
    QString FCopyFolder;
    // The link that names the journal for opens through the file's other names, if any.
    QString FPointerName;
    bool FCopyPrivate = false;
    // The copy's journal names the stream's file (a file, not memory): it logs the blocks.
    bool FTied = false;
    TZFJournal FHeader;
    std::unique_ptr<THandleStream> FCopy;
    int64_t FRecordsEnd = 0;
    // Blocks whose last record says dirty, and blocks whose last record may say clean.
    std::vector<int64_t> FDirty;
    std::vector<int64_t> FCleaned;
    int64_t FHighest = -1;
    int FRun = 1;
    bool FDone = false;
};

// The archive as it was when its rewrite began, read at its own offsets while the rewrite
// runs: from the file itself while a new version is written beside it, or what an in-place
// write overwrites (TZFInPlaceWrite::ReadOriginal) once the file is written in place.
class TZFOriginalArchive : public TStream {
public:
    void Attach(TStream* file, TZFInPlaceWrite* inPlace);
    bool Attached() const { return FFile || FInPlace; }
    qint64 Read(void* buffer, qint64 count) override;
    qint64 Write(const void*, qint64) override { return 0; }
    qint64 Seek(qint64 offset, TSeekOrigin origin) override;
    qint64 Size() override;

private:
    TStream* FFile = nullptr;
    TZFInPlaceWrite* FInPlace = nullptr;
    qint64 FPosition = 0;
};

class TZFBaseArchiver : public TComponent {
    WL_CLASS(TZFBaseArchiver, TComponent)
public:
    explicit TZFBaseArchiver(TComponent* owner);
    ~TZFBaseArchiver() override;

    // Published properties.
    bool ExtractCorruptedFiles() const { return FExtractCorruptedFiles; }
    void SetExtractCorruptedFiles(bool value) { FExtractCorruptedFiles = value; }
    TZFCompressionLevel CompressionLevel() const { return FCompressionLevel; }
    void SetCompressionLevel(TZFCompressionLevel value);
    int CompressionMode() const { return FCompressionMode; }
    // Above 9 raises native error 5 and changes nothing.
    void SetCompressionMode(int value);
    QString CurrentVersion() const { return QStringLiteral("6.92 "); }
    void SetCurrentVersion(const QString&) {}
    const QByteArray& Password() const { return FPassword; }
    virtual void SetPassword(const QByteArray& value) { FPassword = value; }
    const QString& FileName() const { return FFileName; }
    void SetFileName(const QString& value) { FFileName = value; }
    const QString& BaseDir() const { return FBaseDir; }
    void SetBaseDir(const QString& value) { FBaseDir = value; }
    const QString& TempDir() const { return FTempDir; }
    void SetTempDir(const QString& value) { FTempDir = value; }
    TZFSpanningMode SpanningMode() const { return FSpanningMode; }
    // Raises Exception "Cannot set spanning mode on open archive" while open.
    void SetSpanningMode(TZFSpanningMode value);
    const QString& SFXStub() const { return FSFXStub; }
    void SetSFXStub(const QString& value) { FSFXStub = value; }
    TZFOptions* Options() { return &FOptions; }
    TZFSpanningOptions* SpanningOptions() { return &FSpanningOptions; }
    // The file of volume index volume (-1: the last) of a split set: ".z01" ... or, with
    // AdvancedNaming, "_001" before the extension; the last keeps FileName. A self-extracting
    // set (an SFXStub is set, the archive has a prefix, or FileName ends in ".exe") has its
    // first volume under ".exe" and its last under ".zip". With mustExist the upper-case
    // ".Z01" or ".ZIP", the other naming and a first volume's ".exe" are tried too.
    // In smSpanning every volume is FileName (on its own medium), ".exe" for a self-extracting
    // set, or with AdvancedNaming "_001" ... before the extension; with mustExist the other
    // naming and the other extension are tried too.
    QString VolumeName(int volume, bool mustExist) const;
    // The volume open now (while reading or writing a split or spanned set).
    const TZFVolumeNumberInfo& VolumeNumberInfo() const { return FVolumeNumberInfo; }
    const QString& VolumeFileName() const { return FVolumeFileName; }
    TStringList* FileMasks() { return &FFileMasks; }
    TStringList* ExclusionMasks() { return &FExclusionMasks; }
    TStringList* NoCompressionMasks() { return &FNoCompressionMasks; }
    TZip64Mode Zip64Mode() const { return FZip64Mode; }
    void SetZip64Mode(TZip64Mode value) { FZip64Mode = value; }
    uint16_t CompressionMethod() const { return FCompressionMethod; }

    // Public properties.
    bool Active() const { return FActive; }
    void SetActive(bool value);
    bool Exists() const;
    int64_t Size();
    int FileCount();
    bool InUpdate() const { return FUpdateCount > 0; }
    QByteArray Comment() const;
    bool OpenCorruptedArchives() const { return FOpenCorruptedArchives; }
    void SetOpenCorruptedArchives(bool value) { FOpenCorruptedArchives = value; }
    quint32 FileOpenMode() const { return FFileOpenMode; }
    TZFDirManager* DirManager() const { return FDMHandle.get(); }

    // Opening and closing.
    void OpenArchive();
    void OpenArchive(quint32 mode);
    void OpenArchive(TStream* stream, bool create);
    void CloseArchive();
    // Update transactions: changes wait in the directory until the outermost EndUpdate
    // (or closing) commits them; CancelUpdate drops the nesting and the pending changes
    // without writing, so the directory is again the one the file holds.
    void BeginUpdate();
    void EndUpdate();
    void CancelUpdate();
    void SetComment(const QByteArray& value);
    bool InMemory() const { return FInMemory; }
    void SetInMemory(bool value);

    // Changing the archive.
    void AddFiles();
    void AddFiles(const QString& fileMask, int searchAttr = 10431, const QString& exclusionMask = QString());
    void MoveFiles();
    void MoveFiles(const QString& fileMask, int searchAttr = 10431, const QString& exclusionMask = QString());
    void UpdateFiles();
    void UpdateFiles(const QString& fileMask, int searchAttr = 10431, const QString& exclusionMask = QString());
    void DeleteFiles();
    void DeleteFiles(const QString& fileMask, int searchAttr = 10431, const QString& exclusionMask = QString());
    // One item by index, inside a transaction: refreshed from its file as UpdateFiles does
    // (native 24 for a bad index, 25 outside a transaction), or removed (21, 22).
    void UpdateFile(int index);
    void DeleteFile(int index);
    // Without copyToBuffer the item reads count bytes of stream from position when it is
    // written (all that follows position when count <= 0); the stream must live until then.
    void AddFromStream(const QString& fileName, TStream* stream, bool copyToBuffer = true, int64_t position = 0,
                       int64_t count = 0, int attr = 0x20, double dateTime = 0);
    void AddFromBuffer(const QString& fileName, const void* buffer, int count, int attr = 0x20, double dateTime = 0);
    void AddFromString(const QString& fileName, const QString& text, int attr = 0x20, double dateTime = 0);
    void RenameFile(const QString& oldName, const QString& newName);
    void ChangeFilesAttr(const QString& fileMask, uint32_t newAttr);
    void ChangeFilesIntAttr(const QString& fileMask, uint32_t newAttr);
    void ChangeFilesComment(const QString& fileMask, const QByteArray& newComment);

    // Self-extractors and whole-archive utilities.
    // Writes SFXStub followed by the archive to sfxFileName, offsets counted from its start.
    // The new file is put at sfxFileName once complete, as every archive file is written (a
    // failed call leaves what lies there): an ordinary file there keeps its owner, group, mode,
    // attributes and hard links, a link there is replaced and never written through, and a
    // FIFO, a device or a folder there is refused with native error 19. An sfxFileName that is
    // the archive or the stub (by any path or link) replaces that file, a link to it staying;
    // an archive open on it is opened again.
    void MakeSFX(const QString& sfxFileName);
    // Appends all of input to output in 1 MiB pieces; false on a short read or write.
    bool FastFileAppend(TStream& output, TStream& input, const QString& fileName);
    // Rebuilds the closed archive's items into outputFileName, or (without one, or when it
    // names the archive itself by any path) into the archive itself. The repaired archive is
    // written beside its place (or in the temporary folder where that folder takes no new
    // file) and put there once complete, as every archive file is written; an archive that
    // cannot be opened for writing, or a FIFO, a device or a folder at outputFileName, raises
    // native error 36 and is left alone. A damaged item is kept with what
    // could be read of it; an item whose method the engine does not read, whose password
    // prompt was skipped, or that does not decrypt, goes over as stored (record and data
    // unchanged) when it is whole; an item of which nothing could be read is left out. The
    // records are checked against the local headers first. Each item keeps its encryption
    // and the archive its comment. Reading single items never prompts; a failure to write
    // ends the repair with its error (a short write asks OnDiskFull), a cancelled volume
    // request with native error 45, and recovering nothing with native error 35, each
    // leaving the archive as it was and no output behind.
    void RepairArchive(const QString& outputFileName);
    bool IsValidArchiveFile();

    // Searching.
    bool FindFirst(const QString& fileMask, TZFArchiveItem& f, int searchAttr, const QString& exclusionMask);
    bool FindFirst(TZFArchiveItem& f);
    bool FindNext(TZFArchiveItem& f);

    // Extraction and testing.
    void ExtractFiles();
    void ExtractFiles(const QString& fileMask, int searchAttr = 10431, const QString& exclusionMask = QString());
    void TestFiles();
    void TestFiles(const QString& fileMask, int searchAttr = 10431, const QString& exclusionMask = QString());
    void ExtractToStream(const QString& fileName, TStream* stream);
    void ExtractToBuffer(const QString& fileName, void* buffer, int count, int64_t startPosition);
    void ExtractToString(const QString& fileName, QString& text);
    bool IsFilePasswordValid(const QString& fileName, const QByteArray& password);

    // Events.
    TZFProgressEvent OnOverallProgress;
    TZFFileProgressEvent OnFileProgress;
    TZFConfirmOverwriteEvent OnConfirmOverwrite;
    TZFConfirmProcessFileEvent OnConfirmProcessFile;
    TNotifyEvent AfterOpen;
    TZFOnPasswordEvent OnPassword;
    TZFProcessFileFailureEvent OnProcessFileFailure;
    TZFOnDiskFullEvent OnDiskFull;
    TZFOnRequestBlankVolumeEvent OnRequestBlankVolume;
    TZFOnRequestFirstVolumeEvent OnRequestFirstVolume;
    TZFOnRequestLastVolumeEvent OnRequestLastVolume;
    TZFOnRequestMiddleVolumeEvent OnRequestMiddleVolume;
    TZFCopyTempFileProgressEvent OnCopyTempFileProgress;
    TZFOnExtractFileEvent OnExtractFile;
    TZFOnStoreFileEvent OnStoreFile;

    // Built-in dialogs' layout of the password prompt for the dialog font units.
    static void PasswordDialogLayout(int averageWidth, int height, TPasswordDialogRequest& request);

protected:
    virtual void UpdateCompressionMethod() { FCompressionMethod = 0xFFFF; }
    virtual void DoOverallProgress(double progress, TZFProcessOperation operation, TZFProgressPhase phase, bool& cancel);
    virtual void DoFileProgress(const QString& fileName, double progress, TZFProcessOperation operation,
                                TZFProgressPhase phase, bool& cancel);
    virtual void DoConfirmOverwrite(const QString& sourceFileName, QString& destFileName, bool& confirm);
    virtual void DoConfirmProcessFile(const QString& fileName, TZFProcessOperation operation, bool& confirm);
    virtual void DoPassword(const QString& fileName, QByteArray& newPassword, bool& skipFile);
    virtual void DoProcessFileFailure(const QString& fileName, TZFProcessOperation operation, int nativeError,
                                      int errorCode, const QString& errorMessage, TZFAction& action);
    // Volume requests and the disk-full answer: volume numbers are zero-based here (-1 for
    // a plain write that fell short); the events receive them one-based. Without events a
    // spanned set prompts for its media.
    virtual void DoCopyTempFileProgress(double progress, TZFProgressPhase phase, bool& cancel);
    virtual void DoRequestBlankVolume(int volumeNumber, QString& volumeFileName, bool& cancel);
    virtual void DoRequestFirstVolume(QString& volumeFileName, bool& cancel);
    virtual void DoRequestLastVolume(QString& volumeFileName, bool& cancel);
    virtual void DoRequestMiddleVolume(int volumeNumber, QString& volumeFileName, bool& cancel);
    virtual void DoDiskFull(int volumeNumber, const QString& volumeFileName, bool& cancel);
    virtual void DoExtractFile(QString& fileName, uint32_t& fileAttr, const QByteArray& comment);
    virtual void DoStoreFile(QString& fileName, uint32_t& fileAttr, QByteArray& comment,
                             const QString& originalFileName);

    uint16_t FCompressionMethod = 0xFFFF;
    bool FUnicodeFilenames = false;
    TZFCryptoAlgorithm FEncryptionMethod = caPkzipClassic;
    bool isZIPFormat = false;
    TZip64Mode FZip64Mode = zmAuto;

private:
    friend class TZFDirManager;
    friend class TZipArchiver;
    friend class TZFInPlaceWrite;
    void CheckOpen() const;
    void CheckSplit() const;
    bool IsReadOnlyOpen() const;
    // The commit of the outermost transaction and its parts.
    // False when the commit was cancelled or aborted (and rolled back).
    bool Commit();
    // Puts the directory and the archive back as they were before the commit; raises failure
    // (or the error naming a kept copy of the archive) when given one.
    void Rollback(std::exception_ptr failure);
    // Writing the archive file (ZipArchiver_File.cpp).
    // Whether changes to the archive go to a new file written beside it and put in its place
    // by a rename once complete: an archive file of its own (not in memory, not a caller's
    // stream, not a set of volumes or a set's temporary file) that such a file can replace
    // with nothing lost (CanReplaceByRename).
    bool ReplacesFile() const;
    // Starts rewriting the archive from position cut on: into a new version beside the file
    // (ReplacesFile) or in place over a complete copy of what follows cut. The archive's
    // stream and the directory write to the rewrite from now on, positioned at cut, and
    // FOriginal reads what the archive held. A new version that finds no room beside the file
    // (ENoRoomBeside) gives way to the in-place write. Raises the engine's error, the archive
    // untouched, when it cannot start.
    void BeginRewrite(int64_t cut);
    // The rewrite is complete (its directory written): the archive is the new version, flushed,
    // read and written from now on. Raises with the rewrite still open for AbandonRewrite.
    void FinishRewrite();
    // Drops the rewrite under way, if any: the archive's bytes, stream and directory end state
    // are as before. Returns what to raise: failure, or, when an in-place rewrite could not be
    // put back, the error naming the file that keeps the archive's original bytes.
    std::exception_ptr AbandonRewrite(std::exception_ptr failure);
    // The new version beside the archive file (its real file when FileName is a link), holding
    // the first keep bytes of the archive, with its journal (TZFJournal, jkNewVersion). False,
    // nothing left beside the file, when there is no room beside it for them.
    bool BeginReplacement(int64_t keep);
    // A write of the new version beside the archive file found no room (a full file system, a
    // quota, a file size limit): the rewrite goes on in the file itself, over a copy of what
    // it overwrites, holding what the new version held past the cut, and the new version is
    // removed. False, nothing changed, when that cannot be (no room for the copy or for what
    // the file must take). Before the new version holds the cut, raises ENoRoomBeside for its
    // maker to write in place from the start; so does a new file beside a file that
    // PlaceArchiveFile writes (FBesideFile).
    bool TakeRewriteInPlace();
    WL_EXCEPTION(ENoRoomBeside, Exception)
    // Puts right what writes of the archive file at name that were killed midway left: a copy
    // of what an in-place write overwrote is put back, a new version never placed is removed,
    // with their journals (TZFJournal), beside the file, in TempDir and in the runs' temporary
    // folders. Journals of other files, of other users, of writes still running, and copies for
    // a file this process cannot write, are left alone.
    void PutRightKilledCommits(const QString& name);
    // Where a new spanned set is staged besides the folder of its name: TempDir, else the user's
    // journal folder (made when make is set), which outlive the run.
    QStringList SpanStagingFolders(bool make = false) const;
    // Puts the new version in place: flushed, given the old file's owner, group, mode and
    // attributes and renamed over it while the name still names the file opened; otherwise
    // written into the old file in place (WriteInPlaceFrom). Raises with the new version
    // still pending.
    void FinishReplacement();
    void AbandonReplacement();
    // Writes source from position from on into file (the file at path) in place, over a
    // complete copy of what file holds from there, so that file ends as source. Raises the
    // failure with file as before, or the error naming the copy when file could not be put back.
    void WriteInPlaceFrom(TStream& file, TStream& source, int64_t from, const QString& path);
    // Puts content (a complete archive file, read from its start) at name: into a new file
    // beside name that replaces what lies there with its owner, group, mode and attributes,
    // or, where that cannot be or finds no room, written into the file at name in place
    // (WriteInPlaceFrom). A file at name is first put right (PutRightKilledCommits), and the
    // new file beside it has its journal. contentFile, when not empty, is the file content
    // reads, taken itself where it lies beside name. Nothing or a link at name: the new file
    // takes the name (a link is replaced, never followed). A folder, a FIFO or a device at
    // name, a regular file that is not the one expected names, or no file that can take the
    // name, raise native error failure with the name, nothing changed.
    void PlaceArchiveFile(const QString& name, TStream& content, const QString& contentFile, int failure,
                          const TFileIdentity* expected);
    // Where a copy of what an in-place write overwrites goes: beside the archive file (name's
    // folder, when given), else TempDir, else the user's journal folder (a file named; the
    // folders an open of it searches), or the run's temporary folder (no file named).
    QStringList CopyFolders(const QString& name) const;
    QString TemporaryFolder() const;
    bool WriteItem(int index, TZFAction& action);
    // Copies item i of CDir from the temporary copy: the saved item it is, under its new
    // name when it was renamed.
    void CopyItem(int index);
    // Writes the item that before describes, as stored in source with its local header at
    // headerAt, at the archive's position: item takes that offset, and a new local header
    // when its name differs from before's.
    void CopyStoredItem(TDirItem& item, const TDirItem& before, TStream& source, int64_t headerAt);
    // RepairArchive's work; an allocation failure leaves it as std::bad_alloc.
    void RepairArchiveTo(const QString& outputFileName);
    bool CompressSource(TDirItem& item, TStream* source, int64_t sourceSize, bool& cancelled);
    // Writes to the archive stream through the disk-full handling; a cancel there raises
    // EWriteCancelled, which the operation ends as a cancel (silent, should it escape).
    void WriteArchive(const void* data, int64_t count);
    WL_EXCEPTION(EWriteCancelled, EAbort)
    // Deletes the sources of the moved items of items, the directory of a complete commit.
    void DeleteMovedSources(const TZFDirArray& items, TZFAction& action);
    // Copies the committed temporary file of a new split or spanned set onto its volumes; the
    // set's last file takes its name as a new archive file does (PlaceArchiveFile), so that
    // whatever lay at a name stays as it was until the set is complete. Then the set is read
    // through its last volume. A failure closes the archive and passes on.
    void WriteNewSet();
    // Puts the volume file written at the name name (PlaceArchiveFile); the written file is gone
    // afterwards.
    void PlaceVolume(const QString& written, const QString& name);
    // The volumes of a new set, filled in order (ZipArchiver_Volumes.cpp).
    class TVolumeOutput;
    // Copies the committed single file onto output's volumes, from the first one on: the
    // directory records get each item's volume and offset. Returns the last volume's index.
    int DistributeVolumes(TVolumeOutput& output);
    // Asks for volume index volume of a new set until a medium with room is given; its
    // name, and the free space found there. A cancel raises native error 45.
    QString AcceptBlankVolume(int volume, int64_t& freeSpace);
    // Asks for volume index volume (of last, the last index) of a spanned set until its file
    // exists; a cancel raises native error 45.
    QString RequestVolume(int volume, int last);
    // Puts the open last volume of a spanned (or split) set (its index) under a reader that
    // asks for the other volumes when they are needed; a file given that is not the volume
    // asked for is refused and asked for again, the same file twice ends with native error 45.
    void ReadSpannedSet(int lastVolume, TZFSpanningMode mode = smSpanning);
    // Recognises the set whose last volume (lastName, holding the end record of volume
    // lastDisk) is open, puts its volumes under one stream and loads the directory.
    void LoadVolumeSet(const QString& lastName, uint32_t lastDisk);
    // The file holds volume index volume of the open set, as far as the directory tells.
    bool VolumeIsRight(int volume, TStream& file) const;
    // Nothing on volume index volume of the open set vouches for the file given for it: no
    // local header or directory record stands there, and it is not the last volume.
    bool VolumeHoldsOnlyData(int volume) const;
    // After data between from and to in the open set failed its check: each volume there that
    // holds only data is asked for again, and a file given anew takes its place (true: the
    // data is read again). False when no such volume is there (nor a set); the same files
    // again, or a cancel, raise native error 45.
    bool AskAgainForDataVolumes(int64_t from, int64_t to);
    // Keeps what tells the open set's last volume from the others.
    void RememberLastVolume(TStream& last);
    // The archive's name: while it is open, FileName as it resolved when it was opened, so that
    // a change of the current folder (or of FileName) moves none of its files; FileName else.
    const QString& ArchiveName() const { return FOpenedName.isEmpty() ? FFileName : FOpenedName; }
    // The file mode OpenArchive() opens name in: create when it does not exist, else
    // read-write with writes denied to others (which the open turns into reading with sharing
    // where another component holds the file).
    quint32 OpenModeFor(const QString& name) const;
    // OpenArchive with mode on the archive at name (absolute; empty in memory), the name the
    // archive then keeps until it is closed. Errors name FileName. With readIfHeld (the open
    // without a mode) an existing file that another component holds, or that this process
    // cannot write, is opened for reading with sharing instead (OpenArchiveFile).
    void OpenArchiveAt(const QString& name, quint32 mode, bool readIfHeld = false);
    // Opens the archive file fileName in mode. A mode that writes takes the file's lock and
    // keeps it while the file stays open, so that one component at a time writes it: where
    // another open file holds the lock, the open fails as a share that denies writing does
    // (EFOpenError), or, with readIfHeld, opens the file for reading with sharing instead
    // (FFileOpenMode follows). The lock is that of the file the name still names once it is
    // taken. Where files take no locks the file opens as asked; create is never locked.
    TFileStream* OpenArchiveFile(const QString& fileName, quint32 mode, bool readIfHeld);
    // The regular file at name (a link there is not followed) opened for reading and locked, so
    // that no open starts writing it while it is replaced; null when it cannot be opened. held
    // is set when another open file holds its lock: a component writes it, and it must be
    // neither replaced nor written over.
    static std::unique_ptr<TExistingFileStream> HoldExistingFile(const QString& name, bool& held);
    // What the engine's error adds when a file at a name is refused for that reason.
    static QString HeldElsewhereDetail();
    // FileName ends in ".exe": the archive is a self-extractor, itself the first volume of a set.
    bool IsSelfExtractorName() const;
    // The archive is a self-extractor by its name, its SFXStub or its prefix.
    bool IsSelfExtracting() const;
    // Fixes the archive file as opened under name (its real path and identity), for a single
    // file archive.
    void FixArchiveFile(const QString& name);
    // Opens the archive's name or, when it is no end record's volume and lies on removable
    // media, the last volume of its spanned set, in FFileOpenMode (OpenArchiveFile); true when
    // an end record was found.
    bool OpenLastVolume(bool readIfHeld, QString& lastName);
    // Joins the volumes before the last one (the open file, named lastName) in front of it;
    // false when one is missing.
    bool JoinVolumes(const QString& lastName);
    // Adding.
    void AddByMasks(const QStringList& masks, int searchAttr, const QStringList& exclusions, bool move);
    void ScanMask(const QString& folder, const QString& mask, int searchAttr, const QStringList& exclusions,
                  bool move, std::vector<std::pair<uint64_t, uint64_t>>& visited);
    // False when the path is excluded or declined: a folder not taken is not entered.
    bool ConsiderPath(const QString& path, bool folder, int attributes, int64_t size, uint32_t dosTime,
                      const QStringList& exclusions, bool move);
    bool Excluded(const QString& path, const QStringList& exclusions) const;
    // The file the archive is written to (not while it is in memory), or the temporary file a
    // new set lives in until it goes onto its volumes: never a source of its own update.
    bool IsOwnFile(const QString& path) const;
    // The item for stored name N: an existing one that the overwrite mode lets go, or a new
    // one; -1 when the existing item stays. With appendNew it is always a new one, beside any
    // item of that name.
    int FindOrAddItem(QString name, uint32_t& attributes, QByteArray& comment, const QString& original,
                      uint32_t dosTime, bool appendNew = false);
    // AddFromStream, with appendNew as for FindOrAddItem; the item's index, or -1 when an
    // existing item stays.
    int AddStreamItem(const QString& fileName, TStream* stream, bool copyToBuffer, int64_t position, int64_t count,
                      int attr, double dateTime, bool appendNew);
    void FillItem(TDirItem& item, const QString& name, bool folder, uint32_t dosTime, const QString& source);
    // Gives an item a new name, remembering the one it has in the file.
    void RenameItem(int index, const QString& renamed);
    void ChangeItems(const QString& fileMask, int notFound, const std::function<void(TDirItem&)>& change,
                     TZFProcessOperation operation);
    void CheckNoTransaction() const;
    void FreeArchiveStream();
    bool SearchFrom(TZFArchiveItem& f);
    bool ItemMatches(const TDirItem& item, const TInternalSearchRec& search) const;
    void FillArchiveItem(int index, TZFArchiveItem& f) const;
    int TagFiles(const QString& fileMask, int searchAttr, const QString& exclusionMask, bool useProperties);
    // The item loop: each tagged item is confirmed, then extracted, tested, updated or
    // deleted; failures go to OnProcessFileFailure, and a cancel or Abort cancels the update.
    void ProcessTagged(TZFProcessOperation operation);
    int FindItemForStream(const QString& fileName);
    void ExtractItemToFile(int index, const QString& destinationBase);
    // The new file an item is extracted into: target itself, or with beside a new file under a
    // free name in target's folder (created tells which). Raises native error 19 with target.
    std::unique_ptr<TNewFileStream> CreateExtractedFile(const QString& target, unsigned rights, bool beside,
                                                        QString& created);
    void TestItem(int index);
    // Extracts an item's data into stream; false when the item failed its checks (and no
    // error was due), true otherwise. skipped receives whether the user skipped the file.
    bool ExtractItemData(int index, TStream* stream, int64_t startPosition, int64_t count, bool& skipped);
    // One reading of an item's data for ExtractItemData; when the data was read (its password,
    // if any, passed its check) and failed its check, failedDataEnd is where the data ends.
    bool ReadItemData(int index, TStream* stream, int64_t startPosition, int64_t count, bool& skipped,
                      int64_t& failedDataEnd);
    // Reads item's local header from the archive stream; false when none of this format's
    // signature stands there.
    bool ReadLocalHeader(const TDirItem& item, TZFZipLocalHeader& local);
    bool WriteOutput(TStream* stream, const uint8_t* data, int64_t count);
    bool ReportProgress(const QString& name, int64_t done, int64_t maximum);

    bool FExtractCorruptedFiles = false;
    TZFCompressionLevel FCompressionLevel = ZipArchiver::clFastest;
    int FCompressionMode = 1;
    QByteArray FPassword;
    QString FFileName;
    // FileName made absolute when the archive was opened (ArchiveName); empty while closed or
    // in memory.
    QString FOpenedName;
    QString FBaseDir;
    QString FTempDir;
    QString FSFXStub;
    TZFSpanningMode FSpanningMode = smNone;
    TZFOptions FOptions;
    TZFSpanningOptions FSpanningOptions;
    TStringList FFileMasks;
    TStringList FExclusionMasks;
    TStringList FNoCompressionMasks;
    bool FOpenCorruptedArchives = true;

    QString FCurrentDir;
    int FUpdateCount = 0;
    bool FActive = false;
    bool FIsCustomStream = false;
    quint32 FFileOpenMode = 0;
    int FProcessedFileNo = 0;
    int FProcessedFileCount = 0;
    bool FCancel = false;
    bool FProgressEnabled = true;
    // The operation an item's data progress reports: poTest while the loop tests.
    TZFProcessOperation FProgressOperation = poExtract;
    bool FSkipFile = false;
    int64_t FProgressMax = 0;
    bool FNoPasswordEvent = false;
    bool FUpdated = false;
    bool FInMemory = false;
    int64_t FTotalBytes = 0;
    int64_t FProcessedBytes = 0;
    // The archive file as opened: its real path and its identity, fixed when it is opened.
    QString FArchivePath;
    TFileIdentity FArchiveIdentity;
    // Where the item copier reads the items the file holds, at their offsets in it.
    TZFOriginalArchive FOriginal;
    // The rewrite under way (BeginRewrite): in place, or a new version of the archive file
    // beside it, with the archive's own stream while the new file takes the writes; where the
    // rewrite starts, and the directory's end state that describes the archive as it was.
    std::unique_ptr<TZFInPlaceWrite> FInPlace;
    int64_t FRewriteCut = 0;
    struct TDirEndState {
        TZFZipCentralDirEnd CentralDirEnd;
        TZFZip64CentralDirEnd Zip64CentralDirEnd;
        TZFZip64CentralDirEndLocator Zip64CentralDirEndLocator;
        QByteArray ArchiveComment;
        int64_t StubSize = 0;
        int64_t CentralDirOffset = 0;
        bool FZip64 = false;
    };
    TStream* FReplaced = nullptr;
    QString FReplacementName;
    QString FReplacedName;
    // A new file written beside a file that can be written in place instead: a write to it that
    // finds no room gives way to the in-place write (TakeRewriteInPlace).
    TStream* FBesideFile = nullptr;
    TDirEndState FRewriteState;
    // The archive file is one this component made for the operation under way, which removes
    // it on failure (a repair's output): commits write it in place (over a copy of what they
    // overwrite, kept beside it).
    bool FWriteInPlace = false;
    // A new split or spanned set lives in this temporary file (a split set's beside its name,
    // a spanned set's in TempDir) until it is copied onto its volumes; FSpanDiscarded is set
    // when its transaction was cancelled or failed (closing writes no volume).
    QString FSpanStaging;
    bool FSpanDiscarded = false;
    // Set while repairing or probing an archive: a file without an end record is a damaged
    // archive then, never a volume of a spanned set.
    bool FSingleFileOpen = false;
    TZFVolumeNumberInfo FVolumeNumberInfo;
    QString FVolumeFileName;
    std::unique_ptr<TZFDirManager> FDMHandle;
    TStream* FCompressedStream = nullptr;
    // Per item loop: the destination's real path, and whether targets are on removable media
    // (-1 until asked).
    QString FCanonicalBaseOf;
    QString FCanonicalBase;
    int FRemovableTarget = -1;
    std::unique_ptr<uint8_t[]> FInputBuffer;
    std::unique_ptr<uint8_t[]> FOutputBuffer;
    // The item writer's chunk buffers, kept from item to item (sizes in bytes).
    std::unique_ptr<uint8_t[]> FWriteInput;
    std::unique_ptr<uint8_t[]> FWriteOutput;
    size_t FWriteInputSize = 0;
    size_t FWriteOutputSize = 0;
};

class TZipArchiver : public TZFBaseArchiver {
    WL_CLASS(TZipArchiver, TZFBaseArchiver)
public:
    explicit TZipArchiver(TComponent* owner);
    bool UnicodeFilenames() const { return FUnicodeFilenames; }
    void SetUnicodeFilenames(bool value) { FUnicodeFilenames = value; }
    TZFCryptoAlgorithm EncryptionMethod() const { return FEncryptionMethod; }
    void SetEncryptionMethod(TZFCryptoAlgorithm value) { FEncryptionMethod = value; }
    // Appends the items of another archive (read-only, shared) under the overwrite mode.
    void MergeWith(const QString& archiveFileName);

protected:
    void UpdateCompressionMethod() override { FCompressionMethod = CompressionMode() != 0 ? 8 : 0; }
};

// The lock around the item loops of every component.
void ZipEngineEnter();
void ZipEngineLeave();
