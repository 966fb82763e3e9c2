#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"

#include <functional>
#include <string>

class QVAccount;

// Signs an account in with its password (and, for two-step accounts, the code typed after it).
// The password and code go only over verified TLS to the bag's "authenticateAccount" URL and
// never reach a log.
class QVAuthenticateRequest final : public pf::Object {
public:
    QVAuthenticateRequest(std::string accountName, std::string password);
    // The second factor, sent after the password.
    void setVerificationCode(std::string code) { _code = std::move(code); }

    // On success the account (made active in the default account store) carries its unique
    // identifier; failures are in QVServerErrorDomain with the server's code, or the operation
    // domains. The block runs once, on the main queue.
    void startWithAuthenticateResponseBlock(std::function<void(pf::Ref<QVAccount> account, pf::Ref<pf::Error> error)> block);

private:
    ~QVAuthenticateRequest() override;
    const std::string _accountName;
    std::string _password;
    std::string _code;
};
