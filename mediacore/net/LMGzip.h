#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Value.h"

#include <cstddef>
#include <cstdint>

struct LMChunkBuffer;

// Gzip members (RFC 1952) around raw deflate data, written and read without zlib's own gzip
// wrapper so that the header bytes are always the same ten.

// What a caller must provide for `length` input bytes.
uint32_t LMGzipMaxCompressedSize(uint32_t length);
// One member into the caller's buffer. Empty input writes nothing and leaves *outLength alone;
// an output below the bound gives -50 even when the data would fit.
OSStatus LMGzipCompressBytes(const void* input, uint32_t length, void* output, uint32_t outputSize,
                             uint32_t* outLength);
OSStatus LMGzipCompressChunkBuffer(LMChunkBuffer* buffer, void* output, uint32_t outputSize, uint32_t* outLength);
// Data in, data out; a null Value on any failure.
pf::Value LMGzipCompressData(const void* allocator, const pf::Value& data);
// One member's contents. The method byte, the trailer's CRC-32 and length are checked, the
// deflate data must reach its end marker, and inflating stops at kLMInflateLimit.
pf::Value LMGunzipData(const void* allocator, const pf::Value& data);

// Allocator kinds of LMInflateRaw.
inline constexpr int kLMInflateHeap = 0;
inline constexpr int kLMInflateLibrary = 1;
inline constexpr int kLMInflateFoundation = 2;
// No body the media core receives is this large; a bigger one is treated as a memory failure.
inline constexpr size_t kLMInflateLimit = size_t(64) << 20;

// Raw deflate data into a new block of exactly the inflated size, freed with the allocator of
// `allocatorKind` (free() for the heap and foundation kinds, LMMemFree for the library's).
OSStatus LMInflateRaw(const void* input, size_t length, void** outBlock, size_t* outLength, int allocatorKind);
