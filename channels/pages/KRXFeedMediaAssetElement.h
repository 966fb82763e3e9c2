/*
 * Holds what playable assets have in common: address, texts, rating, image and the XML node with
 * its document. Reading an element fills the fields, the accessors hand them out, and the two
 * append methods add them to the lists begun by the base class.
 */
#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "channels/pages/KRXFeedImageElement.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"

// The base of playable assets. It keeps the XML it was read from, so the asset can be handed to the
// channel's script again as that very element.
class KRXFeedMediaAssetElement : public KRXFeedElement {
    // Has to declare readXMLElement, since the class body does not and the method is defined out
    // of line.
    KRX_FEED_ELEMENT(KRXFeedMediaAssetElement, KRXFeedElement)

    const std::optional<std::string>& url() const { return _url; }
    void setUrl(std::optional<std::string> value) { _url = std::move(value); }
    const std::optional<std::string>& title() const { return _title; }
    void setTitle(std::optional<std::string> value) { _title = std::move(value); }
    const std::optional<std::string>& synopsis() const { return _synopsis; }
    void setSynopsis(std::optional<std::string> value) { _synopsis = std::move(value); }
    const std::optional<std::string>& rating() const { return _rating; }
    void setRating(std::optional<std::string> value) { _rating = std::move(value); }
    const std::optional<std::string>& ratingSystem() const { return _ratingSystem; }
    void setRatingSystem(std::optional<std::string> value) { _ratingSystem = std::move(value); }
    // Empty until a rating is read or set, which keeps "no rating" apart from rank 0.
    const std::optional<uint64_t>& ratingRank() const { return _ratingRank; }
    void setRatingRank(std::optional<uint64_t> value) { _ratingRank = std::move(value); }
    bool optimizeDownloadForHighLatency() const { return _optimizeDownloadForHighLatency; }
    void setOptimizeDownloadForHighLatency(bool value) { _optimizeDownloadForHighLatency = value; }
    const pf::Ref<KRXFeedImageElement>& image() const { return _image; }
    void setImage(pf::Ref<KRXFeedImageElement> value) { _image = std::move(value); }
    // Has no setter, unlike the document: the node changes only through reading.
    const pf::Ref<KRXXMLElement>& xml() const { return _xml; }
    const pf::Ref<KRXXMLDocument>& xmlDocument() const { return _xmlDocument; }
    void setXmlDocument(pf::Ref<KRXXMLDocument> value) { _xmlDocument = std::move(value); }

    // A missing synopsis and an empty one both come out as an empty string; use synopsis() to tell
    // them apart.
    std::string description() const override { return _synopsis.value_or(""); }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    std::optional<std::string> _url;
    std::optional<std::string> _title;
    std::optional<std::string> _synopsis;
    std::optional<std::string> _rating;
    std::optional<std::string> _ratingSystem;
    std::optional<uint64_t> _ratingRank;
    // Stays false if the page does not give the element.
    bool _optimizeDownloadForHighLatency = false;
    pf::Ref<KRXFeedImageElement> _image;
    pf::Ref<KRXXMLElement> _xml;
    pf::Ref<KRXXMLDocument> _xmlDocument;
};
