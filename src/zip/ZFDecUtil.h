#pragma once
// The protection base of the cipher kit: a coder that may hand its output to a chained
// coder, with the actions it performs.
//
// Thread-safety: an object belongs to one thread.
#include "platform/rtl/SysUtils.h"

#include <QString>
#include <functional>
#include <memory>

class TStream;

WL_EXCEPTION(EProtection, Exception)
WL_EXCEPTION(EStringFormat, Exception)

// The cipher's own failures, with a code.
class ECipherException : public Exception {
public:
    ECipherException(const QString& message, int errorCode) : Exception(message), FErrorCode(errorCode) {}
    int ErrorCode() const { return FErrorCode; }

private:
    int FErrorCode;
};

enum TPAction { paEncode, paDecode, paScramble, paCalc, paWipe };
using TPActions = unsigned;  // a set of TPAction bits
inline constexpr TPActions AllActions = (1u << paEncode) | (1u << paDecode) | (1u << paScramble) | (1u << paCalc) |
                                        (1u << paWipe);

class TProtection : public std::enable_shared_from_this<TProtection> {
public:
    // Raises EProtection "Circular Protection detected, Protection Object is invalid." when
    // the chain leads back to this object.
    explicit TProtection(std::shared_ptr<TProtection> protection = nullptr);
    virtual ~TProtection();

    std::shared_ptr<TProtection> Protection() const { return FProtection; }
    void SetProtection(std::shared_ptr<TProtection> protection);
    TPActions Actions() const { return FActions; }
    void SetActions(TPActions actions) { FActions = actions; }

    // StartCoding, CodeBlock, FinishCoding over size bytes in place; returns size.
    int CodeBuffer(void* buffer, int size, TPAction action);
    // Codes size bytes of source from its position (size < 0: the whole source from 0) in
    // 4096-byte pieces; except when calculating, each piece goes to dest at its running
    // position (dest may be source). Reports progress after each piece and (0, 0) at the end.
    void CodeStream(TStream& source, TStream& dest, qint64 size, TPAction action);
    // Codes the file source into dest. The same name, an empty dest or the calculate action
    // code source in place (opened once; read-only when calculating); otherwise dest is
    // created and cut at the end of the coded data.
    void CodeFile(const QString& source, const QString& dest, TPAction action);

protected:
    virtual void StartCoding(TPAction action);
    virtual void FinishCoding(TPAction action);
    // Codes the block in place, then passes it to the chained protection.
    virtual void CodeBlock(void* buffer, int size, TPAction action);

private:
    std::shared_ptr<TProtection> FProtection;
    TPActions FActions = AllActions;
};

// The kit-wide progress hook (protection, position, total); empty unless a caller sets it.
using TProtectionProgress = std::function<void(TProtection& protection, qint64 position, qint64 total)>;
void SetProtectionProgress(TProtectionProgress hook);
void DoProtectionProgress(TProtection& protection, qint64 position, qint64 total);

// Text formats of the kit, by format number: 1 copies bytes, and HEX (16), HEXL (1016),
// MIME64 (4196), UU (21845) and XX (22616) have no alphabet in this build, so every non-empty
// conversion raises their "Not implemented" text. An empty input converts to empty.
inline constexpr int fmtCOPY = 1;
inline constexpr int fmtHEX = 16;
inline constexpr int fmtHEXL = 1016;
inline constexpr int fmtMIME64 = 4196;
inline constexpr int fmtUU = 21845;
inline constexpr int fmtXX = 22616;
// The format used when -1 is given.
inline constexpr int fmtDEFAULT = fmtCOPY;

// The format's name ("copy Input to Output", "Hexadecimal", "Hexadecimal lowercase",
// "MIME Base 64", "UU Coding", "XX Coding") and its short name, the class name after its "_"
// ("HEX", "HEXL", "MIME64", "UU", "XX"; the copy format has its name), which messages about
// the format quote. An unknown number raises EStringFormat "String Format "<n>" not exists.".
QString StringFormatName(int format);
QString StringFormatShortName(int format);
// Bytes to text of the format.
QByteArray StrToFormat(const QByteArray& value, int format);
// Text of the format to bytes.
QByteArray FormatToStr(const QByteArray& value, int format);

// The identity of a protection object: not part of this build ("Not implemented 13").
QString ProtectionIdentity(const TProtection& protection);
// Swapping a buffer of 32-bit integers: not part of this build ("Not implemented 8").
void SwapIntegerBuffer(const void* source, void* dest, int count);
uint32_t SwapInteger(uint32_t value);
