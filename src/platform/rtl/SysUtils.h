#pragma once
// SysUtils-style routines and the exception family of the run-time library.
//
// Text is QString (UTF-16, 1-based positions where the class library has them); numbers
// follow the class library's conversions; file routines take Linux paths with "/" as the
// path delimiter.
//
// Error model: routines that the class library lets raise throw the exception named on
// them (EConvertError, EInOutError); file routines that return Boolean never throw.
// Thread-safety: every routine may run on any thread. FormatSettings is a global that is
// read by the conversions; change it only while no other thread converts (start-up, tests).
#include <QByteArray>
#include <QString>
#include <QVariant>
#include <cstdint>
#include <exception>
#include <initializer_list>

// Base of every exception the system raises; carries a UTF-16 message.
class Exception : public std::exception {
public:
    explicit Exception(const QString& message) : FMessage(message), FUtf8(message.toUtf8()) {}
    const QString& Message() const { return FMessage; }
    void SetMessage(const QString& message) { FMessage = message; FUtf8 = message.toUtf8(); }
    const char* what() const noexcept override { return FUtf8.constData(); }

private:
    QString FMessage;
    QByteArray FUtf8;
};

// Declares an exception class derived from Base with the base's constructors.
#define WL_EXCEPTION(Name, Base) \
    class Name : public Base {   \
    public:                      \
        using Base::Base;        \
    };

WL_EXCEPTION(EConvertError, Exception)
WL_EXCEPTION(EAbort, Exception)
WL_EXCEPTION(EOutOfMemory, Exception)
WL_EXCEPTION(EInOutError, Exception)
WL_EXCEPTION(EStreamError, Exception)
WL_EXCEPTION(EFileStreamError, EStreamError)
WL_EXCEPTION(EFCreateError, EFileStreamError)
WL_EXCEPTION(EFOpenError, EFileStreamError)
WL_EXCEPTION(EReadError, EStreamError)
WL_EXCEPTION(EWriteError, EStreamError)
WL_EXCEPTION(EListError, Exception)
WL_EXCEPTION(EStringListError, Exception)
WL_EXCEPTION(EIniFileException, Exception)
WL_EXCEPTION(ERegistryException, Exception)
WL_EXCEPTION(EThread, Exception)
WL_EXCEPTION(EResNotFound, Exception)
WL_EXCEPTION(EOSError, Exception)
// A call of an operation that the class does not implement ("Abstract Error").
WL_EXCEPTION(EAbstractError, Exception)
// A checked type conversion that the object does not allow ("Invalid class typecast").
WL_EXCEPTION(EInvalidCast, Exception)
// A failed internal check.
WL_EXCEPTION(EAssertionFailed, Exception)

// Where an exception goes that must not be raised, such as one from a destructor: to the
// handler installed by the core (the application's exception guard), else to stderr.
using TUnraisableExceptionHandler = void (*)(std::exception_ptr error);
// Installs handler (nullptr restores stderr) and returns the one it replaces.
TUnraisableExceptionHandler SetUnraisableExceptionHandler(TUnraisableExceptionHandler handler);
void HandleUnraisableException(std::exception_ptr error) noexcept;

// ---------------------------------------------------------------------------------------
// Format settings
// ---------------------------------------------------------------------------------------

// The conversions' locale data. The defaults are those of Windows in English (United
// States); tests and start-up code may change the global.
struct TFormatSettings {
    QChar DecimalSeparator = u'.';
    QChar ThousandSeparator = u',';
    QChar DateSeparator = u'/';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("M/d/yyyy");
    QString LongDateFormat = QStringLiteral("dddd, MMMM d, yyyy");
    QString ShortTimeFormat = QStringLiteral("h:mm AMPM");
    QString LongTimeFormat = QStringLiteral("h:mm:ss AMPM");
    QString TimeAMString = QStringLiteral("AM");
    QString TimePMString = QStringLiteral("PM");
    QString ShortMonthNames[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QString LongMonthNames[12] = {"January", "February", "March",     "April",   "May",      "June",
                                  "July",    "August",   "September", "October", "November", "December"};
    QString ShortDayNames[7] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
    QString LongDayNames[7] = {"Sunday", "Monday", "Tuesday", "Wednesday", "Thursday", "Friday", "Saturday"};
};

// The global settings used by every conversion below.
extern TFormatSettings FormatSettings;

// ---------------------------------------------------------------------------------------
// Formatting and number conversions
// ---------------------------------------------------------------------------------------

// The class library's Format: "%" [index ":"] ["-"] [width] ["." precision] type, where
// width and precision may be "*" (taken from the next argument) and type is one of
//   d  signed integer; precision = minimum digits (zero-filled)
//   u  unsigned integer (a negative 32-bit value is taken as its 32-bit pattern)
//   x  hexadecimal, upper case; precision = minimum digits
//   f  fixed point, precision default 2;   n  same with thousand separators
//   e  scientific "d.dddE+ddd", precision = significant digits, default 15
//   g  shortest of fixed and scientific, precision default 15
//   s  text (QString, QByteArray as Latin-1, QChar); precision = maximum characters
// and "%%" is a percent sign. Width pads with blanks on the left, or on the right after "-".
// Arguments are QVariants: integer kinds for d/u/x (and f/e/g/n), floating kinds for
// f/e/g/n, text kinds for s. A missing argument raises EConvertError "No argument for
// format '<format>'"; a bad directive or an argument of the wrong kind raises EConvertError
// "Format '<format>' invalid or incompatible with argument".
QString Format(const QString& format, std::initializer_list<QVariant> arguments);
QString Format(const QString& format, const QVariantList& arguments);

QString IntToStr(int value);
QString IntToStr(qint64 value);
// Hexadecimal, upper case, at least digits long. The int overload writes a negative value
// as its 32-bit pattern, the qint64 overload as its 64-bit pattern.
QString IntToHex(int value, int digits);
QString IntToHex(qint64 value, int digits);

// Integer text as the class library reads it: leading blanks, an optional sign, then
// decimal digits or hexadecimal after "$", "0x", "0X", "x" or "X". A decimal value must fit
// the signed range; a hexadecimal one may use the whole unsigned range (it is taken as the
// bit pattern: "$FFFFFFFF" is -1).
// StrToInt raises EConvertError "'<text>' is not a valid integer value".
int StrToInt(const QString& text);
int StrToIntDef(const QString& text, int defaultValue);
bool TryStrToInt(const QString& text, int& value);
qint64 StrToInt64(const QString& text);
qint64 StrToInt64Def(const QString& text, qint64 defaultValue);
bool TryStrToInt64(const QString& text, qint64& value);

// Rounds half to even (the class library's Round); Trunc drops the fraction.
qint64 Round(double value);
qint64 Trunc(double value);
// number * numerator / denominator with a 64-bit intermediate, rounded half away from zero;
// -1 when denominator is 0 or the result does not fit 32 bits.
int MulDiv(int number, int numerator, int denominator);

// A double as the class library's FloatToStr writes it: up to 15 significant digits, the
// decimal separator of FormatSettings, scientific ("1.5E-5", "1E15") for exponents past 15
// digits or below -4; "NAN", "INF", "-INF".
QString FloatToStr(double value);
// Reads a decimal number with the decimal separator of FormatSettings and an optional
// exponent; blanks around it are allowed. StrToFloat raises EConvertError
// "'<text>' is not a valid floating point value".
double StrToFloat(const QString& text);
double StrToFloatDef(const QString& text, double defaultValue);
bool TryStrToFloat(const QString& text, double& value);

// ---------------------------------------------------------------------------------------
// Strings (positions are 1-based, as in the class library)
// ---------------------------------------------------------------------------------------

// Remove characters <= ' ' (blanks and control characters) from both ends / the start / the end.
QString Trim(const QString& text);
QString TrimLeft(const QString& text);
QString TrimRight(const QString& text);
// Trim's rule on a view: the part of text without those characters at either end.
QStringView TrimmedView(QStringView text);
// Position of sub in text starting the search at offset (1-based); 0 when absent or sub is empty.
int Pos(const QString& sub, const QString& text, int offset = 1);
// count characters from index (1-based); an index below 1 counts from 1, a range past the
// end is clamped, a negative count gives "".
QString Copy(const QString& text, int index, int count);
// Only 'a'..'z' / 'A'..'Z' change case.
QString UpperCase(const QString& text);
QString LowerCase(const QString& text);
// Every letter changes case (Unicode rules).
QString AnsiUpperCase(const QString& text);
QString AnsiLowerCase(const QString& text);
// Ordinal comparison ignoring ASCII case: < 0, 0 or > 0.
int CompareText(const QString& left, const QString& right);
bool SameText(const QString& left, const QString& right);
// Ordinal comparison of UTF-16 units: < 0, 0 or > 0.
int CompareStr(const QString& left, const QString& right);
// Comparison ignoring the case of every letter (used by the string lists): < 0, 0 or > 0.
int AnsiCompareText(const QString& left, const QString& right);
bool AnsiSameText(const QString& left, const QString& right);
// text in single quotes, inner single quotes doubled.
QString QuotedStr(const QString& text);
// text in quote characters, inner quote characters doubled.
QString AnsiQuotedStr(const QString& text, QChar quote);
// When text starts with quote: the quoted part with doubled quotes made single (up to the
// closing quote or the end); otherwise text unchanged.
QString AnsiDequotedStr(const QString& text, QChar quote);

// ---------------------------------------------------------------------------------------
// Files and paths ("/" is the path delimiter)
// ---------------------------------------------------------------------------------------

inline constexpr QChar PathDelim = u'/';

// True for an existing file that is not a folder (links are followed).
bool FileExists(const QString& fileName);
// The size of a regular file (links are followed); -1 for anything else (missing, a
// folder, a named pipe, a device, a socket).
qint64 RegularFileSize(const QString& fileName);
bool DirectoryExists(const QString& directory);
// Creates directory and every missing parent; true when it exists afterwards. An empty
// name raises EInOutError "Unable to create directory".
bool ForceDirectories(const QString& directory);
bool DeleteFile(const QString& fileName);
// Renames (moves) a file; false when the target exists or the rename fails.
bool RenameFile(const QString& oldName, const QString& newName);
// Writes data to fileName atomically: a temporary file in the same folder is written,
// flushed and renamed over the target, so readers see the old or the new content, never a
// part. An existing file keeps its permissions. On failure the old file is untouched, false
// is returned and errorText (when given) receives the operating system's reason.
bool WriteFileAtomically(const QString& fileName, const QByteArray& data, QString* errorText = nullptr);
// The operating system's text for an errno value.
QString SysErrorMessage(int errorCode);

// "dir/name.ext" -> "dir/"; "name" -> "".
QString ExtractFilePath(const QString& fileName);
// "dir/name.ext" -> "dir"; "/name" -> "/".
QString ExtractFileDir(const QString& fileName);
QString ExtractFileName(const QString& fileName);
// From the last '.' of the name part: "a/b.tar.gz" -> ".gz"; "" when the name has no '.'.
QString ExtractFileExt(const QString& fileName);
// Replaces (or adds) the extension; extension includes its '.' or is "" to remove it.
QString ChangeFileExt(const QString& fileName, const QString& extension);
QString IncludeTrailingPathDelimiter(const QString& path);
QString ExcludeTrailingPathDelimiter(const QString& path);

// ---------------------------------------------------------------------------------------
// Time
// ---------------------------------------------------------------------------------------

// Milliseconds of a monotonic clock, wrapping at 2^32 like the Windows tick count.
quint32 GetTickCount();
quint64 GetTickCount64();
void Sleep(quint32 milliseconds);

// Days since 1899-12-30 00:00 (local time); the fraction is the time of day.
using TDateTime = double;

TDateTime Now();
TDateTime Date();
// Raises EConvertError "Invalid argument to date encode" / "Invalid argument to time encode".
TDateTime EncodeDate(int year, int month, int day);
TDateTime EncodeTime(int hour, int minute, int second, int millisecond);
void DecodeDate(TDateTime dateTime, int& year, int& month, int& day);
void DecodeTime(TDateTime dateTime, int& hour, int& minute, int& second, int& millisecond);
// 1 = Sunday ... 7 = Saturday.
int DayOfWeek(TDateTime dateTime);

// The class library's format specifiers: c, d, dd, ddd, dddd, ddddd (short date), dddddd
// (long date), m, mm, mmm, mmmm (minutes after h or hh), yy, yyyy, h, hh, n, nn, s, ss, z,
// zzz, t (short time), tt (long time), am/pm, a/p, ampm, "/" and ":" (the separators), and
// text in "..." or '...' taken literally. Other characters are copied.
QString FormatDateTime(const QString& format, TDateTime dateTime);
// Short date and long time ("c"); the time is left out when it is midnight.
QString DateTimeToStr(TDateTime dateTime);
QString DateToStr(TDateTime dateTime);
QString TimeToStr(TDateTime dateTime);
