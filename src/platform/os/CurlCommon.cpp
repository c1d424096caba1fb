/*
 * Loads libcurl at run time into one process-wide function table and starts it, keeping the reason
 * of a failure as text. The callers of Curl() share that table, which stays null until
 * CurlGlobalInit() has filled it.
 */
#include "platform/os/CurlCommon.h"
#include "platform/os/SharedLibrary.h"

#include <mutex>

namespace {

TSharedLibrary CurlLibrary("libcurl.so.4");
TCurlApi CurlFunctions{};
QString StartError;

} // namespace

bool CurlGlobalInit()
{
    static std::once_flag once;
    static bool ready = false;
    // Concurrent first callers wait here until one has finished, so they read a settled result. A
    // failure is final: later calls return false without another try.
    std::call_once(once, [] {
        const bool loaded = CurlLibrary.Load([](TSharedLibrary::TResolver& resolve) {
            resolve(CurlFunctions.global_init, "curl_global_init");
            resolve(CurlFunctions.easy_init, "curl_easy_init");
            resolve(CurlFunctions.easy_cleanup, "curl_easy_cleanup");
            resolve(CurlFunctions.easy_setopt, "curl_easy_setopt");
            resolve(CurlFunctions.easy_perform, "curl_easy_perform");
            resolve(CurlFunctions.easy_getinfo, "curl_easy_getinfo");
            resolve(CurlFunctions.easy_strerror, "curl_easy_strerror");
            resolve(CurlFunctions.slist_append, "curl_slist_append");
            resolve(CurlFunctions.slist_free_all, "curl_slist_free_all");
        });
        if (!loaded) {
            StartError = CurlLibrary.ErrorText();
            return;
        }
        ready = CurlFunctions.global_init(CURL_GLOBAL_DEFAULT) == CURLE_OK;
        if (!ready)
            StartError = QStringLiteral("libcurl could not be started");
    });
    return ready;
}

QString CurlStartError()
{
    // Makes the first try when nobody has, so the text is settled; it stays empty after a success.
    CurlGlobalInit();
    return StartError;
}

const TCurlApi& Curl()
{
    return CurlFunctions;
}
