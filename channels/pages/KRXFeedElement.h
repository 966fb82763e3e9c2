#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <vector>

class KRXFeedDocument;
class KRXFeedMerchant;
class KRXXMLElement;

// One element of a channel page. Each element class reads its XML element once, in its
// constructor, and is read afterwards; children are held strongly, the parent weakly.
class KRXFeedElement : public pf::Object {
public:
    KRXFeedElement(const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
                   KRXFeedElement* parent);

    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,
        KRXFeedElement* parent);

    const std::optional<std::string>& identifier() const { return _identifier; }
    // The element's own merchant, else the nearest ancestor's.
    virtual pf::Ref<KRXFeedMerchant> merchant() const;
    const std::string& type() const { return _type; }
    pf::Ref<KRXFeedElement> parent() const { return _parent.strongRef(); }
    // Script texts by event name ("onSelect", "onPlay", "onHoldSelect"); null when none is set.
    const pf::Value& eventHandlerScripts() const { return _eventHandlerScripts; }
    const std::optional<std::string>& accessibilityLabel() const { return _accessibilityLabel; }
    virtual pf::Ref<KRXFeedDocument> ownerDocument() const;

    // Climbs the parent chain, each level putting its type in front of the key path, until an
    // element that keeps page styles answers; null when none does.
    virtual pf::Value _stylesForKeyPath(const std::optional<std::string>& keyPath) const;

    std::string description() const override;

protected:
    ~KRXFeedElement() override;

    // A child element built through the factory with this element as its parent.
    pf::Ref<KRXFeedElement> elementForChild(const KRXXMLElement& child);
    // The first child element of the named wrapper child, built; null when there is none.
    pf::Ref<KRXFeedElement> elementForFirstChildOf(const KRXXMLElement& element,
                                                   const std::string& wrapper);
    // Every child element of the named wrapper child that the factory knows, in order.
    std::vector<pf::Ref<KRXFeedElement>> elementsForChildrenOf(const KRXXMLElement& element,
                                                               const std::string& wrapper);

private:
    std::optional<std::string> _identifier;
    pf::Ref<KRXFeedMerchant> _merchant;
    std::string _type;
    pf::Weak<KRXFeedElement> _parent;
    pf::Value _eventHandlerScripts;
    std::optional<std::string> _accessibilityLabel;
};
