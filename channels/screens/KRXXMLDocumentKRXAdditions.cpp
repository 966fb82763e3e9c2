#include "channels/screens/KRXXMLDocumentKRXAdditions.h"

#include "channels/screens/KRXFeedDisplayHeight.h"
#include "platform/services/KRXXMLDocument.h"
#include "platform/services/KRXXMLNode.h"
#include "platform/base/Error.h"
#include "platform/foundation/PropertyList.h"

namespace {

// The text with its DOCTYPE declaration taken out; none when there is none or it carries an
// internal subset.
std::optional<std::string> withoutDoctype(std::string_view text) {
    static constexpr std::string_view opening = "<!DOCTYPE";
    const size_t start = text.find(opening);
    if (start == std::string_view::npos) return std::nullopt;
    char quote = 0;
    for (size_t i = start + opening.size(); i < text.size(); ++i) {
        const char c = text[i];
        if (quote) {
            if (c == quote) quote = 0;
        } else if (c == '"' || c == '\'') {
            quote = c;
        } else if (c == '[') {
            return std::nullopt;
        } else if (c == '>') {
            return std::string(text.substr(0, start)).append(text.substr(i + 1));
        }
    }
    return std::nullopt;
}

}  // namespace

pf::Ref<KRXXMLDocument> KRXXMLDocumentForPageData(std::string_view text, pf::Ref<pf::Error>* error) {
    pf::Ref<pf::Error> refusal;
    pf::Ref<KRXXMLDocument> document = KRXXMLDocument::initWithDataError(text, &refusal);
    if (document || !refusal || refusal->domain() != KRXXMLErrorDomain || refusal->code() != kKRXXMLErrorDTDRefused) {
        if (error) *error = refusal;
        return document;
    }
    std::optional<std::string> stripped;
    if (!pf::propertyListWithData(text).isNull()) stripped = withoutDoctype(text);
    if (!stripped) {
        if (error) *error = refusal;
        return nullptr;
    }
    // Whatever the cut left is judged by the XML layer as any page is: a second DOCTYPE is refused.
    return KRXXMLDocument::initWithDataError(*stripped, error);
}

const std::vector<std::string>& KRXRequiredURLsTextQueries() {
    static const std::vector<std::string> queries = {
        // Property-list pages: the string after a "url" or "image" key whose entry is followed
        // by "required" set to true; or, since a dictionary's keys have no order and a page the
        // box has rewritten comes back with its keys sorted ("required" before "url"), the "url"
        // and "image" strings of a dictionary whose one "required" key is true. A dictionary
        // with several "required" keys keeps the pairing by position alone.
        "//true/preceding-sibling::*[1][.='required']/preceding-sibling::*[2][.='url' or .='image']"
        "/following-sibling::*[1]/self::string"
        " | //dict[count(key[.='required']) = 1][key[.='required']/following-sibling::*[1][self::true]]"
        "/key[.='url' or .='image']/following-sibling::*[1]/self::string",
        "//key[.='default-image']/following-sibling::*[1]/self::string",
        "//*[not(name()='eventGroup')][@required='true']",
    };
    return queries;
}

const std::vector<std::string>& KRXRequiredURLsImageQueries() {
    static const std::vector<std::string> queries = [] {
        std::vector<std::string> list;
        for (const char* name : {"image", "backgroundImage", "badge", "logoImage", "titleImage"})
            list.push_back(std::string("//") + name + "[(@src or @src720 or @src1080) and @required='true']");
        return list;
    }();
    return queries;
}

std::vector<std::string> requiredURLs(const KRXXMLDocument& document) {
    std::vector<std::string> urls;
    for (const std::string& query : KRXRequiredURLsTextQueries()) {
        auto nodes = document.nodesForXPathError(query, nullptr);
        if (!nodes) continue;
        for (const auto& node : *nodes) {
            std::string text = node->textContent();
            if (!text.empty()) urls.push_back(std::move(text));
        }
    }
    for (const std::string& query : KRXRequiredURLsImageQueries()) {
        auto nodes = document.nodesForXPathError(query, nullptr);
        if (!nodes) continue;
        for (const auto& node : *nodes) {
            auto element = pf::dynamicCast<KRXXMLElement>(node);
            if (!element) continue;
            std::optional<std::string> url =
                KRXFeedValueForDisplayHeight(element->attributeValueForName("src1080"),
                                             element->attributeValueForName("src720"),
                                             element->attributeValueForName("src"), element->textContent());
            if (url && !url->empty()) urls.push_back(std::move(*url));
        }
    }
    return urls;
}

std::vector<std::string> KRXRequiredURLsOfPages::requiredURLsForContent(const pf::Bytes& content) {
    std::string_view text(reinterpret_cast<const char*>(content.data()), content.size());
    pf::Ref<KRXXMLDocument> document = KRXXMLDocumentForPageData(text, nullptr);
    return document ? requiredURLs(*document) : std::vector<std::string>();
}

void KRXRequiredURLsOfPages::install() {
    static KRXRequiredURLsOfPages pages;
    KRXRequiredURLsInterface::setShared(&pages);
}
