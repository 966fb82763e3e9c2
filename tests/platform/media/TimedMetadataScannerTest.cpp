/*
 * Builds small MPEG transport streams and other byte strings in memory, feeds them to a scanner in
 * pieces and checks which ID3 tags come out and with what times. The scanner is driven through
 * append, finish and takeTags in that order, and each input gets a new scanner. The last test goes
 * past the scanner and reads a tag's frames directly.
 */
#include "platform/media/PFMetadataItem.h"
#include "platform/media/TimedMetadataScanner.h"
#include "tests/support/media/TimedMetadataStream.h"

#include <gtest/gtest.h>

namespace {

// The byte before the title is the ID3 text encoding. It is built with a count because a bare "\0"
// would convert to an empty string.
std::string titleTag(const std::string& title) { return vtest::id3Tag(vtest::id3Frame("TIT2", std::string(1, '\0') + title)); }

// A short stream: tables, audio-like frames (the scanner reads only their times), and tags.
std::string stream(const std::vector<std::pair<double, std::string>>& tags, double clockStart = 10) {
    vtest::TransportStreamWriter writer;
    writer.writeTables();
    size_t next = 0;
    for (int frame = 0; frame < 20; ++frame) {
        double t = frame * 0.1;
        // Tags must be sorted by time, as only the next one is looked at. Frames end at 1.9, so a
        // later tag would never be written.
        while (next < tags.size() && tags[next].first <= t) {
            // Stamps are in 90 kHz ticks: a tag at 1.5 gets (10 + 1.5) * 90000 = 1035000.
            writer.writeMetadata(tags[next].second, uint64_t((clockStart + tags[next].first) * 90000));
            ++next;
        }
        writer.writeAudioFrame(std::string(300, char(frame)), uint64_t((clockStart + t) * 90000));
    }
    return writer.take();
}

// A piece of 0 would never advance the loop. Empty input makes no append at all, only finish.
std::vector<pf::TimedMetadataScanner::Tag> scan(const std::string& bytes, size_t piece, pf::TimedMetadataScanner* scanner) {
    for (size_t at = 0; at < bytes.size(); at += piece) {
        size_t n = std::min(piece, bytes.size() - at);
        scanner->append(reinterpret_cast<const uint8_t*>(bytes.data() + at), n);
    }
    scanner->finish();
    return scanner->takeTags();
}

std::string text(const pf::Bytes& bytes) { return std::string(bytes.begin(), bytes.end()); }

}  // namespace

TEST(TimedMetadataScanner, FindsEachTagOfATransportStreamAtItsTimeInWhateverPiecesItArrives) {
    // Lengths are given because the string would otherwise end at its first NUL: 6 is the NUL and
    // five letters. In the PRIV frame the first NUL ends the owner's name and the other four bytes
    // are its data.
    std::string first = vtest::id3Tag(vtest::id3Frame("TIT2", std::string("\0First", 6)) +
                                      vtest::id3Frame("PRIV", "com.zelto.radio.explicit" + std::string("\0\0\0\0\x01", 5)));
    // Longer than a transport packet: the tag spans several.
    std::string second = titleTag("Second" + std::string(400, 'x'));
    std::string bytes = stream({{0.0, first}, {1.5, second}});
    // With packets of 188 bytes, 7 makes cuts inside packets, and 1000 gives five whole packets
    // and 60 bytes of a sixth.
    for (size_t piece : {size_t(1), size_t(7), size_t(188), size_t(1000), bytes.size()}) {
        SCOPED_TRACE(piece);
        pf::TimedMetadataScanner scanner;
        auto tags = scan(bytes, piece, &scanner);
        ASSERT_EQ(tags.size(), 2u);
        EXPECT_EQ(text(tags[0].bytes), first);
        EXPECT_EQ(text(tags[1].bytes), second);
        ASSERT_TRUE(tags[0].presentationTime && tags[1].presentationTime);
        EXPECT_NEAR(*tags[0].presentationTime, 10.0, 1e-4);
        EXPECT_NEAR(*tags[1].presentationTime, 11.5, 1e-4);
        ASSERT_TRUE(scanner.firstPresentationTime());
        EXPECT_NEAR(*scanner.firstPresentationTime(), 10.0, 1e-4);
    }
}

TEST(TimedMetadataScanner, ATagClaimingMoreThanItsPacketHoldsIsDroppedAndTheOthersStay) {
    std::string damaged = vtest::id3Tag(vtest::id3Frame("TIT2", std::string("\0Lie", 4)), 5000);
    std::string bytes = stream({{0.2, damaged}, {0.5, titleTag("Good")}});
    pf::TimedMetadataScanner scanner;
    auto tags = scan(bytes, 188, &scanner);
    ASSERT_EQ(tags.size(), 1u);
    EXPECT_EQ(text(tags[0].bytes), titleTag("Good"));
}

TEST(TimedMetadataScanner, ATimeIsReadOnlyFromAHeaderThatHoldsIt) {
    // The header flags a time but says it holds no optional bytes: the bytes where a time would
    // be are the tag's own, and the tag comes without a time.
    vtest::TransportStreamWriter writer;
    writer.writeTables();
    writer.writeMetadataWithoutRoomForItsTime(titleTag("Untimed"));
    writer.writeMetadata(titleTag("Timed"), 12 * 90000);
    pf::TimedMetadataScanner scanner;
    auto tags = scan(writer.take(), 188, &scanner);
    ASSERT_EQ(tags.size(), 2u);
    EXPECT_EQ(text(tags[0].bytes), titleTag("Untimed"));
    EXPECT_FALSE(tags[0].presentationTime);
    ASSERT_TRUE(tags[1].presentationTime);
    EXPECT_NEAR(*tags[1].presentationTime, 12.0, 1e-4);
}

TEST(TimedMetadataScanner, SegmentsOfOtherKinds) {
    struct Case {
        const char* name;
        std::string bytes;
        size_t tags;
    };
    std::string tag = titleTag("Packed");
    // The MP4 literal is split after \x18 because the f of ftyp is a hex digit and would be taken
    // into the escape. A packed tag has no packet header around it, hence no time.
    std::vector<Case> cases = {
        {"packed audio opens with its tag", tag + std::string("\xFF\xF1\x50\x80", 4) + std::string(500, 'a'), 1},
        {"packed audio whose tag is cut short", tag.substr(0, tag.size() - 2), 0},
        {"an MP4 fragment", std::string("\0\0\0\x18" "ftypisom", 12) + std::string(400, '\0'), 0},
        {"a stream whose tables never came", [] {
             vtest::TransportStreamWriter writer;
             writer.writeAudioFrame(std::string(200, 'a'), 900000);
             return writer.take();
         }(), 0},
        {"garbage before the first packet", std::string(50, 'z'), 0},
        {"nothing", std::string(), 0},
    };
    for (const auto& c : cases) {
        pf::TimedMetadataScanner scanner;
        auto found = scan(c.bytes, 64, &scanner);
        EXPECT_EQ(found.size(), c.tags) << c.name;
        if (c.tags == 1) {
            EXPECT_EQ(text(found[0].bytes), tag) << c.name;
            EXPECT_FALSE(found[0].presentationTime) << c.name;
        }
    }
}

TEST(TimedMetadataScanner, TheTagsFramesBecomeMetadataItems) {
    // The WXXX body is an encoding byte, a description ended by NUL, then the URL; the description
    // comes back as the info attribute. TPE1 claims 1000 bytes but has 4, so only the two frames
    // before it become items.
    std::string tag = vtest::id3Tag(
        vtest::id3Frame("TIT2", std::string("\0T", 2)) +
        vtest::id3Frame("WXXX", std::string(1, '\0') + "artworkURL_1920x" + std::string(1, '\0') + "http://127.0.0.1/a.jpg") +
        vtest::id3Frame("TPE1", std::string("\0Art", 4), 1000));
    auto reading = pf::readID3Tag(pf::Bytes(tag.begin(), tag.end()));
    ASSERT_EQ(reading.items.size(), 2u);
    EXPECT_EQ(reading.items[0]->key().stringValue(), "TIT2");
    EXPECT_EQ(reading.items[0]->keySpace(), PFMetadataKeySpaceID3);
    EXPECT_EQ(reading.items[1]->extraAttributes()[PFMetadataExtraAttributeInfoKey].stringValue(), "artworkURL_1920x");
    EXPECT_TRUE(pf::readID3Tag(pf::Bytes{'I', 'D', '3'}).items.empty());
}
