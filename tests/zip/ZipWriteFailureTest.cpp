// Calls that write an archive file, with writes failing as on a full disk: one write, or every
// write from one on (the room stays taken), each write of the call in turn, with the
// disk-full question cancelled or without a disk-full handler. Whatever fails, the folder of
// the archive is afterwards exactly as before: the archive byte for byte, what lay at an
// output (an ordinary file, a link and the file it names) as it was, no file left
// beside them or in the temporary folder; a failure raised without a handler is the
// engine's own error. A call that goes on past the fault (a new version beside a file that
// finds no room gives way to writing the file in place) leaves the folder as the call
// without a fault does: the same entries, its archives holding the same items.
#include "platform/rtl/StreamWriteFault.h"
#include "support/FileBytes.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipBuilder.h"

#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>
#include <functional>
#include <typeinfo>
#include <limits>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The items of the archive at path as the engine reads them (names and a hash of each one's
// data), or an empty text when it reads no archive there.
QString ArchiveItems(const QString& path)
{
    QString items;
    try {
        TZipArchiver zip(nullptr);
        zip.SetFileName(path);
        zip.OpenArchive(fmOpenRead | fmShareDenyNone);
        for (int i = 0; i < zip.DirManager()->CDir.Count(); ++i) {
            const QString name = zip.DirManager()->CDir.GetItemPtr(i)->Name;
            TMemoryStream data;
            zip.ExtractToStream(name, &data);
            const QByteArray hash = QCryptographicHash::hash(data.Bytes(), QCryptographicHash::Sha1).toHex();
            items += name + " " + QString::fromLatin1(hash) + ";";
        }
    } catch (const Exception&) {
        return QString();
    }
    return items;
}

enum class Describe { Bytes, ArchiveItems };

// A folder's state as one text, an entry a line.
std::string Text(const std::map<QString, QString>& state)
{
    std::string text;
    for (const auto& [name, entry] : state)
        text += (name + ": " + entry + "\n").toStdString();
    return text;
}

// Everything in a folder and below it as it lies: the kind of each entry, its permission
// bits, a link's target and a file's content (a FIFO is never opened), or for an archive
// the items it holds.
std::map<QString, QString> FolderState(const QString& folder, Describe describe = Describe::Bytes)
{
    std::map<QString, QString> state;
    const std::function<void(const QString&)> walk = [&](const QString& at) {
        for (const QString& name : QDir(at).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot)) {
            const QString path = at + "/" + name;
            struct stat info {};
            if (lstat(QFile::encodeName(path).constData(), &info) != 0)
                continue;
            QString entry = QString::number(info.st_mode, 8);
            if (S_ISLNK(info.st_mode))
                entry += " link to " + QFile::symLinkTarget(path);
            else if (S_ISREG(info.st_mode) && describe == Describe::ArchiveItems && !ArchiveItems(path).isEmpty())
                entry += " items " + ArchiveItems(path);
            else if (S_ISREG(info.st_mode))
                entry += " " + QString::fromLatin1(QCryptographicHash::hash(ReadAll(path), QCryptographicHash::Sha1).toHex());
            state[path.mid(folder.size() + 1)] = entry;
            if (S_ISDIR(info.st_mode))
                walk(path);
        }
    };
    walk(folder);
    return state;
}

struct FailureCase {
    const char* Name;
    bool Open; // the call runs on the open archive
    std::function<void(TZipArchiver&, const QString& folder)> Call;
    // Lays out what the call finds beside the archive, before each run.
    std::function<void(const QString& folder)> Prepare = nullptr;
};

// Runs the call once to count its writes, then for each write failing once and from there
// on, answered both ways; returns the folder before and after the run without a fault.
std::pair<std::map<QString, QString>, std::map<QString, QString>> EveryWriteFails(const FailureCase& c, const QByteArray& original)
{
    SCOPED_TRACE(c.Name);
    QTemporaryDir folder;
    EXPECT_TRUE(folder.isValid());
    const QString archive = folder.path() + "/a.zip";
    struct Fault {
        qint64 At;
        qint64 Count;
        bool Handler;
    };
    // Returns the writes the call made, and whether it failed (raised, was cancelled or asked
    // about a failure).
    auto run = [&](const Fault& fault, std::map<QString, QString>& before, bool& failed) {
        QDir(folder.path()).removeRecursively();
        QDir().mkpath(folder.path() + "/temp");
        WriteAll(archive, original);
        WriteAll(folder.path() + "/other.zip", ZipTest::Build({{"c.txt", "sea"}, {"a.txt", "replaced"}}));
        WriteAll(folder.path() + "/stub.bin", QByteArray(700, 'S'));
        if (c.Prepare)
            c.Prepare(folder.path());
        before = FolderState(folder.path());
        TZipArchiver zip(nullptr);
        zip.SetFileName(archive);
        zip.SetTempDir(folder.path() + "/temp");
        zip.SetSFXStub(folder.path() + "/stub.bin");
        failed = false;
        if (fault.Handler)
            zip.OnDiskFull = [&failed](TObject*, int, const QString&, bool& cancel) {
                cancel = true;
                failed = true;
            };
        zip.OnProcessFileFailure = [&failed](TObject*, const QString&, TZFProcessOperation, int, int, const QString&,
                                             TZFAction& action) {
            action = fxaAbort;
            failed = true;
        };
        QString raised;
        qint64 writes = 0;
        try {
            if (c.Open)
                zip.OpenArchive();
            SetHandleStreamWriteFault(fault.At, fault.Count);
            try {
                c.Call(zip, folder.path());
            } catch (...) {
                writes = HandleStreamWritesCounted();
                throw;
            }
            writes = HandleStreamWritesCounted();
            zip.CloseArchive();
        } catch (const EZFException&) {
            failed = true;
        } catch (const Exception& error) {
            failed = true;
            raised = QString::fromLatin1(typeid(error).name()) + ": " + error.Message();
        }
        SetHandleStreamWriteFault(0);
        zip.CloseArchive();
        if (!fault.Handler) {
            EXPECT_EQ(raised, QString()) << "not the engine's error, fault at write " << fault.At;
        }
        return writes;
    };

    std::map<QString, QString> before;
    bool failed = false;
    const qint64 writes = run({std::numeric_limits<qint64>::max(), 1, false}, before, failed);
    EXPECT_GT(writes, 0);
    EXPECT_FALSE(failed);
    const std::map<QString, QString> unchanged = before;
    const std::map<QString, QString> changed = FolderState(folder.path());
    const std::map<QString, QString> changedItems = FolderState(folder.path(), Describe::ArchiveItems);
    for (qint64 n = 1; n <= writes; ++n)
        for (const qint64 count : {qint64(1), std::numeric_limits<qint64>::max()})
            for (const bool handler : {true, false}) {
                run({n, count, handler}, before, failed);
                const char* how = handler ? ", cancelled" : ", no disk-full handler";
                if (failed || count > 1)
                    EXPECT_EQ(Text(FolderState(folder.path())), Text(before))
                        << "write " << n << (count == 1 ? " fails" : " and every later one fail") << how;
                else
                    EXPECT_EQ(Text(FolderState(folder.path(), Describe::ArchiveItems)), Text(changedItems))
                        << "write " << n << " fails and the call goes on" << how;
            }
    return {unchanged, changed};
}

QByteArray Original()
{
    ZipTest::Options options;
    options.Zip64 = true; // end records the engine writes only when it must
    options.Comment = "the archive's comment";
    return ZipTest::Build({{"a.txt", QByteArray(3000, 'a')}, {"b.bin", "bee", 0}, {"d.txt", QByteArray(900, 'd')}},
                          options);
}

TEST(ZipWriteFailure, WhateverKeepsFailingLeavesTheArchiveAsItWas)
{
    const QByteArray original = Original();
    const FailureCase cases[] = {
        {"SetComment", true, [](TZipArchiver& zip, const QString&) { zip.SetComment("new comment"); }},
        {"MergeWith", true, [](TZipArchiver& zip, const QString& folder) { zip.MergeWith(folder + "/other.zip"); }},
        {"AddFromString after the last item", true,
         [](TZipArchiver& zip, const QString&) { zip.AddFromString("new.txt", "new content"); }},
        {"DeleteFiles of the first item", true, [](TZipArchiver& zip, const QString&) { zip.DeleteFiles("a.txt"); }},
        {"RenameFile", true, [](TZipArchiver& zip, const QString&) { zip.RenameFile("b.bin", "renamed.bin"); }},
        {"two changes in one transaction", true,
         [](TZipArchiver& zip, const QString&) {
             zip.BeginUpdate();
             zip.AddFromString("b.bin", "first");
             zip.RenameFile("b.bin", "c.bin");
             zip.ChangeFilesComment("c.bin", "changed twice");
             zip.EndUpdate();
         }},
        {"MakeSFX in place", false, [](TZipArchiver& zip, const QString& folder) { zip.MakeSFX(folder + "/a.zip"); }},
    };
    for (const FailureCase& c : cases) {
        const auto [before, after] = EveryWriteFails(c, original);
        EXPECT_NE(after.at("a.zip"), before.at("a.zip")) << c.Name;
        EXPECT_EQ(after.size(), before.size()) << c.Name;
    }
}

// MakeSFX replaces what lies at its output only once the new file is whole: an ordinary
// file keeps its permission bits, a link is replaced (the file it names never written); a
// failed call leaves each of them as it was.
TEST(ZipWriteFailure, MakeSFXReplacesWhatLiesAtItsOutputOnlyWhenComplete)
{
    const QByteArray original = Original();
    const FailureCase cases[] = {
        {"nothing there", false, nullptr, nullptr},
        {"an ordinary file", false, nullptr,
         [](const QString& folder) {
             WriteAll(folder + "/out.exe", "an older self-extractor");
             QFile::setPermissions(folder + "/out.exe", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
         }},
        {"a link to another file", false, nullptr,
         [](const QString& folder) {
             WriteAll(folder + "/target.bin", "the file the link names");
             QFile::link(folder + "/target.bin", folder + "/out.exe");
         }},
    };
    for (FailureCase c : cases) {
        c.Call = [](TZipArchiver& zip, const QString& folder) { zip.MakeSFX(folder + "/out.exe"); };
        const std::map<QString, QString> changed = EveryWriteFails(c, original).second;
        SCOPED_TRACE(c.Name);
        // The output is a new ordinary file: the stub, then the archive.
        ASSERT_TRUE(changed.count("out.exe"));
        EXPECT_TRUE(changed.at("out.exe").startsWith(c.Prepare && QByteArray(c.Name).contains("ordinary") ? "100700 "
                                                                                                           : "100"))
            << changed.at("out.exe").toStdString();
        if (changed.count("target.bin")) {
            EXPECT_EQ(changed.at("target.bin").section(' ', 1),
                      QString::fromLatin1(QCryptographicHash::hash("the file the link names", QCryptographicHash::Sha1).toHex()));
        }
        EXPECT_EQ(changed.at("a.zip").section(' ', 1),
                  QString::fromLatin1(QCryptographicHash::hash(original, QCryptographicHash::Sha1).toHex()));
    }
}

} // namespace
