#pragma once

#include "vaz/app/velorn/ZUDVelorn.h"
#include "vaz/app/zud/Request.h"
#include "vaz/app/zud/Response.h"
#include "vaz/app/zud/StringMap.h"
#include "vaz/app/zud/ZUD.h"
#include "vaz/app/zud/ZUDApplication.h"
#include "vaz/app/zud/ZUDConfiguration.h"

#include "platform/foundation/NotificationCenter.h"
#include "tests/vaz/HttpClient/HttpTestSupport.h"
#include "tests/vaz/support/LibraryLauncher.h"
#include "tests/vaz/support/RecordingConnection.h"
#include "tests/vaz/support/RecordingSink.h"
#include "tests/vaz/support/VersionedSystemControl.h"
#include "tests/vaz/support/ZadoStub.h"

#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace vaztest {

// A bridge launched as the facade launches it, against the ZADO stub: on the start notification
// it attaches the facade's connection (the host records its JSON texts). `connection` is a
// second, recording connection, attached by attach().
class BridgeFixture : public LibraryLauncher {
protected:
    BridgeFixture() {
        host.host->version = VersionedSystemControl::kSoftwareVersion;
        host.host->certification = VersionedSystemControl::kCertificationVersion;
        host.host->zadoUrl = stub.url("/zado/controller");
        host.host->caPath = ca.rootFile();
        mObserver = pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            "DuzurazDidStartVizoNotification", nullptr, nullptr, [this](pf::Notification*) {
                // The facade's handler, on the launcher thread.
                duzuraz::zud::ZUDVelorn::init();
                std::lock_guard guard(mStartMutex);
                ++mStarts;
                mStarted.notify_all();
            });
    }
    ~BridgeFixture() override {
        stop();
        pf::NotificationCenter::defaultCenter()->removeObserver(mObserver.get());
    }

    // Launches and waits for the start notification.
    bool launch() {
        application = std::make_unique<duzuraz::zud::ZUDApplication>();
        return launchApplication([this] { return application->launch(); });
    }
    // Launches `application` through `start`, which calls its launch, and waits as launch does.
    bool launchApplication(const std::function<bool()>& start) {
        const int before = starts();
        {
            std::lock_guard calls(host.host->callsMutex);
            host.host->responses.clear();
        }
        // The library pings once when it starts, before the facade's connection is attached;
        // the answer waits for the attachment, so that what it announces is not lost.
        stub.script("ping", {ZadoStub::held(), pf::Value::dictionary()});
        const bool launched = start();
        bool started = false;
        if (launched) {
            std::unique_lock guard(mStartMutex);
            started = mStarted.wait_for(guard, std::chrono::seconds(30), [&] { return mStarts > before; });
        }
        // Also on a failure, so that a held ping does not keep the library's stop waiting.
        stub.release();
        if (!started) return false;
        // What the start ping's answer changes is announced before its "complete", and tests
        // begin after it.
        std::unique_lock calls(host.host->callsMutex);
        return host.host->responsesChanged.wait_for(calls, std::chrono::seconds(30), [&] {
            for (const std::string& text : host.host->responses)
                if (text == "{\"data\":{\"origin\":\"complete\"},\"name\":\"background\",\"object\":\"vizo\",\"type\":\"Event\"}")
                    return true;
            return false;
        });
    }
    void stop() {
        if (application) detach();
        application.reset();
    }
    int starts() {
        std::lock_guard guard(mStartMutex);
        return mStarts;
    }
    duzuraz::zud::ZUD* zud() const { return duzuraz::zud::ZUD::instance(); }

    void attach() { zud()->addEventConnection(&connection); }
    void detach() {
        if (zud()) zud()->removeEventConnection(&connection);
    }

    // One decoded query, as the facade sends it.
    duzuraz::zud::Response send(const std::string& query) {
        duzuraz::zud::StringMap arguments;
        (void)arguments.setQuery(query, true);
        return zud() ? zud()->send(duzuraz::zud::Request(&arguments)) : duzuraz::zud::Response();
    }
    // Waits for a log line made on another thread; the limit only stops a broken test.
    bool waitForLog(const std::string& text) {
        const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (!logged(text)) {
            if (std::chrono::steady_clock::now() > limit) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        return true;
    }
    bool logged(const std::string& text) {
        for (const std::string& line : sink.texts())
            if (line == text) return true;
        return false;
    }

    HttpTestCA& ca = HttpTestCA::shared();
    ZadoStub stub{ca.path("twoips.chain"), ca.path("twoips.key")};
    RecordingSink sink;
    RecordingConnection connection;
    std::unique_ptr<duzuraz::zud::ZUDApplication> application;

private:
    pf::Ref<pf::Object> mObserver;
    std::mutex mStartMutex;
    std::condition_variable mStarted;
    int mStarts = 0;
};

}  // namespace vaztest
