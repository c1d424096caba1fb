// The engine's errors and the name index: messages with their native-error digits, the map
// from native errors to messages, the zlib checks, the hash of the index and its lookups, and
// the component's published properties.
#include "platform/core/Component.h"
#include "platform/core/Properties.h"
#include "zip/ZFExcept.h"
#include "zip/ZFZlib.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipRegistration.h"

#include <gtest/gtest.h>

#include <map>

// Native errors are fine-grained and several share one message: 13 gives error code 7, which is
// the message's index in the table, while the suffix keeps the native number padded with zeros to
// five digits, so 13 ends as 00013.
TEST(ZipErrors, MessageEndsWithTheNativeErrorAsFiveDigits)
{
    const EZFException closed(13, nullptr);
    EXPECT_EQ(closed.Message(), QStringLiteral("Archive is not open - Native error: 00013"));
    EXPECT_EQ(closed.ErrorCode(), 7);
    EXPECT_EQ(closed.NativeError(), 13);

    // A named component puts its name and a colon before the message.
    TComponent zip(nullptr);
    zip.SetName(QStringLiteral("Zip1"));
    EXPECT_EQ(EZFException(10, &zip).Message(),
              QStringLiteral("Zip1: File name is blank. Specify appropriate file name - Native error: 00010"));

    // A component without a name must give the same text as no component at all, with no stray ":
    // " in front.
    TComponent unnamed(nullptr);
    EXPECT_EQ(EZFException(13, &unnamed).Message(), QStringLiteral("Archive is not open - Native error: 00013"));

    // 99 lies past the last native error, 67. It falls back to message 0, yet the suffix still
    // reports the number that was passed in.
    const EZFException unknown(99, nullptr);
    EXPECT_EQ(unknown.ErrorCode(), 0);
    EXPECT_EQ(unknown.Message(), QStringLiteral("Unknown error - Native error: 00099"));

    // Without arguments "%s" stays; with them it is filled.
    EXPECT_EQ(EZFException(12, nullptr).Message(), QStringLiteral("File \"%s\" not found - Native error: 00012"));
    EXPECT_EQ(EZFException(12, {QStringLiteral("/x/a.zip")}, nullptr).Message(),
              QStringLiteral("File \"/x/a.zip\" not found - Native error: 00012"));
    EXPECT_EQ(EZFException(61, {QStringLiteral("n")}, nullptr).Message(),
              QStringLiteral("File name is too long: \r\n\"n\" - Native error: 00061"));
}

TEST(ZipErrors, EveryNativeErrorMapsToItsMessage)
{
    // The grouping of the message table: message index -> native errors.
    const std::map<int, std::vector<int>> groups = {
        {0, {0}}, {1, {1, 2, 3, 4, 7, 16, 21, 24}}, {2, {5}}, {3, {6}}, {4, {8}}, {5, {9, 10, 29}},
        {6, {11, 12, 15, 18, 30, 31, 38, 42, 53, 54}}, {7, {13, 14}}, {8, {17}}, {9, {19, 23}}, {10, {20}},
        {11, {22, 25}}, {12, {33}}, {13, {26}}, {14, {27}}, {15, {28}}, {16, {32}}, {17, {34}}, {18, {35}},
        {19, {36}}, {20, {37}}, {21, {39}}, {22, {40}}, {23, {41, 43}}, {24, {44, 45}}, {25, {46}}, {26, {47}},
        {27, {48, 57}}, {28, {49}}, {29, {50}}, {30, {51}}, {31, {52}}, {32, {55}}, {33, {56}}, {34, {58, 59}},
        {35, {60}}, {36, {61}}, {37, {62}}, {38, {63, 64}}, {39, {65, 66}}, {40, {67}},
    };
    // Turns the table round, so that group 5 yields expected[9], expected[10] and expected[29],
    // all 5. A native error listed under two messages would keep just the later one.
    std::map<int, int> expected;
    for (const auto& [code, natives] : groups)
        for (int native : natives)
            expected[native] = code;
    // The groups name 0 to 67 once each, 68 entries. This has to stop the test on a mismatch,
    // since expected[native] in the loop below would quietly insert 0 for a number the table
    // lacks.
    ASSERT_EQ(expected.size(), size_t(ZFNativeErrorCount));
    for (int native = 0; native < ZFNativeErrorCount; ++native) {
        const EZFException error(native, nullptr);
        EXPECT_EQ(error.ErrorCode(), expected[native]) << native;
        // Only the start is compared because the native error suffix follows the text. No
        // component is passed, so no name comes before it.
        EXPECT_TRUE(error.Message().startsWith(ZFErrorMessage(expected[native]))) << native;
    }
    EXPECT_EQ(ZFErrorMessage(32), QStringLiteral("Deflate64 compression method is not supported"));
    EXPECT_EQ(ZFErrorMessage(4), QStringLiteral("Invalid size or check sum of file or unsupported compression format"));
}

TEST(ZipErrors, ZlibChecks)
{
    // Results of zero or above are passed through unchanged; negative ones raise.
    EXPECT_EQ(ZCompressCheck(0), 0);
    EXPECT_EQ(ZCompressCheck(2), 2);
    try {
        ZCompressCheck(-3);
        FAIL();
    } catch (const ECompressionError& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("error -3"));
    }
    // Unlike compression errors, decompression errors carry no code in their text, so these five
    // codes all read the same. zlib's -4 (out of memory) is not among those tried.
    for (int code : {-1, -2, -3, -5, -6}) {
        try {
            ZDecompressCheck(code);
            FAIL();
        } catch (const EDecompressionError& error) {
            EXPECT_EQ(error.Message(), QStringLiteral("error"));
        }
    }
}

TEST(ZipNameIndex, HashAndLookups)
{
    TZFStringHash hash(7);
    // The expected value follows from shifting by two bits per character: 'a' is 0x61, times 4 is
    // 0x184, and 'b' (0x62) brings it to 0x1E6. It is the full hash, not reduced by the 7 given to
    // the constructor.
    EXPECT_EQ(hash.HashOf(QStringLiteral("ab")), 0x1E6u);
    hash.Add(QStringLiteral("k"), 1);
    // A second entry under the same key hides the first instead of replacing it. Remove takes away
    // just the newest, so the value 1 shows again.
    hash.Add(QStringLiteral("k"), 2);
    EXPECT_EQ(hash.ValueOf(QStringLiteral("k")), 2);
    hash.Remove(QStringLiteral("k"));
    EXPECT_EQ(hash.ValueOf(QStringLiteral("k")), 1);
    EXPECT_TRUE(hash.Modify(QStringLiteral("k"), 5));
    EXPECT_EQ(hash.ValueOf(QStringLiteral("k")), 5);
    // Modify never adds: for a missing key it returns false, and the lookup after it still gives
    // -1, the answer for "not found".
    EXPECT_FALSE(hash.Modify(QStringLiteral("x"), 5));
    EXPECT_EQ(hash.ValueOf(QStringLiteral("x")), -1);

    TZFHashedStringList list;
    list.Add(QStringLiteral("a.txt"));
    list.Add(QStringLiteral("b.txt"));
    list.Add(QStringLiteral("a.txt"));
    EXPECT_EQ(list.IndexOf(QStringLiteral("a.txt")), 2);
    // An update must move the index entry along with the text: the new name is found at place 1
    // and the old one no longer at all.
    list.Update(1, QStringLiteral("c.txt"));
    EXPECT_EQ(list.IndexOf(QStringLiteral("c.txt")), 1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("b.txt")), -1);
    // Growing far past the index's buckets rebuilds it.
    for (int i = 0; i < 6000; ++i)
        list.Add(QStringLiteral("f%1").arg(i));
    // Three items came before the loop, so f5999 sits at 3 + 5999 = 6002. Deleting item 0 then
    // moves every later item down by one, and the index has to follow, giving 6001.
    EXPECT_EQ(list.IndexOf(QStringLiteral("f5999")), 6002);
    list.Delete(0);
    EXPECT_EQ(list.IndexOf(QStringLiteral("f5999")), 6001);
}

// Items of one name each have their own entry: renaming one, in any place, leaves the other
// found by the name, and the highest of equal names is the one found.
TEST(ZipNameIndex, ItemsOfOneNameAreRenamedByTheirPlace)
{
    TZFHashedStringList list;
    for (const char* name : {"x", "x", "y"})
        list.Add(QString::fromLatin1(name));
    // The list goes from x, x, y to z, x, y. The entry dropped must be the one for place 0, or the
    // x at place 1 would be lost.
    list.Update(0, QStringLiteral("z"));
    EXPECT_EQ(list.IndexOf(QStringLiteral("x")), 1);
    EXPECT_EQ(list.IndexOf(QStringLiteral("z")), 0);
    // Now y, x, y: the renamed item joins an existing name at a lower place, so the lookup must
    // still answer 2, not the entry added last.
    list.Update(0, QStringLiteral("y"));
    EXPECT_EQ(list.IndexOf(QStringLiteral("y")), 2);
    // With y, x, w the higher y is gone and the lookup falls back to place 0.
    list.Update(2, QStringLiteral("w"));
    EXPECT_EQ(list.IndexOf(QStringLiteral("y")), 0);

    TZFDirArray dir;
    dir.SetCount(3);
    for (int i = 0; i < 3; ++i) {
        TDirItem item;
        item.Name = QStringLiteral("x");
        dir.SetItem(i, item);
    }
    // Renames the outer two of three equal names, leaving r0, x, r2, so x can only be found at 1.
    // The item's own name is checked as well as the index.
    for (int i : {0, 2}) {
        dir.SetItemName(i, QStringLiteral("r%1").arg(i));
        EXPECT_EQ(dir.GetItemPtr(i)->Name, QStringLiteral("r%1").arg(i));
    }
    int index = -1;
    EXPECT_TRUE(dir.FileExists(QStringLiteral("x"), index));
    EXPECT_EQ(index, 1);
    EXPECT_TRUE(dir.FileExists(QStringLiteral("r2"), index));
    EXPECT_EQ(index, 2);
    // Back to the name of another: the higher of the two is found.
    dir.SetItemName(0, QStringLiteral("x"));
    EXPECT_TRUE(dir.FileExists(QStringLiteral("x"), index));
    EXPECT_EQ(index, 1);
    dir.SetItemName(2, QStringLiteral("x"));
    EXPECT_TRUE(dir.FileExists(QStringLiteral("x"), index));
    EXPECT_EQ(index, 2);
}

TEST(ZipNameIndex, DirectoryKeepsExactCase)
{
    TZFDirArray dir;
    const char* names[] = {"README", "readme", "Grüße"};
    dir.SetCount(3);
    for (int i = 0; i < 3; ++i) {
        TDirItem item;
        item.Name = QString::fromUtf8(names[i]);
        dir.SetItem(i, item);
    }
    int index = -1;
    EXPECT_TRUE(dir.FileExists(QStringLiteral("README"), index));
    EXPECT_EQ(index, 0);
    EXPECT_TRUE(dir.FileExists(QStringLiteral("readme"), index));
    EXPECT_EQ(index, 1);
    // No case folding is applied: neither the upper-case spelling with SS for ß nor a change of
    // the first letter alone finds the stored name.
    EXPECT_FALSE(dir.FileExists(QString::fromUtf8("GRÜSSE"), index));
    EXPECT_FALSE(dir.FileExists(QString::fromUtf8("grüße"), index));
    EXPECT_THROW(dir.GetItem(3), EZFException);
    try {
        dir.GetItemPtr(-1);
    } catch (const EZFException& error) {
        EXPECT_EQ(error.NativeError(), 3);
    }
    // The remaining items move down, so readme goes from 1 to 0 in the index too.
    dir.DeleteItem(0);
    EXPECT_TRUE(dir.FileExists(QStringLiteral("readme"), index));
    EXPECT_EQ(index, 0);
}

TEST(ZipNameIndex, WildcardsAndNameConversion)
{
    struct Case {
        const char* Text;
        const char* Mask;
        bool Matches;
    };
    // "*.*" matches a name without a dot, "*" runs across a slash, and "?" takes exactly one
    // character. Case is ignored for ASCII letters, but Ä and ä stay different.
    const Case cases[] = {
        {"abc", "a*", true},    {"", "*x", false},      {"file", "*.*", true},  {"a.txt", "*.TXT", true},
        {"a.txt", "?.txt", true}, {"ab.txt", "?.txt", false}, {"dir/a.c", "*.c", true}, {"abc", "a*c", true},
        {"abc", "a*d", false},  {"Ä", "ä", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(QString::fromUtf8(c.Text), QString::fromUtf8(c.Mask), true), c.Matches)
            << c.Text << " " << c.Mask;

    QString name;
    // The literal is split before "e" because a hex escape would otherwise swallow it as another
    // digit. The result is true for UTF-8 beyond ASCII; bytes that are not valid UTF-8 are read as
    // Windows-1252 (0x80 is €) and give false, as plain ASCII does.
    EXPECT_TRUE(FromArchiveName(QByteArray("Gr\xC3\xBC\xC3\x9F" "e"), name));
    EXPECT_EQ(name, QString::fromUtf8("Grüße"));
    EXPECT_FALSE(FromArchiveName(QByteArray("\x80\xE9"), name));
    EXPECT_EQ(name, QString::fromUtf8("€é"));
    EXPECT_FALSE(FromArchiveName(QByteArray("plain"), name));
}

TEST(ZipNameIndex, StoredNamesAreNormalisedOrRefused)
{
    struct Case {
        const char* Stored;
        bool DosHost;
        const char* Normalised;  // nullptr: refused
    };
    // Empty and "." parts vanish and ".." removes the part before it, but a path that climbs above
    // its start is refused, as is an absolute one. A trailing slash stays. A drive prefix is
    // refused only for a DOS host; elsewhere the colon is an ordinary character.
    const Case cases[] = {
        {"a/b.txt", false, "a/b.txt"}, {"./a//b/./c", false, "a/b/c"}, {"a/../b", false, "b"},
        {"dir/", false, "dir/"},       {"../x", false, nullptr},        {"a/../../x", false, nullptr},
        {"/etc/passwd", false, nullptr}, {"//srv/share/x", true, nullptr}, {"C:/x", true, nullptr},
        {"C:/x", false, "C:/x"},       {"a:b", false, "a:b"},
    };
    for (const Case& c : cases) {
        QString normalised;
        const bool accepted = NormaliseStoredName(QString::fromUtf8(c.Stored), c.DosHost, normalised);
        EXPECT_EQ(accepted, c.Normalised != nullptr) << c.Stored;
        if (c.Normalised) {
            EXPECT_EQ(normalised, QString::fromUtf8(c.Normalised)) << c.Stored;
        }
    }
}

TEST(ZipRegistration, PublishedPropertiesThroughTheRegistry)
{
    RegisterZipClasses();
    // Registering twice must do no harm; the class can still be created by name afterwards.
    RegisterZipClasses();
    std::unique_ptr<TObject> object(CreateObject(QStringLiteral("TZipArchiver")));
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(GetPropValue(object.get(), QStringLiteral("Zip64Mode")).toInt(), int(zmDisabled));
    EXPECT_EQ(GetPropValue(object.get(), QStringLiteral("CompressionMode")).toInt(), 1);
    EXPECT_EQ(GetPropValue(object.get(), QStringLiteral("CurrentVersion")).toString(), QStringLiteral("6.92 "));
    // The property takes Unicode text but the component holds bytes: € is stored as the single
    // Windows-1252 byte 0x80.
    SetPropValue(object.get(), QStringLiteral("Password"), QString::fromUtf8("€"));
    EXPECT_EQ(static_cast<TZipArchiver*>(object.get())->Password(), QByteArray("\x80"));
    // An enumeration property accepts the name of its value, and setting the level also sets the
    // mode, here 9.
    SetPropValue(object.get(), QStringLiteral("CompressionLevel"), QStringLiteral("clMax"));
    EXPECT_EQ(static_cast<TZipArchiver*>(object.get())->CompressionMode(), 9);
}

TEST(ZipHelpers, CompressionTablesAndChunkedCopy)
{
    // Indexed by mode 0 to 9: 1 << 19 is 512 KiB, 1 << 20 is 1 MiB and 3 << 19 is 1.5 MiB.
    const int buffers[] = {1 << 20, 1 << 19, 1 << 19, 1 << 19, 1 << 20, 1 << 20, 1 << 20, 3 << 19, 3 << 19, 3 << 19};
    const uint8_t seconds[] = {0xDA, 0x01, 0x01, 0x5E, 0x5E, 0x9C, 0x9C, 0xDA, 0xDA, 0xDA};
    for (int mode = 0; mode <= 9; ++mode) {
        EXPECT_EQ(CompressionModeInfo(mode).BufferSize, buffers[mode]) << mode;
        EXPECT_EQ(CompressionModeInfo(mode).ZlibHeader[0], 0x78) << mode;
        EXPECT_EQ(CompressionModeInfo(mode).ZlibHeader[1], seconds[mode]) << mode;
    }
    EXPECT_EQ(CompressionModeInfo(0).Level, ZipArchiver::clNone);
    EXPECT_EQ(CompressionModeInfo(4).Level, ZipArchiver::clNormal);
    // Level and mode are not exact inverses: mode 4 already counts as clNormal, but clNormal picks
    // mode 6.
    EXPECT_EQ(CompressionModeOfLevel(ZipArchiver::clNormal), 6);
    EXPECT_THROW(CompressionModeInfo(10), EZFException);

    TMemoryStream source;
    // The pattern repeats every 251 bytes, which fits no power-of-two block size, so a block
    // skipped or copied twice would show in the comparison.
    QByteArray data(25000, '\0');
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i % 251);
    source.WriteBuffer(data);
    THackMemoryStream copy;
    // A count of 0 copies the whole source from its start, whatever its position; a count above 0
    // starts at the current position, so the second copy holds bytes 100 to 149.
    EXPECT_EQ(copy.CopyFrom(source, 0), 25000);
    EXPECT_EQ(copy.Bytes(), data);
    source.SetPosition(100);
    THackMemoryStream part;
    part.CopyFrom(source, 50);
    EXPECT_EQ(part.Bytes(), data.mid(100, 50));
}
