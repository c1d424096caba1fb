/*
 * Stretches a password and salt into key bytes with PBKDF2. DeriveKeyPbkdf2 keys one HMAC context
 * from the password, then makes the output block by block, each the XOR of a chain of HMAC
 * results. DeriveKeySha1 runs it with the registered SHA-1, and TPBKDF2 holds the password, salt
 * and iteration count for it.
 */
#include "zip/ZFPBKDF_2.h"

#include "platform/rtl/SystemRandom.h"
#include "zip/ZFhmac.h"

#include <cstring>

int DeriveKeyPbkdf2(PHashDesc desc, const void* password, size_t passwordLength, uint8_t* dk, uint16_t dkLength,
                    int iterations, const void* salt, size_t saltLength)
{
    if (!desc)
        return 1;
    const size_t hashLength = desc->HDigestlen;
    if (hashLength == 0)
        return 2;
    // The keyed inner and outer states are the same for every block and iteration.
    THMAC_Context keyed;
    HmacStart(keyed, desc, password, passwordLength);
    size_t written = 0;
    // Rounds up: 32 bytes with a 20-byte hash give 31 / 20 + 1 = 2 blocks. For dkLength 0 the
    // value means nothing, and the loop's own test keeps it from running.
    const uint16_t blocks = uint16_t((dkLength - 1) / hashLength + 1);
    for (uint32_t block = 1; dkLength && block <= blocks; ++block) {
        THashDigest t{};
        THashDigest u{};
        const uint8_t counter[4] = {uint8_t(block >> 24), uint8_t(block >> 16), uint8_t(block >> 8), uint8_t(block)};
        for (int j = 1; j <= iterations; ++j) {
            // HmacFinish uses up its context, so each iteration works on a copy and the password
            // need not be keyed again.
            THMAC_Context ctx = keyed;
            if (j == 1) {
                HmacAdd(ctx, salt, saltLength);
                HmacAdd(ctx, counter, 4);
            } else {
                HmacAdd(ctx, u, hashLength);
            }
            HmacFinish(ctx, u);
            for (size_t k = 0; k < hashLength; ++k)
                t[k] ^= u[k];
        }
        // The last block may be cut: for 32 bytes, 20 are taken and then 12.
        const size_t take = std::min(hashLength, size_t(dkLength) - written);
        std::memcpy(dk + written, t, take);
        written += take;
    }
    return 0;
}

void DeriveKeySha1(const void* password, size_t passwordLength, uint8_t* dk, uint16_t dkLength, int iterations,
                   const void* salt, size_t saltLength)
{
    // With no return value to report a failure, the program stops rather than go on with an
    // unfilled key.
    if (DeriveKeyPbkdf2(LookupHashByNumber(_SHA1), password, passwordLength, dk, dkLength, iterations, salt,
                        saltLength) != 0)
        std::abort();
}

TPBKDF2::TPBKDF2(const QByteArray& password, int saltSize, int iterations)
    : FIterationNumber(iterations), FPassword(password)
{
    FSaltValue.resize(qMax(0, saltSize));
    // Every salt byte from the kernel's generator, all 256 values possible.
    GetRandomBytes(FSaltValue.data(), size_t(FSaltValue.size()));
}

TPBKDF2::TPBKDF2(const QByteArray& password, const QByteArray& salt, int iterations)
    : FIterationNumber(iterations), FSaltValue(salt), FPassword(password)
{
}

QByteArray TPBKDF2::GetKeyBytes(int cb) const
{
    // A negative cb counts as 0 and gives an empty key.
    QByteArray key(qMax(0, cb), '\0');
    DeriveKeySha1(FPassword.constData(), size_t(FPassword.size()), reinterpret_cast<uint8_t*>(key.data()),
                  uint16_t(key.size()), FIterationNumber, FSaltValue.constData(), size_t(FSaltValue.size()));
    return key;
}
