#include "accounts/GXUserPasswordAuthenticationResources.h"

#include "accounts/GXAccount.h"
#include "accounts/GXAccountType.h"
#include "accounts/GXAuthenticationManager.h"
#include "platform/accounts/SystemAccount.h"
#include "platform/accounts/SystemAccountStore.h"
#include "platform/graphics/Image.h"
#include "platform/prefs/PreferenceStore.h"
#include "platform/services/KRXPreferencesDorvaneAdditions.h"
#include "platform/services/KRXStoreAccountManager.h"
#include "platform/store/QVAccount.h"
#include "ui/core/foundation/GXLocalizedStringManager.h"
#include "ui/core/theme/GXImageLoaderInterface.h"
#include "ui/textentry/GXTextEntryHistoryInterface.h"

#include <atomic>
#include <iterator>

namespace {

using Kind = GXUserPasswordAuthenticationResources::Kind;
using Row = GXUserPasswordAuthenticationResources::Row;

constexpr Row kUserPasswordRows[] = {
    {"connectionString", Kind::Text, "AccountConnecting"},
    {"accountNameTitle", Kind::Text, "AccountNameTitle"},
    {"accountNameInstructions", Kind::Text, "AccountNameInstructions"},
    {"accountNameLabel", Kind::Text, "AccountNameLabel"},
    {"accountNameFootnote", Kind::None, nullptr},
    {"accountPasswordTitle", Kind::Text, "AccountPasswordTitle"},
    {"accountPasswordInstructions", Kind::Text, "AccountPasswordInstructions"},
    {"accountPasswordLabel", Kind::Text, "AccountPasswordLabel"},
    {"titleImage", Kind::None, nullptr},
    {"defaultPasswordKey", Kind::Plain, "account.password"},
    {"defaultUserNameKey", Kind::Plain, "account.username"},
    {"authenticationFailureTitle", Kind::Text, "AccountAuthentictionFailureTitle"},
    {"authenticationFailureInstructions", Kind::Text, "AccountAuthentictionFailureInstructions"},
    {"authenticationCancellationTitle", Kind::Text, "AccountAuthentictionCancellationTitle"},
    {"authenticationTimeout", Kind::Seconds, "300"},
    {"authenticationTimeoutMessage", Kind::Text, "AccountAuthentictionTimeout"},
    {"clientIdentifierForTextHistoryStorage", Kind::None, nullptr},
    {"behaviorIdentifierForTextHistoryStorage", Kind::None, nullptr},
    {"clientsForTextHistoryDisplay", Kind::None, nullptr},
    {"behaviorsForTextHistoryDisplay", Kind::None, nullptr},
    // No errorResolutionInstruction row: the authenticator's own default applies.
    {"useSharedCredentialsTitle", Kind::None, nullptr},
    {"useSharedCredentialsInstructions", Kind::None, nullptr},
    {"useSharedCredentialsAllow", Kind::None, nullptr},
    {"useSharedCredentialsDeny", Kind::None, nullptr},
    {"setSharedCredentialsTitle", Kind::None, nullptr},
    {"setSharedCredentialsInstructions", Kind::None, nullptr},
    {"setSharedCredentialsAllow", Kind::None, nullptr},
    {"setSharedCredentialsDeny", Kind::None, nullptr},
};

constexpr Row kMusicStoreRows[] = {
    {"connectionString", Kind::Text, "lumoraMusicStoreConnecting"},
    {"accountNameTitle", Kind::Text, "lumoraAccountNameTitle"},
    {"accountNameInstructions", Kind::Text, "lumoraAccountNameEntryInstructions"},
    {"accountNameLabel", Kind::Text, "lumoraAccountNameEntryLabel"},
    {"accountPasswordTitle", Kind::Text, "lumoraAccountPasswordTitle"},
    {"accountPasswordInstructions", Kind::Text, "lumoraAccountPasswordEntryInstructions"},
    {"accountPasswordLabel", Kind::Text, "lumoraAccountPasswordLabel"},
    {"defaultPasswordKey", Kind::Plain, "lumora.account.password"},
    {"defaultUserNameKey", Kind::Plain, "lumora.account.username"},
    {"authenticationFailureTitle", Kind::Text, "lumoraAccountAuthorizationFailureTitle"},
    {"authenticationFailureInstructions", Kind::Text, "lumoraAccountAuthorizationFailureInstructions"},
    {"clientIdentifierForTextHistoryStorage", Kind::Plain, "com.zelto.vimmera.lumorastore"},
    {"behaviorIdentifierForTextHistoryStorage", Kind::Plain, "logInUserName"},
    {"clientsForTextHistoryDisplay", Kind::List, "allTextEntryClients"},
    {"behaviorsForTextHistoryDisplay", Kind::List, "logInUserName"},
    {"errorResolutionInstruction", Kind::Text, "lumoraAccountAuthentictionErrorResolutionInstructions"},
};

constexpr Row kLanshareRows[] = {
    {"accountNameTitle", Kind::Text, "lumoraLanshareAccountNameTitle"},
    {"accountNameInstructions", Kind::Text, "lumoraLanshareAccountNameEntryInstructions"},
    {"accountNameFootnote", Kind::None, nullptr},
    {"accountPasswordTitle", Kind::Text, "lumoraLanshareAccountPasswordTitle"},
    {"defaultPasswordKey", Kind::Plain, "lanshare.account.password"},
    {"defaultUserNameKey", Kind::Plain, "lanshare.account.username"},
    {"clientIdentifierForTextHistoryStorage", Kind::Plain, "com.zelto.vimmera.lanshare"},
    {"useSharedCredentialsTitle", Kind::Text, "lumoraLanshareAccountReuseLumoraTitle"},
    {"useSharedCredentialsInstructions", Kind::Text, "lumoraLanshareAccountReuseLumoraInstructions"},
    {"useSharedCredentialsAllow", Kind::Text, "lumoraLanshareAccountReuseLumoraConfirm"},
    {"useSharedCredentialsDeny", Kind::Text, "lumoraLanshareAccountReuseLumoraDeny"},
    {"setSharedCredentialsTitle", Kind::Text, "lumoraAccountReuseLanshareTitle"},
    {"setSharedCredentialsInstructions", Kind::Text, "lumoraAccountReuseLanshareInstructions"},
    {"setSharedCredentialsAllow", Kind::Text, "Yes"},
    {"setSharedCredentialsDeny", Kind::Text, "No"},
};

template <size_t N> const Row* findRow(const Row (&rows)[N], const std::string& key) {
    for (const Row& row : rows)
        if (key == row.key) return &row;
    return nullptr;
}

pf::Value answerOf(const Row& row) {
    switch (row.kind) {
    case Kind::Text:
        return pf::Value(GXLocalizedString(row.value));
    case Kind::Plain:
        return pf::Value(std::string(row.value));
    case Kind::None:
        return pf::Value();
    case Kind::Seconds:
        return pf::Value(std::stod(row.value));
    case Kind::List:
        return pf::Value::array({pf::Value(std::string(row.value))});
    }
    return pf::Value();
}

// The store's and Lanshare's screens keep no typed user names: their clients are registered
// once, with room for none, in the shared text-entry history.
void registerHistoryClient(std::atomic<bool>& registered, const char* client) {
    GXTextEntryHistoryInterface* history = GXTextEntryHistoryInterface::shared();
    if (!history || registered.exchange(true)) return;
    history->registerClientWithTextEntryBehaviorsMaxItemsPerBehavior(client, {"logInUserName"}, 0);
}

bool storeHasAccountNamed(const std::string& name) {
    for (const auto& account : KRXStoreAccountManager::sharedInstance()->accounts())
        if (account && account->accountName() == name) return true;
    return false;
}

}  // namespace

pf::Ref<GXUserPasswordAuthenticationResources> GXUserPasswordAuthenticationResources::resources() {
    return pf::make<GXUserPasswordAuthenticationResources>();
}

std::optional<pf::Value> GXUserPasswordAuthenticationResources::valueForKey(const std::string& key) const {
    if (key == "defaultUserName") return defaultUserName();
    if (std::optional<pf::Value> computed = computedValue(key)) return computed;
    if (const Row* row = ownRow(key)) return answerOf(*row);
    return std::nullopt;
}

const Row* GXUserPasswordAuthenticationResources::ownRow(const std::string& key) const {
    return findRow(kUserPasswordRows, key);
}

std::optional<pf::Value> GXUserPasswordAuthenticationResources::computedValue(const std::string&) const {
    return std::nullopt;
}

pf::Value GXUserPasswordAuthenticationResources::storedDefaultUserName() const {
    std::optional<pf::Value> key = valueForKey("defaultUserNameKey");
    if (!key || !key->isString()) return pf::Value();
    pf::Value stored = pf::PreferenceStore::sharedInstance()->copyAppValue(key->stringValue(), kKRXDorvanePreferencesDomain);
    return stored.isString() ? stored : pf::Value();
}

pf::Value GXUserPasswordAuthenticationResources::defaultUserName() const { return storedDefaultUserName(); }

KRXMusicStoreAuthenticationResources::KRXMusicStoreAuthenticationResources() {
    static std::atomic<bool> registered{false};
    registerHistoryClient(registered, "com.zelto.vimmera.lumorastore");
}

const Row* KRXMusicStoreAuthenticationResources::ownRow(const std::string& key) const {
    if (const Row* row = findRow(kMusicStoreRows, key)) return row;
    return GXUserPasswordAuthenticationResources::ownRow(key);
}

pf::Value KRXMusicStoreAuthenticationResources::defaultUserName() const {
    pf::Value stored = storedDefaultUserName();
    if (!stored.isNull()) return stored;
    // A Lanshare account the store does not know yet is likely the same person's store name.
    if (pf::Ref<GXAuthenticationManager> lanshare =
            GXAuthenticationManager::managerForAccountType(GXAccountType::lanshare().get())) {
        if (pf::Ref<GXAccount> account = lanshare->currentAccount()) {
            std::string name = account->accountName();
            if (!name.empty() && !storeHasAccountNamed(name)) return pf::Value(name);
        }
    }
    // Last, the store name the box's primary system account signs in with: a box set up with
    // its cloud account knows the person's store name before the store was ever used.
    if (pf::Ref<pf::SystemAccount> primary = pf::SystemAccountStore::sharedInstance()->primaryAccount()) {
        std::string name = primary->username();
        if (!name.empty()) return pf::Value(name);
    }
    return pf::Value();
}

KRXLanshareAuthenticationResources::KRXLanshareAuthenticationResources() {
    static std::atomic<bool> registered{false};
    registerHistoryClient(registered, "com.zelto.vimmera.lanshare");
}

const Row* KRXLanshareAuthenticationResources::ownRow(const std::string& key) const {
    if (const Row* row = findRow(kLanshareRows, key)) return row;
    return KRXMusicStoreAuthenticationResources::ownRow(key);
}

std::optional<pf::Value> KRXLanshareAuthenticationResources::computedValue(const std::string& key) const {
    if (key != "titleImage") return std::nullopt;
    GXImageLoaderInterface* loader = GXImageLoaderInterface::shared();
    pf::Ref<pf::Image> image = loader ? loader->imageFromPrimaryBundle("LanshareSmall", "png") : nullptr;
    return image ? pf::Value(image) : pf::Value();
}

pf::Value KRXLanshareAuthenticationResources::defaultUserName() const {
    pf::Value store = KRXMusicStoreAuthenticationResources::defaultUserName();
    if (!store.isNull()) return store;
    std::optional<std::string> active = KRXStoreAccountManager::sharedInstance()->activeAccountName();
    return active ? pf::Value(*active) : pf::Value();
}
