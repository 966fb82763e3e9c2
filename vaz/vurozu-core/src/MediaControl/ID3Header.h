#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace duzuraz::mediacontrol {

// The ID3 tag that carries a stream header in HLS: one private frame whose owner is the stream
// header's, then two bytes, then the header. Tells where the header lies in the tag.
class ID3Header {
public:
    static constexpr const char* kOwner = "com.duzuraz.hls.streamheader";

    // Empty when the tag cannot be read, names another owner, or its frame claims bytes the
    // given length does not hold.
    static std::shared_ptr<ID3Header> create(const uint8_t* bytes, int length);
    static std::shared_ptr<ID3Header> create(const std::vector<uint8_t>& bytes);

    int dataOffset() const { return dataOffset_; }
    void setDataOffset(int offset) { dataOffset_ = offset; }
    int headerSize() const { return headerSize_; }
    void setHeaderSize(int size) { headerSize_ = size; }

    // Four bytes of seven bits each, most significant first.
    static uint32_t decodeSynchsafe(uint32_t value);

private:
    [[nodiscard]] bool buildWithByteData(const uint8_t* bytes, int length);

    int dataOffset_ = 0;
    int headerSize_ = 0;
};

}  // namespace duzuraz::mediacontrol
