#pragma once
// VodGraphicsSVGEngine: the SVG importer and renderer of the vector canvas.
//
// TVodGraphicsSVGImport reads a fixed subset of SVG 1.1 into a tree of
// TVodGraphicsSVGElement objects and draws it onto TVodGraphics. Unknown elements are
// skipped with their subtrees, gradients are read but paint nothing, use and switch produce
// nothing. The grammars (path data, point lists, transforms) live in _Path, the style
// vocabulary, lengths, colours, style sheet and references in _Style, drawing in _Render.
//
// Numbers are read by SVGStrToFloat: '.' as decimal separator whatever the locale or the
// program's number format; numbers beyond the Single range, infinities and NaN are unreadable.
// Path data and every number list cut their numbers by the one scanner of SVG's number grammar.
//
// Error model: LoadFromText raises EXMLParseError for text that is not well-formed XML,
// ESVGError for refused input (nesting deeper than MaxSVGDepth, an image naming its own
// file, a reference loop), EStringListError for path data that lacks numbers, EConvertError
// for a "#" colour that cannot be read and EInvalidGraphic for an image that does not load.
// Elements read before the error stay. Drawing raises nothing of its own.
//
// Thread-safety: UI thread only.
#include "ui/base/VodGraphicsTypes.h"
#include "ui/base/VodTypes.h"

#include <QStringList>
#include <memory>
#include <vector>

class TXMLDocument;
class TXMLNode;
struct TVodSVGDefsIndex;

WL_EXCEPTION(ESVGError, Exception)

enum TVodGraphicsSVGElementType : quint8 {
    etContainer, etSwitch, etDefs, etUse, etRect, etLine, etPolyline, etPolygon, etCircle, etEllipse, etPath,
    etImage, etText, etTextSpan, etTextSpanChild, etTextPath, etClipPath, etLinearGradient, etRadialGradient,
    etStyle, etPattern, etUnknown
};

class TVodGraphicsSVGElement;
class TVodGraphicsSVGImport;
using TVodGraphicsSVGElementList = std::vector<std::unique_ptr<TVodGraphicsSVGElement>>;
using TVodGraphicsSVGElementClassList = std::vector<TVodGraphicsSVGElement*>;
using TVodGraphicsSVGElementPathList = std::vector<std::unique_ptr<TVodGraphicsPath>>;

// Deepest element nesting a document may have.
inline constexpr int MaxSVGDepth = 256;

class TVodGraphicsSVGElement : public TObject {
    WL_CLASS(TVodGraphicsSVGElement, TObject)
public:
    TVodGraphicsSVGElement();
    ~TVodGraphicsSVGElement() override;

    TVodBitmap* Bitmap();
    // All paths appended into one; built on first access (nullptr without paths).
    TVodGraphicsPath* CombinedPath();
    TVodGraphicsSVGElementPathList& Paths();
    TVodGraphicsPath* ActivePath() const;
    TVodGraphicsSVGElementList& Elements();
    const TVodGraphicsSVGElementList* ElementsIfAny() const { return FElements.get(); }

    bool HasElements() const { return FElements != nullptr; }
    bool HasPaths() const { return FPaths != nullptr; }
    bool HasActivePath() const { return ActivePath() != nullptr; }
    bool HasBitmap() const { return FBitmap != nullptr; }
    bool HasFillColor() const;
    bool HasStrokeColor() const;
    bool HasStrokeWidth() const { return FStrokeWidthValue != QLatin1String("default"); }
    bool HasOpacity() const { return FOpacityValue != QLatin1String("default"); }
    bool HasFontSize() const { return FFontSizeValue != QLatin1String("default"); }

    TVodGraphicsSVGElementType FType = etContainer;
    float FWidth = 0, FX = 0, FY = 0, FHeight = 0, FRx = 0, FRy = 0;
    TVodGraphicsMatrix FMatrix;
    TColor FFillColor = 0;
    TColor FStrokeColor = 0;
    QString FFillColorValue = QStringLiteral("default");
    QString FStrokeColorValue = QStringLiteral("default");
    TVodGraphicsSVGElement* FParent = nullptr;
    float FStrokeWidth = 1;
    QString FStrokeWidthValue = QStringLiteral("default");
    QString FOpacityValue = QStringLiteral("default");
    float FOpacity = 1;
    QString FID;
    QString FClassRefID;
    TVodGraphicsSVGElement* FClassRef = nullptr;
    QString FPatternRefID;
    QString FClipPathRefID;
    TVodGraphicsSVGElement* FClipPathRef = nullptr;
    QString FFontFamily;
    QString FFontSizeValue;
    float FFontSize = 0;
    TFontStyles FFontStyle = 0;
    QString FText;

    VOD_JSON_MEMBERS

private:
    std::unique_ptr<TVodBitmap> FBitmap;
    std::unique_ptr<TVodGraphicsPath> FCombinedPath;
    std::unique_ptr<TVodGraphicsSVGElementPathList> FPaths;
    std::unique_ptr<TVodGraphicsSVGElementList> FElements;
};

class TVodGraphicsSVGImport : public TVodSVGImport {
    WL_CLASS(TVodGraphicsSVGImport, TVodSVGImport)
public:
    TVodGraphicsSVGImport();
    ~TVodGraphicsSVGImport() override;

    bool HasElements() const override { return ElementCount() > 0; }
    int ElementCount() const override { return int(FElementList.size()); }
    // The drawing at AWidth x AHeight (the view's size for -1, -1), drawn through the GDI
    // context; owned by the importer. nullptr without elements; empty for an unset or empty
    // view and above MaxBitmapSide pixels per side.
    TVodBitmap* GenerateBitmap(float AWidth, float AHeight) override;
    void Clear() override;
    void Draw(TCanvas* ACanvas, const TRectF& ARect, bool ANative) override;
    void Draw(TVodGraphics* AGraphics, const TRectF& ARect, bool ANative, bool ARecreateGraphics);
    void LoadFromText(const QString& AText) override;
    void LoadFromFile(const QString& AFile) override;
    void LoadFromStream(TStream* AStream) override;
    void SaveToStream(TStream* AStream) override;
    void SaveToFile(const QString& AFile) override;

    const TVodGraphicsSVGElementList& ElementList() const { return FElementList; }
    const TVodGraphicsSVGElementList& DefsList() const { return FDefsList; }
    const TVodGraphicsMatrix& Matrix() const { return FMatrix; }

    static constexpr int MaxBitmapSide = 16384;

    // ---- Grammars (VodGraphicsSVGEngine_Path.cpp) -------------------------------------------
    // The token list of path data: command letters and number texts, implicit repeats made
    // explicit.
    static QStringList ParsePathData(const QString& AText);
    // Reads path data into AElement's Paths. EStringListError when the last command lacks
    // numbers.
    static void ReadPathData(TVodGraphicsSVGElement* AElement, const QString& AText);
    // Reads a points list into one new path (none for an odd count).
    static void ReadPoints(TVodGraphicsSVGElement* AElement, const QString& AText, bool AClose);
    static void AppendArc(TVodGraphicsPath* APath, const TPointF& AStart, const TPointF& AEnd, float ARx, float ARy,
                          float AAngle, bool ALargeArc, bool ASweep);
    // A transform list as one matrix: the last-listed transform applies to the element first,
    // as in SVG. The all-zero matrix for a missing attribute (AText nullptr).
    static TVodGraphicsMatrix ParseTransform(const QString* AText);
    static float ParseAngle(const QString& AText);

    // ---- Styles (VodGraphicsSVGEngine_Style.cpp) --------------------------------------------
    void ParseStyle(TVodGraphicsSVGElement* AElement, const QString& AText);
    // One declaration of ParseStyle (name and value trimmed).
    void ApplyDeclaration(TVodGraphicsSVGElement* AElement, const QString& AName, const QString& AValue);
    // True for the names ParseStyle acts on.
    static bool IsDeclarationName(const QString& AName);
    static float ParseLength(const QString& AText);
    static QString LengthUnit(const QString& AText);
    static float SVGUnitFactor(const QString& AUnit);
    static TColor ParseRGBColor(const QString& AText, int& AAlpha);
    static int ParseColorComponent(const QString& AText);
    static void ParseFontFamily(const QString& AValue, QString& AFamily, TFontStyles& AStyle);
    void ReadStyleSheet(const QString& AText);
    void ResolveSVGReferences(TVodGraphicsSVGElementClassList& AItems, TVodGraphicsSVGElementList& ADefs);
    static TColor GrayScaleColor(TColor AColor);

private:
    void ParseSVGElementTree(TVodGraphicsSVGElementList& ATarget, const TXMLNode* ANode, TVodGraphicsSVGElement* AParent,
                             bool AWiden, int ADepth);
    void GrowViewRect(TVodGraphicsSVGElement* AElement, const TRectF& ARect);
    void LoadImage(TVodGraphicsSVGElement* AElement, const QString& AReference);
    void ResolveItems(TVodGraphicsSVGElementList& AItems, TVodGraphicsSVGElementList& ADefs, int ADepth);
    void ResolveItem(TVodGraphicsSVGElement* AItem, TVodGraphicsSVGElementList& ADefs, int ADepth);

    void DrawElements(const TVodGraphicsSVGElementList& AList, TVodGraphics* G);
    TVodGraphicsMatrix ElementTransform(const TVodGraphicsSVGElement* AElement) const;
    bool PrepareView(const TRectF& ARect);

    std::unique_ptr<TXMLDocument> FXML;
    // The defs index of the reference resolution in progress.
    const TVodSVGDefsIndex* FDefsIndex = nullptr;
    TVodGraphicsSVGElementClassList FElementClassList;
    TVodGraphicsSVGElementClassList FElementPatternList;
    TVodGraphicsSVGElementClassList FElementClipPathList;
    TVodGraphicsSVGElementList FElementList;
    TVodGraphicsSVGElementList FDefsList;
    std::unique_ptr<TVodBitmap> FCachedBitmap;
    TVodGraphicsMatrix FMatrix;
    TVodGraphicsMatrix FTextMatrix;
};

// Reads a number with '.' as decimal separator, never the locale's or the program's number
// format; false for text that is no number, and for infinities, NaN and values beyond the
// Single range.
bool SVGStrToFloat(QStringView AText, float& AValue);
inline bool SVGStrToFloat(const QString& AText, float& AValue)
{
    return SVGStrToFloat(QStringView(AText), AValue);
}
// The pieces of a number list (a viewBox, a points list, transform arguments), each to be
// read by SVGStrToFloat. White space and commas separate; as in path data a sign or a second
// decimal point begins the next number, so "10-20" and "0.5.5" are two numbers each while
// "1e-5" is one. Other characters stay in the piece they follow ("45deg", "2px").
std::vector<QStringView> SVGNumberList(QStringView AText);
