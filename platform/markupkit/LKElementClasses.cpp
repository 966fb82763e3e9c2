/*
 * Describes the element classes to the rest of the kit and implements the few accessors that a
 * table row cannot express. Each elementClass() returns one lasting descriptor with the class
 * name, a link to the base class's descriptor, the rows the class adds and a function that makes
 * an instance. The accessors at the end compute their results from the element's children and
 * attributes. Two of them, the implicit section and the playlist's player, make an object on first
 * use and keep it under a lock, so that later callers get the same one.
 */
#include "platform/markupkit/LKElementClasses.h"

#include "platform/markupkit/LKAppDOMPlayer.h"
#include "platform/markupkit/LKElementNames.h"
#include "platform/markupkit/LKViewElementFactory.h"

// The property tables: one row per property a screen reads, with where the document keeps it.
// Element-valued properties name the child elements they are made of; scalars the attribute.

namespace {

using K = LKPropertyKind;

// Rows many element classes share.
const LKPropertySpec kTitle{"title", LKElementKeyTitle, K::Element, {}};
// A row reads from left to right: the property's name, the child element or attribute it comes
// from, the kind that says how to read it, and a value of the matching type. The first two often
// differ, as with descriptionText here or url, which comes from the `src` attribute.
const LKPropertySpec kSubtitle{"subtitle", LKElementKeySubtitle, K::Element, {}};
const LKPropertySpec kDescription{"descriptionText", LKElementKeyDescription, K::Element, {}};
const LKPropertySpec kImage{"image", LKElementKeyImg, K::Element, {}};
// Names the same child element as kImage but with kind Elements, for a list instead of a single
// element. A class can therefore carry both rows, as LKBackgroundElement and LKLockupElement do.
const LKPropertySpec kImages{"images", LKElementKeyImg, K::Elements, {}};
const LKPropertySpec kHeader{"header", LKElementKeyHeader, K::Element, {}};
const LKPropertySpec kBackground{"background", LKElementKeyBackground, K::Element, {}};
const LKPropertySpec kBanner{"banner", LKElementKeyDocumentBanner, K::Element, {}};
// The same child element as kBanner under a second property name. The gallery, list, showcase and
// stack templates carry both rows, while LKMainTemplate has kBanner alone, so a change to the
// source has to be made in both.
const LKPropertySpec kDocumentBanner{"documentBanner", LKElementKeyDocumentBanner, K::Element, {}};
const LKPropertySpec kRelatedContent{"relatedContent", LKElementKeyRelatedContent, K::Element, {}};
const LKPropertySpec kBadges{"badges", LKElementKeyBadge, K::Elements, {}};
const LKPropertySpec kDecorationImages{"decorationImages", LKElementKeyDecorationImage, K::Elements, {}};
const LKPropertySpec kDecorationLabel{"decorationLabel", LKElementKeyDecorationLabel, K::Element, {}};
// Integer rows spell out int64_t and number rows write 0.0, so that the value has the type its
// kind calls for; a plain 0 would be an int.
const LKPropertySpec kType{"type", "type", K::Integer, int64_t(0)};
const LKPropertySpec kWidth{"width", "width", K::Number, 0.0};
const LKPropertySpec kHeight{"height", "height", K::Number, 0.0};
const LKPropertySpec kBoundingBoxWidth{"boundingBoxWidth", "boundingBoxWidth", K::Number, 0.0};
const LKPropertySpec kBoundingBoxHeight{"boundingBoxHeight", "boundingBoxHeight", K::Number, 0.0};
const LKPropertySpec kURL{"url", "src", K::URL, {}};

}  // namespace

// Defines Name::elementClass(). The static local is built on the first call, once even if threads
// race for it, and its initializer calls the base's elementClass(), so a base descriptor exists
// before those that point to it. The rows are variadic because braces do not keep the preprocessor
// from splitting at commas; __VA_ARGS__ puts them together again. With no rows the list is empty:
// LKAudioElement gets its own name, a link to LKMediaElement's descriptor and nothing added. The
// first call has to come after the row constants above are initialized.
#define LK_DEFINE_ELEMENT_CLASS(Name, Base, ...)                        \
    const LKViewElementClass& Name::elementClass() {                    \
        static const LKViewElementClass cls{#Name, &Base::elementClass(), \
                                            {__VA_ARGS__},              \
                                            [] { return pf::make<Name>(); }}; \
        return cls;                                                     \
    }

// A class lists just the rows it adds and reaches the others through its base link.
// LKOrdinalElement, for one, adds none and points to this descriptor, while LKGridElement adds its
// counts and row width to the header and sections of LKCollectionElement. The base named here has
// to agree with the C++ base class, or the descriptor chain and the casts in the accessors below
// would disagree.
LK_DEFINE_ELEMENT_CLASS(LKTextElement, LKViewElement,
                        {"maxLines", "maxLines", K::Integer, int64_t(-1)},
                        {"alignment", "textAlign", K::Alignment, int64_t(0)},
                        {"color", "color", K::Color, {}})

LK_DEFINE_ELEMENT_CLASS(LKImageElement, LKViewElement, kURL,
                        {"placeholderURL", "placeholder", K::URL, {}}, kWidth, kHeight,
                        {"fill", "fill", K::Integer, int64_t(0)},
                        {"borderColor", "borderColor", K::Color, {}},
                        {"reflect", "reflect", K::Boolean, false})

LK_DEFINE_ELEMENT_CLASS(LKSectionElement, LKViewElement, kHeader)

LK_DEFINE_ELEMENT_CLASS(LKCollectionElement, LKViewElement, kHeader,
                        {"sections", LKElementKeySection, K::Elements, {}})

LK_DEFINE_ELEMENT_CLASS(LKMediaElement, LKViewElement, kURL, kTitle, kSubtitle, kDescription, kImage,
                        kRelatedContent, kType,
                        {"mediaType", "mediaType", K::String, ""},
                        {"adamID", "adamID", K::String, ""},
                        {"serviceID", "serviceID", K::String, ""},
                        {"duration", "duration", K::Number, 0.0},
                        {"bookmarkTime", "bookmarkTime", K::Number, 0.0},
                        {"timelines", LKElementKeyTimeline, K::Elements, {}})

LK_DEFINE_ELEMENT_CLASS(LKActivityIndicatorElement, LKViewElement, kTitle)
LK_DEFINE_ELEMENT_CLASS(LKAssetElement, LKViewElement, kURL, kTitle, kDescription, kImage)
LK_DEFINE_ELEMENT_CLASS(LKAudioElement, LKMediaElement)
LK_DEFINE_ELEMENT_CLASS(LKBackgroundElement, LKViewElement, kImage, kImages,
                        {"audio", LKElementKeyAudio, K::Element, {}},
                        {"transitionInterval", "transitionInterval", K::Number, 0.0})
LK_DEFINE_ELEMENT_CLASS(LKBadgeElement, LKViewElement, kURL, kWidth, kHeight)
LK_DEFINE_ELEMENT_CLASS(LKButtonElement, LKViewElement, kTitle,
                        {"text", LKElementKeyText, K::Element, {}}, kBadges)
LK_DEFINE_ELEMENT_CLASS(LKCarouselElement, LKCollectionElement,
                        {"allowedCarouselLayouts", "allowedCarouselLayouts", K::String, ""},
                        {"selectedIndex", "selectedIndex", K::Integer, int64_t(0)},
                        {"cyclesItems", "cyclesItems", K::Boolean, false})
LK_DEFINE_ELEMENT_CLASS(LKCheckMarkElement, LKViewElement)
LK_DEFINE_ELEMENT_CLASS(LKCollectionListElement, LKViewElement,
                        {"collections", "", K::Collections, {}})
LK_DEFINE_ELEMENT_CLASS(LKColumnCollectionElement, LKViewElement,
                        {"columns", LKElementKeyColumn, K::Elements, {}})
LK_DEFINE_ELEMENT_CLASS(LKColumnElement, LKViewElement, kHeader,
                        {"items", LKElementKeyColumnItemLockup, K::Elements, {}})
LK_DEFINE_ELEMENT_CLASS(LKColumnItemLockupElement, LKViewElement, kTitle, kSubtitle, kImage)
LK_DEFINE_ELEMENT_CLASS(LKColumnTemplate, LKViewElement, kBackground, kHeader,
                        {"columnCollection", LKElementKeyColumnCollection, K::Element, {}})
LK_DEFINE_ELEMENT_CLASS(LKDialogTemplate, LKViewElement, kTitle, kDescription, kType)
LK_DEFINE_ELEMENT_CLASS(LKDocumentBannerElement, LKViewElement, kTitle, kSubtitle, kDescription, kImage,
                        kImages, kBackground,
                        {"buttons", LKElementKeyButton, K::Elements, {}},
                        {"isFixed", "fixed", K::Boolean, false})
LK_DEFINE_ELEMENT_CLASS(LKGalleryTemplate, LKViewElement, kBackground, kBanner, kDocumentBanner,
                        {"collectionList", LKElementKeyCollectionList, K::Element, {}},
                        {"grid", LKElementKeyGrid, K::Element, {}})
LK_DEFINE_ELEMENT_CLASS(LKGridElement, LKCollectionElement,
                        {"columnCount", "columnCount", K::Integer, int64_t(0)},
                        {"rowCount", "rowCount", K::Integer, int64_t(0)},
                        {"rowWidth", "rowWidth", K::Number, 0.0},
                        {"isPaged", "isPaged", K::Boolean, false})
LK_DEFINE_ELEMENT_CLASS(LKHeadElement, LKViewElement)
LK_DEFINE_ELEMENT_CLASS(LKHeaderElement, LKViewElement, kTitle, kSubtitle, kDescription, kImage,
                        {"separator", "separator", K::Integer, int64_t(-1)})
LK_DEFINE_ELEMENT_CLASS(LKListElement, LKCollectionElement, kRelatedContent,
                        {"listAlignment", "listAlignment", K::Integer, int64_t(0)},
                        {"isLeftAligned", "leftAligned", K::Boolean, false})
LK_DEFINE_ELEMENT_CLASS(LKListItemLockupElement, LKViewElement, kTitle, kSubtitle, kImage, kImages,
                        kDecorationImages, kDecorationLabel, kRelatedContent, kBoundingBoxWidth,
                        kBoundingBoxHeight)
LK_DEFINE_ELEMENT_CLASS(LKListTemplate, LKViewElement, kBackground, kBanner, kDocumentBanner, kHeader,
                        {"list", LKElementKeyList, K::Element, {}})
LK_DEFINE_ELEMENT_CLASS(LKLoadingTemplate, LKViewElement,
                        {"activityIndicator", LKElementKeyActivityIndicator, K::Element, {}})
LK_DEFINE_ELEMENT_CLASS(LKLockupElement, LKViewElement, kTitle, kSubtitle, kDescription, kImage, kImages,
                        kBadges, kDecorationLabel, kRelatedContent, kBoundingBoxWidth, kBoundingBoxHeight,
                        {"fullscreenImage", LKElementKeyFullscreenImg, K::Element, {}},
                        {"overlays", LKElementKeyOverlays, K::Element, {}},
                        {"ordinal", LKElementKeyOrdinal, K::Element, {}},
                        {"progressIndicator", LKElementKeyProgressIndicator, K::Element, {}},
                        {"autoHighlightIdentifier", "autoHighlight", K::String, {}})
LK_DEFINE_ELEMENT_CLASS(LKMainTemplate, LKViewElement, kBackground, kBanner,
                        {"menuBar", LKElementKeyMenuBar, K::Element, {}},
                        {"logo", LKElementKeyLogo, K::Element, {}})
LK_DEFINE_ELEMENT_CLASS(LKMenuBarElement, LKCollectionElement)
LK_DEFINE_ELEMENT_CLASS(LKMenuBarTemplate, LKViewElement, kBackground,
                        {"menuBar", LKElementKeyMenuBar, K::Element, {}})
LK_DEFINE_ELEMENT_CLASS(LKMenuItemElement, LKViewElement, kTitle,
                        {"menuTitle", "menuTitle", K::String, ""})
LK_DEFINE_ELEMENT_CLASS(LKOrdinalElement, LKTextElement)
LK_DEFINE_ELEMENT_CLASS(LKPlaylistElement, LKViewElement,
                        {"items", "", K::Elements, {}})
LK_DEFINE_ELEMENT_CLASS(LKProgressIndicatorElement, LKViewElement,
                        {"value", "value", K::Number, 0.0})
LK_DEFINE_ELEMENT_CLASS(LKShelfElement, LKCollectionElement,
                        {"columnCount", "columnCount", K::Integer, int64_t(0)},
                        {"isCentered", "centered", K::Boolean, false},
                        {"rowHeight", "rowHeight", K::String, ""},
                        {"itemHeight", "itemHeight", K::String, ""})
LK_DEFINE_ELEMENT_CLASS(LKShowcaseTemplate, LKViewElement, kBackground, kBanner, kDocumentBanner,
                        {"carousel", LKElementKeyCarousel, K::Element, {}},
                        {"mode", "mode", K::String, LKShowcaseModeShowcase})
LK_DEFINE_ELEMENT_CLASS(LKSlideshowElement, LKViewElement, kImages,
                        {"assets", LKElementKeyAsset, K::Elements, {}},
                        {"audio", LKElementKeyAudio, K::Element, {}},
                        {"transition", "transition", K::String, ""},
                        {"transitionInterval", "transitionInterval", K::Number, 0.0})
LK_DEFINE_ELEMENT_CLASS(LKStackTemplate, LKViewElement, kBackground, kBanner, kDocumentBanner,
                        {"collectionList", LKElementKeyCollectionList, K::Element, {}})
LK_DEFINE_ELEMENT_CLASS(LKTimelineElement, LKViewElement,
                        {"timelineType", "timelineType", K::String, ""},
                        {"events", LKElementKeyTimelineEvent, K::Elements, {}})
LK_DEFINE_ELEMENT_CLASS(LKTimelineEventElement, LKViewElement, kTitle, kDescription, kImage,
                        {"startTime", "startTime", K::Number, 0.0},
                        {"endTime", "endTime", K::Number, 0.0})
LK_DEFINE_ELEMENT_CLASS(LKVideoElement, LKMediaElement)

std::vector<LKAttributeRun> LKTextElement::text() const {
    // One run per span, in the order of spanRanges(). A single span at location 3 with length 4
    // gives the one run {3, 4}, marked with the span attribute; text outside spans has no run, and
    // without spans the result is empty.
    std::vector<LKAttributeRun> runs;
    for (const auto& [location, length] : spanRanges()) {
        runs.push_back({location, length, pf::Value::dictionary({{LKTextElementAttributeSpan, true}})});
    }
    return runs;
}

std::string LKTextElement::accessibilityText() const {
    // The attribute, when there is one, takes the place of the element's own text.
    if (auto text = attributeValueForName("accessibilityText")) return *text;
    return string();
}

std::vector<pf::Ref<LKViewElement>> LKSectionElement::items() const {
    std::vector<pf::Ref<LKViewElement>> items;
    for (const auto& child : children()) {
        // The header is told apart by its element name, and what remains keeps document order: a
        // header followed by two lockups gives two items.
        if (child->elementName() != LKElementKeyHeader) items.push_back(child);
    }
    return items;
}

std::vector<pf::Ref<LKSectionElement>> LKCollectionElement::sections() const {
    std::vector<pf::Ref<LKSectionElement>> sections;
    for (const auto& child : children()) {
        // One explicit section is enough to decide the result: in a collection with a header, a
        // section and a loose lockup, the section alone is returned and the lockup appears nowhere
        // in it.
        if (auto section = pf::dynamicCast<LKSectionElement>(child)) sections.push_back(section);
    }
    if (!sections.empty()) return sections;

    // A collection written without sections holds its items directly; the kit makes the one
    // section once, so that it stays the same object as long as the collection does.
    std::lock_guard lock(_sectionLock);
    // Making and filling the section under the lock means that a second thread cannot get it
    // before it has its contents and children, nor make another.
    if (!_implicitSection) {
        _implicitSection = pf::make<LKSectionElement>();
        Contents contents;
        contents.name = LKElementKeySection;
        // The type comes from the factory's lookup by name, so the made section carries the type
        // registered for the section element.
        contents.type = LKViewElementFactory::sharedInstance()->elementTypeForElementName(LKElementKeySection);
        contents.documentURL = documentURL();
        _implicitSection->setContents(std::move(contents));
        std::vector<pf::Ref<LKViewElement>> items;
        for (const auto& child : children()) {
            // The header stays with the collection and is not an item. The section refers to the
            // same child elements the collection holds, not to copies, and is filled only this
            // once.
            if (child->elementName() != LKElementKeyHeader) items.push_back(child);
        }
        _implicitSection->setChildren(std::move(items));
    }
    // Added even when it has no items, so a collection without children still gives one empty
    // section and the result is never empty.
    sections.push_back(_implicitSection);
    return sections;
}

pf::Ref<LKAppDOMPlayer> LKPlaylistElement::player() const {
    std::lock_guard lock(_playerLock);
    // Made on first use and then kept, so that callers share one player and its current item. The
    // cast is there because this method is const while the player is given a non-const playlist.
    if (!_player) _player = pf::make<LKAppDOMPlayer>(pf::Ref<LKPlaylistElement>(const_cast<LKPlaylistElement*>(this)));
    return _player;
}

std::vector<pf::Ref<LKMediaElement>> LKPlaylistElement::items() const {
    std::vector<pf::Ref<LKMediaElement>> items;
    for (const auto& child : children()) {
        // The cast also accepts classes derived from LKMediaElement, such as those for audio and
        // video. Other children are skipped, so an index here is not a child index: for a video, a
        // title and an audio element, the audio is item 1 but child 2.
        if (auto media = pf::dynamicCast<LKMediaElement>(child)) items.push_back(media);
    }
    return items;
}
