#pragma once
// The registry: a file-backed store of keys and typed values, TRegistry over it, computed
// keys and change notifications.
//
// Store. The roots HKEY_CURRENT_USER and HKEY_LOCAL_MACHINE each live in one text file of
// the configuration folder (ConfigFolder(): "HKCU.reg" and "HKLM.reg"); the other roots
// exist as values and open nothing. A file holds one "[Key\Path]" line per key followed by
// its values, one a line:
//     "name"="text"              string (REG_SZ); @ instead of "name" is the default value
//     "name"=expand:"text"       expandable string (REG_EXPAND_SZ)
//     "name"=dword:0000002a      32-bit number (REG_DWORD), hexadecimal
//     "name"=hex:01,02,ff        binary (REG_BINARY)
//     "name"=hex(7):..           any other type, as raw bytes
// Texts escape \\, \", \r, \n, \t and other control characters as \uXXXX. A key whose line
// is missing exists when one of its subkeys has a line. Key paths are separated by "\" and
// compared without case.
// Every operation reads the file afresh, so a write by another process is seen at once.
// Every change is a read-modify-write under an exclusive flock of "registry.lock" in the
// same folder, written atomically (temporary file + rename): two processes never lose each
// other's values and a reader never sees half a file.
//
// Computed keys. RegisterComputedRegistryKey serves a read-only key whose values a function
// computes on each open (HKLM\HARDWARE\DEVICEMAP\SERIALCOMM from the serial port map).
//
// Change notifications. A change of a key's values, or the creation or deletion of a key,
// is reported with the root, the key's path and what changed: at once for writes of this process (on the
// writing thread), and through inotify on the store's folder for writes of other processes
// (on the registry's watcher thread, which runs while anyone is subscribed).
//
// Error model: TRegistry's Boolean calls report failure by their result; reads of a value
// of the wrong type raise ERegistryException "Invalid data type for '<name>'", failed writes
// raise ERegistryException "Failed to set data for '<name>'", a failed CreateKey raises
// ERegistryException "Failed to create key <key>".
// Thread-safety: the store and the notification functions may be used from any thread; a
// TRegistry object belongs to one thread at a time.
#include <QByteArray>
#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class TStrings;

// A registry root (the Windows values, so they travel in messages unchanged).
using HKEY = quint32;
inline constexpr HKEY HKEY_CLASSES_ROOT = 0x80000000u;
inline constexpr HKEY HKEY_CURRENT_USER = 0x80000001u;
inline constexpr HKEY HKEY_LOCAL_MACHINE = 0x80000002u;
inline constexpr HKEY HKEY_USERS = 0x80000003u;
inline constexpr HKEY HKEY_PERFORMANCE_DATA = 0x80000004u;
inline constexpr HKEY HKEY_CURRENT_CONFIG = 0x80000005u;
inline constexpr HKEY HKEY_DYN_DATA = 0x80000006u;

// Value types as stored.
inline constexpr quint32 REG_NONE = 0;
inline constexpr quint32 REG_SZ = 1;
inline constexpr quint32 REG_EXPAND_SZ = 2;
inline constexpr quint32 REG_BINARY = 3;
inline constexpr quint32 REG_DWORD = 4;
inline constexpr quint32 REG_MULTI_SZ = 7;
inline constexpr quint32 REG_QWORD = 11;

// Access rights; only the difference between reading and writing is enforced.
inline constexpr quint32 KEY_QUERY_VALUE = 0x0001;
inline constexpr quint32 KEY_SET_VALUE = 0x0002;
inline constexpr quint32 KEY_CREATE_SUB_KEY = 0x0004;
inline constexpr quint32 KEY_ENUMERATE_SUB_KEYS = 0x0008;
inline constexpr quint32 KEY_NOTIFY = 0x0010;
inline constexpr quint32 KEY_CREATE_LINK = 0x0020;
inline constexpr quint32 KEY_WOW64_64KEY = 0x0100;
inline constexpr quint32 KEY_WOW64_32KEY = 0x0200;
inline constexpr quint32 KEY_READ = 0x20019;
inline constexpr quint32 KEY_WRITE = 0x20006;
inline constexpr quint32 KEY_EXECUTE = KEY_READ;
inline constexpr quint32 KEY_ALL_ACCESS = 0xF003F;

enum TRegDataType { rdUnknown, rdString, rdExpandString, rdInteger, rdBinary };

// One value: its name ("" is the key's default value), type and raw data as Windows keeps
// it (strings as UTF-16LE with a terminating zero, numbers as 4 little-endian bytes).
struct TRegistryValue {
    QString Name;
    quint32 Type = REG_NONE;
    QByteArray Data;

    static TRegistryValue String(const QString& name, const QString& text);
    static TRegistryValue ExpandString(const QString& name, const QString& text);
    static TRegistryValue Integer(const QString& name, qint32 value);
    static TRegistryValue Binary(const QString& name, const QByteArray& bytes);
    TRegDataType DataType() const;
    bool operator==(const TRegistryValue&) const = default;
};

// The file that holds root's keys ("" for roots without a store).
QString RegistryStoreFileName(HKEY root);

// Computes the values of a computed key; called on every open of the key, on the thread
// that opens it.
using TComputedRegistryValues = std::function<std::vector<TRegistryValue>()>;
// Serves root\keyPath from values (replacing an earlier registration of that key). The key
// and its parents exist for reading; the key is read-only and has no subkeys.
void RegisterComputedRegistryKey(HKEY root, const QString& keyPath, TComputedRegistryValues values);
void UnregisterComputedRegistryKey(HKEY root, const QString& keyPath);

// What changed at a key (a combination): its values, its creation, its deletion. A key
// created with values reports both.
inline constexpr unsigned RegistryValuesChanged = 1;
inline constexpr unsigned RegistryKeyCreated = 2;
inline constexpr unsigned RegistryKeyDeleted = 4;

// Told that root\keyPath changed in the ways changes says. Runs on the thread that wrote
// (this process) or on the registry watcher thread (another process); keep it short and
// never block in it on a thread that may unsubscribe.
using TRegistryChangeCallback = std::function<void(HKEY root, const QString& keyPath, unsigned changes)>;
using TRegistrySubscription = quint64;
TRegistrySubscription SubscribeRegistryChanges(TRegistryChangeCallback callback);
// After this returns the callback is not running and will not run again (when called from
// inside the callback itself, it returns at once and the callback is not called again).
void UnsubscribeRegistryChanges(TRegistrySubscription subscription);

enum class TRegistryWaitResult { Changed, Timeout, Cancelled };

// The change filter of a waiter (RegNotifyChangeKeyValue's): subkeys created or deleted, and
// values changed. The store has no attributes or security, so those two never report.
inline constexpr quint32 REG_NOTIFY_CHANGE_NAME = 0x1;
inline constexpr quint32 REG_NOTIFY_CHANGE_ATTRIBUTES = 0x2;
inline constexpr quint32 REG_NOTIFY_CHANGE_LAST_SET = 0x4;
inline constexpr quint32 REG_NOTIFY_CHANGE_SECURITY = 0x8;

// Waits for changes of one key, the way a Windows program waits on
// RegNotifyChangeKeyValue: with REG_NOTIFY_CHANGE_LAST_SET in the filter a change of the
// key's values (with watchSubtree: of any key at or below it), with REG_NOTIFY_CHANGE_NAME
// the creation or deletion of the key or of a direct subkey (with watchSubtree: of any key
// below it) sets the waiter; Wait returns Changed and clears it. Changes between two waits
// are not lost. Cancel (from any thread) makes every current and later Wait return
// Cancelled.
class TRegistryChangeWaiter {
public:
    TRegistryChangeWaiter(HKEY root, const QString& keyPath, bool watchSubtree,
                          quint32 filter = REG_NOTIFY_CHANGE_NAME | REG_NOTIFY_CHANGE_LAST_SET);
    ~TRegistryChangeWaiter();
    TRegistryChangeWaiter(const TRegistryChangeWaiter&) = delete;
    TRegistryChangeWaiter& operator=(const TRegistryChangeWaiter&) = delete;

    // timeoutMs < 0 waits without a time limit.
    TRegistryWaitResult Wait(int timeoutMs);
    void Cancel();

    struct TState;

private:
    std::shared_ptr<TState> FState;
    TRegistrySubscription FSubscription = 0;
};

// Stops the watcher thread (subscriptions stay, but other processes' writes are no longer
// reported until the next subscription). Called at program end.
void FinalizeRegistry();

// The class library's registry object: a root, an open key and its values.
class TRegistry {
public:
    explicit TRegistry(quint32 access = KEY_ALL_ACCESS);
    virtual ~TRegistry();
    TRegistry(const TRegistry&) = delete;
    TRegistry& operator=(const TRegistry&) = delete;

    HKEY RootKey() const { return FRootKey; }
    // Closes the open key.
    void SetRootKey(HKEY rootKey);
    quint32 Access() const { return FAccess; }
    void SetAccess(quint32 access) { FAccess = access; }
    // The open key's path from the root, without a leading "\" ("" for none or the root).
    const QString& CurrentPath() const { return FCurrentPath; }
    bool HasCurrentKey() const { return FKeyOpen; }

    // Opens key: relative to the open key unless it starts with "\". With canCreate a
    // missing key is created (not with read-only access, not below a computed key). On
    // failure the open key stays as it was.
    bool OpenKey(const QString& key, bool canCreate);
    bool OpenKeyReadOnly(const QString& key);
    void CloseKey();
    // Creates key (relative as for OpenKey) without opening it.
    bool CreateKey(const QString& key);
    // Deletes key with all its subkeys and values; false when it does not exist or cannot
    // be deleted.
    bool DeleteKey(const QString& key);
    bool KeyExists(const QString& key);
    bool HasSubKeys();

    bool ValueExists(const QString& name);
    bool DeleteValue(const QString& name);
    // Replace the content of strings with the open key's value names / subkey names.
    void GetValueNames(TStrings& strings);
    void GetKeyNames(TStrings& strings);
    TRegDataType GetDataType(const QString& name);
    // The value's size in bytes, -1 when it does not exist.
    int GetDataSize(const QString& name);

    // A missing or empty value reads ""; a value that is not a string raises.
    QString ReadString(const QString& name);
    void WriteString(const QString& name, const QString& value);
    void WriteExpandString(const QString& name, const QString& value);
    // A missing value or one that is not a 32-bit number raises.
    int ReadInteger(const QString& name);
    void WriteInteger(const QString& name, int value);
    bool ReadBool(const QString& name);
    void WriteBool(const QString& name, bool value);
    // Copies a binary (or unknown-type) value into buffer; returns its size, 0 when it does
    // not exist. A value of another type or larger than bufferSize raises.
    int ReadBinaryData(const QString& name, void* buffer, int bufferSize);
    QByteArray ReadBinaryData(const QString& name);
    void WriteBinaryData(const QString& name, const void* buffer, int size);
    void WriteBinaryData(const QString& name, const QByteArray& bytes);

private:
    QString ResolvePath(const QString& key) const;
    bool FindValue(const QString& name, TRegistryValue& value);
    std::vector<TRegistryValue> CurrentValues();
    void PutValue(const TRegistryValue& value);
    bool ReadOnlyAccess() const;

    HKEY FRootKey = HKEY_CURRENT_USER;
    quint32 FAccess;
    bool FKeyOpen = false;
    bool FKeyReadOnly = false;
    bool FKeyComputed = false;
    QString FCurrentPath;
    std::vector<TRegistryValue> FComputedValues;
};
