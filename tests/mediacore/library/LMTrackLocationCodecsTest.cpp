/*
 * Checks how track locations translate between four-character codec codes and numeric codec codes,
 * hash text, compare payloads, and fetch information through a player. The first tests call free
 * functions on plain values and records. The later ones run on a fixture that builds a library
 * database and installs an opener through which the tested code gets its player handler. A test
 * chooses the handler by setting `installed`, null meaning that no player exists, and reads
 * `opened` to see whether an answer came from the player or from a cache. Because several results
 * are remembered on the location, the order of calls inside those tests matters.
 */
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/library/LMTrackLocationCodecs.h"
#include "mediacore/players/PlayerHandler.h"
#include "mediacore/runtime/LMMemory.h"

#include "tests/mediacore/library/LibraryTestSupport.h"
#include "tests/mediacore/support/UStr.h"
#include "tests/support/TestRoot.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <memory>
#include <string>

using mctest::UStr;

namespace {

// A real file of the test's own root.
std::string makeFile(const vtest::TestRoot& root, const char* name) {
    std::string path = root.pathFor(name);
    // The temporary stream is closed at the end of this statement, so the file with its one byte
    // is on disk before the path is returned.
    std::ofstream(path) << "x";
    return path;
}

// Packs four characters with the first in the highest byte, so "mp4a" becomes 0x6D703461. The text
// must have at least four characters. Each one passes through uint8_t, because a plain char may be
// signed and would then spread its sign over the higher bytes.
LMFourCharCode fourCC(const char* text) {
    return LMFourCharCode(uint8_t(text[0])) << 24 | LMFourCharCode(uint8_t(text[1])) << 16 |
           LMFourCharCode(uint8_t(text[2])) << 8 | uint8_t(text[3]);
}

TEST(LMTrackLocationCodecs, CodecCodesBothWays) {
    struct From {
        const char* fourCC;
        uint32_t subtype;
        LMCodecCode code;
    };
    // The hundreds of the result follow the codec and the rest follows the subtype: "audb" with 6
    // gives 406. Subtype 0 still gets a usable code (502 for "mp4a", 401 for "audb"), "mpeg" 7
    // lands on 301, and "alac" gives 601 even for subtype 9. An unknown codec gives 1, not 0 and
    // not an error.
    for (From f : {From{"mp4a", 0, 502}, From{"mp4a", 3, 503}, From{"audb", 0, 401}, From{"audb", 6, 406},
                   From{"mpeg", 1, 101}, From{"mpeg", 2, 201}, From{"mpeg", 7, 301}, From{"alac", 9, 601},
                   From{"lpcm", 2, 701}, From{"xxxx", 5, 1}}) {
        SCOPED_TRACE(std::string(f.fourCC) + std::to_string(f.subtype));
        // No row expects 77, so a conversion that left its output alone would be noticed.
        LMCodecCode code = 77;
        LMCodecCodeFromFourCC(fourCC(f.fourCC), f.subtype, &code);
        EXPECT_EQ(code, f.code);
    }
    struct To {
        LMCodecCode code;
        LMFourCharCode fourCC;
        uint32_t subtype;
    };
    // The way back is narrower than the way in. Codes without a counterpart, here 603, 511, 104
    // and 0, give the four-character code 1 with subtype 0, while 510 becomes "mp4a" with subtype
    // 10 and 302 becomes "mpeg" with subtype 3.
    for (To t : {To{603, 1, 0}, To{406, LMFourCC("audb"), 6}, To{510, LMFourCC("mp4a"), 10}, To{511, 1, 0},
                 To{302, LMFourCC("mpeg"), 3}, To{601, LMFourCC("alac"), 1}, To{701, LMFourCC("lpcm"), 0},
                 To{0, 1, 0}, To{104, 1, 0}}) {
        SCOPED_TRACE(t.code);
        LMFourCharCode code = 0;
        uint32_t subtype = 99;
        LMCodecCodeToFourCC(t.code, &code, &subtype);
        EXPECT_EQ(code, t.fourCC);
        EXPECT_EQ(subtype, t.subtype);
    }
    // The second and third codes of an MPEG layer come back as the first.
    for (LMCodecCode code : {102u, 103u, 202u, 303u}) {
        LMFourCharCode four = 0;
        uint32_t subtype = 0;
        LMCodecCodeToFourCC(code, &four, &subtype);
        LMCodecCode back = 0;
        LMCodecCodeFromFourCC(four, subtype, &back);
        // Integer division drops the last two digits: 303 / 100 * 100 + 1 is 301, and 103 comes
        // back as 101.
        EXPECT_EQ(back, code / 100 * 100 + 1);
    }
}

TEST(LMTrackLocationCodecs, TextHashFoldsTheBigEndianDigest) {
    // `printf abc | iconv -t UTF-16BE | md5sum`, its four words folded.
    UStr abc(u"abc");
    // The characters begin one unit into the UStr, so `abc + 1` with length 3 covers exactly the
    // three letters.
    EXPECT_EQ(LMTextHash32(abc + 1, 3), 0x516ACD2Fu);
    EXPECT_EQ(LMTextHash32(abc + 1, 0), 0u);
    EXPECT_EQ(LMTextHash32(nullptr, 3), 0u);
    EXPECT_EQ(LMPFStringHash32(pf::Value("abc")), 0x516ACD2Fu);
    // Empty and null text both hash to 0, whichever function is asked; the one-letter text below
    // shows that 0 does not come from short text as such.
    EXPECT_EQ(LMPFStringHash32(pf::Value("")), 0u);
    EXPECT_NE(LMTextHash32(abc + 1, 1), 0u);
}

TEST(LMTrackLocationCodecs, PayloadsEqualByKind) {
    // Builds a zeroed record that holds just a URL. The length leaves out the terminating zero,
    // and the text must fit the record's array because strcpy does not check it.
    auto url = [](LMFourCharCode kind, const char* text) {
        LMTrackLocationTypeRecord record{};
        record.kind = kind;
        record.url.length = uint32_t(std::strlen(text));
        std::strcpy(record.url.url, text);
        return record;
    };
    const LMFourCharCode H = kLMLocationHTTP, S = kLMLocationSHRD;
    struct Case {
        LMFourCharCode kindA;
        const char* a;
        LMFourCharCode kindB;
        const char* b;
        bool equal;
    };
    for (Case c : {Case{S, "daap://10.0.0.2/item", H, "http://10.0.0.2/item", true},
                   Case{H, "HTTP://H/A", H, "http://h/a", true},
                   Case{H, "abcdefgh/item", H, "ABCDEFGH/ITEM", true},
                   Case{H, "xxxxxxx/same", H, "yyyyyyy/same", false},
                   Case{S, "xxxxxxx/same", S, "yyyyyyy/same", true},
                   Case{S, "daap://10.0.0.2/item", H, "http://10.0.0.2/itex", false},
                   Case{H, "http://h/a", H, "http://h/ab", false},
                   Case{S, "abcdefg", H, "bbcdefg", false}}) {
        SCOPED_TRACE(std::string(c.a) + " / " + c.b);
        LMTrackLocationTypeRecord a = url(c.kindA, c.a), b = url(c.kindB, c.b);
        EXPECT_EQ(LMTrackLocationPayloadEqual(c.kindA, &a, c.kindB, &b), c.equal);
    }
    LMTrackLocationTypeRecord x{}, y{};
    // Two identical download records are still unequal while their identifier is 0, since 0 names
    // no download.
    EXPECT_FALSE(LMTrackLocationPayloadEqual(kLMLocationDWNL, &x, kLMLocationDWNL, &y));  // identifier 0
    x.download.downloadID = y.download.downloadID = 5;
    EXPECT_TRUE(LMTrackLocationPayloadEqual(kLMLocationDWNL, &x, kLMLocationDWNL, &y));
    y.download.downloadID = 6;
    EXPECT_FALSE(LMTrackLocationPayloadEqual(kLMLocationDWNL, &x, kLMLocationDWNL, &y));
    EXPECT_FALSE(LMTrackLocationPayloadEqual(kLMLocationDWNL, &x, kLMLocationDWNL, nullptr));
    // The same record on both sides does not help when the kinds do not belong together; FILE and
    // MFIL below do.
    EXPECT_FALSE(LMTrackLocationPayloadEqual(kLMLocationDWNL, &x, kLMLocationHTTP, &x));

    vtest::TestRoot root;
    ASSERT_EQ(LMFileRefFromPath(makeFile(root, "a.mp3").c_str(), &x.file.file), 0);
    // This reference is made separately from the path of the file created above, so equality has
    // to come from both naming one file.
    ASSERT_EQ(LMFileRefFromPath(root.pathFor("a.mp3").c_str(), &y.file.file), 0);
    EXPECT_TRUE(LMTrackLocationPayloadEqual(kLMLocationFILE, &x, kLMLocationMFIL, &y));
    ASSERT_EQ(LMFileRefFromPath(makeFile(root, "b.mp3").c_str(), &y.file.file), 0);
    EXPECT_FALSE(LMTrackLocationPayloadEqual(kLMLocationFILE, &x, kLMLocationFILE, &y));

    x.buffer.ownsBuffer = y.buffer.ownsBuffer = 1;
    x.buffer.block[39] = y.buffer.block[39] = 3;
    EXPECT_TRUE(LMTrackLocationPayloadEqual(kLMLocationMBUF, &x, kLMLocationMBUF, &y));
    // The buffers matched up to here, so this one word is what makes them differ.
    y.buffer.wordAfter = 1;
    EXPECT_FALSE(LMTrackLocationPayloadEqual(kLMLocationMBUF, &x, kLMLocationMBUF, &y));
}

// A player handler that reports a fixed track information block and counts its openings.
class FakeHandler : public PlayerHandler {
public:
    struct Entry {
        uint32_t width, height;
        LMFourCharCode codec;
    };
    // Read again at each call, so a test can swap the entries between two locations without
    // installing another handler.
    std::vector<Entry> entries;
    // Writes the count at byte 4 and the entries from byte 8, kLMTrackInfoEntrySize apart, with
    // width at 0, height at 4 and codec at 16 within each. Other bytes keep the caller's contents,
    // and the block must have room for all entries. memcpy is used because a byte block promises
    // no alignment for 32-bit words.
    OSStatus readTrackInformation(uint8_t* block) override {
        uint32_t count = uint32_t(entries.size());
        std::memcpy(block + 4, &count, 4);
        for (size_t i = 0; i < entries.size(); ++i) {
            uint8_t* entry = block + 8 + i * kLMTrackInfoEntrySize;
            std::memcpy(entry, &entries[i].width, 4);
            std::memcpy(entry + 4, &entries[i].height, 4);
            std::memcpy(entry + 16, &entries[i].codec, 4);
        }
        return kLMNoErr;
    }
    // Reports success but leaves the outputs as the caller had them.
    OSStatus getTrackInfo(uint32_t, uint32_t, LMMediaInfoBasic*, LMMediaInfoExtended*, LMMediaInfoTexts*, uint32_t*) override { return kLMNoErr; }
    OSStatus getLyrics(pf::Value* text) override {
        *text = pf::Value("abc");
        return kLMNoErr;
    }
    // Makes the first eight bytes zero and ends the second eight with 0x2A. Read with the highest
    // byte first, that second half is the number 0x2A, which the identity test expects.
    OSStatus getContentFingerprint(uint8_t* bytes) override {
        std::memset(bytes, 0, 16);
        bytes[15] = 0x2A;
        return kLMNoErr;
    }
};

// Gives each test a 'lib ' database and a player opener under its control. The opener counts its
// calls, including those that return no handler.
class LMTrackLocationCodecsTest : public mctest::LibraryContextTest {
protected:
    void SetUp() override {
        LibraryContextTest::SetUp();
        database = makeDatabase("lib ");
        // The lambda holds `this`, so it must not stay installed longer than the fixture lives;
        // TearDown removes it first.
        LMSetPlayerHandlerOpener([this](LMTrackLocation*, uint32_t purpose) -> std::shared_ptr<PlayerHandler> {
            ++opened;
            lastPurpose = purpose;
            return installed;
        });
    }
    void TearDown() override {
        LMSetPlayerHandlerOpener(nullptr);
        LibraryContextTest::TearDown();
    }
    // The video flag is set after creation, before anything has asked for the track's information,
    // so the first request already sees a video track.
    LMTrack* newVideo(LMFourCharCode kind) {
        LMTrack* track = LMTrackCreate(database, kind, nullptr, nullptr, 0, 0);
        track->flags |= kLMTrackHasVideo;
        return track;
    }

    LMDatabase* database = nullptr;
    std::shared_ptr<FakeHandler> installed;
    int opened = 0;
    uint32_t lastPurpose = 99;
};

TEST_F(LMTrackLocationCodecsTest, SharedCodecsAreProbedOnce) {
    LMTrack* track = LMTrackCreate(database, kLMLocationSHRD, nullptr, nullptr, 0, 0);
    LMTrackLocation* location = track->locations;
    location->payload.shared.codecType = LMFourCC("alac");
    // Preset to a value other than 0, so the 0 expected below must have been written by the call.
    LMCodecCode code = 9;
    ASSERT_EQ(LMTrackLocationGetCodecCode(location, &code, false), 0);
    EXPECT_EQ(code, 0u);  // without a probe the cache answers, 0 included
    // No player to probe with: the probe's failure is the answer and nothing is cached.
    EXPECT_EQ(LMTrackLocationGetCodecCode(location, &code, true), 9031);
    EXPECT_EQ(location->codecCode, 0u);
    installed = std::make_shared<FakeHandler>();
    ASSERT_EQ(LMTrackLocationGetCodecCode(location, &code, true), 0);
    EXPECT_EQ(code, 601u);
    // "mp4a" would give a code in the 500s. Still getting 601 shows that the answer no longer
    // depends on the payload once it is cached.
    location->payload.shared.codecType = LMFourCC("mp4a");
    ASSERT_EQ(LMTrackLocationGetCodecCode(location, &code, true), 0);
    EXPECT_EQ(code, 601u);  // cached
    LMTrackLocation* file = LMTrackLocationCreate(track, kLMLocationFILE, 0);
    ASSERT_EQ(LMTrackLocationGetCodecCode(file, &code, true), 0);
    EXPECT_EQ(code, 1u);  // nothing names it: remembered as unidentified
    EXPECT_EQ(LMTrackLocationGetCodecCode(file, nullptr, true), kLMParamErr);
    EXPECT_EQ(LMTrackLocationGetCodecCode(nullptr, &code, true), kLMParamErr);
}

TEST_F(LMTrackLocationCodecsTest, TrackInformationComesFromThePlayerOnce) {
    uint8_t block[kLMTrackInfoSize];
    LMTrack* music = LMTrackCreate(database, kLMLocationFILE, nullptr, nullptr, 0, 0);
    // Filled with ones so that a count of 0 proves the block was written. Without the video flag
    // the empty answer is given without opening a player.
    std::memset(block, 0xFF, sizeof block);
    EXPECT_EQ(LMTrackLocationGetTrackInfo(music->locations, block), 0);
    uint32_t count;
    std::memcpy(&count, block + 4, 4);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(opened, 0);

    EXPECT_EQ(LMTrackLocationGetTrackInfo(newVideo(kLMLocationHTTP)->locations, block), 1008);
    LMTrack* video = newVideo(kLMLocationFILE);
    EXPECT_EQ(LMTrackLocationGetTrackInfo(video->locations, block), 1000);  // no handler
    EXPECT_EQ(LMTrackLocationGetVideoCodec(video->locations), 0u);

    installed = std::make_shared<FakeHandler>();
    installed->entries = {{640, 480, 0}, {320, 240, LMFourCC("avc1")}};
    // The failed attempts above may have been counted too, so the count restarts before the load
    // that is measured.
    opened = 0;
    ASSERT_EQ(LMTrackLocationGetTrackInfo(video->locations, block), 0);
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(lastPurpose, 2u);
    std::memcpy(&count, block + 4, 4);
    EXPECT_EQ(count, 2u);
    // The 640 by 480 entry is larger but has no codec, so the 320 by 240 one supplies the answer.
    EXPECT_EQ(LMTrackLocationGetVideoCodec(video->locations), LMFourCC("avc1"));
    EXPECT_EQ(opened, 1);  // loaded once

    LMTrack* equal = newVideo(kLMLocationFILE);
    // A new track is needed because the first has its information cached. 320 × 240 and 240 × 320
    // are both 76800, so the later entry wins over "mp4v"; "jpeg" comes last but has an area of
    // only 10000.
    installed->entries = {{320, 240, LMFourCC("mp4v")}, {240, 320, LMFourCC("avc1")}, {100, 100, LMFourCC("jpeg")}};
    EXPECT_EQ(LMTrackLocationGetVideoCodec(equal->locations), LMFourCC("avc1"));  // the later of equal sizes
}

TEST_F(LMTrackLocationCodecsTest, PlayerTextsAndFileIdentity) {
    LMTrack* track = LMTrackCreate(database, kLMLocationFILE, nullptr, nullptr, 0, 0);
    LMTrackLocation* file = track->locations;
    uint64_t identity = 1;
    EXPECT_EQ(LMTrackLocationReadFileIdentity(file, &identity), kLMParamErr);  // no player
    EXPECT_TRUE(LMTrackLocationCopyPlayerText(file).isNull());

    installed = std::make_shared<FakeHandler>();
    ASSERT_EQ(LMTrackLocationReadFileIdentity(file, &identity), 0);
    EXPECT_EQ(identity, 0x2Au);  // the second half when the first is zero
    opened = 0;
    ASSERT_EQ(LMTrackLocationReadFileIdentity(file, &identity), 0);
    EXPECT_EQ(opened, 0);  // cached
    EXPECT_EQ(LMTrackLocationCopyPlayerText(file), pf::Value("abc"));
    // Copying the text also stores its hash on the location; it is the value the hash test expects
    // for "abc".
    EXPECT_EQ(file->textHash, 0x516ACD2Fu);
    // A FILE location gets as far as the unimplemented write, whereas an HTTP location is turned
    // down as a bad parameter.
    EXPECT_EQ(LMTrackLocationWritePlayerText(file, pf::Value("abc"), 1), kLMUnimplementedErr);
    LMTrackLocation* http = LMTrackLocationCreate(track, kLMLocationHTTP, 0);
    EXPECT_EQ(LMTrackLocationWritePlayerText(http, pf::Value("abc"), 1), kLMParamErr);
}

TEST_F(LMTrackLocationCodecsTest, URLFormsAndTypeInformation) {
    LMTrack* track = LMTrackCreate(database, kLMLocationHTTP, nullptr, nullptr, 0, 0);
    LMTrackLocation* http = track->locations;
    ASSERT_EQ(LMTrackLocationSetLocationString(http, "http://h/x/y.aac?z"), 0);
    UStr ustr;
    ASSERT_EQ(LMTrackLocationGetURLUStr(http, ustr), 0);
    EXPECT_EQ(ustr.text(), u"http://h/x/y.aac?z");
    char* text = nullptr;
    ASSERT_EQ(LMTrackLocationCopyURLCString(http, &text), 0);
    EXPECT_STREQ(text, "http://h/x/y.aac?z");
    // The C string belongs to the caller, who releases it with LMMemFree.
    LMMemFree(text);
    pf::Value string;
    ASSERT_EQ(LMTrackLocationCopyURLString(http, &string), 0);
    EXPECT_EQ(string, pf::Value("http://h/x/y.aac?z"));
    LMTrackLocation* undecodable = LMTrackLocationCreate(track, kLMLocationHTTP, 0);
    // The byte 0xFF cannot occur in UTF-8. Storing it succeeds, and the error appears when a
    // string value is asked for.
    ASSERT_EQ(LMTrackLocationSetLocationString(undecodable, "http://h/\xff"), 0);
    EXPECT_EQ(LMTrackLocationCopyURLString(undecodable, &string), kLMParamErr);  // a bad entry, not memory
    // `string` held the earlier URL, so the failing call must have reset it.
    EXPECT_TRUE(string.isNull());
    LMFourCharCode extension = 0;
    EXPECT_EQ(LMTrackLocationGetTypeInfo(kLMLocationHTTP, http, nullptr, &extension), 0u);
    // The query "?z" is cut off before the extension is taken; "aac" is then put in capitals and
    // padded with a space to four characters.
    EXPECT_EQ(extension, LMFourCC("AAC "));

    LMTrackLocation* buffer = LMTrackLocationCreate(track, kLMLocationMBUF, 0);
    EXPECT_EQ(LMTrackLocationGetURLUStr(buffer, ustr), kLMParamErr);
    EXPECT_EQ(LMTrackLocationCopyURLCString(buffer, &text), kLMParamErr);
    // Zeroed, so it has no track. That is reported differently from a location whose kind has no
    // URL.
    LMTrackLocation detached{};
    EXPECT_EQ(LMTrackLocationCopyURLString(&detached, &string), kLMNotOpenErr);

    LMTrackLocation* file = LMTrackLocationCreate(track, kLMLocationFILE, 0);
    vtest::TestRoot root;
    ASSERT_EQ(LMFileRefFromPath(makeFile(root, "Song.mp3").c_str(), &file->payload.file.file), 0);
    LMTrackLocationTypeRecord record{};
    ASSERT_EQ(LMTrackLocationCopyTypeRecord(kLMLocationFILE, file, &record), 0);
    EXPECT_EQ(record.extensionCode, LMFourCC("MP3 "));
    EXPECT_EQ(LMTrackLocationGetTypeInfo(kLMLocationFILE, file, &record, &extension), record.fileType);
    EXPECT_EQ(extension, LMFourCC("MP3 "));
    EXPECT_EQ(LMTrackLocationCopyTypeRecord(LMFourCC("XXXX"), file, &record), kLMParamErr);
    // Returns the address of the reference inside the location, not a copy, so the pointer is
    // usable only as long as the location is.
    EXPECT_EQ(LMTrackLocationGetFilePayload(kLMLocationFILE, file), &file->payload.file.file);
    EXPECT_EQ(LMTrackLocationGetFilePayload(kLMLocationHTTP, http), nullptr);
}

}  // namespace
