#pragma once

// The kit's classes of view elements. Most differ from their base only by their property table
// (LKElementClasses.cpp), so they are declared together here.

#include "platform/markupkit/LKViewElement.h"

#define LK_ELEMENT_CLASS_BODY                                                              \
public:                                                                                     \
    static const LKViewElementClass& elementClass();                                        \
    const LKViewElementClass& viewElementClass() const override { return elementClass(); }

#define LK_ELEMENT_CLASS(Name, Base) \
    class Name : public Base {       \
        LK_ELEMENT_CLASS_BODY        \
    };

// A run of a text element's attributed string: a UTF-16 range and the attributes over it.
struct LKAttributeRun {
    size_t location = 0;
    size_t length = 0;
    pf::Value attributes;
};

// Titles, subtitles, descriptions and the other texts.
class LKTextElement : public LKViewElement {
    LK_ELEMENT_CLASS_BODY
    // The plain text, spans included.
    std::string string() const { return textContent(); }
    // The attributed form: each span's range carries LKTextElementAttributeSpan.
    std::vector<LKAttributeRun> text() const;
    int64_t maxLines() const { return valueForProperty("maxLines").intValue(-1); }
    int64_t alignment() const { return valueForProperty("alignment").intValue(); }
    std::string accessibilityText() const override;
};

class LKImageElement : public LKViewElement {
    LK_ELEMENT_CLASS_BODY
    pf::URL url() const { return urlForProperty("url"); }
    pf::URL placeholderURL() const { return urlForProperty("placeholderURL"); }
    double width() const { return numberForProperty("width"); }
    double height() const { return numberForProperty("height"); }
};

class LKSectionElement : public LKViewElement {
    LK_ELEMENT_CLASS_BODY
    // The elements of the section, in order, its header left out.
    std::vector<pf::Ref<LKViewElement>> items() const;
};

// The base of shelf, grid, carousel, list and menu bar.
class LKCollectionElement : public LKViewElement {
    LK_ELEMENT_CLASS_BODY
    // The section children, or, when there are none, one section of the item children.
    std::vector<pf::Ref<LKSectionElement>> sections() const;

private:
    mutable std::mutex _sectionLock;
    mutable pf::Ref<LKSectionElement> _implicitSection;
};

// The base of video and audio.
class LKMediaElement : public LKViewElement {
    LK_ELEMENT_CLASS_BODY
    pf::URL url() const { return urlForProperty("url"); }
};

class LKAppDOMPlayer;

// A template that plays its media elements.
class LKPlaylistElement : public LKViewElement {
    LK_ELEMENT_CLASS_BODY
    // Made on first use, then the same for the element's life.
    pf::Ref<LKAppDOMPlayer> player() const;
    // The media elements, in order.
    std::vector<pf::Ref<LKMediaElement>> items() const;

private:
    mutable std::mutex _playerLock;
    mutable pf::Ref<LKAppDOMPlayer> _player;
};

LK_ELEMENT_CLASS(LKActivityIndicatorElement, LKViewElement)
LK_ELEMENT_CLASS(LKAssetElement, LKViewElement)
LK_ELEMENT_CLASS(LKAudioElement, LKMediaElement)
LK_ELEMENT_CLASS(LKBackgroundElement, LKViewElement)
LK_ELEMENT_CLASS(LKBadgeElement, LKViewElement)
LK_ELEMENT_CLASS(LKButtonElement, LKViewElement)
LK_ELEMENT_CLASS(LKCarouselElement, LKCollectionElement)
LK_ELEMENT_CLASS(LKCheckMarkElement, LKViewElement)
LK_ELEMENT_CLASS(LKCollectionListElement, LKViewElement)
LK_ELEMENT_CLASS(LKColumnCollectionElement, LKViewElement)
LK_ELEMENT_CLASS(LKColumnElement, LKViewElement)
LK_ELEMENT_CLASS(LKColumnItemLockupElement, LKViewElement)
LK_ELEMENT_CLASS(LKColumnTemplate, LKViewElement)
LK_ELEMENT_CLASS(LKDialogTemplate, LKViewElement)
LK_ELEMENT_CLASS(LKDocumentBannerElement, LKViewElement)
LK_ELEMENT_CLASS(LKGalleryTemplate, LKViewElement)
LK_ELEMENT_CLASS(LKGridElement, LKCollectionElement)
LK_ELEMENT_CLASS(LKHeadElement, LKViewElement)
LK_ELEMENT_CLASS(LKHeaderElement, LKViewElement)
LK_ELEMENT_CLASS(LKListElement, LKCollectionElement)
LK_ELEMENT_CLASS(LKListItemLockupElement, LKViewElement)
LK_ELEMENT_CLASS(LKListTemplate, LKViewElement)
LK_ELEMENT_CLASS(LKLoadingTemplate, LKViewElement)
LK_ELEMENT_CLASS(LKLockupElement, LKViewElement)
LK_ELEMENT_CLASS(LKMainTemplate, LKViewElement)
LK_ELEMENT_CLASS(LKMenuBarElement, LKCollectionElement)
LK_ELEMENT_CLASS(LKMenuBarTemplate, LKViewElement)
LK_ELEMENT_CLASS(LKMenuItemElement, LKViewElement)
LK_ELEMENT_CLASS(LKOrdinalElement, LKViewElement)
LK_ELEMENT_CLASS(LKProgressIndicatorElement, LKViewElement)
LK_ELEMENT_CLASS(LKShelfElement, LKCollectionElement)
LK_ELEMENT_CLASS(LKShowcaseTemplate, LKViewElement)
LK_ELEMENT_CLASS(LKSlideshowElement, LKViewElement)
LK_ELEMENT_CLASS(LKStackTemplate, LKViewElement)
LK_ELEMENT_CLASS(LKTimelineElement, LKViewElement)
LK_ELEMENT_CLASS(LKTimelineEventElement, LKViewElement)
LK_ELEMENT_CLASS(LKVideoElement, LKMediaElement)

#undef LK_ELEMENT_CLASS
#undef LK_ELEMENT_CLASS_BODY
