#pragma once

#include "vaz/vurozu-core/src/Base/DZErr.h"

#include <string>

namespace duzuraz::util {

// zlib compression of strings, bare (zlib wrapper), gzip-framed or Base64-encoded. Each call
// returns DZErr_OK or DZErr_Bad; the first argument is the output.
class StringCompressor {
public:
    // Inflating stops with DZErr_Bad beyond this many bytes: stored and received data is outside
    // input, and a small bomb must not exhaust the memory.
    static constexpr size_t kMaxInflatedSize = 16 * 1024 * 1024;

    static DZErrors deflate(std::string& out, const std::string& in);
    static DZErrors deflateGzip(std::string& out, const std::string& in);
    static DZErrors deflateB64(std::string& out, const std::string& in);
    static DZErrors inflateGzip(std::string& out, const std::string& in);
    static DZErrors inflateB64(std::string& out, const std::string& in);
    static DZErrors inflate(std::string& out, const std::string& in, bool gzip);
};

}  // namespace duzuraz::util
