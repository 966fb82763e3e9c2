/*
 * Wraps nodes of a libxml2 tree in objects that read names, text, attributes, children and XPath
 * results. Each wrapper made here is given _document beside the raw node pointer, because the
 * pointer is good only while the document's tree exists. Wrappers are made afresh on each call, so
 * asking twice for one child gives two objects over the same xmlNode; compare xmlNode() to tell
 * whether they are the same. Element nodes come back as KRXXMLElement, the rest as plain
 * KRXXMLNode.
 */
#include "platform/services/KRXXMLNode.h"

#include "platform/services/KRXXMLDocument.h"

#include "platform/services/KRXXMLErrorCollector.h"

#include <libxml/tree.h>
#include <libxml/xpath.h>

namespace {

// For strings that libxml2 allocates for its caller: the text is copied and the original released
// with xmlFree. Null gives an empty string. Never pass a pointer into the tree, such as
// node->name, since the tree still uses it.
std::string takeString(xmlChar* text) {
    if (!text) return {};
    std::string result(reinterpret_cast<const char*>(text));
    xmlFree(text);
    return result;
}

// Compares the local name only, as libxml2 keeps the namespace apart: an element written a:item
// matches "item", not "a:item".
bool hasName(xmlNodePtr node, const std::string& name) {
    return node->type == XML_ELEMENT_NODE &&
           name == reinterpret_cast<const char*>(node->name);
}

}  // namespace

KRXXMLNode::KRXXMLNode(pf::Ref<KRXXMLDocument> document, _xmlNode* node)
    : _document(std::move(document)), _node(node) {}

KRXXMLNode::~KRXXMLNode() = default;

std::string KRXXMLNode::name() const {
    // libxml2 gives text nodes the stock name "text", which does not come from the document, so
    // they are answered with an empty name here.
    if (_node->type == XML_TEXT_NODE || _node->type == XML_CDATA_SECTION_NODE || !_node->name)
        return {};
    return reinterpret_cast<const char*>(_node->name);
}

std::string KRXXMLNode::textContent() const { return takeString(xmlNodeGetContent(_node)); }

bool KRXXMLNode::isElement() const { return _node->type == XML_ELEMENT_NODE; }

std::vector<pf::Ref<KRXXMLNode>> KRXXMLNode::childNodes() const {
    std::vector<pf::Ref<KRXXMLNode>> nodes;
    for (xmlNodePtr child = _node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE)
            nodes.push_back(pf::make<KRXXMLElement>(_document, child));
        else
            nodes.push_back(pf::make<KRXXMLNode>(_document, child));
    }
    return nodes;
}

std::optional<std::string> KRXXMLElement::attributeValueForName(const std::string& name) const {
    xmlAttrPtr attribute = xmlHasProp(_node, reinterpret_cast<const xmlChar*>(name.c_str()));
    // xmlHasProp can also answer with a default declared in a DTD, which is not an attribute node;
    // that counts as absent. An attribute that is present but empty gives an empty string, not
    // nullopt.
    if (!attribute || attribute->type != XML_ATTRIBUTE_NODE) return std::nullopt;
    return takeString(xmlNodeGetContent(reinterpret_cast<xmlNodePtr>(attribute)));
}

pf::Ref<KRXXMLElement> KRXXMLElement::childElementByName(const std::string& name) const {
    // Looks at direct children only and stops at the first match in document order; deeper
    // descendants are not searched.
    for (xmlNodePtr child = _node->children; child; child = child->next)
        if (hasName(child, name)) return pf::make<KRXXMLElement>(_document, child);
    return nullptr;
}

std::vector<pf::Ref<KRXXMLElement>> KRXXMLElement::childElementsByName(
    const std::string& name) const {
    std::vector<pf::Ref<KRXXMLElement>> elements;
    for (xmlNodePtr child = _node->children; child; child = child->next)
        if (hasName(child, name)) elements.push_back(pf::make<KRXXMLElement>(_document, child));
    return elements;
}

std::vector<pf::Ref<KRXXMLElement>> KRXXMLElement::childElements() const {
    std::vector<pf::Ref<KRXXMLElement>> elements;
    for (xmlNodePtr child = _node->children; child; child = child->next)
        if (child->type == XML_ELEMENT_NODE)
            elements.push_back(pf::make<KRXXMLElement>(_document, child));
    return elements;
}

std::optional<std::vector<pf::Ref<KRXXMLNode>>> KRXXMLNode::nodesForXPathError(const std::string& xpath,
                                                                               pf::Ref<pf::Error>* error) const {
    KRXXMLDocument::initializeXMLLibrary();
    KRXXMLErrorCollector collector;
    xmlXPathContextPtr context = xmlXPathNewContext(_node->doc);
    if (!context) {
        if (error) *error = collector.errorWithCode(kKRXXMLErrorXPathFailed, "Could not make an XPath context");
        return std::nullopt;
    }
    // Messages go to the collector, never to stderr.
    context->error = reinterpret_cast<xmlStructuredErrorFunc>(&KRXXMLErrorCollector::collect);
    // The collector is a local variable, so the context that points to it must not outlive this
    // call.
    context->userData = &collector;
    // Relative expressions start at this node, while one that begins with a slash still searches
    // from the document's root.
    context->node = _node;
    xmlXPathObjectPtr result =
        xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(xpath.c_str()), context);
    // The result stands on its own, so the context can go before the result is looked at, which
    // covers the failure path as well.
    xmlXPathFreeContext(context);
    if (!result) {
        if (error) *error = collector.errorWithCode(kKRXXMLErrorXPathFailed, "Invalid XPath expression");
        return std::nullopt;
    }
    std::vector<pf::Ref<KRXXMLNode>> nodes;
    // An expression such as count(item) gives a number, which leaves the list empty without an
    // error. An empty node set may also come with a null nodesetval.
    if (result->type == XPATH_NODESET && result->nodesetval) {
        for (int i = 0; i < result->nodesetval->nodeNr; ++i) {
            xmlNodePtr node = result->nodesetval->nodeTab[i];
            if (node->type == XML_ELEMENT_NODE) nodes.push_back(pf::make<KRXXMLElement>(_document, node));
            else nodes.push_back(pf::make<KRXXMLNode>(_document, node));
        }
    }
    xmlXPathFreeObject(result);
    return nodes;
}
