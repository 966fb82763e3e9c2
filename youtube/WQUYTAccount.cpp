/*
 * Implements the channel's two kinds of account, which share one account type and keep the
 * restricted-video setting in their metadata under the same key. Upgrading a version 1 password
 * account takes two steps: the constructor raises the version, and reading the protected info adds
 * the mark.
 */
#include "youtube/WQUYTAccount.h"

#include "accounts/GXAccountType.h"

WQUYTUserPasswordAccount::WQUYTUserPasswordAccount(std::string accountName)
    : GXUserPasswordAccount(std::move(accountName), _currentVersion()) {}

WQUYTUserPasswordAccount::WQUYTUserPasswordAccount(pf::KeyedUnarchiver& coder) : GXUserPasswordAccount(coder) {
    if (_version() == 1) {
        // Remembered in a member, because once the version is set to 2 nothing else tells an
        // upgraded account apart.
        _upgradedFromFirstVersion = true;
        _setVersion(2);
    }
}

void WQUYTUserPasswordAccount::_readProtectedInfo(const pf::Value& info) {
    // The base reads first, so the mark is added to the loaded metadata and not replaced by it.
    GXUserPasswordAccount::_readProtectedInfo(info);
    if (_upgradedFromFirstVersion) setMetadataValueForKey(true, WQUYTAccountUpgradedToYTFramework);
}

pf::Ref<GXAccountType> WQUYTUserPasswordAccount::type() const { return GXAccountType::youTube(); }

bool WQUYTUserPasswordAccount::ytAllowsInappropriate() const {
    return metadataValueForKey(YTAccountAllowsInappropriateKey).boolValue();
}

void WQUYTUserPasswordAccount::setYtAllowsInappropriate(bool allows) {
    setMetadataValueForKey(allows, YTAccountAllowsInappropriateKey);
}

WQUYTOAuth2Account::WQUYTOAuth2Account(std::string accountName) : KRXOAuth2Account(std::move(accountName)) {
    _setVersion(_currentVersion());
}

pf::Ref<GXAccountType> WQUYTOAuth2Account::type() const { return GXAccountType::youTube(); }

bool WQUYTOAuth2Account::ytAllowsInappropriate() const {
    return metadataValueForKey(YTAccountAllowsInappropriateKey).boolValue();
}

void WQUYTOAuth2Account::setYtAllowsInappropriate(bool allows) {
    setMetadataValueForKey(allows, YTAccountAllowsInappropriateKey);
}
