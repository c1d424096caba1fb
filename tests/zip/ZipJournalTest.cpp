// What the open makes of what an archive write killed midway left, with the write, the opens
// and the later writers in separate processes: a commit that returned ok is never undone by a
// concurrent open; a journal is put back only over a file still as its killed write could have
// left it (never over what python, another link's commit or the user wrote since, never twice);
// it is found after its file system comes back under another device number; and a new file's
// staging file that a killed write left is removed by the next open or create of its name.
#include "platform/rtl/StreamWriteFault.h"
#include "support/FileBytes.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipBuilder.h"
#include "zip/ZipTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <atomic>
#include <csignal>
#include <cstring>
#include <dlfcn.h>
#include <functional>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

namespace {

// While set, the first removal of a name ending in ".jnl" (a journal) stops the process just
// before it: a write stopped there has its archive complete and its journal still named.
std::atomic<bool> StopBeforeJournalRemoval{false};

} // namespace

// The test program's own unlink, in front of the C library's for every caller in the program.
extern "C" int unlink(const char* path)
{
    using Real = int (*)(const char*);
    static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "unlink"));
    const size_t length = strlen(path);
    if (length > 4 && strcmp(path + length - 4, ".jnl") == 0 && StopBeforeJournalRemoval.exchange(false))
        raise(SIGSTOP);
    return real(path);
}

namespace {

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// Writes items as a new split set of 64 KiB volumes named archive.
void WriteSplitSet(const QString& archive, const std::map<QString, QByteArray>& items)
{
    TZipArchiver zip(nullptr);
    zip.SetFileName(archive);
    zip.SetSpanningMode(smSplitting);
    zip.SpanningOptions()->VolumeSize = vsCustom;
    zip.SpanningOptions()->SetCustomVolumeSize(65536);
    zip.OpenArchive(fmCreate);
    zip.BeginUpdate();
    for (const auto& [name, data] : items)
        zip.AddFromBuffer(name, data.constData(), int(data.size()));
    zip.EndUpdate();
    zip.CloseArchive();
}

// Runs work in a child process (as user, when not 0) and waits for it: with at > 0 the child
// raises signal just before its write numbered at; with stopAtJournal it stops just before it
// removes its journal and is then killed. The child's status.
int InChild(const std::function<void()>& work, qint64 at = 0, int signal = SIGKILL, bool stopAtJournal = false,
            uid_t user = 0)
{
    const pid_t child = fork();
    if (child == 0) {
        if (user != 0 && (setresgid(user, user, user) != 0 || setresuid(user, user, user) != 0))
            _exit(2);
        if (at > 0) {
            SetHandleStreamWriteFault(std::numeric_limits<qint64>::max(), 1);
            SetHandleStreamWriteSignal(at, signal);
        }
        StopBeforeJournalRemoval = stopAtJournal;
        try {
            work();
        } catch (...) {
            _exit(1);
        }
        _exit(0);
    }
    int status = 0;
    if (child < 0 || waitpid(child, &status, stopAtJournal ? WUNTRACED : 0) != child)
        return -1;
    if (stopAtJournal && WIFSTOPPED(status)) {
        ::kill(child, SIGKILL);
        waitpid(child, &status, 0);
    }
    return status;
}

// The writes a call makes, counted in this process.
qint64 WritesOf(const std::function<void()>& work)
{
    SetHandleStreamWriteFault(std::numeric_limits<qint64>::max(), 1);
    work();
    const qint64 writes = HandleStreamWritesCounted();
    SetHandleStreamWriteFault(0);
    return writes;
}

std::map<QString, QByteArray> OpenedItems(const QString& archive, const QString& tempDir = QString())
{
    TZipArchiver zip(nullptr);
    zip.SetFileName(archive);
    zip.SetTempDir(tempDir);
    if (NativeErrorOf([&] { zip.OpenArchive(fmOpenRead | fmShareDenyNone); }) != -1)
        return {{"(not opened)", {}}};
    return ItemsOf(ReadAll(archive));
}

int64_t LocalHeaderOffset(const QString& archive, int index)
{
    TZipArchiver zip(nullptr);
    zip.SetFileName(archive);
    zip.OpenArchive(fmOpenRead | fmShareDenyNone);
    return zip.DirManager()->CDir.GetItemPtr(index)->LocalHeaderOffset();
}

bool HavePython()
{
    return QFileInfo("/usr/bin/python3").isExecutable();
}

// Runs python's zipfile on archive: "a" appends an item, "w" writes a new archive there.
bool Python(const QString& archive, const char* mode, const QString& item, const QByteArray& data)
{
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
                                      "import sys, zipfile\n"
                                      "with zipfile.ZipFile(sys.argv[1], sys.argv[2]) as z:\n"
                                      "    z.writestr(sys.argv[3], sys.stdin.buffer.read())\n",
                                      archive, mode, item});
    python.write(data);
    python.closeWriteChannel();
    return python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0;
}

class ZipJournal : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Root.isValid());
        // Another user reaches the case folders through the test's own.
        Sandbox = FileGetPermissions(QDir::tempPath());
        FileSetPermissions(QDir::tempPath(), unsigned(Sandbox) | 0011);
        FileSetPermissions(Root.path(), 0711);
    }
    void TearDown() override { FileSetPermissions(QDir::tempPath(), unsigned(Sandbox)); }
    QString NewFolder(const char* name)
    {
        const QString folder = Root.path() + QString("/%1%2").arg(name).arg(++Cases);
        QDir().mkpath(folder);
        return folder;
    }
    QTemporaryDir Root;
    int Sandbox = 0;
    int Cases = 0;
};

// A commit stopped just before it removes its journal (its archive complete and flushed, the
// call about to return ok) while another process opens the archive, then let go: the open
// leaves the journal of the live write alone, and the archive holds the commit afterwards.
// Without stopping it, commits of one item each in their own processes, beside two processes
// opening the archive in a loop, all stay.
TEST_F(ZipJournal, AConcurrentOpenNeverUndoesACommit)
{
    const std::map<QString, QByteArray> items = NumberedItems(8, 40 * 1024, 70);
    const QByteArray added = NoiseBytes(30000, 71);
    {
        const QString folder = NewFolder("stopped");
        const QString archive = folder + "/a.zip";
        WriteAll(archive, StoredArchive(items));
        // A second hard link: written in place over a journal.
        ASSERT_EQ(::link(Native(archive).constData(), Native(folder + "/h.zip").constData()), 0);
        const pid_t child = fork();
        if (child == 0) {
            StopBeforeJournalRemoval = true;
            try {
                TZipArchiver zip(nullptr);
                zip.SetFileName(archive);
                zip.OpenArchive();
                zip.AddFromBuffer("new.bin", added.constData(), int(added.size()));
                zip.CloseArchive();
            } catch (...) {
                _exit(1);
            }
            _exit(0);
        }
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
        ASSERT_TRUE(WIFSTOPPED(status)) << status;
        std::map<QString, QByteArray> expected = items;
        expected["new.bin"] = added;
        EXPECT_TRUE(ItemsOf(ReadAll(archive)) == expected) << "the commit is complete before its journal goes";
        // Opens by every way in, from this process.
        EXPECT_TRUE(OpenedItems(archive) == expected);
        {
            TZipArchiver zip(nullptr);
            zip.SetFileName(folder + "/h.zip");
            EXPECT_TRUE(zip.IsValidArchiveFile());
        }
        EXPECT_TRUE(ItemsOf(ReadAll(archive)) == expected) << "an open undid the commit";
        ::kill(child, SIGCONT);
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        EXPECT_TRUE(OpenedItems(archive) == expected);
        EXPECT_EQ(Entries(folder), QStringList({"a.zip", "h.zip"}));
    }
    {
        const QString folder = NewFolder("loop");
        const QString archive = folder + "/a.zip";
        const QString done = folder + ".done";
        WriteAll(archive, StoredArchive(items));
        ASSERT_EQ(::link(Native(archive).constData(), Native(folder + "/h.zip").constData()), 0);
        std::vector<pid_t> openers;
        for (const QString& name : {archive, folder + "/h.zip"}) {
            const pid_t opener = fork();
            if (opener == 0) {
                while (!QFileInfo::exists(done)) {
                    TZipArchiver zip(nullptr);
                    zip.SetFileName(name);
                    NativeErrorOf([&] { zip.OpenArchive(fmOpenRead | fmShareDenyNone); });
                    zip.CloseArchive();
                    zip.IsValidArchiveFile();
                }
                _exit(0);
            }
            openers.push_back(opener);
        }
        constexpr int Commits = 150;
        int failed = 0;
        for (int i = 0; i < Commits; ++i) {
            const int status = InChild([&] {
                TZipArchiver zip(nullptr);
                zip.SetFileName(archive);
                zip.OpenArchive();
                const QByteArray data = NoiseBytes(2000, uint32_t(i));
                zip.AddFromBuffer(QString("c%1.bin").arg(i, 3, 10, QChar('0')), data.constData(), int(data.size()));
            });
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                ++failed;
        }
        WriteAll(done, "done");
        for (const pid_t opener : openers)
            waitpid(opener, nullptr, 0);
        EXPECT_EQ(failed, 0);
        const std::map<QString, QByteArray> left = OpenedItems(archive);
        int missing = 0;
        for (int i = 0; i < Commits; ++i)
            if (!left.count(QString("c%1.bin").arg(i, 3, 10, QChar('0'))))
                ++missing;
        EXPECT_EQ(missing, 0) << "commits undone by a concurrent open";
        EXPECT_EQ(left.size(), items.size() + Commits);
    }
}

// A commit in place (a second hard link) stopped just before it removes its journal, and then
// killed: the archive is complete. What is written over it afterwards stays at the next open:
// python's appended item, and a commit through the second hard link in another folder; with
// nothing written since, the archive stays the complete new one. Nothing of the commit is left.
TEST_F(ZipJournal, AFinishedWriteKilledBeforeItsJournalWentKeepsWhatWasWrittenSince)
{
    const std::map<QString, QByteArray> items = NumberedItems(12, 100 * 1024, 80);
    const QByteArray added = NoiseBytes(50000, 81);
    std::map<QString, QByteArray> committed = items;
    committed.erase("i02.bin");
    committed["new.bin"] = added;
    const QByteArray later = NoiseBytes(3000, 82);
    struct Case {
        const char* Name;
        // Writes over the archive (a.zip in folder, h.zip in other); false when it cannot here.
        std::function<bool(const QString& folder, const QString& other)> Since;
        const char* Item; // the item it adds (empty: none)
    };
    const std::vector<Case> cases = {
        {"nothing written since", [](const QString&, const QString&) { return true; }, ""},
        {"python appends an item",
         [&later](const QString& folder, const QString&) {
             return HavePython() && Python(folder + "/a.zip", "a", "python.bin", later);
         },
         "python.bin"},
        {"a commit through the second hard link in another folder",
         [&later](const QString&, const QString& other) {
             TZipArchiver zip(nullptr);
             zip.SetFileName(other + "/h.zip");
             zip.OpenArchive();
             zip.AddFromBuffer("link.bin", later.constData(), int(later.size()));
             return true;
         },
         "link.bin"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString folder = NewFolder("finished");
        const QString other = folder + ".other";
        QDir().mkpath(other);
        const QString archive = folder + "/a.zip";
        WriteAll(archive, StoredArchive(items));
        ASSERT_EQ(::link(Native(archive).constData(), Native(other + "/h.zip").constData()), 0);
        const int status = InChild(
            [&] {
                TZipArchiver zip(nullptr);
                zip.SetFileName(archive);
                zip.OpenArchive();
                zip.BeginUpdate();
                zip.DeleteFiles("i02.bin");
                zip.AddFromBuffer("new.bin", added.constData(), int(added.size()));
                zip.EndUpdate();
            },
            0, 0, true);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        ASSERT_TRUE(ItemsOf(ReadAll(archive)) == committed);
        ASSERT_GT(Entries(folder).size(), 1) << "the journal is left";
        if (!c.Since(folder, other)) {
            std::printf("skipped (no /usr/bin/python3): %s\n", c.Name);
            continue;
        }
        std::map<QString, QByteArray> expected = committed;
        if (*c.Item)
            expected[c.Item] = later;
        EXPECT_TRUE(OpenedItems(archive) == expected);
        EXPECT_TRUE(OpenedItems(other + "/h.zip") == expected);
        EXPECT_EQ(Entries(folder), QStringList({"a.zip"}));
        EXPECT_EQ(Entries(other), QStringList({"h.zip"}));
    }
}

// A commit in place killed midway, then the file is changed (or not) before the next open. The
// open puts the copy back only over a file still as the killed write could have left it; a
// file changed since stays as it is, and the copy's bytes are set aside beside it under
// "<archive>.original-bytes-from-<offset>", never applied. Each check the open makes before
// it writes has its case: the bytes just before the copy's start, a block the write never
// reached (the file's last byte), the size (bytes appended past any size the write could
// give), blocks the write had left (another archive of the same size copied over the name,
// and python writing a new archive there, both on the same inode, with a copy from offset 0).
TEST_F(ZipJournal, AKilledWriteIsPutBackOnlyOverAFileAsItLeftIt)
{
    const std::map<QString, QByteArray> items = NumberedItems(32, 256 * 1024, 90);
    const QByteArray original = StoredArchive(items);
    const QByteArray other = StoredArchive(NumberedItems(32, 256 * 1024, 190));
    ASSERT_EQ(other.size(), original.size());
    struct Case {
        const char* Name;
        int Deleted; // the item the commit deletes: the copy starts at its local header
        // Changes the archive after the kill (from: where the copy starts); false when it
        // cannot here.
        std::function<bool(const QString& archive, int64_t from)> Change;
        bool PutBack;
    };
    const auto patch = [](const QString& archive, int64_t at, const QByteArray& bytes) {
        QFile file(archive);
        return file.open(QIODevice::ReadWrite) && file.seek(at) && file.write(bytes) == bytes.size();
    };
    const std::vector<Case> cases = {
        {"nothing changed", 3, [](const QString&, int64_t) { return true; }, true},
        {"a byte just before the copy's start", 3,
         [&](const QString& archive, int64_t from) { return patch(archive, from - 10, "X"); }, false},
        {"the file's last byte, which the write never reached", 3,
         [&](const QString& archive, int64_t) { return patch(archive, QFileInfo(archive).size() - 1, "X"); }, false},
        {"bytes appended past any size the write could give", 3,
         [&](const QString& archive, int64_t) {
             QFile file(archive);
             return file.open(QIODevice::Append) && file.write(QByteArray(4 << 20, 'Z')) == (4 << 20);
         },
         false},
        {"another archive of the same size copied over the name (copy from offset 0)", 0,
         [&](const QString& archive, int64_t) {
             WriteAll(archive, other);
             return true;
         },
         false},
        {"python writes a new archive there (copy from offset 0)", 0,
         [](const QString& archive, int64_t) {
             return HavePython() && Python(archive, "w", "python.bin", NoiseBytes(5000, 91));
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString folder = NewFolder("midway");
        const QString archive = folder + "/a.zip";
        WriteAll(archive, original);
        ASSERT_EQ(::link(Native(archive).constData(), Native(folder + "/h.zip").constData()), 0);
        const int64_t from = LocalHeaderOffset(archive, c.Deleted);
        const QString deleted = QString("i%1.bin").arg(c.Deleted, 2, 10, QChar('0'));
        const auto commit = [&](const QString& path) {
            return [path, deleted] {
                TZipArchiver zip(nullptr);
                zip.SetFileName(path);
                zip.OpenArchive();
                zip.DeleteFiles(deleted);
            };
        };
        const QString scratch = folder + ".scratch/a.zip";
        WriteAll(scratch, original);
        ::link(Native(scratch).constData(), Native(scratch + ".link").constData());
        const qint64 writes = WritesOf(commit(scratch));
        const int status = InChild(commit(archive), writes / 2);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        ASSERT_FALSE(ReadAll(archive) == original) << "the kill left the archive broken";
        if (!c.Change(archive, from)) {
            std::printf("skipped (no /usr/bin/python3): %s\n", c.Name);
            continue;
        }
        const QByteArray changed = ReadAll(archive);
        TZipArchiver zip(nullptr);
        zip.SetFileName(archive);
        NativeErrorOf([&] { zip.OpenArchive(fmOpenRead | fmShareDenyNone); });
        zip.CloseArchive();
        const QString aside = QString("a.zip.original-bytes-from-%1").arg(from);
        if (c.PutBack) {
            EXPECT_TRUE(ReadAll(archive) == original);
            EXPECT_EQ(Entries(folder), QStringList({"a.zip", "h.zip"}));
        } else {
            EXPECT_TRUE(ReadAll(archive) == changed) << "the open wrote over what was written since";
            EXPECT_EQ(Entries(folder), QStringList({"a.zip", aside, "h.zip"}));
            EXPECT_TRUE(ReadAll(folder + "/" + aside) == original.mid(from)) << "the bytes set aside";
            // Another open changes nothing.
            NativeErrorOf([&] { zip.OpenArchive(fmOpenRead | fmShareDenyNone); });
            zip.CloseArchive();
            EXPECT_TRUE(ReadAll(archive) == changed);
        }
    }
}

// A commit in place killed midway in a folder that is then read-only for its user (who is not
// root): the next open puts the copy back but cannot remove the journal; a later commit returns
// ok and stays through the next opens, the copy is never applied again; once the folder takes
// changes again, the journal goes.
TEST_F(ZipJournal, AJournalPutBackThatCannotBeRemovedIsNeverAppliedAgain)
{
    const uid_t user = geteuid() == 0 ? 4322 : 0;
    const std::map<QString, QByteArray> items = NumberedItems(12, 100 * 1024, 95);
    const QByteArray original = StoredArchive(items);
    const QByteArray later = NoiseBytes(7000, 96);
    const QString folder = NewFolder("closed");
    const QString temp = folder + ".temp";
    QDir().mkpath(temp);
    const QString archive = folder + "/a.zip";
    WriteAll(archive, original);
    ASSERT_EQ(::link(Native(archive).constData(), Native(folder + "/h.zip").constData()), 0);
    for (const QString& path : {folder, temp, archive}) {
        if (user != 0) {
            ASSERT_EQ(::chown(Native(path).constData(), user, user), 0);
        }
    }
    const auto commit = [&](const QString& path) {
        return [path, temp] {
            TZipArchiver zip(nullptr);
            zip.SetFileName(path);
            zip.SetTempDir(temp);
            zip.OpenArchive();
            zip.DeleteFiles("i04.bin");
        };
    };
    const QString scratch = folder + ".scratch/a.zip";
    WriteAll(scratch, original);
    ::link(Native(scratch).constData(), Native(scratch + ".link").constData());
    const qint64 writes = WritesOf(commit(scratch));
    int status = InChild(commit(archive), writes / 2, SIGKILL, false, user);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    ASSERT_FALSE(ReadAll(archive) == original);
    ASSERT_EQ(::chmod(Native(folder).constData(), 0555), 0);
    // As the user: the open puts the archive back; the commit then adds an item.
    const auto asUser = [&](const std::function<bool()>& body) {
        return InChild([&] {
                   if (!body())
                       _exit(3);
               },
               0, SIGKILL, false, user);
    };
    status = asUser([&] { return OpenedItems(archive, temp) == items; });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_TRUE(ReadAll(archive) == original);
    status = asUser([&] {
        TZipArchiver zip(nullptr);
        zip.SetFileName(archive);
        zip.SetTempDir(temp);
        zip.OpenArchive();
        zip.AddFromBuffer("later.bin", later.constData(), int(later.size()));
        return true;
    });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    std::map<QString, QByteArray> expected = items;
    expected["later.bin"] = later;
    for (int open = 0; open < 2; ++open) {
        status = asUser([&] { return OpenedItems(archive, temp) == expected; });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "open " << open << ": the commit was undone";
    }
    EXPECT_TRUE(ItemsOf(ReadAll(archive)) == expected);
    ASSERT_EQ(::chmod(Native(folder).constData(), 0755), 0);
    status = asUser([&] { return OpenedItems(archive, temp) == expected; });
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(Entries(folder), QStringList({"a.zip", "h.zip"}));
    EXPECT_EQ(Entries(temp), QStringList());
}

// Rewrites the device number a journal's header records (its header checked again), as the
// archive's file system would be seen after it is mounted again under another number.
bool MoveJournalToAnotherDevice(const QString& journal)
{
    QFile file(journal);
    if (!file.open(QIODevice::ReadWrite))
        return false;
    QByteArray header = file.read(128);
    if (header.size() != 128)
        return false;
    for (int i = 16; i < 24; ++i)
        header[i] = char(header[i] ^ 0x5A);
    const uint32_t crc = uint32_t(crc32(0, reinterpret_cast<const Bytef*>(header.constData()), 124));
    for (int i = 0; i < 4; ++i)
        header[124 + i] = char(crc >> (8 * i));
    return file.seek(0) && file.write(header) == 128;
}

// A commit in place killed midway, its archive's file system then seen under another device
// number (the journal's recorded device changed): the next open still finds the journal beside
// the archive, or in TempDir, and puts the archive back.
TEST_F(ZipJournal, AJournalIsFoundAfterItsFileSystemCameBackUnderAnotherDeviceNumber)
{
    const std::map<QString, QByteArray> items = NumberedItems(12, 100 * 1024, 97);
    const QByteArray original = StoredArchive(items);
    for (const bool inTempDir : {false, true}) {
        SCOPED_TRACE(inTempDir ? "the journal in TempDir" : "the journal beside the archive");
        const QString folder = NewFolder("device");
        const QString temp = folder + ".temp";
        QDir().mkpath(temp);
        const QString archive = folder + "/a.zip";
        WriteAll(archive, original);
        ASSERT_EQ(::link(Native(archive).constData(), Native(folder + "/h.zip").constData()), 0);
        const auto commit = [&](const QString& path) {
            return [path] {
                TZipArchiver zip(nullptr);
                zip.SetFileName(path);
                zip.OpenArchive();
                zip.DeleteFiles("i03.bin");
            };
        };
        const QString scratch = folder + ".scratch/a.zip";
        WriteAll(scratch, original);
        ::link(Native(scratch).constData(), Native(scratch + ".link").constData());
        const int status = InChild(commit(archive), WritesOf(commit(scratch)) / 2);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        QStringList journals = Entries(folder);
        journals.removeAll("a.zip");
        journals.removeAll("h.zip");
        ASSERT_EQ(journals.size(), 1);
        QString journal = folder + "/" + journals.first();
        if (inTempDir) {
            ASSERT_TRUE(QFile::rename(journal, temp + "/" + journals.first()));
            journal = temp + "/" + journals.first();
        }
        ASSERT_TRUE(MoveJournalToAnotherDevice(journal));
        EXPECT_TRUE(OpenedItems(archive, temp) == items);
        EXPECT_TRUE(ReadAll(archive) == original);
        EXPECT_EQ(Entries(folder), QStringList({"a.zip", "h.zip"}));
        EXPECT_EQ(Entries(temp), QStringList());
    }
}

// A call that stages a new archive file (or a new split set and its volumes) beside its name,
// killed at its last write (before the file takes the name): the next open or create of that
// name removes the staging files it left, and only then: while its writer lives (stopped) they
// stay, and so do another user's files of their names. A commit in memory leaves no file at all.
TEST_F(ZipJournal, AStagingFileAKilledWriteLeftGoesAtTheNextOpenOfItsName)
{
    const std::map<QString, QByteArray> items = NumberedItems(4, 20 * 1024, 99);
    const QByteArray original = StoredArchive(items);
    struct Case {
        const char* Name;
        const char* Target;    // the name the call stages a file for, in the case folder
        bool ArchiveThere;     // a.zip exists before the call
        std::function<void(const QString& folder)> Call;
    };
    const std::vector<Case> cases = {
        {"OpenArchive(fmCreate) at a missing name", "a.zip", false,
         [](const QString& folder) {
             TZipArchiver zip(nullptr);
             zip.SetFileName(folder + "/a.zip");
             zip.OpenArchive(fmCreate);
         }},
        {"OpenArchive(fmCreate) over an archive", "a.zip", true,
         [](const QString& folder) {
             TZipArchiver zip(nullptr);
             zip.SetFileName(folder + "/a.zip");
             zip.OpenArchive(fmCreate);
         }},
        {"SetInMemory(False)", "a.zip", false,
         [](const QString& folder) {
             TZipArchiver zip(nullptr);
             zip.SetFileName(folder + "/a.zip");
             zip.SetInMemory(true);
             zip.OpenArchive();
             zip.AddFromBuffer("m.bin", "memory", 6);
             zip.SetInMemory(false);
         }},
        {"MakeSFX", "a.exe", true,
         [](const QString& folder) {
             WriteAll(folder + ".stub", QByteArray("MZ") + QByteArray(900, 'S'));
             TZipArchiver zip(nullptr);
             zip.SetFileName(folder + "/a.zip");
             zip.SetSFXStub(folder + ".stub");
             zip.MakeSFX(folder + "/a.exe");
         }},
        {"a new split set of 64 KiB volumes", "a.zip", false,
         [items](const QString& folder) {
             WriteSplitSet(folder + "/a.zip", items);
         }},
        {"a commit in memory (its copy in TempDir)", "a.zip", false,
         [](const QString& folder) {
             TZipArchiver zip(nullptr);
             zip.SetFileName(folder + "/a.zip");
             zip.SetTempDir(folder);
             zip.SetInMemory(true);
             zip.OpenArchive();
             zip.AddFromBuffer("m.bin", "memory", 6);
             zip.AddFromBuffer("n.bin", "memory", 6);
         }},
        {"RepairArchive", "out.zip", true,
         [](const QString& folder) {
             TZipArchiver zip(nullptr);
             zip.SetFileName(folder + "/a.zip");
             zip.RepairArchive(folder + "/out.zip");
         }},
    };
    for (const Case& c : cases) {
        for (const int signal : {SIGKILL, SIGSTOP}) {
            SCOPED_TRACE(std::string(c.Name) + (signal == SIGKILL ? ", killed" : ", stopped"));
            const QString folder = NewFolder("staging");
            if (c.ArchiveThere)
                WriteAll(folder + "/a.zip", original);
            const QStringList before = Entries(folder);
            // The call's writes, counted where it runs alone.
            const QString scratch = folder + ".scratch";
            QDir().mkpath(scratch);
            if (c.ArchiveThere)
                WriteAll(scratch + "/a.zip", original);
            const qint64 writes = WritesOf([&] { c.Call(scratch); });
            ASSERT_GT(writes, 0);
            const pid_t child = fork();
            if (child == 0) {
                SetHandleStreamWriteFault(std::numeric_limits<qint64>::max(), 1);
                SetHandleStreamWriteSignal(writes, signal);
                try {
                    c.Call(folder);
                } catch (...) {
                }
                _exit(0);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
            ASSERT_TRUE(signal == SIGKILL ? WIFSIGNALED(status) : WIFSTOPPED(status)) << status;
            QStringList left = Entries(folder);
            for (const QString& name : before)
                left.removeAll(name);
            // A commit in memory leaves nothing: its copy has no name.
            const bool memory = QString(c.Name).contains("memory");
            EXPECT_EQ(left.isEmpty(), memory) << "left: " << left.join(", ").toStdString();
            const auto leftThere = [&] {
                QStringList there;
                for (const QString& name : left)
                    if (QFileInfo::exists(folder + "/" + name))
                        there << name;
                return there;
            };
            const QString target = folder + "/" + c.Target;
            const auto openTarget = [&] {
                TZipArchiver zip(nullptr);
                zip.SetFileName(target);
                if (QFileInfo::exists(target))
                    NativeErrorOf([&] { zip.OpenArchive(fmOpenRead | fmShareDenyNone); });
                else
                    NativeErrorOf([&] { zip.OpenArchive(); });
            };
            if (signal == SIGSTOP) {
                openTarget();
                EXPECT_EQ(leftThere(), left) << "removed while its writer lives";
                ::kill(child, SIGKILL);
                waitpid(child, &status, 0);
                if (geteuid() == 0) {
                    for (const QString& name : left)
                        ASSERT_EQ(::chown(Native(folder + "/" + name).constData(), 4321, 4321), 0);
                    openTarget();
                    EXPECT_EQ(leftThere(), left) << "another user's file removed";
                    for (const QString& name : left)
                        ASSERT_EQ(::chown(Native(folder + "/" + name).constData(), 0, 0), 0);
                }
            }
            openTarget();
            EXPECT_EQ(leftThere(), QStringList()) << "left by the killed write";
            EXPECT_TRUE(QFileInfo::exists(target));
        }
    }
}

// Points TMPDIR (where the user's journal folder lies) at folder while it lives, for this
// process and the children it starts.
struct ScopedTmpDir {
    explicit ScopedTmpDir(const QString& folder) : Old(qgetenv("TMPDIR")), Had(qEnvironmentVariableIsSet("TMPDIR"))
    {
        QDir().mkpath(folder);
        qputenv("TMPDIR", QFile::encodeName(folder));
    }
    ~ScopedTmpDir()
    {
        if (Had)
            qputenv("TMPDIR", Old);
        else
            qunsetenv("TMPDIR");
    }
    QByteArray Old;
    bool Had;
};

QString JournalFolderIn(const QString& tmp)
{
    return tmp + QString("/wirelook.journals-%1").arg(geteuid());
}

// The files under folder (its subfolders' too), as paths below it.
QStringList FilesUnder(const QString& folder)
{
    QStringList files;
    for (const QFileInfo& entry : QDir(folder).entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::System |
                                                             QDir::NoDotAndDotDot)) {
        if (entry.isDir() && !entry.isSymLink()) {
            for (const QString& inner : FilesUnder(entry.filePath()))
                files << entry.fileName() + "/" + inner;
        } else {
            files << entry.fileName();
        }
    }
    return files;
}

// python's verdict on archive: "ok" when zipfile reads every item whole, "bad" otherwise, "-"
// without python.
const char* PythonVerdict(const QString& archive)
{
    if (!HavePython())
        return "-";
    QProcess python;
    python.start("/usr/bin/python3", {"-c",
                                      "import sys, zipfile\n"
                                      "with zipfile.ZipFile(sys.argv[1]) as z:\n"
                                      "    sys.exit(1 if z.testzip() is not None else 0)\n",
                                      archive});
    return python.waitForFinished(60000) && python.exitStatus() == QProcess::NormalExit && python.exitCode() == 0
               ? "ok"
               : "bad";
}

// Prints what a case left (for comparing runs of the same cases on two builds): which of the
// archives named it holds (the old bytes, or the items of one of states), python's verdict and
// the files beside it.
void PrintOutcome(const std::string& what, const QString& archive, const QByteArray& old,
                  const std::vector<std::pair<const char*, std::map<QString, QByteArray>>>& states,
                  const QStringList& folders)
{
    const QByteArray bytes = ReadAll(archive);
    std::string state = bytes == old ? "old" : "broken or else";
    const std::map<QString, QByteArray> items = ItemsOf(bytes);
    for (const auto& [name, expected] : states)
        if (bytes != old && items == expected)
            state = name;
    QStringList files;
    for (const QString& folder : folders)
        for (const QString& name : Entries(folder))
            files << (name.size() > 40 ? QString("<%1-byte name>").arg(QFile::encodeName(name).size()) : name);
    std::printf("outcome: %s: archive %s, python %s, files %s\n", what.c_str(), state.c_str(), PythonVerdict(archive),
                qPrintable(files.join(' ')));
}

// A put-back killed at each of its writes, then one more open: the archive is the old one byte
// for byte and nothing is left beside it (no bytes set aside, no journal) nor in the journal
// folder. The open's put-back of a commit killed midway (the archive's first item deleted in
// place, a second hard link), and the write's own put-back when its commit is cancelled (the
// first item deleted, a new item cancelled as it starts).
TEST_F(ZipJournal, APutBackKilledAtAnyOfItsWritesIsFinishedByTheNextOpen)
{
    const std::map<QString, QByteArray> items = NumberedItems(40, 100 * 1024, 120);
    const QByteArray original = StoredArchive(items);
    const QByteArray added = NoiseBytes(20000, 121);
    const QString tmp = NewFolder("tmpdir");
    const ScopedTmpDir scopedTmp(tmp);
    // Deletes i00.bin through path; with cancel, adds new.bin and cancels as it starts, and
    // the writes made by then go into *atCancel.
    const auto commit = [&](const QString& path, bool cancel, qint64* atCancel = nullptr) {
        return [=, &added] {
            TZipArchiver zip(nullptr);
            zip.SetFileName(path);
            zip.OpenArchive();
            zip.BeginUpdate();
            zip.DeleteFiles("i00.bin");
            if (cancel) {
                zip.OnFileProgress = [atCancel](TObject*, const QString&, double, TZFProcessOperation,
                                                TZFProgressPhase phase, bool& cancelled) {
                    if (phase == ppStart) {
                        if (atCancel)
                            *atCancel = HandleStreamWritesCounted();
                        cancelled = true;
                    }
                };
                zip.AddFromBuffer("new.bin", added.constData(), int(added.size()));
            }
            zip.EndUpdate();
        };
    };
    const auto open = [](const QString& path) {
        return [path] {
            TZipArchiver zip(nullptr);
            zip.SetFileName(path);
            zip.OpenArchive(fmOpenRead | fmShareDenyNone);
        };
    };
    const auto layOut = [&](const char* name) {
        const QString folder = NewFolder(name);
        WriteAll(folder + "/a.zip", original);
        EXPECT_EQ(::link(Native(folder + "/a.zip").constData(), Native(folder + "/h.zip").constData()), 0);
        return folder;
    };
    const auto expectOld = [&](const QString& folder) {
        EXPECT_TRUE(ReadAll(folder + "/a.zip") == original);
        EXPECT_EQ(Entries(folder), QStringList({"a.zip", "h.zip"}));
        EXPECT_EQ(FilesUnder(JournalFolderIn(tmp)), QStringList());
    };
    {
        SCOPED_TRACE("the open's put-back");
        // The commit's writes, and the put-back's in the open after it was killed at 3/4.
        const QString scratch = layOut("scratch");
        const qint64 writes = WritesOf(commit(scratch + "/a.zip", false));
        const QString killed = layOut("scratch");
        int status = InChild(commit(killed + "/a.zip", false), writes * 3 / 4);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        ASSERT_FALSE(ReadAll(killed + "/a.zip") == original);
        const qint64 putBack = WritesOf(open(killed + "/a.zip"));
        expectOld(killed);
        ASSERT_GE(putBack, 4);
        for (qint64 k = 1; k <= putBack; ++k) {
            SCOPED_TRACE("killed before write " + std::to_string(k) + " of " + std::to_string(putBack));
            const QString folder = layOut("recovery");
            status = InChild(commit(folder + "/a.zip", false), writes * 3 / 4);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            status = InChild(open(folder + "/a.zip"), k);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            status = InChild(open(folder + "/a.zip"));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            PrintOutcome("open's put-back killed at " + std::to_string(k), folder + "/a.zip", original, {},
                         {folder, JournalFolderIn(tmp)});
            expectOld(folder);
        }
    }
    {
        SCOPED_TRACE("the write's own put-back");
        const QString scratch = layOut("scratch");
        qint64 atCancel = 0;
        const qint64 writes = WritesOf(commit(scratch + "/a.zip", true, &atCancel));
        expectOld(scratch);
        ASSERT_GE(writes - atCancel, 4);
        for (qint64 k = atCancel + 1; k <= writes; ++k) {
            SCOPED_TRACE("killed before write " + std::to_string(k) + " of " + std::to_string(writes));
            const QString folder = layOut("own");
            int status = InChild(commit(folder + "/a.zip", true), k);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            status = InChild(open(folder + "/a.zip"));
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            PrintOutcome("own put-back killed at " + std::to_string(k - atCancel), folder + "/a.zip", original, {},
                         {folder, JournalFolderIn(tmp)});
            expectOld(folder);
        }
    }
}

// A/a.zip and B/h.zip are one file. A commit through A, killed at each of its last writes, then
// a commit of a new item through B/h.zip, in another process, returns ok: the open through B
// finds the journal of the write through A (a link in the user's journal folder names it) and
// puts that write right first, so that no later open through A undoes B's commit. Afterwards
// the archive holds B's item beside the old items or A's complete commit, and nothing of either
// write is left in A, B or the journal folder.
TEST_F(ZipJournal, ACommitThroughAnotherHardLinkIsNeverUndone)
{
    const std::map<QString, QByteArray> items = NumberedItems(24, 100 * 1024, 130);
    const QByteArray original = StoredArchive(items);
    const QByteArray added = NoiseBytes(40000, 131);
    const QByteArray later = NoiseBytes(5000, 132);
    std::map<QString, QByteArray> committed = items;
    committed.erase("i03.bin");
    committed["new.bin"] = added;
    const QString tmp = NewFolder("tmpdir");
    const ScopedTmpDir scopedTmp(tmp);
    const auto commitA = [&](const QString& path) {
        return [path, &added] {
            TZipArchiver zip(nullptr);
            zip.SetFileName(path);
            zip.OpenArchive();
            zip.BeginUpdate();
            zip.DeleteFiles("i03.bin");
            zip.AddFromBuffer("new.bin", added.constData(), int(added.size()));
            zip.EndUpdate();
        };
    };
    const auto layOut = [&](const char* name) {
        const QString folder = NewFolder(name);
        QDir().mkpath(folder + "/A");
        QDir().mkpath(folder + "/B");
        WriteAll(folder + "/A/a.zip", original);
        EXPECT_EQ(::link(Native(folder + "/A/a.zip").constData(), Native(folder + "/B/h.zip").constData()), 0);
        return folder;
    };
    const QString scratch = layOut("scratch");
    const qint64 writes = WritesOf(commitA(scratch + "/A/a.zip"));
    ASSERT_TRUE(ItemsOf(ReadAll(scratch + "/A/a.zip")) == committed);
    constexpr qint64 LastWrites = 12;
    for (qint64 k = writes - LastWrites + 1; k <= writes; ++k) {
        SCOPED_TRACE("the commit through A killed before write " + std::to_string(k) + " of " + std::to_string(writes));
        const QString folder = layOut("links");
        int status = InChild(commitA(folder + "/A/a.zip"), k);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        status = InChild([&] {
            TZipArchiver zip(nullptr);
            zip.SetFileName(folder + "/B/h.zip");
            zip.OpenArchive();
            zip.AddFromBuffer("b.bin", later.constData(), int(later.size()));
        });
        ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        const std::map<QString, QByteArray> throughB = ItemsOf(ReadAll(folder + "/B/h.zip"));
        ASSERT_TRUE(throughB.count("b.bin") && throughB.at("b.bin") == later);
        std::map<QString, QByteArray> before = throughB;
        before.erase("b.bin");
        EXPECT_TRUE(before == items || before == committed) << "the killed write was not put right first";
        status = InChild([&] {
            if (OpenedItems(folder + "/A/a.zip") != throughB)
                _exit(3);
        });
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the open through A undid B's commit";
        std::map<QString, QByteArray> oldAndB = items;
        oldAndB["b.bin"] = later;
        std::map<QString, QByteArray> newAndB = committed;
        newAndB["b.bin"] = later;
        PrintOutcome("A killed at its write " + std::to_string(k - writes - 1) + ", B's commit, open A",
                     folder + "/A/a.zip", original,
                     {{"A's commit", committed}, {"old and B's item", oldAndB}, {"A's commit and B's item", newAndB}},
                     {folder + "/A", folder + "/B", JournalFolderIn(tmp)});
        EXPECT_TRUE(ItemsOf(ReadAll(folder + "/A/a.zip")) == throughB);
        EXPECT_EQ(Entries(folder + "/A"), QStringList({"a.zip"}));
        EXPECT_EQ(Entries(folder + "/B"), QStringList({"h.zip"}));
        EXPECT_EQ(FilesUnder(JournalFolderIn(tmp)), QStringList());
    }
}

// An archive whose name is 251 bytes (no "FC_<name>.jnl" fits beside it), with a second hard
// link: the in-place commit's journal goes beside it under a short name that the next open of
// that name looks for, and a commit killed midway is put back by that open. Where no folder
// an open through the other name searches takes the link that names the journal (the user's
// journal folder a link, another user's, or mode 0755; no TempDir), the commit is refused with
// native error 19, the archive untouched; with TempDir set the link goes there.
TEST_F(ZipJournal, AnInPlaceWriteOfALongNameGoesWhereTheNextOpenFindsIt)
{
    const std::map<QString, QByteArray> items = NumberedItems(16, 100 * 1024, 140);
    const QByteArray original = StoredArchive(items);
    const QString longName = QString(247, 'n') + ".zip";
    ASSERT_EQ(QFile::encodeName(longName).size(), 251);
    struct Case {
        const char* Name;
        // Makes the user's journal folder at path what the case says; false when it cannot here.
        std::function<bool(const QString& path)> JournalFolder;
        bool WithTempDir;
        bool Refused;
    };
    const std::vector<Case> cases = {
        {"the journal folder as it should be", [](const QString&) { return true; }, false, false},
        {"the journal folder a link to a folder",
         [](const QString& path) {
             QDir().mkpath(path + ".real");
             ::chmod(Native(path + ".real").constData(), 0700);
             return ::symlink(Native(path + ".real").constData(), Native(path).constData()) == 0;
         },
         false, true},
        {"the journal folder at mode 0755",
         [](const QString& path) { return ::mkdir(Native(path).constData(), 0755) == 0 && ::chmod(Native(path).constData(), 0755) == 0; },
         false, true},
        {"the journal folder another user's",
         [](const QString& path) {
             return geteuid() == 0 && ::mkdir(Native(path).constData(), 0700) == 0 &&
                    ::chown(Native(path).constData(), 4321, 4321) == 0;
         },
         false, true},
        {"the journal folder a link, with TempDir",
         [](const QString& path) {
             QDir().mkpath(path + ".real");
             return ::symlink(Native(path + ".real").constData(), Native(path).constData()) == 0;
         },
         true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString folder = NewFolder("long");
        const QString tmp = folder + ".tmp";
        const QString temp = c.WithTempDir ? folder + ".temp" : QString();
        const ScopedTmpDir scopedTmp(tmp);
        if (!temp.isEmpty())
            QDir().mkpath(temp);
        if (!c.JournalFolder(JournalFolderIn(tmp))) {
            std::printf("skipped (needs root): %s\n", c.Name);
            continue;
        }
        QDir().mkpath(folder + "/A");
        QDir().mkpath(folder + "/B");
        const QString archive = folder + "/A/" + longName;
        WriteAll(archive, original);
        ASSERT_EQ(::link(Native(archive).constData(), Native(folder + "/B/h.zip").constData()), 0);
        const QStringList tmpBefore = FilesUnder(tmp);
        const auto commit = [&](const QString& path) {
            return [path, temp] {
                TZipArchiver zip(nullptr);
                zip.SetFileName(path);
                zip.SetTempDir(temp);
                zip.OpenArchive();
                zip.DeleteFiles("i02.bin");
            };
        };
        if (c.Refused) {
            int error = 0;
            const int status = InChild([&] {
                error = NativeErrorOf(commit(archive));
                _exit(error == 19 ? 0 : 3);
            });
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not refused with 19: " << status;
            EXPECT_TRUE(ReadAll(archive) == original);
        } else {
            const QString scratch = folder + ".scratch/" + longName;
            WriteAll(scratch, original);
            ASSERT_EQ(::link(Native(scratch).constData(), Native(folder + ".scratch/h.zip").constData()), 0);
            int status = InChild(commit(archive), WritesOf(commit(scratch)) / 2);
            ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
            ASSERT_FALSE(ReadAll(archive) == original);
            status = InChild([&] {
                if (OpenedItems(archive, temp) != items)
                    _exit(3);
            });
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not put back: " << status;
            EXPECT_TRUE(ReadAll(archive) == original);
        }
        PrintOutcome(std::string("251-byte name, ") + c.Name, archive, original, {}, {folder + "/A", folder + "/B"});
        EXPECT_EQ(Entries(folder + "/A"), QStringList({longName}));
        EXPECT_EQ(Entries(folder + "/B"), QStringList({"h.zip"}));
        if (!temp.isEmpty()) {
            EXPECT_EQ(Entries(temp), QStringList());
        }
        // Nothing in the journal folder, nor in the runs' temporary folders (the killed run's
        // own, empty, stays).
        QStringList tmpAfter;
        for (const QString& file : FilesUnder(tmp))
            if (!tmpBefore.contains(file) && !QFileInfo(tmp + "/" + file).isDir())
                tmpAfter << file;
        EXPECT_EQ(tmpAfter, QStringList());
    }
}

// A new file for a name of 251 bytes (no "FC_<name>.new" fits beside it), staged by a call
// killed at its last write (before it takes the name): the next open of that name finds the
// staging files (under a short name made from the name) and removes them.
// A file whose folder takes no new file (its commits are written in place) while the user's
// journal folder cannot be used (a link): no folder the next open searches takes the journal,
// so the commit is refused with native error 19 before it changes anything, and the run's
// temporary folder, which no open searches, is given nothing. As root the commit runs as
// "nobody", for whom the folder's mode holds.
TEST_F(ZipJournal, AnInPlaceWriteWhoseJournalNoOpenFindsIsRefused)
{
    const uid_t user = geteuid() == 0 ? 65534 : 0;
    const uid_t writer = user != 0 ? user : geteuid();
    const std::map<QString, QByteArray> items = NumberedItems(4, 20 * 1024, 141);
    const QByteArray original = StoredArchive(items);
    ::chmod(Native(Root.path()).constData(), 0755);
    const QString folder = NewFolder("nojournal");
    const QString tmp = folder + ".tmp";
    const ScopedTmpDir scopedTmp(tmp);
    ::chmod(Native(tmp).constData(), 01777);
    const QString journals = tmp + QString("/wirelook.journals-%1").arg(writer);
    QDir().mkpath(folder + ".real");
    ASSERT_EQ(::symlink(Native(folder + ".real").constData(), Native(journals).constData()), 0);
    const QString archive = folder + "/a.zip";
    WriteAll(archive, original);
    ::chmod(Native(archive).constData(), 0666);
    ::chmod(Native(folder).constData(), 0555);
    const int status = InChild(
        [&] {
            TZipArchiver zip(nullptr);
            zip.SetFileName(archive);
            zip.OpenArchive();
            const int error = NativeErrorOf([&] { zip.DeleteFiles("i02.bin"); });
            _exit(error == 19 ? 0 : error == -1 ? 3 : 4);
        },
        0, SIGKILL, false, user);
    ::chmod(Native(folder).constData(), 0755);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "not refused with 19: " << status;
    EXPECT_TRUE(ReadAll(archive) == original);
    EXPECT_EQ(Entries(folder), QStringList({"a.zip"}));
    EXPECT_EQ(FilesUnder(tmp), QStringList({QFileInfo(journals).fileName()}));
    EXPECT_EQ(FilesUnder(folder + ".real"), QStringList());
}

TEST_F(ZipJournal, AStagingFileOfALongNameGoesAtTheNextOpenOfItsName)
{
    const std::map<QString, QByteArray> items = NumberedItems(4, 20 * 1024, 150);
    const QByteArray original = StoredArchive(items);
    const QString longName = QString(247, 's') + ".zip";
    struct Case {
        const char* Name;
        bool ArchiveThere;
        std::function<void(const QString& archive)> Call;
    };
    const std::vector<Case> cases = {
        {"a commit of the archive (a new version beside it)", true,
         [](const QString& archive) {
             TZipArchiver zip(nullptr);
             zip.SetFileName(archive);
             zip.OpenArchive();
             zip.AddFromBuffer("added.bin", "added", 5);
         }},
        {"OpenArchive(fmCreate) at a missing name", false,
         [](const QString& archive) {
             TZipArchiver zip(nullptr);
             zip.SetFileName(archive);
             zip.OpenArchive(fmCreate);
         }},
        {"a new split set of 64 KiB volumes", false,
         [items](const QString& archive) {
             WriteSplitSet(archive, items);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString folder = NewFolder("longstaging");
        const QString scratch = folder + ".scratch";
        QDir().mkpath(scratch);
        if (c.ArchiveThere) {
            WriteAll(folder + "/" + longName, original);
            WriteAll(scratch + "/" + longName, original);
        }
        const QStringList before = Entries(folder);
        const qint64 writes = WritesOf([&] { c.Call(scratch + "/" + longName); });
        const int status = InChild([&] { c.Call(folder + "/" + longName); }, writes);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
        ASSERT_NE(Entries(folder), before) << "the killed call left nothing to find";
        TZipArchiver zip(nullptr);
        zip.SetFileName(folder + "/" + longName);
        if (c.ArchiveThere)
            NativeErrorOf([&] { zip.OpenArchive(fmOpenRead | fmShareDenyNone); });
        else
            NativeErrorOf([&] { zip.OpenArchive(); });
        zip.CloseArchive();
        QStringList left = Entries(folder);
        left.removeAll(longName);
        std::printf("outcome: 251-byte name, %s, killed at its last write, then opened: left %d files\n", c.Name,
                    int(left.size()));
        EXPECT_EQ(left, QStringList()) << "left by the killed call";
    }
}

} // namespace

