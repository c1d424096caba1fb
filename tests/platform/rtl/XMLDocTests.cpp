// The XML document model: tree shape, attributes, text, parse errors with pugixml's
// description and offset, and the bounded expansion of internal DTD entities.
#include "platform/rtl/XMLDoc.h"

#include <gtest/gtest.h>

namespace {

// Loads the text and hands out the top element for the checks. The reference points into the tree
// owned by the caller's document, so that document must stay alive while it is used. A parse error
// passes through as an exception.
const TXMLNode& Root(TXMLDocument& document, const QString& text)
{
    document.LoadFromXML(text);
    EXPECT_NE(document.DocumentElement(), nullptr);
    return *document.DocumentElement();
}

} // namespace

TEST(XMLDoc, KeepsNamesAttributesAndChildrenInDocumentOrder)
{
    TXMLDocument document;
    const TXMLNode& root = Root(document, "<svg xmlns='http://www.w3.org/2000/svg' xmlns:xlink='x' b='2' a='1'>\n"
                                          "  <xlink:a/>\n  <!-- c -->\n  <text>Hi <![CDATA[.a{}]]></text>\n</svg>");
    EXPECT_EQ(root.NodeName, "svg");
    // Namespace declarations count as ordinary attributes: xmlns, xmlns:xlink, b and a make four.
    // They keep the order of the text, so b stays before a. Prefixes remain part of the name, as
    // in xlink:a below.
    ASSERT_EQ(root.Attributes.size(), 4u);
    EXPECT_EQ(root.Attributes[0].first, "xmlns");
    EXPECT_EQ(root.Attributes[2].first, "b");
    EXPECT_EQ(root.Attribute("a"), "1");
    EXPECT_FALSE(root.HasAttribute("c"));
    // Whitespace-only text and the comment are not kept.
    ASSERT_EQ(root.ChildNodes.size(), 2u);
    EXPECT_EQ(root.ChildNodes[0]->NodeName, "xlink:a");
    const TXMLNode& text = *root.ChildNodes[1];
    ASSERT_EQ(text.ChildNodes.size(), 2u);
    EXPECT_EQ(text.ChildNodes[0]->NodeType, TXMLNodeType::Text);
    EXPECT_EQ(text.ChildNodes[0]->NodeValue, "Hi ");
    EXPECT_EQ(text.ChildNodes[1]->NodeType, TXMLNodeType::CData);
    // Text() joins plain text and CDATA in order, and the blank at the end of "Hi " survives
    // because that node is not only whitespace.
    EXPECT_EQ(text.Text(), "Hi .a{}");
}

TEST(XMLDoc, ParseErrorsCarryDescriptionAndOffset)
{
    struct Case {
        const char* Text;
        const char* Description;
        qint64 Offset;
    };
    // For mismatched tags the offset points at the name in the closing tag, behind "</": in the
    // first text <svg> and <rect/> take 12 characters and "</" two more, giving 14. In the second
    // it is 5 + 6 + 2 = 13. The -1 is a mark of this table meaning that the offset is not checked.
    const Case cases[] = {
        {"<svg><rect/></sv>", "Start-end tags mismatch", 14},
        {"<svg><rect></svg>", "Start-end tags mismatch", 13},
        {"<svg>", "Start-end tags mismatch", -1},
        {"", "No document element found", 0},
    };
    for (const Case& c : cases) {
        TXMLDocument document;
        try {
            document.LoadFromXML(QString::fromUtf8(c.Text));
            ADD_FAILURE() << c.Text;
        } catch (const EXMLParseError& error) {
            EXPECT_EQ(error.Description(), c.Description) << c.Text;
            if (c.Offset >= 0) {
                EXPECT_EQ(error.Offset(), c.Offset) << c.Text;
            }
        }
        // After a failed load the document has no element, so no half-built tree can be used by
        // mistake.
        EXPECT_EQ(document.DocumentElement(), nullptr);
    }
    TXMLDocument document;
    // NUL is no XML character.
    EXPECT_THROW(document.LoadFromXML(QStringLiteral("<svg>") + QChar(0) + QStringLiteral("</svg>")), EXMLParseError);
}

TEST(XMLDoc, InvalidUtf8ReadsAsReplacementCharacters)
{
    TXMLDocument document;
    // QString::fromUtf8 makes the replacements before the parser sees the text: FF and FE give one
    // character each, and the lone lead byte C3 gives one without swallowing the "<" after it.
    const TXMLNode& root = Root(document, QString::fromUtf8("<svg a='\xff\xfe'>x\xc3</svg>"));
    EXPECT_EQ(root.Attribute("a"), QString(2, QChar(0xFFFD)));
    EXPECT_EQ(root.Text(), QString("x") + QChar(0xFFFD));
}

TEST(XMLDoc, InternalEntitiesExpandOnlyWhenAsked)
{
    // The entity two refers to red, so expansion has to work through nested references. In k the
    // text &amp;red; becomes &red; and must not be scanned again. Character references such as
    // &#65; are resolved without any declaration.
    const QString text = "<!DOCTYPE svg [ <!ENTITY red \"#ff0000\"> <!ENTITY two \"&red;&red;\"> ]>"
                         "<svg fill='&red;' stroke='&two;' k='&amp;red;'>&lt;&#65;&#x42;</svg>";
    TXMLDocument literal;
    EXPECT_EQ(Root(literal, text).Attribute("fill"), "&red;");
    TXMLDocument expanded;
    expanded.SetExpandInternalEntities(true);
    const TXMLNode& root = Root(expanded, text);
    EXPECT_EQ(root.Attribute("fill"), "#ff0000");
    EXPECT_EQ(root.Attribute("stroke"), "#ff0000#ff0000");
    // An escaped ampersand stays text, never a reference.
    EXPECT_EQ(root.Attribute("k"), "&red;");
    EXPECT_EQ(root.Text(), "<AB");
}

TEST(XMLDoc, HostileEntitiesFail)
{
    // Each level refers ten times to the one below, so l10 would stand for 10 to the power of 10
    // copies of "lol", about 30 GB of text. The load must therefore give up at a limit instead of
    // building the result.
    QString laughs = "<!DOCTYPE svg [ <!ENTITY l0 \"lol\">";
    for (int level = 1; level <= 10; ++level) {
        laughs += QStringLiteral("<!ENTITY l%1 \"").arg(level);
        for (int i = 0; i < 10; ++i)
            laughs += QStringLiteral("&l%1;").arg(level - 1);
        laughs += "\">";
    }
    laughs += "]><svg a='&l10;'/>";
    // After the growing chain come a cycle over two entities, an entity containing itself, two
    // external ones and a parameter entity. The last is refused for its declaration alone, as its
    // document refers to nothing.
    const QString cases[] = {
        laughs,
        "<!DOCTYPE svg [ <!ENTITY a \"&b;\"> <!ENTITY b \"&a;\"> ]><svg a='&a;'/>",
        "<!DOCTYPE svg [ <!ENTITY a \"x&a;\"> ]><svg>&a;</svg>",
        "<!DOCTYPE svg [ <!ENTITY e SYSTEM \"/etc/passwd\"> ]><svg a='&e;'/>",
        "<!DOCTYPE svg [ <!ENTITY e PUBLIC \"-//x\" \"http://example.invalid/x\"> ]><svg a='&e;'/>",
        "<!DOCTYPE svg [ <!ENTITY % p \"x\"> ]><svg/>",
    };
    for (const QString& text : cases) {
        TXMLDocument document;
        document.SetExpandInternalEntities(true);
        EXPECT_THROW(document.LoadFromXML(text), EXMLParseError) << text.left(60).toStdString();
        EXPECT_EQ(document.DocumentElement(), nullptr);
    }
}

TEST(XMLDoc, DeepNestingFailsWithoutRecursionTrouble)
{
    // The text is well formed, so depth is the only reason to refuse it. The failure must arrive
    // as a parse error and not as an exhausted stack.
    const int depth = 100000;
    QString text;
    for (int i = 0; i < depth; ++i)
        text += "<g>";
    for (int i = 0; i < depth; ++i)
        text += "</g>";
    TXMLDocument document;
    EXPECT_THROW(document.LoadFromXML(text), EXMLParseError);
}

TEST(XMLDoc, SavesTheTreeAsXml)
{
    TXMLDocument document;
    Root(document, "<svg a='1 &amp; 2'><g><text>x &lt; y</text></g></svg>");
    TXMLDocument again;
    // The saved text is parsed again instead of being compared, so the layout of the output may
    // change. The ampersand and the less-than sign must be escaped on saving, or the second load
    // could not give the same values back.
    const TXMLNode& root = Root(again, QString::fromUtf8(document.SaveToXML()));
    EXPECT_EQ(root.Attribute("a"), "1 & 2");
    EXPECT_EQ(root.ChildNodes.at(0)->ChildNodes.at(0)->Text(), "x < y");
}
