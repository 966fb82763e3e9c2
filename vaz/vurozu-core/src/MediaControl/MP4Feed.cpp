#include "vaz/vurozu-core/src/MediaControl/MP4Feed.h"

#include "vaz/vurozu-core/src/MediaControl/MP4Feed_file.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Feed_memory.h"
#include "vaz/vurozu-core/src/MediaControl/MP4Feed_stream.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace duzuraz::mediacontrol {

std::unique_ptr<MP4Feed> MP4Feed::CreateMP4Feed(int type, const void* data, uint64_t length) {
    switch (type) {
    case MP4FeedType_file: return std::make_unique<MP4Feed_file>(data ? static_cast<const char*>(data) : "");
    case MP4FeedType_memory: return std::make_unique<MP4Feed_memory>(static_cast<const uint8_t*>(data), length);
    case MP4FeedType_stream: return std::make_unique<MP4Feed_stream>(static_cast<Stream*>(const_cast<void*>(data)));
    default: return nullptr;
    }
}

MP4Feed::~MP4Feed() = default;

uint64_t MP4Feed::readable() const {
    uint64_t fromSource = sourceRemaining();
    if (stopOffset_ != kNoStopOffset)
        fromSource = std::min(fromSource, stopOffset_ > broughtIn_ ? stopOffset_ - broughtIn_ : 0);
    return unread() + fromSource;
}

void MP4Feed::MoveDataToFront() {
    if (read_ == 0) return;
    std::memmove(window_, window_ + read_, unread());
    end_ -= read_;
    read_ = 0;
}

int MP4Feed::RefillBuffer(uint64_t wanted) {
    if (!hasSource()) return 0;
    if (unread() >= wanted) return 1;
    // Succeeding here leaves the read itself to find the bytes missing.
    if (IsEof()) return 1;
    if (stopOffset_ != kNoStopOffset && broughtIn_ >= stopOffset_) return unread() > 0 ? 1 : 0;
    if (!window_) {
        storage_ = std::make_unique<uint8_t[]>(kWindowSize);
        window_ = storage_.get();
    }
    MoveDataToFront();
    uint64_t amount = kWindowSize - end_;
    if (stopOffset_ != kNoStopOffset)
        amount = std::min(amount, stopOffset_ - broughtIn_);
    else if (wanted < amount)
        amount = wanted;
    uint64_t brought = ReadCountedBytes(window_ + end_, amount);
    end_ += brought;
    broughtIn_ += brought;
    return 1;
}

int MP4Feed::readBigEndian(uint64_t& value, size_t n) {
    if (!RefillBuffer(n) || unread() < n) return 0;
    value = 0;
    for (size_t i = 0; i < n; ++i) value = (value << 8) | window_[read_ + i];
    read_ += n;
    return 1;
}

int MP4Feed::ReadInt8(uint8_t& value) {
    uint64_t v;
    if (!readBigEndian(v, 1)) return 0;
    value = static_cast<uint8_t>(v);
    return 1;
}

int MP4Feed::ReadInt16(uint16_t& value) {
    uint64_t v;
    if (!readBigEndian(v, 2)) return 0;
    value = static_cast<uint16_t>(v);
    return 1;
}

int MP4Feed::ReadInt24(uint32_t& value) {
    uint64_t v;
    if (!readBigEndian(v, 3)) return 0;
    value = static_cast<uint32_t>(v);
    return 1;
}

int MP4Feed::ReadInt32(uint32_t& value) {
    uint64_t v;
    if (!readBigEndian(v, 4)) return 0;
    value = static_cast<uint32_t>(v);
    return 1;
}

int MP4Feed::ReadInt64(uint64_t& value) { return readBigEndian(value, 8); }

int MP4Feed::ReadIntN(void* destination, size_t n) {
    uint64_t v;
    if (n < 1 || n > 8 || !readBigEndian(v, n)) return 0;
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(&v);
    if constexpr (std::endian::native == std::endian::big) bytes += 8 - n;
    std::memcpy(destination, bytes, n);
    return 1;
}

int MP4Feed::ReadFixed16(uint8_t& integer, uint8_t& fraction) {
    return ReadInt8(integer) && ReadInt8(fraction) ? 1 : 0;
}

int MP4Feed::ReadFixed32(uint16_t& integer, uint16_t& fraction) {
    return ReadInt16(integer) && ReadInt16(fraction) ? 1 : 0;
}

int MP4Feed::ReadGuid(uint32_t& data1, uint16_t& data2, uint16_t& data3, uint8_t (&data4)[8]) {
    return ReadInt32(data1) && ReadInt16(data2) && ReadInt16(data3) && ReadArray(data4, 8) ? 1 : 0;
}

int MP4Feed::ReadArray(uint8_t* destination, uint64_t count) {
    // A count beyond what the source can still give fails before anything is read.
    if (count > readable()) return 0;
    while (count > 0) {
        if (unread() == 0 && (!RefillBuffer(std::min<uint64_t>(count, kWindowSize)) || unread() == 0)) return 0;
        uint64_t n = std::min<uint64_t>(unread(), count);
        if (destination) {
            std::memcpy(destination, window_ + read_, n);
            destination += n;
        }
        read_ += n;
        count -= n;
    }
    return 1;
}

void MP4Feed::SetStopOffset(uint64_t boxSize) { stopOffset_ = broughtIn_ + boxSize - unread() - 8; }

}  // namespace duzuraz::mediacontrol
