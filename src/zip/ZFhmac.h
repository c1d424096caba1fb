#pragma once
// HMAC over any registered hash descriptor.
#include "zip/ZFHash.h"

struct THMAC_Context {
    THashContext hashctx;
    THashBuffer hmacbuf;
    PHashDesc phashd;
};

// Clears the context; with a descriptor, keys it (a key longer than the block is hashed first).
void HmacStart(THMAC_Context& ctx, PHashDesc desc, const void* key, size_t keyLength);
void HmacAdd(THMAC_Context& ctx, const void* data, size_t length);
void HmacFinish(THMAC_Context& ctx, THashDigest& digest);
