// INI files with Windows profile semantics.
#include "platform/rtl/IniFiles.h"

#include "platform/rtl/RtlTestSupport.h"

#include <csignal>
#include <sys/resource.h>

namespace {

const QByteArray Fixture =
    "; Wirelook settings\r\n"
    "[Form1]\r\n"
    "Width=456\r\n"
    "Top = 10\r\n"
    "\r\n"
    "[set]\r\n"
    "use_wifi=1\r\n"
    "; the port the user chose\r\n"
    "com_port = \"COM3\"\r\n"
    "remote_ip='10.0.0.7'\r\n"
    "\r\n"
    "[other]\r\n"
    "x=1\r\n";

// The fixture with line index replaced by text (a reference model of an in-place write).
QByteArray FixtureWith(int index, const QByteArray& text, bool insert = false)
{
    QList<QByteArray> lines = Fixture.split('\n');
    lines.removeLast();  // after the final line break
    if (insert)
        lines.insert(index, text + '\r');
    else
        lines[index] = text + '\r';
    return lines.join('\n') + '\n';
}

class IniFile : public rtltest::TempFolderTest {
protected:
    void SetUp() override
    {
        FName = Path("Wirelook.ini");
        rtltest::WriteAll(FName, Fixture);
    }
    QByteArray Content() const { return rtltest::ReadAll(FName); }
    QString FName;
};

// Makes every file write of this process fail past a few bytes while it lives.
class FileSizeLimit {
public:
    FileSizeLimit()
    {
        ::getrlimit(RLIMIT_FSIZE, &FSaved);
        FOldHandler = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = FSaved;
        tiny.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &FSaved);
        ::signal(SIGXFSZ, FOldHandler);
    }

private:
    struct rlimit FSaved;
    sighandler_t FOldHandler;
};

}  // namespace

TEST_F(IniFile, ReadsSectionsAndKeysWithoutCaseTrimmedAndUnquoted)
{
    TIniFile ini(FName);
    EXPECT_EQ(ini.FileName(), FName);
    EXPECT_EQ(ini.ReadString("SET", "COM_PORT", ""), "COM3");
    EXPECT_EQ(ini.ReadString("set", "remote_ip", ""), "10.0.0.7");
    EXPECT_EQ(ini.ReadString("form1", "top", ""), "10");
    EXPECT_EQ(ini.ReadInteger("Form1", "Width", 0), 456);
    EXPECT_EQ(ini.ReadString("set", "missing", "default"), "default");
    EXPECT_EQ(ini.ReadString("nosection", "x", "default"), "default");
    EXPECT_EQ(ini.ReadString("set", "; the port the user chose", "none"), "none") << "comments are no keys";
}

TEST_F(IniFile, QuotesAreRemovedOnlyWhenTheyEnclose)
{
    const std::pair<const char*, const char*> cases[] = {
        {"\"quoted value\"", "quoted value"},
        {"'single'", "single"},
        {"\"unbalanced", "\"unbalanced"},
        {"'mixed\"", "'mixed\""},
        {"  spaced out  ", "spaced out"},
        {"\"\"", ""},
        {"a=b", "a=b"},
        {"", ""},
    };
    for (const auto& [stored, expected] : cases) {
        rtltest::WriteAll(FName, QByteArray("[s]\r\nkey = ") + stored + "\r\n");
        EXPECT_EQ(TIniFile(FName).ReadString("s", "key", "default"), expected) << stored;
    }
}

TEST_F(IniFile, WritingAKeyChangesOnlyItsLine)
{
    TIniFile ini(FName);
    ini.WriteString("SET", "Com_Port", "COM7");
    EXPECT_EQ(Content(), FixtureWith(8, "Com_Port=COM7"));
    EXPECT_EQ(ini.ReadString("set", "com_port", ""), "COM7");
}

TEST_F(IniFile, NewKeysGoToTheEndOfTheirSectionAndNewSectionsToTheEnd)
{
    TIniFile ini(FName);
    ini.WriteString("set", "remote_port", "8899");
    EXPECT_EQ(Content(), FixtureWith(10, "remote_port=8899", true)) << "before the blank line that ends the section";
    ini.WriteString("other", "y", "2");
    ini.WriteString("New Section", "k", "v");
    const QByteArray expected = FixtureWith(10, "remote_port=8899", true) + "y=2\r\n\r\n[New Section]\r\nk=v\r\n";
    EXPECT_EQ(Content(), expected);
}

TEST_F(IniFile, IntegersAndBooleans)
{
    rtltest::WriteAll(FName,
                      "[n]\r\ndecimal=12\r\nhex=$1F\r\ncee=0x10\r\nnegative=-4\r\ntext=abc\r\ntail=12abc\r\nempty=\r\n"
                      "one=1\r\nzero=0\r\ntwo=2\r\nyes=yes\r\n");
    TIniFile ini(FName);
    const std::pair<const char*, int> integers[] = {{"decimal", 12}, {"hex", 31},   {"cee", 16},  {"negative", -4},
                                                    {"text", -1},    {"tail", -1},  {"empty", -1}, {"missing", -1}};
    for (const auto& [key, expected] : integers)
        EXPECT_EQ(ini.ReadInteger("n", key, -1), expected) << key;
    const std::tuple<const char*, bool, bool> booleans[] = {
        {"one", false, true}, {"zero", true, false}, {"two", false, true}, {"yes", true, true}, {"yes", false, false},
        {"missing", true, true}};
    for (const auto& [key, defaultValue, expected] : booleans)
        EXPECT_EQ(ini.ReadBool("n", key, defaultValue), expected) << key;

    rtltest::WriteAll(FName, "");
    ini.WriteBool("set", "use_wifi", true);
    ini.WriteBool("set", "other", false);
    ini.WriteInteger("set", "count", -7);
    ini.WriteFloat("set", "ratio", 1.5);
    EXPECT_EQ(Content(), "[set]\r\nuse_wifi=1\r\nother=0\r\ncount=-7\r\nratio=1.5\r\n");
    EXPECT_DOUBLE_EQ(ini.ReadFloat("set", "ratio", 0), 1.5);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("set", "use_wifi", 0), 1.0);
    EXPECT_DOUBLE_EQ(ini.ReadFloat("n", "missing", 2.5), 2.5);
}

TEST_F(IniFile, SectionListsAndDeletion)
{
    TIniFile ini(FName);
    TStringList strings;
    ini.ReadSections(strings);
    EXPECT_EQ(strings.ToStringList(), QStringList({"Form1", "set", "other"}));
    ini.ReadSection("SET", strings);
    EXPECT_EQ(strings.ToStringList(), QStringList({"use_wifi", "com_port", "remote_ip"}));
    ini.ReadSectionValues("set", strings);
    EXPECT_EQ(strings.ToStringList(), QStringList({"use_wifi=1", "com_port=COM3", "remote_ip=10.0.0.7"}));
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    EXPECT_FALSE(ini.SectionExists("none"));
    EXPECT_TRUE(ini.ValueExists("set", "USE_WIFI"));
    EXPECT_FALSE(ini.ValueExists("set", "nothing"));

    ini.DeleteKey("set", "USE_WIFI");
    EXPECT_FALSE(ini.ValueExists("set", "use_wifi"));
    ini.EraseSection("Form1");
    QByteArray expected = Fixture;
    expected.replace("[Form1]\r\nWidth=456\r\nTop = 10\r\n\r\n", "");
    expected.replace("use_wifi=1\r\n", "");
    EXPECT_EQ(Content(), expected);
    const QByteArray before = Content();
    ini.DeleteKey("set", "nothing");
    ini.EraseSection("nothing");
    EXPECT_EQ(Content(), before);

    rtltest::WriteAll(FName, "[empty]\r\n; only a comment\r\n");
    EXPECT_FALSE(ini.SectionExists("empty")) << "a section without keys does not count";
}

TEST_F(IniFile, MissingFileReadsEmptyAndIsCreatedWithCrLf)
{
    TIniFile ini(Path("new.ini"));
    EXPECT_EQ(ini.ReadString("set", "com_port", "COM1"), "COM1");
    EXPECT_FALSE(ini.ReadBool("set", "use_wifi", false));
    TStringList strings;
    strings.Add("stale");
    ini.ReadSections(strings);
    EXPECT_EQ(strings.Count(), 0);
    ini.WriteString("set", "com_port", "COM2");
    EXPECT_EQ(rtltest::ReadAll(Path("new.ini")), "[set]\r\ncom_port=COM2\r\n");
}

TEST_F(IniFile, ExistingLineEndsAndEncodingAreKept)
{
    rtltest::WriteAll(FName, "[a]\nk=1\n");
    TIniFile ini(FName);
    ini.WriteString("a", "j", "2");
    EXPECT_EQ(Content(), "[a]\nk=1\nj=2\n");

    rtltest::WriteAll(FName, "\xEF\xBB\xBF[a]\r\nname=Zażółć\r\n");
    ini.WriteString("a", "city", QString::fromUtf8("Kraków"));
    EXPECT_EQ(Content(), "\xEF\xBB\xBF[a]\r\nname=Zażółć\r\ncity=Kraków\r\n");
    EXPECT_EQ(ini.ReadString("a", "name", ""), QString::fromUtf8("Zażółć"));

    rtltest::WriteAll(FName, "[a]\r\nname=caf\xE9\r\n");
    EXPECT_EQ(ini.ReadString("a", "name", ""), QString::fromUtf8("café"));
    ini.WriteString("a", "x", "y");
    EXPECT_EQ(Content(), "[a]\r\nname=caf\xE9\r\nx=y\r\n") << "8-bit text stays 8-bit";
}

TEST_F(IniFile, AFileThatIsNotTextStillReads)
{
    QByteArray junk;
    for (int i = 0; i < 512; ++i)
        junk.append(char((i * 37) & 0xFF));
    rtltest::WriteAll(FName, junk + "\r\n[s]\r\nk=v\r\n");
    TIniFile ini(FName);
    EXPECT_EQ(ini.ReadString("s", "k", ""), "v");
    TStringList strings;
    ini.ReadSections(strings);
    ini.WriteString("s", "k", "w");
    EXPECT_EQ(ini.ReadString("s", "k", ""), "w");
    EXPECT_TRUE(Content().startsWith(junk.left(10))) << "the other bytes survive";
}

TEST_F(IniFile, AValueCannotAddLines)
{
    TIniFile ini(FName);
    ini.WriteString("set", "com_port", "COM1\r\n[evil]\r\nkey=1");
    EXPECT_FALSE(ini.SectionExists("evil"));
    EXPECT_EQ(ini.ReadString("set", "com_port", ""), "COM1  [evil]  key=1");
}

TEST_F(IniFile, AFailedWriteRaisesAndKeepsTheOldFile)
{
    // Under a regular file no folder can exist, whoever runs the test.
    const QString impossible = FName + "/x.ini";
    TIniFile bad(impossible);
    try {
        bad.WriteString("set", "k", "v");
        FAIL() << "no exception";
    } catch (const EIniFileException& error) {
        EXPECT_EQ(error.Message(), "Unable to write to " + impossible);
    }
    EXPECT_EQ(Content(), Fixture);

    // A write the system cuts short leaves the old file whole.
    TIniFile ini(FName);
    {
        FileSizeLimit limit;
        EXPECT_THROW(ini.WriteString("set", "com_port", "COM9"), EIniFileException);
        EXPECT_THROW(ini.EraseSection("other"), EIniFileException);
        EXPECT_THROW(ini.DeleteKey("set", "use_wifi"), EIniFileException);
    }
    EXPECT_EQ(Content(), Fixture);
    EXPECT_EQ(QDir(FFolder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Wirelook.ini"})
        << "no temporary file is left behind";
}
