#pragma once
// What the libcurl users of this folder share (not for use outside src/platform/os).
#include <curl/curl.h>

// Starts libcurl once per process; false when it cannot start.
bool CurlGlobalInit();
