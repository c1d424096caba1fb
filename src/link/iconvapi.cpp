/*
 * Converts charsets through three iconv entry points held in process-wide pointers. Opening a
 * conversion loads the pointers on demand, and converting uses them only while they are set.
 * Pointers and flag change together under one lock, while the state of a conversion lives in its
 * handle. IconvConvert takes a whole buffer: it repeats the call until the input is used up or
 * cannot go on, then flushes the encoder.
 */
#include "link/iconvapi.h"

#include <algorithm>
#include <cerrno>
#include <iconv.h>

std::atomic<bool> IconvLibraryAbsent{false};

namespace {

// The entry points, taken at first use.
using TOpen = iconv_t (*)(const char*, const char*);
using TConvert = size_t (*)(iconv_t, char**, size_t*, char**, size_t*);
using TClose = int (*)(iconv_t);

bool Loaded = false;
TOpen OpenEntry = nullptr;
TConvert ConvertEntry = nullptr;
TClose CloseEntry = nullptr;

}  // namespace

TCriticalSection& IconvLock()
{
    static TCriticalSection lock;
    return lock;
}

bool LoadIconvLibrary()
{
    // Tested ahead of the pointers, so setting the flag blocks new opens even after a successful
    // load.
    if (IconvLibraryAbsent)
        return false;
    IconvLock().Enter();
    if (!Loaded) {
        OpenEntry = &::iconv_open;
        ConvertEntry = &::iconv;
        CloseEntry = &::iconv_close;
        Loaded = true;
    }
    IconvLock().Leave();
    return true;
}

void UnloadIconvLibrary()
{
    IconvLock().Enter();
    Loaded = false;
    OpenEntry = nullptr;
    ConvertEntry = nullptr;
    CloseEntry = nullptr;
    IconvLock().Leave();
}

TIconvHandle IconvOpen(const QByteArray& toName, const QByteArray& fromName)
{
    if (!LoadIconvLibrary())
        return InvalidIconvHandle;
    const iconv_t handle = OpenEntry(toName.constData(), fromName.constData());
    // iconv_open reports failure as -1 cast to the handle type, not as null.
    if (handle == iconv_t(-1))
        return InvalidIconvHandle;
    return reinterpret_cast<TIconvHandle>(handle);
}

TIconvHandle IconvOpenIgnore(const QByteArray& toName, const QByteArray& fromName)
{
    return IconvOpen(toName + "//IGNORE", fromName);
}

TIconvHandle IconvOpenTranslit(const QByteArray& toName, const QByteArray& fromName)
{
    return IconvOpen(toName + "//IGNORE//TRANSLIT", fromName);
}

int IconvConvert(TIconvHandle handle, const QByteArray& input, QByteArray& output)
{
    output.clear();
    // Nothing gets converted here, so the full input length is the count left over.
    if (handle == InvalidIconvHandle || !ConvertEntry)
        return int(input.size());
    const auto converter = reinterpret_cast<iconv_t>(handle);
    // Room for two output bytes per input byte, grown whenever a conversion needs more
    // (UTF-8 from the pivot needs up to 1.5, UTF-7 up to 2.5).
    output.resize(std::max<qsizetype>(16, input.size() * 2));
    // iconv's signature wants a non-const pointer; the call advances it and does not write to the
    // input.
    char* in = const_cast<char*>(input.constData());
    size_t inLeft = size_t(input.size());
    size_t written = 0;
    for (;;) {
        // Rebuilt from the byte count on each pass, because resizing may move the buffer and leave
        // an earlier pointer dangling.
        char* out = output.data() + written;
        size_t outLeft = size_t(output.size()) - written;
        const size_t before = inLeft;
        const size_t result = ConvertEntry(converter, &in, &inLeft, &out, &outLeft);
        written = size_t(output.size()) - outLeft;
        if (result == size_t(-1) && errno == E2BIG) {
            // The buffer starts at 16 bytes or more, so doubling does grow it: 10 input bytes
            // start with 20, then get 40.
            output.resize(output.size() * 2);
            continue;
        }
        // With //IGNORE glibc may stop after skipping input: go on while it makes progress.
        if (result == size_t(-1) && errno == EILSEQ && inLeft > 0 && inLeft < before)
            continue;
        break;
    }
    // A sequence cut off at the end of the input leaves bytes over; the flush is then skipped and
    // their count returned.
    if (inLeft == 0) {
        // Flush what a stateful encoder still holds (UTF-7 runs, ISO-2022 shifts).
        for (;;) {
            char* out = output.data() + written;
            size_t outLeft = size_t(output.size()) - written;
            // Null input asks iconv to write its closing sequence and return to the initial shift
            // state.
            const size_t flushed = ConvertEntry(converter, nullptr, nullptr, &out, &outLeft);
            written = size_t(output.size()) - outLeft;
            if (flushed == size_t(-1) && errno == E2BIG) {
                output.resize(output.size() * 2);
                continue;
            }
            break;
        }
    }
    // Cuts the spare room, so the size is the number of bytes produced even when conversion
    // stopped early.
    output.resize(qsizetype(written));
    return int(inLeft);
}

void IconvClose(TIconvHandle& handle)
{
    if (handle != InvalidIconvHandle && CloseEntry)
        CloseEntry(reinterpret_cast<iconv_t>(handle));
    // Cleared through the reference, so closing the same variable twice does not release the
    // handle twice.
    handle = InvalidIconvHandle;
}
