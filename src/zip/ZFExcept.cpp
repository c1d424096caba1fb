/*
 * Turns a native error number into the finished text of an exception. The constructors map the
 * number to an error code, take that code's message and, where given, fill in its arguments; Build
 * then adds the component name in front and the number behind. AddDetail edits the text later and
 * relies on the ending that Build wrote. Both tables are constant and addressed by position, so
 * their order is part of the contract.
 */
#include "zip/ZFExcept.h"

#include "platform/core/Component.h"

namespace {

// The position is the error code, so inserting or moving a line changes the meaning of the codes
// in NativeToCode. A list shorter than ZFMessageCount would still compile and leave null entries
// at its end.
const char* const Messages[ZFMessageCount] = {
    "Unknown error",
    "Index out of bounds",
    "Invalid compression mode. Mode must be in [0-9] range",
    "Unexpected nil pointer",
    "Invalid size or check sum of file or unsupported compression format",
    "File name is blank. Specify appropriate file name",
    "File \"%s\" not found",
    "Archive is not open",
    "SFXStub property is not specified",
    "Cannot create file \"%s\"",
    "Cannot create directory \"%s\"",
    "Internal error. Update is not started",
    "Cannot open file \"%s\"",
    "Cannot proceed when update is not ended. Preceding EndUpdate call is required.",
    "Cannot delete file \"%s\"",
    "In-memory archive can be created only",
    "File is open in read-only mode",
    "Invalid compressed size, rfs.size = %d, count = %d",
    "Invalid archive file.",
    "Cannot create output file. Probably file is locked by another process. FileName = '%s'.",
    "Archive is open. You should close it beore performing this operation.",
    "Unable to create directory",
    "Cannot find 64-bit directory end record",
    "Cannot compress file '%s'. Zip64 mode is not enabled",
    "Cannot open archive file. Opening aborted or invalid file",
    "Write to stream error",
    "Cannot place SFX stub on volume. Volume size limit is too small",
    "Archive is damaged. Open failed",
    "MakeSFX is not allowed for splitted or spanned archives. Set SFXStub before archive creation instead of MakeSFX",
    "Archive already has SFX stub",
    "Multi-volume archive is not allowed for custom stream",
    "Multi-spanned archive is not allowed for modification. Use BeginUpdate/EndUpdate methods to add files several times",
    "Deflate64 compression method is not supported",
    "MakeSFX error",
    "Hashed list of file names is invalid",
    "Cannot delete folder \"%s\"",
    "File name is too long: \r\n\"%s\"",
    "Multiple transactions are not supported for multi-volume archives",
    "Invalid InitVector index = %d. Index should be >= 0 and < %d",
    "Disk is full. There is not enough free space on disk.",
    "Invalid password. Cannot decompress encrypted file.",
};

// Native error -> message index, for native errors 0 to 67 in order.
const int NativeToCode[ZFNativeErrorCount] = {
    0,  1,  1,  1,  1,  2,  3,  1,  4,  5,  // 0-9
    5,  6,  6,  7,  7,  6,  1,  8,  6,  9,  // 10-19
    10, 1,  11, 9,  1,  11, 13, 14, 15, 5,  // 20-29
    6,  6,  16, 12, 17, 18, 19, 20, 6,  21, // 30-39
    22, 23, 6,  23, 24, 24, 25, 26, 27, 28, // 40-49
    29, 30, 31, 6,  6,  32, 33, 27, 34, 34, // 50-59
    35, 36, 37, 38, 38, 39, 39, 40,         // 60-67
};

} // namespace

QString ZFErrorMessage(int errorCode)
{
    if (errorCode < 0 || errorCode >= ZFMessageCount)
        return QString();
    return QString::fromLatin1(Messages[errorCode]);
}

int ZFErrorCodeOf(int nativeError)
{
    // Code 0 is also a real entry, so native error 100 reads "Unknown error - Native error:
    // 00100".
    if (nativeError < 0 || nativeError >= ZFNativeErrorCount)
        return 0;
    return NativeToCode[nativeError];
}

EZFException::EZFException(int nativeErr, const TComponent* component) : Exception(QString())
{
    Build(nativeErr, ZFErrorMessage(ZFErrorCodeOf(nativeErr)), component);
}

EZFException::EZFException(int nativeErr, std::initializer_list<QVariant> args, const TComponent* component)
    : Exception(QString())
{
    // The arguments must follow the placeholders in order and type: native error 34 maps to code
    // 17, which takes the size first and then the count.
    Build(nativeErr, Format(ZFErrorMessage(ZFErrorCodeOf(nativeErr)), args), component);
}

void EZFException::Build(int nativeErr, const QString& text, const TComponent* component)
{
    FNativeError = nativeErr;
    FErrorCode = ZFErrorCodeOf(nativeErr);
    QString message = text;
    // A null component or an empty name leaves the message without a prefix.
    if (component && !component->Name().isEmpty())
        message = component->Name() + QStringLiteral(": ") + message;
    // Padded to five places with spaces that then become zeros: 34 gives "00034". A longer number
    // is not cut.
    QString number = QStringLiteral("%1").arg(nativeErr, 5);
    number.replace(u' ', u'0');
    SetMessage(message + QStringLiteral(" - Native error: ") + number);
}

void EZFException::AddDetail(const QString& detail)
{
    QString message = Message();
    // Searches from the end, because a file name within the message could contain the same words.
    // The marker must match the one in Build exactly; if it is absent, the detail goes to the end.
    const int at = message.lastIndexOf(QStringLiteral(" - Native error: "));
    // Inserted as given, so the caller supplies any leading space. A second detail lands behind
    // the first, still ahead of the number.
    message.insert(at < 0 ? message.size() : at, detail);
    SetMessage(message);
}
