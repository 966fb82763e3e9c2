#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

namespace duzuraz::mediacontrol {

enum MP4FeedType {
    MP4FeedType_file = 1,
    MP4FeedType_memory = 2,
    MP4FeedType_stream = 3,
};

// Big-endian reads over an MP4 source through one 2048-byte window. Every read answers 1 on
// success and 0 when the bytes are not there; none waits for bytes the source cannot have.
class MP4Feed {
public:
    static constexpr size_t kWindowSize = 2048;
    static constexpr uint64_t kNoStopOffset = ~uint64_t(0);

    // The source behind a stream feed.
    class Stream {
    public:
        virtual ~Stream() = default;
        // Up to `count` bytes into `destination`; the count read, negative on failure.
        virtual int64_t read(uint8_t* destination, size_t count) = 0;
    };

    // A file path, a memory block of `length` bytes, or a Stream*; none for another type.
    static std::unique_ptr<MP4Feed> CreateMP4Feed(int type, const void* data, uint64_t length);

    virtual ~MP4Feed();
    MP4Feed(const MP4Feed&) = delete;
    MP4Feed& operator=(const MP4Feed&) = delete;

    int ReadInt8(uint8_t& value);
    int ReadInt16(uint16_t& value);
    int ReadInt24(uint32_t& value);
    int ReadInt32(uint32_t& value);
    int ReadInt64(uint64_t& value);
    // `n` bytes (1 to 8) as one big-endian number, into `n` bytes of host order at `destination`.
    int ReadIntN(void* destination, size_t n);
    int ReadFixed16(uint8_t& integer, uint8_t& fraction);
    int ReadFixed32(uint16_t& integer, uint16_t& fraction);
    int ReadGuid(uint32_t& data1, uint16_t& data2, uint16_t& data3, uint8_t (&data4)[8]);
    // Copies `count` bytes, or only moves past them when `destination` is null.
    int ReadArray(uint8_t* destination, uint64_t count);
    int Skip(uint64_t count) { return ReadArray(nullptr, count); }

    // Ends the feed after the box whose header was just read.
    void SetStopOffset(uint64_t boxSize);
    // The source offset of the next byte to read.
    uint64_t position() const { return broughtIn_ - unread(); }

    virtual bool IsEof() const = 0;
    // False for a file that did not open or a null block or stream.
    virtual bool hasSource() const = 0;

protected:
    MP4Feed() = default;

    // Brings `count` more bytes of the source to `destination` (the window's free space); answers
    // the count brought, 0 at the end. The memory feed copies nothing: it widens its window.
    virtual uint64_t ReadCountedBytes(uint8_t* destination, uint64_t count) = 0;
    // The bytes of the source not yet brought in, as far as the feed knows them.
    virtual uint64_t sourceRemaining() const = 0;
    // Makes the unread bytes the start of the window.
    virtual void MoveDataToFront();
    int RefillBuffer(uint64_t wanted);

    uint64_t unread() const { return end_ - read_; }
    // Bytes that can still be read: those in the window and those the source and stop offset allow.
    uint64_t readable() const;

    // The window: `window_[read_, end_)` are the unread bytes.
    uint8_t* window_ = nullptr;
    std::unique_ptr<uint8_t[]> storage_;
    size_t read_ = 0;
    size_t end_ = 0;
    uint64_t broughtIn_ = 0;
    uint64_t stopOffset_ = kNoStopOffset;

private:
    int readBigEndian(uint64_t& value, size_t n);
};

}  // namespace duzuraz::mediacontrol
