#include "platform/os/CurlCommon.h"

#include <mutex>

bool CurlGlobalInit()
{
    static std::once_flag once;
    static bool ready = false;
    std::call_once(once, [] { ready = curl_global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK; });
    return ready;
}
