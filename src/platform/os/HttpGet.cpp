/*
 * Fetches one http or https URL and returns only when the transfer has ended. The URL is checked
 * before libcurl is started; then a fresh easy handle gets its options, runs, and is asked for the
 * status code and content type. The body collects in the result through AppendBody. Handle and
 * header list belong to smart pointers, so each early return frees them.
 */
#include "platform/os/HttpGet.h"
#include "platform/os/CurlCommon.h"

#include <QUrl>

#include <memory>
#include <mutex>

namespace {

size_t AppendBody(char* data, size_t size, size_t count, void* target)
{
    // libcurl takes any return value other than the number of bytes it offered as an error and
    // ends the transfer.
    static_cast<QByteArray*>(target)->append(data, qsizetype(size * count));
    return size * count;
}

struct EasyDeleter {
    void operator()(CURL* handle) const { Curl().easy_cleanup(handle); }
};
struct ListDeleter {
    void operator()(curl_slist* list) const { Curl().slist_free_all(list); }
};

} // namespace

HttpGetResult HttpGet(const QString& url, const HttpGetOptions& options)
{
    HttpGetResult result;
    const QUrl parsed(url, QUrl::TolerantMode);
    const QString scheme = parsed.scheme().toLower();
    if (!parsed.isValid() || (scheme != u"http" && scheme != u"https") || parsed.host().isEmpty()) {
        result.Status = HttpGetStatus::UnsupportedUrl;
        result.ErrorText = QStringLiteral("Only http and https URLs are fetched");
        return result;
    }
    if (!CurlGlobalInit()) {
        result.Status = HttpGetStatus::InitFailed;
        result.ErrorText = CurlStartError();
        return result;
    }
    std::unique_ptr<CURL, EasyDeleter> easy(Curl().easy_init());
    if (!easy) {
        result.Status = HttpGetStatus::InitFailed;
        return result;
    }
    CURL* handle = easy.get();

    std::unique_ptr<curl_slist, ListDeleter> headers;
    for (const QByteArray& header : options.Headers) {
        curl_slist* appended = Curl().slist_append(headers.get(), header.constData());
        if (!appended) {
            result.Status = HttpGetStatus::InitFailed;
            return result;
        }
        // slist_append returns the head of the list, which is the same pointer once the list is
        // not empty. Without the release, reset would free the list it is about to keep.
        headers.release();
        headers.reset(appended);
    }

    char errorBuffer[CURL_ERROR_SIZE] = {};
    const QByteArray encodedUrl = parsed.toEncoded();
    const QByteArray agent = options.UserAgent.toUtf8();
    Curl().easy_setopt(handle, CURLOPT_ERRORBUFFER, errorBuffer);
    Curl().easy_setopt(handle, CURLOPT_URL, encodedUrl.constData());
    Curl().easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(handle, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    Curl().easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 1L);
    Curl().easy_setopt(handle, CURLOPT_MAXREDIRS, 10L);
    Curl().easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    Curl().easy_setopt(handle, CURLOPT_SSL_VERIFYPEER, 1L);
    Curl().easy_setopt(handle, CURLOPT_SSL_VERIFYHOST, 2L);
    Curl().easy_setopt(handle, CURLOPT_CONNECTTIMEOUT_MS, long(options.ConnectTimeoutMs));
    Curl().easy_setopt(handle, CURLOPT_TIMEOUT_MS, long(options.TimeoutMs));
    if (!agent.isEmpty())
        Curl().easy_setopt(handle, CURLOPT_USERAGENT, agent.constData());
    if (headers)
        Curl().easy_setopt(handle, CURLOPT_HTTPHEADER, headers.get());
    if (options.Post) {
        Curl().easy_setopt(handle, CURLOPT_POST, 1L);
        // The explicit size lets a body contain zero bytes; without it libcurl would measure the
        // data as text. libcurl does not copy POSTFIELDS, so options must stay unchanged until
        // easy_perform returns.
        Curl().easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(options.PostData.size()));
        Curl().easy_setopt(handle, CURLOPT_POSTFIELDS, options.PostData.constData());
    }
    Curl().easy_setopt(handle, CURLOPT_WRITEFUNCTION, &AppendBody);
    Curl().easy_setopt(handle, CURLOPT_WRITEDATA, &result.Body);

    const CURLcode code = Curl().easy_perform(handle);
    if (code != CURLE_OK) {
        // The scheme was checked above, but a redirect can still lead to a protocol that is not
        // allowed, and that is reported as UnsupportedUrl too.
        result.Status = code == CURLE_UNSUPPORTED_PROTOCOL ? HttpGetStatus::UnsupportedUrl : HttpGetStatus::TransferFailed;
        result.ErrorText = QString::fromUtf8(errorBuffer[0] ? errorBuffer : Curl().easy_strerror(code));
        // Bytes received before the failure are dropped, so a partial body cannot pass for an
        // answer.
        result.Body.clear();
        return result;
    }
    long httpCode = 0;
    Curl().easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &httpCode);
    char* contentType = nullptr;
    Curl().easy_getinfo(handle, CURLINFO_CONTENT_TYPE, &contentType);
    result.Status = HttpGetStatus::Ok;
    result.HttpCode = int(httpCode);
    // The text belongs to the easy handle and goes away with it, so it is copied here.
    result.ContentType = contentType ? QByteArray(contentType) : QByteArray();
    return result;
}
