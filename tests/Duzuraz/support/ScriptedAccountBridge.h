#pragma once

#include "Duzuraz/DuzurazAccountBridge.h"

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
// listeners, which a test calls with deliver().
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
        activationTokens.push_back(tokens);
    }
    void getDeviceTokens() override {
        {
            std::lock_guard guard(lock);
            ++deviceTokenRequests;
        }
        changed.notify_all();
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
        return activationTokens;
    }

    std::mutex lock;
    std::condition_variable changed;
    bool ready = true, isRegistered = true;
    std::optional<std::string> account = std::string("DAK1");

private:
    std::map<std::string, std::map<std::string, pf::Value>> items;
    std::vector<pf::Value> activationTokens;
    std::vector<std::pair<std::string, DuzurazVazObjectCallback>> listeners;
    int deviceTokenRequests = 0;
};

}  // namespace duzuraztest
