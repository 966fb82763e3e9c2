#include "youtube/YTAccountManager.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountManager.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "platform/foundation/Timer.h"
#include "ui/core/foundation/GXUsageReporter.h"
#include "youtube/WQUYTAccount.h"

namespace {

struct Consent {
    bool allowed = false;
    pf::Ref<pf::Timer> timer;
};

Consent& consent() {
    static Consent* shared = new Consent;
    return *shared;
}

pf::Ref<GXAuthenticationManager> channelManager() {
    return GXAuthenticationManager::managerForAccountType(GXAccountType::youTube().get());
}

}  // namespace

pf::Ref<GXAccount> YTAccountManager::currentAccount() {
    auto manager = channelManager();
    return manager ? manager->currentAccount() : nullptr;
}

bool YTAccountManager::loggedIn() {
    auto account = currentAccount();
    return account && account->accountOptionsSet();
}

std::optional<std::string> YTAccountManager::currentAccountName() {
    auto account = currentAccount();
    return account ? std::optional<std::string>(account->accountName()) : std::nullopt;
}

bool YTAccountManager::currentAccountAllowsInappropriate() {
    auto account = currentAccount();
    auto* channelAccount = dynamic_cast<WQUYTAccount*>(account.get());
    return channelAccount && channelAccount->ytAllowsInappropriate();
}

void YTAccountManager::logOut() {
    if (auto manager = channelManager()) manager->removeCurrentAccount();
}

std::vector<pf::Ref<GXAccount>> YTAccountManager::allAccounts() {
    return GXAccountManager::sharedInstance()->accountsOfType(GXAccountType::youTube().get());
}

void YTAccountManager::removeAccountWithName(const std::string& name) {
    auto store = GXAccountManager::sharedInstance();
    auto account = store->accountWithNameOfType(name, GXAccountType::youTube().get());
    if (!account) return;
    store->removeAccount(account.get());
    GXUsageReporter::setValueForScalarKey(int64_t(allAccounts().size()), "com.zelto.vimmera.account.count.youtube");
}

void YTAccountManager::setInappropriateAllowed(bool allowed) {
    Consent& c = consent();
    c.allowed = allowed;
    if (c.timer) c.timer->invalidate();
    c.timer = nullptr;
    if (allowed)
        // Counted on the monotonic clock, so a change of the box's date neither ends nor extends it.
        c.timer = pf::Timer::scheduledMonotonicTimerWithTimeIntervalRepeatsBlock(
            kInappropriateConsentLifetime, false, [](pf::Timer*) {
                consent().allowed = false;
                consent().timer = nullptr;
            });
}

bool YTAccountManager::inappropriateAllowed() {
    if (!consent().allowed) return false;
    setInappropriateAllowed(true);
    return true;
}
