#pragma once

#include "photos/KRXFlickrProvider.h"

// The collections of one photo-sharing user, loaded when the provider is made.
class KRXFlickrProviderForAccount final : public KRXFlickrProvider {
public:
    explicit KRXFlickrProviderForAccount(pf::Ref<KRXInternetPhotosAccount> account);
    // None without an account.
    static pf::Ref<KRXFlickrProviderForAccount> providerForAccount(const pf::Ref<KRXInternetPhotosAccount>& account);
    const pf::Ref<KRXInternetPhotosAccount>& account() const { return _account; }

protected:
    std::vector<pf::Value> rows() const override;
    std::optional<std::string> rowIdentity(const pf::Value& row) const override;
    bool reactsToObject(pf::Object* object) const override;

private:
    ~KRXFlickrProviderForAccount() override;
    const pf::Ref<KRXInternetPhotosAccount> _account;
};
