#pragma once
// SHA-256 (FIPS 180-4), without Qt: the update engine pins each downloaded program component
// by its digest, and the updater program takes a file as that component only when its bytes
// have the same digest.
//
// Thread-safety: an object belongs to its caller.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

class TUpdateDigest {
public:
    TUpdateDigest();
    void Add(const void* data, size_t size);
    // The digest of everything added, as 64 lower-case hex digits; the object is spent.
    std::string HexFinish();

private:
    void Block(const uint8_t* block);

    std::array<uint32_t, 8> FState;
    std::array<uint8_t, 64> FBuffer{};
    size_t FBuffered = 0;
    uint64_t FLength = 0;
};
