// One writer at a time per archive file: the lock that makes an open read-write is the lock the
// open keeps until it closes, on every way in that writes. A second component (in this process
// or another) that opens the archive without a mode reads it and cannot change it; an explicit
// writing open fails with the platform's open error; a new archive, a new split set or an
// archive saved from memory never replaces the file it holds. Two processes committing at once
// lose no commit that returned ok, on both ways of writing.
#include "platform/rtl/SysUtils.h"
#include "support/FileBytes.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <cerrno>
#include <functional>
#include <map>
#include <sys/wait.h>
#include <unistd.h>

namespace {

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

const std::map<QString, QByteArray>& Original()
{
    static const std::map<QString, QByteArray> items = NumberedItems(4, 20000, 300);
    return items;
}

// How the first component comes to hold the archive a.zip in folder for writing.
struct THolder {
    const char* Name;
    bool SecondLink; // h.zip, a second hard link: its commits are written in place
    std::function<void(TZipArchiver& zip, const QString& archive)> Hold;
};

// A way for a second component to write the archive while the first holds it: the native
// error it ends with (-1: none; 1000: the platform's open error saying the file is held).
struct TWay {
    const char* Name;
    std::function<int(TZipArchiver& zip, const QString& archive)> Write;
    int Expected;
};

int OpenErrorOf(const std::function<void()>& operation)
{
    try {
        operation();
    } catch (const EZFException& error) {
        return error.NativeError();
    } catch (const EFOpenError& error) {
        return error.Message().endsWith(SysErrorMessage(EWOULDBLOCK)) ? 1000 : 1001;
    }
    return -1;
}

int AddOne(TZipArchiver& zip)
{
    const QByteArray data = NoiseBytes(3000, 9);
    return OpenErrorOf([&] { zip.AddFromBuffer("second.bin", data.constData(), int(data.size())); });
}

} // namespace

// The first component holds the archive by every way of opening it for writing; the second
// tries every way of writing it. Each of them is refused, the archive stays as the first one
// left it, the first one's commits afterwards all stay, and once it closes the second one
// writes.
TEST(ZipWriterLock, AnArchiveAnotherComponentHoldsIsNeverWrittenByASecond)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QByteArray held = NoiseBytes(5000, 7);
    const std::vector<THolder> holders = {
        {"the open without a mode", false, [](TZipArchiver& zip, const QString&) { zip.OpenArchive(); }},
        {"the open without a mode, in place", true, [](TZipArchiver& zip, const QString&) { zip.OpenArchive(); }},
        {"read-write, writes denied to others (34)", false,
            [](TZipArchiver& zip, const QString&) { zip.OpenArchive(fmOpenReadWrite | fmShareDenyWrite); }},
        {"read-write, sharing allowed (66)", true,
            [](TZipArchiver& zip, const QString&) { zip.OpenArchive(fmOpenReadWrite | fmShareDenyNone); }},
        {"BeginUpdate on a closed component", false, [](TZipArchiver& zip, const QString&) { zip.BeginUpdate(); }},
        // A new archive's file is replaced by its first commit's new version: the lock goes
        // with it.
        {"a new archive after a commit", false,
            [](TZipArchiver& zip, const QString& archive) {
                QFile::remove(archive);
                zip.OpenArchive();
                for (const auto& [name, data] : Original())
                    zip.AddFromBuffer(name, data.constData(), int(data.size()));
            }},
        {"an explicitly created archive after a commit", false,
            [](TZipArchiver& zip, const QString&) {
                zip.OpenArchive(fmCreate);
                for (const auto& [name, data] : Original())
                    zip.AddFromBuffer(name, data.constData(), int(data.size()));
            }},
    };
    const std::vector<TWay> ways = {
        {"the open without a mode reads",
            [](TZipArchiver& zip, const QString&) {
                zip.OpenArchive();
                return zip.FileOpenMode() == (fmOpenRead | fmShareDenyNone) ? AddOne(zip) : -2;
            },
            32},
        {"BeginUpdate on a closed component",
            [](TZipArchiver& zip, const QString&) { return OpenErrorOf([&] { zip.BeginUpdate(); }); }, 32},
        {"read-write, writes denied to others (34)",
            [](TZipArchiver& zip, const QString&) {
                return OpenErrorOf([&] { zip.OpenArchive(fmOpenReadWrite | fmShareDenyWrite); });
            },
            1000},
        {"read-write, sharing allowed (66)",
            [](TZipArchiver& zip, const QString&) {
                return OpenErrorOf([&] { zip.OpenArchive(fmOpenReadWrite | fmShareDenyNone); });
            },
            1000},
        {"write only (33)",
            [](TZipArchiver& zip, const QString&) {
                return OpenErrorOf([&] { zip.OpenArchive(fmOpenWrite | fmShareDenyWrite); });
            },
            1000},
        {"a new archive at its name",
            [](TZipArchiver& zip, const QString&) { return OpenErrorOf([&] { zip.OpenArchive(fmCreate); }); }, 19},
        {"a new split set at its name",
            [](TZipArchiver& zip, const QString&) {
                zip.SetSpanningMode(smSplitting);
                zip.SpanningOptions()->VolumeSize = vsCustom;
                zip.SpanningOptions()->SetCustomVolumeSize(65536);
                return OpenErrorOf([&] {
                    zip.OpenArchive(fmCreate);
                    AddOne(zip);
                    zip.CloseArchive();
                });
            },
            19},
        {"an archive in memory saved to its name",
            [](TZipArchiver& zip, const QString&) {
                zip.SetInMemory(true);
                zip.OpenArchive();
                AddOne(zip);
                return OpenErrorOf([&] { zip.SetInMemory(false); });
            },
            19},
        {"a repair in place",
            [](TZipArchiver& zip, const QString&) { return OpenErrorOf([&] { zip.RepairArchive(QString()); }); }, 36},
    };
    int cases = 0;
    for (const THolder& holder : holders) {
        for (const TWay& way : ways) {
            SCOPED_TRACE(std::string(holder.Name) + " / " + way.Name);
            const QString folder = root.path() + QString("/c%1").arg(++cases);
            const QString archive = folder + "/a.zip";
            WriteAll(archive, StoredArchive(Original()));
            if (holder.SecondLink) {
                ASSERT_EQ(::link(Native(archive).constData(), Native(folder + "/h.zip").constData()), 0);
            }
            TZipArchiver first(nullptr);
            first.SetFileName(archive);
            holder.Hold(first, archive);
            const QByteArray before = ReadAll(archive);
            {
                TZipArchiver second(nullptr);
                second.SetFileName(archive);
                EXPECT_EQ(way.Write(second, archive), way.Expected);
            }
            EXPECT_EQ(ReadAll(archive), before) << "the second component wrote the archive";
            // The first one's commit after the second tried.
            first.AddFromBuffer("held.bin", held.constData(), int(held.size()));
            first.CloseArchive();
            std::map<QString, QByteArray> expected = Original();
            expected["held.bin"] = held;
            EXPECT_TRUE(ItemsOf(ReadAll(archive)) == expected);
            // Let go, the archive takes the second one's commits.
            TZipArchiver second(nullptr);
            second.SetFileName(archive);
            second.OpenArchive();
            EXPECT_EQ(second.FileOpenMode(), fmOpenReadWrite | fmShareDenyWrite);
            EXPECT_EQ(AddOne(second), -1);
            second.CloseArchive();
            expected["second.bin"] = NoiseBytes(3000, 9);
            EXPECT_TRUE(ItemsOf(ReadAll(archive)) == expected);
        }
    }
}

// Two processes, each committing single items into one archive, each commit in its own
// component and by one of the ways in that write; a commit that finds the archive held fails
// and tries again. Every commit that returned ok is in the archive afterwards, which python's
// zipfile finds sound, on the way that writes a new version beside the archive and on the way
// that writes in place (a second hard link).
TEST(ZipWriterLock, TwoProcessesCommittingAtOnceLoseNoCommitThatReturnedOk)
{
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    constexpr int Commits = 150;
    constexpr int Tries = 40;
    for (const bool secondLink : {false, true}) {
        SCOPED_TRACE(secondLink ? "in place (a second hard link)" : "a new version beside the archive");
        const QString folder = root.path() + (secondLink ? "/inplace" : "/beside");
        const QString archive = folder + "/a.zip";
        WriteAll(archive, StoredArchive(NumberedItems(3, 10000, 40)));
        if (secondLink) {
            ASSERT_EQ(::link(Native(archive).constData(), Native(folder + "/h.zip").constData()), 0);
        }
        const QString start = folder + ".start";
        std::vector<pid_t> writers;
        for (int process = 0; process < 2; ++process) {
            const pid_t child = fork();
            if (child == 0) {
                // Each child lists the commits that returned ok, one name a line.
                QFile log(folder + QString(".ok%1").arg(process));
                if (!log.open(QIODevice::WriteOnly | QIODevice::Unbuffered))
                    _exit(2);
                while (!QFileInfo::exists(start))
                    usleep(1000);
                for (int i = 0; i < Commits; ++i) {
                    const QString name = QString("p%1-%2.bin").arg(process).arg(i, 3, 10, QChar('0'));
                    const QByteArray data = NoiseBytes(1500, uint32_t(process * 1000 + i));
                    for (int attempt = 0; attempt < Tries; ++attempt) {
                        bool ok = false;
                        try {
                            TZipArchiver zip(nullptr);
                            zip.SetFileName(archive);
                            // Every way in that writes, in turn.
                            switch ((i + attempt) % 3) {
                            case 0: zip.OpenArchive(); break;
                            case 1: zip.OpenArchive(fmOpenReadWrite | fmShareDenyWrite); break;
                            default: break; // AddFromBuffer's BeginUpdate opens it
                            }
                            zip.AddFromBuffer(name, data.constData(), int(data.size()));
                            zip.CloseArchive();
                            ok = true;
                        } catch (const Exception&) {
                        }
                        if (ok) {
                            log.write((name + "\n").toUtf8());
                            break;
                        }
                        usleep(500 * (attempt % 4));
                    }
                }
                _exit(0);
            }
            ASSERT_GT(child, 0);
            writers.push_back(child);
        }
        WriteAll(start, "go");
        for (const pid_t writer : writers) {
            int status = 0;
            ASSERT_EQ(waitpid(writer, &status, 0), writer);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        const std::map<QString, QByteArray> left = ItemsOf(ReadAll(archive));
        int returnedOk = 0;
        QStringList missing;
        for (int process = 0; process < 2; ++process) {
            for (const QByteArray& line : ReadAll(folder + QString(".ok%1").arg(process)).split('\n')) {
                if (line.isEmpty())
                    continue;
                ++returnedOk;
                if (!left.count(QString::fromUtf8(line)))
                    missing << QString::fromUtf8(line);
            }
        }
        EXPECT_EQ(missing, QStringList()) << "commits that returned ok and vanished, of " << returnedOk;
        EXPECT_GT(returnedOk, Commits) << "the processes hardly ever wrote";
        EXPECT_EQ(left.size(), size_t(3 + returnedOk));
        if (QFileInfo("/usr/bin/python3").isExecutable()) {
            QProcess python;
            python.start("/usr/bin/python3",
                {"-c",
                    "import sys, zipfile\n"
                    "z = zipfile.ZipFile(sys.argv[1])\n"
                    "print(z.testzip(), len(z.namelist()))\n",
                    archive});
            ASSERT_TRUE(python.waitForFinished(60000));
            EXPECT_EQ(
                QString::fromUtf8(python.readAllStandardOutput()).trimmed(), QString("None %1").arg(3 + returnedOk));
        }
        EXPECT_EQ(Entries(folder), secondLink ? QStringList({"a.zip", "h.zip"}) : QStringList({"a.zip"}));
    }
}
