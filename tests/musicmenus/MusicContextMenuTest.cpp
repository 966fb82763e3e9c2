/*
 * Builds the context menu of songs, videos, collections, stations and podcasts, and checks which
 * entries it offers and what choosing one does to the track list, the screens, the speakers or the
 * library. The helpers at the top take the place of process-wide services when they are made or
 * started, and give them up in their destructors, so they act for the length of one scope. Most
 * tests run a table of cases through one loop that sets up the queue or service first, then builds
 * the menu, then acts. Screens, sound routes and queries finish on the main loop, so checks of
 * their results come after a settle or a bounded wait.
 */
#include "musicmenus/MusicContextMenuUtility.h"

#include "media/model/GXBaseMediaAsset.h"
#include "media/model/GXMediaType.h"
#include "media/model/GXParentalControlManagerInterface.h"
#include "media/player/KRXMelviraManagerInterface.h"
#include "media/player/GXMusicPlayersService.h"
#include "media/player/KRXMelviraProvider.h"
#include "music/MusicLibraryQueriesInterface.h"
#include "music/MusicAlbumsController.h"
#include "music/MusicController.h"
#include "music/MusicItemsController.h"
#include "music/MusicSearchAgent.h"
#include "musicmenus/MusicMerrowController.h"
#include "musicmenus/MusicUpNextController.h"
#include "tests/musicmenus/support/MusicMenusFixture.h"
#include "ui/controllers/GXDialog.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/media/AudioRouteController.h"
#include "platform/media/PulseAudioSystemController.h"
#include "platform/services/KRXPreferences.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "receiver/KRXMelviraManager.h"
#include "receiver/KRXMelviraSpeakerRows.h"
#include "tests/support/media/PrivateSessionDaemons.h"
#include "ui/controls/GXBoxListControl.h"
#include "ui/controls/GXContextMenuControl.h"
#include "ui/lists/GXListControl.h"
#include "ui/lists/GXProviderGroup.h"
#include "ui/widgets/KRXSearchController.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using musictest::MusicMenusTest;
using Ids = std::vector<std::string>;

// A podcast episode of the store, with or without pictures.
class PodcastEpisode final : public GXBaseMediaAsset {
public:
    // The flag is fixed for the life of the asset, so each podcast case below makes its own
    // episode with the value it needs.
    explicit PodcastEpisode(bool video) : GXBaseMediaAsset(nullptr), _video(video) {}
    pf::Ref<GXMediaType> mediaType() const override { return GXMediaType::podcast(); }
    bool hasVideoContent() const override { return _video; }

private:
    // Private, so a test can't put an episode on the stack or delete it; it lives through the
    // references that pf::make hands out.
    ~PodcastEpisode() override = default;
    bool _video;
};

// Parental controls with one mode for every appliance category.
struct Parental final : GXParentalControlManagerInterface {
    // Becomes the shared manager as soon as it is made. The destructor sets the shared manager to
    // null and doesn't bring back an earlier one, so two of these must not overlap; the loop that
    // uses them makes one per pass.
    explicit Parental(int32_t mode) : mode(mode) { setShared(this); }
    ~Parental() override { setShared(nullptr); }
    bool accessControlEnabled() override { return true; }
    // Answers the same for any asset, so differences between the cases come from the appliance
    // mode alone.
    int32_t computeAccessModeForAsset(const GXMediaAsset&) override { return 0; }
    int32_t computeAccessModeForApplianceWithCategoryIdentifier(const std::string& appliance,
                                                                const std::string& category) override {
        // Keeps each question as "appliance/category", which lets a test check what was asked
        // about and not just how the menu reacted to the answer.
        asked.push_back(appliance + "/" + category);
        return mode;
    }
    int32_t mode;
    std::vector<std::string> asked;
};

// One speaker row under the title.
struct Speakers {
    // Replaces the maker of the speaker list for the whole process with one that needs no receiver
    // and no sound server.
    Speakers() {
        KRXMelviraProvider::setMaker([](pf::IRef<GXSelectionHandler> handler, const std::optional<std::string>&,
                                        int64_t* initial, bool) {
            auto row = pf::make<GXMenuItem>();
            row->setIdentifier("speaker-1");
            // The row reports to the handler the caller passed in, so picking it goes back to
            // whoever asked for the list.
            row->setSelectionHandler(std::move(handler));
            // The out parameter is optional for the caller, hence the check; when given, it names
            // the single row, index 0, as the one selected at first.
            if (initial) *initial = 0;
            return GXMediatorProvider::providerWithMediatorArray(
                {GXControlMediator::mediatorWithControlIdentifier(row, std::string("speaker-1"))});
        });
    }
    // The maker is global state and would otherwise go on serving this row to later tests.
    ~Speakers() { KRXMelviraProvider::setMaker(nullptr); }
};

// The box's own speakers: the receiver's manager over a private sound server, whose default sink
// is the box's output and each further sink a speaker, listed by the receiver's own rows.
class BoxSpeakers {
public:
    // The speakers are there before the manager is made, as at the box's start.
    bool start(const std::string& folder, const std::vector<std::pair<std::string, std::string>>& sinks,
               std::string* reason) {
        // A sound server that can't start gives false and a reason. The caller then skips its test
        // instead of failing it.
        if (!daemon.start(folder, reason)) return false;
        for (const auto& [name, properties] : sinks) daemon.addSink(name, properties);
        // Taken before the replacement below, so that the destructor can put the same controller
        // back.
        _previous = pf::SystemAudioController::shared();
        _sound = pf::make<pf::PulseAudioSystemController>(daemon.server());
        // The connection is made while the main loop runs, so the loop has to turn here. The
        // controller becomes the shared one after it is connected, and the manager comes after
        // that, so the manager starts over a sound system that already answers.
        if (!vtest::runMainLoopUntil([&] { return _sound->isConnected(); }, 10)) return false;
        pf::SystemAudioController::setShared(_sound);
        manager = pf::make<KRXMelviraManager>(pf::make<pf::AudioRouteController>());
        KRXMelviraManagerInterface::setShared(manager.get());
        // The maker is set last, when the manager behind the rows is already in place.
        KRXMelviraProvider::setMaker(KRXMelviraSpeakerRowsProvider);
        return true;
    }
    ~BoxSpeakers() {
        // Undone from the outside in: the row maker goes first, then the manager, then the shared
        // controller, and the server stops after its client has been let go.
        KRXMelviraProvider::setMaker(nullptr);
        manager = nullptr;
        // Null when the server didn't start. The shared controller wasn't touched in that case and
        // stays as it is.
        if (_previous) pf::SystemAudioController::setShared(_previous);
        _sound = nullptr;
        daemon.stop();
        // Preferences outlive this object. Without the null value written here, a speaker picked
        // in one test would still be stored when the next one begins.
        sharedDorvanePreferences()->setObjectForKey(pf::Value(), KRXMelviraSelectedSpeakersKey);
    }
    // Reads the preference itself and not the manager, so a test can tell that a choice was stored
    // as well as applied.
    std::optional<std::string> stored() const {
        return sharedDorvanePreferences()->stringForKey(KRXMelviraSelectedSpeakersKey);
    }

    vtest::PrivatePulseAudio daemon;
    pf::Ref<KRXMelviraManager> manager;

private:
    // Filled once the server runs, which is what the destructor's check relies on.
    pf::Ref<pf::SystemAudioController> _previous;
    pf::Ref<pf::PulseAudioSystemController> _sound;
};

}  // namespace

// Follows one choice the whole way: menu entry, detail box, the receiver's row, the sound route
// and the stored preference.
TEST_F(MusicMenusTest, ASpeakerPickedFromTheListOfTheMenuBecomesTheSelectedSpeaker) {
    BoxSpeakers speakers;
    std::string reason;
    if (!speakers.start(root().pathFor("sound"),
                        {{"kitchen", "device.description=Kitchen vimmera.route.device-id=K1"},
                         {"bedroom", "device.description=Bedroom vimmera.route.device-id=B1"}},
                        &reason))
        GTEST_SKIP() << "no sound server: " << reason;
    ASSERT_EQ(speakers.manager->pickableSpeakers().size(), 3u) << "the box and two speakers";
    // The starting point of the test: with the box's own output selected, the change waited for
    // further down can come from nothing but the pick.
    ASSERT_FALSE(speakers.manager->areAlternateSpeakersSelected());

    ui().pushController(screen);
    ui().settle();
    auto song = item("s", cloud);
    // The speakers entry is behind a switch, and this menu wouldn't have it without turning the
    // switch on.
    auto enable = [](GXMusicContextMenuUtility& u) { u.setMelviraSettingsEnabled(true); };
    screen->menu = menuFor(pf::Value(song), false, enable);
    // The list opens as a detail box of the context menu on the screen, so the menu has to be
    // showing there before its entry is chosen.
    ASSERT_TRUE(screen->_showContextMenu());
    ASSERT_TRUE(choose(screen->menu, "MelviraSettings"));
    ui().settle();
    ASSERT_TRUE(screen->contextMenu() && screen->contextMenu()->showingDetailContextBox());

    // The speaker list the menu shows, its rows as the receiver made them.
    GXControl* kitchen = nullptr;
    // The box may hold other kinds of providers, which the cast passes over. Rows are matched by
    // the sink's name, "kitchen", and not by its description, "Kitchen". The pointer stays null if
    // no row matches, and the assertion after the loop stops the test there.
    for (const auto& provider : screen->contextMenu()->detailContextBox()->providers())
        if (auto* list = dynamic_cast<GXMediatorProvider*>(provider.get()))
            for (const auto& mediator : list->activeMediators())
                if (mediator->control() && mediator->control()->name() == "kitchen") kitchen = mediator->control();
    ASSERT_TRUE(kitchen);
    ASSERT_TRUE(kitchen->selectionHandler());
    // Drops the sounds of opening the menu and the list, so that the two counted below belong to
    // the pick.
    ui().clearRecords();
    // Calls the row's handler directly, with the row itself as the control that was selected.
    EXPECT_TRUE(kitchen->selectionHandler()->handleSelectionForControl(*kitchen));
    ui().settle();
    // The new route takes effect through the sound server and is seen on a later turn of the main
    // loop, so the check has to wait for it.
    EXPECT_TRUE(vtest::runMainLoopUntil([&] { return speakers.manager->areAlternateSpeakersSelected(); }, 10));
    // What is stored is the sink's name, not its description or its device ID "K1".
    EXPECT_EQ(speakers.stored(), "kitchen");
    EXPECT_EQ(ui().soundsPlayed(), (std::vector<int32_t>{1, 1})) << "the choice, and the change";
    screen->dismissContextMenu();
    ui().settle();
}

TEST_F(MusicMenusTest, ACloudSongOffersItsEntriesInOrder) {
    // The number counts the songs queued behind the playing one: "a" plays, "b" and "c" are
    // queued, and "d" follows. A queue that isn't empty is what brings in QueuePurge.
    trackList("abcd", 2);
    auto song = item("Lost Highway", cloud);
    EXPECT_EQ(ids(menuFor(pf::Value(song))),
              (Ids{"StartMerrow", "QueueShowUpNext", "QueueNow", "QueueNext", "QueueAppend", "QueuePurge",
                   "CreateStationFromItemArtist", "CreateStationFromItem", "BrowseArtist", "BrowseAlbum"}));
    // The second argument marks the song as the one now playing. That removes QueueNow, QueueNext
    // and QueueAppend, so ten entries become seven. QueuePurge stays, as it concerns the queue and
    // not the song.
    EXPECT_EQ(ids(menuFor(pf::Value(song), true)),
              (Ids{"StartMerrow", "QueueShowUpNext", "QueuePurge", "CreateStationFromItemArtist",
                   "CreateStationFromItem", "BrowseArtist", "BrowseAlbum"}))
        << "the song now playing is not queued again";
    // The same song reached through its asset gets the same menu.
    EXPECT_EQ(ids(menuFor(pf::Value(asset(song).object()))), ids(menuFor(pf::Value(song))));
    EXPECT_EQ(entry(menuFor(pf::Value(song)), "QueueAppend")->text(), "Add to Up Next");
}

// Each case changes the object, the queue or the switches, and compares the full list, so both an
// extra entry and a wrong order fail.
TEST_F(MusicMenusTest, EntriesFollowTheObjectTheQueueAndTheSwitches) {
    // Makes a new track on each call. The offer type and price are for the buy entry, the two
    // collection properties for the album offer.
    auto radioTrack = [&] {
        return item("Live", radio, kKRXDataTypeSong,
                    pf::Value::dictionary({{kKRXDataPropertyOfferType, kKRXDataPropertyOfferTypeBuy},
                                           {kKRXDataPropertyFormattedPrice, "$0.99"},
                                           {kKRXDataPropertyCollectionOfferType, int64_t(1)},
                                           {kKRXDataPropertyCollectionOfferText, "Complete My Album"}}));
    };
    struct Case {
        const char* what;
        // A function and not a value, so the object is made when its case runs, after the track
        // list has been set up.
        std::function<pf::Value()> object;
        uint32_t queued;  // of a four-song track list; -1: none playing
        // Empty when the case keeps the switches as menuFor leaves them.
        std::function<void(GXMusicContextMenuUtility&)> configure;
        Ids expected;
    };
    pf::Ref<KRXDataItem> keep;
    const Case cases[] = {
        {"nothing queued: no clear entry", [&] { return pf::Value(item("s", cloud)); }, 0, nullptr,
         {"StartMerrow", "QueueShowUpNext", "QueueNow", "QueueNext", "QueueAppend", "CreateStationFromItemArtist",
          "CreateStationFromItem", "BrowseArtist", "BrowseAlbum"}},
        {"no track list: no Up Next entry", [&] { return pf::Value(item("s", cloud)); }, uint32_t(-1), nullptr,
         {"StartMerrow", "QueueNow", "QueueNext", "QueueAppend", "CreateStationFromItemArtist", "CreateStationFromItem",
          "BrowseArtist", "BrowseAlbum"}},
        {"Merrow switched off", [&] { return pf::Value(item("s", cloud)); }, 0,
         [](GXMusicContextMenuUtility& u) {
             // Turning off these four switches leaves the queue entries alone, which shows that
             // the switches don't govern those.
             u.setStartMerrowEnabled(false);
             u.setCreateStationEnabled(false);
             u.setBrowseArtistEnabled(false);
             u.setBrowseAlbumEnabled(false);
         },
         {"QueueShowUpNext", "QueueNow", "QueueNext", "QueueAppend"}},
        {"a music video", [&] { return pf::Value(item("v", cloud, kKRXDataTypeMusicVideo)); }, 0, nullptr,
         {"QueueShowUpNext", "QueueNow", "QueueNext", "QueueAppend", "BrowseArtist", "BrowseAlbum"}},
        {"a radio track: no queue, no album", [&] { return pf::Value(radioTrack()); }, 1,
         [](GXMusicContextMenuUtility& u) { u.setBuyRadioTrackEnabled(true); },
         {"StartMerrow", "QueuePurge", "CreateStationFromItemArtist", "CreateStationFromItem", "BrowseArtist",
          "BuyRadioTrackIdentifier", "AdditionalAlbumOfferRadioTrackIdentifier"}},
        {"a collection: next before now", [&] { return pf::Value(pf::make<KRXDataCollection>(cloud)); }, 1,
         [](GXMusicContextMenuUtility& u) { u.setOnTheGoEnabled(true); },
         {"AddToOnTheGo", "QueueShowUpNext", "QueueNext", "QueueNow", "QueueAppend", "QueuePurge"}},
        {"a podcast episode with video", [&] { return pf::Value(pf::make<PodcastEpisode>(true)); }, 0,
         [](GXMusicContextMenuUtility& u) { u.setMelviraSettingsEnabled(true); }, {"none"}},
        {"a podcast episode without video", [&] { return pf::Value(pf::make<PodcastEpisode>(false)); }, 0,
         [](GXMusicContextMenuUtility& u) { u.setMelviraSettingsEnabled(true); }, {"MelviraSettings"}},
        {"a podcast episode, speakers off", [&] { return pf::Value(pf::make<PodcastEpisode>(false)); }, 0, nullptr,
         {"none"}},
        {"a radio station", [&] { return pf::Value(item("KRXW", radio, kKRXDataTypeRadioStation)); }, 0, nullptr,
         {"AddRadioStationToFavorites"}},
        {"a wish-list song for sale",
         [&] {
             // The offer type and the price make this a song for sale. Its wish-list entry comes
             // after the queue entries and before the browse entries.
             return pf::Value(item("w", cloud, kKRXDataTypeSong,
                                   pf::Value::dictionary({{kKRXDataPropertyOfferType, kKRXDataPropertyOfferTypeBuy},
                                                          {kKRXDataPropertyFormattedPrice, "$0.99"}})));
         },
         0,
         [](GXMusicContextMenuUtility& u) {
             u.setAddRemoveToWishListEnabled(true);
             u.setStartMerrowEnabled(false);
             u.setCreateStationEnabled(false);
             u.setStoreViewAlbumEnabled(true);
         },
         {"QueueShowUpNext", "QueueNow", "QueueNext", "QueueAppend", "AddRemoveToWishlistIdentifier", "BrowseArtist",
          "BrowseAlbum"}},
        {"anything else", [&] { return pf::Value("text"); }, 0, nullptr, {"none"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The marker has to be caught before trackList, which would take it as a huge count. No
        // track list at all removes QueueShowUpNext, while a list with nothing queued keeps that
        // entry and lacks QueuePurge.
        if (c.queued == uint32_t(-1))
            players.list = nullptr;
        else
            trackList("abcd", c.queued);
        EXPECT_EQ(ids(menuFor(c.object(), false, c.configure)), c.expected);
    }

    // A cloud library without Merrow gets no Merrow entry.
    trackList("ab", 0);
    // This changes the shared cloud client for the rest of the test, so it comes after the table,
    // whose cases expect StartMerrow. With that entry gone, the next one in order moves up to
    // index 0.
    cloud->setFennickMerrowEnabled(false);
    EXPECT_EQ(ids(menuFor(pf::Value(item("s", cloud))))[0], "QueueShowUpNext");
    // The offer text and price are the song's.
    auto offered = menuFor(pf::Value(radioTrack()), false, [](GXMusicContextMenuUtility& u) { u.setBuyRadioTrackEnabled(true); });
    EXPECT_EQ(entry(offered, "AdditionalAlbumOfferRadioTrackIdentifier")->text(), "Complete My Album");
    // The label is put together from fixed words and the item's formatted price, "$0.99".
    EXPECT_EQ(entry(offered, "BuyRadioTrackIdentifier")->text(), "Buy Song $0.99");
}

TEST_F(MusicMenusTest, TheUpNextEntryOpensTheScreenUnlessItIsOnTopAlready) {
    trackList("abc", 1);
    ui().pushController(screen);
    // Built while the plain screen is on top, which is why the entry is there to be chosen.
    auto menu = menuFor(pf::Value(item("s", cloud)));
    ASSERT_TRUE(choose(menu, "QueueShowUpNext"));
    ui().settle();
    GXController* top = ui().stack().peekController();
    ASSERT_TRUE(top);
    // Compares the exact dynamic type, so a subclass would not pass.
    EXPECT_EQ(typeid(*top), typeid(MusicUpNextController));
    // The same kind of song now gets a menu without the entry: the choice is made from the top of
    // the stack at the time the menu is built.
    Ids onTop = ids(menuFor(pf::Value(item("s", cloud))));
    EXPECT_EQ(std::count(onTop.begin(), onTop.end(), "QueueShowUpNext"), 0);
}

TEST_F(MusicMenusTest, QueueEntriesChangeTheTrackList) {
    struct Case {
        const char* identifier;
        const char* upNext;  // afterwards, of "a" playing with "bc" queued and "d" to go back to
    };
    // With "a" playing, "b" and "c" queued and "d" after them, QueueNext puts "x" before "b".
    // QueueAppend puts it behind "c" but still ahead of "d", at the end of the queue and not of
    // the list. QueuePurge drops "b" and "c" and leaves "d".
    const Case cases[] = {
        {"QueueNext", "xbcd"},
        {"QueueAppend", "bcxd"},
        {"QueuePurge", "d"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        // Each case changes the list, so the next one needs a new one to start from.
        trackList("abcd", 2);
        ASSERT_TRUE(choose(menuFor(pf::Value(item("x", cloud))), c.identifier));
        EXPECT_EQ(upNextNames(), c.upNext);
    }
}

TEST_F(MusicMenusTest, OnTheGoOnlyPlaysASound) {
    trackList("ab", 0);
    ui().pushController(screen);
    ui().settle();
    // Clears what pushing the screen recorded, so the one sound expected below is the action's
    // own.
    ui().clearRecords();
    size_t screens = ui().controllerStack().size();
    auto menu = menuFor(pf::Value(item("s", cloud)), false, [](GXMusicContextMenuUtility& u) { u.setOnTheGoEnabled(true); });
    // A song's menu has no such entry; the action still answers a song with the sound only.
    EXPECT_FALSE(entry(menu, "AddToOnTheGo"));
    auto song = item("s", cloud);
    // A row made by hand with the identifier reaches the action without a menu that offers it. The
    // utility goes by the row's identifier.
    auto row = pf::make<GXMenuItem>();
    row->setIdentifier("AddToOnTheGo");
    GXMusicContextMenuUtility::utility()->handleSelectionForObjectSenderContext(pf::Value(song), row,
                                                                               pf::Value(pf::Ref<pf::Object>(screen)));
    ui().settle();
    EXPECT_EQ(ui().soundsPlayed(), (std::vector<int32_t>{1}));
    EXPECT_EQ(ui().controllerStack().size(), screens);
    // "b" was to come after "a" with nothing queued, and still is: the song was not added.
    EXPECT_EQ(upNextNames(), "b");
}

TEST_F(MusicMenusTest, BrowseAndMerrowEntriesOpenTheirScreens) {
    struct Case {
        const char* identifier;
        // A reference, because type_info can't be copied. The objects that typeid names last until
        // the program ends, so the table may refer to them.
        const std::type_info& screen;
    };
    const Case cases[] = {
        {"BrowseArtist", typeid(MusicAlbumsController)},
        {"BrowseAlbum", typeid(MusicItemsController)},
        {"StartMerrow", typeid(MusicMerrowController)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.identifier);
        // Without a track list there is no queue to replace, so StartMerrow opens its screen
        // without the question tested further down.
        players.list = nullptr;
        auto song = item("seed", cloud);
        ASSERT_TRUE(choose(menuFor(pf::Value(song)), c.identifier));
        // Waits for the expected type on top and not just for a change, since the screen may come
        // up on a later turn of the loop.
        ASSERT_TRUE(vtest::runMainLoopUntil([&] {
            GXController* top = ui().stack().peekController();
            return top && typeid(*top) == c.screen;
        }));
        auto* list = dynamic_cast<GXDataQueryController*>(ui().stack().peekController());
        ASSERT_TRUE(list);
        // Compares pointers: the opened list is to select the very song the menu was for, not an
        // equal copy of it.
        EXPECT_EQ(list->dataItemToSelect(), song.get());
        // For the two browse screens the cast gives null and the check is passed over. The Merrow
        // screen must also carry the request to start playing.
        if (auto* merrow = dynamic_cast<MusicMerrowController*>(list)) {
            EXPECT_TRUE(merrow->startMerrowPlayback());
        }
        // Takes the opened screen away, so the next case can't mistake it for its own.
        ui().stack().popController();
        ui().settle();
    }
}

TEST_F(MusicMenusTest, StartingMerrowOverAQueueAsksFirst) {
    struct Case {
        const char* what;
        // The presenter below returns this number: -1 leaves the queue and opens nothing, 0 goes
        // ahead and opens the screen.
        int64_t answer;  // to the question whether the mix replaces the queue
        bool opened;
    };
    const Case cases[] = {{"keep the queue", -1, false}, {"replace it", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        trackList("abc", 1);
        int asked = 0;
        // The presenter refers to the counter and the case of this pass, so it has to be taken out
        // again before the pass ends.
        KRXPlayQueue::setPresenter([&](const KRXPlayQueue::Prompt&) {
            ++asked;
            return c.answer;
        });
        size_t screens = ui().controllerStack().size();
        ASSERT_TRUE(choose(menuFor(pf::Value(item("seed", cloud))), "StartMerrow"));
        ui().settle();
        KRXPlayQueue::setPresenter(nullptr);
        EXPECT_EQ(asked, 1);
        // Relative to the count taken before the choice: one more screen if the queue may be
        // replaced, the same number if not.
        EXPECT_EQ(ui().controllerStack().size(), screens + (c.opened ? 1 : 0));
        if (c.opened) {
            ui().stack().popController();
            ui().settle();
        }
    }
}

TEST_F(MusicMenusTest, TheSpeakerChoiceFollowsParentalControls) {
    // Lives for the whole test, so the list has its one row in each case, with no receiver behind
    // it.
    Speakers speakers;
    auto enable = [](GXMusicContextMenuUtility& u) { u.setMelviraSettingsEnabled(true); };
    struct Case {
        int32_t mode;
        bool offered;
        bool listShown;
        bool passcodeAsked;
        int32_t sound;
    };
    // Mode 0 offers the entry and opens the list. Mode 1 hides the entry, and a stale row gets
    // sound 18 and no list. Mode 2 offers the entry but asks for the passcode first, and the list
    // stays closed because the dialog is dismissed without one.
    const Case cases[] = {
        {0, true, true, false, 1},
        {1, false, false, false, 18},
        {2, true, false, true, 1},
    };
    ui().pushController(screen);
    ui().settle();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // Has to exist before menuFor runs, as the menu asks parental controls while it is being
        // built. It goes at the end of the pass, before the next mode is set.
        Parental parental(c.mode);
        ui().clearRecords();
        auto song = item("s", cloud);
        auto menu = menuFor(pf::Value(song), false, enable);
        EXPECT_EQ(bool(entry(menu, "MelviraSettings")), c.offered);
        screen->menu = menu;
        ASSERT_TRUE(screen->_showContextMenu());
        bool passcode = false;
        if (c.mode == 2)
            onceModal([&] {
                passcode = GXDialog::isDialogPostedWithIdentifier(MusicContextMenuUtility::kSpeakersPasscodeDialogIdentifier);
                EXPECT_FALSE(screen->contextMenu() && screen->contextMenu()->showingDetailContextBox())
                    << "nothing before the passcode";
                GXDialog::dismissDialogWithIdentifier(MusicContextMenuUtility::kSpeakersPasscodeDialogIdentifier);
            });
        // An entry from before the change is refused where parental controls now hide it.
        auto row = pf::make<GXMenuItem>();
        row->setIdentifier("MelviraSettings");
        // Sent straight to the utility and not through the menu, so that mode 1, whose menu lacks
        // the entry, can be tried in the same way.
        GXMusicContextMenuUtility::utility()->handleSelectionForObjectSenderContext(
            pf::Value(song), row, pf::Value(pf::Ref<pf::Object>(screen)));
        ui().settle();
        EXPECT_EQ(passcode, c.passcodeAsked);
        EXPECT_EQ(screen->contextMenu() && screen->contextMenu()->showingDetailContextBox(), c.listShown);
        ASSERT_FALSE(ui().soundsPlayed().empty());
        // The records were cleared at the start of the pass, so the first sound is this case's
        // answer to the selection.
        EXPECT_EQ(ui().soundsPlayed().front(), c.sound);
        EXPECT_EQ(parental.asked.back(), "com.zelto.dorvane.appliance.settings/settings-melvira");
        // The screen is shared by the cases, and a menu left open would carry its detail box into
        // the next one.
        screen->dismissContextMenu();
        ui().settle();
    }
}

TEST_F(MusicMenusTest, AWishListChangeTheServiceRefusesIsPutBack) {
    struct Case {
        const char* what;
        int32_t status;
        bool marked;  // afterwards
    };
    const Case cases[] = {{"taken", kKRXDataQueryStatusFinished, true}, {"refused", kKRXDataQueryStatusFailed, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The client gives this status to the update, so it has to be set before the entry is
        // chosen.
        radio->updateStatus = c.status;
        // Empties the record, so that index 0 below is the update of this pass.
        radio->updates.clear();
        auto song = item("w", radio, kKRXDataTypeSong,
                         pf::Value::dictionary({{kKRXDataPropertyOfferType, kKRXDataPropertyOfferTypeBuy},
                                                {kKRXDataPropertyFormattedPrice, "$0.99"},
                                                {kKRXDataPropertyStationID, int64_t(17)},
                                                {kKRXDataPropertyStationHash, "h17"}}));
        auto menu = menuFor(pf::Value(song), false, [](GXMusicContextMenuUtility& u) { u.setAddRemoveToWishListEnabled(true); });
        EXPECT_EQ(entry(menu, "AddRemoveToWishlistIdentifier")->text(), "Add to Wish List");
        ASSERT_TRUE(choose(menu, "AddRemoveToWishlistIdentifier"));
        // Checked before the main loop is turned again: the mark is set by the choice itself and
        // doesn't wait for the service.
        EXPECT_TRUE(song->valueForProperty(kKRXDataPropertyInWishList).boolValue()) << "shown at once";
        // First the update has to have been sent, then answered. The order of the two conditions
        // keeps index 0 from being read on an empty list.
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return !radio->updates.empty() && radio->updates[0]->status() >= 4; }));
        // The main queue runs in order: once this block ran, so did the update's completion.
        bool drained = false;
        pf::DispatchQueue::main()->async([&] { drained = true; });
        ASSERT_TRUE(vtest::runMainLoopUntil([&] { return drained; }));
        // The mark stays when the update was taken and is gone again when it was refused.
        EXPECT_EQ(song->valueForProperty(kKRXDataPropertyInWishList).boolValue(), c.marked);
        pf::Ref<KRXDataQuery> update = radio->updates[0];
        EXPECT_EQ(update->dataQueryFilters().size(), 3u) << "the item, its station ID and its station hash";
        // Holds in both cases: putting the mark back changes the song, while the request still
        // says what was asked for.
        EXPECT_TRUE(update->objectForKey(kKRXDataPropertyInWishList).boolValue());
    }
}

// A search result of any kind has the menu its library row has, through the player layer's own
// forwarding, but for the speakers entry: an album's "Add to Up Next" queues the album's songs
// behind the queue.
TEST_F(MusicMenusTest, EverySearchResultOffersTheMusicMenuAndAnAlbumsEntryQueuesItsSongs) {
    // These two calls put the real library queries and players' service where the fixture had its
    // double.
    MusicController::installLibraryQueries();
    GXMusicPlayersServiceInstall();
    // The vocabulary and the players' service are the process's: the next test finds neither.
    struct RestoreDouble {
        musictest::Players& players;
        ~RestoreDouble() {
            MusicPlayersInterface::setShared(&players);
            MusicLibraryQueriesInterface::setShared(nullptr);
        }
    } restore{players};

    auto songs = pf::make<KRXDataLibrary>();
    // The album ID is ten times the artist's, so artist 1 has album 10 and artist 2 has album 20.
    // Songs of one artist thus share one album.
    auto song = [&](const char* name, const char* artist, int64_t artistID, const char* album) {
        return songs->addItem(pf::Value::dictionary({{kKRXDataPropertyName, name},
                                                     {kKRXDataPropertyMediaType, kKRXDataTypeSong},
                                                     {kKRXDataPropertyArtistName, artist},
                                                     {kKRXDataPropertyArtistIDForMedia, artistID},
                                                     {kKRXDataPropertyCollectionName, album},
                                                     {kKRXDataPropertyAlbumIDForItem, artistID * 10}}));
    };
    // The IDs of these two songs are kept for the playlist below; those of the other two aren't
    // needed.
    int64_t bear = song("Bear Hug", "Bea Lane", 1, "Beach Days");
    int64_t bells = song("Bells", "Bea Lane", 1, "Beach Days");
    song("Zed", "Otto", 2, "Lost Tapes");
    song("Hello", "Otto", 2, "Lost Tapes");
    songs->addPlaylist(pf::Value::dictionary({{kKRXDataPropertyName, "Best Of"},
                                              {kKRXDataPropertyIsFolderPlaylist, int64_t(0)}}),
                       {bear, bells});
    auto client = pf::make<KRXLibraryDataClient>("Library", 2, songs);
    client->connect();

    // "Zed" plays from this library, "Hello" to come, nothing queued.
    pf::Ref<KRXDataQuery> everything = pf::make<KRXDataQuery>(kKRXDataQueryTypeItems);
    bool answered = false;
    client->submitDataQueryPriorityWithCompletionQueueCompletionHandler(everything, 1, pf::DispatchQueue::main(),
                                                                        [&] { answered = true; });
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return answered; }));
    KRXPlayQueueTrackList::MediaList assets;
    // The outer loop goes by name, so "Zed" comes before "Hello" whatever order the query answered
    // in.
    for (const char* name : {"Zed", "Hello"})
        for (const pf::Value& found : everything->results().arrayValue())
            if (auto each = found.objectValueAs<KRXDataItem>();
                each && each->valueForProperty(kKRXDataPropertyName).stringValue() == name)
                assets.push_back(asset(each));
    ASSERT_EQ(assets.size(), 2u);
    // Index 0 makes "Zed" the current song. With a queue length of 0, "Hello" is still to come but
    // doesn't count as queued.
    players.list = HNAVPlaylist::initWithIndexInMediaListPlaylistName(0, assets, "Library");
    players.list->setQueueLength(0);

    auto search = pf::dynamicCast<KRXSearchController>(MusicSearchAgent::searchControllerForClient(client, 2));
    ASSERT_TRUE(search);
    ui().pushController(search);
    ui().settle();
    // "be" begins the name of one artist, one album, one playlist and two songs. Those are four
    // kinds of result, for the four providers waited for next.
    search->searchWithString("be");
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return search->list()->providers().size() == 4; }));
    ui().settle();

    // Each row's own menu, by the name of what the row shows.
    std::map<std::string, pf::IRef<GXProvider>> menus;
    std::map<std::string, int64_t> rows;
    // Joins the providers under one running index, the same one the list uses for its selection.
    // Dividers take up an index too, so a row number can't be worked out from the results alone.
    auto group = GXProviderGroup::groupWithProviders(search->list()->providers());
    for (int32_t row = 0; row < group->dataCount(); ++row) {
        auto shown = group->dataForGroupIndex(row).objectValueAs<KRXDataObject>();
        if (!shown) continue;  // a group's divider
        std::string name = shown->valueForProperty(kKRXDataPropertyName).stringValue();
        // The search screen gives the menu of the selected row, so the selection has to move
        // before each request.
        search->list()->setSelection(row);
        std::vector<pf::IRef<GXProvider>> offered = search->providersForContextMenu();
        // A row without a menu is kept as null, so the check below can report it by name.
        menus[name] = offered.empty() ? nullptr : offered[0];
        rows[name] = row;
    }
    for (const char* name : {"Bea Lane", "Beach Days", "Best Of", "Bear Hug", "Bells"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(menus[name]) << "a result without a menu";
        EXPECT_TRUE(entry(menus[name], "QueueAppend"));
        EXPECT_TRUE(entry(menus[name], "QueueNext"));
        EXPECT_FALSE(entry(menus[name], "MelviraSettings"));
    }
    EXPECT_EQ(ids(menus["Beach Days"]), ids(menus["Best Of"])) << "the collections' menu";

    // The loop left the selection on a later row. It goes back to the album before that album's
    // entry is chosen.
    search->list()->setSelection(rows["Beach Days"]);
    ASSERT_TRUE(choose(menus["Beach Days"], "QueueAppend"));
    // The album's songs have to be fetched first, so the list changes some turns after the choice.
    ASSERT_TRUE(vtest::runMainLoopUntil([&] { return upNextNames() != "Hello"; }));
    // The names are joined without a space: "Bear Hug", "Bells", then "Hello". The queue was
    // empty, so its end lies right behind the playing song and ahead of what was to come.
    EXPECT_EQ(upNextNames(), "Bear HugBellsHello");
    ui().stack().popController();
    ui().settle();
}
