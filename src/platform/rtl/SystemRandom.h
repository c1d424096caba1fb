#pragma once
// Random bytes from the kernel (getrandom), for salts and encryption headers.
//
// Thread-safety: any thread.
#include <cstddef>
#include <cstdint>

// Fills buffer with count random bytes.
void GetRandomBytes(void* buffer, size_t count);
// A uniform random value from 0 to bound - 1 (bound > 0).
uint32_t RandomBelow(uint32_t bound);
