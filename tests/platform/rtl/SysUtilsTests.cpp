// SysUtils-style routines: formatting, conversions, strings, paths and time.
#include "platform/rtl/SysUtils.h"

#include "platform/rtl/RtlTestSupport.h"

#include <QDir>

#include <climits>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using rtltest::TempFolderTest;

namespace {

// Restores the global format settings after a test changed them.
class FormatSettingsGuard {
public:
    // Copies the whole global settings object on construction and puts it back on destruction, so
    // the old values return even when a failed ASSERT or an exception leaves the test early.
    // Declare it before the first change to FormatSettings; declared later, it would save and
    // restore the changed values.
    FormatSettingsGuard() : FSaved(FormatSettings) {}
    ~FormatSettingsGuard() { FormatSettings = FSaved; }

private:
    TFormatSettings FSaved;
};

// Runs the callable and turns the exception it raises into a comparable text. A call that raises
// nothing gives the marker text instead, so a missing exception shows up as an ordinary mismatch.
// What does not derive from Exception is not caught here and fails the test by itself.
template <typename Function>
QString ExceptionMessage(Function&& function)
{
    try {
        function();
    } catch (const Exception& error) {
        return error.Message();
    }
    return QStringLiteral("<no exception>");
}

}  // namespace

TEST(SysUtilsFormat, Directives)
{
    struct Case {
        const char* format;
        QVariantList arguments;
        const char* expected;
    };
    // Width pads with blanks, while precision on integers pads with zeros and does not count the
    // sign: -7 under %.3d gives -007. In "%1:s %0:s %s" the explicit indexes pick b and a, and the
    // plain directive goes on after the last index used, at argument 1, so b appears again. In
    // "%*d|" the star takes 5 from the arguments as the width and 42 as the value. For %e the
    // precision counts significant digits, so %.3e keeps 1.23. The byte E9 in a QByteArray becomes
    // one character, two bytes in the expected UTF-8.
    const Case cases[] = {
        {"%d", {42}, "42"},
        {"%5d|", {42}, "   42|"},
        {"%-5d|", {42}, "42   |"},
        {"%.3d", {7}, "007"},
        {"%.3d", {-7}, "-007"},
        {"%d", {qint64(1) << 40}, "1099511627776"},
        {"%x", {255}, "FF"},
        {"%.4x", {255}, "00FF"},
        {"%x", {-1}, "FFFFFFFF"},
        {"%u", {-1}, "4294967295"},
        {"%.2f", {3.14159}, "3.14"},
        {"%.2f", {0.125}, "0.13"},  // halves of the decimal digits round away from zero
        {"%f", {2.5}, "2.50"},
        {"%8.2f", {-1.5}, "   -1.50"},
        {"%.0f", {2.5}, "3"},
        {"%n", {1234567.891}, "1,234,567.89"},
        {"%e", {1234.5}, "1.23450000000000E+003"},
        {"%.3e", {-0.00012345}, "-1.23E-004"},
        {"%g", {1234.5}, "1234.5"},
        {"%s=%s", {"key", "value"}, "key=value"},
        {"%.2s", {"abcdef"}, "ab"},
        {"%6s|%-4s|", {"ab", "c"}, "    ab|c   |"},
        {"%s", {QByteArray("\xE9t\xE9")}, "\xC3\xA9t\xC3\xA9"},
        {"100%%", {}, "100%"},
        {"%1:s %0:s %s", {"a", "b"}, "b a b"},
        {"%*d|", {5, 42}, "   42|"},
        {"[%2x]", {10}, "[ A]"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Format(QString::fromUtf8(c.format), c.arguments), QString::fromUtf8(c.expected)) << c.format;
}

TEST(SysUtilsFormat, UsesTheDecimalSeparatorOfTheSettings)
{
    // The two separators are swapped against the defaults, so a routine with a fixed point or
    // comma fails here: 1234.5 has to come out as 1.234,50. Formatting and parsing read the same
    // global object, hence both directions are checked.
    FormatSettingsGuard guard;
    FormatSettings.DecimalSeparator = u',';
    FormatSettings.ThousandSeparator = u'.';
    EXPECT_EQ(Format("%.2f", {1.5}), "1,50");
    EXPECT_EQ(Format("%n", {1234.5}), "1.234,50");
    EXPECT_EQ(FloatToStr(1.5), "1,5");
    EXPECT_DOUBLE_EQ(StrToFloat("2,25"), 2.25);
}

TEST(SysUtilsFormat, BadDirectivesAndArgumentsRaise)
{
    // The message quotes the whole format string, not just the failing directive, as the "value %"
    // case shows. Arguments are not converted to fit: %d refuses a text and %s refuses the number
    // 12. Running out of arguments has its own message, raised here by the second %d.
    EXPECT_EQ(ExceptionMessage([] { Format("%d", {"text"}); }),
              "Format '%d' invalid or incompatible with argument");
    EXPECT_EQ(ExceptionMessage([] { Format("%s", {12}); }), "Format '%s' invalid or incompatible with argument");
    EXPECT_EQ(ExceptionMessage([] { Format("%q", {1}); }), "Format '%q' invalid or incompatible with argument");
    EXPECT_EQ(ExceptionMessage([] { Format("value %", {1}); }),
              "Format 'value %' invalid or incompatible with argument");
    EXPECT_EQ(ExceptionMessage([] { Format("%d %d", {1}); }), "No argument for format '%d %d'");
    EXPECT_THROW(Format("%d", {}), EConvertError);
}

TEST(SysUtilsConvert, IntToStrAndIntToHex)
{
    EXPECT_EQ(IntToStr(-12), "-12");
    EXPECT_EQ(IntToStr(qint64(1) << 33), "8589934592");
    // The second argument is a minimum number of digits: 255 is padded to four, but 0x1234 is
    // never cut to two. For negative values the type decides the length, so -1 as an int gives
    // eight digits and as a qint64 sixteen.
    EXPECT_EQ(IntToHex(255, 4), "00FF");
    EXPECT_EQ(IntToHex(0x1234, 2), "1234");
    EXPECT_EQ(IntToHex(-1, 2), "FFFFFFFF");
    EXPECT_EQ(IntToHex(qint64(-1), 2), "FFFFFFFFFFFFFFFF");
}

TEST(SysUtilsConvert, StrToIntAcceptsTheClassLibrarySyntax)
{
    struct Case {
        const char* text;
        int value;
    };
    // Hexadecimal is marked by $, x or 0x in either case, with an optional sign before the mark.
    // It fills the 32 bits as a pattern, so $FFFFFFFF reads as -1, whereas the decimal texts must
    // stay between INT_MIN and INT_MAX. Leading zeros do not switch to octal.
    const Case valid[] = {
        {"123", 123},        {" 12", 12},        {"-5", -5},         {"+7", 7},
        {"$FF", 255},        {"$ff", 255},       {"0x1f", 31},       {"0X10", 16},
        {"x10", 16},         {"-$10", -16},      {"$FFFFFFFF", -1},  {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN}, {"007", 7},
    };
    for (const Case& c : valid) {
        EXPECT_EQ(StrToInt(c.text), c.value) << c.text;
        int value = 0;
        EXPECT_TRUE(TryStrToInt(c.text, value)) << c.text;
        EXPECT_EQ(value, c.value) << c.text;
    }
    // Blanks are accepted in front but not behind, so " 12" is valid and "12 " is not. $100000000
    // needs 33 bits and fails, as do a bare prefix and a number just one beyond either limit.
    const char* invalid[] = {"", " ", "12 ", "abc", "2147483648", "-2147483649", "$100000000", "1.5", "0x", "$", "1e3", "--1"};
    for (const char* text : invalid) {
        EXPECT_EQ(StrToIntDef(text, -99), -99) << text;
        // The 5 shows that a failed call leaves the caller's variable untouched; callers may rely
        // on a value they set beforehand.
        int value = 5;
        EXPECT_FALSE(TryStrToInt(text, value)) << text;
        EXPECT_EQ(value, 5) << text;
    }
    EXPECT_EQ(ExceptionMessage([] { StrToInt("abc"); }), "'abc' is not a valid integer value");
    EXPECT_THROW(StrToInt("2147483648"), EConvertError);
    EXPECT_EQ(StrToInt64("9223372036854775807"), LLONG_MAX);
    // Forty set bits fit into the 64-bit result, so this stays positive, unlike $FFFFFFFF in the
    // 32-bit routine. One above LLONG_MAX falls back to the default in the next check.
    EXPECT_EQ(StrToInt64("$FFFFFFFFFF"), 0xFFFFFFFFFFll);
    EXPECT_EQ(StrToInt64Def("9223372036854775808", 3), 3);
}

TEST(SysUtilsConvert, MulDivRoundsHalfAwayFromZero)
{
    struct Case {
        int number, numerator, denominator, expected;
    };
    // Halves move away from zero whichever operand has the sign: 7*1/2 is 3.5 and gives 4, -7*1/2
    // gives -4, and 10*2/3 is 6.67 and gives 7. The product needs more than 32 bits, as
    // 100000*100000 is 10000000000 before the division. A zero denominator and a quotient beyond
    // int both give -1, which a caller cannot tell from a true result of -1.
    const Case cases[] = {
        {7, 1, 2, 4},   {-7, 1, 2, -4},  {7, -1, 2, -4},      {-7, -1, -2, -4}, {5, 3, 2, 8},
        {-5, 3, 2, -8}, {10, 2, 3, 7},   {10, 1, 3, 3},       {12, 120, 96, 15}, {1, 1, 0, -1},
        {0, 5, 7, 0},   {INT_MAX, 2, 2, INT_MAX},              {INT_MAX, 2, 1, -1},
        {100000, 100000, 100000, 100000},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << "*" << c.numerator << "/" << c.denominator;
}

TEST(SysUtilsConvert, RoundIsBankersRounding)
{
    // Exact halves go to the even neighbour, so 2.5 gives 2 and 3.5 gives 4. Format with %.0f
    // turns the same 2.5 into 3, so the two roundings must not be exchanged. Trunc drops the
    // fraction towards zero: -1.9 gives -1, not -2.
    const std::pair<double, qint64> cases[] = {{2.5, 2}, {3.5, 4}, {-2.5, -2}, {0.5, 0}, {1.5, 2}, {1.4999, 1}, {-1.6, -2}};
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(Round(value), expected) << value;
    EXPECT_EQ(Trunc(-1.9), -1);
}

TEST(SysUtilsConvert, FloatToStrUsesFifteenSignificantDigits)
{
    // Cutting at fifteen digits hides binary noise: 0.1 + 0.2 is stored as about
    // 0.30000000000000004 and prints as 0.3. Notation changes at the edges shown by the
    // neighbouring pairs: 1e14 is written out but 1e15 takes an exponent, and 0.0001 is written
    // out but 0.00001 becomes 1E-5. The exponent has no plus sign and no padding, unlike that of
    // %e.
    const std::pair<double, const char*> cases[] = {
        {0.0, "0"},
        {1.5, "1.5"},
        {-2.25, "-2.25"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.333333333333333"},
        {1e15, "1E15"},
        {1e14, "100000000000000"},
        {0.0001, "0.0001"},
        {0.00001, "1E-5"},
        {-1.5e-7, "-1.5E-7"},
        {123456789012345678.0, "1.23456789012346E17"},
        {100.0, "100"},
    };
    for (const auto& [value, expected] : cases)
        EXPECT_EQ(FloatToStr(value), expected) << expected;
}

TEST(SysUtilsConvert, StrToFloat)
{
    EXPECT_DOUBLE_EQ(StrToFloat("1.5"), 1.5);
    // Blanks are allowed on both sides here, whereas StrToInt refuses trailing ones.
    EXPECT_DOUBLE_EQ(StrToFloat(" -2e3 "), -2000.0);
    EXPECT_DOUBLE_EQ(StrToFloat(".25"), 0.25);
    // The round trip loses the noise of the sum: the text is "0.3", so the number read back is 0.3
    // and not the original bit pattern.
    EXPECT_DOUBLE_EQ(StrToFloat(FloatToStr(0.1 + 0.2)), 0.3);
    for (const char* text : {"", "abc", "1,5", "1.5x", "e5", "1e", "--1"})
        EXPECT_DOUBLE_EQ(StrToFloatDef(text, -1.0), -1.0) << text;
    EXPECT_EQ(ExceptionMessage([] { StrToFloat("abc"); }), "'abc' is not a valid floating point value");
}

TEST(SysUtilsStrings, TrimRemovesBlanksAndControlCharacters)
{
    // Tab, the control character 01, carriage return and line feed all go with the blanks at the
    // ends, while the blank between a and b stays. The rule is a comparison with ' ', which is why
    // the no-break space A0 below survives.
    const QString text = QString::fromUtf8(" \t\x01 a b \r\n");
    EXPECT_EQ(Trim(text), "a b");
    EXPECT_EQ(TrimLeft(text), "a b \r\n");
    EXPECT_EQ(TrimRight(text), QString::fromUtf8(" \t\x01 a b"));
    const QString nonBreaking = QString(QChar(0xA0)) + u'x';
    EXPECT_EQ(Trim(nonBreaking), nonBreaking);  // above ' ': kept
    EXPECT_EQ(Trim("   "), "");
}

TEST(SysUtilsStrings, PosAndCopyAreOneBased)
{
    // Zero means not found, and this also covers an empty search text and a start beyond the end.
    // With a start position the result still counts from the beginning of the text: searching
    // "abcabc" from 4 finds c at 6, not at 3.
    EXPECT_EQ(Pos("b", "abc"), 2);
    EXPECT_EQ(Pos("x", "abc"), 0);
    EXPECT_EQ(Pos("", "abc"), 0);
    EXPECT_EQ(Pos("c", "abcabc", 4), 6);
    EXPECT_EQ(Pos("a", "abc", 9), 0);

    struct Case {
        int index, count;
        const char* expected;
    };
    // An index below 1 is raised to 1 without shortening the count, so 0 with 2 gives "he" and not
    // "h". A count reaching past the end is cut, and an index past the end or a count of zero or
    // less gives an empty text.
    const Case cases[] = {{2, 3, "ell"}, {0, 2, "he"}, {-5, 1, "h"}, {4, 100, "lo"}, {6, 1, ""}, {2, -1, ""}, {1, 0, ""}};
    for (const Case& c : cases)
        EXPECT_EQ(Copy("hello", c.index, c.count), c.expected) << c.index << "," << c.count;
}

TEST(SysUtilsStrings, CaseRoutines)
{
    // The plain routines change ASCII letters only, so ß and é pass through unchanged; the Ansi
    // variants also map é to É. The same split holds for SameText and AnsiSameText below.
    const QString mixed = QString::fromUtf8("Straße é ok");
    EXPECT_EQ(UpperCase(mixed), QString::fromUtf8("STRAßE é OK"));
    EXPECT_EQ(LowerCase("ABC É"), QString::fromUtf8("abc É"));
    EXPECT_EQ(AnsiUpperCase(QString::fromUtf8("é")), QString::fromUtf8("É"));
    EXPECT_LT(CompareText("abc", "ABD"), 0);
    EXPECT_GT(CompareText("b", "A"), 0);
    EXPECT_EQ(CompareText("ABC", "abc"), 0);
    EXPECT_LT(CompareText("ab", "abc"), 0);
    EXPECT_TRUE(SameText("Com_Port", "COM_PORT"));
    EXPECT_FALSE(SameText(QString::fromUtf8("é"), QString::fromUtf8("É")));  // ASCII only
    EXPECT_TRUE(AnsiSameText(QString::fromUtf8("é"), QString::fromUtf8("É")));
    EXPECT_NE(CompareStr("a", "A"), 0);
    EXPECT_EQ(QuotedStr("it's"), "'it''s'");
    EXPECT_EQ(AnsiQuotedStr("say \"hi\"", u'"'), "\"say \"\"hi\"\"\"");
    // Reading stops at the closing quote, so " rest" is dropped, while a doubled quote inside
    // counts as one character.
    EXPECT_EQ(AnsiDequotedStr("\"say \"\"hi\"\"\" rest", u'"'), "say \"hi\"");
}

TEST(SysUtilsPaths, PathParts)
{
    struct Case {
        const char* name;
        const char* path;
        const char* dir;
        const char* file;
        const char* ext;
    };
    // The folder part ends at the last slash, and only a dot after it starts an extension:
    // "/a.b/c" has none and "name.tar.gz" has just ".gz". ExtractFileDir drops the trailing slash
    // except for the root, where "/" must remain.
    const Case cases[] = {
        {"/a/b/c.txt", "/a/b/", "/a/b", "c.txt", ".txt"},
        {"/a.b/c", "/a.b/", "/a.b", "c", ""},
        {"name.tar.gz", "", "", "name.tar.gz", ".gz"},
        {"/root.ini", "/", "/", "root.ini", ".ini"},
        {"dir/", "dir/", "dir", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ExtractFilePath(c.name), c.path) << c.name;
        EXPECT_EQ(ExtractFileDir(c.name), c.dir) << c.name;
        EXPECT_EQ(ExtractFileName(c.name), c.file) << c.name;
        EXPECT_EQ(ExtractFileExt(c.name), c.ext) << c.name;
    }
    // The new extension is appended when the name has none, and a dot in a folder name is left
    // alone. An empty extension removes the old one.
    EXPECT_EQ(ChangeFileExt("/opt/app/Wirelook", ".ini"), "/opt/app/Wirelook.ini");
    EXPECT_EQ(ChangeFileExt("/opt/app/Wirelook.exe", ".ini"), "/opt/app/Wirelook.ini");
    EXPECT_EQ(ChangeFileExt("/opt/a.b/run", ".ini"), "/opt/a.b/run.ini");
    EXPECT_EQ(ChangeFileExt("x.txt", ""), "x");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a"), "/a/");
    EXPECT_EQ(IncludeTrailingPathDelimiter("/a/"), "/a/");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a/"), "/a");
    EXPECT_EQ(ExcludeTrailingPathDelimiter("/a"), "/a");
}

using SysUtilsFiles = TempFolderTest;

TEST_F(SysUtilsFiles, ExistenceCreationDeletionAndRenaming)
{
    const QString nested = Path("one/two/three");
    EXPECT_FALSE(DirectoryExists(nested));
    // Creates all three levels in one call. The files below are written into "one", so this has to
    // come first.
    EXPECT_TRUE(ForceDirectories(nested));
    EXPECT_TRUE(DirectoryExists(nested));
    EXPECT_FALSE(FileExists(nested));  // a folder is not a file
    EXPECT_THROW(ForceDirectories(""), EInOutError);

    const QString file = Path("one/a.txt");
    rtltest::WriteAll(file, "A");
    EXPECT_TRUE(FileExists(file));
    EXPECT_FALSE(DirectoryExists(file));

    const QString other = Path("one/b.txt");
    rtltest::WriteAll(other, "B");
    EXPECT_FALSE(RenameFile(file, other)) << "an existing target is not replaced";
    EXPECT_EQ(rtltest::ReadAll(other), "B");
    EXPECT_TRUE(RenameFile(file, Path("one/c.txt")));
    EXPECT_FALSE(FileExists(file));
    EXPECT_EQ(rtltest::ReadAll(Path("one/c.txt")), "A");

    // The second call returns false because the file is already gone, so the result tells whether
    // something was really deleted.
    EXPECT_TRUE(DeleteFile(other));
    EXPECT_FALSE(DeleteFile(other));
    EXPECT_FALSE(DeleteFile(nested));  // folders are not deleted
}

TEST_F(SysUtilsFiles, WriteFileAtomicallyReplacesWholeOrNothing)
{
    const QString file = Path("settings.txt");
    rtltest::WriteAll(file, "old content");
    ::chmod(QFile::encodeName(file).constData(), 0640);
    EXPECT_TRUE(WriteFileAtomically(file, "new"));
    EXPECT_EQ(rtltest::ReadAll(file), "new");
    // Mode 0640 was set before the write, so a replacement file that kept its own creation mode
    // would be noticed here.
    struct stat info;
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u) << "the file keeps its permissions";

    // A write that the system cuts short (file size limit) leaves the old file whole and
    // no temporary file behind.
    struct rlimit saved;
    ::getrlimit(RLIMIT_FSIZE, &saved);
    // By default SIGXFSZ ends the process when a write passes the size limit. Ignored, it lets the
    // write fail with an error code that WriteFileAtomically can report.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    struct rlimit tiny = saved;
    // Four bytes are fewer than the 21 of the new content, so the write cannot complete. Only the
    // soft limit is lowered, since an unprivileged process may raise that again afterwards.
    tiny.rlim_cur = 4;
    ::setrlimit(RLIMIT_FSIZE, &tiny);
    QString reason;
    // The result is kept and checked only after limit and handler are restored; otherwise the
    // test's own output to a file could hit the limit too.
    const bool written = WriteFileAtomically(file, "a much longer content", &reason);
    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::signal(SIGXFSZ, oldHandler);
    EXPECT_FALSE(written);
    EXPECT_FALSE(reason.isEmpty());
    EXPECT_EQ(rtltest::ReadAll(file), "new");
    // Hidden files are listed as well, so a leftover temporary file with a leading dot would also
    // break the comparison.
    EXPECT_EQ(QDir(FFolder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"settings.txt"});

    // Under a regular file no folder can exist.
    EXPECT_FALSE(WriteFileAtomically(file + "/x.txt", "x", &reason));
    EXPECT_EQ(reason, SysErrorMessage(ENOTDIR));
}

TEST(SysUtilsTime, TickCountIsMonotonicAndSleepWaits)
{
    const quint64 first = GetTickCount64();
    // The 32-bit counter wraps about every 49.7 days. Subtracting in quint32 keeps the distance
    // right across a wrap, which comparing the two values directly would not.
    EXPECT_LT(quint32(GetTickCount() - quint32(first)), 1000u) << "the low 32 bits of the same clock";
    Sleep(30);
    const quint64 second = GetTickCount64();
    // One millisecond of slack covers the rounding of both readings to whole ticks. The upper
    // bound is wide because a loaded machine may wake the thread late.
    EXPECT_GE(second, first + 29);
    EXPECT_LT(second, first + 5000);
}

TEST(SysUtilsTime, DateTimeEncodingAndFormatting)
{
    // Dates count days from 30 December 1899, so that day is 0 and 1 January 2000 is 36526.
    // Impossible dates and hour 24 raise instead of rolling over to the next day.
    EXPECT_DOUBLE_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_DOUBLE_EQ(EncodeDate(2000, 1, 1), 36526.0);
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    EXPECT_THROW(EncodeTime(24, 0, 0, 0), EConvertError);

    // The whole part holds the day and the fraction the time, so the two are simply added.
    // Decoding has to recover even the 45 milliseconds from that fraction. DayOfWeek counts from
    // Sunday as 1.
    const TDateTime moment = EncodeDate(2024, 3, 5) + EncodeTime(14, 7, 9, 45);
    int year, month, day, hour, minute, second, millisecond;
    DecodeDate(moment, year, month, day);
    DecodeTime(moment, hour, minute, second, millisecond);
    EXPECT_EQ(std::tuple(year, month, day, hour, minute, second, millisecond), std::tuple(2024, 3, 5, 14, 7, 9, 45));
    EXPECT_EQ(DayOfWeek(moment), 3);  // Tuesday

    // The meaning of mm depends on what precedes it: after yyyy it is the month 03, after hh it is
    // the minutes 07. An am/pm mark turns 14 into 2 and is written in the case used in the
    // pattern. Text in single or double quotes is copied as it stands.
    const std::pair<const char*, const char*> cases[] = {
        {"yyyy-mm-dd hh:nn:ss.zzz", "2024-03-05 14:07:09.045"},
        {"d/m/yy", "5/3/24"},
        {"hh:mm", "14:07"},
        {"h:nn am/pm", "2:07 pm"},
        {"h:nn AM/PM", "2:07 PM"},
        {"dddd, mmmm d", "Tuesday, March 5"},
        {"ddd mmm", "Tue Mar"},
        {"'at' hh \"o'clock\"", "at 14 o'clock"},
        {"c", "3/5/2024 2:07:09 PM"},
        {"ddddd", "3/5/2024"},
        {"t", "2:07 PM"},
    };
    for (const auto& [format, expected] : cases)
        EXPECT_EQ(FormatDateTime(format, moment), expected) << format;

    // At midnight the time part is left out altogether, whereas TimeToStr shows hour 0 as 12 AM.
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5)), "3/5/2024");
    EXPECT_EQ(DateToStr(moment), "3/5/2024");
    EXPECT_EQ(TimeToStr(EncodeTime(0, 5, 0, 0)), "12:05:00 AM");

    FormatSettingsGuard guard;
    FormatSettings.DateSeparator = u'.';
    // The slash in a pattern is a placeholder for DateSeparator, so this pattern gives dots and
    // not slashes.
    FormatSettings.ShortDateFormat = "dd/mm/yyyy";
    EXPECT_EQ(DateToStr(moment), "05.03.2024");
}

TEST(SysUtilsTime, NowIsTodayWithTheTimeOfDay)
{
    // Date is read first so that Now cannot be smaller. If midnight passes between the two calls,
    // the difference exceeds one day slightly, which is why the bound is two days.
    const TDateTime before = Date();
    const TDateTime now = Now();
    EXPECT_GE(now, before);
    EXPECT_LT(now, before + 2.0);
}
