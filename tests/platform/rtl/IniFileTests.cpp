// INI files with Windows profile semantics.
#include "platform/rtl/IniFiles.h"

#include "platform/rtl/Registry.h"
#include "platform/rtl/RtlTestSupport.h"

#include <QDir>

#include <csignal>
#include <sys/resource.h>

namespace {

// Drives the INI and registry stores through their public calls and compares the results with
// exact file bytes, so a stray change to a comment, blank line, line end or encoding fails a test.
// TIniFile comes first, checked against a line-based model of the fixture file. It then serves as
// the reference for TMemIniFile, which keeps its changes in memory until UpdateFile or an
// auto-saving destructor. One round trip through the common interface covers the in-memory and
// registry stores. The scoped helpers alter process-wide state and restore it in their
// destructors, so the order of declarations and the ends of blocks matter.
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
    // Splitting at '\n' leaves the '\r' on each element, so callers pass text without a line end.
    // Indexes start at 0: 5 is [set], 6 use_wifi, 8 com_port, 10 the blank line after remote_ip.
    QList<QByteArray> lines = Fixture.split('\n');
    // Kept, the empty last element would give the joined text one line break too many.
    lines.removeLast();  // after the final line break
    // Inserting moves the line at index down: index 10 puts the new text between remote_ip and the
    // blank line.
    if (insert)
        lines.insert(index, text + '\r');
    else
        lines[index] = text + '\r';
    // join puts '\n' only between elements, so the last line needs its own.
    return lines.join('\n') + '\n';
}

// GoogleTest builds a new fixture object for each test, so the file is written afresh before each
// body and no test sees the changes of another.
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
    // The limit covers the whole process, including test output redirected to a regular file, so
    // the scope should hold just the calls that have to fail.
    FileSizeLimit()
    {
        ::getrlimit(RLIMIT_FSIZE, &FSaved);
        // Crossing the limit raises SIGXFSZ, whose default action ends the process. With the
        // signal ignored, the write call returns an error that the store can report.
        FOldHandler = ::signal(SIGXFSZ, SIG_IGN);
        struct rlimit tiny = FSaved;
        // Only the soft limit drops. An unprivileged process may raise it again up to the hard
        // limit, but could not undo a lowered hard limit.
        tiny.rlim_cur = 8;
        ::setrlimit(RLIMIT_FSIZE, &tiny);
    }
    // The limit is restored before the handler, so SIGXFSZ stays ignored for as long as the tiny
    // limit applies.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &FSaved);
        ::signal(SIGXFSZ, FOldHandler);
    }

private:
    struct rlimit FSaved;
    sighandler_t FOldHandler;
};

} // namespace

TEST_F(IniFile, ReadsSectionsAndKeysWithoutCaseTrimmedAndUnquoted)
{
    TIniFile ini(FName);
    EXPECT_EQ(ini.FileName(), FName);
    // The file has [set] and com_port = "COM3", so this one call covers case, the spaces around
    // '=' and the double quotes.
    EXPECT_EQ(ini.ReadString("SET", "COM_PORT", ""), "COM3");
    EXPECT_EQ(ini.ReadString("set", "remote_ip", ""), "10.0.0.7");
    EXPECT_EQ(ini.ReadString("form1", "top", ""), "10");
    EXPECT_EQ(ini.ReadInteger("Form1", "Width", 0), 456);
    EXPECT_EQ(ini.ReadString("set", "missing", "default"), "default");
    EXPECT_EQ(ini.ReadString("nosection", "x", "default"), "default");
    // The name is the exact text of a comment line. A parser that took the line for a key without
    // a value would return an empty string instead of the default.
    EXPECT_EQ(ini.ReadString("set", "; the port the user chose", "none"), "none") << "comments are no keys";
}

TEST_F(IniFile, QuotesAreRemovedOnlyWhenTheyEnclose)
{
    // Each pair holds the text after "key = " and the value expected back. Quotes come off only
    // when the same character stands at both ends, so 'mixed" keeps both of its marks.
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
        // The default differs from each expected value, so the two empty cases prove that a key
        // with an empty value counts as present.
        EXPECT_EQ(TIniFile(FName).ReadString("s", "key", "default"), expected) << stored;
    }
}

TEST_F(IniFile, WritingAKeyChangesOnlyItsLine)
{
    TIniFile ini(FName);
    ini.WriteString("SET", "Com_Port", "COM7");
    // The old line was com_port = "COM3". The new one takes the key's spelling from the call and
    // has no spaces or quotes, while the header stays [set] although the call said SET.
    EXPECT_EQ(Content(), FixtureWith(8, "Com_Port=COM7"));
    EXPECT_EQ(ini.ReadString("set", "com_port", ""), "COM7");
}

TEST_F(IniFile, NewKeysGoToTheEndOfTheirSectionAndNewSectionsToTheEnd)
{
    TIniFile ini(FName);
    ini.WriteString("set", "remote_port", "8899");
    EXPECT_EQ(Content(), FixtureWith(10, "remote_port=8899", true)) << "before the blank line that ends the section";
    // [other] is the last section and no blank line follows it, so y=2 lands at the very end of
    // the file.
    ini.WriteString("other", "y", "2");
    ini.WriteString("New Section", "k", "v");
    // The fixture ends with x=1, so y=2 follows it directly. A blank line then separates the new
    // section from the old text.
    const QByteArray expected = FixtureWith(10, "remote_port=8899", true) + "y=2\r\n\r\n[New Section]\r\nk=v\r\n";
    EXPECT_EQ(Content(), expected);
}

TEST_F(IniFile, IntegersAndBooleans)
{
    // $1F is 1 * 16 + 15 = 31 and 0x10 is 16. For tail=12abc the default is expected, not the
    // leading 12: a number has to fill the whole value.
    rtltest::WriteAll(FName,
                      "[n]\r\ndecimal=12\r\nhex=$1F\r\ncee=0x10\r\nnegative=-4\r\ntext=abc\r\ntail=12abc\r\nempty=\r\n"
                      "one=1\r\nzero=0\r\ntwo=2\r\nyes=yes\r\n");
    TIniFile ini(FName);
    const std::pair<const char*, int> integers[] = {{"decimal", 12}, {"hex", 31},   {"cee", 16},  {"negative", -4},
                                                    {"text", -1},    {"tail", -1},  {"empty", -1}, {"missing", -1}};
    for (const auto& [key, expected] : integers)
        EXPECT_EQ(ini.ReadInteger("n", key, -1), expected) << key;
    // Each entry is key, default, expected. "yes" appears with both defaults because a text that
    // is no number has to return whichever default was passed. 2 counts as true because it is not
    // zero.
    const std::tuple<const char*, bool, bool> booleans[] = {
        {"one", false, true}, {"zero", true, false}, {"two", false, true}, {"yes", true, true}, {"yes", false, false},
        {"missing", true, true}};
    for (const auto& [key, defaultValue, expected] : booleans)
        EXPECT_EQ(ini.ReadBool("n", key, defaultValue), expected) << key;

    // The file is emptied under the live object. The text expected below has no trace of [n], so
    // the object has to work from the file's present content.
    rtltest::WriteAll(FName, "");
    ini.WriteBool("set", "use_wifi", true);
    ini.WriteBool("set", "other", false);
    ini.WriteInteger("set", "count", -7);
    ini.WriteFloat("set", "ratio", 1.5);
    // In an empty file the new section gets no blank line in front, unlike a section added after
    // existing text.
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
    // The list still holds the section names here, so the exact comparison also proves that the
    // call replaces old entries. Names come back in file order and spelling.
    ini.ReadSection("SET", strings);
    EXPECT_EQ(strings.ToStringList(), QStringList({"use_wifi", "com_port", "remote_ip"}));
    ini.ReadSectionValues("set", strings);
    // The values are the cleaned ones that ReadString gives, not the raw lines: com_port = "COM3"
    // becomes com_port=COM3.
    EXPECT_EQ(strings.ToStringList(), QStringList({"use_wifi=1", "com_port=COM3", "remote_ip=10.0.0.7"}));
    EXPECT_TRUE(ini.SectionExists("OTHER"));
    EXPECT_FALSE(ini.SectionExists("none"));
    EXPECT_TRUE(ini.ValueExists("set", "USE_WIFI"));
    EXPECT_FALSE(ini.ValueExists("set", "nothing"));

    ini.DeleteKey("set", "USE_WIFI");
    EXPECT_FALSE(ini.ValueExists("set", "use_wifi"));
    ini.EraseSection("Form1");
    QByteArray expected = Fixture;
    // Erasing removes the header and the lines up to the next header, including the blank line.
    // The comment above [Form1] stays, as does the one above com_port.
    expected.replace("[Form1]\r\nWidth=456\r\nTop = 10\r\n\r\n", "");
    expected.replace("use_wifi=1\r\n", "");
    EXPECT_EQ(Content(), expected);
    const QByteArray before = Content();
    // Deleting something that does not exist must neither throw nor change a byte of the file.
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
    // The old entry shows that the list is cleared even when there is no file to read.
    strings.Add("stale");
    ini.ReadSections(strings);
    EXPECT_EQ(strings.Count(), 0);
    ini.WriteString("set", "com_port", "COM2");
    EXPECT_EQ(rtltest::ReadAll(Path("new.ini")), "[set]\r\ncom_port=COM2\r\n");
}

TEST_F(IniFile, ExistingLineEndsAndEncodingAreKept)
{
    // The file has bare '\n' line ends, so the added line must end the same way and not with the
    // "\r\n" of a new file.
    rtltest::WriteAll(FName, "[a]\nk=1\n");
    TIniFile ini(FName);
    ini.WriteString("a", "j", "2");
    EXPECT_EQ(Content(), "[a]\nk=1\nj=2\n");

    // The first three bytes are the UTF-8 byte order mark. It has to stay in front, and the added
    // city has to be written as UTF-8 like the name above it.
    rtltest::WriteAll(FName, "\xEF\xBB\xBF[a]\r\nname=Zażółć\r\n");
    ini.WriteString("a", "city", QString::fromUtf8("Kraków"));
    EXPECT_EQ(Content(), "\xEF\xBB\xBF[a]\r\nname=Zażółć\r\ncity=Kraków\r\n");
    EXPECT_EQ(ini.ReadString("a", "name", ""), QString::fromUtf8("Zażółć"));

    // A lone E9 byte before '\r' is not valid UTF-8, so the file has to be read as 8-bit text,
    // where E9 is é. Written back as UTF-8 it would turn into the two bytes C3 A9.
    rtltest::WriteAll(FName, "[a]\r\nname=caf\xE9\r\n");
    EXPECT_EQ(ini.ReadString("a", "name", ""), QString::fromUtf8("café"));
    ini.WriteString("a", "x", "y");
    EXPECT_EQ(Content(), "[a]\r\nname=caf\xE9\r\nx=y\r\n") << "8-bit text stays 8-bit";
}

TEST_F(IniFile, AFileThatIsNotTextStillReads)
{
    QByteArray junk;
    // 37 is odd, so 256 steps in a row reach each byte value once, and 512 steps give each value
    // twice. Zero bytes, lone line breaks and brackets are thus among them.
    for (int i = 0; i < 512; ++i)
        junk.append(char((i * 37) & 0xFF));
    rtltest::WriteAll(FName, junk + "\r\n[s]\r\nk=v\r\n");
    TIniFile ini(FName);
    EXPECT_EQ(ini.ReadString("s", "k", ""), "v");
    TStringList strings;
    // The names found in the junk do not matter; the call just has to return.
    ini.ReadSections(strings);
    ini.WriteString("s", "k", "w");
    EXPECT_EQ(ini.ReadString("s", "k", ""), "w");
    // The first ten bytes are 0, 37, 74, 111, 148, 185, 222, 3, 40 and 77. They include a zero
    // byte and values above 127, which a lossy text conversion would change.
    EXPECT_TRUE(Content().startsWith(junk.left(10))) << "the other bytes survive";
}

TEST_F(IniFile, AValueCannotAddLines)
{
    TIniFile ini(FName);
    ini.WriteString("set", "com_port", "COM1\r\n[evil]\r\nkey=1");
    EXPECT_FALSE(ini.SectionExists("evil"));
    // Each '\r' and each '\n' becomes one space, which explains the double spaces. The value stays
    // on one line, so [evil] never becomes a header.
    EXPECT_EQ(ini.ReadString("set", "com_port", ""), "COM1  [evil]  key=1");
}

TEST_F(IniFile, AFailedWriteRaisesAndKeepsTheOldFile)
{
    // Under a regular file no folder can exist, whoever runs the test.
    const QString impossible = FName + "/x.ini";
    // Creating the object does not touch the disk in a way that fails; the error belongs to the
    // first write.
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
        // The block ends the limit before the checks below. The fixture is far longer than 8
        // bytes, even with a section or key removed, so the three calls all fail.
        FileSizeLimit limit;
        EXPECT_THROW(ini.WriteString("set", "com_port", "COM9"), EIniFileException);
        EXPECT_THROW(ini.EraseSection("other"), EIniFileException);
        EXPECT_THROW(ini.DeleteKey("set", "use_wifi"), EIniFileException);
    }
    EXPECT_EQ(Content(), Fixture);
    // Hidden files are listed too, so a leftover temporary file whose name starts with a dot would
    // also be found.
    EXPECT_EQ(QDir(FFolder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"Wirelook.ini"})
        << "no temporary file is left behind";
}

// ---- The stores behind TCustomIniFile: the INI file in memory and the registry store ----

namespace {

// Collects what HandleUnraisableException is given while it lives.
class UnraisableLog {
public:
    // The handler is a plain function without an object, so the messages are static and two logs
    // alive at once would share them.
    UnraisableLog() { FPrevious = SetUnraisableExceptionHandler(&Record); }
    ~UnraisableLog()
    {
        SetUnraisableExceptionHandler(FPrevious);
        // Cleared because the list outlives the object; the next log would otherwise start with
        // old messages.
        Messages().clear();
    }
    static QStringList& Messages()
    {
        static QStringList messages;
        return messages;
    }

private:
    static void Record(std::exception_ptr error)
    {
        try {
            // An exception_ptr does not show its type, so rethrowing is the way to reach the
            // message.
            std::rethrow_exception(error);
        } catch (const Exception& exception) {
            Messages().append(exception.Message());
        } catch (...) {
            // Foreign exceptions leave a mark as well, so a comparison with the expected list
            // fails instead of missing them.
            Messages().append("?");
        }
    }
    TUnraisableExceptionHandler FPrevious = nullptr;
};

// Makes the current folder another one while it lives.
class CurrentFolder {
public:
    explicit CurrentFolder(const QString& folder)
        : FSaved(QDir::currentPath())
    {
        // The folder is process-wide. FSaved was filled in the initialiser list, before this
        // change, and nested objects unwind in reverse order.
        QDir::setCurrent(folder);
    }
    ~CurrentFolder() { QDir::setCurrent(FSaved); }

private:
    QString FSaved;
};

// Every store through the common interface: what one writes, it reads back.
void ExpectRoundTrip(TCustomIniFile& store)
{
    // The store must start empty, because the lists compared below are exact. At the end Layout
    // keeps Name1, tbFile.Visible and tbEdit.Visible, which the callers check afterwards.
    store.WriteString("Layout", "Name1", "tbFile");
    store.WriteInteger("Layout", "tbFile.Left", -12);
    store.WriteBool("Layout", "tbFile.Visible", true);
    store.WriteBool("Layout", "tbEdit.Visible", false);
    store.WriteString("Other", "Key", "value");
    EXPECT_EQ(store.ReadString("layout", "NAME1", ""), "tbFile");
    EXPECT_EQ(store.ReadInteger("Layout", "tbFile.Left", 0), -12);
    EXPECT_TRUE(store.ReadBool("Layout", "tbFile.Visible", false));
    EXPECT_FALSE(store.ReadBool("Layout", "tbEdit.Visible", true));
    EXPECT_EQ(store.ReadInteger("Layout", "missing", 7), 7);
    EXPECT_EQ(store.ReadString("Missing", "Name1", "default"), "default");
    EXPECT_TRUE(store.ValueExists("LAYOUT", "tbfile.left"));
    EXPECT_FALSE(store.ValueExists("Layout", "missing"));
    EXPECT_TRUE(store.SectionExists("Other"));

    store.WriteInteger("Layout", "tbFile.Left", 30);
    EXPECT_EQ(store.ReadInteger("Layout", "tbFile.Left", 0), 30) << "a second write replaces the value";

    TStringList strings;
    store.ReadSection("Layout", strings);
    QStringList keys = strings.ToStringList();
    // The order of enumeration is not part of the common contract, so both lists are sorted before
    // they are compared.
    keys.sort(Qt::CaseInsensitive);
    EXPECT_EQ(keys, QStringList({"Name1", "tbEdit.Visible", "tbFile.Left", "tbFile.Visible"}));
    store.ReadSections(strings);
    QStringList sections = strings.ToStringList();
    sections.sort(Qt::CaseInsensitive);
    EXPECT_EQ(sections, QStringList({"Layout", "Other"}));

    store.DeleteKey("layout", "TBFILE.LEFT");
    EXPECT_FALSE(store.ValueExists("Layout", "tbFile.Left"));
    EXPECT_EQ(store.ReadInteger("Layout", "tbFile.Left", -1), -1);
    // A missing key, a missing section and, further down, erasing a missing section must pass
    // without an exception.
    store.DeleteKey("Layout", "missing");
    store.DeleteKey("Missing", "missing");
    store.EraseSection("OTHER");
    EXPECT_FALSE(store.SectionExists("Other"));
    EXPECT_EQ(store.ReadString("Other", "Key", "gone"), "gone");
    store.EraseSection("Missing");
    EXPECT_EQ(store.ReadString("Layout", "Name1", ""), "tbFile") << "other sections stay";
}

// GoogleTest names a suite after its fixture class, so the empty subclass gives these tests their
// own suite with the same set-up.
class MemIniFile : public IniFile { };

class RegistryIniFile : public rtltest::TempFolderTest {
protected:
    // FFolder belongs to the base class, so it exists before FConfig uses its path.
    RegistryIniFile()
        : FConfig("WIRELOOK_CONFIG_DIR", FFolder.path().toUtf8() + "/config")
    {
    }
    rtltest::TEnvironmentOverride FConfig;
};

} // namespace

TEST_F(MemIniFile, RoundTripsAndWritesOnlyOnUpdateFile)
{
    const QString name = Path("layout.ini");
    TMemIniFile ini(name);
    EXPECT_FALSE(ini.Modified());
    ExpectRoundTrip(ini);
    EXPECT_TRUE(ini.Modified());
    EXPECT_FALSE(QFile::exists(name)) << "nothing is written before UpdateFile";
    ini.UpdateFile();
    EXPECT_FALSE(ini.Modified());
    // Other was written after Layout, with a blank line in front. Erasing it takes its header and
    // key but leaves that blank line at the end.
    EXPECT_EQ(rtltest::ReadAll(name), "[Layout]\r\nName1=tbFile\r\ntbFile.Visible=1\r\ntbEdit.Visible=0\r\n\r\n")
        << "the blank line before the erased section stays, as with TIniFile";

    TMemIniFile again(name);
    EXPECT_EQ(again.ReadString("Layout", "Name1", ""), "tbFile");
    EXPECT_EQ(again.SectionCount(), 1);
    EXPECT_EQ(TMemIniFile(FName).ReadString("set", "com_port", ""), "COM3") << "an existing file is read";
}

TEST_F(MemIniFile, TheWholeFileIsWrittenAsTIniFileWouldWriteIt)
{
    // The same changes through TIniFile, line by line, are the reference: comments, blank
    // lines, line ends and encoding stay as they were.
    const QByteArray fixtures[] = {Fixture, QByteArray(Fixture).replace("\r\n", "\n"),
        "\xEF\xBB\xBF; note\n[a]\nname=Zażółć\n\n[b]\nk=1\n", "[a]\r\nname=caf\xE9\r\n", ""};
    for (const QByteArray& fixture : fixtures) {
        const QString reference = Path("reference.ini");
        rtltest::WriteAll(FName, fixture);
        rtltest::WriteAll(reference, fixture);
        TMemIniFile memory(FName);
        TIniFile disk(reference);
        // The casts give both list elements one type; the two different pointer types alone would
        // not let the loop deduce one.
        for (TCustomIniFile* store : {static_cast<TCustomIniFile*>(&memory), static_cast<TCustomIniFile*>(&disk)}) {
            // The same calls take different paths in each text. For example, com_port is replaced
            // in the first two, but needs a new [set] section in the others.
            store->WriteString("set", "com_port", "COM9");
            store->WriteString("a", "city", QString::fromUtf8("Kraków"));
            store->WriteInteger("New", "n", 5);
            store->DeleteKey("Form1", "Top");
            store->EraseSection("other");
            store->EraseSection("b");
        }
        // The TIniFile copy was written during the calls above, the other one only here.
        memory.UpdateFile();
        EXPECT_EQ(Content(), rtltest::ReadAll(reference)) << fixture.constData();
    }
    EXPECT_EQ(
        QDir(FFolder.path()).entryList(QDir::Files | QDir::Hidden), QStringList({"reference.ini", "Wirelook.ini"}))
        << "no temporary file is left behind";
}

TEST_F(MemIniFile, AutoSaveWritesAChangedCopyWhenFreed)
{
    struct Case {
        bool AutoSave;
        bool Change;
        bool Written;
    };
    // The last column is true only when AutoSave and Change both are.
    const Case cases[] = {{false, true, false}, {true, true, true}, {true, false, false}, {false, false, false}};
    for (const Case& test : cases) {
        rtltest::WriteAll(FName, Fixture);
        {
            TMemIniFile ini(FName);
            EXPECT_FALSE(ini.AutoSave()) << "off by default";
            ini.SetAutoSave(test.AutoSave);
            if (test.Change)
                ini.WriteInteger("set", "use_wifi", 0);
            // With the file gone, its existence after the block can only come from the destructor.
            QFile::remove(FName);
        }
        EXPECT_EQ(QFile::exists(FName), test.Written) << test.AutoSave << test.Change;
        if (test.Written) {
            EXPECT_EQ(Content(), FixtureWith(6, "use_wifi=0"));
        }
    }

    // A copy that was saved is unchanged until the next write.
    rtltest::WriteAll(FName, Fixture);
    {
        TMemIniFile ini(FName);
        ini.SetAutoSave(true);
        ini.EraseSection("other");
        // UpdateFile clears the modified state, so the destructor has nothing to save although
        // AutoSave is on.
        ini.UpdateFile();
        QFile::remove(FName);
    }
    EXPECT_FALSE(QFile::exists(FName));
}

TEST_F(MemIniFile, AFileThatCannotBeWrittenRaisesOnlyFromUpdateFile)
{
    // Declared outside the inner block so that it is still installed when the destructor of ini
    // reports its failure.
    UnraisableLog log;
    const QString impossible = FName + "/x.ini";
    {
        TMemIniFile ini(impossible);
        ini.SetAutoSave(true);
        ini.WriteString("s", "k", "v");
        EXPECT_EQ(ini.ReadString("s", "k", ""), "v");
        try {
            ini.UpdateFile();
            FAIL() << "no exception";
        } catch (const EIniFileException& error) {
            EXPECT_EQ(error.Message(), "Unable to write to " + impossible);
        }
        EXPECT_TRUE(ini.Modified()) << "the copy is still unsaved";
    }
    // There is exactly one message: the explicit UpdateFile threw to its caller, and the second
    // attempt in the destructor went to the handler.
    EXPECT_EQ(UnraisableLog::Messages(), QStringList {"Unable to write to " + impossible})
        << "the destructor hands its failure to the guard";

    // A write the system cuts short leaves the old file whole.
    {
        TMemIniFile ini(FName);
        ini.WriteString("set", "com_port", "COM9");
        // The limit ends before ini is destroyed. AutoSave is off here, so the destructor does not
        // try the write again.
        FileSizeLimit limit;
        EXPECT_THROW(ini.UpdateFile(), EIniFileException);
    }
    EXPECT_EQ(Content(), Fixture);
}

TEST_F(MemIniFile, RelativeNamesStartInTheCurrentFolderAndBackslashSeparates)
{
    QDir(FFolder.path()).mkpath("sub");
    const QString relative = "sub\\layout.ini";
    {
        CurrentFolder here(FFolder.path());
        TMemIniFile memory(relative);
        // The name comes back as it was given, with its backslash and without the folder.
        EXPECT_EQ(memory.FileName(), relative);
        memory.WriteInteger("s", "k", 1);
        memory.UpdateFile();
        TIniFile disk(relative);
        EXPECT_EQ(disk.ReadInteger("s", "k", 0), 1) << "TIniFile follows the same rule";
        disk.WriteInteger("s", "j", 2);
    }
    // k=1 came from the copy in memory and j=2 from TIniFile, so both names led to the same file.
    EXPECT_EQ(rtltest::ReadAll(Path("sub/layout.ini")), "[s]\r\nk=1\r\nj=2\r\n");

    // The folder counts when the object is made, not when the copy is written.
    {
        CurrentFolder here(FFolder.path());
        TMemIniFile memory("late.ini");
        memory.WriteInteger("s", "k", 1);
        // Declared last, so it is undone first, and the current folder passes through the test
        // folder back to the original one.
        CurrentFolder elsewhere(Path("sub"));
        memory.UpdateFile();
    }
    EXPECT_TRUE(QFile::exists(Path("late.ini")));
    EXPECT_FALSE(QFile::exists(Path("sub/late.ini")));
}

TEST_F(RegistryIniFile, RoundTripsUnderTheCurrentUserKey)
{
    TRegistryIniFile store("Software\\Wirelook\\Toolbars");
    EXPECT_FALSE(store.SectionExists("Layout"));
    ExpectRoundTrip(store);

    // Integers and Booleans are DWORD values, strings string values, at HKCU\<file>\<section>.
    TRegistry registry(KEY_READ);
    // Layout still exists because the round trip erased only Other. The leading backslash makes
    // the path start at the root.
    ASSERT_TRUE(registry.OpenKeyReadOnly("\\Software\\Wirelook\\Toolbars\\Layout"));
    EXPECT_EQ(registry.GetDataType("tbFile.Visible"), rdInteger);
    EXPECT_EQ(registry.GetDataType("Name1"), rdString);
    EXPECT_EQ(registry.ReadString("Name1"), "tbFile");
}

TEST_F(RegistryIniFile, IntegersAlsoReadFromDecimalStrings)
{
    TRegistryIniFile store("Software\\Wirelook");
    // The values are written directly so that the store meets types and texts its own integer
    // writes would not produce.
    TRegistry registry;
    ASSERT_TRUE(registry.OpenKey("\\Software\\Wirelook\\s", true));
    registry.WriteString("text", "42");
    registry.WriteString("negative", "-3");
    registry.WriteString("word", "abc");
    registry.WriteString("empty", "");
    registry.WriteInteger("dword", 7);
    registry.WriteBinaryData("binary", QByteArray("\x01\x02", 2));
    // Each entry is name, integer and text, read with the defaults -1 and "def". The empty string
    // fails as a number but is a valid text, and the binary value fits neither, so both defaults
    // come back.
    const std::tuple<const char*, int, const char*> cases[] = {
        {"text", 42, "42"},
        {"negative", -3, "-3"},
        {"word", -1, "abc"},
        {"empty", -1, ""},
        {"dword", 7, "7"},
        {"binary", -1, "def"},
        {"missing", -1, "def"},
    };
    for (const auto& [name, integer, text] : cases) {
        EXPECT_EQ(store.ReadInteger("s", name, -1), integer) << name;
        EXPECT_EQ(store.ReadString("s", name, "def"), text) << name;
    }
    EXPECT_TRUE(store.ReadBool("s", "dword", false));
    // "42" goes through the integer rule and is not zero, hence true.
    EXPECT_TRUE(store.ReadBool("s", "text", false));
    EXPECT_FALSE(store.ReadBool("s", "missing", false));
}

TEST_F(RegistryIniFile, AStoreThatCannotBeWrittenRaises)
{
    // Under a regular file no folder can exist, whoever runs the test.
    rtltest::WriteAll(Path("file"), "x");
    // Replaces the folder set by the fixture for the rest of this test.
    rtltest::TEnvironmentOverride config("WIRELOOK_CONFIG_DIR", Path("file/config").toUtf8());
    TRegistryIniFile store("Software\\Wirelook");
    // Reading from an unusable store gives the default; only the writes below raise.
    EXPECT_EQ(store.ReadInteger("s", "k", 5), 5);
    EXPECT_THROW(store.WriteInteger("s", "k", 1), ERegistryException);
    EXPECT_THROW(store.WriteString("s", "k", "v"), ERegistryException);
    EXPECT_THROW(store.WriteBool("s", "k", true), ERegistryException);
    // Neither call may throw, as there is nothing to remove. An escaping exception would fail the
    // test.
    store.EraseSection("s");
    store.DeleteKey("s", "k");
}
