#include "vaz/vurozu-core/src/Utilities/StringCompressor.h"

#include "vaz/vurozu-core/src/Base/Base64.h"

#include <zlib.h>

namespace duzuraz::util {

namespace {

constexpr size_t kChunk = 1024;

DZErrors compress(std::string& out, const std::string& in, bool gzip) {
    z_stream stream{};
    const int rc = gzip ? deflateInit2(&stream, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY)
                        : deflateInit(&stream, 9);
    if (rc != Z_OK) return DZErr_Bad;
    out.clear();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = static_cast<uInt>(in.size());
    for (;;) {
        unsigned char buffer[kChunk];
        stream.next_out = buffer;
        stream.avail_out = kChunk;
        const int result = ::deflate(&stream, Z_FINISH);
        out.append(reinterpret_cast<char*>(buffer), kChunk - stream.avail_out);
        if (result == Z_STREAM_END) break;
        if (result != Z_OK) {
            deflateEnd(&stream);
            return DZErr_Bad;
        }
    }
    deflateEnd(&stream);
    return DZErr_OK;
}

}  // namespace

DZErrors StringCompressor::deflate(std::string& out, const std::string& in) { return compress(out, in, false); }

DZErrors StringCompressor::deflateGzip(std::string& out, const std::string& in) { return compress(out, in, true); }

DZErrors StringCompressor::deflateB64(std::string& out, const std::string& in) {
    std::string compressed;
    if (deflate(compressed, in) != DZErr_OK) return DZErr_Bad;
    out = DURAdiroz::Base64::encode(compressed);
    return DZErr_OK;
}

DZErrors StringCompressor::inflateGzip(std::string& out, const std::string& in) { return inflate(out, in, true); }

DZErrors StringCompressor::inflateB64(std::string& out, const std::string& in) {
    return inflate(out, DURAdiroz::Base64::decode(in), false);
}

DZErrors StringCompressor::inflate(std::string& out, const std::string& in, bool gzip) {
    z_stream stream{};
    if ((gzip ? inflateInit2(&stream, 31) : inflateInit(&stream)) != Z_OK) return DZErr_Bad;
    out.clear();
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(in.data()));
    stream.avail_in = static_cast<uInt>(in.size());
    for (;;) {
        unsigned char buffer[kChunk];
        stream.next_out = buffer;
        stream.avail_out = kChunk;
        const int result = ::inflate(&stream, Z_SYNC_FLUSH);
        out.append(reinterpret_cast<char*>(buffer), kChunk - stream.avail_out);
        if (out.size() > kMaxInflatedSize) {
            inflateEnd(&stream);
            return DZErr_Bad;
        }
        if (result == Z_STREAM_END) break;
        if (result != Z_OK) {  // Z_BUF_ERROR: truncated input that cannot progress
            inflateEnd(&stream);
            return DZErr_Bad;
        }
    }
    inflateEnd(&stream);
    return DZErr_OK;
}

}  // namespace duzuraz::util
