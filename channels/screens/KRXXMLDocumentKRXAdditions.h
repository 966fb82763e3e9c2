#pragma once

#include "merchants/KRXRequiredURLsInterface.h"
#include "platform/base/Forward.h"

#include <string>
#include <string_view>
#include <vector>

class KRXXMLDocument;

// The URLs of the pictures a parsed page marks as required, so that the page loader can fetch
// them before the page is shown: first the strings of property-list pages and elements marked
// required="true" (event groups aside), then the image attributes of required image elements,
// chosen for this display. A URL may come twice.
std::vector<std::string> requiredURLs(const KRXXMLDocument& document);

// A page's text as an XML document. Property-list pages usually open with the property-list
// DOCTYPE, which the XML layer refuses; one the property-list reader accepts (it loads no DTD and
// refuses entity declarations) is read again without that line, through the same strict layer. A
// DOCTYPE with an internal subset is still refused: a page never needs one.
pf::Ref<KRXXMLDocument> KRXXMLDocumentForPageData(std::string_view text, pf::Ref<pf::Error>* error);

// The queries behind requiredURLs, in the order they are read: three whose node texts are taken
// as they stand, then five whose elements give their URL for this display.
const std::vector<std::string>& KRXRequiredURLsTextQueries();
const std::vector<std::string>& KRXRequiredURLsImageQueries();

// Answers the URL documents' question from page content: the required URLs of content that
// parses as XML, none for anything else.
class KRXRequiredURLsOfPages final : public KRXRequiredURLsInterface {
public:
    std::vector<std::string> requiredURLsForContent(const pf::Bytes& content) override;
    // Installs a process-wide instance.
    static void install();
};
