#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"
#include "platform/foundation/KeyValueObserving.h"

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QVAccount;

// Posted (object: the shared manager) on the main queue when accounts are signed in or out.
inline constexpr const char* kKRXStoreAccountActivityNotification = "KRXStoreAccountActivityNotification";
// User-info keys of the activity: the active account changed (bool), the same account signed in
// again (bool).
// In the family information: a number, non-zero when the account's purchases need a parent's
// approval (ask to buy).
inline constexpr const char* kKRXStoreFamilyAskToBuy = "askToBuy";
inline constexpr const char* kKRXStoreAccountChangedKey = "KRXStoreAccountChangedKey";
inline constexpr const char* kKRXStoreAccountReauthenticatedKey = "KRXStoreAccountReauthenticatedKey";

// The store accounts as the shell handles them, over the default account store. "activeAccount"
// is observable; its observers are told on the main thread.
class KRXStoreAccountManager final : public pf::Object, public pf::KeyValueObserving {
public:
    static pf::Ref<KRXStoreAccountManager> sharedInstance();

    std::vector<pf::Ref<QVAccount>> accounts() const;
    pf::Ref<QVAccount> activeAccount() const;
    // The active account's name, or nullopt when nobody is signed in.
    std::optional<std::string> activeAccountName() const;

    using Completion = std::function<void(bool success, pf::Ref<pf::Error> error)>;
    // Signs the account in. Without a password there is no one to ask on this box: the account
    // is refused with JWErrorCodeCredentialsError. `completion` runs once on the main queue.
    void authenticateAccountWithPasswordAllowPromptCompletion(const pf::Ref<QVAccount>& account,
                                                             std::optional<std::string> password, bool allowPrompt,
                                                             Completion completion);
    // The same for an account name typed in, with the two-step code when the store asked for it.
    void authenticateAccountNamePasswordCodeCompletion(const std::string& accountName, const std::string& password,
                                                      const std::string& code, Completion completion);
    void authenticateAccountAllowPromptCompletion(const pf::Ref<QVAccount>& account, bool allowPrompt,
                                                  Completion completion) {
        authenticateAccountWithPasswordAllowPromptCompletion(account, std::nullopt, allowPrompt, std::move(completion));
    }
    void signOutAccount(const pf::Ref<QVAccount>& account);
    // The active account's family information from the bag's "familyDetails" URL (with
    // kKRXStoreFamilyAskToBuy when the store says); once, on the main queue.
    void accountFamilyInfoWithCompletionHandler(std::function<void(pf::Value info, pf::Ref<pf::Error> error)> completion);
    void removeAccount(const pf::Ref<QVAccount>& account);

    pf::Value valueForKey(const std::string& key) const override;

    KRXStoreAccountManager() = default;

private:
    ~KRXStoreAccountManager() override = default;
    void announce(bool changed, bool reauthenticated);
};
