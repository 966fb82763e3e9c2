/*
 * Checks how a setup splash travels from a bundle on disk to the texts shown to the user. The
 * tests write bundles through a fixture, or hand a splash dictionary straight to a flow, and read
 * back titles, flags, content and log lines. Lookup goes through the shared bundle manager, whose
 * search path is process-wide, and conditional items depend on the shared WAPI setting. That
 * setting has to be fixed before the texts are read, and a log capture has to exist before the
 * call whose lines it checks.
 */
#include "system/setup/ZQPrivacyFlow.h"

#include "platform/base/Value.h"
#include "system/setup/ZQBundle.h"
#include "system/setup/ZQBundleManager.h"
#include "system/setup/ZQCapabilities.h"
#include "system/setup/ZQPrivacySplashText.h"
#include "system/setup/ZQSplashBullet.h"
#include "system/setup/ZQSplashContent.h"
#include "tests/support/TestRoot.h"
#include "tests/system/setup/OnboardingBundleFixture.h"
#include "tests/ui/doubles/LogCapture.h"
#include "VimmeraBuildPaths.h"
#include "ui/widgets/KRXImageUtilities.h"

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using pf::Value;

// The result can be written into a bundle or given to ZQPrivacyFlow with no bundle behind it. In
// the second case there is no strings table, so texts come back as their keys.
Value splashWith(std::initializer_list<std::pair<const std::string, Value>> entries) {
    return Value::dictionary(entries);
}

std::vector<std::string> identifiersOf(const std::vector<pf::Ref<ZQBundle>>& bundles) {
    std::vector<std::string> identifiers;
    for (const auto& bundle : bundles) identifiers.push_back(bundle->identifier());
    return identifiers;
}

// What a content list reads as: "P:" a paragraph, "B:" a bullet.
std::vector<std::string> textsOf(const std::vector<pf::Ref<ZQSplashContent>>& list) {
    std::vector<std::string> texts;
    for (const auto& content : list) {
        if (content->text()) texts.push_back("P:" + *content->text());
        for (const auto& bullet : content->bullets()) texts.push_back("B:" + bullet->text());
    }
    return texts;
}

class ZQPrivacyFlowTest : public testing::Test {
protected:
    // Declared before bundles, which is built from it: members are constructed in declaration
    // order and destroyed in reverse, so the root outlives the fixture that uses it.
    vtest::TestRoot root;
    ztest::OnboardingBundles bundles{root};
};

TEST_F(ZQPrivacyFlowTest, ReadsTheBundleAndItsSplashInEitherFormat) {
    for (auto format : {pf::PropertyListFormat::XML, pf::PropertyListFormat::Binary}) {
        std::string identifier = format == pf::PropertyListFormat::XML ? "com.zelto.onboarding.xml"
                                                                       : "com.zelto.onboarding.binary";
        // T is a key into the strings given as the third argument, so the title must come out as
        // Your data. IconType is in capitals here and in small letters further down; both must
        // count as personal data.
        bundles.write(identifier,
                      splashWith({{"ContentVersion", 7}, {"Title", "T"}, {"IconType", "PII"},
                                  {"HideFromCombinedList", true}}),
                      {{"T", "Your data"}}, format);
        pf::Ref<ZQBundle> bundle = ZQBundle::bundleWithIdentifier(identifier);
        ASSERT_TRUE(bundle) << identifier;
        EXPECT_EQ(bundle->identifier(), identifier);
        EXPECT_EQ(bundle->bundleVersion(), "2.1");
        pf::Ref<ZQPrivacyFlow> flow = bundle->privacyFlow();
        ASSERT_TRUE(flow);
        // flow still holds the first object while the second is made, so an address cannot be
        // reused and different pointers do mean different objects.
        EXPECT_NE(flow.get(), bundle->privacyFlow().get()) << "a new flow on every call";
        EXPECT_EQ(flow->identifier(), identifier);
        EXPECT_EQ(flow->contentVersion(), 7u);
        EXPECT_EQ(flow->localizedTitle(), "Your data");
        EXPECT_TRUE(flow->isPersonallyIdentifiable());
        EXPECT_FALSE(flow->showInCombinedList());
        EXPECT_TRUE(flow->platformSupported());
    }
}

TEST_F(ZQPrivacyFlowTest, BundlesWithoutASplashHaveNoFlowAndAreNotPrivacyBundles) {
    LogCapture log({"com.zelto.onboarding"});
    // A null Value makes a bundle with no splash, while the next bundle gets a splash file that is
    // then overwritten with text that does not parse as one. The two must fail with different log
    // lines.
    bundles.write("com.zelto.onboarding.nosplash", Value());
    std::string unreadable = bundles.write("com.zelto.onboarding.broken", splashWith({}));
    ASSERT_TRUE(pf::writeFileAtomically(unreadable + "/Splash.plist", "not a list"));
    bundles.write("com.zelto.onboarding.good", splashWith({{"ShortTitle", "Good"}}));
    ASSERT_TRUE(pf::writeFileAtomically(bundles.folder() + "/notes.txt", "x"));

    // Written as nosplash, broken, good but expected in identifier order. Bundles without a usable
    // splash are still listed here; the ordered privacy list further down leaves them out.
    EXPECT_EQ(identifiersOf(ZQBundleManager::sharedManager()->allBundles()),
              (std::vector<std::string>{"com.zelto.onboarding.broken", "com.zelto.onboarding.good",
                                        "com.zelto.onboarding.nosplash"}));
    EXPECT_FALSE(ZQBundle::bundleWithIdentifier("com.zelto.onboarding.nosplash")->privacyFlow());
    EXPECT_TRUE(log.contains(6, "com.zelto.onboarding", "No GDPRSplash for bundle com.zelto.onboarding.nosplash"));
    EXPECT_FALSE(ZQBundle::bundleWithIdentifier("com.zelto.onboarding.broken")->privacyFlow());
    EXPECT_TRUE(log.contains(6, "com.zelto.onboarding", "No splash found in bundle at path: " + unreadable));
    EXPECT_EQ(identifiersOf(ZQBundleManager::sharedManager()->orderedPrivacyBundles()),
              (std::vector<std::string>{"com.zelto.onboarding.good"}));
}

TEST_F(ZQPrivacyFlowTest, AnEmptyOrMissingFolderGivesNoBundles) {
    LogCapture log({"com.zelto.onboarding"});
    EXPECT_TRUE(ZQBundleManager::sharedManager()->allBundles().empty());
    EXPECT_TRUE(log.contains(6, "com.zelto.onboarding", "ZQPrivacy: No bundles"));
    ZQBundleManager::sharedManager()->setBundleSearchPathForTesting(root.pathFor("missing"));
    EXPECT_TRUE(ZQBundleManager::sharedManager()->allBundles().empty());
    // The total spans both listings, the empty folder and the missing one, so a missing folder may
    // not add a complaint of its own on top.
    EXPECT_EQ(log.linesOf("com.zelto.onboarding").size(), 2u);
}

TEST_F(ZQPrivacyFlowTest, IdentifiersThatCouldLeaveTheFolderOpenNothing) {
    // A bundle outside the search path that a crafted identifier would reach.
    bundles.write("com.zelto.onboarding.inside", splashWith({}));
    ASSERT_TRUE(pf::createDirectory(root.pathFor("x.bundle"), true));
    ASSERT_TRUE(pf::createDirectory(bundles.folder() + "/a", true));
    // This bundle really exists under the folder, so refusing a/b below is due to the form of the
    // identifier and not to an absent file.
    ASSERT_TRUE(pf::createDirectory(bundles.folder() + "/a/b.bundle", true));
    // Covers separators, parent steps, a name without a dot, doubled, leading and trailing dots,
    // and a space. The bundle's file name is formed from the identifier, so such forms must give
    // null.
    const char* refused[] = {"../x", "a/b", "..", "", "plain", "com..zelto", ".com.zelto", "com.zelto.", "com/zelto.x",
                             "com.zelto x"};
    for (const char* identifier : refused)
        EXPECT_FALSE(ZQBundle::bundleWithIdentifier(identifier)) << identifier;
    EXPECT_TRUE(ZQBundle::bundleWithIdentifier("com.zelto.onboarding.inside"));
    EXPECT_FALSE(ZQBundle::bundleWithIdentifier("com.zelto.onboarding.absent"));

    // A link planted in the folder that points out of it is not followed.
    ASSERT_EQ(::symlink(root.pathFor("x.bundle").c_str(), (bundles.folder() + "/com.zelto.out.bundle").c_str()), 0);
    // The identifier itself is well formed, so the link's target outside the folder is what must
    // cause the refusal.
    EXPECT_FALSE(ZQBundle::bundleWithIdentifier("com.zelto.out"));
    EXPECT_EQ(identifiersOf(ZQBundleManager::sharedManager()->allBundles()),
              (std::vector<std::string>{"com.zelto.onboarding.inside"}));
    // Identifiers that cannot be opened are left out of the result and leave no null entries, so
    // three names yield one bundle.
    EXPECT_EQ(identifiersOf(ZQBundleManager::sharedManager()->bundlesWithIdentifiers(
                  {"com.zelto.onboarding.absent", "com.zelto.onboarding.inside", "../x"})),
              (std::vector<std::string>{"com.zelto.onboarding.inside"}));
}

TEST_F(ZQPrivacyFlowTest, SortsByShortTitleIgnoringPunctuationAndCanLeaveThePrivacyPanesOut) {
    // The punctuation matters: in plain byte order ( and . come before A, so (Beta) and ...Mini
    // would precede Alpha. With it ignored the order is Alpha, Beta, Mini, Privacy, Zeta.
    bundles.write("com.zelto.onboarding.zeta", splashWith({{"ShortTitle", "«Zeta»"}}));
    bundles.write("com.zelto.onboarding.alpha", splashWith({{"ShortTitle", "Alpha"}}));
    bundles.write("com.zelto.onboarding.beta", splashWith({{"ShortTitle", "(Beta)"}}));
    bundles.write(kZQPrivacyPaneBundleIdentifier, splashWith({{"ShortTitle", "Privacy"}}));
    bundles.write(kZQPrivacyPaneMiniBundleIdentifier, splashWith({{"ShortTitle", "...Mini"}}));
    auto* manager = ZQBundleManager::sharedManager().get();
    EXPECT_EQ(identifiersOf(manager->orderedPrivacyBundlesWithPrivacyPaneBundle(false)),
              (std::vector<std::string>{"com.zelto.onboarding.alpha", "com.zelto.onboarding.beta",
                                        "com.zelto.onboarding.zeta"}));
    EXPECT_EQ(identifiersOf(manager->orderedPrivacyBundles()),
              (std::vector<std::string>{"com.zelto.onboarding.alpha", "com.zelto.onboarding.beta",
                                        kZQPrivacyPaneMiniBundleIdentifier, kZQPrivacyPaneBundleIdentifier,
                                        "com.zelto.onboarding.zeta"}));
}

TEST_F(ZQPrivacyFlowTest, SupportedPlatformsAndTheFlagsOfOddTypes) {
    LogCapture log({"com.zelto.onboarding"});
    struct Case {
        Value splash;
        bool supported;
        bool personal;
        bool combined;
    };
    // The rules behind the rows: no list means supported; a list needs a string that matches this
    // platform in any case, so QUORVEL passes, while an empty list or bare text in place of a list
    // gives unsupported. Personal data needs the text pii. The text YES is not a boolean, so it
    // does not hide the flow.
    const Case cases[] = {
        {splashWith({}), true, false, true},
        {splashWith({{"SupportedPlatforms", Value::array({"other", "QUORVEL"})}}), true, false, true},
        {splashWith({{"SupportedPlatforms", Value::array({"quorvel"})}, {"IconType", "pii"}}), true, true, true},
        {splashWith({{"SupportedPlatforms", Value::array({"other", 3})}}), false, false, true},
        {splashWith({{"SupportedPlatforms", Value::array({})}}), false, false, true},
        // A list the bundle got wrong, and an icon type that is no text.
        {splashWith({{"SupportedPlatforms", "Quorvel"}, {"IconType", 1}}), false, false, true},
        {splashWith({{"IconType", "photo"}, {"HideFromCombinedList", false}}), true, false, true},
        {splashWith({{"HideFromCombinedList", "YES"}}), true, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.splash.description());
        auto flow = pf::make<ZQPrivacyFlow>(c.splash);
        EXPECT_EQ(flow->platformSupported(), c.supported);
        EXPECT_EQ(flow->isPersonallyIdentifiable(), c.personal);
        EXPECT_EQ(flow->showInCombinedList(), c.combined);
        EXPECT_EQ(flow->contentVersion(), 0u);
    }
    EXPECT_TRUE(log.contains(6, "com.zelto.onboarding", "HideFromCombinedList must be a boolean"));
    // Without the picture in the shell's resources, a flow about personal data has no icon.
    auto personal = pf::make<ZQPrivacyFlow>(splashWith({{"IconType", "pii"}}));
    EXPECT_FALSE(personal->buttonIcon());
}

TEST_F(ZQPrivacyFlowTest, TranslatesTheDeviceKeyFirstThenThePlainKey) {
    bundles.write("com.zelto.onboarding.keys",
                  splashWith({{"Title", "ONLY_BOX"}, {"ShortTitle", "BOTH"}, {"ButtonTitle", "PLAIN"},
                              {"ButtonCaption", "NONE"}}),
                  {{"ONLY_BOX_VIMMERA", "Box text"}, {"BOTH_VIMMERA", "Box both"}, {"BOTH", "Plain both"},
                   {"BOTH_BREVIN", "Phone both"}, {"PLAIN", "Plain"}, {"NONE_VIMMERA", "NONE_VIMMERA"}});
    auto flow = ZQBundle::bundleWithIdentifier("com.zelto.onboarding.keys")->privacyFlow();
    ASSERT_TRUE(flow);
    struct Case {
        int64_t deviceType;
        const char* title;
        const char* shortTitle;
    };
    // Type 1 looks up BOTH_BREVIN and gets Phone both; for ONLY_BOX it finds neither
    // ONLY_BOX_BREVIN nor ONLY_BOX, so the key itself is the text. Type 2 has no _TABRON entry and
    // falls back to BOTH, giving Plain both. Type 99 is treated like the box, as 0 and 5 are.
    const Case cases[] = {
        {0, "Box text", "Box both"}, {5, "Box text", "Box both"}, {99, "Box text", "Box both"},
        {1, "ONLY_BOX", "Phone both"}, {2, "ONLY_BOX", "Plain both"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.deviceType);
        EXPECT_EQ(flow->localizedTitleForLanguagePreferredDeviceType("", c.deviceType), c.title);
        EXPECT_EQ(flow->localizedShortTitleForLanguagePreferredDeviceType("en", c.deviceType), c.shortTitle);
        EXPECT_EQ(flow->localizedButtonTitleForLanguagePreferredDeviceType("", c.deviceType), "Plain");
        // A text that is its own key counts as none.
        EXPECT_EQ(flow->localizedButtonCaptionForLanguagePreferredDeviceType("", c.deviceType), "NONE");
    }
    // 0, 5 and -1 share one suffix: a negative type must fall back to the box's own and not
    // produce a key without a suffix.
    const std::pair<int64_t, const char*> suffixes[] = {{0, "_VIMMERA"}, {1, "_BREVIN"}, {2, "_TABRON"},
                                                        {3, "_TRIVO"},   {4, "_DELK"},   {5, "_VIMMERA"},
                                                        {6, "_PELLARO"}, {7, "_WRENLOW"}, {-1, "_VIMMERA"}};
    for (const auto& [type, suffix] : suffixes)
        EXPECT_EQ(ZQPrivacyFlow::_modelSpecificLocalizedStringKeyForKeyPreferredDeviceType("K", type),
                  std::string("K") + suffix);
}

TEST_F(ZQPrivacyFlowTest, ConditionalItemsTakeTheFirstChoiceWhoseRequirementsHold) {
    // Order decides. The first two entries are skipped, one for being no dictionary and one for a
    // Text that is no string. With WAPI on, the third entry holds and gives WLAN; with it off, the
    // fourth does, through WiFi in its array. The last entry has no requirements and would fit
    // both settings, so getting WLAN or WIFI shows that the search stops at the first match.
    auto choices = Value::array({
        "not a dictionary",
        Value::dictionary({{"Text", 5}}),
        Value::dictionary({{"Text", "WLAN"}, {"Requirements", "wlan"}}),
        Value::dictionary({{"Text", "WIFI"}, {"Requirements", Value::array({"cellular", "WiFi"})}}),
        Value::dictionary({{"Text", "NEVER"}, {"Requirements", Value::array({})}}),
        Value::dictionary({{"Text", "ANY"}}),
    });
    for (bool wapi : {false, true}) {
        ZQCapabilities::setWAPIForTesting(wapi);
        // ShortTitle has the wrong type and ButtonTitle is absent; both must read as nullopt and
        // not as an empty string.
        auto flow = pf::make<ZQPrivacyFlow>(splashWith({{"Title", choices}, {"ShortTitle", 4}}));
        EXPECT_EQ(flow->localizedTitle(), wapi ? "WLAN" : "WIFI");
        EXPECT_EQ(flow->localizedShortTitle(), std::nullopt);
        EXPECT_EQ(flow->localizedButtonTitle(), std::nullopt);
    }
    ZQCapabilities::setWAPIForTesting(false);
    auto flow = pf::make<ZQPrivacyFlow>(
        splashWith({{"Title", Value::array({Value::dictionary({{"Text", "X"}, {"Requirements", "bluetooth"}}),
                                            Value::dictionary({{"Text", "Y"}, {"Requirements", 3}})})}}));
    EXPECT_EQ(flow->localizedTitle(), "Y") << "requirements of another type count as met";
}

TEST_F(ZQPrivacyFlowTest, TheDeviceFileSaysOnceWhetherTheBoxFollowsTheWAPIRules) {
    // nullopt removes the override and also the remembered answer, so the next question goes to
    // the device file. That file is not written yet, which must read as false.
    ZQCapabilities::setWAPIForTesting(std::nullopt);
    EXPECT_FALSE(ZQCapabilities::sharedCapabilities()->isWAPI());
    std::string device = root.pathFor("etc/vimmera/device.plist");
    ASSERT_TRUE(pf::createDirectory(root.pathFor("etc/vimmera"), true));
    ASSERT_TRUE(pf::writePropertyListToFile(Value::dictionary({{"wapi", true}}), device, pf::PropertyListFormat::XML));
    // The file now says true, but the answer from the first call is kept until the next reset.
    EXPECT_FALSE(ZQCapabilities::sharedCapabilities()->isWAPI()) << "read once";
    ZQCapabilities::setWAPIForTesting(std::nullopt);
    EXPECT_TRUE(ZQCapabilities::sharedCapabilities()->isWAPI());
    ASSERT_TRUE(pf::writePropertyListToFile(Value::dictionary({{"wapi", "YES"}}), device, pf::PropertyListFormat::XML));
    ZQCapabilities::setWAPIForTesting(std::nullopt);
    EXPECT_FALSE(ZQCapabilities::sharedCapabilities()->isWAPI());
}

TEST_F(ZQPrivacyFlowTest, ContentEntriesFollowTheWirelessNameOfTheBox) {
    // Unlike a title, which takes one choice, a content list keeps each entry whose requirements
    // hold, in order. ALL has none and stays in both cases, ethernet holds in neither, and the
    // WLAN and WIFI entries swap with the setting.
    auto content = Value::array({
        Value::dictionary({{"Text", "ALL"}}),
        Value::dictionary({{"Text", "WLAN"}, {"Requirements", "WLAN"}}),
        Value::dictionary({{"Text", "WIFI"}, {"Requirements", "Wifi"}}),
        Value::dictionary({{"Text", "OTHER"}, {"Requirements", "ethernet"}}),
    });
    struct Case {
        bool wapi;
        std::vector<std::string> texts;
    };
    const Case cases[] = {{false, {"P:ALL", "P:WIFI"}}, {true, {"P:ALL", "P:WLAN"}}};
    for (const Case& c : cases) {
        ZQCapabilities::setWAPIForTesting(c.wapi);
        auto flow = pf::make<ZQPrivacyFlow>(splashWith({{"Content", content}}));
        EXPECT_EQ(textsOf(flow->localizedContentList()), c.texts) << "WAPI " << c.wapi;
    }
}

TEST_F(ZQPrivacyFlowTest, ContentFaultsAreLoggedAndSkipped) {
    LogCapture log({"com.zelto.onboarding"});
    ZQCapabilities::setWAPIForTesting(false);
    // Six entries leave two. The loose text is logged and dropped; P1 has both Text and Bullets,
    // and Text wins; the third loses its first two bullets but keeps B1 and B2; the fourth has no
    // usable bullet and vanishes; the fifth has Bullets that are no array; the last has neither
    // key.
    auto content = Value::array({
        "loose text",
        Value::dictionary({{"Text", "P1"}, {"Bullets", Value::array({Value::dictionary({{"Text", "ignored"}})})}}),
        Value::dictionary({{"Bullets", Value::array({"x", Value::dictionary({{"Text", 9}}),
                                                     Value::dictionary({{"Text", "B1"}, {"IconName", 4}}),
                                                     Value::dictionary({{"Text", "B2"}, {"IconName", "../x.png"}})})}}),
        Value::dictionary({{"Bullets", Value::array({"only junk"})}}),
        Value::dictionary({{"Bullets", "not a list"}}),
        Value::dictionary({{"Other", "entry"}}),
    });
    auto flow = pf::make<ZQPrivacyFlow>(splashWith({{"Content", content}}));
    auto list = flow->localizedContentList();
    EXPECT_EQ(textsOf(list), (std::vector<std::string>{"P:P1", "B:B1", "B:B2"}));
    // Three texts but two contents, as B1 and B2 share one entry. It is an ASSERT because the
    // lines below index list[1].
    ASSERT_EQ(list.size(), 2u);
    EXPECT_FALSE(list[1]->bullets()[0]->icon());
    EXPECT_FALSE(list[1]->bullets()[1]->icon());
    const char* logged[] = {"ZQPrivacyBundle: Content entries must be dictionaries",
                            "ZQBundle: Bullet entries must be dictionaries",
                            "ZQBundle: Bullet Text must be a string, was integer",
                            "ZQBundle: Bullet IconName must be a string, was integer",
                            "ZQPrivacyBundle: Bullets must be an array"};
    for (const char* line : logged) EXPECT_TRUE(log.contains(6, "com.zelto.onboarding", line)) << line;

    auto noList = pf::make<ZQPrivacyFlow>(splashWith({{"Content", "text"}}));
    EXPECT_TRUE(noList->localizedContentList().empty());
    EXPECT_TRUE(log.contains(6, "com.zelto.onboarding", "ZQPrivacyBundle: Content must be an array"));
}

TEST_F(ZQPrivacyFlowTest, JoinsParagraphsAndBulletsWithTheSeparator) {
    bundles.write("com.zelto.onboarding.join",
                  splashWith({{"Content", Value::array({
                                              Value::dictionary({{"Text", "P1"}}),
                                              Value::dictionary({{"Text", "P2"}}),
                                              Value::dictionary({{"Bullets", Value::array({
                                                                                 Value::dictionary({{"Text", "B1"}}),
                                                                                 Value::dictionary({{"Text", "B2"}}),
                                                                             })}}),
                                          })}}),
                  {{"P1", "First."}, {"B2_VIMMERA", "Second bullet."}});
    auto flow = ZQBundle::bundleWithIdentifier("com.zelto.onboarding.join")->privacyFlow();
    ASSERT_TRUE(flow);
    const std::string s = localizedStoreString("PRIVACY_TEXT_PARAGRAPH_SEPARATOR");
    const std::string b = localizedStoreString("PRIVACY_TEXT_BULLET_POINT");
    // The separator follows each item, the last one included, and the bullet mark stands before B1
    // and B2. P2 and B1 have no translation and show as their keys.
    EXPECT_EQ(pf::make<ZQPrivacySplashText>(flow->localizedContentList())->text(),
              "First." + s + "P2" + s + b + "B1" + s + b + "Second bullet." + s);

    LogCapture log({"com.zelto.onboarding"});
    // A content with an empty bullet list is neither a paragraph nor bullets, so it adds no text
    // and is logged.
    std::vector<pf::Ref<ZQSplashContent>> odd{pf::make<ZQSplashContent>(std::vector<pf::Ref<ZQSplashBullet>>{})};
    EXPECT_EQ(pf::make<ZQPrivacySplashText>(odd)->text(), "");
    EXPECT_TRUE(log.contains(6, "com.zelto.onboarding", "Unexpected content type in content list"));
}

TEST_F(ZQPrivacyFlowTest, TheShippedPrivacyPanesReadInEnglish) {
    // Replaces the fixture's folder with the resources in the source tree, so the real pane
    // bundles are read. The path is made by joining adjacent string literals, so the macro has to
    // expand to a literal.
    ZQBundleManager::sharedManager()->setBundleSearchPathForTesting(VIMMERA_SOURCE_RESOURCES "/OnBoardingBundles");
    ZQCapabilities::setWAPIForTesting(false);
    for (const char* identifier : {kZQPrivacyPaneBundleIdentifier, kZQPrivacyPaneMiniBundleIdentifier}) {
        SCOPED_TRACE(identifier);
        pf::Ref<ZQBundle> bundle = ZQBundle::bundleWithIdentifier(identifier);
        ASSERT_TRUE(bundle);
        auto flow = bundle->privacyFlow();
        ASSERT_TRUE(flow);
        EXPECT_EQ(flow->localizedTitleForLanguagePreferredDeviceType("en", 0), "Your Privacy");
        EXPECT_TRUE(flow->isPersonallyIdentifiable());
        // A missing translation comes back as its key, so a text that still contains PRIVACY_
        // gives away an entry without an English string.
        for (const auto& text : textsOf(flow->localizedContentListForLanguagePreferredDeviceType("en", 0)))
            EXPECT_EQ(text.find("PRIVACY_"), std::string::npos) << text;
    }
}

}  // namespace
