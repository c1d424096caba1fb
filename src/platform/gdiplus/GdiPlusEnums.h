/*
 * Holds no logic: it fixes the integer values that cross the call boundary into GDI+, so a changed
 * number still compiles and silently asks the library for something else. Enumerations here are
 * unscoped with int as their underlying type, which lets their values pass where an int is
 * expected, while an int coming back needs a cast. Because they are unscoped, their enumerators
 * land directly in the namespace, and a using-directive makes them visible unqualified. The
 * constants in the second half are plain integers, so the compiler does not tell one group from
 * another.
 */
#pragma once
// The enumerations and integer values of the GDI+ interface that both GDI+ object layers use
// (the static layer of the styled controls and the run-time binding of the vector canvas),
// with GDI+'s published numbers. Each layer brings them into its own scope with a
// using-directive, so both name the same types.
#include <cstdint>

namespace GdiPlusEnums {

// Success is the zero value, so a status tested as a condition is true on failure. These
// enumerators carry no prefix, so a scope that sees this namespace and has its own Ok or Aborted
// can make the unqualified name ambiguous.
enum Status : int {
    Ok = 0,
    GenericError = 1,
    InvalidParameter = 2,
    OutOfMemory = 3,
    ObjectBusy = 4,
    InsufficientBuffer = 5,
    NotImplemented = 6,
    Win32Error = 7,
    WrongState = 8,
    Aborted = 9,
    FileNotFound = 10,
    ValueOverflow = 11,
    AccessDenied = 12,
    UnknownImageFormat = 13,
    FontFamilyNotFound = 14,
    FontStyleNotFound = 15,
    NotTrueTypeFont = 16,
    UnsupportedGdiplusVersion = 17,
    GdiplusNotInitialized = 18,
    PropertyNotFound = 19,
    PropertyNotSupported = 20,
};

// The two differ where a path overlaps itself: an area enclosed twice in the same direction has
// winding number 2, which Alternate leaves empty (even) and Winding fills (nonzero).
enum FillMode : int { FillModeAlternate = 0, FillModeWinding = 1 };

enum Unit_ : int {
    UnitWorld = 0,
    UnitDisplay = 1,
    UnitPixel = 2,
    UnitPoint = 3,
    UnitInch = 4,
    UnitDocument = 5,
    UnitMillimeter = 6,
};

// Only the first value is written out and the rest count up from it, so inserting, removing or
// moving a name shifts every pattern after it. The numbers noted at the end serve as a check on
// the count.
enum HatchStyle : int {
    HatchStyleHorizontal = 0,
    HatchStyleVertical,
    HatchStyleForwardDiagonal,
    HatchStyleBackwardDiagonal,
    HatchStyleCross,
    HatchStyleDiagonalCross,
    HatchStyle05Percent,
    HatchStyle10Percent,
    HatchStyle20Percent,
    HatchStyle25Percent,
    HatchStyle30Percent,
    HatchStyle40Percent,
    HatchStyle50Percent,
    HatchStyle60Percent,
    HatchStyle70Percent,
    HatchStyle75Percent,
    HatchStyle80Percent,
    HatchStyle90Percent,
    HatchStyleLightDownwardDiagonal,
    HatchStyleLightUpwardDiagonal,
    HatchStyleDarkDownwardDiagonal,
    HatchStyleDarkUpwardDiagonal,
    HatchStyleWideDownwardDiagonal,
    HatchStyleWideUpwardDiagonal,
    HatchStyleLightVertical,
    HatchStyleLightHorizontal,
    HatchStyleNarrowVertical,
    HatchStyleNarrowHorizontal,
    HatchStyleDarkVertical,
    HatchStyleDarkHorizontal,
    HatchStyleDashedDownwardDiagonal,
    HatchStyleDashedUpwardDiagonal,
    HatchStyleDashedHorizontal,
    HatchStyleDashedVertical,
    HatchStyleSmallConfetti,
    HatchStyleLargeConfetti,
    HatchStyleZigZag,
    HatchStyleWave,
    HatchStyleDiagonalBrick,
    HatchStyleHorizontalBrick,
    HatchStyleWeave,
    HatchStylePlaid,
    HatchStyleDivot,
    HatchStyleDottedGrid,
    HatchStyleDottedDiamond,
    HatchStyleShingle,
    HatchStyleTrellis,
    HatchStyleSphere,
    HatchStyleSmallGrid,
    HatchStyleSmallCheckerBoard,
    HatchStyleLargeCheckerBoard,
    HatchStyleOutlinedDiamond,
    HatchStyleSolidDiamond, // 52
    HatchStyleTotal,        // 53
    // The names from here on are aliases and add no pattern. LargeGrid equals Cross (4), so a
    // switch cannot have a case for both; Max is the last valid style (52), so a loop over the
    // styles includes it, whereas Total is one past it.
    HatchStyleLargeGrid = HatchStyleCross,
    HatchStyleMin = HatchStyleHorizontal,
    HatchStyleMax = HatchStyleSolidDiamond,
};

enum DashStyle : int {
    DashStyleSolid = 0,
    DashStyleDash = 1,
    DashStyleDot = 2,
    DashStyleDashDot = 3,
    DashStyleDashDotDot = 4,
    DashStyleCustom = 5,
};

// The flips combine as bits: TileFlipX (1) with TileFlipY (2) gives TileFlipXY (3). Clamp does not
// follow that pattern.
enum WrapMode : int {
    WrapModeTile = 0,
    WrapModeTileFlipX = 1,
    WrapModeTileFlipY = 2,
    WrapModeTileFlipXY = 3,
    WrapModeClamp = 4,
};

enum LinearGradientMode : int {
    LinearGradientModeHorizontal = 0,
    LinearGradientModeVertical = 1,
    LinearGradientModeForwardDiagonal = 2,
    LinearGradientModeBackwardDiagonal = 3,
};

// The last two are mirror images: Exclude keeps the existing region minus the new one, Complement
// the new one minus the existing.
enum CombineMode : int {
    CombineModeReplace = 0,
    CombineModeIntersect = 1,
    CombineModeUnion = 2,
    CombineModeXor = 3,
    CombineModeExclude = 4,
    CombineModeComplement = 5,
};

// With row vectors, Prepend applies the new transform before the existing one. On a scale by 2,
// prepending a move by 10 takes x = 1 to 22; appending it gives 12.
enum MatrixOrder : int { MatrixOrderPrepend = 0, MatrixOrderAppend = 1 };

enum ColorMatrixFlags : int { ColorMatrixFlagsDefault = 0, ColorMatrixFlagsSkipGrays = 1, ColorMatrixFlagsAltGray = 2 };

enum ColorChannelFlags : int {
    ColorChannelFlagsC = 0,
    ColorChannelFlagsM = 1,
    ColorChannelFlagsY = 2,
    ColorChannelFlagsK = 3,
    // Not a channel of its own: it marks the end of the four above.
    ColorChannelFlagsLast = 4,
};

enum TextRenderingHint : int {
    TextRenderingHintSystemDefault = 0,
    TextRenderingHintSingleBitPerPixelGridFit = 1,
    TextRenderingHintSingleBitPerPixel = 2,
    TextRenderingHintAntiAliasGridFit = 3,
    TextRenderingHintAntiAlias = 4,
    TextRenderingHintClearTypeGridFit = 5,
};

enum StringAlignment : int { StringAlignmentNear = 0, StringAlignmentCenter = 1, StringAlignmentFar = 2 };

enum StringTrimming : int {
    StringTrimmingNone = 0,
    StringTrimmingCharacter = 1,
    StringTrimmingWord = 2,
    StringTrimmingEllipsisCharacter = 3,
    StringTrimmingEllipsisWord = 4,
    StringTrimmingEllipsisPath = 5,
};

enum HotkeyPrefix : int { HotkeyPrefixNone = 0, HotkeyPrefixShow = 1, HotkeyPrefixHide = 2 };

enum FlushIntention : int { FlushIntentionFlush = 0, FlushIntentionSync = 1 };

// Eight distinct results under sixteen names. The low two bits count clockwise quarter turns and 4
// adds a horizontal flip after the turn. A vertical flip equals a horizontal one plus a half turn,
// so RotateNoneFlipY is Rotate180FlipX (6), and flipping both ways is a half turn alone, so
// Rotate90FlipXY is Rotate270FlipNone (3).
enum RotateFlipType : int {
    RotateNoneFlipNone = 0,
    Rotate90FlipNone = 1,
    Rotate180FlipNone = 2,
    Rotate270FlipNone = 3,
    RotateNoneFlipX = 4,
    Rotate90FlipX = 5,
    Rotate180FlipX = 6,
    Rotate270FlipX = 7,
    RotateNoneFlipY = Rotate180FlipX,
    Rotate90FlipY = Rotate270FlipX,
    Rotate180FlipY = RotateNoneFlipX,
    Rotate270FlipY = Rotate90FlipX,
    RotateNoneFlipXY = Rotate180FlipNone,
    Rotate90FlipXY = Rotate270FlipNone,
    Rotate180FlipXY = RotateNoneFlipNone,
    Rotate270FlipXY = Rotate90FlipNone,
};

enum ColorAdjustType : int {
    ColorAdjustTypeDefault = 0,
    ColorAdjustTypeBitmap = 1,
    ColorAdjustTypeBrush = 2,
    ColorAdjustTypePen = 3,
    ColorAdjustTypeText = 4,
    // The number of adjust types before it, 0 to 4, and not a type itself; Any lies beyond that
    // count, so it must not index an array sized by it.
    ColorAdjustTypeCount = 5,
    ColorAdjustTypeAny = 6,
};

// Values passed as plain 32-bit integers.
inline constexpr int SmoothingModeInvalid = -1;
inline constexpr int SmoothingModeDefault = 0;
inline constexpr int SmoothingModeHighSpeed = 1;
inline constexpr int SmoothingModeHighQuality = 2;
// None is 3, not 0: passing zero selects the default mode instead of switching smoothing off.
inline constexpr int SmoothingModeNone = 3;
inline constexpr int SmoothingModeAntiAlias = 4;
inline constexpr int CompositingQualityDefault = 0;
inline constexpr int CompositingQualityHighSpeed = 1;
inline constexpr int CompositingQualityHighQuality = 2;
inline constexpr int CompositingQualityGammaCorrected = 3;
inline constexpr int CompositingQualityAssumeLinear = 4;
// Bits 8 to 15 hold the bits per pixel: 0x18 is 24 here and 0x20 is 32 in the three below.
inline constexpr int PixelFormat24bppRGB = 0x00021808;
inline constexpr int PixelFormat32bppRGB = 0x00022009;
inline constexpr int PixelFormat32bppARGB = 0x0026200A;
inline constexpr int PixelFormat32bppPARGB = 0x000E200B;
inline constexpr int LineCapFlat = 0;
inline constexpr int LineCapSquare = 1;
inline constexpr int LineCapRound = 2;
inline constexpr int LineCapTriangle = 3;
inline constexpr int PenTypeSolidColor = 0;
inline constexpr int PenTypeHatchFill = 1;
inline constexpr int PenTypeTextureFill = 2;
inline constexpr int PenTypePathGradient = 3;
inline constexpr int PenTypeLinearGradient = 4;
// The values of this group are single bits to be combined with OR: NoWrap with NoClip is 0x5000.
inline constexpr int StringFormatFlagsDirectionRightToLeft = 0x0001;
inline constexpr int StringFormatFlagsDirectionVertical = 0x0002;
inline constexpr int StringFormatFlagsNoFitBlackBox = 0x0004;
inline constexpr int StringFormatFlagsDisplayFormatControl = 0x0020;
inline constexpr int StringFormatFlagsNoFontFallback = 0x0400;
inline constexpr int StringFormatFlagsMeasureTrailingSpaces = 0x0800;
inline constexpr int StringFormatFlagsNoWrap = 0x1000;
inline constexpr int StringFormatFlagsLineLimit = 0x2000;
inline constexpr int StringFormatFlagsNoClip = 0x4000;
// Styles combine as bits too: bold italic is 1 | 2 = 3. Regular is the absence of all bits, so it
// can't be tested with a mask.
inline constexpr int FontStyleRegular = 0;
inline constexpr int FontStyleBold = 1;
inline constexpr int FontStyleItalic = 2;
inline constexpr int FontStyleUnderline = 4;
inline constexpr int FontStyleStrikeout = 8;
inline constexpr std::uint16_t LANG_NEUTRAL = 0;

} // namespace GdiPlusEnums
