#pragma once
// The engine's zlib binding: result checks that turn zlib's negative results into the
// binding's own exceptions, and a raw-deflate decompressor that the extraction streams
// through.
//
// Thread-safety: an inflater belongs to one thread; the checks are pure.
#include "platform/rtl/SysUtils.h"

#include <cstddef>
#include <memory>

WL_EXCEPTION(EZlibError, Exception)
WL_EXCEPTION(ECompressionError, EZlibError)
WL_EXCEPTION(EDecompressionError, EZlibError)

// Returns code when it is 0 or more; a negative code raises ECompressionError "error <code>".
int ZCompressCheck(int code);
// Returns code when it is 0 or more; a negative code raises EDecompressionError "error".
int ZDecompressCheck(int code);

// Raw deflate data (no zlib header or trailer) inflated piece by piece.
class TZFInflater {
public:
    enum class TResult { More, End, Failed };

    // Raises EDecompressionError when zlib cannot start.
    TZFInflater();
    ~TZFInflater();
    TZFInflater(const TZFInflater&) = delete;
    TZFInflater& operator=(const TZFInflater&) = delete;

    // Hands the next input; the bytes must stay valid until Inflate has used them.
    void SetInput(const unsigned char* data, size_t count);
    bool InputUsed() const;
    // Inflates into output (room bytes); produced receives the count. More: call again
    // (with more input when InputUsed), End: the deflate data ended, Failed: damaged data.
    // A buffer error with all input used is the normal end of data that carries no trailer,
    // so lastInput marks the final input piece.
    TResult Inflate(unsigned char* output, size_t room, size_t& produced, bool lastInput);

private:
    struct Private;
    std::unique_ptr<Private> d;
};
