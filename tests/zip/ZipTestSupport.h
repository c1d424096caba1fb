#pragma once
// Shared by the ZIP engine's tests.
#include "zip/ZFExcept.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipBuilder.h"

#include <QByteArray>
#include <QDir>
#include <QStringList>

#include <csignal>
#include <cstdint>
#include <map>
#include <sys/resource.h>

// The native error an operation raises, or -1 when it raises none.
template <class F>
int NativeErrorOf(F&& operation)
{
    try {
        operation();
    } catch (const EZFException& error) {
        return error.NativeError();
    }
    return -1;
}

// Bytes that do not compress, the same for the same seed.
inline QByteArray NoiseBytes(int size, uint32_t seed)
{
    QByteArray data(size, '\0');
    for (char& byte : data) {
        seed = seed * 1103515245u + 12345u;
        byte = char(seed >> 24);
    }
    return data;
}

// Stored items "i00.bin", "i01.bin" ... of size bytes each, noise that does not compress.
inline std::map<QString, QByteArray> NumberedItems(int count, int size, uint32_t seed)
{
    std::map<QString, QByteArray> items;
    for (int i = 0; i < count; ++i)
        items[QString("i%1.bin").arg(i, 2, 10, QChar('0'))] = NoiseBytes(size, seed + uint32_t(i));
    return items;
}

// An archive of items stored as they are.
inline QByteArray StoredArchive(const std::map<QString, QByteArray>& items)
{
    std::vector<ZipTest::Entry> entries;
    for (const auto& [name, data] : items) {
        ZipTest::Entry entry;
        entry.Name = name.toUtf8();
        entry.Data = data;
        entry.Method = 0;
        entries.push_back(entry);
    }
    return ZipTest::Build(entries);
}

// The items of an archive held in bytes, read back by the engine; one "(unreadable)" item
// with the error's text when it cannot be read.
inline std::map<QString, QByteArray> ItemsOf(const QByteArray& bytes)
{
    std::map<QString, QByteArray> items;
    TMemoryStream stream;
    stream.Write(bytes.constData(), bytes.size());
    TZipArchiver zip(nullptr);
    try {
        zip.OpenArchive(&stream, false);
        for (int i = 0; i < zip.DirManager()->CDir.Count(); ++i) {
            const QString name = zip.DirManager()->CDir.GetItemPtr(i)->Name;
            TMemoryStream data;
            zip.ExtractToStream(name, &data);
            items[name] = data.Bytes();
        }
    } catch (const Exception& error) {
        items["(unreadable)"] = error.Message().toUtf8();
    }
    return items;
}

// Every entry of a folder, hidden ones too.
inline QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// While it lives, no file of this process grows past limit bytes (0: no limit): a write that
// would fails short, as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t limit)
    {
        if (limit == 0 || getrlimit(RLIMIT_FSIZE, &Saved) != 0)
            return;
        OldHandler = signal(SIGXFSZ, SIG_IGN);
        struct rlimit lower = Saved;
        lower.rlim_cur = limit;
        Active = setrlimit(RLIMIT_FSIZE, &lower) == 0;
    }
    ~FileSizeLimit()
    {
        if (Active)
            setrlimit(RLIMIT_FSIZE, &Saved);
        if (OldHandler != SIG_ERR)
            signal(SIGXFSZ, OldHandler);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    struct rlimit Saved {};
    sighandler_t OldHandler = SIG_ERR;
    bool Active = false;
};
