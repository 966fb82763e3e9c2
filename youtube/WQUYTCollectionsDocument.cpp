/*
 * Fetches one page for a collections spec: the spec's type picks the request, and the delegate
 * callbacks turn the reply into collections or pass the error on. Both callbacks, and a type that
 * fits no request, end in _requesteLoadedWithError, where null means success.
 */
#include "youtube/WQUYTCollectionsDocument.h"

#include "youtube/ErrorYTAdditions.h"
#include "youtube/WQUYTCollectionsDocumentSpec.h"

#include <algorithm>

WQUYTCollectionsDocument::WQUYTCollectionsDocument(pf::Ref<WQUYTCollectionsDocumentSpec> spec)
    : _spec(std::move(spec)), _request(pf::make<YTSubscriptionsRequest>(this)) {}

// The request forgets its delegate before it is cancelled, so it cannot call back into a document
// being destroyed.
WQUYTCollectionsDocument::~WQUYTCollectionsDocument() {
    _request->setDelegate(nullptr);
    _request->cancel();
}

void WQUYTCollectionsDocument::_loadRequest() {
    // -1 stands for a missing spec and matches no case.
    switch (_spec ? _spec->type() : -1) {
    case WQUYTCollectionsTypeSubscriptions:
        return _request->requestUserSubscriptionsFromIndexMaxResults(_startIndex, _count);
    case WQUYTCollectionsTypePlaylists:
        return _request->requestUserPlaylistsFromIndexMaxResults(_startIndex, _count);
    case WQUYTCollectionsTypePlaylistSearch:
        if (auto* search = dynamic_cast<WQUYTPlaylistSearchDocumentSpec*>(_spec.get()))
            return _request->requestPlaylistsFromIndexMaxResultsSearchTerm(_startIndex, _count, search->searchTerm());
        break;
    }
    // A document no request fits would otherwise never end.
    _requesteLoadedWithError(ytErrorWithCodeLocalizedDescription(kYTErrorCodeRefused, std::nullopt));
}

void WQUYTCollectionsDocument::subscriptionsRequestReceivedSubscriptionsStartIndexResultsRemaining(
    YTSubscriptionsRequest*, const pf::Value& subscriptions, uint32_t, uint32_t resultsRemaining) {
    // The last entry asked for plus what remains: start 21, count 20 and 5 remaining give 45. The
    // sum is made in 64 bits and clamped, so it cannot wrap.
    _totalCollections = int32_t(std::clamp<int64_t>(int64_t(resultsRemaining) + _startIndex + _count - 1, 0, INT32_MAX));
    std::vector<pf::Ref<WQUYTCollection>> collections;
    for (const pf::Value& entry : subscriptions.arrayValue()) {
        auto collection = pf::make<WQUYTCollection>();
        collection->setTitle(entry[YTSubscriptionsCategoryLabelKey].stringValue());
        collection->setURL(entry[YTSubscriptionsCategoryHrefKey].stringValue());
        // For a subscription the title doubles as the user name, which
        // videosDocumentSpecForCollection later reads in place of a URL.
        if (_spec->type() == WQUYTCollectionsTypeSubscriptions) collection->setMetadataForKey(collection->title(), "userName");
        collections.push_back(collection);
    }
    _collections = std::move(collections);
    _requesteLoadedWithError(nullptr);
}

void WQUYTCollectionsDocument::subscriptionsRequestDidFailWithError(YTSubscriptionsRequest*,
                                                                    const pf::Ref<pf::Error>& error) {
    _requesteLoadedWithError(error);
}
