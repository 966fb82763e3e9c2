#pragma once

#include "accounts/GXUserPasswordAuthenticationResources.h"
#include "accounts/GXUserPasswordAuthenticator.h"
#include "accounts/KRXOAuth2DPAuthenticator.h"
#include "platform/videoservice/YTAuthenticator.h"
#include "platform/videoservice/YTUserProfileRequest.h"

#include <mutex>

namespace pf {
class Image;
class Notification;
}

// The text-entry client under which the channel keeps the user names typed at sign-in.
inline constexpr const char* YTTextHistoryClient = "com.zelto.vimmera.youtube";

// The channel's sign-in texts, its banner, and the device sign-in's deployment values.
class WQUYTAuthenticationResources final : public GXUserPasswordAuthenticationResources {
public:
    static pf::Ref<WQUYTAuthenticationResources> resources();

protected:
    ~WQUYTAuthenticationResources() override = default;
    const Row* ownRow(const std::string& key) const override;
    std::optional<pf::Value> computedValue(const std::string& key) const override;

private:
    mutable std::mutex _imageLock;
    mutable pf::Ref<pf::Image> _titleImage;
};

// Signs a user-name and password account in through the service's sign-in, then reads the
// user's profile: older than 18, the account may see restricted videos.
class WQUYTAuthenticator final : public GXUserPasswordAuthenticator, public YTUserProfileRequestDelegate {
public:
    WQUYTAuthenticator(pf::Ref<GXAccount> account, pf::Ref<YTAuthenticator> authenticator);

    const pf::Ref<YTAuthenticator>& authenticator() const { return _authenticator; }

    void userProfileRequestReceivedUserProfile(YTUserProfileRequest* request, const YTUserProfile& profile) override;
    void userProfileRequestDidFailWithError(YTUserProfileRequest* request, const pf::Ref<pf::Error>& error) override;

protected:
    ~WQUYTAuthenticator() override;
    void _sendAuthenticationRequest() override;
    void _cleanupAuthentication() override;
    // Leaving the sign-in screens also drops the service's sign-in under way.
    void _cancelAuthenticationRequest() override;

private:
    void _didAuthenticate(pf::Notification* notification);
    void _didFailToAuthenticate(pf::Notification* notification);

    pf::Ref<YTAuthenticator> _authenticator;
    pf::Ref<YTUserProfileRequest> _userProfileRequest;
};

// Renews a stored device-flow account: tokens in hand mean signed in, and no profile is read, so
// the account's consent to restricted videos stays as stored.
class WQUYTOAuth2DPAuthenticator final : public KRXOAuth2DPAuthenticator {
public:
    using KRXOAuth2DPAuthenticator::KRXOAuth2DPAuthenticator;

protected:
    ~WQUYTOAuth2DPAuthenticator() override = default;
};
