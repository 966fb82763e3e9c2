#include "ui/core/foundation/GXLocalizedStringManager.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "platform/services/Internationalization.h"
#include "tests/ui/doubles/FakeApplianceManager.h"
#include "tests/ui/doubles/ResourceBundleFixture.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class GXLocalizedStrings : public testing::Test {
protected:
    void SetUp() override {
        bundle.write("en.lproj/Localizable.strings", "\"Exit\" = \"Exit\";\n\"Only\" = \"English only\";");
        frenchTable = bundle.write("fr.lproj/Localizable.strings",
                                   "\"Exit\" = \"Quitter\";\n\"Back\" = \"Retour\";");
        bundle.write("fr.lproj/Movies.strings", "\"Title\" = \"Films\";");
        bundle.write("fr.lproj/Other.strings", "\"Title\" = \"Autre\";");
        ASSERT_TRUE(pf::setSystemLanguage("fr"));
        GXLocalizedStringManager::sharedInstance()->setStringFileCache(pf::Value());
    }

    ResourceBundleFixture bundle;
    std::string frenchTable;
};

}  // namespace

TEST_F(GXLocalizedStrings, SystemLanguageChoosesTheTableAndMissingKeysComeBack) {
    EXPECT_EQ(GXLocalizedString("Exit"), "Quitter");
    EXPECT_EQ(GXLocalizedString("NoSuchKey"), "NoSuchKey");
    EXPECT_EQ(GXLocalizedStringManager::gexloLocalizedStringForKeyInFile("Title", std::string("None")), "Title");

    // No German folder: the bundle's own choice, the development language, is read.
    ASSERT_TRUE(pf::setSystemLanguage("de"));
    GXLocalizedStringManager::sharedInstance()->setStringFileCache(pf::Value());
    EXPECT_EQ(GXLocalizedString("Exit"), "Exit");
    EXPECT_EQ(GXLocalizedString("Only"), "English only");
}

TEST_F(GXLocalizedStrings, ATableIsReadOnceUntilTheCacheIsDropped) {
    EXPECT_EQ(GXLocalizedString("Exit"), "Quitter");
    std::filesystem::remove(frenchTable);
    EXPECT_EQ(GXLocalizedString("Back"), "Retour");  // served from the cache

    GXLocalizedStringManager::sharedInstance()->resouceBundleHasChangedAtPath(bundle.bundlePath());
    bundle.write("fr.lproj/Localizable.strings", "\"Back\" = broken");
    EXPECT_EQ(GXLocalizedString("Back"), "Back");
    bundle.write("fr.lproj/Localizable.strings", "\"Back\" = \"Arrière\";");
    EXPECT_EQ(GXLocalizedString("Back"), "Arrière");  // a failed read was not cached
}

TEST_F(GXLocalizedStrings, ApplianceTablesComeFromTheApplianceUnlessNamed) {
    FakeApplianceManager appliances(std::map<std::string, std::string>{{"com.zelto.movies", "Movies"}});
    EXPECT_EQ(GXApplianceLocalizedString("Title", "com.zelto.movies"), "Films");
    EXPECT_EQ(GXLocalizedStringManager::applianceLocalizedStringForKeyInFile("com.zelto.movies", "Title",
                                                                            std::string("Other")),
              "Autre");
    EXPECT_EQ(GXApplianceLocalizedString("Exit", "unknown.appliance"), "Quitter");
}

TEST(GXLocalizedStringNames, LanguagesAreCanonicalAndDisplayed) {
    EXPECT_EQ(pf::canonicalLanguageIdentifier("French"), "fr");
    EXPECT_EQ(pf::canonicalLanguageIdentifier("en_GB"), "en-GB");
    EXPECT_EQ(pf::canonicalLanguageIdentifier("fr"), "fr");
    // The code itself is what a failed lookup answers; a known language has a name of its own.
    std::string french = GXLocalizedStringManager::localizedLanguageForCode("fr");
    EXPECT_FALSE(french.empty());
    EXPECT_NE(french, "fr");
    EXPECT_NE(GXLocalizedStringManager::localizedLanguageForCode("de"), french);
}

TEST_F(GXLocalizedStrings, ALanguageChangeEmptiesTheCacheAndIsAnnouncedOnTheMainThread) {
    auto manager = GXLocalizedStringManager::sharedInstance();
    // Let the announcement of the set-up's own language change go by first.
    while (pf::RunLoop::main()->runOnce(0) == pf::RunLoop::RunResult::HandledSource) {
    }
    EXPECT_EQ(GXLocalizedString("Exit"), "Quitter");
    std::vector<bool> onMainThread;
    auto token = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        GXLanguageChanged, manager.get(), nullptr,
        [&](pf::Notification*) { onMainThread.push_back(pf::Thread::isMainThread()); });

    // The language is switched from another thread; the main thread hears of it.
    auto setter = pf::Thread::detachNewThreadWithNameBlock("setter", [] { (void)pf::setSystemLanguage("en"); });
    setter->join();
    EXPECT_TRUE(onMainThread.empty());
    EXPECT_EQ(manager->stringFileCache().count(), 1u);
    for (int i = 0; i < 100 && onMainThread.empty(); ++i) pf::RunLoop::main()->runOnce(0.05);
    EXPECT_EQ(onMainThread, std::vector<bool>{true});
    EXPECT_EQ(manager->stringFileCache().count(), 0u);
    EXPECT_EQ(GXLocalizedString("Exit"), "Exit");
    pf::NotificationCenter::defaultCenter()->removeObserver(token.get());
}
