#pragma once

#include "channels/pages/KRXFeedElement.h"

class KRXFeedImageElement;

// The page elements "overlay" and "superShowcaseOverlay": the texts, colours, pictures and
// placement of an overlay laid over a poster or showcase item. Colours stay text here; the
// control that draws the overlay reads them.
class KRXFeedOverlayElement : public KRXFeedElement {
    KRX_FEED_ELEMENT(KRXFeedOverlayElement, KRXFeedElement)

    const std::optional<std::string>& backgroundColor() const { return _backgroundColor; }
    const std::optional<std::string>& position() const { return _position; }
    // "large" when the page gives none or an empty one.
    const std::string& size() const { return _size; }
    const std::optional<std::string>& textAlignment() const { return _textAlignment; }
    const pf::Ref<KRXFeedImageElement>& backgroundImage() const { return _backgroundImage; }
    const pf::Ref<KRXFeedImageElement>& image() const { return _image; }
    const pf::Ref<KRXFeedImageElement>& badge() const { return _badge; }
    const std::optional<std::string>& title() const { return _title; }
    const std::optional<std::string>& titleColor() const { return _titleColor; }
    const std::optional<std::string>& subtitle() const { return _subtitle; }
    const std::optional<std::string>& subtitleColor() const { return _subtitleColor; }

    // The share of its container the overlay covers; smaller inside a super showcase, whose
    // items are smaller than the posters the sizes were chosen for.
    float sizeAsPercentage() const;

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _backgroundColor;
    std::optional<std::string> _position;
    std::string _size = "large";
    std::optional<std::string> _textAlignment;
    pf::Ref<KRXFeedImageElement> _backgroundImage;
    pf::Ref<KRXFeedImageElement> _image;
    pf::Ref<KRXFeedImageElement> _badge;
    std::optional<std::string> _title;
    std::optional<std::string> _titleColor;
    std::optional<std::string> _subtitle;
    std::optional<std::string> _subtitleColor;
};
