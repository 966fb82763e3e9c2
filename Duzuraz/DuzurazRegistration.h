#pragma once

#include "Duzuraz/DuzurazVazObject.h"

#include <atomic>
#include <mutex>
#include <optional>
#include <string>

// The keys of an account's activation tokens: the values of its two identity cookies.
inline constexpr const char* kDuzurazIdKey = "DuzurazId";
inline constexpr const char* kSecureDuzurazIdKey = "SecureDuzurazId";

// The facade's handle on the bridge's registration object: the device accounts, the current one,
// activation (by e-mail and password or by tokens), the rendezvous and deactivation. Each account
// request keeps one completion callback, called once when its event arrives; the other outcomes
// go to the listeners under "registration" (and "vizo.background" for the ping).
class DuzurazRegistration final : public DuzurazVazObject {
public:
    static pf::Ref<DuzurazRegistration> sharedInstance();

    void startRendezvous();
    void cancelRendezvous();
    void createDeviceAccount(const std::optional<DuzurazVazObjectCallback>& callback);
    // The callback is kept even when the key is not known, and then no request goes out.
    void selectDeviceAccountCallback(const std::string& key, const std::optional<DuzurazVazObjectCallback>& callback);
    void unselectDeviceAccount(const std::optional<DuzurazVazObjectCallback>& callback);
    void getDeviceTokens();
    // Stores the pair as the current account's before the request, when that account is known to
    // the library and both keys are there.
    void setActivationTokens(const pf::Value& tokens);
    void tokenActivate(const pf::Value& tokens);
    void emailActivatePassword(const std::string& email, const std::string& password);
    // Method kind + "Activate" with the map's text entries, for the current account only.
    void activateParams(const std::string& kind, const pf::Value& params);
    void massDeactivationCheck();
    // Both clear the stored items first (of that account, of all), whatever the outcome.
    void deactivateCallback(const std::string& key, const std::optional<DuzurazVazObjectCallback>& callback);
    void deactivateAll(const std::optional<DuzurazVazObjectCallback>& callback);

    // Whether some entry of `deviceAccounts` has that "accountKey".
    bool validateDak(const std::optional<std::string>& key);
    // The current account's two cookie values from the library's own store (never the mirror,
    // which holds none); none unless both are there.
    std::optional<pf::Value> activationTokens();

    pf::Value deviceAccounts();
    std::optional<std::string> currentDeviceAccount();
    bool registered();

    std::optional<bool> handleEvent(const pf::Value& event) override;
    void addEventListenerName(const DuzurazVazObjectCallback& listener, const std::string& name) override;
    void removeEventListenerName(const DuzurazVazObjectCallback& listener, const std::string& name) override;

private:
    using Field = std::optional<DuzurazVazObjectCallback> DuzurazRegistration::*;
    void store(Field field, const std::optional<DuzurazVazObjectCallback>& callback);
    // Takes the callback out and clears the field; the caller calls it (so it may start the next
    // request of its kind).
    std::optional<DuzurazVazObjectCallback> take(Field field);
    void invoke(const std::string& method, const pf::Value& args = pf::Value());
    bool handleRendezvous(const pf::Value& data);

    // Set once an activation's failure has gone to the listeners: the library still ends that
    // activation with "activateComplete", which must not reach the flow that listens next.
    std::atomic<bool> _activationOutcomeGiven{false};
    std::mutex _callbacksLock;
    std::optional<DuzurazVazObjectCallback> _createDeviceAccountCallback;
    std::optional<DuzurazVazObjectCallback> _selectDeviceAccountCallback;
    std::optional<DuzurazVazObjectCallback> _unselectDeviceAccountCallback;
    std::optional<DuzurazVazObjectCallback> _deactivateCallback;
    std::optional<DuzurazVazObjectCallback> _deactivateAllCallback;
};
