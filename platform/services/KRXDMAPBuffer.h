#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Writes DMAP, the tagged format of DAAP and DACP replies: every element is a four-character code,
// a 32-bit big-endian length and the value; integers are big-endian of their width, strings UTF-8
// without a terminator. A container is opened with addHeader, which answers its offset, and
// closed with updateHeaderAtOffset, which writes the length of what was added since.
//
// A code that is not four bytes long is refused (nothing is written), so a slip shows up as a
// missing element rather than as a reply that shifts every later one.
class KRXDMAPBuffer final : public pf::Object {
public:
    static constexpr size_t kInvalidOffset = SIZE_MAX;

    KRXDMAPBuffer();

    // The offset of the new container, or kInvalidOffset for a bad code.
    size_t addHeader(std::string_view code);
    // Closes the open container at the offset, and every container opened inside it. An offset
    // that is not an open container is refused.
    [[nodiscard]] bool updateHeaderAtOffset(size_t offset);

    void addInt8DataToAdd(std::string_view code, int8_t value);
    void addInt16DataToAdd(std::string_view code, int16_t value);
    void addInt32DataToAdd(std::string_view code, int32_t value);
    void addInt64DataToAdd(std::string_view code, int64_t value);
    void addUTF8StrDataToAdd(std::string_view code, const char* value);
    void addStrDataToAdd(std::string_view code, std::string_view value);
    void addDataDataToAdd(std::string_view code, const pf::Bytes& value);
    // Bytes written as they come: whole elements written before, inside the open container.
    void addRawBytes(const uint8_t* bytes, size_t length) { _bytes.insert(_bytes.end(), bytes, bytes + length); }
    // Untagged values inside a container.
    void addRawInt32(int32_t value);
    void addRawInt64(int64_t value);

    const pf::Bytes& bufferData() const { return _bytes; }
    // Room for `bytes` in all, so that a long listing does not move as it grows.
    void reserve(size_t bytes) { _bytes.reserve(bytes); }
    // The bytes written, handed over without a copy; the buffer is empty after.
    pf::Bytes takeBufferData();
    size_t length() const { return _bytes.size(); }
    bool hasOpenContainers() const { return !_open.empty(); }

private:
    ~KRXDMAPBuffer() override;

    [[nodiscard]] bool addElementHeader(std::string_view code, uint32_t length);
    void appendBigEndian(uint64_t value, int bytes);
    void addInteger(std::string_view code, uint64_t value, int bytes);

    pf::Bytes _bytes;
    std::vector<size_t> _open;  // offsets of the open containers, outermost first
};
