// duzuraz_start URL CAFILE [--dump]: starts the Duzuraz facade as the shell would, against the ZADO
// service at URL (checked with CAFILE), in a fresh box root; prints each facade notification's name
// and its user-information keys, the runtime state once the start has ended either way, and again
// once the facade has stopped. With --dump, after a start, what the bridge's objects synced to the
// facade (no identifier or cookie). Exit 0 when the start succeeded, 1 when it failed, 2 on bad use.
#include "Duzuraz/Duzuraz.h"
#include "Duzuraz/DuzurazDevice.h"
#include "Duzuraz/DuzurazRegistration.h"
#include "Duzuraz/DuzurazVizo.h"
#include "Duzuraz/DuzurazFacadeHost.h"
#include "Duzuraz/DuzurazNotifications.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/RunLoop.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unistd.h>
#include <vector>

int main(int argc, char** argv) {
    const bool dump = argc == 4 && std::string(argv[3]) == "--dump";
    if (argc != 3 && !dump) {
        std::fprintf(stderr, "usage: duzuraz_start URL CAFILE [--dump]\n");
        return 2;
    }
    char pattern[] = "/tmp/duzuraz-start-XXXXXX";
    const char* made = mkdtemp(pattern);
    if (!made) return 2;
    const std::string work = made;
    setenv("VIMMERA_ROOT", work.c_str(), 1);

    duzuraz::DuzurazHost::setSharedInstance(std::make_shared<DuzurazFacadeHost>());
    bool ended = false, started = false, stopped = false;
    std::vector<pf::Ref<pf::Object>> observers;
    for (const std::string& name : DuzurazNotificationArray())
        observers.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            name, nullptr, nullptr, [&](pf::Notification* notification) {
                std::string keys;
                for (const std::string& key : notification->userInfo().allKeys()) keys += " " + key;
                std::printf("%s%s\n", notification->name().c_str(), keys.c_str());
                std::fflush(stdout);
                if (notification->name() == DuzurazDidStartNotification) ended = started = true;
                if (notification->name() == DuzurazDidFailStartNotification) ended = true;
                if (notification->name() == DuzurazDidStopNotification) ended = stopped = true;
            }));
    pf::Ref<Duzuraz> facade = Duzuraz::sharedInstance();
    facade->setZadoCAFilePath(std::string(argv[2]));
    facade->startNewUidParams("duzuraz-start", "", pf::Value::dictionary({{DuzurazStartParamZadoServerUrl, argv[1]}}));
    while (!ended) pf::RunLoop::main()->runOnce(0.1);
    std::printf("runtimeState %d\n", facade->runtimeState());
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
    for (const pf::Ref<pf::Object>& observer : observers)
        pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    duzuraz::DuzurazHost::setSharedInstance(nullptr);
    (void)!std::system(("rm -rf '" + work + "'").c_str());
    return started ? 0 : 1;
}
