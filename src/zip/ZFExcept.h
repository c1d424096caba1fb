#pragma once
// The archive engine's one error class. Every raise site passes its own native error, which
// names the exact place and cause; a fixed table maps it to one of 41 messages, and the
// message always ends with " - Native error: " and the native error as five digits.
//
// Thread-safety: pure; exceptions are values.
#include "platform/rtl/SysUtils.h"

#include <QString>
#include <QVariant>
#include <initializer_list>

class TComponent;

// The number of messages and of native errors in the map.
inline constexpr int ZFMessageCount = 41;
inline constexpr int ZFNativeErrorCount = 68;

// The message table entry of an error code (0 to 40); "" outside.
QString ZFErrorMessage(int errorCode);
// The error code a native error maps to; 0 for every value outside the map.
int ZFErrorCodeOf(int nativeError);

class EZFException : public Exception {
public:
    // The message without format arguments ("%s" stays as it is).
    EZFException(int nativeErr, const TComponent* component);
    // The message formatted with args (Format's rules).
    EZFException(int nativeErr, std::initializer_list<QVariant> args, const TComponent* component);

    int ErrorCode() const { return FErrorCode; }
    int NativeError() const { return FNativeError; }
    // Adds a sentence to the message, before the native error that ends it.
    void AddDetail(const QString& detail);

private:
    void Build(int nativeErr, const QString& text, const TComponent* component);
    int FErrorCode = 0;
    int FNativeError = 0;
};
