/*
 * Shared helpers for the tests: conversions between bytes, hex and text, file access, a runner for
 * shell commands, and a fixture that holds OpenSSL up for the length of a test.
 */
#pragma once

#include "vaz/vurozu-core/src/RODO/OpenSSLLib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace rodotest {

using Bytes = std::vector<uint8_t>;

// Reads two digits at a time and drops an odd last one, so "abc" gives the single byte ab.
inline Bytes fromHex(const std::string& hex) {
    Bytes out;
    for (size_t i = 0; i + 1 < hex.size(); i += 2) out.push_back(static_cast<uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return out;
}

inline std::string toHex(const Bytes& bytes) {
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint8_t b : bytes) {
        out += digits[b >> 4];
        out += digits[b & 0x0F];
    }
    return out;
}

inline Bytes bytesOf(const std::string& text) { return Bytes(text.begin(), text.end()); }

// Runs a shell command of the openssl tool and answers its standard output.
inline std::string run(const std::string& command) {
    // Output may hold zero bytes, so it is appended by count. Standard error is not captured.
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

// A file that cannot be opened reads as an empty string, which callers check for.
inline std::string readFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::stringstream content;
    content << file.rdbuf();
    return content.str();
}

inline void writeFile(const std::string& path, const std::string& content) {
    // The temporary stream closes at the end of this statement, so a command started next sees the
    // full content.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << content;
}

// OpenSSL set up as the launcher does it, for the tests of what runs on top.
class OpenSSLReady : public ::testing::Test {
protected:
    OpenSSLReady() { duzuraz::crypto::OpenSSLLib::init(Bytes(64, 7)); }
    ~OpenSSLReady() override { duzuraz::crypto::OpenSSLLib::cleanup(); }
};

}  // namespace rodotest
