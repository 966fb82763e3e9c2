/*
 * Goes through the device's accounts one by one and lets the service say which are deactivated.
 * Each account gets its own transaction and handler, and the handler turns the service's action
 * number into a call to the listener or a decision to retry.
 */
#include "vaz/vurozu-core/src/ZADO/ZadoDeactivateChecker.h"

#include "vaz/vurozu-core/src/Configuration/DeviceAccounts.h"
#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/ZADO/AuthHelpers.h"
#include "vaz/vurozu-core/src/ZADO/AuthRenewRequest.h"
#include "vaz/vurozu-core/src/ZADO/IZadoHandler.h"
#include "vaz/vurozu-core/src/ZADO/RegistrationMessages.h"
#include "vaz/vurozu-core/src/ZADO/Zado.h"

#include <algorithm>
#include <mutex>

namespace duzuraz::zado {

namespace {

constexpr uint32_t kActionRetry = 2;
constexpr uint32_t kActionDeactivated = 8;

// One account's exchange: tells the listener when the service says the account is deactivated,
// and lets "try again" repeat as far as the service's retry control allows.
class CheckerZadoHandler : public IZadoHandler {
public:
    // Holds the listener by reference, so it must outlive the handler; the key is copied.
    CheckerZadoHandler(VazLib::DeactivateListener& listener, std::string account)
        : mListener(listener), mAccount(std::move(account)) {}

    void startTransaction(IZado*) override {}
    void stopTransaction(uint32_t, uint32_t, const std::string&, const std::string&) override {}
    void reportNetworkingError() override {}
    // Returns 1 to ask for another try and 0 to end. With a retry control of 2, counts 0 and 1
    // give 1, and count 2 gives 0.
    int handleActionId(IZado*, uint32_t actionId, uint32_t, const std::string&, const std::string&,
                       uint32_t retryControl, uint32_t retryCount) override {
        if (actionId == kActionDeactivated) {
            mListener.notifyDeactivated(mAccount);
            return 0;
        }
        if (actionId == kActionRetry) return retryCount < retryControl ? 1 : 0;
        return 0;
    }

private:
    VazLib::DeactivateListener& mListener;
    const std::string mAccount;
};

}  // namespace

DZErrors ZadoDeactivateChecker::check(VazLib::DeactivateListener& listener) {
    std::shared_ptr<config::SystemData> systemData = config::SystemDataRegistry::instance().get();
    std::shared_ptr<config::DeviceAccounts> accounts = config::DeviceAccounts::instance();
    if (!systemData || !accounts) return DZErr_Uninitialized;
    // No other exchange may replace credentials while the accounts are checked; transactions
    // that only use them go on.
    std::lock_guard credentials(util::AuthHelpers::credentialsMutex());
    // The keys are copied out first, so the loop below does not depend on the account list staying
    // unchanged during the exchanges.
    std::vector<std::string> keys;
    for (const auto& account : accounts->getDeviceAccounts())
        if (account) keys.push_back(account->key);
    std::sort(keys.begin(), keys.end());
    for (const std::string& key : keys) {
        // A handler knows one key, so reusing it would report the wrong account.
        Zado zado(std::make_shared<CheckerZadoHandler>(listener, key), 0);
        if (systemData->isRegistered(key)) {
            (void)AuthRenewRequest::renewAuthentication(zado, key);
        } else if (!systemData->duzurazID(key).first.empty()) {
            (void)RegisterRequest::byAccount(zado, key);
        }
    }
    // Failed exchanges are ignored so that the remaining accounts still get their turn; this
    // result says only that the round was made.
    return DZErr_OK;
}

}  // namespace duzuraz::zado
