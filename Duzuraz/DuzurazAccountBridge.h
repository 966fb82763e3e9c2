#pragma once

#include "Duzuraz/DuzurazRegistration.h"
#include "Duzuraz/DuzurazStorage.h"
#include "Duzuraz/DuzurazVizo.h"
#include "Duzuraz/DuzurazVazObject.h"
#include "platform/base/Value.h"

#include <memory>
#include <mutex>
#include <optional>
#include <string>

// What the account flows ask of the bridge objects: the current device account and its storage
// items, its activation tokens, account selection, creation and deactivation, activation, the
// device-token request and the registration object's listeners.
// The default goes to the real registration and storage objects; tests install a scripted one.
class DuzurazAccountBridge {
public:
    virtual ~DuzurazAccountBridge() = default;

    virtual bool isReady() { return DuzurazVizo::sharedInstance()->isReady(); }
    virtual std::optional<std::string> currentDeviceAccount() {
        return DuzurazRegistration::sharedInstance()->currentDeviceAccount();
    }
    virtual bool registered() { return DuzurazRegistration::sharedInstance()->registered(); }
    // The library's accounts, each a map with "accountKey".
    virtual pf::Value deviceAccounts() { return DuzurazRegistration::sharedInstance()->deviceAccounts(); }
    // The current account's two cookie values; none unless both are there.
    virtual std::optional<pf::Value> activationTokens() {
        return DuzurazRegistration::sharedInstance()->activationTokens();
    }
    // Each calls its callback once, with the request's outcome ("result" and, on creation, "key").
    virtual void selectDeviceAccount(const std::string& key, const DuzurazVazObjectCallback& callback) {
        DuzurazRegistration::sharedInstance()->selectDeviceAccountCallback(key, callback);
    }
    virtual void createDeviceAccount(const DuzurazVazObjectCallback& callback) {
        DuzurazRegistration::sharedInstance()->createDeviceAccount(callback);
    }
    virtual void deactivateAll(const DuzurazVazObjectCallback& callback) {
        DuzurazRegistration::sharedInstance()->deactivateAll(callback);
    }
    // The outcome of both arrives as the registration object's "activate" event.
    virtual void emailActivate(const std::string& email, const std::string& password) {
        DuzurazRegistration::sharedInstance()->emailActivatePassword(email, password);
    }
    virtual void tokenActivate(const pf::Value& tokens) { DuzurazRegistration::sharedInstance()->tokenActivate(tokens); }
    virtual pf::Value getItem(const std::string& account, const std::string& key) {
        return DuzurazStorage::sharedInstance()->getItemKey(account, key);
    }
    virtual void setItem(const std::string& account, const std::string& key, const pf::Value& value) {
        DuzurazStorage::sharedInstance()->setItemKeyValue(account, key, value);
    }
    virtual void removeItem(const std::string& account, const std::string& key) {
        DuzurazStorage::sharedInstance()->removeItemKey(account, key);
    }
    virtual void setActivationTokens(const pf::Value& tokens) {
        DuzurazRegistration::sharedInstance()->setActivationTokens(tokens);
    }
    // The answer arrives as the registration object's "bind" event.
    virtual void getDeviceTokens() { DuzurazRegistration::sharedInstance()->getDeviceTokens(); }
    virtual void addEventListener(const DuzurazVazObjectCallback& listener, const std::string& name) {
        DuzurazRegistration::sharedInstance()->addEventListenerName(listener, name);
    }
    virtual void removeEventListener(const DuzurazVazObjectCallback& listener, const std::string& name) {
        DuzurazRegistration::sharedInstance()->removeEventListenerName(listener, name);
    }

    // The installed bridge, else the default one.
    static std::shared_ptr<DuzurazAccountBridge> shared() {
        std::lock_guard guard(slotLock());
        if (!slot()) slot() = std::make_shared<DuzurazAccountBridge>();
        return slot();
    }
    // Left empty on the box: a test's bridge stands in here. None puts the default back.
    static void setShared(std::shared_ptr<DuzurazAccountBridge> bridge) {
        std::lock_guard guard(slotLock());
        slot() = std::move(bridge);
    }

private:
    static std::mutex& slotLock() {
        static std::mutex lock;
        return lock;
    }
    static std::shared_ptr<DuzurazAccountBridge>& slot() {
        static std::shared_ptr<DuzurazAccountBridge> bridge;
        return bridge;
    }
};
