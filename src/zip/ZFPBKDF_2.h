#pragma once
// PBKDF2 (HMAC over a registered hash) and TPBKDF2, the key generator of the AES transform.
//
// Thread-safety: objects belong to their caller.
#include "zip/ZFHash.h"

#include <QByteArray>

// 0 after filling dk; 1 when desc is nil, 2 when its digest length is 0.
int DeriveKeyPbkdf2(PHashDesc desc, const void* password, size_t passwordLength, uint8_t* dk, uint16_t dkLength,
                    int iterations, const void* salt, size_t saltLength);
// PBKDF2 with SHA-1.
void DeriveKeySha1(const void* password, size_t passwordLength, uint8_t* dk, uint16_t dkLength, int iterations,
                   const void* salt, size_t saltLength);

class TPBKDF2 {
public:
    // A new random salt of saltSize bytes, each byte 0 to 254.
    TPBKDF2(const QByteArray& password, int saltSize, int iterations);
    // A copy of the given salt.
    TPBKDF2(const QByteArray& password, const QByteArray& salt, int iterations);

    // cb derived bytes, straight from the password (no intermediate buffer, any length).
    QByteArray GetKeyBytes(int cb) const;
    QByteArray GetSaltValue() const { return FSaltValue; }
    int IterationCount() const { return FIterationNumber; }
    void Initialize() {}
    void Reset() {}

private:
    int FIterationNumber = 0;
    QByteArray FSaltValue;
    QByteArray FPassword;
};
