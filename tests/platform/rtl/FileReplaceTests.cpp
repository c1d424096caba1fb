// A file replaced by a copy: whole or not at all, with the target's mode, through links or over them.
#include "platform/rtl/FileReplace.h"
#include "support/RenameRefusals.h"

#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

namespace {

class FileReplace : public ::testing::Test {
protected:
    std::string Path(const char* name) const { return Folder.path().toStdString() + "/" + name; }

    static void Write(const std::string& path, const std::string& text, mode_t mode)
    {
        std::ofstream(path, std::ios::binary) << text;
        ::chmod(path.c_str(), mode);
    }

    static std::string Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static mode_t Mode(const std::string& path)
    {
        struct stat info {};
        return ::stat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
    }

    QStringList Entries() const
    {
        return QDir(Folder.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    }

    QTemporaryDir Folder;
};

TEST_F(FileReplace, CopyKeepsTheTargetsModeOrTakesTheSourcesForANewFile)
{
    Write(Path("new"), "payload", 0755);
    Write(Path("old"), "previous", 0640);
    ASSERT_EQ(ReplaceFileByCopy(Path("new"), Path("old")), 0);
    EXPECT_EQ(Read(Path("old")), "payload");
    EXPECT_EQ(Mode(Path("old")), mode_t(0640));

    ASSERT_EQ(ReplaceFileByCopy(Path("new"), Path("fresh")), 0);
    EXPECT_EQ(Read(Path("fresh")), "payload");
    EXPECT_EQ(Mode(Path("fresh")), mode_t(0755));
    EXPECT_EQ(Entries(), (QStringList{"fresh", "new", "old"})) << "no temporary file stays";
}

TEST_F(FileReplace, ALinkedTargetIsWrittenThroughAndStaysALink)
{
    Write(Path("new"), "payload", 0644);
    Write(Path("real"), "previous", 0600);
    ASSERT_EQ(::symlink("real", Path("link").c_str()), 0);
    ASSERT_EQ(ReplaceFileByCopy(Path("new"), Path("link")), 0);
    struct stat info {};
    ASSERT_EQ(::lstat(Path("link").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
    EXPECT_EQ(Read(Path("real")), "payload");
    EXPECT_EQ(Mode(Path("real")), mode_t(0600));
}

// In a folder others can write to, a link at the target's name is replaced by the new file
// and the file it points to stays as it was; a source that is a link is not read, and one
// that is a FIFO is refused without waiting for a writer.
TEST_F(FileReplace, ALinkIsReplacedAndNeverFollowedWhereAsked)
{
    Write(Path("new"), "payload", 0644);
    Write(Path("victim"), "the victim's", 0600);
    ASSERT_EQ(::symlink(Path("victim").c_str(), Path("planted").c_str()), 0);
    ASSERT_EQ(ReplaceFileByCopy(Path("new"), Path("planted"), TLinkAtTarget::Replace, mode_t(0640)), 0);
    struct stat info {};
    ASSERT_EQ(::lstat(Path("planted").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(Read(Path("planted")), "payload");
    EXPECT_EQ(Mode(Path("planted")), mode_t(0640));
    EXPECT_EQ(Read(Path("victim")), "the victim's");

    ASSERT_EQ(::symlink(Path("victim").c_str(), Path("source-link").c_str()), 0);
    EXPECT_EQ(ReplaceFileByCopy(Path("source-link"), Path("out")), ELOOP);
    ASSERT_EQ(::mkfifo(Path("fifo").c_str(), 0600), 0);
    EXPECT_EQ(ReplaceFileByCopy(Path("fifo"), Path("out")), EINVAL);
    EXPECT_FALSE(QFileInfo::exists(QString::fromStdString(Path("out"))));
}

TEST_F(FileReplace, FailuresLeaveTheTargetWhole)
{
    Write(Path("old"), "previous", 0644);
    ASSERT_EQ(::mkdir(Path("folder").c_str(), 0755), 0);
    const struct {
        const char* Source;
        const char* Target;
        int Error;
    } cases[] = {
        {"missing", "old", ENOENT},
        {"folder", "old", EINVAL},    // not a regular file
        {"old", "folder", EISDIR},    // a folder is never replaced
        {"old", "missing/x", ENOENT}, // no such folder
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ReplaceFileByCopy(Path(c.Source), Path(c.Target)), c.Error) << c.Source << " -> " << c.Target;
        EXPECT_EQ(Read(Path("old")), "previous");
    }
    // A filler that fails abandons the temporary file.
    EXPECT_EQ(ReplaceFileContents(Path("old"), [](int) { return EIO; }, 0644), EIO);
    EXPECT_EQ(Read(Path("old")), "previous");
    EXPECT_EQ(Entries(), (QStringList{"folder", "old"}));
}

// A file takes a free name and never replaces what lies there, by each way a file system
// leaves: the rename that refuses to replace; where rename takes no flags (NFS, FUSE file
// systems), a hard link; where links are refused too, a rename after a check. The last two
// run under the preload that refuses them, in the test entry of its own.
TEST_F(FileReplace, RenameToFreeNameNeverReplaces)
{
    ForEachRenameRefusal([this](const char* label) {
        SCOPED_TRACE(label);
        for (const QString& name : Entries())
            ::unlink(Path(name.toUtf8().constData()).c_str());
        Write(Path("new"), "payload", 0640);
        Write(Path("taken"), "there before", 0644);
        ASSERT_EQ(::symlink("nowhere", Path("dangling").c_str()), 0);
        EXPECT_EQ(RenameToFreeName(Path("new"), Path("taken")), EEXIST);
        EXPECT_EQ(RenameToFreeName(Path("new"), Path("dangling")), EEXIST) << "a link at the name is not replaced";
        EXPECT_EQ(Read(Path("taken")), "there before");
        EXPECT_EQ(RenameToFreeName(Path("missing"), Path("free")), ENOENT);
        EXPECT_EQ(RenameToFreeName(Path("new"), Path("free")), 0);
        EXPECT_EQ(Read(Path("free")), "payload");
        EXPECT_EQ(Mode(Path("free")), mode_t(0640));
        struct stat info {};
        ASSERT_EQ(::stat(Path("free").c_str(), &info), 0);
        EXPECT_EQ(info.st_nlink, nlink_t(1)) << "the file keeps no second name";
        EXPECT_EQ(Entries(), (QStringList{"dangling", "free", "taken"}));
    });
}

} // namespace
