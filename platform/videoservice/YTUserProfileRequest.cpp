/*
 * Fetches the signed-in user's profile with one GET and gives the delegate either the age or a
 * failure. A new request cancels the one before it, and the completion clears _call first, so the
 * delegate may ask again from its callback.
 */
#include "platform/videoservice/YTUserProfileRequest.h"

void YTUserProfileRequest::requestProfileForCurrentUser() {
    cancel();
    pf::Weak<YTUserProfileRequest> weak(this);
    _call = YTServiceCall::start("GET", "/v1/me/profile", {}, {}, [weak](const pf::Value& answer, const pf::Ref<pf::Error>& error) {
        auto self = weak.strongRef();
        if (!self) return;
        self->_call = nullptr;
        auto delegate = self->_delegate.strongRef();
        if (!delegate) return;
        // Checked before the answer, so a failed call reports its own error and not a missing age.
        if (error) return delegate->userProfileRequestDidFailWithError(self.get(), error);
        if (!answer["age"].isInteger())
            return delegate->userProfileRequestDidFailWithError(
                self.get(), pf::Error::withDescription(kYTServiceErrorDomain, kYTServiceErrorBadAnswer,
                                                       "The video service's profile holds no age."));
        delegate->userProfileRequestReceivedUserProfile(self.get(), YTUserProfile{answer["age"].intValue()});
    });
}

void YTUserProfileRequest::cancel() {
    if (_call) _call->cancel();
    _call = nullptr;
}
