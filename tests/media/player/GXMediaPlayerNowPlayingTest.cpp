/*
 * Checks how the manager reports what is playing and answers controls from outside: published
 * metadata and artwork, remote commands, track and volume pop-ups, screen saver notices and volume
 * steps. The fixture puts its own now-playing centre and audio controller in the shared places and
 * clears them afterwards. Players are set up silently by playing(), and the manager then reacts to
 * posted notifications or to setStateWithError. Metadata is published on a queue, so tests read it
 * through published(), which drains the UI loop and the queue first. Two tests use a private
 * session bus or PulseAudio daemon.
 */
#include "media/images/GXImageNotifications.h"
#include "media/images/GXImageProxy.h"
#include "media/model/GXMediaCollectionType.h"
#include "media/playback-ui/GXTrackInfoControl.h"
#include "media/player/GXMediaPlayerManager.h"
#include "media/player/GXPeriodicMetadataRetrieval.h"
#include "media/player/GXScreenSaverNotifications.h"
#include "media/player/GXVolumeControl.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "platform/base/Date.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/media/AudioSession.h"
#include "platform/media/NowPlayingInfoCenter.h"
#include "platform/media/PulseAudioSystemController.h"
#include "platform/media/SystemAudioController.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataItem.h"
#include "platform/services/KRXDataNotifications.h"
#include "platform/services/KRXDataProperties.h"
#include "platform/services/KRXDataType.h"
#include "platform/services/KRXImage.h"
#include "ui/controllers/GXPopPanelControl.h"
#include "ui/controllers/GXPopUpManager.h"
#include "ui/core/events/GXEventTypes.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include "tests/media/doubles/NowPlayingDoubles.h"
#include "tests/media/doubles/PlayableAssets.h"
#include "tests/media/doubles/PlayerDoubles.h"
#include "tests/support/media/PrivateSessionDaemons.h"
#include "tests/support/JumpingClock.h"
#include "tests/support/ui/UIHarnessTest.h"
#include "tests/ui/doubles/MainStackScope.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <thread>
#include <filesystem>
#include <fstream>

namespace {

class GXMediaPlayerNowPlaying : public vtest::UIHarnessTest {
protected:
    void SetUp() override {
        ui();
        // The string table has to be in place before any metadata is built, because "3 of 12",
        // "Internet Radio" and "Unknown Album" are read from it.
        writeStrings();
        // The address names a socket that the fixture never creates, so publishing stays inside
        // the process and is read back from the centre itself.
        pf::NowPlayingInfoCenter::setDefaultCenter(
            pf::make<pf::NowPlayingInfoCenter>("unix:path=" + root().path() + "/no-bus"));
        // A fixed latency makes the second publication after a start predictable; the time entries
        // test steps to either side of these 0.05 s.
        pf::AudioSession::sharedInstance()->setOutputLatencyForTesting(0.05);
        pf::SystemAudioController::setShared(pf::make<pf::SystemAudioController>());
        manager().registerPlayerClass<AudioPlayer>();
        // Comes after the centre and the player class are set, since this connects the manager to
        // whichever centre is the default at that moment.
        manager().startNowPlaying();
        art = pf::make<ArtProxy>();
    }
    void TearDown() override {
        GXPopUpManager::sharedInstance()->removePopUpWithIdentifier("TrackInfoPopup");
        GXPopUpManager::sharedInstance()->removePopUpWithIdentifier("VolumeControl");
        // Publishing may still be queued. It has to finish before the default centre is taken away
        // on the next line.
        manager()._waitForNowPlayingQueueForTesting();
        pf::NowPlayingInfoCenter::setDefaultCenter(nullptr);
        pf::SystemAudioController::setShared(nullptr);
        pf::AudioSession::sharedInstance()->setOutputLatencyForTesting(-1);
    }
    void writeStrings() {
        const std::string bundle = pf::Bundle::mainBundle()->bundlePath();
        // The same table is written to the English folder and to the bundle's root, so the lookup
        // finds it by either path.
        for (const char* folder : {"/en.lproj", ""}) {
            std::filesystem::create_directories(bundle + folder);
            // The stream is a temporary and closes at the end of the statement, so the file is
            // complete before the string manager is told to read it.
            std::ofstream(bundle + folder + "/Localizable.strings")
                << "\"MusicTrackIndexOfCount\" = \"%d of %d\";\n\"Internet Radio\" = \"Internet Radio\";\n"
                   "\"MetadataAlbumUnknown\" = \"Unknown Album\";\n";
        }
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle);
    }

    GXMediaPlayerManager& manager() { return *scope.manager; }

    // From here on the clock also jumps when told; step() moves it on and runs what fell due.
    std::shared_ptr<JumpingClock> useJumpingClock() { return _jumping = JumpingClock::continuingCurrent(); }
    // Needs useJumpingClock() first: _jumping is null until then.
    void step(double seconds) {
        _jumping->advance(seconds);
        ui().runUntilIdle();
    }

    // Every song shares the fixture's art proxy, so a test that sets a placeholder on art changes
    // what an existing song shows.
    pf::Ref<SongItem> song() {
        auto item = pf::make<SongItem>(GXMediaType::song(), "song-1");
        item->name = "T", item->artistName = "A", item->album = "B", item->art = pf::IRef<GXImageProxy>(art);
        return item;
    }
    // The manager's audio player given `item`, in `state`, with a list of `count` items.
    pf::Ref<AudioPlayer> playing(const pf::IRef<GXMediaAsset>& item, int32_t state = kGXMediaPlayerStatePlaying,
                                 size_t count = 1) {
        auto player = pf::dynamicCast<AudioPlayer>(manager().playerForMediaAsset(item, nullptr));
        if (!player) return nullptr;
        player->item = item;
        // The list is the same item repeated, which is enough for counts and positions. A count of
        // 0 leaves the list empty while the player still has a current item.
        player->list.assign(count, item);
        player->state = state;
        return player;
    }
    // The player is the notification's object and may be null, as it is for screen saver and image
    // notices.
    void post(const char* name, GXMediaPlayer* player, pf::Value info = {}) {
        pf::NotificationCenter::defaultCenter()->postNotificationNameObjectUserInfo(name, player, std::move(info));
    }
    // The order matters: the loop delivers the changes that put work on the queue, the wait lets
    // that work finish, and only then is the result read.
    pf::Value published() {
        ui().runUntilIdle();
        manager()._waitForNowPlayingQueueForTesting();
        return pf::NowPlayingInfoCenter::defaultCenter()->nowPlayingInfo();
    }
    // The pop-up of that identifier, shown or waiting for the next user action.
    GXControl* popup(const char* identifier) {
        GXPopPanelControl* panel = GXPopUpManager::sharedInstance()->panel();
        if (!panel) return nullptr;
        for (const auto& child : panel->subviews())
            if (child->valueForKey(kGXPopUpIdentifierKey).stringValue() == identifier) return child.get();
        return nullptr;
    }

    // Where and for how long the pop-up manager was asked to show it.
    struct Placement {
        int64_t position;
        double width, height, seconds;
        bool speaks;
    };
    // The defaults make a missing key visible: an absent position reads -1, and an absent speak
    // flag reads true where the track pop-up is expected to give false.
    static Placement placementOf(const GXControl& control) {
        const pf::Value size = control.valueForKey(kGXProportionalSizeKey);
        return {control.valueForKey(kGXPopUpLayoutPreferredPositionKey).intValue(-1), size["width"].doubleValue(),
                size["height"].doubleValue(), control.valueForKey(kGXPopUpDisplayDurationKey).doubleValue(),
                control.valueForKey(kGXPopUpShouldSpeakControlAfterPostingKey).boolValue(true)};
    }

    MainStackScope mainStack;
    MusicSettings settings;
    ManagerScope scope;
    pf::Ref<ArtProxy> art;
    std::shared_ptr<JumpingClock> _jumping;
};

}  // namespace

TEST_F(GXMediaPlayerNowPlaying, BuildsBothFormsOfASongsMetadata) {
    // Makes sure the table from writeStrings is in use; otherwise the trackLocation checks below
    // would fail for a reason that has nothing to do with the metadata.
    ASSERT_EQ(GXLocalizedString("MusicTrackIndexOfCount"), "%d of %d");
    auto item = song();
    auto player = playing(item, kGXMediaPlayerStatePlaying, 12);
    // The index counts from zero, so 2 in a list of 12 becomes track number 3 and "3 of 12".
    player->length = 200, player->elapsed = 10.7, player->index = 2, player->shuffle = true, player->repeat = 1;
    player->extra = pf::Value::dictionary({{"extraKey", 7}});

    pf::Value system = manager().copyNowPlayingMetadataForPlayerForSystemNowPlaying(player, true);
    EXPECT_EQ(system[pf::kNowPlayingInfoTitle], pf::Value("T"));
    EXPECT_EQ(system[pf::kNowPlayingInfoArtist], pf::Value("A"));
    EXPECT_EQ(system[pf::kNowPlayingInfoAlbum], pf::Value("B"));
    EXPECT_EQ(system[pf::kNowPlayingInfoDuration].doubleValue(), 200.0);
    EXPECT_EQ(system[pf::kNowPlayingInfoElapsedTime].doubleValue(), 10.7);
    EXPECT_EQ(system[pf::kNowPlayingInfoPlaybackRate].doubleValue(), 1.0);
    EXPECT_EQ(system[pf::kNowPlayingInfoTrackNumber].intValue(), 3);
    EXPECT_EQ(system[pf::kNowPlayingInfoTrackCount].intValue(), 12);
    // The system form has its own numbering for modes: shuffle on is 3 and off is 1, while the
    // player's repeat 1 becomes 3 and its repeat 2 stays 2.
    EXPECT_EQ(system[pf::kNowPlayingInfoShuffleMode].intValue(), 3);
    EXPECT_EQ(system[pf::kNowPlayingInfoRepeatMode].intValue(), 3);
    // No picture has been loaded, and the entry says so explicitly instead of being left out.
    EXPECT_EQ(system[pf::kNowPlayingInfoArtworkMIMEType], pf::Value("image/none"));
    EXPECT_EQ(system["extraKey"].intValue(), 7);
    EXPECT_FALSE(system.containsKey("KRXAssetChannelID"));
    EXPECT_FALSE(system.containsKey("assetID"));

    // The plain form uses short keys and adds assetID and trackLocation, but has no elapsed time.
    // The system form is the reverse.
    pf::Value plain = manager().copyNowPlayingMetadataForPlayerForSystemNowPlaying(player, false);
    EXPECT_EQ(plain["title"], pf::Value("T"));
    EXPECT_EQ(plain["album"], pf::Value("B"));
    EXPECT_EQ(plain["assetID"], pf::Value("song-1"));
    EXPECT_EQ(plain["trackLocation"], pf::Value("3 of 12"));
    EXPECT_EQ(plain["duration"].doubleValue(), 200.0);
    EXPECT_FALSE(plain.containsKey(pf::kNowPlayingInfoElapsedTime));
    EXPECT_FALSE(plain.containsKey("coverArt"));  // neither loaded nor a placeholder
    EXPECT_TRUE(plain.containsKey("coverArtImageProxy"));
    // Building the metadata asks the item for something by time in milliseconds: 10.7 s elapsed
    // becomes 10700.
    EXPECT_EQ(item->requestedMS.back(), 10700u);

    // With a placeholder present, coverArt holds that very object; the picture need not have been
    // loaded.
    art->placeholder = picture();
    plain = manager().copyNowPlayingMetadataForPlayerForSystemNowPlaying(player, false);
    EXPECT_EQ(plain["coverArt"].objectValue(), pf::Ref<pf::Object>(art->placeholder));

    // Repeat modes, a track not found in the list, and a duration that is not a number.
    player->repeat = 2, player->shuffle = false, player->index = INT32_MAX, player->length = std::nan("");
    system = manager().copyNowPlayingMetadataForPlayerForSystemNowPlaying(player, true);
    plain = manager().copyNowPlayingMetadataForPlayerForSystemNowPlaying(player, false);
    EXPECT_EQ(system[pf::kNowPlayingInfoRepeatMode].intValue(), 2);
    EXPECT_EQ(system[pf::kNowPlayingInfoShuffleMode].intValue(), 1);
    // INT32_MAX is the index of a track not in the list. It falls back to position 1, since adding
    // one to it would overflow.
    EXPECT_EQ(system[pf::kNowPlayingInfoTrackNumber].intValue(), 1);
    // A duration that is not a number is left out of the system form, while the plain form keeps
    // the key with 0.
    EXPECT_FALSE(system.containsKey(pf::kNowPlayingInfoDuration));
    EXPECT_EQ(plain["duration"].doubleValue(), 0.0);
    EXPECT_EQ(plain["trackLocation"], pf::Value("1 of 12"));
}

TEST_F(GXMediaPlayerNowPlaying, TrackLocationRules) {
    auto item = song();
    item->summary = "summary";
    // With an empty list there is no position to give, so the item's summary takes its place.
    auto player = playing(item, kGXMediaPlayerStatePlaying, 0);
    EXPECT_EQ(manager().copyNowPlayingMetadataForPlayerForSystemNowPlaying(player, false)["trackLocation"],
              pf::Value("summary"));
    // The list now has four items, which would give a position for a plain song, but this flag
    // keeps the summary.
    item->olvent = true;
    player->list.assign(4, item);
    EXPECT_EQ(manager().copyNowPlayingMetadataForPlayerForSystemNowPlaying(player, false)["trackLocation"],
              pf::Value("summary"));
}

TEST_F(GXMediaPlayerNowPlaying, RadioAndMovieItems) {
    auto radio = pf::make<SongItem>(GXMediaType::radioStation(), "station");
    // A length of -1 marks the item as live, which is why the elapsed time and playback rate are
    // missing below.
    radio->name = "Jazz FM", radio->length = -1;
    auto player = playing(radio, kGXMediaPlayerStatePlaying, 1);
    player->periodicTitle = "Song of the hour";
    pf::Value system = manager().copyNowPlayingMetadataForPlayerForSystemNowPlaying(player, true);
    // What the station is playing now stands in for the artist; once it is reset, the localized
    // "Internet Radio" is used.
    EXPECT_EQ(system[pf::kNowPlayingInfoArtist], pf::Value("Song of the hour"));
    EXPECT_EQ(system[pf::kNowPlayingInfoAlbum], pf::Value(" "));
    EXPECT_FALSE(system.containsKey(pf::kNowPlayingInfoElapsedTime));
    EXPECT_FALSE(system.containsKey(pf::kNowPlayingInfoPlaybackRate));
    player->periodicTitle.reset();
    // This equals the localized text for an unknown album, so it is treated as no album and
    // published as a single space.
    radio->album = "Unknown Album";
    system = manager().copyNowPlayingMetadataForPlayerForSystemNowPlaying(player, true);
    EXPECT_EQ(system[pf::kNowPlayingInfoArtist], pf::Value("Internet Radio"));
    EXPECT_EQ(system[pf::kNowPlayingInfoAlbum], pf::Value(" "));
    // A single station is no list position; a live list of two is.
    EXPECT_EQ(manager().copyNowPlayingMetadataForPlayerForSystemNowPlaying(player, false)["trackLocation"],
              pf::Value(""));
    player->list.assign(2, radio);
    EXPECT_EQ(manager().copyNowPlayingMetadataForPlayerForSystemNowPlaying(player, false)["trackLocation"],
              pf::Value("1 of 2"));

    auto movie = pf::make<SongItem>(GXMediaType::movie(), "movie");
    // Only the current item changes; the player's list still holds the two radio entries.
    player->item = movie;
    for (bool forSystem : {true, false}) {
        pf::Value info = manager().copyNowPlayingMetadataForPlayerForSystemNowPlaying(player, forSystem);
        // A movie carries the channel and reporting keys in both forms, whereas the song's system
        // form above had no channel key.
        EXPECT_EQ(info["KRXAssetChannelID"], pf::Value("tvs.sbd.9001")) << forSystem;
        EXPECT_EQ(info["kKRXShouldReportToQueuemarkKey"], pf::Value(true)) << forSystem;
    }
}

TEST_F(GXMediaPlayerNowPlaying, PublishesOnChangesAndArtworkWhenItArrives) {
    auto item = song();
    auto player = playing(item, kGXMediaPlayerStateLoading);
    post(GXMPCurrentAssetChanged, player.get());
    pf::Value info = published();
    EXPECT_EQ(info[pf::kNowPlayingInfoTitle], pf::Value("T"));
    EXPECT_EQ(info[pf::kNowPlayingInfoArtworkMIMEType], pf::Value("image/none"));
    // The default of -1 keeps a missing rate from passing as the 0 that is expected while loading.
    EXPECT_EQ(info[pf::kNowPlayingInfoPlaybackRate].doubleValue(-1), 0.0);  // loading

    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    info = published();
    EXPECT_EQ(info[pf::kNowPlayingInfoPlaybackRate].doubleValue(), 1.0);
    EXPECT_EQ(info[pf::kNowPlayingInfoTitle], pf::Value("T"));  // merged, not replaced

    // Another id changes nothing; the item's own id for the size publishes the picture.
    pf::Ref<KRXImage> image = picture();
    // The picture's id must match the one the current item's art has for the wanted size: art-2 is
    // ignored and art-4 is taken.
    post(GXImageUpdated, nullptr, pf::Value::dictionary({{GXImageIDKey, "art-2"}, {GXImageKey, pf::Value(image)}}));
    EXPECT_EQ(published()[pf::kNowPlayingInfoArtworkMIMEType], pf::Value("image/none"));
    post(GXImageUpdated, nullptr, pf::Value::dictionary({{GXImageIDKey, "art-4"}, {GXImageKey, pf::Value(image)}}));
    info = published();
    EXPECT_EQ(info[pf::kNowPlayingInfoArtworkMIMEType], pf::Value("image/jpeg"));
    const pf::Bytes& jpeg = info[pf::kNowPlayingInfoArtworkData].dataValue();
    ASSERT_GT(jpeg.size(), 2u);
    // JPEG data begins with the bytes FF D8, so this shows that the picture was really encoded and
    // not just labelled.
    EXPECT_EQ(jpeg[0], 0xff);
    EXPECT_EQ(jpeg[1], 0xd8);
    // Once the picture is published the manager no longer holds the proxy it was waiting on.
    EXPECT_EQ(manager().nowPlayingImageProxy(), nullptr);

    // A live item sent to this box's own output goes out as PNG.
    Speakers speakers;
    speakers.toBox = true;
    // Turns the same song into a live item, the second of the two conditions for PNG.
    item->length = -1;
    post(GXImageUpdated, nullptr, pf::Value::dictionary({{GXImageIDKey, "art-4"}, {GXImageKey, pf::Value(image)}}));
    info = published();
    EXPECT_EQ(info[pf::kNowPlayingInfoArtworkMIMEType], pf::Value("image/png"));
    // A PNG signature is 0x89 followed by "PNG", so index 1 holds the 'P'.
    EXPECT_EQ(info[pf::kNowPlayingInfoArtworkData].dataValue()[1], 'P');
}

TEST_F(GXMediaPlayerNowPlaying, RemoteCommandsBecomeEventsOfThePlayer) {
    auto player = playing(song());
    // From here on this name hides the fixture's playing(), so the player has to be fetched before
    // it.
    constexpr int32_t playing = kGXMediaPlayerStatePlaying, paused = kGXMediaPlayerStatePaused;
    constexpr int32_t forward = kGXMediaPlayerStateFastForwardLevel1, rewind = kGXMediaPlayerStateRewindLevel1;
    // Each from the state given: the ends of fast forward and rewind are releases, which never
    // step the speed up as a second press would.
    struct Case {
        int command;
        int32_t from, to;
    } cases[] = {{2, playing, paused}, {0, paused, playing}, {1, playing, paused}, {8, playing, forward},
                 {9, forward, forward}, {10, playing, rewind}, {11, rewind, rewind}, {6, playing, playing},
                 {7, paused, paused}, {3, playing, kGXMediaPlayerStateStopped}};
    for (const Case& c : cases) {
        player->state = c.from;
        // The answer, an array with a single 0, comes back at once; the player changes only when
        // the loop runs the event.
        EXPECT_EQ(pf::NowPlayingInfoCenter::defaultCenter()->performCommand(c.command), pf::Value::array({0}));
        ui().runUntilIdle();
        EXPECT_EQ(player->state, c.to) << c.command;
    }
    player->state = playing;
    EXPECT_EQ(pf::NowPlayingInfoCenter::defaultCenter()->performCommand(4), pf::Value::array({0}));
    ui().runUntilIdle();
    // Next may move by chapter or by item. The sum accepts either but requires exactly one move.
    EXPECT_EQ(player->nextChapters + player->nextItems, 1);
    // Well into the song, so that a return to its start would show as elapsed going from 30 to 0.
    player->elapsed = 30;
    EXPECT_EQ(pf::NowPlayingInfoCenter::defaultCenter()->performCommand(5), pf::Value::array({0}));
    ui().runUntilIdle();
    // Back goes to the previous item or to the start of this one.
    EXPECT_TRUE(player->previousChapters + player->previousItems == 1 || player->elapsed == 0);

    // Without an active player a command is still answered, and nothing happens.
    player->setStateWithError(kGXMediaPlayerStateStopped, nullptr);
    EXPECT_EQ(pf::NowPlayingInfoCenter::defaultCenter()->performCommand(0), pf::Value::array({0}));
    ui().runUntilIdle();
    EXPECT_EQ(player->state, kGXMediaPlayerStateStopped);
}

TEST_F(GXMediaPlayerNowPlaying, OverTheBusPlayerctlSeesTheSongAndDrivesThePlayer) {
    // Declared before the centre that connects to it, so it is destroyed after that centre.
    vtest::PrivateSessionBus bus;
    VTEST_START_SESSION_BUS(bus, root().path() + "/dbus");
    auto center = pf::make<pf::NowPlayingInfoCenter>(bus.address());
    pf::NowPlayingInfoCenter::setDefaultCenter(center);
    // SetUp connected the manager to the earlier centre, so it has to be started again to serve
    // this one.
    manager().startNowPlaying();
    // Publishing on the bus takes real time, which the harness clock does not govern; playerctl
    // could not find the player before it is done.
    ASSERT_TRUE(center->waitUntilPublishedForTesting(5));

    auto player = playing(song(), kGXMediaPlayerStateLoading);
    player->elapsed = 10, player->length = 200;
    post(GXMPCurrentAssetChanged, player.get());
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    published();
    // Asks for the player named vimmera over the private bus and drops trailing newlines, so that
    // the output compares as a plain word.
    auto ctl = [&](std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"playerctl", "-p", "vimmera"});
        std::string out = bus.run(arguments);
        while (!out.empty() && out.back() == '\n') out.pop_back();
        return out;
    };
    EXPECT_EQ(ctl({"metadata", "xesam:title"}), "T");
    EXPECT_EQ(ctl({"metadata", "xesam:artist"}), "A");
    EXPECT_EQ(ctl({"metadata", "xesam:album"}), "B");
    // MPRIS gives lengths in microseconds: 200 s is 200000000.
    EXPECT_EQ(ctl({"metadata", "mpris:length"}), "200000000");
    EXPECT_EQ(ctl({"status"}), "Playing");

    ctl({"play-pause"});
    ui().runUntilIdle();
    EXPECT_EQ(player->state, kGXMediaPlayerStatePaused);
    // The pause must be published before playerctl asks again, or it would still read the earlier
    // status.
    published();
    EXPECT_EQ(ctl({"status"}), "Paused");
    // Lets go of the centre as the default while its bus is still running.
    pf::NowPlayingInfoCenter::setDefaultCenter(nullptr);
}

TEST_F(GXMediaPlayerNowPlaying, ScreenSaverWhileMusicPlays) {
    auto player = playing(song(), kGXMediaPlayerStatePaused);
    player->presentable = false;  // presenting over the saver would dismiss it as well
    // Where music does not allow the saver, a start dismisses one that is up and holds off one
    // that is not. Where it is allowed, a start sends neither notice.
    struct Case {
        bool saverUp, allowedOverMusic;
        size_t dismisses, holdOffs;
    } cases[] = {{true, false, 1, 0}, {false, false, 0, 1}, {false, true, 0, 0}, {true, true, 0, 0}};
    for (const Case& c : cases) {
        settings.saverOverMusic = c.allowedOverMusic;
        if (c.saverUp) post(kGXScreenSaverActivated, nullptr);
        // Cleared after the saver's own notice, so that only what the start of the music causes is
        // counted.
        ui().clearRecords();
        player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
        ui().runUntilIdle();
        EXPECT_EQ(ui().notificationCount(kGXScreenSaverDismiss), c.dismisses) << c.saverUp << c.allowedOverMusic;
        EXPECT_EQ(ui().notificationCount(KRXScreenSaverHoldOff), c.holdOffs) << c.saverUp << c.allowedOverMusic;
        // Pausing and dismissing undo this pass, so that the next case again starts from a paused
        // player without a screen saver.
        player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
        if (c.saverUp) post(kGXScreenSaverDismissed, nullptr);
    }
}

TEST_F(GXMediaPlayerNowPlaying, PausedCloudMusicStopsAfterFifteenMinutes) {
    auto cloud = cloudSong();
    auto player = playing(cloud, kGXMediaPlayerStatePlaying);

    player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    // One second short of the 900 s limit. Playing again then cancels the stop, which would
    // otherwise come during the next 10 s.
    ui().advance(899);
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    ui().advance(10);
    EXPECT_EQ(player->state, kGXMediaPlayerStatePlaying);
    player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    // The new pause counts from zero: at 899.5 s the player is still paused and at 900 s it stops,
    // whatever the first pause had used up.
    ui().advance(899.5);
    EXPECT_EQ(player->state, kGXMediaPlayerStatePaused);
    ui().advance(0.5);
    EXPECT_EQ(player->state, kGXMediaPlayerStateStopped);

    // An ordinary song stays paused.
    auto other = playing(song(), kGXMediaPlayerStatePlaying);
    other->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
    ui().advance(1000);
    EXPECT_EQ(other->state, kGXMediaPlayerStatePaused);
}

// The wall date set forward while cloud music waits paused does not stop it early, and set back
// does not keep it paused for the step.
TEST_F(GXMediaPlayerNowPlaying, AWallDateJumpNeitherHastensNorHoldsOffThePausedCloudMusicStop) {
    auto clock = useJumpingClock();
    for (double jump : {3600.0, -3600.0}) {
        SCOPED_TRACE(jump);
        // The player was stopped at the end of the pass before, so it gets a new cloud song and is
        // set playing again.
        auto player = playing(cloudSong(), kGXMediaPlayerStatePlaying);
        player->setStateWithError(kGXMediaPlayerStatePaused, nullptr);
        step(100);
        clock->jumpWallDate(jump);
        ui().runUntilIdle();
        EXPECT_EQ(player->state, kGXMediaPlayerStatePaused);
        // 100 + 799.5 = 899.5 s of monotonic time, still paused; the last half second reaches 900.
        // An hour's jump of the wall date adds or takes away nothing.
        step(799.5);
        EXPECT_EQ(player->state, kGXMediaPlayerStatePaused);
        step(0.5);
        EXPECT_EQ(player->state, kGXMediaPlayerStateStopped);
    }
}

TEST_F(GXMediaPlayerNowPlaying, TrackPopUpOnASongStart) {
    auto item = song();
    auto player = playing(item, kGXMediaPlayerStatePaused);
    // Both start at values that the notice is not expected to carry, so 8 and false below prove
    // that it was received.
    double timeout = -1;
    bool hides = true;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXMediaPlayerTrackPopUpWillShowNotification, nullptr, nullptr, [&](pf::Notification* n) {
            timeout = n->userInfo()[GXMediaPlayerTrackPopUpTimeout].doubleValue();
            hides = n->userInfo()[GXMediaPlayerTrackPopUpHidesTransport].boolValue(true);
        });
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    ui().runUntilIdle();
    EXPECT_EQ(timeout, 8.0);
    EXPECT_FALSE(hides);
    ASSERT_TRUE(popup("TrackInfoPopup"));
    EXPECT_TRUE(dynamic_cast<GXTrackInfoControl*>(popup("TrackInfoPopup")));
    Placement track = placementOf(*popup("TrackInfoPopup"));
    // Position, size and time are read from the keys set on the control, so this checks what was
    // asked for and not where the pop-up was finally drawn.
    EXPECT_EQ(track.position, 6);
    EXPECT_DOUBLE_EQ(track.width, 0.9);
    EXPECT_DOUBLE_EQ(track.height, 0.15);
    EXPECT_DOUBLE_EQ(track.seconds, 8.0);
    EXPECT_FALSE(track.speaks);

    // An item that declines removes it instead.
    timeout = -1;
    item->popup = false;
    post(GXMPCurrentAssetChanged, player.get());
    ui().runUntilIdle();
    EXPECT_EQ(timeout, -1);
    EXPECT_FALSE(popup("TrackInfoPopup"));
    // The block writes to timeout and hides by reference, so it must not stay registered after
    // they are gone.
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}

TEST_F(GXMediaPlayerNowPlaying, OverThePlayerWindowThePopUpWaitsATenthOfASecond) {
    auto player = playing(song(), kGXMediaPlayerStatePlaying);
    manager().presentPlayer(player);
    ui().runUntilIdle();
    ASSERT_TRUE(scope.lastController());
    // Removes a pop-up that presenting may have brought, so that the one found later can only come
    // from the asset change below.
    GXPopUpManager::sharedInstance()->removePopUpWithIdentifier("TrackInfoPopup");
    ui().runUntilIdle();
    scope.lastController()->showsTrackPopup = true;
    post(GXMPCurrentAssetChanged, player.get());
    // Nothing at 0.09 s and the pop-up at 0.10 s: the delay is over exactly when a tenth of a
    // second has passed.
    ui().advance(0.09);
    EXPECT_FALSE(popup("TrackInfoPopup"));
    ui().advance(0.01);
    EXPECT_TRUE(popup("TrackInfoPopup"));

    // A screen that does not want it has it removed when the delay ends.
    GXPopUpManager::sharedInstance()->removePopUpWithIdentifier("TrackInfoPopup");
    ui().runUntilIdle();
    scope.lastController()->showsTrackPopup = false;
    post(GXMPCurrentAssetChanged, player.get());
    ui().advance(0.2);
    EXPECT_FALSE(popup("TrackInfoPopup"));
}

TEST_F(GXMediaPlayerNowPlaying, AWallDateJumpNeitherHastensNorHoldsOffThePopUpOverThePlayerWindow) {
    auto player = playing(song(), kGXMediaPlayerStatePlaying);
    manager().presentPlayer(player);
    ui().runUntilIdle();
    ASSERT_TRUE(scope.lastController());
    scope.lastController()->showsTrackPopup = true;
    // Taken over only after the screen is up, so that the presentation itself runs on the harness
    // clock.
    auto clock = useJumpingClock();
    for (double jump : {3600.0, -3600.0}) {
        SCOPED_TRACE(jump);
        GXPopUpManager::sharedInstance()->removePopUpWithIdentifier("TrackInfoPopup");
        ui().runUntilIdle();
        post(GXMPCurrentAssetChanged, player.get());
        ui().runUntilIdle();
        // The jump falls inside the delay of a tenth of a second. The loop run that follows would
        // show the pop-up early if the delay were kept as a wall date.
        clock->jumpWallDate(jump);
        ui().runUntilIdle();
        EXPECT_FALSE(popup("TrackInfoPopup"));
        step(0.09);
        EXPECT_FALSE(popup("TrackInfoPopup"));
        step(0.01);
        EXPECT_TRUE(popup("TrackInfoPopup"));
    }
}

TEST_F(GXMediaPlayerNowPlaying, VolumeChangesAreSavedAndShown) {
    auto player = playing(song());
    player->level = 0.5f;
    post(GXMPVolumeChanged, player.get());
    EXPECT_EQ(settings.savedVolumes, std::vector<float>({0.5f}));
    // The level has not changed since the last post, so it is not saved a second time.
    post(GXMPVolumeChanged, player.get());
    EXPECT_EQ(settings.savedVolumes.size(), 1u);
    ui().runUntilIdle();
    auto* shown = dynamic_cast<GXVolumeControl*>(popup("VolumeControl"));
    ASSERT_TRUE(shown);
    EXPECT_FLOAT_EQ(shown->volume(), 0.5f);
    Placement volume = placementOf(*shown);
    EXPECT_EQ(volume.position, 0);
    EXPECT_DOUBLE_EQ(volume.width, 0.44135803);
    EXPECT_DOUBLE_EQ(volume.height, 0.39814815);
    EXPECT_DOUBLE_EQ(volume.seconds, 1.25);

    // Another player's change is saved but shows nothing; with the control off, neither shows.
    GXPopUpManager::sharedInstance()->removePopUpWithIdentifier("VolumeControl");
    ui().runUntilIdle();
    // This player does not belong to the manager. Its volume of 1.0 is still saved, but no control
    // appears for it.
    auto other = pf::make<ScriptedPlayer>();
    post(GXMPVolumeChanged, other.get());
    EXPECT_EQ(settings.savedVolumes, std::vector<float>({0.5f, 1.0f}));
    // Turning the control off hides the pop-up only; the new level of 0.25 is saved all the same.
    settings.volumeControl = false;
    player->level = 0.25f;
    post(GXMPVolumeChanged, player.get());
    ui().runUntilIdle();
    EXPECT_FALSE(popup("VolumeControl"));
    EXPECT_EQ(settings.savedVolumes.back(), 0.25f);
}

TEST_F(GXMediaPlayerNowPlaying, VolumeRemoteActionsStepTheSystemVolume) {
    auto audio = pf::SystemAudioController::shared();
    Speakers speakers;
    speakers.slider = true;
    // Each step is a sixteenth, 0.0625. Up stays at the limit of 1.0, down gives 0.9375, and the
    // mute toggles show 0, then 0.9375, then 0 again. The last up starts from the remembered
    // 0.9375 and not from 0, so it shows 1.0.
    struct Case {
        int32_t action;
        float shown;
    } cases[] = {
        {kGXRemoteVolumeUp, 1.0f},      {kGXRemoteVolumeDown, 0.9375f}, {kGXRemoteVolumeMuteToggle, 0.0f},
        {kGXRemoteVolumeMuteToggle, 0.9375f}, {kGXRemoteVolumeMuteToggle, 0.0f}, {kGXRemoteVolumeUp, 1.0f},
    };
    std::vector<float> expected;
    for (const Case& c : cases) {
        EXPECT_TRUE(manager().handleVolumeRemoteAction(c.action)) << c.action;
        expected.push_back(c.shown);
    }
    // Exact comparison works here because sixteenths have exact float values.
    EXPECT_EQ(speakers.sliderValues, expected);
    EXPECT_FALSE(audio->isActiveCategoryMuted());  // a step unmutes

    // At the bottom a step down stays at 0, yet the action still counts as handled and the slider
    // is shown.
    audio->setVolumeForCategory(0, "MediaPlayback");
    EXPECT_TRUE(manager().handleVolumeRemoteAction(kGXRemoteVolumeDown));
    EXPECT_EQ(speakers.sliderValues.back(), 0.0f);
    // False means that the button was not used: it is no volume button, or, as below, the volume
    // control is turned off.
    EXPECT_FALSE(manager().handleVolumeRemoteAction(kGXRemoteMenuButton));
    settings.volumeControl = false;
    EXPECT_FALSE(manager().handleVolumeRemoteAction(kGXRemoteVolumeUp));
}

TEST_F(GXMediaPlayerNowPlaying, VolumeButtonsStepThePulseAudioSink) {
    vtest::PrivatePulseAudio daemon;
    VTEST_START_PULSEAUDIO(daemon, root().path() + "/sound");
    auto sound = pf::make<pf::PulseAudioSystemController>(daemon.server());
    // The connection is made in real time, so the wait uses the steady clock and gives up after 5
    // s.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!sound->isConnected() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    pf::SystemAudioController::setShared(sound);
    Speakers speakers;
    speakers.slider = true;
    // Takes the raw number after "front-left: " in pactl's output, such as 65536. If the text has
    // another form it is returned whole, so the failed comparison shows it.
    auto sinkVolume = [&] {
        std::string text = daemon.pactl({"get-sink-volume", "vtest"});
        auto colon = text.find(": ", text.find("front-left"));
        return colon == std::string::npos ? text : text.substr(colon + 2, text.find(' ', colon + 2) - colon - 2);
    };
    auto sinkMute = [&] {
        std::string text = daemon.pactl({"get-sink-mute", "vtest"});
        return text.substr(0, text.find('\n'));
    };
    // PulseAudio's full volume is 65536, so one step down is 65536 * 0.9375 = 61440. Muting leaves
    // that number and sets only the mute flag, and the next up goes back to 65536 and unmutes.
    struct Case {
        int32_t action;
        const char* volume;
        const char* mute;
        float shown;
    } cases[] = {
        {kGXRemoteVolumeUp, "65536", "Mute: no", 1.0f},
        {kGXRemoteVolumeDown, "61440", "Mute: no", 0.9375f},
        {kGXRemoteVolumeMuteToggle, "61440", "Mute: yes", 0.0f},
        {kGXRemoteVolumeUp, "65536", "Mute: no", 1.0f},
    };
    for (const Case& c : cases) {
        EXPECT_TRUE(manager().handleVolumeRemoteAction(c.action)) << c.action;
        EXPECT_EQ(sinkVolume(), c.volume) << c.action;
        EXPECT_EQ(sinkMute(), c.mute) << c.action;
        EXPECT_FLOAT_EQ(speakers.sliderValues.back(), c.shown) << c.action;
    }
    // The volume is changed behind the manager's back. A step down from a remembered 1.0 would
    // show 0.9375, so the 0 proves that the sink's present volume is used.
    daemon.pactl({"set-sink-volume", "vtest", "0"});
    EXPECT_TRUE(manager().handleVolumeRemoteAction(kGXRemoteVolumeDown));
    EXPECT_EQ(speakers.sliderValues.back(), 0.0f);

    // Without the server there is no volume to change: the button is someone else's.
    daemon.stop();
    // The controller learns of the lost server with some delay, so the test waits for that, again
    // for at most 5 s.
    deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (sound->isConnected() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(manager().handleVolumeRemoteAction(kGXRemoteVolumeUp));
}

// Besides item changes, the time entries follow a start (again once the output latency has
// passed), a skip and the cueing of the media.
TEST_F(GXMediaPlayerNowPlaying, TimeEntriesFollowAStartTheOutputLatencyASkipAndTheCue) {
    auto item = song();
    auto player = playing(item, kGXMediaPlayerStatePaused);
    // Changed only in the player's field, so the centre learns of it when the next publication
    // reads it. The test uses this to tell when one took place.
    player->elapsed = 10;
    post(GXMPCurrentAssetChanged, player.get());
    player->setStateWithError(kGXMediaPlayerStatePlaying, nullptr);
    EXPECT_EQ(published()[pf::kNowPlayingInfoElapsedTime].doubleValue(), 10.0);

    // The output's latency (0.05 s here) later the time is published once more.
    player->elapsed = 10.5;
    // 0.04 s after the start is before the latency of 0.05 s, so the old time still stands; at
    // 0.06 s the second publication has brought 10.5.
    ui().advance(0.04);
    EXPECT_EQ(published()[pf::kNowPlayingInfoElapsedTime].doubleValue(), 10.0);
    ui().advance(0.02);
    EXPECT_EQ(published()[pf::kNowPlayingInfoElapsedTime].doubleValue(), 10.5);

    player->elapsed = 42;
    post(kGXMediaPlayerTimeSkipped, player.get());
    pf::Value info = published();
    EXPECT_EQ(info[pf::kNowPlayingInfoElapsedTime].doubleValue(), 42.0);
    // A skip updates the time entries and keeps the rest of the published metadata.
    EXPECT_EQ(info[pf::kNowPlayingInfoTitle], pf::Value("T"));

    // The new name alone publishes nothing; the cue notice makes the manager read the item again,
    // title included.
    item->name = "T2";
    post(GXMediaPlayerMediaCued, player.get());
    EXPECT_EQ(published()[pf::kNowPlayingInfoTitle], pf::Value("T2"));
}
