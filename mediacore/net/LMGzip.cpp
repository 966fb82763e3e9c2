#include "mediacore/net/LMGzip.h"

#include "mediacore/runtime/LMChunkBuffer.h"
#include "mediacore/runtime/LMMemory.h"

#include <zlib.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr uint8_t kMemberHeader[10] = {0x1f, 0x8b, 8, 0, 0, 0, 0, 0, 0, 0xff};
constexpr size_t kHeaderSize = sizeof(kMemberHeader);
constexpr size_t kTrailerSize = 8;
constexpr size_t kFirstBlock = 1048576;
constexpr size_t kGrowthStep = 10485760;
// Deflate was initialised against this interface version when the format was fixed; zlib only
// compares the major number.
constexpr const char* kZlibVersion = "1.2.5";

OSStatus statusFromZlib(int result) { return result == Z_MEM_ERROR ? kLMMemFullErr : kLMParamErr; }

void putLittleEndian32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i) at[i] = uint8_t(value >> (8 * i));
}

uint32_t getLittleEndian32(const uint8_t* at) {
    return uint32_t(at[0]) | uint32_t(at[1]) << 8 | uint32_t(at[2]) << 16 | uint32_t(at[3]) << 24;
}

// One deflate pass into the caller's buffer. `feed` hands the input to the stream piece by piece
// (returning false on a deflate error); the trailer's space is kept out of deflate's reach, so a
// member never runs past the output.
class MemberWriter {
public:
    MemberWriter(uint8_t* output, uint32_t outputSize) : _output(output), _outputSize(outputSize) {}

    OSStatus begin() {
        std::memcpy(_output, kMemberHeader, kHeaderSize);
        std::memset(&_zs, 0, sizeof(_zs));
        int result = deflateInit2_(&_zs, 1, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY, kZlibVersion, sizeof(_zs));
        if (result != Z_OK) return statusFromZlib(result);
        _open = true;
        _zs.next_out = _output + kHeaderSize;
        _zs.avail_out = uInt(_outputSize - kHeaderSize - kTrailerSize);
        return kLMNoErr;
    }

    OSStatus add(const uint8_t* bytes, size_t length) {
        _crc = crc32(_crc, bytes, uInt(length));
        _inputLength += uint32_t(length);
        _zs.next_in = const_cast<Bytef*>(bytes);
        _zs.avail_in = uInt(length);
        while (_zs.avail_in > 0) {
            int result = deflate(&_zs, Z_NO_FLUSH);
            if (result != Z_OK) return statusFromZlib(result);
            if (_zs.avail_out == 0 && _zs.avail_in > 0) return kLMParamErr;
        }
        return kLMNoErr;
    }

    OSStatus finish(uint32_t* outLength) {
        int result = deflate(&_zs, Z_FINISH);
        // A finishing call that stops short of the stream end ran out of room.
        if (result == Z_OK) return kLMParamErr;
        if (result != Z_STREAM_END) return statusFromZlib(result);
        size_t deflated = _zs.total_out;
        end();
        uint8_t* trailer = _output + kHeaderSize + deflated;
        putLittleEndian32(trailer, _crc);
        putLittleEndian32(trailer + 4, _inputLength);
        *outLength = uint32_t(kHeaderSize + deflated + kTrailerSize);
        return kLMNoErr;
    }

    ~MemberWriter() { end(); }

private:
    void end() {
        if (_open) (void)deflateEnd(&_zs);  // the member is complete or already failed
        _open = false;
    }

    uint8_t* _output;
    uint32_t _outputSize;
    z_stream _zs;
    bool _open = false;
    uLong _crc = crc32(0, nullptr, 0);
    uint32_t _inputLength = 0;
};

bool outputFits(const void* output, uint32_t outputSize, uint64_t inputLength) {
    return output && outputSize > 0 && inputLength <= UINT32_MAX &&
           outputSize >= LMGzipMaxCompressedSize(uint32_t(inputLength));
}

void* allocateKind(int kind, size_t size) { return kind == kLMInflateLibrary ? LMMemAlloc(size) : std::malloc(size); }
void* reallocateKind(int kind, void* block, size_t size) {
    return kind == kLMInflateLibrary ? LMMemRealloc(block, size) : std::realloc(block, size);
}
void freeKind(int kind, void* block) {
    if (kind == kLMInflateLibrary)
        LMMemFree(block);
    else
        std::free(block);
}

struct Inflated {
    void* block = nullptr;
    size_t length = 0;
    size_t consumed = 0;  // input bytes up to the end marker
};

OSStatus inflateRaw(const uint8_t* input, size_t length, int kind, Inflated* out) {
    size_t capacity = kFirstBlock;
    auto* block = static_cast<uint8_t*>(allocateKind(kind, capacity));
    if (!block) return kLMMemFullErr;
    z_stream zs;
    std::memset(&zs, 0, sizeof(zs));
    int result = inflateInit2(&zs, -15);
    if (result != Z_OK) {
        freeKind(kind, block);
        return statusFromZlib(result);
    }
    OSStatus status = kLMNoErr;
    size_t produced = 0;
    size_t offered = 0;
    for (;;) {
        if (zs.avail_in == 0 && offered < length) {
            size_t piece = std::min<size_t>(length - offered, UINT32_MAX);
            zs.next_in = const_cast<Bytef*>(input + offered);
            zs.avail_in = uInt(piece);
            offered += piece;
        }
        if (produced == capacity) {
            if (capacity >= kLMInflateLimit) {
                status = kLMMemFullErr;
                break;
            }
            size_t grown = std::min(capacity + kGrowthStep, kLMInflateLimit);
            auto* larger = static_cast<uint8_t*>(reallocateKind(kind, block, grown));
            if (!larger) {
                status = kLMMemFullErr;
                break;
            }
            block = larger;
            capacity = grown;
        }
        zs.next_out = block + produced;
        zs.avail_out = uInt(capacity - produced);
        result = inflate(&zs, Z_SYNC_FLUSH);
        produced = capacity - zs.avail_out;
        if (result == Z_STREAM_END) break;
        // Input used up without the end marker: the data was cut short.
        if (result == Z_BUF_ERROR && zs.avail_in == 0 && offered == length) {
            status = kLMParamErr;
            break;
        }
        if (result != Z_OK && result != Z_BUF_ERROR) {
            status = statusFromZlib(result);
            break;
        }
    }
    size_t consumed = size_t(zs.total_in);
    if (inflateEnd(&zs) != Z_OK && status == kLMNoErr) status = kLMParamErr;
    if (status != kLMNoErr) {
        freeKind(kind, block);
        return status;
    }
    size_t finalSize = std::max<size_t>(produced, 1);
    auto* trimmed = static_cast<uint8_t*>(reallocateKind(kind, block, finalSize));
    if (!trimmed) {
        freeKind(kind, block);
        return kLMMemFullErr;
    }
    out->block = trimmed;
    out->length = produced;
    out->consumed = consumed;
    return kLMNoErr;
}

// The offset of the deflate data after a member's header; 0 when the header is malformed.
size_t deflateDataOffset(const uint8_t* bytes, size_t length) {
    if (length < kHeaderSize || bytes[0] != 0x1f || bytes[1] != 0x8b || bytes[2] != 8) return 0;
    uint8_t flags = bytes[3];
    size_t at = kHeaderSize;
    if (flags & 4) {
        if (length < at + 2) return 0;
        at += 2 + (size_t(bytes[at]) | size_t(bytes[at + 1]) << 8);
    }
    for (uint8_t textFlag : {uint8_t(8), uint8_t(16)}) {
        if (!(flags & textFlag)) continue;
        const void* nul = at < length ? std::memchr(bytes + at, 0, length - at) : nullptr;
        if (!nul) return 0;
        at = size_t(static_cast<const uint8_t*>(nul) - bytes) + 1;
    }
    if (flags & 2) at += 2;
    return at <= length ? at : 0;
}

}  // namespace

uint32_t LMGzipMaxCompressedSize(uint32_t length) {
    return length + length / 1000 + (length < 1000 ? 1 : 0) + 30;
}

OSStatus LMGzipCompressBytes(const void* input, uint32_t length, void* output, uint32_t outputSize,
                             uint32_t* outLength) {
    if (!input || length == 0) return kLMNoErr;
    if (!outLength || !outputFits(output, outputSize, length)) return kLMParamErr;
    MemberWriter writer(static_cast<uint8_t*>(output), outputSize);
    OSStatus status = writer.begin();
    if (status == kLMNoErr) status = writer.add(static_cast<const uint8_t*>(input), length);
    if (status == kLMNoErr) status = writer.finish(outLength);
    return status;
}

OSStatus LMGzipCompressChunkBuffer(LMChunkBuffer* buffer, void* output, uint32_t outputSize, uint32_t* outLength) {
    if (!buffer || !outLength) return kLMParamErr;
    OSStatus status = LMChunkBufferFlush(buffer);
    if (status != kLMNoErr) return status;
    uint64_t total = LMChunkBufferGetLength(buffer);
    if (total == 0) return kLMNoErr;
    if (!outputFits(output, outputSize, total)) return kLMParamErr;
    MemberWriter writer(static_cast<uint8_t*>(output), outputSize);
    status = writer.begin();
    // The chunks are read through the buffer's own interface in pieces; deflate sees one
    // continuous input either way.
    std::vector<uint8_t> piece(std::min<uint64_t>(total, 65536));
    for (uint64_t offset = 0; status == kLMNoErr && offset < total;) {
        uint64_t read = 0;
        status = LMChunkBufferRead(buffer, offset, piece.data(), std::min<uint64_t>(piece.size(), total - offset), &read);
        if (status == kLMNoErr) status = writer.add(piece.data(), size_t(read));
        offset += read;
        if (read == 0 && status == kLMNoErr) status = kLMParamErr;
    }
    if (status == kLMNoErr) status = writer.finish(outLength);
    return status;
}

pf::Value LMGzipCompressData(const void* allocator, const pf::Value& data) {
    if (!data.isData()) return {};
    const pf::Bytes& input = data.dataValue();
    if (input.size() >= UINT32_MAX - UINT32_MAX / 1000 - 31) return {};
    if (input.empty()) return {};
    pf::Bytes output(LMGzipMaxCompressedSize(uint32_t(input.size())));
    uint32_t length = 0;
    if (LMGzipCompressBytes(input.data(), uint32_t(input.size()), output.data(), uint32_t(output.size()), &length) !=
        kLMNoErr)
        return {};
    output.resize(length);
    return pf::Value(std::move(output));
}

pf::Value LMGunzipData(const void* allocator, const pf::Value& data) {
    if (!data.isData()) return {};
    const pf::Bytes& bytes = data.dataValue();
    size_t start = deflateDataOffset(bytes.data(), bytes.size());
    if (start == 0) return {};
    Inflated inflated;
    if (inflateRaw(bytes.data() + start, bytes.size() - start, kLMInflateFoundation, &inflated) != kLMNoErr) return {};
    pf::Bytes result(static_cast<uint8_t*>(inflated.block), static_cast<uint8_t*>(inflated.block) + inflated.length);
    std::free(inflated.block);
    size_t trailer = start + inflated.consumed;
    if (bytes.size() - trailer < kTrailerSize) return {};
    uint32_t crc = uint32_t(crc32(0, result.data(), uInt(result.size())));
    if (getLittleEndian32(&bytes[trailer]) != crc || getLittleEndian32(&bytes[trailer + 4]) != uint32_t(result.size()))
        return {};
    return pf::Value(std::move(result));
}

OSStatus LMInflateRaw(const void* input, size_t length, void** outBlock, size_t* outLength, int allocatorKind) {
    if (!input || !outBlock || !outLength) return kLMParamErr;
    if (allocatorKind < kLMInflateHeap || allocatorKind > kLMInflateFoundation) return kLMParamErr;
    Inflated inflated;
    OSStatus status = inflateRaw(static_cast<const uint8_t*>(input), length, allocatorKind, &inflated);
    if (status != kLMNoErr) return status;
    *outBlock = inflated.block;
    *outLength = inflated.length;
    return kLMNoErr;
}
