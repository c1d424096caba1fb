/*
 * Encrypts and decrypts buffers with AES in several chaining modes and computes MD4 and RIPEMD-256
 * digests. Data goes from CodeBlock through EncodeBuffer or DecodeBuffer to CodeInMode, which
 * picks a mode routine that calls the block functions. The mode routines share FFeedback as
 * chaining state and FBuffer as work space, so order matters: first a key, then data, then Done to
 * return to the start vector. Text keys are hashed with RIPEMD-256 before use. A hash runs Init,
 * Calc for each piece, Done and then DigestKey.
 */
#include "zip/ZFCipher.h"

#include "platform/rtl/Classes.h"

#include <QtEndian>
#include <array>
#include <cstring>

namespace {

struct AesTables {
    uint8_t SBox[256];
    uint8_t InvSBox[256];
    uint32_t Te[4][256];  // SubBytes + MixColumns per byte position, big-endian columns
};

// Doubles a value in the AES field: a bit lost at the top is folded back with 0x1B, so 0x80 gives
// 0x1B.
uint8_t Times2(uint8_t value)
{
    return uint8_t((value << 1) ^ ((value & 0x80) ? 0x1B : 0));
}

// Shift-and-add in the same field: a is doubled for each bit of b and XORed into the result where
// the bit is set.
uint8_t Multiply(uint8_t a, uint8_t b)
{
    uint8_t result = 0;
    while (b) {
        if (b & 1)
            result ^= a;
        a = Times2(a);
        b >>= 1;
    }
    return result;
}

AesTables MakeTables()
{
    AesTables t{};
    // The S-box: the multiplicative inverse in GF(2^8) followed by the affine map.
    for (int x = 0; x < 256; ++x) {
        uint8_t inverse = 0;
        if (x)
            for (int y = 1; y < 256; ++y)
                if (Multiply(uint8_t(x), uint8_t(y)) == 1) {
                    inverse = uint8_t(y);
                    break;
                }
        uint8_t s = inverse;
        uint8_t r = inverse;
        // XORs the inverse with its four left rotations. For x = 1 that is 0x01 ^ 0x02 ^ 0x04 ^
        // 0x08 ^ 0x10 = 0x1F, which the 0x63 below turns into 0x7C.
        for (int i = 0; i < 4; ++i) {
            r = uint8_t((r << 1) | (r >> 7));
            s ^= r;
        }
        s ^= 0x63;
        t.SBox[x] = s;
        t.InvSBox[s] = uint8_t(x);
    }
    for (int x = 0; x < 256; ++x) {
        const uint8_t s = t.SBox[x];
        // One MixColumns column: 2s, s, s and 3s from the top byte down. For x = 0, s is 0x63 and
        // the column is 0xC66363A5.
        const uint32_t column = uint32_t(Times2(s)) << 24 | uint32_t(s) << 16 | uint32_t(s) << 8 |
                                uint32_t(Times2(s) ^ s);
        // Te[k] is Te[0] rotated right by k bytes, so Te[1][0] is 0xA5C66363. The test on k avoids
        // an undefined shift by 32.
        for (int k = 0; k < 4; ++k)
            t.Te[k][x] = (column >> (8 * k)) | (k ? column << (32 - 8 * k) : 0);
    }
    return t;
}

const AesTables& Tables()
{
    static const AesTables tables = MakeTables();
    return tables;
}

uint32_t LoadBig(const uint8_t* p)
{
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

void StoreBig(uint8_t* p, uint32_t v)
{
    p[0] = uint8_t(v >> 24);
    p[1] = uint8_t(v >> 16);
    p[2] = uint8_t(v >> 8);
    p[3] = uint8_t(v);
}

uint32_t SubWord(uint32_t w)
{
    const uint8_t* s = Tables().SBox;
    return uint32_t(s[w >> 24]) << 24 | uint32_t(s[(w >> 16) & 0xFF]) << 16 | uint32_t(s[(w >> 8) & 0xFF]) << 8 |
           s[w & 0xFF];
}

// Overwrites the bytes once per pass, so the last value in the list is what stays; SetVector
// builds on that for FVector.
void WipeWith(QByteArray& bytes, std::initializer_list<char> passes)
{
    for (char value : passes)
        std::memset(bytes.data(), value, size_t(bytes.size()));
}

} // namespace

// ---------------------------------------------------------------------------------------

TCipher::TCipher(int bufSize, int keySize, int userSize, std::shared_ptr<TProtection> protection)
    : TProtection(std::move(protection)), FKeySize(keySize), FBufSize(bufSize), FUserSize(userSize), FBuffer(bufSize, '\0'), FVector(bufSize, '\0'),
      FFeedback(bufSize, '\0'), FUser(userSize, '\0'), ctrMode_Position(bufSize),
      ctrMode_EncryptionBlock(bufSize, '\0'), ctrMode_Nonce(bufSize, '\0')
{
}

TCipher::~TCipher() = default;

void TCipher::SetFlagBit(int index, bool value)
{
    if (value)
        FFlags |= 1u << index;
    else
        FFlags &= ~(1u << index);
}

// Uses the bytes as a raw key, at most FKeySize of them, and replaces the caller's key with its
// own encryption. The non-const parameter selects this overload; a const QByteArray goes to the
// one that hashes text.
void TCipher::InitKey(QByteArray& key, const void* iVector)
{
    Init(key.constData(), qMin(int(key.size()), FKeySize), iVector);
    QByteArray encoded(key.size(), '\0');
    // Runs in the current FMode. In cmCTR it uses up key stream that Done does not give back: with
    // 16-byte blocks, a 32-byte key spends counter blocks 1 and 2, and data starts with block 3.
    EncodeBuffer(key.constData(), encoded.data(), int(key.size()));
    std::memset(key.data(), 0, size_t(key.size()));
    key = encoded;
    Done();
    SetFlagBit(0, true);
}

void TCipher::SetVector(const void* iVector)
{
    // Without a vector, the current FVector is encrypted in place. After Init that is the 0xFF
    // filling left by Protect, so the round keys must be ready first.
    if (iVector)
        std::memcpy(FVector.data(), iVector, size_t(FBufSize));
    else
        EncodeBlock(reinterpret_cast<uint8_t*>(FVector.data()));
    // The assignment shares FVector's storage; detach gives the feedback its own bytes, so that
    // chaining cannot change the start vector.
    FFeedback = FVector;
    FFeedback.detach();
    SetFlagBit(1, true);
}

// Ends a message: the last feedback, which is the result in the MAC modes, moves to FBuffer and
// the chain returns to FVector. A second call finds both equal and keeps FBuffer. Counter state is
// not touched.
void TCipher::Done()
{
    if (FFeedback != FVector) {
        FBuffer = FFeedback;
        FFeedback = FVector;
        FFeedback.detach();
    }
}

// Overwrites round keys and chaining state and clears FFlags, so CheckInitialized refuses to code
// until a vector is set again. The full position makes CounterCode start with a fresh block.
void TCipher::Protect()
{
    FFlags = 0;
    WipeWith(FVector, {char(0xAA), 0x55, char(0xFF)});
    WipeWith(FFeedback, {char(0xAA), 0x55, char(0xFF)});
    WipeWith(FBuffer, {char(0xAA), 0x55, 0});
    WipeWith(FUser, {char(0xAA), 0x55, 0});
    ctrMode_Nonce.fill('\0');
    ctrMode_EncryptionBlock.fill('\0');
    ctrMode_Position = FBufSize;
}

void TCipher::CheckInitialized() const
{
    // Mask 2 is bit 1, which SetVector sets as the last step of Init. Bit 0, set by InitKey, plays
    // no part here.
    if (!(FFlags & 2))
        throw ECipherException(ClassName() + QStringLiteral(" is not initialized call Init() or InitKey() before."), 3);
}

// XORs data with encrypted counter blocks, which makes encoding and decoding the same operation.
// Position and nonce are members, so a message split over several calls gives the same output as
// one call.
void TCipher::CounterCode(const uint8_t* source, uint8_t* dest, int size)
{
    auto* nonce = reinterpret_cast<uint8_t*>(ctrMode_Nonce.data());
    auto* stream = reinterpret_cast<uint8_t*>(ctrMode_EncryptionBlock.data());
    for (int i = 0; i < size; ++i) {
        if (ctrMode_Position >= FBufSize) {
            // Counts up the first 8 bytes, lowest byte first, and carries on only when a byte
            // wraps to 0: FF 00 becomes 00 01. This comes before the encryption, so the first
            // block after Protect uses counter 1.
            for (int k = 0; k < 8 && ++nonce[k] == 0; ++k) {
            }
            std::memcpy(stream, nonce, size_t(FBufSize));
            EncodeBlock(stream);
            ctrMode_Position = 0;
        }
        dest[i] = source[i] ^ stream[ctrMode_Position++];
    }
}

// Unlike in CbcCode, each cipher block is XORed into the feedback instead of replacing it. Both
// directions fold in the cipher block and so end with the same feedback.
void TCipher::CtsCode(const uint8_t* source, uint8_t* dest, int size, bool encode)
{
    auto* feedback = reinterpret_cast<uint8_t*>(FFeedback.data());
    auto* work = reinterpret_cast<uint8_t*>(FBuffer.data());
    int done = 0;
    for (; done + FBufSize <= size; done += FBufSize) {
        if (encode) {
            for (int i = 0; i < FBufSize; ++i)
                work[i] = source[done + i] ^ feedback[i];
            EncodeBlock(work);
            for (int i = 0; i < FBufSize; ++i) {
                dest[done + i] = work[i];
                feedback[i] ^= work[i];
            }
        } else {
            std::memcpy(work, source + done, size_t(FBufSize));
            DecodeBlock(work);
            for (int i = 0; i < FBufSize; ++i) {
                // Saved before dest is written, because CodeBlock passes one buffer as both source
                // and dest.
                const uint8_t cipher = source[done + i];
                dest[done + i] = work[i] ^ feedback[i];
                feedback[i] ^= cipher;
            }
        }
    }
    // A short tail is XORed with the encrypted feedback, so the length is kept and decoding uses
    // EncodeBlock too. Of 20 bytes in 16-byte blocks, the last 4 go this way. Splitting a message
    // off a block boundary therefore changes the result.
    if (done < size) {
        std::memcpy(work, feedback, size_t(FBufSize));
        EncodeBlock(work);
        for (int i = 0; done + i < size; ++i)
            dest[done + i] = source[done + i] ^ work[i];
        for (int i = 0; i < FBufSize; ++i)
            feedback[i] ^= work[i];
    }
}

// The decoding branch writes to dest whatever writeOutput says; CodeInMode passes false only
// together with encoding, for cmCBCMAC.
void TCipher::CbcCode(const uint8_t* source, uint8_t* dest, int size, bool encode, bool writeOutput)
{
    auto* feedback = reinterpret_cast<uint8_t*>(FFeedback.data());
    auto* work = reinterpret_cast<uint8_t*>(FBuffer.data());
    int done = 0;
    for (; done + FBufSize <= size; done += FBufSize) {
        if (encode) {
            for (int i = 0; i < FBufSize; ++i)
                work[i] = source[done + i] ^ feedback[i];
            EncodeBlock(work);
            std::memcpy(feedback, work, size_t(FBufSize));
            if (writeOutput)
                std::memcpy(dest + done, work, size_t(FBufSize));
        } else {
            std::memcpy(work, source + done, size_t(FBufSize));
            DecodeBlock(work);
            for (int i = 0; i < FBufSize; ++i) {
                const uint8_t cipher = source[done + i];
                dest[done + i] = work[i] ^ feedback[i];
                feedback[i] = cipher;
            }
        }
    }
    if (done < size) {
        std::memcpy(work, feedback, size_t(FBufSize));
        EncodeBlock(work);
        if (writeOutput)
            for (int i = 0; done + i < size; ++i)
                dest[done + i] = source[done + i] ^ work[i];
        for (int i = 0; i < FBufSize; ++i)
            feedback[i] ^= work[i];
    }
}

// Each byte costs a whole block encryption, of which only the first byte is used. EncodeBlock
// serves both directions, since XOR with the same byte undoes itself.
void TCipher::ByteFeedbackCode(const uint8_t* source, uint8_t* dest, int size, bool encode, bool outputFeedback,
                               bool writeOutput)
{
    auto* feedback = reinterpret_cast<uint8_t*>(FFeedback.data());
    auto* work = reinterpret_cast<uint8_t*>(FBuffer.data());
    for (int i = 0; i < size; ++i) {
        std::memcpy(work, feedback, size_t(FBufSize));
        EncodeBlock(work);
        const uint8_t in = source[i];
        const uint8_t out = in ^ work[0];
        std::memmove(feedback, feedback + 1, size_t(FBufSize - 1));
        // The byte shifted in decides the mode: the key stream byte for output feedback, otherwise
        // the cipher byte, which is out when encoding and in when decoding.
        feedback[FBufSize - 1] = outputFeedback ? work[0] : (encode ? out : in);
        if (writeOutput)
            dest[i] = out;
    }
}

// Copies first, then codes whole blocks in place within dest. FFeedback is not involved, so Done
// has nothing to rewind after this mode.
void TCipher::EcbCode(const uint8_t* source, uint8_t* dest, int size, bool encode)
{
    if (source != dest)
        std::memmove(dest, source, size_t(size));
    int done = 0;
    for (; done + FBufSize <= size; done += FBufSize)
        encode ? EncodeBlock(dest + done) : DecodeBlock(dest + done);
    if (done < size) {
        // The tail goes over the start of the work buffer as it stands; the rest of the block
        // is what the buffer last held.
        auto* work = reinterpret_cast<uint8_t*>(FBuffer.data());
        std::memcpy(work, dest + done, size_t(size - done));
        EncodeBlock(work);
        std::memcpy(dest + done, work, size_t(size - done));
    }
}

void TCipher::EncodeBuffer(const void* source, void* dest, int size)
{
    CodeInMode(source, dest, size, true);
}

void TCipher::DecodeBuffer(const void* source, void* dest, int size)
{
    CodeInMode(source, dest, size, false);
}

// cmCTR is given no direction because its XOR is symmetric. An FMode outside these cases leaves
// dest untouched.
void TCipher::CodeInMode(const void* source, void* dest, int size, bool encode)
{
    CheckInitialized();
    auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(dest);
    switch (FMode) {
    case cmCTS: CtsCode(in, out, size, encode); break;
    case cmCBC: CbcCode(in, out, size, encode, true); break;
    case cmCFB: ByteFeedbackCode(in, out, size, encode, false, true); break;
    case cmOFB: ByteFeedbackCode(in, out, size, encode, true, true); break;
    case cmCTR: CounterCode(in, out, size); break;
    case cmECB: EcbCode(in, out, size, encode); break;
    // The MAC modes move only the feedback, as their encoding would, in both directions.
    case cmCTSMAC: {
        // CtsCode has no switch to hold back its output, so it writes to a buffer that is dropped,
        // and dest stays as it was.
        QByteArray scratch(size, '\0');
        CtsCode(in, reinterpret_cast<uint8_t*>(scratch.data()), size, true);
        break;
    }
    case cmCBCMAC: CbcCode(in, out, size, true, false); break;
    case cmCFBMAC: ByteFeedbackCode(in, out, size, true, false, false); break;
    }
}

// Codes in place, and only if the bit for the action is set in Actions(); otherwise the buffer
// reaches TProtection::CodeBlock unchanged.
void TCipher::CodeBlock(void* buffer, int size, TPAction action)
{
    if (action == paEncode && (Actions() & (1u << paEncode)))
        EncodeBuffer(buffer, buffer, size);
    else if (action == paDecode && (Actions() & (1u << paDecode)))
        DecodeBuffer(buffer, buffer, size);
    TProtection::CodeBlock(buffer, size, action);
}

// ---------------------------------------------------------------------------------------

TCipher_Rijndael::TCipher_Rijndael() : TCipher(16, 32, 480)
{
    Protect();
}

TCipher_Rijndael::TCipher_Rijndael(QByteArray& key) : TCipher_Rijndael()
{
    InitKey(key, nullptr);
}

// The const password selects the InitKey overload that hashes it. With an empty password the
// cipher has no key, and coding throws.
TCipher_Rijndael::TCipher_Rijndael(const QByteArray& password, std::shared_ptr<TProtection> protection)
    : TCipher(16, 32, 480, std::move(protection))
{
    Protect();
    if (!password.isEmpty())
        InitKey(password, nullptr);
}

TCipher_Rijndael::~TCipher_Rijndael()
{
    Protect();
}

// Expands the key into FUser and sets the vector last, since that may need the round keys. Longer
// keys are cut to 32 bytes, shorter ones filled with zeros: 20 bytes give 12 rounds and 4 zero
// bytes.
void TCipher_Rijndael::Init(const void* key, int size, const void* iVector)
{
    SetFlagBit(1, false);
    Protect();
    size = qBound(0, size, FKeySize);
    FRounds = size <= 16 ? 10 : size > 24 ? 14 : 12;
    uint8_t padded[32] = {};
    std::memcpy(padded, key, size_t(size));
    const int nk = FRounds - 6;  // key words: 4, 6 or 8
    auto* w = reinterpret_cast<uint32_t*>(FUser.data());
    for (int i = 0; i < nk; ++i)
        w[i] = LoadBig(padded + 4 * i);
    uint32_t rcon = 1;
    for (int i = nk; i < 4 * (FRounds + 1); ++i) {
        uint32_t temp = w[i - 1];
        // Every nk-th word is rotated by a byte, substituted and mixed with a round constant that
        // doubles in the field. A 16-byte key uses ten constants, ending in 0x1B and 0x36.
        if (i % nk == 0) {
            temp = SubWord((temp << 8) | (temp >> 24)) ^ (rcon << 24);
            rcon = Times2(uint8_t(rcon));
        } else if (nk > 6 && i % nk == 4) {
            // With nk = 8 there is an extra substitution halfway between two round constants.
            temp = SubWord(temp);
        }
        w[i] = w[i - nk] ^ temp;
    }
    std::memset(padded, 0, sizeof padded);
    SetVector(iVector);
}

// Each Te lookup joins SubBytes and MixColumns, and the staggered choice of s0 to s3 does
// ShiftRows. The last round has no MixColumns and so uses the plain S-box.
void TCipher_Rijndael::EncodeBlock(uint8_t* data)
{
    const AesTables& t = Tables();
    const auto* w = reinterpret_cast<const uint32_t*>(FUser.constData());
    uint32_t s0 = LoadBig(data) ^ w[0], s1 = LoadBig(data + 4) ^ w[1];
    uint32_t s2 = LoadBig(data + 8) ^ w[2], s3 = LoadBig(data + 12) ^ w[3];
    for (int round = 1; round < FRounds; ++round) {
        const uint32_t* k = w + 4 * round;
        const uint32_t t0 = t.Te[0][s0 >> 24] ^ t.Te[1][(s1 >> 16) & 0xFF] ^ t.Te[2][(s2 >> 8) & 0xFF] ^ t.Te[3][s3 & 0xFF] ^ k[0];
        const uint32_t t1 = t.Te[0][s1 >> 24] ^ t.Te[1][(s2 >> 16) & 0xFF] ^ t.Te[2][(s3 >> 8) & 0xFF] ^ t.Te[3][s0 & 0xFF] ^ k[1];
        const uint32_t t2 = t.Te[0][s2 >> 24] ^ t.Te[1][(s3 >> 16) & 0xFF] ^ t.Te[2][(s0 >> 8) & 0xFF] ^ t.Te[3][s1 & 0xFF] ^ k[2];
        const uint32_t t3 = t.Te[0][s3 >> 24] ^ t.Te[1][(s0 >> 16) & 0xFF] ^ t.Te[2][(s1 >> 8) & 0xFF] ^ t.Te[3][s2 & 0xFF] ^ k[3];
        s0 = t0;
        s1 = t1;
        s2 = t2;
        s3 = t3;
    }
    const uint8_t* s = t.SBox;
    const uint32_t* k = w + 4 * FRounds;
    auto last = [&](uint32_t a, uint32_t b, uint32_t c, uint32_t d, uint32_t key) {
        return (uint32_t(s[a >> 24]) << 24 | uint32_t(s[(b >> 16) & 0xFF]) << 16 | uint32_t(s[(c >> 8) & 0xFF]) << 8 |
                s[d & 0xFF]) ^
               key;
    };
    StoreBig(data, last(s0, s1, s2, s3, k[0]));
    StoreBig(data + 4, last(s1, s2, s3, s0, k[1]));
    StoreBig(data + 8, last(s2, s3, s0, s1, k[2]));
    StoreBig(data + 12, last(s3, s0, s1, s2, k[3]));
}

// Undoes EncodeBlock from the last round key to the first, working on bytes: state[4 * c + r] is
// row r of column c.
void TCipher_Rijndael::DecodeBlock(uint8_t* data)
{
    const AesTables& t = Tables();
    const auto* w = reinterpret_cast<const uint32_t*>(FUser.constData());
    uint8_t state[16];
    auto addKey = [&](int round) {
        for (int c = 0; c < 4; ++c) {
            const uint32_t k = w[4 * round + c];
            for (int r = 0; r < 4; ++r)
                state[4 * c + r] ^= uint8_t(k >> (24 - 8 * r));
        }
    };
    auto invShiftSub = [&] {
        uint8_t copy[16];
        std::memcpy(copy, state, 16);
        // Row r moves right by r columns, so the byte at column 3, row 1 lands in column 0. The
        // copy is needed because targets overlap bytes still to be read.
        for (int c = 0; c < 4; ++c)
            for (int r = 0; r < 4; ++r)
                state[4 * ((c + r) % 4) + r] = t.InvSBox[copy[4 * c + r]];
    };
    auto invMix = [&] {
        for (int c = 0; c < 4; ++c) {
            uint8_t* col = state + 4 * c;
            const uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
            col[0] = Multiply(a0, 14) ^ Multiply(a1, 11) ^ Multiply(a2, 13) ^ Multiply(a3, 9);
            col[1] = Multiply(a0, 9) ^ Multiply(a1, 14) ^ Multiply(a2, 11) ^ Multiply(a3, 13);
            col[2] = Multiply(a0, 13) ^ Multiply(a1, 9) ^ Multiply(a2, 14) ^ Multiply(a3, 11);
            col[3] = Multiply(a0, 11) ^ Multiply(a1, 13) ^ Multiply(a2, 9) ^ Multiply(a3, 14);
        }
    };
    std::memcpy(state, data, 16);
    addKey(FRounds);
    for (int round = FRounds - 1; round >= 1; --round) {
        invShiftSub();
        // The key comes off before invMix because FUser holds plain encryption round keys; the
        // other order would need transformed ones.
        addKey(round);
        invMix();
    }
    invShiftSub();
    addKey(0);
    std::memcpy(data, state, 16);
}

// ---------------------------------------------------------------------------------------
// Hashes

namespace {

inline uint32_t Rol(uint32_t x, int n)
{
    return (x << n) | (x >> (32 - n));
}

} // namespace

THash::~THash() = default;

void THash::Calc(const void*, int) {}

QByteArray THash::DigestKey() const
{
    throw Exception(QStringLiteral("Not implemented 14"));
}

// Works on a fresh instance, so a digest in progress in this object is not disturbed. Done must
// come before DigestKey, as it adds the padding.
QByteArray THash::CalcBuffer(const void* data, int size)
{
    std::unique_ptr<THash> hash = NewInstance();
    hash->Init();
    hash->Calc(data, size);
    hash->Done();
    return hash->DigestKey();
}

QByteArray THash::DigestStr(int format) const
{
    return StrToFormat(DigestKey(), format);
}

QByteArray THash::CalcString(const QByteArray& data, int format)
{
    return StrToFormat(CalcBuffer(data.constData(), int(data.size())), format);
}

// A negative size rewinds and hashes the whole stream; otherwise reading starts at the current
// position. If the stream ends early, the digest covers what was read.
QByteArray THash::CalcStream(TStream& stream, qint64 size, int format)
{
    if (size < 0) {
        stream.SetPosition(0);
        size = stream.Size();
    }
    std::unique_ptr<THash> hash = NewInstance();
    hash->Init();
    uint8_t buffer[4096];
    while (size > 0) {
        const qint64 piece = stream.Read(buffer, qMin<qint64>(size, sizeof(buffer)));
        if (piece <= 0)
            break;
        hash->Calc(buffer, int(piece));
        size -= piece;
    }
    hash->Done();
    return hash->DigestStr(format);
}

QByteArray THash::CalcFile(const QString& fileName, int format)
{
    TFileStream stream(fileName, fmOpenRead | fmShareDenyNone);
    return CalcStream(stream, -1, format);
}

void THash_MD4::Init()
{
    static const uint32_t start[10] = {0x67452301, 0xEFCDAB89, 0x98BADCFE, 0x10325476, 0xC3D2E1F0,
                                       0x76543210, 0xFEDCBA98, 0x89ABCDEF, 0x01234567, 0x3C2D1E0F};
    std::memcpy(FDigest, start, sizeof(FDigest));
    std::memset(FBuffer, 0, sizeof(FBuffer));
    FCount = 0;
}

// FCount is both the message length and, modulo 64, the fill position in FBuffer, so input may
// come in pieces of different sizes.
void THash_MD4::Calc(const void* data, int size)
{
    const auto* bytes = static_cast<const uint8_t*>(data);
    for (int i = 0; i < size; ++i) {
        FBuffer[FCount % 64] = bytes[i];
        ++FCount;
        if (FCount % 64 == 0) {
            uint32_t block[16];
            for (int w = 0; w < 16; ++w)
                block[w] = qFromLittleEndian<uint32_t>(FBuffer + 4 * w);
            TransformBlock(block);
        }
    }
}

void THash_MD4::Done()
{
    // Taken before the padding, because Calc counts those bytes too.
    const uint64_t bits = uint64_t(FCount) * 8;
    const uint8_t pad = 0x80;
    Calc(&pad, 1);
    const uint8_t zero = 0;
    // Leaves exactly 8 bytes for the length. A 3-byte message gets 0x80, 52 zeros and the length,
    // 64 in all; a 56-byte one runs into a second block.
    while (FCount % 64 != 56)
        Calc(&zero, 1);
    uint8_t length[8];
    qToLittleEndian(bits, length);
    Calc(length, 8);
}

QByteArray THash_MD4::DigestKey() const
{
    QByteArray digest(DigestKeySize(), '\0');
    for (int i = 0; i < DigestKeySize() / 4; ++i)
        qToLittleEndian(FDigest[i], digest.data() + 4 * i);
    return digest;
}

void THash_MD4::TransformBlock(const uint32_t* x)
{
    uint32_t a = FDigest[0], b = FDigest[1], c = FDigest[2], d = FDigest[3];
    auto f = [](uint32_t x1, uint32_t y, uint32_t z) { return (x1 & y) | (~x1 & z); };
    auto g = [](uint32_t x1, uint32_t y, uint32_t z) { return (x1 & y) | (x1 & z) | (y & z); };
    auto h = [](uint32_t x1, uint32_t y, uint32_t z) { return x1 ^ y ^ z; };
    static const int s1[4] = {3, 7, 11, 19}, s2[4] = {3, 5, 9, 13}, s3[4] = {3, 9, 11, 15};
    static const int order3[16] = {0, 8, 4, 12, 2, 10, 6, 14, 1, 9, 5, 13, 3, 11, 7, 15};
    uint32_t* v[4] = {&a, &b, &c, &d};
    for (int i = 0; i < 16; ++i) {
        // Instead of moving the words, the target rotates through a, d, c, b: step 0 changes a
        // from b, c and d, step 1 changes d from a, b and c.
        uint32_t& t = *v[(16 - i) % 4];
        t = Rol(t + f(*v[(17 - i) % 4], *v[(18 - i) % 4], *v[(19 - i) % 4]) + x[i], s1[i % 4]);
    }
    for (int i = 0; i < 16; ++i) {
        uint32_t& t = *v[(16 - i) % 4];
        const int k = (i % 4) * 4 + i / 4;
        t = Rol(t + g(*v[(17 - i) % 4], *v[(18 - i) % 4], *v[(19 - i) % 4]) + x[k] + 0x5A827999, s2[i % 4]);
    }
    for (int i = 0; i < 16; ++i) {
        uint32_t& t = *v[(16 - i) % 4];
        t = Rol(t + h(*v[(17 - i) % 4], *v[(18 - i) % 4], *v[(19 - i) % 4]) + x[order3[i]] + 0x6ED9EBA1, s3[i % 4]);
    }
    FDigest[0] += a;
    FDigest[1] += b;
    FDigest[2] += c;
    FDigest[3] += d;
}

// The left line keeps the four MD4 start words; words 4 to 7 are set here for the right line,
// after the base class has written FDigest.
void THash_RipeMD256::Init()
{
    THash_MD4::Init();
    static const uint32_t right[4] = {0x76543210, 0xFEDCBA98, 0x89ABCDEF, 0x01234567};
    std::memcpy(FDigest + 4, right, sizeof(right));
}

QByteArray THash_RipeMD256::DigestKey() const
{
    return THash_MD4::DigestKey();
}

// Runs two lines of 64 steps over the same block, with r and s for the left and rr and ss for the
// right. The word swaps are their only link.
void THash_RipeMD256::TransformBlock(const uint32_t* x)
{
    static const int r[64] = {0, 1, 2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14, 15,
                              7, 4, 13, 1,  10, 6,  15, 3,  12, 0,  9,  5,  2,  14, 11, 8,
                              3, 10, 14, 4, 9,  15, 8,  1,  2,  7,  0,  6,  13, 11, 5,  12,
                              1, 9, 11, 10, 0,  8,  12, 4,  13, 3,  7,  15, 14, 5,  6,  2};
    static const int rr[64] = {5,  14, 7,  0, 9, 2,  11, 4,  13, 6,  15, 8,  1,  10, 3,  12,
                               6,  11, 3,  7, 0, 13, 5,  10, 14, 15, 8,  12, 4,  9,  1,  2,
                               15, 5,  1,  3, 7, 14, 6,  9,  11, 8,  12, 2,  10, 0,  4,  13,
                               8,  6,  4,  1, 3, 11, 15, 0,  5,  12, 2,  13, 9,  7,  10, 14};
    static const int s[64] = {11, 14, 15, 12, 5,  8,  7,  9,  11, 13, 14, 15, 6,  7,  9,  8,
                              7,  6,  8,  13, 11, 9,  7,  15, 7,  12, 15, 9,  11, 7,  13, 12,
                              11, 13, 6,  7,  14, 9,  13, 15, 14, 8,  13, 6,  5,  12, 7,  5,
                              11, 12, 14, 15, 14, 15, 9,  8,  9,  14, 5,  6,  8,  6,  5,  12};
    static const int ss[64] = {8,  9,  9,  11, 13, 15, 15, 5,  7,  7,  8,  11, 14, 14, 12, 6,
                               9,  13, 15, 7,  12, 8,  9,  11, 7,  7,  12, 7,  6,  15, 13, 11,
                               9,  7,  15, 11, 8,  6,  6,  14, 12, 13, 5,  14, 13, 13, 7,  5,
                               15, 5,  8,  11, 14, 14, 6,  14, 6,  9,  12, 9,  12, 5,  15, 8};
    static const uint32_t k[4] = {0, 0x5A827999, 0x6ED9EBA1, 0x8F1BBCDC};
    static const uint32_t kk[4] = {0x50A28BE6, 0x5C4DD124, 0x6D703EF3, 0};
    auto f = [](int round, uint32_t x1, uint32_t y, uint32_t z) -> uint32_t {
        switch (round) {
        case 0: return x1 ^ y ^ z;
        case 1: return (x1 & y) | (~x1 & z);
        case 2: return (x1 | ~y) ^ z;
        default: return (x1 & z) | (y & ~z);
        }
    };
    uint32_t a = FDigest[0], b = FDigest[1], c = FDigest[2], d = FDigest[3];
    uint32_t aa = FDigest[4], bb = FDigest[5], cc = FDigest[6], dd = FDigest[7];
    for (int j = 0; j < 64; ++j) {
        const int round = j / 16;
        uint32_t t = Rol(a + f(round, b, c, d) + x[r[j]] + k[round], s[j]);
        a = d;
        d = c;
        c = b;
        b = t;
        // The right line takes the functions in reverse: in steps 0 to 15 it uses the default case
        // while the left uses case 0.
        t = Rol(aa + f(3 - round, bb, cc, dd) + x[rr[j]] + kk[round], ss[j]);
        aa = dd;
        dd = cc;
        cc = bb;
        bb = t;
        // The two lines trade one word after each round.
        if (j == 15)
            std::swap(a, aa);
        else if (j == 31)
            std::swap(b, bb);
        else if (j == 47)
            std::swap(c, cc);
        else if (j == 63)
            std::swap(d, dd);
    }
    FDigest[0] += a;
    FDigest[1] += b;
    FDigest[2] += c;
    FDigest[3] += d;
    FDigest[4] += aa;
    FDigest[5] += bb;
    FDigest[6] += cc;
    FDigest[7] += dd;
}

// ---------------------------------------------------------------------------------------
// Text keys, strings, self-tests and the cipher list

void TCipher::InitKey(const QByteArray& textKey, const void* iVector)
{
    THash_RipeMD256 hash;
    hash.Init();
    hash.Calc(textKey.constData(), int(textKey.size()));
    hash.Done();
    QByteArray digest = hash.DigestKey();
    Init(digest.constData(), qMin(int(digest.size()), FKeySize), iVector);
    // Encrypts the digest although it is wiped next, because the call moves the same state as in
    // the raw-key overload. Without it, cmCTR data would start at another counter block.
    EncodeBuffer(digest.constData(), digest.data(), int(digest.size()));
    std::memset(digest.data(), 0, size_t(digest.size()));
    Done();
    SetFlagBit(0, true);
}

// The text format is undone before decoding and applied after encoding, so the cipher sees raw
// bytes. Empty input returns early, even without a key.
QByteArray TCipher::CodeString(const QByteArray& source, TPAction action, int format)
{
    if (source.isEmpty())
        return QByteArray();
    QByteArray data = action == paDecode ? FormatToStr(source, format) : source;
    CodeBuffer(data.data(), int(data.size()), action);
    return action == paEncode ? StrToFormat(data, format) : data;
}

void TCipher::SelfTest()
{
    throw Exception(QStringLiteral("Not implemented 14"));
}

QByteArray TCipher::SelfTestVector() const
{
    throw Exception(QStringLiteral("Not implemented 14"));
}

QByteArray TCipher_Rijndael::SelfTestVector() const
{
    throw Exception(QStringLiteral("Not implemented 20"));
}

QByteArray THash::SelfTestVector() const
{
    throw Exception(QStringLiteral("Not implemented 14"));
}

QByteArray THash_MD4::SelfTestVector() const
{
    throw Exception(QStringLiteral("Not implemented 28"));
}

QByteArray THash_RipeMD256::SelfTestVector() const
{
    throw Exception(QStringLiteral("Not implemented 31"));
}

namespace {

QStringList& Ciphers()
{
    static QStringList list{QStringLiteral("Rijndael=")};
    return list;
}

} // namespace

// Adds a "name=description" entry or replaces the one whose name matches, case included. Without a
// name, "TCipher_Rijndael" is listed as "Rijndael".
void RegisterCipher(const QString& className, const QString& description, const QString& name)
{
    // The default name: the class name without its "T" and everything up to the first "_".
    QString shown = name;
    if (shown.isEmpty()) {
        shown = className.startsWith(u'T') ? className.mid(1) : className;
        const int underscore = int(shown.indexOf(u'_'));
        if (underscore >= 0)
            shown = shown.mid(underscore + 1);
    }
    QStringList& list = Ciphers();
    for (int i = 0; i < list.size(); ++i)
        if (list[i].section(u'=', 0, 0) == shown) {
            list[i] = shown + u'=' + description;
            return;
        }
    list.append(shown + u'=' + description);
}

QStringList CipherList()
{
    return Ciphers();
}

// Done comes before the base class call so that feedback left by an unfinished message does not
// enter the new one.
void TCipher::StartCoding(TPAction action)
{
    if (action == paWipe)
        throw Exception(QStringLiteral("Not implemented 12"));
    CheckInitialized();
    Done();
    TProtection::StartCoding(action);
}

// Done moves the final feedback to FBuffer and rewinds the chain, so the next message starts from
// FVector again.
void TCipher::FinishCoding(TPAction action)
{
    if (action == paWipe)
        throw Exception(QStringLiteral("Not implemented 12"));
    CheckInitialized();
    Done();
    TProtection::FinishCoding(action);
}
