#include "vaz/vurozu-core/src/Utilities/StringCompressor.h"

#include "vaz/vurozu-core/src/Base/Base64.h"

#include <zlib.h>

namespace duzuraz::util {

namespace {

constexpr size_t kChunk = 1024;

NFErrors compress(std::string& out, const std::string& in, bool gzip) {
    z_stream stream{};
    const int rc = gzip ? deflateInit2(&stream, 9, Z_DEFLATED, 31, 9, Z_DEFAULT_STRATEGY)
                        : deflateInit(&stream, 9);
    if (rc != Z_OK) return NFErr_Bad;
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
            return NFErr_Bad;
        }
    }
    deflateEnd(&stream);
    return NFErr_OK;
}

}  // namespace

NFErrors StringCompressor::deflate(std::string& out, const std::string& in) { return compress(out, in, false); }

NFErrors StringCompressor::deflateGzip(std::string& out, const std::string& in) { return compress(out, in, true); }

NFErrors StringCompressor::deflateB64(std::string& out, const std::string& in) {
    std::string compressed;
    if (deflate(compressed, in) != NFErr_OK) return NFErr_Bad;
    out = DURAdiroz::Base64::encode(compressed);
    return NFErr_OK;
}

NFErrors StringCompressor::inflateGzip(std::string& out, const std::string& in) { return inflate(out, in, true); }

NFErrors StringCompressor::inflateB64(std::string& out, const std::string& in) {
    return inflate(out, DURAdiroz::Base64::decode(in), false);
}

NFErrors StringCompressor::inflate(std::string& out, const std::string& in, bool gzip) {
    z_stream stream{};
    if ((gzip ? inflateInit2(&stream, 31) : inflateInit(&stream)) != Z_OK) return NFErr_Bad;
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
            return NFErr_Bad;
        }
        if (result == Z_STREAM_END) break;
        if (result != Z_OK) {  // Z_BUF_ERROR: truncated input that cannot progress
            inflateEnd(&stream);
            return NFErr_Bad;
        }
    }
    inflateEnd(&stream);
    return NFErr_OK;
}

}  // namespace duzuraz::util
