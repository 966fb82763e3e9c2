#pragma once

#include "accounts/GXAccountType.h"
#include "accounts/GXUserPasswordAccount.h"

// A saved photo-sharing user: the account's name is the user name, its metadata "nsid" the
// service's identifier once known. The service's public interface needs no sign-in, so the
// account holds no secret.
class KRXFlickrManagedAccount final : public GXUserPasswordAccount {
public:
    static constexpr const char* kArchiveClassName = "KRXFlickrManagedAccount";
    explicit KRXFlickrManagedAccount(std::string accountName) : GXUserPasswordAccount(std::move(accountName)) {}
    explicit KRXFlickrManagedAccount(pf::KeyedUnarchiver& coder) : GXUserPasswordAccount(coder) {}
    std::string classNameForArchiver() const override { return kArchiveClassName; }
    pf::Ref<GXAccountType> type() const override { return GXAccountType::flickr(); }
    void authenticate() {}

private:
    ~KRXFlickrManagedAccount() override = default;
};
