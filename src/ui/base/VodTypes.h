#pragma once
// VodTypes: the picture types of the drawing foundation and its small shared routines.
//
//  - TVodSVGImport: the contract of an SVG importer (load SVG text, tell its view rectangle,
//    draw it). Every SVG bitmap creates the SVG engine's TVodGraphicsSVGImport unless a
//    factory set through SetVodSVGImportFactory (tests) makes another.
//  - TVodSVGBitmap: a TGraphic that holds SVG text and draws it through its importer. It is
//    the base of the styled controls' picture classes (TGDIPPicture, THTMLPicture). The
//    bytes loaded are kept unchanged and saved back as they came.
//  - TVodBitmap: the vector layer's plain picture (a TPicture).
//  - TVodScaledBitmap, TVodScaledBitmaps: bitmaps per display scale.
//  - Rectangle, point and picture routines on TRectF/TPointF (Singles).
// The object JSON routines of the unit are declared in VodTypes_JSON.h (included here).
//
// Error model: stream loads and assignments of SVG bitmaps swallow every error and leave the
// picture empty; file loads and ReadData pass errors on. Setting the size of an SVG bitmap
// or a clipboard transfer raises EAbstractError "Abstract Error". The routines raise nothing
// of their own (picture and stream errors of the loaders pass on where stated).
//
// Thread-safety: UI thread only. The importer factory is process-wide state set at start-up.
#include "platform/core/Collection.h"
#include "platform/gdi/Graphics.h"
#include "platform/rtl/SysUtils.h"
#include "ui/base/VodTypes_JSON.h"

#include <QChar>
#include <QString>
#include <functional>
#include <memory>

class TMemoryStream;
class TStream;
class TVodBitmap;

// ---- Geometry in Singles ----------------------------------------------------------------

struct TPointF {
    float X = 0;
    float Y = 0;
    friend bool operator==(const TPointF&, const TPointF&) = default;
};

struct TSizeF {
    float cx = 0;
    float cy = 0;
    friend bool operator==(const TSizeF&, const TSizeF&) = default;
};

// A rectangle with the class library's edges: Right and Bottom lie just outside it.
struct TRectF {
    float Left = 0;
    float Top = 0;
    float Right = 0;
    float Bottom = 0;
    float Width() const { return Right - Left; }
    float Height() const { return Bottom - Top; }
    friend bool operator==(const TRectF&, const TRectF&) = default;
};

// ---- SVG importer contract ----------------------------------------------------------------

// What a picture needs of an SVG importer. Every operation is the importer's; a picture owns
// its importer.
class TVodSVGImport : public TObject {
    WL_CLASS(TVodSVGImport, TObject)
public:
    // The drawing's extent in SVG user units.
    const TRectF& ViewRect() const { return FViewRect; }
    // Draw every colour as gray.
    bool GrayScale() const { return FGrayScale; }
    void SetGrayScale(bool value) { FGrayScale = value; }

    // True when the loaded document has elements to draw.
    virtual bool HasElements() const = 0;
    virtual int ElementCount() const = 0;
    // A picture of the drawing at that size, owned by the importer (valid until the next call).
    virtual TVodBitmap* GenerateBitmap(float AWidth, float AHeight) = 0;
    // Forgets the loaded document.
    virtual void Clear() = 0;
    // Draws the document into ARect; ANative draws through the native graphics context.
    virtual void Draw(TCanvas* ACanvas, const TRectF& ARect, bool ANative) = 0;
    // Loads SVG text. Text that is not well-formed XML raises; a root other than svg gives
    // no elements.
    virtual void LoadFromText(const QString& AText) = 0;
    virtual void LoadFromFile(const QString& AFile) = 0;
    // Reads the whole stream from position 0 as UTF-8 text.
    virtual void LoadFromStream(TStream* AStream) = 0;
    virtual void SaveToStream(TStream* AStream) = 0;
    virtual void SaveToFile(const QString& AFile) = 0;

protected:
    TRectF FViewRect;
    bool FGrayScale = false;
};

// Makes the importer of every SVG bitmap created afterwards (tests: a fake importer); an
// empty factory restores the SVG engine's importer.
using TVodSVGImportFactory = std::function<std::unique_ptr<TVodSVGImport>()>;
void SetVodSVGImportFactory(TVodSVGImportFactory factory);

// ---- SVG bitmap -----------------------------------------------------------------------------

class TVodSVGBitmap : public TGraphic {
    WL_CLASS(TVodSVGBitmap, TGraphic)
public:
    TVodSVGBitmap();
    ~TVodSVGBitmap() override;
    TVodSVGBitmap(const TVodSVGBitmap&) = delete;
    TVodSVGBitmap& operator=(const TVodSVGBitmap&) = delete;

    // The importer (owned; nullptr only when the factory made none).
    TVodSVGImport* SVG() const { return FSVG.get(); }
    // True when the importer holds elements.
    virtual bool HasSVG() const;

    bool Empty() const override;
    // The view rectangle's size times the application's DPI scale, rounded (halves to even).
    int Width() const override;
    int Height() const override;
    // An SVG bitmap cannot be resized: EAbstractError.
    void SetWidth(int value) override;
    void SetHeight(int value) override;
    void SetSize(int width, int height) override;

    // Draws the SVG into rect through the importer (nothing when empty).
    void Draw(TCanvas* ACanvas, const TRect& Rect) override;

    // Takes every byte of Stream (from its start) as SVG text; errors are swallowed and leave
    // an empty picture; raises OnChange. The file name is forgotten.
    void LoadFromStream(TStream& Stream) override;
    // Loads the file (read through TRegularFileStream) as SVG text; file and SVG errors pass
    // on. Raises OnChange.
    void LoadFromFile(const QString& Filename) override;
    // Writes the bytes last loaded, unchanged.
    void SaveToStream(TStream& Stream) override;
    void SaveToFile(const QString& FileName) override;

    const QString& FileName() const { return FFileName; }
    // Loads a file of another name and then keeps the name; the same name does nothing.
    void SetFileName(const QString& Value);
    // Empties the importer and forgets the file name (the bytes stay); raises OnChange.
    void Clear();

    // Only an SVG bitmap is taken: its bytes are copied and loaded (errors swallowed), then
    // OnChange. Any other source is ignored without error.
    void Assign(const TPersistent* Source) override;

    // True when the stream's first four bytes at its position are no raster image signature
    // (TVodUtils::GetImageType); the position is kept.
    static bool CanLoadFromStream(TStream* Stream);

    // The form-stream form of the "Data" property: a 32-bit little-endian byte count, then the
    // bytes. ReadData loads them through the importer (errors pass on).
    virtual void ReadData(TStream& Stream);
    virtual void WriteData(TStream& Stream);

    // Clipboard transfers are not supported: EAbstractError.
    virtual void LoadFromClipboardFormat(quint16 AFormat, quintptr AData, quintptr APalette);
    virtual void SaveToClipboardFormat(quint16& AFormat, quintptr& AData, quintptr& APalette);

protected:
    void AssignTo(TPersistent* Dest) const override;
    // The bytes of the SVG text as last loaded.
    TMemoryStream& SVGStream() const { return *FStream; }
    // Forgets the SVG (importer and bytes) without an event: a derived picture loads raster data.
    void ClearSVGContent();
    // Loads the bytes of SVGStream into the importer; errors pass on.
    void LoadSVGStream();
    // Takes bytes, a picture file's content, as the SVG text and loads it; errors pass on.
    // Raises OnChange.
    void LoadSVGBytes(const QByteArray& bytes);

private:
    std::unique_ptr<TVodSVGImport> FSVG;
    std::unique_ptr<TMemoryStream> FStream;
    QString FFileName;
};

// Registers TVodSVGBitmap with the picture class for the extension "svg" (unit start-up).
// The picture class keeps its registrations until the process ends.
void InitializeVodTypes();
void FinalizeVodTypes();

// ---- Plain picture and scaled bitmaps ---------------------------------------------------------

// The vector layer's picture.
class TVodBitmap : public TPicture {
    WL_CLASS(TVodBitmap, TPicture)
};

class TVodScaledBitmaps;

class TVodScaledBitmap : public TCollectionItem {
    WL_CLASS(TVodScaledBitmap, TCollectionItem)
public:
    explicit TVodScaledBitmap(TCollection* Collection);
    ~TVodScaledBitmap() override;

    // From a TVodScaledBitmap: the bitmap, name and scale, without a change notification;
    // any other source is ignored.
    void Assign(const TPersistent* Source) override;

    TVodBitmap* Bitmap() const { return FBitmap.get(); }
    // Takes a copy of Value's picture (nothing when Value is the item's own bitmap).
    void SetBitmap(const TPicture* Value);
    const QString& BitmapName() const { return FBitmapName; }
    void SetBitmapName(const QString& Value);
    float Scale() const { return FScale; }
    void SetScale(float Value);

protected:
    // Tells the collection (TVodScaledBitmaps::Update) that this item, or with AllItems every
    // item, changed.
    void Changed(bool AllItems);

private:
    std::unique_ptr<TVodBitmap> FBitmap;
    float FScale = 1;
    QString FBitmapName;
    bool FSilent = false;
};

class TVodScaledBitmaps : public TCollection {
    WL_CLASS(TVodScaledBitmaps, TCollection)
public:
    explicit TVodScaledBitmaps(TPersistent* AOwner);

    TVodScaledBitmap* Add(float Scale = 1);
    TVodScaledBitmap* AddBitmap(const TVodBitmap* Bitmap, float Scale);
    TVodScaledBitmap* AddDrawBitmap(TGraphic* Bitmap, float Scale);
    // The picture class's file loading (by extension); its errors pass on.
    TVodScaledBitmap* AddBitmapFromFile(const QString& FileName, float Scale);
    // The bitmap from the program's embedded resource (left empty without one).
    TVodScaledBitmap* AddBitmapFromResource(const QString& ResourceName, float Scale);
    TVodScaledBitmap* AddBitmapFromResource(const QString& ResourceName, quintptr AInstance, float Scale);
    // An item that only names a bitmap (looked up in a picture container).
    TVodScaledBitmap* AddBitmapName(const QString& BitmapName, float Scale);
    TVodScaledBitmap* Insert(int Index);
    TVodScaledBitmap* Insert(int Index, float Scale);

    TVodScaledBitmap* GetItems(int Index) const;
    void SetItems(int Index, const TVodScaledBitmap* Value);

    // The first item of exactly that scale; else the item with the largest scale above 0
    // (the first of equal ones); nullptr when no item has a scale above 0.
    TVodScaledBitmap* GetItemByScale(float Scale) const;
    TVodBitmap* GetBitmapByScale(float Scale) const;
    TVodBitmap* GetBitmap(float Scale) const { return GetBitmapByScale(Scale); }
    // The item of GetItemByScale, or a new one of that scale, takes a copy of Value.
    void SetBitmap(float Scale, const TVodBitmap* Value);

    // Raises OnChange (an item changed; Item is nullptr when all did). Adding and deleting
    // items raise nothing.
    virtual void Update(TCollectionItem* Item);

    TNotifyEvent OnChange;
};

// ---- Routines ---------------------------------------------------------------------------------

// True for the Unicode number categories; below 128 only "0" to "9".
bool IsNumberChar(QChar Value);
// True for nil, a picture without graphic, or an empty graphic.
bool IsPictureEmpty(const TPicture* APicture);
TGraphic* PictureGraphic(const TPicture* APicture);
// A new bitmap (owned by the caller) loaded from the program's resource of that name.
TVodBitmap* CreateBitmapFromResource(const QString& AName);
TVodBitmap* CreateBitmapFromResource(const QString& AName, quintptr AInstance);
// Loads the resource into the bitmap through the picture class; without such a resource the
// bitmap is left as it is.
void LoadBitmapFromResource(TVodBitmap* ABitmap, const QString& AName, quintptr AInstance);

// Loads a picture file that markup or SVG text names into APicture. Only a regular file
// below 64 MiB is read (a pipe or device would block, a huge file is no picture); false, with
// APicture left as it was, for anything else or data that does not load as a picture.
bool LoadPictureFile(TPicture* APicture, const QString& AFileName);

// True when the rectangles overlap with positive area (touching edges do not count).
bool RectsIntersect(const TRectF& R1, const TRectF& R2);
bool OffsetRectF(TRectF& R, float DX, float DY);
void InflateRectF(TRectF& R, float DX, float DY);
// Left <= X < Right and Top <= Y < Bottom.
bool PointInRectF(const TRectF& R, const TPointF& P);
float RectFWidth(const TRectF& R);
float RectFHeight(const TRectF& R);
// R moved to the middle of Bounds, the offsets rounded (halves to even); size unchanged.
TRectF CenterRect(const TRectF& R, const TRectF& Bounds);
// R on the pixel grid of the scale (1 when AScale <= 0): left and top cut, width and height
// rounded; with ABetweenPixels moved by half a pixel right and down.
TRectF SnapRectToPixels(const TRectF& R, float AScale, bool ABetweenPixels);
// R scaled to touch Bounds, aspect kept, centred. ARatio receives the factor R was divided
// by. With an empty Bounds, or an R with neither width nor height, R itself with ratio 1.
TRectF FitRect(const TRectF& R, const TRectF& Bounds);
TRectF FitRect(const TRectF& R, const TRectF& Bounds, float& ARatio);
// The overlap of the rectangles; all zero when there is none.
TRectF IntersectRectF(const TRectF& R1, const TRectF& R2);
// The tiles of size AStep laid from AOrigin onwards, each starting before AEnd: AFirst..ALast
// are the indices of those that meet AFrom..ATo (ATo excluded). False when none does, or a
// value is not finite, or the tiles lie past 2^53 steps from the origin. Counted from the
// span, not tile by tile, so a far or huge layout costs no more than the tiles that show.
bool TilesMeeting(double AOrigin, double AEnd, double AStep, double AFrom, double ATo, qint64& AFirst, qint64& ALast);
// True when Left >= Right or Top >= Bottom (equal within the Single tolerance).
bool IsRectFEmpty(const TRectF& R);
float PointFLength(const TPointF& P);
TRect RectFromRect(const TRect& R);
// Each side rounded (halves to even).
TRect RectFToRect(const TRectF& R);
TRectF RectFFromRect(const TRect& R);
// The rectangle of four edges given as doubles (each narrowed to a Single).
inline TRectF RectFFromEdges(double ALeft, double ATop, double ARight, double ABottom)
{
    return {float(ALeft), float(ATop), float(ARight), float(ABottom)};
}
TPointF PointFFromPoint(const TPoint& P);
TSize SizeFToSize(const TSizeF& S);
