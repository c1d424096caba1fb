// The SVG bitmap, the plain picture and the scaled bitmaps of the drawing foundation, and the
// unit's rectangle and picture routines.
#include "ui/base/VodTypes.h"

#include "platform/rtl/Classes.h"
#include "platform/rtl/FileAttributes.h"
#include "platform/rtl/SysUtils.h"
#include "ui/base/VodGraphicsSVGEngine.h"
#include "ui/base/VodUtils.h"

#include <QSet>
#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

namespace {

// A function-local static is built on first use, so a factory can be set even while other static
// objects are still being constructed.
TVodSVGImportFactory& ImportFactory()
{
    static TVodSVGImportFactory factory;
    return factory;
}

// Runs once for each TVodSVGBitmap, from its constructor. With no factory set, the built-in
// importer is used.
std::unique_ptr<TVodSVGImport> CreateSVGImport()
{
    if (ImportFactory())
        return ImportFactory()();
    return std::make_unique<TVodGraphicsSVGImport>();
}

// The class library's Single comparison with its default tolerance.
bool SameSingle(float a, float b)
{
    // The tolerance is relative, 0.0001 of the smaller magnitude, but never below 0.0001 itself.
    // 1000 and 1000.05 are the same (tolerance 0.1), while 100 and 100.02 differ (tolerance 0.01).
    constexpr float resolution = 1e-7f * 1000;
    const float epsilon = std::max(std::min(std::fabs(a), std::fabs(b)) * resolution, resolution);
    return std::fabs(a - b) <= epsilon;
}

// In the default rounding mode halves go to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
float RoundHalfEven(float value)
{
    return std::nearbyint(value);
}

// A view side as whole pixels; sides beyond the int range saturate, NaN gives 0.
int SaturatedSide(float value)
{
    if (std::isnan(value))
        return 0;
    // The work is done in double because the largest int has no exact float; a float limit would
    // round up to 2147483648 and the cast would overflow.
    const double rounded = std::nearbyint(double(value));
    return int(std::clamp(rounded, double(std::numeric_limits<int>::min()), double(std::numeric_limits<int>::max())));
}

} // namespace

// Affects only bitmaps constructed afterwards; existing ones keep the importer they were built
// with.
void SetVodSVGImportFactory(TVodSVGImportFactory factory)
{
    ImportFactory() = std::move(factory);
}

// ---- TVodSVGBitmap ------------------------------------------------------------------------------

TVodSVGBitmap::TVodSVGBitmap() : FSVG(CreateSVGImport()), FStream(std::make_unique<TMemoryStream>()) {}

TVodSVGBitmap::~TVodSVGBitmap() = default;

bool TVodSVGBitmap::HasSVG() const
{
    return FSVG && FSVG->HasElements();
}

bool TVodSVGBitmap::Empty() const
{
    return !FSVG || !FSVG->HasElements();
}

int TVodSVGBitmap::Width() const
{
    if (!FSVG)
        return 0;
    return SaturatedSide(FSVG->ViewRect().Width() * TVodUtils::GetDPIScale(nullptr));
}

int TVodSVGBitmap::Height() const
{
    if (!FSVG)
        return 0;
    return SaturatedSide(FSVG->ViewRect().Height() * TVodUtils::GetDPIScale(nullptr));
}

// The size follows from the loaded SVG, so all three size setters throw.
void TVodSVGBitmap::SetWidth(int)
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

void TVodSVGBitmap::SetHeight(int)
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

void TVodSVGBitmap::SetSize(int, int)
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

void TVodSVGBitmap::Draw(TCanvas* ACanvas, const TRect& Rect)
{
    if (!FSVG || TVodSVGBitmap::Empty())
        return;
    FSVG->Draw(ACanvas, RectFFromRect(Rect), true);
}

void TVodSVGBitmap::LoadFromStream(TStream& Stream)
{
    if (!FSVG)
        return;
    // Stream data belongs to no file. Forgetting the name also lets SetFileName load the same file
    // again, since it skips an unchanged name.
    FFileName.clear();
    try {
        FStream->LoadFromStream(Stream);
        LoadSVGStream();
    } catch (...) {
        // A picture whose data is no SVG stays empty; the bytes are kept for saving.
    }
    Changed();
}

// Unlike LoadFromStream this lets errors out: a file that cannot be read or parsed throws, and
// Changed is not reached.
void TVodSVGBitmap::LoadFromFile(const QString& Filename)
{
    if (!FSVG)
        return;
    TRegularFileStream file(Filename);
    FStream->LoadFromStream(file);
    LoadSVGStream();
    Changed();
}

void TVodSVGBitmap::LoadSVGBytes(const QByteArray& bytes)
{
    if (!FSVG)
        return;
    FStream->Clear();
    FStream->WriteBuffer(bytes);
    LoadSVGStream();
    Changed();
}

// Writes the bytes as they were loaded, not a new rendering of the drawing, so the source text
// survives a load and save unaltered.
void TVodSVGBitmap::SaveToStream(TStream& Stream)
{
    Stream.WriteBuffer(FStream->Bytes());
}

void TVodSVGBitmap::SaveToFile(const QString& FileName)
{
    if (!FSVG)
        return;
    TFileStream file(FileName, fmCreate);
    SaveToStream(file);
}

void TVodSVGBitmap::SetFileName(const QString& Value)
{
    if (Value == FFileName)
        return;
    // The name is stored only once the load has succeeded. If it throws, the old name stays and
    // setting the same value again makes another attempt.
    LoadFromFile(Value);
    FFileName = Value;
}

void TVodSVGBitmap::Clear()
{
    if (FSVG)
        FSVG->Clear();
    FFileName.clear();
    Changed();
}

// Unlike Clear this also empties the kept bytes, so a save afterwards writes nothing, but it
// leaves FFileName alone and does not call Changed.
void TVodSVGBitmap::ClearSVGContent()
{
    if (FSVG)
        FSVG->Clear();
    FStream->Clear();
}

void TVodSVGBitmap::LoadSVGStream()
{
    // Filling the stream leaves its position at the end, so it must be rewound before the importer
    // reads. Callers check FSVG first, as it is used here without a test.
    FStream->SetPosition(0);
    FSVG->LoadFromStream(FStream.get());
}

// Copies the source's bytes and parses them again with this object's own importer, so the two
// share nothing afterwards. A source of another class is ignored.
void TVodSVGBitmap::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TVodSVGBitmap*>(Source);
    if (!source)
        return;
    // Assigning to itself must skip the copy: clearing FStream would destroy the very bytes about
    // to be read.
    if (source != this) {
        try {
            if (FSVG)
                FSVG->Clear();
            FStream->Clear();
            FStream->WriteBuffer(source->FStream->Bytes());
            if (FSVG)
                LoadSVGStream();
        } catch (...) {
            // As a stream load: bad SVG leaves the picture empty.
        }
    }
    Changed();
}

void TVodSVGBitmap::AssignTo(TPersistent* Dest) const
{
    if (auto* destination = dynamic_cast<TVodSVGBitmap*>(Dest))
        destination->Assign(this);
}

// Accepts by exclusion: the answer is true when GetImageType finds no type it can name, not when
// SVG markup has been seen.
bool TVodSVGBitmap::CanLoadFromStream(TStream* Stream)
{
    return TVodUtils::GetImageType(Stream).isEmpty();
}

// Reads what WriteData wrote: a 32-bit little-endian byte count, then the SVG bytes. The old
// content is replaced only after both reads have returned, so a read that throws leaves it in
// place.
void TVodSVGBitmap::ReadData(TStream& Stream)
{
    quint32 count = 0;
    Stream.ReadBuffer(&count, sizeof count);
    count = qFromLittleEndian(count);
    QByteArray bytes(qsizetype(count), '\0');
    if (count > 0)
        Stream.ReadBuffer(bytes.data(), count);
    FStream->Clear();
    FStream->WriteBuffer(bytes);
    if (FSVG)
        LoadSVGStream();
}

void TVodSVGBitmap::WriteData(TStream& Stream)
{
    // The count is stored little-endian whatever the machine, so 300 bytes are preceded by 2C 01
    // 00 00.
    const quint32 count = qToLittleEndian(quint32(FStream->Size()));
    Stream.WriteBuffer(&count, sizeof count);
    Stream.WriteBuffer(FStream->Bytes());
}

void TVodSVGBitmap::LoadFromClipboardFormat(quint16, quintptr, quintptr)
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

void TVodSVGBitmap::SaveToClipboardFormat(quint16&, quintptr&, quintptr&)
{
    throw EAbstractError(QStringLiteral("Abstract Error"));
}

void InitializeVodTypes()
{
    TPicture::RegisterFileFormat(
        QStringLiteral("svg"), QStringLiteral("Scalable Vector Graphics (%1)").arg(TPicture::PlatformShortName()), QStringLiteral("TVodSVGBitmap"),
        [] { return new TVodSVGBitmap; },
        [](const QByteArray& head) {
            TMemoryStream stream;
            stream.WriteBuffer(head);
            // Writing the head leaves the position at its end; without the rewind the type check
            // would start past the data.
            stream.SetPosition(0);
            return TVodSVGBitmap::CanLoadFromStream(&stream);
        });
}

void FinalizeVodTypes()
{
    // The picture class has no way to drop a registration; it ends with the process.
}

// ---- TVodScaledBitmap -------------------------------------------------------------------------

TVodScaledBitmap::TVodScaledBitmap(TCollection* Collection)
    : TCollectionItem(Collection), FBitmap(std::make_unique<TVodBitmap>())
{
    // Edits made directly on the bitmap reach the collection through this handler. FSilent holds
    // it back while an item method replaces the whole bitmap.
    FBitmap->OnChange = [this](TObject*) {
        if (!FSilent)
            Changed(false);
    };
}

TVodScaledBitmap::~TVodScaledBitmap()
{
    // The handler captures this item, so it is detached before the members are torn down; a late
    // change would otherwise call into a half-destroyed object.
    FBitmap->OnChange = nullptr;
}

// Copies bitmap, name and scale without calling Changed, so the collection gets no Update from
// here. The bitmap goes first: if that copy throws, name and scale keep their old values.
void TVodScaledBitmap::Assign(const TPersistent* Source)
{
    const auto* source = dynamic_cast<const TVodScaledBitmap*>(Source);
    if (!source || source == this)
        return;
    FSilent = true;
    try {
        FBitmap->Assign(source->FBitmap.get());
    } catch (...) {
        // The flag must be cleared on the error path too, or later edits of the bitmap would go
        // unreported.
        FSilent = false;
        throw;
    }
    FSilent = false;
    FBitmapName = source->FBitmapName;
    FScale = source->FScale;
}

// However many change events the copy raises, the collection hears of it once, from the Changed
// call at the end.
void TVodScaledBitmap::SetBitmap(const TPicture* Value)
{
    if (Value == FBitmap.get())
        return;
    FSilent = true;
    try {
        FBitmap->Assign(Value);
    } catch (...) {
        FSilent = false;
        throw;
    }
    FSilent = false;
    Changed(false);
}

void TVodScaledBitmap::SetBitmapName(const QString& Value)
{
    if (Value == FBitmapName)
        return;
    FBitmapName = Value;
    Changed(false);
}

void TVodScaledBitmap::SetScale(float Value)
{
    if (Value == FScale)
        return;
    FScale = Value;
    Changed(false);
}

// An item that belongs to no TVodScaledBitmaps changes silently. Otherwise Update fires the
// collection's OnChange, whichever item is passed.
void TVodScaledBitmap::Changed(bool AllItems)
{
    if (auto* collection = dynamic_cast<TVodScaledBitmaps*>(Collection()))
        collection->Update(AllItems ? nullptr : this);
}

// ---- TVodScaledBitmaps ------------------------------------------------------------------------

TVodScaledBitmaps::TVodScaledBitmaps(TPersistent* AOwner)
    : TCollection(AOwner, QStringLiteral("TVodScaledBitmap"),
                  [](TCollection* collection) { return new TVodScaledBitmap(collection); })
{
}

TVodScaledBitmap* TVodScaledBitmaps::Add(float Scale)
{
    // The cast holds because the factory given to TCollection in the constructor creates nothing
    // but TVodScaledBitmap; Insert and GetItems rely on the same.
    auto* item = static_cast<TVodScaledBitmap*>(TCollection::Add());
    item->SetScale(Scale);
    return item;
}

// The item joins the collection before its bitmap is filled, so an OnChange handler may run while
// the bitmap is still empty. The null, file and resource rules are those of the bitmap's own
// methods.
TVodScaledBitmap* TVodScaledBitmaps::AddBitmap(const TVodBitmap* Bitmap, float Scale)
{
    TVodScaledBitmap* item = Add(Scale);
    item->Bitmap()->Assign(Bitmap);
    return item;
}

TVodScaledBitmap* TVodScaledBitmaps::AddDrawBitmap(TGraphic* Bitmap, float Scale)
{
    TVodScaledBitmap* item = Add(Scale);
    item->Bitmap()->Assign(Bitmap);
    return item;
}

TVodScaledBitmap* TVodScaledBitmaps::AddBitmapFromFile(const QString& FileName, float Scale)
{
    TVodScaledBitmap* item = Add(Scale);
    item->Bitmap()->LoadFromFile(FileName);
    return item;
}

TVodScaledBitmap* TVodScaledBitmaps::AddBitmapFromResource(const QString& ResourceName, float Scale)
{
    return AddBitmapFromResource(ResourceName, TVodUtils::GetHInstance(), Scale);
}

// A resource that is not found still yields an item, with an empty bitmap.
TVodScaledBitmap* TVodScaledBitmaps::AddBitmapFromResource(const QString& ResourceName, quintptr AInstance, float Scale)
{
    TVodScaledBitmap* item = Add(Scale);
    LoadBitmapFromResource(item->Bitmap(), ResourceName, AInstance);
    return item;
}

TVodScaledBitmap* TVodScaledBitmaps::AddBitmapName(const QString& BitmapName, float Scale)
{
    TVodScaledBitmap* item = Add(Scale);
    item->SetBitmapName(BitmapName);
    return item;
}

TVodScaledBitmap* TVodScaledBitmaps::Insert(int Index)
{
    return static_cast<TVodScaledBitmap*>(TCollection::Insert(Index));
}

TVodScaledBitmap* TVodScaledBitmaps::Insert(int Index, float Scale)
{
    TVodScaledBitmap* item = Insert(Index);
    item->SetScale(Scale);
    return item;
}

TVodScaledBitmap* TVodScaledBitmaps::GetItems(int Index) const
{
    return static_cast<TVodScaledBitmap*>(Items(Index));
}

void TVodScaledBitmaps::SetItems(int Index, const TVodScaledBitmap* Value)
{
    TCollection::SetItems(Index, Value);
}

// An exact match wins; failing that, the item with the largest positive scale is returned, since
// shrinking loses less than enlarging. With items 1, 1.5 and 2, asking for 1.25 gives 2. The
// result is null only when nothing matches and no scale is positive.
TVodScaledBitmap* TVodScaledBitmaps::GetItemByScale(float Scale) const
{
    TVodScaledBitmap* largest = nullptr;
    for (int index = 0; index < Count(); ++index) {
        auto* item = GetItems(index);
        if (item->Scale() == Scale)
            return item;
        if (item->Scale() > 0 && (!largest || item->Scale() > largest->Scale()))
            largest = item;
    }
    return largest;
}

TVodBitmap* TVodScaledBitmaps::GetBitmapByScale(float Scale) const
{
    TVodScaledBitmap* item = GetItemByScale(Scale);
    return item ? item->Bitmap() : nullptr;
}

void TVodScaledBitmaps::SetBitmap(float Scale, const TVodBitmap* Value)
{
    TVodScaledBitmap* item = GetItemByScale(Scale);
    if (!item)
        item = Add(Scale);
    item->SetBitmap(Value);
}

void TVodScaledBitmaps::Update(TCollectionItem*)
{
    if (OnChange)
        OnChange(this);
}

// ---- Routines ---------------------------------------------------------------------------------

bool IsNumberChar(QChar Value)
{
    // Below 128 the digits are the only number characters, so the Unicode category is looked up
    // just for the rest. There the fraction one half and Roman numeral signs count too.
    if (Value.unicode() < 128)
        return Value >= u'0' && Value <= u'9';
    switch (Value.category()) {
    case QChar::Number_DecimalDigit:
    case QChar::Number_Letter:
    case QChar::Number_Other: return true;
    default: return false;
    }
}

bool IsPictureEmpty(const TPicture* APicture)
{
    return !APicture || !APicture->Graphic() || APicture->Graphic()->Empty();
}

TGraphic* PictureGraphic(const TPicture* APicture)
{
    return APicture ? APicture->Graphic() : nullptr;
}

bool LoadPictureFile(TPicture* APicture, const QString& AFileName)
{
    constexpr qint64 MaximumPictureFileSize = 64 * 1024 * 1024;
    if (!APicture)
        return false;
    const qint64 size = RegularFileSize(AFileName);
    // A negative size means the file cannot be used. The limit itself is excluded: a file of
    // exactly 67108864 bytes is refused.
    if (size < 0 || size >= MaximumPictureFileSize)
        return false;
    // By the extension's graphic class first; formats known only by their signature (PNG,
    // JPEG, GIF are read by the GDI+ picture) load from the file. Both open it through
    // TRegularFileStream, so a name that became something else since is not waited on either.
    // The file loads into a picture of its own: one that is refused, or holds no picture,
    // leaves APicture as it was.
    TPicture loaded;
    try {
        loaded.LoadFromFile(AFileName);
    } catch (const Exception&) {
        try {
            // The second attempt opens the file afresh, so it starts at the first byte whatever
            // the first attempt had read.
            TRegularFileStream stream(AFileName);
            loaded.LoadFromStream(stream);
        } catch (const Exception&) {
            return false;
        }
    }
    if (IsPictureEmpty(&loaded))
        return false;
    APicture->TakeFrom(loaded);
    return true;
}

TVodBitmap* CreateBitmapFromResource(const QString& AName)
{
    return CreateBitmapFromResource(AName, TVodUtils::GetHInstance());
}

// The unique_ptr frees the bitmap if loading throws; on return the caller owns it. A missing
// resource gives an empty bitmap, not null.
TVodBitmap* CreateBitmapFromResource(const QString& AName, quintptr AInstance)
{
    auto bitmap = std::make_unique<TVodBitmap>();
    LoadBitmapFromResource(bitmap.get(), AName, AInstance);
    return bitmap.release();
}

void LoadBitmapFromResource(TVodBitmap* ABitmap, const QString& AName, quintptr AInstance)
{
    if (!ABitmap)
        return;
    // The stream returned is owned here and freed on exit. When there is none, ABitmap keeps its
    // content.
    std::unique_ptr<TResourceStream> stream(TVodUtils::GetResourceStream(AName, AInstance));
    if (stream)
        ABitmap->LoadFromStream(*stream);
}

bool RectsIntersect(const TRectF& R1, const TRectF& R2)
{
    return std::max(R1.Left, R2.Left) < std::min(R1.Right, R2.Right)
        && std::max(R1.Top, R2.Top) < std::min(R1.Bottom, R2.Bottom);
}

bool OffsetRectF(TRectF& R, float DX, float DY)
{
    R.Left += DX;
    R.Right += DX;
    R.Top += DY;
    R.Bottom += DY;
    return true;
}

// Every side moves, so the width changes by twice DX. Negative values shrink and can turn the
// rectangle inside out: 10 wide with DX = -6 ends at -2.
void InflateRectF(TRectF& R, float DX, float DY)
{
    R.Left -= DX;
    R.Top -= DY;
    R.Right += DX;
    R.Bottom += DY;
}

// Left and top edges belong to the rectangle, right and bottom do not, so a point on a shared edge
// falls in just one of two neighbours.
bool PointInRectF(const TRectF& R, const TPointF& P)
{
    return P.X >= R.Left && P.X < R.Right && P.Y >= R.Top && P.Y < R.Bottom;
}

float RectFWidth(const TRectF& R)
{
    return R.Right - R.Left;
}

float RectFHeight(const TRectF& R)
{
    return R.Bottom - R.Top;
}

// Only the size of R matters, not its place. The margin is rounded to a whole number: 5 wide in
// 0..10 has a margin of 2.5, rounded to 2, and spans 2..7. A larger R gets a negative margin and
// overhangs.
TRectF CenterRect(const TRectF& R, const TRectF& Bounds)
{
    const float width = RectFWidth(R);
    const float height = RectFHeight(R);
    const float left = Bounds.Left + RoundHalfEven((RectFWidth(Bounds) - width) / 2);
    const float top = Bounds.Top + RoundHalfEven((RectFHeight(Bounds) - height) / 2);
    return {left, top, left + width, top + height};
}

TRectF SnapRectToPixels(const TRectF& R, float AScale, bool ABetweenPixels)
{
    const float scale = AScale <= 0 ? 1 : AScale;
    TRectF result;
    result.Left = std::trunc(R.Left * scale) / scale;
    result.Top = std::trunc(R.Top * scale) / scale;
    // The rounded width is added to the snapped left edge instead of snapping the right edge, so
    // the pixel size does not depend on where the rectangle lies.
    result.Right = result.Left + RoundHalfEven(RectFWidth(R) * scale) / scale;
    result.Bottom = result.Top + RoundHalfEven(RectFHeight(R) * scale) / scale;
    if (ABetweenPixels)
        OffsetRectF(result, 1 / (2 * scale), 1 / (2 * scale));
    return result;
}

TRectF FitRect(const TRectF& R, const TRectF& Bounds)
{
    float ratio = 1;
    return FitRect(R, Bounds, ratio);
}

// ARatio is the divisor from R to the fitted size, below 1 when R is enlarged. 200 x 100 in 50 x
// 50 gives ratios 4 and 2; the larger makes both sides fit, so the result is 50 x 25. Empty bounds
// return R unchanged with a ratio of 1.
TRectF FitRect(const TRectF& R, const TRectF& Bounds, float& ARatio)
{
    ARatio = 1;
    if (RectFWidth(Bounds) <= 0 || RectFHeight(Bounds) <= 0)
        return R;
    const float ratio = std::max(RectFHeight(R) / RectFHeight(Bounds), RectFWidth(R) / RectFWidth(Bounds));
    // A rectangle with neither width nor height has nothing to scale.
    if (ratio <= 0)
        return R;
    ARatio = ratio;
    return CenterRect({0, 0, RectFWidth(R) / ratio, RectFHeight(R) / ratio}, Bounds);
}

TRectF IntersectRectF(const TRectF& R1, const TRectF& R2)
{
    TRectF result{std::max(R1.Left, R2.Left), std::max(R1.Top, R2.Top), std::min(R1.Right, R2.Right),
                  std::min(R1.Bottom, R2.Bottom)};
    // An overlap thinner than the tolerance of IsRectFEmpty counts as none, though RectsIntersect
    // would still report it.
    if (IsRectFEmpty(result))
        return {};
    return result;
}

// Finds which tiles, counted from 0 at AOrigin, meet AFrom..ATo. Origin 0, end 100, step 30 and
// range 35..70 give first = floor(1.17) = 1 and last = min(4, 3) - 1 = 2. On false AFirst and
// ALast are not written.
bool TilesMeeting(double AOrigin, double AEnd, double AStep, double AFrom, double ATo, qint64& AFirst, qint64& ALast)
{
    for (const double value : {AOrigin, AEnd, AStep, AFrom, ATo})
        if (!std::isfinite(value))
            return false;
    if (AStep <= 0 || AEnd <= AOrigin)
        return false;
    // Tile k spans AOrigin + k AStep .. AOrigin + (k + 1) AStep.
    const double first = std::max(0.0, std::floor((AFrom - AOrigin) / AStep));
    // Rounding up and taking one off leaves out a tile that starts exactly at the end: with ATo =
    // 60 and step 30 the last tile is 1, not 2.
    const double last = std::min(std::ceil((AEnd - AOrigin) / AStep), std::ceil((ATo - AOrigin) / AStep)) - 1;
    // Past 2^53 tiles from the origin a double no longer tells one tile's place from the next.
    if (!(first <= last) || last > 0x1p53)
        return false;
    AFirst = qint64(first);
    ALast = qint64(last);
    return true;
}

// Inverted sides and sides equal within tolerance both count as empty; 500..500.04 is empty
// because the tolerance there is 0.05.
bool IsRectFEmpty(const TRectF& R)
{
    return R.Left > R.Right || SameSingle(R.Left, R.Right) || R.Top > R.Bottom || SameSingle(R.Top, R.Bottom);
}

float PointFLength(const TPointF& P)
{
    return std::sqrt(P.X * P.X + P.Y * P.Y);
}

TRect RectFromRect(const TRect& R)
{
    return R;
}

// Each edge is rounded by itself, so neighbours sharing an edge still share it, but the width can
// change: 0.5..3.5 becomes 0..4. Edges must fit an int, as nothing is clamped here.
TRect RectFToRect(const TRectF& R)
{
    return {int(RoundHalfEven(R.Left)), int(RoundHalfEven(R.Top)), int(RoundHalfEven(R.Right)),
            int(RoundHalfEven(R.Bottom))};
}

// A float holds whole numbers exactly only up to 16777216; larger coordinates may shift.
TRectF RectFFromRect(const TRect& R)
{
    return {float(R.Left), float(R.Top), float(R.Right), float(R.Bottom)};
}

TPointF PointFFromPoint(const TPoint& P)
{
    return {float(P.X), float(P.Y)};
}

TSize SizeFToSize(const TSizeF& S)
{
    return {int(RoundHalfEven(S.cx)), int(RoundHalfEven(S.cy))};
}
