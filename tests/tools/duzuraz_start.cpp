// duzuraz_start URL CAFILE [--dump] [--api-host HOST:PORT [--configure]]: starts the Duzuraz facade
// as the shell would, against the ZADO service at URL (checked with CAFILE), in a fresh box root;
// prints each facade notification's name and its user-information keys, the runtime state once the
// start has ended either way, and again once the facade has stopped. With --dump, after a start,
// what the bridge's objects synced to the facade (no identifier or cookie). --api-host names the
// configuration service's host (checked with CAFILE too); --configure then fetches its document
// once after the start, applies it and prints its connectTimeoutMS and the configuration URL.
// Exit 0 when the start (and the configuration) succeeded, 1 when not, 2 on bad use.
//
// duzuraz_start URL CAFILE --end-at STEP ends the program as the box does (the will-terminate
// notification, then out of main) at one step of a start whose later services are the tests'
// double: "start" right after the start call, "bridge" once the bridge is up, "login-required"
// while the double's login-required check is paused (it goes on as the program ends), "started"
// after the start's notification. It prints "ending at STEP" and exits 0.
#include "Duzuraz/BuiltinConfig.h"
#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazDevice.h"
#include "Duzuraz/DuzurazRegistration.h"
#include "Duzuraz/DuzurazVizo.h"
#include "Duzuraz/DuzurazFacadeHost.h"
#include "Duzuraz/DuzurazNotifications.h"
#include "Duzuraz/DuzurazStartup.h"
#include "platform/base/LeakCheckerSuppressions.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"
#include "platform/foundation/URL.h"
#include "tests/Duzuraz/support/RecordingFacadeServices.h"
#include "tests/tools/FacadeTool.h"

#include <atomic>
#include <condition_variable>
#include <mutex>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

// The program's end at one step of the start: the will-terminate notification (whose first
// observer lets a paused step go on, as a step still running when the box ends does), then out
// of main with whatever still runs.
int endAt(const std::string& step, const char* url, const char* caFile) {
    static const char* const steps[] = {"start", "bridge", "login-required", "started"};
    if (std::find(std::begin(steps), std::end(steps), step) == std::end(steps)) {
        std::fprintf(stderr, "duzuraz_start: no step %s\n", step.c_str());
        return 2;
    }
    static std::mutex lock;
    static std::condition_variable changed;
    static bool reached = false, released = false;
    static std::atomic<bool> bridgeUp{false}, started{false};
    const auto mark = [](bool& flag) {
        std::lock_guard guard(lock);
        flag = true;
        changed.notify_all();
    };
    (void)pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        pf::kApplicationWillTerminateNotification, nullptr, nullptr, [mark](pf::Notification*) { mark(released); });
    (void)pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        DuzurazDidStartVizoNotification, nullptr, nullptr, [](pf::Notification*) { bridgeUp = true; });
    (void)pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
        DuzurazDidStartNotification, nullptr, nullptr, [](pf::Notification*) { started = true; });
    DuzurazInstallStartupService();
    auto services = std::make_shared<duzuraztest::RecordingFacadeServices>();
    const bool pause = step == "login-required";
    services->loginRequiredAction = [pause, mark] {
        if (pause) {
            mark(reached);
            std::unique_lock guard(lock);
            changed.wait(guard, [] { return released; });
        }
        pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
        facade->postNotificationNameObjectUserInfo(
            facade->didLoginRequiredNotificationName().value_or(DuzurazDidLoginRequiredNotification),
            pf::Ref<pf::Object>(facade), pf::Value::dictionary({{DuzurazNotificationUserInfoRequired, true}}));
    };
    DuzurazFacadeServices::setShared(services);

    pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
    facade->setZadoCAFilePath(std::string(caFile));
    facade->startNewUidParams("duzuraz-start", "", pf::Value::dictionary({{DuzurazStartParamZadoServerUrl, url}}));
    const auto there = [&] {
        if (step == "bridge") return bridgeUp.load();
        if (step == "started") return started.load();
        if (step == "login-required") {
            std::lock_guard guard(lock);
            return reached;
        }
        return true;
    };
    while (!there()) pf::RunLoop::main()->runOnce(0.05);
    std::printf("ending at %s\n", step.c_str());
    std::fflush(stdout);
    pf::NotificationCenter::defaultCenter()->postNotificationNameObject(pf::kApplicationWillTerminateNotification,
                                                                        nullptr);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    bool dump = false, configure = false, bad = argc < 3;
    std::optional<std::string> apiHost, endStep;
    for (int index = 3; index < argc; ++index) {
        const std::string option = argv[index];
        if (option == "--end-at" && index + 1 < argc)
            endStep = argv[++index];
        else if (option == "--dump")
            dump = true;
        else if (option == "--configure")
            configure = true;
        else if (option == "--api-host" && index + 1 < argc)
            apiHost = argv[++index];
        else
            bad = true;
    }
    if (bad || (configure && !apiHost) || (endStep && (dump || apiHost))) {
        std::fprintf(stderr, "usage: duzuraz_start URL CAFILE [--dump] [--api-host HOST:PORT [--configure]]\n"
                             "       duzuraz_start URL CAFILE --end-at start|bridge|login-required|started\n");
        return 2;
    }
    // Made once for the process: a program that ends with work under way leaves its root to the
    // exit handlers, as the box does.
    static facadetool::BoxRoot root("duzuraz-start");
    if (!root.made()) return 2;
    if (endStep) return endAt(*endStep, argv[1], argv[2]);

    duzuraz::DuzurazHost::setSharedInstance(std::make_shared<DuzurazFacadeHost>());
    bool ended = false, started = false, stopped = false;
    facadetool::NotificationEar ear([&](pf::Notification* notification) {
        std::printf("%s\n", facadetool::nameAndKeys(notification).c_str());
        std::fflush(stdout);
        if (notification->name() == DuzurazDidStartNotification) ended = started = true;
        if (notification->name() == DuzurazDidFailStartNotification) ended = true;
        if (notification->name() == DuzurazDidStopNotification) ended = stopped = true;
    });
    pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
    facade->setZadoCAFilePath(std::string(argv[2]));
    pf::Value params = pf::Value::dictionary({{DuzurazStartParamZadoServerUrl, argv[1]}});
    if (apiHost) {
        params.setObjectForKey(*apiHost, DuzurazStartParamAPIServerHostname);
        facade->setServiceTrustAnchorFile(std::string(argv[2]));
    }
    facade->startNewUidParams("duzuraz-start", "", params);
    while (!ended) pf::RunLoop::main()->runOnce(0.1);
    std::printf("runtimeState %d\n", facade->runtimeState());
    bool configured = !configure;
    if (started && configure) {
        pf::Ref<pf::Error> error;
        const pf::Value result = facade->configureError(pf::Value(), &error);
        facade->applyBuiltinConfig(result[DuzurazNotificationUserInfoBuiltinConfig].objectValueAs<BuiltinConfig>());
        configured = result.count() > 0;
        if (!configured) std::printf("configuration failed: %s\n", error ? error->description().c_str() : "");
        const pf::URL url = pf::URL::URLWithString(facade->configServerUrl().value_or(""));
        std::printf("connectTimeoutMS %lld\n", static_cast<long long>(facade->connectTimeoutMS().value_or(-1)));
        const std::string port = url.port() > 0 ? ":" + std::to_string(url.port()) : std::string();
        std::printf("configServerUrl %s://%s%s%s\n", url.scheme().c_str(), url.host().c_str(), port.c_str(),
                    url.path().c_str());
    }
    if (started && dump) {
        pf::Ref<DuzurazVizo> vizo = DuzurazVizo::sharedInstance();
        pf::Ref<DuzurazDevice> device = DuzurazDevice::sharedInstance();
        pf::Ref<DuzurazRegistration> registration = DuzurazRegistration::sharedInstance();
        std::printf("isReady %d\nisError %d\n", vizo->isReady(), vizo->isError());
        std::printf("softwareVersion %s\n", device->softwareVersion().value_or("(none)").c_str());
        std::printf("ESNPrefix %s\n", device->ESNPrefix().value_or("(none)").c_str());
        std::printf("registered %d\ndeviceAccounts %zu\n", registration->registered(),
                    registration->deviceAccounts().count());
    }
    if (started) facade->stop();
    while (facade->runtimeState() != 0 || (!stopped && started)) pf::RunLoop::main()->runOnce(0.1);
    std::printf("runtimeState %d after the stop\n", facade->runtimeState());
    duzuraz::DuzurazHost::setSharedInstance(nullptr);
    return started && configured ? 0 : 1;
}
