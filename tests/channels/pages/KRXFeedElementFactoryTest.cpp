/*
 * Checks which class the element factory builds for each XML element name. A helper parses a
 * one-element text and hands its root to the factory, without any schema check, so the tests see
 * the factory's name lookup on its own. One large table pins the exact class, a base class and the
 * reported type for each name. Two smaller tests cover names that must not match and the replacing
 * of an entry at run time. The factory is used through static calls, so entries added by a test
 * outlive it.
 */
#include "channels/pages/KRXFeedElementFactory.h"

#include "channels/pages/KRXFeedActionButtonElement.h"
#include "channels/pages/KRXFeedAdornedShelfElement.h"
#include "channels/pages/KRXFeedAudioAssetElement.h"
#include "channels/pages/KRXFeedAudioPlayerElement.h"
#include "channels/pages/KRXFeedAuthenticationElement.h"
#include "channels/pages/KRXFeedBadgeLabelElement.h"
#include "channels/pages/KRXFeedBannerHeaderElement.h"
#include "channels/pages/KRXFeedBaseballLineScorePreviewElement.h"
#include "channels/pages/KRXFeedComboMenuItemLayerElement.h"
#include "channels/pages/KRXFeedCommentsBadgeElement.h"
#include "channels/pages/KRXFeedDialogElement.h"
#include "channels/pages/KRXFeedDividerElement.h"
#include "channels/pages/KRXFeedEventElement.h"
#include "channels/pages/KRXFeedEventGroupElement.h"
#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedGenericCollectionElement.h"
#include "channels/pages/KRXFeedGridElement.h"
#include "channels/pages/KRXFeedHTTPLiveStreamingAudioElement.h"
#include "channels/pages/KRXFeedHTTPLiveStreamingVideoElement.h"
#include "channels/pages/KRXFeedHeadToHeadBannerElement.h"
#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedHeaderWithCountAndButtonsElement.h"
#include "channels/pages/KRXFeedImageArrayPreviewElement.h"
#include "channels/pages/KRXFeedImageAssetElementType.h"
#include "channels/pages/KRXFeedImageElement.h"
#include "channels/pages/KRXFeedImageHeaderWithButtonsElement.h"
#include "channels/pages/KRXFeedImagePreviewElement.h"
#include "channels/pages/KRXFeedImageTextImageMenuItemElement.h"
#include "channels/pages/KRXFeedImageWithLabelsElement.h"
#include "channels/pages/KRXFeedInitialSelectionElement.h"
#include "channels/pages/KRXFeedInterstitialElement.h"
#include "channels/pages/KRXFeedInterstitialGroupElement.h"
#include "channels/pages/KRXFeedItemCollectionWithImageHeaderElement.h"
#include "channels/pages/KRXFeedItemDetailElement.h"
#include "channels/pages/KRXFeedItemDetailWithImageHeaderElement.h"
#include "channels/pages/KRXFeedKeyedPreviewElement.h"
#include "channels/pages/KRXFeedLabelElement.h"
#include "channels/pages/KRXFeedLabeledListElement.h"
#include "channels/pages/KRXFeedLinkElement.h"
#include "channels/pages/KRXFeedListByNavigationElement.h"
#include "channels/pages/KRXFeedLongDescriptionPreviewElement.h"
#include "channels/pages/KRXFeedMediaAssetElement.h"
#include "channels/pages/KRXFeedMediaBadgesElement.h"
#include "channels/pages/KRXFeedMediaBrowserElement.h"
#include "channels/pages/KRXFeedMenuElement.h"
#include "channels/pages/KRXFeedMenuItemElement.h"
#include "channels/pages/KRXFeedMenuSectionElement.h"
#include "channels/pages/KRXFeedMetadataTitleHeaderElement.h"
#include "channels/pages/KRXFeedNavigationItemElement.h"
#include "channels/pages/KRXFeedOptionListElement.h"
#include "channels/pages/KRXFeedPagedGridElement.h"
#include "channels/pages/KRXFeedPhotoAssetElement.h"
#include "channels/pages/KRXFeedPhotoBatchElement.h"
#include "channels/pages/KRXFeedPhotoElement.h"
#include "channels/pages/KRXFeedPopUpMenuElement.h"
#include "channels/pages/KRXFeedPosterElement.h"
#include "channels/pages/KRXFeedPreviewElement.h"
#include "channels/pages/KRXFeedProgressBarElement.h"
#include "channels/pages/KRXFeedRatingElement.h"
#include "channels/pages/KRXFeedRelatedPlaybackElement.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "channels/pages/KRXFeedRottenTomatoesRatingElement.h"
#include "channels/pages/KRXFeedScreensaverPhotosActionButtonElement.h"
#include "channels/pages/KRXFeedScriptArrayElement.h"
#include "channels/pages/KRXFeedScrollerElement.h"
#include "channels/pages/KRXFeedScrollingTextElement.h"
#include "channels/pages/KRXFeedSearchElement.h"
#include "channels/pages/KRXFeedSearchResultsElement.h"
#include "channels/pages/KRXFeedSearchTermMenuItemElement.h"
#include "channels/pages/KRXFeedShelfElement.h"
#include "channels/pages/KRXFeedShelfListElement.h"
#include "channels/pages/KRXFeedShelfSectionElement.h"
#include "channels/pages/KRXFeedShowcaseElement.h"
#include "channels/pages/KRXFeedSignInSignOutMenuItemElement.h"
#include "channels/pages/KRXFeedSnipeElement.h"
#include "channels/pages/KRXFeedStandingsElement.h"
#include "channels/pages/KRXFeedStandingsItemElement.h"
#include "channels/pages/KRXFeedStarRatingElement.h"
#include "channels/pages/KRXFeedStylesElement.h"
#include "channels/pages/KRXFeedSubScrollerElement.h"
#include "channels/pages/KRXFeedSuperShowcaseElement.h"
#include "channels/pages/KRXFeedTableColumnDefinitionElement.h"
#include "channels/pages/KRXFeedTableElement.h"
#include "channels/pages/KRXFeedTableRowElement.h"
#include "channels/pages/KRXFeedTextDetailColumnElement.h"
#include "channels/pages/KRXFeedTextDetailElement.h"
#include "channels/pages/KRXFeedTopShelfElement.h"
#include "channels/pages/KRXFeedTrickPlayConfigElement.h"
#include "channels/pages/KRXFeedUpNextItemElement.h"
#include "channels/pages/KRXFeedVideoAssetElement.h"
#include "channels/pages/KRXFeedVideoElement.h"
#include "channels/pages/KRXFeedVideoFloatingButtonElement.h"
#include "channels/pages/KRXFeedVideoFloatingButtonsElement.h"
#include "channels/pages/KRXFeedVideoPlayerElement.h"
#include "channels/pages/KRXFeedVideoPreviewImageElement.h"
#include "channels/pages/KRXFeedViewWithNavigationBarElement.h"
#include "channels/screens/KRXFeedAdditionalMediaBadgeElement.h"
#include "channels/screens/KRXFeedOverlayElement.h"
#include "channels/screens/KRXFeedSuperShowcasePosterAdornmentElement.h"
#include "channels/script/KRXFeedMerchant.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <typeinfo>

namespace {

// Turns a text into an element in two steps, so that a null result can be told apart: unparsable
// XML records a test failure here, while an unknown name gives null silently. Calls in these tests
// leave merchant and parent null, so building an element must not depend on either.
pf::Ref<KRXFeedElement> build(const std::string& xml, const pf::Ref<KRXFeedMerchant>& merchant = nullptr,
                              KRXFeedElement* parent = nullptr) {
    auto document = KRXXMLDocument::initWithDataError(xml, nullptr);
    // The failure is recorded without leaving the function, as ASSERT can't be used where a value
    // is returned. The check that follows then keeps the null document from being dereferenced.
    EXPECT_TRUE(document) << xml;
    if (!document) return nullptr;
    // The factory gets the root element itself, not the document. The local reference to the
    // document ends with this function, so callers read the element without holding its XML.
    return KRXFeedElementFactory::elementWithXMLElementMerchantParent(*document->rootElement(),
                                                                      merchant, parent);
}

// Written as a function template so that each instance has the same plain signature and can be
// stored in the table as a function pointer, which lets one loop test a different base class per
// row.
template <typename T> bool isA(const KRXFeedElement* element) {
    // The pointer form of dynamic_cast gives null on a mismatch instead of throwing, and a null
    // element also gives false.
    return dynamic_cast<const T*>(element) != nullptr;
}

// Pins the factory's whole lookup result per name. The class is checked exactly and the base
// separately, so both a wrong entry in the factory and a changed inheritance of an element class
// show up, with the element name in the message.
TEST(KRXFeedElementFactory, BuildsEveryNameOfItsTableAsItsClassOnItsBase) {
    // One row per element name. The loop below treats the rows alike, so a new element needs a row
    // and a higher count, but no new code.
    struct Case {
        // Serves both as the tag put into the XML and as the type the element has to report
        // afterwards.
        const char* name;
        // A reference is enough, since the object that typeid yields lives until the program ends.
        // It has to match exactly, so a subclass or a base of the expected class fails.
        const std::type_info& elementClass;
        // The closest base that the row cares about. Where it is KRXFeedElement the check holds
        // for whatever the factory returns, and the exact class carries the row; elsewhere it
        // guards real inheritance, such as a divider also being a header.
        bool (*derivesFromBase)(const KRXFeedElement*);
    };
    // Names often can't be derived from the class, so they are spelled out: scrollerPreview gives
    // a KRXFeedSubScrollerElement, and urlBadge gives a KRXFeedAdditionalMediaBadgeElement. Many
    // names also share one class, as the image, poster, header and table families do. Within a
    // family the specialised rows name their nearer base: imageTextImageMenuItem is checked as a
    // menu item, and itemDetailWithImageHeader as an item detail. Code that handles the base class
    // relies on those relations.
    const Case cases[] = {
        {"listWithPreview", typeid(KRXFeedGenericCollectionElement), isA<KRXFeedRootElement>},
        {"listScrollerSplit", typeid(KRXFeedGenericCollectionElement), isA<KRXFeedRootElement>},
        {"optionDialog", typeid(KRXFeedGenericCollectionElement), isA<KRXFeedRootElement>},
        {"itemCollectionWithImageHeader", typeid(KRXFeedItemCollectionWithImageHeaderElement), isA<KRXFeedGenericCollectionElement>},
        {"scroller", typeid(KRXFeedScrollerElement), isA<KRXFeedRootElement>},
        {"scrollerPreview", typeid(KRXFeedSubScrollerElement), isA<KRXFeedElement>},
        {"itemDetail", typeid(KRXFeedItemDetailElement), isA<KRXFeedRootElement>},
        {"itemDetailWithImageHeader", typeid(KRXFeedItemDetailWithImageHeaderElement), isA<KRXFeedItemDetailElement>},
        {"simpleHeader", typeid(KRXFeedHeaderElement), isA<KRXFeedElement>},
        {"tumblerWithSubtitle", typeid(KRXFeedHeaderElement), isA<KRXFeedElement>},
        {"tabWithTitle", typeid(KRXFeedHeaderElement), isA<KRXFeedElement>},
        {"imageHeader", typeid(KRXFeedHeaderElement), isA<KRXFeedElement>},
        {"dynamicImageHeader", typeid(KRXFeedHeaderElement), isA<KRXFeedElement>},
        {"headerWithCountAndButtons", typeid(KRXFeedHeaderWithCountAndButtonsElement), isA<KRXFeedHeaderElement>},
        {"horizontalDivider", typeid(KRXFeedDividerElement), isA<KRXFeedHeaderElement>},
        {"collectionDivider", typeid(KRXFeedDividerElement), isA<KRXFeedHeaderElement>},
        {"smallCollectionDivider", typeid(KRXFeedDividerElement), isA<KRXFeedHeaderElement>},
        {"textDivider", typeid(KRXFeedDividerElement), isA<KRXFeedHeaderElement>},
        {"paradePreview", typeid(KRXFeedImageArrayPreviewElement), isA<KRXFeedElement>},
        {"crossFadePreview", typeid(KRXFeedImageArrayPreviewElement), isA<KRXFeedElement>},
        {"mediaPreview", typeid(KRXFeedImageArrayPreviewElement), isA<KRXFeedElement>},
        {"menu", typeid(KRXFeedMenuElement), isA<KRXFeedElement>},
        {"optionsMenu", typeid(KRXFeedMenuElement), isA<KRXFeedElement>},
        {"initialSelection", typeid(KRXFeedInitialSelectionElement), isA<KRXFeedElement>},
        {"menuSection", typeid(KRXFeedMenuSectionElement), isA<KRXFeedElement>},
        {"oneLineMenuItem", typeid(KRXFeedMenuItemElement), isA<KRXFeedElement>},
        {"twoLineMenuItem", typeid(KRXFeedMenuItemElement), isA<KRXFeedElement>},
        {"twoLineEnhancedMenuItem", typeid(KRXFeedMenuItemElement), isA<KRXFeedElement>},
        {"posterMenuItem", typeid(KRXFeedMenuItemElement), isA<KRXFeedElement>},
        {"searchTermMenuItem", typeid(KRXFeedSearchTermMenuItemElement), isA<KRXFeedMenuItemElement>},
        {"imageTextImageMenuItem", typeid(KRXFeedImageTextImageMenuItemElement), isA<KRXFeedMenuItemElement>},
        {"signInSignOutMenuItem", typeid(KRXFeedSignInSignOutMenuItemElement), isA<KRXFeedMenuItemElement>},
        {"image", typeid(KRXFeedImageElement), isA<KRXFeedElement>},
        {"defaultImage", typeid(KRXFeedImageElement), isA<KRXFeedElement>},
        {"leftImage", typeid(KRXFeedImageElement), isA<KRXFeedElement>},
        {"rightImage", typeid(KRXFeedImageElement), isA<KRXFeedElement>},
        {"decoratorImage", typeid(KRXFeedImageElement), isA<KRXFeedElement>},
        {"focusedImage", typeid(KRXFeedImageElement), isA<KRXFeedElement>},
        {"backgroundImage", typeid(KRXFeedImageElement), isA<KRXFeedElement>},
        {"onBaseImage", typeid(KRXFeedImageElement), isA<KRXFeedElement>},
        {"badge", typeid(KRXFeedImageElement), isA<KRXFeedElement>},
        {"uberImage", typeid(KRXFeedImageElement), isA<KRXFeedElement>},
        {"uberTitleImage", typeid(KRXFeedImageElement), isA<KRXFeedElement>},
        {"uberDecoratorImage", typeid(KRXFeedImageElement), isA<KRXFeedElement>},
        {"titleImage", typeid(KRXFeedImageElement), isA<KRXFeedElement>},
        {"logoImage", typeid(KRXFeedImageElement), isA<KRXFeedElement>},
        {"grid", typeid(KRXFeedGridElement), isA<KRXFeedElement>},
        {"showcase", typeid(KRXFeedShowcaseElement), isA<KRXFeedElement>},
        {"superShowcase", typeid(KRXFeedSuperShowcaseElement), isA<KRXFeedShowcaseElement>},
        {"moviePoster", typeid(KRXFeedPosterElement), isA<KRXFeedElement>},
        {"squarePoster", typeid(KRXFeedPosterElement), isA<KRXFeedElement>},
        {"fourByThreePoster", typeid(KRXFeedPosterElement), isA<KRXFeedElement>},
        {"sixteenByNinePoster", typeid(KRXFeedPosterElement), isA<KRXFeedElement>},
        {"goldenPoster", typeid(KRXFeedPosterElement), isA<KRXFeedElement>},
        {"showcasePoster", typeid(KRXFeedPosterElement), isA<KRXFeedElement>},
        {"parvel-user-poster", typeid(KRXFeedPosterElement), isA<KRXFeedElement>},
        {"superShowcasePoster", typeid(KRXFeedPosterElement), isA<KRXFeedElement>},
        {"overlay", typeid(KRXFeedOverlayElement), isA<KRXFeedElement>},
        {"superShowcaseOverlay", typeid(KRXFeedOverlayElement), isA<KRXFeedElement>},
        {"superShowcaseAdornment", typeid(KRXFeedSuperShowcasePosterAdornmentElement), isA<KRXFeedElement>},
        {"snipe", typeid(KRXFeedSnipeElement), isA<KRXFeedElement>},
        {"shelf", typeid(KRXFeedShelfElement), isA<KRXFeedElement>},
        {"adornedShelf", typeid(KRXFeedAdornedShelfElement), isA<KRXFeedShelfElement>},
        {"topShelf", typeid(KRXFeedTopShelfElement), isA<KRXFeedRootElement>},
        {"shelfSection", typeid(KRXFeedShelfSectionElement), isA<KRXFeedElement>},
        {"table", typeid(KRXFeedTableElement), isA<KRXFeedElement>},
        {"teamsTable", typeid(KRXFeedTableElement), isA<KRXFeedElement>},
        {"inningsTable", typeid(KRXFeedTableElement), isA<KRXFeedElement>},
        {"summaryTable", typeid(KRXFeedTableElement), isA<KRXFeedElement>},
        {"columnDefinition", typeid(KRXFeedTableColumnDefinitionElement), isA<KRXFeedElement>},
        {"row", typeid(KRXFeedTableRowElement), isA<KRXFeedElement>},
        {"labeledList", typeid(KRXFeedLabeledListElement), isA<KRXFeedElement>},
        {"badgeLabel", typeid(KRXFeedBadgeLabelElement), isA<KRXFeedElement>},
        {"label", typeid(KRXFeedLabelElement), isA<KRXFeedElement>},
        {"mediaBadges", typeid(KRXFeedMediaBadgesElement), isA<KRXFeedElement>},
        {"rating", typeid(KRXFeedRatingElement), isA<KRXFeedElement>},
        {"starRating", typeid(KRXFeedStarRatingElement), isA<KRXFeedElement>},
        {"rottenTomatoesRating", typeid(KRXFeedRottenTomatoesRatingElement), isA<KRXFeedElement>},
        {"actionButton", typeid(KRXFeedActionButtonElement), isA<KRXFeedElement>},
        {"dashedActionButton", typeid(KRXFeedActionButtonElement), isA<KRXFeedElement>},
        {"screensaverPhotosActionButton", typeid(KRXFeedScreensaverPhotosActionButtonElement), isA<KRXFeedActionButtonElement>},
        {"keyedPreview", typeid(KRXFeedKeyedPreviewElement), isA<KRXFeedElement>},
        {"longDescriptionPreview", typeid(KRXFeedLongDescriptionPreviewElement), isA<KRXFeedElement>},
        {"dialog", typeid(KRXFeedDialogElement), isA<KRXFeedRootElement>},
        {"preview", typeid(KRXFeedPreviewElement), isA<KRXFeedRootElement>},
        {"link", typeid(KRXFeedLinkElement), isA<KRXFeedElement>},
        {"videoPlayer", typeid(KRXFeedVideoPlayerElement), isA<KRXFeedRootElement>},
        {"httpFileVideoAsset", typeid(KRXFeedVideoAssetElement), isA<KRXFeedMediaAssetElement>},
        {"httpLiveStreamingVideoAsset", typeid(KRXFeedHTTPLiveStreamingVideoElement), isA<KRXFeedVideoAssetElement>},
        {"audioPlayer", typeid(KRXFeedAudioPlayerElement), isA<KRXFeedRootElement>},
        {"httpFileAudioAsset", typeid(KRXFeedAudioAssetElement), isA<KRXFeedMediaAssetElement>},
        {"httpLiveStreamingAudioAsset", typeid(KRXFeedHTTPLiveStreamingAudioElement), isA<KRXFeedAudioAssetElement>},
        {"interstitialGroup", typeid(KRXFeedInterstitialGroupElement), isA<KRXFeedRootElement>},
        {"interstitial", typeid(KRXFeedInterstitialElement), isA<KRXFeedElement>},
        {"eventGroup", typeid(KRXFeedEventGroupElement), isA<KRXFeedRootElement>},
        {"event", typeid(KRXFeedEventElement), isA<KRXFeedElement>},
        {"trickPlayConfig", typeid(KRXFeedTrickPlayConfigElement), isA<KRXFeedRootElement>},
        {"optionList", typeid(KRXFeedOptionListElement), isA<KRXFeedRootElement>},
        {"listByNavigation", typeid(KRXFeedListByNavigationElement), isA<KRXFeedGenericCollectionElement>},
        {"viewWithNavigationBar", typeid(KRXFeedViewWithNavigationBarElement), isA<KRXFeedRootElement>},
        {"navigationItem", typeid(KRXFeedNavigationItemElement), isA<KRXFeedElement>},
        {"search", typeid(KRXFeedSearchElement), isA<KRXFeedRootElement>},
        {"searchResults", typeid(KRXFeedSearchResultsElement), isA<KRXFeedRootElement>},
        {"authentication", typeid(KRXFeedAuthenticationElement), isA<KRXFeedRootElement>},
        {"scriptRunner", typeid(KRXFeedScriptArrayElement), isA<KRXFeedRootElement>},
        {"scriptView", typeid(KRXFeedScriptArrayElement), isA<KRXFeedRootElement>},
        {"pagedGrid", typeid(KRXFeedPagedGridElement), isA<KRXFeedElement>},
        {"shelfList", typeid(KRXFeedShelfListElement), isA<KRXFeedRootElement>},
        {"imagePreview", typeid(KRXFeedImagePreviewElement), isA<KRXFeedElement>},
        {"baseballLineScorePreview", typeid(KRXFeedBaseballLineScorePreviewElement), isA<KRXFeedElement>},
        {"imageWithLabels", typeid(KRXFeedImageWithLabelsElement), isA<KRXFeedElement>},
        {"headToHeadBanner", typeid(KRXFeedHeadToHeadBannerElement), isA<KRXFeedElement>},
        {"standings", typeid(KRXFeedStandingsElement), isA<KRXFeedRootElement>},
        {"standingsItem", typeid(KRXFeedStandingsItemElement), isA<KRXFeedElement>},
        {"scrollingText", typeid(KRXFeedScrollingTextElement), isA<KRXFeedRootElement>},
        {"metadataHeader", typeid(KRXFeedMetadataTitleHeaderElement), isA<KRXFeedHeaderElement>},
        {"mediaBrowser", typeid(KRXFeedMediaBrowserElement), isA<KRXFeedRootElement>},
        {"photoBatch", typeid(KRXFeedPhotoBatchElement), isA<KRXFeedElement>},
        {"photo", typeid(KRXFeedPhotoElement), isA<KRXFeedElement>},
        {"video", typeid(KRXFeedVideoElement), isA<KRXFeedElement>},
        {"commentsBadge", typeid(KRXFeedCommentsBadgeElement), isA<KRXFeedElement>},
        {"photoAsset", typeid(KRXFeedPhotoAssetElement), isA<KRXFeedImageAssetElementType>},
        {"videoPreviewImage", typeid(KRXFeedVideoPreviewImageElement), isA<KRXFeedImageAssetElementType>},
        {"comboMenuItem", typeid(KRXFeedComboMenuItemLayerElement), isA<KRXFeedMenuItemElement>},
        {"urlBadge", typeid(KRXFeedAdditionalMediaBadgeElement), isA<KRXFeedImageElement>},
        {"bannerHeader", typeid(KRXFeedBannerHeaderElement), isA<KRXFeedElement>},
        {"styles", typeid(KRXFeedStylesElement), isA<KRXFeedElement>},
        {"imageHeaderWithButtons", typeid(KRXFeedImageHeaderWithButtonsElement), isA<KRXFeedHeaderElement>},
        {"progressBar", typeid(KRXFeedProgressBarElement), isA<KRXFeedElement>},
        {"relatedPlayback", typeid(KRXFeedRelatedPlaybackElement), isA<KRXFeedRootElement>},
        {"upNextItem", typeid(KRXFeedUpNextItemElement), isA<KRXFeedRootElement>},
        {"popUpMenu", typeid(KRXFeedPopUpMenuElement), isA<KRXFeedRootElement>},
        {"floatingButtons", typeid(KRXFeedVideoFloatingButtonsElement), isA<KRXFeedElement>},
        {"floatingButton", typeid(KRXFeedVideoFloatingButtonElement), isA<KRXFeedElement>},
        {"textDetail", typeid(KRXFeedTextDetailElement), isA<KRXFeedElement>},
        {"column", typeid(KRXFeedTextDetailColumnElement), isA<KRXFeedElement>},
    };
    // Collects the names as the rows are visited, so that a name listed twice counts once in the
    // final check.
    std::set<std::string> names;
    for (const auto& c : cases) {
        names.insert(c.name);
        // The element is as bare as it can be: an id, no children and no other attributes. Each
        // class therefore has to be buildable with its content missing.
        auto element = build(std::string("<") + c.name + " id=\"x\"/>");
        // Stops at the first name that gives nothing, since the checks below dereference the
        // element.
        ASSERT_TRUE(element) << c.name;
        // For a reference to a polymorphic class, typeid gives the class of the object behind it.
        // Applied to the smart pointer it would give the pointer's own type, and no row could
        // match.
        const KRXFeedElement& built = *element;
        // Stricter than the base check. If superShowcase were built as a plain
        // KRXFeedShowcaseElement, the base check in the next line would still pass and only this
        // one would fail.
        EXPECT_EQ(typeid(built), c.elementClass) << c.name;
        EXPECT_TRUE(c.derivesFromBase(element.get())) << c.name;
        // The type keeps the tag name as written. For shared classes it is what still tells
        // elements apart: leftImage and rightImage are both KRXFeedImageElement and differ only
        // here.
        EXPECT_EQ(element->type(), c.name);
        // The id attribute must come through for each class, including those with their own way of
        // being built.
        EXPECT_EQ(element->identifier(), "x") << c.name;
    }
    // Counts distinct names in the table above. Losing a row, or overwriting one with a copy of
    // another, makes the set smaller than 136. A row added for a new element needs this number
    // raised with it.
    EXPECT_EQ(names.size(), 136u);
}

// A lookup must compare the complete name, letter for letter, so a near miss gives no element at
// all rather than the closest one.
TEST(KRXFeedElementFactory, MatchesNamesWholeAndCaseSensitively) {
    // A name with hyphens is an ordinary key: it is neither split nor normalised, and the type
    // gives it back unchanged.
    auto poster = build("<parvel-user-poster/>");
    ASSERT_TRUE(pf::dynamicCast<KRXFeedPosterElement>(poster));
    EXPECT_EQ(poster->type(), "parvel-user-poster");
    // Each name misses in its own way. Scroller differs from a known name only in case, scrollers
    // has that name as its beginning, scroll is only the beginning of it, and TextSection is not
    // in the table above. The XML is well formed in each case, so the null comes from the factory
    // and not from the parser.
    for (const char* unknown : {"Scroller", "scrollers", "scroll", "TextSection"})
        EXPECT_FALSE(build(std::string("<") + unknown + "/>")) << unknown;
}

// Registering a name takes effect for the next build, and registering it again replaces the
// earlier entry instead of being ignored or added beside it.
TEST(KRXFeedElementFactory, AnAddedClassReplacesTheEntryOfItsName) {
    // The entry is a pointer to the class's static creation function, so a class can be registered
    // if it has one with this signature. The test doesn't take the entry out again, so it uses a
    // name that is not in the table above; using a real one would change what later tests in the
    // process get.
    KRXFeedElementFactory::addElementClassForKey(
        &KRXFeedDialogElement::elementWithXMLElementMerchantParent, "testPageKind");
    // Building between the two registrations proves that the first one worked. Without this step,
    // the last check could pass even if a name could be registered only once and the first call
    // had been lost.
    EXPECT_TRUE(pf::dynamicCast<KRXFeedDialogElement>(build("<testPageKind/>")));
    // Same key, different class: the later call has to win. If the first entry stayed in force,
    // the build below would still give a dialog and the cast to a label would be null.
    KRXFeedElementFactory::addElementClassForKey(
        &KRXFeedLabelElement::elementWithXMLElementMerchantParent, "testPageKind");
    EXPECT_TRUE(pf::dynamicCast<KRXFeedLabelElement>(build("<testPageKind/>")));
}

}  // namespace
