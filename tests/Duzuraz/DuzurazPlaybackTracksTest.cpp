/*
 * Checks how the playback manager turns a request for audio or subtitles into a track index for
 * the media control, and how it reports success, failure or a track that is not there yet.
 * openWith opens a title with a chosen set of tracks on a fake control; the tests then send a
 * request and compare the control's calls with the posted notifications. A missing audio track is
 * waited for in ticks of updateSubtitleCheck, while subtitle failures are read back from the
 * manager. The last test covers the static helpers that capitalise descriptions, which need no
 * open title.
 */
#include "tests/Duzuraz/support/PlaybackFixture.h"

#include <string>
#include <vector>

using duzuraztest::PlaybackOpen;
using Track = duzuraz::mediacontrol::IMediaControl::AudioTrackInfo;

namespace {

Track track(const std::string& language, int32_t channels, const std::string& description = "") {
    Track made;
    made.language = language;
    made.channels = channels;
    made.languageDescription = description;
    return made;
}

class PlaybackTracks : public PlaybackOpen {
protected:
    // A title opening with these audio tracks; AC-3 allowed when asked.
    void openWith(std::vector<Track> tracks, bool ac3, bool titleAudioSelection = false) {
        // The steps build on each other: a fresh manager, its configuration, the fake control,
        // what that control offers, and then the opening. The tracks are thus in place by the time
        // the title opens.
        resetPlayback();
        pf::Ref<BuiltinConfig> config = pf::make<BuiltinConfig>();
        ASSERT_TRUE(config->setValueForKey(pf::Value(titleAudioSelection ? "true" : "false"), "supportTitleAudioSelection"));
        ASSERT_TRUE(config->setValueForKey(pf::Value("false"), "supportAssistiveAudio"));
        facade->applyBuiltinConfig(config);
        installMediaControl();
        inner->audioTracks = std::move(tracks);
        inner->offered.languages = {"en", "fr"};
        inner->offered.allowsOff = true;
        // The encoding value is the sole difference between a title that may use multichannel
        // audio and one that may not.
        openTitle("zide:///play?movieid=1", pf::Value::dictionary({{"audioEncoding", ac3 ? 65536 : 1}}));
        ASSERT_EQ(playback->state(), 1);
        (void)core->takeCalls();
        // Clears the notifications of the opening and of earlier cases, so first() and count() see
        // just those of the request under test.
        clearPosted();
    }
    // Without a description the key is left out altogether, rather than sent as an empty text.
    static pf::Value request(const std::string& language, const char* description = nullptr) {
        pf::Value asked = pf::Value::dictionary({{"bcp47", language}});
        if (description) asked.setObjectForKey(description, "description");
        return asked;
    }
};

TEST_F(PlaybackTracks, AudioChoosesTheTrackByLanguageAndChannels) {
    const std::vector<Track> three = {track("en", 2, "Stereo"), track("en", 6, "Surround"), track("fr", 2)};
    // Two English tracks differ in channels, so the encoding decides: the six-channel track at
    // index 1 with AC-3, the stereo one at index 0 without. If the six-channel track is the sole
    // match, it is taken even without AC-3. A description counts only when title audio selection
    // is on: "Surround" then wins without AC-3, and "Commentary" finds nothing, while with the
    // setting off "Commentary" is ignored and index 0 is chosen.
    const struct {
        const char* what;
        std::vector<Track> tracks;
        bool ac3, titleSelection;
        pf::Value asked;
        std::vector<std::string> calls;
    } cases[] = {
        {"multichannel", three, true, false, request("en"), {"selectAudioTrack 1"}},
        {"stereo", three, false, false, request("en"), {"selectAudioTrack 0"}},
        {"first match", {track("en", 6)}, false, false, request("en"), {"selectAudioTrack 0"}},
        {"by description", three, false, true, request("en", "Surround"), {"selectAudioTrack 1"}},
        {"unknown description", three, false, true, request("en", "Commentary"), {}},
        {"description ignored", three, false, false, request("en", "Commentary"), {"selectAudioTrack 0"}},
    };
    for (const auto& c : cases) {
        openWith(c.tracks, c.ac3, c.titleSelection);
        facade->mediaAudioSelect(c.asked);
        if (c.calls.empty()) {
            // An unmatched request is no failure yet. The running timer shows that the request has
            // been handled and is waiting, which makes the empty call list below meaningful.
            ASSERT_TRUE(runUntil([&] { return playback->audioSelectTimerRunning(); })) << c.what;
            EXPECT_EQ(core->takeCalls(), std::vector<std::string>{}) << c.what;
            continue;
        }
        ASSERT_TRUE(waitFor(DuzurazDidMediaSelectAudioNotification)) << c.what;
        EXPECT_EQ(core->takeCalls(), c.calls) << c.what;
        // The success notification carries the subtitle languages offered with the chosen audio
        // track, so a listener can fill its subtitle choice from it.
        EXPECT_EQ(first(DuzurazDidMediaSelectAudioNotification).userInfo,
                  pf::Value::dictionary({{"languages", pf::Value::array({"en", "fr"})}, {"allowsOffOption", true}}));
        EXPECT_FALSE(playback->audioSelectTimerRunning()) << c.what;
    }

    // A track without subtitle languages is still a success.
    openWith({track("en", 2)}, false);
    // Set after openWith, which fills in two languages itself. The notification then carries an
    // empty array, not a missing key.
    inner->offered.languages = {};
    inner->offered.allowsOff = false;
    playback->audioSelectAsync(request("en"));
    drainMainLoop();
    EXPECT_EQ(first(DuzurazDidMediaSelectAudioNotification).userInfo,
              pf::Value::dictionary({{"languages", pf::Value::array()}, {"allowsOffOption", false}}));
    EXPECT_FALSE(playback->audioSelectTimerRunning());
}

TEST_F(PlaybackTracks, AudioWaitsTenSecondsForTheTrack) {
    openWith({track("en", 2)}, false);
    playback->audioSelectAsync(request("de"));
    EXPECT_TRUE(playback->audioSelectTimerRunning());
    // A tick stands for half a second, and the loop runs 19 of them. The 20th, sent after it,
    // completes the 10 s and turns the wait into a failure.
    for (int tick = 1; tick < 20; ++tick) playback->updateSubtitleCheck();
    // Notifications are counted after the main loop has been drained, so that one still waiting
    // there cannot be missed.
    drainMainLoop();
    EXPECT_EQ(count(DuzurazDidMediaFailSelectAudioNotification), 0u) << "9.5 s";
    playback->updateSubtitleCheck();
    drainMainLoop();
    EXPECT_EQ(count(DuzurazDidMediaFailSelectAudioNotification), 1u);
    EXPECT_FALSE(playback->audioSelectTimerRunning());

    // The track turns up at 3 s: the next tick announces it.
    clearPosted();
    playback->audioSelectAsync(request("de"));
    // Six ticks are 3 s. They also show that a new request starts its wait from zero: had the
    // count gone on from the 20 ticks before, the failure would have come again at once.
    for (int tick = 0; tick < 6; ++tick) playback->updateSubtitleCheck();
    inner->audioTracks.push_back(track("de", 2));
    playback->updateSubtitleCheck();
    drainMainLoop();
    EXPECT_EQ(count(DuzurazDidMediaSelectAudioNotification), 1u);
    EXPECT_EQ(count(DuzurazDidMediaFailSelectAudioNotification), 0u);
    EXPECT_FALSE(playback->audioSelectTimerRunning());
}

TEST_F(PlaybackTracks, SubtitlesByIndexOrOff) {
    const pf::Value named =
        pf::Value::dictionary({{"name", "English"}, {"bcp47", "en"}, {"forced", true}, {"sdh", false}});
    const pf::Value three = pf::Value::array({"70001042", "70001047", "70001048"});
    const struct {
        const char* what;
        pf::Value used;
        pf::Value asked;
        // What the fake control answers when asked for an index. Without a name it is not asked,
        // so the 2 in that row has no effect and subtitles go off.
        int32_t index;
        duzuraz::DZErrors result;
        std::vector<std::string> calls;
        int64_t error;  // 0: none
        // Compared only in rows where `error` is not 0.
        int32_t reported;
    } cases[] = {
        {"third of three", three, named, 2, duzuraz::DZErr_OK,
         {"getSubtitleIndex en English en forced", "selectSubtitleTrack 2 device '70001048'"}, 0, 0},
        {"beyond the used tracks", pf::Value::array({"1", "2"}), named, 2, duzuraz::DZErr_OK,
         {"getSubtitleIndex en English en forced", "selectSubtitleTrack -1 device ''"}, 0, 0},
        {"no name", three, pf::Value::dictionary({{"bcp47", "en"}}), 2, duzuraz::DZErr_OK,
         {"selectSubtitleTrack -1 device ''"}, 0, 0},
        {"refused", three, pf::Value(), 0, duzuraz::DZErr_Bad, {"selectSubtitleTrack -1 device ''"}, 137, -1},
    };
    for (const auto& c : cases) {
        openWith({track("en", 2)}, false);
        playback->audioSelectAsync(request("en"));
        // The completion supplies the list that turns an index into a device track: index 2 of
        // three gives '70001048', while index 2 of two lies past the end and selects -1 with an
        // empty device. That still counts as success.
        playback->mediaOpenComplete(pf::Value::dictionary({{"usedSubtitleTracks", c.used}}));
        (void)core->takeCalls();
        inner->offered.subtitleIndex = c.index;
        inner->offered.subtitleResult = c.result;
        playback->subtitlesSelectAsync(c.asked);
        EXPECT_EQ(core->takeCalls(), c.calls) << c.what;
        if (c.error) {
            ASSERT_TRUE(playback->lastSubtitleFailure()) << c.what;
            EXPECT_EQ(playback->lastSubtitleFailure()->code(), c.error) << c.what;
            EXPECT_EQ(playback->lastSubtitleFailureIndex(), c.reported) << c.what;
        } else {
            EXPECT_FALSE(playback->lastSubtitleFailure()) << c.what;
        }
    }

    resetPlayback();
    playback->subtitlesSelectAsync(named);
    EXPECT_EQ(playback->lastSubtitleFailure()->code(), 146) << "nothing open";
    EXPECT_EQ(playback->lastSubtitleFailureIndex(), -1);
    // With a title open but no control the code is 143, not the 146 given when nothing is open.
    // The failed request also leaves the processing flag off, so it does not look as if it were
    // still under way.
    playback->setMediaControl(nullptr);
    openRunning();
    playback->subtitlesSelectAsync(named);
    EXPECT_EQ(playback->lastSubtitleFailure()->code(), 143) << "no media control";
    EXPECT_FALSE(playback->subtitlesProcessing());
}

// The first character is a whole Unicode character, not a byte: "é" takes two bytes in UTF-8, and
// "ß" grows into "SS". The rest of the text stays as it is, and an empty text or a leading digit
// comes back unchanged.
TEST(PlaybackCapitalising, FirstCharacterOfEachDescription) {
    const struct {
        const char* description;
        const char* capitalised;
    } cases[] = {{"english [ad]", "English [ad]"}, {"", ""}, {"ßtraße", "SStraße"}, {"été", "Été"}, {"1st", "1st"}};
    for (const auto& c : cases)
        EXPECT_EQ(DuzurazPlaybackManager::trackWithCapitalizedDescriptionFromTrack(
                      pf::Value::dictionary({{"description", c.description}}))["description"],
                  c.capitalised);
    const pf::Value combination = DuzurazPlaybackManager::capitalizeTrackCombination(
        pf::Value::dictionary({{"audio", pf::Value::dictionary({{"description", "english"}})}}));
    EXPECT_FALSE(combination.containsKey("subtitles")) << "a combination without subtitles keeps none";
    // Unlike a combination, movie details gain the lists they lack, as empty arrays, and other
    // keys such as `url` are kept.
    const pf::Value details = DuzurazPlaybackManager::capitalizeSubtitlesForMovieDetails(pf::Value::dictionary({{"url", "u"}}));
    EXPECT_EQ(details, pf::Value::dictionary({{"url", "u"}, {"audio", pf::Value::array()}, {"subtitles", pf::Value::array()}}));
    EXPECT_EQ(pf::make<DuzurazSubtitle>("Hi", 1.5f, 2.0f)->description(),
              "DuzurazSubtitle: startTime = 1.500000, endTime = 2.000000, text = Hi");
}

}  // namespace
