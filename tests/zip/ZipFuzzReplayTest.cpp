// Replays the fuzz entry over saved crashers and a hostile table: every truncation and many
// single-byte changes of small archives, plus the damaged shapes of the unit tests.
#include "zip/ZipBuilder.h"
#include "zip/ZipFuzzEntry.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

using namespace ZipTest;

namespace {

// There is nothing to assert on the result: FuzzZipArchive swallows the engine's Exception, so a
// replay fails only through a crash, a sanitizer report, a hang or some other exception type.
void Replay(const QByteArray& bytes)
{
    FuzzZipArchive(reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size()));
}

// The encrypted items use "secret", the password FuzzZipArchive sets, so that their intact bytes
// can get past the password check to the reading behind it.
std::vector<QByteArray> Seeds()
{
    Options zip64;
    zip64.Zip64 = true;
    Options prefixed;
    prefixed.Prefix = "stub";
    prefixed.Comment = "comment";
    return {
        Build({Entry{.Name = "a.txt", .Data = "hello hello hello"}, Entry{.Name = "d/", .Data = "", .Method = 0}}),
        Build({Entry{.Name = "s", .Data = "stored", .Method = 0, .Password = "secret"},
               Entry{.Name = "p", .Data = "deflated", .Password = "secret", .Descriptor = true}}),
        Build({Entry{.Name = "z", .Data = "zip64 record"}}, zip64),
        Build({Entry{.Name = "x", .Data = "prefixed"}}, prefixed),
    };
}

} // namespace

TEST(ZipFuzzReplay, SavedCrashers)
{
    const QDir crashers(QStringLiteral(WIRELOOK_ZIP_CRASHERS));
    for (const QString& name : crashers.entryList(QDir::Files)) {
        QFile file(crashers.filePath(name));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Names the crasher in failures reported while it is replayed.
        SCOPED_TRACE(name.toStdString());
        Replay(file.readAll());
    }
}

TEST(ZipFuzzReplay, TruncationsAndByteChanges)
{
    for (const QByteArray& seed : Seeds()) {
        // Both ends count: length 0 replays an empty input, and the full size the undamaged seed.
        for (int length = 0; length <= seed.size(); ++length)
            Replay(seed.left(length));
        for (int at = 0; at < seed.size(); ++at)
            for (uint8_t value : {uint8_t(0x00), uint8_t(0xFF), uint8_t(seed[at] ^ 0x80)}) {
                // A fresh copy for each value keeps changes from piling up; 0x50, for instance,
                // becomes 0x00, 0xFF and 0xD0 in turn.
                QByteArray changed = seed;
                changed[at] = char(value);
                Replay(changed);
            }
    }
}
