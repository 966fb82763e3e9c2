// The directional remote's two languages without a box: binary frames, batch by batch, and the
// text commands of the prompt channel.

#include "sharing/remotes/KRXDirectionalRemoteConnectionHandler.h"

#include "platform/base/Digest.h"
#include "tests/sharing/remotes/TouchpadMessageText.h"
#include "tests/sharing/remotes/TouchpadTestSupport.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

using Handler = KRXDirectionalRemoteConnectionHandler;
using tptest::buttonFrame;
using tptest::frame;
using tptest::join;

// Used by both the frame builders and decodeAll, so the bytes in the tables decode only under this
// value.
constexpr uint32_t kKey = 0x12345678;

// Feeds the batches in order through one kept buffer, which decodeFrames both reads and updates: a
// frame cut by a batch's end is finished by the next one. The caller may ask for what is left over
// at the end.
std::vector<std::string> decodeAll(const std::vector<pf::Bytes>& batches, pf::Bytes* remainder = nullptr) {
    pf::Bytes kept;
    std::vector<std::string> messages;
    for (const auto& batch : batches)
        for (const auto& message : Handler::decodeFrames(kept, batch, kKey)) messages.push_back(tptest::describe(message));
    if (remainder) *remainder = kept;
    return messages;
}

pf::Bytes hex(std::string_view text) { return pf::bytesFromHexString(text).value(); }

// Takes the bytes from "from" up to but not including "to". Only "to" is limited to the size, so
// "from" must not lie past the end.
pf::Bytes slice(const pf::Bytes& bytes, size_t from, size_t to) {
    return pf::Bytes(bytes.begin() + from, bytes.begin() + std::min(to, bytes.size()));
}

TEST(KRXDirectionalRemoteFrames, TheRemotesBytesAreOneSelectFrame) {
    // Words are big-endian and masked with the key's bytes in little-endian order, 78 56 34 12.
    // Length 20 is 00 00 00 14, and the last byte becomes 0x14 ^ 0x12 = 0x06; version 00 01 00 00
    // turns 56 into 57. Building the frame by hand keeps the helper honest for the other tests.
    const pf::Bytes written = {0x78, 0x56, 0x34, 0x06, 0x78, 0x57, 0x34, 0x12, 0x78, 0x56,
                               0x34, 0x16, 0x78, 0x56, 0x34, 0x13, 0x78, 0x56, 0x34, 0x12};
    EXPECT_EQ(written, buttonFrame(kKey, 4, 1)) << "length 20, version 1.0, type 4, value 1, no payload";
    EXPECT_EQ(decodeAll({written}), std::vector<std::string>{"4/1"});
}

TEST(KRXDirectionalRemoteFrames, BatchesSplitJoinAndRefuseAsTheRulesSay) {
    const pf::Bytes select = buttonFrame(kKey, 4, 1);
    const pf::Bytes up = buttonFrame(kKey, 0, 1);
    // Nine words: five of header, then time 1500 ms, count 2 and two positions. 0x000A0014 holds x
    // = 10 in its upper half and y = 20 in its lower.
    const pf::Bytes touch = frame(kKey, {36, 0x00010000, 257, 0, 16, 1500, 2, 0x000A0014, 0x001E0028});
    struct Case {
        const char* name;
        std::vector<pf::Bytes> batches;
        std::vector<std::string> messages;
        // Bytes expected to remain after the last batch. The default 0 also checks that a refusal
        // leaves nothing behind to spoil later input.
        size_t kept = 0;
    };
    // A length of 19 is below the header and 84 is too long; the latter is refused from its four
    // bytes alone. A touch payload is 8 bytes plus 4 for each position, so count 2 with 12 bytes
    // is wrong. After a bad frame the kept bytes go too: the rest of the select then starts with
    // its type word, read as length 4 and refused. Position 0xFFFFFFFE is (-1,-2), as each half is
    // signed.
    const Case cases[] = {
        {"split in two halves", {slice(select, 0, 10), slice(select, 10, 20)}, {"4/1"}},
        {"after another frame in one write", {join({up, select})}, {"0/1", "4/1"}},
        {"the second cut short, completed by the next batch",
         {join({up, slice(select, 0, 7)}), slice(select, 7, 20)}, {"0/1", "4/1"}},
        {"fewer than four bytes wait for the rest", {slice(select, 0, 3)}, {}, 3},
        {"a first frame cut short is kept", {slice(touch, 0, 30)}, {}, 30},
        {"split at every byte",
         [&] {
             // One batch for each of the 36 bytes; the message must come exactly once, when the
             // last byte completes the frame.
             std::vector<pf::Bytes> bytes;
             for (uint8_t b : touch) bytes.push_back({b});
             return bytes;
         }(),
         {"257/0 t=1.5 n=2 (10,20) (30,40)"}},
        {"length 19", {frame(kKey, {19, 0x00010000, 4, 1, 0})}, {}},
        {"length 84", {frame(kKey, {84, 0x00010000, 4, 1, 0})}, {}},
        {"length 84 is refused before the rest arrives", {slice(frame(kKey, {84, 0x00010000, 4, 1, 0}), 0, 4)}, {}},
        {"version 2", {frame(kKey, {20, 0x00020000, 4, 1, 0})}, {}},
        {"a payload length that is not the frame's", {frame(kKey, {20, 0x00010000, 4, 1, 8})}, {}},
        {"a touch count that is not the payload's", {frame(kKey, {32, 0x00010000, 256, 0, 12, 0, 2, 0})}, {}},
        {"a touch without positions", {frame(kKey, {28, 0x00010000, 256, 0, 8, 0, 0})}, {}},
        {"a payload of one word, the last bytes received", {frame(kKey, {24, 0x00010000, 256, 0, 4, 0})}, {}},
        {"a payload of one word before another frame", {join({frame(kKey, {24, 0x00010000, 256, 0, 4, 0}), select})}, {}},
        // The fuzzer's input (its key is kKey): a frame of six words is the last of 26 bytes.
        {"a payload of one word, as the fuzzer sent it",
         {hex("785634367857342400000009785634127856340278563678573424000000097856341278563402785631ce31ce"
              "78563410785cce06784834"),
          hex("7856340b785734010000000000000f1278563416785634131257")},
         {}},
        {"a good frame before a bad one", {join({select, frame(kKey, {19, 0x00010000, 4, 1, 0}), up})}, {"4/1"}},
        {"a bad frame drops the kept start of the next",
         {join({frame(kKey, {20, 0x00020000, 4, 1, 0}), slice(select, 0, 8)}), slice(select, 8, 20)}, {}},
        {"the touch frame", {touch}, {"257/0 t=1.5 n=2 (10,20) (30,40)"}},
        {"positions are signed", {frame(kKey, {32, 0x00010000, 256, 3, 12, 250, 1, 0xFFFFFFFE})},
         {"256/3 t=0.25 n=1 (-1,-2)"}},
        {"a touch without payload has no dictionary", {buttonFrame(kKey, 258, 0)}, {"258/0"}},
        {"a payload on another type gives no dictionary", {frame(kKey, {32, 0x00010000, 7, 1, 12, 9, 1, 0})}, {"7/1"}},
        {"an unknown type still reaches the delegate", {buttonFrame(kKey, 99, 5)}, {"99/5"}},
    };
    for (const Case& c : cases) {
        // A case starts with an empty remainder, so bytes left by the previous one cannot leak
        // into it.
        pf::Bytes kept;
        EXPECT_EQ(decodeAll(c.batches, &kept), c.messages) << c.name;
        EXPECT_EQ(kept.size(), c.kept) << c.name;
    }
}

TEST(KRXDirectionalRemoteText, CommandsBecomeMessages) {
    struct Case {
        const char* text;
        const char* message;  // null: ignored
    };
    // Missing parts count as zero and unknown ones such as color are ignored. A time of
    // 99999999999 is held at 2147483647 ms, printed as 2.14748e+06 seconds, and the "x" in "-3,x"
    // reads as 0. Names must match exactly: a capital letter or a trailing space makes the command
    // unknown.
    const Case cases[] = {
        {"touchMove&time=1500&point=10,20&point=30,40", "257/0 t=1.5 n=2 (10,20) (30,40)"},
        {"touchDown&point=5,6", "256/0 t=0 n=1 (5,6)"},
        {"touchUp&time=250&color=red", "258/0 t=0.25 n=0"},
        {"touchMove&point=-3,x&time=99999999999", "257/0 t=2.14748e+06 n=1 (-3,0)"},
        {"touchTap", nullptr},
        {"touch", nullptr},
        {"ping", "259/1"},
        {"select", "4/1"},
        {"menu", "5/1"},
        {"topmenu", "17/1"},
        {"contextmenu", "6/1"},
        {"playpause", "7/1"},
        {"up", "0/1"},
        {"down", "1/1"},
        {"left", "2/1"},
        {"right", "3/1"},
        {"Select", nullptr},
        {"select ", nullptr},
        {"", nullptr},
    };
    for (const Case& c : cases) {
        Handler::Message message;
        bool parsed = Handler::parseTextCommand(c.text, &message);
        EXPECT_EQ(parsed, c.message != nullptr) << c.text;
        // The message is looked at only after a successful parse; a mismatch has already been
        // reported by the line above.
        if (parsed && c.message) {
            EXPECT_EQ(tptest::describe(message), c.message) << c.text;
        }
    }
    // A remote cannot make a touch of more positions than a frame can carry.
    std::string many = "touchMove&time=1";
    for (int i = 0; i < 20; ++i) many += "&point=1,1";
    Handler::Message message;
    ASSERT_TRUE(Handler::parseTextCommand(many, &message));
    // Thirteen positions give 20 + 8 + 13 * 4 = 80 bytes; a fourteenth would make 84, the length
    // the frame decoder refuses. The surplus points are dropped and the command itself still
    // succeeds.
    EXPECT_EQ(message.eventDictionary[kTouchEventTouchCountKey].intValue(), 13);
}

// Leading spaces and a sign are accepted, reading stops at the first other character, and text
// without digits gives 0. Values out of range stop at the nearest limit instead of wrapping round.
TEST(KRXDirectionalRemoteText, NumbersAreReadWithinThirtyTwoBits) {
    struct Case {
        const char* text;
        int32_t value;
    };
    for (const Case& c : {Case{"12345", 12345}, Case{"  -5", -5}, Case{"+7,x", 7}, Case{"x1", 0}, Case{"", 0},
                          Case{"99999999999", INT32_MAX}, Case{"-99999999999", INT32_MIN},
                          Case{"-2147483648", INT32_MIN}})
        EXPECT_EQ(Handler::readInteger32(c.text), c.value) << c.text;
}

}  // namespace
