// SVG style declarations, lengths, colours, fonts, the style sheet and references.
#include "ui/base/VodGraphicsSVGEngine.h"

#include "ui/base/VodGraphics.h"

#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace {

// The match is exact and case-sensitive, so "None" is not one of these words. ApplyDeclaration and
// the two Has...Color methods share this test, which keeps the stored text and the stored colour
// in agreement.
bool IsNoColor(const QString& value)
{
    return value == QLatin1String("none") || value == QLatin1String("transparent") || value == QLatin1String("default");
}

// The text between the first "#" and the first ")" after it.
QString ReferenceID(const QString& value)
{
    // "url(#clip1)" gives "clip1". Without a ")" everything after the "#" is taken, and without a
    // "#" the result is empty, which the look-ups in ResolveItem treat as no reference.
    const qsizetype hash = value.indexOf(u'#');
    if (hash < 0)
        return {};
    const qsizetype close = value.indexOf(u')', hash);
    return close < 0 ? value.mid(hash + 1) : value.mid(hash + 1, close - hash - 1);
}

bool IsDigitText(const QString& text)
{
    // all_of is true for an empty text, hence the separate test. Only ASCII digits pass, so digits
    // of other scripts never reach the number conversion.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) { return c >= u'0' && c <= u'9'; });
}

bool IsHexText(const QString& text)
{
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
    });
}

} // namespace

// The answer comes from the declared text, not from FFillColor. A "url(#...)" fill therefore
// counts as a colour although its declaration leaves FFillColor alone, and a fully transparent
// rgba() does not, because ApplyDeclaration rewrites its text to "none".
bool TVodGraphicsSVGElement::HasFillColor() const
{
    return !IsNoColor(FFillColorValue);
}

bool TVodGraphicsSVGElement::HasStrokeColor() const
{
    return !IsNoColor(FStrokeColorValue);
}

// Splits a "name:value;name:value" text and hands each pair to ApplyDeclaration in order, so a
// later "fill" overrides an earlier one. ReadStyleSheet uses it for the body of a rule as well.
void TVodGraphicsSVGImport::ParseStyle(TVodGraphicsSVGElement* AElement, const QString& AText)
{
    const QStringList pieces = AText.trimmed().split(u';');
    for (const QString& piece : pieces) {
        // Only the first colon separates, so further colons stay in the value. Pieces without one,
        // such as the empty piece after a final ";", are skipped.
        const qsizetype colon = piece.indexOf(u':');
        if (colon < 0)
            continue;
        ApplyDeclaration(AElement, piece.left(colon).trimmed(), piece.mid(colon + 1).trimmed());
    }
}

// These are the names ApplyDeclaration has a branch for. A name added to one of the two must be
// added to the other.
bool TVodGraphicsSVGImport::IsDeclarationName(const QString& AName)
{
    static const QSet<QString> names = {"fill", "stroke", "stroke-width", "opacity", "font-family", "font-style",
                                        "font-size", "class", "id", "clip-path"};
    return names.contains(AName);
}

// Stores one declaration in the element: the raw text for the Has... questions, and beside it the
// parsed value where there is one. A name without a branch changes nothing.
void TVodGraphicsSVGImport::ApplyDeclaration(TVodGraphicsSVGElement* AElement, const QString& name, const QString& value)
{
    const bool fill = name == QLatin1String("fill");
    if (fill || name == QLatin1String("stroke")) {
        QString& text = fill ? AElement->FFillColorValue : AElement->FStrokeColorValue;
        TColor& color = fill ? AElement->FFillColor : AElement->FStrokeColor;
        // The text is kept before the colour is worked out, since the rgb branch below may still
        // replace it with "none".
        text = value;
        if (IsNoColor(value)) {
            color = -1;
        } else if (value.startsWith(u'#')) {
            color = TVodGraphics::HTMLToColor(value);
        } else if (value.startsWith(QLatin1String("url(#"))) {
            // A pattern reference sets only the id; the colour field keeps what it had. Fill and
            // stroke share the one FPatternRefID, so the later of two references wins.
            AElement->FPatternRefID = ReferenceID(value);
        } else if (value.startsWith(QLatin1String("rgb"))) {
            int alpha = 255;
            color = ParseRGBColor(value, alpha);
            // An alpha of 0, as in "rgba(10,20,30,0)", becomes "none" so that HasFillColor or
            // HasStrokeColor answers false. Other alpha values are not kept.
            if (alpha == 0)
                text = QStringLiteral("none");
        } else {
            color = TVodGraphics::TextToColor(value);
        }
    } else if (name == QLatin1String("stroke-width")) {
        AElement->FStrokeWidthValue = value;
        // Left without a value on purpose: it is read only after SVGStrToFloat has succeeded. A
        // text that does not parse leaves the earlier width in place. Opacity below works the same
        // way.
        float width;
        if (AElement->HasStrokeWidth() && SVGStrToFloat(value, width))
            AElement->FStrokeWidth = width;
    } else if (name == QLatin1String("opacity")) {
        AElement->FOpacityValue = value;
        float opacity;
        if (AElement->HasOpacity() && SVGStrToFloat(value, opacity))
            AElement->FOpacity = opacity;
    } else if (name == QLatin1String("font-family")) {
        QString family;
        TFontStyles styles = 0;
        ParseFontFamily(value, family, styles);
        AElement->FFontFamily = family;
        // A style already set is kept, so styles found in the family name count only while none
        // has been declared. The font-style branch follows the same rule, which makes the order of
        // the declarations matter.
        if (AElement->FFontStyle == 0)
            AElement->FFontStyle = styles;
    } else if (name == QLatin1String("font-style")) {
        if (value == QLatin1String("italic") && AElement->FFontStyle == 0)
            AElement->FFontStyle = FontStyleBit(fsItalic);
    } else if (name == QLatin1String("font-size")) {
        AElement->FFontSizeValue = value;
        // Unlike width and opacity, a size that does not parse is stored as 0, because ParseLength
        // reports failure that way.
        if (AElement->HasFontSize())
            AElement->FFontSize = ParseLength(value);
    } else if (name == QLatin1String("class")) {
        AElement->FClassRefID = value;
        // Elements directly inside a pattern keep their class name but stay out of
        // FElementClassList.
        const bool inPattern = AElement->FParent && AElement->FParent->FType == etPattern;
        // The element being read is the last one added, so a repeat is always at the end.
        if (!inPattern && (FElementClassList.empty() || FElementClassList.back() != AElement))
            FElementClassList.push_back(AElement);
    } else if (name == QLatin1String("id")) {
        AElement->FID = value;
    } else if (name == QLatin1String("clip-path")) {
        AElement->FClipPathRefID = ReferenceID(value);
    }
}

// Returns the unit at the end of the text, or an empty text for a bare number. ParseLength relies
// on the result having exactly the length of the suffix to cut. The match is case-sensitive.
QString TVodGraphicsSVGImport::LengthUnit(const QString& AText)
{
    static const char* const units[] = {"px", "pt", "pc", "mm", "cm", "in", "em", "ex"};
    const QString last2 = AText.right(2);
    for (const char* unit : units)
        if (AText.size() >= 2 && last2 == QLatin1String(unit))
            return QString::fromLatin1(unit);
    if (AText.endsWith(u'%'))
        return QStringLiteral("%");
    return {};
}

// The number a value is multiplied by for its unit. "px", "em", "ex", "%" and a missing unit all
// end at the factor 1, so those values pass through unchanged.
float TVodGraphicsSVGImport::SVGUnitFactor(const QString& AUnit)
{
    if (AUnit == QLatin1String("pt"))
        return 1.25f;
    if (AUnit == QLatin1String("pc"))
        return 15;
    if (AUnit == QLatin1String("mm"))
        return 10;
    if (AUnit == QLatin1String("cm"))
        return 100;
    if (AUnit == QLatin1String("in"))
        return 25.4f;
    return 1;
}

// Cuts the unit off, parses the rest and scales it: "12pt" gives 12 * 1.25 = 15. A number that
// does not parse gives 0, which a caller cannot tell from a real zero.
float TVodGraphicsSVGImport::ParseLength(const QString& AText)
{
    const QString unit = LengthUnit(AText);
    float value = 0;
    if (!SVGStrToFloat(AText.left(AText.size() - unit.size()), value))
        return 0;
    const float result = value * SVGUnitFactor(unit);
    // The multiplication can overflow a float; infinity and NaN are turned into 0 here so that
    // they do not spread into later geometry.
    return std::isfinite(result) ? result : 0;
}

// Reads one colour component as decimal, percentage or hex and returns 0 to 255, or -1 when it is
// none of these. "300" gives 255, "20%" gives 51 and "#ff" gives 255.
int TVodGraphicsSVGImport::ParseColorComponent(const QString& AText)
{
    // The leading zero makes an empty component read as 0 and turns a sign into an invalid
    // character: "-5" becomes "0-5" and is refused.
    QString text = QStringLiteral("0") + AText;
    const bool percentage = text.endsWith(u'%');
    if (percentage)
        text.chop(1);
    qint64 value = -1;
    if (IsDigitText(text)) {
        // Long digit runs saturate instead of overflowing.
        bool ok = false;
        value = text.toLongLong(&ok);
        if (!ok)
            value = 255;
    } else {
        QString hex = text;
        // After the added zero a "#" stands at index 1. Removing it turns "0#ff" into "0ff", which
        // reads as 255.
        if (hex.size() > 1 && hex[1] == u'#')
            hex.remove(1, 1);
        if (!IsHexText(hex))
            return -1;
        bool ok = false;
        value = hex.toLongLong(&ok, 16);
        // A text of hex digits fails to convert only when it is too long for 64 bits, so it
        // saturates like the decimal case.
        if (!ok)
            value = 255;
    }
    // Percentages are limited to 100 before scaling, so the result cannot exceed 255.
    if (percentage)
        return int(std::lround(double(std::min<qint64>(value, 100)) * 2.55));
    return int(std::min<qint64>(value, 255));
}

// Parses "rgb(r,g,b)" or "rgba(r,g,b,a)" into a colour with red in the lowest byte, or returns -1.
// AAlpha is set to 255 first, so it is defined on every path out.
TColor TVodGraphicsSVGImport::ParseRGBColor(const QString& AText, int& AAlpha)
{
    AAlpha = 255;
    const bool rgba = AText.startsWith(QLatin1String("rgba("));
    if ((!rgba && !AText.startsWith(QLatin1String("rgb("))) || !AText.endsWith(u')'))
        return -1;
    QString inside = AText.mid(rgba ? 5 : 4);
    inside.chop(1);
    inside = inside.trimmed();
    const int count = rgba ? 4 : 3;
    int components[4] = {-1, -1, -1, 255};
    // Missing components are read from an empty text and become 0: "rgb(10)" gives 10, 0, 0.
    // Components beyond the expected count are ignored.
    for (int i = 0; i < count; ++i) {
        const qsizetype comma = inside.indexOf(u',');
        const QString component = comma < 0 ? inside : inside.left(comma);
        components[i] = ParseColorComponent(component);
        // Trimming the rest removes the space after a comma; left in, it would end up behind the
        // added zero in ParseColorComponent and spoil the number.
        inside = comma < 0 ? QString() : inside.mid(comma + 1).trimmed();
    }
    if (rgba)
        AAlpha = components[3];
    if (components[0] < 0 || components[1] < 0 || components[2] < 0)
        return -1;
    // "rgb(255,128,0)" gives 255 + 128 * 256 + 0 = 33023, which is 0x0080FF.
    return components[0] + components[1] * 256 + components[2] * 65536;
}

// Takes styles out of a font name and reduces it to a family: "Arial-MT" gives "Arial". Styles are
// only added to AStyle, so the caller has to start it at 0.
void TVodGraphicsSVGImport::ParseFontFamily(const QString& AValue, QString& AFamily, TFontStyles& AStyle)
{
    // The words are looked for in the whole value, before anything is cut from it, so they may
    // stand in any entry of a list.
    if (AValue.contains(QLatin1String("Bold")))
        AStyle |= FontStyleBit(fsBold);
    if (AValue.contains(QLatin1String("Italic")))
        AStyle |= FontStyleBit(fsItalic);
    QString family = AValue;
    if (family.endsWith(QLatin1String("MT"))) {
        family.chop(2);
        if (family.endsWith(u'-'))
            family.chop(1);
    }
    if (family.contains(u',')) {
        const QStringList entries = family.split(u',');
        // From a list the second entry is used: "Helvetica, Arial" gives "Arial". value(1) gives
        // an empty text if there is no such entry.
        family = entries.value(1).trimmed();
    }
    AFamily = family;
}

namespace {

// The first position of a character at or after a start that only grows: each character of
// the text is scanned once over all calls.
class TForwardFinder {
public:
    // Only a reference to the text is kept, so the text must outlive the finder.
    TForwardFinder(const QString& text, QChar c) : FText(text), FChar(c) {}
    qsizetype Find(qsizetype from)
    {
        // FFound is -1 before the first search and -2 once no further occurrence exists. A found
        // position at or after the start is returned again without searching, which is correct
        // only because the starts never go back.
        if (FFound < from && FFound != -2) {
            FFound = FText.indexOf(FChar, std::max(from, FScanned));
            FScanned = FFound < 0 ? FText.size() : FFound;
            if (FFound < 0)
                FFound = -2;
        }
        return FFound == -2 ? -1 : FFound;
    }

private:
    const QString& FText;
    QChar FChar;
    qsizetype FFound = -1;
    qsizetype FScanned = 0;
};

} // namespace

// Turns each ".name{...}" rule into an etStyle element at the end of FDefsList, for ResolveItem to
// find by class. For ".a{fill:red}.b{...}" the first round finds "{" at 2 and "}" at 11, stores
// class "a" with "fill:red", and continues at offset 12.
void TVodGraphicsSVGImport::ReadStyleSheet(const QString& AText)
{
    // The sheet is the text before its first "." (kept, it only grows) followed by the rest
    // of the text from an offset; each rule is cut off without copying the rest.
    const QString text = AText.trimmed();
    QString prefix;
    qsizetype offset = 0;
    TForwardFinder dots(text, u'.'), opens(text, u'{'), closes(text, u'}');
    // Positions count through the prefix first and then through the text from the offset, as if
    // both were one string.
    auto positionIn = [&](TForwardFinder& finder, QChar c) -> qsizetype {
        const qsizetype inPrefix = prefix.indexOf(c);
        if (inPrefix >= 0)
            return inPrefix;
        const qsizetype inText = finder.Find(offset);
        return inText < 0 ? -1 : prefix.size() + (inText - offset);
    };
    while (true) {
        const qsizetype dotInText = dots.Find(offset);
        const qsizetype open = positionIn(opens, u'{');
        const qsizetype close = positionIn(closes, u'}');
        if (dotInText < 0 || open < 0 || close < 0)
            break;
        // Moving the characters before the "." into the prefix does not change the joined string,
        // so the open and close positions computed above remain valid. The prefix never receives a
        // ".", which is why the dot is searched in the text alone.
        prefix += QStringView(text).mid(offset, dotInText - offset);
        offset = dotInText;
        const qsizetype dot = prefix.size();
        auto rule = std::make_unique<TVodGraphicsSVGElement>();
        rule->FType = etStyle;
        // Copies a range of the joined string, switching from the prefix to the text where the
        // prefix ends.
        auto at = [&](qsizetype position, qsizetype count) {
            QString piece;
            for (qsizetype i = position; i < position + count; ++i)
                piece += i < prefix.size() ? prefix[i] : (offset + i - prefix.size() < text.size() ? text[offset + i - prefix.size()] : QChar());
            return piece;
        };
        if (open > dot)
            rule->FClassRefID = at(dot + 1, open - dot - 1);
        if (close > open)
            ParseStyle(rule.get(), at(open + 1, close - open - 1));
        // A rule without a class name is dropped here, since no item could refer to it.
        if (!rule->FClassRefID.isEmpty())
            FDefsList.push_back(std::move(rule));
        // The rule is removed from its "." on, as many characters as the position of its "}".
        offset = std::min(text.size(), offset + close + 1);
        // With nothing in front, leading blanks are skipped so that the next rule again starts at
        // its own first character.
        if (prefix.isEmpty())
            while (offset < text.size() && text[offset] <= u' ')
                ++offset;
    }
}

// The defs looked up by the names that references use. Each item's scan of the defs in
// order ends at the first def that matches it either way; the lowest index of either kind
// is that def, so each item costs two look-ups instead of a scan.
struct TVodSVGDefsIndex {
    QHash<QString, qsizetype> FirstByClass;
    QHash<QString, qsizetype> FirstByReference;
    // The last def of an id that has children (later ones override earlier ones).
    QHash<QString, TVodGraphicsSVGElement*> LastParentByID;

    // Records positions and raw pointers, so the list must not be changed while the index is in
    // use.
    explicit TVodSVGDefsIndex(TVodGraphicsSVGElementList& ADefs)
    {
        for (qsizetype i = 0; i < qsizetype(ADefs.size()); ++i) {
            TVodGraphicsSVGElement* def = ADefs[size_t(i)].get();
            // The contains test keeps the first def of a name; a plain insert would replace it
            // with the last.
            if (!def->FClassRefID.isEmpty() && !FirstByClass.contains(def->FClassRefID))
                FirstByClass.insert(def->FClassRefID, i);
            if (!def->FPatternRefID.isEmpty() && !FirstByReference.contains(def->FPatternRefID))
                FirstByReference.insert(def->FPatternRefID, i);
            if (!def->FClipPathRefID.isEmpty() && !FirstByReference.contains(def->FClipPathRefID))
                FirstByReference.insert(def->FClipPathRefID, i);
            // Here the replacing insert is wanted. The test for children also guarantees that
            // back() in ResolveItem has an element to return.
            if (def->HasElements() && !def->Elements().empty())
                LastParentByID.insert(def->FID, def);
        }
    }
};

// Links the collected items to their style, pattern and clip defs. It belongs after the defs have
// been read, because the index is built once from the list as it is now.
void TVodGraphicsSVGImport::ResolveSVGReferences(TVodGraphicsSVGElementClassList& AItems, TVodGraphicsSVGElementList& ADefs)
{
    if (ADefs.empty())
        return;
    TVodSVGDefsIndex index(ADefs);
    // The index lives on this stack frame, so the pointer is cleared again before returning.
    // ResolveItem does nothing while it is null.
    FDefsIndex = &index;
    for (TVodGraphicsSVGElement* item : AItems)
        ResolveItem(item, ADefs, 0);
    FDefsIndex = nullptr;
}

void TVodGraphicsSVGImport::ResolveItems(TVodGraphicsSVGElementList& AItems, TVodGraphicsSVGElementList& ADefs, int ADepth)
{
    for (const auto& item : AItems)
        ResolveItem(item.get(), ADefs, ADepth);
}

// Finds the first def that matches the item by class or by reference and acts on that one only. A
// class match links the item itself; a reference match passes the work on to its children.
void TVodGraphicsSVGImport::ResolveItem(TVodGraphicsSVGElement* AItem, TVodGraphicsSVGElementList& ADefs, int ADepth)
{
    // Children of a referenced element are visited once per level of the element tree,
    // which the load bounds by MaxSVGDepth.
    if (ADepth > MaxSVGDepth || !FDefsIndex)
        return;
    const TVodSVGDefsIndex& index = *FDefsIndex;
    const qsizetype byClass = AItem->FClassRefID.isEmpty() ? -1 : index.FirstByClass.value(AItem->FClassRefID, -1);
    const qsizetype byReference = AItem->FID.isEmpty() ? -1 : index.FirstByReference.value(AItem->FID, -1);
    auto lastChildOf = [&](const QString& id) -> TVodGraphicsSVGElement* {
        TVodGraphicsSVGElement* parent = index.LastParentByID.value(id, nullptr);
        return parent ? parent->Elements().back().get() : nullptr;
    };
    // The lower index wins: a class match at 3 beats a reference match at 5. If both are the same
    // def, the reference branch below is taken.
    if (byClass >= 0 && (byReference < 0 || byClass < byReference)) {
        TVodGraphicsSVGElement* def = ADefs[size_t(byClass)].get();
        if (!def->FClipPathRefID.isEmpty()) {
            if (TVodGraphicsSVGElement* child = lastChildOf(def->FClipPathRefID)) {
                AItem->FClipPathRef = child;
                // The child's FClassRef is copied as it is at this moment, so the order in which
                // items are resolved affects what is passed on.
                AItem->FClassRef = child->FClassRef;
            }
        } else if (!def->FPatternRefID.isEmpty()) {
            if (TVodGraphicsSVGElement* child = lastChildOf(def->FPatternRefID))
                AItem->FClassRef = child->FClassRef;
        } else {
            AItem->FClassRef = def;
        }
    } else if (byReference >= 0 && AItem->HasElements()) {
        ResolveItems(AItem->Elements(), ADefs, ADepth + 1);
    }
}

// The weights add up to 1, so a gray stays as it is and the result fits a byte. A pure green of
// 200 gives 0.6 * 200 = 120.
TColor TVodGraphicsSVGImport::GrayScaleColor(TColor AColor)
{
    const int gray = int(std::lround(0.3 * TVodGraphics::GetColorRed(AColor) + 0.6 * TVodGraphics::GetColorGreen(AColor)
                                     + 0.1 * TVodGraphics::GetColorBlue(AColor)));
    return MakeGraphicsColor(quint8(gray), quint8(gray), quint8(gray));
}
