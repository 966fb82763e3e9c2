#pragma once

#include "platform/base/Object.h"
#include "platform/videoservice/YTServiceCall.h"

#include <cstdint>

class YTUserProfileRequest;

// What the service tells of the signed-in user.
struct YTUserProfile {
    int64_t age = 0;
};

class YTUserProfileRequestDelegate {
public:
    virtual ~YTUserProfileRequestDelegate() = default;
    virtual void userProfileRequestReceivedUserProfile(YTUserProfileRequest* request, const YTUserProfile& profile) = 0;
    virtual void userProfileRequestDidFailWithError(YTUserProfileRequest* request, const pf::Ref<pf::Error>& error) = 0;
};

// The signed-in user's profile, answered on the main thread unless cancelled.
class YTUserProfileRequest final : public pf::Object {
public:
    explicit YTUserProfileRequest(pf::IWeak<YTUserProfileRequestDelegate> delegate) : _delegate(std::move(delegate)) {}
    ~YTUserProfileRequest() override { cancel(); }

    void requestProfileForCurrentUser();
    void cancel();

private:
    pf::IWeak<YTUserProfileRequestDelegate> _delegate;
    pf::Ref<YTServiceCall> _call;
};
