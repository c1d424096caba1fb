#pragma once
// General-purpose routines of the styled UI library, gathered as class-level routines of
// TVodUtils (an instance only adds the JSON convenience members of VodTypes_JSON.h, as every
// JSON-capable class of the library has them): text search and replacement, HTML entities,
// character sets, JSON string escapes, URL, Base64 and hexadecimal coding, byte sizes as
// text, picture-format sniffing, message boxes and file dialogs, shell open, paths,
// embedded resources, image download, fonts, forms and DPI factors. Four word-packing
// functions stand outside the class.
//
// Text is QString (UTF-16 code units, as the library's strings); positions are 1-based and
// "not found" is 0 unless a routine says otherwise.
//
// Error model: the text, coding and stream routines raise only where stated
// (UnescapeString, the hexadecimal decoders, EpochToDateTime, DownloadImage); conversion
// errors are the run-time library's EConvertError with its texts; stream errors pass on.
// The dialog and shell routines report through their results and never raise.
//
// Thread-safety: the text, character-set, coding, stream, size, word and arithmetic
// routines keep no state and may run on any thread. DownloadImage blocks its caller and may
// run on any thread. Message, SelectFile, SaveFile, OpenFile, OpenURL, GetFonts,
// GetOwnerForm, GetParentForm, GetDPIScale, IsHighDPIScale, GetMousePos and Clone are for
// the UI thread only.
#include "platform/core/Component.h"
#include "platform/gui/MessageDlg.h"
#include "platform/rtl/Classes.h"
#include "platform/rtl/SysUtils.h"
#include "ui/base/VodTypes_JSON.h"

#include <QChar>
#include <QList>
#include <QPointF>
#include <QString>
#include <QStringList>
#include <functional>

class TComponent;
class TControl;
class TCustomForm;

// Classes of the drawing layer, used by the routines whose bodies belong to the picture
// code (see "Pictures" below).
class TFont;
class TPicture;
class TVodBitmap;

// A Windows BGR colour value, as the control base defines it.
using TColor = qint32;

// A dynamic array of characters used as a set: kept in the order built, duplicates allowed.
using TVodUtilsCharSet = QList<QChar>;

// Called by the file dialogs after they close, with the file name and whether OK was chosen.
using TVodUtilsFileCallBackEvent = std::function<void(const QString& AFileName, bool AResult)>;

// Word packing (the picture container packs its version number with them).
inline int HiWord(quint32 L) { return int(L >> 16); }
inline int LoWord(quint32 L) { return int(L & 0xFFFF); }
inline quint16 MakeWord(quint8 Lo, quint8 Hi) { return quint16(Lo | (quint16(Hi) << 8)); }
inline quint32 MakeLong(quint16 Lo, quint16 Hi) { return quint32(Lo) | (quint32(Hi) << 16); }

// The value of the attribute name (ASCII letters in any case) in a markup tag's text, read as
// name=value pairs so that a value is never taken for a name: "<font face="Size Sans"
// size="5">" has SIZE "5". A text starting with "<" begins with the tag's own name, which is
// skipped. A value is the text between double quotes; a bare value reads as empty, as does a
// name without "=". present, when given, tells whether the name occurs as a name. The first
// occurrence counts.
QString MarkupTagAttribute(QStringView tag, QStringView name, bool* present = nullptr);

// Clipboard format numbers of the library's clipboard users; 0 until InitializeVodUtils
// has run (and in a program without a GUI application, which leaves them at 0).
extern int ClipboardRichEditorTextFormat;
extern int ClipboardStreamFormat;
extern int ClipboardBitmapFormat;
extern int ClipboardRTFFormat;
extern int ClipboardHTMLFormat;

// Start-up of the unit: registers the clipboard formats "RichEditorText",
// "TVodClipBoard.StreamFormat", "Rich Text Format" and "HTML Format" (private numbers from
// 0xC000 in that order; the bitmap format is the standard 2). Runs on the UI thread, after
// the Qt application object exists; running it again changes nothing.
void InitializeVodUtils();

class TVodUtils : public TObject {
    WL_CLASS(TVodUtils, TObject)
public:
    VOD_JSON_MEMBERS

    // ---- Text search and replacement ------------------------------------------------

    // Position of su in s, both upper-cased (ASCII letters only); 0 when absent.
    static int IPos(const QString& su, const QString& s);
    // Replaces the first occurrence of Srch in Dest (found with IPos) by Repl; false and
    // Dest unchanged when absent.
    static bool TagReplaceString(const QString& Srch, const QString& Repl, QString& Dest);
    // Case-sensitive position of ASubValue in AValue, also stored in AResult.
    static int VarPos(const QString& ASubValue, const QString& AValue, int& AResult);
    // The same on copies upper-cased in ASCII letters.
    static int VarPosNoCase(const QString& ASubValue, const QString& AValue, int& AResult);
    // The character at Index; #0 when Index is below 1 or beyond the end.
    static QChar CharInStr(const QString& s, int Index);
    // Clears AStrings and fills it with the pieces of AInput between ADelimiter characters,
    // by the string list's strict delimited-text rules (double quotes group); with
    // AClearEmptyStrings the empty pieces are removed.
    static void Split(QChar ADelimiter, const QString& AInput, TStrings* AStrings, bool AClearEmptyStrings);
    // The text without tags: "<BR>" and "<HR>" (any case) become CR LF, every "<...>" is
    // removed, a "<" never closed keeps the rest of the text as it is.
    static QString HTMLStrip(const QString& AHTML);
    // True when AValue contains "</" or "/>", or "<BR>" in any letter case.
    static bool IsHTML(const QString& AValue);
    static bool IsHTMLUnicode(const QString& AValue);

    // ---- HTML entities --------------------------------------------------------------
    // The special-character table has 86 entries (1-based): entries 1-4 are "&", "<", ">"
    // and the quotation mark with the entity names "amp;", "lt;", "gt;", "quot;" (without
    // the ampersand); entries 5-86 are the space ("&nbsp;"), accented letters and symbols
    // with their full entity texts.

    // 0-based index of the first element equal to AText ignoring ASCII case; when AText
    // contains "cute", "grave", "uml", "circ" or "tilde" only an exact match counts; -1
    // when none.
    static int IndexOfTextInArray(const QString& AText, const QStringList& AValues);
    // IndexOfTextInArray over the 86 entity texts (0-based).
    static int GetMarkupIndex(const QString& Markup);
    // The character of entry Value (1-based); "" outside 1..86.
    static QString GetSpecialChar(int Value);
    // Escapes "&", the quotation mark, "<" and ">" as entities; with SpecialChars also the
    // characters of entries 4-86 (so every space becomes "&nbsp;") and every character
    // above code 256 as "&#<code>;".
    static QString FixMarkup(const QString& su, bool SpecialChars);
    // Turns "&lt;", "&gt;", "&amp;", "&quot;" and, with SpecialChars, the entity texts of
    // entries 4-86 back into characters; each is replaced while its exact text occurs,
    // always at the first occurrence found ignoring ASCII case.
    static QString UnFixMarkup(const QString& su, bool SpecialChars);

    // ---- Character sets -------------------------------------------------------------

    static TVodUtilsCharSet NumericCharSet();                // "0" to "9"
    static TVodUtilsCharSet AlphaCharSet();                  // "a" to "z", then "A" to "Z"
    static TVodUtilsCharSet CreateCharSet(const QString& AValue);
    static TVodUtilsCharSet AddCharSet(const TVodUtilsCharSet& ACharSet1, const TVodUtilsCharSet& ACharSet2);
    // The members of ACharSet1 that are not in ACharSet2, in order.
    static TVodUtilsCharSet SubCharSet(const TVodUtilsCharSet& ACharSet1, const TVodUtilsCharSet& ACharSet2);
    static bool CharInSet(QChar ch, const TVodUtilsCharSet& ACharSet);

    // ---- Filter matching and date recognition ---------------------------------------
    // Declared here as members of the class; their bodies belong to the filter unit
    // (VodUtils_Filters.cpp).

    static QString StripThousandSep(const QString& ps);
    static QString StripLogicSpaces(const QString& AValue);
    static QChar FirstChar(const TVodUtilsCharSet& ACharset, const QString& AValue, int& spos);
    static int ClosingParenthesis(const QString& s1);
    static bool IsDate(const QString& AValue, TDateTime& ADate);
    static bool Matches(const QString& s0a, const QString& s1a);
    static bool Matches(const char16_t* s0a, const char16_t* s1a);
    static bool MatchStr(const QString& AValue1, const QString& AValue2, bool ACaseSensitive);
    static bool MatchStrEx(const QString& AValue1, const QString& AValue2, bool ACaseSensitive);

    // ---- Encodings ------------------------------------------------------------------

    // JSON string escaping: the quotation mark, backslash, backspace, form feed, line feed,
    // carriage return and tab as "\u0022", "\u005C", "\u0008", "\u000C", "\u000A",
    // "\u000D", "\u0009"; the other control characters below U+0020 and every character
    // from U+0080 on as "\u" and four upper-case hexadecimal digits; the rest (also "/")
    // unchanged.
    static QString EscapeString(const QString& AValue);
    // Reverses EscapeString: a doubled backslash gives one, "\u" and four hexadecimal
    // digits give that character. Raises Exception "Unexpected end of string" for a final
    // lone backslash and "Invalid code at position <n>" (n = the backslash's position) for
    // any other escape.
    static QString UnescapeString(const QString& AValue);
    // The same for one-byte (Latin-1) text, as the JSON reader holds it.
    static QString UnescapeString(QLatin1StringView AValue);
    // The UTF-8 bytes of AURL with "-", ".", "0"-"9", "A"-"Z", "_", "a"-"z" kept and every
    // other byte written as "%" and two upper-case hexadecimal digits.
    static QString URLEncode(const QString& AURL);
    // "%XX" (upper-case digits only) gives the byte XX; a pair with another character is
    // dropped; a "%" with fewer than two characters after it is dropped; any other
    // character gives its low 8 bits; "+" stays. The bytes are read as UTF-8 and the result
    // trimmed of blanks and control characters at both ends.
    static QString URLDecode(const QString& AURL);
    // Standard Base64 decoding (characters outside the alphabet are skipped); with AURL the
    // URL-safe alphabet ("-", "_", no padding) is taken. Empty for an empty text.
    static QByteArray Decode64ToBytes(const QString& AValue, bool AURL);
    // Each pair of characters as one hexadecimal byte (either case); length div 2 bytes, a
    // lone last character is ignored. A pair that is not hexadecimal raises EConvertError.
    static QByteArray HexStrToBytes(const QString& AValue);
    // The whole stream from position 0 as upper-case hexadecimal; the stream is left at
    // its end.
    static QString SaveStreamToHexStr(TStream* AStream);
    // Decodes AHexStr as HexStrToBytes does and writes the bytes into AStream at its
    // position. A bad pair raises EConvertError before anything is written.
    static void LoadStreamFromHexStr(const QString& AHexStr, TStream* AStream);
    // The text as whole seconds since 1970-01-01 00:00 UTC, as a date-time (UTC).
    // EConvertError when the text is no integer.
    static TDateTime EpochToDateTime(const QString& AEpoch);
    // A size as text: "" when ASize <= -1; below 1024 the number as FloatToStr writes it
    // and " Bytes"; else divided by 1024 up to four times, with two decimals and " KB",
    // " MB", " GB" or " TB" (sizes beyond 1024 TB stay in TB). The decimal separator is
    // that of FormatSettings.
    static QString FormatBytesAsString(double ASize);

    // ---- Pictures -------------------------------------------------------------------

    // The picture type of the four bytes at the stream's position, which is restored in
    // every case: ".gif" (47 49 46), ".bmp" (42 4D), ".png" (89 50 4E 47), ".tiff"
    // (49 49 2A, 4D 4D 2A or 4D 4D 00 2A), ".jpg" (FF D8 FF), ".unknown" (00 00 01 00, an icon),
    // ".empty" (00 00 00 00); "" for anything else (SVG text, metafiles) and when fewer
    // than four bytes are left. Stream errors pass on.
    static QString GetImageType(TStream* AData);
    // The platform graphic class for the picture data in Buffer: GraphicClass receives the
    // class name ("TWICImage" for TIFF, "TBitmap", "TJPEGImage", "TPngImage", "TMetafile",
    // "TGIFImage", "TIcon") or "" when none fits; the result is true when one was found.
    // Never reads beyond BufferSize bytes; a test needing more bytes than there are fails.
    static bool FindGraphicClass(const void* Buffer, qint64 BufferSize, QString& GraphicClass);

    // The picture routines below need the drawing layer's picture classes; they are
    // declared here and implemented with those classes (VodUtils_Pictures.cpp).
    //
    // The graphic saved in its own file format, hex-coded; "" for no or an empty graphic.
    static QString SaveBitmapToHexStr(TPicture* ABitmap);
    // Decodes the text; data holding ";base64," loads nothing; else the graphic class of
    // FindGraphicClass is made, loaded from the bytes and assigned to ABitmap (unchanged
    // when no class fits).
    static void LoadBitmapFromHexStr(const QString& AHexStr, TPicture* ABitmap);
    // A new picture filled by LoadBitmapFromHexStr; the caller owns it.
    static TVodBitmap* CreateBitmapFromHexStr(const QString& AHexStr);
    // The picture as JPEG bytes (a JPEG copied as it is, another format drawn on
    // ABackgroundColor, white for clNone or -1, and saved at quality round(AQuality x 100));
    // nullptr when the format is unknown. The stream is at position 0; the caller owns it.
    // Raises EInvalidGraphic "JPEG error" when the picture's data cannot be decoded.
    static TMemoryStream* ConvertBitmapToJPEGStream(TPicture* ABitmap, float AQuality, TColor ABackgroundColor);
    // The font's point size := ASize (pixels) / 96 x 72, rounded half to even.
    static void SetFontSize(TFont* AFont, float ASize);

    // ---- Files, paths and shell -----------------------------------------------------

    // An open-file dialog for an existing file, filter AFilter ("Text|*.txt|All|*.*"),
    // starting in ADefaultFolder or the Documents folder. On OK AFileName is the chosen
    // file and the result true. ACallBack, when given, is called with AFileName and the
    // result.
    static bool SelectFile(QString& AFileName, const QString& ADefaultFolder, const QString& AFilter,
                           const TVodUtilsFileCallBackEvent& ACallBack = {});
    // A save dialog (asks before overwriting) starting in AFileName's folder (else
    // Documents) with its name part. On OK AFileName is the chosen name; a name without an
    // extension gets the extension of the AFileName passed in. Callback as SelectFile.
    static bool SaveFile(QString& AFileName, const QString& AFilter, const TVodUtilsFileCallBackEvent& ACallBack = {});
    // An information message box with an OK button; returns the modal result.
    static int Message(const QString& AMessage);
    // A message box of the given type and buttons; returns the modal result of the button
    // chosen (mrOk, mrYes, ...). The help context is not used on this platform.
    static int Message(const QString& AMessage, TMsgDlgType ADialogType, TMsgDlgButtons AButtons, int AHelpContext);
    // Opens a local file with the desktop's program for it (the control is not used).
    static void OpenFile(const QString& AFile, TControl* AControlReference);
    // Opens an http, https or mailto link, or a local file; anything else is refused.
    static void OpenURL(const QString& AURL);
    // GETs an http or https URL (agent "TVodUtils", no cache) and returns a new stream with
    // the body (positioned at its start) when the response's content type contains "image"
    // (any case), else an empty stream; the caller owns it. Raises Exception "Unable to initialize Wininet" when the
    // HTTP client cannot start and "Cannot open URL <url>" when the URL cannot be fetched
    // (bad URL, another scheme, no connection, time-out, TLS failure).
    static TMemoryStream* DownloadImage(const QString& AURL);
    // The run's temporary folder and the program's folder, with a trailing "/"; the user's
    // Documents folder without one.
    static QString GetTempPath();
    static QString GetAppPath();
    static QString GetDocumentsPath();
    // AValue with "\" (or "/") appended unless it is empty or already ends with it.
    static QString AddBackslash(const QString& AValue);
    static QString AddForwardslash(const QString& AValue);
    // The program's module: all embedded resources belong to it.
    static quintptr GetHInstance();
    // A new stream over the program's embedded resource AResourceName (the Qt resource
    // ":/resources/<name>", any case), or nullptr when there is none. The caller owns it.
    // AInstance is accepted for the callers' sake; the program is the only module.
    static TResourceStream* GetResourceStream(const QString& AResourceName, quintptr AInstance = GetHInstance());
    // A new component of AComponent's class, without owner and without a name, with the
    // published properties copied (sub-objects and collections property by property,
    // references to components as they are). nullptr for a class that is not registered
    // or cannot be created. The caller owns it.
    static TComponent* Clone(TComponent* AComponent);
    // Sends the text to the debug output (Qt's debug messages).
    static void Log(const QString& AMessage);
    // The mouse cursor position in screen pixels.
    static QPointF GetMousePos();

    // ---- Fonts, forms and DPI -------------------------------------------------------

    // Clears FontList and fills it with the font families of the screen, sorted, a name
    // equal (ignoring case) to the previous one added skipped; inside Begin/EndUpdate.
    static void GetFonts(TStringList* FontList);
    // The first TCustomForm among AComponent's owners (AComponent excluded); nullptr when none.
    static TCustomForm* GetOwnerForm(TComponent* AComponent);
    // The form at the top of AControl's parent chain (AControl itself when it is a form
    // without parent); nullptr when the top is no form.
    static TCustomForm* GetParentForm(TControl* AControl);
    // The application's main form, else AOwner when it is a form, else the first form among
    // AOwner's owners: its pixels per inch / 96 when it is a TForm; 1 without a form.
    static float GetDPIScale(TComponent* AOwner);
    static bool IsHighDPIScale();
    // -1 when nDenominator is 0; else nNumber x nNumerator (64 bits) / nDenominator rounded
    // half away from zero (a quotient beyond 32 bits keeps its low 32 bits).
    static int MulDivInt(int nNumber, int nNumerator, int nDenominator);
    // The three values rounded half to even, then MulDivInt.
    static float MulDivSingle(float nNumber, float nNumerator, float nDenominator);
};
