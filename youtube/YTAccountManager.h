#pragma once

#include "platform/base/Object.h"

#include <optional>
#include <string>
#include <vector>

class GXAccount;

// Who is signed in to the channel, whether restricted videos may be shown, and signing out or
// forgetting accounts, for the rest of the channel. Main thread only.
class YTAccountManager {
public:
    static constexpr double kInappropriateConsentLifetime = 7200;

    // The current account of the authentication manager of the channel's account type.
    static pf::Ref<GXAccount> currentAccount();
    static bool loggedIn();
    static std::optional<std::string> currentAccountName();
    static bool currentAccountAllowsInappropriate();
    static void logOut();
    static std::vector<pf::Ref<GXAccount>> allAccounts();
    // Also reports how many channel accounts remain.
    static void removeAccountWithName(const std::string& name);

    // The user's consent to restricted videos, in memory only: it lapses 2 hours after it was
    // last consulted.
    static void setInappropriateAllowed(bool allowed);
    static bool inappropriateAllowed();
};
