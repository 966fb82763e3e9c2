#include "shell/mainmenu/GXApplianceIconManager.h"

#include "media/images/GXImageManager.h"
#include "platform/base/Digest.h"
#include "platform/foundation/Notification.h"
#include "shell/mainmenu/KRXMainMenuButton.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXImage.h"
#include "tests/shell/mainmenu/MainMenuTestSupport.h"
#include "tests/support/ArtServer.h"
#include "tests/support/TestImages.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

using vtest::storeAppliance;

class ApplianceIconTest : public vtest::MainMenuTest {
protected:
    // One channel-like store appliance whose icon URLs the test names.
    void startWithIcon(const std::string& key, pf::Value extra) {
        vtest::TestStoreMerchant::definitions =
            pf::Value::array({storeAppliance("p", true, 1), storeAppliance(key, false, 1, std::move(extra))});
        start(false, true);
        appliance = manager->applianceForInfo(*manager->applianceInfoForApplianceIdentifier(key));
        ASSERT_TRUE(appliance);
    }
    pf::Value urls(const std::string& path) {
        return pf::Value::dictionary({{"menu-icon-url", pf::Value::dictionary({{"720", art.url(path)}, {"1080", art.url(path + "-big")}})}});
    }
    GXApplianceIconManager& icons() { return *GXApplianceIconManager::sharedInstance(); }
    // Runs until the icon's notice arrived (the fetch runs on a worker).
    bool waitForIcon() {
        size_t before = arrivals;
        return spin([&] { return arrivals > before; });
    }
    void SetUp() override {
        token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            GXApplianceIconDidUpdateNotification, nullptr, nullptr, [this](pf::Notification* notification) {
                if (auto* key = dynamic_cast<GXApplianceKeyObject*>(notification->object())) {
                    arrivedKeys.push_back(key->key());
                    ++arrivals;
                }
            });
        art.serve("/x.png", vtest::markedPNG(188, 106));
        art.serve("/x.png-big", vtest::markedPNG(282, 159));
    }
    void TearDown() override {
        pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
        appliance = nullptr;
        vtest::MainMenuTest::TearDown();
    }

    vtest::ArtServer art;
    pf::Ref<pf::Object> token;
    size_t arrivals = 0;
    std::vector<std::string> arrivedKeys;
    pf::IRef<GXAppliance> appliance;
};

TEST_F(ApplianceIconTest, NamesFollowTheKeyOrTheChannelsFolderName) {
    vtest::TestStoreMerchant::definitions = pf::Value::array({storeAppliance("p", true, 1)});
    start(false, true);
    struct Case {
        const char* key;
        const char* merchant;
        std::string image;
    } cases[] = {
        {"merchant.x", "x", "x@720"},
        {"com.zelto.dorvane.appliance.movies", nullptr, "com_zelto_dorvane_appliance_movies@720"},
        // An identifier that could leave the cache folder becomes a digest name.
        {"merchant.../x", "../x", "merchant-" + pf::hexString(pf::sha256(std::string("../x"))) + "@720"},
        {"merchant.a/b", "a/b", "merchant-" + pf::hexString(pf::sha256(std::string("a/b"))) + "@720"},
    };
    for (const auto& c : cases) {
        auto info = pf::make<GXApplianceInfo>(c.key, c.merchant ? std::optional<std::string>(c.merchant) : std::nullopt,
                                              false, 1);
        auto made = pf::make<vtest::TestAppliance>(info);
        EXPECT_EQ(GXApplianceIconManager::_imageNameFromAppliance(made.get()), c.image) << c.key;
    }
    EXPECT_EQ(GXApplianceIconManager::_prefsVersionKeyFromName("merchant.x"), "merchant.x_version@720");
    EXPECT_EQ(GXApplianceIconManager::_imageNameFromAppliance(nullptr), "");
}

class ApplianceIconTest1080 : public ApplianceIconTest {};

TEST_F(ApplianceIconTest1080, TheDisplayHeightNamesTheImageAndTheVersion) {
    useSize(1920, 1080);
    vtest::TestStoreMerchant::definitions = pf::Value::array({storeAppliance("p", true, 1)});
    start(false, true);
    auto info = pf::make<GXApplianceInfo>("com.zelto.dorvane.appliance.movies", std::nullopt, false, 1);
    auto made = pf::make<vtest::TestAppliance>(info);
    EXPECT_EQ(GXApplianceIconManager::_imageNameFromAppliance(made.get()), "com_zelto_dorvane_appliance_movies@1080");
    EXPECT_EQ(GXApplianceIconManager::_prefsVersionKeyFromName("merchant.x"), "merchant.x_version@1080");
}

TEST_F(ApplianceIconTest, AnIconIsDownloadedOncePerVersion) {
    pf::Value extra = urls("/x.png");
    extra.setObjectForKey("3", "menu-icon-url-version");
    startWithIcon("g", extra);
    // The menu asked for it when the appliances arrived.
    ASSERT_TRUE(arrivals > 0 || waitForIcon());
    EXPECT_EQ(arrivedKeys.back(), "g");
    EXPECT_EQ(icons()._versionForAppID("g"), "3");
    EXPECT_EQ(art.requestsFor("/x.png"), 1u);
    pf::Ref<KRXImage> icon = icons().menuIconForAppliance(*appliance);
    ASSERT_TRUE(icon);
    EXPECT_EQ(icon->pixelBounds().size, (pf::Size{188, 106}));

    icons().cacheImageForAppliance(*appliance);
    ui().runUntilIdle();
    EXPECT_EQ(art.requestsFor("/x.png"), 1u);
    // The button shows it.
    EXPECT_TRUE(spin([&] { return menu->internetContentGrid()->buttonAtIndex(0) &&
                                  menu->internetContentGrid()->buttonAtIndex(0)->image() &&
                                  menu->internetContentGrid()->buttonAtIndex(0)->image()->pixelBounds().size ==
                                      pf::Size{188, 106}; }));
}

TEST_F(ApplianceIconTest, APrunedIconIsFetchedAgainEvenWithoutAVersion) {
    startWithIcon("g", urls("/x.png"));
    ASSERT_TRUE(arrivals > 0 || waitForIcon());
    EXPECT_EQ(icons()._versionForAppID("g"), "default");
    ASSERT_EQ(art.requestsFor("/x.png"), 1u);
    // Pruned from the cache, once the cache counts it as written.
    ASSERT_TRUE(spin([&] { return icons().imageManager()->cacheCount() >= 1; }));
    for (const auto& entry : std::filesystem::directory_iterator(icons().imageManager()->cachePath()))
        std::filesystem::remove_all(entry.path());
    pf::Ref<KRXImage> shown = icons().menuIconForAppliance(*appliance);
    ASSERT_TRUE(shown);  // the placeholder meanwhile
    EXPECT_TRUE(waitForIcon());
    EXPECT_EQ(art.requestsFor("/x.png"), 2u);
    EXPECT_EQ(icons()._versionForAppID("g"), "default");
}

TEST_F(ApplianceIconTest, WithNothingToShowThePlaceholderIsShown) {
    startWithIcon("g", pf::Value::dictionary({{"menu-icon-url", pf::Value::dictionary({{"1080", art.url("/x.png")}})}}));
    ui().runUntilIdle();
    EXPECT_EQ(art.requestsFor("/x.png"), 0u);  // no URL for this height
    pf::Ref<KRXImage> icon = icons().menuIconForAppliance(*appliance);
    ASSERT_TRUE(icon);
    // "MMPlaceholderIcon" is a 188 x 106 picture at 720 lines.
    EXPECT_EQ(icon->pixelBounds().size, (pf::Size{188, 106}));
    EXPECT_EQ(icon.get(), icons().blackBrickImage().get());
}

TEST_F(ApplianceIconTest, AChannelShowsItsResourceIconUnderItsMerchantIdentifier) {
    vtest::TestStoreMerchant::definitions = pf::Value::array({storeAppliance("p", true, 1)});
    start(true, false);
    auto channel = manager->applianceForInfo(*manager->applianceInfoForApplianceIdentifier("merchant.demo-4"));
    ASSERT_TRUE(channel);
    pf::Ref<KRXImage> icon = icons().menuIconForAppliance(*channel);
    ASSERT_TRUE(icon);
    pf::Ref<KRXImage> resource = KRXImage::imageWithPath(bundlePath() + "/demo-4@720.png");
    ASSERT_TRUE(resource);
    EXPECT_EQ(icon->pixelBounds(), resource->pixelBounds());
    EXPECT_NE(icon.get(), icons().blackBrickImage().get());
}

}  // namespace
