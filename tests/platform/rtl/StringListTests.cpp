// String lists: sorting and duplicates, the text forms, name=value pairs, events and files.
#include "platform/rtl/Classes.h"

#include "platform/rtl/RtlTestSupport.h"

using rtltest::TempFolderTest;

namespace {

// Checks TStringList by changing a list and comparing its items, text forms, events and saved
// bytes with expected values, then checks the ANSI and UTF-8 conversion functions on their own.
// Many tests are tables of cases run through one loop, with the case printed on failure. Settings
// such as sorting, the duplicates rule, delimiters and case sensitivity stay on a list and affect
// later calls, so the order of steps within a test matters. The file tests write raw bytes, load
// them, save again and compare bytes.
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

// Takes a plain copy whose comparison covers order, count and letter case, even when the list
// itself ignores case.
QStringList Items(const TStrings& strings)
{
    return strings.ToStringList();
}

// Turns a small integer into a recognisable pointer value. No object exists behind it, so it may
// be compared but must not be dereferenced.
TObject* Tag(intptr_t value)
{
    return reinterpret_cast<TObject*>(value);
}

}  // namespace

TEST(StringList, UnsortedListKeepsOrderAndFindsWithoutCase)
{
    TStringList list;
    EXPECT_EQ(list.Add("beta"), 0);
    EXPECT_EQ(list.Add("Alpha"), 1);
    list.Insert(0, "gamma");
    EXPECT_EQ(Items(list), QStringList({"gamma", "beta", "Alpha"}));
    // A new list ignores case in lookups; the same search fails once case sensitivity is switched
    // on.
    EXPECT_EQ(list.IndexOf("ALPHA"), 2);
    list.SetCaseSensitive(true);
    EXPECT_EQ(list.IndexOf("ALPHA"), -1);
    EXPECT_EQ(list.IndexOf("Alpha"), 2);

    list.SetStrings(1, "delta");
    list.Exchange(0, 2);
    EXPECT_EQ(Items(list), QStringList({"Alpha", "delta", "gamma"}));
    // The target index counts after the string has been taken out: without "Alpha" the list is
    // delta, gamma, and index 2 is its end.
    list.Move(0, 2);
    EXPECT_EQ(Items(list), QStringList({"delta", "gamma", "Alpha"}));
    list.Delete(1);
    EXPECT_EQ(Items(list), QStringList({"delta", "Alpha"}));
    list.Clear();
    EXPECT_EQ(list.Count(), 0);
}

TEST(StringList, IndexErrors)
{
    TStringList list;
    list.Add("a");
    EXPECT_EQ(ExceptionMessage([&] { list.Strings(5); }), "List index out of bounds (5)");
    EXPECT_EQ(ExceptionMessage([&] { list.Delete(-1); }), "List index out of bounds (-1)");
    // With one string, 0 and 1 are valid insert positions; 2 would leave a hole.
    EXPECT_EQ(ExceptionMessage([&] { list.Insert(2, "x"); }), "List index out of bounds (2)");
    EXPECT_EQ(ExceptionMessage([&] { list.SetObjects(1, nullptr); }), "List index out of bounds (1)");
    // The target has to be checked before the string is removed from its old place, or the error
    // would lose it.
    EXPECT_THROW(list.Move(0, 1), EStringListError);
    EXPECT_EQ(Items(list), QStringList({"a"})) << "a failed move loses nothing";
    list.Insert(1, "end");  // inserting at Count is allowed
    EXPECT_EQ(list.Count(), 2);
}

TEST(StringList, SortedListsAndTheDuplicatesRule)
{
    struct Case {
        TDuplicates duplicates;
        QStringList expected;
        bool raises;
    };
    const Case cases[] = {
        {dupIgnore, {"apple", "Banana", "cherry"}, false},
        {dupAccept, {"apple", "BANANA", "Banana", "cherry"}, false},  // before the equal ones
        {dupError, {"apple", "Banana", "cherry"}, true},
    };
    for (const Case& c : cases) {
        TStringList list;
        // Sorting and the duplicates rule are set before the first Add, because they decide where
        // a string goes and whether it is taken.
        list.SetSorted(true);
        list.SetDuplicates(c.duplicates);
        list.Add("cherry");
        list.Add("Banana");
        list.Add("apple");
        if (c.raises) {
            EXPECT_EQ(ExceptionMessage([&] { list.Add("BANANA"); }), "String list does not allow duplicates");
        } else {
            const int index = list.Add("BANANA");
            // Under dupIgnore the index is that of the existing "Banana", under dupAccept that of
            // the new "BANANA"; comparing in upper case suits both.
            EXPECT_EQ(list.Strings(index).toUpper(), "BANANA");
        }
        EXPECT_EQ(Items(list), c.expected) << int(c.duplicates);
        int index = -1;
        // Find reports the first of several equal strings, so the index is 1 even when dupAccept
        // keeps two bananas.
        EXPECT_TRUE(list.Find("banana", index));
        EXPECT_EQ(index, 1);
        // A failed search still sets the index: "blueberry" belongs after the bananas and before
        // "cherry", at 2 with one banana and at 3 with two.
        EXPECT_FALSE(list.Find("blueberry", index));
        EXPECT_EQ(index, c.duplicates == dupAccept ? 3 : 2) << "where it would be inserted";
        EXPECT_EQ(list.IndexOf("CHERRY"), c.expected.size() - 1);
    }
}

TEST(StringList, SortedListsRefusePositionalChanges)
{
    TStringList list;
    list.AddStrings(QStringList{"b", "a", "c"});
    // Switching sorting on orders the strings already present, not just later additions.
    list.SetSorted(true);
    EXPECT_EQ(Items(list), QStringList({"a", "b", "c"}));
    EXPECT_EQ(ExceptionMessage([&] { list.Insert(0, "z"); }), "Operation not allowed on sorted list");
    EXPECT_THROW(list.SetStrings(0, "z"), EStringListError);
    EXPECT_THROW(list.Move(0, 2), EStringListError);
    EXPECT_EQ(Items(list), QStringList({"a", "b", "c"})) << "a refused move deletes nothing";

    // Changing the comparison sorts the list again.
    TStringList cased;
    cased.SetSorted(true);
    cased.AddStrings(QStringList{"b", "B", "a", "A"});
    // Without case, "B" equals "b" and "A" equals "a", and the default duplicates rule drops the
    // repeats.
    EXPECT_EQ(cased.Count(), 2);
    TStringList accepting;
    accepting.SetDuplicates(dupAccept);
    accepting.SetSorted(true);
    accepting.AddStrings(QStringList{"b", "a", "B", "A"});
    // With case the order follows character codes, so capitals come first: A, B, a, b. A list left
    // in its old order would break the binary kind of lookup a sorted list allows.
    accepting.SetCaseSensitive(true);
    EXPECT_EQ(Items(accepting), QStringList({"A", "B", "a", "b"}));
}

TEST(StringList, SortAndCustomSort)
{
    TStringList list;
    list.AddStrings(QStringList{"ccc", "a", "BB", "dddd"});
    list.AddObject("e", Tag(5));
    // Sort ignores case here; with case, "BB" would come before "a".
    list.Sort();
    EXPECT_EQ(Items(list), QStringList({"a", "BB", "ccc", "dddd", "e"}));
    EXPECT_EQ(list.IndexOfObject(Tag(5)), 4) << "objects travel with their strings";
    // The callback receives indexes, not strings, and a negative result puts the left one first.
    // Right size minus left size therefore sorts the longest first: "dddd" against "a" gives 1 - 4
    // = -3.
    list.CustomSort([](TStringList* sorted, int left, int right) {
        return int(sorted->Strings(right).size() - sorted->Strings(left).size());
    });
    // "a" and "e" have equal length and compare as 0, so this result relies on ties keeping their
    // earlier order.
    EXPECT_EQ(Items(list), QStringList({"dddd", "ccc", "BB", "a", "e"}));
    EXPECT_EQ(list.Objects(4), Tag(5));
}

TEST(StringList, TextUsesCrLfAndSplitsOnEveryLineBreak)
{
    TStringList list;
    list.AddStrings(QStringList{"a", "b"});
    // A break follows the last string as well, which is why reading must not turn a final break
    // into an extra item.
    EXPECT_EQ(list.Text(), "a\r\nb\r\n");

    // CR LF counts as one break, while a lone CR or LF is a break of its own, so "\r\r" holds an
    // empty line. A break ends a line rather than starting one: "a\r\n" is one item, and
    // "a\r\n\r\n" is two.
    const std::pair<const char*, QStringList> cases[] = {
        {"a\r\nb", {"a", "b"}},
        {"a\nb\rc\r\n", {"a", "b", "c"}},
        {"a\r\n", {"a"}},
        {"a\r\n\r\n", {"a", ""}},
        {"\r\n", {""}},
        {"a\n\nb", {"a", "", "b"}},
        {"a\r\rb", {"a", "", "b"}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases) {
        // Setting the text replaces the previous items, so one list can serve all the cases.
        list.SetText(text);
        // Percent encoding makes the CR and LF characters visible in a failure message.
        EXPECT_EQ(Items(list), expected) << QByteArray(text).toPercentEncoding().constData();
    }

    // The chosen break is used for both splitting and joining.
    list.SetLineBreak("|");
    list.SetText("x|y|");
    EXPECT_EQ(Items(list), QStringList({"x", "y"}));
    EXPECT_EQ(list.Text(), "x|y|");
}

TEST(StringList, CommaTextWritesQuotesWhereNeeded)
{
    // Blanks, commas, tabs and quotes force quoting, and a quote inside is doubled. A lone empty
    // string is written as a pair of quotes to tell it from an empty list; with a second item the
    // comma already shows it, so ",x" is enough.
    const std::pair<QStringList, const char*> cases[] = {
        {{"a", "b"}, "a,b"},
        {{"a b", "c"}, "\"a b\",c"},
        {{"say \"hi\""}, "\"say \"\"hi\"\"\""},
        {{""}, "\"\""},
        {{"", "x"}, ",x"},
        {{"a,b"}, "\"a,b\""},
        {{"tab\there"}, "\"tab\there\""},
        {{}, ""},
    };
    for (const auto& [items, expected] : cases) {
        TStringList list;
        list.AddStrings(items);
        EXPECT_EQ(list.CommaText(), expected) << expected;
    }
}

TEST(StringList, CommaTextReadsQuotesBlanksAndEmptyItems)
{
    // Blanks separate items just as commas do, but blanks around a comma add none: "a b,c" gives
    // three items and "  a  ,  b  " gives two. A trailing comma does open an empty item. Quotes
    // protect both separators, and a doubled quote inside stands for one.
    const std::pair<const char*, QStringList> cases[] = {
        {"a,b,c", {"a", "b", "c"}},
        {"a b,c", {"a", "b", "c"}},
        {"\"a b\",c", {"a b", "c"}},
        {"\"x \"\"y\"\"\",z", {"x \"y\"", "z"}},
        {"a,,b", {"a", "", "b"}},
        {"a,", {"a", ""}},
        {",", {"", ""}},
        {"  a  ,  b  ", {"a", "b"}},
        {"\"unterminated, still one", {"unterminated, still one"}},
        {"", {}},
    };
    for (const auto& [text, expected] : cases) {
        TStringList list;
        list.SetCommaText(text);
        EXPECT_EQ(Items(list), expected) << text;
        // The text need not come back identical, since "a b,c" is written as "a,b,c"; what must
        // survive is the list of items.
        TStringList again;
        again.SetCommaText(list.CommaText());
        EXPECT_EQ(Items(again), Items(list)) << "round trip of " << text;
    }
}

// A NUL ends the text, inside or outside quotes, in both delimiter modes; scanning on would
// never end (a NUL is neither a blank nor part of an item).
TEST(StringList, DelimitedTextEndsAtANulCharacter)
{
    const std::pair<QString, QStringList> cases[] = {
        {QString::fromUtf16(u"a,b\0c,d"), {"a", "b"}},
        {QString::fromUtf16(u"\0a,b"), {}},
        {QString::fromUtf16(u"\"x\0y\",z"), {"x"}},
        {QString::fromUtf16(u"a,\0b"), {"a", ""}},
    };
    for (const auto& [text, expected] : cases) {
        TStringList list;
        list.SetCommaText(text);
        EXPECT_EQ(Items(list), expected);
        // The same list is read a second time with its default delimiter and quote, so the
        // expected items do not change.
        list.SetStrictDelimiter(true);
        list.SetDelimitedText(text);
        EXPECT_EQ(Items(list), expected);
    }
}

TEST(StringList, DelimitedTextWithOwnDelimiterQuoteAndStrictness)
{
    TStringList list;
    list.SetDelimiter(u';');
    list.SetQuoteChar(u'\'');
    // Without strictness a blank still separates, so "a b" becomes two items, while the quotes
    // keep the delimiter inside "c;d".
    list.SetDelimitedText("a b;'c;d';e");
    EXPECT_EQ(Items(list), QStringList({"a", "b", "c;d", "e"}));
    EXPECT_EQ(list.DelimitedText(), "a;b;'c;d';e");

    list.SetStrictDelimiter(true);
    list.SetDelimitedText(" a b ;c");
    EXPECT_EQ(Items(list), QStringList({" a b ", "c"})) << "strict: only the delimiter separates";
    // In strict mode blanks are ordinary characters, so writing them needs no quotes.
    EXPECT_EQ(list.DelimitedText(), " a b ;c");
    list.Add("it's");
    // The apostrophe is the quote character here, so the item is quoted and its apostrophe
    // doubled.
    EXPECT_EQ(list.DelimitedText(), " a b ;c;'it''s'");
    // CommaText ignores the list's own settings.
    EXPECT_EQ(list.CommaText(), "\" a b \",c,it's");
}

TEST(StringList, NamesAndValues)
{
    TStringList list;
    // The name ends at the first separator, so "B=2=two" has the value "2=two". A string without a
    // separator has neither name nor value and cannot be found by name.
    list.AddStrings(QStringList{"a=1", "B=2=two", "plain", "=empty name"});
    EXPECT_EQ(list.Names(0), "a");
    EXPECT_EQ(list.Names(2), "");
    EXPECT_EQ(list.ValueFromIndex(1), "2=two");
    EXPECT_EQ(list.ValueFromIndex(2), "");
    EXPECT_EQ(list.Values("b"), "2=two");
    EXPECT_EQ(list.Values("missing"), "");
    EXPECT_EQ(list.IndexOfName("A"), 0);
    EXPECT_EQ(list.IndexOfName("plain"), -1);

    // The name is found without case, but the whole string is rewritten with the spelling given
    // here, so "a=1" becomes "A=9".
    list.SetValues("A", "9");
    EXPECT_EQ(list.Strings(0), "A=9");
    list.SetValues("new", "x");
    EXPECT_EQ(list.Strings(list.Count() - 1), "new=x");
    list.SetValues("b", "");
    EXPECT_EQ(list.IndexOfName("b"), -1) << "an empty value deletes the string";
    // An empty value for an unknown name adds nothing; the final comparison would show a stray
    // "absent=".
    list.SetValues("absent", "");
    // Changing by index keeps the name and replaces only what follows the separator.
    list.SetValueFromIndex(0, "10");
    EXPECT_EQ(Items(list), QStringList({"A=10", "plain", "=empty name", "new=x"}));

    TStringList colon;
    colon.SetNameValueSeparator(u':');
    colon.Add("port: 8899");
    // Only the separator is cut off; the blank after it belongs to the value.
    EXPECT_EQ(colon.Values("port"), " 8899");
}

TEST(StringList, ChangeEventsAreGroupedByUpdates)
{
    TStringList list;
    int changing = 0;
    int changed = 0;
    list.OnChanging = [&](TStrings* sender) {
        EXPECT_EQ(sender, &list);
        ++changing;
    };
    list.OnChange = [&](TStrings*) { ++changed; };
    list.Add("a");
    EXPECT_EQ(std::pair(changing, changed), std::pair(1, 1));
    list.BeginUpdate();
    list.Add("b");
    // Updates nest. The inner EndUpdate leaves the outer one open, so OnChange waits for the last
    // EndUpdate, and each counter rises once for both additions.
    list.BeginUpdate();
    list.Add("c");
    list.EndUpdate();
    EXPECT_EQ(changed, 1) << "nothing fires inside an update";
    list.EndUpdate();
    EXPECT_EQ(std::pair(changing, changed), std::pair(2, 2));
    // Replacing the text removes the old strings and adds two, yet must report one change, as if
    // wrapped in an update.
    list.SetText("x\r\ny\r\n");
    EXPECT_EQ(std::pair(changing, changed), std::pair(3, 3)) << "setting Text is one change";
}

TEST(StringList, AssignEqualsAndAddStrings)
{
    TStringList source;
    source.SetSorted(true);
    source.SetDuplicates(dupAccept);
    source.SetDelimiter(u';');
    source.AddObject("b", Tag(2));
    source.AddObject("a", Tag(1));
    // Duplicates are accepted, so the sorted source ends up as a, a, b.
    source.Add("a");

    TStringList copy;
    copy.Add("old");
    // Assign discards "old" and takes over the settings and objects along with the strings.
    copy.Assign(source);
    EXPECT_TRUE(copy.Equals(source));
    EXPECT_TRUE(copy.Sorted());
    EXPECT_EQ(copy.Duplicates(), dupAccept);
    EXPECT_EQ(copy.Delimiter(), u';');
    // Sorting decides where "b" stands, so its object is looked up through the index of the
    // string.
    EXPECT_EQ(copy.Objects(copy.IndexOf("b")), Tag(2));

    TStringList other;
    other.AddStrings(QStringList{"A", "a", "b"});
    // A, a, b differs from a, a, b only in the case of the first letter.
    EXPECT_FALSE(other.Equals(source)) << "Equals compares with case";
    // The number of strings to copy has to be fixed before the first is added; a bound that grew
    // with the list would never be reached.
    other.AddStrings(other);  // adding a list to itself doubles it once
    EXPECT_EQ(other.Count(), 6);
}

using StringListFiles = TempFolderTest;

TEST_F(StringListFiles, DefaultEncodingIsDetectedAndWrittenBack)
{
    struct Case {
        const char* label;
        QByteArray bytes;
        TEncoding encoding;
    };
    // The text ends with CR LF because saving puts a break after the last string; otherwise the
    // saved bytes could not equal the loaded ones.
    const QString text = QString::fromUtf8("zażółć\r\ncafé\r\n");
    // The first two cases share an encoding and differ only in the BOM, so the list must also
    // remember whether one was present.
    const Case cases[] = {
        {"utf-8 with BOM", QByteArray("\xEF\xBB\xBF") + text.toUtf8(), TEncoding::UTF8},
        {"utf-8", text.toUtf8(), TEncoding::UTF8},
        {"utf-16le", QByteArray("\xFF\xFE") + QByteArray(reinterpret_cast<const char*>(text.utf16()), text.size() * 2),
         TEncoding::Unicode},
        {"utf-16be", [&] {
             QByteArray bytes("\xFE\xFF");
             for (QChar c : text) {
                 // The high byte of each code unit goes first: U+017C becomes 01 7C.
                 bytes.append(char(c.unicode() >> 8));
                 bytes.append(char(c.unicode() & 0xFF));
             }
             return bytes;
         }(),
         TEncoding::BigEndianUnicode},
    };
    for (const Case& c : cases) {
        rtltest::WriteAll(Path("in.txt"), c.bytes);
        TStringList list;
        list.LoadFromFile(Path("in.txt"));
        EXPECT_EQ(Items(list), QStringList({QString::fromUtf8("zażółć"), QString::fromUtf8("café")})) << c.label;
        EXPECT_EQ(list.Encoding(), c.encoding) << c.label;
        list.SaveToFile(Path("out.txt"));
        EXPECT_EQ(rtltest::ReadAll(Path("out.txt")), c.bytes) << c.label << ": written back as it came";
    }

    // Bytes that are not UTF-8 are the 8-bit code page, and go back byte for byte.
    const QByteArray latin1("caf\xE9\r\n\xFF\xFE\r\n", 10);
    rtltest::WriteAll(Path("latin1.txt"), latin1);
    TStringList list;
    list.LoadFromFile(Path("latin1.txt"));
    EXPECT_EQ(list.Strings(0), QString::fromUtf8("café"));
    EXPECT_EQ(list.Encoding(), TEncoding::ANSI);
    list.SaveToFile(Path("latin1-out.txt"));
    EXPECT_EQ(rtltest::ReadAll(Path("latin1-out.txt")), latin1);
}

TEST_F(StringListFiles, ExplicitEncodingsAndBom)
{
    TStringList list;
    list.AddStrings(QStringList{QString::fromUtf8("€1"), "b"});
    list.SaveToFile(Path("new.txt"));
    // The expected literal is split after AC because the digit 1 would otherwise be read as part
    // of the hex escape.
    EXPECT_EQ(rtltest::ReadAll(Path("new.txt")), QByteArray("\xE2\x82\xAC" "1\r\nb\r\n")) << "a new list: UTF-8, no BOM";

    list.SaveToFile(Path("u16.txt"), TEncoding::Unicode);
    // Two BOM bytes plus seven code units of two bytes make 16; the euro sign U+20AC is stored low
    // byte first as AC 20.
    EXPECT_EQ(rtltest::ReadAll(Path("u16.txt")), QByteArray("\xFF\xFE\xAC\x20\x31\x00\r\x00\n\x00\x62\x00\r\x00\n\x00", 16));
    // Naming an encoding writes its BOM by default, unlike the first save of this new list.
    // Turning WriteBOM off gives the same bytes as that save.
    list.SaveToFile(Path("bom.txt"), TEncoding::UTF8);
    EXPECT_TRUE(rtltest::ReadAll(Path("bom.txt")).startsWith("\xEF\xBB\xBF"));
    list.SetWriteBOM(false);
    list.SaveToFile(Path("nobom.txt"), TEncoding::UTF8);
    EXPECT_EQ(rtltest::ReadAll(Path("nobom.txt")), rtltest::ReadAll(Path("new.txt")));
    list.SaveToFile(Path("ansi.txt"), TEncoding::ANSI);
    // The euro sign has no ANSI byte, so it becomes '?' and cannot be recovered from this file.
    EXPECT_EQ(rtltest::ReadAll(Path("ansi.txt")), QByteArray("?1\r\nb\r\n"));

    TStringList reread;
    reread.LoadFromFile(Path("u16.txt"), TEncoding::Unicode);
    EXPECT_TRUE(reread.Equals(list)) << "the BOM of the given encoding is skipped";
    EXPECT_THROW(reread.LoadFromFile(Path("missing.txt")), EFOpenError);
    EXPECT_THROW(reread.SaveToFile(Path("no/folder.txt")), EFCreateError);
}

TEST(StringListStreams, LoadFromStreamReadsFromThePosition)
{
    TMemoryStream stream;
    stream.WriteBuffer(QByteArray("skip|one\ntwo"));
    // "skip|" takes five bytes, so loading starts at "one" and leaves the earlier bytes out of the
    // list.
    stream.SetPosition(5);
    TStringList list;
    list.LoadFromStream(stream);
    EXPECT_EQ(Items(list), QStringList({"one", "two"}));
    TMemoryStream out;
    list.SaveToStream(out);
    // Saving does not keep the original LF: the list writes its own CR LF, including after the
    // last string.
    EXPECT_EQ(out.Bytes(), "one\r\ntwo\r\n");
}

TEST(CodePage, AnsiIsLatin1BothWays)
{
    QByteArray everyByte;
    for (int i = 0; i < 256; ++i)
        everyByte.append(char(i));
    // Each byte must become the character with the same number, which is what makes the way back
    // lossless for all 256 values.
    const QString text = StringFromAnsi(everyByte);
    ASSERT_EQ(text.size(), 256);
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(text.at(i).unicode(), i);
    EXPECT_EQ(AnsiFromString(text), everyByte);
    // U+0142 and U+20AC lie above FF, so each turns into one '?'.
    EXPECT_EQ(AnsiFromString(QString::fromUtf8("ł€x")), "??x");
}

TEST(CodePage, Utf8Validation)
{
    // The rejected sequences would decode to something if the rules were relaxed: C0 AF to '/',
    // which fits in one byte, ED A0 80 to the surrogate U+D800, and F4 90 80 80 to U+110000. Empty
    // input counts as valid.
    const std::pair<QByteArray, bool> cases[] = {
        {"", true},
        {"plain", true},
        {"\xC3\xA9", true},
        {"\xF0\x9F\x98\x80", true},
        {"\xC3", false},              // cut short
        {"\xC0\xAF", false},          // overlong
        {"\xED\xA0\x80", false},      // surrogate
        {"\xF4\x90\x80\x80", false},  // past U+10FFFF
        {"\xE9t\xE9", false},         // Latin-1
        {"\x80", false},
    };
    for (const auto& [bytes, valid] : cases)
        EXPECT_EQ(IsValidUtf8(bytes), valid) << bytes.toHex().constData();
    // The preamble length is the number of BOM bytes that come before the text.
    EXPECT_EQ(DetectEncoding("\xEF\xBB\xBFx").PreambleLength, 3);
    // E9 announces a longer sequence that never follows, so the byte is not UTF-8 and ANSI is
    // chosen.
    EXPECT_EQ(DetectEncoding("\xE9").Encoding, TEncoding::ANSI);
    EXPECT_EQ(StringFromUtf8(Utf8FromString(QString::fromUtf8("żółw"))), QString::fromUtf8("żółw"));
}
