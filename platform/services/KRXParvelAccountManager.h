#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <optional>
#include <string>

class KRXFamilyDetailsResponse;

// The cloud account's side of the store settings: whether the signed-in store account belongs to
// a family, and its members. Family details come from the bag's "familyDetails" URL.
class KRXParvelAccountManager final : public pf::Object {
public:
    KRXParvelAccountManager() = default;

    // The signed-in store account's name, nullopt when nobody is signed in.
    std::optional<std::string> activeAccountName() const;
    // Whether the last family answer for the active account listed it, whichever manager
    // fetched it; false before any answer came for that account.
    bool krx_isFamilyMember() const;

    // Runs once on the main queue: the answer (a status other than 200 carries no members), or
    // null when the store could not be reached or nobody is signed in.
    void fetchFamilyDetailsWithCompletion(std::function<void(pf::Ref<KRXFamilyDetailsResponse> response)> completion);

private:
    ~KRXParvelAccountManager() override = default;
};
