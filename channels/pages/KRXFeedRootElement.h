#pragma once

#include "channels/pages/KRXFeedElement.h"
#include "platform/foundation/URL.h"

class KRXFeedStylesElement;

// The base of every element that can stand first in a page's body.
class KRXFeedRootElement : public KRXFeedElement {
public:
    KRXFeedRootElement(const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
                       KRXFeedElement* parent);
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent);

    bool isVolatile() const { return _isVolatile; }
    const std::optional<std::string>& onVolatileReload() const { return _onVolatileReload; }
    // Where the page came from; none for a page a script built.
    const std::optional<pf::URL>& originalURL() const { return _originalURL; }
    void setOriginalURL(std::optional<pf::URL> url) { _originalURL = std::move(url); }
    pf::Ref<KRXFeedDocument> owner() const;
    void setOwner(const pf::Ref<KRXFeedDocument>& owner);
    // Seconds between refreshes; -1 when the page asks for none.
    float refreshInterval() const { return _refreshInterval; }
    const std::optional<std::string>& onRefresh() const { return _onRefresh; }
    const pf::Ref<KRXFeedStylesElement>& styles() const { return _styles; }

    pf::Ref<KRXFeedDocument> ownerDocument() const override;

protected:
    ~KRXFeedRootElement() override;

private:
    bool _isVolatile;
    std::optional<std::string> _onVolatileReload;
    std::optional<pf::URL> _originalURL;
    pf::Weak<KRXFeedDocument> _owner;
    float _refreshInterval;
    std::optional<std::string> _onRefresh;
    pf::Ref<KRXFeedStylesElement> _styles;
};
