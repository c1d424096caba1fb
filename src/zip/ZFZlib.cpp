/*
 * Wraps zlib for raw deflate data: the checks turn negative codes into exceptions, and TZFInflater
 * keeps one stream's state across calls. A caller alternates SetInput and Inflate, giving new
 * input once InputUsed is true, until the result is End or Failed.
 */
#include "zip/ZFZlib.h"

#include <zlib.h>

int ZCompressCheck(int code)
{
    if (code < 0)
        throw ECompressionError(QStringLiteral("error %1").arg(code));
    return code;
}

int ZDecompressCheck(int code)
{
    if (code < 0)
        throw EDecompressionError(QStringLiteral("error"));
    return code;
}

struct TZFInflater::Private {
    z_stream Stream{};
};

TZFInflater::TZFInflater() : d(std::make_unique<Private>())
{
    // The negative window size selects raw deflate, with no zlib header or checksum expected.
    ZDecompressCheck(inflateInit2(&d->Stream, -MAX_WBITS));
}

TZFInflater::~TZFInflater()
{
    inflateEnd(&d->Stream);
}

void TZFInflater::SetInput(const unsigned char* data, size_t count)
{
    d->Stream.next_in = const_cast<unsigned char*>(data);
    d->Stream.avail_in = uInt(count);
}

bool TZFInflater::InputUsed() const
{
    return d->Stream.avail_in == 0;
}

TZFInflater::TResult TZFInflater::Inflate(unsigned char* output, size_t room, size_t& produced, bool lastInput)
{
    d->Stream.next_out = output;
    d->Stream.avail_out = uInt(room);
    const int result = inflate(&d->Stream, Z_NO_FLUSH);
    produced = room - d->Stream.avail_out;
    switch (result) {
    case Z_STREAM_END:
        return TResult::End;
    case Z_OK:
        return TResult::More;
    case Z_BUF_ERROR:
        // No progress possible: the input ran out. At the end of the last piece this is the
        // end of data without a trailer; otherwise more input is needed.
        if (d->Stream.avail_in == 0)
            return lastInput && produced == 0 ? TResult::End : TResult::More;
        // With input left and nothing written, repeating the call would not help, so room must be
        // above 0.
        return produced ? TResult::More : TResult::Failed;
    default:
        return TResult::Failed;
    }
}
