// The libgdiplus functions the program calls, one entry each:
//     WL_GDIPLUS_FLAT(result, name, (parameters))         called through GdiPlusFlat.h
//     WL_GDIPLUS_FACADE_ONLY(result, name, (parameters))  called by the facade alone
// GdiPlusFlat.h includes this list to build the table of entry points and the calls over it,
// and GdiPlusFlat.cpp to fill the table from the library. It has no include guard: each
// includer defines both macros first (types from GdiPlusFlat.h, namespace GdiPlus).

// Memory.
WL_GDIPLUS_FLAT(void*, GdipAlloc, (std::size_t size))
WL_GDIPLUS_FLAT(void, GdipFree, (void* pointer))

// Matrices.
WL_GDIPLUS_FLAT(GpStatus, GdipCreateMatrix, (GpMatrix** matrix))
WL_GDIPLUS_FLAT(GpStatus, GdipCreateMatrix2, (REAL m11, REAL m12, REAL m21, REAL m22, REAL dx, REAL dy,
                                              GpMatrix** matrix))
WL_GDIPLUS_FLAT(GpStatus, GdipCreateMatrix3, (const GpRectF* rect, const GpPointF* destinationPoints,
                                              GpMatrix** matrix))
WL_GDIPLUS_FLAT(GpStatus, GdipCreateMatrix3I, (const GpRect* rect, const GpPoint* destinationPoints, GpMatrix** matrix))
WL_GDIPLUS_FLAT(GpStatus, GdipCloneMatrix, (GpMatrix* matrix, GpMatrix** clone))
WL_GDIPLUS_FLAT(GpStatus, GdipDeleteMatrix, (GpMatrix* matrix))
WL_GDIPLUS_FLAT(GpStatus, GdipSetMatrixElements, (GpMatrix* matrix, REAL m11, REAL m12, REAL m21, REAL m22, REAL dx,
                                                  REAL dy))
WL_GDIPLUS_FLAT(GpStatus, GdipGetMatrixElements, (const GpMatrix* matrix, REAL* elements))
WL_GDIPLUS_FLAT(GpStatus, GdipMultiplyMatrix, (GpMatrix* matrix, GpMatrix* other, GpMatrixOrder order))
WL_GDIPLUS_FLAT(GpStatus, GdipTranslateMatrix, (GpMatrix* matrix, REAL offsetX, REAL offsetY, GpMatrixOrder order))
WL_GDIPLUS_FLAT(GpStatus, GdipScaleMatrix, (GpMatrix* matrix, REAL scaleX, REAL scaleY, GpMatrixOrder order))
WL_GDIPLUS_FLAT(GpStatus, GdipRotateMatrix, (GpMatrix* matrix, REAL angle, GpMatrixOrder order))
WL_GDIPLUS_FLAT(GpStatus, GdipShearMatrix, (GpMatrix* matrix, REAL shearX, REAL shearY, GpMatrixOrder order))
WL_GDIPLUS_FLAT(GpStatus, GdipInvertMatrix, (GpMatrix* matrix))
WL_GDIPLUS_FLAT(GpStatus, GdipTransformMatrixPoints, (GpMatrix* matrix, GpPointF* points, INT count))
WL_GDIPLUS_FLAT(GpStatus, GdipTransformMatrixPointsI, (GpMatrix* matrix, GpPoint* points, INT count))
WL_GDIPLUS_FLAT(GpStatus, GdipVectorTransformMatrixPoints, (GpMatrix* matrix, GpPointF* points, INT count))
WL_GDIPLUS_FLAT(GpStatus, GdipVectorTransformMatrixPointsI, (GpMatrix* matrix, GpPoint* points, INT count))
WL_GDIPLUS_FLAT(GpStatus, GdipIsMatrixInvertible, (const GpMatrix* matrix, BOOL* result))
WL_GDIPLUS_FLAT(GpStatus, GdipIsMatrixIdentity, (const GpMatrix* matrix, BOOL* result))

// String formats.
WL_GDIPLUS_FLAT(GpStatus, GdipCreateStringFormat, (INT formatFlags, LANGID language, GpStringFormat** format))
WL_GDIPLUS_FLAT(GpStatus, GdipCloneStringFormat, (const GpStringFormat* format, GpStringFormat** clone))
WL_GDIPLUS_FLAT(GpStatus, GdipDeleteStringFormat, (GpStringFormat* format))
WL_GDIPLUS_FLAT(GpStatus, GdipSetStringFormatAlign, (GpStringFormat* format, INT align))
WL_GDIPLUS_FLAT(GpStatus, GdipGetStringFormatAlign, (const GpStringFormat* format, INT* align))
WL_GDIPLUS_FLAT(GpStatus, GdipSetStringFormatLineAlign, (GpStringFormat* format, INT align))
WL_GDIPLUS_FLAT(GpStatus, GdipGetStringFormatLineAlign, (const GpStringFormat* format, INT* align))
WL_GDIPLUS_FLAT(GpStatus, GdipSetStringFormatTrimming, (GpStringFormat* format, INT trimming))
WL_GDIPLUS_FLAT(GpStatus, GdipGetStringFormatTrimming, (const GpStringFormat* format, INT* trimming))
WL_GDIPLUS_FLAT(GpStatus, GdipSetStringFormatFlags, (GpStringFormat* format, INT flags))
WL_GDIPLUS_FLAT(GpStatus, GdipGetStringFormatFlags, (const GpStringFormat* format, INT* flags))
WL_GDIPLUS_FLAT(GpStatus, GdipSetStringFormatHotkeyPrefix, (GpStringFormat* format, INT hotkeyPrefix))
WL_GDIPLUS_FLAT(GpStatus, GdipGetStringFormatHotkeyPrefix, (const GpStringFormat* format, INT* hotkeyPrefix))

// Pens.
WL_GDIPLUS_FLAT(GpStatus, GdipCreatePen1, (ARGB color, REAL width, GpUnit unit, GpPen** pen))
WL_GDIPLUS_FLAT(GpStatus, GdipCreatePen2, (GpBrush* brush, REAL width, GpUnit unit, GpPen** pen))
WL_GDIPLUS_FLAT(GpStatus, GdipDeletePen, (GpPen* pen))
WL_GDIPLUS_FLAT(GpStatus, GdipSetPenBrushFill, (GpPen* pen, GpBrush* brush))
WL_GDIPLUS_FLAT(GpStatus, GdipGetPenBrushFill, (GpPen* pen, GpBrush** brush))
WL_GDIPLUS_FLAT(GpStatus, GdipGetPenFillType, (GpPen* pen, INT* type))
WL_GDIPLUS_FLAT(GpStatus, GdipSetPenDashStyle, (GpPen* pen, INT dashStyle))
WL_GDIPLUS_FLAT(GpStatus, GdipGetPenDashStyle, (GpPen* pen, INT* dashStyle))
WL_GDIPLUS_FLAT(GpStatus, GdipSetPenEndCap, (GpPen* pen, INT endCap))
WL_GDIPLUS_FLAT(GpStatus, GdipSetPenWidth, (GpPen* pen, REAL width))
WL_GDIPLUS_FLAT(GpStatus, GdipGetPenWidth, (GpPen* pen, REAL* width))
WL_GDIPLUS_FLAT(GpStatus, GdipSetPenColor, (GpPen* pen, ARGB color))
WL_GDIPLUS_FLAT(GpStatus, GdipGetPenColor, (GpPen* pen, ARGB* color))

// Brushes.
WL_GDIPLUS_FLAT(GpStatus, GdipDeleteBrush, (GpBrush* brush))
WL_GDIPLUS_FLAT(GpStatus, GdipCloneBrush, (GpBrush* brush, GpBrush** clone))
WL_GDIPLUS_FLAT(GpStatus, GdipGetBrushType, (GpBrush* brush, INT* type))
WL_GDIPLUS_FLAT(GpStatus, GdipCreateSolidFill, (ARGB color, GpSolidFill** brush))
WL_GDIPLUS_FLAT(GpStatus, GdipSetSolidFillColor, (GpSolidFill* brush, ARGB color))
WL_GDIPLUS_FLAT(GpStatus, GdipGetSolidFillColor, (GpSolidFill* brush, ARGB* color))
WL_GDIPLUS_FLAT(GpStatus, GdipCreateHatchBrush, (INT hatchStyle, ARGB foreColor, ARGB backColor, GpHatch** brush))
WL_GDIPLUS_FLAT(GpStatus, GdipGetHatchStyle, (GpHatch* brush, INT* hatchStyle))
WL_GDIPLUS_FLAT(GpStatus, GdipGetHatchForegroundColor, (GpHatch* brush, ARGB* color))
WL_GDIPLUS_FLAT(GpStatus, GdipGetHatchBackgroundColor, (GpHatch* brush, ARGB* color))
WL_GDIPLUS_FLAT(GpStatus, GdipCreateTexture, (GpImage* image, GpWrapMode wrapMode, GpTexture** texture))
WL_GDIPLUS_FLAT(GpStatus, GdipCreateTexture2, (GpImage* image, GpWrapMode wrapMode, REAL x, REAL y, REAL width,
                                               REAL height, GpTexture** texture))
WL_GDIPLUS_FLAT(GpStatus, GdipCreateTexture2I, (GpImage* image, GpWrapMode wrapMode, INT x, INT y, INT width,
                                                INT height, GpTexture** texture))
WL_GDIPLUS_FLAT(GpStatus, GdipCreateTextureIA, (GpImage* image, const GpImageAttributes* attributes, REAL x, REAL y,
                                                REAL width, REAL height, GpTexture** texture))
WL_GDIPLUS_FLAT(GpStatus, GdipCreateTextureIAI, (GpImage* image, const GpImageAttributes* attributes, INT x, INT y,
                                                 INT width, INT height, GpTexture** texture))
WL_GDIPLUS_FLAT(GpStatus, GdipResetTextureTransform, (GpTexture* brush))
WL_GDIPLUS_FLAT(GpStatus, GdipTranslateTextureTransform, (GpTexture* brush, REAL dx, REAL dy, GpMatrixOrder order))
WL_GDIPLUS_FLAT(GpStatus, GdipScaleTextureTransform, (GpTexture* brush, REAL sx, REAL sy, GpMatrixOrder order))
WL_GDIPLUS_FLAT(GpStatus, GdipRotateTextureTransform, (GpTexture* brush, REAL angle, GpMatrixOrder order))
WL_GDIPLUS_FLAT(GpStatus, GdipSetTextureWrapMode, (GpTexture* brush, GpWrapMode wrapMode))
WL_GDIPLUS_FLAT(GpStatus, GdipGetTextureWrapMode, (GpTexture* brush, GpWrapMode* wrapMode))
WL_GDIPLUS_FLAT(GpStatus, GdipGetTextureImage, (GpTexture* brush, GpImage** image))
WL_GDIPLUS_FLAT(GpStatus, GdipCreateLineBrush, (const GpPointF* point1, const GpPointF* point2, ARGB color1,
                                                ARGB color2, GpWrapMode wrapMode, GpLineGradient** brush))
WL_GDIPLUS_FLAT(GpStatus, GdipCreateLineBrushI, (const GpPoint* point1, const GpPoint* point2, ARGB color1, ARGB color2,
                                                 GpWrapMode wrapMode, GpLineGradient** brush))
WL_GDIPLUS_FLAT(GpStatus, GdipCreateLineBrushFromRect, (const GpRectF* rect, ARGB color1, ARGB color2, INT mode,
                                                        GpWrapMode wrapMode, GpLineGradient** brush))
WL_GDIPLUS_FLAT(GpStatus, GdipCreateLineBrushFromRectI, (const GpRect* rect, ARGB color1, ARGB color2, INT mode,
                                                         GpWrapMode wrapMode, GpLineGradient** brush))
WL_GDIPLUS_FLAT(GpStatus, GdipCreateLineBrushFromRectWithAngle, (const GpRectF* rect, ARGB color1, ARGB color2,
                                                                 REAL angle, BOOL isAngleScalable, GpWrapMode wrapMode,
                                                                 GpLineGradient** brush))
WL_GDIPLUS_FLAT(GpStatus, GdipCreateLineBrushFromRectWithAngleI, (const GpRect* rect, ARGB color1, ARGB color2,
                                                                  REAL angle, BOOL isAngleScalable, GpWrapMode wrapMode,
                                                                  GpLineGradient** brush))
WL_GDIPLUS_FLAT(GpStatus, GdipSetLineGammaCorrection, (GpLineGradient* brush, BOOL useGammaCorrection))
WL_GDIPLUS_FLAT(GpStatus, GdipSetLinePresetBlend, (GpLineGradient* brush, const ARGB* colors, const REAL* positions,
                                                   INT count))
WL_GDIPLUS_FLAT(GpStatus, GdipCreatePathGradientFromPath, (const GpPath* path, GpPathGradient** brush))
WL_GDIPLUS_FLAT(GpStatus, GdipGetPathGradientCenterColor, (GpPathGradient* brush, ARGB* color))
WL_GDIPLUS_FLAT(GpStatus, GdipSetPathGradientCenterColor, (GpPathGradient* brush, ARGB color))
WL_GDIPLUS_FLAT(GpStatus, GdipGetPathGradientPointCount, (GpPathGradient* brush, INT* count))
WL_GDIPLUS_FLAT(GpStatus, GdipGetPathGradientCenterPoint, (GpPathGradient* brush, GpPointF* point))
WL_GDIPLUS_FLAT(GpStatus, GdipGetPathGradientCenterPointI, (GpPathGradient* brush, GpPoint* point))
WL_GDIPLUS_FLAT(GpStatus, GdipSetPathGradientCenterPoint, (GpPathGradient* brush, const GpPointF* point))
WL_GDIPLUS_FLAT(GpStatus, GdipSetPathGradientCenterPointI, (GpPathGradient* brush, const GpPoint* point))
WL_GDIPLUS_FLAT(GpStatus, GdipSetPathGradientWrapMode, (GpPathGradient* brush, GpWrapMode wrapMode))
WL_GDIPLUS_FLAT(GpStatus, GdipSetPathGradientGammaCorrection, (GpPathGradient* brush, BOOL useGammaCorrection))
WL_GDIPLUS_FLAT(GpStatus, GdipSetPathGradientPresetBlend, (GpPathGradient* brush, const ARGB* colors,
                                                           const REAL* positions, INT count))
WL_GDIPLUS_FLAT(GpStatus, GdipGetPathGradientSurroundColorCount, (GpPathGradient* brush, INT* count))
WL_GDIPLUS_FLAT(GpStatus, GdipGetPathGradientSurroundColorsWithCount, (GpPathGradient* brush, ARGB* colors, INT* count))
WL_GDIPLUS_FLAT(GpStatus, GdipSetPathGradientSurroundColorsWithCount, (GpPathGradient* brush, const ARGB* colors,
                                                                       INT* count))

// Fonts (families come from the facade).
WL_GDIPLUS_FLAT(GpStatus, GdipGetFamilyName, (const GpFontFamily* family, WCHAR name[32], LANGID language))
WL_GDIPLUS_FLAT(GpStatus, GdipGetEmHeight, (const GpFontFamily* family, INT style, std::uint16_t* emHeight))
WL_GDIPLUS_FLAT(GpStatus, GdipGetCellAscent, (const GpFontFamily* family, INT style, std::uint16_t* cellAscent))
WL_GDIPLUS_FLAT(GpStatus, GdipGetCellDescent, (const GpFontFamily* family, INT style, std::uint16_t* cellDescent))
WL_GDIPLUS_FLAT(GpStatus, GdipGetLineSpacing, (const GpFontFamily* family, INT style, std::uint16_t* lineSpacing))
WL_GDIPLUS_FLAT(GpStatus, GdipGetFontSize, (GpFont* font, REAL* size))
WL_GDIPLUS_FLAT(GpStatus, GdipGetFontStyle, (GpFont* font, INT* style))
WL_GDIPLUS_FLAT(GpStatus, GdipGetFontUnit, (GpFont* font, GpUnit* unit))

// Regions.
WL_GDIPLUS_FLAT(GpStatus, GdipCreateRegion, (GpRegion** region))
WL_GDIPLUS_FLAT(GpStatus, GdipCreateRegionRect, (const GpRectF* rect, GpRegion** region))
WL_GDIPLUS_FLAT(GpStatus, GdipCreateRegionRectI, (const GpRect* rect, GpRegion** region))
WL_GDIPLUS_FLAT(GpStatus, GdipCreateRegionPath, (GpPath* path, GpRegion** region))
WL_GDIPLUS_FLAT(GpStatus, GdipCloneRegion, (GpRegion* region, GpRegion** clone))
WL_GDIPLUS_FLAT(GpStatus, GdipDeleteRegion, (GpRegion* region))
WL_GDIPLUS_FLAT(GpStatus, GdipCombineRegionRect, (GpRegion* region, const GpRectF* rect, GpCombineMode mode))
WL_GDIPLUS_FLAT(GpStatus, GdipCombineRegionRectI, (GpRegion* region, const GpRect* rect, GpCombineMode mode))
WL_GDIPLUS_FLAT(GpStatus, GdipCombineRegionPath, (GpRegion* region, GpPath* path, GpCombineMode mode))
WL_GDIPLUS_FLAT(GpStatus, GdipCombineRegionRegion, (GpRegion* region, GpRegion* other, GpCombineMode mode))
WL_GDIPLUS_FLAT(GpStatus, GdipGetRegionBounds, (GpRegion* region, GpGraphics* graphics, GpRectF* rect))
WL_GDIPLUS_FLAT(GpStatus, GdipIsEmptyRegion, (GpRegion* region, GpGraphics* graphics, BOOL* result))
WL_GDIPLUS_FLAT(GpStatus, GdipSetEmpty, (GpRegion* region))
WL_GDIPLUS_FLAT(GpStatus, GdipSetInfinite, (GpRegion* region))
WL_GDIPLUS_FLAT(GpStatus, GdipTranslateRegion, (GpRegion* region, REAL dx, REAL dy))
WL_GDIPLUS_FLAT(GpStatus, GdipGetRegionScansCount, (GpRegion* region, UINT* count, GpMatrix* matrix))
WL_GDIPLUS_FLAT(GpStatus, GdipGetRegionScansI, (GpRegion* region, GpRect* rects, INT* count, GpMatrix* matrix))

// Paths.
WL_GDIPLUS_FLAT(GpStatus, GdipCreatePath, (GpFillMode fillMode, GpPath** path))
WL_GDIPLUS_FLAT(GpStatus, GdipCreatePath2, (const GpPointF* points, const BYTE* types, INT count, GpFillMode fillMode,
                                            GpPath** path))
WL_GDIPLUS_FLAT(GpStatus, GdipClonePath, (GpPath* path, GpPath** clone))
WL_GDIPLUS_FLAT(GpStatus, GdipGetPathFillMode, (GpPath* path, GpFillMode* fillMode))
WL_GDIPLUS_FLAT(GpStatus, GdipDeletePath, (GpPath* path))
WL_GDIPLUS_FLAT(GpStatus, GdipResetPath, (GpPath* path))
WL_GDIPLUS_FLAT(GpStatus, GdipStartPathFigure, (GpPath* path))
WL_GDIPLUS_FLAT(GpStatus, GdipClosePathFigure, (GpPath* path))
WL_GDIPLUS_FLAT(GpStatus, GdipAddPathLine, (GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2))
WL_GDIPLUS_FLAT(GpStatus, GdipAddPathLine2I, (GpPath* path, const GpPoint* points, INT count))
WL_GDIPLUS_FLAT(GpStatus, GdipAddPathRectangle, (GpPath* path, REAL x, REAL y, REAL width, REAL height))
WL_GDIPLUS_FLAT(GpStatus, GdipAddPathRectangleI, (GpPath* path, INT x, INT y, INT width, INT height))
WL_GDIPLUS_FLAT(GpStatus, GdipAddPathArc, (GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                                           REAL sweepAngle))
WL_GDIPLUS_FLAT(GpStatus, GdipAddPathEllipse, (GpPath* path, REAL x, REAL y, REAL width, REAL height))
WL_GDIPLUS_FLAT(GpStatus, GdipAddPathPie, (GpPath* path, REAL x, REAL y, REAL width, REAL height, REAL startAngle,
                                           REAL sweepAngle))
WL_GDIPLUS_FLAT(GpStatus, GdipAddPathPolygon, (GpPath* path, const GpPointF* points, INT count))
WL_GDIPLUS_FLAT(GpStatus, GdipAddPathPolygonI, (GpPath* path, const GpPoint* points, INT count))
WL_GDIPLUS_FLAT(GpStatus, GdipAddPathCurve, (GpPath* path, const GpPointF* points, INT count))
WL_GDIPLUS_FLAT(GpStatus, GdipAddPathCurveI, (GpPath* path, const GpPoint* points, INT count))
WL_GDIPLUS_FLAT(GpStatus, GdipAddPathCurve2I, (GpPath* path, const GpPoint* points, INT count, REAL tension))
WL_GDIPLUS_FLAT(GpStatus, GdipAddPathBezier, (GpPath* path, REAL x1, REAL y1, REAL x2, REAL y2, REAL x3, REAL y3,
                                              REAL x4, REAL y4))
WL_GDIPLUS_FLAT(GpStatus, GdipAddPathString, (GpPath* path, const WCHAR* text, INT length, const GpFontFamily* family,
                                              INT style, REAL emSize, const GpRectF* layoutRect,
                                              const GpStringFormat* format))
WL_GDIPLUS_FLAT(GpStatus, GdipGetPathWorldBounds, (GpPath* path, GpRectF* bounds, const GpMatrix* matrix,
                                                   const GpPen* pen))
WL_GDIPLUS_FLAT(GpStatus, GdipGetPointCount, (GpPath* path, INT* count))
WL_GDIPLUS_FLAT(GpStatus, GdipGetPathPoints, (GpPath* path, GpPointF* points, INT count))
WL_GDIPLUS_FLAT(GpStatus, GdipGetPathTypes, (GpPath* path, BYTE* types, INT count))

// Images and bitmaps (files, streams, device bitmaps and bit locking come from the facade).
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipLoadImageFromFile, (const WCHAR* fileName, GpImage** image))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipLoadImageFromFileICM, (const WCHAR* fileName, GpImage** image))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipCreateBitmapFromFile, (const WCHAR* fileName, GpBitmap** bitmap))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipCreateBitmapFromFileICM, (const WCHAR* fileName, GpBitmap** bitmap))
WL_GDIPLUS_FLAT(GpStatus, GdipCloneImage, (GpImage* image, GpImage** clone))
WL_GDIPLUS_FLAT(GpStatus, GdipDisposeImage, (GpImage* image))
WL_GDIPLUS_FLAT(GpStatus, GdipSaveImageToFile, (GpImage* image, const WCHAR* fileName, const CLSID* encoder,
                                                const EncoderParameters* parameters))
WL_GDIPLUS_FLAT(GpStatus, GdipSaveAddImage, (GpImage* image, GpImage* newImage, const EncoderParameters* parameters))
WL_GDIPLUS_FLAT(GpStatus, GdipGetImageGraphicsContext, (GpImage* image, GpGraphics** graphics))
WL_GDIPLUS_FLAT(GpStatus, GdipGetImageWidth, (GpImage* image, UINT* width))
WL_GDIPLUS_FLAT(GpStatus, GdipGetImageHeight, (GpImage* image, UINT* height))
WL_GDIPLUS_FLAT(GpStatus, GdipGetImageRawFormat, (GpImage* image, GUID* format))
WL_GDIPLUS_FLAT(GpStatus, GdipGetImagePixelFormat, (GpImage* image, PixelFormat* format))
WL_GDIPLUS_FLAT(GpStatus, GdipGetImageType, (GpImage* image, INT* type))
WL_GDIPLUS_FLAT(GpStatus, GdipGetImageThumbnail, (GpImage* image, UINT thumbWidth, UINT thumbHeight,
                                                  GpImage** thumbnail, ImageAbort callback, void* callbackData))
WL_GDIPLUS_FLAT(GpStatus, GdipImageRotateFlip, (GpImage* image, INT rotateFlipType))
WL_GDIPLUS_FLAT(GpStatus, GdipCreateBitmapFromScan0, (INT width, INT height, INT stride, PixelFormat format,
                                                      BYTE* scan0, GpBitmap** bitmap))
WL_GDIPLUS_FLAT(GpStatus, GdipCloneBitmapAreaI, (INT x, INT y, INT width, INT height, PixelFormat format,
                                                 GpBitmap* source, GpBitmap** clone))
WL_GDIPLUS_FLAT(GpStatus, GdipBitmapGetPixel, (GpBitmap* bitmap, INT x, INT y, ARGB* color))
WL_GDIPLUS_FLAT(GpStatus, GdipBitmapSetPixel, (GpBitmap* bitmap, INT x, INT y, ARGB color))

// Image attributes.
WL_GDIPLUS_FLAT(GpStatus, GdipCreateImageAttributes, (GpImageAttributes** attributes))
WL_GDIPLUS_FLAT(GpStatus, GdipCloneImageAttributes, (const GpImageAttributes* attributes, GpImageAttributes** clone))
WL_GDIPLUS_FLAT(GpStatus, GdipDisposeImageAttributes, (GpImageAttributes* attributes))
WL_GDIPLUS_FLAT(GpStatus, GdipSetImageAttributesToIdentity, (GpImageAttributes* attributes, INT type))
WL_GDIPLUS_FLAT(GpStatus, GdipResetImageAttributes, (GpImageAttributes* attributes, INT type))
WL_GDIPLUS_FLAT(GpStatus, GdipSetImageAttributesColorMatrix, (GpImageAttributes* attributes, INT type, BOOL enable,
                                                              const ColorMatrix* colorMatrix,
                                                              const ColorMatrix* grayMatrix, INT flags))
WL_GDIPLUS_FLAT(GpStatus, GdipSetImageAttributesThreshold, (GpImageAttributes* attributes, INT type, BOOL enable,
                                                            REAL threshold))
WL_GDIPLUS_FLAT(GpStatus, GdipSetImageAttributesGamma, (GpImageAttributes* attributes, INT type, BOOL enable,
                                                        REAL gamma))
WL_GDIPLUS_FLAT(GpStatus, GdipSetImageAttributesNoOp, (GpImageAttributes* attributes, INT type, BOOL enable))
WL_GDIPLUS_FLAT(GpStatus, GdipSetImageAttributesColorKeys, (GpImageAttributes* attributes, INT type, BOOL enable,
                                                            ARGB colorLow, ARGB colorHigh))
WL_GDIPLUS_FLAT(GpStatus, GdipSetImageAttributesOutputChannel, (GpImageAttributes* attributes, INT type, BOOL enable,
                                                                INT channelFlags))
WL_GDIPLUS_FLAT(GpStatus, GdipSetImageAttributesOutputChannelColorProfile, (GpImageAttributes* attributes, INT type,
                                                                            BOOL enable,
                                                                            const WCHAR* colorProfileFileName))
WL_GDIPLUS_FLAT(GpStatus, GdipSetImageAttributesRemapTable, (GpImageAttributes* attributes, INT type, BOOL enable,
                                                             UINT mapSize, const ColorMap* map))
WL_GDIPLUS_FLAT(GpStatus, GdipSetImageAttributesWrapMode, (GpImageAttributes* attributes, GpWrapMode wrap, ARGB color,
                                                           BOOL clamp))
WL_GDIPLUS_FLAT(GpStatus, GdipGetImageAttributesAdjustedPalette, (GpImageAttributes* attributes, ColorPalette* palette,
                                                                  INT type))

// Graphics (made by the facade, or from an image; deleted and clipped by the facade).
WL_GDIPLUS_FLAT(GpStatus, GdipFlush, (GpGraphics* graphics, GpFlushIntention intention))
WL_GDIPLUS_FLAT(GpStatus, GdipGraphicsClear, (GpGraphics* graphics, ARGB color))
WL_GDIPLUS_FLAT(GpStatus, GdipSaveGraphics, (GpGraphics* graphics, GraphicsState* state))
WL_GDIPLUS_FLAT(GpStatus, GdipRestoreGraphics, (GpGraphics* graphics, GraphicsState state))
WL_GDIPLUS_FLAT(GpStatus, GdipBeginContainer2, (GpGraphics* graphics, GraphicsContainer* state))
WL_GDIPLUS_FLAT(GpStatus, GdipEndContainer, (GpGraphics* graphics, GraphicsContainer state))
WL_GDIPLUS_FLAT(GpStatus, GdipSetWorldTransform, (GpGraphics* graphics, GpMatrix* matrix))
WL_GDIPLUS_FLAT(GpStatus, GdipGetWorldTransform, (GpGraphics* graphics, GpMatrix* matrix))
WL_GDIPLUS_FLAT(GpStatus, GdipResetWorldTransform, (GpGraphics* graphics))
WL_GDIPLUS_FLAT(GpStatus, GdipMultiplyWorldTransform, (GpGraphics* graphics, GpMatrix* matrix, GpMatrixOrder order))
WL_GDIPLUS_FLAT(GpStatus, GdipTranslateWorldTransform, (GpGraphics* graphics, REAL dx, REAL dy, GpMatrixOrder order))
WL_GDIPLUS_FLAT(GpStatus, GdipScaleWorldTransform, (GpGraphics* graphics, REAL sx, REAL sy, GpMatrixOrder order))
WL_GDIPLUS_FLAT(GpStatus, GdipRotateWorldTransform, (GpGraphics* graphics, REAL angle, GpMatrixOrder order))
WL_GDIPLUS_FLAT(GpStatus, GdipGetPageUnit, (GpGraphics* graphics, GpUnit* unit))
WL_GDIPLUS_FLAT(GpStatus, GdipGetPageScale, (GpGraphics* graphics, REAL* scale))
WL_GDIPLUS_FLAT(GpStatus, GdipGetDpiX, (GpGraphics* graphics, REAL* dpi))
WL_GDIPLUS_FLAT(GpStatus, GdipGetDpiY, (GpGraphics* graphics, REAL* dpi))
WL_GDIPLUS_FLAT(GpStatus, GdipSetSmoothingMode, (GpGraphics* graphics, INT mode))
WL_GDIPLUS_FLAT(GpStatus, GdipGetSmoothingMode, (GpGraphics* graphics, INT* mode))
WL_GDIPLUS_FLAT(GpStatus, GdipSetTextRenderingHint, (GpGraphics* graphics, INT mode))
WL_GDIPLUS_FLAT(GpStatus, GdipGetTextRenderingHint, (GpGraphics* graphics, INT* mode))
WL_GDIPLUS_FLAT(GpStatus, GdipSetCompositingQuality, (GpGraphics* graphics, INT quality))
WL_GDIPLUS_FLAT(GpStatus, GdipGetCompositingQuality, (GpGraphics* graphics, INT* quality))
WL_GDIPLUS_FLAT(GpStatus, GdipSetInterpolationMode, (GpGraphics* graphics, INT mode))
WL_GDIPLUS_FLAT(GpStatus, GdipGetClipBounds, (GpGraphics* graphics, GpRectF* rect))

// Filling a region (its coordinates are the region's own).
WL_GDIPLUS_FLAT(GpStatus, GdipFillRegion, (GpGraphics* graphics, GpBrush* brush, GpRegion* region))

// Measuring text.
WL_GDIPLUS_FLAT(GpStatus, GdipMeasureString, (GpGraphics* graphics, const WCHAR* text, INT length, const GpFont* font,
                                              const GpRectF* layoutRect, const GpStringFormat* format,
                                              GpRectF* boundingBox, INT* codepointsFitted, INT* linesFilled))

// Served by the facade, which alone calls these (no call object is made for them).

// Drawing, filling and clipping: the facade's own calls of the same names keep every
// coordinate the engine is given within its reach (see GdiPlusFacade.h).
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipDrawLine, (GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipDrawLines, (GpGraphics* graphics, GpPen* pen, const GpPointF* points, INT count))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipDrawRectangle, (GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width,
                                                     REAL height))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipDrawArc, (GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width,
                                               REAL height, REAL startAngle, REAL sweepAngle))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipDrawPie, (GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width,
                                               REAL height, REAL startAngle, REAL sweepAngle))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipDrawBezier, (GpGraphics* graphics, GpPen* pen, REAL x1, REAL y1, REAL x2, REAL y2,
                                                  REAL x3, REAL y3, REAL x4, REAL y4))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipDrawBeziers, (GpGraphics* graphics, GpPen* pen, const GpPointF* points,
                                                   INT count))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipDrawEllipse, (GpGraphics* graphics, GpPen* pen, REAL x, REAL y, REAL width,
                                                   REAL height))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipDrawPolygon, (GpGraphics* graphics, GpPen* pen, const GpPointF* points,
                                                   INT count))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipDrawPath, (GpGraphics* graphics, GpPen* pen, GpPath* path))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipFillRectangle, (GpGraphics* graphics, GpBrush* brush, REAL x, REAL y,
                                                     REAL width, REAL height))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipFillEllipse, (GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width,
                                                   REAL height))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipFillPie, (GpGraphics* graphics, GpBrush* brush, REAL x, REAL y, REAL width,
                                               REAL height, REAL startAngle, REAL sweepAngle))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipFillPolygon, (GpGraphics* graphics, GpBrush* brush, const GpPointF* points,
                                                   INT count, GpFillMode fillMode))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipFillPath, (GpGraphics* graphics, GpBrush* brush, GpPath* path))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipDrawImage, (GpGraphics* graphics, GpImage* image, REAL x, REAL y))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipDrawImageRect, (GpGraphics* graphics, GpImage* image, REAL x, REAL y, REAL width,
                                                     REAL height))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipDrawImageRectRect, (GpGraphics* graphics, GpImage* image, REAL dstX, REAL dstY,
                                                         REAL dstWidth, REAL dstHeight, REAL srcX, REAL srcY,
                                                         REAL srcWidth, REAL srcHeight, GpUnit srcUnit,
                                                         const GpImageAttributes* attributes, ImageAbort callback,
                                                         void* callbackData))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipDrawString, (GpGraphics* graphics, const WCHAR* text, INT length,
                                                  const GpFont* font, const GpRectF* layoutRect,
                                                  const GpStringFormat* format, const GpBrush* brush))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipGetVisibleClipBounds, (GpGraphics* graphics, GpRectF* rect))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipGetInterpolationMode, (GpGraphics* graphics, INT* mode))

WL_GDIPLUS_FACADE_ONLY(GpStatus, GdiplusStartup, (ULONG_PTR* token, const GdiplusStartupInput* input,
                                                  GdiplusStartupOutput* output))
WL_GDIPLUS_FACADE_ONLY(void, GdiplusShutdown, (ULONG_PTR token))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipDeleteGraphics, (GpGraphics* graphics))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipResetClip, (GpGraphics* graphics))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipSetClipRect, (GpGraphics* graphics, REAL x, REAL y, REAL width, REAL height,
                                                   GpCombineMode mode))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipSetClipRegion, (GpGraphics* graphics, GpRegion* region, GpCombineMode mode))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipSetClipPath, (GpGraphics* graphics, GpPath* path, GpCombineMode mode))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipLoadImageFromDelegate_linux,
                       (GetHeaderDelegate getHeader, GetBytesDelegate getBytes, PutBytesDelegate putBytes,
                        SeekDelegate seek, CloseDelegate close, SizeDelegate size, GpImage** image))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipSaveImageToDelegate_linux,
                       (GpImage* image, GetBytesDelegate getBytes, PutBytesDelegate putBytes, SeekDelegate seek,
                        CloseDelegate close, SizeDelegate size, const CLSID* encoder,
                        const EncoderParameters* parameters))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipBitmapLockBits, (GpBitmap* bitmap, const GpRect* rect, UINT flags,
                                                      PixelFormat format, void* data))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipBitmapUnlockBits, (GpBitmap* bitmap, void* data))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipCreateFontFamilyFromName, (const WCHAR* name, GpFontCollection* collection,
                                                                GpFontFamily** family))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipCloneFontFamily, (GpFontFamily* family, GpFontFamily** clone))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipDeleteFontFamily, (GpFontFamily* family))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipGetGenericFontFamilySansSerif, (GpFontFamily** family))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipGetGenericFontFamilySerif, (GpFontFamily** family))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipGetGenericFontFamilyMonospace, (GpFontFamily** family))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipCreateFont, (const GpFontFamily* family, REAL emSize, INT style, INT unit,
                                                  GpFont** font))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipCloneFont, (GpFont* font, GpFont** clone))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipDeleteFont, (GpFont* font))
WL_GDIPLUS_FACADE_ONLY(GpStatus, GdipGetFamily, (GpFont* font, GpFontFamily** family))
