// Program paths, configuration and temporary folders, and the file version.
#include "platform/rtl/AppPaths.h"

#include "platform/rtl/FileVersion.h"
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/RtlTestSupport.h"

#include <QDir>
#include <QFileInfo>

#include <functional>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// Gives the permission bits with setuid, setgid and sticky, and 0 when the path cannot be
// examined, so a missing folder also fails a comparison with 0700. It follows links.
unsigned ModeOf(const QString& path)
{
    struct stat info;
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return 0;
    return info.st_mode & 07777;
}

}  // namespace

TEST(AppPaths, ProgramPathAndName)
{
    const QString program = ProgramFilePath();
    // The kernel's link to the running program is the independent reference; the path expected is
    // the canonical one, with links resolved.
    EXPECT_EQ(program, QFileInfo("/proc/self/exe").canonicalFilePath());
    EXPECT_EQ(ProgramBaseName(), ExtractFileName(program)) << "no \".exe\" to strip here";
    EXPECT_EQ(ProgramFolder(), ExtractFilePath(program));
    EXPECT_TRUE(ProgramFolder().endsWith('/'));
}

TEST(AppPaths, ConfigFolderFollowsTheEnvironmentAndIsPrivate)
{
    QTemporaryDir folder;
    {
        rtltest::TEnvironmentOverride config("WIRELOOK_CONFIG_DIR", folder.path().toUtf8() + "/own");
        // Nothing has made this folder yet, so ConfigFolder itself must create it. The program's
        // own variable is taken as the complete path, with no program name added.
        EXPECT_EQ(ConfigFolder(), folder.path() + "/own/");
        EXPECT_EQ(ModeOf(folder.path() + "/own"), 0700u);
    }
    {
        // An empty variable counts as unset, so the search moves on to XDG_CONFIG_HOME, where a
        // folder named after the program is added.
        rtltest::TEnvironmentOverride config("WIRELOOK_CONFIG_DIR", "");
        rtltest::TEnvironmentOverride xdg("XDG_CONFIG_HOME", folder.path().toUtf8() + "/xdg");
        EXPECT_EQ(ConfigFolder(), folder.path() + "/xdg/wirelook/");
        EXPECT_EQ(ModeOf(folder.path() + "/xdg/wirelook"), 0700u);
    }
    {
        rtltest::TEnvironmentOverride config("WIRELOOK_CONFIG_DIR", "");
        rtltest::TEnvironmentOverride xdg("XDG_CONFIG_HOME", "");
        rtltest::TEnvironmentOverride home("HOME", folder.path().toUtf8() + "/home");
        EXPECT_EQ(HomeFolder(), folder.path() + "/home/");
        // With both variables empty, .config under the home folder is the last choice. Not even
        // the home folder exists here, so the whole chain of folders has to be created.
        EXPECT_EQ(ConfigFolder(), folder.path() + "/home/.config/wirelook/");
        EXPECT_TRUE(DirectoryExists(folder.path() + "/home/.config/wirelook"));
    }
}

TEST(AppPaths, DocumentsFolderFollowsTheUserDirsFile)
{
    QTemporaryDir folder;
    const QByteArray home = folder.path().toUtf8() + "/home";
    // The home folder is never created: the expected paths come from the variable and the file's
    // text, not from what is on the disk.
    rtltest::TEnvironmentOverride homeOverride("HOME", home);
    rtltest::TEnvironmentOverride xdg("XDG_CONFIG_HOME", folder.path().toUtf8() + "/xdg");
    ASSERT_TRUE(ForceDirectories(folder.path() + "/xdg"));
    // The cases are no file, an entry behind another one, an absolute path, $HOME alone, and a
    // relative path. The relative path is not accepted and gives the same Documents default as a
    // missing file. Each result ends with a slash.
    const struct {
        const char* UserDirs; // nullptr: no file
        QByteArray Expected;
    } cases[] = {
        {nullptr, home + "/Documents/"},
        {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_DOCUMENTS_DIR=\"$HOME/Papers\"\n", home + "/Papers/"},
        {"XDG_DOCUMENTS_DIR=\"/srv/docs\"\n", "/srv/docs/"},
        {"XDG_DOCUMENTS_DIR=\"$HOME\"\n", home + "/"},
        {"XDG_DOCUMENTS_DIR=\"relative/docs\"\n", home + "/Documents/"},
    };
    for (const auto& c : cases) {
        // Clears the file of the case before, so that a case without a file really finds none,
        // wherever it stands in the table.
        QFile::remove(folder.path() + "/xdg/user-dirs.dirs");
        if (c.UserDirs)
            rtltest::WriteAll(folder.path() + "/xdg/user-dirs.dirs", c.UserDirs);
        EXPECT_EQ(DocumentsFolder(), QString::fromUtf8(c.Expected)) << (c.UserDirs ? c.UserDirs : "no file");
    }
}

TEST(AppPaths, SettingsLiveBesideAWritableProgram)
{
    // The test program's folder is writable, so the settings are kept there.
    EXPECT_EQ(SettingsFolder(), ProgramFolder());
    // The file name is appended directly, which works because the folder ends with a slash.
    EXPECT_EQ(SettingsFilePath("i2c_table.txt"), ProgramFolder() + "i2c_table.txt");
}

TEST(AppPaths, TempFolderIsPrivateUniqueAndRemovedAtTheEnd)
{
    QTemporaryDir base;
    // Must be set before TempFolder is called, because the folder is made once and its path is
    // then remembered, whatever TMPDIR says later.
    rtltest::TEnvironmentOverride tmp("TMPDIR", base.path().toUtf8());
    FinalizeAppPaths();  // forget a folder an earlier test may have made
    const QString first = TempFolder();
    EXPECT_TRUE(first.startsWith(base.path() + '/'));
    EXPECT_TRUE(first.endsWith('/'));
    EXPECT_EQ(ModeOf(first), 0700u);
    EXPECT_EQ(TempFolder(), first) << "one folder per run";
    // Gives the folder some content, so that the removal below has more to do than delete an empty
    // folder.
    rtltest::WriteAll(first + "avrdude.zip", "zip");

    FinalizeAppPaths();
    EXPECT_FALSE(DirectoryExists(first)) << "removed with its content";
    // FinalizeAppPaths also forgets the path, so the next call makes a new folder instead of
    // returning one that is gone.
    const QString second = TempFolder();
    EXPECT_NE(second, first);
    EXPECT_EQ(ModeOf(second), 0700u);
    // Ends the run while base still exists; otherwise a later test would be handed a remembered
    // path inside a deleted folder.
    FinalizeAppPaths();
}

TEST(AppPaths, AKeptTempFolderOutlivesTheRunOnlyOnce)
{
    QTemporaryDir base;
    rtltest::TEnvironmentOverride tmp("TMPDIR", base.path().toUtf8());
    FinalizeAppPaths();
    const QString handedOver = TempFolder();
    rtltest::WriteAll(handedOver + "upd.exe", "updater");
    rtltest::WriteAll(handedOver + "wirelook", "new program");
    rtltest::WriteAll(handedOver + "avrdude.zip", "zip");
    // A subfolder with a file in it, so the clean-up has to remove whole trees that are not on the
    // list, not just single files.
    QDir().mkpath(handedOver + "avrdude");
    rtltest::WriteAll(handedOver + "avrdude/avrdude.conf", "conf");
    // Only records which entries are to stay; nothing is deleted until FinalizeAppPaths runs.
    KeepTempFolder({"upd.exe", "wirelook"});
    FinalizeAppPaths();
    EXPECT_TRUE(DirectoryExists(handedOver)) << "another program took it over";
    EXPECT_EQ(QDir(handedOver).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"upd.exe", "wirelook"}))
        << "only the entries handed over stay";
    // No KeepTempFolder call follows for this folder, so the next FinalizeAppPaths has to remove
    // it entirely.
    const QString next = TempFolder();
    EXPECT_NE(next, handedOver);
    FinalizeAppPaths();
    EXPECT_FALSE(DirectoryExists(next)) << "keeping applies to one folder";
}

// The run's folder is used only while it is still the one that was made: a folder, not a
// link, owned by the user, mode 0700, with its device and inode. Otherwise (the system's
// cleaner removed it and another folder or a link came under its name, or it was given away)
// the next use makes a new private folder, and the end of the run leaves what lies under the
// old name as it is.
TEST(AppPaths, ATempFolderThatIsNoLongerOursIsNeitherUsedNorEmptied)
{
    struct TTakenCase {
        const char* Name;
        // Changes the run's folder, or puts something else under its name; false when this
        // system cannot.
        std::function<bool(const QByteArray& folder, const QString& elsewhere)> Take;
    };
    // Deletes a folder with its content and tells whether that worked, so the cases can chain it
    // with their next step and stop at the first failure.
    const auto remove = [](const QByteArray& folder) { return QDir(QFile::decodeName(folder)).removeRecursively(); };
    const std::vector<TTakenCase> cases = {
        // A folder that lived beside it, so it cannot have the removed folder's inode.
        {"removed, another private folder in its place",
         [&](const QByteArray& folder, const QString&) {
             const QByteArray other = folder + "-other";
             return ::mkdir(other.constData(), 0700) == 0 && remove(folder) && ::rename(other.constData(), folder.constData()) == 0;
         }},
        {"opened to others", [](const QByteArray& folder, const QString&) { return ::chmod(folder.constData(), 0777) == 0; }},
        {"given to another user", [](const QByteArray& folder, const QString&) { return ::chown(folder.constData(), 4242, 4242) == 0; }},
        {"removed, a link to another folder in its place",
         [&](const QByteArray& folder, const QString& elsewhere) { return remove(folder) && QFile::link(elsewhere, QFile::decodeName(folder)); }},
    };
    QTemporaryDir base;
    rtltest::TEnvironmentOverride tmp("TMPDIR", base.path().toUtf8());
    for (const TTakenCase& test : cases) {
        // Drops the folder remembered from an earlier test or from a skipped case, so TempFolder
        // below makes a new one.
        FinalizeAppPaths();
        const QString elsewhere = base.path() + "/elsewhere/";
        // Rebuilt for each case, so damage done in one case cannot hide or cause a failure in the
        // next. The file inside shows whether a clean-up went through the link.
        QDir(elsewhere).removeRecursively();
        QDir().mkpath(elsewhere);
        rtltest::WriteAll(elsewhere + "keep.txt", "the other's file");

        const QString first = TempFolder();
        rtltest::WriteAll(first + "avrdude.zip", "zip");
        // Asked for before the folder is taken, to show that the request does not pass on to the
        // folder made in its place.
        KeepTempFolder({"upd.exe"});
        // The name is needed without its slash: with one, a path to a link means the folder it
        // leads to, not the link itself.
        const QByteArray name = QFile::encodeName(ExcludeTrailingPathDelimiter(first));
        // An ordinary user may not change a folder's owner, so that case is cleaned up and skipped
        // and runs only with sufficient rights.
        if (!test.Take(name, elsewhere)) {
            remove(name);
            continue; // a user who cannot give a folder away
        }
        // Taken after the change and before the next use. It holds avrdude.zip when only the mode
        // changed, nothing for the empty replacement folder, and keep.txt when a link leads
        // elsewhere.
        const QStringList before = QDir(first).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
        // This call has to notice the change by itself, as nothing told the program that its
        // folder was taken.
        const QString next = TempFolder();
        EXPECT_NE(next, first) << test.Name;
        EXPECT_EQ(ModeOf(next), 0700u) << test.Name;
        EXPECT_EQ(TempFolder(), next) << test.Name << ": the new folder is used from then on";
        rtltest::WriteAll(next + "wusetup.cab", "cab");
        FinalizeAppPaths();
        EXPECT_FALSE(DirectoryExists(next)) << test.Name << ": keeping applied to the old folder only";
        EXPECT_EQ(QDir(elsewhere).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"keep.txt"}) << test.Name;
        EXPECT_EQ(QDir(first).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), before) << test.Name << ": what lies under the old name stays";
        // Deletes the link itself first; removing recursively through it would empty the folder it
        // leads to. For a real folder this call fails and does nothing, and the next line removes
        // it.
        QFile::remove(QFile::decodeName(name));
        remove(name);
    }
}

TEST(FileVersion, TheProgramCarriesItsVersion)
{
    const TFileVersion version = OwnFileVersion();
    // The number is written out here, so this test has to change together with the program's
    // version.
    EXPECT_EQ(version, (TFileVersion{1, 0, 0, 47}));
    EXPECT_EQ(version.ToString(), "1.0.0.47");

    // Reads the version from the file on disk and must agree with what the running program says of
    // itself. The result is optional, because a file may carry no version.
    const std::optional<TFileVersion> own = FileVersionOf(ProgramFilePath());
    ASSERT_TRUE(own.has_value());
    EXPECT_EQ(*own, version);

    QTemporaryDir folder;
    const QString link = folder.path() + "/link-to-program";
    ASSERT_TRUE(QFile::link(ProgramFilePath(), link));
    EXPECT_TRUE(FileVersionOf(link).has_value()) << "links are resolved";

    // Two bytes that merely begin like a Windows program: the file exists but holds no version, so
    // the result is empty, as it is for a missing file and an empty path.
    rtltest::WriteAll(folder.path() + "/other.exe", "MZ");
    EXPECT_FALSE(FileVersionOf(folder.path() + "/other.exe").has_value());
    EXPECT_FALSE(FileVersionOf(folder.path() + "/missing").has_value());
    EXPECT_FALSE(FileVersionOf("").has_value());
}
