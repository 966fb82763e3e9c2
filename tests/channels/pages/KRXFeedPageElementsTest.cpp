/*
 * Loads fixture pages by name and checks what the feed element classes read from them: lists,
 * defaults, flags, colours, index limits and images chosen by display. A test calls page(), which
 * makes the named fixture the current document, then uses the root it returns or takes the
 * children of a scroller with item(); page() must come first, and a further call changes what
 * item() sees. Absent values need care, since the classes answer them differently, with null, an
 * empty list, -1, 0 or the largest int. Tests that replace a factory class or the evaluation
 * function undo that before their checks.
 */
#include "channels/screens/KRXFeedTextSectionElement.h"
#include "channels/pages/KRXFeedActionButtonElement.h"
#include "channels/pages/KRXFeedAudioPlayerElement.h"
#include "channels/pages/KRXFeedBadgeLabelElement.h"
#include "channels/pages/KRXFeedBaseballLineScorePreviewElement.h"
#include "channels/pages/KRXFeedComboMenuItemLayerElement.h"
#include "channels/pages/KRXFeedElementFactory.h"
#include "merchants/KRXFeedEvaluator.h"
#include "channels/pages/KRXFeedEventGroupElement.h"
#include "channels/pages/KRXFeedHTTPLiveStreamingVideoElement.h"
#include "channels/pages/KRXFeedHeaderWithCountAndButtonsElement.h"
#include "channels/pages/KRXFeedImageArrayPreviewElement.h"
#include "channels/pages/KRXFeedImageTextImageMenuItemElement.h"
#include "channels/pages/KRXFeedInitialSelectionElement.h"
#include "channels/pages/KRXFeedItemCollectionWithImageHeaderElement.h"
#include "channels/pages/KRXFeedItemDetailWithImageHeaderElement.h"
#include "channels/pages/KRXFeedKeyedPreviewElement.h"
#include "channels/pages/KRXFeedLabelElement.h"
#include "channels/pages/KRXFeedListByNavigationElement.h"
#include "channels/pages/KRXFeedLongDescriptionPreviewElement.h"
#include "channels/pages/KRXFeedMediaBadgesElement.h"
#include "channels/pages/KRXFeedMediaBrowserElement.h"
#include "channels/pages/KRXFeedMenuSectionElement.h"
#include "channels/pages/KRXFeedOptionListElement.h"
#include "channels/pages/KRXFeedPagedGridElement.h"
#include "channels/pages/KRXFeedPhotoElement.h"
#include "channels/pages/KRXFeedPopUpMenuElement.h"
#include "channels/pages/KRXFeedPosterElement.h"
#include "channels/pages/KRXFeedRatingElement.h"
#include "channels/pages/KRXFeedReading.h"
#include "merchants/KRXFeedResource.h"
#include "channels/pages/KRXFeedScreensaverPhotosActionButtonElement.h"
#include "channels/pages/KRXFeedScriptArrayElement.h"
#include "channels/pages/KRXFeedScrollerElement.h"
#include "channels/pages/KRXFeedScrollingTextElement.h"
#include "channels/pages/KRXFeedShowcaseElement.h"
#include "channels/pages/KRXFeedSignInSignOutMenuItemElement.h"
#include "channels/pages/KRXFeedSnipeElement.h"
#include "channels/pages/KRXFeedStarRatingElement.h"
#include "channels/pages/KRXFeedTableColumnDefinitionElement.h"
#include "channels/pages/KRXFeedTableRowElement.h"
#include "channels/pages/KRXFeedTextDetailColumnElement.h"
#include "channels/pages/KRXFeedTextDetailElement.h"
#include "channels/pages/KRXFeedTopShelfElement.h"
#include "channels/pages/KRXFeedTrickPlayConfigElement.h"
#include "channels/pages/KRXFeedVideoFloatingButtonElement.h"
#include "channels/pages/KRXFeedVideoFloatingButtonsElement.h"
#include "channels/pages/KRXFeedVideoPlayerElement.h"
#include "channels/pages/KRXFeedViewWithNavigationBarElement.h"
#include "channels/pages/KRXFeedAudioAssetElement.h"
#include "channels/pages/KRXFeedGridElement.h"
#include "channels/pages/KRXFeedInterstitialGroupElement.h"
#include "channels/pages/KRXFeedItemDetailElement.h"
#include "channels/pages/KRXFeedLabeledListElement.h"
#include "channels/pages/KRXFeedMenuElement.h"
#include "channels/pages/KRXFeedShelfElement.h"
#include "channels/pages/KRXFeedTableElement.h"
#include "channels/screens/KRXFeedOverlayElement.h"
#include "platform/services/KRXXMLNode.h"
#include "tests/channels/pages/PageElementFixtures.h"
#include "tests/support/TestRoot.h"
#include "VimmeraBuildPaths.h"

#include <cstdlib>
#include <fstream>

#include <mutex>

namespace {

class KRXFeedPageElements : public PageElementTest {
protected:
    // The items of a fixture scroller, each as the class the test expects.
    template <typename T>
    pf::Ref<T> item(size_t index) {
        auto root =
            pf::dynamicCast<KRXFeedScrollerElement>(document ? document->rootElement() : nullptr);
        EXPECT_TRUE(root && index < root->scrollerItems().size()) << index;
        // Checked again because a failed EXPECT only reports and goes on; without the early return
        // the next statement would read past the list or through a null root.
        if (!root || index >= root->scrollerItems().size()) return nullptr;
        auto element = pf::dynamicCast<T>(root->scrollerItems()[index]);
        EXPECT_TRUE(element) << index << " " << root->scrollerItems()[index]->type();
        return element;
    }
};

// Stands in for element classes that other parts register, so tests see where they are built.
class StandInElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(StandInElement, KRXFeedElement)
};
// Reads just the base fields, such as the identifier, and nothing of the class it stands in for,
// so a test can recognise it by class and still match it by id.
void StandInElement::readXMLElement(const KRXXMLElement& element) {
    KRXFeedElement::readXMLElement(element);
}

TEST_F(KRXFeedPageElements, EveryFixturePassesXmllintAndTheValidatorAlike) {
    vtest::TestRoot box;
    for (const auto& [name, body] : pageElementFixtures()) {
        const std::string path = box.pathFor(name + ".xml");
        // The stream is a temporary, closed at the end of this statement, so the file is complete
        // before xmllint opens it.
        std::ofstream(path) << pageText(body);
        // xmllint checks the page against the schema and returns 0 when it is valid. The same
        // fixture is then loaded by the program's own code, so both have to accept it; xmllint
        // must be installed for this test to pass.
        const std::string command = std::string("xmllint --noout --schema ") +
                                    VIMMERA_SOURCE_RESOURCES "/krx.xsd " + path + " 2>/dev/null";
        EXPECT_EQ(std::system(command.c_str()), 0) << name;
        EXPECT_TRUE(page(name)) << name;
    }
}

TEST_F(KRXFeedPageElements, PageRootsReadTheirListsAndDefaults) {
    // With no items to give, the two roots answer differently: optionList has an empty list,
    // mediaBrowser has null, so a caller has to know which one it holds.
    EXPECT_TRUE(page<KRXFeedOptionListElement>("optionList")->items().empty());
    auto browser = page<KRXFeedMediaBrowserElement>("mediaBrowser");
    EXPECT_FALSE(browser->items());
    EXPECT_EQ(browser->gridLayout(), "square");

    auto shelf = page<KRXFeedTopShelfElement>("topShelf");
    EXPECT_EQ(shelf->refreshIntervalSec(), 90);
    EXPECT_FLOAT_EQ(shelf->refreshInterval(), 90.5f);
    auto plain = page<KRXFeedTopShelfElement>("topShelfPlain");
    // For the plain shelf the whole seconds are 0 while the interval is -1, so the two cannot
    // share one test for a missing refresh.
    EXPECT_EQ(plain->refreshIntervalSec(), 0);
    EXPECT_FLOAT_EQ(plain->refreshInterval(), -1);

    EXPECT_EQ(page<KRXFeedScriptArrayElement>("scriptRunner")->scriptURLs(),
              (std::vector<std::string>{"a.js", "c.js"}));
}

TEST_F(KRXFeedPageElements, ACentredItemDetailDropsItsShelfAndDividerWithOneLogLine) {
    std::vector<std::string> lines;
    std::mutex lock;
    KRXLogEnableComponent("FEED_PARSER", [&](const std::string& message) {
        std::lock_guard guard(lock);
        lines.push_back(message);
    });
    auto centred = page<KRXFeedItemDetailElement>("itemDetailCentred");
    EXPECT_TRUE(centred->verticallyCentered());
    EXPECT_FALSE(centred->bottomShelf());
    EXPECT_FALSE(centred->divider());
    // Comparing the whole list proves that a single line is logged although two children, the
    // shelf and the divider, are dropped. The page that is not centred must add none, so the size
    // is still 1 further down.
    EXPECT_EQ(lines,
              std::vector<std::string>{
                  "Cannot include a bottomShelf or divider when itemDetail is verticallyCentered"});

    auto kept = page<KRXFeedItemDetailElement>("itemDetailNotCentred");
    EXPECT_FALSE(kept->verticallyCentered());
    EXPECT_TRUE(kept->bottomShelf());
    EXPECT_TRUE(kept->divider());
    EXPECT_EQ(lines.size(), 1u);
}

TEST_F(KRXFeedPageElements, ScrollingTextSelectsOnlyAButtonThatExists) {
    // An index without a button behind it becomes 0: 3 and -1 are both turned down while 2 is
    // kept, which fits three buttons counted from 0. With no buttons the selection is 0 too, so
    // buttons() has to be checked before the index is used.
    const std::pair<const char*, int32_t> cases[] = {{"scrollingText3", 0},
                                                     {"scrollingText2", 2},
                                                     {"scrollingText-1", 0},
                                                     {"scrollingTextNoButtons", 0}};
    for (const auto& [name, selection] : cases)
        EXPECT_EQ(page<KRXFeedScrollingTextElement>(name)->initialSelection(), selection) << name;
    EXPECT_FALSE(page<KRXFeedScrollingTextElement>("scrollingTextNoButtons")->buttons());
}

TEST_F(KRXFeedPageElements, AListByNavigationReadsAListWithPreviewAndItsNavigation) {
    auto list = page<KRXFeedGenericCollectionElement>("listWithPreview");
    auto navigation = page<KRXFeedListByNavigationElement>("listByNavigation");
    // Both pages are read through the base class, which shows that listByNavigation takes over the
    // shared fields; the conversion is written out because an initializer list needs one type for
    // all its items.
    for (const auto& collection : {list, pf::Ref<KRXFeedGenericCollectionElement>(navigation)}) {
        ASSERT_TRUE(collection->header());
        EXPECT_EQ(collection->header()->title(), "T");
        ASSERT_TRUE(collection->preview());
        EXPECT_EQ(collection->preview()->type(), "keyedPreview");
        EXPECT_TRUE(collection->menu());
        EXPECT_EQ(collection->listDescription(), "D");
    }
    EXPECT_EQ(navigation->currentIndex(), 2);
    EXPECT_EQ(navigation->navigationItems().size(), 3u);
    EXPECT_EQ(navigation->onNavigate(), "go()");
}

TEST_F(KRXFeedPageElements, ImagesChooseTheirURLAndInsetsByDisplay) {
    struct Case {
        size_t index;
        const char* display;
        std::optional<std::string> url;
    };
    // The fallback goes one way. Image 0 gives its u720 on a 1080 display as well, but image 2,
    // with u1080 only, gives nothing on a 720 display. Image 1 has both and follows the display.
    const Case cases[] = {{0, "1080", "u720"},
                          {1, "1080", "u1080"},
                          {0, "720", "u720"},
                          {1, "720", "u720"},
                          {2, "720", std::nullopt},
                          {2, "1080", "u1080"},
                          {3, "1080", "http://host/own.png"},
                          {4, "1080", std::nullopt}};
    page("images");
    for (const auto& c : cases) {
        // The page is loaded once and the display height changes afterwards, so url() must choose
        // at the moment it is called, not when the element is read.
        settings.displayHeight = c.display;
        EXPECT_EQ(item<KRXFeedImageElement>(c.index)->url(), c.url)
            << c.index << " on " << c.display;
    }
    settings.displayHeight = "1080";
    EXPECT_EQ(item<KRXFeedImageElement>(5)->insets(), (pf::EdgeInsets{1, 4, 3, 2}));
    EXPECT_EQ(item<KRXFeedImageElement>(6)->insets(), pf::EdgeInsets{});
    EXPECT_EQ(item<KRXFeedImageElement>(7)->insets(), pf::EdgeInsets{});
    // On a 720-line display the 1080 insets go with the URL they were written for.
    settings.displayHeight = "720";
    EXPECT_EQ(item<KRXFeedImageElement>(5)->insets(), pf::EdgeInsets{});
}

// Answers null for every resource and records nothing itself; the function set in the test does
// the recording, and this class only gives it a merchant to compare with.
class RecordingMerchant final : public KRXFeedMerchant {
public:
    pf::Value feedResourceNamed(const std::string&) override { return {}; }
};

TEST_F(KRXFeedPageElements, ImageURLsPassThroughTheEvaluatorWithTheMerchant) {
    auto recording = pf::make<RecordingMerchant>();
    // Must be set before page() is called, as the elements are built with the merchant in place at
    // that time.
    merchant = recording;
    std::vector<KRXReadOnlyFeedResource*> resources;
    std::mutex lock;
    // Takes the place of the evaluator: it notes the resource it was handed, turns u720 into
    // evaluated, and passes any other value through. Both captured locals are used by reference,
    // so the function has to be removed before the test ends.
    KRXFeedEvaluator::setEvaluation([&](const pf::Value& plist, KRXReadOnlyFeedResource* resource) {
        std::lock_guard guard(lock);
        resources.push_back(resource);
        return plist.stringValue() == "u720" ? pf::Value("evaluated") : plist;
    });
    page("images");
    KRXFeedEvaluator::setEvaluation(nullptr);
    // The function is gone by now, so this text was stored while the page was read. URLs are
    // evaluated at loading; only the choice among them waits until url() is called.
    EXPECT_EQ(item<KRXFeedImageElement>(0)->url(), "evaluated");
    // Without this check an empty list would let the loop below pass with nothing compared.
    ASSERT_FALSE(resources.empty());
    for (auto* resource : resources)
        EXPECT_EQ(resource, static_cast<KRXReadOnlyFeedResource*>(recording.get()));
}

TEST_F(KRXFeedPageElements, BadgesSnipesRatingsAndPhotosReadTheirKinds) {
    page("images");
    EXPECT_EQ(item<KRXFeedBadgeLabelElement>(8)->badgeType(), 2);
    EXPECT_EQ(item<KRXFeedBadgeLabelElement>(9)->badgeType(), 4);
    EXPECT_EQ(item<KRXFeedBadgeLabelElement>(10)->badgeType(), 0);
    auto titled = item<KRXFeedSnipeElement>(11);
    EXPECT_EQ(titled->title(), "New");
    EXPECT_EQ(titled->titleColor(), "rgba(255,255,255,1.0)");
    EXPECT_EQ(titled->backgroundColorToken(), "red");
    EXPECT_EQ(titled->position(), 0);
    auto bare = item<KRXFeedSnipeElement>(12);
    EXPECT_EQ(bare->position(), 3);
    EXPECT_EQ(bare->titleColor(), std::nullopt);
    auto rating = item<KRXFeedRatingElement>(13);
    EXPECT_EQ(rating->name(), "PG-13");
    EXPECT_EQ(rating->system(), "mpaa");
    EXPECT_EQ(rating->rank(), 0u);
    EXPECT_FALSE(item<KRXFeedPhotoElement>(14)->badges());
}

TEST_F(KRXFeedPageElements, CollectionsReadTheirItemsAndHints) {
    auto root = page<KRXFeedScrollerElement>("collections");
    // The unknown element at the end of the items is left out.
    EXPECT_EQ(root->scrollerItems().size(), 7u);
    EXPECT_EQ(item<KRXFeedMenuElement>(0)->sections().size(), 1u);
    EXPECT_EQ(item<KRXFeedPagedGridElement>(1)->grids().size(), 3u);
    // Colour parts are bytes divided by 255: 128 gives about 0.502 and 0x88, which is 136, about
    // 0.533. The first two shelves are therefore close but not equal, and the third has no colour
    // and gives null.
    EXPECT_EQ(rgba(item<KRXFeedShelfElement>(2)->selectionColor()),
              (std::vector<double>{1, 128 / 255.0, 0, 1}));
    EXPECT_EQ(rgba(item<KRXFeedShelfElement>(3)->selectionColor()),
              (std::vector<double>{1, 0x88 / 255.0, 0, 1}));
    EXPECT_FALSE(item<KRXFeedShelfElement>(4)->selectionColor());
    auto table = item<KRXFeedTableElement>(5);
    ASSERT_EQ(table->rows().size(), 1u);
    EXPECT_EQ(pf::dynamicCast<KRXFeedTableRowElement>(table->rows()[0])->columns().size(), 2u);
    auto column =
        pf::dynamicCast<KRXFeedTableColumnDefinitionElement>(table->columnDefinitions().at(0));
    EXPECT_TRUE(column->styleKeyValues().isNull());
    EXPECT_FALSE(column->titleColor());
    EXPECT_FALSE(item<KRXFeedShowcaseElement>(6)->isLocking());
}

TEST_F(KRXFeedPageElements, MediaAssetsCopyTheirRatingAndKeepTheirXML) {
    page("assets");
    auto plain = item<KRXFeedAudioAssetElement>(0);
    EXPECT_EQ(plain->rating(), std::nullopt);
    EXPECT_EQ(plain->ratingSystem(), std::nullopt);
    // A missing rank is kept apart from rank 0, which is what the rated asset below answers; the
    // video assets further down give 0 for a missing rank instead.
    EXPECT_EQ(plain->ratingRank(), std::nullopt);
    EXPECT_EQ(plain->description(), "Syn");
    EXPECT_EQ(plain->url(), "http://host/a.mp3");
    EXPECT_FALSE(plain->optimizeDownloadForHighLatency());
    auto rated = item<KRXFeedAudioAssetElement>(1);
    EXPECT_EQ(rated->rating(), "PG");
    EXPECT_EQ(rated->ratingSystem(), "mpaa");
    EXPECT_EQ(rated->ratingRank(), 0u);
    EXPECT_TRUE(item<KRXFeedAudioAssetElement>(2)->optimizeDownloadForHighLatency());

    // Lets go of the test's own hold on the page. From here the asset has to keep its XML and the
    // document behind it alive by itself, and both must still be readable.
    document = nullptr;
    ASSERT_TRUE(plain->xml());
    EXPECT_EQ(plain->xml()->name(), "httpFileAudioAsset");
    EXPECT_EQ(plain->xml()->childElementByName("description")->textContent(), "Syn");
    EXPECT_TRUE(plain->xmlDocument());
}

TEST_F(KRXFeedPageElements, HLSVideosSortTheirEventGroupsAndReadTheirStartDate) {
    auto video = pf::dynamicCast<KRXFeedHTTPLiveStreamingVideoElement>(
        page<KRXFeedVideoPlayerElement>("hlsVideo")->video());
    ASSERT_TRUE(video);
    // The groups are split by whether they are required, and the list of the others keeps its
    // order: 2 is required, 1 and 3 are not.
    EXPECT_EQ(video->requiredEventGroups(), std::vector<std::string>{"http://host/2"});
    EXPECT_EQ(video->eventGroups(), (std::vector<std::string>{"http://host/1", "http://host/3"}));
    EXPECT_EQ(video->startDate(), pf::Date::fromISO8601("2013-05-01T20:00:00Z"));
    // Needed beside the comparison above, because two missing dates would also be equal.
    EXPECT_TRUE(video->startDate());
    EXPECT_FALSE(video->beginPlaybackAtStartDate());

    auto flagged = pf::dynamicCast<KRXFeedHTTPLiveStreamingVideoElement>(
        page<KRXFeedVideoPlayerElement>("hlsVideoStartFlag")->video());
    ASSERT_TRUE(flagged);
    EXPECT_TRUE(flagged->beginPlaybackAtStartDate());
    EXPECT_FALSE(flagged->startDate());

    EXPECT_FALSE(page<KRXFeedVideoPlayerElement>("videoPlayerEmpty")->video());
    EXPECT_FALSE(page<KRXFeedVideoPlayerElement>("videoPlayerUnknown")->video());
}

TEST(KRXFeedReadingDates, OnlyCombinedDateAndTimeTextsAreDates) {
    // A date needs the T, hours and minutes, and a zone given as Z or with hours and minutes, with
    // or without a colon. Seconds may be left out and so may their fraction, but a point without
    // digits, +02 alone or a space for the T is refused.
    const std::pair<const char*, bool> cases[] = {{"2013-05-01T20:00:00Z", true},
                                                  {"2013-05-01T20:00Z", true},
                                                  {"2013-05-01T20:00:00.25+02:00", true},
                                                  {"2013-05-01T20:00-0130", true},
                                                  {"tomorrow", false},
                                                  {"2013-05-01", false},
                                                  {"2013-05-01T20:00:00", false},
                                                  {"2013-05-01T20:00+02", false},
                                                  {"2013-05-01T20:00:00.Z", false},
                                                  {"2013-05-01 20:00:00Z", false}};
    for (const auto& [text, isDate] : cases)
        EXPECT_EQ(KRXFeedDateValue(std::string(text)).has_value(), isDate) << text;
    // 22:00 at two hours ahead of UTC is the same instant as 20:00Z, so the offset is subtracted.
    EXPECT_EQ(KRXFeedDateValue(std::string("2013-05-01T22:00+0200")),
              pf::Date::fromISO8601("2013-05-01T20:00:00Z"));
}

TEST_F(KRXFeedPageElements, EventGroupsKeepTheirChapterFlagsAndRefreshSeconds) {
    auto group = page<KRXFeedEventGroupElement>("eventGroup");
    EXPECT_TRUE(group->showChapterMarkers());
    EXPECT_TRUE(group->showDescriptionOnChapterSkip());
    // The two refresh values are read separately: 30 whole seconds and an interval of 5, neither
    // derived from the other.
    EXPECT_EQ(group->refreshIntervalSec(), 30);
    EXPECT_FLOAT_EQ(group->refreshInterval(), 5);
    ASSERT_EQ(group->events().size(), 1u);
    EXPECT_EQ(group->events()[0]->eventDescription(), "D");
    EXPECT_EQ(group->events()[0]->startDate(), pf::Date::fromISO8601("2013-05-01T20:00:00Z"));
    EXPECT_EQ(group->xml()->name(), "eventGroup");
    EXPECT_EQ(group->ownerDocumentObject(), pf::Ref<pf::Object>(document));

    auto markersOff = page<KRXFeedEventGroupElement>("eventGroupNoMarkers");
    EXPECT_FALSE(markersOff->showChapterMarkers());
    // Turning the markers off leaves the description flag alone, so the flags are independent.
    EXPECT_TRUE(markersOff->showDescriptionOnChapterSkip());
}

TEST_F(KRXFeedPageElements, VideosFallBackToRatingChildrenAndPlayersTakeTheirAssets) {
    page("videoRatings");
    auto rated = item<KRXFeedVideoAssetElement>(0);
    EXPECT_EQ(rated->ratingSystem(), "mpaa");
    EXPECT_EQ(rated->ratingRank(), 400u);
    // The first asset answers with its own rating; this one takes system and rank from a rating
    // child. Where neither is found the system is missing but the rank is 0, so the rank alone
    // cannot tell an unrated video.
    auto fallback = item<KRXFeedVideoAssetElement>(1);
    EXPECT_EQ(fallback->ratingSystem(), "tv");
    EXPECT_EQ(fallback->ratingRank(), 300u);
    auto none = item<KRXFeedVideoAssetElement>(2);
    EXPECT_EQ(none->ratingSystem(), std::nullopt);
    EXPECT_EQ(none->ratingRank(), 0u);

    EXPECT_EQ(page<KRXFeedAudioPlayerElement>("audioPlayer")->audioElements().size(), 2u);

    page("playback");
    auto buttons = item<KRXFeedVideoFloatingButtonsElement>(0);
    EXPECT_EQ(buttons->defaultIndex(), -1);
    ASSERT_EQ(buttons->buttons().size(), 1u);
    EXPECT_EQ(pf::dynamicCast<KRXFeedVideoFloatingButtonElement>(buttons->buttons()[0])->title(),
              std::nullopt);
    auto trickPlay = item<KRXFeedTrickPlayConfigElement>(1);
    EXPECT_DOUBLE_EQ(trickPlay->frameTimeDifferenceInSeconds(), 2.5);
    EXPECT_EQ(trickPlay->trickPlayCount(), 12);
}

TEST_F(KRXFeedPageElements, IndexesIntoListsStayInsideTheirLists) {
    page("indexBounds");
    EXPECT_EQ(item<KRXFeedGridElement>(0)->defaultSelection(), 1);
    EXPECT_EQ(item<KRXFeedGridElement>(1)->defaultSelection(), 0);
    // For floating buttons 0 is a real choice, the first button, so no default is -1. The grid,
    // the navigation bar and the audio player go back to 0 instead.
    EXPECT_EQ(item<KRXFeedVideoFloatingButtonsElement>(2)->defaultIndex(), 0);
    EXPECT_EQ(item<KRXFeedVideoFloatingButtonsElement>(3)->defaultIndex(), -1);
    EXPECT_EQ(item<KRXFeedViewWithNavigationBarElement>(4)->currentIndex(), 0);
    EXPECT_EQ(page<KRXFeedAudioPlayerElement>("audioPlayerIndex")->startPlaybackAtIndex(), 1);
    EXPECT_EQ(page<KRXFeedAudioPlayerElement>("audioPlayerBadIndex")->startPlaybackAtIndex(), 0);
}

TEST_F(KRXFeedPageElements, MenuItemsKeepAccessoriesByNameAndReadEveryField) {
    page("menuItems");
    auto first = item<KRXFeedMenuItemElement>(0);
    EXPECT_EQ(first->accessories(), (std::vector<std::string>{"arrow", "progressBar"}));
    EXPECT_EQ(first->progressPercentage(), 40);
    EXPECT_EQ(first->label(), std::nullopt);
    auto second = item<KRXFeedMenuItemElement>(1);
    // Accessories are kept as names in a list, with repeats: two progress bars give two entries,
    // though there is a single percentage, here 70.
    EXPECT_EQ(second->accessories(),
              (std::vector<std::string>{"progressBar", "progressBar", "sparkle"}));
    EXPECT_EQ(second->progressPercentage(), 70);
    auto signIn = item<KRXFeedSignInSignOutMenuItemElement>(2);
    EXPECT_EQ(signIn->confirmationTitle(), "Sign out?");
    EXPECT_EQ(signIn->confirmationDescription(), std::nullopt);
    auto combined = item<KRXFeedImageTextImageMenuItemElement>(3);
    EXPECT_EQ(combined->label(), "L");
    EXPECT_EQ(combined->label2(), "L2");
    EXPECT_EQ(combined->rightLabel(), "R");
    EXPECT_EQ(combined->accessories(), std::vector<std::string>{"arrow"});
    ASSERT_TRUE(combined->preview());
    EXPECT_EQ(combined->ordinal(), 3);
    EXPECT_EQ(combined->maxOrdinalDigits(), 2);
    EXPECT_TRUE(combined->dimmed());
    EXPECT_EQ(combined->image()->url(), "i");
    EXPECT_EQ(combined->leftImage()->url(), "l");
    EXPECT_EQ(combined->rightImage()->url(), "r");
    EXPECT_EQ(combined->imageSeparatorText(), "vs");
}

TEST_F(KRXFeedPageElements, PreviewsReadCountsMetadataAndBadges) {
    page("previews");
    auto plain = item<KRXFeedKeyedPreviewElement>(0);
    // Counts that are not given read as 2147483647, the largest 32-bit signed value, which leaves
    // 0 free as a true count, as the keyed preview below shows.
    EXPECT_EQ(plain->likeCount(), 2147483647);
    EXPECT_EQ(plain->dislikeCount(), 2147483647);
    auto keyed = item<KRXFeedKeyedPreviewElement>(1);
    EXPECT_EQ(keyed->likeCount(), 12);
    EXPECT_EQ(keyed->dislikeCount(), 0);
    EXPECT_EQ(keyed->metadataKeys(), (std::vector<std::string>{"Year", "Genre"}));
    auto described = item<KRXFeedLongDescriptionPreviewElement>(2);
    EXPECT_EQ(described->metadataLabels(), (std::vector<std::string>{"a", "b", "c"}));
    auto bare = item<KRXFeedLongDescriptionPreviewElement>(3);
    EXPECT_TRUE(bare->metadataLabels().empty());
    EXPECT_EQ(bare->mainLabel(), std::nullopt);
    auto captioned = item<KRXFeedMediaBadgesElement>(4);
    EXPECT_TRUE(captioned->closedCaption());
    // Null here and an empty list for the next element are different answers: no list of badges
    // against a list with nothing in it.
    EXPECT_FALSE(captioned->urlBadges());
    auto emptyBadges = item<KRXFeedMediaBadgesElement>(5);
    EXPECT_FALSE(emptyBadges->closedCaption());
    ASSERT_TRUE(emptyBadges->urlBadges());
    EXPECT_TRUE(emptyBadges->urlBadges()->empty());
    EXPECT_FLOAT_EQ(item<KRXFeedStarRatingElement>(6)->ratingPercentage(), 87.5f);
    // The percentage is not limited to 100, so code that draws stars from it has to expect more.
    EXPECT_FLOAT_EQ(item<KRXFeedStarRatingElement>(7)->ratingPercentage(), 150);
    auto parade = item<KRXFeedImageArrayPreviewElement>(8);
    EXPECT_TRUE(parade->shuffle());
    EXPECT_FALSE(parade->inOrder());
}

TEST_F(KRXFeedPageElements, ParadeImagesAreImagesWhateverTheFactoryHoldsForImage) {
    KRXFeedElementFactory::addElementClassForKey(
        &StandInElement::elementWithXMLElementMerchantParent, "image");
    page("previews");
    KRXFeedElementFactory::addElementClassForKey(
        &KRXFeedImageElement::elementWithXMLElementMerchantParent, "image");
    auto parade = item<KRXFeedImageArrayPreviewElement>(8);
    ASSERT_EQ(parade->images().size(), 2u);
    EXPECT_EQ(parade->images()[0]->url(), "a");
    EXPECT_EQ(parade->images()[1]->url(), "b");
}

TEST_F(KRXFeedPageElements, HeadersKeepOptionalNumbersAndCounts) {
    page("headers");
    // A missing offset is no value rather than 0, which would be an offset in its own right.
    EXPECT_EQ(item<KRXFeedHeaderElement>(0)->gradientVerticalOffet(), std::nullopt);
    auto offset = item<KRXFeedHeaderElement>(1);
    EXPECT_EQ(offset->gradientVerticalOffet(), 12.5f);
    EXPECT_EQ(offset->horizontalAlignment(), std::nullopt);
    auto counted = item<KRXFeedHeaderWithCountAndButtonsElement>(2);
    EXPECT_EQ(counted->count(), 7u);
    EXPECT_FALSE(counted->buttons());
}

TEST_F(KRXFeedPageElements, ImageHeaderPagesColourTheElementsBelowThem) {
    auto collection = page<KRXFeedItemCollectionWithImageHeaderElement>("collectionStyles");
    auto section = pf::dynamicCast<KRXFeedMenuSectionElement>(collection->menu()->sections().at(0));
    auto enhanced = pf::dynamicCast<KRXFeedMenuItemElement>(section->menuItems().at(0));
    // The red comes from the page's styles, found by asking upward through the parents; the poster
    // beside it has no style there and so answers null.
    EXPECT_EQ(rgba(enhanced->labelColor()), (std::vector<double>{1, 0, 0, 1}));
    EXPECT_FALSE(enhanced->labelColor2());
    auto poster = pf::dynamicCast<KRXFeedMenuItemElement>(section->menuItems().at(1));
    EXPECT_TRUE(poster->styleKeyValues().isNull());

    auto detail = page<KRXFeedItemDetailWithImageHeaderElement>("detailStyles");
    auto row = pf::dynamicCast<KRXFeedTableRowElement>(detail->table()->rows().at(0));
    auto inRow = pf::dynamicCast<KRXFeedLabelElement>(row->columns().at(0));
    // The position decides, not the type alone: a label in a table row gets the green, while a
    // label in the labeled list on the same page gets none.
    EXPECT_EQ(rgba(inRow->labelColor()), (std::vector<double>{0, 1, 0, 1}));
    auto elsewhere = pf::dynamicCast<KRXFeedLabelElement>(detail->labeledList()->labels().at(0));
    EXPECT_FALSE(elsewhere->labelColor());
    EXPECT_EQ(rgba(detail->subtitleColor()), (std::vector<double>{0, 1, 0, 1}));
    EXPECT_FALSE(detail->titleColor());
}

TEST_F(KRXFeedPageElements, ImageHeaderPagesWithoutStylesAnswerEveryRowEmpty) {
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        {"collectionNoStyles",
         {"longDescriptionPreview", "mediaBadges", "oneLineMenuItem", "starRating",
          "twoLineEnhancedMenuItem", "twoLineMenuItem"}},
        {"detailNoStyles",
         {"columnDefinition", "label", "mediaBadges", "rottenTomatoesRating", "starRating"}}};
    for (const auto& [name, keys] : cases) {
        // Asking without a key path returns the page's whole table of styles. With no styles in
        // the page each known key is present with an empty dictionary, so a lookup finds an entry
        // but nothing in it.
        const pf::Value answer = page(name)->_stylesForKeyPath(std::nullopt);
        std::vector<std::string> found;
        for (const auto& [key, value] : answer.dictionaryValue()) {
            found.push_back(key);
            EXPECT_TRUE(value.isDictionary() && value.count() == 0) << name << " " << key;
        }
        // Sorted so that the order of the dictionary does not matter; the expected keys above must
        // therefore be listed alphabetically, including new ones.
        std::sort(found.begin(), found.end());
        EXPECT_EQ(found, keys) << name;
    }
}

TEST_F(KRXFeedPageElements, PostersAndButtonsReadTheirFlagsAndOverlay) {
    page("posters");
    auto plain = item<KRXFeedPosterElement>(0);
    // The plain poster has outline, reflection and focus on and the flags below off. A new flag
    // belongs in the group that matches its default.
    EXPECT_TRUE(plain->showOutline() && plain->showReflection() && plain->acceptsFocus());
    EXPECT_FALSE(plain->related() || plain->featured() || plain->adorned() ||
                 plain->alwaysShowTitles() || plain->onlyShowSubtitlesWhenFocused() ||
                 plain->topShelf() || plain->hideUberTitle() || plain->hideUberSubtitle());
    EXPECT_EQ(plain->titleAlignment(), "center");
    EXPECT_EQ(plain->title(), std::nullopt);
    auto off = item<KRXFeedPosterElement>(1);
    EXPECT_FALSE(off->showReflection());
    EXPECT_FALSE(off->acceptsFocus());
    EXPECT_TRUE(off->showOutline());
    ASSERT_TRUE(item<KRXFeedPosterElement>(2)->overlay());
    EXPECT_EQ(item<KRXFeedPosterElement>(2)->overlay()->type(), "overlay");
    ASSERT_TRUE(item<KRXFeedPosterElement>(3)->overlay());
    EXPECT_EQ(item<KRXFeedPosterElement>(3)->overlay()->type(), "superShowcaseOverlay");
    EXPECT_EQ(item<KRXFeedPosterElement>(4)->badgeCount(), 0);
    EXPECT_EQ(item<KRXFeedScreensaverPhotosActionButtonElement>(5)->photoCollectionID(), "p1");
    EXPECT_EQ(item<KRXFeedScreensaverPhotosActionButtonElement>(6)->photoCollectionID(),
              std::nullopt);
}

TEST_F(KRXFeedPageElements, SportsAndTextDetailElementsReadTheirParts) {
    page("sports");
    auto score = item<KRXFeedBaseballLineScorePreviewElement>(0);
    EXPECT_TRUE(score->teamsTable());
    EXPECT_TRUE(score->summaryTable());
    EXPECT_FALSE(score->inningsTable());
    using Path = std::optional<std::vector<uint64_t>>;
    // An index path is optional as a whole: three steps, two steps or none at all, and element 3
    // gives no path rather than an empty one.
    EXPECT_EQ(item<KRXFeedInitialSelectionElement>(1)->indexPath(), (Path{{0, 2, 5}}));
    EXPECT_EQ(item<KRXFeedInitialSelectionElement>(2)->indexPath(), (Path{{1, 3}}));
    EXPECT_EQ(item<KRXFeedInitialSelectionElement>(3)->indexPath(), std::nullopt);
    EXPECT_EQ(item<KRXFeedInitialSelectionElement>(4)->indexPath(), (Path{{1, 3}}));
    EXPECT_EQ(item<KRXFeedComboMenuItemLayerElement>(5)->likeCount(), 2147483647);
    EXPECT_EQ(item<KRXFeedComboMenuItemLayerElement>(5)->dislikeCount(), 2147483647);
    EXPECT_EQ(item<KRXFeedComboMenuItemLayerElement>(6)->likeCount(), 0);
    EXPECT_EQ(item<KRXFeedComboMenuItemLayerElement>(6)->dislikeCount(), 0);
    EXPECT_EQ(rgba(item<KRXFeedTextDetailElement>(7)->backgroundColor()),
              (std::vector<double>{0, 0, 0, 1}));
    // Alpha is kept, 0.5 for this one, and element 9 shows that no background is null rather than
    // the black of element 7.
    EXPECT_EQ(rgba(item<KRXFeedTextDetailElement>(8)->backgroundColor()),
              (std::vector<double>{1, 0, 0, 0.5}));
    auto detail = item<KRXFeedTextDetailElement>(9);
    EXPECT_FALSE(detail->backgroundColor());
    auto column = pf::dynamicCast<KRXFeedTextDetailColumnElement>(detail->columns().at(0));
    EXPECT_EQ(rgba(column->titleColor()), (std::vector<double>{1, 1, 1, 1}));
    ASSERT_EQ(column->sections().size(), 2u);
    EXPECT_TRUE(pf::dynamicCast<KRXFeedTextSectionElement>(column->sections()[0]));
    EXPECT_EQ(item<KRXFeedLabeledListElement>(10)->titles(), std::vector<std::string>{""});
    EXPECT_TRUE(item<KRXFeedLabeledListElement>(11)->titles().empty());
    EXPECT_TRUE(page<KRXFeedPopUpMenuElement>("popUpMenu")->sections().empty());
}

TEST_F(KRXFeedPageElements, TextDetailColumnsBuildTheirSectionsOnceRegistered) {
    // Unlike the parade's images, sections do go through the factory, so a class registered for
    // textSection before the page loads is the one that gets built.
    KRXFeedElementFactory::addElementClassForKey(
        &StandInElement::elementWithXMLElementMerchantParent, "textSection");
    page("sports");
    auto column = pf::dynamicCast<KRXFeedTextDetailColumnElement>(
        item<KRXFeedTextDetailElement>(9)->columns().at(0));
    KRXFeedElementFactory::addElementClassForKey(
        &KRXFeedTextSectionElement::elementWithXMLElementMerchantParent, "textSection");
    ASSERT_EQ(column->sections().size(), 2u);
    EXPECT_TRUE(pf::dynamicCast<StandInElement>(column->sections()[0]));
    EXPECT_EQ(column->sections()[0]->identifier(), "first");
    EXPECT_EQ(column->sections()[1]->identifier(), "second");
}

}  // namespace
