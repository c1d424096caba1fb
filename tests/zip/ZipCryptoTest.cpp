// The crypto and hash kit: SHA-1, HMAC and PBKDF2 against the published vectors, AES blocks,
// counter mode, traditional encryption, and the AES transform's blocks and extra field.
#include "platform/rtl/Classes.h"
#include "zip/ZFCipher.h"
#include "zip/ZFHash.h"
#include "zip/ZFPBKDF_2.h"
#include "zip/ZFhmac.h"
#include "zip/ZipArchiver.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>

namespace {

QByteArray Hex(const char* text)
{
    return QByteArray::fromHex(text);
}

// Hashes in one call. The digest buffer is raw bytes, so the 20 bytes of a SHA-1 result are copied
// out by explicit length; a zero byte inside does not end them.
QByteArray Sha1(const QByteArray& data)
{
    THashDigest digest;
    HashWhole(SHA1Descriptor(), digest, data.constData(), size_t(data.size()));
    return QByteArray(reinterpret_cast<const char*>(digest), 20);
}

// Runs the three HMAC steps in their required order: start with the key, add the data, finish into
// the digest. The context is local, so nothing carries over from one vector to the next.
QByteArray Hmac(const QByteArray& key, const QByteArray& data)
{
    THMAC_Context ctx;
    HmacStart(ctx, SHA1Descriptor(), key.constData(), size_t(key.size()));
    HmacAdd(ctx, data.constData(), size_t(data.size()));
    THashDigest digest;
    HmacFinish(ctx, digest);
    return QByteArray(reinterpret_cast<const char*>(digest), 20);
}

} // namespace

TEST(ZipHash, RegistryAndSha1)
{
    PHashDesc sha1 = LookupHashByNumber(3);
    ASSERT_NE(sha1, nullptr);
    // Lookup by name ignores case, and both spellings must yield the same descriptor pointer as
    // the lookup by number.
    EXPECT_EQ(LookupHashByName(QStringLiteral("sHa1")), sha1);
    EXPECT_EQ(LookupHashByName(QStringLiteral("SHA1")), sha1);
    // A name or number without a registered hash gives null rather than an exception, so callers
    // have to test the pointer.
    EXPECT_EQ(LookupHashByName(QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXY")), nullptr);
    EXPECT_EQ(LookupHashByNumber(9), nullptr);
    EXPECT_EQ(LookupHashByNumber(2), nullptr);
    EXPECT_EQ(sha1->HBlockLen, 64);
    EXPECT_EQ(sha1->HDigestlen, 20);
    EXPECT_EQ(Sha1("abc").toHex(), QByteArray("a9993e364706816aba3e25717850c26c9cd0d89d"));
    EXPECT_EQ(Sha1("").toHex(), QByteArray("da39a3ee5e6b4b0d3255bfef95601890afd80709"));
    // These 56 bytes plus the padding byte and the 8-byte length exceed 64, so the padding has to
    // spill into a second block.
    EXPECT_EQ(Sha1("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq").toHex(),
              QByteArray("84983e441c3bd26ebaae4aa1f95129e5e54670f1"));
    // Exactly 15625 blocks of 64 bytes, so the padding forms a block of its own.
    EXPECT_EQ(Sha1(QByteArray(1000000, 'a')).toHex(), QByteArray("34aa973cd4c4daa4f61eeb2bdbad27316534016f"));
}

// Registers a copy of SHA-1 as number 5 before anything was looked up: 0 when both tables
// find it afterwards and SHA-1 stays at 3.
static int RegisterBeforeAnyLookup()
{
    // Static because lookups are expected to return this very address: the registry refers to the
    // descriptor, which therefore has to outlive this call.
    static THashDesc custom = *SHA1Descriptor();
    // Number and name both differ from the original's, so the copy can be found in either table
    // without taking the place of SHA-1.
    custom.HAlgNum = 5;
    std::strcpy(custom.HName, "SHA1COPY");
    RegisterHashDescriptor(5, &custom);
    const bool kept = LookupHashByNumber(5) == &custom && LookupHashByName(QStringLiteral("sha1copy")) == &custom &&
                      LookupHashByNumber(3) == SHA1Descriptor();
    return kept ? 0 : 1;
}

// A descriptor that a caller registers stays in the registry, also when nothing was looked
// up before. The death-test style runs it in a fresh copy of this program, where no lookup
// ran yet.
TEST(ZipHashDeathTest, ADescriptorRegisteredBeforeAnyLookupStays)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child process reports through its exit code. _Exit ends it at once, without running
    // static destructors or exit handlers that might change the outcome.
    EXPECT_EXIT(std::_Exit(RegisterBeforeAnyLookup()), ::testing::ExitedWithCode(0), "");
}

TEST(ZipHash, HmacAndPbkdf2Vectors)
{
    // RFC 2202.
    EXPECT_EQ(Hmac(QByteArray(20, '\x0b'), "Hi There").toHex(), QByteArray("b617318655057264e28bc0b6fb378c8ef146be00"));
    EXPECT_EQ(Hmac("Jefe", "what do ya want for nothing?").toHex(),
              QByteArray("effcdf6ae5eb2fa2d27416d5f184df9c259a7c79"));
    // An 80-byte key is longer than the 64-byte block, so HMAC has to hash it first.
    EXPECT_EQ(Hmac(QByteArray(80, '\xaa'), "Test Using Larger Than Block-Size Key - Hash Key First").toHex(),
              QByteArray("aa4ae5e15272d00e95705637ce8a3b55ed402112"));
    // A 64-byte key is used as it is; a 65-byte key is its hash.
    const QByteArray key64(64, 'k');
    const QByteArray key65(65, 'k');
    // The two checks pin the limit from both sides. If hashing began at 64 bytes, this pair would
    // be equal; if it began only at 66, the next pair would differ.
    EXPECT_NE(Hmac(key64, "m"), Hmac(Sha1(key64), "m"));
    EXPECT_EQ(Hmac(key65, "m"), Hmac(Sha1(key65), "m"));

    // RFC 6070.
    struct Case {
        const char* Password;
        const char* Salt;
        int Iterations;
        int Length;
        const char* Key;
    };
    // The last case asks for 25 bytes. SHA-1 delivers 20 at a time, so a second block is derived
    // and only its first 5 bytes are used.
    const Case cases[] = {
        {"password", "salt", 1, 20, "0c0420aeb2698345cf5eac70bf2d83c965ad8ee6"},
        {"password", "salt", 2, 20, "ea600e44311f192490414fa62d3027f05da0c066"},
        {"password", "salt", 4096, 20, "4b26e5f19ecd8cad1b1bff6b7839d8b12183b633"},
        {"passwordPASSWORDpassword", "saltSALTsaltSALTsaltSALTsaltSALTsalt", 4096, 25,
         "3d2eec4fe41c849b80c8d83662c0e44a8b291a964cf2f07038"},
    };
    for (const Case& c : cases) {
        TPBKDF2 generator(c.Password, QByteArray(c.Salt), c.Iterations);
        EXPECT_EQ(generator.GetKeyBytes(c.Length).toHex(), QByteArray(c.Key)) << c.Iterations;
    }
    // The lengths are given explicitly because a plain C string would end at the zero byte: 9
    // bytes here and 5 for the salt. Cutting either one short would change the derived key.
    const QByteArray pass("pass\0word", 9);
    TPBKDF2 withNul(pass, QByteArray("sa\0lt", 5), 4096);
    EXPECT_EQ(withNul.GetKeyBytes(16).toHex(), QByteArray("56fa6aa75548099dcc37d7f03425e0c3"));
    // Passwords of any length: nothing is copied into a fixed buffer.
    TPBKDF2 longPassword(QByteArray(40000, 'p'), QByteArray("salt"), 1);
    // The password serves as the HMAC key, and beyond 64 bytes such a key is replaced by its hash.
    // So 40000 letters must derive the same key as their 20-byte SHA-1 digest.
    EXPECT_EQ(longPassword.GetKeyBytes(20), TPBKDF2(Sha1(QByteArray(40000, 'p')), QByteArray("salt"), 1).GetKeyBytes(20));

    // With a number in place of a salt, the generator draws that many random bytes itself.
    // GetSaltValue hands them out, since the same key cannot be derived again without them.
    TPBKDF2 random("pw", 16, 1000);
    const QByteArray salt = random.GetSaltValue();
    EXPECT_EQ(salt.size(), 16);
    EXPECT_NE(TPBKDF2("pw", 16, 1000).GetSaltValue(), salt);
    // Salt bytes take all 256 values: among 64 KiB of salt every value shows up.
    std::vector<bool> seen(256, false);
    // 4096 salts of 16 bytes make 65536 bytes, about 256 of each value on average. A value missing
    // by chance is practically impossible, so a gap means the generator does not cover the whole
    // byte range.
    for (int i = 0; i < 4096; ++i)
        for (char byte : TPBKDF2("pw", 16, 1000).GetSaltValue())
            seen[uint8_t(byte)] = true;
    EXPECT_EQ(std::count(seen.begin(), seen.end(), true), 256);
}

TEST(ZipCipher, RijndaelBlocksOfTheStandard)
{
    struct Case {
        const char* Key;
        const char* Cipher;
        int Rounds;
    };
    // The key's length selects the rounds: 16 bytes give 10, 24 give 12 and 32 give 14. All three
    // keys encrypt the same plain block.
    const Case cases[] = {
        {"000102030405060708090a0b0c0d0e0f", "69c4e0d86a7b0430d8cdb78070b4c55a", 10},
        {"000102030405060708090a0b0c0d0e0f1011121314151617", "dda97ca4864cdfe06eaf70a0ec0d7191", 12},
        {"000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f", "8ea2b7ca516745bfeafc49904b496089", 14},
    };
    for (const Case& c : cases) {
        TCipher_Rijndael cipher;
        const QByteArray key = Hex(c.Key);
        cipher.Init(key.constData(), int(key.size()), nullptr);
        EXPECT_EQ(cipher.Rounds(), c.Rounds);
        QByteArray block = Hex("00112233445566778899aabbccddeeff");
        // EncodeBlock and DecodeBlock work in place on a single 16-byte block, without mode or
        // feedback, so decoding directly afterwards must restore the input.
        cipher.EncodeBlock(reinterpret_cast<uint8_t*>(block.data()));
        EXPECT_EQ(block.toHex(), QByteArray(c.Cipher));
        cipher.DecodeBlock(reinterpret_cast<uint8_t*>(block.data()));
        EXPECT_EQ(block.toHex(), QByteArray("00112233445566778899aabbccddeeff"));
    }
    // Key lengths between the standard sizes are accepted: 20 bytes run with 12 rounds, as 24
    // bytes do. A key of 40 bytes gets no more than the 14 rounds of the longest standard size.
    TCipher_Rijndael twenty;
    const QByteArray key20(20, 'k');
    twenty.Init(key20.constData(), 20, nullptr);
    EXPECT_EQ(twenty.Rounds(), 12);
    TCipher_Rijndael longKey;
    const QByteArray key40(40, 'k');
    longKey.Init(key40.constData(), 40, nullptr);
    EXPECT_EQ(longKey.Rounds(), 14);
}

TEST(ZipCipher, CounterModeAndKeyBuffer)
{
    TCipher_Rijndael unkeyed;
    char byte = 0;
    try {
        // Coding without a key must throw instead of passing data through. Only ECipherException
        // is caught, so an exception of an unrelated type would fail the test as well.
        unkeyed.EncodeBuffer(&byte, &byte, 1);
        FAIL();
    } catch (const ECipherException& error) {
        EXPECT_EQ(error.ErrorCode(), 3);
        EXPECT_EQ(error.Message(),
                  QStringLiteral("TCipher_Rijndael is not initialized call Init() or InitKey() before."));
    }

    const QByteArray original = Hex("000102030405060708090a0b0c0d0e0f");
    QByteArray key = original;
    // The copy shares its bytes with original until one of them is modified. The changed address
    // checked below shows that the constructor wrote to a buffer of its own, which keeps original
    // usable for the later ciphers.
    const char* before = key.constData();
    TCipher_Rijndael cipher(key);
    EXPECT_NE(key, original);  // the caller's key is replaced by its encryption
    EXPECT_NE(key.constData(), before);
    EXPECT_EQ(key.size(), 16);
    cipher.SetMode(cmCTR);

    // 40 bytes are two and a half blocks, so the counter advances twice and the last block is used
    // only in part.
    QByteArray plain(40, '\0');
    for (int i = 0; i < 40; ++i)
        plain[i] = char(i * 7);
    QByteArray whole(40, '\0');
    cipher.EncodeBuffer(plain.constData(), whole.data(), 40);

    // Each constructor overwrites the key passed to it, so every further cipher needs a new copy
    // of the original.
    QByteArray key2 = original;
    TCipher_Rijndael pieces(key2);
    pieces.SetMode(cmCTR);
    QByteArray split = plain;
    // The pieces of 1, 15 and 24 bytes first stop inside a block, then exactly at its end, then
    // inside the third. The result matches the single call only if the unused part of the key
    // stream is kept between calls. Source and destination are also the same buffer here.
    pieces.EncodeBuffer(split.constData(), split.data(), 1);
    pieces.EncodeBuffer(split.constData() + 1, split.data() + 1, 15);
    pieces.EncodeBuffer(split.constData() + 16, split.data() + 16, 24);
    EXPECT_EQ(split, whole);

    // The counter starts at 1, little-endian in the first 8 bytes.
    TCipher_Rijndael reference;
    // Keyed with the original bytes, so the comparison also shows that the constructor keyed its
    // cipher before replacing the caller's key.
    reference.Init(original.constData(), 16, nullptr);
    QByteArray counter(16, '\0');
    counter[0] = 1;
    reference.EncodeBlock(reinterpret_cast<uint8_t*>(counter.data()));
    // Counter mode is an XOR with the encrypted counter, so the first 16 coded bytes follow from
    // the plain bytes and this one block.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(uint8_t(whole[i]), uint8_t(plain[i] ^ counter[i])) << i;

    QByteArray key3 = original;
    TCipher_Rijndael decoder(key3);
    decoder.SetMode(cmCTR);
    QByteArray back(40, '\0');
    decoder.DecodeBuffer(whole.constData(), back.data(), 40);
    EXPECT_EQ(back, plain);
}

TEST(ZipTraditional, KeysCrcAndRoundTrip)
{
    TZipKeys keys;
    // An empty password mixes in nothing and leaves the three starting constants as they are.
    InitZipKeys(QByteArray(), keys);
    EXPECT_EQ(keys.Key0, 0x12345678u);
    EXPECT_EQ(keys.Key1, 0x23456789u);
    EXPECT_EQ(keys.Key2, 0x34567890u);
    // The update function is the bare step: the caller supplies the initial 0xFFFFFFFF and inverts
    // the result. 0xCBF43926 is the well-known CRC-32 check value of these nine digits.
    EXPECT_EQ(~ZipCrc32Update(0xFFFFFFFF, "123456789", 9), 0xCBF43926u);

    QByteArray data("The quick brown fox jumps over the lazy dog");
    QByteArray buffer = data;
    InitZipKeys("secret", keys);
    EncryptZipRange(int(buffer.size()), 0, reinterpret_cast<uint8_t*>(buffer.data()), keys);
    EXPECT_NE(buffer, data);
    // The key stream depends on all bytes processed so far, so decryption has to begin from the
    // password state again and not from where encryption stopped.
    InitZipKeys("secret", keys);
    DecryptZipBuffer(reinterpret_cast<uint8_t*>(buffer.data()), size_t(buffer.size()), keys);
    EXPECT_EQ(buffer, data);
}

TEST(ZipAes, TransformBlocksAndExtraField)
{
    TDirItem item;
    // The arguments are the key bits, the version and the compression method; all three reappear
    // in the extra field below. The transform has to be initialised and given its key before its
    // start block is read.
    TAESCryptoTransform writer(256, 2, 8);
    writer.Initialize(Encryption, item);
    writer.GenerateKey("secret");
    // For a 256-bit key the start block is a 16-byte salt and a 2-byte password check. The end
    // block is the 10-byte authentication code.
    EXPECT_EQ(writer.GetFileStorageStartBlockSize(), 18);
    EXPECT_EQ(writer.GetFileStorageEndBlockSize(), 10);
    const QByteArray start = writer.GetFileStorageStartBlock();
    EXPECT_EQ(start.size(), 18);

    const TZFExtraFieldDataBlock extra = writer.GetExtraFieldData();
    QByteArray field;
    field.append(char(extra.headerID & 0xFF)).append(char(extra.headerID >> 8));
    field.append(char(extra.dataSize & 0xFF)).append(char(extra.dataSize >> 8));
    field += extra.pData;
    // Read little-endian: id 0x9901, 7 data bytes, version 2, the letters "AE", strength 3 for 256
    // bits and method 8.
    EXPECT_EQ(field.toHex(' '), QByteArray("01 99 07 00 02 00 41 45 03 08 00"));

    QByteArray plain(100, '\0');
    for (int i = 0; i < 100; ++i)
        plain[i] = char(i);
    QByteArray once(100, '\0');
    writer.EncryptBuffer(reinterpret_cast<const uint8_t*>(plain.constData()), 0, 100,
                         reinterpret_cast<uint8_t*>(once.data()), 0);
    // The code covers the encrypted bytes, so it can be fetched only after all of them have passed
    // through EncryptBuffer.
    const QByteArray code = writer.GetFileStorageEndBlock();
    EXPECT_EQ(code.size(), 10);

    // Reading the start block back: the same keys, chunks of any size, the same code.
    TMemoryStream stored;
    // Start block, data and code lie in the order in which the reader consumes them. Each load
    // below continues at the position where the previous read stopped.
    stored.WriteBuffer(start);
    stored.WriteBuffer(once);
    stored.WriteBuffer(code);
    stored.SetPosition(0);
    TAESCryptoTransform reader(256, 2, 8);
    reader.Initialize(Decryption, item);
    reader.GenerateKey("secret");
    // This brings in the writer's salt. Without it the reader would derive other keys and the
    // remaining checks would mean nothing, hence ASSERT.
    ASSERT_TRUE(reader.LoadFileStorageStartBlock(stored, 0));
    EXPECT_TRUE(reader.CheckPassword("secret", item));
    // The stored check is only two bytes, so a wrong password passes about once in 65536 tries,
    // and the salt changes with each run. Requiring that not both wrong passwords pass keeps the
    // test from failing by chance.
    EXPECT_FALSE(reader.CheckPassword("Secret", item) && reader.CheckPassword("other", item));
    QByteArray data(100, '\0');
    stored.ReadBuffer(data.data(), 100);
    QByteArray back(100, '\0');
    int offset = 0;
    // The pieces start at offsets 0, 1 and 16 and add up to 100, so decryption has to resume both
    // inside a block and at a block boundary.
    for (int piece : {1, 15, 84}) {
        reader.DecryptBuffer(reinterpret_cast<const uint8_t*>(data.constData()), offset, piece,
                             reinterpret_cast<uint8_t*>(back.data()), offset);
        offset += piece;
    }
    EXPECT_EQ(back, plain);
    // Must follow the decryption: the 100 data bytes have been read from the stream, which now
    // stands at the code, and the reader's own code has seen all the data.
    ASSERT_TRUE(reader.LoadFileStorageEndBlock(stored, 0));
    EXPECT_FALSE(reader.IsDirItemCorrupted(item, 0));

    // In version 1 this transform stores no code at the end, so damage is found by comparing CRCs:
    // 0x1235 against the recorded 0x1234 counts as corrupted. With 128 bits the salt shrinks to 8
    // bytes, which makes a start block of 10.
    TAESCryptoTransform version1(128, 1, 8);
    EXPECT_EQ(version1.GetFileStorageEndBlockSize(), 0);
    EXPECT_EQ(version1.GetFileStorageStartBlockSize(), 10);
    item.CentralDir.crc32 = 0x1234;
    EXPECT_TRUE(version1.IsDirItemCorrupted(item, 0x1235));
    EXPECT_FALSE(version1.IsDirItemCorrupted(item, 0x1234));
}

namespace {

TEST(ZipCipher, EveryModeRoundTripsWithAPartialBlock)
{
    const QByteArray key = Hex("000102030405060708090a0b0c0d0e0f");
    // 37 bytes are two full blocks and a tail of 5.
    QByteArray plain(37, '\0');
    for (int i = 0; i < plain.size(); ++i)
        plain[i] = char(i * 11 + 3);
    for (TCipherMode mode : {cmCTS, cmCBC, cmCFB, cmOFB, cmCTR, cmECB}) {
        // ECB has no chaining that could cover a tail, so it gets whole blocks only: 32 of the 37
        // bytes.
        const QByteArray data = mode == cmECB ? plain.left(32) : plain;
        TCipher_Rijndael encoder;
        encoder.Init(key.constData(), 16, nullptr);
        encoder.SetMode(mode);
        QByteArray coded(data.size(), '\0');
        encoder.EncodeBuffer(data.constData(), coded.data(), int(data.size()));
        EXPECT_NE(coded, data) << mode;
        TCipher_Rijndael decoder;
        decoder.Init(key.constData(), 16, nullptr);
        decoder.SetMode(mode);
        QByteArray back = coded;
        // Chained modes need the previous coded block to decode the next one. Decoding in place
        // overwrites that block, so the cipher has to save it first.
        decoder.DecodeBuffer(back.constData(), back.data(), int(back.size()));  // in place
        EXPECT_EQ(back, data) << mode;
    }

    // Without a vector the vector is E(FF x 16): a lone byte in CTS is coded with E(vector).
    TCipher_Rijndael reference;
    reference.Init(key.constData(), 16, nullptr);
    // The first encoding turns the FF bytes into the default vector and the second encrypts that
    // vector. Coding a zero byte then exposes the key stream, because zero XOR the stream is the
    // stream itself. The cipher is left in its initial mode, which is CTS.
    QByteArray block(16, '\xFF');
    reference.EncodeBlock(reinterpret_cast<uint8_t*>(block.data()));
    reference.EncodeBlock(reinterpret_cast<uint8_t*>(block.data()));
    TCipher_Rijndael cts;
    cts.Init(key.constData(), 16, nullptr);
    char zero = 0;
    cts.EncodeBuffer(&zero, &zero, 1);
    EXPECT_EQ(zero, block[0]);

    // The MAC modes write nothing and move only the feedback.
    for (TCipherMode mac : {cmCTSMAC, cmCBCMAC, cmCFBMAC}) {
        TCipher_Rijndael fresh, moved;
        fresh.Init(key.constData(), 16, nullptr);
        moved.Init(key.constData(), 16, nullptr);
        // Both ciphers have the same key, but only this one runs a MAC mode first. After both
        // switch to CBC, different output for the same block shows that the feedback has moved and
        // that SetMode did not reset it.
        moved.SetMode(mac);
        QByteArray untouched = plain;
        moved.EncodeBuffer(untouched.constData(), untouched.data(), int(untouched.size()));
        EXPECT_EQ(untouched, plain) << mac;
        QByteArray a = plain, b = plain;
        fresh.SetMode(cmCBC);
        moved.SetMode(cmCBC);
        fresh.EncodeBuffer(a.constData(), a.data(), 16);
        moved.EncodeBuffer(b.constData(), b.data(), 16);
        EXPECT_NE(a, b) << mac;
    }
}

// In ECB a last partial block is coded over the start of the work buffer as it stands: the
// rest of that block is what the buffer last held, here the CTS output of a full block.
TEST(ZipCipher, AnEcbTailIsCodedOverTheWorkBufferAsItStands)
{
    const QByteArray key = Hex("000102030405060708090a0b0c0d0e0f");
    const QByteArray zero(16, '\0');
    const QByteArray block = Hex("00112233445566778899aabbccddeeff");
    const QByteArray tail = Hex("a1b2c3d4");
    // Takes its argument by value and encrypts that copy as one bare block, so the caller's data
    // stays unchanged and no feedback is involved.
    const auto encrypt = [&](QByteArray data) {
        TCipher_Rijndael reference;
        reference.Init(key.constData(), 16, zero.constData());
        reference.EncodeBlock(reinterpret_cast<uint8_t*>(data.data()));
        return data;
    };

    TCipher_Rijndael cipher;
    cipher.Init(key.constData(), 16, zero.constData());
    QByteArray coded(16, '\0');
    // With a zero vector the XOR changes nothing, so the CTS output of the first block is exactly
    // E(block).
    cipher.EncodeBuffer(block.constData(), coded.data(), 16);  // CTS: the work buffer holds E(block)
    cipher.SetMode(cmECB);
    QByteArray codedTail(4, '\0');
    cipher.EncodeBuffer(tail.constData(), codedTail.data(), 4);
    // The expected block is the 4 tail bytes followed by the last 12 bytes of E(block). It is
    // encrypted as a whole, and only its first 4 bytes are handed out.
    EXPECT_EQ(codedTail, encrypt(tail + encrypt(block).mid(4)).left(4));
}

// The password form: chained to another protection, and keyed as a text key is.
TEST(ZipCipher, ThePasswordConstructorKeysAndChains)
{
    auto inner = std::make_shared<TCipher_Rijndael>(QByteArray("inner"), nullptr);
    inner->SetMode(cmCBC);
    TCipher_Rijndael outer(QByteArray("outer"), inner);
    EXPECT_EQ(outer.Protection(), inner);
    outer.SetMode(cmCBC);
    QByteArray chained(16, 'p');
    // CodeBuffer runs the data through the whole chain, whereas EncodeBuffer below applies a
    // single cipher. When encoding, the outer cipher comes first and the inner one codes its
    // result; the expected value is built in that order.
    outer.CodeBuffer(chained.data(), 16, paEncode);

    TCipher_Rijndael first, second;
    first.InitKey(QByteArray("outer"), nullptr);
    second.InitKey(QByteArray("inner"), nullptr);
    first.SetMode(cmCBC);
    second.SetMode(cmCBC);
    QByteArray expected(16, 'p');
    first.EncodeBuffer(expected.constData(), expected.data(), 16);
    second.EncodeBuffer(expected.constData(), expected.data(), 16);
    EXPECT_EQ(chained, expected);

    // An empty password leaves the cipher without a key.
    TCipher_Rijndael unkeyed(QByteArray(), nullptr);
    char byte = 0;
    EXPECT_THROW(unkeyed.EncodeBuffer(&byte, &byte, 1), ECipherException);
}

TEST(ZipCipher, TextFormatNames)
{
    const struct {
        int Format;
        const char* Name;
        const char* ShortName;
    } cases[] = {
        {fmtCOPY, "copy Input to Output", "copy Input to Output"},
        {fmtHEX, "Hexadecimal", "HEX"},
        {fmtHEXL, "Hexadecimal lowercase", "HEXL"},
        {fmtMIME64, "MIME Base 64", "MIME64"},
        {fmtUU, "UU Coding", "UU"},
        {fmtXX, "XX Coding", "XX"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(StringFormatName(c.Format), QString::fromLatin1(c.Name)) << c.Format;
        EXPECT_EQ(StringFormatShortName(c.Format), QString::fromLatin1(c.ShortName)) << c.Format;
    }
    // An unknown format number throws instead of falling back to a default name.
    EXPECT_THROW(StringFormatName(77), EStringFormat);
}

TEST(ZipHash, Md4AndRipeMd256Vectors)
{
    struct Case {
        const char* Text;
        const char* Md4;
        const char* RipeMd256;
    };
    // The texts are 0, 3 and 14 bytes long, so each fits into one block with its padding. MD4
    // gives 16 bytes and RIPEMD-256 gives 32.
    for (const Case& c : {Case{"", "31d6cfe0d16ae931b73c59d7e0c089c0",
                               "02ba4c4e5f8ecd1877fc52d64d30e37a2d9774fb1e5d026380ae0168e3c5522d"},
                          Case{"abc", "a448017aaf21d8525fc10ae87aa6729d",
                               "afbd6e228b9d8cbbcef5ca2d03e6dba10ac0bc7dcbe4680e1e42d2e975459b65"},
                          Case{"message digest", "d9130a8164549fe818874806e1c7014b",
                               "87e971759a1ce47a514d5c914c392c9018c7c46bc14465554afcdf54a5070c0e"}}) {
        const QByteArray text(c.Text);
        EXPECT_EQ(THash_MD4().CalcBuffer(text.constData(), int(text.size())).toHex(), QByteArray(c.Md4));
        EXPECT_EQ(THash_RipeMD256().CalcBuffer(text.constData(), int(text.size())).toHex(), QByteArray(c.RipeMd256));
    }
    // A million "a": many blocks through the buffer.
    const QByteArray million(1000000, 'a');
    EXPECT_EQ(THash_RipeMD256().CalcBuffer(million.constData(), int(million.size())).toHex(),
              QByteArray("ac953744e10e31514c150d4d8d7b677342e33399788296e43ae4850ce4f97978"));
    try {
        // The base class has no digest of its own, so asking for one has to throw instead of
        // returning empty bytes.
        THash().DigestKey();
        ADD_FAILURE();
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Not implemented 14");
    }
}

} // namespace

namespace {

QByteArray ReadAll(const QString& name)
{
    QFile file(name);
    // An unreadable file yields a marker text, so a comparison fails visibly instead of matching
    // an expected empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<unreadable>");
}

void WriteAll(const QString& name, const QByteArray& data)
{
    QFile file(name);
    // ASSERT leaves only this helper; the calling test goes on. The file is flushed and closed
    // when the QFile goes out of scope, so it is complete once the helper returns.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(data);
}

TEST(ZipHash, StreamFileAndStringForms)
{
    QTemporaryDir folder;
    const QString name = folder.filePath("million.bin");
    const QByteArray million(1000000, 'a');
    WriteAll(name, million);
    const QByteArray millionRipe = Hex("ac953744e10e31514c150d4d8d7b677342e33399788296e43ae4850ce4f97978");
    TMemoryStream abc;
    // The surrounding letters reveal a wrong start or length: position 2 with 3 bytes selects
    // "abc". A length of -1 hashes all 7 bytes from the beginning, although the position was set
    // to 5.
    abc.WriteBuffer("xxabcyy", 7);
    struct Case {
        const char* Form;
        std::function<QByteArray()> Digest;
        QByteArray Expected;
    };
    // The lambdas run only in the loop below. Those that share the stream set its position
    // themselves, so they do not depend on where an earlier case left it.
    const std::vector<Case> cases{
        {"string", [] { return THash_MD4().CalcString("abc"); }, Hex("a448017aaf21d8525fc10ae87aa6729d")},
        {"stream part", [&] { abc.SetPosition(2); return THash_MD4().CalcStream(abc, 3, fmtCOPY); },
         Hex("a448017aaf21d8525fc10ae87aa6729d")},
        {"stream whole from 0", [&] { abc.SetPosition(5); return THash_MD4().CalcStream(abc, -1); },
         THash_MD4().CalcBuffer("xxabcyy", 7)},
        {"file in pieces", [&] { return THash_RipeMD256().CalcFile(name); }, millionRipe},
        {"stream in pieces", [&] {
             TMemoryStream stream;
             stream.WriteBuffer(million);
             return THash_RipeMD256().CalcStream(stream, -1);
         }, millionRipe},
        {"digest of this object", [] {
             THash_MD4 hash;
             // Init, Calc and Done have to run in this order, and the digest is valid after Done.
             // Splitting the text into "ab" and "c" must not affect it.
             hash.Init();
             hash.Calc("ab", 2);
             hash.Calc("c", 1);
             hash.Done();
             return hash.DigestStr();
         }, Hex("a448017aaf21d8525fc10ae87aa6729d")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.Digest().toHex(), c.Expected.toHex()) << c.Form;
    // Only the copy format has an alphabet in this build.
    try {
        THash_MD4().CalcString("abc", fmtHEX);
        ADD_FAILURE();
    } catch (const Exception& error) {
        EXPECT_EQ(error.Message(), "Not Implemented 2");
    }
}

TEST(ZipCipher, StreamAndFileCodingMatchesOneBuffer)
{
    const QByteArray key = Hex("000102030405060708090a0b0c0d0e0f");
    QByteArray plain(3 * 4096 + 21, '\0');  // pieces of 4096 and a partial last block
    // i * 7 alone would repeat every 256 bytes. Adding i / 251 shifts the pattern, so swapped or
    // repeated pieces of 4096 would not go unnoticed.
    for (int i = 0; i < plain.size(); ++i)
        plain[i] = char(i * 7 + i / 251);
    QTemporaryDir folder;
    for (TCipherMode mode : {cmCTS, cmCBC, cmCFB, cmOFB, cmCTR}) {
        TCipher_Rijndael whole;
        whole.Init(key.constData(), 16, nullptr);
        whole.SetMode(mode);
        QByteArray expected(plain.size(), '\0');
        // One call over the whole buffer is the reference that every piecewise form below has to
        // match.
        whole.EncodeBuffer(plain.constData(), expected.data(), int(plain.size()));

        // Memory stream to memory stream, with the progress reports.
        TCipher_Rijndael cipher;
        cipher.Init(key.constData(), 16, nullptr);
        cipher.SetMode(mode);
        std::vector<std::pair<qint64, qint64>> reports;
        // The callback is global and refers to locals of this iteration, so it has to be cleared
        // before they go out of scope.
        SetProtectionProgress([&](TProtection& protection, qint64 position, qint64 total) {
            EXPECT_EQ(&protection, &cipher);
            reports.emplace_back(position, total);
        });
        TMemoryStream source;
        source.WriteBuffer(plain);
        TMemoryStream dest;
        // Four bytes already in the destination show that coding writes from the current position
        // and leaves what lies before it alone.
        dest.WriteBuffer("head", 4);
        cipher.CodeStream(source, dest, -1, paEncode);
        SetProtectionProgress(nullptr);
        dest.SetPosition(0);
        QByteArray written(dest.Size(), '\0');
        dest.ReadBuffer(written.data(), written.size());
        EXPECT_EQ(written, "head" + expected) << mode;
        const qint64 total = plain.size();
        // One report per piece of 4096, one for the last 21 bytes at 12309, and a closing report
        // of zeros.
        const std::vector<std::pair<qint64, qint64>> wanted{
            {4096, total}, {8192, total}, {12288, total}, {total, total}, {0, 0}};
        EXPECT_EQ(reports, wanted) << mode;

        // A file coded in place, then decoded into a longer existing file, which is cut. New
        // ciphers: the counter of cmCTR runs on from call to call.
        const auto fresh = [&] {
            auto next = std::make_unique<TCipher_Rijndael>();
            next->Init(key.constData(), 16, nullptr);
            next->SetMode(mode);
            return next;
        };
        const QString name = folder.filePath("data.bin");
        const QString out = folder.filePath("out.bin");
        WriteAll(name, plain);
        // The file starts out 999 bytes too long, so any "z" left at the end would show that it
        // was not cut.
        WriteAll(out, QByteArray(plain.size() + 999, 'z'));
        // An empty destination name means that the file is coded in place.
        fresh()->CodeFile(name, QString(), paEncode);
        EXPECT_EQ(ReadAll(name), expected) << mode;
        fresh()->CodeFile(name, out, paDecode);
        EXPECT_EQ(ReadAll(out), plain) << mode;
        EXPECT_EQ(ReadAll(name), expected) << mode;
    }
}

TEST(ZipCipher, TextKeysStringsAndTheCipherList)
{
    // A text key keys the cipher with its RIPEMD-256 digest.
    TCipher_Rijndael byText;
    byText.InitKey(QByteArray("password"), nullptr);
    TCipher_Rijndael byDigest;
    const QByteArray digest = THash_RipeMD256().CalcBuffer("password", 8);
    // The digest has 32 bytes, so a text key of any length results in a 256-bit key.
    byDigest.Init(digest.constData(), 32, nullptr);
    QByteArray a(16, 'x'), b(16, 'x');
    byText.SetMode(cmCBC);
    byDigest.SetMode(cmCBC);
    byText.EncodeBuffer(a.constData(), a.data(), 16);
    byDigest.EncodeBuffer(b.constData(), b.data(), 16);
    EXPECT_EQ(a, b);

    // Strings in the copy format round-trip; empty stays empty.
    TCipher_Rijndael coder;
    coder.InitKey(QByteArray("k"), nullptr);
    const QByteArray coded = coder.CodeString("some text", paEncode, fmtCOPY);
    EXPECT_NE(coded, "some text");
    // The same object decodes what it has just encoded. That works only if each call starts from
    // the initial vector and not from the feedback the previous call left behind.
    EXPECT_EQ(coder.CodeString(coded, paDecode, fmtCOPY), "some text");
    // Empty input returns before the format is looked at; otherwise fmtHEX would throw here.
    EXPECT_EQ(coder.CodeString(QByteArray(), paEncode, fmtHEX), QByteArray());

    EXPECT_EQ(CipherList(), QStringList{"Rijndael="});
    RegisterCipher("TCipher_Rijndael", "AES");
    EXPECT_EQ(CipherList(), QStringList{"Rijndael=AES"});
    // The registry is shared by the whole program, so the empty name restores the state that the
    // first check in this block expects.
    RegisterCipher("TCipher_Rijndael", QString());
}

// Every "Not implemented" failure of the kit, with its exact text.
TEST(ZipCipher, NotImplementedTexts)
{
    TCipher_Rijndael cipher;
    cipher.InitKey(QByteArray("k"), nullptr);
    char byte = 0;
    const std::vector<std::pair<std::function<void()>, const char*>> cases{
        {[] { StrToFormat("x", fmtHEX); }, "Not Implemented 2"},
        {[] { FormatToStr("x", fmtHEX); }, "Not Implemented 2"},
        {[] { StrToFormat("x", fmtHEXL); }, "Not implemented 3"},
        {[] { FormatToStr("x", fmtHEXL); }, "Not Implemented 2"},
        {[] { StrToFormat("x", fmtMIME64); }, "Not Implemented 4"},
        {[] { FormatToStr("x", fmtMIME64); }, "Not Implemented 4"},
        {[] { StrToFormat("x", fmtUU); }, "Not implemented 5"},
        {[] { FormatToStr("x", fmtUU); }, "Not implemented 5"},
        {[] { StrToFormat("x", fmtXX); }, "Not implemented 6"},
        {[] { FormatToStr("x", fmtXX); }, "Not implemented 6"},
        {[] { SwapIntegerBuffer(nullptr, nullptr, 1); }, "Not implemented 8"},
        {[&] { cipher.CodeBuffer(&byte, 1, paWipe); }, "Not implemented 12"},
        {[&] { ProtectionIdentity(cipher); }, "Not implemented 13"},
        {[&] { cipher.SelfTest(); }, "Not implemented 14"},
        {[] { THash().DigestKey(); }, "Not implemented 14"},
        {[] { THash().SelfTestVector(); }, "Not implemented 14"},
        {[&] { cipher.SelfTestVector(); }, "Not implemented 20"},
        {[] { THash_MD4().SelfTestVector(); }, "Not implemented 28"},
        {[] { THash_RipeMD256().SelfTestVector(); }, "Not implemented 31"},
        {[] { StrToFormat("x", 77); }, "String Format \"77\" not exists."},
    };
    // ADD_FAILURE records a missing exception and lets the loop go on, so one run reports every
    // case that does not match.
    for (const auto& [operation, text] : cases) {
        try {
            operation();
            ADD_FAILURE() << text;
        } catch (const Exception& error) {
            EXPECT_EQ(error.Message(), QString::fromLatin1(text));
        }
    }
    EXPECT_EQ(StrToFormat("bytes", fmtCOPY), "bytes");
    EXPECT_EQ(StrToFormat(QByteArray(), fmtHEX), QByteArray());
    // Unlike 77, the number -1 is accepted and stands for the copy format.
    EXPECT_EQ(StringFormatName(-1), "copy Input to Output");
    EXPECT_EQ(SwapInteger(0x11223344), 0x44332211u);
}

} // namespace
