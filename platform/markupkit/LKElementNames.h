#pragma once

// The element names of the markup vocabulary; each constant's value is the name as it stands in a
// document.
inline constexpr const char* LKElementKeyActivityIndicator = "activityIndicator";
inline constexpr const char* LKElementKeyAsset = "asset";
inline constexpr const char* LKElementKeyAudio = "audio";
inline constexpr const char* LKElementKeyBackground = "background";
inline constexpr const char* LKElementKeyBadge = "badge";
inline constexpr const char* LKElementKeyButton = "button";
inline constexpr const char* LKElementKeyCarousel = "carousel";
inline constexpr const char* LKElementKeyCheckMark = "checkMark";
inline constexpr const char* LKElementKeyCollectionList = "collectionList";
inline constexpr const char* LKElementKeyColumnCollection = "columnCollection";
inline constexpr const char* LKElementKeyColumn = "column";
inline constexpr const char* LKElementKeyColumnItemLockup = "columnItemLockup";
inline constexpr const char* LKElementKeyColumnTemplate = "columnTemplate";
inline constexpr const char* LKElementKeyDialogTemplate = "dialogTemplate";
inline constexpr const char* LKElementKeyDocumentBanner = "documentBanner";
inline constexpr const char* LKElementKeyGalleryTemplate = "galleryTemplate";
inline constexpr const char* LKElementKeyGrid = "grid";
inline constexpr const char* LKElementKeyHead = "head";
inline constexpr const char* LKElementKeyHeader = "header";
inline constexpr const char* LKElementKeyDecorationImage = "decorationImage";
inline constexpr const char* LKElementKeyFullscreenImg = "fullscreenImg";
inline constexpr const char* LKElementKeyImg = "img";
inline constexpr const char* LKElementKeyLogo = "logo";
inline constexpr const char* LKElementKeyList = "list";
inline constexpr const char* LKElementKeyListItemLockup = "listItemLockup";
inline constexpr const char* LKElementKeyListTemplate = "listTemplate";
inline constexpr const char* LKElementKeyLoadingTemplate = "loadingTemplate";
inline constexpr const char* LKElementKeyLockup = "lockup";
inline constexpr const char* LKElementKeyMainTemplate = "mainTemplate";
inline constexpr const char* LKElementKeyMenuBar = "menuBar";
inline constexpr const char* LKElementKeyMenuBarTemplate = "menuBarTemplate";
inline constexpr const char* LKElementKeyMenuItem = "menuItem";
inline constexpr const char* LKElementKeyOrdinal = "ordinal";
inline constexpr const char* LKElementKeyOverlays = "overlays";
inline constexpr const char* LKElementKeyPlaylist = "playlist";
inline constexpr const char* LKElementKeyProgressIndicator = "progressIndicator";
inline constexpr const char* LKElementKeySection = "section";
inline constexpr const char* LKElementKeyShelf = "shelf";
inline constexpr const char* LKElementKeyShowcaseTemplate = "showcaseTemplate";
inline constexpr const char* LKElementKeySlideshow = "slideshow";
inline constexpr const char* LKElementKeyStackTemplate = "stackTemplate";
inline constexpr const char* LKElementKeyCopyright = "copyright";
inline constexpr const char* LKElementKeyDecorationLabel = "decorationLabel";
inline constexpr const char* LKElementKeyDescription = "description";
inline constexpr const char* LKElementKeySubtitle = "subtitle";
inline constexpr const char* LKElementKeyText = "text";
inline constexpr const char* LKElementKeyTitle = "title";
inline constexpr const char* LKElementKeyTimeline = "timeline";
inline constexpr const char* LKElementKeyTimelineEvent = "timelineEvent";
inline constexpr const char* LKElementKeyVideo = "video";
inline constexpr const char* LKElementKeyRelatedContent = "relatedContent";
inline constexpr const char* LKElementKeyNavigationBar = "navigationBar";

// The root of every document and the inline run of a text element; neither is a view element.
inline constexpr const char* LKDocumentElementName = "document";
inline constexpr const char* LKSpanElementName = "span";

// Values of a showcase template's `mode`.
inline constexpr const char* LKShowcaseModeOneup = "oneup";
inline constexpr const char* LKShowcaseModeShowcase = "showcase";

// The attribute a text element's attributed string carries over the range of each span.
inline constexpr const char* LKTextElementAttributeSpan = "LKTextElementAttributeSpan";
