#include "zip/ZFCipher.h"

#include <array>
#include <cstring>

namespace {

struct AesTables {
    uint8_t SBox[256];
    uint8_t InvSBox[256];
    uint32_t Te[4][256];  // SubBytes + MixColumns per byte position, big-endian columns
};

uint8_t Times2(uint8_t value)
{
    return uint8_t((value << 1) ^ ((value & 0x80) ? 0x1B : 0));
}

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
        const uint32_t column = uint32_t(Times2(s)) << 24 | uint32_t(s) << 16 | uint32_t(s) << 8 |
                                uint32_t(Times2(s) ^ s);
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

void WipeWith(QByteArray& bytes, std::initializer_list<char> passes)
{
    for (char value : passes)
        std::memset(bytes.data(), value, size_t(bytes.size()));
}

} // namespace

// ---------------------------------------------------------------------------------------

TCipher::TCipher(int bufSize, int keySize, int userSize)
    : FKeySize(keySize), FBufSize(bufSize), FUserSize(userSize), FBuffer(bufSize, '\0'), FVector(bufSize, '\0'),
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

void TCipher::InitKey(QByteArray& key, const void* iVector)
{
    Init(key.constData(), qMin(int(key.size()), FKeySize), iVector);
    QByteArray encoded(key.size(), '\0');
    EncodeBuffer(key.constData(), encoded.data(), int(key.size()));
    std::memset(key.data(), 0, size_t(key.size()));
    key = encoded;
    Done();
    SetFlagBit(0, true);
}

void TCipher::SetVector(const void* iVector)
{
    if (iVector)
        std::memcpy(FVector.data(), iVector, size_t(FBufSize));
    else
        EncodeBlock(reinterpret_cast<uint8_t*>(FVector.data()));
    FFeedback = FVector;
    FFeedback.detach();
    SetFlagBit(1, true);
}

void TCipher::Done()
{
    if (FFeedback != FVector) {
        FBuffer = FFeedback;
        FFeedback = FVector;
        FFeedback.detach();
    }
}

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
    if (!(FFlags & 2))
        throw ECipherException(ClassName() + QStringLiteral(" is not initialized call Init() or InitKey() before."), 3);
}

void TCipher::CounterCode(const uint8_t* source, uint8_t* dest, int size)
{
    auto* nonce = reinterpret_cast<uint8_t*>(ctrMode_Nonce.data());
    auto* stream = reinterpret_cast<uint8_t*>(ctrMode_EncryptionBlock.data());
    for (int i = 0; i < size; ++i) {
        if (ctrMode_Position >= FBufSize) {
            for (int k = 0; k < 8 && ++nonce[k] == 0; ++k) {
            }
            std::memcpy(stream, nonce, size_t(FBufSize));
            EncodeBlock(stream);
            ctrMode_Position = 0;
        }
        dest[i] = source[i] ^ stream[ctrMode_Position++];
    }
}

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
                const uint8_t cipher = source[done + i];
                dest[done + i] = work[i] ^ feedback[i];
                feedback[i] ^= cipher;
            }
        }
    }
    if (done < size) {
        std::memcpy(work, feedback, size_t(FBufSize));
        EncodeBlock(work);
        for (int i = 0; done + i < size; ++i)
            dest[done + i] = source[done + i] ^ work[i];
        for (int i = 0; i < FBufSize; ++i)
            feedback[i] ^= work[i];
    }
}

void TCipher::EcbCode(const uint8_t* source, uint8_t* dest, int size, bool encode)
{
    if (source != dest)
        std::memmove(dest, source, size_t(size));
    int done = 0;
    for (; done + FBufSize <= size; done += FBufSize)
        encode ? EncodeBlock(dest + done) : DecodeBlock(dest + done);
    if (done < size) {
        auto* work = reinterpret_cast<uint8_t*>(FBuffer.data());
        std::memset(work, 0, size_t(FBufSize));
        std::memcpy(work, dest + done, size_t(size - done));
        EncodeBlock(work);
        std::memcpy(dest + done, work, size_t(size - done));
    }
}

void TCipher::EncodeBuffer(const void* source, void* dest, int size)
{
    CheckInitialized();
    auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(dest);
    switch (FMode) {
    case cmCTS: CtsCode(in, out, size, true); break;
    case cmCTR: CounterCode(in, out, size); break;
    case cmECB: EcbCode(in, out, size, true); break;
    default:
        throw ECipherException(QStringLiteral("%1: cipher mode %2 is not available").arg(ClassName()).arg(int(FMode)), 1);
    }
}

void TCipher::DecodeBuffer(const void* source, void* dest, int size)
{
    CheckInitialized();
    auto* in = static_cast<const uint8_t*>(source);
    auto* out = static_cast<uint8_t*>(dest);
    switch (FMode) {
    case cmCTS: CtsCode(in, out, size, false); break;
    case cmCTR: CounterCode(in, out, size); break;
    case cmECB: EcbCode(in, out, size, false); break;
    default:
        throw ECipherException(QStringLiteral("%1: cipher mode %2 is not available").arg(ClassName()).arg(int(FMode)), 1);
    }
}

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

TCipher_Rijndael::~TCipher_Rijndael()
{
    Protect();
}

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
        if (i % nk == 0) {
            temp = SubWord((temp << 8) | (temp >> 24)) ^ (rcon << 24);
            rcon = Times2(uint8_t(rcon));
        } else if (nk > 6 && i % nk == 4) {
            temp = SubWord(temp);
        }
        w[i] = w[i - nk] ^ temp;
    }
    std::memset(padded, 0, sizeof padded);
    SetVector(iVector);
}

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
        addKey(round);
        invMix();
    }
    invShiftSub();
    addKey(0);
    std::memcpy(data, state, 16);
}
