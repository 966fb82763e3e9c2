#pragma once

#include "Duzuraz/DuzurazFacadeAPI.h"
#include "Duzuraz/DuzurazFacadeServices.h"
#include "Duzuraz/DuzurazVizo.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/foundation/JSON.h"
#include "tests/Duzuraz/support/RecordingFacadeServices.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

namespace duzuraztest {

// A listener target that keeps every event it is given.
class EventRecorder final : public pf::Object {
public:
    void record(const pf::Value& event) {
        if (onEvent) onEvent(event);
        std::lock_guard guard(mLock);
        mEvents.push_back(event);
        mChanged.notify_all();
    }
    // Waits until `count` events came (from the bridge's threads); the limit only stops a broken
    // test.
    bool waitForEvents(size_t count) {
        std::unique_lock guard(mLock);
        return mChanged.wait_for(guard, std::chrono::seconds(30), [&] { return mEvents.size() >= count; });
    }
    std::vector<pf::Value> events() {
        std::lock_guard guard(mLock);
        return mEvents;
    }
    std::function<void(const pf::Value&)> onEvent;

private:
    std::mutex mLock;
    std::condition_variable mChanged;
    std::vector<pf::Value> mEvents;
};

// The bridge objects with the query texts taken in place of the bridge, from a root that has not
// synced (not ready, empty mirror). Listeners added through listen() go when the test ends.
class BridgeObjectFixture : public ::testing::Test {
protected:
    BridgeObjectFixture() {
        vizo->resetForTesting();
        api->setRequestSinkForTesting([this](const std::string& query) {
            std::function<void(const std::string&)> hook;
            {
                std::lock_guard guard(mLock);
                mQueries.push_back(query);
                hook = mOnQuery;
            }
            if (hook) hook(query);
        });
    }
    ~BridgeObjectFixture() override {
        (void)queries();
        for (const auto& [key, recorder] : mListeners)
            vizo->removeEventListenerListenerName(key.first, DuzurazVazObjectCallback(recorder, &EventRecorder::record),
                                                  key.second);
        api->setRequestSinkForTesting(nullptr);
        setOnQuery(nullptr);
        DuzurazFacadeServices::setShared(nullptr);
        vizo->resetForTesting();
    }

    // Every query sent so far, once the requests queued before the call have run.
    std::vector<std::string> queries() {
        api->requestQueue()->sync([] {});
        std::lock_guard guard(mLock);
        return mQueries;
    }
    // What the sink has taken so far, without waiting (for use on the request queue).
    std::vector<std::string> recordedQueries() {
        std::lock_guard guard(mLock);
        return mQueries;
    }
    // Runs on the request queue with each query.
    void setOnQuery(std::function<void(const std::string&)> hook) {
        std::lock_guard guard(mLock);
        mOnQuery = std::move(hook);
    }
    void clearQueries() {
        (void)queries();
        std::lock_guard guard(mLock);
        mQueries.clear();
    }
    // The one query sent since the last clear.
    std::string onlyQuery() {
        const std::vector<std::string> sent = queries();
        EXPECT_EQ(sent.size(), 1u);
        clearQueries();
        return sent.empty() ? std::string() : sent.back();
    }

    static std::string json(const pf::Value& value) { return pf::JSONStringWithObject(value).value_or(""); }
    void feed(const pf::Value& event) { vizo->gotEvent(json(event)); }
    void feedEvent(const std::string& object, const std::string& name, const pf::Value& data = pf::Value()) {
        pf::Value event = pf::Value::dictionary({{"type", "Event"}, {"object", object}, {"name", name}});
        if (!data.isNull()) event.setObjectForKey(data, "data");
        feed(event);
    }
    void feedProperties(const std::string& object, const pf::Value& properties) {
        feed(pf::Value::dictionary({{"type", "PropertyUpdate"}, {"object", object}, {"sync", false}, {"properties", properties}}));
    }
    // The mirror of registration with these accounts, `current` selected.
    void setAccounts(const std::vector<std::string>& keys, const pf::Value& current) {
        pf::Value accounts = pf::Value::array();
        for (const std::string& key : keys)
            accounts.append(pf::Value::dictionary({{"accountKey", key}, {"hasTokens", false}}));
        feedProperties("vizo.registration", pf::Value::dictionary({{"deviceAccounts", accounts}, {"currentDeviceAccount", current}}));
    }

    pf::Ref<EventRecorder> listen(const std::string& object, const std::string& name) {
        auto recorder = pf::make<EventRecorder>();
        vizo->addEventListenerListenerName(object, DuzurazVazObjectCallback(recorder, &EventRecorder::record), name);
        mListeners.push_back({{object, name}, recorder});
        return recorder;
    }
    std::shared_ptr<RecordingFacadeServices> installServices() {
        auto services = std::make_shared<RecordingFacadeServices>();
        DuzurazFacadeServices::setShared(services);
        return services;
    }

    pf::Ref<DuzurazVizo> vizo = DuzurazVizo::sharedInstance();
    pf::Ref<DuzurazFacadeAPI> api = DuzurazFacadeAPI::sharedInstance();

private:
    std::mutex mLock;
    std::vector<std::string> mQueries;
    std::function<void(const std::string&)> mOnQuery;
    std::vector<std::pair<std::pair<std::string, std::string>, pf::Ref<EventRecorder>>> mListeners;
};

}  // namespace duzuraztest
