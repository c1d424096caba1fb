#pragma once
// The binding of glibc's iconv for the charset conversion: taken at first use under
// IconvLock. Handles are integers, -1 when a conversion cannot be opened (or the library is
// switched off).
//
// glibc's iconv with "//IGNORE" converts everything it can and then reports EILSEQ, so a
// conversion is judged by the input it left, never by its return value.
//
// Thread-safety: any thread may open, convert and close; a handle belongs to one thread.
#include "platform/core/Thread.h"

#include <QByteArray>
#include <atomic>
#include <cstdint>

using TIconvHandle = std::intptr_t;
constexpr TIconvHandle InvalidIconvHandle = -1;

// The lock of loading.
TCriticalSection& IconvLock();
// Tests: when set, the library counts as absent, so the built-in conversion runs.
extern std::atomic<bool> IconvLibraryAbsent;

// Takes the entry points at first use; true when the library is there.
bool LoadIconvLibrary();
void UnloadIconvLibrary();

// A conversion from fromName to toName; -1 when it cannot be opened.
TIconvHandle IconvOpen(const QByteArray& toName, const QByteArray& fromName);
// toName + "//IGNORE": unconvertible input is skipped.
TIconvHandle IconvOpenIgnore(const QByteArray& toName, const QByteArray& fromName);
// toName + "//IGNORE//TRANSLIT": characters without an exact match are approximated ("?").
TIconvHandle IconvOpenTranslit(const QByteArray& toName, const QByteArray& fromName);
// Converts input into output; returns the count of input bytes left unconverted.
int IconvConvert(TIconvHandle handle, const QByteArray& input, QByteArray& output);
// Closes a handle that is not -1 and sets it to -1.
void IconvClose(TIconvHandle& handle);
