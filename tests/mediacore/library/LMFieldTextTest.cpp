/*
 * Checks the text produced for a field of a track location, from numbers and levels to names,
 * together with the option bits that change its form. The expected strings hold for one locale and
 * one byte-count base, so the fixture installs both before building a track and undoes them
 * afterwards. Tests change the track or its location directly and read the result through one
 * helper; what one step sets stays in place for the next.
 */
#include "mediacore/library/LMFieldText.h"
#include "mediacore/library/LMTrack.h"
#include "mediacore/library/LMTrackLocation.h"
#include "mediacore/runtime/LMPreferenceSource.h"
#include "mediacore/runtime/LMStrFormat.h"
#include "mediacore/runtime/LMString.h"
#include "mediacore/runtime/LMTextSystem.h"

#include "tests/mediacore/library/LibraryTestSupport.h"
#include "tests/mediacore/support/UStr.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <functional>
#include <string>

using mctest::UStr;

namespace {

class SIPrefixes : public LMPreferenceSource {
public:
    bool boolValue(const char* key, bool defaultValue) override {
        return std::string(key) == "si-prefixes" ? true : defaultValue;
    }
};

// Field texts in en-US, byte counts in SI units.
class LMFieldTextTest : public mctest::LibraryContextTest {
protected:
    // The old locale is read before it is replaced, since TearDown needs it. Each reset follows
    // the change it belongs to, so that symbols and byte-count base are worked out again from the
    // new settings.
    void SetUp() override {
        LibraryContextTest::SetUp();
        UErrorCode status = U_ZERO_ERROR;
        previous = icu::Locale::getDefault();
        icu::Locale::setDefault(icu::Locale("en_US"), status);
        LMResetLocaleSymbols();
        LMSetPreferenceSource(&si);
        LMResetByteCountBase();
        database = makeDatabase("lib ");
        track = LMTrackCreate(database, kLMLocationFILE, nullptr, nullptr, 0, 0);
        ASSERT_NE(track, nullptr);
        location = track->locations;
    }
    void TearDown() override {
        UErrorCode status = U_ZERO_ERROR;
        icu::Locale::setDefault(previous, status);
        LMResetLocaleSymbols();
        // The source is a member of this fixture, so the pointer has to go before the fixture
        // object does.
        LMSetPreferenceSource(nullptr);
        LMResetByteCountBase();
        LibraryContextTest::TearDown();
    }
    std::u16string text(uint32_t field, uint32_t options = 0) {
        // A getter that leaves the output alone would return "stale", so rows that expect an empty
        // text prove it was cleared.
        UStr out(u"stale");
        LMTrackLocationGetFieldText(location, field, options, out);
        return out.text();
    }

    icu::Locale previous;
    SIPrefixes si;
    LMDatabase* database = nullptr;
    LMTrack* track = nullptr;
    LMTrackLocation* location = nullptr;
};

TEST_F(LMFieldTextTest, NumbersCountsAndLevels) {
    struct Case {
        const char* what;
        // Rows share one track, and a setter changes only its own values, so order matters: "vbr"
        // adds a flag and relies on the 128 set by "bit rate", and "display duration" wins
        // although the 225000 of the row before is still there.
        std::function<void(LMTrack*, LMTrackLocation*)> set;
        uint32_t field;
        // 0x10 asks for stars and drops the half, so 70 shows three; with 0x2 added an unrated
        // track reads "Unknown" instead of empty.
        uint32_t options;
        std::u16string expected;
    };
    // A count below the number is left out, so 3 of 2 shows just "3". Levels follow 10 *
    // log10(1000 / level): 100 gives +10.0 dB and 4000 gives -6.0 dB, while 0 and 65535 give no
    // text. Durations are in milliseconds (225000 is 3:45), display durations in seconds (60 is
    // 1:00).
    const Case cases[] = {
        {"track alone", [](LMTrack* t, LMTrackLocation*) { t->trackNumber = 3, t->trackCount = 2; }, 11, 0, u"3"},
        {"track of", [](LMTrack* t, LMTrackLocation*) { t->trackNumber = 3, t->trackCount = 12; }, 11, 0, u"3 of 12"},
        {"no track", [](LMTrack* t, LMTrackLocation*) { t->trackNumber = 0, t->trackCount = 12; }, 11, 0, u""},
        {"disc of", [](LMTrack* t, LMTrackLocation*) { t->discNumber = 1, t->discCount = 2; }, 24, 0, u"1 of 2"},
        {"level 1000", [](LMTrack*, LMTrackLocation* l) { l->normalization = 1000; }, 20, 0, u"+0.0 dB"},
        {"level 100", [](LMTrack*, LMTrackLocation* l) { l->normalization = 100; }, 20, 0, u"+10.0 dB"},
        {"level 4000", [](LMTrack*, LMTrackLocation* l) { l->normalization = 4000; }, 20, 0, u"-6.0 dB"},
        {"level 0", [](LMTrack*, LMTrackLocation* l) { l->normalization = 0; }, 20, 0, u""},
        {"level max", [](LMTrack*, LMTrackLocation* l) { l->normalization = 65535; }, 20, 0, u""},
        {"stars", [](LMTrack* t, LMTrackLocation*) { t->rating = 70; }, 25, 0x10, u"\u2605\u2605\u2605"},
        {"rating", [](LMTrack* t, LMTrackLocation*) { t->rating = 70; }, 25, 0, u"70"},
        {"unrated", [](LMTrack* t, LMTrackLocation*) { t->rating = 0; }, 25, 0x10, u""},
        {"unrated text", [](LMTrack* t, LMTrackLocation*) { t->rating = 0; }, 25, 0x12, u"Unknown"},
        {"rate", [](LMTrack*, LMTrackLocation* l) { l->sampleRate = 44100; }, 6, 0, u"44.100 kHz"},
        {"bit rate", [](LMTrack*, LMTrackLocation* l) { l->bitRate = 128; }, 5, 0, u"128 kbps"},
        {"vbr", [](LMTrack*, LMTrackLocation* l) { l->flags |= 0x2000; }, 5, 0, u"128 kbps (VBR)"},
        {"duration", [](LMTrack*, LMTrackLocation* l) { l->duration = 225000; }, 13, 0, u"3:45"},
        {"display duration", [](LMTrack*, LMTrackLocation* l) { l->displayDuration = 60; }, 13, 0, u"1:00"},
        {"size", [](LMTrack*, LMTrackLocation* l) { l->size = 1500000; }, 12, 0, u"1.5 MB"},
        {"season", [](LMTrack* t, LMTrackLocation*) { ASSERT_TRUE(LMTrackEnsureShowInfo(t)); t->showInfo->seasonNumber = 2; }, 63, 0, u"Season 2"},
        {"year", [](LMTrack* t, LMTrackLocation*) { t->year = 1999; }, 7, 0, u"1999"},
        {"plays", [](LMTrack* t, LMTrackLocation*) { t->playCount = 0; }, 22, 0, u""},
        {"none", [](LMTrack*, LMTrackLocation*) {}, 138, 0, u"None"},
        {"unlisted", [](LMTrack*, LMTrackLocation*) {}, 999, 0, u""},
        {"enabled", [](LMTrack*, LMTrackLocation*) {}, 29, 0, u"\u2713"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.set(track, location);
        EXPECT_EQ(text(c.field, c.options), c.expected);
    }
}

TEST_F(LMFieldTextTest, FileFactsOfStreamsAndFiles) {
    // A stream without file properties shows its facts as unknown.
    location->probeRefused = 2;
    for (uint32_t field : {5u, 6u, 12u, 13u, kLMFieldAuxiliaryCount}) EXPECT_EQ(text(field), u"Unknown");
    location->probeRefused = 0;
    EXPECT_EQ(text(6), u"Unknown");  // a file of no known rate
    EXPECT_EQ(text(13), u"Unknown");
    // The flag sits on the track, not the location, and turns the same missing facts from
    // "Unknown" into empty text.
    track->flags |= 0x10000000;  // a stream
    EXPECT_EQ(text(6), u"");
    EXPECT_EQ(text(5), u"");
    EXPECT_EQ(text(12), u"");
    EXPECT_EQ(text(13), u"");
    location->auxiliaryCount = 4;
    EXPECT_EQ(text(kLMFieldAuxiliaryCount), u"4");
}

TEST_F(LMFieldTextTest, TextsAndTheirSortForms) {
    ASSERT_EQ(LMTrackSetName(track, UStr(u"The Song")), 0);
    ASSERT_EQ(LMTrackSetText(track, LMTrackText::artist, UStr(u"Band")), 0);
    EXPECT_EQ(text(2), u"The Song");
    EXPECT_EQ(text(147), u"Band");  // no album artist: the artist
    EXPECT_EQ(text(2, 0x1), u"The Song");  // no sort name of its own
    ASSERT_EQ(LMTrackSetSortText(track, LMTrackSortSlot::name, UStr(u"Song")), 0);
    EXPECT_EQ(text(2, 0x1), u"Song");
    EXPECT_EQ(text(78), u"Song");
    ASSERT_EQ(LMTrackSetText(track, LMTrackText::albumArtist, UStr(u"Various")), 0);
    EXPECT_EQ(text(147), u"Various");
    // No sort text was stored for the album artist, yet both fields give its plain text.
    EXPECT_EQ(text(71), u"Various");
    EXPECT_EQ(text(77), u"Various");

    track->flags |= kLMTrackDisabled;
    context->disabledTracksCountAsEnabled = 0;
    EXPECT_EQ(text(29), u"");
    // The track stays disabled; only the context setting changes, and it is enough to bring the
    // check mark back.
    context->disabledTracksCountAsEnabled = 1;
    EXPECT_EQ(text(125), u"\u2713");
    UStr out(u"x");
    // With no location the output still has to be emptied of its "x".
    LMTrackLocationGetFieldText(nullptr, 2, 0, out);
    EXPECT_EQ(out.text(), u"");
}

}  // namespace
