// Calls that write the archive outside the item loop, with each of their writes failing in
// turn as on a full disk and the disk-full question cancelled: the archive stays byte for
// byte as it was, and a self-extractor that could not be written whole leaves no file.
#include "platform/rtl/StreamWriteFault.h"
#include "support/FileBytes.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipBuilder.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <functional>
#include <limits>

namespace {

struct FailureCase {
    const char* Name;
    bool Open; // the call runs on the open archive
    std::function<void(TZipArchiver&, const QString& folder)> Call;
    const char* Output = nullptr; // a file the call writes beside the archive
};

// Runs the call once to count its writes, then once for each write failing.
void EveryWriteFails(const FailureCase& c)
{
    SCOPED_TRACE(c.Name);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    ZipTest::Options options;
    options.Zip64 = true; // end records the engine writes only when it must
    options.Comment = "the archive's comment";
    const QByteArray original = ZipTest::Build({{"a.txt", QByteArray(3000, 'a')}, {"b.bin", "bee", 0}}, options);
    WriteAll(folder.path() + "/other.zip", ZipTest::Build({{"c.txt", "sea"}}));
    WriteAll(folder.path() + "/stub.bin", QByteArray(700, 'S'));
    const QString archive = folder.path() + "/a.zip";

    auto run = [&](qint64 failAt) {
        WriteAll(archive, original);
        if (c.Output)
            QFile::remove(folder.path() + "/" + c.Output);
        TZipArchiver zip(nullptr);
        zip.SetFileName(archive);
        zip.SetTempDir(folder.path());
        zip.SetSFXStub(folder.path() + "/stub.bin");
        zip.OnDiskFull = [](TObject*, int, const QString&, bool& cancel) { cancel = true; };
        if (c.Open)
            zip.OpenArchive();
        SetHandleStreamWriteFault(failAt);
        bool failed = false;
        try {
            c.Call(zip, folder.path());
        } catch (const Exception&) {
            failed = true;
        }
        const qint64 writes = HandleStreamWritesCounted();
        SetHandleStreamWriteFault(0);
        zip.CloseArchive();
        return std::make_pair(writes, failed);
    };

    const qint64 writes = run(std::numeric_limits<qint64>::max()).first;
    ASSERT_GT(writes, 0);
    const QByteArray changed = ReadAll(c.Output ? folder.path() + "/" + c.Output : archive);
    for (qint64 n = 1; n <= writes; ++n) {
        SCOPED_TRACE(n);
        run(n);
        EXPECT_EQ(ReadAll(archive), original) << "write " << n;
        if (c.Output)
            EXPECT_FALSE(QFileInfo::exists(folder.path() + "/" + c.Output)) << "write " << n;
    }
    EXPECT_NE(changed, original);
}

TEST(ZipWriteFailure, EachWriteFailingLeavesTheArchiveAsItWas)
{
    const FailureCase cases[] = {
        {"SetComment", true, [](TZipArchiver& zip, const QString&) { zip.SetComment("new comment"); }},
        {"MergeWith", true, [](TZipArchiver& zip, const QString& folder) { zip.MergeWith(folder + "/other.zip"); }},
        {"AddFromString after the last item", true,
         [](TZipArchiver& zip, const QString&) { zip.AddFromString("new.txt", "new content"); }},
        {"MakeSFX", false, [](TZipArchiver& zip, const QString& folder) { zip.MakeSFX(folder + "/out.exe"); },
         "out.exe"},
    };
    for (const FailureCase& c : cases)
        EveryWriteFails(c);
}

} // namespace
