/*
 * Checks how the control factory turns a page item, given as an XML element or a dictionary, into
 * a control: the type key leads to a record, whose functions make, update or measure the control.
 * One group reads the real table, another installs two rows of recording makers to watch the
 * factory's shared state (current merchant, template name, configuration name and config), and the
 * last makes real dialog controls. A scoped registry is held while the factory is in use, so that
 * a test starts from freshly built records.
 */
#include "channels/pages/KRXFeedDialogElement.h"
#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedDocumentFactory.h"
#include "channels/screens/KRXFeedControlConfiguring.h"
#include "channels/screens/KRXFeedControlFactory.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/graphics/PFColor.h"
#include "merchants/GXMerchant.h"
#include "tests/channels/screens/KRXFeedControlFactoryTestSupport.h"
#include "ui/controls/GXAlertControl.h"
#include "ui/core/foundation/ObjectGXAdditions.h"
#include "VimmeraBuildPaths.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <set>

namespace {

using F = KRXFeedControlFactory;

// Registry

class FeedControlFactoryRegistry : public FeedScreenTest {};

// Rebuilds the expected key list from the table, row by row and slot by slot, and compares it with
// registeredTypeKeys(). The set made from the list must be just as long, since a key used twice
// would shrink it below 116.
TEST_F(FeedControlFactoryRegistry, TheTableRegistersItsKeysInOrderAndSpellingsShareTheirOperations) {
    F::ScopedRegistryForTesting registry;
    const auto table = F::registryTable();
    EXPECT_EQ(table.size(), 81u);
    std::vector<std::string> expected;
    for (const KRXFeedControlTypeRow& row : table)
        for (const char* key : row.keys)
            if (key) expected.push_back(key);
    EXPECT_EQ(expected.size(), 116u);
    EXPECT_EQ(F::registeredTypeKeys(), expected);
    EXPECT_EQ(std::set<std::string>(expected.begin(), expected.end()).size(), 116u) << "no key twice";

    for (const KRXFeedControlTypeRow& row : table) {
        for (const char* key : row.keys) {
            if (!key) continue;
            const KRXFeedControlTypeRecord* record = F::recordForTypeKey(key);
            ASSERT_TRUE(record) << key;
            EXPECT_EQ(record->key, key);
            EXPECT_EQ(record->createElement, row.createElement) << key;
            EXPECT_EQ(record->createDictionary, row.createDictionary) << key;
            EXPECT_EQ(record->updateElement, row.updateElement) << key;
            EXPECT_EQ(record->heightElement, row.heightElement) << key;
            // The row's class is a C string that may be null, while the record keeps a
            // std::string, so a row without a class is compared as empty text.
            EXPECT_EQ(record->controlClass, row.controlClass ? row.controlClass : "") << key;
            EXPECT_TRUE(record->createElement) << key;
        }
    }
    for (auto [a, b, cls] : {std::tuple{"moviePoster", "movie-poster", "GXPosterControl"},
                             std::tuple{"paged-grid", "pagedGrid", ""},
                             std::tuple{"image", "imagePreview", ""},
                             std::tuple{"carousel", "showcase", ""}}) {
        const KRXFeedControlTypeRecord* first = F::recordForTypeKey(a);
        const KRXFeedControlTypeRecord* second = F::recordForTypeKey(b);
        ASSERT_TRUE(first && second) << a;
        // Two record objects, though their functions match: a class learned under one spelling
        // must not count for the other, as the update test shows with "recorded" and
        // "recorded-item".
        EXPECT_NE(first, second) << "each key remembers its own class";
        EXPECT_EQ(first->createElement, second->createElement) << a;
        EXPECT_EQ(first->createDictionary, second->createDictionary) << a;
        EXPECT_EQ(first->updateElement, second->updateElement) << a;
        EXPECT_EQ(first->heightElement, second->heightElement) << a;
        EXPECT_EQ(first->controlClass, cls) << a;
        EXPECT_EQ(second->controlClass, cls) << a;
    }
    EXPECT_TRUE(F::recordForTypeKey("moviePoster")->updateElement);
    EXPECT_TRUE(F::recordForTypeKey("moviePoster")->heightElement);
    EXPECT_EQ(F::recordForTypeKey("superShowcasePoster")->controlClass, "GXAdornedPosterControl");
    EXPECT_EQ(F::recordForTypeKey("adornedShelf")->controlClass, "GXAdornedMediaShelfView");
    // These five keys have a maker for elements but none for dictionaries. A dictionary that names
    // one of them is reported as unhandled, just like a key the table does not have; the next test
    // runs the same five.
    for (const char* elementOnly : {"scroller", "search", "authentication", "photo", "video"})
        EXPECT_FALSE(F::recordForTypeKey(elementOnly)->createDictionary) << elementOnly;
    EXPECT_TRUE(F::recordForTypeKey("dialog")->createDictionary);
}

// A failed lookup must end in null and exactly one log line. feedLines() puts the level before the
// message, which is where the leading 3 in the expected lines comes from.
TEST_F(FeedControlFactoryRegistry, ItemsThatNameNoKnownMakerGiveNothingAndSayWhy) {
    F::ScopedRegistryForTesting registry;
    pf::Value array = pf::Value::array();
    array.append("one");
    struct Case {
        pf::Value item;
        std::string line;
    };
    std::vector<Case> cases;
    for (const char* unknown : {"combo-menu-item", "dashed-action-button", "hockeyLineScorePreview",
                                "addToFavorites", "progress-bar", "scroller", "search", "authentication",
                                "photo", "video"}) {
        pf::Value item = pf::Value::dictionary();
        item.setObjectForKey(unknown, "type");
        cases.push_back({item, std::string("3 Unhandled type key '") + unknown + "'"});
    }
    cases.push_back({array, "3 Cannot create control for item. Expected dictionary but got array"});
    cases.push_back({pf::Value::dictionary(), "3 type key missing in "});
    // A number under "type" is no usable key: 7 is reported as a missing key, not as the unhandled
    // key '7'.
    pf::Value numbered = pf::Value::dictionary();
    numbered.setObjectForKey(7, "type");
    cases.push_back({numbered, "3 type key missing in "});

    for (const Case& c : cases) {
        ui().clearRecords();
        EXPECT_FALSE(F::controlForDictionaryMerchant(c.item, merchant)) << c.line;
        const auto lines = feedLines();
        ASSERT_EQ(lines.size(), 1u) << c.line;
        // Compares the start alone, since a case may give just the fixed beginning of its line,
        // such as "type key missing in ", and leave the rest open.
        EXPECT_EQ(lines[0].substr(0, c.line.size()), c.line);
    }

    ui().clearRecords();
    EXPECT_FALSE(F::controlForFeedElement(*bareElement("<comboMenuItemLayer/>")));
    EXPECT_EQ(feedLines(), std::vector<std::string>{"3 Unhandled type key 'comboMenuItemLayer'"});
}

// Heights of fixed-height keys are scaled when the registry is built, at that screen's size.
class FeedControlFactoryHeights : public FeedScreenTest,
                                  public testing::WithParamInterface<std::pair<int, int>> {
protected:
    // The size has to be chosen before the base SetUp, because that already calls ui(), and the
    // registry built later scales its heights to the screen it finds.
    void SetUp() override {
        useSize(GetParam().first, GetParam().second);
        FeedScreenTest::SetUp();
    }
};

TEST_P(FeedControlFactoryHeights, FixedHeightsFollowTheScreenTheRegistryWasBuiltAt) {
    F::ScopedRegistryForTesting registry;
    const bool large = GetParam().second == 1080;
    // The numbers are the heights at 1280x720 and at 1920x1080. The larger is 1.5 times the
    // smaller with halves rounded up: 52 gives 78, 75 gives 112.5 and so 113, 341 gives 511.5 and
    // so 512.
    const std::vector<std::tuple<const char*, float, float>> heights = {
        {"one-line-menu-item", 52, 78},      {"two-line-menu-item", 75, 113},
        {"twoLineEnhancedMenuItem", 98, 147}, {"poster-menu-item", 105, 158},
        {"image-text-image-menu-item", 97, 146}, {"action-button", 100, 150},
        {"golden-ratio-poster", 341, 512},   {"parvel-user-poster", 178, 267},
        {"showcasePoster", 238, 357},        {"superShowcasePoster", 394, 591},
    };
    for (const auto& [type, small, big] : heights) {
        pf::Value item = pf::Value::dictionary();
        item.setObjectForKey(type, "type");
        EXPECT_FLOAT_EQ(F::preferredHeightForDictionary(item), large ? big : small) << type;
    }
    EXPECT_TRUE(feedLines().empty());

    EXPECT_EQ(F::preferredHeightForElement(*bareElement("<grid/>")), 0);
    EXPECT_EQ(feedLines(), std::vector<std::string>{"3 Error looking up height for grid"});
    ui().clearRecords();
    // The moviePoster record does have a height function, as the registry test checks, but
    // bareElement builds the base class. The outcome is the same 0 and error line as for grid.
    EXPECT_EQ(F::preferredHeightForElement(*bareElement("<moviePoster/>")), 0) << "no poster element, no poster height";
    EXPECT_EQ(feedLines(), std::vector<std::string>{"3 Error looking up height for moviePoster"});
}

INSTANTIATE_TEST_SUITE_P(Screens, FeedControlFactoryHeights,
                         testing::Values(std::pair{1280, 720}, std::pair{1920, 1080}));

// Update, context and configuration, on a table of recording makers.

class RecordedControl : public GXControl {};
// Differs from its base in nothing but its class, which is enough to tell an exact class
// comparison from one that would also accept a subclass.
class RecordedSubControl : public RecordedControl {};

struct MakerRecorder {
    std::vector<std::string> calls;
    bool answerNil = false;
    bool makeSubclass = false;
    pf::Ref<KRXFeedElement> child;
    // Starts as "unset" and not as nullopt, so that a nullopt found later proves the container
    // maker ran and read an absent name.
    std::optional<std::string> configurationAfterChild = "unset";
    std::optional<std::string> templateAfterChild = "unset";
};
// The table rows hold plain function pointers, which can carry no state, so the makers find the
// running test's recorder here. They use it unchecked: it must be set before the factory calls
// them.
MakerRecorder* s_recorder = nullptr;

pf::Ref<GXControl> makeRecorded(const std::string& from) {
    s_recorder->calls.push_back("create " + from);
    if (s_recorder->answerNil) return nullptr;
    if (s_recorder->makeSubclass) return pf::make<RecordedSubControl>();
    return pf::make<RecordedControl>();
}
pf::Ref<GXControl> recordedFromElement(KRXFeedElement& element) { return makeRecorded(element.type()); }
pf::Ref<GXControl> recordedFromDictionary(const pf::Value& item) { return makeRecorded(item["type"].stringValue()); }
pf::Ref<GXControl> updateRecordedElement(GXControl& control, KRXFeedElement& element) {
    s_recorder->calls.push_back("update " + element.type());
    return pf::Ref<GXControl>(&control);
}
pf::Ref<GXControl> updateRecordedDictionary(GXControl& control, const pf::Value& item) {
    s_recorder->calls.push_back("update " + item["type"].stringValue());
    return pf::Ref<GXControl>(&control);
}
// A maker of a container: makes its child through the factory, passing the template name on.
pf::Ref<GXControl> containerFromElement(KRXFeedElement&) {
    // The nested call writes the same shared names as the outer one. The template name is
    // therefore read first and handed over; a name that is not passed on does not reach the child,
    // as the configuration name shows.
    pf::Ref<GXControl> child =
        KRXFeedControlFactory::controlForFeedElementTemplateName(*s_recorder->child, KRXFeedControlFactory::currentTemplateName());
    s_recorder->configurationAfterChild = KRXFeedControlFactory::currentConfigurationName();
    s_recorder->templateAfterChild = KRXFeedControlFactory::currentTemplateName();
    auto container = pf::make<GXControl>();
    if (child) container->addSubview(child);
    return container;
}

struct RecordingConfiguring final : KRXFeedControlConfiguring {
    std::vector<std::string> configured;
    void configureControlWithFeedElement(GXControl& control, KRXFeedElement& element) override {
        configured.push_back(GXClassName(control) + " " + element.type());
    }
    void configureControlWithFeedDictionaryWithMerchant(GXControl& control, const pf::Value& item,
                                                        const pf::Ref<GXMerchant>&) override {
        configured.push_back(GXClassName(control) + " " + item["type"].stringValue());
    }
};

class FeedControlFactoryContext : public FeedScreenTest {
protected:
    void SetUp() override {
        FeedScreenTest::SetUp();
        s_recorder = &recorder;
        KRXFeedControlConfiguring::setShared(&configuring);
        // The first row has two spellings and all four functions, the second one spelling and just
        // an element maker. Neither names a class, so controlClass stays empty until the key has
        // made its first control.
        registry = std::make_unique<F::ScopedRegistryForTesting>(std::vector<KRXFeedControlTypeRow>{
            {{"recorded", "recorded-item"}, &recordedFromElement, &recordedFromDictionary, &updateRecordedElement,
             &updateRecordedDictionary, 0, nullptr, nullptr, nullptr},
            {{"container", nullptr}, &containerFromElement, nullptr, nullptr, nullptr, 0, nullptr, nullptr, nullptr},
        });
    }
    void TearDown() override {
        // The registry goes first, while the recorder and the configuring object it works with are
        // still set. Both are fixture members, so the global pointers to them must not outlast the
        // test.
        registry.reset();
        KRXFeedControlConfiguring::setShared(nullptr);
        s_recorder = nullptr;
        FeedScreenTest::TearDown();
    }
    static pf::Value item(const char* type) {
        pf::Value value = pf::Value::dictionary();
        value.setObjectForKey(type, "type");
        return value;
    }

    MakerRecorder recorder;
    RecordingConfiguring configuring;
    std::unique_ptr<F::ScopedRegistryForTesting> registry;
};

// Follows one control through make, refresh and replacement. The update function runs if the
// control's class equals the one the record learned from its first make; otherwise the factory
// creates a new control and returns that.
TEST_F(FeedControlFactoryContext, AnUpdateRefreshesOnlyAControlOfExactlyTheRememberedClass) {
    auto element = bareElement("<recorded/>");
    pf::Ref<GXControl> made = F::controlForFeedElement(*element);
    ASSERT_TRUE(made);
    EXPECT_EQ(F::recordForTypeKey("recorded")->controlClass, GXClassName(*made));
    EXPECT_EQ(configuring.configured, std::vector<std::string>{GXClassName(*made) + " recorded"});

    // The update path leaves the current merchant as the last make set it.
    auto other = pf::make<GXMerchant>();
    F::controlForDictionaryMerchant(item("recorded"), other);
    recorder.calls.clear();
    configuring.configured.clear();
    EXPECT_EQ(F::updateControlWithFeedElementTemplateName(*made, *element, "shelfList"), made);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"update recorded"});
    EXPECT_EQ(configuring.configured.size(), 1u) << "the refreshed control is configured again";
    EXPECT_EQ(F::currentMerchant(), other);
    EXPECT_EQ(F::currentTemplateName(), "shelfList");

    recorder.calls.clear();
    auto subclass = pf::make<RecordedSubControl>();
    // The element carries the fixture's merchant, given by bareElement, so falling back to a make
    // moves the current merchant from other back to it.
    pf::Ref<GXControl> fresh = F::updateControlWithFeedElement(*subclass, *element);
    EXPECT_TRUE(fresh);
    EXPECT_NE(fresh, subclass);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"create recorded"});
    EXPECT_EQ(F::currentMerchant(), merchant) << "a fresh control is made as any other";

    // Each spelling remembers the class of its own first control.
    recorder.calls.clear();
    // The class of made would fit, but "recorded-item" has not made a control yet and so knows no
    // class to compare with.
    EXPECT_NE(F::updateControlWithDictionaryMerchant(*made, item("recorded-item"), merchant), made);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"create recorded-item"});
}

// The class is learned from the first control really made, not from the first call. After the null
// result the record is still empty, so the update cannot match and creates instead; that make then
// sets the class.
TEST_F(FeedControlFactoryContext, AFirstNilResultTeachesTheKeyNoClass) {
    recorder.answerNil = true;
    EXPECT_FALSE(F::controlForDictionaryMerchant(item("recorded"), merchant));
    EXPECT_TRUE(F::recordForTypeKey("recorded")->controlClass.empty());
    EXPECT_TRUE(configuring.configured.empty()) << "nothing is configured";

    recorder.answerNil = false;
    recorder.makeSubclass = true;
    auto existing = pf::make<RecordedControl>();
    recorder.calls.clear();
    F::updateControlWithDictionaryMerchant(*existing, item("recorded"), merchant);
    EXPECT_EQ(recorder.calls, std::vector<std::string>{"create recorded"});
    EXPECT_EQ(F::recordForTypeKey("recorded")->controlClass, GXClassName(*pf::make<RecordedSubControl>()));
}

// The outer call sets the configuration name to "mixed", then the container's maker calls the
// factory without one, which clears it. Nothing puts it back, so a maker that needs the name has
// to read it before making children. The template name survives because the container passes it
// on.
TEST_F(FeedControlFactoryContext, ANestedElementCallLeavesNoConfigurationName) {
    recorder.child = bareElement("<recorded/>");
    auto container = bareElement("<container/>");
    ASSERT_TRUE(F::controlForFeedElementTemplateNameConfigurationName(*container, "listWithPreview", "mixed"));
    EXPECT_EQ(recorder.configurationAfterChild, std::nullopt);
    EXPECT_EQ(recorder.templateAfterChild, "listWithPreview");
    EXPECT_EQ(F::currentConfigurationName(), std::nullopt);
    EXPECT_EQ(F::currentTemplateName(), "listWithPreview");

    // A dictionary call leaves the configuration name alone.
    F::controlForFeedElementTemplateNameConfigurationName(*recorder.child, std::nullopt, "mixed");
    F::controlForDictionaryMerchantTemplateName(item("recorded"), merchant, "optionDialog");
    EXPECT_EQ(F::currentConfigurationName(), "mixed");
}

TEST_F(FeedControlFactoryContext, AnAutoRestoredConfigurationLastsForTheRestOfTheMainThreadTask) {
    EXPECT_FALSE(F::config().posterLoadsWithoutAnimations);
    KRXFeedControlFactoryConfig quiet = F::config();
    quiet.posterLoadsWithoutAnimations = true;
    F::saveAndSetConfigAutoRestore(quiet, true);
    // Saved again while the quiet configuration is already in force. What comes back at the end
    // must be the configuration from before the first call, not the quiet one the second call
    // found.
    F::saveAndSetConfigAutoRestore(quiet, true);
    EXPECT_TRUE(F::config().posterLoadsWithoutAnimations);
    F::controlForDictionaryMerchant(item("recorded"), merchant);
    EXPECT_TRUE(F::config().posterLoadsWithoutAnimations) << "making controls does not end the task";
    ui().runUntilIdle();
    EXPECT_FALSE(F::config().posterLoadsWithoutAnimations);

    // Without autoRestore a configuration stays until the registry goes.
    F::saveAndSetConfigAutoRestore(quiet, false);
    ui().runUntilIdle();
    EXPECT_TRUE(F::config().posterLoadsWithoutAnimations);
}

// The dialog screen maker.

class FeedDialogMaker : public FeedScreenTest {
protected:
    void SetUp() override {
        // The link has to exist before the base SetUp, which makes the first use of ui(). Two
        // cases of the dictionary test expect a picture.
        linkThemePictures();
        FeedScreenTest::SetUp();
    }
    F::ScopedRegistryForTesting registry;
};

// Uses the real document factory, since bareElement would build just the base class. The page's
// title becomes the alert's primary text, while the alert's own title stays empty.
TEST_F(FeedDialogMaker, ADialogPageShowsItsTitleAndDescriptionAsAMessage) {
    pf::Bundle::setMainBundlePath(VIMMERA_SOURCE_RESOURCES);
    pf::Ref<pf::Error> error;
    auto document = KRXFeedDocumentFactory::feedDocumentWithXMLDataMerchantSourceURLError(
        "<krx><body><dialog id=\"d\"><title>T</title><description>M</description></dialog></body></krx>", merchant,
        std::nullopt, &error);
    ASSERT_TRUE(document) << (error ? error->description() : "");
    auto alert = pf::dynamicCast<GXAlertControl>(F::controlForFeedElement(*document->rootElement()));
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->type(), GXAlertTypeMessage);
    EXPECT_EQ(alert->primaryText(), "T");
    EXPECT_EQ(alert->secondaryText(), "M");
    EXPECT_EQ(alert->title(), "");
}

// The message fills the primary text and the domain decides the picture, independently of each
// other: "parvel-family" brings a picture even without a message, "other" brings none. A
// dictionary with nothing but its type still gives a panel, with empty texts.
TEST_F(FeedDialogMaker, ADialogDictionaryIsAClearInformationPanelOfItsMessage) {
    struct Case {
        std::map<std::string, std::string> entries;
        std::string primary;
        bool picture;
    };
    const std::vector<Case> cases = {
        {{{"message", "M"}}, "M", false},
        {{{"message", "M"}, {"info-alert-domain", "parvel-family"}}, "M", true},
        {{{"message", "M"}, {"info-alert-domain", "other"}}, "M", false},
        {{{"info-alert-domain", "parvel-family"}}, "", true},
        {{}, "", false},
    };
    for (const Case& c : cases) {
        pf::Value dialog = pf::Value::dictionary();
        dialog.setObjectForKey("dialog", "type");
        // setObjectForKey takes the value first and the key second, so the map's pair goes in
        // reversed.
        for (const auto& [key, value] : c.entries) dialog.setObjectForKey(value, key);
        auto alert = pf::dynamicCast<GXAlertControl>(F::controlForDictionaryMerchant(dialog, merchant));
        ASSERT_TRUE(alert) << dialog.description();
        EXPECT_EQ(alert->type(), GXAlertTypeInfo);
        EXPECT_EQ(alert->primaryText(), c.primary);
        EXPECT_EQ(alert->secondaryText(), "");
        EXPECT_FALSE(alert->shouldShowDivider());
        ASSERT_TRUE(alert->backgroundColor());
        EXPECT_EQ(alert->backgroundColor()->alpha(), 0);
        EXPECT_EQ(alert->image() != nullptr, c.picture) << dialog.description();
    }
}

}  // namespace
