#pragma once
// Block ciphers of the kit: the cipher base with its chaining state and TCipher_Rijndael
// (AES). The AES transform of the archive engine uses it in counter mode.
//
// Error model: coding before a key is set raises ECipherException code 3
// "<class> is not initialized call Init() or InitKey() before.".
// Thread-safety: an object belongs to one thread.
#include "zip/ZFDecUtil.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <memory>

enum TCipherMode { cmCTS, cmCBC, cmCFB, cmOFB, cmCTR, cmECB, cmCTSMAC, cmCBCMAC, cmCFBMAC };

class TCipher : public TProtection {
public:
    ~TCipher() override;

    virtual QString ClassName() const = 0;
    TCipherMode Mode() const { return FMode; }
    void SetMode(TCipherMode mode) { FMode = mode; }
    bool Initialized() const { return FFlags & 2; }
    int BufSize() const { return FBufSize; }
    int KeySize() const { return FKeySize; }

    // Builds the key schedule from key (cut to the maximum key size), then SetVector.
    virtual void Init(const void* key, int size, const void* iVector) = 0;
    // Init with the first key bytes, then replaces key by its encryption in the current mode
    // (the caller's copy is wiped), Done, and marks the key as set.
    void InitKey(QByteArray& key, const void* iVector);
    // iVector (BufSize bytes) becomes the vector, or the vector is encoded in place when nil;
    // the feedback starts from it.
    virtual void SetVector(const void* iVector);
    // Keeps the feedback and restores it from the vector.
    virtual void Done();
    // Wipes vector, feedback, work buffer, key schedule and counter; clears both flags.
    virtual void Protect();

    void EncodeBuffer(const void* source, void* dest, int size);
    void DecodeBuffer(const void* source, void* dest, int size);
    // A text key: hashed with RIPEMD-256, the digest (cut to the maximum key size) keys the
    // cipher and is wiped, the key flag is set.
    void InitKey(const QByteArray& textKey, const void* iVector);
    // Codes source (decoding first reads it in the text format) and, encoding, gives the
    // result in that format; an empty source gives an empty result.
    QByteArray CodeString(const QByteArray& source, TPAction action, int format);
    // Not part of this build: "Not implemented 14" and the class's self-test text.
    void SelfTest();
    virtual QByteArray SelfTestVector() const;

    virtual void EncodeBlock(uint8_t* data) = 0;
    virtual void DecodeBlock(uint8_t* data) = 0;

protected:
    // protection codes the data after this cipher.
    TCipher(int bufSize, int keySize, int userSize, std::shared_ptr<TProtection> protection = nullptr);
    void SetFlagBit(int index, bool value);
    void CodeBlock(void* buffer, int size, TPAction action) override;
    // Both check the key, restore the feedback (Done) and refuse wiping ("Not implemented 12").
    void StartCoding(TPAction action) override;
    void FinishCoding(TPAction action) override;

    TCipherMode FMode = cmCTS;
    int FKeySize;
    int FBufSize;
    int FUserSize;
    QByteArray FBuffer;
    QByteArray FVector;
    QByteArray FFeedback;
    QByteArray FUser;
    unsigned FFlags = 0;
    int ctrMode_Position;
    QByteArray ctrMode_EncryptionBlock;
    QByteArray ctrMode_Nonce;

private:
    void CheckInitialized() const;
    // EncodeBuffer (encode) or DecodeBuffer in the current mode.
    void CodeInMode(const void* source, void* dest, int size, bool encode);
    void CtsCode(const uint8_t* source, uint8_t* dest, int size, bool encode);
    void CounterCode(const uint8_t* source, uint8_t* dest, int size);
    // Full blocks chained through the last output; a partial last block as in cmCTS.
    void CbcCode(const uint8_t* source, uint8_t* dest, int size, bool encode, bool writeOutput);
    // 8-bit feedback: the cipher text byte (CFB) or the key-stream byte (OFB) shifts in.
    void ByteFeedbackCode(const uint8_t* source, uint8_t* dest, int size, bool encode, bool outputFeedback,
                          bool writeOutput);
    void EcbCode(const uint8_t* source, uint8_t* dest, int size, bool encode);
};

class TCipher_Rijndael : public TCipher {
public:
    TCipher_Rijndael();
    // Keyed at once (InitKey with the key buffer, which it replaces).
    TCipher_Rijndael(QByteArray& key);
    // Chained to protection, and keyed with the text key password unless it is empty.
    TCipher_Rijndael(const QByteArray& password, std::shared_ptr<TProtection> protection);
    ~TCipher_Rijndael() override;

    QString ClassName() const override { return QStringLiteral("TCipher_Rijndael"); }
    void Init(const void* key, int size, const void* iVector) override;
    void EncodeBlock(uint8_t* data) override;
    void DecodeBlock(uint8_t* data) override;
    QByteArray SelfTestVector() const override;
    int Rounds() const { return FRounds; }

private:
    int FRounds = 0;
};

// The kit's hashes: a base that hashes nothing, MD4, and RIPEMD-256 on MD4's block handling.
class THash : public TProtection {
public:
    ~THash() override;
    virtual void Init() {}
    virtual void Calc(const void* data, int size);
    virtual void Done() {}
    // Raises "Not implemented 14" in the base.
    virtual QByteArray DigestKey() const;
    virtual int DigestKeySize() const { return 0; }
    // The digest of one buffer in a new object of the same class.
    QByteArray CalcBuffer(const void* data, int size);
    // This object's digest in a text format (-1: the default format).
    QByteArray DigestStr(int format = -1) const;
    // Digests in a text format, each hashed in a new object of the same class: a string, the
    // whole of a file, or size bytes of a stream from its position (size < 0: all from 0),
    // read in 4096-byte pieces.
    QByteArray CalcString(const QByteArray& data, int format = -1);
    QByteArray CalcFile(const QString& fileName, int format = -1);
    QByteArray CalcStream(TStream& stream, qint64 size, int format = -1);
    // Not part of this build: "Not implemented 14", or the class's own self-test text.
    virtual QByteArray SelfTestVector() const;

protected:
    virtual std::unique_ptr<THash> NewInstance() const { return std::make_unique<THash>(); }
};

class THash_MD4 : public THash {
public:
    void Init() override;
    void Calc(const void* data, int size) override;
    void Done() override;
    QByteArray DigestKey() const override;
    int DigestKeySize() const override { return 16; }
    QByteArray SelfTestVector() const override;

protected:
    std::unique_ptr<THash> NewInstance() const override { return std::make_unique<THash_MD4>(); }
    virtual void TransformBlock(const uint32_t* block);
    uint32_t FCount = 0;
    uint8_t FBuffer[64] = {};
    uint32_t FDigest[10] = {};
};

class THash_RipeMD256 : public THash_MD4 {
public:
    void Init() override;
    QByteArray DigestKey() const override;
    int DigestKeySize() const override { return 32; }
    QByteArray SelfTestVector() const override;

protected:
    std::unique_ptr<THash> NewInstance() const override { return std::make_unique<THash_RipeMD256>(); }
    void TransformBlock(const uint32_t* block) override;
};

// The cipher list: one "name=description" line per registered class; registering a class
// again replaces its line. Rijndael is registered at start with an empty description.
void RegisterCipher(const QString& className, const QString& description, const QString& name = QString());
QStringList CipherList();
