// The archive component on fixtures this test writes itself: defaults and options, opening,
// the process lock, names, extraction with times and attributes, passwords, the built-in
// dialogs through their fakes, hostile names, damaged archives and bombs.
#include "support/FileBytes.h"
#include "zip/ZipBuilder.h"
#include "zip/ZipTestSupport.h"

#include "platform/core/Application.h"
#include "platform/gui/MessageDlg.h"
#include "platform/gui/PasswordDialog.h"
#include "platform/rtl/FileAttributes.h"
#include "zip/ZFExcept.h"
#include "zip/ZipArchiver.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <QTemporaryDir>
#include <QtEndian>
#include <algorithm>
#include <chrono>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <map>
#include <optional>
#include <sys/resource.h>
#include <sys/wait.h>
#include <linux/capability.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <tuple>
#include <unistd.h>
#include <zlib.h>

using namespace ZipTest;

namespace {

struct Failure {
    QString Name;
    int Native;
};

class ZipArchiverTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        Boxes = std::make_shared<ScriptedMessageBoxService>();
        PreviousBoxes = SetMessageBoxService(Boxes);
        Passwords = std::make_shared<ScriptedPasswordDialogService>();
        PreviousPasswords = SetPasswordDialogService(Passwords);
        Out = Folder.path() + "/out/";
        QDir().mkpath(Out);
    }
    void TearDown() override
    {
        SetMessageBoxService(PreviousBoxes);
        SetPasswordDialogService(PreviousPasswords);
    }

    // Writes the archive and opens it for reading in a new component; failures are recorded.
    std::unique_ptr<TZipArchiver> Open(const QByteArray& archive, const QString& name = "a.zip")
    {
        const QString path = Folder.path() + "/" + name;
        WriteAll(path, archive);
        auto zip = std::make_unique<TZipArchiver>(nullptr);
        zip->SetFileName(path);
        zip->OpenArchive(fmOpenRead);
        zip->SetBaseDir(Out);
        zip->OnProcessFileFailure = [this](TObject*, const QString& fileName, TZFProcessOperation, int native, int,
                                           const QString&, TZFAction& action) {
            Failures.push_back({fileName, native});
            action = fxaIgnore;
        };
        return zip;
    }

    QTemporaryDir Folder;
    QString Out;
    std::vector<Failure> Failures;
    std::shared_ptr<ScriptedMessageBoxService> Boxes;
    std::shared_ptr<MessageBoxService> PreviousBoxes;
    std::shared_ptr<ScriptedPasswordDialogService> Passwords;
    std::shared_ptr<PasswordDialogService> PreviousPasswords;
};

QByteArray Text(int size, char seed = 'a')
{
    QByteArray data;
    data.reserve(size);
    for (int i = 0; i < size; ++i)
        data.append(char(seed + (i * 7 + i / 13) % 26));
    return data;
}

} // namespace

TEST_F(ZipArchiverTest, DefaultsAndCompressionMode)
{
    TZipArchiver zip(nullptr);
    EXPECT_EQ(zip.Zip64Mode(), zmDisabled);
    EXPECT_EQ(zip.CompressionMode(), 1);
    EXPECT_EQ(zip.CompressionLevel(), ZipArchiver::clFastest);
    EXPECT_EQ(zip.CompressionMethod(), 8);
    EXPECT_EQ(zip.CurrentVersion(), QStringLiteral("6.92 "));
    EXPECT_TRUE(zip.Options()->Recurse);
    EXPECT_EQ(zip.Options()->OverwriteMode, omAlways);
    EXPECT_EQ(zip.Options()->SearchAttr, 10431);
    EXPECT_TRUE(zip.OpenCorruptedArchives());
    TZFBaseArchiver base(nullptr);
    EXPECT_EQ(base.Zip64Mode(), zmAuto);
    EXPECT_EQ(base.CompressionMode(), 1);
    EXPECT_EQ(base.CompressionMethod(), 0xFFFF);

    EXPECT_EQ(NativeErrorOf([&] { zip.SetCompressionMode(10); }), 5);
    EXPECT_EQ(zip.CompressionMode(), 1);
    EXPECT_EQ(zip.CompressionLevel(), ZipArchiver::clFastest);
    zip.SetCompressionMode(0);
    EXPECT_EQ(zip.CompressionMethod(), 0);
    EXPECT_EQ(zip.CompressionLevel(), ZipArchiver::clNone);
    zip.SetCompressionLevel(ZipArchiver::clMax);
    EXPECT_EQ(zip.CompressionMode(), 9);
    zip.SetCompressionMode(5);
    EXPECT_EQ(zip.CompressionLevel(), ZipArchiver::clNormal);

    TZFOptions copy;
    zip.Options()->OverwriteMode = omIfNewer;
    zip.Options()->SearchAttr = 7;
    copy.Assign(zip.Options());
    EXPECT_EQ(copy.OverwriteMode, omIfNewer);
    EXPECT_EQ(copy.SearchAttr, 7);
}

TEST_F(ZipArchiverTest, OpenErrorsAndTheFileLock)
{
    TZipArchiver zip(nullptr);
    EXPECT_EQ(NativeErrorOf([&] { zip.ExtractFiles("*.*"); }), 13);
    EXPECT_EQ(NativeErrorOf([&] { zip.FileCount(); }), 13);
    EXPECT_EQ(NativeErrorOf([&] { zip.OpenArchive(); }), 9);
    zip.SetFileName(Folder.path() + "/");
    EXPECT_EQ(NativeErrorOf([&] { zip.OpenArchive(0); }), 10);

    const QString missing = Folder.path() + "/missing.zip";
    zip.SetFileName(missing);
    try {
        zip.OpenArchive(0);
        FAIL();
    } catch (const EZFException& error) {
        EXPECT_EQ(error.Message(), "File \"" + missing + "\" not found - Native error: 00012");
    }
    EXPECT_FALSE(zip.Active());

    // Without a mode a missing file becomes a new, empty archive.
    zip.OpenArchive();
    EXPECT_EQ(zip.FileOpenMode(), 0xFF00u);
    zip.CloseArchive();
    EXPECT_EQ(ReadAll(missing), QByteArray::fromHex("504b0506000000000000000000000000000000000000"));

    // A caller's stream created as an archive holds an empty directory at once.
    TMemoryStream memory;
    TZipArchiver onStream(nullptr);
    onStream.OpenArchive(&memory, true);
    EXPECT_EQ(memory.Bytes(), QByteArray::fromHex("504b0506000000000000000000000000000000000000"));
    onStream.CloseArchive();
    EXPECT_EQ(memory.Size(), 22);

    // The first component takes the file read-write and holds its lock; a second reads.
    TZipArchiver first(nullptr);
    first.SetFileName(missing);
    first.OpenArchive();
    EXPECT_EQ(first.FileOpenMode(), 34u);
    TZipArchiver second(nullptr);
    second.SetFileName(missing);
    second.OpenArchive();
    EXPECT_EQ(second.FileOpenMode(), 64u);
    EXPECT_EQ(second.FileCount(), 0);
    first.CloseArchive();
    second.CloseArchive();
    TZipArchiver third(nullptr);
    third.SetFileName(missing);
    third.OpenArchive();
    EXPECT_EQ(third.FileOpenMode(), 34u);
}

TEST_F(ZipArchiverTest, ExtractsWithTimesAttributesAndNames)
{
    const QByteArray big = Text(300000);
    std::vector<Entry> entries(7);
    entries[0] = {.Name = "stored.txt", .Data = "stored bytes", .Method = 0};
    entries[1] = {.Name = "dir/deflated.txt", .Data = big};
    entries[2] = {.Name = "empty.txt", .Data = "", .Method = 0};
    entries[3] = {.Name = "tool", .Data = "#!/bin/sh\n", .Host = 3, .ExternalAttr = (0100755u << 16) | 0x20};
    entries[4] = {.Name = "readonly.txt", .Data = "ro", .ExternalAttr = 0x21};
    entries[5] = {.Name = "Gr\x81\xE1" "e.txt", .Data = "cp437"};
    entries[6] = {.Name = "Gr\xC3\xBC\xC3\x9F" "e-unix.txt", .Data = "utf8", .Host = 3, .ExternalAttr = 0100644u << 16};
    auto zip = Open(Build(entries));
    EXPECT_EQ(zip->FileCount(), 7);

    // Listing.
    QStringList names;
    TZFArchiveItem f;
    for (bool found = zip->FindFirst("*.*", f, 10431, QString()); found; found = zip->FindNext(f))
        names << f.StoredPath + f.FileName;
    EXPECT_EQ(names, QStringList({"stored.txt", "dir/deflated.txt", "empty.txt", "tool", "readonly.txt",
                                  QString::fromUtf8("Grüße.txt"), QString::fromUtf8("Grüße-unix.txt")}));
    ASSERT_TRUE(zip->FindFirst("deflated.txt", f, 10431, QString()));
    EXPECT_EQ(f.StoredPath, "dir/");
    EXPECT_EQ(f.UncompressedSize, big.size());
    EXPECT_EQ(uint32_t(f.CRC), Crc32(big));
    EXPECT_EQ(f.LastModFileDate, 0x5A8C);

    zip->ExtractFiles("*.*", 10431, QString());
    EXPECT_TRUE(Failures.empty());
    EXPECT_EQ(ReadAll(Out + "stored.txt"), QByteArray("stored bytes"));
    EXPECT_EQ(ReadAll(Out + "dir/deflated.txt"), big);
    EXPECT_TRUE(QFileInfo::exists(Out + "empty.txt"));
    EXPECT_EQ(QFileInfo(Out + "empty.txt").size(), 0);
    EXPECT_EQ(ReadAll(Out + QString::fromUtf8("Grüße.txt")), QByteArray("cp437"));
    EXPECT_EQ(ReadAll(Out + QString::fromUtf8("Grüße-unix.txt")), QByteArray("utf8"));

    // 2025-04-12 12:00:00 local time (the tests run with TZ=UTC).
    time_t expected;
    ASSERT_TRUE(TimeFromDosDateTime(0x5A8C6000u, expected));
    EXPECT_EQ(QFileInfo(Out + "stored.txt").lastModified().toSecsSinceEpoch(), qint64(expected));
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(Out + "tool").constData(), &info), 0);
    EXPECT_TRUE(info.st_mode & S_IXUSR);
    ASSERT_EQ(::stat(QFile::encodeName(Out + "stored.txt").constData(), &info), 0);
    EXPECT_FALSE(info.st_mode & S_IXUSR);
    EXPECT_TRUE(info.st_mode & S_IWUSR);
    ASSERT_EQ(::stat(QFile::encodeName(Out + "readonly.txt").constData(), &info), 0);
    EXPECT_FALSE(info.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH));

    // Partial extraction, strings in the ANSI code page, stream extraction by name.
    char window[10];
    zip->ExtractToBuffer("dir/deflated.txt", window, 10, 100000);
    EXPECT_EQ(QByteArray(window, 10), big.mid(100000, 10));
    TMemoryStream stream;
    zip->ExtractToStream("dir/deflated.txt", &stream);
    EXPECT_EQ(stream.Bytes(), big);
    EXPECT_EQ(NativeErrorOf([&] { zip->ExtractToStream("nothing.txt", &stream); }), 15);
}

TEST_F(ZipArchiverTest, MasksOverwriteRulesAndStrings)
{
    std::vector<Entry> entries(4);
    entries[0] = {.Name = "README", .Data = "upper"};
    entries[1] = {.Name = "readme", .Data = "lower"};
    entries[2] = {.Name = "a.txt", .Data = "a"};
    entries[3] = {.Name = "euro.txt", .Data = "\x80\xE9"};
    auto zip = Open(Build(entries));
    QString text;
    zip->ExtractToString("euro.txt", text);
    EXPECT_EQ(text, QString::fromUtf8("€é"));
    zip->ExtractToString("README", text);
    EXPECT_EQ(text, "upper");
    zip->ExtractToString("readme", text);
    EXPECT_EQ(text, "lower");

    zip->ExtractFiles("*.", 10431, QString());
    EXPECT_TRUE(QFileInfo::exists(Out + "README"));
    EXPECT_TRUE(QFileInfo::exists(Out + "readme"));
    EXPECT_FALSE(QFileInfo::exists(Out + "a.txt"));

    // omIfNewer keeps a file of the same time; a newer item replaces an older file.
    WriteAll(Out + "a.txt", "mine");
    {
        QFile file(Out + "a.txt");
        file.open(QIODevice::ReadWrite);
        ASSERT_TRUE(FileSetDateDos(file.handle(), 0x5A8C6000u));
    }
    zip->Options()->OverwriteMode = omIfNewer;
    zip->ExtractFiles("a.txt", 10431, QString());
    EXPECT_EQ(ReadAll(Out + "a.txt"), QByteArray("mine"));
    {
        QFile file(Out + "a.txt");
        file.open(QIODevice::ReadWrite);
        ASSERT_TRUE(FileSetDateDos(file.handle(), 0x5A8B6000u));
    }
    zip->ExtractFiles("a.txt", 10431, QString());
    EXPECT_EQ(ReadAll(Out + "a.txt"), QByteArray("a"));

    zip->Options()->OverwriteMode = omNever;
    WriteAll(Out + "a.txt", "mine");
    zip->ExtractFiles("a.txt", 10431, QString());
    EXPECT_EQ(ReadAll(Out + "a.txt"), QByteArray("mine"));
}

TEST_F(ZipArchiverTest, OverwriteQuestionThroughTheMessageBox)
{
    std::vector<Entry> entries(3);
    entries[0] = {.Name = "1.txt", .Data = "one"};
    entries[1] = {.Name = "2.txt", .Data = "two"};
    entries[2] = {.Name = "3.txt", .Data = "three"};
    auto zip = Open(Build(entries));
    for (const char* name : {"1.txt", "2.txt", "3.txt"})
        WriteAll(Out + name, "old");
    zip->Options()->OverwriteMode = omPrompt;
    Boxes->QueueResult(IDNOTOALL);
    zip->ExtractFiles("*.*", 10431, QString());
    const auto calls = Boxes->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Text, "Overwrite file \"" + Out + "1.txt\" with \"1.txt\"");
    EXPECT_EQ(calls[0].Flags & 0x0F, MB_YESNOTOALL);
    EXPECT_EQ(zip->Options()->OverwriteMode, omNever);
    EXPECT_EQ(ReadAll(Out + "3.txt"), QByteArray("old"));

    Boxes->Clear();
    zip->Options()->OverwriteMode = omPrompt;
    Boxes->QueueResult(IDNO);
    Boxes->QueueResult(IDYESTOALL);
    zip->ExtractFiles("*.*", 10431, QString());
    EXPECT_EQ(Boxes->Calls().size(), 2u);
    EXPECT_EQ(zip->Options()->OverwriteMode, omAlways);
    EXPECT_EQ(ReadAll(Out + "1.txt"), QByteArray("old"));
    EXPECT_EQ(ReadAll(Out + "2.txt"), QByteArray("two"));
    EXPECT_EQ(ReadAll(Out + "3.txt"), QByteArray("three"));
}

TEST_F(ZipArchiverTest, TraditionalPasswordsAndThePasswordDialog)
{
    std::vector<Entry> entries(2);
    entries[0] = {.Name = "secret.txt", .Data = Text(5000), .Password = "secret"};
    entries[1] = {.Name = "descriptor.txt", .Data = "flag eight", .Password = "secret", .Descriptor = true};
    auto zip = Open(Build(entries));

    EXPECT_TRUE(zip->IsFilePasswordValid("secret.txt", "secret"));
    EXPECT_FALSE(zip->IsFilePasswordValid("secret.txt", "Secret"));
    EXPECT_TRUE(zip->IsFilePasswordValid("descriptor.txt", "secret"));
    EXPECT_EQ(NativeErrorOf([&] { zip->IsFilePasswordValid("none", "x"); }), 42);

    // The built-in dialog: its texts and layout, then Cancel skips the file without an error.
    zip->SetPassword("Secret");
    zip->ExtractFiles("secret.txt", 10431, QString());
    ASSERT_EQ(Passwords->Requests().size(), 1u);
    const TPasswordDialogRequest& request = Passwords->Requests()[0];
    EXPECT_EQ(request.Caption, "Password for \"secret.txt\"");
    EXPECT_EQ(request.Prompt, "Enter password: ");
    EXPECT_EQ(request.MaxLength, 255);
    EXPECT_EQ(request.PasswordChar, u'*');
    int w = 0, h = 0;
    DialogFontUnits(w, h);
    EXPECT_EQ(request.ClientSize, QSize(180 * w / 4, 63 * h / 8));
    EXPECT_EQ(request.OkRect, QRect(38 * w / 4, 41 * h / 8, 50 * w / 4, 14 * h / 8));
    EXPECT_EQ(request.CancelRect, QRect(92 * w / 4, 41 * h / 8, 50 * w / 4, 14 * h / 8));
    EXPECT_EQ(request.EditRect.topLeft(), QPoint(8 * w / 4, 19 * h / 8));
    EXPECT_EQ(request.EditRect.width(), 164 * w / 4);
    EXPECT_TRUE(Failures.empty());
    EXPECT_FALSE(QFileInfo::exists(Out + "secret.txt"));

    // OK with the right password extracts.
    Passwords->QueueAnswer(QStringLiteral("secret"));
    zip->ExtractFiles("*.*", 10431, QString());
    EXPECT_TRUE(Failures.empty());
    EXPECT_EQ(ReadAll(Out + "secret.txt"), Text(5000));
    EXPECT_EQ(ReadAll(Out + "descriptor.txt"), QByteArray("flag eight"));
    EXPECT_EQ(zip->Password(), QByteArray("secret"));

    // OnPassword replaces the dialog.
    auto other = Open(Build(entries), "b.zip");
    QStringList asked;
    other->OnPassword = [&](TObject*, const QString& name, QByteArray& password, bool& skip) {
        asked << name;
        password = "secret";
        skip = false;
    };
    TMemoryStream stream;
    other->ExtractToStream("secret.txt", &stream);
    EXPECT_EQ(asked, QStringList({"secret.txt"}));
    EXPECT_EQ(stream.Bytes(), Text(5000));
}

TEST_F(ZipArchiverTest, PasswordDialogRendersOffscreen)
{
    TPasswordDialogRequest request;
    request.Caption = "Password for \"x\"";
    request.Prompt = "Enter password: ";
    int w = 0, h = 0;
    DialogFontUnits(w, h);
    TZFBaseArchiver::PasswordDialogLayout(w, h, request);
    std::unique_ptr<QWidget> dialog(CreatePasswordDialogWidget(request));
    EXPECT_EQ(dialog->size(), request.ClientSize);
    const QImage image = dialog->grab().toImage();
    EXPECT_EQ(image.size(), request.ClientSize);
    image.save(Folder.path() + "/password-dialog.png");
}

TEST_F(ZipArchiverTest, FailureQuestionAndDiskFull)
{
    std::vector<Entry> entries(1);
    entries[0] = {.Name = "bad.txt", .Data = "data", .Crc = 0x12345678};
    auto zip = Open(Build(entries));
    zip->OnProcessFileFailure = nullptr;
    Boxes->QueueResult(IDIGNORE);
    zip->ExtractFiles("*.*", 10431, QString());
    auto calls = Boxes->Calls();
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].Text, QStringLiteral("Invalid size or check sum of file or unsupported compression format - "
                                            "Native error: 00008. File processing error, possibly disk is full"));
    EXPECT_EQ(calls[0].Flags & 0x0F, MB_ABORTRETRYIGNORE);
    EXPECT_FALSE(QFileInfo::exists(Out + "bad.txt"));

    // A stream that takes nothing: without OnDiskFull native 65; with it, a cancel.
    class FullStream : public TMemoryStream {
    public:
        qint64 Write(const void*, qint64) override { return 0; }
    } full;
    std::vector<Entry> good(1);
    good[0] = {.Name = "g.txt", .Data = "data"};
    auto other = Open(Build(good), "g.zip");
    EXPECT_EQ(NativeErrorOf([&] { other->ExtractToStream("g.txt", &full); }), 65);
    int asked = 0;
    other->OnDiskFull = [&](TObject*, int volume, const QString&, bool& cancel) {
        ++asked;
        EXPECT_EQ(volume, 0);
        cancel = true;
    };
    EXPECT_EQ(NativeErrorOf([&] { other->ExtractToStream("g.txt", &full); }), -1);
    EXPECT_EQ(asked, 1);
}

TEST_F(ZipArchiverTest, HostileNamesStayInsideTheTarget)
{
    const QString outside = Folder.path() + "/outside";
    QDir().mkpath(outside);
    std::vector<Entry> entries;
    auto add = [&](const QByteArray& name, uint8_t host, const QByteArray& data = "x", uint32_t attr = 0x20) {
        Entry e;
        e.Name = name;
        e.Host = host;
        e.Data = data;
        e.ExternalAttr = attr;
        entries.push_back(e);
    };
    add("../x", 0);
    add("a/../../x", 3);
    add("..\\x", 0);
    add("C:/x", 0);
    add("/abs.txt", 3);
    add("//srv/share/x", 3);
    add("lnk", 3, "../outside", (0120777u << 16));
    add("lnk/file", 3);
    add("victim", 3, "replaced");
    add("dirlink/f", 3);
    add("fine/./ok.txt", 3, "ok");
    // A link already at a target path, and a folder link, both pointing outside.
    ASSERT_EQ(::symlink(QFile::encodeName(outside + "/victim").constData(), QFile::encodeName(Out + "victim").constData()), 0);
    ASSERT_EQ(::symlink(QFile::encodeName(outside).constData(), QFile::encodeName(Out + "dirlink").constData()), 0);

    auto zip = Open(Build(entries));
    zip->ExtractFiles("*.*", 10431, QString());

    std::map<QString, int> failed;
    for (const Failure& failure : Failures)
        failed[failure.Name] = failure.Native;
    EXPECT_EQ(failed["../x"], 19);
    EXPECT_EQ(failed["a/../../x"], 19);
    EXPECT_EQ(failed["../x"], 19);  // "..\x" from DOS reads as "../x"
    EXPECT_EQ(failed["C:/x"], 19);
    EXPECT_EQ(failed["/abs.txt"], 19);
    EXPECT_EQ(failed["//srv/share/x"], 19);
    EXPECT_EQ(failed["dirlink/f"], 19);
    EXPECT_EQ(failed["lnk/file"], 19);
    EXPECT_FALSE(failed.count("fine/./ok.txt"));
    EXPECT_EQ(QDir(outside).entryList(QDir::NoDotAndDotDot | QDir::AllEntries), QStringList());
    EXPECT_FALSE(QFileInfo::exists(Folder.path() + "/x"));
    EXPECT_EQ(ReadAll(Out + "fine/ok.txt"), QByteArray("ok"));
    // The link entry is a file holding the link text; the old link was replaced.
    EXPECT_FALSE(QFileInfo(Out + "lnk").isSymLink());
    EXPECT_EQ(ReadAll(Out + "lnk"), QByteArray("../outside"));
    EXPECT_FALSE(QFileInfo(Out + "victim").isSymLink());
    EXPECT_EQ(ReadAll(Out + "victim"), QByteArray("replaced"));

    // A handler's name stays as given.
    auto renamed = Open(Build({Entry{.Name = "n.txt", .Data = "handler"}}), "h.zip");
    renamed->OnExtractFile = [&](TObject*, QString& name, uint32_t&, const QByteArray&) {
        name = outside + "/chosen.txt";
    };
    renamed->ExtractFiles("*.*", 10431, QString());
    EXPECT_EQ(ReadAll(outside + "/chosen.txt"), QByteArray("handler"));
}

TEST_F(ZipArchiverTest, DamagedArchives)
{
    // A wrong CRC: native 8 and no file, unless corrupted files are kept.
    auto crc = Open(Build({Entry{.Name = "c.txt", .Data = "content", .Crc = 1}}));
    crc->ExtractFiles("*.*", 10431, QString());
    ASSERT_EQ(Failures.size(), 1u);
    EXPECT_EQ(Failures[0].Native, 8);
    EXPECT_FALSE(QFileInfo::exists(Out + "c.txt"));
    crc->SetExtractCorruptedFiles(true);
    crc->ExtractFiles("*.*", 10431, QString());
    EXPECT_EQ(ReadAll(Out + "c.txt"), QByteArray("content"));

    // Truncated deflate data.
    const QByteArray full = RawDeflate(Text(50000));
    auto cut = Open(Build({Entry{.Name = "t.txt", .Data = Text(50000), .RawCompressed = full.left(full.size() / 2)}}), "t.zip");
    EXPECT_EQ(NativeErrorOf([&] { cut->TestFiles("*.*", 10431, QString()); }), -1);
    EXPECT_EQ(Failures.back().Native, 8);

    // Methods: Deflate64 is refused by name, others fail their check.
    auto methods = Open(Build({Entry{.Name = "d64", .Data = "x", .Method = 9, .RawCompressed = "x"},
                               Entry{.Name = "bz2", .Data = "x", .Method = 12, .RawCompressed = "x"}}),
                        "m.zip");
    Failures.clear();
    methods->TestFiles("*.*", 10431, QString());
    ASSERT_EQ(Failures.size(), 2u);
    EXPECT_EQ(Failures[0].Native, 55);
    EXPECT_EQ(Failures[1].Native, 8);
    TMemoryStream sink;
    try {
        methods->ExtractToStream("d64", &sink);
        FAIL();
    } catch (const EZFException& error) {
        EXPECT_EQ(error.Message(), QStringLiteral("Deflate64 compression method is not supported - Native error: 00055"));
    }

    // A directory cut short opens by rebuilding it from the local headers, unless asked not to.
    std::vector<Entry> three = {Entry{.Name = "1", .Data = "one"}, Entry{.Name = "2", .Data = "two"},
                                Entry{.Name = "3", .Data = "three", .Descriptor = true}};
    const QByteArray whole = Build(three);
    const QByteArray truncated = whole.left(whole.size() - 40);
    auto rebuilt = Open(truncated, "r.zip");
    EXPECT_EQ(rebuilt->FileCount(), 3);
    TMemoryStream three3;
    rebuilt->ExtractToStream("3", &three3);
    EXPECT_EQ(three3.Bytes(), QByteArray("three"));
    TZipArchiver strict(nullptr);
    strict.SetFileName(Folder.path() + "/r.zip");
    strict.SetOpenCorruptedArchives(false);
    EXPECT_EQ(NativeErrorOf([&] { strict.OpenArchive(0); }), 48);
    EXPECT_FALSE(strict.Active());

    // Random bytes: no local header (35), or no end record with rebuilding off (48).
    QByteArray noise(5000, '\0');
    for (int i = 0; i < noise.size(); ++i)
        noise[i] = char((i * 2654435761u) >> 13);
    WriteAll(Folder.path() + "/noise.zip", noise);
    TZipArchiver random(nullptr);
    random.SetFileName(Folder.path() + "/noise.zip");
    EXPECT_EQ(NativeErrorOf([&] { random.OpenArchive(0); }), 35);
    random.SetOpenCorruptedArchives(false);
    EXPECT_EQ(NativeErrorOf([&] { random.OpenArchive(0); }), 48);

    // A Zip64 locator pointing at nothing, with no record before it either.
    Options lost;
    lost.Zip64 = true;
    lost.OmitZip64Record = true;
    lost.LocatorOffset = 7;
    WriteAll(Folder.path() + "/z64.zip", Build({Entry{.Name = "z", .Data = "z"}}, lost));
    TZipArchiver z64(nullptr);
    z64.SetFileName(Folder.path() + "/z64.zip");
    EXPECT_EQ(NativeErrorOf([&] { z64.OpenArchive(0); }), 40);

    // Sizes above the archive with rebuilding off.
    WriteAll(Folder.path() + "/sizes.zip",
             Build({Entry{.Name = "s", .Data = "s", .Method = 0, .RawCompressed = QByteArray(3, 's')}}));
    QByteArray sizes = ReadAll(Folder.path() + "/sizes.zip");
    const int central = int(sizes.indexOf(QByteArray::fromHex("504b0102")));
    sizes[central + 20] = char(0xFF);
    sizes[central + 21] = char(0xFF);
    sizes[central + 22] = char(0xFF);
    sizes[central + 23] = char(0x7F);
    WriteAll(Folder.path() + "/sizes.zip", sizes);
    TZipArchiver oversized(nullptr);
    oversized.SetFileName(Folder.path() + "/sizes.zip");
    oversized.SetOpenCorruptedArchives(false);
    EXPECT_EQ(NativeErrorOf([&] { oversized.OpenArchive(0); }), 57);
}

TEST_F(ZipArchiverTest, PrefixedArchivesAndZip64Records)
{
    std::vector<Entry> entries = {Entry{.Name = "p.txt", .Data = "prefixed"}, Entry{.Name = "q.txt", .Data = "q"}};
    Options prefixed;
    prefixed.Prefix = QByteArray(1000, 'S');
    auto raw = Open(Build(entries, prefixed), "raw.zip");
    TMemoryStream out;
    raw->ExtractToStream("p.txt", &out);
    EXPECT_EQ(out.Bytes(), QByteArray("prefixed"));

    // A prefixed Zip64 archive whose locator counts from the ZIP data.
    Options prefixed64 = prefixed;
    prefixed64.Zip64 = true;
    auto zip64 = Open(Build(entries, prefixed64), "raw64.zip");
    EXPECT_EQ(zip64->FileCount(), 2);
    TMemoryStream out64;
    zip64->ExtractToStream("q.txt", &out64);
    EXPECT_EQ(out64.Bytes(), QByteArray("q"));

    // A Zip64 end record with an extensible data sector, longer than its fixed part: the
    // directory is read where it is (with what only it holds), not rebuilt from the headers.
    Options extensible;
    extensible.Zip64 = true;
    extensible.Zip64Extensible = QByteArray("\x99\x99\x0c\x00", 4) + QByteArray(12, 'e');
    std::vector<Entry> readOnly = entries;
    readOnly[1].ExternalAttr = 0x21;
    auto longer = Open(Build(readOnly, extensible), "extensible.zip");
    ASSERT_EQ(longer->FileCount(), 2);
    EXPECT_EQ(longer->DirManager()->CDir.GetItemPtr(1)->CentralDir.externalAttr, 0x21u);
    TMemoryStream outLonger;
    longer->ExtractToStream("q.txt", &outLonger);
    EXPECT_EQ(outLonger.Bytes(), QByteArray("q"));

    // A comment of 65,535 bytes.
    Options commented;
    commented.Comment = QByteArray(65535, 'c');
    auto withComment = Open(Build(entries, commented), "comment.zip");
    EXPECT_EQ(withComment->Comment().size(), 65535);
    EXPECT_EQ(withComment->FileCount(), 2);
}

// A prefix before an archive written as a stream: its local headers carry no CRC or sizes
// (flag bit 3), or 0xFFFFFFFF with the sizes in a Zip64 block, so the prefix search knows the
// first header by its name, method and flags; a header of another name in the prefix is not it.
TEST_F(ZipArchiverTest, PrefixBeforeAStreamedArchive)
{
    const QByteArray big = Text(5000);
    // A Zip64 block with both sizes; the central record has them in its own fields.
    QByteArray zip64Block("\x01\x00\x10\x00", 4);
    for (uint64_t size : {uint64_t(big.size()), uint64_t(RawDeflate(big).size())})
        for (int i = 0; i < 8; ++i)
            zip64Block.append(char(size >> (8 * i)));
    // A local header of another item, flag bit 3, in the prefix.
    const QByteArray decoy = QByteArray("PK\x03\x04\x14\x00\x08\x00\x08\x00", 10) + QByteArray(16, '\0') +
                             QByteArray("\x05\x00\x00\x00other", 9);
    struct Case {
        const char* Name;
        bool Descriptor;
        bool Zip64Local;
        QByteArray Prefix;
    };
    const Case cases[] = {
        {"descriptor", true, false, QByteArray(1000, 'S')},
        {"zip64 local", false, true, QByteArray(1000, 'S')},
        {"descriptor, decoy", true, false, QByteArray(300, 'S') + decoy + QByteArray(300, 'S')},
        {"descriptor, no prefix", true, false, QByteArray()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        Failures.clear();
        std::vector<Entry> entries = {
            Entry{.Name = "big.txt",
                  .Data = big,
                  .Descriptor = c.Descriptor,
                  .Extra = c.Zip64Local ? zip64Block : QByteArray()},
            Entry{.Name = "small.txt", .Data = "small", .Method = 0, .Descriptor = c.Descriptor}};
        Options options;
        options.Prefix = c.Prefix;
        QByteArray archive = Build(entries, options);
        if (c.Zip64Local)
            archive.replace(c.Prefix.size() + 18, 8, QByteArray(8, '\xFF'));
        auto zip = Open(archive, "streamed.zip");
        EXPECT_EQ(zip->DirManager()->StubSize, c.Prefix.size());
        zip->TestFiles("*.*", 10431, QString());
        zip->ExtractFiles("*.*", 10431, QString());
        for (const Failure& failure : Failures)
            ADD_FAILURE() << failure.Name.toStdString() << " failed with " << failure.Native;
        EXPECT_EQ(ReadAll(Out + "big.txt"), big);
        EXPECT_EQ(ReadAll(Out + "small.txt"), QByteArray("small"));
        QFile::remove(Out + "big.txt");
        QFile::remove(Out + "small.txt");
    }
}

// Names in CP437 without the UTF-8 flag decode straight to Unicode, so characters that code
// page 1252 lacks keep names apart in the listing, the events and on disk.
TEST_F(ZipArchiverTest, OemNamesOutsideTheAnsiCodePageStayDistinct)
{
    std::vector<Entry> entries = {
        Entry{.Name = "\xE4.txt", .Data = "sigma"},           // Σ
        Entry{.Name = "\xE0.txt", .Data = "alpha"},           // α
        Entry{.Name = "\x8E\xF1.txt", .Data = "not utf-8"},  // Ä±, which is C4 B1 in 1252
        Entry{.Name = "\xE0\xE1.txt", .Data = "unix", .Host = 3, .ExternalAttr = 0100644u << 16},  // αß
        Entry{.Name = "\xCE\xA3.txt", .Data = "utf-8", .Host = 3, .ExternalAttr = 0100644u << 16}, // Σ, UTF-8
        Entry{.Name = "\xCE\xB1.txt", .Data = "flagged", .Flags = 0x800},  // α, UTF-8 with the flag
    };
    const QStringList expected = {QString::fromUtf8("Σ.txt"),  QString::fromUtf8("α.txt"),
                                  QString::fromUtf8("Ä±.txt"), QString::fromUtf8("αß.txt"),
                                  QString::fromUtf8("Σ.txt"),  QString::fromUtf8("α.txt")};
    auto zip = Open(Build({entries[0], entries[1], entries[2], entries[3]}));
    QStringList names;
    TZFArchiveItem f;
    for (bool found = zip->FindFirst("*.*", f, 10431, QString()); found; found = zip->FindNext(f))
        names << f.StoredPath + f.FileName;
    EXPECT_EQ(names, expected.mid(0, 4));
    QStringList progressed;
    zip->OnFileProgress = [&](TObject*, const QString& name, double, TZFProcessOperation, TZFProgressPhase phase,
                              bool&) {
        if (phase == ppStart)
            progressed << name;
    };
    zip->ExtractFiles("*.*", 10431, QString());
    EXPECT_TRUE(Failures.empty());
    EXPECT_EQ(progressed, expected.mid(0, 4));
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(ReadAll(Out + expected[i]), entries[i].Data) << expected[i].toStdString();
    EXPECT_EQ(QDir(Out).entryList(QDir::Files).size(), 4);

    // UTF-8 names, from a Unix host or with the flag, stay UTF-8.
    auto utf8 = Open(Build({entries[4], entries[5]}), "utf8.zip");
    EXPECT_EQ(utf8->DirManager()->CDir.GetItemPtr(0)->Name, expected[4]);
    EXPECT_EQ(utf8->DirManager()->CDir.GetItemPtr(1)->Name, expected[5]);
}

TEST_F(ZipArchiverTest, BombsStopEarly)
{
    // 100 declared bytes that inflate to 1 GiB.
    z_stream stream{};
    deflateInit2(&stream, 1, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    const QByteArray zeros(1 << 20, '\0');
    QByteArray packed;
    QByteArray out(1 << 20, '\0');
    for (int i = 0; i < 1024; ++i) {
        stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zeros.constData()));
        stream.avail_in = uInt(zeros.size());
        do {
            stream.next_out = reinterpret_cast<Bytef*>(out.data());
            stream.avail_out = uInt(out.size());
            deflate(&stream, i == 1023 ? Z_FINISH : Z_NO_FLUSH);
            packed.append(out.constData(), out.size() - int(stream.avail_out));
        } while (stream.avail_out == 0);
    }
    deflateEnd(&stream);
    auto zip = Open(Build({Entry{.Name = "bomb", .Data = QByteArray(100, '\0'), .RawCompressed = packed}}));
    class CountingStream : public TStream {
    public:
        qint64 Read(void*, qint64) override { return 0; }
        qint64 Write(const void*, qint64 count) override
        {
            Written += count;
            return count;
        }
        qint64 Seek(qint64, TSeekOrigin) override { return 0; }
        qint64 Written = 0;
    } counter;
    EXPECT_EQ(NativeErrorOf([&] { zip->ExtractToStream("bomb", &counter); }), 8);
    EXPECT_LE(counter.Written, 100 + (1 << 20));
    zip->ExtractFiles("*.*", 10431, QString());
    EXPECT_EQ(Failures.back().Native, 8);
    EXPECT_FALSE(QFileInfo::exists(Out + "bomb"));

    // A size of 2^40 and a count of 2^60 allocate nothing from their values.
    QByteArray extra;
    extra.append("\x01\x00\x10\x00", 4);
    const uint64_t huge = uint64_t(1) << 40;
    for (int i = 0; i < 8; ++i)
        extra.append(char((huge >> (8 * i)) & 0xFF));
    extra.append(QByteArray(8, '\0'));
    Entry sized{.Name = "huge", .Data = "h", .Method = 0, .Extra = extra, .DeclaredSize = 0xFFFFFFFF};
    const auto started = std::chrono::steady_clock::now();
    auto hugeZip = Open(Build({sized}), "huge.zip");
    TZFArchiveItem f;
    ASSERT_TRUE(hugeZip->FindFirst("huge", f, 10431, QString()));
    EXPECT_EQ(f.UncompressedSize, int64_t(huge));
    EXPECT_EQ(NativeErrorOf([&] { hugeZip->TestFiles("*.*", 10431, QString()); }), -1);
    EXPECT_EQ(Failures.back().Native, 8);

    Options counted;
    counted.Zip64 = true;
    counted.Zip64Count = uint64_t(1) << 60;
    auto manyZip = Open(Build({Entry{.Name = "one", .Data = "1"}}, counted), "many.zip");
    EXPECT_EQ(manyZip->FileCount(), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(60));

    // An extra block running past its field is clamped to what is there.
    Entry clamped{.Name = "clamp", .Data = "c", .Extra = QByteArray("\x99\x88\xFF\x00" "ab", 6)};
    auto clampZip = Open(Build({clamped}), "clamp.zip");
    const TDirItem item = clampZip->DirManager()->CDir.GetItem(0);
    ASSERT_EQ(item.ExtraFields.size(), 1u);
    EXPECT_EQ(item.ExtraFields[0].dataSize, 2);
    TMemoryStream content;
    clampZip->ExtractToStream("clamp", &content);
    EXPECT_EQ(content.Bytes(), QByteArray("c"));
}

TEST_F(ZipArchiverTest, InvalidDateRemovableMediaAndCancelling)
{
    // An impossible stored date leaves the file's own time.
    auto zip = Open(Build({Entry{.Name = "nodate.txt", .Data = "d", .DosTime = 0, .DosDate = 0},
                           Entry{.Name = "second.txt", .Data = "s"}}));
    const QDateTime before = QDateTime::currentDateTime().addSecs(-60);
    zip->ExtractFiles("nodate.txt", 10431, QString());
    EXPECT_GT(QFileInfo(Out + "nodate.txt").lastModified(), before);

    // A missing archive on removable media is asked for as the last disk of a spanned set;
    // declining the prompt ends the open.
    SetRemovablePathOverride(true);
    TZipArchiver removable(nullptr);
    removable.SetFileName(Folder.path() + "/gone.zip");
    Boxes->QueueResult(IDCANCEL);
    EXPECT_EQ(NativeErrorOf([&] { removable.OpenArchive(0); }), 45);
    SetRemovablePathOverride(std::nullopt);
    ASSERT_EQ(Boxes->Calls().size(), 1u);
    EXPECT_EQ(Boxes->Calls()[0].Text, "Please insert the last disk");
    Boxes->Clear();

    // Declining an item skips it; cancelling in the progress stops the loop and leaves nothing.
    zip->OnConfirmProcessFile = [](TObject*, const QString& name, TZFProcessOperation, bool& confirm) {
        confirm = name != "second.txt";
    };
    QDir(Out).removeRecursively();
    QDir().mkpath(Out);
    zip->ExtractFiles("*.*", 10431, QString());
    EXPECT_TRUE(QFileInfo::exists(Out + "nodate.txt"));
    EXPECT_FALSE(QFileInfo::exists(Out + "second.txt"));
    zip->OnConfirmProcessFile = nullptr;
    QDir(Out).removeRecursively();
    QDir().mkpath(Out);
    std::vector<TZFProgressPhase> phases;
    zip->OnFileProgress = [&](TObject*, const QString&, double, TZFProcessOperation, TZFProgressPhase phase, bool& cancel) {
        phases.push_back(phase);
        cancel = phase == ppProcess;
    };
    zip->ExtractFiles("*.*", 10431, QString());
    EXPECT_FALSE(QFileInfo::exists(Out + "nodate.txt"));
    EXPECT_FALSE(QFileInfo::exists(Out + "second.txt"));
    EXPECT_EQ(phases.front(), ppStart);
    EXPECT_TRUE(Failures.empty());
}

// Every progress event of a loop, those during an item's data included, carries the loop's
// operation: testing reports poTest throughout, extracting poExtract.
TEST_F(ZipArchiverTest, ProgressEventsCarryTheLoopsOperation)
{
    auto zip = Open(Build({Entry{.Name = "one.txt", .Data = Text(3000, 'o')},
                           Entry{.Name = "two.txt", .Data = Text(5000, 't'), .Method = 0}}));
    struct Case {
        const char* Title;
        std::function<void()> Run;
        TZFProcessOperation Expected;
    };
    const Case cases[] = {
        {"TestFiles", [&] { zip->TestFiles("*.*", 10431, QString()); }, poTest},
        {"ExtractFiles", [&] { zip->ExtractFiles("*.*", 10431, QString()); }, poExtract},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        std::map<TZFProgressPhase, int> fileEvents, overallEvents;
        std::vector<TZFProcessOperation> operations;
        zip->OnFileProgress = [&](TObject*, const QString&, double, TZFProcessOperation operation,
                                  TZFProgressPhase phase, bool&) {
            ++fileEvents[phase];
            operations.push_back(operation);
        };
        zip->OnOverallProgress = [&](TObject*, double, TZFProcessOperation operation, TZFProgressPhase phase, bool&) {
            ++overallEvents[phase];
            operations.push_back(operation);
        };
        c.Run();
        EXPECT_GT(fileEvents[ppProcess], 0);
        EXPECT_GT(overallEvents[ppProcess], 0);
        EXPECT_EQ(operations, std::vector<TZFProcessOperation>(operations.size(), c.Expected));
    }
    EXPECT_TRUE(Failures.empty());
}

// Reading an item into memory turns progress off only while it reads: after a name that is not
// there, as after one that is, the next change reports its progress.
TEST_F(ZipArchiverTest, ProgressComesBackAfterAReadIntoMemoryFails)
{
    const QString path = Folder.path() + "/progress.zip";
    WriteAll(path, Build({Entry{.Name = "one.txt", .Data = Text(3000, 'o')}}));
    auto zip = std::make_unique<TZipArchiver>(nullptr);
    zip->SetFileName(path);
    zip->OpenArchive();
    zip->SetBaseDir(Out);
    int events = 0;
    zip->OnFileProgress = [&](TObject*, const QString&, double, TZFProcessOperation, TZFProgressPhase, bool&) { ++events; };
    QString text;
    char buffer[4];
    const std::function<void()> reads[] = {
        [&] { zip->ExtractToString("no-such.txt", text); },
        [&] { zip->ExtractToBuffer("no-such.txt", buffer, 4, 0); },
        [&] { zip->ExtractToString("one.txt", text); },
    };
    for (const auto& read : reads) {
        try {
            read();
        } catch (const std::exception&) {
        }
        events = 0;
        const QString added = QStringLiteral("added-%1.txt").arg(&read - reads);
        WriteAll(Out + added, Text(2000, 'a'));
        zip->AddFiles(added, 10431 & ~0x10, QString());
        EXPECT_GT(events, 0);
    }
}

// Stored data goes to the output in pieces of at most 65,535 bytes, each one reported.
TEST_F(ZipArchiverTest, StoredDataFlowsInPiecesOf65535Bytes)
{
    const QByteArray data = Text(200000, 's');
    auto zip = Open(Build({Entry{.Name = "stored.bin", .Data = data, .Method = 0}}));
    std::vector<double> reported;
    zip->OnFileProgress = [&](TObject*, const QString&, double progress, TZFProcessOperation, TZFProgressPhase phase,
                              bool&) {
        if (phase == ppProcess)
            reported.push_back(progress);
    };
    TMemoryStream stream;
    zip->ExtractToStream("stored.bin", &stream);
    EXPECT_EQ(stream.Bytes(), data);
    const std::vector<double> expected{65535 * 100.0 / 200000, 131070 * 100.0 / 200000, 196605 * 100.0 / 200000,
                                       100.0};
    ASSERT_EQ(reported.size(), expected.size());
    for (size_t i = 0; i < expected.size(); ++i)
        EXPECT_DOUBLE_EQ(reported[i], expected[i]) << i;
}

TEST_F(ZipArchiverTest, PropertyMasksAndRecurse)
{
    auto zip = Open(Build({Entry{.Name = "a.txt", .Data = "a"}, Entry{.Name = "b.txt", .Data = "b"},
                           Entry{.Name = "c.bin", .Data = "c"}, Entry{.Name = "sub/d.txt", .Data = "d"}}));
    zip->FileMasks()->Add("*.txt");
    zip->ExclusionMasks()->Add("b*");
    zip->ExtractFiles();
    EXPECT_TRUE(QFileInfo::exists(Out + "a.txt"));
    EXPECT_FALSE(QFileInfo::exists(Out + "b.txt"));
    EXPECT_FALSE(QFileInfo::exists(Out + "c.bin"));
    EXPECT_TRUE(QFileInfo::exists(Out + "sub/d.txt"));

    // Without Recurse a mask reaches only its own folder.
    zip->Options()->Recurse = false;
    QStringList found;
    TZFArchiveItem f;
    for (bool more = zip->FindFirst("*.txt", f, 10431, QString()); more; more = zip->FindNext(f))
        found << f.StoredPath + f.FileName;
    EXPECT_EQ(found, QStringList({"a.txt", "b.txt"}));
    found.clear();
    for (bool more = zip->FindFirst("sub/*", f, 10431, QString()); more; more = zip->FindNext(f))
        found << f.StoredPath + f.FileName;
    EXPECT_EQ(found, QStringList({"sub/d.txt"}));
    EXPECT_TRUE(zip->FindFirst("sub/d.txt", f, 10431, QString()));
    EXPECT_FALSE(zip->FindFirst("d.txt", f, 10431, QString()));

    // Mask lines and the exclusion mask read "\" as the separator, as the file mask does.
    zip->Options()->Recurse = true;
    struct Case {
        QStringList FileMasks, ExclusionMasks;
        QString Mask, Exclusion;  // a search with a mask when Mask is set
        QStringList Expected;
    };
    const std::vector<Case> cases{
        {{"sub\\*"}, {}, "", "", {"sub/d.txt"}},
        {{"*.txt"}, {"sub\\*"}, "", "", {"a.txt", "b.txt"}},
        {{}, {}, "sub\\d.txt", "", {"sub/d.txt"}},
        {{}, {}, "*", "sub\\*", {"a.txt", "b.txt", "c.bin"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((c.FileMasks.join(',') + " " + c.ExclusionMasks.join(',') + " " + c.Mask + " " + c.Exclusion)
                         .toStdString());
        zip->FileMasks()->Clear();
        zip->ExclusionMasks()->Clear();
        for (const QString& line : c.FileMasks)
            zip->FileMasks()->Add(line);
        for (const QString& line : c.ExclusionMasks)
            zip->ExclusionMasks()->Add(line);
        found.clear();
        bool more = c.Mask.isEmpty() ? zip->FindFirst(f) : zip->FindFirst(c.Mask, f, 10431, c.Exclusion);
        for (; more; more = zip->FindNext(f))
            found << f.StoredPath + f.FileName;
        EXPECT_EQ(found, c.Expected);
    }
}

namespace {

// An item as the archive stores it: its local header, name, extra field and data, and the
// central record's fields that describe the data.
struct StoredItem {
    QByteArray Bytes;
    uint32_t Crc = 0;
    int64_t CompressedSize = 0;
    int64_t UncompressedSize = 0;
    uint16_t Method = 0;
    uint16_t Flags = 0;
    uint32_t DosDateTime = 0;
    bool operator==(const StoredItem&) const = default;
};

StoredItem StoredForm(const QString& archive, const QString& name)
{
    const QByteArray bytes = ReadAll(archive);
    TZipArchiver zip(nullptr);
    zip.SetFileName(archive);
    zip.OpenArchive(fmOpenRead);
    int index = -1;
    if (!zip.DirManager()->CDir.FileExists(name, index))
        return {};
    const TDirItem& item = *zip.DirManager()->CDir.GetItemPtr(index);
    const int at = int(item.LocalHeaderOffset());
    const int nameLength = uchar(bytes[at + 26]) | uchar(bytes[at + 27]) << 8;
    const int extraLength = uchar(bytes[at + 28]) | uchar(bytes[at + 29]) << 8;
    return {bytes.mid(at, 30 + nameLength + extraLength + int(item.CompressedSize())),
            item.CentralDir.crc32,
            item.CompressedSize(),
            item.UncompressedSize(),
            item.CentralDir.compMethod,
            item.CentralDir.genPurposeFlag,
            uint32_t(item.CentralDir.lastModDate) << 16 | item.CentralDir.lastModTime};
}

} // namespace

// RepairArchive salvages: an item that fails its check, or that it cannot decode (an unknown
// method, a password prompt cancelled), goes over as stored, with its own check sum, an item
// of which nothing could be read is left out, folders and times stay, and no single item's
// failure asks anything or ends the repair.
TEST_F(ZipArchiverTest, RepairKeepsWhatCouldBeReadWithoutAsking)
{
    // Noise does not compress: the first 3,000 bytes of its deflate data give about as much.
    QByteArray longText(200000, '\0');
    uint32_t state = 3;
    for (char& byte : longText) {
        state = state * 1103515245u + 12345u;
        byte = char(state >> 24);
    }
    const QByteArray cut = RawDeflate(longText).left(3000);
    std::vector<Entry> entries{
        {.Name = "plain.txt", .Data = "plain", .DosTime = 0x6000, .DosDate = (10 << 9) | (1 << 5) | 1},
        {.Name = "badcrc.txt", .Data = Text(5000, 'b'), .Crc = 0x12345678u},
        {.Name = "cut.txt", .Data = longText, .RawCompressed = cut},
        {.Name = "locked.txt", .Data = "locked", .Password = "p"},
        {.Name = "bzip2.bin", .Data = "unreadable", .Method = 12, .DosTime = 0x6421},
        {.Name = "lost.bin", .Data = "its data runs past the end", .Method = 14},
        {.Name = "dir/", .Data = "", .Method = 0, .ExternalAttr = 0x10},
    };
    const QString path = Folder.path() + "/damaged.zip";
    QByteArray damaged = Build(entries);
    // The local header of "lost.bin" is gone: nothing of it can be read.
    const int local = int(damaged.indexOf("lost.bin")) - 30;
    ASSERT_EQ(damaged.mid(local, 4), QByteArray("PK\x03\x04"));
    damaged[local + 2] = 'X';
    WriteAll(path, damaged);
    std::map<QString, StoredItem> stored;
    for (const char* name : {"locked.txt", "bzip2.bin", "badcrc.txt", "cut.txt"}) {
        stored[name] = StoredForm(path, name);
        ASSERT_FALSE(stored[name].Bytes.isEmpty()) << name;
    }

    TZipArchiver repair(nullptr);
    repair.SetFileName(path);
    std::vector<QString> failures;
    repair.OnProcessFileFailure = [&](TObject*, const QString& name, TZFProcessOperation, int, int, const QString&,
                                      TZFAction& action) {
        failures.push_back(name);
        action = fxaAbort;
    };
    Passwords->QueueAnswer(std::nullopt);  // the password prompt is cancelled: the item is skipped
    repair.RepairArchive(QString());
    EXPECT_TRUE(failures.empty());
    EXPECT_TRUE(Boxes->Calls().empty());
    EXPECT_EQ(Passwords->Requests().size(), 1u);
    EXPECT_FALSE(repair.ExtractCorruptedFiles());

    // The items it could not decode, or that failed their checks, are there as they were
    // stored, in their places.
    for (const auto& [name, form] : stored)
        EXPECT_EQ(StoredForm(path, name), form) << name.toStdString();
    auto back = Open(ReadAll(path), "repaired.zip");
    QStringList names;
    for (int i = 0; i < back->DirManager()->CDir.Count(); ++i)
        names << back->DirManager()->CDir.GetItemPtr(i)->Name;
    EXPECT_EQ(names, QStringList({"plain.txt", "badcrc.txt", "cut.txt", "locked.txt", "bzip2.bin", "dir/"}));
    back->SetPassword("p");
    QString lockedText;
    back->ExtractToString("locked.txt", lockedText);
    EXPECT_EQ(lockedText, "locked");

    TMemoryStream plain;
    back->ExtractToStream("plain.txt", &plain);
    EXPECT_EQ(plain.Bytes(), "plain");
    // The damaged items still fail their checks.
    back->TestFiles("*.txt", 10431, QString());
    std::vector<QString> flagged;
    for (const Failure& failure : Failures)
        flagged.push_back(failure.Name);
    std::sort(flagged.begin(), flagged.end());
    EXPECT_EQ(flagged, std::vector<QString>({"badcrc.txt", "cut.txt"}));
    Failures.clear();
    int index = -1;
    ASSERT_TRUE(back->DirManager()->CDir.FileExists("plain.txt", index));
    EXPECT_EQ(back->DirManager()->CDir.GetItemPtr(index)->CentralDir.lastModDate, (10 << 9) | (1 << 5) | 1);
    ASSERT_TRUE(back->DirManager()->CDir.FileExists("dir/", index));
    EXPECT_TRUE(back->DirManager()->CDir.GetItemPtr(index)->CentralDir.externalAttr & 0x10);
    EXPECT_TRUE(Failures.empty());
}

// Each repaired item is stored under the password it was read with, also one typed at the
// prompt during the repair, and can be read back with it.
TEST_F(ZipArchiverTest, RepairKeepsThePasswordsTypedAtThePrompt)
{
    struct Case {
        const char* Title;
        QByteArray Preset;                   // the repairing component's password
        std::vector<QString> Typed;          // the answers at the prompt, in order
        std::map<QString, QByteArray> Kept;  // item -> password it is stored under ("" = none)
    };
    const Case cases[] = {
        {"no password set", "", {"p1", "p2"}, {{"plain.txt", ""}, {"one.txt", "p1"}, {"two.txt", "p2"}}},
        {"the first one set", "p1", {"p2"}, {{"plain.txt", ""}, {"one.txt", "p1"}, {"two.txt", "p2"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        const QString path = Folder.path() + "/locked.zip";
        WriteAll(path, Build({{.Name = "plain.txt", .Data = "plain"},
                              {.Name = "one.txt", .Data = "first", .Password = "p1"},
                              {.Name = "two.txt", .Data = "second", .Password = "p2"}}));
        const size_t asked = Passwords->Requests().size();
        for (const QString& answer : c.Typed)
            Passwords->QueueAnswer(answer);
        TZipArchiver repair(nullptr);
        repair.SetFileName(path);
        repair.SetPassword(c.Preset);
        repair.RepairArchive(QString());
        EXPECT_EQ(Passwords->Requests().size() - asked, c.Typed.size());

        auto back = Open(ReadAll(path), "repaired.zip");
        for (const auto& [name, password] : c.Kept) {
            SCOPED_TRACE(name.toStdString());
            int index = -1;
            ASSERT_TRUE(back->DirManager()->CDir.FileExists(name, index));
            EXPECT_EQ(back->DirManager()->CDir.GetItemPtr(index)->CentralDir.genPurposeFlag & 1,
                      password.isEmpty() ? 0 : 1);
            if (password.isEmpty())
                continue;
            EXPECT_TRUE(back->IsFilePasswordValid(name, password));
            for (const char* other : {"p1", "p2"}) {
                if (password != other) {
                    EXPECT_FALSE(back->IsFilePasswordValid(name, other));
                }
            }
        }
        back->SetPassword("p2");
        QString text;
        back->ExtractToString("two.txt", text);
        EXPECT_EQ(text, "second");
        EXPECT_TRUE(Failures.empty());
    }
}

namespace {

// The items of an archive in their order, each with its content read back and its external
// attributes; an item that cannot be read has the content "<unreadable>".
std::vector<std::tuple<QString, QByteArray, uint32_t>> ItemsOf(const QString& path)
{
    TZipArchiver zip(nullptr);
    zip.SetFileName(path);
    zip.OpenArchive(fmOpenRead);
    std::vector<std::tuple<QString, QByteArray, uint32_t>> items;
    for (int i = 0; i < zip.DirManager()->CDir.Count(); ++i) {
        const TDirItem& item = *zip.DirManager()->CDir.GetItemPtr(i);
        TMemoryStream data;
        QByteArray content;
        try {
            if (!item.IsFolder())
                zip.ExtractToStream(item.Name, &data);
            content = data.Bytes();
        } catch (const Exception&) {
            content = "<unreadable>";
        }
        items.emplace_back(item.Name, content, item.CentralDir.externalAttr);
    }
    return items;
}

// The bytes of a record in the directory of archive: the first central header naming name.
int RecordOf(const QByteArray& archive, const QByteArray& name)
{
    for (int at = int(archive.indexOf("PK\x01\x02")); at >= 0; at = int(archive.indexOf("PK\x01\x02", at + 4)))
        if (archive.mid(at + 46, name.size()) == name)
            return at;
    return -1;
}

void Put32At(QByteArray& bytes, int at, uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + i] = char(value >> (8 * i));
}

void Put16At(QByteArray& bytes, int at, uint16_t value)
{
    bytes[at] = char(value);
    bytes[at + 1] = char(value >> 8);
}

} // namespace

// Repair takes an item from its local header (and data descriptor) where the directory lost it
// or one field of its record is wrong, as a peer's salvage does: every item comes back with its
// content, an item the engine cannot decode byte for byte as stored.
TEST_F(ZipArchiverTest, RepairTakesItemsFromTheirLocalHeaders)
{
    const QByteArray text = Text(6000, 't');
    const QByteArray lzma = Text(900, 'l');  // written as method 14, carried as stored
    const std::vector<Entry> three{{.Name = "a.txt", .Data = text},
                                   {.Name = "b.lz", .Data = lzma, .Method = 14},
                                   {.Name = "c.txt", .Data = "the c item", .Method = 0}};
    const QByteArray healthy = Build(three);
    const auto damagedRecord = [&](const QByteArray& name, int field, uint32_t value) {
        QByteArray bytes = healthy;
        Put32At(bytes, RecordOf(bytes, name) + field, value);
        return bytes;
    };
    const auto damagedNameLength = [&](uint16_t length) {
        QByteArray bytes = healthy;
        Put16At(bytes, RecordOf(bytes, "c.txt") + 28, length);
        return bytes;
    };
    // An item deleted from the directory without rewriting the file, and the offset in the
    // record of the item that lies first damaged: a later item then looks first.
    QByteArray deleted = Build({{.Name = "k1.txt", .Data = text}, {.Name = "gone.txt", .Data = "deleted item"},
                                {.Name = "k2.txt", .Data = "kept"}},
                               {.DirectoryOrder = {0, 2}});
    Put32At(deleted, RecordOf(deleted, "k1.txt") + 42, 64256);
    // Cut where the directory starts: at the record of the first item.
    const auto withoutDirectory = [](const QByteArray& bytes, const QByteArray& first) {
        return bytes.left(RecordOf(bytes, first));
    };
    const QByteArray inner = Build({{.Name = "in1.txt", .Data = "inner one"}, {.Name = "in2.txt", .Data = "inner two"}});
    // A descriptor's signature inside the data of an item whose sizes are in its descriptor.
    const QByteArray decoy = QByteArray("head ") + QByteArray("PK\x07\x08\x01\x02\x03\x04\x63\0\0\0\x63\0\0\0", 16) +
                             Text(300, 'd');
    using Items = std::vector<std::tuple<QString, QByteArray, uint32_t>>;
    const Items expectedThree{{"a.txt", text, 0x20}, {"b.lz", "<unreadable>", 0x20}, {"c.txt", "the c item", 0x20}};
    struct Case {
        const char* Title;
        QByteArray Archive;
        Items Expected;
    };
    const Case cases[] = {
        {"the uncompressed size of a record", damagedRecord("a.txt", 24, 77), expectedThree},
        {"the compressed size of an item it cannot decode", damagedRecord("b.lz", 20, 999999), expectedThree},
        {"the local header offset of a record", damagedRecord("c.txt", 42, 12345), expectedThree},
        {"a record's name length one short", damagedNameLength(4), expectedThree},
        {"a deleted item before the item that looks first",
         deleted,
         {{"k1.txt", text, 0x20}, {"k2.txt", "kept", 0x20}, {"gone.txt", "deleted item", 0x20}}},
        {"a stored archive inside one that lost its directory",
         withoutDirectory(Build({{.Name = "outer.txt", .Data = text},
                                 {.Name = "inner.zip", .Data = inner, .Method = 0},
                                 {.Name = "last.txt", .Data = "last"}}),
                          "outer.txt"),
         {{"outer.txt", text, 0x20}, {"inner.zip", inner, 0x20}, {"last.txt", "last", 0x20}}},
        {"an empty file and a folder without a directory",
         withoutDirectory(Build({{.Name = "empty.txt", .Data = ""},
                                 {.Name = "dir/", .Data = "", .Method = 0, .ExternalAttr = 0x10},
                                 {.Name = "z.txt", .Data = "z"}}),
                          "empty.txt"),
         {{"empty.txt", "", 0x20}, {"dir/", "", 0x10}, {"z.txt", "z", 0x20}}},
        {"a descriptor's signature inside data sized by its descriptor",
         withoutDirectory(Build({{.Name = "d.txt", .Data = decoy, .Method = 0, .Descriptor = true},
                                 {.Name = "e.txt", .Data = "e"}}),
                          "d.txt"),
         {{"d.txt", decoy, 0x20}, {"e.txt", "e", 0x20}}},
    };
    const QString path = Folder.path() + "/damaged.zip";
    WriteAll(path, healthy);
    const StoredItem carried = StoredForm(path, "b.lz");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        WriteAll(path, c.Archive);
        TZipArchiver repair(nullptr);
        repair.SetFileName(path);
        const QString output = Folder.path() + "/repaired.zip";
        EXPECT_EQ(NativeErrorOf([&] { repair.RepairArchive(output); }), -1);
        EXPECT_EQ(ItemsOf(output), c.Expected);
        if (c.Expected == expectedThree) {
            EXPECT_EQ(StoredForm(output, "b.lz"), carried);
        }
    }
    EXPECT_TRUE(Boxes->Calls().empty());
}

// A damaged field that only the local header or only the record shows: the first of two items
// of one name whose header gives a size past the file's end keeps its own data (the header of
// the other item of its name is that item's), and a traditionally encrypted item checked by
// its time, whose record's time is damaged, is decrypted with the local header's time.
TEST_F(ZipArchiverTest, RepairReadsItemsWhoseHeaderOrRecordIsDamaged)
{
    const QByteArray first = Text(2500, 'f');
    const QByteArray second = Text(2600, 's');
    QByteArray twice = Build({{.Name = "same.txt", .Data = first}, {.Name = "x.txt", .Data = "x", .Method = 0},
                              {.Name = "same.txt", .Data = second}});
    Put32At(twice, 18, 0x00FFFFFF);
    const QString path = Folder.path() + "/damaged.zip";
    const QString output = Folder.path() + "/repaired.zip";
    WriteAll(path, twice);
    {
        TZipArchiver repair(nullptr);
        repair.SetFileName(path);
        EXPECT_EQ(NativeErrorOf([&] { repair.RepairArchive(output); }), -1);
    }
    {
        TZipArchiver back(nullptr);
        back.SetFileName(output);
        back.OpenArchive(fmOpenRead);
        std::vector<std::pair<QString, uint32_t>> checks;
        for (int i = 0; i < back.DirManager()->CDir.Count(); ++i) {
            const TDirItem& item = *back.DirManager()->CDir.GetItemPtr(i);
            checks.emplace_back(item.Name, item.CentralDir.crc32);
        }
        const std::vector<std::pair<QString, uint32_t>> expected{
            {"same.txt", Crc32(first)}, {"x.txt", Crc32("x")}, {"same.txt", Crc32(second)}};
        EXPECT_EQ(checks, expected);
    }

    const QByteArray secret = Text(3000, 'p');
    QByteArray timed = Build({{.Name = "p.txt", .Data = secret, .DosTime = 0x6000, .Password = "secret", .Descriptor = true}});
    Put16At(timed, RecordOf(timed, "p.txt") + 12, 0x0B00);
    WriteAll(path, timed);
    const auto skip = [](TObject*, const QString&, QByteArray&, bool& skipped) { skipped = true; };
    {
        TZipArchiver repair(nullptr);
        repair.SetFileName(path);
        repair.SetPassword("secret");
        repair.OnPassword = skip;
        EXPECT_EQ(NativeErrorOf([&] { repair.RepairArchive(output); }), -1);
    }
    TZipArchiver back(nullptr);
    back.SetFileName(output);
    back.OpenArchive(fmOpenRead);
    back.SetPassword("secret");
    back.OnPassword = skip;
    TMemoryStream content;
    EXPECT_EQ(NativeErrorOf([&] { back.ExtractToStream("p.txt", &content); }), -1);
    EXPECT_EQ(content.Bytes(), secret);
    ASSERT_EQ(back.DirManager()->CDir.Count(), 1);
    EXPECT_EQ(back.DirManager()->CDir.GetItemPtr(0)->CentralDir.lastModTime, 0x6000);
}

// An encrypted item whose password passes the one-byte check but is wrong goes over unchanged,
// as one whose prompt was cancelled; each item keeps its encryption and its method (an item
// that was not encrypted stays so while the component has a password), and the archive keeps
// its comment.
TEST_F(ZipArchiverTest, RepairKeepsEachItemsEncryptionAndTheComment)
{
    const QByteArray secret = Text(4000, 's');
    const QString path = Folder.path() + "/locked.zip";
    WriteAll(path, Build({{.Name = "plain.txt", .Data = "plain"}, {.Name = "locked.txt", .Data = secret, .Password = "right"}},
                         {.Comment = "the archive's comment"}));
    // A wrong password whose decrypted header ends in the check byte (one in 256 does).
    const QByteArray bytes = ReadAll(path);
    const int lockedAt = int(bytes.indexOf("locked.txt")) - 30;
    const QByteArray encryptedHeader = bytes.mid(lockedAt + 30 + 10, 12);
    QByteArray wrong;
    for (int n = 0; wrong.isEmpty(); ++n) {
        const QByteArray candidate = "wrong" + QByteArray::number(n);
        uint8_t check[12];
        std::memcpy(check, encryptedHeader.constData(), 12);
        TZipKeys keys;
        InitZipKeysAndDecryptHeader(candidate, keys, check);
        if (check[11] == uint8_t(Crc32(secret) >> 24))
            wrong = candidate;
    }
    const StoredItem locked = StoredForm(path, "locked.txt");
    {
        TZipArchiver repair(nullptr);
        repair.SetFileName(path);
        repair.SetPassword(wrong);
        repair.RepairArchive(QString());
    }
    EXPECT_TRUE(Passwords->Requests().empty());
    EXPECT_EQ(StoredForm(path, "locked.txt"), locked);
    {
        auto back = Open(ReadAll(path), "back.zip");
        EXPECT_EQ(back->Comment(), "the archive's comment");
        back->SetPassword("right");
        TMemoryStream content;
        back->ExtractToStream("locked.txt", &content);
        EXPECT_EQ(content.Bytes(), secret);
    }

    // Items of the engine's own making: traditional and AES encryption side by side.
    const QString mixed = Folder.path() + "/mixed.zip";
    {
        TZipArchiver zip(nullptr);
        zip.SetFileName(mixed);
        zip.OpenArchive();
        zip.BeginUpdate();
        zip.AddFromString("plain.txt", "plain");
        zip.SetPassword("pw");
        zip.AddFromString("zip.txt", "traditional");
        zip.EndUpdate();
        zip.SetEncryptionMethod(caAES_256);
        zip.AddFromString("aes.txt", "aes");
        zip.SetEncryptionMethod(caPkzipClassic);
        zip.AddFromString("zip2.txt", "traditional again");
        zip.SetComment("mixed");
    }
    {
        TZipArchiver repair(nullptr);
        repair.SetFileName(mixed);
        repair.SetPassword("pw");
        repair.SetEncryptionMethod(caAES_128);
        repair.RepairArchive(QString());
    }
    TZipArchiver back(nullptr);
    back.SetFileName(mixed);
    back.OpenArchive(fmOpenRead);
    back.SetPassword("pw");
    EXPECT_EQ(back.Comment(), "mixed");
    struct Kept {
        const char* Name;
        bool Encrypted;
        TZFCryptoAlgorithm Method;
        const char* Content;
    };
    for (const Kept& k : {Kept{"plain.txt", false, caPkzipClassic, "plain"}, Kept{"zip.txt", true, caPkzipClassic, "traditional"},
                          Kept{"aes.txt", true, caAES_256, "aes"}, Kept{"zip2.txt", true, caPkzipClassic, "traditional again"}}) {
        SCOPED_TRACE(k.Name);
        int index = -1;
        ASSERT_TRUE(back.DirManager()->CDir.FileExists(k.Name, index));
        const TDirItem& item = *back.DirManager()->CDir.GetItemPtr(index);
        EXPECT_EQ(bool(item.CentralDir.genPurposeFlag & 1), k.Encrypted);
        if (k.Encrypted) {
            EXPECT_EQ(item.ZFEncryptionAlgorithm, k.Method);
        }
        QString content;
        back.ExtractToString(k.Name, content);
        EXPECT_EQ(content, k.Content);
    }
    EXPECT_TRUE(Failures.empty());
}

// A repair that recovers no item changes nothing and raises native error 35.
TEST_F(ZipArchiverTest, RepairThatRecoversNothingKeepsTheArchive)
{
    QByteArray gone = Build({{.Name = "one.txt", .Data = "one"}, {.Name = "two.txt", .Data = "two"}});
    for (int at = int(gone.indexOf("PK\x03\x04")); at >= 0; at = int(gone.indexOf("PK\x03\x04", at + 4)))
        gone[at + 2] = 'X';  // every local header is gone; the directory still lists both items
    const QString path = Folder.path() + "/gone.zip";
    WriteAll(path, gone);
    for (const QString& output : {QString(), Folder.path() + "/out.zip"}) {
        SCOPED_TRACE(output.toStdString());
        TZipArchiver repair(nullptr);
        repair.SetFileName(path);
        EXPECT_EQ(NativeErrorOf([&] { repair.RepairArchive(output); }), 35);
        EXPECT_EQ(ReadAll(path), gone);
        EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList({"gone.zip"}));
    }
}

namespace {

// The archive at path holds exactly these items, each with its content.
void ExpectArchiveHolds(const QString& path, const std::map<QString, QByteArray>& expected)
{
    TZipArchiver back(nullptr);
    back.SetFileName(path);
    back.OpenArchive(fmOpenRead);
    ASSERT_EQ(back.DirManager()->CDir.Count(), int(expected.size()));
    for (const auto& [name, content] : expected) {
        TMemoryStream data;
        back.ExtractToStream(name, &data);
        EXPECT_TRUE(data.Bytes() == content) << name.toStdString();
    }
}

} // namespace

// A sound directory that does not list a header in the file (an item replaced without the
// file being rewritten) is kept as it is: the repair brings back no replaced version.
TEST_F(ZipArchiverTest, RepairOfASoundArchiveBringsBackNoReplacedItem)
{
    const QByteArray sound = Build({{.Name = "b.txt", .Data = "bee"},
                                    {.Name = "a.txt", .Data = "old version"},
                                    {.Name = "a.txt", .Data = "new version"}},
                                   {.DirectoryOrder = {0, 2}});
    const QString path = Folder.path() + "/replaced.zip";
    WriteAll(path, sound);
    TZipArchiver repair(nullptr);
    repair.SetFileName(path);
    repair.RepairArchive(QString());
    ExpectArchiveHolds(path, {{"a.txt", "new version"}, {"b.txt", "bee"}});
}

namespace {

// Reads every item of the archive at path with the check off, so that damage shows as bytes:
// each item's bytes and whether they pass the item's own check sum and size.
struct ReadBack {
    QByteArray Bytes;
    bool Passes = false;
};

std::map<QString, ReadBack> ReadItems(const QString& path)
{
    std::map<QString, ReadBack> items;
    TZipArchiver back(nullptr);
    back.SetFileName(path);
    back.SetExtractCorruptedFiles(true);
    back.OpenArchive(fmOpenRead);
    for (int i = 0; i < back.DirManager()->CDir.Count(); ++i) {
        const TDirItem item = back.DirManager()->CDir.GetItem(i);
        TMemoryStream data;
        try {
            back.ExtractToStream(item.Name, &data);
        } catch (const Exception&) {
        }
        items[item.Name] = {data.Bytes(), data.Size() == item.UncompressedSize() &&
                                              Crc32(data.Bytes()) == item.CentralDir.crc32};
    }
    return items;
}

// No item of the repaired archive passes its check with bytes other than its original, and
// the items named whole are there, sound.
void ExpectNoDamageShownAsSound(const QString& path, const std::map<QString, QByteArray>& originals,
                                const std::vector<QString>& whole)
{
    const std::map<QString, ReadBack> items = ReadItems(path);
    for (const auto& [name, read] : items) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(originals.count(name));
        if (read.Passes) {
            EXPECT_TRUE(read.Bytes == originals.at(name));
        }
    }
    for (const QString& name : whole) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_TRUE(items.count(name));
        EXPECT_TRUE(items.at(name).Passes && items.at(name).Bytes == originals.at(name));
    }
}

} // namespace

// A damaged item is never given a check sum computed over its damaged bytes: it keeps its
// own, so every reader still flags it, or it is left out. An item whose sizes were to follow
// in a data descriptor that is cut off is not taken for an empty one; an item whose local
// header is damaged where its record is not is read as its record tells.
TEST_F(ZipArchiverTest, RepairNeverShowsDamagedDataAsSound)
{
    const QByteArray stored = Text(30000, 's');
    const QByteArray noise = NoiseBytes(48890, 7);
    const QByteArray small = Text(2000, 'q');
    struct Case {
        const char* Title;
        std::vector<Entry> Entries;
        std::function<void(QByteArray&)> Damage;
        std::vector<QString> Whole;
    };
    const Case cases[] = {
        {"a changed byte in a stored item",
         {{.Name = "a.txt", .Data = stored, .Method = 0}, {.Name = "b.txt", .Data = small}},
         [&](QByteArray& zip) {
             const int at = int(zip.indexOf(stored.left(64))) + 100;
             zip[at] = char(zip[at] ^ 0x20);
         },
         {"b.txt"}},
        {"a cut inside a deflated item, its directory lost",
         {{.Name = "b.txt", .Data = small}, {.Name = "n.bin", .Data = noise}},
         [](QByteArray& zip) { zip.truncate(int(zip.indexOf("n.bin")) + 5 + 7086); },
         {"b.txt"}},
        {"a changed name length in a local header",
         {{.Name = "a.txt", .Data = stored, .Method = 0}, {.Name = "b.txt", .Data = small}},
         [](QByteArray& zip) { zip[26] = char(zip[26] + 3); },
         {"b.txt"}},
        {"a changed check sum in a local header: the record still tells it",
         {{.Name = "a.txt", .Data = stored, .Method = 0}, {.Name = "b.txt", .Data = small}},
         [](QByteArray& zip) { zip[14] = char(zip[14] ^ 0x01); },
         {"a.txt", "b.txt"}},
        {"a data descriptor cut off, its directory lost",
         {{.Name = "b.txt", .Data = small, .Descriptor = true},
          {.Name = "l.bin", .Data = noise.left(5000), .Method = 14, .Descriptor = true}},
         [&](QByteArray& zip) { zip.truncate(int(zip.indexOf(noise.left(5000))) + 5000 + 8); },
         {"b.txt"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        std::map<QString, QByteArray> originals;
        for (const Entry& entry : c.Entries)
            originals[QString::fromLatin1(entry.Name)] = entry.Data;
        QByteArray zip = Build(c.Entries);
        c.Damage(zip);
        const QString path = Folder.path() + "/damaged.zip";
        const QString output = Folder.path() + "/repaired.zip";
        WriteAll(path, zip);
        QFile::remove(output);
        TZipArchiver repair(nullptr);
        repair.SetFileName(path);
        EXPECT_EQ(NativeErrorOf([&] { repair.RepairArchive(output); }), -1);
        ExpectNoDamageShownAsSound(output, originals, c.Whole);
        EXPECT_EQ(ReadAll(path), zip);
    }
}

// Repair takes every item its local headers show, whatever the end record counts; when it
// recovers none, it raises 35 and leaves the archive as it is.
TEST_F(ZipArchiverTest, RepairFindsEveryItemWhateverTheEndRecordCounts)
{
    const std::vector<Entry> entries{{.Name = "a.txt", .Data = Text(3000, 'a')},
                                     {.Name = "b.txt", .Data = Text(2000, 'b'), .Method = 0},
                                     {.Name = "c.txt", .Data = Text(1000, 'c')}};
    std::map<QString, QByteArray> originals;
    for (const Entry& entry : entries)
        originals[QString::fromLatin1(entry.Name)] = entry.Data;
    const auto counted = [](QByteArray zip, uint16_t count) {
        const int end = int(zip.size()) - 22;
        for (const int field : {8, 10}) {
            zip[end + field] = char(count & 0xFF);
            zip[end + field + 1] = char(count >> 8);
        }
        return zip;
    };
    const QString path = Folder.path() + "/counted.zip";
    for (const uint16_t count : {0, 1, 2}) {
        SCOPED_TRACE(count);
        WriteAll(path, counted(Build(entries), count));
        TZipArchiver repair(nullptr);
        repair.SetFileName(path);
        EXPECT_EQ(NativeErrorOf([&] { repair.RepairArchive(QString()); }), -1);
        ExpectArchiveHolds(path, originals);
    }
    // Counted 0, and no local header left: nothing is recovered.
    QByteArray gone = counted(Build(entries), 0);
    for (int at = int(gone.indexOf("PK\x03\x04")); at >= 0; at = int(gone.indexOf("PK\x03\x04", at + 4)))
        gone[at + 2] = 'X';
    WriteAll(path, gone);
    TZipArchiver repair(nullptr);
    repair.SetFileName(path);
    EXPECT_EQ(NativeErrorOf([&] { repair.RepairArchive(QString()); }), 35);
    EXPECT_EQ(ReadAll(path), gone);
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList({"counted.zip"}));
}

// A folder written with a data descriptor (a writer to a pipe) is rebuilt as a folder, and
// the items under it extract.
TEST_F(ZipArchiverTest, FolderWithADescriptorIsRebuiltAsAFolder)
{
    for (const uint16_t method : {0, 8}) {
        SCOPED_TRACE(method);
        const QByteArray sound = Build({{.Name = "d/", .Data = "", .Method = method, .Descriptor = true},
                                        {.Name = "d/f.txt", .Data = Text(500), .Descriptor = true}});
        auto zip = Open(sound.left(int(sound.indexOf("PK\x01\x02"))), "folder.zip");
        int index = -1;
        ASSERT_TRUE(zip->DirManager()->CDir.FileExists("d/", index));
        EXPECT_TRUE(zip->DirManager()->CDir.GetItemPtr(index)->CentralDir.externalAttr & 0x10);
        zip->ExtractFiles("*.*");
        EXPECT_TRUE(Failures.empty());
        EXPECT_TRUE(QFileInfo(Out + "d").isDir());
        EXPECT_EQ(ReadAll(Out + "d/f.txt"), Text(500));
        QDir(Out + "d").removeRecursively();
        Failures.clear();
    }
}

// A folder whose record does not mark it as one (attributes 0, as a jar's writer leaves them)
// stays a folder through a repair that carries its damaged neighbour, and the items under it
// extract.
TEST_F(ZipArchiverTest, FolderWithoutTheFolderAttributeIsRepairedAsAFolder)
{
    for (const uint32_t attributes : {0u, 0x20u}) {
        SCOPED_TRACE(attributes);
        QByteArray zip = Build({{.Name = "META-INF/", .Data = "", .Method = 0, .ExternalAttr = attributes},
                                {.Name = "META-INF/MANIFEST.MF", .Data = Text(300), .Method = 0},
                                {.Name = "b.txt", .Data = Text(400), .Method = 0}});
        // One byte of b.txt's data changed: the repair has work to do.
        const int b = int(zip.indexOf("b.txt"));
        zip[b + 5 + 10] = char(zip[b + 5 + 10] ^ 0x55);
        const QString path = Folder.path() + "/jar.zip";
        WriteAll(path, zip);
        {
            TZipArchiver repair(nullptr);
            repair.SetFileName(path);
            repair.RepairArchive(QString());
        }
        auto repaired = Open(ReadAll(path), "repaired.zip");
        int index = -1;
        ASSERT_TRUE(repaired->DirManager()->CDir.FileExists("META-INF/", index));
        EXPECT_TRUE(repaired->DirManager()->CDir.GetItemPtr(index)->CentralDir.externalAttr & 0x10);
        repaired->ExtractFiles("META-INF/*");
        EXPECT_TRUE(Failures.empty());
        EXPECT_TRUE(QFileInfo(Out + "META-INF").isDir());
        EXPECT_EQ(ReadAll(Out + "META-INF/MANIFEST.MF"), Text(300));
        QDir(Out + "META-INF").removeRecursively();
        QFile::remove(Out + "META-INF");
        Failures.clear();
    }
}

// Memory that cannot be had ends a repair with the engine's error, the archive as it was and
// nothing left beside it.
TEST_F(ZipArchiverTest, RepairWithoutMemoryEndsWithTheEnginesError)
{
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer's allocator ends the process where an allocation fails, and its
    // shadow memory does not fit under an address-space limit.
    GTEST_SKIP() << "an allocation cannot fail under the address sanitizer";
#endif
    // A directory the end record places 96 MiB before it: reading it needs that much memory.
    const QByteArray item = Build({{.Name = "a.txt", .Data = Text(3000)}});
    const int directory = int(item.indexOf("PK\x01\x02"));
    const QString path = Folder.path() + "/huge.zip";
    WriteAll(path, item.left(directory));
    constexpr int64_t Gap = 96 << 20;
    QByteArray end = item.right(22);
    const uint32_t size = uint32_t(Gap);
    for (int k = 0; k < 4; ++k)
        end[12 + k] = char(size >> (8 * k));
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        ASSERT_TRUE(file.resize(directory + Gap));
        file.seek(directory + Gap);
        file.write(end);
    }
    const QByteArray before = ReadAll(path);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The address space is held a little above what the process holds now.
        long pages = 0;
        if (FILE* statm = fopen("/proc/self/statm", "r")) {
            if (fscanf(statm, "%ld", &pages) != 1)
                pages = 0;
            fclose(statm);
        }
        const rlim_t limit = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (48 << 20);
        const rlimit lower{limit, limit};
        if (pages == 0 || setrlimit(RLIMIT_AS, &lower) != 0)
            _exit(3);
        TZipArchiver repair(nullptr);
        repair.SetFileName(path);
        int code = 2;
        try {
            repair.RepairArchive(QString());
            code = 4;
        } catch (const EZFException&) {
            code = 0;
        } catch (const std::bad_alloc&) {
            code = 1;
        } catch (...) {
        }
        _exit(code);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_TRUE(ReadAll(path) == before);
    EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files), QStringList({"huge.zip"}));
}

// A repair whose items hold more than the engine keeps waiting in memory writes them as it
// goes, and every item arrives.
TEST_F(ZipArchiverTest, RepairOfALargeArchiveKeepsEveryItem)
{
    std::vector<Entry> entries;
    std::map<QString, QByteArray> expected;
    for (int i = 0; i < 3; ++i) {
        const QByteArray data = QByteArray(16 << 20, char('a' + i)) + QByteArray::number(i);
        entries.push_back({.Name = QByteArray("big") + QByteArray::number(i), .Data = data});
        expected[QString("big%1").arg(i)] = data;
    }
    const QString path = Folder.path() + "/large.zip";
    WriteAll(path, Build(entries));
    TZipArchiver repair(nullptr);
    repair.SetFileName(path);
    repair.RepairArchive(QString());
    ExpectArchiveHolds(path, expected);
}

namespace {

// An archive of two items that lost its directory.
QByteArray WithoutDirectory()
{
    const QByteArray sound = Build({{.Name = "one.txt", .Data = Text(3000, 'o')}, {.Name = "two.txt", .Data = "two"}});
    return sound.left(int(sound.indexOf("PK\x01\x02")));
}

void ExpectRepairedItems(const QString& path)
{
    TZipArchiver back(nullptr);
    back.SetFileName(path);
    back.OpenArchive(fmOpenRead);
    ASSERT_EQ(back.DirManager()->CDir.Count(), 2);
    for (const auto& [name, content] : std::map<QString, QByteArray>{{"one.txt", Text(3000, 'o')}, {"two.txt", "two"}}) {
        TMemoryStream data;
        back.ExtractToStream(name, &data);
        EXPECT_EQ(data.Bytes(), content) << name.toStdString();
    }
}

// Drops the effective capabilities of this thread while it lives, so that file modes bind
// root as they bind any user.
class WithoutPrivileges {
public:
    WithoutPrivileges()
    {
        if (syscall(SYS_capget, &Header, Saved) != 0)
            return;
        __user_cap_data_struct none[2] = {Saved[0], Saved[1]};
        none[0].effective = none[1].effective = 0;
        Dropped = syscall(SYS_capset, &Header, none) == 0;
    }
    ~WithoutPrivileges()
    {
        if (Dropped)
            syscall(SYS_capset, &Header, Saved);
    }
    WithoutPrivileges(const WithoutPrivileges&) = delete;
    WithoutPrivileges& operator=(const WithoutPrivileges&) = delete;

private:
    __user_cap_header_struct Header{_LINUX_CAPABILITY_VERSION_3, 0};
    __user_cap_data_struct Saved[2] = {};
    bool Dropped = false;
};

} // namespace

// The archive's own file as the output, by any path, is repaired in place as without an
// output: the file (a link's target, when FileName is a link) is replaced by the repaired
// archive with the permission bits it had, a link stays a link, and nothing is left beside it.
TEST_F(ZipArchiverTest, RepairInPlaceByAnyPathKeepsTheFileAndItsMode)
{
    const QString real = Folder.path() + "/real.zip";
    const QString link = Folder.path() + "/link.zip";
    QDir().mkpath(Folder.path() + "/sub");
    struct Case {
        const char* Title;
        QString FileName;
        QString Output;
    };
    const Case cases[] = {
        {"no output", real, QString()},
        {"its own name", real, real},
        {"a link to it", real, link},
        {"a path through a folder and back", real, Folder.path() + "/sub/../real.zip"},
        {"FileName a link, no output", link, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        QFile::remove(real);
        QFile::remove(link);
        WriteAll(real, WithoutDirectory());
        ASSERT_TRUE(QFile::link(real, link));
        // The owner and group too, where the caller may give them.
        const bool owned = geteuid() == 0;
        if (owned) {
            ASSERT_EQ(::chown(QFile::encodeName(real).constData(), 4321, 5432), 0);
        }
        ASSERT_TRUE(FileSetPermissions(real, 0640));
        TZipArchiver repair(nullptr);
        repair.SetFileName(c.FileName);
        EXPECT_EQ(NativeErrorOf([&] { repair.RepairArchive(c.Output); }), -1);
        EXPECT_TRUE(QFileInfo(link).isSymLink());
        EXPECT_FALSE(QFileInfo(real).isSymLink());
        EXPECT_EQ(FileGetPermissions(real), 0640);
        if (owned) {
            struct stat info {};
            ASSERT_EQ(::stat(QFile::encodeName(real).constData(), &info), 0);
            EXPECT_EQ(info.st_uid, 4321u);
            EXPECT_EQ(info.st_gid, 5432u);
        }
        ExpectRepairedItems(real);
        EXPECT_EQ(QDir(Folder.path()).entryList(QDir::Files | QDir::System), QStringList({"link.zip", "real.zip"}));
    }
}

// An archive repaired in place must take writing: one that cannot be opened read-write raises
// native error 36 and stays as it was, with nothing made beside it.
TEST_F(ZipArchiverTest, RepairOfAnArchiveThatCannotBeWrittenChangesNothing)
{
    const QString path = Folder.path() + "/readonly.zip";
    const QByteArray broken = WithoutDirectory();
    WriteAll(path, broken);
    ASSERT_TRUE(FileSetPermissions(path, 0444));
    const QStringList before = QDir(Folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
    WithoutPrivileges unprivileged;
    const int probe = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CLOEXEC);
    if (probe >= 0) {
        ::close(probe);
        GTEST_SKIP() << "this process writes to read-only files even without its effective capabilities";
    }
    for (const QString& output : {QString(), path}) {
        SCOPED_TRACE(output.toStdString());
        TZipArchiver repair(nullptr);
        repair.SetFileName(path);
        EXPECT_EQ(NativeErrorOf([&] { repair.RepairArchive(output); }), 36);
        EXPECT_EQ(ReadAll(path), broken);
        EXPECT_EQ(FileGetPermissions(path), 0444);
        EXPECT_EQ(QDir(Folder.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden), before);
    }
}

// One changed byte in the first local header of a package whose empty items are alike in all
// but their names (the same time, no data) finds no prefix at a later empty item: the items
// open where the directory places them, and a repair keeps every item a reader reads.
TEST_F(ZipArchiverTest, ADamagedFirstHeaderFindsNoPrefixAtAnItemAlikeButForItsName)
{
    const QByteArray core = Text(1800, 'c');
    const QByteArray mod = Text(900, 'm');
    const std::vector<Entry> package{{.Name = "pkg/__init__.py", .Data = ""},
                                     {.Name = "pkg/core.py", .Data = core},
                                     {.Name = "pkg/sub/__init__.py", .Data = ""},
                                     {.Name = "pkg/sub/mod.py", .Data = mod}};
    const std::map<QString, QByteArray> all{
        {"pkg/__init__.py", ""}, {"pkg/core.py", core}, {"pkg/sub/__init__.py", ""}, {"pkg/sub/mod.py", mod}};
    std::map<QString, QByteArray> withoutFirst = all;
    withoutFirst.erase("pkg/__init__.py");
    struct Case {
        const char* Title;
        int Byte;
        char Mask;
        std::map<QString, QByteArray> Kept;  // what python reads from the damaged file
    };
    const Case cases[] = {
        {"a bit of its time", 10, 0x01, all},
        {"the descriptor bit of its flag", 6, 0x08, all},
        {"its signature", 2, 0x20, withoutFirst},
    };
    const QString output = Folder.path() + "/repaired.zip";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        QByteArray damaged = Build(package);
        damaged[c.Byte] = char(damaged[c.Byte] ^ c.Mask);
        {
            auto zip = Open(damaged, "package.zip");
            EXPECT_EQ(zip->DirManager()->StubSize, 0);
            for (const char* name : {"pkg/core.py", "pkg/sub/__init__.py", "pkg/sub/mod.py"}) {
                TMemoryStream data;
                EXPECT_EQ(NativeErrorOf([&] { zip->ExtractToStream(name, &data); }), -1) << name;
                EXPECT_TRUE(data.Bytes() == all.at(name)) << name;
            }
        }
        QFile::remove(output);
        TZipArchiver repair(nullptr);
        repair.SetFileName(Folder.path() + "/package.zip");
        EXPECT_EQ(NativeErrorOf([&] { repair.RepairArchive(output); }), -1);
        ExpectArchiveHolds(output, c.Kept);
    }
}

namespace {

// A package whose empty first item is written twice under one name, as a packer that appends
// an item again writes it.
std::vector<Entry> WrittenTwice(const QByteArray& core, const QByteArray& more)
{
    return {{.Name = "cfg/__init__.py", .Data = ""},
            {.Name = "cfg/core.py", .Data = core},
            {.Name = "cfg/__init__.py", .Data = ""},
            {.Name = "cfg/more.py", .Data = more}};
}

} // namespace

// The ZIP data starts where the end records place it: a local header there that carries the
// first item's name is the first item's, whatever its other fields say. One damaged byte in
// it (or in the first record) neither sends the prefix search on to a second copy of the
// first item written under its name, nor loses a prefix that the offsets do not count
// (with the sizes in the headers or in their Zip64 blocks); a damaged offset in the first
// record of an archive whose offsets count their prefix moves no item. Where the end records
// are damaged, a header the search finds moves the offsets only when the other items find
// their own headers there. Extraction and repair read every item a reader reads.
TEST_F(ZipArchiverTest, TheDataStartsWhereTheEndRecordsPlaceIt)
{
    const QByteArray core = Text(1700, 'c');
    const QByteArray more = Text(1100, 'm');
    const std::vector<Entry> twice = WrittenTwice(core, more);
    const std::map<QString, QByteArray> twiceRead{{"cfg/__init__.py", ""}, {"cfg/core.py", core}, {"cfg/more.py", more}};
    const QByteArray s1 = Text(2100, 's');
    const QByteArray s2 = NoiseBytes(900, 19);
    const QByteArray s3 = Text(1300, 't');
    const auto three = [&](bool zip64Local) {
        return std::vector<Entry>{{.Name = "s1.txt", .Data = s1, .Zip64Local = zip64Local},
                                  {.Name = "s2.bin", .Data = s2, .Method = 0, .Zip64Local = zip64Local},
                                  {.Name = "s3.txt", .Data = s3, .Zip64Local = zip64Local}};
    };
    const std::map<QString, QByteArray> allThree{{"s1.txt", s1}, {"s2.bin", s2}, {"s3.txt", s3}};
    const std::map<QString, QByteArray> lastTwo{{"s2.bin", s2}, {"s3.txt", s3}};
    const QByteArray stub = QByteArray("#!/bin/sh\nexit 0\n") + NoiseBytes(983, 17);
    const Options raw{.Prefix = stub};
    const Options adjusted{.Prefix = stub, .AdjustedPrefix = true};

    enum Where { FirstLocal, FirstRecord, EndRecord };
    struct Damage {
        Where Place;
        int Field;
        char Mask;
    };
    struct Case {
        const char* Title;
        std::vector<Entry> Entries;
        Options Layout;
        std::vector<Damage> Damages;
        std::optional<int64_t> Stub;          // where the ZIP data starts
        int Failed;                           // items whose extraction fails
        std::map<QString, QByteArray> Read;   // items extracted whole
        int Kept;                             // items of the repaired archive
    };
    const Case cases[] = {
        {"twice, the first header's time", twice, {}, {{FirstLocal, 10, 0x01}}, 0, 0, twiceRead, 4},
        {"twice, its date", twice, {}, {{FirstLocal, 12, 0x01}}, 0, 0, twiceRead, 4},
        {"twice, its signature", twice, {}, {{FirstLocal, 2, 0x20}}, 0, 1, twiceRead, 3},
        {"twice, its descriptor bit", twice, {}, {{FirstLocal, 6, 0x08}}, 0, 0, twiceRead, 4},
        {"twice, its method", twice, {}, {{FirstLocal, 8, 0x08}}, 0, 0, twiceRead, 4},
        {"twice, its CRC", twice, {}, {{FirstLocal, 14, 0x01}}, 0, 0, twiceRead, 4},
        {"twice, its compressed size", twice, {}, {{FirstLocal, 18, 0x01}}, 0, 0, twiceRead, 4},
        {"twice, its size", twice, {}, {{FirstLocal, 22, 0x01}}, 0, 0, twiceRead, 4},
        {"twice, its time and the end record's offset",
         twice, {}, {{FirstLocal, 10, 0x01}, {EndRecord, 16, 0x01}}, 0, 0, twiceRead, 4},
        {"prefix, the first header's time", three(false), raw, {{FirstLocal, 10, 0x01}}, 1000, 0, allThree, 3},
        {"prefix, its CRC", three(false), raw, {{FirstLocal, 14, 0x01}}, 1000, 0, allThree, 3},
        {"prefix, its method", three(false), raw, {{FirstLocal, 8, 0x08}}, 1000, 0, allThree, 3},
        {"prefix, its descriptor bit", three(false), raw, {{FirstLocal, 6, 0x08}}, 1000, 0, allThree, 3},
        {"prefix, the first record's time", three(false), raw, {{FirstRecord, 12, 0x01}}, 1000, 0, allThree, 3},
        {"prefix, its name", three(false), raw, {{FirstRecord, 46, 0x01}}, 1000, 0, lastTwo, 3},
        {"prefix, Zip64 blocks, the first header's time", three(true), raw, {{FirstLocal, 10, 0x01}}, 1000, 0,
         allThree, 3},
        {"prefix, Zip64 blocks, its descriptor bit", three(true), raw, {{FirstLocal, 6, 0x08}}, 1000, 0, allThree,
         3},
        {"prefix, Zip64 blocks, the first record's time", three(true), raw, {{FirstRecord, 12, 0x01}}, 1000, 0,
         allThree, 3},
        {"prefix, the end record's offset", three(false), raw, {{EndRecord, 16, 0x01}}, 1000, 0, allThree, 3},
        // One item: no other to check. Where the end records place it, its name alone makes the
        // header the item's; elsewhere the header found must describe the same data.
        {"prefix, one item, the first header's time", {three(false)[0]}, raw, {{FirstLocal, 10, 0x01}}, 1000, 0,
         {{"s1.txt", s1}}, 1},
        {"prefix, one item, the end record's offset", {three(false)[0]}, raw, {{EndRecord, 16, 0x01}}, 1000, 0,
         {{"s1.txt", s1}}, 1},
        {"adjusted prefix, the first record's offset lower", three(false), adjusted, {{FirstRecord, 43, 0x01}},
         std::nullopt, 1, lastTwo, 3},
        {"adjusted prefix, the first record's offset higher", three(false), adjusted, {{FirstRecord, 42, 0x10}},
         std::nullopt, 1, lastTwo, 3},
        {"adjusted prefix, Zip64 blocks, the first record's offset", three(true), adjusted,
         {{FirstRecord, 43, 0x01}}, std::nullopt, 1, lastTwo, 3},
    };
    const QString output = Folder.path() + "/repaired.zip";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        QByteArray damaged = Build(c.Entries, c.Layout);
        const int endAt = damaged.size() - 22;
        const uint32_t directorySize = qFromLittleEndian<uint32_t>(damaged.constData() + endAt + 12);
        for (const Damage& d : c.Damages) {
            const int at = d.Place == FirstLocal    ? c.Layout.Prefix.size()
                           : d.Place == FirstRecord ? endAt - int(directorySize)
                                                    : endAt;
            damaged[at + d.Field] = char(damaged[at + d.Field] ^ d.Mask);
        }
        {
            Failures.clear();
            auto zip = Open(damaged, "damaged.zip");
            if (c.Stub) {
                EXPECT_EQ(zip->DirManager()->StubSize, *c.Stub);
            }
            QDir(Out).removeRecursively();
            QDir().mkpath(Out);
            zip->ExtractFiles("*.*", 10431, QString());
            EXPECT_EQ(int(Failures.size()), c.Failed);
            for (const auto& [name, content] : c.Read)
                EXPECT_TRUE(QFileInfo::exists(Out + name) && ReadAll(Out + name) == content) << name.toStdString();
        }
        QFile::remove(output);
        TZipArchiver repair(nullptr);
        repair.SetFileName(Folder.path() + "/damaged.zip");
        EXPECT_EQ(NativeErrorOf([&] { repair.RepairArchive(output); }), -1);
        auto repaired = Open(ReadAll(output), "repaired-copy.zip");
        EXPECT_EQ(repaired->DirManager()->CDir.Count(), c.Kept);
        Failures.clear();
        repaired->TestFiles("*.*", 10431, QString());
        EXPECT_TRUE(Failures.empty());
        for (const auto& [name, content] : c.Read) {
            TMemoryStream data;
            EXPECT_EQ(NativeErrorOf([&] { repaired->ExtractToStream(name, &data); }), -1) << name.toStdString();
            EXPECT_TRUE(data.Bytes() == content) << name.toStdString();
        }
    }
}

// The other readers of a prefix go by the same place: MakeSFX takes an archive with an item
// written twice and a damaged first header as one without a prefix, and finds its new stub
// before it; a merge copies every item from where its data starts; an item added to it and a
// repair in place keep every item.
TEST_F(ZipArchiverTest, AnArchiveWithAnItemWrittenTwiceKeepsEveryItemThroughEveryWriter)
{
    const QByteArray core = Text(1700, 'c');
    const QByteArray more = Text(1100, 'm');
    QByteArray damaged = Build(WrittenTwice(core, more));
    damaged[10] = char(damaged[10] ^ 0x01);  // the first local header's time
    const QString path = Folder.path() + "/twice.zip";
    WriteAll(path, damaged);
    const QByteArray stub = QByteArray("#!/bin/sh\nexit 0\n") + NoiseBytes(483, 5);
    WriteAll(Folder.path() + "/stub.bin", stub);
    const auto expectWhole = [&](TZipArchiver& zip, int count) {
        ASSERT_EQ(zip.DirManager()->CDir.Count(), count);
        Failures.clear();
        zip.OnProcessFileFailure = [this](TObject*, const QString& fileName, TZFProcessOperation, int native, int,
                                          const QString&, TZFAction& action) {
            Failures.push_back({fileName, native});
            action = fxaIgnore;
        };
        zip.TestFiles("*.*", 10431, QString());
        EXPECT_TRUE(Failures.empty());
        for (const auto& [name, content] : {std::pair{"cfg/core.py", core}, std::pair{"cfg/more.py", more}}) {
            TMemoryStream data;
            zip.ExtractToStream(name, &data);
            EXPECT_TRUE(data.Bytes() == content) << name;
        }
    };
    {
        TZipArchiver zip(nullptr);
        zip.SetFileName(path);
        zip.SetSFXStub(Folder.path() + "/stub.bin");
        ASSERT_EQ(NativeErrorOf([&] { zip.MakeSFX(Folder.path() + "/twice.exe"); }), -1);
        TZipArchiver sfx(nullptr);
        sfx.SetFileName(Folder.path() + "/twice.exe");
        sfx.OpenArchive(fmOpenRead);
        EXPECT_EQ(sfx.DirManager()->StubSize, stub.size());
        expectWhole(sfx, 4);
    }
    {
        TZipArchiver merged(nullptr);
        merged.SetFileName(Folder.path() + "/merged.zip");
        merged.OpenArchive();
        ASSERT_EQ(NativeErrorOf([&] { merged.MergeWith(path); }), -1);
        merged.CloseArchive();
        merged.OpenArchive(fmOpenRead);
        // The later item of a name replaces the earlier one, as merging does.
        expectWhole(merged, 3);
    }
    {
        const QString added = Folder.path() + "/added.zip";
        WriteAll(added, damaged);
        TZipArchiver zip(nullptr);
        zip.SetFileName(added);
        zip.OpenArchive();
        ASSERT_EQ(NativeErrorOf([&] { zip.AddFromString("cfg/extra.py", "extra"); }), -1);
        zip.CloseArchive();
        zip.OpenArchive(fmOpenRead);
        expectWhole(zip, 5);
        TMemoryStream data;
        zip.ExtractToStream("cfg/extra.py", &data);
        EXPECT_EQ(data.Bytes(), QByteArray("extra"));
    }
    {
        const QString inPlace = Folder.path() + "/in-place.zip";
        WriteAll(inPlace, damaged);
        TZipArchiver repair(nullptr);
        repair.SetFileName(inPlace);
        ASSERT_EQ(NativeErrorOf([&] { repair.RepairArchive(QString()); }), -1);
        TZipArchiver zip(nullptr);
        zip.SetFileName(inPlace);
        zip.OpenArchive(fmOpenRead);
        expectWhole(zip, 4);
    }
}

// Where an item's record and its local header disagree about its data and the data cannot
// be checked (a method the engine does not read, a password prompt skipped), the item goes
// over as its record describes it: readers that go by the directory read it as before. An
// encryption bit set in the local header alone asks for no password: the record's reading
// passes, and the header the item is carried with says so too.
TEST_F(ZipArchiverTest, RepairGoesByTheRecordWhereTheDataCannotBeChecked)
{
    const QByteArray text = Text(4000, 'd');
    const QByteArray locked = Text(3000, 'e');
    const std::vector<Entry> entries{{.Name = "d.txt", .Data = text},
                                     {.Name = "b.bz", .Data = Text(1500, 'b'), .Method = 12},
                                     {.Name = "l.lz", .Data = Text(1200, 'l'), .Method = 14},
                                     {.Name = "e.txt", .Data = locked, .Password = "p"}};
    const QByteArray sound = Build(entries);
    // Each item as its record describes it: CRC, method, encryption.
    const auto described = [](const QString& path) {
        std::map<QString, std::tuple<uint32_t, uint16_t, int>> items;
        TZipArchiver zip(nullptr);
        zip.SetFileName(path);
        zip.OpenArchive(fmOpenRead);
        for (int i = 0; i < zip.DirManager()->CDir.Count(); ++i) {
            const TDirItem& item = *zip.DirManager()->CDir.GetItemPtr(i);
            items[item.Name] = {item.CentralDir.crc32, item.CentralDir.compMethod, item.CentralDir.genPurposeFlag & 1};
        }
        return items;
    };
    const QString original = Folder.path() + "/sound.zip";
    WriteAll(original, sound);
    const auto expected = described(original);
    const auto localOf = [&sound](const QByteArray& name) { return int(sound.indexOf(name)) - 30; };
    struct Case {
        const char* Title;
        QByteArray Name;
        int Field;
        char Mask;
    };
    const Case cases[] = {
        {"the encryption bit of a deflated item's local header", "d.txt", 6, 0x01},
        {"the check sum in a BZip2 item's local header", "b.bz", 14, 0x40},
        {"the method in an LZMA item's local header", "l.lz", 8, 0x02},
        {"the check sum's high byte in an encrypted item's local header, its prompt skipped", "e.txt", 17, 0x10},
    };
    const QString path = Folder.path() + "/damaged.zip";
    const QString output = Folder.path() + "/repaired.zip";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Title);
        QByteArray damaged = sound;
        const int at = localOf(c.Name) + c.Field;
        damaged[at] = char(damaged[at] ^ c.Mask);
        WriteAll(path, damaged);
        QFile::remove(output);
        const size_t asked = Passwords->Requests().size();
        TZipArchiver repair(nullptr);
        repair.SetFileName(path);
        EXPECT_EQ(NativeErrorOf([&] { repair.RepairArchive(output); }), -1);
        // The encrypted item's password is asked for once, skipped; no other item asks.
        EXPECT_EQ(Passwords->Requests().size() - asked, 1u);
        for (size_t k = asked; k < Passwords->Requests().size(); ++k)
            EXPECT_TRUE(Passwords->Requests()[k].Caption.contains("e.txt"));
        EXPECT_EQ(described(output), expected);
        TZipArchiver back(nullptr);
        back.SetFileName(output);
        back.OpenArchive(fmOpenRead);
        back.SetPassword("p");
        TMemoryStream plain, secret;
        EXPECT_EQ(NativeErrorOf([&] { back.ExtractToStream("d.txt", &plain); }), -1);
        EXPECT_EQ(NativeErrorOf([&] { back.ExtractToStream("e.txt", &secret); }), -1);
        EXPECT_TRUE(plain.Bytes() == text);
        EXPECT_TRUE(secret.Bytes() == locked);
        // The local header of an item whose reading passed says what the check confirmed.
        const QByteArray repaired = ReadAll(output);
        const int local = int(repaired.indexOf("d.txt")) - 30;
        EXPECT_EQ(repaired[local + 6] & 1, 0);
    }
}

// A repair checks a sound item's data without writing it anywhere and carries the item as
// stored: no temporary room (a temporary folder that does not exist is never used), the same
// bytes (no second compression, the encryption kept), and a damaged neighbour beside it.
TEST_F(ZipArchiverTest, RepairCarriesSoundItemsAsTheyAreStored)
{
    const QByteArray text = Text(50000, 's');
    std::vector<Entry> entries{{.Name = "sound.txt", .Data = text, .RawCompressed = RawDeflate(text, 9)},
                               {.Name = "locked.txt", .Data = Text(7000, 'k'), .Password = "pw"},
                               {.Name = "damaged.txt", .Data = Text(9000, 'x'), .Crc = 0x0BADC0DEu}};
    const QString path = Folder.path() + "/three.zip";
    const QByteArray archive = Build(entries);
    // The directory lost, as well.
    for (const QByteArray& bytes : {archive, archive.left(int(archive.indexOf("PK\x01\x02")))}) {
        SCOPED_TRACE(bytes.size() == archive.size() ? "with its directory" : "without its directory");
        WriteAll(path, bytes);
        std::map<QString, StoredItem> before;
        for (const char* name : {"sound.txt", "locked.txt", "damaged.txt"})
            before[name] = StoredForm(path, name);
        const QString output = Folder.path() + "/out/repaired.zip";
        QFile::remove(output);
        TZipArchiver repair(nullptr);
        repair.SetFileName(path);
        repair.SetPassword("pw");
        repair.SetTempDir(Folder.path() + "/no such folder");
        EXPECT_EQ(NativeErrorOf([&] { repair.RepairArchive(output); }), -1);
        for (const auto& [name, stored] : before)
            EXPECT_EQ(StoredForm(output, name), stored) << name.toStdString();
        EXPECT_EQ(QDir(Folder.path() + "/out").entryList(QDir::Files), QStringList({"repaired.zip"}));
    }
}

// A repair writes each item once and the directory once: what it writes stays within a few
// times the archive, however many damaged items it carries.
TEST_F(ZipArchiverTest, RepairWritesEachItemAndTheDirectoryOnce)
{
    std::vector<Entry> entries;
    for (int i = 0; i < 400; ++i)
        entries.push_back({.Name = QByteArray("item") + QByteArray::number(i) + ".txt",
                           .Data = Text(300, char('a' + i % 20)),
                           .Crc = 0x1000u + uint32_t(i)});
    const QString path = Folder.path() + "/many.zip";
    const QByteArray archive = Build(entries);
    WriteAll(path, archive);
    const auto written = [] {
        QFile io("/proc/self/io");
        if (!io.open(QIODevice::ReadOnly))
            return qint64(-1);
        for (const QByteArray& line : io.readAll().split('\n'))
            if (line.startsWith("wchar:"))
                return line.mid(6).trimmed().toLongLong();
        return qint64(-1);
    };
    const qint64 start = written();
    if (start < 0)
        GTEST_SKIP() << "no /proc/self/io here";
    TZipArchiver repair(nullptr);
    repair.SetFileName(path);
    repair.RepairArchive(Folder.path() + "/repaired.zip");
    const qint64 bytes = written() - start;
    EXPECT_LT(bytes, 3 * archive.size() + 65536);
    auto back = Open(ReadAll(Folder.path() + "/repaired.zip"), "back.zip");
    EXPECT_EQ(back->DirManager()->CDir.Count(), 400);
}
