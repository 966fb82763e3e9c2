#include "platform/videoservice/YTAuthenticatedAccountPost.h"

#include "platform/videoservice/YTServiceCall.h"

namespace {

std::string idOf(const pf::Ref<YTVideo>& video) { return video ? video->shortID() : std::string(); }

}  // namespace

void YTAuthenticatedAccountPost::post(int32_t type, const std::string& method, const std::string& path,
                                      const pf::Value& body) {
    cancel();
    pf::Weak<YTAuthenticatedAccountPost> weak(this);
    _call = YTServiceCall::start(method, path, {}, body, [weak, type](const pf::Value&, const pf::Ref<pf::Error>& error) {
        auto self = weak.strongRef();
        if (!self) return;
        self->_call = nullptr;
        if (auto delegate = self->_delegate.strongRef())
            delegate->YTAuthenticatedAccountPostDidFinishWithTypeError(self.get(), type, error);
    });
}

void YTAuthenticatedAccountPost::setRatingForVideo(bool like, const pf::Ref<YTVideo>& video) {
    post(kYTAccountPostTypeRating, "POST", "/v1/videos/" + YTServiceCall::segment(idOf(video)) + "/rating",
         pf::Value::dictionary({{"like", like}}));
}

void YTAuthenticatedAccountPost::fileComplaintForVideo(const pf::Ref<YTVideo>& video) {
    post(kYTAccountPostTypeComplaint, "POST", "/v1/videos/" + YTServiceCall::segment(idOf(video)) + "/complaint",
         pf::Value::dictionary());
}

void YTAuthenticatedAccountPost::addVideoToFavorites(const std::string& shortID) {
    post(kYTAccountPostTypeFavoriteAdded, "POST", "/v1/me/favorites", pf::Value::dictionary({{"id", shortID}}));
}

void YTAuthenticatedAccountPost::removeVideoFromFavorites(const pf::Ref<YTVideo>& video) {
    post(kYTAccountPostTypeFavoriteRemoved, "DELETE", "/v1/me/favorites/" + YTServiceCall::segment(idOf(video)), {});
}

void YTAuthenticatedAccountPost::cancel() {
    if (_call) _call->cancel();
    _call = nullptr;
}

YTAuthenticatedAccountPost::~YTAuthenticatedAccountPost() { cancel(); }
