#pragma once

#include "platform/accounts/SystemAccountStore.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <functional>
#include <optional>
#include <string>

namespace pf {
class SystemAccount;
}

// One request of the cloud account services about a system account (terms of service,
// trusted-device two-step verification). start() sends it once; the completion gets the request
// back, its answer filled in, on a background queue.
class KRXCloudAccountRequest : public pf::Object {
public:
    using Completion = std::function<void(pf::Ref<KRXCloudAccountRequest> request)>;

    void start(Completion completion);

    const pf::Ref<pf::SystemAccount>& account() const { return _account; }
    const pf::SystemAccountAnswer& answer() const { return _answer; }
    bool succeeded() const { return _answer.success; }
    const pf::Ref<pf::Error>& error() const { return _answer.error; }
    // The answer's strings: its "title", "message", "errorCode" and "localizedError".
    std::string answerText(const char* key) const;
    int64_t errorCode() const;

protected:
    KRXCloudAccountRequest(pf::Ref<pf::SystemAccount> account, pf::Ref<pf::SystemAccountStore> store);
    ~KRXCloudAccountRequest() override = default;

    virtual std::string path() const = 0;
    // The account's user name and person identifier, plus the request's own members.
    virtual void addToBody(pf::Value& body) const { (void)body; }
    virtual void finished() {}

    pf::Ref<pf::SystemAccountStore> store() const { return _store; }

private:
    pf::Ref<pf::SystemAccount> _account;
    pf::Ref<pf::SystemAccountStore> _store;
    pf::SystemAccountAnswer _answer;
};

// The current terms of service for the account and where agreeing to them goes.
class KRXParvelTermsStringRequest final : public KRXCloudAccountRequest {
public:
    explicit KRXParvelTermsStringRequest(pf::Ref<pf::SystemAccount> account,
                                         pf::Ref<pf::SystemAccountStore> store = nullptr)
        : KRXCloudAccountRequest(std::move(account), std::move(store)) {}

    std::string termsText() const { return answerText("text"); }
    std::string agreementURL() const { return answerText("agreementURL"); }
    // Tells the service the user agreed, for the same account.
    void sendAgreement(pf::SystemAccountCompletion completion) const;

protected:
    ~KRXParvelTermsStringRequest() override = default;
    std::string path() const override { return "/terms"; }
};

// The account's trusted devices a code can be sent to.
class KRXHighSecurityAccountDeviceList final : public KRXCloudAccountRequest {
public:
    explicit KRXHighSecurityAccountDeviceList(pf::Ref<pf::SystemAccount> account,
                                              pf::Ref<pf::SystemAccountStore> store = nullptr)
        : KRXCloudAccountRequest(std::move(account), std::move(store)) {}
    // An array of dictionaries, each with "id" and "label".
    pf::Value devices() const;
    // The texts the screens show: "title", "subtitle", "instructions", "sendNewCode".
    pf::Value displayStrings() const;

protected:
    ~KRXHighSecurityAccountDeviceList() override = default;
    std::string path() const override { return "/devices"; }
};

// Sends a verification code to one trusted device.
class KRXHighSecurityAccountSendCode final : public KRXCloudAccountRequest {
public:
    KRXHighSecurityAccountSendCode(pf::Ref<pf::SystemAccount> account, pf::Value device,
                                   pf::Ref<pf::SystemAccountStore> store = nullptr)
        : KRXCloudAccountRequest(std::move(account), std::move(store)), _device(std::move(device)) {}
    pf::Value displayStrings() const;

protected:
    ~KRXHighSecurityAccountSendCode() override = default;
    std::string path() const override { return "/devices/send"; }
    void addToBody(pf::Value& body) const override;

private:
    pf::Value _device;
};

// Checks a code the user typed; on success the box keeps the service's two-step token for the
// user name, and the account's token when the service sends one.
class KRXHighSecurityAccountVerifyCode final : public KRXCloudAccountRequest {
public:
    KRXHighSecurityAccountVerifyCode(pf::Ref<pf::SystemAccount> account, pf::Value device, std::string code,
                                     pf::Ref<pf::SystemAccountStore> store = nullptr)
        : KRXCloudAccountRequest(std::move(account), std::move(store)), _device(std::move(device)),
          _code(std::move(code)) {}

protected:
    ~KRXHighSecurityAccountVerifyCode() override = default;
    std::string path() const override { return "/devices/verify"; }
    void addToBody(pf::Value& body) const override;
    void finished() override;

private:
    pf::Value _device;
    std::string _code;
};

// A token the service mints for one channel on the account's behalf, so that the channel never
// holds the account's own: the account's token goes with the request, the channel's comes back,
// good for that channel alone and for a short while.
class KRXChannelTokenRequest final : public KRXCloudAccountRequest {
public:
    // The longest lifetime a channel's token may have; one that lives longer is not taken.
    static constexpr double kLongestLifetime = 3600;

    KRXChannelTokenRequest(pf::Ref<pf::SystemAccount> account, std::string channel,
                           pf::Ref<pf::SystemAccountStore> store = nullptr)
        : KRXCloudAccountRequest(std::move(account), std::move(store)), _channel(std::move(channel)) {}

    // None unless the answer is a token for this channel that ends within kLongestLifetime.
    std::optional<std::string> channelToken() const;

protected:
    ~KRXChannelTokenRequest() override = default;
    std::string path() const override { return "/account/channel-token"; }
    void addToBody(pf::Value& body) const override;

private:
    std::string _channel;
};
