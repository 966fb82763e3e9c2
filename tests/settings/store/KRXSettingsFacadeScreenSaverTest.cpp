#include "settings/store/KRXSettingsFacade.h"

#include "platform/services/KRXDataServer.h"
#include "platform/services/KRXLog.h"
#include "settings/store/GXOstrelSlideshowMusicSetting.h"
#include "settings/store/KRXScreenSaverTheme.h"
#include "tests/settings/SettingsTestSupport.h"
#include "ui/controllers/GXApplicationStackManager.h"
#include "ui/controllers/GXController.h"
#include "ui/controllers/GXControllerStack.h"

namespace {

using vtest::FakeCollection;
using vtest::SettingsTest;

std::vector<std::string> keysOf(const std::vector<pf::Ref<KRXScreenSaverTheme>>& themes) {
    std::vector<std::string> keys;
    for (auto& theme : themes) keys.push_back(theme->slideShowKey());
    return keys;
}

}  // namespace

TEST_F(SettingsTest, ThemesAreRandomThenByTitleThenTheTwoWithExtraSetup) {
    // The test process has no string tables, so every title is its key.
    auto themes = facade().screensaverThemes();
    EXPECT_EQ(keysOf(themes), (std::vector<std::string>{"Random", "CoverCascade", "Flipup", "Floating", "HolidayMobile",
                                                         "Origami", "PhotoMobile", "PhotoWall", "Reflections", "Scrapbook",
                                                         "ShiftingTiles", "HyperGrid", "SlidingPanels", "Snapshots",
                                                         "KenBurns", "Classic"}));
    for (auto& theme : themes) {
        SCOPED_TRACE(theme->slideShowKey());
        bool floating = theme->slideShowKey() == "Floating";
        EXPECT_EQ(theme->screensaverIdentifier(),
                  floating ? kKRXScreenSaverPhotoIdentifier : kKRXScreenSaverSlideshowIdentifier);
        EXPECT_EQ(theme->usableForAlbumArtwork(), floating || theme->slideShowKey() == "CoverCascade");
        EXPECT_EQ(theme->hasExtraSetupInfo(), theme->slideShowKey() == "KenBurns" || theme->slideShowKey() == "Classic");
        EXPECT_TRUE(theme->usableForPhotos());
        EXPECT_FALSE(theme->isPrivate());
    }
}

TEST_F(SettingsTest, TheThemeListIsRebuiltWhenTheNewThemesSwitchFlips) {
    auto first = facade().screensaverThemes();
    EXPECT_EQ(facade().screensaverThemes()[0].get(), first[0].get()) << "cached";
    features.enabled.insert("com.zelto.dorvane.display_new_slideshow_themes");
    EXPECT_NE(facade().screensaverThemes()[0].get(), first[0].get());
}

TEST_F(SettingsTest, SelectedThemeComesFromKeyIdentifierOrTheOldCompositionPath) {
    auto selected = facade().selectedScreenSaverTheme();
    ASSERT_TRUE(selected);
    EXPECT_EQ(selected->slideShowKey(), "Floating");
    EXPECT_EQ(selected->screensaverIdentifier(), kKRXScreenSaverPhotoIdentifier);

    // Only the retail saver's old path: both path keys go, and no built-in theme is retail.
    dorvane()->setObjectForKey(pf::Value("/System/Library/Screen Savers/Retail.qtz"), "ScreenSaverCompositionPath");
    dorvane()->setObjectForKey(pf::Value("Screen Savers/Floating.qtz"), "ScreenSaverCompositionRelativePath");
    EXPECT_FALSE(facade().selectedScreenSaverTheme());
    EXPECT_TRUE(dorvane()->objectForKey("ScreenSaverCompositionPath").isNull());
    EXPECT_TRUE(dorvane()->objectForKey("ScreenSaverCompositionRelativePath").isNull());

    auto origami = facade().screensaverThemes()[5];
    ASSERT_EQ(origami->slideShowKey(), "Origami");
    facade().setSelectedScreenSaverTheme(*origami);
    EXPECT_EQ(facade().selectedScreenSaverTheme().get(), origami.get());

    dorvane()->setObjectForKey(pf::Value(), "ScreenSaverIdentifier");
    dorvane()->setObjectForKey(pf::Value(), "ScreenSaverSlideshowTheme");
    writeDevice(pf::Value::dictionary({{"StoreDemoMode", true}}));
    EXPECT_FALSE(facade().selectedScreenSaverTheme()) << "store demo mode looks for the retail saver";
}

TEST_F(SettingsTest, ClearingTheSelectedThemeForgetsKeyIdentifierAndOldPaths) {
    auto origami = facade().screensaverThemes()[5];
    ASSERT_EQ(origami->slideShowKey(), "Origami");
    facade().setSelectedScreenSaverTheme(*origami);
    dorvane()->setObjectForKey(pf::Value("Screen Savers/Slideshow.qtz"), "ScreenSaverCompositionRelativePath");

    facade().setSelectedScreenSaverTheme(nullptr);
    for (const char* key : {"ScreenSaverSlideshowTheme", "ScreenSaverIdentifier", "ScreenSaverCompositionPath",
                            "ScreenSaverCompositionRelativePath"}) {
        SCOPED_TRACE(key);
        EXPECT_TRUE(dorvane()->objectForKey(key).isNull());
    }
    auto selected = facade().selectedScreenSaverTheme();
    ASSERT_TRUE(selected) << "the defaults answer again";
    EXPECT_EQ(selected->slideShowKey(), "Floating");
    EXPECT_EQ(selected->screensaverIdentifier(), kKRXScreenSaverPhotoIdentifier);
}

TEST_F(SettingsTest, ScreenSaverTimingsHaveTheirDefaultsAndFloors) {
    struct Case {
        const char* key;
        pf::Value stored;
        int64_t read;
        pf::Value afterwards;
    };
    const Case cases[] = {
        {"ScreenSaverTimeout", pf::Value(0), 5, pf::Value(5)},
        {"ScreenSaverTimeout", pf::Value(-1), -1, pf::Value(-1)},
        {"ScreenSaverTimeout", pf::Value(), 5, pf::Value(5)},
        {"SlideshowSecondsPerSlide", pf::Value(0), 3, pf::Value(3)},
        {"WendralSpinFrequency", pf::Value(2), 5, pf::Value(2)},
        {"WendralSpinFrequency", pf::Value(), 60, pf::Value()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " " + c.stored.description());
        dorvane()->setObjectForKey(c.stored, c.key);
        int64_t read = std::string(c.key) == "ScreenSaverTimeout"       ? facade().screenSaverTimeout()
                       : std::string(c.key) == "SlideshowSecondsPerSlide" ? facade().slideshowSecondsPerSlide()
                                                                          : facade().screenSaverPhotoSpinFrequency();
        EXPECT_EQ(read, c.read);
        EXPECT_EQ(dorvane()->objectForKey(c.key), c.afterwards);
    }
    EXPECT_EQ(facade().screenSaverSecondsPerSlide(), 3) << "follows the slideshow while unset";
    EXPECT_EQ(facade().screenSaverTransition(), "Dissolve");
    EXPECT_EQ(dorvane()->objectForKey("ScreenSaverTransition"), pf::Value("Dissolve"));

    const std::string never = "com.zelto.vimmera.settings.timeout.saver.never";
    int64_t before = counter(never);
    facade().setScreenSaverTimeout(-1);
    EXPECT_EQ(counter(never), before + 1);
}

TEST_F(SettingsTest, SlideshowRepeatIsOffInStoreDemoMode) {
    EXPECT_TRUE(facade().slideshowRepeat());
    writeDevice(pf::Value::dictionary({{"StoreDemoMode", true}}));
    facade().setSlideshowRepeat(true);
    EXPECT_FALSE(facade().slideshowRepeat());
}

TEST_F(SettingsTest, SlideshowStyleFallsBackToReflections) {
    for (auto [stored, style] : {std::pair<const char*, const char*>{nullptr, "Reflections"}, {"Origami", "Origami"},
                                 {"NoSuchTheme", "Reflections"}}) {
        dorvane()->setObjectForKey(stored ? pf::Value(stored) : pf::Value(), "OstrelSlideshowStyle");
        EXPECT_EQ(facade().ostrelSlideshowStyle(), style);
    }
    EXPECT_EQ(dorvane()->objectForKey("OstrelSlideshowStyle"), pf::Value("NoSuchTheme")) << "left as stored";
}

TEST_F(SettingsTest, SlideshowMusicFillsInTheLibraryKindAndPlaylist) {
    EXPECT_FALSE(facade().ostrelSlideshowMusicSetting());

    dorvane()->setObjectForKey(pf::Value("archived:server-1"), "OstrelSlideshowDefaultMusicServerID");
    auto setting = facade().ostrelSlideshowMusicSetting();
    ASSERT_TRUE(setting);
    EXPECT_EQ(setting->clientType(), 2u);
    EXPECT_EQ(setting->serverID(), pf::Value("server-1")) << "a Lanshare identifier is un-archived";
    EXPECT_EQ(setting->playlistID(), pf::Value(1)) << "the all-songs playlist";

    auto ownLibrary = pf::make<KRXDataServer>("Box", pf::Value("library-9"), 1u);
    auto other = GXOstrelSlideshowMusicSetting::initWithServerPlaylistID(*ownLibrary, pf::Value(44));
    facade().setOstrelSlideshowMusicSetting(other.get());
    EXPECT_EQ(dorvane()->objectForKey("OstrelSlideshowDefaultMusicServerID"), pf::Value("library-9"));
    auto back = facade().ostrelSlideshowMusicSetting();
    ASSERT_TRUE(back);
    EXPECT_EQ(back->clientType(), 32u);
    EXPECT_EQ(back->playlistID(), pf::Value(44));

    auto computer = pf::make<KRXDataServer>("Den", pf::Value("s2"), 2u);
    facade().setOstrelSlideshowMusicSetting(GXOstrelSlideshowMusicSetting::initWithServerPlaylistID(*computer, pf::Value(5)).get());
    EXPECT_EQ(dorvane()->objectForKey("OstrelSlideshowDefaultMusicServerID"), pf::Value("archived:s2"));

    facade().setOstrelSlideshowMusicSetting(nullptr);
    dorvane()->setObjectForKey(pf::Value(7), "OstrelSlideshowDefaultMusicPlaylistID");
    EXPECT_FALSE(facade().ostrelSlideshowMusicSetting()) << "a playlist without a server is none";
}

TEST_F(SettingsTest, CloudPhotoFeaturesAreUnsetUntilWrittenAndNotRewrittenUnchanged) {
    EXPECT_FALSE(facade().isPreferenceSetForParvelPhotosFeature(0));
    EXPECT_FALSE(facade().isParvelPhotosFeatureEnabled(1));
    facade().setParvelPhotosFeatureEnabled(0, true);
    facade().setParvelPhotosFeatureEnabled(1, false);
    EXPECT_EQ(dorvane()->objectForKey("MyCloudPhotosType"), pf::Value("Legacy"));
    EXPECT_EQ(dorvane()->objectForKey("SharedFotorillEnabled"), pf::Value(false));
    EXPECT_EQ(postedCount("KRXParvelPhotosSettingsDidChange"), 2u);
    facade().setParvelPhotosFeatureEnabled(0, true);
    facade().setParvelPhotosFeatureEnabled(5, true);
    EXPECT_EQ(postedCount("KRXParvelPhotosSettingsDidChange"), 3u) << "an unknown feature writes nothing but posts";
    EXPECT_FALSE(facade().isPreferenceSetForParvelPhotosFeature(5));
}

TEST_F(SettingsTest, TurningOffThePersonalStreamReplacesAScreenSaverShowingIt) {
    facade().setParvelPhotosFeatureEnabled(0, true);
    auto stream = pf::make<FakeCollection>("my-stream", KRXScreenSaverArchiverTypeHalvern);
    facade().setScreenSaverPhotoCollection(stream);
    EXPECT_EQ(facade().screenSaverCollectionArchive()["id"], pf::Value("my-stream"));

    facade().setParvelPhotosFeatureEnabled(1, false);
    EXPECT_EQ(facade().screenSaverCollectionArchive()["id"], pf::Value("my-stream")) << "depends on feature 0 only";
    facade().setParvelPhotosFeatureEnabled(0, false);
    EXPECT_EQ(facade().screenSaverCollectionArchive()["id"], pf::Value("default-photos"));
}

TEST_F(SettingsTest, APhotoCollectionIsStoredAsAnArchiveAndAnnounced) {
    std::vector<std::string> lines;
    KRXLogSetTestSink([&](const KRXLogLine& line) { lines.push_back(line.message); });
    facade().setScreenSaverPhotoCollection(nullptr);
    KRXLogSetTestSink(nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{"Can't set screensaver type as the collection is nil!"});
    EXPECT_TRUE(posted.empty());

    facade().setScreenSaverPrefetchComplete(true);
    auto unarchivable = pf::make<FakeCollection>("odd", "Odd", false);
    facade().setScreenSaverPhotoCollection(unarchivable);
    EXPECT_EQ(facade().screenSaverCollectionArchive()["id"], pf::Value("default-photos"));
    EXPECT_FALSE(facade().screenSaverPrefetchComplete());
    ASSERT_EQ(postedNames(), std::vector<std::string>{"KRXSettingsFacadeScreenSaverArchiveChangedNotification"});
    EXPECT_EQ(posted[0].userInfo["KRXSettingsFacadeScreenSaverCollectionKey"].objectValue().get(), unarchivable.get());
}

TEST_F(SettingsTest, ASharedLibraryCollectionIsArchivedAtOnceAndAnnouncedWhenItsPhotosArrive) {
    struct Case {
        bool found;
        const char* archived;
    };
    for (const Case& c : {Case{true, "computer-photos"}, Case{false, "default-photos"}}) {
        SCOPED_TRACE(c.found);
        posted.clear();
        facade().setScreenSaverPrefetchComplete(true);
        auto computer = pf::make<vtest::FakeDataClient>(kKRXDataClientTypePhotoApp);
        auto album = pf::make<KRXDataCollection>(computer);
        album->setValueWithoutTransactionForProperty(pf::Value("computer-photos"), kKRXDataPropertyID);
        auto library = pf::make<GXStreamingPhotoCollection>(album, computer);

        facade().setScreenSaverPhotoCollection(library);
        ASSERT_EQ(computer->submitted.size(), 1u);
        auto query = computer->submitted[0].strongRef();
        ASSERT_TRUE(query);
        EXPECT_EQ(query->objectForKey("collection"), pf::Value("computer-photos")) << "the items of that album";
        EXPECT_EQ(query->objectForKey("GXCollection").objectValue().get(), library.get());
        EXPECT_EQ(facade().screenSaverCollectionArchive()["id"], pf::Value("computer-photos"));
        EXPECT_TRUE(posted.empty()) << "nothing announced before the items arrive";
        EXPECT_TRUE(facade().screenSaverPrefetchComplete());

        pf::Value items = c.found ? pf::Value::array({pf::Value(pf::Ref<pf::Object>(pf::make<KRXDataItem>(computer)))})
                                  : pf::Value::array();
        computer->finish(items);
        turnMainLoop();
        EXPECT_EQ(facade().screenSaverCollectionArchive()["id"], pf::Value(c.archived));
        EXPECT_EQ(postedCount("KRXSettingsFacadeScreenSaverArchiveChangedNotification"), 1u);
        EXPECT_FALSE(facade().screenSaverPrefetchComplete());
        EXPECT_EQ(library->mediaAssets().size(), c.found ? 1u : 0u);
        EXPECT_EQ(computer->submitted.size(), 1u) << "a collection with its photos is not asked again";
    }
}

TEST_F(SettingsTest, ACloudCollectionRemembersItsStreamType) {
    auto cloudClient = pf::make<vtest::FakeDataClient>(kKRXDataClientTypeCloudPhotos);
    auto stream = pf::make<KRXDataCollection>(cloudClient);
    stream->setValueWithoutTransactionForProperty(pf::Value("family"), kKRXDataPropertyID);
    stream->setValueWithoutTransactionForProperty(pf::Value(kKRXDataPropertyFotorillSharedCollectionType),
                                                  kKRXDataPropertyFotorillCollectionType);
    facade().setParvelPhotosFeatureEnabled(1, true);
    facade().setScreenSaverPhotoCollection(pf::make<GXStreamingPhotoCollection>(stream, cloudClient));
    EXPECT_EQ(facade().screenSaverCollectionArchive()["KRXScreensaverFotorillTypeKey"],
              pf::Value(kKRXDataPropertyFotorillSharedCollectionType));
    EXPECT_TRUE(cloudClient->submitted.empty()) << "only a computer's photos are fetched first";

    // A shared stream depends on the shared-streams switch, not on the personal one.
    facade().setParvelPhotosFeatureEnabled(0, false);
    EXPECT_EQ(facade().screenSaverCollectionArchive()["id"], pf::Value("family"));
    facade().setParvelPhotosFeatureEnabled(1, false);
    EXPECT_EQ(facade().screenSaverCollectionArchive()["id"], pf::Value("default-photos"));
}

TEST_F(SettingsTest, AlbumCoversWithoutAlbumsWaitForThemUnlessTheyCannotBeArchived) {
    auto library = pf::make<vtest::FakeDataClient>(kKRXDataClientTypeSharedLibrary);
    auto covers = pf::make<vtest::FakeMusicCovers>("covers", library);
    facade().setScreenSaverMusicCoverCollection(covers);
    ASSERT_EQ(library->submitted.size(), 1u);
    ASSERT_TRUE(library->submitted[0].strongRef());
    EXPECT_EQ(library->submitted[0].strongRef()->objectForKey("GXCollection").objectValue().get(), covers.get());
    EXPECT_EQ(facade().screenSaverCollectionArchive()["id"], pf::Value("covers"));
    EXPECT_TRUE(posted.empty());

    std::vector<std::string> lines;
    KRXLogSetTestSink([&](const KRXLogLine& line) { lines.push_back(line.message); });
    library->finish(pf::Value::array());
    turnMainLoop();
    KRXLogSetTestSink(nullptr);
    EXPECT_EQ(lines, std::vector<std::string>{"Can't set screensaver type as the collection is nil!"});
    EXPECT_TRUE(posted.empty());

    auto odd = pf::make<vtest::FakeMusicCovers>("odd", library, false);
    facade().setScreenSaverMusicCoverCollection(odd);
    EXPECT_EQ(facade().screenSaverCollectionArchive()["id"], pf::Value("default-photos"));
    EXPECT_EQ(postedCount("KRXSettingsFacadeScreenSaverArchiveChangedNotification"), 1u);
    library->finish(pf::Value::array({"album"}));
    turnMainLoop();
    EXPECT_EQ(odd->albums, pf::Value::array({"album"}));
    EXPECT_EQ(postedCount("KRXSettingsFacadeScreenSaverArchiveChangedNotification"), 2u);
}

TEST_F(SettingsTest, TheSetCollectionBlockSetsTheCollectionAndReturnsToTheSaverSettings) {
    auto* stack = GXApplicationStackManager::sharedInstance()->stack();
    auto settings = pf::make<GXController>();
    settings->addLabel("KRXScreenSaverControllerLabel");
    stack->pushController(settings);
    stack->pushController(pf::make<GXController>());
    stack->pushController(pf::make<GXController>());
    for (int pass = 0; pass < 50 && stack->count() < 3; ++pass) turnMainLoop();
    ASSERT_EQ(stack->count(), 3u);

    facade().screenSaverSetCollectionBlock()(pf::make<FakeCollection>("chosen", "Photos"));
    EXPECT_EQ(facade().screenSaverCollectionArchive()["id"], pf::Value("chosen"));
    for (int pass = 0; pass < 50 && stack->count() > 1; ++pass) turnMainLoop();
    EXPECT_EQ(stack->peekController(), settings.get());
    stack->_removeAllControllersForTesting();
}
