#include "youtube/WQUYTAuthenticator.h"

#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/graphics/Image.h"
#include "platform/services/KRXLog.h"
#include "platform/videoservice/YTServiceConfiguration.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXImageLoaderInterface.h"
#include "youtube/ErrorYTAdditions.h"
#include "youtube/WQUYTAccount.h"

#include <cstring>
#include <iterator>

namespace {

using Kind = GXUserPasswordAuthenticationResources::Kind;
using Row = GXUserPasswordAuthenticationResources::Row;

constexpr Row kYouTubeRows[] = {
    {"connectionString", Kind::Text, "YTLoggingIn"},
    {"accountNameInstructions", Kind::Text, "YTUserNameExplanation"},
    {"accountNameLabel", Kind::Text, "YTUserName"},
    {"accountNameTitle", Kind::Text, "YTUserName"},
    {"accountPasswordTitle", Kind::Text, "YTPassword"},
    {"defaultUserNameKey", Kind::Plain, "youtube.account.username"},
    // A stored password would pre-fill the entry; the channel keeps none outside the account.
    {"defaultPasswordKey", Kind::None, nullptr},
    {"clientIdentifierForTextHistoryStorage", Kind::Plain, YTTextHistoryClient},
    {"behaviorIdentifierForTextHistoryStorage", Kind::Plain, "logInUserName"},
    {"clientsForTextHistoryDisplay", Kind::List, "allTextEntryClients"},
    {"behaviorsForTextHistoryDisplay", Kind::List, "logInUserName"},
};

}  // namespace

pf::Ref<WQUYTAuthenticationResources> WQUYTAuthenticationResources::resources() {
    return pf::make<WQUYTAuthenticationResources>();
}

const Row* WQUYTAuthenticationResources::ownRow(const std::string& key) const {
    for (const Row& row : kYouTubeRows)
        if (key == row.key) return &row;
    return GXUserPasswordAuthenticationResources::ownRow(key);
}

std::optional<pf::Value> WQUYTAuthenticationResources::computedValue(const std::string& key) const {
    // The device sign-in's values are the deployment's.
    if (key == "clientIDOAuth2") return pf::Value(YTServiceConfiguration::clientID());
    if (key == "clientSecretOAuth2") return pf::Value(YTServiceConfiguration::clientSecret());
    if (key == "scopeOAuth2DP") return pf::Value(YTServiceConfiguration::scope());
    if (key == "deviceEndpointOAuth2DP") return pf::Value(YTServiceConfiguration::deviceEndpoint());
    if (key == "tokenEndpointOAuth2") return pf::Value(YTServiceConfiguration::tokenEndpoint());
    if (key != "titleImage") return std::nullopt;
    std::lock_guard lock(_imageLock);
    if (!_titleImage)
        if (GXImageLoaderInterface* loader = GXImageLoaderInterface::shared())
            _titleImage = loader->imageFromPrimaryBundle("YouTubeAuthBanner", "png");
    return _titleImage ? pf::Value(_titleImage) : pf::Value();
}

WQUYTAuthenticator::WQUYTAuthenticator(pf::Ref<GXAccount> account, pf::Ref<YTAuthenticator> authenticator)
    : GXUserPasswordAuthenticator(std::move(account)),
      _authenticator(std::move(authenticator)),
      _userProfileRequest(pf::make<YTUserProfileRequest>(this)) {
    auto center = pf::NotificationCenter::defaultCenter();
    center->addObserverSelectorNameObject(this, &WQUYTAuthenticator::_didAuthenticate,
                                          YTAccountAuthenticatorDidAuthenticateNotification, nullptr);
    center->addObserverSelectorNameObject(this, &WQUYTAuthenticator::_didFailToAuthenticate,
                                          YTAccountAuthenticatorDidFailToAuthenticateNotification, nullptr);
}

WQUYTAuthenticator::~WQUYTAuthenticator() {
    pf::NotificationCenter::defaultCenter()->removeObserver(this);
    _userProfileRequest->cancel();
}

void WQUYTAuthenticator::_sendAuthenticationRequest() {
    _authenticator->setAccountPassword(user(), password().value_or(""));
}

void WQUYTAuthenticator::_cleanupAuthentication() { _authenticator->clearAccountInfo(); }

void WQUYTAuthenticator::_cancelAuthenticationRequest() {
    _authenticator->userCancelledAccountAuthentication();
    _userProfileRequest->cancel();
}

void WQUYTAuthenticator::_didAuthenticate(pf::Notification*) {
    if (!isAuthenticating()) return;
    _userProfileRequest->requestProfileForCurrentUser();
}

void WQUYTAuthenticator::_didFailToAuthenticate(pf::Notification* notification) {
    if (!isAuthenticating()) return;
    _KRXLog(3, "YOUTUBE", "YT Account Authenticator error: %@", notification->userInfo()[kWQUYTAccountTokenErrorKey]);
    _handleAuthenticationFailedWithError(ytErrorWithCodeLocalizedDescription(kYTErrorCodeRefused, std::nullopt));
}

void WQUYTAuthenticator::userProfileRequestReceivedUserProfile(YTUserProfileRequest*, const YTUserProfile& profile) {
    if (auto* channelAccount = dynamic_cast<WQUYTAccount*>(account().get()))
        channelAccount->setYtAllowsInappropriate(profile.age > 18);
    _handleAuthenticationSucceeded();
}

void WQUYTAuthenticator::userProfileRequestDidFailWithError(YTUserProfileRequest*, const pf::Ref<pf::Error>&) {
    _authenticator->clearAccountInfo();
    _handleAuthenticationFailedWithError(
        ytErrorWithCodeLocalizedDescription(kYTErrorCodeAccountNotValid, GXLocalizedString("YTAccountNotValid")));
}
