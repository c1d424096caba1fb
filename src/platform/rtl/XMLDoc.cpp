// The document model over pugixml, with the bounded expansion of internal DTD entities.
#include "platform/rtl/XMLDoc.h"

#include <QHash>
#include <QSet>
#include <pugixml.hpp>

namespace {

QString FromUtf8(const pugi::char_t* text)
{
    return QString::fromUtf8(text);
}

// The general entities of an internal subset, as declared (first declaration wins).
using TEntityMap = QHash<QString, QString>;

// The offset is -1 because a place in a declaration or an expansion is not tracked back to the
// source text.
[[noreturn]] void EntityError(const QString& description)
{
    throw EXMLParseError(description, -1);
}

bool IsNameChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'-' || c == u'.' || c == u':';
}

// May return text.size(), so callers check the index before they read a character there.
qsizetype SkipBlanks(const QString& text, qsizetype i)
{
    while (i < text.size() && text[i].isSpace())
        ++i;
    return i;
}

// Reads the <!ENTITY ...> declarations of a DOCTYPE's text.
TEntityMap ReadEntityDeclarations(const QString& doctype)
{
    TEntityMap entities;
    static const QString marker = QStringLiteral("<!ENTITY");
    qsizetype at = doctype.indexOf(marker);
    while (at >= 0) {
        qsizetype i = SkipBlanks(doctype, at + marker.size());
        // A parameter entity ("<!ENTITY % name ...") stops the load instead of being skipped.
        if (i < doctype.size() && doctype[i] == u'%')
            EntityError(QStringLiteral("Parameter entities are not allowed"));
        const qsizetype nameStart = i;
        while (i < doctype.size() && IsNameChar(doctype[i]))
            ++i;
        const QString name = doctype.mid(nameStart, i - nameStart);
        i = SkipBlanks(doctype, i);
        if (name.isEmpty() || i >= doctype.size())
            EntityError(QStringLiteral("Malformed entity declaration"));
        // An internal entity has its quoted value right after the name. Anything else there, such
        // as SYSTEM or PUBLIC, is refused, so no outside file or address is ever read.
        if (doctype[i] != u'"' && doctype[i] != u'\'')
            EntityError(QStringLiteral("External entity '%1' is not allowed").arg(name));
        const QChar quote = doctype[i];
        const qsizetype end = doctype.indexOf(quote, i + 1);
        if (end < 0)
            EntityError(QStringLiteral("Malformed entity declaration"));
        if (!entities.contains(name))
            entities.insert(name, doctype.mid(i + 1, end - i - 1));
        // The search resumes behind the closing quote, so "<!ENTITY" inside a value is not taken
        // for another declaration.
        at = doctype.indexOf(marker, end + 1);
    }
    return entities;
}

// Replaces character references, the five predefined entities and the declared ones.
class TEntityExpander {
public:
    explicit TEntityExpander(const TEntityMap& entities) : FEntities(entities) {}

    // May be called for many values: the running total and the finished expansions carry over, so
    // the size limit covers all calls on this object together.
    QString Expand(const QString& text)
    {
        QString result;
        ExpandInto(text, result, 0);
        return result;
    }

private:
    // Counts the characters that entity references produce; the document's own text is free.
    void Grow(qsizetype count)
    {
        // FActive is empty only while the caller's own text is scanned, which is why that text
        // costs nothing.
        if (!FActive.isEmpty())
            Count(count);
    }

    void Count(qsizetype count)
    {
        // Called before the characters are appended, so an oversized expansion stops before it is
        // built.
        FTotal += count;
        if (FTotal > TXMLDocument::MaxExpandedSize)
            EntityError(QStringLiteral("Entity expansion exceeds %1 characters").arg(TXMLDocument::MaxExpandedSize));
    }

    // Appends text to out with its references replaced. Output is not scanned again; only the
    // value of a declared entity is expanded, by a recursive call.
    void ExpandInto(const QString& text, QString& out, int depth)
    {
        qsizetype i = 0;
        while (i < text.size()) {
            const qsizetype amp = text.indexOf(u'&', i);
            if (amp < 0) {
                Grow(text.size() - i);
                out += QStringView(text).mid(i);
                return;
            }
            Grow(amp - i);
            out += QStringView(text).mid(i, amp - i);
            const qsizetype semi = text.indexOf(u';', amp + 1);
            // An "&" without any later ";" is plain text: it is copied alone and the scan goes on
            // behind it.
            if (semi < 0) {
                Grow(1);
                out += u'&';
                i = amp + 1;
                continue;
            }
            const QString name = text.mid(amp + 1, semi - amp - 1);
            i = semi + 1;
            if (name.startsWith(u'#')) {
                bool ok = false;
                // Both "&#x41;" (base 16) and "&#65;" (base 10) give "A". Zero, values above
                // 0x10FFFF and malformed digits are written back as they stood.
                const uint code = name.startsWith(QStringLiteral("#x")) ? name.mid(2).toUInt(&ok, 16) : name.mid(1).toUInt(&ok, 10);
                if (ok && code > 0 && code <= 0x10FFFF) {
                    const char32_t c = code;
                    const QString s = QString::fromUcs4(&c, 1);
                    // A code above 0xFFFF becomes two UTF-16 units, so the string's size is
                    // counted and not 1.
                    Grow(s.size());
                    out += s;
                } else {
                    Grow(name.size() + 2);
                    out += u'&' + name + u';';
                }
                continue;
            }
            static const QHash<QString, QChar> predefined = {
                {QStringLiteral("amp"), u'&'}, {QStringLiteral("lt"), u'<'}, {QStringLiteral("gt"), u'>'},
                {QStringLiteral("quot"), u'"'}, {QStringLiteral("apos"), u'\''}};
            // Looked up before the declared entities, so a document cannot redefine these five
            // names.
            if (const auto p = predefined.find(name); p != predefined.end()) {
                Grow(1);
                out += *p;
                continue;
            }
            const auto e = FEntities.find(name);
            if (e == FEntities.end()) {
                Grow(name.size() + 2);
                out += u'&' + name + u';';
                continue;
            }
            // An entity is expanded once; later references append its text, so the work
            // follows the size of the output, however the references fan out.
            if (const auto done = FExpanded.constFind(name); done != FExpanded.cend()) {
                // Uses Count and not Grow, because this text comes from a reference even at the
                // top level. With a = "xyz", "&a;&a;" counts 3 during the first expansion and 3
                // here, 6 in all.
                Count(done->size());
                out += *done;
                continue;
            }
            // With a = "&b;" and b = "&a;", the second "&a;" finds a still active and fails. An
            // active entity is not yet in FExpanded, so the lookup above cannot hide a cycle. The
            // depth limit bounds the recursion for long chains without a cycle too, and reports
            // them with the same message.
            if (FActive.contains(name) || depth >= 64)
                EntityError(QStringLiteral("Recursive entity '%1'").arg(name));
            FActive.insert(name);
            QString expansion;
            ExpandInto(*e, expansion, depth + 1);
            FActive.remove(name);
            // Not counted here: the nested call has already counted these characters.
            out += expansion;
            FExpanded.insert(name, expansion);
        }
    }

    // Only a reference, so the map must outlive the expander; LoadFromXML declares the map first
    // for this reason.
    const TEntityMap& FEntities;
    // Names of the entities being expanded right now, from the outermost to the innermost.
    QSet<QString> FActive;
    // The text of each entity expanded so far.
    QHash<QString, QString> FExpanded;
    qsizetype FTotal = 0;
};

// Without an expander the parser has already decoded the escapes; with one, the values arrive raw
// and are decoded here. Decoding in both places would expand text that was escaped on purpose.
struct TBuildContext {
    TEntityExpander* Expander = nullptr;
    QString Value(const pugi::char_t* text) const
    {
        return Expander ? Expander->Expand(FromUtf8(text)) : FromUtf8(text);
    }
};

// Copies the attributes and children of source into target, recursing per element. The depth check
// comes first, so excessive nesting ends in an error before the recursion goes further; the root
// is level 1.
void BuildChildren(const pugi::xml_node& source, TXMLNode& target, const TBuildContext& context, int depth)
{
    if (depth > TXMLDocument::MaxDepth)
        throw EXMLParseError(QStringLiteral("Elements nested deeper than %1 levels").arg(TXMLDocument::MaxDepth),
                             source.offset_debug());
    for (const pugi::xml_attribute& attribute : source.attributes())
        target.Attributes.emplace_back(FromUtf8(attribute.name()), context.Value(attribute.value()));
    for (const pugi::xml_node& child : source.children()) {
        auto node = std::make_unique<TXMLNode>();
        switch (child.type()) {
        case pugi::node_element:
            node->NodeName = FromUtf8(child.name());
            BuildChildren(child, *node, context, depth + 1);
            break;
        case pugi::node_pcdata:
            node->NodeType = TXMLNodeType::Text;
            node->NodeName = QStringLiteral("#text");
            node->NodeValue = context.Value(child.value());
            // Tested after expansion, so text that consists only of "&#32;" is dropped as well.
            // Blank CDATA sections are kept.
            if (node->NodeValue.trimmed().isEmpty())
                continue;
            break;
        case pugi::node_cdata:
            node->NodeType = TXMLNodeType::CData;
            node->NodeName = QStringLiteral("#cdata-section");
            // Taken as it is, because "&" has no special meaning inside CDATA.
            node->NodeValue = FromUtf8(child.value());
            break;
        default:
            // Other node kinds get no place in the tree, so a later save does not write them.
            continue;
        }
        target.ChildNodes.push_back(std::move(node));
    }
}

// target is a light handle passed by value; what is appended through it lands in the caller's
// document. Values are handed over unescaped, since pugixml copies them and escapes them when
// saving.
void SaveChildren(const TXMLNode& source, pugi::xml_node target)
{
    for (const auto& [name, value] : source.Attributes)
        target.append_attribute(name.toUtf8().constData()).set_value(value.toUtf8().constData());
    for (const auto& child : source.ChildNodes) {
        switch (child->NodeType) {
        case TXMLNodeType::Element:
            SaveChildren(*child, target.append_child(child->NodeName.toUtf8().constData()));
            break;
        case TXMLNodeType::Text:
            target.append_child(pugi::node_pcdata).set_value(child->NodeValue.toUtf8().constData());
            break;
        case TXMLNodeType::CData:
            target.append_child(pugi::node_cdata).set_value(child->NodeValue.toUtf8().constData());
            break;
        }
    }
}

} // namespace

// Names must match exactly, including case. The result points into Attributes, so do not keep it
// across changes to that list; nullptr tells a missing attribute from an empty one.
const QString* TXMLNode::FindAttribute(const QString& AName) const
{
    for (const auto& [name, value] : Attributes)
        if (name == AName)
            return &value;
    return nullptr;
}

QString TXMLNode::Attribute(const QString& AName) const
{
    const QString* value = FindAttribute(AName);
    return value ? *value : QString();
}

// Joins the values of direct children only; text inside nested elements is not collected.
QString TXMLNode::Text() const
{
    QString text;
    for (const auto& child : ChildNodes)
        if (child->IsText())
            text += child->NodeValue;
    return text;
}

TXMLDocument::TXMLDocument() = default;
TXMLDocument::~TXMLDocument() = default;

void TXMLDocument::Clear()
{
    FRoot.reset();
}

// Parses once to check the text and find entity declarations, parses again only if there are some,
// then builds the tree. The old tree is cleared first and the new one is stored last, so a failed
// load leaves the document empty.
void TXMLDocument::LoadFromXML(const QString& AText)
{
    Clear();
    const QByteArray utf8 = AText.toUtf8();
    // pugixml works with zero-terminated strings, so a NUL could cut the text short. The offset
    // counts UTF-8 bytes, not characters: a NUL after "é" is at 2.
    if (const qsizetype nul = utf8.indexOf('\0'); nul >= 0)
        throw EXMLParseError(QStringLiteral("Invalid character (NUL)"), nul);
    // parse_default leaves out the DOCTYPE; without the extra flag no declaration would be found.
    constexpr unsigned baseOptions = pugi::parse_default | pugi::parse_doctype;
    pugi::xml_document document;
    pugi::xml_parse_result result = document.load_buffer(utf8.constData(), size_t(utf8.size()), baseOptions, pugi::encoding_utf8);
    if (!result)
        throw EXMLParseError(FromUtf8(result.description()), result.offset);

    TEntityMap entities;
    for (const pugi::xml_node& node : document.children())
        if (node.type() == pugi::node_doctype && FExpandEntities)
            entities = ReadEntityDeclarations(FromUtf8(node.value()));
    std::unique_ptr<TEntityExpander> expander;
    if (!entities.isEmpty()) {
        // Escapes are left to the expander, so "&amp;red;" stays "&red;" and is not expanded.
        expander = std::make_unique<TEntityExpander>(entities);
        // Reloading discards the nodes of the first parse, so the root must be looked up after
        // this point.
        result = document.load_buffer(utf8.constData(), size_t(utf8.size()), baseOptions & ~pugi::parse_escapes,
                                      pugi::encoding_utf8);
        if (!result)
            throw EXMLParseError(FromUtf8(result.description()), result.offset);
    }
    const pugi::xml_node rootSource = document.document_element();
    if (!rootSource)
        throw EXMLParseError(QStringLiteral("No document element found"), 0);
    auto root = std::make_unique<TXMLNode>();
    root->NodeName = FromUtf8(rootSource.name());
    TBuildContext context{expander.get()};
    BuildChildren(rootSource, *root, context, 1);
    FRoot = std::move(root);
}

QByteArray TXMLDocument::SaveToXML() const
{
    // A document without a root saves as empty bytes, without even an XML declaration.
    if (!FRoot)
        return {};
    pugi::xml_document document;
    SaveChildren(*FRoot, document.append_child(FRoot->NodeName.toUtf8().constData()));
    // pugixml may deliver its output in several pieces, so each call appends.
    struct TWriter : pugi::xml_writer {
        QByteArray Bytes;
        void write(const void* data, size_t size) override { Bytes.append(static_cast<const char*>(data), qsizetype(size)); }
    } writer;
    document.save(writer, "  ", pugi::format_default, pugi::encoding_utf8);
    return writer.Bytes;
}
