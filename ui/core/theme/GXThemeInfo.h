#pragma once

#include "platform/base/Date.h"
#include "platform/base/Geometry.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "ui/core/theme/GXThemeInfoInterface.h"

#include <cstdint>
#include <string>
#include <vector>

class KRXImage;
class PFColor;
class PFLayer;

// The one shared source of the shell's look: named images of the primary resource bundle, the
// text attributes of every text role, row heights and other metrics proportional to the
// interface size, time-outs, dimming factors and the shelf geometry of each kind of collection.
// Apart from setSize() and purgeCache() every call is a query that at most fills a cache.
// Main thread.
class GXThemeInfo final : public pf::Object, public GXThemeInfoInterface {
public:
    // Made on first use, installed as the framework's theme, and kept for the life of the process.
    static pf::Ref<GXThemeInfo> sharedTheme();
    // A theme at the window's interface size (zero before there is a window system).
    GXThemeInfo();

    void setSize(pf::Size size) override;
    // Empties the image caches; kept text attributes stay.
    void purgeCache() override;

    // Resource images. The uncached twins load anew on every call; the cached ones keep the
    // first image found under its name, whatever type is asked later.
    pf::Ref<KRXImage> _imageForFileOfType(const std::string& name, const std::string& type);
    pf::Ref<KRXImage> _cachedImageForFileOfType(const std::string& name, const std::string& type);
    pf::Ref<KRXImage> _krxImageForFileOfType(const std::string& name, const std::string& type);
    pf::Ref<KRXImage> _cachedKRXImageForFileOfType(const std::string& name, const std::string& type);
    // A picture named by a file URL, kept under the URL string. Channel pages hand these in, so
    // only files inside the resource bundle or the box root are read; anything else is none and
    // leaves the cache alone.
    pf::Ref<KRXImage> imageForFileURLString(const std::string& urlString);

    // Images by name.
    pf::Ref<KRXImage> errorIcon();
    pf::Ref<KRXImage> downloadButtonImage();
    pf::Ref<KRXImage> emptyPhotoShelfImage();
    pf::Ref<KRXImage> emptyPhotoShelfSquareImage();
    pf::Ref<KRXImage> emptyPhotoEventImage();
    pf::Ref<KRXImage> emptyPhotoAlbumImage();
    pf::Ref<KRXImage> nowPlayingTransport();
    pf::Ref<KRXImage> nowPlayingPlayhead();
    pf::Ref<KRXImage> scrollWidget();
    pf::Ref<KRXImage> returnToImage();
    pf::Ref<KRXImage> highlightedReturnToImage();
    pf::Ref<KRXImage> syncLinkImage();
    pf::Ref<KRXImage> highlightedSyncLinkImage();
    pf::Ref<KRXImage> syncLinkArrowImage();
    pf::Ref<KRXImage> highlightedSyncLinkArrowImage();
    pf::Ref<KRXImage> currentlyPlayingImage();
    pf::Ref<KRXImage> highlightedCurrentlyPlayingImage();
    pf::Ref<KRXImage> selectedSettingImage();
    pf::Ref<KRXImage> highlightedSelectedSettingImage();
    pf::Ref<KRXImage> selectedRightCheckMark();
    pf::Ref<KRXImage> highlightedSelectedRightCheckMark();
    pf::Ref<KRXImage> menuArrowImage();
    pf::Ref<KRXImage> highlightedMenuArrowImage();
    pf::Ref<KRXImage> shuffleImage();
    pf::Ref<KRXImage> highlightedShuffleImage();
    pf::Ref<KRXImage> highlightedDragBarImage();
    pf::Ref<KRXImage> highlightedStarImage();
    pf::Ref<KRXImage> QImage();
    pf::Ref<KRXImage> parvelFamilyImage();
    pf::Ref<KRXImage> mainMenuVerticalDividerImage();
    pf::Ref<KRXImage> verticalDividerImage();
    pf::Ref<KRXImage> vimmeraIconOOB();
    pf::Ref<KRXImage> mainMenuAppTileShadow();
    pf::Ref<KRXImage> cursorTopCenterSquareImage();
    pf::Ref<KRXImage> cursorBottomCenterSquareImage();
    pf::Ref<KRXImage> cursorUpperLeftSquareImage();
    pf::Ref<KRXImage> cursorLowerLeftSquareImage();
    pf::Ref<KRXImage> cursorLeftCenterSquareImage();
    pf::Ref<KRXImage> cursorUpperRightSquareImage();
    pf::Ref<KRXImage> cursorLowerRightSquareImage();
    pf::Ref<KRXImage> cursorRightCenterSquareImage();
    pf::Ref<KRXImage> cursorBlueGlowSelectionCenterImage();
    pf::Ref<KRXImage> keyboardCursorTopCenterSquareImage();
    pf::Ref<KRXImage> keyboardCursorBottomCenterSquareImage();
    pf::Ref<KRXImage> keyboardCursorUpperLeftSquareImage();
    pf::Ref<KRXImage> keyboardCursorLowerLeftSquareImage();
    pf::Ref<KRXImage> keyboardCursorLeftCenterSquareImage();
    pf::Ref<KRXImage> keyboardCursorUpperRightSquareImage();
    pf::Ref<KRXImage> keyboardCursorLowerRightSquareImage();
    pf::Ref<KRXImage> keyboardCursorRightCenterSquareImage();
    pf::Ref<KRXImage> cursorLowerRight5px();
    pf::Ref<KRXImage> cursorLowerLeft5px();
    pf::Ref<KRXImage> cursorUpperRight5px();
    pf::Ref<KRXImage> cursorUpperLeft5px();
    pf::Ref<KRXImage> cursorLeftCenter();
    pf::Ref<KRXImage> cursorRightCenter();
    pf::Ref<KRXImage> cursorTopCenter();
    pf::Ref<KRXImage> cursorBottomCenter();
    pf::Ref<KRXImage> cursorChewyCenter();
    pf::Ref<KRXImage> cursorHighlightTopDeco();
    pf::Ref<KRXImage> cursorHighlightBottomDeco();
    pf::Ref<KRXImage> cursorLowerRight12px();
    pf::Ref<KRXImage> cursorLowerLeft12px();
    pf::Ref<KRXImage> cursorUpperRight12px();
    pf::Ref<KRXImage> cursorUpperLeft12px();
    pf::Ref<KRXImage> cursorLeftCenter12px();
    pf::Ref<KRXImage> cursorRightCenter12px();
    pf::Ref<KRXImage> cursorTopCenter12px();
    pf::Ref<KRXImage> cursorBottomCenter12px();
    pf::Ref<KRXImage> cursorLowerRight18px();
    pf::Ref<KRXImage> cursorLowerLeft18px();
    pf::Ref<KRXImage> cursorUpperRight18px();
    pf::Ref<KRXImage> cursorUpperLeft18px();
    pf::Ref<KRXImage> cursorLowerRightSquare();
    pf::Ref<KRXImage> cursorLowerLeftSquare();
    pf::Ref<KRXImage> cursorUpperRightSquare();
    pf::Ref<KRXImage> cursorUpperLeftSquare();
    pf::Ref<KRXImage> cursorLeftCenterSquare();
    pf::Ref<KRXImage> cursorRightCenterSquare();
    pf::Ref<KRXImage> cursorTopCenterSquare();
    pf::Ref<KRXImage> cursorBottomCenterSquare();
    pf::Ref<KRXImage> radioBuyButtonImage();
    pf::Ref<KRXImage> radioBuyButtonFocusedImage();
    pf::Ref<KRXImage> lumoraAccountSetupIcon();
    pf::Ref<KRXImage> actionButtonSheenImage();
    pf::Ref<KRXImage> dashedActionButtonOutlineImage();
    pf::Ref<KRXImage> actionButtonBackgroundImage();
    pf::Ref<KRXImage> previewActionImage();
    pf::Ref<KRXImage> previewActionHighlightedImage();
    pf::Ref<KRXImage> deleteActionImage();
    pf::Ref<KRXImage> deleteActionHighlightedImage();
    pf::Ref<KRXImage> playActionImage();
    pf::Ref<KRXImage> playActionHighlightedImage();
    pf::Ref<KRXImage> photosImage();
    pf::Ref<KRXImage> networkPhotosImage();
    pf::Ref<KRXImage> pairImage();
    pf::Ref<KRXImage> lumoraNotes();
    pf::Ref<KRXImage> lumoraNotesWithReflection();
    pf::Ref<KRXImage> vimmeraImage();
    pf::Ref<KRXImage> videoItemImage();
    pf::Ref<KRXImage> highlightedVideoItemImage();
    pf::Ref<KRXImage> radioItemImage();
    pf::Ref<KRXImage> menuActionUnfocusedImage();
    pf::Ref<KRXImage> menuActionFocusedImage();
    pf::Ref<KRXImage> lockedThumbnail();
    pf::Ref<KRXImage> missingImage();
    pf::Ref<KRXImage> playlistIcon();
    pf::Ref<KRXImage> purchasedPlaylistIcon();
    pf::Ref<KRXImage> smartPlaylistIcon();
    pf::Ref<KRXImage> folderIcon();
    pf::Ref<KRXImage> merrowIcon();
    pf::Ref<KRXImage> largeMerrowIcon();
    pf::Ref<KRXImage> largeMerrowIconWithReflection();
    pf::Ref<KRXImage> refreshIcon();
    pf::Ref<KRXImage> highlightedRefreshIcon();
    pf::Ref<KRXImage> defaultChapterImage();
    pf::Ref<KRXImage> digitalExtrasImage();
    pf::Ref<KRXImage> highlightedDigitalExtrasImage();
    pf::Ref<KRXImage> tinyDigitalExtrasImage();
    pf::Ref<KRXImage> digitalExtrasMetadataBadge();
    pf::Ref<KRXImage> digitalLPMetadataBadge();
    pf::Ref<KRXImage> masteredForLumoraBadge();
    pf::Ref<KRXImage> leftFadeImage();
    pf::Ref<KRXImage> rightFadeImage();
    pf::Ref<KRXImage> closedCaptionImage();
    pf::Ref<KRXImage> localContentProviderImage();
    pf::Ref<KRXImage> dolbyDigitalBadge();
    pf::Ref<KRXImage> ccBadge();
    pf::Ref<KRXImage> adBadge();
    pf::Ref<KRXImage> sdhBadge();
    pf::Ref<KRXImage> commonSenseBadge();
    pf::Ref<KRXImage> loadMoreSquareImage();
    pf::Ref<KRXImage> loadMoreRectangleImage();
    pf::Ref<KRXImage> storeRentalPlaceholderImage();
    pf::Ref<KRXImage> storeRentalPlaceholderImageLarge();
    pf::Ref<KRXImage> tvShowPlaceholderImage();
    pf::Ref<KRXImage> musicPlaceholderImage();
    pf::Ref<KRXImage> musicPlaceholderImageLarge();
    pf::Ref<KRXImage> podcastPlaceholderImage();
    pf::Ref<KRXImage> videoClipPlaceholderImage();
    pf::Ref<KRXImage> fourByThreePlaceholderImage();
    pf::Ref<KRXImage> goldenPlaceholderImage();
    pf::Ref<KRXImage> carouselPlaceholderImage();
    pf::Ref<KRXImage> parvelUserPlaceholderImage();
    pf::Ref<KRXImage> sportTeamPlaceholderImage();
    pf::Ref<KRXImage> storeRentalFeaturedPlaceholderImage();
    pf::Ref<KRXImage> tvShowFeaturedPlaceholderImage();
    pf::Ref<KRXImage> musicFeaturedPlaceholderImage();
    pf::Ref<KRXImage> podcastFeaturedPlaceholderImage();
    pf::Ref<KRXImage> tvShowPlaceholderImageForMenuItem();
    pf::Ref<KRXImage> moreActionImage();
    pf::Ref<KRXImage> moreActionHighlightedImage();
    pf::Ref<KRXImage> wishListActionImage();
    pf::Ref<KRXImage> wishListActionHighlightedImage();

    // Images that carry a spoken label, set again on every call.
    pf::Ref<KRXImage> unplayedVideoImage();
    pf::Ref<KRXImage> partiallyplayedVideoImage();
    pf::Ref<KRXImage> hdBadge();
    pf::Ref<KRXImage> superHDBadge();
    pf::Ref<KRXImage> harbexImageForSignalStrength(int64_t strength);
    pf::Ref<KRXImage> unboxedLozengeTopUseBrighterImage(bool focused, bool brighter);
    pf::Ref<KRXImage> unboxedLozengeBottomUseBrighterImage(bool focused, bool brighter);

    // Through the control library's image loader; none while no loader is installed.
    pf::Ref<KRXImage> pauseButtonImage();
    pf::Ref<KRXImage> progressBarActive_Endcap();
    // Left cap, fill and right cap; empty unless all three load, since a bar cannot be drawn
    // with a piece missing.
    std::vector<pf::Ref<KRXImage>> progressBarComponents_ActiveFilled();
    std::vector<pf::Ref<KRXImage>> progressBarComponents_ActiveEmpty();
    // A new resource image proxy for "vimmeraImage"; none while the widget library is absent.
    pf::Ref<pf::Object> localContentProviderImageProxy();

    // Rating badges. A rating text is keyed upper-cased: "pg" and "PG" share one badge. A rating
    // with no picture of its own gets one drawn with its text.
    pf::Ref<KRXImage> ratingImageForString(const std::string& rating) override;
    // The picture "ratings/<system>-<name>" (a "/" in the name written "%%2F"), loaded anew; the
    // plain rating badge of the name when there is none.
    pf::Ref<KRXImage> ratingImageForSystemName(const std::string& system, const std::string& name);
    pf::Ref<KRXImage> ratingImageFromStoreString(const std::string& storeIconName);
    pf::Ref<KRXImage> starRatingImageForString(const std::string& key);

    // Text roles. Kept roles answer one shared dictionary for the life of the process; the others
    // a new one on every call.
    pf::Value normalPosterTitleTextAttributesWithWordWrap(bool wordWrap) const;
    pf::Value boxTitleAttributesForRelated(bool related) const;
    pf::Value topShelfSectionTitleAttributes() const;
    pf::Value twoLinePosterTitleTextAttributes() const;
    pf::Value twoLinePosterSubtitleTextAttributes() const;
    pf::Value menuItemTextAttributes() const;
    pf::Value menuItemBoldTextAttributes() const;
    pf::Value menuItemRightTextAttributes() const;
    pf::Value menuItemDetailedTextAttributes() const;
    pf::Value menuItemBrightDetailedTextAttributes() const;
    pf::Value wrappingDetailedTextAttributes() const;
    pf::Value labelTextAttributes() const;
    pf::Value smallMenuTitleTextAttributes() const;
    pf::Value menuItemSmallTextAttributes() const;
    pf::Value menuTitleTextAttributes() const;
    pf::Value menuTitleSubtextAttributes() const;
    pf::Value smallTextAttributes() const;
    pf::Value errorFailureReasonAttributes() const;
    pf::Value errorSuggestionAttributes() const;
    pf::Value metadataTitleAttributes() const;
    pf::Value metadataTitleSubtextAttributes() const;
    pf::Value metadataSummaryFieldAttributes() const;
    pf::Value metadataLineAttributesNonDetailPage() const;
    pf::Value metadataLineAttributes() const;
    pf::Value multiLineMetadataLineAttributes() const;
    pf::Value metadataOrangeLineAttributes() const;
    pf::Value metadataLabelAttributesNonDetailPage() const;
    pf::Value metadataLabelAttributes() const;
    pf::Value metadataNumReviewsAttributes() const;
    pf::Value movieMetadataLabelAttributes() const;
    pf::Value pairingPINTextAttributes() const;
    pf::Value textEntryInputFieldAttributes() const;
    pf::Value textEntryPromptTextAttributesDuJour() const;
    pf::Value promptTextAttributes() const;
    pf::Value promptCenteredTextAttributes() const;
    pf::Value waitSpinnerPromptAttributes() const;
    pf::Value settingsItemSmallTextAttributes() const;
    pf::Value dividerLabelAttributes() const;
    pf::Value smallHeightListDividerLabelAttributes() const;
    pf::Value smallHeightListItemAttributes() const;
    pf::Value copyrightAttributes() const;
    pf::Value summaryFootnoteAttributes() const;
    pf::Value syncProgressMainAttributes() const;
    pf::Value syncProgressSecondaryAttributes() const;
    pf::Value trackInfoPrimaryAttributes() const;
    pf::Value trackInfoSecondaryAttributes() const;
    pf::Value spinnerDialogSubtextAttributes() const;
    pf::Value segmentedControlLabelTextAttributes() const;
    pf::Value photoMetadataHeaderAttributes() const;
    pf::Value photoCommentFooterAttributes() const;
    pf::Value likesBadgeTextAttributes() const;
    pf::Value stationsSubtitleAttributes() const;
    pf::Value headerActionButtonFocusedAttributes() const;
    pf::Value headerActionButtonUnfocusedAttributes() const;
    pf::Value floatingButtonFocusedAttributes() const;
    pf::Value floatingButtonUnfocusedAttributes() const;
    pf::Value checkForPurchasesTextAttributes() const;
    pf::Value downloadMenuItemPrimaryTextAttributes() const;
    pf::Value downloadMenuItemSecondaryTextAttributes() const;
    pf::Value numberBadgeAttributes() const;

    // Rental and loading texts: no blur entry, so the typesetter's default blur applies.
    pf::Value loadingVideoPosterAttributes() const;
    pf::Value loadingVideoMenuItemAttributes() const;
    pf::Value loadingVideoDetailPageAttributesWithColor(const PFColor* color) const;
    pf::Value loadingVideoDetailPageAttributes() const {
        return loadingVideoDetailPageAttributesWithColor(nullptr);
    }
    // A rental that ends within a day (or has ended) is shown in its warning colour.
    pf::Value rentalPosterAttributesForDate(pf::Date date) const;
    pf::Value rentalMenuItemAttributesForDate(pf::Date date) const;
    pf::Value rentalDetailsAttributesForDateColor(pf::Date date, const PFColor* color) const;
    pf::Value rentalDetailsAttributesForDate(pf::Date date) const {
        return rentalDetailsAttributesForDateColor(date, nullptr);
    }

    // Metrics proportional to the interface size.
    float listRowHeight() const;
    float smallHeightListRowHeight() const;
    float dividerRowHeight() const;
    float smallHeightDividerRowHeight() const;
    float settingsAboutRowHeight() const;
    float comboRowHeight() const;
    float textImageRowHeight() const;
    float textImageNoThumbnailRowHeight() const;
    float oneLineWithThumbRowHeight() const;
    float twoLineRowHeight() const { return oneLineWithThumbRowHeight(); }
    float listIconHeight() const { return oneLineWithThumbRowHeight(); }
    float paragraphRowHeight() const;
    // The left inset; the right one goes to `rightInset` when given.
    float textMenuItemLeftInsetAndRightInset(float* rightInset = nullptr) const;
    float textMenuItemLeftInsetFromOuterMenuEdge() const;
    float roundRectCornerRadius() const;
    float thinBorderWidth() const;
    float minimumHorizontalTextLayerSpacing() const;
    pf::Size downsampleSize() const;
    pf::Rect actionSafeFrame() const;
    pf::Rect titleSafeFrame() const;
    pf::Rect centeredMenuHeaderFrameForMasterFrame(const pf::Rect& masterFrame) const;

    // Sizes on the main screen (its drawing bounds, not the interface size).
    pf::Size mainMenuVerticalDividerSize() const;
    pf::Size verticalDividerSize() const;
    pf::Size mainMenuAppTileShadowSize() const;
    pf::Rect brandImageFrame() const;
    float heightForDownloadItemRow() const;

    // Constants.
    float minTitlePointSize() const { return 23; }
    float spinnerSizeToRowHeightRatio() const { return 0.75f; }
    float menuMinimumWidthFactor() const { return 0.344f; }
    float menuMaximumWidthFactor() const { return 0.65f; }
    float arrowSizeToRowHeightRatio() const { return 0.73f; }
    float previewDelayDuration() const { return 0.3f; }
    float osdTimeOutValue() const { return 2.5f; }
    float osdShortTimeOutValue() const { return 5; }
    float osdMediumTimeOutValue() const { return 15; }
    float osdLongTimeOutValue() const { return 30; }
    float menuTransitionDuration() const { return 0.25f; }
    float trickPlayFrameTransitionDuration() const { return 0.25f; }
    float pageLoadSpinnerDelay() const { return 2; }
    float dimValue() const { return 0.45f; }
    float slightDimValue() const { return 0.7f; }
    float textMenuItemHDBadgeIconScaleFactor() const { return 0.44f; }
    float textMenuItemHDBadgeIconInsetFactor() const { return 0.2f; }
    float textMenuDividerInset() const { return 0.05f; }
    int64_t paradeCountThreshold() const { return 3; }
    float storeRentalIconHorizontalOffset() const { return 0; }
    float storeRentalIconKerningFactor() const { return 0.05f; }
    float lumoraAccountSetupHorizontalOffset() const { return 0; }
    float lumoraAccountSetupKerningFactor() const { return 0.2f; }
    float lumoraAccountSetupScaleFactor() const { return 0.6f; }
    float wirelessIconHorizontalOffset() const { return 0; }
    float wirelessIconKerningFactor() const { return 0.2f; }
    float wirelessIconScaleFactor() const { return 0.6f; }
    float vimmeraIconOOBVerticalOffset() const { return 56; }
    float verticalSpacingOOB() const { return 11; }
    std::string truncationEllipsis() override { return "\xE2\x80\xA6"; }  // U+2026

    // Shelf geometry by collection type ("Movies", "TV Shows", "Music", "Screenshots" ...).
    float shelfHeightForCollectionTypeFeaturedRelatedShowTitleAndSubtitleShowAllTitles(
        const std::string& collectionType, bool featured, bool related, bool showTitleAndSubtitle,
        bool showAllTitles) const;
    float shelfHorizontalGapForCollectionTypeFeaturedRelatedShowTitleAndSubtitleShowAllTitles(
        const std::string& collectionType, bool featured, bool related, bool showTitleAndSubtitle,
        bool showAllTitles) const;
    float shelfCoverflowMarginForCollectionTypeFeaturedRelatedShowTitleAndSubtitleShowAllTitles(
        const std::string& collectionType, bool featured, bool related, bool showTitleAndSubtitle,
        bool showAllTitles) const;
    float shelfReflectionAmountForCollectionTypeFeaturedShowTitleAndSubtitleShowAllTitlesRelated(
        const std::string& collectionType, bool featured, bool showTitleAndSubtitle, bool showAllTitles,
        bool related) const;
    float shelfReflectionBaselineForCollectionTypeFeaturedTopShelfRelatedShowTitleAndSubtitleShowAllTitles(
        const std::string& collectionType, bool featured, bool topShelf, bool related,
        bool showTitleAndSubtitle, bool showAllTitles) const;
    int64_t shelfColumnCountForCollectionTypeFeaturedRelatedMoreInfoContentShowTitleAndSubtitleShowAllTitles(
        const std::string& collectionType, bool featured, bool related, bool moreInfoContent,
        bool showTitleAndSubtitle, bool showAllTitles) const;
    bool shelfScrollabilityForCollectionTypeFeaturedShowTitleAndSubtitleShowAllTitles(
        const std::string& collectionType, bool featured, bool showTitleAndSubtitle,
        bool showAllTitles) const;

    // Tests: the shared image cache, from name or URL string to image.
    const pf::Value& _cachedImagesForTesting() const { return _cachedImages; }

private:
    ~GXThemeInfo() override;

    pf::Ref<KRXImage> labelled(pf::Ref<KRXImage> image, const std::string& label);
    pf::Ref<KRXImage> imageFromLoader(const std::string& name);
    std::vector<pf::Ref<KRXImage>> progressBarParts(const char* left, const char* fill, const char* right);
    pf::Ref<KRXImage> loadLocalizedDataImage(const std::string& fileName);
    pf::Ref<KRXImage> drawRatingBadge(const std::string& text) const;

    pf::Size _size;
    pf::Value _ratingsImages;      // upper-cased rating text -> image; made on first use
    pf::Value _starRatingsImages;  // star-rating key -> image; made on first use
    pf::Value _cachedImages = pf::Value::dictionary();
};

// A dimmed row or control: the layer multiplied by the theme's dim value, or its filters cleared.
void GXSetLayerDimmed(PFLayer& layer, bool dimmed);
