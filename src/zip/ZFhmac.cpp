/*
 * Computes HMAC with a hash descriptor: HmacStart feeds the padded key, HmacAdd the message, and
 * HmacFinish hashes the inner digest under the outer key. Without a descriptor HmacStart leaves
 * phashd null, and the other two then do nothing.
 */
#include "zip/ZFhmac.h"

#include <cstring>

void HmacStart(THMAC_Context& ctx, PHashDesc desc, const void* key, size_t keyLength)
{
    std::memset(&ctx, 0, sizeof ctx);
    if (!desc)
        return;
    ctx.phashd = desc;
    const size_t blockLength = desc->HBlockLen;
    if (keyLength > blockLength) {
        THashDigest digest;
        HashWhole(desc, digest, key, keyLength);
        std::memcpy(ctx.hmacbuf, digest, desc->HDigestlen);
    } else if (keyLength) {
        std::memcpy(ctx.hmacbuf, key, keyLength);
    }
    for (size_t i = 0; i < blockLength; ++i)
        ctx.hmacbuf[i] ^= 0x36;
    desc->HInit(ctx.hashctx);
    desc->HUpdateXL(ctx.hashctx, ctx.hmacbuf, blockLength);
}

void HmacAdd(THMAC_Context& ctx, const void* data, size_t length)
{
    if (ctx.phashd)
        ctx.phashd->HUpdateXL(ctx.hashctx, data, length);
}

void HmacFinish(THMAC_Context& ctx, THashDigest& digest)
{
    PHashDesc desc = ctx.phashd;
    if (!desc)
        return;
    desc->HFinal(ctx.hashctx, digest);
    // 0x6A is 0x36 ^ 0x5C, so it turns the inner pad into the outer one without the key: a key
    // byte 0x41 was stored as 0x77 and becomes 0x1D, which is 0x41 ^ 0x5C.
    for (int i = 0; i < desc->HBlockLen; ++i)
        ctx.hmacbuf[i] ^= 0x6A;
    desc->HInit(ctx.hashctx);
    desc->HUpdateXL(ctx.hashctx, ctx.hmacbuf, desc->HBlockLen);
    desc->HUpdateXL(ctx.hashctx, digest, desc->HDigestlen);
    desc->HFinal(ctx.hashctx, digest);
}
