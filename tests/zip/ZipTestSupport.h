#pragma once
// Shared by the ZIP engine's tests.
#include "zip/ZFExcept.h"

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
