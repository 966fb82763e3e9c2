/*
 * Turns three kinds of page request into one GET each and hands the filtered page to the delegate.
 * The public methods only choose the path and whether a search term goes along; request() cancels
 * the call in flight and keeps the new one in _call. The completion clears _call before the
 * delegate is told, so the delegate can ask for the next page from inside its callback.
 */
#include "platform/videoservice/YTSubscriptionsRequest.h"

#include "platform/videoservice/YTServiceCall.h"

void YTSubscriptionsRequest::request(const std::string& path, const std::string& searchTerm, uint32_t startIndex,
                                     uint32_t maxResults, bool withTerm) {
    cancel();
    YTServiceCall::Parameters parameters;
    // The flag decides, not the text, so a search with an empty term still sends "q".
    if (withTerm) parameters.emplace_back("q", searchTerm);
    parameters.emplace_back("start", std::to_string(startIndex));
    parameters.emplace_back("max", std::to_string(maxResults));
    // This object owns the call and the call holds the completion, so a strong capture would make
    // a reference cycle.
    pf::Weak<YTSubscriptionsRequest> weak(this);
    _call = YTServiceCall::start("GET", path, parameters, {}, [weak](const pf::Value& answer, const pf::Ref<pf::Error>& error) {
        auto self = weak.strongRef();
        if (!self) return;
        self->_call = nullptr;
        auto delegate = self->_delegate.strongRef();
        if (!delegate) return;
        if (auto failure = YTServiceCall::pageFailure(answer, "entries", error))
            return delegate->subscriptionsRequestDidFailWithError(self.get(), failure);
        pf::Value entries = pf::Value::array();
        // Entries without both strings are dropped, while "start" and "remaining" are passed on as
        // sent: of 10 entries with one lacking "href", the delegate gets 9 and an unchanged
        // remainder.
        for (const pf::Value& entry : answer["entries"].arrayValue())
            if (entry[YTSubscriptionsCategoryLabelKey].isString() && entry[YTSubscriptionsCategoryHrefKey].isString())
                entries.append(pf::Value::dictionary(
                    {{YTSubscriptionsCategoryLabelKey, entry[YTSubscriptionsCategoryLabelKey]},
                     {YTSubscriptionsCategoryHrefKey, entry[YTSubscriptionsCategoryHrefKey]}}));
        // Clamped before narrowing: -1 becomes 0, where a bare cast would give 4294967295, and
        // 5000000000 becomes 4294967295.
        auto count = [](const pf::Value& v) { return uint32_t(std::clamp<int64_t>(v.intValue(), 0, UINT32_MAX)); };
        delegate->subscriptionsRequestReceivedSubscriptionsStartIndexResultsRemaining(
            self.get(), entries, count(answer["start"]), count(answer["remaining"]));
    });
}

void YTSubscriptionsRequest::requestUserSubscriptionsFromIndexMaxResults(uint32_t startIndex, uint32_t maxResults) {
    request("/v1/me/subscriptions", {}, startIndex, maxResults, false);
}

void YTSubscriptionsRequest::requestUserPlaylistsFromIndexMaxResults(uint32_t startIndex, uint32_t maxResults) {
    request("/v1/me/playlists", {}, startIndex, maxResults, false);
}

void YTSubscriptionsRequest::requestPlaylistsFromIndexMaxResultsSearchTerm(uint32_t startIndex, uint32_t maxResults,
                                                                          const std::string& searchTerm) {
    request("/v1/search/playlists", searchTerm, startIndex, maxResults, true);
}

void YTSubscriptionsRequest::cancel() {
    if (_call) _call->cancel();
    _call = nullptr;
}

YTSubscriptionsRequest::~YTSubscriptionsRequest() { cancel(); }
