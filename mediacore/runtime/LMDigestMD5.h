#pragma once

#include <cstddef>
#include <cstdint>

// The MD5 digest of a block of bytes (16 bytes out).
bool LMDigestMD5(const void* bytes, size_t length, uint8_t digest[16]);
