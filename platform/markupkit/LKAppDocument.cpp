#include "platform/markupkit/LKAppDocument.h"

#include "platform/markupkit/LKElementNames.h"
#include "platform/markupkit/LKViewElement.h"
#include "platform/markupkit/LKViewElementFactory.h"
#include "platform/services/KRXXMLDocument.h"

#include <libxml/tree.h>

#include <cstring>

namespace {

bool isNamed(const xmlNode* node, const char* name) {
    return node->name && std::strcmp(reinterpret_cast<const char*>(node->name), name) == 0;
}

pf::Ref<LKAppDocument> refuse(pf::Ref<pf::Error>* error, const char* reason) {
    if (error) *error = pf::Error::withDescription(LKAppDocumentErrorDomain, kLKAppDocumentErrorNotADocument, reason);
    return nullptr;
}

}  // namespace

pf::Ref<LKAppDocument> LKAppDocument::documentWithDataURLError(std::string_view data, const pf::URL& url,
                                                                pf::Ref<pf::Error>* error) {
    pf::Ref<KRXXMLDocument> xml = KRXXMLDocument::initWithDataError(data, error);
    if (!xml) return nullptr;
    xmlNode* root = xmlDocGetRootElement(xml->xmlDocument());
    if (!root || !isNamed(root, LKDocumentElementName)) return refuse(error, "The root element is not a document");

    xmlNode* head = nullptr;
    xmlNode* templateNode = nullptr;
    for (xmlNode* child = root->children; child; child = child->next) {
        if (child->type != XML_ELEMENT_NODE) continue;
        if (!head && !templateNode && isNamed(child, LKElementKeyHead)) {
            head = child;
        } else if (!templateNode) {
            templateNode = child;
        } else {
            return refuse(error, "A document holds one template");
        }
    }
    if (!templateNode) return refuse(error, "The document holds no template");

    auto document = pf::make<LKAppDocument>(xml, url);
    auto factory = LKViewElementFactory::sharedInstance();
    if (head) document->_headElement = factory->viewElementForNode(head, url);
    document->_templateElement = factory->viewElementForNode(templateNode, url);
    return document;
}

LKAppDocument::LKAppDocument(pf::Ref<KRXXMLDocument> document, pf::URL url)
    : _xmlDocument(std::move(document)), _url(std::move(url)) {}

LKAppDocument::~LKAppDocument() = default;

std::string LKAppDocument::identifier() const {
    return _templateElement ? _templateElement->attributeValueForName("id").value_or("") : "";
}
