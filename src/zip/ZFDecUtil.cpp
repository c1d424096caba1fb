/*
 * Runs data through a chain of coders, from a memory buffer, a stream or a file, and looks up the
 * kit's text formats. CodeFile opens the streams and hands them to CodeStream, which, like
 * CodeBuffer, places its CodeBlock calls between one StartCoding and one FinishCoding. The base
 * versions of these three steps only forward to the next link, so an overriding coder reaches the
 * rest of the chain by calling them. The progress hook is one function shared by every coder.
 */
#include "zip/ZFDecUtil.h"

#include "platform/rtl/Classes.h"

#include <QByteArray>

TProtection::TProtection(std::shared_ptr<TProtection> protection)
{
    SetProtection(std::move(protection));
}

TProtection::~TProtection() = default;

void TProtection::SetProtection(std::shared_ptr<TProtection> protection)
{
    // Runs before the link is stored, so a refused chain leaves the old one in place. With A
    // linked to B, B.SetProtection(A) visits A, then B, and throws. A stored ring would make the
    // forwarding calls recurse without end and its shared pointers keep each other alive. Null
    // skips the loop and detaches the chain.
    for (TProtection* link = protection.get(); link; link = link->FProtection.get())
        if (link == this)
            throw EProtection(QStringLiteral("Circular Protection detected, Protection Object is invalid."));
    FProtection = std::move(protection);
}

int TProtection::CodeBuffer(void* buffer, int size, TPAction action)
{
    // Outside the try: if starting fails, FinishCoding is not called.
    StartCoding(action);
    try {
        CodeBlock(buffer, size, action);
    } catch (...) {
        FinishCoding(action);
        throw;
    }
    FinishCoding(action);
    return size;
}

void TProtection::CodeStream(TStream& source, TStream& dest, qint64 size, TPAction action)
{
    if (size < 0) {
        source.SetPosition(0);
        size = source.Size();
    }
    // Compared by address, so two stream objects open on one file do not count as in place.
    const bool inPlace = &source == &dest;
    const qint64 total = size;
    QByteArray buffer(4096, '\0');
    StartCoding(action);
    try {
        while (size > 0) {
            // A read may return less than asked, so the count goes by piece. A source that ends
            // early stops the loop without an error. 10000 bytes normally go as 4096, 4096 and
            // 1808.
            const qint64 piece = source.Read(buffer.data(), qMin<qint64>(size, buffer.size()));
            if (piece <= 0)
                break;
            CodeBlock(buffer.data(), int(piece), action);
            if (action != paCalc) {
                // The read moved the shared position past the piece. Stepping back lets the coded
                // bytes overwrite their source and leaves the position at the next unread byte.
                if (inPlace)
                    dest.Seek(-piece, soCurrent);
                dest.WriteBuffer(buffer.constData(), piece);
            }
            size -= piece;
            // Called inside the try, so an exception from the hook ends the coding through the
            // same cleanup as a coder's failure.
            DoProtectionProgress(*this, total - size, total);
        }
        DoProtectionProgress(*this, 0, 0);
    } catch (...) {
        // The buffer still holds data of the last piece. It is wiped before FinishCoding, which
        // may itself throw.
        buffer.fill('\0');
        FinishCoding(action);
        throw;
    }
    buffer.fill('\0');
    FinishCoding(action);
}

void TProtection::CodeFile(const QString& source, const QString& dest, TPAction action)
{
    // Names are compared as the file system does: with case on Linux.
    if (dest.isEmpty() || dest == source || action == paCalc) {
        TFileStream stream(source, action == paCalc ? fmOpenRead : fmOpenReadWrite);
        CodeStream(stream, stream, -1, action);
        return;
    }
    TFileStream in(source, fmOpenRead | fmShareDenyNone);
    TFileStream out(dest, fmCreate);
    CodeStream(in, out, -1, action);
    out.SetSize(out.Position());
}

void TProtection::StartCoding(TPAction action)
{
    if (FProtection)
        FProtection->StartCoding(action);
}

void TProtection::FinishCoding(TPAction action)
{
    if (FProtection)
        FProtection->FinishCoding(action);
}

// Each link works on the same buffer, so the next one receives what the previous one left there.
// Without a link the data stays unchanged.
void TProtection::CodeBlock(void* buffer, int size, TPAction action)
{
    if (FProtection)
        FProtection->CodeBlock(buffer, size, action);
}

namespace {
TProtectionProgress& ProgressHook()
{
    // Built on first use, so static initialisers in other sources can set the hook safely whatever
    // their order.
    static TProtectionProgress hook;
    return hook;
}
} // namespace

void SetProtectionProgress(TProtectionProgress hook)
{
    ProgressHook() = std::move(hook);
}

void DoProtectionProgress(TProtection& protection, qint64 position, qint64 total)
{
    // Calling an empty std::function would throw, hence the test.
    if (ProgressHook())
        ProgressHook()(protection, position, total);
}

// ---------------------------------------------------------------------------------------
// Text formats

namespace {

struct TFormatEntry {
    int Format;
    const char* Name;
    const char* ShortName;
    const char* ToText;   // raised converting bytes to text (nullptr: copy)
    const char* ToBytes;  // raised converting text to bytes (nullptr: copy)
};

const TFormatEntry Formats[] = {
    {fmtCOPY, "copy Input to Output", "copy Input to Output", nullptr, nullptr},
    {fmtHEX, "Hexadecimal", "HEX", "Not Implemented 2", "Not Implemented 2"},
    {fmtHEXL, "Hexadecimal lowercase", "HEXL", "Not implemented 3", "Not Implemented 2"},
    {fmtMIME64, "MIME Base 64", "MIME64", "Not Implemented 4", "Not Implemented 4"},
    {fmtUU, "UU Coding", "UU", "Not implemented 5", "Not implemented 5"},
    {fmtXX, "XX Coding", "XX", "Not implemented 6", "Not implemented 6"},
};

const TFormatEntry& FormatOf(int format)
{
    // Replaced before the search, since -1 has no entry of its own in the table.
    if (format == -1)
        format = fmtDEFAULT;
    for (const TFormatEntry& entry : Formats)
        if (entry.Format == format)
            return entry;
    throw EStringFormat(QStringLiteral("String Format \"%1\" not exists.").arg(format));
}

} // namespace

QString StringFormatName(int format)
{
    return QString::fromLatin1(FormatOf(format).Name);
}

QString StringFormatShortName(int format)
{
    return QString::fromLatin1(FormatOf(format).ShortName);
}

QByteArray StrToFormat(const QByteArray& value, int format)
{
    // Looked up before the empty test, so an unknown number raises even for an empty value. With
    // fmtHEX, empty input comes back empty while "ab" raises "Not Implemented 2".
    const TFormatEntry& entry = FormatOf(format);
    if (value.isEmpty() || !entry.ToText)
        return value;
    throw Exception(QString::fromLatin1(entry.ToText));
}

QByteArray FormatToStr(const QByteArray& value, int format)
{
    const TFormatEntry& entry = FormatOf(format);
    if (value.isEmpty() || !entry.ToBytes)
        return value;
    throw Exception(QString::fromLatin1(entry.ToBytes));
}

QString ProtectionIdentity(const TProtection&)
{
    throw Exception(QStringLiteral("Not implemented 13"));
}

void SwapIntegerBuffer(const void*, void*, int)
{
    throw Exception(QStringLiteral("Not implemented 8"));
}

uint32_t SwapInteger(uint32_t value)
{
    // Reverses the byte order: 0x11223344 becomes 0x44332211, and a second call restores it.
    return __builtin_bswap32(value);
}
