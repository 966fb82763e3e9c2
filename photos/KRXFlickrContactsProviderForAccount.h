#pragma once

#include "photos/KRXFlickrProvider.h"

// The contacts of one photo-sharing user, loaded when the provider is made.
class KRXFlickrContactsProviderForAccount final : public KRXFlickrProvider {
public:
    explicit KRXFlickrContactsProviderForAccount(pf::Ref<KRXInternetPhotosAccount> account);
    // None without an account.
    static pf::Ref<KRXFlickrContactsProviderForAccount> providerForAccount(const pf::Ref<KRXInternetPhotosAccount>& account);

protected:
    std::vector<pf::Value> rows() const override;
    std::optional<std::string> rowIdentity(const pf::Value& row) const override;
    bool reactsToObject(pf::Object* object) const override;

private:
    ~KRXFlickrContactsProviderForAccount() override;
    const pf::Ref<KRXInternetPhotosAccount> _account;
};
