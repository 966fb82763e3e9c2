#include "platform/markupkit/LKViewElementFactory.h"

#include "platform/base/Strings.h"
#include "platform/foundation/URL.h"
#include "platform/markupkit/LKElementNames.h"
#include "platform/markupkit/LKViewElement.h"

#include <libxml/tree.h>

namespace {

std::string nodeName(const xmlNode* node) { return node->name ? reinterpret_cast<const char*>(node->name) : ""; }

std::string nodeText(xmlNode* node) {
    xmlChar* content = xmlNodeGetContent(node);
    std::string text = content ? reinterpret_cast<const char*>(content) : "";
    xmlFree(content);
    return text;
}

// The element's own text with the UTF-16 range each span child covers in it. Text of other
// element children belongs to them, so that a change below an element is not its own change.
void collectText(xmlNode* node, LKViewElementContents& contents) {
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            contents.text += reinterpret_cast<const char*>(child->content ? child->content : BAD_CAST "");
        } else if (child->type == XML_ELEMENT_NODE && nodeName(child) == LKSpanElementName) {
            std::string text = nodeText(child);
            contents.spanRanges.emplace_back(pf::utf16Length(contents.text), pf::utf16Length(text));
            contents.text += text;
        }
    }
}

}  // namespace

pf::Ref<LKViewElementFactory> LKViewElementFactory::sharedInstance() {
    static const pf::Ref<LKViewElementFactory>& instance = pf::neverDestroyed(pf::make<LKViewElementFactory>());
    return instance;
}

void LKViewElementFactory::registerClassForElementNameElementType(const LKViewElementClass& cls,
                                                                  const std::string& name, int64_t type) {
    std::lock_guard lock(_lock);
    _registrations[name] = {&cls, type};
}

void LKViewElementFactory::removeRegistrationForElementName(const std::string& name) {
    std::lock_guard lock(_lock);
    _registrations.erase(name);
}

const LKViewElementClass& LKViewElementFactory::classForElementName(const std::string& name) const {
    std::lock_guard lock(_lock);
    auto it = _registrations.find(name);
    return it == _registrations.end() ? LKViewElement::elementClass() : *it->second.cls;
}

int64_t LKViewElementFactory::elementTypeForElementName(const std::string& name) const {
    std::lock_guard lock(_lock);
    auto it = _registrations.find(name);
    return it == _registrations.end() ? 0 : it->second.type;
}

LKViewElementContents LKViewElementFactory::contentsForNode(xmlNode* node, const pf::URL& documentURL) const {
    LKViewElementContents contents;
    contents.name = nodeName(node);
    contents.type = elementTypeForElementName(contents.name);
    contents.documentURL = documentURL;
    for (xmlAttr* attribute = node->properties; attribute; attribute = attribute->next) {
        xmlChar* value = xmlNodeListGetString(node->doc, attribute->children, 1);
        contents.attributes.emplace_back(nodeName(reinterpret_cast<xmlNode*>(attribute)),
                                         value ? reinterpret_cast<const char*>(value) : "");
        xmlFree(value);
    }
    collectText(node, contents);
    return contents;
}

std::vector<xmlNode*> LKViewElementFactory::viewChildrenOfNode(xmlNode* node) {
    std::vector<xmlNode*> children;
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_ELEMENT_NODE && nodeName(child) != LKSpanElementName) children.push_back(child);
    }
    return children;
}
