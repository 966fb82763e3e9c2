#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/foundation/URL.h"

#include <optional>

class KRXFeedDocument;
class KRXFeedMerchant;
class KRXXMLDocument;
class KRXXMLElement;
class KRXXMLSchema;

// Errors of page building. Codes 1 and 2 are the XML layer's (2: the page breaks the channel
// schema); 4 is every other failure, including a page without a usable root element.
inline constexpr const char* KRXFeedDocumentErrorDomain = "KRXFeedDocumentErrorDomain";
inline constexpr int64_t kKRXFeedDocumentErrorParse = 1;
inline constexpr int64_t kKRXFeedDocumentErrorValidation = 2;
inline constexpr int64_t kKRXFeedDocumentErrorOther = 4;

// Checks pages against the channel schema "krx.xsd" and builds their element trees.
class KRXBaseFeedDocumentFactory {
public:
    // The schema of the main bundle, read once for each main bundle; null (logged once) when it
    // is missing or broken, and then no page passes validation.
    static pf::Ref<KRXXMLSchema> krxSchema();

    [[nodiscard]] static pf::Ref<KRXFeedDocument> feedDocumentWithXMLDocumentMerchantSourceURLError(
        const pf::Ref<KRXXMLDocument>& document, const pf::Ref<KRXFeedMerchant>& merchant,
        const std::optional<pf::URL>& sourceURL, pf::Ref<pf::Error>* error);

    static pf::Ref<pf::Error> _feedDocumentErrorFromXMLError(const pf::Error& error);

    // Validates the document and answers the XML of its page root (the first element of its
    // body); null with the mapped error otherwise.
    static pf::Ref<KRXXMLElement> _validatedPageRootXML(const KRXXMLDocument& document,
                                                        pf::Ref<pf::Error>* error);

    // The next krxSchema() reads the main bundle again.
    static void resetSchemaForTesting();

    KRXBaseFeedDocumentFactory() = delete;
};
