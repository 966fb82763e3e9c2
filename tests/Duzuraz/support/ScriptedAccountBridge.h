#pragma once

#include "Duzuraz/DuzurazAccountBridge.h"
#include "platform/foundation/RunLoop.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace duzuraztest {

// The account flows' bridge held in memory: one optional current account with its storage items,
// the activation tokens last set, the device-token requests counted, and the registration
// listeners, which a test calls with deliver(). Each request of a kind ("select", "create",
// "deactivateAll", "emailActivate", "tokenActivate", "getDeviceTokens") answers at once with
// the value script() gave that kind, else waits for answer() (or never comes); the activations
// answer as the "activate" event, the device tokens as "bind".
class ScriptedAccountBridge : public DuzurazAccountBridge {
public:
    bool isReady() override { return ready; }
    std::optional<std::string> currentDeviceAccount() override {
        std::lock_guard guard(lock);
        return account;
    }
    bool registered() override { return isRegistered; }
    pf::Value getItem(const std::string& key, const std::string& item) override {
        std::lock_guard guard(lock);
        auto found = items[key].find(item);
        return found == items[key].end() ? pf::Value() : found->second;
    }
    void setItem(const std::string& key, const std::string& item, const pf::Value& value) override {
        std::lock_guard guard(lock);
        items[key][item] = value;
    }
    void removeItem(const std::string& key, const std::string& item) override {
        std::lock_guard guard(lock);
        items[key].erase(item);
    }
    void setActivationTokens(const pf::Value& tokens) override {
        std::lock_guard guard(lock);
        tokensSet.push_back(tokens);
        if (account) currentTokens = tokens;
    }
    void getDeviceTokens() override {
        {
            std::lock_guard guard(lock);
            ++deviceTokenRequests;
        }
        changed.notify_all();
        request("getDeviceTokens", std::nullopt);
    }
    pf::Value deviceAccounts() override {
        std::lock_guard guard(lock);
        return accounts;
    }
    std::optional<pf::Value> activationTokens() override {
        std::lock_guard guard(lock);
        return currentTokens;
    }
    void selectDeviceAccount(const std::string& key, const DuzurazVazObjectCallback& callback) override {
        {
            std::lock_guard guard(lock);
            selectedKey = key;
        }
        request("select", callback);
    }
    void createDeviceAccount(const DuzurazVazObjectCallback& callback) override { request("create", callback); }
    void deactivateAll(const DuzurazVazObjectCallback& callback) override {
        {
            // As the library does: the accounts' items go first, whatever the outcome.
            std::lock_guard guard(lock);
            items.clear();
            currentTokens.reset();
            isRegistered = false;
        }
        request("deactivateAll", callback);
    }
    void emailActivate(const std::string& email, const std::string& password) override {
        {
            std::lock_guard guard(lock);
            credentials = {email, password};
        }
        request("emailActivate", std::nullopt);
    }
    void tokenActivate(const pf::Value& tokens) override {
        {
            std::lock_guard guard(lock);
            activatedWith.push_back(tokens);
        }
        request("tokenActivate", std::nullopt);
    }

    void script(const std::string& kind, const pf::Value& answer) {
        std::lock_guard guard(lock);
        scripted[kind] = answer;
    }
    void unscript(const std::string& kind) {
        std::lock_guard guard(lock);
        scripted.erase(kind);
    }
    // Answers the request of that kind waiting for its answer; false when none waits.
    bool answer(const std::string& kind, const pf::Value& value) {
        std::optional<std::optional<DuzurazVazObjectCallback>> callback;
        {
            std::lock_guard guard(lock);
            auto found = pending.find(kind);
            if (found == pending.end()) return false;
            callback = found->second;
            pending.erase(found);
        }
        respond(kind, *callback, value);
        return true;
    }
    bool waiting(const std::string& kind) {
        std::lock_guard guard(lock);
        return pending.count(kind) > 0;
    }
    // The request kinds in the order they came.
    std::vector<std::string> calls() {
        std::lock_guard guard(lock);
        return callLog;
    }
    int callCount(const std::string& kind) {
        int count = 0;
        for (const std::string& call : calls()) count += call == kind;
        return count;
    }
    void setAccounts(const pf::Value& list) {
        std::lock_guard guard(lock);
        accounts = list;
    }
    void setCurrentTokens(std::optional<pf::Value> tokens) {
        std::lock_guard guard(lock);
        currentTokens = std::move(tokens);
    }
    void addEventListener(const DuzurazVazObjectCallback& listener, const std::string& name) override {
        std::lock_guard guard(lock);
        listeners.emplace_back(name, listener);
    }
    void removeEventListener(const DuzurazVazObjectCallback& listener, const std::string& name) override {
        std::lock_guard guard(lock);
        for (auto it = listeners.begin(); it != listeners.end(); ++it)
            if (it->first == name && it->second.denotesSameListener(listener)) {
                listeners.erase(it);
                return;
            }
    }

    // Calls every listener of `name` with the event, outside the lock.
    void deliver(const std::string& name, const pf::Value& event) {
        std::vector<DuzurazVazObjectCallback> called;
        {
            std::lock_guard guard(lock);
            for (const auto& [listenerName, listener] : listeners)
                if (listenerName == name) called.push_back(listener);
        }
        for (const DuzurazVazObjectCallback& listener : called) listener.performWithObject(event);
    }
    size_t listenerCount(const std::string& name) {
        std::lock_guard guard(lock);
        size_t count = 0;
        for (const auto& entry : listeners) count += entry.first == name;
        return count;
    }
    // Waits for that many device-token requests; the limit only stops a broken test.
    bool waitForRequests(int count) {
        std::unique_lock guard(lock);
        return changed.wait_for(guard, std::chrono::seconds(30), [&] { return deviceTokenRequests >= count; });
    }
    int requests() {
        std::lock_guard guard(lock);
        return deviceTokenRequests;
    }
    std::map<std::string, pf::Value> itemsOf(const std::string& key) {
        std::lock_guard guard(lock);
        return items[key];
    }
    std::vector<pf::Value> tokens() {
        std::lock_guard guard(lock);
        return tokensSet;
    }

    std::mutex lock;
    std::condition_variable changed;
    std::atomic<bool> ready{true}, isRegistered{true};
    std::optional<std::string> account = std::string("DAK1");
    std::optional<std::string> selectedKey;
    std::pair<std::string, std::string> credentials;
    std::vector<pf::Value> activatedWith;

private:
    void request(const std::string& kind, const std::optional<DuzurazVazObjectCallback>& callback) {
        std::optional<pf::Value> answerNow;
        {
            std::lock_guard guard(lock);
            callLog.push_back(kind);
            auto found = scripted.find(kind);
            if (found != scripted.end())
                answerNow = found->second;
            else
                pending[kind] = callback;
        }
        // A test spinning the main loop for waiting() may be asleep there: under a manual clock
        // nothing else wakes it when the request comes from another thread.
        pf::RunLoop::main()->wakeUp();
        if (answerNow) respond(kind, callback, *answerNow);
    }
    void respond(const std::string& kind, const std::optional<DuzurazVazObjectCallback>& callback,
                 const pf::Value& value) {
        const bool complete = value["result"].isString() && value["result"].stringValue() == "COMPLETE";
        if (complete) {
            std::lock_guard guard(lock);
            if (kind == "select") account = selectedKey;
            if (kind == "create") accounts.append(pf::Value::dictionary({{"accountKey", value["key"]}}));
            if (kind == "emailActivate" || kind == "tokenActivate") isRegistered = true;
        }
        if (callback) callback->performWithObject(value);
        else if (kind == "getDeviceTokens") deliver("bind", value);
        else deliver("activate", value);
    }

    std::map<std::string, pf::Value> scripted;
    std::map<std::string, std::optional<DuzurazVazObjectCallback>> pending;
    std::vector<std::string> callLog;
    pf::Value accounts = pf::Value::array();
    std::optional<pf::Value> currentTokens;
    std::map<std::string, std::map<std::string, pf::Value>> items;
    std::vector<pf::Value> tokensSet;
    std::vector<std::pair<std::string, DuzurazVazObjectCallback>> listeners;
    int deviceTokenRequests = 0;
};

}  // namespace duzuraztest
