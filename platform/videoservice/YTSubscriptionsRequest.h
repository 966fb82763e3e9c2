#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/videoservice/YTServiceCall.h"
#include "platform/base/Value.h"

#include <cstdint>
#include <string>


class YTSubscriptionsRequest;

// Keys of each entry a subscriptions request receives: its name and what it leads to (the
// subscribed user's name, or the playlist's feed).
inline constexpr const char* YTSubscriptionsCategoryLabelKey = "label";
inline constexpr const char* YTSubscriptionsCategoryHrefKey = "href";

// Told of a request's outcome on the main thread, once per request, unless it was cancelled.
class YTSubscriptionsRequestDelegate {
public:
    virtual ~YTSubscriptionsRequestDelegate() = default;
    // `subscriptions`: an array of dictionaries with the two keys above.
    virtual void subscriptionsRequestReceivedSubscriptionsStartIndexResultsRemaining(YTSubscriptionsRequest* request,
                                                                                     const pf::Value& subscriptions,
                                                                                     uint32_t startIndex,
                                                                                     uint32_t resultsRemaining) = 0;
    virtual void subscriptionsRequestDidFailWithError(YTSubscriptionsRequest* request,
                                                      const pf::Ref<pf::Error>& error) = 0;
};

// Pages of the account's subscriptions or playlists, or of playlists found by a search. A new
// request replaces the one in flight.
class YTSubscriptionsRequest final : public pf::Object {
public:
    using Delegate = pf::IWeak<YTSubscriptionsRequestDelegate>;

    explicit YTSubscriptionsRequest(Delegate delegate = nullptr) : _delegate(std::move(delegate)) {}
    ~YTSubscriptionsRequest() override;

    void requestUserSubscriptionsFromIndexMaxResults(uint32_t startIndex, uint32_t maxResults);
    void requestUserPlaylistsFromIndexMaxResults(uint32_t startIndex, uint32_t maxResults);
    void requestPlaylistsFromIndexMaxResultsSearchTerm(uint32_t startIndex, uint32_t maxResults,
                                                       const std::string& searchTerm);

    Delegate delegate() const { return _delegate; }
    void setDelegate(Delegate delegate) { _delegate = std::move(delegate); }
    void cancel();

private:
    void request(const std::string& path, const std::string& searchTerm, uint32_t startIndex, uint32_t maxResults,
                 bool withTerm);

    Delegate _delegate;
    pf::Ref<YTServiceCall> _call;
};
