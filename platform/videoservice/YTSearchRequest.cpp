#include "platform/videoservice/YTSearchRequest.h"

#include "platform/videoservice/YTServiceCall.h"

namespace {

using Parameters = YTServiceCall::Parameters;

Parameters page(uint32_t startIndex, uint32_t maxResults) {
    return {{"start", std::to_string(startIndex)}, {"max", std::to_string(maxResults)}};
}

void addTime(Parameters& parameters, const std::optional<std::string>& timeQualifier) {
    if (timeQualifier) parameters.emplace_back("time", *timeQualifier);
}

// The page's start index and remainder, the service's numbers read as counts.
uint32_t countIn(const pf::Value& value) {
    int64_t n = value.intValue();
    return n > 0 ? uint32_t(std::min<int64_t>(n, UINT32_MAX)) : 0;
}

}  // namespace

void YTSearchRequest::search(const std::string& path, Parameters parameters, Delegate delegate) {
    cancel();
    _delegate = std::move(delegate);
    pf::Weak<YTSearchRequest> weak(this);
    _call = YTServiceCall::start("GET", path, parameters, {}, [weak](const pf::Value& answer, const pf::Ref<pf::Error>& error) {
        auto self = weak.strongRef();
        if (!self) return;
        self->_call = nullptr;
        auto delegate = self->_delegate.strongRef();
        if (!delegate) return;
        if (auto failure = YTServiceCall::pageFailure(answer, "videos", error))
            return delegate->searchRequestDidFailWithError(self.get(), failure);
        delegate->searchRequestReceivedVideosStartIndexVideosRemaining(self.get(), YTVideo::videosWithServiceEntries(answer["videos"]),
                                                                       countIn(answer["start"]),
                                                                       countIn(answer["remaining"]));
    });
}

void YTSearchRequest::searchForStandardFeedVideosOfTypeStartIndexMaxResultsTimeQualifierWithDelegate(
    const std::string& type, uint32_t startIndex, uint32_t maxResults, const std::optional<std::string>& timeQualifier,
    Delegate delegate) {
    Parameters parameters = page(startIndex, maxResults);
    addTime(parameters, timeQualifier);
    search("/v1/feeds/" + YTServiceCall::segment(type), std::move(parameters), std::move(delegate));
}

void YTSearchRequest::searchForRecentVideosStartingAtIndexMaxResultsWithDelegate(uint32_t startIndex,
                                                                                 uint32_t maxResults,
                                                                                 Delegate delegate) {
    search("/v1/feeds/recent", page(startIndex, maxResults), std::move(delegate));
}

void YTSearchRequest::searchForFavoriteVideosStartingAtIndexMaxResultsWithDelegate(uint32_t startIndex,
                                                                                   uint32_t maxResults,
                                                                                   Delegate delegate) {
    search("/v1/me/favorites", page(startIndex, maxResults), std::move(delegate));
}

void YTSearchRequest::searchForMyVideosStartingAtIndexMaxResultsWithDelegate(uint32_t startIndex, uint32_t maxResults,
                                                                             Delegate delegate) {
    search("/v1/me/uploads", page(startIndex, maxResults), std::move(delegate));
}

void YTSearchRequest::searchForVideosFromWatchLaterPlaylistStartingAtIndexMaxResultsWithDelegate(
    uint32_t startIndex, uint32_t maxResults, Delegate delegate) {
    search("/v1/me/watch-later", page(startIndex, maxResults), std::move(delegate));
}

void YTSearchRequest::
    searchForVideosWithFeedURLBaseStartingAtIndexMaxResultsWithTimeQualifierWithFormatFilterAuthenticationRequiredWithDelegate(
        const std::string& feedURL, uint32_t startIndex, uint32_t maxResults,
        const std::optional<std::string>& timeQualifier, int32_t formatFilter, bool authenticationRequired,
        Delegate delegate) {
    // The account's token goes with every request that has one, so the flag needs no field of its own.
    (void)authenticationRequired;
    Parameters parameters = {{"feed", feedURL}};
    for (auto& parameter : page(startIndex, maxResults)) parameters.push_back(std::move(parameter));
    addTime(parameters, timeQualifier);
    parameters.emplace_back("format", std::to_string(formatFilter));
    search("/v1/playlists/videos", std::move(parameters), std::move(delegate));
}

void YTSearchRequest::searchForVideosByAuthorStartingAtIndexMaxResultsWithDelegate(const std::string& author,
                                                                                   uint32_t startIndex,
                                                                                   uint32_t maxResults,
                                                                                   Delegate delegate) {
    search("/v1/users/" + YTServiceCall::segment(author) + "/videos", page(startIndex, maxResults), std::move(delegate));
}

void YTSearchRequest::searchForVideosMatchingStringStartingAtIndexMaxResultsWithDelegate(const std::string& term,
                                                                                         uint32_t startIndex,
                                                                                         uint32_t maxResults,
                                                                                         Delegate delegate) {
    Parameters parameters = {{"q", term}};
    for (auto& parameter : page(startIndex, maxResults)) parameters.push_back(std::move(parameter));
    search("/v1/search/videos", std::move(parameters), std::move(delegate));
}

void YTSearchRequest::searchForVideosRelatedToVideoStartingAtIndexMaxResultsWithDelegate(const pf::Ref<YTVideo>& video,
                                                                                         uint32_t startIndex,
                                                                                         uint32_t maxResults,
                                                                                         Delegate delegate) {
    search("/v1/videos/" + YTServiceCall::segment(video ? video->shortID() : std::string()) + "/related",
           page(startIndex, maxResults), std::move(delegate));
}

void YTSearchRequest::searchForVideosWithIDsWithDelegate(const std::vector<std::string>& ids, Delegate delegate) {
    std::string joined;
    for (const auto& id : ids) joined += (joined.empty() ? "" : ",") + id;
    search("/v1/videos", {{"ids", joined}}, std::move(delegate));
}

void YTSearchRequest::cancel() {
    if (_call) _call->cancel();
    _call = nullptr;
}

YTSearchRequest::~YTSearchRequest() { cancel(); }
