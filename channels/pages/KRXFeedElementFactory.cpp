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
#include "channels/pages/KRXFeedGenericCollectionElement.h"
#include "channels/pages/KRXFeedGridElement.h"
#include "channels/pages/KRXFeedHTTPLiveStreamingAudioElement.h"
#include "channels/pages/KRXFeedHTTPLiveStreamingVideoElement.h"
#include "channels/pages/KRXFeedHeadToHeadBannerElement.h"
#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedHeaderWithCountAndButtonsElement.h"
#include "channels/pages/KRXFeedImageArrayPreviewElement.h"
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
#include "channels/screens/KRXFeedTextSectionElement.h"
#include "channels/screens/KRXFeedSuperShowcasePosterAdornmentElement.h"
#include "platform/services/KRXXMLNode.h"

#include <mutex>
#include <shared_mutex>
#include <unordered_map>
#include <utility>

namespace {

struct ElementTable {
    std::shared_mutex lock;
    std::unordered_map<std::string, KRXFeedElementClass> classes;
};

ElementTable& elementTable() {
    static ElementTable* table = [] {
        auto* filled = new ElementTable;
        const std::pair<const char*, KRXFeedElementClass> registrations[] = {
            {"listWithPreview", &KRXFeedGenericCollectionElement::elementWithXMLElementMerchantParent},
            {"listScrollerSplit", &KRXFeedGenericCollectionElement::elementWithXMLElementMerchantParent},
            {"optionDialog", &KRXFeedGenericCollectionElement::elementWithXMLElementMerchantParent},
            {"itemCollectionWithImageHeader", &KRXFeedItemCollectionWithImageHeaderElement::elementWithXMLElementMerchantParent},
            {"scroller", &KRXFeedScrollerElement::elementWithXMLElementMerchantParent},
            {"scrollerPreview", &KRXFeedSubScrollerElement::elementWithXMLElementMerchantParent},
            {"itemDetail", &KRXFeedItemDetailElement::elementWithXMLElementMerchantParent},
            {"itemDetailWithImageHeader", &KRXFeedItemDetailWithImageHeaderElement::elementWithXMLElementMerchantParent},
            {"simpleHeader", &KRXFeedHeaderElement::elementWithXMLElementMerchantParent},
            {"tumblerWithSubtitle", &KRXFeedHeaderElement::elementWithXMLElementMerchantParent},
            {"tabWithTitle", &KRXFeedHeaderElement::elementWithXMLElementMerchantParent},
            {"imageHeader", &KRXFeedHeaderElement::elementWithXMLElementMerchantParent},
            {"dynamicImageHeader", &KRXFeedHeaderElement::elementWithXMLElementMerchantParent},
            {"headerWithCountAndButtons", &KRXFeedHeaderWithCountAndButtonsElement::elementWithXMLElementMerchantParent},
            {"horizontalDivider", &KRXFeedDividerElement::elementWithXMLElementMerchantParent},
            {"collectionDivider", &KRXFeedDividerElement::elementWithXMLElementMerchantParent},
            {"smallCollectionDivider", &KRXFeedDividerElement::elementWithXMLElementMerchantParent},
            {"textDivider", &KRXFeedDividerElement::elementWithXMLElementMerchantParent},
            {"paradePreview", &KRXFeedImageArrayPreviewElement::elementWithXMLElementMerchantParent},
            {"crossFadePreview", &KRXFeedImageArrayPreviewElement::elementWithXMLElementMerchantParent},
            {"mediaPreview", &KRXFeedImageArrayPreviewElement::elementWithXMLElementMerchantParent},
            {"menu", &KRXFeedMenuElement::elementWithXMLElementMerchantParent},
            {"optionsMenu", &KRXFeedMenuElement::elementWithXMLElementMerchantParent},
            {"initialSelection", &KRXFeedInitialSelectionElement::elementWithXMLElementMerchantParent},
            {"menuSection", &KRXFeedMenuSectionElement::elementWithXMLElementMerchantParent},
            {"oneLineMenuItem", &KRXFeedMenuItemElement::elementWithXMLElementMerchantParent},
            {"twoLineMenuItem", &KRXFeedMenuItemElement::elementWithXMLElementMerchantParent},
            {"twoLineEnhancedMenuItem", &KRXFeedMenuItemElement::elementWithXMLElementMerchantParent},
            {"posterMenuItem", &KRXFeedMenuItemElement::elementWithXMLElementMerchantParent},
            {"searchTermMenuItem", &KRXFeedSearchTermMenuItemElement::elementWithXMLElementMerchantParent},
            {"imageTextImageMenuItem", &KRXFeedImageTextImageMenuItemElement::elementWithXMLElementMerchantParent},
            {"signInSignOutMenuItem", &KRXFeedSignInSignOutMenuItemElement::elementWithXMLElementMerchantParent},
            {"image", &KRXFeedImageElement::elementWithXMLElementMerchantParent},
            {"defaultImage", &KRXFeedImageElement::elementWithXMLElementMerchantParent},
            {"leftImage", &KRXFeedImageElement::elementWithXMLElementMerchantParent},
            {"rightImage", &KRXFeedImageElement::elementWithXMLElementMerchantParent},
            {"decoratorImage", &KRXFeedImageElement::elementWithXMLElementMerchantParent},
            {"focusedImage", &KRXFeedImageElement::elementWithXMLElementMerchantParent},
            {"backgroundImage", &KRXFeedImageElement::elementWithXMLElementMerchantParent},
            {"onBaseImage", &KRXFeedImageElement::elementWithXMLElementMerchantParent},
            {"badge", &KRXFeedImageElement::elementWithXMLElementMerchantParent},
            {"uberImage", &KRXFeedImageElement::elementWithXMLElementMerchantParent},
            {"uberTitleImage", &KRXFeedImageElement::elementWithXMLElementMerchantParent},
            {"uberDecoratorImage", &KRXFeedImageElement::elementWithXMLElementMerchantParent},
            {"titleImage", &KRXFeedImageElement::elementWithXMLElementMerchantParent},
            {"logoImage", &KRXFeedImageElement::elementWithXMLElementMerchantParent},
            {"grid", &KRXFeedGridElement::elementWithXMLElementMerchantParent},
            {"showcase", &KRXFeedShowcaseElement::elementWithXMLElementMerchantParent},
            {"superShowcase", &KRXFeedSuperShowcaseElement::elementWithXMLElementMerchantParent},
            {"moviePoster", &KRXFeedPosterElement::elementWithXMLElementMerchantParent},
            {"squarePoster", &KRXFeedPosterElement::elementWithXMLElementMerchantParent},
            {"fourByThreePoster", &KRXFeedPosterElement::elementWithXMLElementMerchantParent},
            {"sixteenByNinePoster", &KRXFeedPosterElement::elementWithXMLElementMerchantParent},
            {"goldenPoster", &KRXFeedPosterElement::elementWithXMLElementMerchantParent},
            {"showcasePoster", &KRXFeedPosterElement::elementWithXMLElementMerchantParent},
            {"parvel-user-poster", &KRXFeedPosterElement::elementWithXMLElementMerchantParent},
            {"superShowcasePoster", &KRXFeedPosterElement::elementWithXMLElementMerchantParent},
            {"overlay", &KRXFeedOverlayElement::elementWithXMLElementMerchantParent},
            {"superShowcaseOverlay", &KRXFeedOverlayElement::elementWithXMLElementMerchantParent},
            {"textSection", &KRXFeedTextSectionElement::elementWithXMLElementMerchantParent},
            {"superShowcaseAdornment", &KRXFeedSuperShowcasePosterAdornmentElement::elementWithXMLElementMerchantParent},
            {"snipe", &KRXFeedSnipeElement::elementWithXMLElementMerchantParent},
            {"shelf", &KRXFeedShelfElement::elementWithXMLElementMerchantParent},
            {"adornedShelf", &KRXFeedAdornedShelfElement::elementWithXMLElementMerchantParent},
            {"topShelf", &KRXFeedTopShelfElement::elementWithXMLElementMerchantParent},
            {"shelfSection", &KRXFeedShelfSectionElement::elementWithXMLElementMerchantParent},
            {"table", &KRXFeedTableElement::elementWithXMLElementMerchantParent},
            {"teamsTable", &KRXFeedTableElement::elementWithXMLElementMerchantParent},
            {"inningsTable", &KRXFeedTableElement::elementWithXMLElementMerchantParent},
            {"summaryTable", &KRXFeedTableElement::elementWithXMLElementMerchantParent},
            {"columnDefinition", &KRXFeedTableColumnDefinitionElement::elementWithXMLElementMerchantParent},
            {"row", &KRXFeedTableRowElement::elementWithXMLElementMerchantParent},
            {"labeledList", &KRXFeedLabeledListElement::elementWithXMLElementMerchantParent},
            {"badgeLabel", &KRXFeedBadgeLabelElement::elementWithXMLElementMerchantParent},
            {"label", &KRXFeedLabelElement::elementWithXMLElementMerchantParent},
            {"mediaBadges", &KRXFeedMediaBadgesElement::elementWithXMLElementMerchantParent},
            {"rating", &KRXFeedRatingElement::elementWithXMLElementMerchantParent},
            {"starRating", &KRXFeedStarRatingElement::elementWithXMLElementMerchantParent},
            {"rottenTomatoesRating", &KRXFeedRottenTomatoesRatingElement::elementWithXMLElementMerchantParent},
            {"actionButton", &KRXFeedActionButtonElement::elementWithXMLElementMerchantParent},
            {"dashedActionButton", &KRXFeedActionButtonElement::elementWithXMLElementMerchantParent},
            {"actionButton", &KRXFeedActionButtonElement::elementWithXMLElementMerchantParent},
            {"screensaverPhotosActionButton", &KRXFeedScreensaverPhotosActionButtonElement::elementWithXMLElementMerchantParent},
            {"keyedPreview", &KRXFeedKeyedPreviewElement::elementWithXMLElementMerchantParent},
            {"longDescriptionPreview", &KRXFeedLongDescriptionPreviewElement::elementWithXMLElementMerchantParent},
            {"dialog", &KRXFeedDialogElement::elementWithXMLElementMerchantParent},
            {"preview", &KRXFeedPreviewElement::elementWithXMLElementMerchantParent},
            {"link", &KRXFeedLinkElement::elementWithXMLElementMerchantParent},
            {"videoPlayer", &KRXFeedVideoPlayerElement::elementWithXMLElementMerchantParent},
            {"httpFileVideoAsset", &KRXFeedVideoAssetElement::elementWithXMLElementMerchantParent},
            {"httpLiveStreamingVideoAsset", &KRXFeedHTTPLiveStreamingVideoElement::elementWithXMLElementMerchantParent},
            {"audioPlayer", &KRXFeedAudioPlayerElement::elementWithXMLElementMerchantParent},
            {"httpFileAudioAsset", &KRXFeedAudioAssetElement::elementWithXMLElementMerchantParent},
            {"httpLiveStreamingAudioAsset", &KRXFeedHTTPLiveStreamingAudioElement::elementWithXMLElementMerchantParent},
            {"interstitialGroup", &KRXFeedInterstitialGroupElement::elementWithXMLElementMerchantParent},
            {"interstitial", &KRXFeedInterstitialElement::elementWithXMLElementMerchantParent},
            {"eventGroup", &KRXFeedEventGroupElement::elementWithXMLElementMerchantParent},
            {"event", &KRXFeedEventElement::elementWithXMLElementMerchantParent},
            {"trickPlayConfig", &KRXFeedTrickPlayConfigElement::elementWithXMLElementMerchantParent},
            {"optionList", &KRXFeedOptionListElement::elementWithXMLElementMerchantParent},
            {"listByNavigation", &KRXFeedListByNavigationElement::elementWithXMLElementMerchantParent},
            {"viewWithNavigationBar", &KRXFeedViewWithNavigationBarElement::elementWithXMLElementMerchantParent},
            {"navigationItem", &KRXFeedNavigationItemElement::elementWithXMLElementMerchantParent},
            {"search", &KRXFeedSearchElement::elementWithXMLElementMerchantParent},
            {"searchResults", &KRXFeedSearchResultsElement::elementWithXMLElementMerchantParent},
            {"authentication", &KRXFeedAuthenticationElement::elementWithXMLElementMerchantParent},
            {"scriptRunner", &KRXFeedScriptArrayElement::elementWithXMLElementMerchantParent},
            {"scriptView", &KRXFeedScriptArrayElement::elementWithXMLElementMerchantParent},
            {"pagedGrid", &KRXFeedPagedGridElement::elementWithXMLElementMerchantParent},
            {"shelfList", &KRXFeedShelfListElement::elementWithXMLElementMerchantParent},
            {"imagePreview", &KRXFeedImagePreviewElement::elementWithXMLElementMerchantParent},
            {"baseballLineScorePreview", &KRXFeedBaseballLineScorePreviewElement::elementWithXMLElementMerchantParent},
            {"imageWithLabels", &KRXFeedImageWithLabelsElement::elementWithXMLElementMerchantParent},
            {"headToHeadBanner", &KRXFeedHeadToHeadBannerElement::elementWithXMLElementMerchantParent},
            {"standings", &KRXFeedStandingsElement::elementWithXMLElementMerchantParent},
            {"standingsItem", &KRXFeedStandingsItemElement::elementWithXMLElementMerchantParent},
            {"scrollingText", &KRXFeedScrollingTextElement::elementWithXMLElementMerchantParent},
            {"metadataHeader", &KRXFeedMetadataTitleHeaderElement::elementWithXMLElementMerchantParent},
            {"mediaBrowser", &KRXFeedMediaBrowserElement::elementWithXMLElementMerchantParent},
            {"photoBatch", &KRXFeedPhotoBatchElement::elementWithXMLElementMerchantParent},
            {"photo", &KRXFeedPhotoElement::elementWithXMLElementMerchantParent},
            {"video", &KRXFeedVideoElement::elementWithXMLElementMerchantParent},
            {"commentsBadge", &KRXFeedCommentsBadgeElement::elementWithXMLElementMerchantParent},
            {"photoAsset", &KRXFeedPhotoAssetElement::elementWithXMLElementMerchantParent},
            {"videoPreviewImage", &KRXFeedVideoPreviewImageElement::elementWithXMLElementMerchantParent},
            {"comboMenuItem", &KRXFeedComboMenuItemLayerElement::elementWithXMLElementMerchantParent},
            {"urlBadge", &KRXFeedAdditionalMediaBadgeElement::elementWithXMLElementMerchantParent},
            {"bannerHeader", &KRXFeedBannerHeaderElement::elementWithXMLElementMerchantParent},
            {"styles", &KRXFeedStylesElement::elementWithXMLElementMerchantParent},
            {"imageHeaderWithButtons", &KRXFeedImageHeaderWithButtonsElement::elementWithXMLElementMerchantParent},
            {"progressBar", &KRXFeedProgressBarElement::elementWithXMLElementMerchantParent},
            {"relatedPlayback", &KRXFeedRelatedPlaybackElement::elementWithXMLElementMerchantParent},
            {"upNextItem", &KRXFeedUpNextItemElement::elementWithXMLElementMerchantParent},
            {"popUpMenu", &KRXFeedPopUpMenuElement::elementWithXMLElementMerchantParent},
            {"floatingButtons", &KRXFeedVideoFloatingButtonsElement::elementWithXMLElementMerchantParent},
            {"floatingButton", &KRXFeedVideoFloatingButtonElement::elementWithXMLElementMerchantParent},
            {"textDetail", &KRXFeedTextDetailElement::elementWithXMLElementMerchantParent},
            {"column", &KRXFeedTextDetailColumnElement::elementWithXMLElementMerchantParent},        };
        for (const auto& [name, elementClass] : registrations) filled->classes[name] = elementClass;
        return filled;
    }();
    return *table;
}

}  // namespace

pf::Ref<KRXFeedElement> KRXFeedElementFactory::elementWithXMLElementMerchantParent(
    const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
    KRXFeedElement* parent) {
    KRXFeedElementClass elementClass = nullptr;
    {
        ElementTable& table = elementTable();
        std::shared_lock guard(table.lock);
        auto found = table.classes.find(element.name());
        if (found == table.classes.end()) return nullptr;
        elementClass = found->second;
    }
    return elementClass(element, merchant, parent);
}

void KRXFeedElementFactory::addElementClassForKey(KRXFeedElementClass elementClass,
                                                  const std::string& name) {
    ElementTable& table = elementTable();
    std::unique_lock guard(table.lock);
    table.classes[name] = elementClass;
}
