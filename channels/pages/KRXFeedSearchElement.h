#pragma once

#include "channels/pages/KRXFeedHeaderElement.h"
#include "channels/pages/KRXFeedRootElement.h"

// The page "search".
class KRXFeedSearchElement : public KRXFeedRootElement {
    KRX_FEED_ELEMENT(KRXFeedSearchElement, KRXFeedRootElement)

    const pf::Ref<KRXFeedHeaderElement>& header() const { return _header; }
    void setHeader(pf::Ref<KRXFeedHeaderElement> value) { _header = std::move(value); }
    const std::optional<std::string>& baseURL() const { return _baseURL; }
    void setBaseURL(std::optional<std::string> value) { _baseURL = std::move(value); }
    bool showPreview() const { return _showPreview; }
    void setShowPreview(bool value) { _showPreview = value; }
    bool searchesEmptyString() const { return _searchesEmptyString; }
    void setSearchesEmptyString(bool value) { _searchesEmptyString = value; }

protected:
    void appendOwnFields(KRXFeedFields& fields) const override;
    void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const override;

private:
    pf::Ref<KRXFeedHeaderElement> _header;
    std::optional<std::string> _baseURL;
    bool _showPreview = false;
    bool _searchesEmptyString = false;
};
