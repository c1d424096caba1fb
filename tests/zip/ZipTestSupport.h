#pragma once
// Shared by the ZIP engine's tests.
#include "zip/ZFExcept.h"

#include <QByteArray>

#include <cstdint>

// The native error an operation raises, or -1 when it raises none.
template <class F>
int NativeErrorOf(F&& operation)
{
    try {
        operation();
    } catch (const EZFException& error) {
        return error.NativeError();
    }
    return -1;
}

// Bytes that do not compress, the same for the same seed.
inline QByteArray NoiseBytes(int size, uint32_t seed)
{
    QByteArray data(size, '\0');
    for (char& byte : data) {
        seed = seed * 1103515245u + 12345u;
        byte = char(seed >> 24);
    }
    return data;
}
