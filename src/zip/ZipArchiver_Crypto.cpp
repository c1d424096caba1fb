// Traditional ZIP encryption and the WinZip AES transform.
#include "zip/ZFCipher.h"
#include "zip/ZFPBKDF_2.h"
#include "zip/ZFhmac.h"
#include "zip/ZipArchiver.h"

#include <cstring>
#include <zlib.h>

namespace {

// Holds two ciphers for archive entries: a byte-wise stream cipher driven by three 32-bit keys,
// and an AES transform in counter mode with an HMAC over the ciphertext. The stream cipher's
// caller owns the TZipKeys: a password seeds them, and each byte then advances them, so data must
// pass through once and in order. The AES transform derives its keys from password and salt,
// writes or reads a start block with salt and verifier, processes buffers, then produces or checks
// the authentication code. Its cipher and HMAC carry state between buffers, so each new entry has
// to restart both.
const z_crc_t* CrcTable()
{
    static const z_crc_t* table = get_crc_table();
    return table;
}

inline uint32_t CrcByte(uint32_t crc, uint8_t byte)
{
    return CrcTable()[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

constexpr int PasswordIterations = 1000;

} // namespace

// Takes and returns the bare CRC register, without the usual final inversion. A caller starting at
// 0xFFFFFFFF hands zlib 0, its own starting value, and must invert the last result to get the
// customary CRC. A zero count returns crc unchanged.
uint32_t ZipCrc32Update(uint32_t crc, const void* buffer, size_t count)
{
    // zlib inverts on the way in and out; the step itself is the standard table walk.
    const auto* bytes = static_cast<const Bytef*>(buffer);
    uLong value = ~crc & 0xFFFFFFFFu;
    while (count) {
        // zlib's length is a uInt, which can be narrower than size_t, so large buffers go in
        // pieces of at most 1 GiB: 3 GiB takes three rounds.
        const uInt piece = uInt(std::min<size_t>(count, 1u << 30));
        value = crc32(value, bytes, piece);
        bytes += piece;
        count -= piece;
    }
    return ~uint32_t(value);
}

void ZipCrc32Accumulate(const void* buffer, size_t count, uint32_t& crc)
{
    crc = ZipCrc32Update(crc, buffer, count);
}

// The order matters: Key1 uses the low byte of the new Key0, and Key2 the top byte of the new
// Key1. The uint32_t arithmetic is meant to wrap. c must be the plaintext byte on both sides, or
// the two key streams part.
void UpdateZipKeys(uint8_t c, TZipKeys& keys)
{
    keys.Key0 = CrcByte(keys.Key0, c);
    keys.Key1 = (keys.Key1 + (keys.Key0 & 0xFF)) * 134775813u + 1;
    keys.Key2 = CrcByte(keys.Key2, uint8_t(keys.Key1 >> 24));
}

void InitZipKeys(const QByteArray& password, TZipKeys& keys)
{
    keys.Key0 = 0x12345678;
    keys.Key1 = 0x23456789;
    keys.Key2 = 0x34567890;
    for (char c : password)
        UpdateZipKeys(uint8_t(c), keys);
}

uint8_t ZipKeystreamByte(const TZipKeys& keys)
{
    // Keeping 16 bits lets the product fit in 32. For Key2 = 0x34567890, t is 0x7892, and 0x7892 *
    // 0x7893 = 0x38C9ABD6 gives the byte 0xAB. The keys themselves do not move here.
    const uint32_t t = (keys.Key2 | 2) & 0xFFFF;
    return uint8_t((t * (t ^ 1)) >> 8);
}

uint8_t EncryptZipByte(uint8_t& p, TZipKeys& keys)
{
    // The keystream byte is taken before the keys advance, as DecryptZipBuffer does. p keeps its
    // plaintext; the ciphertext is only returned.
    const uint8_t k = ZipKeystreamByte(keys);
    UpdateZipKeys(p, keys);
    return uint8_t(p ^ k);
}

void EncryptZipRange(int count, int startIndex, uint8_t* buffer, TZipKeys& keys)
{
    for (int i = startIndex; i < startIndex + count; ++i)
        buffer[i] = EncryptZipByte(buffer[i], keys);
}

void DecryptZipBuffer(uint8_t* buffer, size_t count, TZipKeys& keys)
{
    for (size_t i = 0; i < count; ++i) {
        const uint8_t plain = buffer[i] ^ ZipKeystreamByte(keys);
        UpdateZipKeys(plain, keys);
        buffer[i] = plain;
    }
}

// Decrypting the 12 header bytes in place also advances the keys to where the entry's data begins,
// so the data must continue with these same keys.
void InitZipKeysAndDecryptHeader(const QByteArray& password, TZipKeys& keys, uint8_t* header12)
{
    InitZipKeys(password, keys);
    DecryptZipBuffer(header12, 12, keys);
}

// ---------------------------------------------------------------------------------------

struct TAESCryptoTransform::Private {
    std::unique_ptr<TPBKDF2> FKeyGenerator;
    THMAC_Context FHMAC_Context{};
    PHashDesc FPHash = nullptr;
    std::unique_ptr<TCipher_Rijndael> FCryptor;
    // The password and salt the keys were last derived from, so that checking a password
    // against the same salt needs no second derivation.
    QByteArray DerivedPassword;
    QByteArray DerivedSalt;
    // Keeps the computed verifier, since FPasswordVerificationValue is overwritten with the stored
    // one on reading.
    QByteArray DerivedVerifier;
    // An untouched copy of the key, from which StartCoders can key a new cipher without another
    // derivation.
    QByteArray RawEncryptionKey;
};

TAESCryptoTransform::TAESCryptoTransform(int strength, uint16_t cryptVersion, uint16_t actualCompMethod)
    : d(std::make_unique<Private>()), FKeyLengthBytes(uint16_t(strength / 8)), FVersion(cryptVersion),
      FActualCompressionMethod(actualCompMethod)
{
    d->FPHash = LookupHashByName(QStringLiteral("SHA1"));
}

TAESCryptoTransform::~TAESCryptoTransform() = default;

std::unique_ptr<TAESCryptoTransform> CreateAESEncryption(int keyLengthBits, uint16_t versionNumber,
                                                         uint16_t compressionMethod)
{
    return std::make_unique<TAESCryptoTransform>(keyLengthBits, versionNumber, compressionMethod);
}

void TAESCryptoTransform::GenerateKey(const QByteArray& password)
{
    FPassword = password;
    if (FTransformMode == Decryption) {
        // Reading: the keys depend on the stored salt; derive them once it is known.
        if (!FSaltValue.isEmpty())
            DeriveKeys();
        return;
    }
    // This first generator only supplies a salt of half the key length, 16 bytes for a 32-byte
    // key; DeriveKeys then builds its own from that salt.
    d->FKeyGenerator = std::make_unique<TPBKDF2>(password, FKeyLengthBytes / 2, PasswordIterations);
    FSaltValue = d->FKeyGenerator->GetSaltValue();
    DeriveKeys();
}

void TAESCryptoTransform::DeriveKeys()
{
    d->FKeyGenerator = std::make_unique<TPBKDF2>(FPassword, FSaltValue, PasswordIterations);
    // One derived run is cut in three. With a 32-byte key it has 66 bytes: 0-31 encrypt, 32-63 key
    // the HMAC, 64-65 are the verifier.
    const QByteArray derived = d->FKeyGenerator->GetKeyBytes(2 * FKeyLengthBytes + 2);
    FEncryptionKey = derived.left(FKeyLengthBytes);
    FHashKey = derived.mid(FKeyLengthBytes, FKeyLengthBytes);
    FPasswordVerificationValue = derived.right(2);
    d->DerivedPassword = FPassword;
    d->DerivedSalt = FSaltValue;
    d->DerivedVerifier = FPasswordVerificationValue;
    d->RawEncryptionKey = FEncryptionKey;
    StartCoders();
}

void TAESCryptoTransform::StartCoders()
{
    HmacStart(d->FHMAC_Context, d->FPHash, FHashKey.constData(), size_t(FHashKey.size()));
    // Keying the cipher replaces the key buffer by its encryption; the schedule stays inside.
    FEncryptionKey = d->RawEncryptionKey;
    // QByteArray shares its data on assignment; without its own buffer, the cipher's overwrite
    // could reach RawEncryptionKey too.
    FEncryptionKey.detach();
    d->FCryptor = std::make_unique<TCipher_Rijndael>(FEncryptionKey);
    d->FCryptor->SetMode(cmCTR);
}

// Compares only two bytes, so a wrong password passes about once in 65536 tries. The slower branch
// uses a local generator and leaves the transform's keys alone.
bool TAESCryptoTransform::CheckPassword(const QByteArray& password, const TDirItem&)
{
    QByteArray verifier;
    if (password == d->DerivedPassword && FSaltValue == d->DerivedSalt && !d->DerivedSalt.isEmpty()) {
        verifier = d->DerivedVerifier;
    } else {
        TPBKDF2 generator(password, FSaltValue, PasswordIterations);
        verifier = generator.GetKeyBytes(2 * FKeyLengthBytes + 2).right(2);
    }
    return verifier == FPasswordVerificationValue;
}

void TAESCryptoTransform::Reset()
{
    FPassword.clear();
    FKeyLengthBytes = 0;
    d->FKeyGenerator.reset();
    d->FCryptor.reset();
    FEncryptionKey.clear();
    FHashKey.clear();
    FPasswordVerificationValue.clear();
    FSaltValue.clear();
    d->DerivedPassword.clear();
    d->DerivedSalt.clear();
    // An empty raw key makes LoadFileStorageStartBlock derive again instead of restarting the
    // coders.
    d->RawEncryptionKey.clear();
}

int TAESCryptoTransform::DecryptBuffer(const uint8_t* inputBuffer, int inputOffset, int inputCount,
                                       uint8_t* outputBuffer, int outputOffset)
{
    // The HMAC covers ciphertext, so it must read the input before decoding, which may overwrite
    // it when both buffers are the same.
    HmacAdd(d->FHMAC_Context, inputBuffer + inputOffset, size_t(inputCount));
    if (d->FCryptor)
        d->FCryptor->DecodeBuffer(inputBuffer + inputOffset, outputBuffer + outputOffset, inputCount);
    return inputCount;
}

int TAESCryptoTransform::EncryptBuffer(const uint8_t* inputBuffer, int inputOffset, int inputCount,
                                       uint8_t* outputBuffer, int outputOffset)
{
    if (d->FCryptor)
        d->FCryptor->EncodeBuffer(inputBuffer + inputOffset, outputBuffer + outputOffset, inputCount);
    HmacAdd(d->FHMAC_Context, outputBuffer + outputOffset, size_t(inputCount));
    return inputCount;
}

QByteArray TAESCryptoTransform::GetFileStorageStartBlock()
{
    return FSaltValue + FPasswordVerificationValue;
}

bool TAESCryptoTransform::LoadFileStorageStartBlock(TStream& stream, int64_t offset)
{
    // The offset counts from the stream's current position, not its start.
    stream.Seek(offset, soCurrent);
    QByteArray salt(FKeyLengthBytes / 2, '\0');
    QByteArray verifier(2, '\0');
    if (stream.Read(salt.data(), salt.size()) != salt.size())
        return false;
    FSaltValue = salt;
    // The same password and salt need no second derivation: the coders restart.
    if (FSaltValue != d->DerivedSalt || FPassword != d->DerivedPassword || d->RawEncryptionKey.isEmpty())
        DeriveKeys();
    else
        StartCoders();
    if (stream.Read(verifier.data(), 2) != 2)
        return false;
    // Set last, because DeriveKeys puts the computed verifier in this field. CheckPassword needs
    // the stored one here to compare against.
    FPasswordVerificationValue = verifier;
    return true;
}

QByteArray TAESCryptoTransform::FinishHmac()
{
    THashDigest digest;
    HmacFinish(d->FHMAC_Context, digest);
    return QByteArray(reinterpret_cast<const char*>(digest), FAuthenticationCodeSize);
}

QByteArray TAESCryptoTransform::GetFileStorageEndBlock()
{
    if (FVersion == 1)
        return QByteArray();
    FAuthenticationCode = FinishHmac();
    return FAuthenticationCode;
}

bool TAESCryptoTransform::LoadFileStorageEndBlock(TStream& stream, int64_t offset)
{
    if (FVersion == 1)
        return true;
    stream.Seek(offset, soCurrent);
    FAuthenticationCode = QByteArray(FAuthenticationCodeSize, '\0');
    return stream.Read(FAuthenticationCode.data(), FAuthenticationCodeSize) == FAuthenticationCodeSize;
}

// Outside version 1, this closes the running HMAC, so the whole entry must have gone through
// DecryptBuffer and the stored code must be loaded first.
bool TAESCryptoTransform::IsDirItemCorrupted(const TDirItem& item, uint32_t crc32)
{
    if (FVersion == 1)
        return item.CentralDir.crc32 != crc32;
    return FinishHmac() != FAuthenticationCode;
}

TZFExtraFieldDataBlock TAESCryptoTransform::GetExtraFieldData() const
{
    TZFExtraFieldDataBlock block;
    block.headerID = 0x9901;
    block.dataSize = 7;
    // Key lengths of 16, 24 and 32 bytes become 1, 2 and 3. The two 16-bit values are written low
    // byte first: method 8 gives 08 00.
    const uint8_t strength = FKeyLengthBytes == 16 ? 1 : FKeyLengthBytes == 24 ? 2 : 3;
    const char data[7] = {char(FVersion & 0xFF), char(FVersion >> 8), 'A', 'E', char(strength),
                          char(FActualCompressionMethod & 0xFF), char(FActualCompressionMethod >> 8)};
    block.pData = QByteArray(data, 7);
    return block;
}
