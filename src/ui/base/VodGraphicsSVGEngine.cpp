// The SVG importer: element objects, loading (XML to element tree) and the view rectangle.
#include "ui/base/VodGraphicsSVGEngine.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/FileAttributes.h"
#include "platform/rtl/XMLDoc.h"
#include "ui/base/GDIPicture.h"
#include "ui/base/VodUtils.h"

#include <QBuffer>
#include <QFileInfo>
#include <QImageReader>
#include <QHash>
#include <climits>
#include <cmath>
#include <vector>

namespace {

// Two to the 31st, which a float holds exactly, so LoadFromText can test for it with plain
// equality.
constexpr float Unset = 2147483648.0f;

// The rectangle is inside out so that growing it with min and max takes the first box whole:
// adding (10, 20, 30, 40) gives min(2147483648, 10) = 10 on the left and max(-2147483648, 30) = 30
// on the right.
TRectF UnsetRect()
{
    return {Unset, Unset, -Unset, -Unset};
}

// The files and embedded pictures being loaded as images on this thread, outermost first:
// an image that names a file already being loaded (itself, or a file naming it back) is
// refused, and nesting stays shallow.
thread_local QStringList ImageLoadStack;
// Counts the refusals, so that a load whose refusal was swallowed inside fails too.
thread_local int RefusedImageLoads = 0;
constexpr int MaxImageNesting = 8;

// Holds one entry of ImageLoadStack for as long as a picture loads. If the constructor throws,
// nothing has been appended and the destructor does not run, so the stack stays balanced on both
// outcomes.
class TImageLoadGuard {
public:
    explicit TImageLoadGuard(const QString& key)
    {
        // Tested before the append, so eight pictures can be open at once and the ninth is
        // refused.
        if (ImageLoadStack.size() >= MaxImageNesting) {
            ++RefusedImageLoads;
            throw ESVGError(QStringLiteral("SVG images nested too deeply"));
        }
        // Embedded pictures pass an empty key: they have no path to compare, so they count towards
        // the depth but never as a repeat.
        if (!key.isEmpty() && ImageLoadStack.contains(key)) {
            ++RefusedImageLoads;
            throw ESVGError(QStringLiteral("SVG image '%1' refers to itself").arg(key));
        }
        ImageLoadStack.append(key);
    }
    ~TImageLoadGuard() { ImageLoadStack.removeLast(); }
    // A copy would remove a second entry from the stack when destroyed, so copying is ruled out.
    TImageLoadGuard(const TImageLoadGuard&) = delete;
    TImageLoadGuard& operator=(const TImageLoadGuard&) = delete;
};

// The lookup is case-sensitive. A name not in the table, a nested svg element for instance, gives
// etUnknown, and the tree walk then skips that node with everything below it.
TVodGraphicsSVGElementType ElementType(const QString& name)
{
    static const QHash<QString, TVodGraphicsSVGElementType> types = {
        {QStringLiteral("g"), etContainer},
        {QStringLiteral("switch"), etSwitch},
        {QStringLiteral("defs"), etDefs},
        {QStringLiteral("use"), etUse},
        {QStringLiteral("rect"), etRect},
        {QStringLiteral("line"), etLine},
        {QStringLiteral("polyline"), etPolyline},
        {QStringLiteral("polygon"), etPolygon},
        {QStringLiteral("circle"), etCircle},
        {QStringLiteral("ellipse"), etEllipse},
        {QStringLiteral("path"), etPath},
        {QStringLiteral("image"), etImage},
        {QStringLiteral("text"), etText},
        {QStringLiteral("tspan"), etTextSpan},
        {QStringLiteral("#text"), etTextSpanChild},
        {QStringLiteral("textPath"), etTextPath},
        {QStringLiteral("clipPath"), etClipPath},
        {QStringLiteral("linearGradient"), etLinearGradient},
        {QStringLiteral("radialGradient"), etRadialGradient},
        {QStringLiteral("style"), etStyle},
        {QStringLiteral("pattern"), etPattern},
    };
    return types.value(name, etUnknown);
}

// A plain number attribute; a missing attribute or one that is no number leaves the value.
void GetAttributeFloat(const TXMLNode* node, const QString& name, float& value)
{
    if (const QString* text = node->FindAttribute(name)) {
        // Parsed into a local first, so a failed conversion cannot disturb the value already in
        // the element.
        float v;
        if (SVGStrToFloat(*text, v))
            value = v;
    }
}

// The kinds whose matrices GrowViewRect collects on its way up; the first ancestor of another
// kind, such as a clip path or a pattern, ends that walk.
bool IsTransformAncestorKind(TVodGraphicsSVGElementType type)
{
    return type == etContainer || type == etText || type == etTextSpan || type == etTextPath;
}

// All four corners are mapped because a rotation can move any of them to an edge. The square (0,
// 0, 10, 10) turned by 45 degrees spans about -7.07 to 7.07 across; its top left and bottom right
// corners alone would both land on x = 0 and give no width.
TRectF MappedBounds(const TRectF& r, const TVodGraphicsMatrix& m)
{
    const TPointF corners[4] = {TransformPoint({r.Left, r.Top}, m), TransformPoint({r.Right, r.Top}, m),
                                TransformPoint({r.Left, r.Bottom}, m), TransformPoint({r.Right, r.Bottom}, m)};
    TRectF result{corners[0].X, corners[0].Y, corners[0].X, corners[0].Y};
    for (const TPointF& p : corners) {
        result.Left = std::min(result.Left, p.X);
        result.Top = std::min(result.Top, p.Y);
        result.Right = std::max(result.Right, p.X);
        result.Bottom = std::max(result.Bottom, p.Y);
    }
    return result;
}

// The bounds of a path's points (the path type's own bounds stop at 65535).
TRectF PathBounds(const TVodGraphicsPath& path)
{
    // A path without points returns this inside-out rectangle, so callers check the point count
    // before using the result.
    TRectF r = UnsetRect();
    for (const TVodGraphicsPathPoint& point : path.PathData()) {
        r.Left = std::min(r.Left, point.Point.X);
        r.Top = std::min(r.Top, point.Point.Y);
        r.Right = std::max(r.Right, point.Point.X);
        r.Bottom = std::max(r.Bottom, point.Point.Y);
    }
    return r;
}

// Raster data that the picture class took without decoding (the GDI+ picture keeps the
// bytes): its declared size is read from the header first, so a picture declaring a huge
// size is refused before anything is allocated for it; then the data must decode.
void CheckRasterPicture(TVodBitmap* bitmap)
{
    auto* picture = dynamic_cast<TGDIPPicture*>(PictureGraphic(bitmap));
    // Other graphic classes and pictures holding SVG pass through unchecked; only raster bytes
    // kept undecoded need the test below.
    if (!picture || picture->HasSVG())
        return;
    TMemoryStream bytes;
    picture->SaveToStream(bytes);
    QByteArray data = bytes.Bytes();
    QBuffer buffer(&data);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize declared = reader.size();
    const int limit = TVodGraphicsSVGImport::MaxBitmapSide;
    bool decoded = false;
    // One side above the limit is enough to refuse. When the reader cannot tell the size, the
    // picture is not refused here and decoding decides.
    if (!declared.isValid() || (declared.width() <= limit && declared.height() <= limit)) {
        try {
            decoded = picture->GetImageSizes() && picture->Width() > 0 && picture->Height() > 0;
        } catch (const Exception&) {
            // A decoding error counts as not decoded, so it ends in the same EInvalidGraphic as an
            // oversized or empty picture.
            decoded = false;
        }
    }
    if (!decoded) {
        // Emptied before raising, so the element does not keep bytes that failed the check.
        bitmap->Assign(nullptr);
        throw EInvalidGraphic(QStringLiteral("SVG image data is not a picture"));
    }
}

} // namespace

// ---- TVodGraphicsSVGElement -----------------------------------------------------------------

TVodGraphicsSVGElement::TVodGraphicsSVGElement() = default;

// Left to the default, each nesting level would add destructor calls to the stack. Here the
// children are moved to a heap list first, so an element being destroyed has none left to recurse
// into.
TVodGraphicsSVGElement::~TVodGraphicsSVGElement()
{
    FParent = nullptr;
    FClassRef = nullptr;
    // Deep trees are freed level by level without recursion.
    if (FElements) {
        std::vector<std::unique_ptr<TVodGraphicsSVGElement>> pending;
        for (auto& child : *FElements)
            pending.push_back(std::move(child));
        FElements.reset();
        while (!pending.empty()) {
            // The element is moved out before the pop and lives to the end of this pass, long
            // enough to hand its own children to the pending list.
            std::unique_ptr<TVodGraphicsSVGElement> element = std::move(pending.back());
            pending.pop_back();
            if (element->FElements) {
                for (auto& child : *element->FElements)
                    pending.push_back(std::move(child));
                element->FElements.reset();
            }
        }
    }
}

// Creates an empty bitmap on the first call, so the result is never null; the element keeps
// ownership.
TVodBitmap* TVodGraphicsSVGElement::Bitmap()
{
    if (!FBitmap)
        FBitmap = std::make_unique<TVodBitmap>();
    return FBitmap.get();
}

// Joined once and then cached, so call it only when the paths are complete and transformed; later
// changes to them do not reach the joined copy. Returns null when the element has no path list.
TVodGraphicsPath* TVodGraphicsSVGElement::CombinedPath()
{
    if (!FCombinedPath && FPaths) {
        FCombinedPath = std::make_unique<TVodGraphicsPath>();
        for (const auto& path : *FPaths)
            FCombinedPath->AddPath(path.get());
    }
    return FCombinedPath.get();
}

// Creates the list on demand. Code that only wants to look asks HasPaths() first, as the tree walk
// does.
TVodGraphicsSVGElementPathList& TVodGraphicsSVGElement::Paths()
{
    if (!FPaths)
        FPaths = std::make_unique<TVodGraphicsSVGElementPathList>();
    return *FPaths;
}

// The path added last, or null when there is none; unlike Paths(), it creates nothing.
TVodGraphicsPath* TVodGraphicsSVGElement::ActivePath() const
{
    return FPaths && !FPaths->empty() ? FPaths->back().get() : nullptr;
}

TVodGraphicsSVGElementList& TVodGraphicsSVGElement::Elements()
{
    if (!FElements)
        FElements = std::make_unique<TVodGraphicsSVGElementList>();
    return *FElements;
}

// ---- TVodGraphicsSVGImport ------------------------------------------------------------------

TVodGraphicsSVGImport::TVodGraphicsSVGImport()
{
    Clear();
}

TVodGraphicsSVGImport::~TVodGraphicsSVGImport() = default;

void TVodGraphicsSVGImport::Clear()
{
    // The pattern and clip path lists hold plain pointers to elements owned by the element trees,
    // so they are emptied before their owners go.
    FElementClassList.clear();
    FElementPatternList.clear();
    FElementClipPathList.clear();
    FElementList.clear();
    FDefsList.clear();
    FXML.reset();
    FMatrix = MakeIdentityMatrix();
    FTextMatrix = MakeIdentityMatrix();
    // Starts inside out, so the first shape sets the rectangle instead of being joined with the
    // origin.
    FViewRect = UnsetRect();
}

void TVodGraphicsSVGImport::LoadFromText(const QString& AText)
{
    Clear();
    FXML = std::make_unique<TXMLDocument>();
    FXML->SetExpandInternalEntities(true);
    FXML->LoadFromXML(AText);
    const TXMLNode* root = FXML->DocumentElement();
    // Another root is no error: the import stays without elements and with a zero view rectangle,
    // while the parsed document is kept and can still be saved.
    if (!root || root->NodeName != QLatin1String("svg")) {
        FViewRect = {};
        return;
    }
    TRectF view = UnsetRect();
    const QString viewBox = root->Attribute(QStringLiteral("viewBox"));
    if (!viewBox.isEmpty()) {
        const std::vector<QStringView> pieces = SVGNumberList(viewBox);
        // A viewBox that does not hold exactly four numbers leaves the view unset. Width and
        // height are not consulted then; the bounds of the shapes take over.
        if (pieces.size() == 4) {
            float values[4] = {0, 0, 0, 0};
            for (int i = 0; i < 4; ++i)
                SVGStrToFloat(pieces[i], values[i]);
            view = {values[0], values[1], values[2], values[3]};
        }
    } else {
        const QString width = root->Attribute(QStringLiteral("width"));
        const QString height = root->Attribute(QStringLiteral("height"));
        if (!width.isEmpty() && !height.isEmpty())
            view = {0, 0, ParseLength(width), ParseLength(height)};
    }
    // The root itself becomes no element. Its children get a null parent, which is where walks up
    // the ancestors end.
    ParseSVGElementTree(FElementList, root, nullptr, true, 1);
    // References are resolved only after the whole tree is read, since an element may name one
    // that stands later in the text.
    ResolveSVGReferences(FElementPatternList, FDefsList);
    ResolveSVGReferences(FElementClipPathList, FDefsList);
    ResolveSVGReferences(FElementClassList, FDefsList);
    // A declared view wins over the bounds grown from the shapes. With neither, the inside-out
    // start value is replaced by zeros, so it does not leave this method.
    if (view.Left != Unset && view.Top != Unset && view.Right != -Unset && view.Bottom != -Unset)
        FViewRect = view;
    else if (FViewRect == UnsetRect())
        FViewRect = {};
}

void TVodGraphicsSVGImport::LoadFromStream(TStream* AStream)
{
    if (!AStream)
        return;
    // UTF-8 (its byte-order mark skipped), or UTF-16 when the text opens with that mark.
    AStream->SetPosition(0);
    // Only a full two-byte read is compared with the marks, so an empty or one-byte stream falls
    // back to UTF-8.
    unsigned char mark[2] = {0, 0};
    const qint64 got = AStream->Read(mark, 2);
    TEncoding encoding = TEncoding::UTF8;
    if (got == 2 && mark[0] == 0xFF && mark[1] == 0xFE)
        encoding = TEncoding::Unicode;
    else if (got == 2 && mark[0] == 0xFE && mark[1] == 0xFF)
        encoding = TEncoding::BigEndianUnicode;
    // Read as lines, so the text handed on ends every line with CR LF.
    AStream->SetPosition(0);
    TStringList lines;
    lines.LoadFromStream(*AStream, encoding);
    LoadFromText(lines.Text());
}

void TVodGraphicsSVGImport::LoadFromFile(const QString& AFile)
{
    TRegularFileStream stream(AFile);
    LoadFromStream(&stream);
}

// Writes the XML document as it was parsed, not the elements built from it; with nothing loaded
// the stream stays untouched.
void TVodGraphicsSVGImport::SaveToStream(TStream* AStream)
{
    if (!AStream || !FXML || !FXML->DocumentElement())
        return;
    const QByteArray bytes = FXML->SaveToXML();
    AStream->Write(bytes.constData(), bytes.size());
}

void TVodGraphicsSVGImport::SaveToFile(const QString& AFile)
{
    // The text is built in memory first, so an error while writing the XML comes before the file
    // is touched.
    TMemoryStream stream;
    SaveToStream(&stream);
    stream.SaveToFile(AFile);
}

// Turns the children of ANode into elements of ATarget, calling itself for nested content. AWiden
// tells whether shapes at this level extend FViewRect; definitions and the direct content of clip
// paths and patterns pass false. An exception from any level ends the whole load.
void TVodGraphicsSVGImport::ParseSVGElementTree(TVodGraphicsSVGElementList& ATarget, const TXMLNode* ANode,
                                                TVodGraphicsSVGElement* AParent, bool AWiden, int ADepth)
{
    // Bounds the recursion, so a deeply nested document raises an error instead of exhausting the
    // stack.
    if (ADepth > MaxSVGDepth)
        throw ESVGError(QStringLiteral("SVG elements nested deeper than %1 levels").arg(MaxSVGDepth));
    for (const auto& childPointer : ANode->ChildNodes) {
        const TXMLNode* node = childPointer.get();
        // CDATA is text only inside style elements.
        const TVodGraphicsSVGElementType type =
            node->NodeType == TXMLNodeType::CData ? etUnknown : ElementType(node->NodeName);
        if (type == etUnknown)
            continue;
        if (type == etDefs) {
            // Definitions go to one shared list with no parent, wherever they occur, so the
            // transforms of surrounding groups are not applied to them.
            ParseSVGElementTree(FDefsList, node, nullptr, false, ADepth + 1);
            continue;
        }
        if (type == etStyle) {
            ReadStyleSheet(node->Text());
            continue;
        }
        if (type == etSwitch || type == etUse)
            continue;

        // Added to the list before its content is read. The list owns the element through a
        // pointer, so the raw pointers kept by children and by the reference lists stay valid when
        // the list grows.
        ATarget.push_back(std::make_unique<TVodGraphicsSVGElement>());
        TVodGraphicsSVGElement* element = ATarget.back().get();
        element->FParent = AParent;
        element->FType = type;
        element->FMatrix = ParseTransform(node->FindAttribute(QStringLiteral("transform")));
        switch (type) {
        case etLine:
            GetAttributeFloat(node, QStringLiteral("x1"), element->FX);
            GetAttributeFloat(node, QStringLiteral("y1"), element->FY);
            // For a line, FWidth and FHeight hold the second end point, not a size.
            GetAttributeFloat(node, QStringLiteral("x2"), element->FWidth);
            GetAttributeFloat(node, QStringLiteral("y2"), element->FHeight);
            break;
        case etCircle:
            GetAttributeFloat(node, QStringLiteral("cx"), element->FX);
            GetAttributeFloat(node, QStringLiteral("cy"), element->FY);
            GetAttributeFloat(node, QStringLiteral("r"), element->FRx);
            // A circle is stored as an ellipse with equal radii, so both share the bounds code
            // below.
            element->FRy = element->FRx;
            break;
        case etEllipse:
            GetAttributeFloat(node, QStringLiteral("cx"), element->FX);
            GetAttributeFloat(node, QStringLiteral("cy"), element->FY);
            GetAttributeFloat(node, QStringLiteral("rx"), element->FRx);
            GetAttributeFloat(node, QStringLiteral("ry"), element->FRy);
            break;
        case etTextSpanChild:
            break;
        default:
            GetAttributeFloat(node, QStringLiteral("x"), element->FX);
            GetAttributeFloat(node, QStringLiteral("y"), element->FY);
            GetAttributeFloat(node, QStringLiteral("width"), element->FWidth);
            GetAttributeFloat(node, QStringLiteral("height"), element->FHeight);
            break;
        }
        // The declarations of "style", then one per attribute in order, later ones winning.
        // An attribute is applied as its own declaration text; only a value holding ";" can
        // add further declarations, so other attributes outside the vocabulary are skipped
        // without building text (path data can be megabytes).
        ParseStyle(element, node->Attribute(QStringLiteral("style")));
        for (const auto& [name, value] : node->Attributes) {
            // For example, fill with the value "red;stroke:blue" becomes "fill:red;stroke:blue"
            // and sets both properties.
            if (value.contains(u';'))
                ParseStyle(element, name + u':' + value);
            else if (IsDeclarationName(name))
                ApplyDeclaration(element, name, value.trimmed());
        }

        // Content is read only after the matrix and style are set, because GrowViewRect reads the
        // matrices of the ancestors while the children are being parsed.
        switch (type) {
        case etContainer:
            ParseSVGElementTree(element->Elements(), node, element, true, ADepth + 1);
            break;
        case etClipPath:
        case etPattern:
            ParseSVGElementTree(element->Elements(), node, element, false, ADepth + 1);
            (type == etClipPath ? FElementClipPathList : FElementPatternList).push_back(element);
            break;
        case etPolyline:
        case etPolygon:
        case etPath:
            if (type == etPath)
                ReadPathData(element, node->Attribute(QStringLiteral("d")));
            else
                ReadPoints(element, node->Attribute(QStringLiteral("points")), type == etPolygon);
            if (element->HasPaths()) {
                for (const auto& path : element->Paths()) {
                    // The element's own matrix goes into the points here, and GrowViewRect starts
                    // at the parent, so it is not counted twice. An all-zero matrix stands for no
                    // transform; applying it would collapse the path to the origin.
                    if (!IsZeroMatrix(element->FMatrix))
                        path->ApplyMatrix(element->FMatrix);
                    // An empty path must not get through: once mapped, its inside-out bounds would
                    // turn into a valid box from -2147483648 to 2147483648 and swamp the view.
                    if (AWiden && path->Count() > 0)
                        GrowViewRect(element, PathBounds(*path));
                }
            }
            break;
        case etImage:
            LoadImage(element, node->Attribute(QStringLiteral("xlink:href")));
            break;
        case etText:
        case etTextSpan:
        case etTextPath:
            // A text element holding nothing but Hello keeps it in FText. Mixed content, such as
            // words followed by a span, becomes child elements in document order; spans and text
            // paths always take that route.
            if (type == etText && node->ChildNodes.size() == 1 && node->ChildNodes.front()->IsText())
                element->FText = node->ChildNodes.front()->NodeValue;
            else
                ParseSVGElementTree(element->Elements(), node, element, true, ADepth + 1);
            break;
        case etTextSpanChild:
            element->FText = node->NodeValue;
            break;
        default:
            break;
        }

        // Paths have already widened the view above, from their transformed points. Text adds
        // nothing itself.
        if (AWiden) {
            switch (type) {
            case etRect:
            case etImage:
                GrowViewRect(element, {element->FX, element->FY, element->FX + element->FWidth, element->FY + element->FHeight});
                break;
            case etCircle:
            case etEllipse:
                // Centre (50, 40) with radius 10 gives the box (40, 30, 60, 50).
                GrowViewRect(element, {element->FX - element->FRx, element->FY - element->FRy, element->FX + element->FRx,
                                       element->FY + element->FRy});
                break;
            case etLine:
                // The end points can come in either order: x1 = 90 and x2 = 10 still give 10 on
                // the left and 90 on the right.
                GrowViewRect(element, {std::min(element->FX, element->FWidth), std::min(element->FY, element->FHeight),
                                       std::max(element->FX, element->FWidth), std::max(element->FY, element->FHeight)});
                break;
            default:
                break;
            }
        }
    }
}

// Maps a box from its element's surroundings to the top level and joins it to FViewRect. Matrices
// are gathered from the nearest ancestor outwards, and that order matters because matrix products
// do not commute.
void TVodGraphicsSVGImport::GrowViewRect(TVodGraphicsSVGElement* AElement, const TRectF& ARect)
{
    TVodGraphicsMatrix m = MakeIdentityMatrix();
    for (const TVodGraphicsSVGElement* ancestor = AElement->FParent;
         ancestor && IsTransformAncestorKind(ancestor->FType); ancestor = ancestor->FParent)
        if (!IsZeroMatrix(ancestor->FMatrix))
            m = MultiplyMatrix(m, ancestor->FMatrix);
    const TRectF r = MappedBounds(ARect, m);
    // Huge coordinates can overflow to infinity, which no later min or max could undo, so such a
    // box is dropped whole.
    if (!std::isfinite(r.Left) || !std::isfinite(r.Top) || !std::isfinite(r.Right) || !std::isfinite(r.Bottom))
        return;
    FViewRect.Left = std::min(FViewRect.Left, r.Left);
    FViewRect.Top = std::min(FViewRect.Top, r.Top);
    FViewRect.Right = std::max(FViewRect.Right, r.Right);
    FViewRect.Bottom = std::max(FViewRect.Bottom, r.Bottom);
}

// Fills the element's bitmap from embedded base64 data or from a file, and raises when no usable
// picture results. In both branches refusals are checked before the general failure, so the more
// precise message wins.
void TVodGraphicsSVGImport::LoadImage(TVodGraphicsSVGElement* AElement, const QString& AReference)
{
    QString reference = AReference;
    if (reference.contains(QLatin1String("data:")))
        reference.remove(0, 5);
    // "data:image/png;base64,AAAA" has become "image/png;base64,AAAA": the semicolon is at 9 and
    // the marker takes 8 characters, so the data starts at 17. When the first semicolon does not
    // open that marker, the text is taken as a file name.
    const qsizetype semicolon = reference.indexOf(u';');
    TVodBitmap* bitmap = AElement->Bitmap();
    // A picture that holds SVG loads it with errors swallowed; a refused image inside it
    // still fails this image.
    const int refusedBefore = RefusedImageLoads;
    auto checkRefusals = [&] {
        if (RefusedImageLoads != refusedBefore) {
            bitmap->Assign(nullptr);
            // Shortened because the reference may be embedded data of great length.
            throw ESVGError(QStringLiteral("SVG image '%1' refers back to a picture being loaded").arg(reference.left(200)));
        }
    };
    if (semicolon >= 0 && QStringView(reference).mid(semicolon).startsWith(QLatin1String(";base64,"))) {
        // Must stay alive for the whole branch, so that pictures loaded from inside this one are
        // counted as nested in it.
        TImageLoadGuard guard({});
        const QByteArray bytes = TVodUtils::Decode64ToBytes(reference.mid(semicolon + 8), false);
        TMemoryStream stream;
        stream.Write(bytes.constData(), bytes.size());
        stream.SetPosition(0);
        try {
            bitmap->LoadFromStream(stream);
        } catch (const Exception&) {
            // The error is held back so that the refusal check can run; the emptied bitmap then
            // raises the general error.
            bitmap->Assign(nullptr);
        }
        checkRefusals();
        if (IsPictureEmpty(bitmap))
            throw EInvalidGraphic(QStringLiteral("SVG image data is not a picture"));
        CheckRasterPicture(bitmap);
        return;
    }
    // The absolute path makes a relative and an absolute name of the same file compare equal. An
    // empty reference gets an empty key and fails below without touching the disk.
    const QString key = reference.isEmpty() ? QString() : QFileInfo(reference).absoluteFilePath();
    TImageLoadGuard guard(key);
    const bool loaded = !reference.isEmpty() && LoadPictureFile(bitmap, reference);
    checkRefusals();
    if (!loaded)
        throw EInvalidGraphic(QStringLiteral("SVG image '%1' cannot be loaded").arg(reference));
    CheckRasterPicture(bitmap);
}
