/*
 * Turns a parsed XML page into a feed document in three steps: validation against the schema,
 * selection of the body's first element, and construction of the element tree from it. Each step
 * can end the build with a null result and an error in the feed document domain. The schema is
 * shared by all callers through one locked slot, and failures of the XML layer are translated
 * before they leave.
 */
#include "channels/pages/KRXBaseFeedDocumentFactory.h"

#include "channels/pages/KRXFeedDocument.h"
#include "channels/pages/KRXFeedElementFactory.h"
#include "channels/pages/KRXFeedRootElement.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXLog.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"
#include "platform/services/KRXXMLSchema.h"

#include <mutex>

namespace {

// The schema is read from the main bundle of the moment, and again once another bundle takes its
// place: a schema (or its absence) kept from a bundle that has since been replaced failed or passed
// pages by the old folder's file.
struct SchemaSlot {
    // Guards both fields below, which change together: schema is the outcome of reading readFrom.
    // A null schema beside a set readFrom means that loading was tried and failed.
    std::mutex lock;
    // Holding the reference keeps the bundle alive, so a later bundle cannot take over its address
    // and be mistaken for it.
    pf::Ref<pf::Bundle> readFrom;
    pf::Ref<KRXXMLSchema> schema;
};

SchemaSlot& schemaSlot() {
    static SchemaSlot slot;
    return slot;
}

// Every failure ends in the one log line at the bottom, with a reason that tells a missing file
// from an unreadable or unusable one.
pf::Ref<KRXXMLSchema> loadSchema(const pf::Bundle& bundle) {
    pf::Ref<pf::Error> error;
    std::string reason;
    const std::string path = bundle.pathForResourceOfType("krx", "xsd");
    if (path.empty()) {
        reason = "not found";
    } else if (auto bytes = pf::readFile(path, &error)) {
        // A view into bytes without a copy, so it must not be used beyond this branch.
        const std::string_view text(reinterpret_cast<const char*>(bytes->data()), bytes->size());
        if (auto schema = KRXXMLSchema::initWithSchemaDataError(text, &error)) return schema;
        reason = error ? error->localizedDescription() : "unusable";
    } else {
        reason = error ? error->localizedDescription() : "unreadable";
    }
    _KRXForceLog(5, "GXLog", "The channel schema krx.xsd cannot be used (%@); no page will pass.",
                 reason);
    return nullptr;
}

pf::Ref<pf::Error> feedError(int64_t code, const char* description) {
    return pf::Error::withDescription(KRXFeedDocumentErrorDomain, code, description);
}

}  // namespace

pf::Ref<KRXXMLSchema> KRXBaseFeedDocumentFactory::krxSchema() {
    SchemaSlot& slot = schemaSlot();
    pf::Ref<pf::Bundle> bundle = pf::Bundle::mainBundle();
    // Held during loading too, so callers arriving together wait for a single read and get the
    // same result.
    std::lock_guard guard(slot.lock);
    if (slot.readFrom != bundle) {
        // The schema is stored before the bundle: if loading throws, readFrom still differs and
        // the next call tries again. A null result is stored as well, so a bundle without the file
        // is not searched and logged at every page.
        slot.schema = loadSchema(*bundle);
        slot.readFrom = bundle;
    }
    return slot.schema;
}

void KRXBaseFeedDocumentFactory::resetSchemaForTesting() {
    SchemaSlot& slot = schemaSlot();
    std::lock_guard guard(slot.lock);
    slot.readFrom = nullptr;
    slot.schema = nullptr;
}

pf::Ref<pf::Error> KRXBaseFeedDocumentFactory::_feedDocumentErrorFromXMLError(
    const pf::Error& error) {
    // Parse failures and schema violations keep their code; any other, such as having no usable
    // schema, becomes kKRXFeedDocumentErrorOther. The user info goes along, so the description
    // survives the change of domain.
    const int64_t code = error.code() == kKRXXMLErrorParseFailed ||
                                 error.code() == kKRXXMLErrorSchemaViolation
                             ? error.code()
                             : kKRXFeedDocumentErrorOther;
    return pf::Error::errorWithDomainCodeUserInfo(KRXFeedDocumentErrorDomain, code,
                                                  error.userInfo());
}

pf::Ref<KRXXMLElement> KRXBaseFeedDocumentFactory::_validatedPageRootXML(
    const KRXXMLDocument& document, pf::Ref<pf::Error>* error) {
    auto schema = krxSchema();
    pf::Ref<pf::Error> xmlError;
    if (!schema) {
        // Without a schema the page is refused rather than let through unchecked.
        xmlError = pf::Error::withDescription(KRXXMLErrorDomain, kKRXXMLErrorNoUsableSchema,
                                              "The channel schema cannot be used.");
    } else if (!schema->validateDocumentError(document, &xmlError) && !xmlError) {
        // Supplies an error when validation fails without giving one, because the test below looks
        // at xmlError alone and would otherwise accept the page.
        xmlError = pf::Error::withDescription(KRXXMLErrorDomain, kKRXXMLErrorSchemaViolation,
                                              "The page does not satisfy the channel schema.");
    }
    if (xmlError) {
        pf::setError(error, _feedDocumentErrorFromXMLError(*xmlError));
        return nullptr;
    }
    // A missing root or body leads to the same empty list, and so the same error, as a body
    // without child elements. With several children, those after the first are ignored.
    auto root = document.rootElement();
    auto body = root ? root->childElementByName("body") : nullptr;
    auto children = body ? body->childElements() : std::vector<pf::Ref<KRXXMLElement>>();
    if (children.empty()) {
        pf::setError(error, feedError(kKRXFeedDocumentErrorOther, "The page's body is empty."));
        return nullptr;
    }
    return children.front();
}

pf::Ref<KRXFeedDocument> KRXBaseFeedDocumentFactory::feedDocumentWithXMLDocumentMerchantSourceURLError(
    const pf::Ref<KRXXMLDocument>& document, const pf::Ref<KRXFeedMerchant>& merchant,
    const std::optional<pf::URL>& sourceURL, pf::Ref<pf::Error>* error) {
    if (!document) {
        pf::setError(error, feedError(kKRXFeedDocumentErrorOther, "There is no page."));
        return nullptr;
    }
    auto rootXML = _validatedPageRootXML(*document, error);
    if (!rootXML) return nullptr;

    // The document is returned only once it has a root; when the cast below fails it is simply
    // dropped.
    auto feedDocument = pf::make<KRXFeedDocument>();
    // A page whose first element cannot stand as a root is no page: screens could not show it.
    auto root = pf::dynamicCast<KRXFeedRootElement>(
        KRXFeedElementFactory::elementWithXMLElementMerchantParent(*rootXML, merchant, nullptr));
    if (!root) {
        pf::setError(error, feedError(kKRXFeedDocumentErrorOther,
                                      "The page's first element is not a page root."));
        return nullptr;
    }
    root->setOriginalURL(sourceURL);
    // Source URL and owner are set while root is still held here; the next line moves it into the
    // document and leaves the local reference empty.
    root->setOwner(feedDocument);
    feedDocument->setRootElement(std::move(root));
    return feedDocument;
}
