#pragma once
// A blocking HTTP or HTTPS GET over libcurl (the WinINet substitute for one-shot fetches).
//
// Each call uses its own easy handle: redirects are followed (at most 10, again only to
// http or https), HTTPS peers and host names are verified against the system's
// certificates, no signals are used, and the transfer is bounded by a connection time-out
// and an overall time-out. Only http and https URLs are fetched; any other scheme (file,
// ftp, ...) is refused without touching the network.
//
// Error model: nothing is thrown; the result's Status says what happened. Any HTTP answer
// (200, 404, ...) is Ok with its status code, content type and body; the caller decides what
// an answer means.
//
// Thread-safety: may be called from any thread, several at once.
#include <QByteArray>
#include <QList>
#include <QString>

enum class HttpGetStatus {
    Ok,              // an HTTP answer arrived whole
    InitFailed,      // the HTTP client could not be loaded or started
    UnsupportedUrl,  // not an http or https URL
    TransferFailed,  // no connection, time-out, TLS failure, broken answer
};

struct HttpGetOptions {
    // The User-Agent header; none when empty.
    QString UserAgent;
    // Extra request headers, each "Name: value".
    QList<QByteArray> Headers;
    // Time allowed to connect, and for the whole transfer, in milliseconds.
    int ConnectTimeoutMs = 15000;
    int TimeoutMs = 60000;
    // Post sends PostData as the request body (a POST) instead of a GET.
    bool Post = false;
    QByteArray PostData;
};

struct HttpGetResult {
    HttpGetStatus Status = HttpGetStatus::TransferFailed;
    // The final answer's status code and Content-Type value (empty when it had none).
    int HttpCode = 0;
    QByteArray ContentType;
    QByteArray Body;
    // libcurl's description of a failure, or why libcurl could not be loaded; empty on success.
    QString ErrorText;
};

// A GET, or a POST when options.Post is set.
HttpGetResult HttpGet(const QString& url, const HttpGetOptions& options = {});
