// The archive file's identity through every call that writes it. The file opened is the file a
// commit changes, whatever lies at its name by then; a file replaced keeps its owner, group,
// mode, extended attributes (the access ACL, user attributes) and hard links, or is written in
// place where a new file cannot take its place with all of them; a link at the name of a new
// file is replaced, never written through, and a FIFO or a device there is refused. Each case
// runs as it is and again with writes failing past a file size limit (below the new archive,
// above every file there): then every file is as it was, nothing is left beside it or in the
// temporary folder, and the call raises the engine's error.
#include "platform/rtl/FileAttributes.h"
#include "platform/rtl/StreamWriteFault.h"
#include "support/FileBytes.h"
#include "support/RenameRefusals.h"
#include "zip/ZipArchiver.h"
#include "zip/ZipBuilder.h"
#include "zip/ZipTestSupport.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <limits>
#include <map>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace {

QByteArray Native(const QString& path)
{
    return QFile::encodeName(path);
}

// An access ACL in the kernel's extended attribute form: entries of tag, permissions, id.
QByteArray AccessAcl(std::initializer_list<std::tuple<uint16_t, uint16_t, uint32_t>> entries)
{
    QByteArray acl;
    const auto put = [&acl](uint32_t value, int bytes) {
        for (int i = 0; i < bytes; ++i)
            acl.append(char(value >> (8 * i)));
    };
    put(2, 4);
    for (const auto& [tag, permissions, id] : entries) {
        put(tag, 2);
        put(permissions, 2);
        put(id, 4);
    }
    return acl;
}

constexpr uint32_t NoId = 0xFFFFFFFF;
// user::rw-, user:1000:rw-, group::r--, mask::rw-, other::---
const QByteArray SharedAcl = AccessAcl({{0x01, 6, NoId}, {0x02, 6, 1000}, {0x04, 4, NoId}, {0x10, 6, NoId}, {0x20, 0, NoId}});

// Everything that tells a file: its kind, owner, group, mode, links, inode, device numbers, a
// link's target, its bytes and its extended attributes. A path "fd:N" reads the open file N.
struct FileState {
    bool Exists = false;
    mode_t Mode = 0;
    uid_t Owner = 0;
    gid_t Group = 0;
    nlink_t Links = 0;
    ino_t Inode = 0;
    dev_t Device = 0;
    QString Target;
    QByteArray Bytes;
    std::map<std::string, std::string> Attributes;
    bool operator==(const FileState&) const = default;
    std::string Describe() const
    {
        return QString("mode %1 owner %2:%3 links %4 inode %5 %6 bytes, %7 attributes%8")
            .arg(Mode, 0, 8)
            .arg(Owner)
            .arg(Group)
            .arg(Links)
            .arg(Inode)
            .arg(Bytes.size())
            .arg(Attributes.size())
            .arg(Target.isEmpty() ? QString() : " -> " + Target)
            .toStdString();
    }
};

FileState StateOf(const QString& path)
{
    FileState state;
    struct stat info {};
    int handle = -1;
    if (path.startsWith("fd:")) {
        handle = ::dup(path.mid(3).toInt());
        if (handle < 0 || ::fstat(handle, &info) != 0)
            return state;
    } else {
        if (::lstat(Native(path).constData(), &info) != 0)
            return state;
        if (S_ISREG(info.st_mode))
            handle = ::open(Native(path).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    }
    state.Exists = true;
    state.Mode = info.st_mode;
    state.Owner = info.st_uid;
    state.Group = info.st_gid;
    state.Links = info.st_nlink;
    state.Inode = info.st_ino;
    state.Device = info.st_rdev;
    if (S_ISLNK(info.st_mode))
        state.Target = QFile::symLinkTarget(path);
    if (handle >= 0) {
        char buffer[65536];
        ssize_t got;
        off_t at = 0;
        while ((got = ::pread(handle, buffer, sizeof buffer, at)) > 0) {
            state.Bytes.append(buffer, int(got));
            at += got;
        }
        char names[4096];
        const ssize_t size = ::flistxattr(handle, names, sizeof names);
        for (ssize_t i = 0; i < size; i += ssize_t(strlen(names + i)) + 1) {
            char value[4096];
            const ssize_t length = ::fgetxattr(handle, names + i, value, sizeof value);
            state.Attributes[names + i] = std::string(value, size_t(qMax<ssize_t>(length, 0)));
        }
        ::close(handle);
    }
    return state;
}

// The items of an archive held in bytes, read back by the engine.
std::map<QString, QByteArray> ItemsOf(const QByteArray& bytes)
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

QStringList Entries(const QString& folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
}

// What a case lays out and works with.
struct Env {
    QString Folder;  // everything of the case lies here
    QString Temp;    // the archiver's TempDir
    QString Stub;
    int Handle = -1; // a file the case holds open
    // The case cannot be laid out here (a device node that cannot be made).
    bool Skip = false;
};

// A path the oracle looks at after the call: unchanged, or holding the new archive (Items,
// after the stub when Stub), written in the file itself (SameFile) and keeping what it had
// (Keeps: owner, group, mode, attributes, links).
struct Watch {
    QString Path; // relative to the case folder, or "fd" for Env::Handle
    bool Changes = false;
    bool SameFile = false;
    bool Keeps = true;
    // Unchanged means as this path was before the call (empty: the same path).
    QString Was;
};

struct IdentityCase {
    const char* Name;
    // Runs the call as this user (0: this process as it is) in a child process; -1 also in a
    // child, as this process, in a private mount namespace.
    int User = 0;
    std::function<void(Env&)> Prepare;
    // The call on an archiver set up with the case's folders; returns the native error raised
    // (-1 for none).
    std::function<int(TZipArchiver&, Env&)> Call;
    std::vector<Watch> Watches;
    std::map<QString, QByteArray> Items;
    bool Stub = false;
    // The native error the call raises by design, leaving everything as it was.
    int Refused = -1;
    // Names the call itself moves away.
    QStringList Gone;
    // The file size limit of the failing run (0: the largest file watched).
    qint64 Limit = 0;
};

// Runs call (as user, in a child process when user is not 0), under a file size limit when
// limit is above 0; returns the native error raised, -1 for none, -2 when the call raised
// something else and -3 when the child could not be set up (the case is skipped).
int RunCall(const IdentityCase& c, Env& env, qint64 limit)
{
    const auto inProcess = [&]() -> int {
        struct rlimit saved {};
        getrlimit(RLIMIT_FSIZE, &saved);
        const sighandler_t oldHandler = signal(SIGXFSZ, SIG_IGN);
        if (limit > 0) {
            struct rlimit lower = saved;
            lower.rlim_cur = rlim_t(limit);
            setrlimit(RLIMIT_FSIZE, &lower);
        }
        int native = -2;
        try {
            TZipArchiver zip(nullptr);
            zip.SetTempDir(env.Temp);
            zip.SetSFXStub(env.Stub);
            zip.OnProcessFileFailure = [&native](TObject*, const QString&, TZFProcessOperation, int error, int,
                                                 const QString&, TZFAction& action) {
                native = error;
                action = fxaAbort;
            };
            const int raised = c.Call(zip, env);
            zip.CloseArchive();
            native = raised >= 0 ? raised : native == -2 ? -1 : native;
        } catch (const EZFException& error) {
            native = error.NativeError();
        } catch (...) {
        }
        setrlimit(RLIMIT_FSIZE, &saved);
        signal(SIGXFSZ, oldHandler);
        return native;
    };
    if (c.User == 0)
        return inProcess();
    const pid_t child = fork();
    if (child < 0)
        return -3;
    if (child == 0) {
        if (c.User > 0) {
            const gid_t shared = 4242;
            if (setgroups(1, &shared) != 0 || setresgid(gid_t(c.User), gid_t(c.User), gid_t(c.User)) != 0 ||
                setresuid(uid_t(c.User), uid_t(c.User), uid_t(c.User)) != 0)
                _exit(253);
        } else {
            // A file bind-mounted onto the archive's name, in a mount namespace of the child's own.
            const QByteArray source = Native(env.Folder + "/mounted.zip");
            const QByteArray target = Native(env.Folder + "/a.zip");
            if (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount(source.constData(), target.constData(), nullptr, MS_BIND, nullptr) != 0)
                _exit(253);
        }
        const int native = inProcess();
        _exit(native == -1 ? 0 : native == -2 ? 254 : 100 + native);
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -2;
    const int code = WEXITSTATUS(status);
    return code == 0 ? -1 : code == 253 ? -3 : code >= 100 && code < 200 ? code - 100 : -2;
}

class ZipFileIdentity : public ::testing::Test {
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

    // Lays the case out in a fresh folder, runs it, and checks the oracle.
    void Run(const IdentityCase& c, bool failing)
    {
        SCOPED_TRACE(std::string(c.Name) + (failing ? ", writes failing past a size limit" : ""));
        Env env;
        env.Folder = (Base.isEmpty() ? Root.path() : Base) + QString("/case%1").arg(++Cases);
        env.Temp = env.Folder + ".temp";
        env.Stub = env.Folder + ".stub";
        QDir().mkpath(env.Folder);
        QDir().mkpath(env.Temp);
        FileSetPermissions(env.Folder, 0777);
        FileSetPermissions(env.Temp, 0777);
        WriteAll(env.Stub, QByteArray("MZ") + QByteArray(900, 'S'));
        FileSetPermissions(env.Stub, 0644);
        c.Prepare(env);
        if (env.Skip) {
            std::printf("skipped (cannot be laid out here): %s\n", c.Name);
            return;
        }
        std::map<QString, FileState> before;
        const auto pathOf = [&](const Watch& watch) {
            return watch.Path == "fd" ? QString("fd:%1").arg(env.Handle) : env.Folder + "/" + watch.Path;
        };
        qint64 limit = 0;
        for (const Watch& watch : c.Watches) {
            before[watch.Path] = StateOf(pathOf(watch));
            if (!watch.Was.isEmpty())
                before[watch.Path] = StateOf(env.Folder + "/" + watch.Was);
            limit = qMax<qint64>(limit, before[watch.Path].Bytes.size());
        }
        QStringList entries = Entries(env.Folder);
        for (const QString& gone : c.Gone)
            entries.removeAll(gone);

        const int native = RunCall(c, env, failing ? (c.Limit > 0 ? c.Limit : limit) : 0);
        if (native == -3) {
            if (env.Handle >= 0)
                ::close(env.Handle);
            std::printf("skipped (no child as another user or in a mount namespace of its own): %s\n", c.Name);
            return;
        }
        if (c.Refused >= 0)
            EXPECT_EQ(native, c.Refused);
        else if (failing)
            EXPECT_GE(native, 0) << "the writes past the limit did not fail the call";
        else
            EXPECT_EQ(native, -1);
        const bool changed = !failing && c.Refused < 0;
        for (const Watch& watch : c.Watches) {
            SCOPED_TRACE(watch.Path.toStdString());
            const FileState& was = before[watch.Path];
            FileState now = StateOf(pathOf(watch));
            if (!watch.Changes || !changed) {
                // A file the call moves away from its name loses that link.
                if (!watch.Keeps)
                    now.Links = was.Links;
                EXPECT_TRUE(now == was) << "now " << now.Describe() << ", was " << was.Describe();
                continue;
            }
            ASSERT_TRUE(now.Exists && S_ISREG(now.Mode)) << now.Describe();
            QByteArray bytes = now.Bytes;
            if (c.Stub) {
                EXPECT_TRUE(bytes.startsWith(ReadAll(env.Stub)));
            }
            EXPECT_TRUE(ItemsOf(bytes) == c.Items);
            if (watch.SameFile) {
                EXPECT_EQ(now.Inode, was.Inode);
            }
            if (watch.Keeps) {
                EXPECT_EQ(now.Owner, was.Owner);
                EXPECT_EQ(now.Group, was.Group);
                EXPECT_EQ(now.Mode & 07777, was.Mode & 07777);
                EXPECT_EQ(now.Links, was.Links);
                EXPECT_TRUE(now.Attributes == was.Attributes) << now.Attributes.size() << " attributes now";
            }
        }
        // A file the call makes at a new name is there afterwards.
        for (const Watch& watch : c.Watches)
            if (watch.Changes && changed && watch.Path != "fd" && !entries.contains(watch.Path.section('/', 0, 0)))
                entries << watch.Path.section('/', 0, 0);
        entries.sort();
        EXPECT_EQ(Entries(env.Folder), entries) << "left beside the archive";
        EXPECT_EQ(Entries(env.Temp), QStringList()) << "left in the temporary folder";
        if (env.Handle >= 0)
            ::close(env.Handle);
    }

    QTemporaryDir Root;
    // Where the cases are laid out, when not in Root (a folder of another file system).
    QString Base;
    int Sandbox = 0;
    int Cases = 0;
};

const std::map<QString, QByteArray> Original{{"a.txt", QByteArray(1500, 'a')}, {"b.bin", NoiseBytes(1500, 2)}};
const QByteArray Added = NoiseBytes(5000, 9);

QByteArray OriginalArchive()
{
    return ZipTest::Build({{.Name = "a.txt", .Data = QByteArray(1500, 'a')}, {.Name = "b.bin", .Data = NoiseBytes(1500, 2), .Method = 0}});
}

std::map<QString, QByteArray> WithAdded()
{
    std::map<QString, QByteArray> items = Original;
    items["new.bin"] = Added;
    return items;
}

std::map<QString, QByteArray> Merged()
{
    std::map<QString, QByteArray> items = Original;
    items["c.bin"] = Added;
    return items;
}

// An archive with an access ACL and a user attribute, owned by another user where the test
// may give it one.
void SharedArchive(const QString& path)
{
    WriteAll(path, OriginalArchive());
    const QByteArray native = Native(path);
    ::setxattr(native.constData(), "system.posix_acl_access", SharedAcl.constData(), size_t(SharedAcl.size()), 0);
    ::setxattr(native.constData(), "user.origin", "download", 8, 0);
    if (geteuid() == 0)
        ::chown(native.constData(), 4321, 4242);
}

// The archive, held open by the case, and a file that will be moved over its name.
void ArchiveAndIncomingFile(Env& env)
{
    WriteAll(env.Folder + "/a.zip", OriginalArchive());
    env.Handle = ::open(Native(env.Folder + "/a.zip").constData(), O_RDONLY | O_CLOEXEC);
    WriteAll(env.Folder + "/incoming.zip", ZipTest::Build({{.Name = "other.txt", .Data = "downloaded"}}));
}

// Opens the archive at name and adds one item (a commit).
int AddOne(TZipArchiver& zip, const QString& name)
{
    zip.SetFileName(name);
    zip.OpenArchive();
    return NativeErrorOf([&] { zip.AddFromBuffer("new.bin", Added.constData(), int(Added.size())); });
}

void Own(const QString& path, uid_t owner, gid_t group, unsigned mode)
{
    ASSERT_EQ(::lchown(Native(path).constData(), owner, group), 0);
    ASSERT_TRUE(FileSetPermissions(path, mode));
}

// An archive in memory holding Original and Added, saved to FileName.
int SaveFromMemory(TZipArchiver& zip, const QString& name)
{
    zip.SetFileName(name);
    zip.SetInMemory(true);
    zip.OpenArchive();
    for (const auto& [item, data] : WithAdded())
        zip.AddFromBuffer(item, data.constData(), int(data.size()));
    const int native = NativeErrorOf([&] { zip.SetInMemory(false); });
    if (native >= 0 && !zip.InMemory())
        return 1000; // a refusal must leave the archive in memory
    return native;
}

TEST_F(ZipFileIdentity, EveryWriteOfTheArchiveFileKeepsItsIdentity)
{
    const bool root = geteuid() == 0;
    const std::vector<IdentityCase> cases = {
        {"a file moved over the name of the open archive", 0,
         ArchiveAndIncomingFile,
         [](TZipArchiver& zip, Env& env) {
             zip.SetFileName(env.Folder + "/a.zip");
             zip.OpenArchive();
             ::rename(Native(env.Folder + "/incoming.zip").constData(), Native(env.Folder + "/a.zip").constData());
             return NativeErrorOf([&] { zip.AddFromBuffer("new.bin", Added.constData(), int(Added.size())); });
         },
         {{"fd", true, true, false}, {"a.zip", false, false, true, "incoming.zip"}}, WithAdded(), false, -1,
         {"incoming.zip"}},
        {"a relative name after a change of folder", 0,
         [](Env& env) {
             WriteAll(env.Folder + "/one/a.zip", OriginalArchive());
             WriteAll(env.Folder + "/two/a.zip", ZipTest::Build({{.Name = "other.txt", .Data = "another archive"}}));
         },
         [](TZipArchiver& zip, Env& env) {
             struct Home {
                 QString Path = QDir::currentPath();
                 ~Home() { QDir::setCurrent(Path); }
             } home;
             QDir::setCurrent(env.Folder + "/one");
             zip.SetFileName("a.zip");
             zip.OpenArchive();
             QDir::setCurrent(env.Folder + "/two");
             return NativeErrorOf([&] { zip.AddFromBuffer("new.bin", Added.constData(), int(Added.size())); });
         },
         {{"one/a.zip", true}, {"two/a.zip"}}, WithAdded()},
        {"a second hard link", 0,
         [](Env& env) {
             WriteAll(env.Folder + "/a.zip", OriginalArchive());
             ::link(Native(env.Folder + "/a.zip").constData(), Native(env.Folder + "/h.zip").constData());
         },
         [](TZipArchiver& zip, Env& env) { return AddOne(zip, env.Folder + "/a.zip"); },
         {{"a.zip", true, true}, {"h.zip", true, true}}, WithAdded()},
        {"an access ACL, a user attribute and an owner", 0, [](Env& env) { SharedArchive(env.Folder + "/a.zip"); },
         [](TZipArchiver& zip, Env& env) { return AddOne(zip, env.Folder + "/a.zip"); },
         {{"a.zip", true}}, WithAdded()},
        {"SetComment, the archive with a second hard link", 0,
         [](Env& env) {
             WriteAll(env.Folder + "/a.zip", OriginalArchive());
             ::link(Native(env.Folder + "/a.zip").constData(), Native(env.Folder + "/h.zip").constData());
         },
         [](TZipArchiver& zip, Env& env) {
             zip.SetFileName(env.Folder + "/a.zip");
             zip.OpenArchive();
             return NativeErrorOf([&] { zip.SetComment(QByteArray(3000, 'c')); });
         },
         {{"a.zip", true, true}, {"h.zip", true, true}}, Original},
        {"MergeWith, the archive with an ACL, a user attribute and an owner", 0,
         [](Env& env) {
             SharedArchive(env.Folder + "/a.zip");
             WriteAll(env.Folder + "/other.zip", ZipTest::Build({{.Name = "c.bin", .Data = Added, .Method = 0}}));
         },
         [](TZipArchiver& zip, Env& env) {
             zip.SetFileName(env.Folder + "/a.zip");
             zip.OpenArchive();
             return NativeErrorOf([&] { zip.MergeWith(env.Folder + "/other.zip"); });
         },
         {{"a.zip", true}, {"other.zip"}}, Merged(), false, -1, {}, 3500},
        {"RepairArchive in place, the archive with an ACL, a user attribute and an owner", 0,
         [](Env& env) { SharedArchive(env.Folder + "/a.zip"); },
         [](TZipArchiver& zip, Env& env) {
             zip.SetFileName(env.Folder + "/a.zip");
             return NativeErrorOf([&] { zip.RepairArchive(QString()); });
         },
         {{"a.zip", true}}, Original, false, -1, {}, 1000},
        {"RepairArchive onto a link", 0,
         [](Env& env) {
             WriteAll(env.Folder + "/a.zip", OriginalArchive());
             WriteAll(env.Folder + "/target.zip", "the file the link names");
             QFile::link(env.Folder + "/target.zip", env.Folder + "/out.zip");
         },
         [](TZipArchiver& zip, Env& env) {
             zip.SetFileName(env.Folder + "/a.zip");
             return NativeErrorOf([&] { zip.RepairArchive(env.Folder + "/out.zip"); });
         },
         {{"a.zip"}, {"out.zip", true, false, false}, {"target.zip"}}, Original, false, -1, {}, 1000},
        {"RepairArchive onto a FIFO", 0,
         [](Env& env) {
             WriteAll(env.Folder + "/a.zip", OriginalArchive());
             ::mkfifo(Native(env.Folder + "/out.zip").constData(), 0644);
         },
         [](TZipArchiver& zip, Env& env) {
             zip.SetFileName(env.Folder + "/a.zip");
             return NativeErrorOf([&] { zip.RepairArchive(env.Folder + "/out.zip"); });
         },
         {{"a.zip"}, {"out.zip"}}, {}, false, 36},
        {"a new archive over a file with a second hard link and an owner", 0,
         [](Env& env) {
             WriteAll(env.Folder + "/a.zip", ZipTest::Build({{.Name = "x", .Data = "x"}}));
             ::link(Native(env.Folder + "/a.zip").constData(), Native(env.Folder + "/h.zip").constData());
             if (geteuid() == 0)
                 ::chown(Native(env.Folder + "/a.zip").constData(), 4321, 4242);
         },
         [](TZipArchiver& zip, Env& env) {
             zip.SetFileName(env.Folder + "/a.zip");
             return NativeErrorOf([&] { zip.OpenArchive(fmCreate); });
         },
         {{"a.zip", true, true}, {"h.zip", true, true}}, {}, true},
        {"a new archive over a FIFO", 0, [](Env& env) { ::mkfifo(Native(env.Folder + "/a.zip").constData(), 0644); },
         [](TZipArchiver& zip, Env& env) {
             zip.SetFileName(env.Folder + "/a.zip");
             return NativeErrorOf([&] { zip.OpenArchive(fmCreate); });
         },
         {{"a.zip"}}, {}, false, 19},
        {"a commit by a member of the file's group who is not its owner", 4322,
         [](Env& env) {
             WriteAll(env.Folder + "/shared/a.zip", OriginalArchive());
             Own(env.Folder + "/shared", 4321, 4242, 02775);
             Own(env.Folder + "/shared/a.zip", 4321, 4242, 0664);
         },
         [](TZipArchiver& zip, Env& env) { return AddOne(zip, env.Folder + "/shared/a.zip"); },
         {{"shared/a.zip", true, true}}, WithAdded()},
        {"a sticky folder, the archive another user's", 4322,
         [](Env& env) {
             WriteAll(env.Folder + "/sticky/a.zip", OriginalArchive());
             Own(env.Folder + "/sticky", 0, 0, 01777);
             Own(env.Folder + "/sticky/a.zip", 4321, 4321, 0666);
         },
         [](TZipArchiver& zip, Env& env) { return AddOne(zip, env.Folder + "/sticky/a.zip"); },
         {{"sticky/a.zip", true, true}}, WithAdded()},
        {"a file bind-mounted onto the archive's name", -1,
         [](Env& env) {
             WriteAll(env.Folder + "/mounted.zip", OriginalArchive());
             WriteAll(env.Folder + "/a.zip", "the file under the mount");
         },
         [](TZipArchiver& zip, Env& env) { return AddOne(zip, env.Folder + "/a.zip"); },
         {{"mounted.zip", true, true}, {"a.zip"}}, WithAdded()},
        {"SetInMemory(False) over an archive", 0,
         [root](Env& env) {
             WriteAll(env.Folder + "/a.zip", OriginalArchive());
             const QByteArray path = Native(env.Folder + "/a.zip");
             ::setxattr(path.constData(), "user.origin", "download", 8, 0);
             if (root)
                 Own(env.Folder + "/a.zip", 4321, 4242, 0640);
             else
                 FileSetPermissions(env.Folder + "/a.zip", 0640);
         },
         [](TZipArchiver& zip, Env& env) { return SaveFromMemory(zip, env.Folder + "/a.zip"); },
         {{"a.zip", true}}, WithAdded()},
        {"SetInMemory(False) over a link", 0,
         [](Env& env) {
             WriteAll(env.Folder + "/target.zip", OriginalArchive());
             QFile::link(env.Folder + "/target.zip", env.Folder + "/a.zip");
         },
         [](TZipArchiver& zip, Env& env) { return SaveFromMemory(zip, env.Folder + "/a.zip"); },
         {{"a.zip", true, false, false}, {"target.zip"}}, WithAdded()},
        {"SetInMemory(False) over a FIFO", 0,
         [](Env& env) { ::mkfifo(Native(env.Folder + "/a.zip").constData(), 0644); },
         [](TZipArchiver& zip, Env& env) { return SaveFromMemory(zip, env.Folder + "/a.zip"); },
         {{"a.zip"}}, {}, false, 19},
        {"MakeSFX in place, the archive with a second hard link and an owner", 0,
         [root](Env& env) {
             WriteAll(env.Folder + "/a.zip", OriginalArchive());
             if (root)
                 Own(env.Folder + "/a.zip", 4321, 4242, 0640);
             ::link(Native(env.Folder + "/a.zip").constData(), Native(env.Folder + "/h.zip").constData());
         },
         [](TZipArchiver& zip, Env& env) {
             zip.SetFileName(env.Folder + "/a.zip");
             return NativeErrorOf([&] { zip.MakeSFX(env.Folder + "/h.zip"); });
         },
         {{"a.zip", true, true}, {"h.zip", true, true}}, Original, true},
        {"MakeSFX onto a FIFO", 0,
         [](Env& env) {
             WriteAll(env.Folder + "/a.zip", OriginalArchive());
             ::mkfifo(Native(env.Folder + "/out.exe").constData(), 0644);
         },
         [](TZipArchiver& zip, Env& env) {
             zip.SetFileName(env.Folder + "/a.zip");
             return NativeErrorOf([&] { zip.MakeSFX(env.Folder + "/out.exe"); });
         },
         {{"a.zip"}, {"out.exe"}}, {}, false, 19},
        {"MakeSFX onto a device node", 0,
         [](Env& env) {
             WriteAll(env.Folder + "/a.zip", OriginalArchive());
             struct stat null {};
             ::stat("/dev/null", &null);
             env.Skip = ::mknod(Native(env.Folder + "/out.exe").constData(), S_IFCHR | 0666, null.st_rdev) != 0;
         },
         [](TZipArchiver& zip, Env& env) {
             zip.SetFileName(env.Folder + "/a.zip");
             return NativeErrorOf([&] { zip.MakeSFX(env.Folder + "/out.exe"); });
         },
         {{"a.zip"}, {"out.exe"}}, {}, false, 19},
    };
    for (const IdentityCase& c : cases) {
        if (c.User != 0 && !root) {
            std::printf("skipped (needs root): %s\n", c.Name);
            continue;
        }
        for (const bool failing : {false, true})
            Run(c, failing);
    }
}

// The files of a new split set are new files: a FIFO at a volume's name is refused, never
// opened nor replaced; a link at the archive's name is replaced by the set's last volume, the
// file it names never written.
TEST_F(ZipFileIdentity, SplitSetFilesAreNewFiles)
{
    struct Case {
        const char* Name;
        std::function<void(const QString&)> Prepare;
        int Native;
        QString Kept; // a file that must stay as it was
    };
    const QByteArray other = ZipTest::Build({{.Name = "other.txt", .Data = "the file the link names"}});
    const std::vector<Case> cases = {
        {"a FIFO at the first volume's name",
         [](const QString& folder) { ::mkfifo(Native(folder + "/a.z01").constData(), 0644); }, 19, {}},
        {"a link at the archive's name",
         [&other](const QString& folder) {
             WriteAll(folder + "/target.zip", other);
             QFile::link(folder + "/target.zip", folder + "/a.zip");
         },
         -1, "target.zip"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString folder = Root.path() + "/split" + QString::number(++Cases);
        QDir().mkpath(folder);
        c.Prepare(folder);
        const FileState kept = c.Kept.isEmpty() ? FileState() : StateOf(folder + "/" + c.Kept);
        TZipArchiver zip(nullptr);
        zip.SetFileName(folder + "/a.zip");
        zip.SetTempDir(Root.path());
        zip.SetSpanningMode(smSplitting);
        zip.SpanningOptions()->VolumeSize = vsCustom;
        zip.SpanningOptions()->SetCustomVolumeSize(65536);
        const QByteArray data = NoiseBytes(100000, 5);
        EXPECT_EQ(NativeErrorOf([&] {
                      zip.OpenArchive(fmCreate);
                      zip.AddFromBuffer("big.bin", data.constData(), int(data.size()));
                  }),
                  c.Native);
        zip.CloseArchive();
        if (c.Native == 19) {
            EXPECT_EQ(FileKindAt(folder + "/a.z01"), TFileKind::Other);
            continue;
        }
        EXPECT_TRUE(StateOf(folder + "/" + c.Kept) == kept);
        EXPECT_EQ(FileKindAt(folder + "/a.zip"), TFileKind::Regular);
        TZipArchiver back(nullptr);
        back.SetFileName(folder + "/a.zip");
        back.OpenArchive(fmOpenRead | fmShareDenyNone);
        TMemoryStream read;
        back.ExtractToStream("big.bin", &read);
        EXPECT_TRUE(read.Bytes() == data);
    }
}

// When the in-place write and the put-back both fail, the error names the file that holds the
// archive's original bytes from the first change on, and that file holds them: beside the
// archive, or, where the archive's folder takes no new file and no TempDir is set, in the
// run's temporary folder, which the error then says goes when the program ends.
TEST_F(ZipFileIdentity, FailedPutBackNamesTheCopyOfTheOriginal)
{
    struct Case {
        const char* Name;
        bool ClosedFolder; // run as another user, in a folder that takes no new file
    };
    for (const Case& c : {Case{"a second hard link", false}, Case{"a folder that takes no new file", true}}) {
        SCOPED_TRACE(c.Name);
        if (c.ClosedFolder && geteuid() != 0) {
            std::printf("skipped (needs root): %s\n", c.Name);
            continue;
        }
        const QString folder = Root.path() + (c.ClosedFolder ? "/closed" : "/linked");
        const QString temp = Root.path() + (c.ClosedFolder ? "/run-temp" : "/temp");
        const QString archive = folder + "/a.zip";
        const QString report = temp + "/message.txt";
        const QByteArray original = OriginalArchive();
        WriteAll(archive, original);
        QDir().mkpath(temp);
        FileSetPermissions(temp, 0777);
        if (c.ClosedFolder) {
            FileSetPermissions(archive, 0666);
            FileSetPermissions(folder, 0555);
        } else {
            ASSERT_EQ(::link(Native(archive).constData(), Native(folder + "/h.zip").constData()), 0);
        }
        const auto attempt = [&] {
            TZipArchiver zip(nullptr);
            zip.SetFileName(archive);
            if (!c.ClosedFolder)
                zip.SetTempDir(temp);
            zip.OpenArchive();
            zip.OnProcessFileFailure = [](TObject*, const QString&, TZFProcessOperation, int, int, const QString&,
                                          TZFAction& action) { action = fxaAbort; };
            // The copy is the first write, the new item's local header the second; every write
            // after them fails, the put-back's too.
            SetHandleStreamWriteFault(3, std::numeric_limits<qint64>::max());
            QString message;
            try {
                zip.AddFromBuffer("new.bin", Added.constData(), int(Added.size()));
            } catch (const EZFException& error) {
                message = error.Message();
            }
            SetHandleStreamWriteFault(0);
            return message;
        };
        QString message;
        if (c.ClosedFolder) {
            const pid_t child = fork();
            ASSERT_GE(child, 0);
            if (child == 0) {
                qputenv("TMPDIR", QFile::encodeName(temp));
                if (setresgid(4322, 4322, 4322) != 0 || setresuid(4322, 4322, 4322) != 0)
                    _exit(2);
                const QByteArray text = attempt().toUtf8();
                QFile out(report);
                const bool written = out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.flush();
                _exit(written ? 0 : 3);
            }
            int status = 0;
            ASSERT_EQ(waitpid(child, &status, 0), child);
            ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
            message = QString::fromUtf8(ReadAll(report));
            FileSetPermissions(folder, 0755);
        } else {
            message = attempt();
        }
        const QRegularExpressionMatch named = QRegularExpression("offset (\\d+) on are kept in \"([^\"]+)\"").match(message);
        ASSERT_TRUE(named.hasMatch()) << "message: [" << message.toStdString() << "]";
        const int offset = named.captured(1).toInt();
        const QString copy = named.captured(2);
        if (c.ClosedFolder) {
            EXPECT_TRUE(copy.startsWith(temp + "/wirelook-")) << copy.toStdString();
        } else {
            EXPECT_EQ(QFileInfo(copy).absolutePath(), folder);
        }
        EXPECT_EQ(message.contains("removed when the program ends"), c.ClosedFolder) << message.toStdString();
        EXPECT_TRUE(ReadAll(copy) == original.mid(offset));
        EXPECT_TRUE(ReadAll(archive).left(offset) == original.left(offset));
        EXPECT_FALSE(ReadAll(archive) == original);
    }
}

// While it lives, the test may change the current folder: it is the test's again afterwards.
struct Home {
    QString Path = QDir::currentPath();
    ~Home() { QDir::setCurrent(Path); }
};

// Calls that put a new archive file at a name where nothing lies: each takes the name, and
// leaves nothing when it fails. They run here as they are, in the test entry of the preload
// that refuses rename flags (and links, the second time round), and on a FUSE mount.
std::vector<IdentityCase> NewArchiveCases()
{
    const auto splitSet = [](TZipArchiver& zip) {
        zip.SetSFXStub(QString());
        zip.SetSpanningMode(smSplitting);
        zip.SpanningOptions()->VolumeSize = vsCustom;
        zip.SpanningOptions()->SetCustomVolumeSize(65536);
    };
    const auto original = [](Env& env) { WriteAll(env.Folder + "/a.zip", OriginalArchive()); };
    const std::map<QString, QByteArray> added{{"new.bin", Added}};
    return {
        {"OpenArchive() at a missing name, then an item added", 0, [](Env&) {},
         [](TZipArchiver& zip, Env& env) {
             zip.SetSFXStub(QString());
             return AddOne(zip, env.Folder + "/a.zip");
         },
         {{"a.zip", true, false, false}}, added, false, -1, {}, 10},
        {"OpenArchive(fmCreate) at a missing name", 0, [](Env&) {},
         [](TZipArchiver& zip, Env& env) {
             zip.SetFileName(env.Folder + "/a.zip");
             return NativeErrorOf([&] { zip.OpenArchive(fmCreate); });
         },
         {{"a.zip", true, false, false}}, {}, true, -1, {}, 500},
        {"SetInMemory(False) at a missing name", 0, [](Env&) {},
         [](TZipArchiver& zip, Env& env) { return SaveFromMemory(zip, env.Folder + "/a.zip"); },
         {{"a.zip", true, false, false}}, WithAdded(), false, -1, {}, 1000},
        {"MakeSFX to a missing name", 0, original,
         [](TZipArchiver& zip, Env& env) {
             zip.SetFileName(env.Folder + "/a.zip");
             return NativeErrorOf([&] { zip.MakeSFX(env.Folder + "/new.exe"); });
         },
         {{"a.zip"}, {"new.exe", true, false, false}}, Original, true},
        {"RepairArchive to a missing name", 0, original,
         [](TZipArchiver& zip, Env& env) {
             zip.SetFileName(env.Folder + "/a.zip");
             return NativeErrorOf([&] { zip.RepairArchive(env.Folder + "/out.zip"); });
         },
         {{"a.zip"}, {"out.zip", true, false, false}}, Original, false, -1, {}, 1000},
        {"a new split set of one volume at a missing name", 0, [](Env&) {},
         [splitSet](TZipArchiver& zip, Env& env) {
             splitSet(zip);
             zip.SetFileName(env.Folder + "/a.zip");
             zip.OpenArchive(fmCreate);
             return NativeErrorOf([&] { zip.AddFromBuffer("new.bin", Added.constData(), int(Added.size())); });
         },
         {{"a.zip", true, false, false}, {"a.z01"}}, added, false, -1, {}, 1000},
    };
}

TEST_F(ZipFileIdentity, NewArchiveCallsTakeAMissingName)
{
    ForEachRenameRefusal([this](const char* label) {
        SCOPED_TRACE(label);
        for (const IdentityCase& c : NewArchiveCases())
            for (const bool failing : {false, true})
                Run(c, failing);
    });
}

// The same calls in a folder of a FUSE file system that takes no rename flags (bindfs), where
// the machine can mount one.
TEST_F(ZipFileIdentity, NewArchiveCallsTakeAMissingNameOnAFuseMount)
{
    const QString bindfs = QStandardPaths::findExecutable("bindfs");
    if (geteuid() != 0 || bindfs.isEmpty() || access("/dev/fuse", R_OK | W_OK) != 0)
        GTEST_SKIP() << "no FUSE here (needs root, /dev/fuse and bindfs)";
    const QString source = Root.path() + "/fuse-source";
    const QString mount = Root.path() + "/fuse";
    QDir().mkpath(source);
    QDir().mkpath(mount);
    if (QProcess::execute(bindfs, {source, mount}) != 0)
        GTEST_SKIP() << "bindfs cannot mount here";
    struct Unmount {
        QString Path;
        ~Unmount() { umount2(QFile::encodeName(Path).constData(), MNT_DETACH); }
    } unmount{mount};
    struct statfs info {};
    ASSERT_EQ(statfs(QFile::encodeName(mount).constData(), &info), 0);
    if (info.f_type != 0x65735546) // FUSE
        GTEST_SKIP() << "bindfs mounted no FUSE file system";
    Base = mount;
    for (const IdentityCase& c : NewArchiveCases())
        for (const bool failing : {false, true})
            Run(c, failing);
}

// The archive's name is fixed when it is opened: a change of the current folder afterwards
// moves none of its files, and a file moved over the name during a commit is never replaced.
TEST_F(ZipFileIdentity, TheNameFixedAtOpenOnEveryPath)
{
    const QByteArray another = ZipTest::Build({{.Name = "other.txt", .Data = "another archive"}});
    const std::map<QString, QByteArray> added{{"new.bin", Added}};
    // Opened as "a.zip" in one/, the current folder changed to two/ before the call.
    const auto sfxAfterChange = [](TZipArchiver& zip, Env& env) {
        Home home;
        QDir::setCurrent(env.Folder + "/one");
        zip.SetFileName("a.zip");
        zip.OpenArchive();
        QDir::setCurrent(env.Folder + "/two");
        return NativeErrorOf([&] {
            zip.MakeSFX(env.Folder + "/one/a.zip");
            zip.AddFromBuffer("new.bin", Added.constData(), int(Added.size()));
        });
    };
    const std::vector<IdentityCase> cases = {
        {"MakeSFX in place after a change of folder, another a.zip there", 0,
         [&another](Env& env) {
             WriteAll(env.Folder + "/one/a.zip", OriginalArchive());
             WriteAll(env.Folder + "/two/a.zip", another);
         },
         sfxAfterChange, {{"one/a.zip", true}, {"two/a.zip"}}, WithAdded(), true},
        {"MakeSFX in place after a change of folder, no a.zip there", 0,
         [](Env& env) {
             WriteAll(env.Folder + "/one/a.zip", OriginalArchive());
             QDir().mkpath(env.Folder + "/two");
         },
         sfxAfterChange, {{"one/a.zip", true}, {"two/a.zip"}}, WithAdded(), true},
        {"a new split set by a relative name after a change of folder", 0,
         [](Env& env) {
             QDir().mkpath(env.Folder + "/one");
             WriteAll(env.Folder + "/two/a.zip", "precious, not a zip");
         },
         [](TZipArchiver& zip, Env& env) {
             Home home;
             zip.SetSFXStub(QString());
             zip.SetSpanningMode(smSplitting);
             zip.SpanningOptions()->VolumeSize = vsCustom;
             zip.SpanningOptions()->SetCustomVolumeSize(65536);
             QDir::setCurrent(env.Folder + "/one");
             zip.SetFileName("a.zip");
             zip.OpenArchive(fmCreate);
             QDir::setCurrent(env.Folder + "/two");
             return NativeErrorOf([&] { zip.AddFromBuffer("new.bin", Added.constData(), int(Added.size())); });
         },
         {{"one/a.zip", true, false, false}, {"one/a.z01"}, {"two/a.zip"}, {"two/a.z01"}}, added, false, -1, {}, 1000},
        {"RepairArchive in place by a relative name, the folder changed from its progress", 0,
         [&another](Env& env) {
             WriteAll(env.Folder + "/one/a.zip", OriginalArchive());
             WriteAll(env.Folder + "/two/a.zip", another);
         },
         [](TZipArchiver& zip, Env& env) {
             Home home;
             QDir::setCurrent(env.Folder + "/one");
             zip.SetFileName("a.zip");
             zip.OnFileProgress = [&env](TObject*, const QString&, double, TZFProcessOperation, TZFProgressPhase, bool&) {
                 QDir::setCurrent(env.Folder + "/two");
             };
             return NativeErrorOf([&] { zip.RepairArchive(QString()); });
         },
         {{"one/a.zip", true}, {"two/a.zip"}}, Original, false, -1, {}, 1000},
        {"a file moved over the name from a progress event of the commit", 0,
         [](Env& env) {
             ArchiveAndIncomingFile(env);
             WriteAll(env.Folder + "/source/new.bin", Added);
         },
         [](TZipArchiver& zip, Env& env) {
             zip.SetFileName(env.Folder + "/a.zip");
             zip.SetBaseDir(env.Folder + "/source");
             zip.OpenArchive();
             // The new version is being written beside the archive while the item is compressed.
             zip.OnFileProgress = [&env](TObject*, const QString&, double, TZFProcessOperation, TZFProgressPhase phase,
                                         bool&) {
                 if (phase == ppProcess)
                     ::rename(Native(env.Folder + "/incoming.zip").constData(), Native(env.Folder + "/a.zip").constData());
             };
             return NativeErrorOf([&] { zip.AddFiles(env.Folder + "/source/new.bin"); });
         },
         {{"fd", true, true, false}, {"a.zip", false, false, true, "incoming.zip"}}, WithAdded(), false, -1,
         {"incoming.zip"}},
    };
    for (const IdentityCase& c : cases)
        for (const bool failing : {false, true})
            Run(c, failing);
}

// A new split set leaves what lies at its name, and every hard link to it, as it is until the
// set is complete: a first commit cancelled in a progress event, an item failure answered
// Abort, or writes that keep failing until the disk-full question is cancelled write no
// volume. The complete set's last file takes the name as a new archive does: written into the
// file there (which has a second link), no unsplit copy left anywhere.
TEST_F(ZipFileIdentity, NewSplitSetKeepsWhatLiesAtItsNameUntilComplete)
{
    enum class Ending { Complete, Cancel, Abort, WritesFail, WritesFailUnasked, CompleteAfterFolderChange };
    struct Case {
        const char* Name;
        Ending How;
        int Native;  // the native error raised (or given to the failure event), -1 for none
        bool Raised; // raised, not returned as cancelled or aborted
    };
    const QByteArray data = NoiseBytes(300000, 7);
    const QByteArray old = ZipTest::Build({{.Name = "old.bin", .Data = NoiseBytes(200000, 3), .Method = 0}});
    for (const Case& c : {Case{"completed", Ending::Complete, -1, false},
                          Case{"cancelled in OnOverallProgress", Ending::Cancel, -1, false},
                          Case{"an item failure answered Abort", Ending::Abort, 33, false},
                          Case{"writes that keep failing, the disk-full question cancelled", Ending::WritesFail, -1, false},
                          Case{"writes that keep failing, no disk-full handler", Ending::WritesFailUnasked, 65, false},
                          Case{"completed, opened by a relative name, the folder changed", Ending::CompleteAfterFolderChange, -1,
                               false}}) {
        SCOPED_TRACE(c.Name);
        const QString folder = Root.path() + QString("/set%1").arg(++Cases);
        const QString elsewhere = folder + "-elsewhere";
        const QString temp = folder + "-temp";
        QDir().mkpath(folder);
        QDir().mkpath(temp);
        QDir().mkpath(elsewhere);
        WriteAll(folder + "/a.zip", old);
        ASSERT_EQ(::link(Native(folder + "/a.zip").constData(), Native(folder + "/h.zip").constData()), 0);
        WriteAll(folder + "/source.bin", "a file added, then gone before the commit");
        WriteAll(elsewhere + "/a.zip", "precious, not a zip");
        const FileState archiveBefore = StateOf(folder + "/a.zip");
        const FileState elsewhereBefore = StateOf(elsewhere + "/a.zip");
        const QStringList entriesBefore = Entries(folder);

        int native = -1;
        bool failed = false;
        int diskFull = 0;
        {
            Home home;
            TZipArchiver zip(nullptr);
            zip.SetTempDir(temp);
            zip.SetSpanningMode(smSplitting);
            zip.SpanningOptions()->VolumeSize = vsCustom;
            zip.SpanningOptions()->SetCustomVolumeSize(65536);
            zip.OnProcessFileFailure = [&](TObject*, const QString&, TZFProcessOperation, int error, int, const QString&,
                                           TZFAction& action) {
                native = error;
                action = fxaAbort;
            };
            if (c.How == Ending::WritesFail)
                zip.OnDiskFull = [&diskFull](TObject*, int, const QString&, bool& cancel) { cancel = ++diskFull >= 3; };
            if (c.How == Ending::Cancel)
                zip.OnOverallProgress = [](TObject*, double, TZFProcessOperation, TZFProgressPhase phase, bool& cancel) {
                    cancel = phase == ppProcess;
                };
            if (c.How == Ending::CompleteAfterFolderChange) {
                QDir::setCurrent(folder);
                zip.SetFileName("a.zip");
            } else {
                zip.SetFileName(folder + "/a.zip");
            }
            const int raised = NativeErrorOf([&] {
                zip.OpenArchive(fmCreate);
                if (c.How == Ending::CompleteAfterFolderChange)
                    QDir::setCurrent(elsewhere);
                zip.BeginUpdate();
                zip.AddFromBuffer("big.bin", data.constData(), int(data.size()));
                if (c.How == Ending::Abort) {
                    zip.AddFiles(folder + "/source.bin");
                    QFile::remove(folder + "/source.bin");
                }
                const bool writesFail = c.How == Ending::WritesFail || c.How == Ending::WritesFailUnasked;
                FileSizeLimit limit(writesFail ? 100000 : 0);
                zip.EndUpdate();
            });
            failed = raised >= 0;
            native = raised >= 0 ? raised : native;
            EXPECT_EQ(NativeErrorOf([&] { zip.CloseArchive(); }), -1);
        }
        if (c.How == Ending::Abort)
            WriteAll(folder + "/source.bin", "a file added, then gone before the commit");
        EXPECT_TRUE(StateOf(elsewhere + "/a.zip") == elsewhereBefore) << "a file of the folder current at the commit";
        EXPECT_EQ(Entries(elsewhere), QStringList{"a.zip"});
        EXPECT_EQ(Entries(temp), QStringList()) << "left in the temporary folder";
        const FileState archive = StateOf(folder + "/a.zip");
        const FileState link = StateOf(folder + "/h.zip");
        EXPECT_EQ(native, c.Native);
        EXPECT_EQ(failed, c.Raised) << "raised, or returned as cancelled";
        if (c.How == Ending::WritesFail) {
            EXPECT_EQ(diskFull, 3);
        }
        if (c.How != Ending::Complete && c.How != Ending::CompleteAfterFolderChange) {
            EXPECT_TRUE(archive == archiveBefore) << "now " << archive.Describe() << ", was " << archiveBefore.Describe();
            EXPECT_TRUE(link == archiveBefore) << "now " << link.Describe();
            EXPECT_EQ(Entries(folder), entriesBefore) << "no volume written, nothing left";
            continue;
        }
        QStringList volumes;
        for (int v = 1; QFileInfo::exists(folder + QString::asprintf("/a.z%02d", v)); ++v)
            volumes << QString::asprintf("a.z%02d", v);
        EXPECT_GE(volumes.size(), 4);
        QStringList entries = entriesBefore + volumes;
        entries.sort();
        EXPECT_EQ(Entries(folder), entries) << "left beside the set";
        // The file at the name has a second link: written in place, both names hold the last volume.
        EXPECT_EQ(archive.Inode, archiveBefore.Inode);
        EXPECT_EQ(link.Inode, archiveBefore.Inode);
        EXPECT_EQ(archive.Links, nlink_t(2));
        EXPECT_LT(archive.Bytes.size(), 65537);
        TZipArchiver back(nullptr);
        back.SetFileName(folder + "/a.zip");
        TMemoryStream read;
        EXPECT_EQ(NativeErrorOf([&] {
                      back.OpenArchive(fmOpenRead | fmShareDenyNone);
                      back.ExtractToStream("big.bin", &read);
                  }),
                  -1);
        EXPECT_TRUE(read.Bytes() == data);
    }
}

} // namespace
