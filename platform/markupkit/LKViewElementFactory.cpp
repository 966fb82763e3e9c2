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

// The element's whole text, with the UTF-16 range each span child covers in it.
void collectText(xmlNode* node, LKViewElement::Contents& contents) {
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type == XML_TEXT_NODE || child->type == XML_CDATA_SECTION_NODE) {
            contents.text += reinterpret_cast<const char*>(child->content ? child->content : BAD_CAST "");
        } else if (child->type == XML_ELEMENT_NODE) {
            std::string text = nodeText(child);
            if (nodeName(child) == LKSpanElementName) {
                contents.spanRanges.emplace_back(pf::utf16Length(contents.text), pf::utf16Length(text));
            }
            contents.text += text;
        }
    }
}

}  // namespace

pf::Ref<LKViewElementFactory> LKViewElementFactory::sharedInstance() {
    static const pf::Ref<LKViewElementFactory> instance = pf::make<LKViewElementFactory>();
    return instance;
}

void LKViewElementFactory::registerClassForElementNameElementType(const LKViewElementClass& cls,
                                                                  const std::string& name, int64_t type) {
    std::lock_guard lock(_lock);
    _registrations[name] = {&cls, type};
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

pf::Ref<LKViewElement> LKViewElementFactory::viewElementForNode(xmlNode* node, const pf::URL& documentURL) const {
    LKViewElement::Contents contents;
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

    pf::Ref<LKViewElement> element = classForElementName(contents.name).make();
    element->setContents(std::move(contents));
    std::vector<pf::Ref<LKViewElement>> children;
    for (xmlNode* child = node->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE || nodeName(child) == LKSpanElementName) continue;
        pf::Ref<LKViewElement> viewChild = viewElementForNode(child, documentURL);
        viewChild->setParent(element);
        children.push_back(std::move(viewChild));
    }
    element->setChildren(std::move(children));
    return element;
}
