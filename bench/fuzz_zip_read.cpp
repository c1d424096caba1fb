// libFuzzer entry for the ZIP engine's reading road (open from a stream, list, test, read
// partially); see tests/zip/ZipFuzzEntry.h.
//   bench/fuzz_zip_read -max_total_time=600 corpus/
#include "zip/ZipFuzzEntry.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzZipArchive(data, size);
    return 0;
}
