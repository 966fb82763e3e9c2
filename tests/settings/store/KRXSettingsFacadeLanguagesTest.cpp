#include "settings/store/KRXSettingsFacade.h"

#include "platform/base/Date.h"
#include "platform/services/KRXMediaAccessibility.h"
#include "tests/media/doubles/TestMediaObjects.h"
#include "tests/settings/SettingsTestSupport.h"

namespace {

using vtest::SettingsTest;
namespace MA = KRXMediaAccessibility;

constexpr const char* kSelections = "com.zelto.dorvane.AlternateAudioAndSubtitlePreferences_v2";

// An item of a player's play list, known to the settings by its identifier only.
pf::Ref<TestAsset> item(const std::string& identifier) {
    auto asset = pf::make<TestAsset>();
    asset->identifier = identifier;
    return asset;
}

}  // namespace

TEST_F(SettingsTest, AFreshBoxGetsItsSubtitleModeAfterOneTurnOfTheMainLoop) {
    for (auto [language, mode] : {std::pair<const char*, int64_t>{nullptr, 1}, {"fr", 2}}) {
        SCOPED_TRACE(mode);
        dorvane()->setObjectForKey(pf::Value(), "SubtitleRenderMode");
        dorvane()->setObjectForKey(language ? pf::Value(language) : pf::Value(), "SubtitleLanguage");
        auto fresh = pf::make<KRXSettingsFacade>(KRXSettingsFacade::IndependentInstance{});
        EXPECT_TRUE(dorvane()->objectForKey("SubtitleRenderMode").isNull()) << "not inside the constructor";
        turnMainLoop();
        EXPECT_EQ(dorvane()->objectForKey("SubtitleRenderMode"), pf::Value(mode));
        EXPECT_EQ(MA::captionDisplayType(), mode == 2 ? MA::CaptionDisplayType::AlwaysOn : MA::CaptionDisplayType::Automatic)
            << "and pushed to the platform";
    }
}

TEST_F(SettingsTest, ChangesInOnePassGiveOneNotificationAndOnePush) {
    facade();
    int64_t ccOn = counter("com.zelto.vimmera.audio.cc.on");
    MA::setCaptionDisplayType(MA::CaptionDisplayType::ForcedOnly);
    facade().setSubtitleRenderMode(2);
    facade().setDefaultSubtitleLanguage(std::string("de"));
    facade().setPreferSDHOverRegularSubtitles(true);
    EXPECT_TRUE(posted.empty()) << "coalesced notifications wait for the end of the pass";
    EXPECT_EQ(MA::captionDisplayType(), MA::CaptionDisplayType::ForcedOnly) << "the push waits as well";
    EXPECT_TRUE(facade().subtitleSettingsNeedUpdate());

    turnMainLoop();
    EXPECT_EQ(postedNames(), std::vector<std::string>{"KRXSettingsFacadeSubtitleSettingsChangedNotification"});
    EXPECT_EQ(posted[0].object, &facade());
    EXPECT_FALSE(facade().subtitleSettingsNeedUpdate());
    EXPECT_EQ(MA::captionDisplayType(), MA::CaptionDisplayType::AlwaysOn);
    EXPECT_EQ(MA::selectedCaptionLanguage(), std::optional<std::string>("de"));
    EXPECT_TRUE(facade().preferSDHOverRegularSubtitles());
    EXPECT_EQ(counter("com.zelto.vimmera.audio.cc.on"), ccOn + 1);
}

TEST_F(SettingsTest, AlwaysOnWithoutADefaultLanguageSelectsNone) {
    facade().setSubtitleRenderMode(2);
    turnMainLoop();
    EXPECT_EQ(MA::captionDisplayType(), MA::CaptionDisplayType::AlwaysOn);
    EXPECT_FALSE(MA::selectedCaptionLanguage());
    EXPECT_EQ(MA::preferredCaptionLanguages(), pf::Value::array());
}

TEST_F(SettingsTest, TheSameRenderModeAgainWritesPushesAndPostsNothing) {
    dorvane()->setIntegerForKey(0, "SubtitleRenderMode");
    facade().setSubtitleRenderMode(0);
    EXPECT_FALSE(facade().subtitleSettingsNeedUpdate());
    turnMainLoop();
    EXPECT_TRUE(posted.empty());
    EXPECT_FALSE(MA::captionDisplayType()) << "nothing pushed";
}

TEST_F(SettingsTest, DefaultLanguagesOutsideTheListsAreDropped) {
    dorvane()->setObjectForKey(pf::Value("xx"), "SubtitleLanguage");
    EXPECT_FALSE(facade().defaultSubtitleLanguage());
    EXPECT_TRUE(dorvane()->objectForKey("SubtitleLanguage").isNull());

    dorvane()->setObjectForKey(pf::Value::array({"xx"}), "PreviouslySelectedAudioLanguageCodes");
    dorvane()->setObjectForKey(pf::Value("xx"), "AudioLanguage");
    EXPECT_EQ(facade().defaultAudioLanguage(), std::optional<std::string>("xx"));
}

TEST_F(SettingsTest, ANewDefaultLanguageLeadsTheListOnceAndBuiltInOnesNeverJoinIt) {
    facade().setDefaultSubtitleLanguage(std::string("gd"));
    pf::Value available = facade().availableDefaultSubtitleLanguages();
    ASSERT_EQ(available.count(), 31u);
    EXPECT_EQ(available[0], pf::Value("gd"));
    EXPECT_EQ(available[1], pf::Value("en"));
    EXPECT_EQ(available[30], pf::Value("hr"));

    facade().setDefaultSubtitleLanguage(std::string("gd"));
    facade().setDefaultSubtitleLanguage(std::string("fr"));
    facade().setDefaultSubtitleLanguage(std::nullopt);
    EXPECT_EQ(dorvane()->objectForKey("PreviouslySelectedSubtitles"), pf::Value::array({"gd"}));
    EXPECT_FALSE(facade().defaultSubtitleLanguage());
}

TEST_F(SettingsTest, ChangingTheAudioLanguageForgetsOnlyAudioSelectionsAndPostsNothing) {
    facade().saveAVAudioSelectionPlistForMedia(pf::Value::dictionary({{"track", 2}}), item("a1").get());
    facade().saveAVSubtitleSelectionPlistForMedia(pf::Value::dictionary({{"track", 3}}), item("a1").get());
    facade().setDefaultAudioLanguage(std::string("ja"));
    turnMainLoop();
    EXPECT_TRUE(posted.empty());
    EXPECT_FALSE(facade().avAudioSelectionPlistForMedia(item("a1").get()));
    EXPECT_EQ(facade().avSubtitleSelectionPlistForMedia(item("a1").get()), pf::Value::dictionary({{"track", 3}}));
    EXPECT_EQ(facade().defaultAudioLanguage(), std::optional<std::string>("ja"));

    facade().setDefaultSubtitleLanguage(std::string("ja"));
    EXPECT_FALSE(facade().avSubtitleSelectionPlistForMedia(item("a1").get()));
}

TEST_F(SettingsTest, SelectionsTellChoseNoneFromNothingSavedAndNeedAnAsset) {
    facade().saveAVSubtitleSelectionPlistForMedia(std::nullopt, item("a1").get());
    auto chosen = facade().avSubtitleSelectionPlistForMedia(item("a1").get());
    ASSERT_TRUE(chosen);
    EXPECT_TRUE(chosen->isNull()) << "the null marker";
    EXPECT_FALSE(facade().avSubtitleSelectionPlistForMedia(item("never").get()));

    facade().saveAVAudioSelectionPlistForMedia(pf::Value::dictionary({{"track", 1}}), nullptr);
    facade().saveAVAudioSelectionPlistForMedia(pf::Value::dictionary({{"track", 1}}), item("").get());
    facade().saveAVAudioSelectionPlistForMedia(pf::Value::dictionary({{"track", 1}}), pf::make<TestAsset>().get());
    EXPECT_TRUE(plistOnDisk(kSelections)["AlternateAudio"].isNull()) << "no asset, nothing written";
    pf::Value entry = plistOnDisk(kSelections)["Subtitles"]["a1"];
    EXPECT_EQ(entry["assetID"], pf::Value("a1"));
    EXPECT_TRUE(entry["date"].isDate());
}

TEST_F(SettingsTest, TheFiftyFirstSelectionPushesOutTheOldest) {
    auto selections = domain(kSelections);
    pf::Value entries = pf::Value::dictionary();
    for (int i = 0; i < 50; ++i) {
        std::string id = "asset" + std::to_string(i);
        // asset7 is the oldest; the others are a day apart after it.
        double day = i == 7 ? 0 : 86400.0 * (i + 1);
        entries.setObjectForKey(pf::Value::dictionary({{"avfPlist", pf::Value::dictionary({{"i", i}})},
                                                       {"date", pf::Date::dateWithTimeIntervalSince1970(1.6e9 + day)},
                                                       {"assetID", id}}),
                                id);
    }
    selections->setObjectForKey(entries, "Subtitles");

    facade().saveAVSubtitleSelectionPlistForMedia(pf::Value::dictionary({{"i", 100}}), item("asset3").get());
    EXPECT_EQ(plistOnDisk(kSelections)["Subtitles"].count(), 50u) << "replacing an entry removes nothing";

    facade().saveAVSubtitleSelectionPlistForMedia(pf::Value::dictionary({{"i", 50}}), item("asset50").get());
    pf::Value stored = plistOnDisk(kSelections)["Subtitles"];
    EXPECT_EQ(stored.count(), 50u);
    EXPECT_FALSE(stored.containsKey("asset7"));
    EXPECT_TRUE(stored.containsKey("asset50"));
    EXPECT_EQ(facade().avSubtitleSelectionPlistForMedia(item("asset3").get()), pf::Value::dictionary({{"i", 100}}));
}

TEST_F(SettingsTest, VideoDescriptionsArePostedAtOnce) {
    EXPECT_FALSE(facade().preferVideoDescriptions());
    facade().setPreferVideoDescriptions(true);
    EXPECT_EQ(postedNames(), std::vector<std::string>{"KRXSettingsFacadeVideoDescriptionsChangedNotification"});
    EXPECT_TRUE(facade().preferVideoDescriptions());
}
