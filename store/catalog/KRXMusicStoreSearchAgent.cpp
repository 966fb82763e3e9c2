/*
 * Runs a store search on a worker and reports the hits as rows of a list. searchIgnoringCache
 * builds the address, loads and parses the page off the main thread, and passes the item
 * dictionaries to _resultsRead, which stores them and posts the completion on the main thread.
 */
#include "store/catalog/KRXMusicStoreSearchAgent.h"

#include "merchants/GXMerchant.h"
#include "merchants/KRXMerchant_LMRS.h"
#include "platform/foundation/HTTPURLResponse.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URLConnection.h"
#include "platform/foundation/URLRequest.h"
#include "platform/store/QVStoreConfiguration.h"
#include "store/catalog/KRXMusicStoreControlFactory.h"
#include "ui/core/foundation/GXAsyncTask.h"
#include "ui/lists/GXMediatorProvider.h"
#include "ui/lists/GXMenuItem.h"

KRXMusicStoreSearchAgent::KRXMusicStoreSearchAgent(std::string baseURLString, pf::Ref<GXMerchant> merchant)
    : _baseURLString(std::move(baseURLString)), _merchant(std::move(merchant)) {}

KRXMusicStoreSearchAgent::~KRXMusicStoreSearchAgent() = default;

pf::URL KRXMusicStoreSearchAgent::searchURLForTerm(const std::string& term) const {
    const std::string query = pf::URL::queryStringFromDictionary(pf::Value::dictionary({{"term", term}}));
    // The base may already carry a query: for the term jazz, a base without a question mark gets
    // ?term=jazz and one with it gets &term=jazz.
    const char joint = _baseURLString.find('?') == std::string::npos ? '?' : '&';
    return pf::URL::URLWithString(_baseURLString + joint + query);
}

void KRXMusicStoreSearchAgent::searchIgnoringCache(const std::string& term, bool) {
    // An empty term ends here, and no completion is posted for it.
    if (term.empty()) return;
    // A strong reference keeps the agent alive until its answer has been delivered.
    pf::Ref<KRXMusicStoreSearchAgent> self(this);
    const pf::URL url = searchURLForTerm(term);
    GXAsyncTask::taskWithBlock([self, url, term] {
        std::vector<pf::Value> items;
        if (url.isHTTPFamilyURL()) {
            pf::URLRequest request(url);
            request.setTimeoutInterval(kTimeout);
            request.setAllHTTPHeaderFields(KRXMerchant_LMRS::storeHeaderFieldsForURL(url, pf::Value()));
            request.setExtraTrustAnchorFile(QVStoreConfiguration::extraTrustAnchorFile());
            pf::Ref<pf::URLResponse> response;
            std::optional<pf::Bytes> body = pf::URLConnection::sendSynchronousRequestReturningResponseError(request, &response, nullptr);
            auto* http = dynamic_cast<pf::HTTPURLResponse*>(response.get());
            // A failed request or another status leaves items empty, and the completion is still
            // posted, so the search does not stay open.
            if (body && http && http->statusCode() >= 200 && http->statusCode() <= 299) {
                const pf::Value page = pf::propertyListWithData(*body);
                for (const auto& item : page["items"].arrayValue()) {
                    // Only dictionaries count towards the limit; other entries are passed over.
                    if (items.size() >= kMostResults) break;
                    if (item.isDictionary()) items.push_back(item);
                }
            }
        }
        pf::RunLoop::performOnMainThread([self, term, items = std::move(items)]() mutable {
            self->_resultsRead(term, std::move(items));
        });
    })->run();
}

void KRXMusicStoreSearchAgent::_resultsRead(const std::string& term, std::vector<pf::Value> items) {
    _results = std::move(items);
    std::vector<pf::Ref<GXControl>> rows;
    for (const auto& item : _results)
        if (auto row = KRXMusicStoreControlFactory::rowForItem(item)) rows.push_back(row);
    std::vector<pf::IRef<GXProvider>> providers;
    // With no rows the completion gets an empty list of providers, not a provider with nothing in
    // it.
    if (!rows.empty()) providers.emplace_back(GXMediatorProvider::providerWithControls(std::move(rows)));
    postSearchComplete(term, providers);
}
