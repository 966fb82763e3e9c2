/*
 * Finds a category's page URL in the store bag, loads the page and flattens its nested groups into
 * a list of titles with artwork and a preview offer. URL lookup, loading and parsing are separate
 * steps, so a caller can parse a page it got another way. Values of the wrong type read as missing
 * throughout, which lets one bad entry drop out without spoiling the page.
 */
#include "store/catalog/KRXVideoStorePage.h"

#include "media/images/GXURLImageProxy.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/URLConnection.h"
#include "platform/store/QVStoreConfiguration.h"
#include "platform/store/QVURLBag.h"
#include "store/catalog/KRXMusicStoreCatalogAgent.h"


namespace {

// Leaves deeper than this are not looked for: a page nests its shelves a level or two.
constexpr int kDeepestNesting = 8;

std::string stringOf(const pf::Value& value) { return value.isString() ? value.stringValue() : std::string(); }

// Only http and https URLs pass; another scheme, a non-string or unreadable text gives the null
// URL that callers test for.
pf::URL webURL(const pf::Value& value) {
    pf::URL url = value.isString() ? pf::URL::URLWithString(value.stringValue()) : pf::URL();
    return url && url.isHTTPFamilyURL() ? url : pf::URL();
}

// A dictionary with "items" is a group (an empty one holds nothing, the page itself is one); any
// other dictionary is a title.
void collectLeaves(const pf::Value& group, int depth, std::vector<pf::Value>& leaves) {
    // The page is depth 0, so groups down to depth 7 are read and one at depth 8 adds nothing.
    // This also bounds the recursion on a deeply nested document.
    if (depth >= kDeepestNesting) return;
    for (const auto& child : group["items"].arrayValue()) {
        if (!child.isDictionary()) continue;
        if (child["items"].isNull()) leaves.push_back(child);
        else collectLeaves(child, depth + 1, leaves);
    }
}

pf::Value previewOfferFor(const pf::Value& item, const std::string& title) {
    const std::string kind = stringOf(item["kind"]);
    // Other kinds get no offer, and the null result tells the caller that the title has no
    // preview.
    if (kind != KRXVideoStorePage::kMovieKind && kind != KRXVideoStorePage::kTVEpisodeKind) return {};
    if (!webURL(item["preview-url"])) return {};
    pf::Value offer = pf::Value::dictionary({{"GXMerchantID", "lmrs"},
                                             {"mediaType", kind},
                                             {"preview-url", item["preview-url"]},
                                             {"title", title},
                                             {"type", "dorvane-item-store-offer"}});
    if (item["preview-duration"].isNumber()) offer.setObjectForKey(item["preview-duration"], "preview-duration");
    return offer;
}

}  // namespace

pf::URL KRXVideoStorePage::pageURLInBag(const pf::Value& bag, const std::string& identifier) {
    return webURL(bag[kBagKey][identifier]);
}

pf::URLRequest KRXVideoStorePage::requestForPage(const pf::URL& page) {
    pf::URLRequest request(page);
    request.setExtraTrustAnchorFile(QVStoreConfiguration::extraTrustAnchorFile());
    return request;
}

std::optional<pf::Bytes> KRXVideoStorePage::loadPage(const pf::URL& page) {
    pf::Ref<pf::URLResponse> response;
    std::optional<pf::Bytes> body =
        pf::URLConnection::sendSynchronousRequestReturningResponseError(requestForPage(page), &response, nullptr);
    auto* http = dynamic_cast<pf::HTTPURLResponse*>(response.get());
    // A response that is not HTTP fails the cast and counts as a failed load, as does a status
    // such as 199 or 300.
    if (!body || !http || http->statusCode() < 200 || http->statusCode() > 299) return std::nullopt;
    return body;
}

pf::URL KRXVideoStorePage::pageURLForCategory(const std::string& identifier) {
    pf::Ref<QVURLBag> bag = QVURLBag::URLBagForContext();
    return bag->isValid() ? pageURLInBag(bag->dictionary(), identifier) : pf::URL();
}

pf::URL KRXVideoStorePage::loadedPageURLForCategory(const std::string& identifier) {
    return webURL(QVURLBag::URLBagForContext()->valueForKeyError(kBagKey)[identifier]);
}

std::vector<KRXVideoStorePage::Title> KRXVideoStorePage::titlesOfPage(const pf::Bytes& document, size_t limit) {
    if (document.empty()) return {};
    return titlesOfPageDictionary(pf::propertyListWithData(document), limit);
}

std::vector<KRXVideoStorePage::Title> KRXVideoStorePage::titlesOfPageDictionary(const pf::Value& page, size_t limit) {
    std::vector<Title> titles;
    if (!page.isDictionary() || limit == 0) return titles;
    // Untitled leaves do not count against the limit.
    std::vector<pf::Value> leaves;
    collectLeaves(page, 0, leaves);
    for (const pf::Value& leaf : leaves) {
        // The limit is checked against titles taken, not leaves seen: with a limit of 2, leaves
        // "", A, B, C give A and B.
        if (titles.size() >= limit) break;
        const std::string title = stringOf(leaf["title"]);
        if (title.empty()) continue;
        Title entry;
        entry.identifier = stringOf(leaf["id"]);
        entry.title = title;
        // Only the first cover is wanted; with none, the artwork stays a null URL.
        for (const auto& artwork : KRXMusicStoreCatalogAgent::coverArtForItem(leaf)) {
            entry.artwork = artwork->url();
            break;
        }
        entry.previewOffer = previewOfferFor(leaf, title);
        titles.push_back(std::move(entry));
    }
    return titles;
}
