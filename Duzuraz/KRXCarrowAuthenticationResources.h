#pragma once

#include "accounts/GXUserPasswordAuthenticationResources.h"

// The texts, banner and storage keys of the Duzuraz channel's sign-in screens; the texts are the
// channel merchant's.
class KRXCarrowAuthenticationResources : public GXUserPasswordAuthenticationResources {
public:
    static pf::Ref<KRXCarrowAuthenticationResources> resources();

protected:
    ~KRXCarrowAuthenticationResources() override = default;

    const Row* ownRow(const std::string& key) const override;
    std::optional<pf::Value> computedValue(const std::string& key) const override;
};
