// The box's own appliances as the program ships them: the store merchant offers their
// descriptors from the main bundle, and each reaches the main menu once its class is registered.
#include "channels/script/KRXNativeMerchant.h"
#include "media/playback-ui/GXMediaPlayerController.h"
#include "merchants/KRXRadioKeyBagInterface.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXLog.h"
#include "radio/screens/KRXRadioScreens.h"
#include "radio/screens/KRXRadioSubScreens.h"
#include "radio/screens/KRXRadioTopShelfController.h"
#include "radio/service/KRXRadioScreensInterface.h"
#include "ui/controls/GXTextControl.h"
#include "shell/mainmenu/GXApplianceIconManager.h"
#include "ui/core/appliances/GXApplianceCategory.h"
#include "tests/shell/mainmenu/MainMenuTestSupport.h"
#include "ui/core/events/GXEventTypes.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

namespace {


constexpr const char* kMovies = "com.zelto.dorvane.appliance.movies";
constexpr const char* kTV = "com.zelto.dorvane.appliance.tv";
constexpr const char* kMusic = "com.zelto.dorvane.appliance.music";
constexpr const char* kComputers = "com.zelto.dorvane.appliance.computers";
constexpr const char* kSettings = "com.zelto.dorvane.appliance.settings";

const std::vector<std::string>& allClasses() {
    static const std::vector<std::string> names = {"KRXMoviesAppliance", "KRXTVShowsAppliance", "KRXMusicAppliance",
                                                   "COMPUTERSAppliance", "SETTINGSAppliance"};
    return names;
}

// The main menu over the program's resources (pictures, English string tables and the built-in
// appliances), with only the appliance classes a test registers.
class BuiltInAppliances : public vtest::MainMenuTest {
protected:
    // `extra` descriptors are written beside the built-in ones.
    void start(const std::vector<std::string>& classes, const std::vector<pf::Value>& extra = {}) {
        namespace fs = std::filesystem;
        fs::create_directories(bundlePath());
        for (const auto& entry : fs::directory_iterator(VIMMERA_TEST_BUILTIN_APPLIANCES))
            fs::copy_file(entry.path(), fs::path(bundlePath()) / entry.path().filename(),
                          fs::copy_options::overwrite_existing);
        for (size_t i = 0; i < extra.size(); ++i)
            ASSERT_TRUE(pf::writePropertyListToFile(extra[i], bundlePath() + "/Extra" + std::to_string(i) + ".appliance",
                                                    pf::PropertyListFormat::XML));
        ui().captureLog({kKRXSystemLog}, 3);
        applianceClasses = classes;
        MainMenuTest::start(false);
    }
    // Every built-in appliance either made or refused.
    bool appliancesLoaded() override { return refusals().size() + manager->arrangedApplianceObjects().size() >= 5; }

    // The appliance manager's lines for appliances whose class it could not make.
    std::vector<std::string> refusals() {
        std::vector<std::string> lines;
        for (const auto& line : ui().logLines())
            if (line.message.rfind("Failed to allow loading of appliance ", 0) == 0) lines.push_back(line.message);
        return lines;
    }
    static std::vector<std::string> titles(const KRXMainMenuController::Appliances& list) {
        std::vector<std::string> out;
        for (const auto& appliance : list) out.push_back(appliance->applianceInfo()->name().value_or(""));
        return out;
    }
};

TEST_F(BuiltInAppliances, WithNoClassRegisteredNoneIsShownAndEveryLoadRefusesEachInOneLine) {
    start({});
    EXPECT_TRUE(menu->topShelfAppliances().empty());
    EXPECT_TRUE(menu->otherAppliances().empty());
    std::vector<std::string> lines = refusals();
    std::sort(lines.begin(), lines.end());
    lines.erase(std::unique(lines.begin(), lines.end()), lines.end());
    std::vector<std::string> expected;
    for (const char* key : {kComputers, kMovies, kMusic, kSettings, kTV})
        expected.push_back(std::string("Failed to allow loading of appliance ") + key);
    EXPECT_EQ(lines, expected);
    for (const auto& line : ui().logLines())
        EXPECT_NE(line.message.rfind("couldn't load appliance info", 0), 0u) << "a second line for one refusal";
    // Every later load refuses them again, each in its line.
    const size_t before = refusals().size();
    manager->loadAppliances();
    EXPECT_EQ(refusals().size(), before + 5);
    // The menu stands: its root is shown and the cursor has nothing to point at.
    EXPECT_EQ(ui().controllerStack(), (std::vector<vtest::ControllerInfo>{{"KRXMainMenuController", ""}}));
}

TEST_F(BuiltInAppliances, EveryRegisteredClassShowsItsApplianceInTheMenusOrderWithItsEnglishTitle) {
    start(allClasses());
    EXPECT_EQ(keys(menu->topShelfAppliances()), (std::vector<std::string>{kMovies, kTV, kMusic, kComputers, kSettings}));
    EXPECT_EQ(titles(menu->topShelfAppliances()),
              (std::vector<std::string>{"Movies", "TV Shows", "Music", "Computers", "Settings"}));
    // Nothing ships for the grid, and nothing is refused.
    EXPECT_TRUE(menu->otherAppliances().empty());
    EXPECT_TRUE(refusals().empty());
    // Each has a drawn icon of its own, not the placeholder brick.
    auto icons = GXApplianceIconManager::sharedInstance();
    for (const auto& appliance : menu->topShelfAppliances()) {
        auto icon = icons->menuIconForAppliance(*appliance);
        ASSERT_TRUE(icon) << appliance->applianceInfo()->key();
        EXPECT_NE(icon.get(), icons->blackBrickImage().get()) << appliance->applianceInfo()->key();
    }
}

TEST_F(BuiltInAppliances, ASixthPrimaryApplianceSendsComputersToTheGridFirst) {
    pf::Value extra = vtest::storeAppliance("com.zelto.test.extra", true, 0.5);
    start(allClasses(), {extra});
    EXPECT_EQ(keys(menu->topShelfAppliances()),
              (std::vector<std::string>{"com.zelto.test.extra", kMovies, kTV, kMusic, kSettings}));
    EXPECT_EQ(keys(menu->otherAppliances()), (std::vector<std::string>{kComputers}));
}

TEST_F(BuiltInAppliances, ARegisteredClassBringsItsApplianceWhichOpensItsScreenOnSelect) {
    start({"SETTINGSAppliance"});
    ASSERT_EQ(keys(menu->topShelfAppliances()), (std::vector<std::string>{kSettings}));
    std::vector<std::string> refused = refusals();
    std::sort(refused.begin(), refused.end());
    refused.erase(std::unique(refused.begin(), refused.end()), refused.end());
    EXPECT_EQ(refused.size(), 4u);  // the four others, at each load
    ui().press(kGXRemotePlayPauseSelectButton);
    ui().settle();
    ASSERT_EQ(ui().controllerStack().size(), 2u);
    EXPECT_EQ(ui().controllerStack().front().title, kSettings);
    // Its categories come from its descriptor, named from its own table.
    auto categories = menu->topShelfAppliances().front()->applianceCategories();
    ASSERT_EQ(categories.size(), 9u);
    EXPECT_EQ(categories.front()->identifier(), "settings-general");
    EXPECT_EQ(categories.front()->name(), "General");
    EXPECT_TRUE(categories.front()->isDefaultCategory());
}

// The radio's bag as the stand-in store serves it under `make run`, its icon (a stand-in URL) left out.
pf::Value standInRadioBag() {
    auto text = pf::readTextFile(std::string(VAZ_STANDINS) + "/content/store/storefront.json");
    EXPECT_TRUE(text);
    std::optional<pf::Value> storefront = text ? pf::JSONObjectWithData(*text) : std::nullopt;
    EXPECT_TRUE(storefront);
    if (!storefront) return pf::Value();
    for (const auto& bag : (*storefront)["vendorBags"].arrayValue()) {
        if (bag["merchant"].stringValue() != "quenby") continue;
        pf::Value radio = pf::Value::dictionary();
        for (const auto& [key, value] : bag.dictionaryValue())
            if (key.rfind("menu-icon-url", 0) != 0) radio.setObjectForKey(value, key);
        return radio;
    }
    ADD_FAILURE() << "the stand-in store serves no radio bag";
    return pf::Value();
}

// The radio's service is configured, whether or not the user has set the radio up.
class ConfiguredRadio final : public KRXRadioKeyBagInterface {
public:
    pf::Value radioKeyBagDict() override { return pf::Value::dictionary({{"base-url", "https://radio.test/"}}); }
};

// The built-in appliances beside the radio channel, with the radio's screens installed as the
// program installs them.
class BuiltInAppliancesWithRadio : public BuiltInAppliances {
protected:
    void SetUp() override {
        BuiltInAppliances::SetUp();
        KRXRadioKeyBagInterface::setShared(&radio);
        KRXRadioScreensInstall();
        localBags = {standInRadioBag()};
    }
    void TearDown() override {
        BuiltInAppliances::TearDown();
        KRXRadioScreensInterface::setShared(nullptr);
        KRXRadioSubScreens::setAddMaker(nullptr);
        KRXRadioSubScreens::setEditMaker(nullptr);
        KRXRadioSubScreens::setHistoryMaker(nullptr);
        GXMediaPlayerController::setAudioVisualizerMaker(nullptr);
        KRXNativeMerchant::unregisterAllScreensForTesting();
        KRXRadioKeyBagInterface::setShared(nullptr);
    }
    ConfiguredRadio radio;
};

// The radio's bag puts it in the row, last by its order; Computers gives up its place for it,
// and the radio's entry shows the radio's own shelf (its panel while the radio is not set up).
TEST_F(BuiltInAppliancesWithRadio, TheRadiosBagPutsItInTheRowAndItsEntryShowsTheRadiosShelf) {
    constexpr const char* kRadio = "merchant.quenby";
    start(allClasses());
    ASSERT_EQ(keys(menu->topShelfAppliances()), (std::vector<std::string>{kMovies, kTV, kMusic, kSettings, kRadio}));
    EXPECT_EQ(titles(menu->topShelfAppliances()).back(), "Radio");
    EXPECT_EQ(keys(menu->otherAppliances()), (std::vector<std::string>{kComputers}));

    for (int press = 0; press < 4; ++press) ui().press(kGXRemoteRightButton);
    ui().advance(0.5);
    ui().settle();
    ASSERT_EQ(menu->focusedTopShelfAppliance()->applianceInfo()->key(), kRadio);
    auto* shelf = dynamic_cast<KRXRadioTopShelfController*>(menu->topShelfControllerForApp(menu->focusedTopShelfAppliance()));
    ASSERT_TRUE(shelf) << "the radio's entry makes the class its bag names";
    ASSERT_EQ(menu->topShelfView(), shelf->mainMenuShelfView());
    EXPECT_EQ(menu->topShelfView()->parent(), menu->containerView());
    EXPECT_EQ(menu->topShelfView()->state(), GXTopShelfView::kStateCustomLogo);
    auto* logo = dynamic_cast<KRXRadioTopShelfLogoView*>(menu->topShelfView()->customLogoControl());
    ASSERT_TRUE(logo);
    EXPECT_EQ(logo->titleControl()->text(), "Lumora Radio");
}

}  // namespace
