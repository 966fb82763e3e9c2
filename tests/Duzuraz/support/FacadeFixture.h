#pragma once

#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazFacadeHost.h"
#include "Duzuraz/DuzurazFacadeServices.h"
#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/DuzurazVizo.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/Thread.h"
#include "tests/Duzuraz/support/RecordingFacadeServices.h"
#include "tests/support/net/MainLoopWait.h"
#include "tests/support/TestRoot.h"
#include "tests/vaz/HttpClient/HttpTestSupport.h"
#include "tests/vaz/support/ZadoStub.h"

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace duzuraztest {

// What reached the facade's observers: each name with its user information and whether it came
// on the main thread.
struct Posted {
    std::string name;
    pf::Value userInfo;
    bool onMainThread = false;
};

// A fresh box root, the facade installed as the library's host with a box model, and a record of
// every facade notification. The facade is a process-wide object: each test leaves it idle.
class FacadeFixture : public ::testing::Test {
protected:
    FacadeFixture() {
        duzuraz::DuzurazHost::setSharedInstance(std::make_shared<DuzurazFacadeHost>());
        // Each start syncs the bridge's objects afresh.
        DuzurazVizo::sharedInstance()->resetForTesting();
        Duzuraz::setModelNameForTesting([] { return std::optional<std::string>("Box5,1"); });
        facade->setZadoCAFilePath(std::string());
        for (const std::string& name : DuzurazNotificationArray())
            mObservers.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
                name, nullptr, nullptr, [this](pf::Notification* notification) {
                    {
                        std::lock_guard guard(mLock);
                        mPosted.push_back(
                            {notification->name(), notification->userInfo(), pf::Thread::isMainThread()});
                    }
                    // A runUntil() asleep in the main loop looks again: posted from another thread
                    // under a manual clock, nothing else would wake it.
                    pf::RunLoop::main()->wakeUp();
                }));
    }
    ~FacadeFixture() override {
        if (facade->runtimeState() != 0) {
            facade->stop();
            EXPECT_TRUE(runUntil([&] { return facade->runtimeState() == 0; })) << "the facade did not stop";
        }
        // What the test left queued is delivered before the observers go.
        drainMainLoop();
        for (const pf::Ref<pf::Object>& observer : mObservers)
            pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
        DuzurazFacadeServices::setShared(nullptr);
        Duzuraz::setModelNameForTesting(nullptr);
        Duzuraz::setSleepForTesting(nullptr);
        facade->setZadoCAFilePath(std::nullopt);
        duzuraz::DuzurazHost::setSharedInstance(nullptr);
    }

    // Turns the main loop until `done` holds. A timed turn would never end under a stopped manual
    // clock when the change comes from another thread without waking the loop.
    template <typename Condition>
    bool runUntil(Condition done) {
        return vtest::runMainLoopUntil(done);
    }
    // Every block queued for the main loop so far has run.
    void drainMainLoop() {
        bool drained = false;
        pf::RunLoop::performOnMainThread([&] { drained = true; });
        ASSERT_TRUE(runUntil([&] { return drained; }));
    }
    bool waitFor(const std::string& name) {
        return runUntil([&] { return indexOf(name) >= 0; });
    }
    int indexOf(const std::string& name) {
        std::lock_guard guard(mLock);
        for (size_t i = 0; i < mPosted.size(); ++i)
            if (mPosted[i].name == name) return static_cast<int>(i);
        return -1;
    }
    std::vector<Posted> posted() {
        std::lock_guard guard(mLock);
        return mPosted;
    }
    std::vector<std::string> names() {
        std::vector<std::string> out;
        for (const Posted& entry : posted()) out.push_back(entry.name);
        return out;
    }
    Posted first(const std::string& name) {
        for (const Posted& entry : posted())
            if (entry.name == name) return entry;
        ADD_FAILURE() << name << " was not posted";
        return {};
    }
    void clearPosted() {
        std::lock_guard guard(mLock);
        mPosted.clear();
    }
    static pf::Ref<pf::Error> errorOf(const Posted& entry) {
        return entry.userInfo[DuzurazNotificationUserInfoError].objectValueAs<pf::Error>();
    }
    std::shared_ptr<RecordingFacadeServices> installServices() {
        auto services = std::make_shared<RecordingFacadeServices>();
        DuzurazFacadeServices::setShared(services);
        return services;
    }

    vtest::TestRoot root;
    pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();

private:
    std::mutex mLock;
    std::vector<Posted> mPosted;
    std::vector<pf::Ref<pf::Object>> mObservers;
};

// The same against the ZADO stand-in on 127.0.0.1 and 127.0.0.2.
class StubFacadeFixture : public FacadeFixture {
protected:
    StubFacadeFixture() { facade->setZadoCAFilePath(ca.rootFile()); }

    pf::Value startParams() const {
        return pf::Value::dictionary({{DuzurazStartParamZadoServerUrl, stub.url("/zado/controller")}});
    }

    vaztest::HttpTestCA& ca = vaztest::HttpTestCA::shared();
    vaztest::ZadoStub stub{ca.path("twoips.chain"), ca.path("twoips.key")};
};

}  // namespace duzuraztest
