/*
 * Checks the slideshow settings' static tables and draws: transition titles and identifiers,
 * random transition ids, seconds per slide and the pick of a random theme. The fixture puts a test
 * library behind the shared utilities access for the length of each test, and the title test also
 * swaps in a strings bundle of its own. Both are process-wide state, so TearDown has to put them
 * back before another test runs. The theme draws are random and are checked by repeating them and
 * collecting the results in a set.
 */
#include "photos/GXSlideshowSettingsController.h"

#include "media/player/GXLumoraLibraryUtilitiesAccess.h"
#include "tests/photos/WalkingLibrary.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/URL.h"
#include "settings/store/KRXScreenSaverTheme.h"
#include "tests/support/TestRoot.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <set>

namespace {

using Vocabulary = GXSlideshowSettingsController;


// The one key serves as both slideshow key and localizable key, so a drawn result can be compared
// directly with the name passed in here.
pf::Ref<KRXScreenSaverTheme> theme(const std::string& key) {
    KRXScreenSaverTheme::Fields fields;
    fields.screensaverIdentifier = "photos";
    fields.slideShowKey = key;
    fields.localizableKey = key;
    return pf::make<KRXScreenSaverTheme>(fields);
}

class GXSlideshowSettingsVocabulary : public testing::Test {
protected:
    void SetUp() override {
        library = pf::make<WalkingLibrary>();
        GXLumoraLibraryUtilitiesAccess::sharedInstance()->setLumoraUtilitiesDelegate(pf::IRef<GXLumoraUtilities>(library));
    }
    void TearDown() override {
        GXLumoraLibraryUtilitiesAccess::sharedInstance()->setLumoraUtilitiesDelegate(nullptr);
        // The path is set only by useStrings, so an empty one means the main bundle was left alone
        // and there is nothing to undo.
        if (!bundlePath.empty()) {
            pf::Bundle::setMainBundlePath("");
            GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundlePath);
        }
    }
    // Makes the framework strings those of `table`.
    void useStrings(const std::string& table) {
        bundlePath = root.path() + "/Strings.bundle";
        std::filesystem::create_directories(bundlePath);
        std::ofstream(bundlePath + "/Localizable.strings") << table;
        pf::Bundle::setMainBundlePath(bundlePath);
        // The notice comes last: the strings file must be on disk and the main bundle path set
        // before the manager is told of the change.
        GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundlePath);
    }

    vtest::TestRoot root;
    pf::Ref<WalkingLibrary> library;
    std::string bundlePath;
};

}  // namespace

TEST_F(GXSlideshowSettingsVocabulary, TransitionTableRowsAndLookups) {
    ASSERT_EQ(Vocabulary::_numberOfTransitions(), 14u);
    // Each pair holds the title key first and the identifier second.
    EXPECT_EQ(Vocabulary::_transitionsData().front(), std::make_pair(std::string("PhotoSettingRandomTransitions"), std::string("Random")));
    EXPECT_EQ(Vocabulary::_transitionsData().back(), std::make_pair(std::string("Wipe"), std::string("Wipe")));
    // The one row whose title key and identifier differ.
    EXPECT_EQ(Vocabulary::_transitionTitleAtIndex(8), "Page Flip");
    EXPECT_EQ(Vocabulary::_transitionIDAtIndex(8), "PageFlip");
    EXPECT_EQ(Vocabulary::_indexOfTransitionID("PageFlip"), 8u);
    // The round trip also proves the identifiers distinct: if two rows shared one, the lookup
    // would give the same index for both and one of them would fail.
    for (size_t i = 0; i < Vocabulary::_numberOfTransitions(); ++i)
        EXPECT_EQ(Vocabulary::_indexOfTransitionID(*Vocabulary::_transitionIDAtIndex(i)), i);

    EXPECT_EQ(Vocabulary::_indexOfTransitionID("Nope"), 2147483647u);
    EXPECT_EQ(Vocabulary::_indexOfTransitionID("Page Flip"), 2147483647u);
    // The rows run from 0 to 13, so 14 is the first index out of range and gives an empty result.
    EXPECT_FALSE(Vocabulary::_transitionTitleAtIndex(14));
    EXPECT_FALSE(Vocabulary::_transitionIDAtIndex(14));
}

TEST_F(GXSlideshowSettingsVocabulary, TitlesAreLocalizedAndEmptyOnesLeftOut) {
    useStrings("\"PhotoSettingRandomTransitions\" = \"Random\";\n"
               "\"Page Flip\" = \"Turn the Page\";\n"
               "\"Droplet\" = \"\";\n");
    auto titles = Vocabulary::slideshowTransitionTitles();
    // Fourteen rows less Droplet, whose translation is empty. Keys missing from the table, such as
    // Fade and Cube, show up under the key itself.
    ASSERT_EQ(titles.size(), 13u);
    EXPECT_EQ(titles[0], "Random");
    EXPECT_EQ(titles[3], "Fade");  // Droplet's place is skipped
    EXPECT_EQ(std::count(titles.begin(), titles.end(), "Turn the Page"), 1);

    EXPECT_EQ(Vocabulary::transitionIdentifierForTitle("Turn the Page"), "PageFlip");
    EXPECT_EQ(Vocabulary::transitionIdentifierForTitle("Random"), "Random");
    EXPECT_EQ(Vocabulary::transitionIdentifierForTitle("Cube"), "Cube");
    // The lookup goes by the title as shown, so a key stops matching once it has a translation.
    EXPECT_FALSE(Vocabulary::transitionIdentifierForTitle("Page Flip"));
    EXPECT_FALSE(Vocabulary::transitionIdentifierForTitle("Nope"));
}

TEST_F(GXSlideshowSettingsVocabulary, RandomTransitionsAndTimesPerSlide) {
    const auto& ids = Vocabulary::randomTransitionIDs();
    ASSERT_EQ(ids.size(), 35u);
    EXPECT_EQ(ids.front(), "Cube/ToLeft");
    EXPECT_EQ(ids.back(), "Wipe/ToLeft");
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    // Every entry names a transition of the table by its identifier, and FadeThruColor (and
    // Random itself) never comes out of a draw.
    std::set<std::string> transitions;
    for (const auto& id : ids) {
        // "Cube/ToLeft" gives "Cube"; an id without a slash would be kept whole, since find then
        // returns npos.
        std::string transition = id.substr(0, id.find('/'));
        EXPECT_NE(Vocabulary::_indexOfTransitionID(transition), Vocabulary::kTransitionNotFound) << id;
        transitions.insert(transition);
    }
    // Fourteen rows less Random and FadeThruColor leave twelve, so each other transition has at
    // least one entry.
    EXPECT_EQ(transitions.size(), 12u);
    EXPECT_FALSE(transitions.count("FadeThruColor"));
    EXPECT_FALSE(transitions.count("Random"));

    EXPECT_EQ(Vocabulary::timePerSlideValues(), (std::vector<int>{2, 3, 5, 10, 20}));
}

TEST_F(GXSlideshowSettingsVocabulary, RandomThemeDrawsNeverRandomOrCoverCascade) {
    std::vector<pf::Ref<KRXScreenSaverTheme>> themes = {theme("Random"), theme("Classic"), theme("CoverCascade"),
                                                        theme("KenBurns"), theme("Floating")};
    std::set<std::string> drawn;
    for (int i = 0; i < 50; ++i) drawn.insert(*Vocabulary::_randomlySelectedSlideshowThemeKeyFromCollection(themes));
    // With an even draw among three themes, the chance that 50 draws miss a given one is (2/3)^50,
    // about two in a billion.
    EXPECT_EQ(drawn, (std::set<std::string>{"Classic", "KenBurns", "Floating"}));

    // With nothing left to draw from, the result is empty; there is no falling back on a barred
    // theme.
    EXPECT_FALSE(Vocabulary::_randomlySelectedSlideshowThemeKeyFromCollection({theme("Random"), theme("CoverCascade")}));
    EXPECT_FALSE(Vocabulary::_randomlySelectedSlideshowThemeKeyFromCollection({}));
}

TEST_F(GXSlideshowSettingsVocabulary, RandomThemeDrawsFromTheSettingsWholeList) {
    // The settings' own list includes Floating, which the settings screen does not offer.
    std::set<std::string> drawn;
    for (int i = 0; i < 50; ++i) {
        auto key = Vocabulary::randomlySelectedSlideshowThemeKey();
        ASSERT_TRUE(key);
        drawn.insert(*key);
    }
    EXPECT_FALSE(drawn.count("Random"));
    EXPECT_FALSE(drawn.count("CoverCascade"));
    EXPECT_TRUE(drawn.count("Floating"));
    EXPECT_GT(drawn.size(), 3u);
}
