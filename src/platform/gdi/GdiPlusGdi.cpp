/*
 * Adapts GDI handles to GDI+ objects and back by unwrapping a handle to its surface, image or
 * region, then passing that to the surface and image helpers. Each conversion checks its handle or
 * result pointer before making anything, and a failed GpStatus is returned unchanged. Fonts take a
 * longer way: a LOGFONT becomes a text engine request, and the engine's font is cloned for the
 * caller.
 */
#include "platform/gdi/GdiPlusGdi.h"

#include "platform/gdi/DeviceContext.h"
#include "platform/gdiplus/GdiPlusFacade.h"

#include <cmath>

namespace GdiPlus {

GpStatus CreateGraphicsFromHDC(HDC dc, GpGraphics** graphics)
{
    return CreateGraphicsFromSurface(SurfaceOf(dc), graphics);
}

bool IsGraphicsCurrentOnHDC(GpGraphics* graphics, HDC dc)
{
    return IsSurfaceGraphicsCurrent(graphics, SurfaceOf(dc));
}

GpStatus CreateGraphicsFromHDC2(HDC dc, void*, GpGraphics** graphics)
{
    return CreateGraphicsFromHDC(dc, graphics);
}

GpStatus GetGraphicsDC(GpGraphics* graphics, HDC* dc)
{
    if (!dc)
        return InvalidParameter;
    GdiSurface* surface = nullptr;
    const GpStatus status = GetSurfaceDC(graphics, &surface);
    if (status != Ok)
        return status;
    // A graphics may lie over a surface that is not a device context. The surface is already
    // acquired here, so the failing path must release it before returning, and *dc stays
    // unwritten.
    auto* context = dynamic_cast<TDeviceContext*>(surface);
    if (!context) {
        ReleaseSurfaceDC(graphics, surface);
        return NotImplemented;
    }
    *dc = context;
    return Ok;
}

GpStatus ReleaseGraphicsDC(GpGraphics* graphics, HDC dc)
{
    return ReleaseSurfaceDC(graphics, dc);
}

GpStatus SetClipHrgn(GpGraphics* graphics, HRGN region, GpCombineMode mode)
{
    if (!AsRegion(region))
        return InvalidParameter;
    GpRegion* clip = nullptr;
    GpStatus status = GdiPlus::CreateRegionFromQRegion(RegionPixels(region), &clip);
    if (status != Ok)
        return status;
    // The temporary region belongs to this function, so it is deleted whether or not the clip was
    // set; the status is kept until after that.
    status = SetClipRegion(graphics, clip, mode);
    GdipDeleteRegion(clip);
    return status;
}

GpStatus CreateBitmapFromHBITMAP(HBITMAP bitmap, void*, GpBitmap** result)
{
    const QImage* pixels = BitmapImage(bitmap);
    if (!pixels || !result)
        return InvalidParameter;
    return CreateBitmapFromImage(*pixels, ImageAlpha::Ignore, result);
}

GpStatus CreateHBITMAPFromBitmap(GpBitmap* bitmap, HBITMAP* result, ARGB background)
{
    if (!result)
        return InvalidParameter;
    QImage pixels;
    const GpStatus status = CreateImageFromBitmap(bitmap, background, &pixels);
    if (status != Ok)
        return status;
    *result = ::CreateBitmapFromImage(pixels);
    // A null handle from the GDI layer is the only sign that creation failed, so it is turned into
    // a status here.
    return *result ? Ok : OutOfMemory;
}

GpStatus CreateBitmapFromHICON(HICON icon, GpBitmap** result)
{
    const QImage* pixels = BitmapImage(icon);
    if (!pixels || !result)
        return InvalidParameter;
    return CreateBitmapFromImage(*pixels, ImageAlpha::Keep, result);
}

GpStatus CreateHICONFromBitmap(GpBitmap* bitmap, HICON* result)
{
    // Background 0 has zero alpha, so no opaque colour is supplied behind the icon's clear pixels.
    return CreateHBITMAPFromBitmap(bitmap, result, 0);
}

GpStatus CreateRegionFromHrgn(HRGN region, GpRegion** result)
{
    if (!AsRegion(region) || !result)
        return InvalidParameter;
    return GdiPlus::CreateRegionFromQRegion(RegionPixels(region), result);
}

GpStatus GetRegionHrgn(GpRegion* region, GpGraphics* graphics, HRGN* result)
{
    // The graphics must be non-null but plays no part in the conversion.
    if (!graphics || !result)
        return InvalidParameter;
    QRegion pixels;
    const GpStatus status = GetRegionAsQRegion(region, &pixels);
    if (status != Ok)
        return status;
    *result = ::CreateRegionFromQRegion(pixels);
    return *result ? Ok : OutOfMemory;
}

GdiFontRequest FontRequestOf(const LOGFONT& font)
{
    GdiFontRequest request;
    request.Face = font.lfFaceName;
    request.Height = font.lfHeight;
    // Weights from FW_SEMIBOLD (600) up count as bold. GetLogFont writes FW_BOLD for that style,
    // so 600 comes back as 700.
    request.Style = (font.lfWeight >= FW_SEMIBOLD ? FontStyleBold : 0) | (font.lfItalic ? FontStyleItalic : 0)
        | (font.lfUnderline ? FontStyleUnderline : 0) | (font.lfStrikeOut ? FontStyleStrikeout : 0);
    request.Charset = font.lfCharSet;
    return request;
}

GpStatus CreateFontFromLogfont(HDC dc, const LOGFONT* logFont, GpFont** font)
{
    if (!logFont)
        return CreateFontFromDC(dc, font);
    if (!font)
        return InvalidParameter;
    const GdiTextFont engineFont(FontRequestOf(*logFont));
    if (!engineFont.IsValid())
        return GdiplusNotInitialized;
    // engineFont is local, so the caller gets a clone to own.
    return CloneFont(engineFont.Handle(), font);
}

GpStatus CreateFontFromDC(HDC dc, GpFont** font)
{
    if (!IsLiveDeviceContext(dc) || !font)
        return InvalidParameter;
    TGdiFont* selected = dc->State.Font.Get();
    if (!selected)
        return InvalidParameter;
    // The address is never null, so CreateFontFromLogfont cannot call back here and the mutual
    // calls end.
    return CreateFontFromLogfont(dc, &selected->LogFont, font);
}

GpStatus GetLogFont(GpFont* font, GpGraphics*, LOGFONT* logFont)
{
    if (!font || !logFont)
        return InvalidParameter;
    REAL size = 0;
    INT style = 0;
    GpUnit unit = UnitPixel;
    GpFontFamily* family = nullptr;
    GpStatus status = GdipGetFontSize(font, &size);
    if (status == Ok)
        status = GdipGetFontStyle(font, &style);
    if (status == Ok)
        status = GdipGetFontUnit(font, &unit);
    // The family is fetched last, so an earlier failure leaves nothing to free.
    if (status == Ok)
        status = Library().GdipGetFamily(font, &family);
    if (status != Ok)
        return status;
    WCHAR name[32] = {};
    status = GdipGetFamilyName(family, name, 0);
    DeleteFontFamily(family);
    if (status != Ok)
        return status;
    LOGFONT result;
    // lround rounds halves away from zero: size 12 with a factor of 4/3 gives -16.
    result.lfHeight = -int(std::lround(size * UnitToPixels(unit, 96)));
    result.lfWeight = (style & FontStyleBold) ? FW_BOLD : FW_NORMAL;
    result.lfItalic = (style & FontStyleItalic) ? 1 : 0;
    result.lfUnderline = (style & FontStyleUnderline) ? 1 : 0;
    result.lfStrikeOut = (style & FontStyleStrikeout) ? 1 : 0;
    result.lfFaceName = QString::fromUtf16(name);
    *logFont = result;
    return Ok;
}

} // namespace GdiPlus
