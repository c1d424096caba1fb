#pragma once
// Internet sessions, HTTP(S) requests and FTP connections over libcurl, with the calls and
// error numbers of the Windows Internet API the update engine was written against.
//
// Handles. Every session, FTP connection and open request is an integer handle in one
// table (0 is no handle). Closing a handle aborts its transfer; a call that is running on
// a handle closed meanwhile (a nested run closed it while the call dispatched messages)
// fails with ERROR_INTERNET_OPERATION_CANCELLED instead of touching freed state.
//
// Transfers. Each request runs in its own worker thread, which feeds a bounded buffer;
// InternetReadFile takes up to the asked count from the buffer and returns at once when
// data is buffered. Every wait dispatches the UI thread's events (on the UI thread) and
// ends, failed, when the application is terminating. A body cut short of its
// Content-Length simply ends (the caller compares the count); a body without a length
// that libcurl reports incomplete is a read failure.
//
// Limits: 15 s to connect and 30 s without data unless the session sets its own
// (INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_RECEIVE_TIMEOUT, milliseconds); at most
// 10 redirects, from http to http or https and from https to https only. Peers and host
// names are verified unless the session's security flags ignore the certificate.
//
// Errors. A failing call returns 0 or false and leaves the calling thread's last error
// (InternetLastError) as a Windows Internet number; InternetErrorText gives its text. FTP
// replies that refuse a command leave ERROR_INTERNET_EXTENDED_ERROR, with the server's reply
// in InternetGetLastResponseInfo. libcurl is loaded by the first InternetOpen; when it cannot
// be, InternetOpen fails with ERROR_INTERNET_INTERNAL_ERROR, whose text then says why.
//
// Thread-safety: the calls may run on any thread; one handle is used by one thread at a time.
#include <QByteArray>
#include <QString>
#include <cstdint>

using HINTERNET = quint32;

inline constexpr int ERROR_NO_MORE_FILES = 18;
inline constexpr int ERROR_INTERNET_TIMEOUT = 12002;
inline constexpr int ERROR_INTERNET_INTERNAL_ERROR = 12004;
inline constexpr int ERROR_INTERNET_EXTENDED_ERROR = 12003;
inline constexpr int ERROR_INTERNET_INVALID_URL = 12005;
inline constexpr int ERROR_INTERNET_UNRECOGNIZED_SCHEME = 12006;
inline constexpr int ERROR_INTERNET_NAME_NOT_RESOLVED = 12007;
inline constexpr int ERROR_INTERNET_LOGIN_FAILURE = 12015;
inline constexpr int ERROR_INTERNET_OPERATION_CANCELLED = 12017;
inline constexpr int ERROR_INTERNET_INVALID_HANDLE = 12018;
inline constexpr int ERROR_INTERNET_CANNOT_CONNECT = 12029;
inline constexpr int ERROR_INTERNET_CONNECTION_ABORTED = 12030;
inline constexpr int ERROR_INTERNET_INVALID_CA = 12045;
inline constexpr int ERROR_HTTP_HEADER_NOT_FOUND = 12150;
inline constexpr int ERROR_HTTP_REDIRECT_FAILED = 12156;

inline constexpr int INTERNET_OPEN_TYPE_PRECONFIG = 0;
inline constexpr int INTERNET_OPEN_TYPE_PROXY = 3;
inline constexpr int INTERNET_OPTION_CONNECT_TIMEOUT = 2;
inline constexpr int INTERNET_OPTION_RECEIVE_TIMEOUT = 6;
inline constexpr int INTERNET_OPTION_SECURITY_FLAGS = 31;
inline constexpr quint32 SECURITY_FLAG_IGNORE_UNKNOWN_CA = 0x100;
inline constexpr quint32 SECURITY_FLAG_IGNORE_CERT_CN_INVALID = 0x1000;
inline constexpr quint32 SECURITY_FLAG_IGNORE_CERT_DATE_INVALID = 0x2000;
inline constexpr quint32 INTERNET_FLAG_PASSIVE = 0x08000000;
inline constexpr quint32 INTERNET_FLAG_IGNORE_CERT_CN_INVALID = 0x1000;
inline constexpr quint32 INTERNET_FLAG_IGNORE_CERT_DATE_INVALID = 0x2000;
inline constexpr quint32 HTTP_QUERY_CONTENT_LENGTH = 5;
inline constexpr quint32 HTTP_QUERY_STATUS_CODE = 19;
inline constexpr quint32 HTTP_QUERY_FLAG_NUMBER = 0x20000000;

// The calling thread's last error (0 after a call that succeeded).
int InternetLastError();
void SetInternetLastError(int error);
// The text of a Windows Internet error number; empty for numbers it does not know.
QString InternetErrorText(int error);
// The last reply of an FTP server on this thread (the text of an
// ERROR_INTERNET_EXTENDED_ERROR); empty when there is none.
QString InternetGetLastResponseInfo();

// A session: the agent text of every request and the proxy ("host:port" or a URL) when
// accessType is INTERNET_OPEN_TYPE_PROXY.
HINTERNET InternetOpen(const QString& agent, int accessType, const QString& proxy);
// Connect and receive time-outs (milliseconds) and the security flags of a session.
bool InternetSetOption(HINTERNET session, int option, quint32 value);
// Aborts what runs on the handle and frees it; false for an unknown handle.
bool InternetCloseHandle(HINTERNET handle);

// Starts a GET of url through session with extra header lines ("Name: value\r\n"...); returns
// once the final answer's headers arrived (after redirects). 0 when no answer came.
HINTERNET InternetOpenUrl(HINTERNET session, const QString& url, const QByteArray& headers, quint32 flags);
// HTTP_QUERY_STATUS_CODE or HTTP_QUERY_CONTENT_LENGTH (with HTTP_QUERY_FLAG_NUMBER) of a
// request; false when the answer has no such value.
bool HttpQueryInfoNumber(HINTERNET request, quint32 infoLevel, qint64& value);
// Reads up to size bytes of the body; read = 0 with true at its end.
bool InternetReadFile(HINTERNET request, char* buffer, int size, int& read);

// An FTP connection: logs in (anonymously when user is empty) and returns its handle, or 0
// when the server cannot be reached or refuses the login.
HINTERNET FtpConnect(HINTERNET session, const QString& host, int port, const QString& user, const QString& password, quint32 flags);
// Makes folder (relative to the login folder, or absolute) the connection's current folder
// when the server can change into it.
bool FtpSetCurrentDirectory(HINTERNET connection, const QString& folder);
// The size of a file of the current folder; false (ERROR_NO_MORE_FILES) when there is none.
bool FtpFindFileSize(HINTERNET connection, const QString& fileName, qint64& size);
// Starts a binary download of a file of the current folder; read it with InternetReadFile.
HINTERNET FtpOpenFile(HINTERNET connection, const QString& fileName);

// True when a network interface other than loopback is up with an address.
bool InternetConnectedState();

// Tests: requests of every later session trust the certificates of caFile in place of the
// system's (an empty name returns to the system's).
void SetInternetCertificateAuthorityFileForTest(const QString& caFile);
