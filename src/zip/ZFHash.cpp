/*
 * Computes SHA-1 and keeps a nine-slot table through which callers reach hash descriptors by
 * number or name. A descriptor carries its init, update and final functions, and HashWhole runs
 * them in that order on a context of its own. Update gathers input into 64-byte blocks for
 * Sha1Compress; final pads the last block and writes the digest. Lookups check a slot before
 * handing it out and return null when nothing fits.
 */
#include "zip/ZFHash.h"

#include <cstring>

namespace {

// bits must be 1 to 31: with 0 the right shift would be by 32, which is undefined for a 32-bit
// value.
inline uint32_t RotateLeft(uint32_t value, int bits)
{
    return (value << bits) | (value >> (32 - bits));
}

void Sha1Compress(uint32_t* state, const uint8_t* block)
{
    uint32_t w[80];
    // Words are read high byte first whatever the machine's byte order: bytes 61 62 63 80 become
    // 0x61626380.
    for (int i = 0; i < 16; ++i)
        w[i] = uint32_t(block[4 * i]) << 24 | uint32_t(block[4 * i + 1]) << 16 | uint32_t(block[4 * i + 2]) << 8 |
               uint32_t(block[4 * i + 3]);
    for (int i = 16; i < 80; ++i)
        w[i] = RotateLeft(w[i - 3] ^ w[i - 8] ^ w[i - 14] ^ w[i - 16], 1);
    uint32_t a = state[0], b = state[1], c = state[2], d = state[3], e = state[4];
    for (int i = 0; i < 80; ++i) {
        uint32_t f, k;
        if (i < 20) {
            f = (b & c) | (~b & d);
            k = 0x5A827999;
        } else if (i < 40) {
            f = b ^ c ^ d;
            k = 0x6ED9EBA1;
        } else if (i < 60) {
            f = (b & c) | (b & d) | (c & d);
            k = 0x8F1BBCDC;
        } else {
            f = b ^ c ^ d;
            k = 0xCA62C1D6;
        }
        // t needs the old a to e, so it is computed before the variables move down.
        const uint32_t t = RotateLeft(a, 5) + f + e + k + w[i];
        e = d;
        d = c;
        c = RotateLeft(b, 30);
        b = a;
        a = t;
    }
    state[0] += a;
    state[1] += b;
    state[2] += c;
    state[3] += d;
    state[4] += e;
}

void Sha1Init(THashContext& context)
{
    // Clearing also sets the bit count and Index to 0, which Sha1Update relies on.
    std::memset(&context, 0, sizeof context);
    context.Hash[0] = 0x67452301;
    context.Hash[1] = 0xEFCDAB89;
    context.Hash[2] = 0x98BADCFE;
    context.Hash[3] = 0x10325476;
    context.Hash[4] = 0xC3D2E1F0;
}

void Sha1Update(THashContext& context, const void* message, size_t length)
{
    const uint64_t bits = uint64_t(length) * 8;
    context.MLen[0] += bits;
    // A sum smaller than what was added has wrapped, so the carry goes into the high word.
    if (context.MLen[0] < bits)
        ++context.MLen[1];
    const uint8_t* data = static_cast<const uint8_t*>(message);
    while (length) {
        // Whole blocks bypass the buffer only while it is empty, or bytes would be hashed out of
        // order. With 100 bytes and then 40, 64 are compressed directly and 36 wait; 28 of the
        // next fill the block and 12 stay.
        if (context.Index == 0 && length >= 64) {
            Sha1Compress(context.Hash, data);
            data += 64;
            length -= 64;
            continue;
        }
        const size_t take = std::min<size_t>(64 - size_t(context.Index), length);
        std::memcpy(context.Buffer + context.Index, data, take);
        context.Index += int(take);
        data += take;
        length -= take;
        if (context.Index == 64) {
            Sha1Compress(context.Hash, context.Buffer);
            context.Index = 0;
        }
    }
}

void Sha1Final(THashContext& context, THashDigest& digest)
{
    const uint64_t bits = context.MLen[0];
    context.Buffer[context.Index++] = 0x80;
    // The block's last 8 bytes hold the length. After 55 buffered bytes the 0x80 brings Index to
    // 56 and the length still fits; after 56 it is 57, so this block is zero-filled and another
    // follows.
    if (context.Index > 56) {
        std::memset(context.Buffer + context.Index, 0, size_t(64 - context.Index));
        Sha1Compress(context.Hash, context.Buffer);
        context.Index = 0;
    }
    std::memset(context.Buffer + context.Index, 0, size_t(56 - context.Index));
    for (int i = 0; i < 8; ++i)
        context.Buffer[56 + i] = uint8_t(bits >> (56 - 8 * i));
    Sha1Compress(context.Hash, context.Buffer);
    std::memset(digest, 0, sizeof digest);
    for (int i = 0; i < 5; ++i)
        for (int j = 0; j < 4; ++j)
            digest[4 * i + j] = uint8_t(context.Hash[i] >> (24 - 8 * j));
    // The context is wiped, so it needs Sha1Init before another message.
    std::memset(&context, 0, sizeof context);
}

constexpr int32_t Sha1Oid[6] = {1, 3, 14, 3, 2, 26};

constexpr THashDesc Sha1Desc = {C_HashSig, HashDescSize, C_HashVers, 64, 20, Sha1Init, Sha1Final, Sha1Update,
                                _SHA1,     "SHA1",       Sha1Oid,    6};

// The table as the unit's start leaves it (cleared, SHA-1 as number 3), in place from the
// program's load on: a descriptor a caller registers stays, whatever is looked up first.
constinit PHashDesc Registry[9] = {nullptr, nullptr, nullptr, &Sha1Desc, nullptr, nullptr, nullptr, nullptr, nullptr};

bool ValidAt(PHashDesc desc, int algNum)
{
    return desc && desc->HSig == C_HashSig && desc->HAlgNum == algNum;
}

QByteArray AsciiUpper(const QByteArray& text)
{
    QByteArray result = text;
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    return result;
}

} // namespace

void RegisterHashDescriptor(uint8_t algNum, PHashDesc desc)
{
    // A refused descriptor leaves the slot as it was. The table keeps the pointer, not a copy, so
    // the descriptor must live as long as it can be looked up.
    if (desc && desc->HAlgNum == algNum && algNum <= 8 && desc->HSig == C_HashSig && desc->HDVersion == C_HashVers &&
        desc->HDSize == HashDescSize)
        Registry[algNum] = desc;
}

PHashDesc LookupHashByNumber(uint8_t algNum)
{
    if (algNum > 8)
        return nullptr;
    return ValidAt(Registry[algNum], algNum) ? Registry[algNum] : nullptr;
}

PHashDesc LookupHashByName(const QString& name)
{
    const QByteArray wanted = AsciiUpper(name.left(19).toLatin1());
    for (int i = 0; i <= 8; ++i) {
        PHashDesc desc = Registry[i];
        if (desc && AsciiUpper(QByteArray(desc->HName)) == wanted && ValidAt(desc, i))
            return desc;
    }
    return nullptr;
}

void HashWhole(PHashDesc desc, THashDigest& digest, const void* message, size_t length)
{
    // A refused descriptor leaves digest untouched.
    if (!desc || desc->HSig != C_HashSig)
        return;
    THashContext context;
    desc->HInit(context);
    desc->HUpdateXL(context, message, length);
    desc->HFinal(context, digest);
}

void InitializeZFHash()
{
    RegisterHashDescriptor(_SHA1, &Sha1Desc);
}

PHashDesc SHA1Descriptor()
{
    return &Sha1Desc;
}
