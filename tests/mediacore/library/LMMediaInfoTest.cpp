/*
 * Exercises the merge of media info records into tracks and the extraction of such records from a
 * track's location. Mask bits in a record say which of its fields count; a merge answers with the
 * bits that really changed and also records field numbers in the track's pending changes. The
 * fixture joins a database, whose handler can refuse a merge, with a fake play plug-in that
 * answers probes and logs tag writes. Several tests close the circle by extracting from one track
 * and merging into another.
 */
#include "mediacore/library/LMAlbum.h"
#include "mediacore/library/LMBitSet256.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMMediaInfo.h"
#include "mediacore/library/LMSortText.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/players/LMPlayPluginMessages.h"
#include "mediacore/players/LMPlayTypes.h"
#include "mediacore/runtime/LMFileRef.h"
#include "mediacore/runtime/LMMemory.h"

#include "tests/mediacore/support/ContextFixture.h"
#include "tests/mediacore/support/FakePlayPlugin.h"
#include "tests/mediacore/support/UStr.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using mctest::FakePlayPlugin;
using mctest::FakePlayRow;
using mctest::UStr;

namespace {

// Copies a whole UStr255 however short the text is, so the target must have room for all of it.
// Unit 0 is the length.
void setText(UniChar* field, std::u16string_view text) { std::memcpy(field, UStr(text).units, sizeof(UStr255)); }

// Copies the bytes out, so the result does not depend on the pool's storage afterwards.
std::string poolBytes(LMTrack* track, int pool, uint32_t key) {
    const uint8_t* bytes = nullptr;
    int32_t length = 0;
    EXPECT_EQ(LMStringPoolPeekBytes(&track->database->stringPools[pool], key, &bytes, &length), 0);
    return std::string(reinterpret_cast<const char*>(bytes), size_t(length));
}

// The key goes in by address, because the pool writes the key of the new text back into the record
// that owns it.
void setBytes(LMTrack* track, int pool, uint32_t* key, const std::string& text) {
    ASSERT_EQ(LMStringPoolReplaceBytes(&track->database->stringPools[pool], text.data(), int32_t(text.size()), key), 0);
}

std::u16string trackText(LMTrack* track, LMTrackText field) {
    UStr text;
    EXPECT_EQ(LMTrackGetText(track, field, text), 0);
    return text.text();
}

// One block serves every merge of a test. Masks and fields stay as the last step left them, so
// each step must set the masks it relies on or initialise the records again.
class MediaInfoTest : public mctest::ContextFixture {
protected:
    void SetUp() override {
        create();
        fake = std::make_unique<FakePlayPlugin>(context);
        FakePlayRow row{"Player", 7};
        row.passBits = 0xF;
        ASSERT_EQ(fake->add(row), 0);
        ASSERT_EQ(LMDatabaseCreate(context, LMFourCC("lib "), &database), 0);
        // The handler is static, so the fixture travels to it as the refcon.
        LMDatabaseSetHandler(database, &MediaInfoTest::handler, reinterpret_cast<uintptr_t>(this));
        block.reset(LMMediaInfoBlockCreate());
        ASSERT_NE(block, nullptr);
    }
    void TearDown() override {
        block.reset();
        // Detached before the cleanup, so that messages sent while things are torn down no longer
        // arrive here. The plug-in is kept until the cleanup is over.
        LMDatabaseSetHandler(database, nullptr, 0);
        cleanup();
        fake.reset();
    }
    // Logs every message before answering it. "tdut" asks whether a merge may go ahead, and a
    // non-zero mergeAnswer refuses it; what is not answered here goes to the default handler.
    static OSStatus handler(LMDatabase* database, LMFourCharCode message, void* data, uintptr_t refcon) {
        auto* self = reinterpret_cast<MediaInfoTest*>(refcon);
        self->messages.push_back(mctest::fourCC(message));
        if (message == LMFourCC("tdut")) return self->mergeAnswer;
        if (message == LMFourCC("tdpl")) return 0;  // the location keeps the state the test gave it
        return LMDatabaseDefaultHandler(database, message, data);
    }
    // Makes a track with one location. A file location gets a real file on disk, the same Song.mp3
    // each time, and an HTTP location gets an address. The state is written last, so that it holds
    // whatever the steps before did to it.
    LMTrack* newTrack(LMFourCharCode kind, uint8_t state = 1) {
        LMTrack* track = LMTrackCreate(database, kind, nullptr, nullptr, 0, 0);
        if (kind == kLMLocationFILE) {
            const std::string path = root.pathFor("Song.mp3");
            std::ofstream(path) << "x";
            EXPECT_EQ(LMFileRefFromPath(path.c_str(), &track->locations->payload.file.file), 0);
        }
        if (kind == kLMLocationHTTP) {
            EXPECT_EQ(LMTrackLocationSetLocationString(track->locations, "http://127.0.0.1/song.mp3"), 0);
        }
        track->locations->state = state;
        return track;
    }
    // Merges the basic and extended records only; a test that needs the texts record calls the
    // merge itself. The changed words describe this merge alone: one without effect leaves them at
    // 0 even if the merge before reported bits.
    OSStatus apply(LMTrack* track, uint32_t flags) {
        return LMTrackApplyMediaInfo(track, &block->basic, &block->extended, nullptr, flags, &changedA, changedE,
                                     nullptr);
    }
    // Field numbers are a numbering apart from the mask bits. The file type, for example, is mask
    // bit 0x40000, which is bit 18, but is recorded as field 15.
    bool recorded(LMTrack* track, uint32_t field) { return LMBitSet256Contains(&track->pendingChanges, field); }

    std::unique_ptr<FakePlayPlugin> fake;
    LMDatabase* database = nullptr;
    std::unique_ptr<LMMediaInfo, void (*)(LMMediaInfo*)> block{nullptr, LMMediaInfoBlockDispose};
    std::vector<std::string> messages;
    OSStatus mergeAnswer = 0;
    uint32_t changedA = 0;
    uint32_t changedE[2] = {};
};

TEST(MediaInfoRecords, BlockAndSizeWords) {
    std::unique_ptr<LMMediaInfo, void (*)(LMMediaInfo*)> info(LMMediaInfoBlockCreate(), LMMediaInfoBlockDispose);
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->basic.size, 5728u);
    EXPECT_EQ(info->basic.maskA | info->extended.maskE0 | info->extended.maskE1 | info->texts.maskT, 0u);
    LMMediaInfoSetSize(&info->basic, 1234, 0);
    EXPECT_EQ(info->basic.size64, 1234u);
    EXPECT_EQ(info->basic.size32, 1234u);
    // The third argument is the upper half of the size: 5 and 1 make 0x100000005. That does not
    // fit 32 bits, so the narrow field saturates instead of wrapping to 5.
    LMMediaInfoSetSize(&info->basic, 5, 1);
    EXPECT_EQ(info->basic.size64, 0x100000005u);
    EXPECT_EQ(info->basic.size32, 0xFFFFFFFFu);
    // The texts record owns what it holds; disposing the block releases it.
    info->texts.maskT = 0x1001;
    info->texts.longText86 = static_cast<UniChar*>(LMMemAllocClear(8));
    info->texts.textList = new pf::Value();
}

// The rows of the basic record with their edge rules, one merge each into a fresh track.
TEST_F(MediaInfoTest, BasicRowsStoreTheirValuesWithTheirRules) {
    LMMediaInfoBasic& b = block->basic;
    LMTrack* track = newTrack(kLMLocationHTTP);
    track->locations->duration = 1000;
    // Six bits cover seven fields, because 0x40 stands for the track number and the track count
    // together.
    b.maskA = 0x40 | 0x1000 | 0x2000 | 0x10000 | 0x1000000 | 0x4;
    b.trackNumber = 5;
    // Track 5 of 3 contradicts itself. The number is kept and the count becomes 0.
    b.trackCount = 3;
    b.startTime = 2000;  // beyond the duration
    // Within the duration of 1000, so it is stored as given, while the start time of 2000 falls
    // back to 0.
    b.stopTime = 900;
    // 16.16 fixed point: the upper half 0xAC44 is 44100 and the fraction is 0.
    b.sampleRateFixed = 0xAC440000;
    // Ratings end at 100, so 250 is stored as 100.
    b.rating = 250;
    setText(b.artist, u"Artist");
    ASSERT_EQ(apply(track, 0), 0);
    EXPECT_EQ(track->trackNumber, 5);
    EXPECT_EQ(track->trackCount, 0);
    // The single bit 0x40 records two fields, one for the number and one for the count.
    EXPECT_TRUE(recorded(track, 11) && recorded(track, 52));
    EXPECT_EQ(track->playInfo->startTime, 0u);
    EXPECT_EQ(track->playInfo->stopTime, 900u);
    EXPECT_EQ(track->locations->sampleRate, 44100.0f);
    EXPECT_EQ(track->rating, 100);
    EXPECT_EQ(trackText(track, LMTrackText::artist), u"Artist");
    EXPECT_EQ(changedA, 0x40u | 0x2000 | 0x10000 | 0x1000000 | 0x4);  // a start time of 0 was there already

    // Non-empty only leaves an empty album alone; force records equal values.
    b.maskA = 0x8 | 0x4;
    setText(b.album, u"");
    // Nothing is reported: the album is skipped because it is empty, and the artist because the
    // track has the same text already.
    ASSERT_EQ(apply(track, kLMMediaInfoNonEmptyOnly), 0);
    EXPECT_EQ(changedA, 0u);
    // With force both bits are reported, although the album was empty before and the artist is the
    // same.
    ASSERT_EQ(apply(track, kLMMediaInfoForce | kLMMediaInfoNoOrganize), 0);
    EXPECT_EQ(changedA, 0x8u | 0x4);

    // A name from the record clears the name-from-file flag, unless the name is locked.
    b.maskA = 0x1;
    setText(b.name, u"Song");
    track->flags |= 0x10;
    ASSERT_EQ(apply(track, 0), 0);
    EXPECT_EQ(trackText(track, LMTrackText::name), u"Song");
    EXPECT_EQ(track->flags & 0x10, 0u);
    // 0x20 locks the name. The merge still answers 0; it just leaves the name out.
    track->flags |= 0x20;
    setText(b.name, u"Other");
    ASSERT_EQ(apply(track, 0), 0);
    EXPECT_EQ(trackText(track, LMTrackText::name), u"Song");

    // The merge of two tracks keeps the larger statistics.
    LMTrack* other = newTrack(kLMLocationHTTP);
    other->playCount = 9;
    other->skipCount = 4;
    track->playCount = 3;
    track->skipCount = 6;
    // Each count is compared by itself: plays become the larger of 9 and 3, skips the larger of 4
    // and 6. The results come from different tracks, so copying either one whole would fail.
    ASSERT_EQ(LMTrackMergeInto(other, track), 0);
    EXPECT_EQ(track->playCount, 9u);
    EXPECT_EQ(track->skipCount, 6u);
}

TEST_F(MediaInfoTest, ARadioDatabaseProbeOfAFileCannotChangeTheName) {
    LMDatabase* radio = nullptr;
    ASSERT_EQ(LMDatabaseCreate(context, LMFourCC("vmRA"), &radio), 0);
    // Created directly, because newTrack works in the fixture's own database, and the rule under
    // test depends on the kind of database the track is in.
    LMTrack* track = LMTrackCreate(radio, kLMLocationFILE, nullptr, nullptr, 0, 0);
    block->basic.maskA = 0x1 | 0x8000;
    setText(block->basic.name, u"Probed");
    block->basic.bitRate = 128;
    ASSERT_EQ(apply(track, kLMMediaInfoNoOrganize), 0);
    EXPECT_EQ(trackText(track, LMTrackText::name), u"");
    // Only the name is held back; the bit rate from the same record is stored and is the only bit
    // reported.
    EXPECT_EQ(track->locations->bitRate, 128);
    EXPECT_EQ(changedA, 0x8000u);
}

TEST_F(MediaInfoTest, ReleaseDateTextsAndSortSlots) {
    setenv("TZ", "UTC", 1);
    const std::string prefixes = root.pathFor("SortPrefixes.plist");
    std::ofstream(prefixes) << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<plist version=\"1.0\"><dict>"
                               "<key>SortPrefixes</key><array><string>The</string></array></dict></plist>\n";
    LMFileRef prefixFile;
    ASSERT_EQ(LMFileRefFromPath(prefixes.c_str(), &prefixFile), 0);
    // The prefixes must be in the context before the artist is merged, because the sort text is
    // derived during that merge.
    LMContextLoadSortPrefixesFromFile(context, &prefixFile);
    LMTrack* track = newTrack(kLMLocationHTTP);
    LMMediaInfoExtended& x = block->extended;
    x.maskE0 = 0x10000;
    struct Case {
        const char16_t* text;
        uint32_t seconds;
    } cases[] = {{u"2020-05-17T12:34:56Z", 3672563696u}, {u"garbage", 0}};
    // Dates are stored as seconds since the start of 1904 in UTC: the Unix time 1589718896 plus
    // 2082844800 gives 3672563696. Text that is no date stores 0, and as that replaces the first
    // date it still counts as a change. The order of the two rows therefore matters.
    for (const Case& c : cases) {
        setText(x.releaseDate, c.text);
        ASSERT_EQ(apply(track, kLMMediaInfoNoOrganize), 0);
        EXPECT_EQ(track->locations->storeInfo->dateReleased, c.seconds);
        EXPECT_EQ(changedE[0], 0x10000u);
    }

    // A changed artist re-derives its sort text and reports it with the slot's two bits.
    x.maskE0 = 0;
    block->basic.maskA = 0x4;
    setText(block->basic.artist, u"The Band");
    ASSERT_EQ(apply(track, kLMMediaInfoNoOrganize), 0);
    // The record brought only an artist, so this field and the two extended bits come from the
    // derived sort text.
    EXPECT_TRUE(recorded(track, 80));
    EXPECT_EQ(changedE[1], 0x8000u | 0x200000);
    UStr sort;
    // Slot 2 belongs to the artist. The loaded prefix "The " is taken off "The Band", which leaves
    // "Band".
    ASSERT_EQ(LMTrackGetSortText(track, 2, sort), 0);
    EXPECT_EQ(sort.text(), u"Band");
    // The same text again changes nothing.
    ASSERT_EQ(apply(track, kLMMediaInfoNoOrganize), 0);
    EXPECT_EQ(changedA | changedE[1], 0u);
}

TEST_F(MediaInfoTest, ARefusedMergeChangesNothing) {
    LMTrack* track = newTrack(kLMLocationHTTP);
    block->basic.maskA = 0x4 | 0x80;
    setText(block->basic.artist, u"Artist");
    block->basic.year = 1999;
    // The handler is asked before anything is written, so its error comes back as the answer and
    // neither the artist nor the year is touched.
    mergeAnswer = -36;
    EXPECT_EQ(apply(track, kLMMediaInfoForce | kLMMediaInfoNoOrganize), -36);
    EXPECT_EQ(trackText(track, LMTrackText::artist), u"");
    EXPECT_EQ(track->year, 0);
    EXPECT_EQ(changedA, 0u);
    // Without force or a further location the handler is not asked.
    messages.clear();
    // mergeAnswer is still -36, so this merge succeeds only because the question is never sent.
    EXPECT_EQ(apply(track, kLMMediaInfoNoOrganize), 0);
    EXPECT_EQ(std::count(messages.begin(), messages.end(), "tdut"), 0);
    EXPECT_EQ(track->year, 1999);
}

TEST_F(MediaInfoTest, AFileHasItsTagsWrittenBack) {
    LMTrack* track = newTrack(kLMLocationFILE);
    block->basic.maskA = 0x80;
    struct Case {
        uint32_t flags;
        uint32_t mode;
    } cases[] = {{kLMMediaInfoForce, 1}, {kLMMediaInfoForce | kLMMediaInfoNonEmptyOnly, 3}};
    // Force alone writes in mode 1, and force with non-empty only in mode 3. The year is derived
    // from the mode, 2001 and then 2003, so each round brings a new value. Clearing the log makes
    // the count of one hold for each round.
    for (const Case& c : cases) {
        fake->log.clear();
        block->basic.year = int16_t(2000 + c.mode);
        ASSERT_EQ(apply(track, c.flags | kLMMediaInfoNoOrganize), 0);
        auto written = fake->heard("stin");
        ASSERT_EQ(written.size(), 1u) << c.flags;
        EXPECT_EQ(written[0]->params.setTrackInfo.mode, c.mode);
        EXPECT_NE(written[0]->params.setTrackInfo.extended, nullptr);
    }
    // A failed write-back is the answer; the library keeps the change.
    fake->row(7).statuses["stin"] = -54;
    block->basic.year = 1980;
    EXPECT_EQ(apply(track, kLMMediaInfoForce | kLMMediaInfoNoOrganize), -54);
    EXPECT_EQ(track->year, 1980);
    EXPECT_TRUE(recorded(track, 7));
}

TEST_F(MediaInfoTest, AFirstFileThatCannotTakeItsTagsDoesNotKeepTheOtherLocationsFromTheirs) {
    LMTrack* track = newTrack(kLMLocationFILE);  // Song.mp3
    LMTrackLocation* first = track->locations;
    // Made by hand, so it needs what newTrack otherwise supplies: a file that exists and a usable
    // state.
    LMTrackLocation* second = LMTrackLocationCreate(track, kLMLocationFILE, 0);
    const std::string path = root.pathFor("Song.m4a");
    std::ofstream(path) << "x";
    ASSERT_EQ(LMFileRefFromPath(path.c_str(), &second->payload.file.file), 0);
    second->state = 1;
    // The first file's player cannot write it; the second file has a player of its own.
    fake->row(7).extensions = {LMFourCC("MP3 ")};
    fake->row(7).statuses["stin"] = -54;
    FakePlayRow m4a{"M4A player", 8};
    m4a.passBits = 0xF;
    m4a.extensions = {LMFourCC("M4A ")};
    ASSERT_EQ(fake->add(m4a), 0);

    // 0x80 is the year, which belongs to the track, and 0x800 is the duration, which each location
    // holds for itself.
    block->basic.maskA = 0x80 | 0x800;
    block->basic.year = 1980;
    block->basic.duration = 123000;
    // The answer is the first location's error even though the second write works. Both durations
    // must still be set, which shows that the failure did not end the walk over the locations.
    EXPECT_EQ(apply(track, kLMMediaInfoForce | kLMMediaInfoNoOrganize | kLMMediaInfoAllLocations), -54);
    EXPECT_EQ(track->year, 1980);
    EXPECT_EQ(first->duration, 123000u);
    EXPECT_EQ(second->duration, 123000u);
    std::vector<int32_t> writers;
    // The log keeps the order of the calls: the first location is tried before the second.
    for (const auto* message : fake->heard("stin")) writers.push_back(message->index);
    EXPECT_EQ(writers, (std::vector<int32_t>{7, 8}));
}

TEST_F(MediaInfoTest, PresentMaskAndProbing) {
    LMTrack* track = newTrack(kLMLocationHTTP, 0);
    ASSERT_EQ(LMTrackSetText(track, LMTrackText::name, UStr(u"Name")), 0);
    ASSERT_EQ(LMTrackSetText(track, LMTrackText::artist, UStr(u"Artist")), 0);
    track->trackNumber = 2;
    // 0x45 is 0x1 for the name, 0x4 for the artist and 0x40 for the track number.
    EXPECT_EQ(LMTrackGetPresentInfoMask(track->locations), 0x45u);
    // A name that came from the file does not count as present, so 0x1 drops out and 0x44 is left.
    track->flags |= 0x10;
    EXPECT_EQ(LMTrackGetPresentInfoMask(track->locations), 0x44u);
    EXPECT_EQ(LMTrackGetPresentInfoMask(nullptr), 0u);

    // A probe of a location that is not usable drops what it says of duration and bit rate.
    // (the plug-in found the location unusable while it probed)
    LMTrackLocation* probed = track->locations;
    probed->state = 1;
    // Runs inside the probe below. It makes the state unusable and then fills in the record, so
    // the merge has to look at the state after the probe and not before it.
    fake->row(7).fill = [probed](LMPlayPluginTrackInfoParams& p) {
        probed->state = 2;
        p.info->maskA = 0x800 | 0x8000 | 0x80;
        p.info->duration = 5000;
        p.info->bitRate = 256;
        p.info->year = 1977;
    };
    // Non-zero to begin with, so the zeroes below show that the old values are cleared, not merely
    // that the probed ones are ignored. The year is taken all the same.
    track->locations->duration = 10;
    track->locations->bitRate = 32;
    ASSERT_EQ(LMTrackLocationLoadMediaInfo(track->locations), 0);
    EXPECT_EQ(track->year, 1977);
    EXPECT_EQ(track->locations->duration, 0u);
    EXPECT_EQ(track->locations->bitRate, 0);
}

TEST_F(MediaInfoTest, ExtractionIncludesWhatTheOptionsAsk) {
    setenv("TZ", "UTC", 1);
    LMTrack* track = newTrack(kLMLocationHTTP);
    LMTrackLocation* l = track->locations;
    LMMediaInfoBasic& b = block->basic;
    LMMediaInfoExtended& x = block->extended;
    // Without year: the bit only without the present-only option; compilation and episode always.
    struct Case {
        uint32_t options;
        bool yearBit;
    } cases[] = {{kLMMediaInfoPresentOnly, false}, {0, true}};
    // The year is 0 in both rounds; only the option decides whether its bit is set.
    for (const Case& c : cases) {
        LMTrackLocationCopyMediaInfoFresh(l, c.options, &b, &x, &block->texts);
        EXPECT_EQ(bool(b.maskA & 0x80), c.yearBit) << c.options;
        EXPECT_EQ(b.year, 0);
        EXPECT_TRUE(b.maskA & 0x400000);
        EXPECT_TRUE(x.maskE1 & 0x4);
    }
    // The sample rate also goes as 16.16 fixed point, saturated.
    struct Rate {
        float rate;
        uint32_t fixed;
    } rates[] = {{44100.0f, 0xAC440000u}, {70000.0f, 0xFFFF0000u}};
    // 70000 is more than the 65535 that fit the upper half, so the fixed value stops at
    // 0xFFFF0000. The float beside it keeps the exact rate.
    for (const Rate& r : rates) {
        l->sampleRate = r.rate;
        LMTrackLocationCopyMediaInfoFresh(l, kLMMediaInfoPresentOnly, &b, nullptr, nullptr);
        EXPECT_EQ(b.sampleRateFixed, r.fixed);
        EXPECT_EQ(b.sampleRate, r.rate);
    }
    // A release date becomes its text, whatever the box's time zone, and merges back to the same
    // date; one of 100000 or less is no date.
    ASSERT_TRUE(LMTrackLocationEnsureStoreInfo(l));
    const char* zone = std::getenv("TZ");
    // Copied at once, because setenv may invalidate the pointer that getenv returned.
    const std::optional<std::string> previousZone = zone ? std::optional<std::string>(zone) : std::nullopt;
    // Five hours behind UTC, without daylight saving. Were the text made from local time, it would
    // read 07:34:56 instead of 12:34:56.
    setenv("TZ", "EST5", 1);
    tzset();
    struct Date {
        uint32_t seconds;
        std::u16string text;
    } dates[] = {{3672563696u, u"2020-05-17T12:34:56Z"}, {100000, u""}};
    for (const Date& d : dates) {
        l->storeInfo->dateReleased = d.seconds;
        // Extraction starts the record afresh. The date bit set by hand at the end of the first
        // round must be gone in the second, where 100000 is no date.
        LMTrackLocationCopyMediaInfoFresh(l, 0, nullptr, &x, nullptr);
        EXPECT_EQ(bool(x.maskE0 & 0x10000), !d.text.empty());
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(x.releaseDate + 1), x.releaseDate[0]), d.text);
        if (d.text.empty()) continue;
        // Leaves the release date as the only thing to merge.
        b.maskA = 0;
        x.maskE0 = 0x10000;
        x.maskE1 = 0;
        // Cleared so that the date can only come back through the merge of the text.
        l->storeInfo->dateReleased = 0;
        EXPECT_EQ(apply(track, kLMMediaInfoNoOrganize), 0);
        EXPECT_EQ(l->storeInfo->dateReleased, d.seconds);
    }
    if (previousZone)
        setenv("TZ", previousZone->c_str(), 1);
    else
        unsetenv("TZ");
    tzset();
    // An unset sort slot is derived first; its state byte goes with its bit.
    ASSERT_EQ(LMTrackSetText(track, LMTrackText::artist, UStr(u"Artist")), 0);
    // Slot 2 is the artist's. Marking it unset makes the extraction derive the sort text itself,
    // and what reaches the record is the resolved state.
    track->sortResolved[2] = kLMSortStateUnset;
    LMTrackLocationCopyMediaInfoFresh(l, kLMMediaInfoPresentOnly, nullptr, &x, nullptr);
    EXPECT_NE(x.sortStates[2], kLMSortStateUnset);
    EXPECT_TRUE(x.maskE1 & 0x200000);

    // What is extracted merges back into another track as it was.
    ASSERT_EQ(LMTrackSetText(track, LMTrackText::albumName, UStr(u"Album")), 0);
    track->year = 1999;
    track->trackNumber = 3;
    l->textHash = 77;
    LMTrackLocationCopyMediaInfoFresh(l, kLMMediaInfoPresentOnly, &b, &x, &block->texts);
    LMTrack* copy = newTrack(kLMLocationHTTP);
    ASSERT_EQ(apply(copy, kLMMediaInfoNoOrganize), 0);
    EXPECT_EQ(trackText(copy, LMTrackText::artist), u"Artist");
    EXPECT_EQ(trackText(copy, LMTrackText::albumName), u"Album");
    EXPECT_EQ(copy->year, 1999);
    EXPECT_EQ(copy->trackNumber, 3);
    // The rate is still 70000 from the loop above. Had the merge used the saturated fixed value,
    // 65535 would arrive here.
    EXPECT_EQ(copy->locations->sampleRate, 70000.0f);
    EXPECT_EQ(copy->locations->textHash, 77u);
}

// Store facts, location texts and the track's byte texts go into the records and come back out
// into another track, each change recorded by its bit and field.
TEST_F(MediaInfoTest, StoreFactsAndTextsTravelToAnotherTrack) {
    LMTrack* track = newTrack(kLMLocationHTTP);
    LMTrackLocation* l = track->locations;
    // The side records exist only on demand, so they must be made before the fields below can be
    // written.
    ASSERT_TRUE(LMTrackLocationEnsureStoreInfo(l) && LMTrackEnsureExtraInfo(track) && LMTrackEnsureShowInfo(track));
    LMTrackLocationStoreInfo* store = l->storeInfo;
    store->storeWords[0] = 11;
    store->storeWords[1] = 12;
    store->storeItemVersion = 21;
    store->storeIDs[0] = 22;
    store->storeIDs[1] = 23;
    store->reservedStoreID = 24;
    store->flags |= 0x2 | 0x20;
    store->datePurchased = 3600000000u;
    ASSERT_EQ(LMTrackLocationSetStoreSongID(l, 555), 1);
    ASSERT_EQ(LMTrackLocationSetExternalID(l, UStr(u"ext-1")), 0);
    setBytes(track, 20, &store->versionText, "1.2");
    setBytes(track, 21, &store->flavorText, "7:720p");
    track->extraInfo->storedKindCode = 7;
    const uint32_t artwork[4] = {1, 2, 3, 4};
    std::memcpy(track->extraInfo->mediaWords, artwork, sizeof artwork);
    ASSERT_EQ(LMTrackSetText(track, LMTrackText::contentRating, UStr(u"us-tv|TV-PG|400|")), 0);
    setBytes(track, 13, &track->extraInfo->podcastURL, "http://127.0.0.1/feed");
    setBytes(track, 12, &track->extraInfo->text87, "eighty-seven");
    setBytes(track, 18, &track->showInfo->movieInfo, "<plist/>");

    LMMediaInfoBasic& b = block->basic;
    LMMediaInfoExtended& x = block->extended;
    LMMediaInfoTexts& t = block->texts;
    // Cleared so that the two marks checked next can only come from the extraction.
    l->flags = 0;
    LMTrackLocationCopyMediaInfoFresh(l, kLMMediaInfoPresentOnly, &b, &x, &t);
    EXPECT_EQ(l->flags & 0x480, 0x480u);  // the store words are out with the records
    // The record's two IDs are not the store info's storeIDs, which hold 22 and 23. They carry the
    // reserved ID, 24, and the item version, 21.
    EXPECT_EQ(uint64_t{x.storeIDs[0]}, 24u);  // copied out: the record packs its fields
    EXPECT_EQ(uint64_t{x.storeIDs[1]}, 21u);
    EXPECT_EQ(std::string(x.version), "1.2");
    ASSERT_EQ(t.maskT & 0x20, 0x20u);
    // The artwork reference in the texts record is the location's own, eight words or 32 bytes,
    // and not the four media words set on the track.
    uint32_t reference[8];
    LMTrackLocationGetRef(l, reference);
    EXPECT_EQ(std::memcmp(t.artwork, reference, sizeof reference), 0);

    LMTrack* copy = newTrack(kLMLocationHTTP);
    LMTrackLocation* c = copy->locations;
    uint32_t changedT = 0;
    // Called directly rather than through apply, since the texts record and its changed word take
    // part here.
    ASSERT_EQ(LMTrackApplyMediaInfo(copy, &b, &x, &t, kLMMediaInfoNoOrganize, &changedA, changedE, &changedT), 0);
    struct Row {
        int word;  // 0 E0, 1 E1, 2 T
        uint32_t bit;
        uint32_t field;  // 0: none recorded
    } rows[] = {{0, 0x4, 0},         {0, 0x400, 0},         {0, 0x20000, 0},    {0, 0x20000000, 123},
                {0, 0x40000, 128},   {1, 0x80, 0},          {1, 0x20, 0},       {1, 0x1000, 37},
                {1, 0x10000000, 119}, {2, 0x4, 85},         {2, 0x8, 87},       {2, 0x10, 84}};
    // Each row names a changed word, a bit in it and the field that should be recorded. A row with
    // field 0 checks the bit alone.
    for (const Row& r : rows) {
        SCOPED_TRACE(testing::Message() << r.word << " " << std::hex << r.bit);
        const uint32_t changed = r.word == 2 ? changedT : changedE[r.word];
        EXPECT_EQ(changed & r.bit, r.bit);
        if (r.field) {
            EXPECT_TRUE(recorded(copy, r.field));
        }
    }
    const LMTrackLocationStoreInfo* got = c->storeInfo;
    EXPECT_EQ(got->storeWords[0], 11u);
    EXPECT_EQ(got->storeWords[1], 12u);
    EXPECT_EQ(got->storeItemVersion, 21u);
    EXPECT_EQ(got->storeIDs[0], 22u);
    EXPECT_EQ(got->storeIDs[1], 23u);
    EXPECT_EQ(got->reservedStoreID, 24u);
    // Of the three flag bits looked at, 0x2 and 0x20 were set on the source. 0x4 was not, and it
    // must stay clear.
    EXPECT_EQ(got->flags & 0x26, 0x22);
    EXPECT_EQ(c->flags & 0x480, 0x480u);  // both store words were written
    EXPECT_EQ(got->datePurchased, 3600000000u);
    EXPECT_EQ(copy->extraInfo->storedKindCode, 7);
    EXPECT_EQ(std::memcmp(copy->extraInfo->mediaWords, artwork, sizeof artwork), 0);
    EXPECT_EQ(trackText(copy, LMTrackText::contentRating), u"us-tv|TV-PG|400|");
    EXPECT_EQ(poolBytes(copy, 20, got->versionText), "1.2");
    EXPECT_EQ(poolBytes(copy, 21, got->flavorText), "7:720p");
    EXPECT_EQ(poolBytes(copy, 13, copy->extraInfo->podcastURL), "http://127.0.0.1/feed");
    EXPECT_EQ(poolBytes(copy, 12, copy->extraInfo->text87), "eighty-seven");
    EXPECT_EQ(poolBytes(copy, 18, copy->showInfo->movieInfo), "<plist/>");
    // The copy is found through the store-song-ID and external-ID indexes.
    EXPECT_EQ(LMTrackLocationFindNextByStoreSongID(l, 0, 100, 0, 0), c);
    EXPECT_EQ(LMTrackLocationFindNextByExternalID(l), c);

    // The same records again change none of them.
    ASSERT_EQ(LMTrackApplyMediaInfo(copy, &b, &x, &t, kLMMediaInfoNoOrganize, &changedA, changedE, &changedT), 0);
    // These masks are the rows' bits put together, word by word: 0x4, 0x400, 0x20000, 0x40000 and
    // 0x20000000 make 0x20060404. Other bits of the changed words are left unchecked.
    EXPECT_EQ(changedE[0] & 0x20060404u, 0u);
    EXPECT_EQ(changedE[1] & 0x100010A0u, 0u);
    EXPECT_EQ(changedT & 0x1C, 0u);
}

// Writing a store word marks the location by the word; non-empty only keeps what a zero would
// overwrite.
TEST_F(MediaInfoTest, StoreWordsMarkTheLocationAndZeroesCanBeKept) {
    struct Case {
        uint32_t words[2];
        uint8_t flagBytes[3];
        uint32_t flags;
        uint32_t marks;
        uint8_t storeFlags;
        uint64_t version;
        uint32_t changed;
    } cases[] = {
        {{5, 0}, {1, 0, 0}, 0, 0x80, 0x2, 0, 0x4},
        {{0, 6}, {0, 1, 1}, 0, 0x400, 0x24, 0, 0x4},
        {{0, 0}, {0, 0, 0}, kLMMediaInfoNonEmptyOnly, 0, 0, 9, 0},
    };
    // The first store word marks the location with 0x80 and the second with 0x400. The flag bytes
    // go to bits of the store flags: the first gives 0x2, the other two together 0x24. The last
    // row is all zeroes with non-empty only, so nothing is marked or reported.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.marks);
        LMTrack* track = newTrack(kLMLocationHTTP);
        LMTrackLocation* l = track->locations;
        ASSERT_TRUE(LMTrackLocationEnsureStoreInfo(l));
        // A value to lose. The records bring a version of 0, which overwrites the 9 in the first
        // two rows and leaves it in the third.
        l->storeInfo->storeItemVersion = 9;
        l->flags = 0;
        // The block is shared by the rows, so the record is emptied before each one. Bit 0x4 then
        // covers words, flags and version together.
        LMMediaInfoExtInit(&block->extended);
        block->extended.maskE0 = 0x4;
        std::memcpy(block->extended.storeWords, k.words, sizeof k.words);
        std::memcpy(block->extended.storeFlags, k.flagBytes, sizeof k.flagBytes);
        block->basic.maskA = 0;
        ASSERT_EQ(apply(track, k.flags | kLMMediaInfoNoOrganize), 0);
        EXPECT_EQ(l->flags & 0x480, k.marks);
        EXPECT_EQ(l->storeInfo->flags & 0x26, k.storeFlags);
        EXPECT_EQ(l->storeInfo->storeItemVersion, k.version);
        EXPECT_EQ(changedE[0], k.changed);
    }
}

TEST_F(MediaInfoTest, ADownloadHandsOverItsFileNameAndType) {
    LMTrack* track = newTrack(kLMLocationDWNL);
    LMTrackLocation* l = track->locations;
    const std::string path = root.pathFor("Song.m4a");
    std::ofstream(path) << "x";
    ASSERT_EQ(LMFileRefFromPath(path.c_str(), &l->payload.download.file), 0);
    l->fileType = LMFourCC("M4A ");
    LMMediaInfoBasic& b = block->basic;
    struct Case {
        uint8_t state;
        uint32_t bits;
    } cases[] = {{1, 0x40002}, {0, 0}};
    // 0x2 is the file name and 0x40000 the file type. Both are given out for a download in state 1
    // and neither in state 0.
    for (const Case& c : cases) {
        l->state = c.state;
        LMTrackLocationCopyMediaInfoFresh(l, kLMMediaInfoPresentOnly, &b, nullptr, nullptr);
        EXPECT_EQ(b.maskA & 0x40002, c.bits) << int(c.state);
    }
    // The loop ended in state 0, where no name or type is given, so the extraction is done once
    // more in state 1.
    l->state = 1;
    LMTrackLocationCopyMediaInfoFresh(l, kLMMediaInfoPresentOnly, &b, nullptr, nullptr);
    EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(b.fileName + 1), b.fileName[0]), u"Song.m4a");
    EXPECT_EQ(b.fileType, LMFourCC("M4A "));
    // Another download takes the type.
    LMTrack* other = newTrack(kLMLocationDWNL);
    // Only the type is merged; the file name in the record stays out of it.
    b.maskA = 0x40000;
    ASSERT_EQ(apply(other, kLMMediaInfoNoOrganize), 0);
    EXPECT_EQ(other->locations->fileType, LMFourCC("M4A "));
    EXPECT_TRUE(recorded(other, 15));
}

// A merge that changes a track files it from the album root and the catch-all artist, and makes
// its kind description again when the record brings none and the description is missing or stale.
TEST_F(MediaInfoTest, AMergeFilesAWaitingTrackAndRemakesItsDescription) {
    // Ties the file type to a format code, from which the description "MPEG audio stream" is made.
    // The row of zeroes ends the table. Both objects are static because the plug-in row keeps a
    // pointer to them.
    static const LMPlayTypeEntry mp3[] = {{LMFourCC("MP3 "), 0, LMFourCC("MPEG")}, {0, 0, 0}};
    static const LMPlayTypeInfo declares{1, {mp3, nullptr}};
    fake->row(7).typeInfo = &declares;
    LMTrack* track = newTrack(kLMLocationHTTP);
    ASSERT_TRUE(!track->album || track->album->kind == kLMAlbumKindRoot);
    // Named while no change was recorded: only the merge's own check files it.
    ASSERT_EQ(LMTrackSetTextQuietly(track, LMTrackText::artist, UStr(u"Artist")), 0);
    ASSERT_EQ(LMTrackSetTextQuietly(track, LMTrackText::albumName, UStr(u"Album")), 0);
    LMMediaInfoBasic& b = block->basic;
    // The merge brings a bit rate and nothing about artist or album. Filing and description must
    // follow from the merge itself.
    b.maskA = 0x8000;
    b.bitRate = 192;
    ASSERT_EQ(apply(track, kLMMediaInfoNoOrganize), 0);
    ASSERT_NE(track->album, nullptr);
    EXPECT_EQ(track->album->kind, kLMAlbumKindMusic);
    EXPECT_NE(track->artistGroup, nullptr);
    // The track has an artist, so it needs a group of its own and not the one for tracks without a
    // better place.
    EXPECT_NE(track->artistGroup, database->catchAllArtist);
    EXPECT_EQ(trackText(track, LMTrackText::description), u"MPEG audio stream");
    EXPECT_TRUE(recorded(track, 9));

    struct Case {
        const char* what;
        uint32_t maskA, maskE0;
        const char16_t* given;
        const char16_t* before;
        const char16_t* after;
    } cases[] = {
        {"a given description", 0x20, 0, u"Given", u"Old", u"Given"},
        {"an unrelated change", 0x80, 0, u"", u"Old", u"Old"},
        {"a changed store block", 0, 0x4, u"", u"Old", u"MPEG audio stream"},
    };
    // A description in the record wins. Without one, a year leaves the old text alone, but a
    // changed store block makes it stale and it is made again.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(LMTrackSetText(track, LMTrackText::description, UStr(c.before)), 0);
        // Empties both records, so that neither a bit nor a text of the row before takes part.
        LMMediaInfoInit(&b);
        LMMediaInfoExtInit(&block->extended);
        b.maskA = c.maskA;
        // The row's index gives each round its own year and store word, 1990 and 1 up to 1992 and
        // 3, so the field a row selects really changes the track.
        b.year = int16_t(1990 + (&c - cases));
        setText(b.description, c.given);
        block->extended.maskE0 = c.maskE0;
        block->extended.storeWords[0] = uint32_t(&c - cases) + 1;
        ASSERT_EQ(apply(track, kLMMediaInfoNoOrganize), 0);
        EXPECT_EQ(trackText(track, LMTrackText::description), c.after);
    }
}

// A probe of a shared library's item leaves its description to this library; one of the cloud
// keeps what the probe brought.
TEST_F(MediaInfoTest, AProbeOfASharedLibraryItemLeavesTheDescriptionToTheLibrary) {
    static const LMPlayTypeEntry m4a[] = {{LMFourCC("M4A "), 0, LMFourCC("M4A ")}, {0, 0, 0}};
    static const LMPlayTypeInfo declares{1, {m4a, nullptr}};
    fake->row(7).typeInfo = &declares;
    // The probe brings the same description in both cases, so the different results come from the
    // remote kind alone.
    fake->row(7).fill = [](LMPlayPluginTrackInfoParams& p) {
        p.info->maskA = 0x20;
        setText(p.info->description, u"Brought");
    };
    struct Case {
        uint32_t remoteKind;
        const char16_t* description;
    } cases[] = {{kLMRemoteSharedLibrary, u"AAC audio file (shared)"}, {2, u"Brought"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.remoteKind);
        LMTrack* track = newTrack(kLMLocationSHRD);
        LMTrackLocation* l = track->locations;
        // newTrack gives a shared location no address, so it is set here, and the remote kind has
        // to be in place before the probe as well.
        ASSERT_EQ(LMTrackLocationSetLocationString(l, "daap://127.0.0.1/song.m4a"), 0);
        l->payload.shared.remoteLibraryKind = c.remoteKind;
        l->codecCode = 502;
        ASSERT_EQ(LMTrackLocationLoadMediaInfo(l), 0);
        EXPECT_EQ(trackText(track, LMTrackText::description), c.description);
    }
}

}  // namespace
