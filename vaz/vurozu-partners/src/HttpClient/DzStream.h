#pragma once

#include <cstdint>
#include <istream>
#include <streambuf>

namespace duzuraz::io {

// An input stream over a network resource: positions and sizes are signed 64-bit byte counts,
// -1 for none.
class dzistream : public std::istream {
public:
    explicit dzistream(std::streambuf* buffer) : std::istream(buffer) {}
    ~dzistream() override = default;

    // May be called from another thread to end a blocked read.
    virtual void abort() = 0;
    virtual int64_t size() = 0;
    virtual dzistream& seekgp(int64_t position) = 0;
    virtual dzistream& seekgp(int64_t offset, std::ios_base::seekdir direction) = 0;
    virtual int64_t tellgp() = 0;
};

class idzstreambuf {
public:
    virtual ~idzstreambuf() = default;
    virtual void abort() = 0;
    // The new position, or -1.
    virtual int64_t seek(int64_t offset, std::ios_base::seekdir direction, std::ios_base::openmode mode) = 0;
    virtual int64_t size() = 0;
    // The position of the next byte to be read, and of the next to be written (-1: read only).
    virtual int64_t gpos() = 0;
    virtual int64_t ppos() = 0;
};

class dzstreambuf : public std::streambuf, public idzstreambuf {};

}  // namespace duzuraz::io
