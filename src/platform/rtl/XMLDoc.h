#pragma once
// XMLDoc: a small XML document object model over pugixml.
//
// A document parses XML text into a tree of nodes: elements with their qualified names as
// written, their attributes by name and in document order (xmlns declarations included),
// and their children in document order. Text and CDATA sections are nodes of their own;
// text made only of white space is dropped. Comments and processing instructions are not
// kept. A document serialises itself again (its own formatting, not the bytes loaded).
//
// Internal DTD entities: with ExpandInternalEntities the general entities declared in the
// document's internal subset (<!ENTITY name "value">) are expanded in attribute values and
// text. The expansion is bounded (MaxExpandedSize characters in all, recursion refused);
// external entities (SYSTEM, PUBLIC) and parameter entities are refused. No file or URL is
// ever read.
//
// Error model: LoadFromXML raises EXMLParseError with pugixml's description and the byte
// offset in the UTF-8 text where parsing stopped ("Start-end tags mismatch" at 14 for
// "<svg><rect/></sv>"); NUL characters, nesting deeper than MaxDepth and refused entities
// raise it too. After an error the document is empty.
//
// Thread-safety: a document is used by one thread at a time.
#include "platform/rtl/SysUtils.h"

#include <QString>
#include <memory>
#include <utility>
#include <vector>

class EXMLParseError : public Exception {
public:
    EXMLParseError(const QString& description, qint64 offset)
        : Exception(QStringLiteral("%1 at offset %2").arg(description).arg(offset)), FDescription(description), FOffset(offset)
    {
    }
    const QString& Description() const { return FDescription; }
    // Byte offset in the UTF-8 text; -1 when the error has no place (an entity limit).
    qint64 Offset() const { return FOffset; }

private:
    QString FDescription;
    qint64 FOffset;
};

enum class TXMLNodeType { Element, Text, CData };

class TXMLNode {
public:
    TXMLNodeType NodeType = TXMLNodeType::Element;
    // The qualified name of an element as written; "#text" or "#cdata-section" otherwise.
    QString NodeName;
    // The text of a text or CDATA node; empty for elements.
    QString NodeValue;
    std::vector<std::pair<QString, QString>> Attributes;
    std::vector<std::unique_ptr<TXMLNode>> ChildNodes;

    bool IsElement() const { return NodeType == TXMLNodeType::Element; }
    bool IsText() const { return NodeType != TXMLNodeType::Element; }
    bool HasAttribute(const QString& AName) const { return FindAttribute(AName) != nullptr; }
    // The attribute's value; empty when absent.
    QString Attribute(const QString& AName) const;
    const QString* FindAttribute(const QString& AName) const;
    // The concatenated text of the text and CDATA children.
    QString Text() const;
};

class TXMLDocument {
public:
    static constexpr int MaxDepth = 1024;
    static constexpr qsizetype MaxExpandedSize = 1024 * 1024;

    TXMLDocument();
    ~TXMLDocument();
    TXMLDocument(const TXMLDocument&) = delete;
    TXMLDocument& operator=(const TXMLDocument&) = delete;

    bool ExpandInternalEntities() const { return FExpandEntities; }
    void SetExpandInternalEntities(bool Value) { FExpandEntities = Value; }

    // Parses the text; the previous tree is replaced. Raises EXMLParseError.
    void LoadFromXML(const QString& AText);
    // The root element; nullptr before a load or after a failed one.
    TXMLNode* DocumentElement() const { return FRoot.get(); }
    // The document as UTF-8 XML, indented; empty without a document.
    QByteArray SaveToXML() const;
    void Clear();

private:
    bool FExpandEntities = false;
    std::unique_ptr<TXMLNode> FRoot;
};
