/*
 * Holds one page request and its result. Start index and count are set first, since _loadRequest
 * reads them when the load begins; the success callback then fills the collections and the total,
 * and a failure leaves both as they were.
 */
#pragma once

#include "platform/videoservice/YTSubscriptionsRequest.h"
#include "youtube/WQUYTDocument.h"

#include <cstdint>
#include <vector>

class WQUYTCollection;
class WQUYTCollectionsDocumentSpec;

// A page of the account's subscriptions or playlists, or of playlists found by a search.
class WQUYTCollectionsDocument final : public WQUYTDocument, public YTSubscriptionsRequestDelegate {
public:
    explicit WQUYTCollectionsDocument(pf::Ref<WQUYTCollectionsDocumentSpec> spec);
    ~WQUYTCollectionsDocument() override;

    const pf::Ref<WQUYTCollectionsDocumentSpec>& spec() const { return _spec; }
    uint32_t startIndex() const { return _startIndex; }
    void setStartIndex(uint32_t startIndex) { _startIndex = startIndex; }
    uint32_t count() const { return _count; }
    void setCount(uint32_t count) { _count = count; }
    const std::vector<pf::Ref<WQUYTCollection>>& collections() const { return _collections; }
    // Counts the whole list, not this page; 0 until a page has arrived.
    int32_t totalCollections() const { return _totalCollections; }

    void subscriptionsRequestReceivedSubscriptionsStartIndexResultsRemaining(YTSubscriptionsRequest* request,
                                                                             const pf::Value& subscriptions,
                                                                             uint32_t startIndex,
                                                                             uint32_t resultsRemaining) override;
    void subscriptionsRequestDidFailWithError(YTSubscriptionsRequest* request, const pf::Ref<pf::Error>& error) override;

protected:
    void _loadRequest() override;
    // The delegate stays set here, unlike in the destructor.
    void _cancelLoad() override { _request->cancel(); }

private:
    // A strong reference, which makes no cycle because the spec does not hold the documents it
    // makes.
    pf::Ref<WQUYTCollectionsDocumentSpec> _spec;
    // Entries are counted from 1.
    uint32_t _startIndex = 1;
    // Stays 0 until the caller sets it, so setCount belongs before the load.
    uint32_t _count = 0;
    std::vector<pf::Ref<WQUYTCollection>> _collections;
    int32_t _totalCollections = 0;
    pf::Ref<YTSubscriptionsRequest> _request;
};
