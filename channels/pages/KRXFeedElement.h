#pragma once

#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

// Declares an element class's class operation and its reading step.
#define KRX_FEED_ELEMENT(Class, Base)                                                            \
    using KRXFeedBaseClass = Base;                                                               \
                                                                                                 \
public:                                                                                          \
    using KRXFeedBaseClass::KRXFeedBaseClass;                                                    \
    static pf::Ref<KRXFeedElement> elementWithXMLElementMerchantParent(                          \
        const KRXXMLElement& element, const pf::Ref<KRXFeedMerchant>& merchant,                  \
        KRXFeedElement* parent) {                                                                \
        return buildElement<Class>(element, merchant, parent);                                   \
    }                                                                                            \
                                                                                                 \
protected:                                                                                       \
    ~Class() override = default;                                                                 \
    void readXMLElement(const KRXXMLElement& element) override;                                  \
                                                                                                 \
public:

class KRXFeedDocument;
using KRXFeedFields = std::vector<std::pair<std::string, std::string>>;
class KRXFeedMerchant;
class PFColor;
class KRXXMLElement;

// One element of a channel page. Each element class reads its XML element once, right after it
// is made (readXMLElement, base classes first), and is read afterwards; children are held
// strongly, the parent weakly. Reading after construction lets children built while a base class
// reads already reach the subclass's _stylesForKeyPath.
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

    // The element's fields by name, base classes first, and the elements it holds, in order:
    // what page dumps print.
    void appendFields(KRXFeedFields& fields) const;
    std::vector<pf::Ref<KRXFeedElement>> childElements() const;

protected:
    ~KRXFeedElement() override;

    // Each class adds its own fields and elements after its base's.
    virtual void appendOwnFields(KRXFeedFields& fields) const;
    virtual void appendChildElements(std::vector<pf::Ref<KRXFeedElement>>& children) const;

    // Reads this class's attributes and children; every override first calls its base's.
    virtual void readXMLElement(const KRXXMLElement& element);

    // Makes an element of class T and lets it read its XML element.
    template <typename T>
    static pf::Ref<KRXFeedElement> buildElement(const KRXXMLElement& element,
                                                const pf::Ref<KRXFeedMerchant>& merchant,
                                                KRXFeedElement* parent) {
        pf::Ref<T> made = pf::make<T>(element, merchant, parent);
        static_cast<KRXFeedElement&>(*made).readXMLElement(element);
        return made;
    }

    // The text of the first child of that name; none without the child.
    static std::optional<std::string> textOfChild(const KRXXMLElement& element,
                                                  const std::string& name);
    // The first child of that name, built through the factory; null without it.
    pf::Ref<KRXFeedElement> elementForChildNamed(const KRXXMLElement& element,
                                                 const std::string& name);
    template <typename T>
    pf::Ref<T> childElementAs(const KRXXMLElement& element, const std::string& name) {
        return pf::dynamicCast<T>(elementForChildNamed(element, name));
    }
    // Every child element of the wrapper that the factory knows; none when the wrapper is absent.
    std::optional<std::vector<pf::Ref<KRXFeedElement>>> optionalElementsForChildrenOf(
        const KRXXMLElement& element, const std::string& wrapper);
    // Every child of that name of the element itself, built, in order.
    std::vector<pf::Ref<KRXFeedElement>> elementsForChildrenNamed(const KRXXMLElement& element,
                                                                  const std::string& name);
    // The merchant this element was built with (children are built with the same one).
    const pf::Ref<KRXFeedMerchant>& ownMerchant() const { return _merchant; }
    // The page's style dictionary for this element's own type; null when no page answers.
    pf::Value styleKeyValuesForType() const;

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

// The colour under the key of a style dictionary; null when there is none.
pf::Ref<PFColor> KRXFeedStyleColor(const pf::Value& styleKeyValues, const char* key);
