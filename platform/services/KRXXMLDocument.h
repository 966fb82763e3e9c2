#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"

#include <cstddef>
#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <vector>
#include <string_view>

class KRXXMLElement;
class KRXXMLNode;
struct _xmlDoc;

// Errors of the XML layer, domain "KRXXMLErrorDomain". The user info carries the parser's or the
// validator's first message under PFLocalizedDescriptionKey and its line under "KRXXMLErrorLine".
inline constexpr const char* KRXXMLErrorDomain = "KRXXMLErrorDomain";
inline constexpr const char* KRXXMLErrorLineKey = "KRXXMLErrorLine";
inline constexpr int64_t kKRXXMLErrorParseFailed = 1;
inline constexpr int64_t kKRXXMLErrorSchemaViolation = 2;
inline constexpr int64_t kKRXXMLErrorDTDRefused = 3;
inline constexpr int64_t kKRXXMLErrorTooLarge = 4;
inline constexpr int64_t kKRXXMLErrorNoUsableSchema = 5;
inline constexpr int64_t kKRXXMLErrorXPathFailed = 6;

// Documents larger than this are refused before the parser sees a byte.
inline constexpr size_t kKRXXMLMaximumDocumentSize = size_t(16) << 20;

// A parsed XML document. Documents come from outside (channel pages), so the parser never
// touches the network, loads no DTD, substitutes no entity and refuses a DOCTYPE outright; the
// nesting depth stays bounded by libxml2's default limit.
class KRXXMLDocument final : public pf::Object {
public:
    // Null with an error of KRXXMLErrorDomain when the bytes are not a well-formed document.
    [[nodiscard]] static pf::Ref<KRXXMLDocument> initWithDataError(std::string_view data,
                                                                   pf::Ref<pf::Error>* error);

    pf::Ref<KRXXMLElement> rootElement() const;
    // The nodes an XPath expression selects from the document node (see KRXXMLNode).
    std::optional<std::vector<pf::Ref<KRXXMLNode>>> nodesForXPathError(const std::string& xpath,
                                                                       pf::Ref<pf::Error>* error) const;

    // One slot for whoever builds something from the document (a page keeps its link here).
    pf::Ref<pf::Object> associatedObject() const;
    void setAssociatedObject(pf::Ref<pf::Object> object);

    _xmlDoc* xmlDocument() const { return _document; }

    // Makes libxml2 ready and closes its doors to outside resources; every entry point calls it.
    static void initializeXMLLibrary();

    explicit KRXXMLDocument(_xmlDoc* document);

private:
    ~KRXXMLDocument() override;

    _xmlDoc* _document;
    mutable std::mutex _lock;
    pf::Ref<pf::Object> _associatedObject;
};

// Parses bytes under the layer's rules; used for pages and schemas alike. The caller owns the
// answer (xmlFreeDoc).
_xmlDoc* KRXXMLParseSafely(std::string_view data, pf::Ref<pf::Error>* error);
