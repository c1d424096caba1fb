// The style text file: the checked-in Office 2007 Luna file, round trips of every style, the
// style names, the value encodings and broken files.
#include "platform/core/Properties.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/CodePage.h"
#include "platform/rtl/SysUtils.h"
#include "ui/controls/VodGlowButton.h"
#include "ui/toolbar/VodToolBarStylers.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

using namespace VodToolBarStylers;

namespace {

// A file that cannot be opened reads as an empty array, just like an empty file, so a caller that
// depends on the content has to check for emptiness itself.
QByteArray ReadBytes(const QString& fileName)
{
    QFile file(fileName);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void WriteBytes(const QString& fileName, const QByteArray& bytes)
{
    QFile file(fileName);
    // A fatal assertion returns only from the function it stands in, which is why this helper
    // returns void. The calling test is marked as failed but runs on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// The message of the exception that action raises ("" when none).
QString RaisedMessage(const std::function<void()>& action)
{
    try {
        action();
    } catch (const Exception& e) {
        // Only Exception and its descendants become a message; anything else passes through and
        // fails the test. An Exception with an empty message would look the same as no exception.
        return e.Message();
    }
    return {};
}

// The test framework builds a new fixture for each test, so each has its own temporary folder and
// the tests can reuse file names. The folder is removed together with the fixture.
class StyleFileTest : public ::testing::Test {
protected:
    QString Path(const QString& name) const { return FDir.filePath(name); }

    // A Luna file as written, with its lines changed by edit (index 0 is line 1).
    QString LunaFileWith(const std::function<void(QStringList&)>& edit, const QString& name = "edited.style")
    {
        TVodToolBarOfficeStyler styler(nullptr);
        styler.SetStyle(bsOffice2007Luna);
        styler.SaveToFile(Path(name));
        // The text ends in CR LF, so the split leaves an empty last element: "a", CR LF, "b", CR
        // LF gives "a", "b" and "". It is dropped before the edit so that the last element is the
        // last real line, and removeLast in an edit takes away a line of the file.
        QStringList lines = QString::fromUtf8(ReadBytes(Path(name))).split(QStringLiteral("\r\n"));
        lines.removeLast(); // after the final CR LF
        edit(lines);
        // The joined lines need their closing CR LF put back, since join only writes separators
        // between elements. The result replaces the file the styler saved under the same name.
        WriteBytes(Path(name), (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8());
        return Path(name);
    }

    QTemporaryDir FDir;
};

TEST_F(StyleFileTest, LunaIsWrittenAsTheCheckedInFile)
{
    TVodToolBarOfficeStyler styler(nullptr);
    styler.SetStyle(bsOffice2007Luna);
    styler.SaveToFile(Path("luna.style"));
    const QByteArray golden = ReadBytes(QStringLiteral(WIRELOOK_TOOLBAR_TEST_DATA "/Office2007Luna.style"));
    // ReadBytes reports a missing file as empty, so this stops the test before it compares against
    // nothing.
    ASSERT_FALSE(golden.isEmpty());
    const QByteArray written = ReadBytes(Path("luna.style"));
    const QStringList goldenLines = QString::fromUtf8(golden).split(QStringLiteral("\r\n"));
    const QStringList writtenLines = QString::fromUtf8(written).split(QStringLiteral("\r\n"));
    EXPECT_EQ(writtenLines.size(), 305); // 304 lines, each ended by CR LF
    // Comparing line by line names the lines that differ. The loop ends with the shorter list, so
    // a difference in length or in line ends is left to the comparison of the whole bytes below.
    for (int i = 0; i < std::min(goldenLines.size(), writtenLines.size()); ++i)
        EXPECT_EQ(writtenLines[i], goldenLines[i]) << "line " << i + 1;
    EXPECT_EQ(written, golden);
    EXPECT_FALSE(written.startsWith(EncodingPreamble(TEncoding::UTF8)));
}

TEST_F(StyleFileTest, CheckedInLunaFileLoadsIntoAFreshStyler)
{
    TVodToolBarOfficeStyler reference(nullptr);
    reference.SetStyle(bsOffice2007Luna);
    TVodToolBarOfficeStyler styler(nullptr);
    styler.LoadFromFile(QStringLiteral(WIRELOOK_TOOLBAR_TEST_DATA "/Office2007Luna.style"));
    EXPECT_EQ(styler.Style(), bsOffice2007Luna);
    EXPECT_EQ(WriteStyleProperties(&styler), WriteStyleProperties(&reference));
}

// Every style comes back from its file with its own name and every stored value; the values
// are tuned first so that the file, not the style's preset, must bring them back.
TEST_F(StyleFileTest, EveryStyleRoundTripsItsNameAndEveryStoredValue)
{
    // The loop needs the enumerators between these two to be consecutive and the list of names to
    // be indexed by the same numbers.
    for (int style = bsOffice2003Blue; style <= bsOffice2019Black; ++style) {
        SCOPED_TRACE(ToolBarStyleNames().at(style).toStdString());
        TVodToolBarOfficeStyler source(nullptr);
        source.SetStyle(TToolBarStyle(style));
        // The tuned values cover different kinds: a colour, a font name two objects deep, an
        // integer, the form border colour and a Boolean.
        source.ButtonAppearance()->SetColorHot(0x123456);
        source.GroupAppearance()->TabAppearance()->Font()->SetName(QStringLiteral("Courier New"));
        source.QATAppearance()->SetSteps(17);
        source.SetFormBorderColor(0x0A0B0C);
        source.SetAutoThemeAdapt(false);
        source.SaveToFile(Path("round.style"));

        TVodToolBarOfficeStyler target(nullptr);
        // The target must start in a style other than the one in the file, or a name that was not
        // applied would go unnoticed. The first style therefore starts from the last one, and the
        // others start from the first.
        target.SetStyle(style == bsOffice2003Blue ? bsOffice2019Black : bsOffice2003Blue);
        target.LoadFromFile(Path("round.style"));
        EXPECT_EQ(target.Style(), style);
        EXPECT_EQ(WriteStyleProperties(&target), WriteStyleProperties(&source));
        // Settings the file does not hold come from the style of line 1.
        EXPECT_EQ(target.RoundEdges(), source.RoundEdges());
        EXPECT_EQ(target.GlowButtonAppearance()->TranspHover(), source.GlowButtonAppearance()->TranspHover());
        EXPECT_EQ(target.FVodStyle, source.FVodStyle);
        EXPECT_EQ(target.FNewRUZStyle, source.FNewRUZStyle); // what the pagers were given
    }
}

TEST_F(StyleFileTest, LineOneNamesAStyleInAnyCaseWithoutTrimming)
{
    struct NameCase {
        const char* Line;
        TToolBarStyle Expected; // bsCustom: the style stays bsOffice2019Gray
    };
    // The name in the file is not always the enumerator's: bsWhidbeyStyle is written "bsWhidbey",
    // and its full enumerator name is not recognised. A leading blank or an empty line also makes
    // the name unknown, which does not fail the load.
    const NameCase cases[] = {
        {"BSOFFICE2010BLUE", bsOffice2010Blue},
        {"bsWhidbey", bsWhidbeyStyle},
        {"bsWhidbeyStyle", bsCustom},
        {" bsOffice2010Blue", bsCustom},
        {"bsWindows10", bsWindows10},
        {"bsOffice2007Silver", bsOffice2007Silver},
        {"", bsCustom},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.Line);
        const QString file = LunaFileWith([&](QStringList& lines) { lines[0] = QString::fromLatin1(c.Line); });
        TVodToolBarOfficeStyler styler(nullptr);
        styler.SetStyle(bsOffice2019Gray);
        styler.LoadFromFile(file);
        EXPECT_EQ(styler.Style(), c.Expected == bsCustom ? bsOffice2019Gray : c.Expected);
        EXPECT_EQ(styler.DockColor()->Color(), 0xEDD8C7); // the property lines still apply
    }
}

TEST_F(StyleFileTest, FontNamesAreQuotedWholeAndAnUnquotedBlankEndsTheName)
{
    TVodToolBarOfficeStyler styler(nullptr);
    styler.SetStyle(bsOffice2007Luna);
    EXPECT_EQ(styler.Font()->Name(), "Segoe UI");
    styler.SaveToFile(Path("font.style"));
    const QStringList lines = QString::fromUtf8(ReadBytes(Path("font.style"))).split(QStringLiteral("\r\n"));
    EXPECT_EQ(lines[41], "\"Font.Name=Segoe UI\"");

    TVodToolBarOfficeStyler quoted(nullptr);
    // A different name is set first, so that "Segoe UI" can only have come from the load.
    quoted.Font()->SetName(QStringLiteral("Arial"));
    quoted.LoadFromFile(Path("font.style"));
    EXPECT_EQ(quoted.Font()->Name(), "Segoe UI");

    const QString unquoted = LunaFileWith([](QStringList& l) { l[41] = QStringLiteral("Font.Name=Segoe UI"); });
    TVodToolBarOfficeStyler cut(nullptr);
    cut.LoadFromFile(unquoted);
    // Without the quotes the blank ends the item, and "UI" is lost without an error.
    EXPECT_EQ(cut.Font()->Name(), "Segoe");
}

TEST_F(StyleFileTest, ValueEncodingsAsRead)
{
    // Line numbers (1-based) of the file and what a changed value reads as.
    struct ValueCase {
        int Line;
        const char* Text;
        std::function<bool(TVodToolBarOfficeStyler&)> Check;
    };
    using S = TVodToolBarOfficeStyler;
    const ValueCase cases[] = {
        {40, "ButtonAppearance.CaptionFont.Style=fsitalic,FSBOLD",
            [](S& s) { return s.Font()->Style() == (FontStyleBit(fsBold) | FontStyleBit(fsItalic)); }},
        {40, "Font.Style=", [](S& s) { return s.Font()->Style() == 0; }},
        {27, "Color.Color=$00FF0000", [](S& s) { return s.Color()->Color() == 0xFF0000; }},
        {27, "Color.Color=16711680", [](S& s) { return s.Color()->Color() == 0xFF0000; }},
        {27, "Color.Color=clBlue", [](S& s) { return s.Color()->Color() == 0xFF0000; }},
        {27, "color.color=CLBLUE", [](S& s) { return s.Color()->Color() == 0xFF0000; }},
        {37, "DockColor.Direction=horizontal",
            [](S& s) { return s.DockColor()->Direction() == VodToolBar::gdVertical; }},
        {37, "DockColor.Direction=GDHORIZONTAL",
            [](S& s) { return s.DockColor()->Direction() == VodToolBar::gdHorizontal; }},
        {115, "PagerCaption.Gradient=ggDiagonal", [](S& s) { return s.PagerCaption()->Gradient() == ggVertical; }},
        {115, "PagerCaption.Gradient=GGRADIAL", [](S& s) { return s.PagerCaption()->Gradient() == ggRadial; }},
        {43, "DragGripStyle=dsTriple", [](S& s) { return s.DragGripStyle() == dsNone; }},
        {43, "DragGripStyle=DSFLATDOTS", [](S& s) { return s.DragGripStyle() == dsFlatDots; }},
        {74, "ContainerAppearance.Line3D=false", [](S& s) { return !s.ContainerAppearance()->Line3D(); }},
        {74, "ContainerAppearance.Line3D=yes", [](S& s) { return !s.ContainerAppearance()->Line3D(); }},
        {30, "Color.Steps=$10", [](S& s) { return s.Color()->Steps() == 16; }},
        {41, "Font.Size=14", [](S& s) { return s.Font()->Size() == 14; }},
        // Swapped keys: a Boolean line reads False.
        {74, "ContainerAppearance.LineColor=clBlack", [](S& s) { return !s.ContainerAppearance()->Line3D(); }},
    };
    for (const ValueCase& c : cases) {
        SCOPED_TRACE(c.Text);
        const QString file = LunaFileWith([&](QStringList& lines) { lines[c.Line - 1] = QString::fromLatin1(c.Text); });
        TVodToolBarOfficeStyler styler(nullptr);
        styler.LoadFromFile(file);
        EXPECT_TRUE(c.Check(styler));
    }
}

TEST_F(StyleFileTest, ABadValueFailsAsCorruptFileKeepingWhatCameBefore)
{
    // An integer line fails on a missing value, on a character after the digits and on a name in
    // place of a number. The third text fails through its value, not through its foreign key.
    const char* lines30[] = {"Color.Steps=", "Color.Steps=12x", "Color.Direction=gdVertical"};
    for (const char* text : lines30) {
        SCOPED_TRACE(text);
        const QString file = LunaFileWith([&](QStringList& lines) {
            lines[26] = QStringLiteral("Color.Color=$00010203");
            lines[29] = QString::fromLatin1(text);
        });
        TVodToolBarOfficeStyler styler(nullptr);
        // Starting from another style makes the change to Luna visible. A failed load is not
        // rolled back: the styler keeps the new style and the values read so far.
        styler.SetStyle(bsOffice2019White);
        EXPECT_EQ(RaisedMessage([&] { styler.LoadFromFile(file); }), "Corrupt file");
        EXPECT_EQ(styler.Style(), bsOffice2007Luna);  // line 1 applied
        EXPECT_EQ(styler.Color()->Color(), 0x010203); // line 27 applied
        EXPECT_EQ(styler.DockColor()->Steps(), 128);  // Luna's, the file never got there
        EXPECT_EQ(styler.Color()->Mirror()->Color(), 0xF3E5DA);
    }
}

TEST_F(StyleFileTest, A303LineFileLoadsWithBlackFormBorderAndA302LineFileFails)
{
    // The last line holds FormBorderColor. It is the one line that may be missing, and the colour
    // then reads as 0, which is black.
    const QString short303 = LunaFileWith([](QStringList& lines) { lines.removeLast(); }, "303.style");
    TVodToolBarOfficeStyler styler(nullptr);
    styler.LoadFromFile(short303);
    EXPECT_EQ(styler.FormBorderColor(), 0);
    EXPECT_EQ(styler.QATAppearance()->Steps(), 64);

    const QString short302 = LunaFileWith(
        [](QStringList& lines) {
            lines.removeLast();
            lines.removeLast();
        },
        "302.style");
    TVodToolBarOfficeStyler failing(nullptr);
    EXPECT_EQ(RaisedMessage([&] { failing.LoadFromFile(short302); }), "Corrupt file");
}

TEST_F(StyleFileTest, FilesThatCannotBeOpenedOrCreated)
{
    TVodToolBarOfficeStyler styler(nullptr);
    const QString missing = Path("missing.style");
    EXPECT_EQ(RaisedMessage([&] { styler.LoadFromFile(missing); }), "Cannot open file " + missing);
    // Saving does not create missing folders. The last case below passes the folder itself, which
    // cannot be opened as a file. Each message ends with the file name as it was given.
    const QString noFolder = Path("no/such/folder.style");
    EXPECT_EQ(RaisedMessage([&] { styler.SaveToFile(noFolder); }), "Cannot Create " + noFolder);
    EXPECT_EQ(RaisedMessage([&] { styler.SaveToFile(FDir.path()); }), "Cannot Create " + FDir.path());
}

// Broken files load cleanly or fail with "Corrupt file"; none crashes or hangs.
TEST_F(StyleFileTest, BrokenFilesFailCleanly)
{
    TVodToolBarOfficeStyler writer(nullptr);
    writer.SetStyle(bsOffice2007Luna);
    writer.SaveToFile(Path("good.style"));
    const QByteArray good = ReadBytes(Path("good.style"));
    // A fixed pattern, so that each run sees the same bytes. Because 7919 is odd, the low byte
    // passes through all 256 values before it repeats (0, 239, 222 and so on), NUL, CR and LF
    // among them, 16 times in 4096 bytes.
    QByteArray binary;
    for (int i = 0; i < 4096; ++i)
        binary.append(char((i * 7919) % 256));
    QByteArray withNul = good;
    // The explicit length of 15 (12 for the key with its equals sign, then "6", NUL and "4") keeps
    // the bytes from the NUL on, where a plain C string would end. The literal is split because
    // \04 would be read as one octal escape. As in the replacements below, replace changes each
    // match, not just the first.
    withNul.replace("Color.Steps=64",
        QByteArray("Color.Steps=6\0"
                   "4",
            15));
    QByteArray loneCr = good;
    loneCr.replace("\r\n", "\r");
    QByteArray loneLf = good;
    loneLf.replace("\r\n", "\n");
    QByteArray invalidUtf8 = good;
    // The bytes FF and FE never occur in valid UTF-8, so the text cannot be decoded as such.
    invalidUtf8.replace("Segoe UI", "Segoe \xFF\xFE UI");
    QByteArray longLine = good;
    longLine.replace("Color.Color=$00EDD8C7", "Color.Color=$00EDD8C7," + QByteArray(2 * 1024 * 1024, 'x'));
    QByteArray hugeValue = good;
    // A million digits are far beyond the range of an integer, so this fails like other bad
    // numbers.
    hugeValue.replace("Color.Steps=64", "Color.Steps=" + QByteArray(1024 * 1024, '9'));
    // A file far larger than any style file: only its start is read.
    const QByteArray hugeTail = good + QByteArray(20 * 1024 * 1024, 'y') + "\r\n";
    QByteArray unclosedQuote = good;
    // Only the closing quote is dropped; the opening one stays.
    unclosedQuote.replace("\"Font.Name=Segoe UI\"", "\"Font.Name=Segoe UI");

    struct BrokenCase {
        const char* What;
        QByteArray Bytes;
        bool Loads;
    };
    // The cut inside a line keeps the 12 characters of "Color.Steps=" and nothing after them, so
    // the file ends in an integer without a value. Files that stop before the required lines fail,
    // while other line ends, a byte order mark or UTF-16 do not matter.
    const BrokenCase cases[] = {
        {"empty", {}, false},
        {"name only", "bsOffice2007Luna\r\n", false},
        {"truncated in the middle", good.left(good.size() / 2), false},
        {"truncated inside a line", good.left(good.indexOf("Color.Steps=") + 12), false},
        {"binary", binary, false},
        {"NUL inside a value", withNul, true},
        {"lone CR line ends", loneCr, true},
        {"LF line ends", loneLf, true},
        {"UTF-8 BOM", EncodingPreamble(TEncoding::UTF8) + good, true},
        {"UTF-16 with BOM", EncodeText(QString::fromUtf8(good), TEncoding::Unicode, true), true},
        {"invalid UTF-8 reads as Latin-1", invalidUtf8, true},
        {"two-megabyte line", longLine, true},
        {"megabyte number", hugeValue, false},
        {"unclosed quote", unclosedQuote, true},
        {"twenty megabytes after line 304", hugeTail, true},
    };
    for (const BrokenCase& c : cases) {
        SCOPED_TRACE(c.What);
        // All cases share one file name. WriteBytes truncates, so nothing of a longer case remains
        // behind a shorter one.
        WriteBytes(Path("broken.style"), c.Bytes);
        TVodToolBarOfficeStyler styler(nullptr);
        const QString message = RaisedMessage([&] { styler.LoadFromFile(Path("broken.style")); });
        EXPECT_EQ(message, c.Loads ? QString() : QStringLiteral("Corrupt file"));
    }
    // What the Latin-1 reading makes of the bytes that are no UTF-8.
    WriteBytes(Path("latin1.style"), invalidUtf8);
    TVodToolBarOfficeStyler latin1(nullptr);
    latin1.LoadFromFile(Path("latin1.style"));
    // Latin-1 maps each byte to the code point of the same number, so FF and FE become U+00FF and
    // U+00FE.
    EXPECT_EQ(latin1.Font()->Name(), QString::fromUtf16(u"Segoe \u00FF\u00FE UI"));
}

// A styler that writes down, as the path of published properties from itself, each value its
// record of stored values is told of.
class TToldStyler : public TVodToolBarOfficeStyler {
public:
    using TVodToolBarOfficeStyler::TVodToolBarOfficeStyler;
    void ValueStored(TObject* AInstance, const TPropInfo& AProperty) override
    {
        // The paths are collected once, at the first value told. They are keyed by address, so
        // they hold only while the nested objects stay the same ones.
        if (Paths.empty())
            AddPaths(this, QString());
        const auto path = Paths.find(AInstance);
        // A property of the styler itself has an empty path, and one of its PagerCaption object
        // gives "PagerCaption.Gradient", the form of the file's keys. An object the walk did not
        // reach gives "?", which shows up as a mismatch.
        Told << (path == Paths.end() ? QStringLiteral("?") : path->second) + AProperty.Name;
        // The inherited method still has to run, or the styler's own record would miss the value.
        TVodToolBarOfficeStyler::ValueStored(AInstance, AProperty);
    }
    QStringList Told;

private:
    void AddPaths(TObject* object, const QString& path)
    {
        // Entered before the descent, so a property that leads back to this object finds it known
        // and the recursion ends.
        Paths[object] = path;
        for (const TPropInfo* property : GetPropList(object)) {
            // A write-only property cannot be read, so there is no object to follow.
            if (property->Kind != TPropertyKind::Class || property->IsWriteOnly())
                continue;
            auto* nested = GetPropValue(object, *property).value<TObject*>();
            // Components are not followed, which keeps the walk to nested objects that are no
            // components. An object reachable by two properties keeps the path found first.
            if (nested && !dynamic_cast<TComponent*>(nested) && !Paths.count(nested))
                AddPaths(nested, path + property->Name + u'.');
        }
    }
    std::map<const TObject*, QString> Paths;
};

// The keys of a file's property lines 2 to 304, in file order.
QStringList FileKeys(TCustomVodToolBarStyler* styler)
{
    QStringList keys;
    for (const QString& line : WriteStyleProperties(styler)) {
        // A quoted line has its quote before the key, so it is removed first. The closing quote
        // goes with the value when the text is cut at the first equals sign.
        const QString item = line.startsWith(u'"') ? line.mid(1) : line;
        keys << item.left(item.indexOf(u'='));
    }
    return keys;
}

// Every value a style file sets is told to the styler's record of stored values, once, right
// after it is set, so a style applied again keeps it: the property each key names as a path of
// published properties. FormBorderColor is no published value (and no style sets it, so a style
// applied again keeps it anyway). A gradient kind or grip style the file does not name sets
// nothing and is not told; a load that fails has told the values before the failing line.
TEST_F(StyleFileTest, EveryValueTheFileSetsIsToldAsStored)
{
    TVodToolBarOfficeStyler writer(nullptr);
    writer.SetStyle(bsOffice2007Luna);
    QStringList keys = FileKeys(&writer);
    ASSERT_EQ(keys.size(), 303);
    // This both checks and removes the last key, leaving the 302 that are expected to be told.
    ASSERT_EQ(keys.takeLast(), "FormBorderColor");
    // Works on a copy, so the cases do not affect one another, and keeps the file order of the
    // remaining keys.
    auto without = [&](std::initializer_list<const char*> left) {
        QStringList rest = keys;
        for (const char* key : left)
            rest.removeOne(QLatin1String(key));
        return rest;
    };
    auto upTo = [&](const char* key) { return keys.mid(0, keys.indexOf(QLatin1String(key))); };
    struct ToldCase {
        const char* What;
        std::function<void(QStringList&)> Edit;
        QStringList Told;
        bool Loads;
    };
    // The file of 303 lines still tells all keys, because the line it lacks is FormBorderColor,
    // which is not among them.
    const ToldCase cases[] = {
        {"as written", [](QStringList&) {}, keys, true},
        {"a gradient kind and a grip style named nowhere",
            [](QStringList& l) {
                l[42] = QStringLiteral("DragGripStyle=dsTriple");
                l[114] = QStringLiteral("PagerCaption.Gradient=ggDiagonal");
            },
            without({"DragGripStyle", "PagerCaption.Gradient"}), true},
        {"303 lines", [](QStringList& l) { l.removeLast(); }, keys, true},
        {"a bad integer on line 30", [](QStringList& l) { l[29] = QStringLiteral("Color.Steps="); },
            upTo("Color.Steps"), false},
    };
    for (const ToldCase& c : cases) {
        SCOPED_TRACE(c.What);
        const QString file = LunaFileWith(c.Edit);
        TToldStyler styler(nullptr);
        styler.SetStyle(bsOffice2019White);
        const QString message = RaisedMessage([&] { styler.LoadFromFile(file); });
        EXPECT_EQ(message, c.Loads ? QString() : QStringLiteral("Corrupt file"));
        // The order and the number of entries count, so a value told twice or too early fails.
        // Joined with line breaks, a mismatch is printed as a difference by lines.
        EXPECT_EQ(styler.Told.join(u'\n').toStdString(), c.Told.join(u'\n').toStdString());
    }
}

} // namespace
