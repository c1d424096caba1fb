#pragma once
// What the libcurl users of this folder share (not for use outside src/platform/os).
// libcurl is loaded at the first transfer (see SharedLibrary.h): nothing here links it.
#include <curl/curl.h>

#include <QString>

// The libcurl functions this folder calls.
struct TCurlApi {
    decltype(&curl_global_init) global_init;
    decltype(&curl_easy_init) easy_init;
    decltype(&curl_easy_cleanup) easy_cleanup;
    decltype(&curl_easy_setopt) easy_setopt;
    decltype(&curl_easy_perform) easy_perform;
    decltype(&curl_easy_getinfo) easy_getinfo;
    decltype(&curl_easy_strerror) easy_strerror;
    decltype(&curl_slist_append) slist_append;
    decltype(&curl_slist_free_all) slist_free_all;
};

// Loads libcurl and starts it, once per process; false when it cannot be loaded or
// started, and CurlStartError() says why.
bool CurlGlobalInit();
QString CurlStartError();
// The functions; only after CurlGlobalInit() returned true.
const TCurlApi& Curl();
