#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/videoservice/YTServiceCall.h"
#include "platform/videoservice/YTVideo.h"

#include <cstdint>
#include <string>

class YTAuthenticatedAccountPost;


// What a post did, as its delegate is told.
inline constexpr int32_t kYTAccountPostTypeFavoriteAdded = 1;
inline constexpr int32_t kYTAccountPostTypeFavoriteRemoved = 2;
inline constexpr int32_t kYTAccountPostTypeRating = 3;
inline constexpr int32_t kYTAccountPostTypeComplaint = 4;

class YTAuthenticatedAccountPostDelegate {
public:
    virtual ~YTAuthenticatedAccountPostDelegate() = default;
    // On the main thread, once per post unless cancelled; a null error on success.
    virtual void YTAuthenticatedAccountPostDidFinishWithTypeError(YTAuthenticatedAccountPost* post, int32_t type,
                                                                   const pf::Ref<pf::Error>& error) = 0;
};

// The account's actions on a video, sent with the account's token. A new post replaces the one
// in flight.
class YTAuthenticatedAccountPost final : public pf::Object {
public:
    using Delegate = pf::IWeak<YTAuthenticatedAccountPostDelegate>;

    explicit YTAuthenticatedAccountPost(Delegate delegate = nullptr) : _delegate(std::move(delegate)) {}
    ~YTAuthenticatedAccountPost() override;

    void setRatingForVideo(bool like, const pf::Ref<YTVideo>& video);
    void fileComplaintForVideo(const pf::Ref<YTVideo>& video);
    void addVideoToFavorites(const std::string& shortID);
    void removeVideoFromFavorites(const pf::Ref<YTVideo>& video);

    Delegate delegate() const { return _delegate; }
    void setDelegate(Delegate delegate) { _delegate = std::move(delegate); }
    void cancel();

private:
    void post(int32_t type, const std::string& method, const std::string& path, const pf::Value& body);

    Delegate _delegate;
    pf::Ref<YTServiceCall> _call;
};
