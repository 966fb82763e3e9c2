#pragma once

#include "accounts/GXAccountType.h"
#include "accounts/GXUserPasswordAccount.h"

// The password of one wireless speaker, in an account named by the speaker's route UID. The
// password lives only in the account's protected storage.
class VQMelviraAccount final : public GXUserPasswordAccount {
public:
    static constexpr const char* kArchiveClassName = "VQMelviraAccount";

    explicit VQMelviraAccount(std::string accountName) : GXUserPasswordAccount(std::move(accountName)) {}
    explicit VQMelviraAccount(pf::KeyedUnarchiver& coder) : GXUserPasswordAccount(coder) {}

    std::string classNameForArchiver() const override { return kArchiveClassName; }
    pf::Ref<GXAccountType> type() const override { return GXAccountType::melvira(); }

private:
    ~VQMelviraAccount() override = default;
};
