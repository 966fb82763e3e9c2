#include "mediacore/library/LMBitSet256.h"
#include "mediacore/library/LMDatabase.h"
#include "mediacore/library/LMLibraryIdentifiers.h"
#include "mediacore/library/LMMediaInfo.h"
#include "mediacore/library/LMSortText.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/players/LMPlayPluginMessages.h"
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
#include <string>
#include <vector>

using mctest::FakePlayPlugin;
using mctest::FakePlayRow;
using mctest::UStr;

namespace {

void setText(UniChar* field, std::u16string_view text) { std::memcpy(field, UStr(text).units, sizeof(UStr255)); }

std::u16string trackText(LMTrack* track, LMTrackText field) {
    UStr text;
    EXPECT_EQ(LMTrackGetText(track, field, text), 0);
    return text.text();
}

class MediaInfoTest : public mctest::ContextFixture {
protected:
    void SetUp() override {
        create();
        fake = std::make_unique<FakePlayPlugin>(context);
        FakePlayRow row{"Player", 7};
        row.passBits = 0xF;
        ASSERT_EQ(fake->add(row), 0);
        ASSERT_EQ(LMDatabaseCreate(context, LMFourCC("lib "), &database), 0);
        LMDatabaseSetHandler(database, &MediaInfoTest::handler, reinterpret_cast<uintptr_t>(this));
        block.reset(LMMediaInfoBlockCreate());
        ASSERT_NE(block, nullptr);
    }
    void TearDown() override {
        block.reset();
        LMDatabaseSetHandler(database, nullptr, 0);
        cleanup();
        fake.reset();
    }
    static OSStatus handler(LMDatabase* database, LMFourCharCode message, void* data, uintptr_t refcon) {
        auto* self = reinterpret_cast<MediaInfoTest*>(refcon);
        self->messages.push_back(mctest::fourCC(message));
        if (message == LMFourCC("tdut")) return self->mergeAnswer;
        if (message == LMFourCC("tdpl")) return 0;  // the location keeps the state the test gave it
        return LMDatabaseDefaultHandler(database, message, data);
    }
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
    OSStatus apply(LMTrack* track, uint32_t flags) {
        return LMTrackApplyMediaInfo(track, &block->basic, &block->extended, nullptr, flags, &changedA, changedE,
                                     nullptr);
    }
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
    b.maskA = 0x40 | 0x1000 | 0x2000 | 0x10000 | 0x1000000 | 0x4;
    b.trackNumber = 5;
    b.trackCount = 3;
    b.startTime = 2000;  // beyond the duration
    b.stopTime = 900;
    b.sampleRateFixed = 0xAC440000;
    b.rating = 250;
    setText(b.artist, u"Artist");
    ASSERT_EQ(apply(track, 0), 0);
    EXPECT_EQ(track->trackNumber, 5);
    EXPECT_EQ(track->trackCount, 0);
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
    ASSERT_EQ(apply(track, kLMMediaInfoNonEmptyOnly), 0);
    EXPECT_EQ(changedA, 0u);
    ASSERT_EQ(apply(track, kLMMediaInfoForce | kLMMediaInfoNoOrganize), 0);
    EXPECT_EQ(changedA, 0x8u | 0x4);

    // A name from the record clears the name-from-file flag, unless the name is locked.
    b.maskA = 0x1;
    setText(b.name, u"Song");
    track->flags |= 0x10;
    ASSERT_EQ(apply(track, 0), 0);
    EXPECT_EQ(trackText(track, LMTrackText::name), u"Song");
    EXPECT_EQ(track->flags & 0x10, 0u);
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
    ASSERT_EQ(LMTrackMergeInto(other, track), 0);
    EXPECT_EQ(track->playCount, 9u);
    EXPECT_EQ(track->skipCount, 6u);
}

TEST_F(MediaInfoTest, ARadioDatabaseProbeOfAFileCannotChangeTheName) {
    LMDatabase* radio = nullptr;
    ASSERT_EQ(LMDatabaseCreate(context, LMFourCC("vmRA"), &radio), 0);
    LMTrack* track = LMTrackCreate(radio, kLMLocationFILE, nullptr, nullptr, 0, 0);
    block->basic.maskA = 0x1 | 0x8000;
    setText(block->basic.name, u"Probed");
    block->basic.bitRate = 128;
    ASSERT_EQ(apply(track, kLMMediaInfoNoOrganize), 0);
    EXPECT_EQ(trackText(track, LMTrackText::name), u"");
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
    LMContextLoadSortPrefixesFromFile(context, &prefixFile);
    LMTrack* track = newTrack(kLMLocationHTTP);
    LMMediaInfoExtended& x = block->extended;
    x.maskE0 = 0x10000;
    struct Case {
        const char16_t* text;
        uint32_t seconds;
    } cases[] = {{u"2020-05-17T12:34:56Z", 3672563696u}, {u"garbage", 0}};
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
    EXPECT_TRUE(recorded(track, 80));
    EXPECT_EQ(changedE[1], 0x8000u | 0x200000);
    UStr sort;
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
    mergeAnswer = -36;
    EXPECT_EQ(apply(track, kLMMediaInfoForce | kLMMediaInfoNoOrganize), -36);
    EXPECT_EQ(trackText(track, LMTrackText::artist), u"");
    EXPECT_EQ(track->year, 0);
    EXPECT_EQ(changedA, 0u);
    // Without force or a further location the handler is not asked.
    messages.clear();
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

TEST_F(MediaInfoTest, PresentMaskAndProbing) {
    LMTrack* track = newTrack(kLMLocationHTTP, 0);
    ASSERT_EQ(LMTrackSetText(track, LMTrackText::name, UStr(u"Name")), 0);
    ASSERT_EQ(LMTrackSetText(track, LMTrackText::artist, UStr(u"Artist")), 0);
    track->trackNumber = 2;
    EXPECT_EQ(LMTrackGetPresentInfoMask(track->locations), 0x45u);
    track->flags |= 0x10;
    EXPECT_EQ(LMTrackGetPresentInfoMask(track->locations), 0x44u);
    EXPECT_EQ(LMTrackGetPresentInfoMask(nullptr), 0u);

    // A probe of a location that is not usable drops what it says of duration and bit rate.
    // (the plug-in found the location unusable while it probed)
    LMTrackLocation* probed = track->locations;
    probed->state = 1;
    fake->row(7).fill = [probed](LMPlayPluginTrackInfoParams& p) {
        probed->state = 2;
        p.info->maskA = 0x800 | 0x8000 | 0x80;
        p.info->duration = 5000;
        p.info->bitRate = 256;
        p.info->year = 1977;
    };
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
    for (const Rate& r : rates) {
        l->sampleRate = r.rate;
        LMTrackLocationCopyMediaInfoFresh(l, kLMMediaInfoPresentOnly, &b, nullptr, nullptr);
        EXPECT_EQ(b.sampleRateFixed, r.fixed);
        EXPECT_EQ(b.sampleRate, r.rate);
    }
    // A release date becomes its text; one of 100000 or less is no date.
    ASSERT_TRUE(LMTrackLocationEnsureStoreInfo(l));
    struct Date {
        uint32_t seconds;
        std::u16string text;
    } dates[] = {{3672563696u, u"2020-05-17T12:34:56Z"}, {100000, u""}};
    for (const Date& d : dates) {
        l->storeInfo->dateReleased = d.seconds;
        LMTrackLocationCopyMediaInfoFresh(l, 0, nullptr, &x, nullptr);
        EXPECT_EQ(bool(x.maskE0 & 0x10000), !d.text.empty());
        EXPECT_EQ(std::u16string(reinterpret_cast<const char16_t*>(x.releaseDate + 1), x.releaseDate[0]), d.text);
    }
    // An unset sort slot is derived first; its state byte goes with its bit.
    ASSERT_EQ(LMTrackSetText(track, LMTrackText::artist, UStr(u"Artist")), 0);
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
    EXPECT_EQ(copy->locations->sampleRate, 70000.0f);
    EXPECT_EQ(copy->locations->textHash, 77u);
}

}  // namespace
