// The archive file's identity through every call that writes it. The file opened is the file a
// commit changes, whatever lies at its name by then; a file replaced keeps its owner, group,
// mode, extended attributes (the access ACL, user attributes) and hard links, or is written in
// place where a new file cannot take its place with all of them; a link at the name of a new
// file is replaced, never written through, and a FIFO or a device there is refused. Each case
// runs as it is and again with writes failing past a file size limit (below the new archive,
// above every file there): then every file is as it was, nothing is left beside it or in the
// temporary folder, and the call raises the engine's error.
#include "platform/rtl/AppPaths.h"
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
#include <dlfcn.h>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <limits>
#include <map>
#include <optional>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <chrono>
#include <thread>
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

// Runs body in a child process as user 4322 whose temporary folder is temp. The child's exit
// code: what body returns, 2 when the user could not be taken, 4 when body raised; -1 when no
// child ran to its end.
int AsUser4322(const QString& temp, const std::function<int()>& body)
{
    const pid_t child = fork();
    if (child < 0)
        return -1;
    if (child == 0) {
        qputenv("TMPDIR", QFile::encodeName(temp));
        if (setresgid(4322, 4322, 4322) != 0 || setresuid(4322, 4322, 4322) != 0)
            _exit(2);
        try {
            _exit(body());
        } catch (...) {
            _exit(4);
        }
    }
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// When the in-place write and the put-back both fail, the error names the file that holds the
// archive's original bytes from the first change on, and that file holds them: beside the
// archive, or, where the archive's folder takes no new file and no TempDir is set, in the
// user's journal folder, where a later run finds it.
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
            // The copy is the first three writes (its journal header, its bytes, the header
            // completed), the journal's record of the blocks the item changes the fourth, the
            // new item's local header the fifth; every write after them fails, the put-back's
            // too.
            SetHandleStreamWriteFault(6, std::numeric_limits<qint64>::max());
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
            ASSERT_EQ(AsUser4322(temp, [&] {
                          const QByteArray text = attempt().toUtf8();
                          QFile out(report);
                          return out.open(QIODevice::WriteOnly) && out.write(text) == text.size() && out.flush() ? 0 : 3;
                      }),
                      0);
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
            EXPECT_TRUE(copy.startsWith(temp + "/wirelook.journals-4322/")) << copy.toStdString();
        } else {
            EXPECT_EQ(QFileInfo(copy).absolutePath(), folder);
        }
        // In the user's journal folder, which outlives the run.
        EXPECT_FALSE(message.contains("removed when the program ends")) << message.toStdString();
        EXPECT_TRUE(message.contains("opening the archive again puts them back")) << message.toStdString();
        // The copy's journal header, then the original bytes (then the journal's records).
        EXPECT_TRUE(ReadAll(copy).mid(TZFJournal::HeaderSize, original.size() - offset) == original.mid(offset));
        EXPECT_TRUE(ReadAll(archive).left(offset) == original.left(offset));
        EXPECT_FALSE(ReadAll(archive) == original);

        // The next open puts the original bytes back and removes the copy: in the closed
        // folder's case a later run of the same user, which finds the copy in the temporary
        // folder the failed run left.
        const auto reopen = [&] {
            TZipArchiver zip(nullptr);
            zip.SetFileName(archive);
            if (!c.ClosedFolder)
                zip.SetTempDir(temp);
            zip.OpenArchive(fmOpenRead | fmShareDenyNone);
            return zip.DirManager()->CDir.Count();
        };
        if (c.ClosedFolder) {
            EXPECT_EQ(AsUser4322(temp, [&] { return reopen() == 2 ? 0 : 3; }), 0);
        } else {
            EXPECT_EQ(reopen(), 2);
        }
        EXPECT_TRUE(ReadAll(archive) == original);
        EXPECT_FALSE(QFileInfo::exists(copy)) << copy.toStdString();
    }
}

// ---------------------------------------------------------------------------------------
// No room beside the archive for its new version, and writes killed midway.

ino_t InodeOf(const QString& path)
{
    struct stat info {};
    return ::stat(Native(path).constData(), &info) == 0 ? info.st_ino : 0;
}

// One call that writes the archive a.zip in folder: Setup (not counted) and the call itself.
struct WriteCall {
    const char* Name;
    std::function<void(TZipArchiver&, const QString& folder)> Setup;
    std::function<void(TZipArchiver&, const QString& folder)> Call;
    std::map<QString, QByteArray> Items; // what a.zip holds after the call
};

// The calls of this section, on OriginalArchive() (with other.zip to merge beside it).
std::vector<WriteCall> WriteCalls()
{
    const auto open = [](TZipArchiver& zip, const QString& folder) {
        zip.SetFileName(folder + "/a.zip");
        zip.OpenArchive();
    };
    std::map<QString, QByteArray> deletedAndAdded = WithAdded();
    deletedAndAdded.erase("a.txt");
    return {
        {"a commit adding an item", open,
         [](TZipArchiver& zip, const QString&) { zip.AddFromBuffer("new.bin", Added.constData(), int(Added.size())); },
         WithAdded()},
        {"a commit deleting the first item and adding one", open,
         [](TZipArchiver& zip, const QString&) {
             zip.BeginUpdate();
             zip.DeleteFiles("a.txt");
             zip.AddFromBuffer("new.bin", Added.constData(), int(Added.size()));
             zip.EndUpdate();
         },
         deletedAndAdded},
        {"SetComment", open, [](TZipArchiver& zip, const QString&) { zip.SetComment(QByteArray(3000, 'c')); },
         Original},
        {"MergeWith", open, [](TZipArchiver& zip, const QString& folder) { zip.MergeWith(folder + "/other.zip"); },
         Merged()},
        {"SetInMemory(False) over the archive",
         [](TZipArchiver& zip, const QString& folder) {
             zip.SetFileName(folder + "/a.zip");
             zip.SetInMemory(true);
             zip.OpenArchive();
             for (const auto& [item, data] : WithAdded())
                 zip.AddFromBuffer(item, data.constData(), int(data.size()));
         },
         [](TZipArchiver& zip, const QString&) { zip.SetInMemory(false); }, WithAdded()},
        {"OpenArchive(fmCreate) over the archive",
         [](TZipArchiver& zip, const QString& folder) { zip.SetFileName(folder + "/a.zip"); },
         [](TZipArchiver& zip, const QString&) { zip.OpenArchive(fmCreate); }, {}},
    };
}

// Every write of a call that puts a new version beside the archive fails in turn, once, as on
// a full disk: the call goes on in the archive itself (the same file, written in place) and
// completes; nothing is left beside it. Without a fault the new version takes the archive's
// place (another inode): the rename stays the default.
TEST_F(ZipFileIdentity, NoRoomBesideTheArchiveAtAnyWriteWritesItInPlace)
{
    for (const WriteCall& call : WriteCalls()) {
        SCOPED_TRACE(call.Name);
        const QString folder = Root.path() + QString("/noroom%1").arg(++Cases);
        // Lays the folder out; returns the archive's inode.
        const auto layOut = [&] {
            QDir(folder).removeRecursively();
            QDir().mkpath(folder + "/temp");
            WriteAll(folder + "/a.zip", OriginalArchive());
            WriteAll(folder + "/other.zip", ZipTest::Build({{.Name = "c.bin", .Data = Added, .Method = 0}}));
            return InodeOf(folder + "/a.zip");
        };
        // Returns the native error raised (-1 for none) and the writes the call made.
        const auto run = [&](qint64 failAt, qint64& writes) {
            TZipArchiver zip(nullptr);
            zip.SetTempDir(folder + "/temp");
            zip.OnProcessFileFailure = [](TObject*, const QString&, TZFProcessOperation, int, int, const QString&,
                                          TZFAction& action) { action = fxaAbort; };
            call.Setup(zip, folder);
            SetHandleStreamWriteFault(failAt, 1);
            const int native = NativeErrorOf([&] { call.Call(zip, folder); });
            writes = HandleStreamWritesCounted();
            SetHandleStreamWriteFault(0);
            zip.CloseArchive();
            return native;
        };
        qint64 writes = 0;
        const ino_t original = layOut();
        ASSERT_EQ(run(std::numeric_limits<qint64>::max(), writes), -1);
        EXPECT_NE(InodeOf(folder + "/a.zip"), original) << "the new version took the archive's place";
        ASSERT_GT(writes, 0);
        for (qint64 failAt = 1; failAt <= writes; ++failAt) {
            SCOPED_TRACE("write " + std::to_string(failAt) + " of " + std::to_string(writes) + " finds no room");
            qint64 made = 0;
            const ino_t inode = layOut();
            EXPECT_EQ(run(failAt, made), -1);
            EXPECT_EQ(InodeOf(folder + "/a.zip"), inode) << "written in place";
            EXPECT_TRUE(ItemsOf(ReadAll(folder + "/a.zip")) == call.Items);
            EXPECT_EQ(Entries(folder), QStringList({"a.zip", "other.zip", "temp"})) << "left beside the archive";
            EXPECT_EQ(Entries(folder + "/temp"), QStringList()) << "left in the temporary folder";
        }
    }
}

// Runs body in a child process in which folder is a file system of size bytes (a tmpfs in a
// mount namespace of the child's own, and a user namespace where the test is not root): what
// body reports (empty: every check held), or nothing when no such mount can be made here.
std::optional<std::string> InSmallFileSystem(const QString& folder, qint64 size,
                                             const std::function<std::string()>& body)
{
    int channel[2];
    if (pipe(channel) != 0)
        return std::nullopt;
    const uid_t user = geteuid();
    const gid_t group = getegid();
    const pid_t child = fork();
    if (child < 0)
        return std::nullopt;
    if (child == 0) {
        ::close(channel[0]);
        const auto put = [](const char* path, const std::string& text) {
            const int handle = ::open(path, O_WRONLY | O_CLOEXEC);
            const bool written = handle >= 0 && ::write(handle, text.data(), text.size()) == ssize_t(text.size());
            if (handle >= 0)
                ::close(handle);
            return written;
        };
        if (user != 0 && (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !put("/proc/self/setgroups", "deny") ||
                          !put("/proc/self/uid_map", "0 " + std::to_string(user) + " 1") ||
                          !put("/proc/self/gid_map", "0 " + std::to_string(group) + " 1")))
            _exit(253);
        const std::string options = "size=" + std::to_string(size);
        if ((user == 0 && unshare(CLONE_NEWNS) != 0) ||
            mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            mount("tmpfs", Native(folder).constData(), "tmpfs", 0, options.c_str()) != 0)
            _exit(253);
        std::string report;
        try {
            report = body();
        } catch (const std::exception& error) {
            report = std::string("raised ") + error.what();
        } catch (...) {
            report = "raised something else";
        }
        const bool sent = ::write(channel[1], report.data(), report.size()) == ssize_t(report.size());
        _exit(sent ? 0 : 1);
    }
    ::close(channel[1]);
    std::string report;
    char buffer[4096];
    ssize_t got;
    while ((got = ::read(channel[0], buffer, sizeof buffer)) > 0)
        report.append(buffer, size_t(got));
    ::close(channel[0]);
    int status = 0;
    if (waitpid(child, &status, 0) != child || !WIFEXITED(status))
        return "the child ended without a report";
    if (WEXITSTATUS(status) == 253)
        return std::nullopt;
    return WEXITSTATUS(status) == 0 ? report : "the child could not send its report";
}

// A real full disk: the archive on a small file system with less room than the new version
// needs. The call is written in place where the room left takes what it overwrites (and the
// copy of it, beside the archive or in TempDir); otherwise it raises native error 65 with the
// archive byte for byte as before. Nothing is left beside the archive or in TempDir.
TEST_F(ZipFileIdentity, NoRoomForTheNewVersionOnAFullFileSystem)
{
    constexpr qint64 MiB = 1 << 20;
    const std::map<QString, QByteArray> five = NumberedItems(5, int(MiB), 70); // a 5 MiB archive
    struct Case {
        const char* Name;
        bool TempElsewhere; // TempDir on another file system, with room
        std::function<int(TZipArchiver&)> Call;
        std::map<QString, QByteArray> Items; // empty: the call fails, the archive as before
        bool OnDiskFullSet = false;
    };
    std::map<QString, QByteArray> added = five;
    added["new.txt"] = QByteArray(100, 'n');
    std::map<QString, QByteArray> firstDeleted = five;
    firstDeleted.erase("i00.bin");
    std::map<QString, QByteArray> fromMemory = added;
    fromMemory["more.bin"] = NoiseBytes(int(MiB / 4), 9);
    const auto addHundredBytes = [](TZipArchiver& zip) {
        return NativeErrorOf([&] { zip.AddFromBuffer("new.txt", QByteArray(100, 'n').constData(), 100); });
    };
    const std::vector<Case> cases = {
        {"adding 100 bytes", false, addHundredBytes, added},
        {"adding 100 bytes, an OnDiskFull handler set", false, addHundredBytes, added, true},
        {"deleting the first item, no room for the copy of the rest", false,
         [](TZipArchiver& zip) { return NativeErrorOf([&] { zip.DeleteFiles("i00.bin"); }); }, {}},
        {"deleting the first item, room for the copy in TempDir", true,
         [](TZipArchiver& zip) { return NativeErrorOf([&] { zip.DeleteFiles("i00.bin"); }); }, firstDeleted},
        {"SetComment", false, [](TZipArchiver& zip) { return NativeErrorOf([&] { zip.SetComment("new comment"); }); },
         five},
        {"SetInMemory(False) over the archive, room for the copy in TempDir", true,
         [&fromMemory](TZipArchiver& zip) {
             zip.CloseArchive();
             zip.SetInMemory(true);
             zip.OpenArchive();
             for (const auto& [item, data] : fromMemory)
                 zip.AddFromBuffer(item, data.constData(), int(data.size()));
             return NativeErrorOf([&] { zip.SetInMemory(false); });
         },
         fromMemory},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString folder = Root.path() + QString("/full%1").arg(++Cases);
        const QString elsewhere = Root.path() + QString("/full%1.temp").arg(Cases);
        QDir().mkpath(folder);
        QDir().mkpath(elsewhere);
        const std::optional<std::string> report = InSmallFileSystem(folder, 8 * MiB, [&]() -> std::string {
            std::string failures;
            const auto check = [&failures](bool held, const std::string& what) {
                if (!held)
                    failures += what + "; ";
            };
            const QString archive = folder + "/a.zip";
            const QString temp = c.TempElsewhere ? elsewhere : folder + "/temp";
            QDir().mkpath(temp);
            const QByteArray original = StoredArchive(five);
            {
                QFile file(archive);
                if (!file.open(QIODevice::WriteOnly) || file.write(original) != original.size())
                    return "the archive cannot be laid out";
            }
            const ino_t inode = InodeOf(archive);
            int native = -2;
            int diskFullAsked = 0;
            {
                TZipArchiver zip(nullptr);
                zip.SetFileName(archive);
                zip.SetTempDir(temp);
                zip.OnProcessFileFailure = [](TObject*, const QString&, TZFProcessOperation, int, int,
                                              const QString&, TZFAction& action) { action = fxaAbort; };
                if (c.OnDiskFullSet)
                    zip.OnDiskFull = [&diskFullAsked](TObject*, int, const QString&, bool& cancel) {
                        ++diskFullAsked;
                        cancel = true;
                    };
                zip.OpenArchive();
                native = c.Call(zip);
                zip.CloseArchive();
            }
            if (c.Items.empty()) {
                check(native == 65, "raised native " + std::to_string(native) + ", not 65");
                check(ReadAll(archive) == original, "the archive changed");
            } else {
                check(native == -1, "raised native " + std::to_string(native));
                check(ItemsOf(ReadAll(archive)) == c.Items, "the archive does not hold the items expected");
                check(InodeOf(archive) == inode, "not written in place");
            }
            check(diskFullAsked == 0, "OnDiskFull asked");
            check(Entries(folder) == QStringList({"a.zip"}) || Entries(folder) == QStringList({"a.zip", "temp"}),
                  "left beside the archive: " + Entries(folder).join(", ").toStdString());
            check(Entries(temp).isEmpty(), "left in TempDir: " + Entries(temp).join(", ").toStdString());
            return failures;
        });
        if (!report) {
            std::printf("skipped (no small file system can be mounted here): %s\n", c.Name);
            return;
        }
        EXPECT_EQ(*report, "");
    }
}

// Runs work in a child process that raises signal (SIGKILL, SIGSTOP) just before it makes the
// write of the file streams numbered at; with noRoomAt, that write finds no room. The child's
// id (-1 when none could be made); it ends with 0 when work completed, 1 when it raised.
pid_t RunUntilWrite(const std::function<void()>& work, qint64 at, int signal, qint64 noRoomAt = 0)
{
    const pid_t child = fork();
    if (child != 0)
        return child;
    SetHandleStreamWriteFault(noRoomAt > 0 ? noRoomAt : std::numeric_limits<qint64>::max(), 1);
    SetHandleStreamWriteSignal(at, signal);
    try {
        work();
    } catch (...) {
        _exit(1);
    }
    _exit(0);
}

// Kills a commit of archive just before its twelfth write: a child process deletes i02.bin,
// in place over a copy, as the archive is given a second hard link, h.zip beside it.
void KillAnInPlaceCommit(const QString& archive)
{
    ::link(Native(archive).constData(), Native(QFileInfo(archive).path() + "/h.zip").constData());
    const auto commit = [&] {
        TZipArchiver zip(nullptr);
        zip.SetFileName(archive);
        zip.OpenArchive();
        zip.DeleteFiles("i02.bin");
    };
    const pid_t child = RunUntilWrite(commit, 12, SIGKILL);
    ASSERT_GE(child, 0);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFSIGNALED(status)) << status;
}

// A commit killed (SIGKILL) at moments spread over it, on each way it writes the archive: a
// new version beside it that takes its place, the archive written in place over a copy (it
// has a second hard link), and a new version moved in place when a write found no room. A
// child process commits (the first item deleted, an item added) and is killed just before
// the write numbered by the moment, or, for the last moments, stopped before its last write
// and killed a while after it went on (while it flushes, renames and removes its journal);
// then the archive is opened again (OpenArchive with a mode, OpenArchive, IsValidArchiveFile
// in turn). After that open
// the archive is the old one byte for byte or the complete new one (the engine and python
// read every item whole), its hard link still names it, and nothing of the commit is left
// beside it or in TempDir. The figures (moments, what the kill left, what the open made of
// it) are printed.
TEST_F(ZipFileIdentity, CommitKilledMidwayIsWholeAfterTheNextOpen)
{
    const std::map<QString, QByteArray> items = NumberedItems(24, 48 * 1024, 300);
    const QByteArray original = StoredArchive(items);
    const QByteArray added = NoiseBytes(300000, 31);
    std::map<QString, QByteArray> expected = items;
    expected.erase("i00.bin");
    expected["new.bin"] = added;
    struct Case {
        const char* Name;
        bool SecondLink;
        qint64 NoRoomAt; // the write that finds no room (0: none)
    };
    const std::vector<Case> cases = {
        {"a new version beside the archive", false, 0},
        {"in place over a copy (a second hard link)", true, 0},
        {"a new version moved in place by a write that found no room", false, 12},
    };
    constexpr int WriteMoments = 16;
    // After the last write, in microseconds.
    const std::vector<int> tailDelays = {0, 1000, 5000, 20000};
    QStringList results; // the archives after the open, for python
    QStringList resultNames;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString folder = Root.path() + QString("/kill%1").arg(++Cases);
        const QString temp = folder + ".temp";
        const QString archive = folder + "/a.zip";
        const auto layOut = [&] {
            QDir(folder).removeRecursively();
            QDir(temp).removeRecursively();
            QDir().mkpath(temp);
            WriteAll(archive, original);
            if (c.SecondLink)
                ::link(Native(archive).constData(), Native(folder + "/h.zip").constData());
        };
        const auto commit = [&] {
            TZipArchiver zip(nullptr);
            zip.SetFileName(archive);
            zip.SetTempDir(temp);
            zip.OpenArchive();
            zip.BeginUpdate();
            zip.DeleteFiles("i00.bin");
            zip.AddFromBuffer("new.bin", added.constData(), int(added.size()));
            zip.EndUpdate();
            zip.CloseArchive();
        };
        const QStringList kept = c.SecondLink ? QStringList({"a.zip", "h.zip"}) : QStringList({"a.zip"});
        // The commit's writes, counted in a run that is not killed.
        layOut();
        SetHandleStreamWriteFault(c.NoRoomAt > 0 ? c.NoRoomAt : std::numeric_limits<qint64>::max(), 1);
        EXPECT_EQ(NativeErrorOf(commit), -1);
        const qint64 writes = HandleStreamWritesCounted();
        SetHandleStreamWriteFault(0);
        ASSERT_TRUE(ItemsOf(ReadAll(archive)) == expected);
        ASSERT_EQ(Entries(folder), kept);
        ASSERT_GE(writes, WriteMoments);

        const int moments = WriteMoments + int(tailDelays.size());
        int killed = 0, brokenAfterKill = 0, leftAfterKill = 0, oldAfterOpen = 0, newAfterOpen = 0;
        int brokenAfterOpen = 0, leftAfterOpen = 0;
        for (int moment = 0; moment < moments; ++moment) {
            const bool tail = moment >= WriteMoments;
            const qint64 killAt = tail ? writes : 1 + qint64(moment) * (writes - 1) / (WriteMoments - 1);
            const int delay = tail ? tailDelays[size_t(moment - WriteMoments)] : 0;
            SCOPED_TRACE("killed before write " + std::to_string(killAt) + " of " + std::to_string(writes) +
                         (tail ? ", " + std::to_string(delay) + " us after it went on" : std::string()));
            layOut();
            const pid_t child = RunUntilWrite(commit, killAt, tail ? SIGSTOP : SIGKILL, c.NoRoomAt);
            ASSERT_GE(child, 0);
            int status = 0;
            if (tail) {
                ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
                ASSERT_TRUE(WIFSTOPPED(status)) << status;
                ::kill(child, SIGCONT);
                std::this_thread::sleep_for(std::chrono::microseconds(delay));
                ::kill(child, SIGKILL);
            }
            ASSERT_EQ(waitpid(child, &status, 0), child);
            if (WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
                ++killed;
            else
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
            const QByteArray left = ReadAll(archive);
            if (left != original && ItemsOf(left) != expected)
                ++brokenAfterKill;
            if (Entries(folder) != kept || !Entries(temp).isEmpty())
                ++leftAfterKill;

            // The open by each way in, in turn.
            {
                TZipArchiver zip(nullptr);
                zip.SetFileName(archive);
                zip.SetTempDir(temp);
                if (moment % 3 == 0)
                    EXPECT_EQ(NativeErrorOf([&] { zip.OpenArchive(fmOpenRead | fmShareDenyNone); }), -1);
                else if (moment % 3 == 1)
                    EXPECT_EQ(NativeErrorOf([&] { zip.OpenArchive(); }), -1);
                else
                    EXPECT_TRUE(zip.IsValidArchiveFile());
            }
            const QByteArray now = ReadAll(archive);
            if (now == original) {
                ++oldAfterOpen;
            } else if (ItemsOf(now) == expected) {
                ++newAfterOpen;
            } else {
                ADD_FAILURE() << "neither the old nor the complete new archive";
                ++brokenAfterOpen;
            }
            EXPECT_EQ(Entries(folder), kept) << "left beside the archive";
            EXPECT_EQ(Entries(temp), QStringList()) << "left in TempDir";
            if (Entries(folder) != kept || !Entries(temp).isEmpty())
                ++leftAfterOpen;
            if (c.SecondLink) {
                EXPECT_EQ(InodeOf(folder + "/h.zip"), InodeOf(archive));
            }
            const QString result = Root.path() + QString("/result%1.zip").arg(results.size());
            WriteAll(result, now);
            results << result;
            resultNames << (now == original ? "old" : "new");
        }
        std::printf("%s: %lld writes, %d moments, %d killed; after the kill %d broken, %d with files left; after "
                    "the open %d old, %d new, %d broken, %d with files left\n",
                    c.Name, qlonglong(writes), moments, killed, brokenAfterKill, leftAfterKill, oldAfterOpen,
                    newAfterOpen, brokenAfterOpen, leftAfterOpen);
    }

    // python reads each archive the open left: every item whole, the old names or the new.
    if (!QFileInfo("/usr/bin/python3").isExecutable()) {
        std::printf("skipped (no /usr/bin/python3): python's reading of the archives after the open\n");
        return;
    }
    QProcess python;
    python.start("/usr/bin/python3",
                 {"-c", "import sys, zipfile\n"
                        "for path in sys.stdin.read().split():\n"
                        "    try:\n"
                        "        z = zipfile.ZipFile(path)\n"
                        "        print('bad' if z.testzip() else ','.join(sorted(z.namelist())))\n"
                        "    except Exception as error:\n"
                        "        print('error ' + type(error).__name__)\n"});
    ASSERT_TRUE(python.waitForStarted(10000));
    python.write(results.join('\n').toUtf8());
    python.closeWriteChannel();
    ASSERT_TRUE(python.waitForFinished(120000));
    const QStringList read = QString::fromUtf8(python.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(read.size(), results.size());
    const auto names = [](const std::map<QString, QByteArray>& held) {
        QStringList list;
        for (const auto& [name, data] : held)
            list << name;
        return list.join(',');
    };
    for (int i = 0; i < results.size(); ++i)
        EXPECT_EQ(read[i], names(resultNames[i] == "old" ? items : expected)) << results[i].toStdString();
}

// What a killed commit left for one archive is left alone by the open of anything else: the
// open of another archive in the same folder, and the open of the archive itself while the
// journal is another user's or while its write still runs (stopped, not killed). Each time the
// copy stays and the archive is not written; once that no longer holds, the next open puts the
// archive back. (A file changed since the kill is never put back: ZipJournal's cases.)
TEST_F(ZipFileIdentity, WhatAKilledCommitLeftIsLeftAloneByOtherOpens)
{
    const std::map<QString, QByteArray> items = NumberedItems(12, 160 * 1024, 500);
    const QByteArray original = StoredArchive(items);
    std::map<QString, QByteArray> expected = items;
    expected.erase("i03.bin");
    struct Case {
        const char* Name;
        bool NeedsRoot;
        // Makes the open leave the copy alone (from: where the copy starts in the archive);
        // returns the archive (or another one) to open.
        std::function<QString(const QString& folder, const QString& copy, int64_t from)> Before;
        // Undoes it (a stopped write goes on: the archive is then the new one).
        std::function<void(const QString& folder, const QString& copy, int64_t from)> After;
        bool Stopped = false;
    };
    const std::vector<Case> cases = {
        {"another archive in the same folder, a byte copy of the archive before the commit, is opened", false,
         [&original](const QString& folder, const QString&, int64_t) {
             WriteAll(folder + "/b.zip", original);
             return folder + "/b.zip";
         },
         [](const QString&, const QString&, int64_t) {}},
        {"the journal is another user's", true,
         [](const QString& folder, const QString& copy, int64_t) {
             ::chown(Native(copy).constData(), 4321, 4321);
             return folder + "/a.zip";
         },
         [](const QString&, const QString& copy, int64_t) { ::chown(Native(copy).constData(), 0, 0); }},
        {"its write still runs", false,
         [](const QString& folder, const QString&, int64_t) { return folder + "/a.zip"; },
         [](const QString&, const QString&, int64_t) {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        if (c.NeedsRoot && geteuid() != 0) {
            std::printf("skipped (needs root): %s\n", c.Name);
            continue;
        }
        const QString folder = Root.path() + QString("/alone%1").arg(++Cases);
        const QString archive = folder + "/a.zip";
        QDir().mkpath(folder);
        WriteAll(archive, original);
        // A second hard link: written in place over a copy beside it.
        ::link(Native(archive).constData(), Native(folder + "/h.zip").constData());
        const auto commit = [&] {
            TZipArchiver zip(nullptr);
            zip.SetFileName(archive);
            zip.OpenArchive();
            zip.DeleteFiles("i03.bin");
        };
        // Where the copy starts (the deleted item's local header), and the commit's writes.
        int64_t from = 0;
        {
            TZipArchiver zip(nullptr);
            zip.SetFileName(archive);
            zip.OpenArchive(fmOpenRead | fmShareDenyNone);
            from = zip.DirManager()->CDir.GetItemPtr(3)->LocalHeaderOffset();
        }
        ASSERT_GT(from, 4096);
        const QString scratch = folder + ".scratch/a.zip";
        WriteAll(scratch, original);
        ::link(Native(scratch).constData(), Native(scratch + ".link").constData());
        SetHandleStreamWriteFault(std::numeric_limits<qint64>::max(), 1);
        {
            TZipArchiver zip(nullptr);
            zip.SetFileName(scratch);
            zip.OpenArchive();
            zip.DeleteFiles("i03.bin");
        }
        const qint64 writes = HandleStreamWritesCounted();
        SetHandleStreamWriteFault(0);
        // Stopped or killed halfway: the copy (its first writes) is whole, the archive being
        // overwritten.
        const pid_t child = RunUntilWrite(commit, writes / 2, c.Stopped ? SIGSTOP : SIGKILL);
        ASSERT_GE(child, 0);
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, WUNTRACED), child);
        ASSERT_TRUE(c.Stopped ? WIFSTOPPED(status) : WIFSIGNALED(status)) << status;
        const QStringList left = QDir(folder).entryList({"FC*"}, QDir::Files);
        ASSERT_EQ(left.size(), 1) << left.join(", ").toStdString();
        const QString copy = folder + "/" + left.first();
        const QString opened = c.Before(folder, copy, from);
        const QByteArray broken = ReadAll(archive);
        EXPECT_FALSE(broken == original);
        {
            TZipArchiver zip(nullptr);
            zip.SetFileName(opened);
            NativeErrorOf([&] { zip.OpenArchive(fmOpenRead | fmShareDenyNone); });
        }
        EXPECT_TRUE(QFileInfo::exists(copy));
        EXPECT_TRUE(ReadAll(archive) == broken) << "the open wrote the archive";
        c.After(folder, copy, from);
        if (c.Stopped) {
            ::kill(child, SIGCONT);
            ASSERT_EQ(waitpid(child, &status, 0), child);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        {
            TZipArchiver zip(nullptr);
            zip.SetFileName(archive);
            EXPECT_EQ(NativeErrorOf([&] { zip.OpenArchive(fmOpenRead | fmShareDenyNone); }), -1);
        }
        if (c.Stopped)
            EXPECT_TRUE(ItemsOf(ReadAll(archive)) == expected);
        else
            EXPECT_TRUE(ReadAll(archive) == original);
        EXPECT_EQ(QDir(folder).entryList({"FC*"}, QDir::Files), QStringList());
    }
}

// A whole new file written over an archive that a killed commit left (written in place, a
// second hard link) first puts the archive right: the new file is then what the archive holds
// at every later open, and nothing of the killed commit is left.
TEST_F(ZipFileIdentity, ANewFileOverAKilledCommitsArchivePutsItRightFirst)
{
    const std::map<QString, QByteArray> items = NumberedItems(12, 64 * 1024, 900);
    const QByteArray original = StoredArchive(items);
    struct Case {
        const char* Name;
        std::function<int(TZipArchiver&, const QString& archive)> Call;
        std::map<QString, QByteArray> Items;
    };
    const std::vector<Case> cases = {
        {"OpenArchive(fmCreate)",
         [](TZipArchiver& zip, const QString& archive) {
             zip.SetFileName(archive);
             return NativeErrorOf([&] { zip.OpenArchive(fmCreate); });
         },
         {}},
        {"SetInMemory(False)",
         [](TZipArchiver& zip, const QString& archive) { return SaveFromMemory(zip, archive); }, WithAdded()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Name);
        const QString folder = Root.path() + QString("/over%1").arg(++Cases);
        const QString archive = folder + "/a.zip";
        WriteAll(archive, original);
        ASSERT_NO_FATAL_FAILURE(KillAnInPlaceCommit(archive));
        ASSERT_EQ(QDir(folder).entryList({"FC*"}, QDir::Files).size(), 1);
        {
            TZipArchiver zip(nullptr);
            EXPECT_EQ(c.Call(zip, archive), -1);
        }
        for (int open = 0; open < 2; ++open) {
            TZipArchiver zip(nullptr);
            zip.SetFileName(archive);
            EXPECT_EQ(NativeErrorOf([&] { zip.OpenArchive(fmOpenRead | fmShareDenyNone); }), -1);
        }
        EXPECT_TRUE(ItemsOf(ReadAll(archive)) == c.Items);
        EXPECT_EQ(Entries(folder), QStringList({"a.zip", "h.zip"}));
        EXPECT_EQ(InodeOf(folder + "/h.zip"), InodeOf(archive));
    }
}

// Every way to the archive of a closed component goes through the open's putting right of
// what a killed commit left (written in place, a second hard link): with the copy beside the
// archive, in the component's TempDir, and in the user's journal folder (where a commit puts it
// when the archive's folder has no room for it and no TempDir is set). The call sees the old
// archive whole, the archive is the old one byte for byte, and nothing of the commit is left
// beside it, in TempDir or in the journal folder.
TEST_F(ZipFileIdentity, EveryWayToAKilledCommitsArchivePutsItRightFirst)
{
    const std::map<QString, QByteArray> items = NumberedItems(12, 64 * 1024, 901);
    const QByteArray original = StoredArchive(items);
    struct Case {
        const char* Name;
        // The call on a closed component whose FileName and TempDir are set; true when what it
        // read or wrote holds the old archive's items.
        std::function<bool(TZipArchiver&, const QString& folder)> Call;
    };
    const auto opened = [&items](TZipArchiver& zip) {
        std::map<QString, QByteArray> read;
        for (const auto& [name, data] : items) {
            TMemoryStream stream;
            zip.ExtractToStream(name, &stream);
            read[name] = stream.Bytes();
        }
        return read == items;
    };
    const std::vector<Case> cases = {
        {"OpenArchive with a mode",
         [&](TZipArchiver& zip, const QString&) {
             zip.OpenArchive(fmOpenRead | fmShareDenyNone);
             return opened(zip);
         }},
        {"OpenArchive",
         [&](TZipArchiver& zip, const QString&) {
             zip.OpenArchive();
             return opened(zip);
         }},
        {"SetActive(True)",
         [&](TZipArchiver& zip, const QString&) {
             zip.SetActive(true);
             return opened(zip);
         }},
        {"BeginUpdate (opens the archive)",
         [&](TZipArchiver& zip, const QString&) {
             zip.BeginUpdate();
             zip.CancelUpdate();
             return opened(zip);
         }},
        {"IsValidArchiveFile", [](TZipArchiver& zip, const QString&) { return zip.IsValidArchiveFile(); }},
        {"MakeSFX of the closed archive",
         [&items](TZipArchiver& zip, const QString& folder) {
             WriteAll(folder + "/stub.bin", QByteArray(1000, 'S'));
             zip.SetSFXStub(folder + "/stub.bin");
             zip.MakeSFX(folder + "/a.exe");
             return ItemsOf(ReadAll(folder + "/a.exe")) == items;
         }},
        {"RepairArchive into another file",
         [&items](TZipArchiver& zip, const QString& folder) {
             zip.RepairArchive(folder + "/out.zip");
             return ItemsOf(ReadAll(folder + "/out.zip")) == items;
         }},
        {"MergeWith the archive",
         [&items](TZipArchiver& zip, const QString& folder) {
             TZipArchiver into(nullptr);
             into.SetFileName(folder + "/into.zip");
             into.SetTempDir(zip.TempDir());
             into.OpenArchive();
             into.MergeWith(zip.FileName());
             into.CloseArchive();
             return ItemsOf(ReadAll(folder + "/into.zip")) == items;
         }},
    };
    for (const Case& c : cases) {
        enum Where { Beside, InTempDir, InJournalFolder };
        for (const Where where : {Beside, InTempDir, InJournalFolder}) {
            SCOPED_TRACE(std::string(c.Name) + (where == Beside      ? ", the copy beside"
                                                : where == InTempDir ? ", the copy in TempDir"
                                                                     : ", the copy in the user's journal folder"));
            const QString folder = Root.path() + QString("/way%1").arg(++Cases);
            const QString temp = folder + ".temp";
            const QString run = JournalFolder(true);
            ASSERT_FALSE(run.isEmpty());
            const QString archive = folder + "/a.zip";
            QDir().mkpath(temp);
            WriteAll(archive, original);
            ASSERT_NO_FATAL_FAILURE(KillAnInPlaceCommit(archive));
            const QStringList copies = QDir(folder).entryList({"FC*"}, QDir::Files);
            ASSERT_EQ(copies.size(), 1);
            ASSERT_FALSE(ReadAll(archive) == original) << "the kill left the archive broken";
            const QString movedTo = where == Beside ? QString() : where == InTempDir ? temp : run;
            if (!movedTo.isEmpty()) {
                ASSERT_TRUE(QFile::rename(folder + "/" + copies.first(), movedTo + "/" + copies.first()));
            }
            bool whole = false;
            {
                TZipArchiver zip(nullptr);
                zip.SetFileName(archive);
                if (where != InJournalFolder)
                    zip.SetTempDir(temp);
                EXPECT_EQ(NativeErrorOf([&] { whole = c.Call(zip, folder); }), -1);
            }
            EXPECT_TRUE(whole) << "the call did not see the old archive whole";
            EXPECT_TRUE(ReadAll(archive) == original);
            EXPECT_EQ(QDir(folder).entryList({"FC*"}, QDir::Files), QStringList()) << "left beside the archive";
            EXPECT_EQ(Entries(temp), QStringList()) << "left in TempDir";
            EXPECT_FALSE(QFileInfo::exists(run + "/" + copies.first())) << "left in the journal folder";
            EXPECT_EQ(InodeOf(folder + "/h.zip"), InodeOf(archive));
        }
    }
}

// While it lives, the test may change the current folder: it is the test's again afterwards.
struct Home {
    QString Path = QDir::currentPath();
    ~Home() { QDir::setCurrent(Path); }
};

// The bytes of item read back from the archive (or the split set whose last file it is); on a
// failure the text of the native error instead.
QByteArray ReadBack(const QString& archive, const QString& item)
{
    TZipArchiver back(nullptr);
    back.SetFileName(archive);
    TMemoryStream read;
    const int error = NativeErrorOf([&] {
        back.OpenArchive(fmOpenRead | fmShareDenyNone);
        back.ExtractToStream(item, &read);
    });
    return error < 0 ? read.Bytes() : QByteArray("native error ") + QByteArray::number(error);
}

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

// Commits where files take no locks (the preload refuses flock, as a file system without
// locks does): both ways of writing complete with the items expected and leave nothing beside
// the archive or in TempDir (no journal can be followed there, and none is left for an open).
// The open without a mode opens such a file read-write (no lock refused is one another holds),
// as an explicit writing mode does. Without the preload, the commits run as the file system is.
TEST_F(ZipFileIdentity, CommitsWhereFilesTakeNoLocks)
{
    const bool preloaded = ::dlsym(RTLD_DEFAULT, "WirelookRenameFlagsRefused") != nullptr;
    struct Restore {
        ~Restore() { ::unsetenv("WIRELOOK_REFUSE_LOCKS"); }
    } restore;
    if (preloaded)
        ::setenv("WIRELOOK_REFUSE_LOCKS", "1", 1);
    const std::map<QString, QByteArray> items = NumberedItems(6, 32 * 1024, 77);
    std::map<QString, QByteArray> expected = items;
    expected.erase("i01.bin");
    expected["new.bin"] = QByteArray(5000, 'n');
    // The open's mode; none: the open without a mode.
    const std::vector<std::optional<quint32>> modes = {fmOpenReadWrite | fmShareDenyNone,
                                                       fmOpenReadWrite | fmShareDenyWrite, std::nullopt};
    for (size_t c = 0; c < 2 * modes.size(); ++c) {
        const bool secondLink = c >= modes.size();
        const std::optional<quint32> mode = modes[c % modes.size()];
        SCOPED_TRACE(secondLink ? "in place over a copy (a second hard link)" : "a new version beside the archive");
        SCOPED_TRACE(mode ? QString("opened in mode %1").arg(*mode).toStdString() : "opened without a mode");
        const QString folder = Root.path() + QString("/nolocks%1").arg(++Cases);
        const QString temp = folder + ".temp";
        const QString archive = folder + "/a.zip";
        QDir().mkpath(temp);
        WriteAll(archive, StoredArchive(items));
        if (secondLink)
            ::link(Native(archive).constData(), Native(folder + "/h.zip").constData());
        {
            TZipArchiver zip(nullptr);
            zip.SetFileName(archive);
            zip.SetTempDir(temp);
            if (mode)
                zip.OpenArchive(*mode);
            else
                zip.OpenArchive();
            zip.BeginUpdate();
            zip.DeleteFiles("i01.bin");
            zip.AddFromBuffer("new.bin", expected["new.bin"].constData(), 5000);
            EXPECT_EQ(NativeErrorOf([&] { zip.EndUpdate(); }), -1);
        }
        EXPECT_TRUE(ItemsOf(ReadAll(archive)) == expected);
        EXPECT_EQ(Entries(folder), secondLink ? QStringList({"a.zip", "h.zip"}) : QStringList({"a.zip"}));
        EXPECT_EQ(Entries(temp), QStringList());
    }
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
// volume, and a file moved into the set stays where it was. The complete set's last file
// takes the name as a new archive does: written into the file there (which has a second
// link), no unsplit copy left anywhere; the moved file is in the set and gone from its folder.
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
    const QByteArray movedData = NoiseBytes(20000, 8);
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
        const QString moved = folder + "-moved/moved.bin";
        QDir().mkpath(folder);
        QDir().mkpath(temp);
        QDir().mkpath(elsewhere);
        WriteAll(moved, movedData);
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
                zip.Options()->StorePath = spNoPath;
                zip.MoveFiles(moved);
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
        const bool complete = c.How == Ending::Complete || c.How == Ending::CompleteAfterFolderChange;
        EXPECT_EQ(QFileInfo::exists(moved), !complete) << "the moved file";
        if (!complete) {
            EXPECT_TRUE(ReadAll(moved) == movedData);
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
        EXPECT_TRUE(ReadBack(folder + "/a.zip", "big.bin") == data);
        EXPECT_TRUE(ReadBack(folder + "/a.zip", "moved.bin") == movedData);
    }
}

// A new split set that fails while its volumes are written leaves the folder as it was: the
// volumes already written and the last one not yet placed are gone, an older split set at the
// name keeps every volume, and what lies at the archive's name keeps its bytes and its second
// link. The failure is a write that fails on the first, a middle or the last volume, a volume
// request cancelled, or the placing of the last volume into the archive's file failing (it
// has a second link, so it is written in place after a copy of it is kept, which fails). A set
// that completes replaces the older set's volumes it shares names with, with new files; the
// older one's volume under the new last volume's number goes, and those beyond stay. Its item
// is moved into it: the source goes once the set is complete, and stays when it fails.
TEST_F(ZipFileIdentity, NewSplitSetThatFailsOnItsVolumesLeavesTheFolderAsItWas)
{
    enum class Lying { Nothing, Archive, LargerSet, SmallerSet };
    enum class Ending { Complete, WriteFails, RequestCancelled, PlacingFails };
    struct Layout {
        const char* Name;
        Lying What;
    };
    struct Failure {
        const char* Name;
        Ending How;
        int Volume; // the one-based volume whose writing fails, or whose request is cancelled
        int Native;
    };
    // The new set: five volumes, a.z01 to a.z04 and a.zip.
    const QByteArray data = NoiseBytes(300000, 11);
    const QByteArray olderData = NoiseBytes(400000, 12);
    // Lays an older split set of the data's volumes at folder/a.zip with the engine itself.
    const auto olderSet = [](const QString& folder, const QByteArray& bytes) {
        TZipArchiver zip(nullptr);
        zip.SetFileName(folder + "/a.zip");
        zip.SetSpanningMode(smSplitting);
        zip.SpanningOptions()->VolumeSize = vsCustom;
        zip.SpanningOptions()->SetCustomVolumeSize(65536);
        zip.OpenArchive(fmCreate);
        zip.AddFromBuffer("older.bin", bytes.constData(), int(bytes.size()));
        zip.CloseArchive();
    };
    const std::vector<Layout> layouts = {{"over nothing", Lying::Nothing},
                                         {"over a single archive", Lying::Archive},
                                         {"over an older split set of more volumes", Lying::LargerSet},
                                         {"over an older split set of fewer volumes", Lying::SmallerSet}};
    const std::vector<Failure> failures = {{"completed", Ending::Complete, 0, -1},
                                           {"a write on the first volume fails", Ending::WriteFails, 1, 65},
                                           {"a write on a middle volume fails", Ending::WriteFails, 3, 65},
                                           {"a write on the last volume fails", Ending::WriteFails, 5, 65},
                                           {"the fourth volume's request cancelled", Ending::RequestCancelled, 4, 45},
                                           {"placing the last volume into the archive's file fails", Ending::PlacingFails, 0, 19}};
    for (const Layout& layout : layouts) {
        for (const Failure& failure : failures) {
            SCOPED_TRACE(std::string(layout.Name) + ", " + failure.Name);
            if (failure.How == Ending::PlacingFails && layout.What == Lying::Nothing)
                continue; // the last volume takes a free name by a rename, which writes nothing
            const QString folder = Root.path() + QString("/failing%1").arg(++Cases);
            const QString temp = folder + "-temp";
            const QString source = folder + "-source";
            QDir().mkpath(folder);
            QDir().mkpath(temp);
            WriteAll(source + "/big.bin", data);
            if (layout.What == Lying::Archive)
                WriteAll(folder + "/a.zip", OriginalArchive());
            else if (layout.What == Lying::LargerSet)
                olderSet(folder, olderData);
            else if (layout.What == Lying::SmallerSet)
                olderSet(folder, olderData.left(70000));
            if (layout.What != Lying::Nothing) {
                ASSERT_EQ(::link(Native(folder + "/a.zip").constData(), Native(folder + "/h.zip").constData()), 0);
            }
            const QStringList entriesBefore = Entries(folder);
            std::map<QString, FileState> before;
            for (const QString& entry : entriesBefore)
                before[entry] = StateOf(folder + "/" + entry);

            int raised = -1;
            {
                TZipArchiver zip(nullptr);
                zip.SetTempDir(temp);
                zip.SetFileName(folder + "/a.zip");
                zip.SetSpanningMode(smSplitting);
                zip.SpanningOptions()->VolumeSize = vsCustom;
                zip.SpanningOptions()->SetCustomVolumeSize(65536);
                zip.OnRequestBlankVolume = [&failure](TObject*, int volume, QString&, bool& cancel) {
                    if (volume != failure.Volume)
                        return;
                    if (failure.How == Ending::WriteFails)
                        SetHandleStreamWriteFault(1, 1);
                    cancel = failure.How == Ending::RequestCancelled;
                };
                // Every volume is written when the copy ends; what writes after it places them.
                zip.OnCopyTempFileProgress = [&failure](TObject*, double, TZFProgressPhase phase, bool&) {
                    if (phase == ppEnd && failure.How == Ending::PlacingFails)
                        SetHandleStreamWriteFault(1, std::numeric_limits<qint64>::max());
                };
                zip.SetBaseDir(source);
                raised = NativeErrorOf([&] {
                    zip.OpenArchive(fmCreate);
                    zip.MoveFiles("big.bin", 10431 & ~0x10, QString());
                });
                SetHandleStreamWriteFault(0);
                EXPECT_EQ(NativeErrorOf([&] { zip.CloseArchive(); }), -1);
            }
            EXPECT_EQ(raised, failure.Native);
            EXPECT_EQ(Entries(temp), QStringList()) << "left in the temporary folder";
            EXPECT_EQ(Entries(source), failure.How == Ending::Complete ? QStringList() : QStringList{"big.bin"})
                << "the moved file";
            if (failure.How != Ending::Complete) {
                EXPECT_TRUE(ReadAll(source + "/big.bin") == data);
                EXPECT_EQ(Entries(folder), entriesBefore) << "volumes left, or an older one gone";
                for (const auto& [entry, state] : before)
                    EXPECT_TRUE(StateOf(folder + "/" + entry) == state) << entry.toStdString() << " now "
                                                                        << StateOf(folder + "/" + entry).Describe();
                continue;
            }
            QStringList expected = {"a.z01", "a.z02", "a.z03", "a.z04", "a.zip"};
            for (const QString& entry : entriesBefore)
                if (entry != "a.z05" && !expected.contains(entry))
                    expected << entry;
            expected.sort();
            EXPECT_EQ(Entries(folder), expected);
            if (layout.What != Lying::Nothing) {
                EXPECT_EQ(StateOf(folder + "/a.zip").Inode, before["a.zip"].Inode) << "written into the file at the name";
            }
            // New files, with the permissions a new file gets here.
            const mode_t mask = ::umask(0);
            ::umask(mask);
            QStringList made = {"a.z01", "a.z02", "a.z03", "a.z04"};
            if (layout.What == Lying::Nothing)
                made << "a.zip";
            for (const QString& entry : made)
                EXPECT_EQ(StateOf(folder + "/" + entry).Mode, S_IFREG | (0666 & ~mask)) << entry.toStdString();
            EXPECT_TRUE(ReadBack(folder + "/a.zip", "big.bin") == data);
        }
    }
}

// The same for volumes named otherwise: with AdvancedNaming over an older set of that naming,
// and in another folder a handler names, the set committed by CloseArchive. A write failing on
// the third volume leaves both folders as they were, and the file moved into the set (by the
// FileMasks form, in an outer transaction) where it was; a set that completes has its volumes
// at those names, and the moved file is gone.
TEST_F(ZipFileIdentity, NewSplitSetNamedOtherwiseThatFailsLeavesItsFoldersAsTheyWere)
{
    struct Case {
        const char* Name;
        bool Advanced;     // AdvancedNaming, over an older set of that naming
        bool Elsewhere;    // the volumes in another folder, named by OnRequestBlankVolume
        bool Fails;
    };
    const QByteArray data = NoiseBytes(300000, 13);
    for (const Case& c : {Case{"AdvancedNaming, completed", true, false, false},
                          Case{"AdvancedNaming, a write on the third volume fails", true, false, true},
                          Case{"in another folder, completed", false, true, false},
                          Case{"in another folder, a write on the third volume fails", false, true, true}}) {
        SCOPED_TRACE(c.Name);
        const QString folder = Root.path() + QString("/named%1").arg(++Cases);
        const QString other = folder + "-other";
        const QString temp = folder + "-temp";
        const QString source = folder + "-source";
        for (const QString& path : {folder, other, temp})
            QDir().mkpath(path);
        WriteAll(source + "/big.bin", data);
        const auto prepare = [&](TZipArchiver& zip) {
            zip.SetFileName(folder + "/a.zip");
            zip.SetTempDir(temp);
            zip.SetSpanningMode(smSplitting);
            zip.SpanningOptions()->AdvancedNaming = c.Advanced;
            zip.SpanningOptions()->VolumeSize = vsCustom;
            zip.SpanningOptions()->SetCustomVolumeSize(65536);
            if (c.Elsewhere)
                zip.OnRequestBlankVolume = [&other](TObject*, int volume, QString& name, bool&) {
                    name = other + QString("/part%1.bin").arg(volume);
                };
        };
        if (c.Advanced) {
            TZipArchiver older(nullptr);
            prepare(older);
            const QByteArray olderData = NoiseBytes(200000, 14);
            older.OpenArchive(fmCreate);
            older.AddFromBuffer("older.bin", olderData.constData(), int(olderData.size()));
            older.CloseArchive();
        } else {
            WriteAll(folder + "/a.zip", OriginalArchive());
            WriteAll(other + "/part2.bin", "an older file at the second volume's name");
        }
        std::map<QString, FileState> before;
        for (const QString& path : {folder, other})
            for (const QString& entry : Entries(path))
                before[path + "/" + entry] = StateOf(path + "/" + entry);

        int raised = -1;
        {
            TZipArchiver zip(nullptr);
            prepare(zip);
            const auto request = zip.OnRequestBlankVolume;
            zip.OnRequestBlankVolume = [&](TObject* sender, int volume, QString& name, bool& cancel) {
                if (request)
                    request(sender, volume, name, cancel);
                if (c.Fails && volume == 3)
                    SetHandleStreamWriteFault(1, 1);
            };
            zip.SetBaseDir(source);
            zip.FileMasks()->Add("big.bin");
            raised = NativeErrorOf([&] {
                zip.OpenArchive(fmCreate);
                zip.BeginUpdate();
                zip.MoveFiles();
                if (c.Elsewhere)
                    zip.CloseArchive();
                else
                    zip.EndUpdate();
            });
            SetHandleStreamWriteFault(0);
            zip.CloseArchive();
        }
        EXPECT_EQ(raised, c.Fails ? 65 : -1);
        EXPECT_EQ(Entries(temp), QStringList()) << "left in the temporary folder";
        EXPECT_EQ(Entries(source), c.Fails ? QStringList{"big.bin"} : QStringList()) << "the moved file";
        if (c.Fails) {
            std::map<QString, FileState> after;
            for (const QString& path : {folder, other})
                for (const QString& entry : Entries(path))
                    after[path + "/" + entry] = StateOf(path + "/" + entry);
            EXPECT_TRUE(after == before) << "a volume left, or an older file changed";
            continue;
        }
        if (c.Elsewhere) {
            EXPECT_EQ(Entries(other), QStringList({"part1.bin", "part2.bin", "part3.bin", "part4.bin"}));
            EXPECT_EQ(Entries(folder), QStringList({"a.zip"}));
            EXPECT_NE(StateOf(other + "/part2.bin").Bytes, before[other + "/part2.bin"].Bytes);
            continue;
        }
        EXPECT_EQ(Entries(folder), QStringList({"a.zip", "a_001.zip", "a_002.zip", "a_003.zip", "a_004.zip"}));
        EXPECT_TRUE(ReadBack(folder + "/a.zip", "big.bin") == data);
    }
}

} // namespace
