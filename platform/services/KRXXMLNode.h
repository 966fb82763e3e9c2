#pragma once

#include "platform/base/Error.h"

#include "platform/base/Object.h"

#include <optional>
#include <string>
#include <vector>

class KRXXMLDocument;
class KRXXMLElement;
struct _xmlNode;

// One node of a parsed document. A node keeps its document alive, so it may outlive every other
// reference to the document.
class KRXXMLNode : public pf::Object {
public:
    KRXXMLNode(pf::Ref<KRXXMLDocument> document, _xmlNode* node);

    // The element or node name; empty for text.
    std::string name() const;
    // The concatenated text of the node and its descendants.
    std::string textContent() const;
    bool isElement() const;
    std::vector<pf::Ref<KRXXMLNode>> childNodes() const;
    // The nodes an XPath expression selects from this node, in document order (elements as
    // KRXXMLElement); an expression that selects no node set gives an empty list. A malformed
    // expression gives none, with libxml2's message in the error's user info.
    std::optional<std::vector<pf::Ref<KRXXMLNode>>> nodesForXPathError(const std::string& xpath,
                                                                       pf::Ref<pf::Error>* error) const;
    const pf::Ref<KRXXMLDocument>& ownerDocument() const { return _document; }

    _xmlNode* xmlNode() const { return _node; }

protected:
    ~KRXXMLNode() override;

    pf::Ref<KRXXMLDocument> _document;
    _xmlNode* _node;
};

// An element node with the reading operations the page model uses. Names are matched whole and
// case-sensitively.
class KRXXMLElement final : public KRXXMLNode {
public:
    using KRXXMLNode::KRXXMLNode;

    std::optional<std::string> attributeValueForName(const std::string& name) const;
    pf::Ref<KRXXMLElement> childElementByName(const std::string& name) const;
    std::vector<pf::Ref<KRXXMLElement>> childElementsByName(const std::string& name) const;
    std::vector<pf::Ref<KRXXMLElement>> childElements() const;

private:
    ~KRXXMLElement() override = default;
};
