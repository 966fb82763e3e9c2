#pragma once

#include "vaz/vurozu-core/src/Base/NFErr.h"

#include <string>

namespace duzuraz::util {

// zlib compression of strings, bare (zlib wrapper), gzip-framed or Base64-encoded. Each call
// returns NFErr_OK or NFErr_Bad; the first argument is the output.
class StringCompressor {
public:
    // Inflating stops with NFErr_Bad beyond this many bytes: stored and received data is outside
    // input, and a small bomb must not exhaust the memory.
    static constexpr size_t kMaxInflatedSize = 16 * 1024 * 1024;

    static NFErrors deflate(std::string& out, const std::string& in);
    static NFErrors deflateGzip(std::string& out, const std::string& in);
    static NFErrors deflateB64(std::string& out, const std::string& in);
    static NFErrors inflateGzip(std::string& out, const std::string& in);
    static NFErrors inflateB64(std::string& out, const std::string& in);
    static NFErrors inflate(std::string& out, const std::string& in, bool gzip);
};

}  // namespace duzuraz::util
