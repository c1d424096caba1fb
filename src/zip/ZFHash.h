#pragma once
// Hash descriptors and their registry (by number 0 to 8 and by name), with SHA-1 registered
// as algorithm number 3. HMAC (ZFhmac) and PBKDF2 (ZFPBKDF_2) work over any descriptor.
//
// Thread-safety: the registry is written at start-up (and by callers before they hash) and
// read afterwards; contexts belong to their caller.
#include <QByteArray>
#include <QString>
#include <cstdint>

inline constexpr uint16_t C_HashSig = 15738;       // 0x3D7A
inline constexpr int32_t C_HashVers = 0x00010003;
inline constexpr int MaxBlockLen = 128;
inline constexpr int MaxDigestLen = 64;
inline constexpr int MaxStateLen = 16;

using THashState = uint32_t[MaxStateLen];
using THashBuffer = uint8_t[MaxBlockLen];
using THashDigest = uint8_t[MaxDigestLen];

struct THashContext {
    THashState Hash;
    uint64_t MLen[2];  // the message length in bits (low word first)
    THashBuffer Buffer;
    int Index;
};

using HashInitProc = void (*)(THashContext& context);
using HashFinalProc = void (*)(THashContext& context, THashDigest& digest);
using HashUpdateXLProc = void (*)(THashContext& context, const void* message, size_t length);

using THashName = char[20];  // up to 19 characters and a NUL

struct THashDesc {
    uint16_t HSig;
    uint16_t HDSize;
    int32_t HDVersion;
    uint16_t HBlockLen;
    uint16_t HDigestlen;
    HashInitProc HInit;
    HashFinalProc HFinal;
    HashUpdateXLProc HUpdateXL;
    int32_t HAlgNum;
    THashName HName;
    const int32_t* HPtrOID;
    uint16_t HLenOID;
};
using PHashDesc = const THashDesc*;

inline constexpr uint16_t HashDescSize = 80;
inline constexpr int _SHA1 = 3;

// Stores desc at algNum when it is a valid descriptor of that number; otherwise nothing.
void RegisterHashDescriptor(uint8_t algNum, PHashDesc desc);
PHashDesc LookupHashByNumber(uint8_t algNum);
// The name is cut to 19 characters and compared without ASCII case.
PHashDesc LookupHashByName(const QString& name);
// HInit, HUpdateXL, HFinal in one call (nothing when desc is not valid).
void HashWhole(PHashDesc desc, THashDigest& digest, const void* message, size_t length);

// The unit's start-up: SHA-1 as number 3 (the table holds it from the program's load on, so
// lookups never clear what callers registered).
void InitializeZFHash();
// The SHA-1 descriptor.
PHashDesc SHA1Descriptor();
