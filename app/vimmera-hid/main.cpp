// vimmera-hid [--backend SPEC] [--script FILE] list | events | set KEY JSON
//             | learn [--root DIR] [--name NAME] SLOT=FILE... | remotes [--root DIR]
#include "platform/base/Error.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Clock.h"
#include "platform/foundation/FileSystem.h"
#include "platform/foundation/Notification.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"
#include "platform/hid/FakeInfraredReceiver.h"
#include "platform/hid/HIDEvent.h"
#include "platform/hid/HIDEventSystem.h"
#include "platform/hid/HIDEventSystemClient.h"
#include "platform/hid/HIDServiceClient.h"
#include "sharing/remotes/KRXRCButtonPatternSet.h"
#include "sharing/remotes/KRXRCCapture.h"
#include "sharing/remotes/KRXRCManager.h"
#include "sharing/remotes/KRXRCRawInfrared.h"
#include "sharing/remotes/KRXRemoteSet.h"
#include "ui/core/events/GXHIDEvent.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: vimmera-hid [--backend SPEC] [--script FILE] list | events | set KEY JSON\n"
                         "       vimmera-hid [--backend SPEC] learn [--root DIR] [--name NAME] SLOT=FILE...\n"
                         "       vimmera-hid remotes [--root DIR]\n");
    return 2;
}

// Runs the current loop for `seconds` of the clock, also when nothing is scheduled.
void runFor(double seconds) {
    double until = pf::Clock::currentUptime() + seconds;
    for (double left = seconds; left > 0; left = until - pf::Clock::currentUptime())
        pf::RunLoop::current()->runInMode(pf::kRunLoopDefaultMode, left, false);
}

int slotNamed(const std::string& name) {
    for (int slot = 0; slot < KRXRemoteSet::kSlotCount; ++slot)
        if (name == KRXRemoteSet::slotKey(slot)) return slot;
    return -1;
}

std::string learnedSlots(const KRXRemoteSet& set) {
    std::string slots;
    for (int slot = 0; slot < KRXRemoteSet::kSlotCount; ++slot)
        if (set.getPatternSet(slot)->isValid()) slots += std::string(slots.empty() ? "" : " ") + KRXRemoteSet::slotKey(slot);
    return slots;
}

int listRemotes() {
    for (auto& set : KRXRCManager::sharedManager()->remoteSets())
        std::printf("%s: %s\n", set->name().c_str(), learnedSlots(*set).c_str());
    return 0;
}

// Learns one button per SLOT=FILE from the fake receiver, playing FILE's lines to it while
// that slot is learned ("wait SECONDS" runs the loop that long), and stores the remote.
int learn(pf::HIDEventSystem& system, pf::HIDEventSystemClient& client, const std::string& name,
          const std::vector<std::string>& slots) {
    auto fake = system.fakeReceiver();
    if (!fake) {
        std::fprintf(stderr, "vimmera-hid: learn needs the fake back end\n");
        return 1;
    }
    auto manager = KRXRCManager::sharedManager();
    manager->setCustomPageWithUsage(kKRXRawInfraredPage, kKRXRawInfraredUsage);
    client.registerEventCallback([manager](const pf::HIDEvent& event) { manager->processRawInfraredEvent(event); });
    bool complete = false;
    std::vector<pf::Ref<pf::Object>> observers;
    for (const char* note : {GXTPRDownAndHoldCaptureBegin, GXTPRDownAndHoldCaptureSuccessful, GXTPRUpCaptureBegin,
                             GXTPRCaptureComplete, GXTPRCaptureError})
        observers.push_back(pf::NotificationCenter::defaultCenter()->addObserverForNameObjectQueueUsingBlock(
            note, nullptr, nullptr, [&complete](pf::Notification* n) {
                std::printf("%s\n", n->name().c_str());
                if (n->name() == GXTPRCaptureComplete) complete = true;
            }));
    manager->resetLearningSet();
    int learned = 0;
    for (const auto& argument : slots) {
        auto equals = argument.find('=');
        int slot = equals == std::string::npos ? -1 : slotNamed(argument.substr(0, equals));
        std::ifstream file(equals == std::string::npos ? "" : argument.substr(equals + 1));
        if (slot < 0 || !file) {
            std::fprintf(stderr, "vimmera-hid: %s is no SLOT=FILE with a known slot and a readable file\n", argument.c_str());
            return 2;
        }
        complete = false;
        manager->startLearn();
        for (std::string line; std::getline(file, line);) {
            if (line.rfind("wait ", 0) == 0)
                runFor(std::atof(line.c_str() + 5));
            else if (!line.empty() && line[0] != '#' && !fake->runScriptLine(line))
                std::fprintf(stderr, "vimmera-hid: not understood: %s\n", line.c_str());
        }
        runFor(KRXRCCapture::kDiscontinuityInterval + 0.1);  // a release at the end of the file
        if (complete) {
            manager->applyCaptureToButton(slot);
            ++learned;
        }
        manager->endLearn();
        std::printf("%s %s\n", KRXRemoteSet::slotKey(slot), complete ? "learned" : "failed");
    }
    for (auto& observer : observers) pf::NotificationCenter::defaultCenter()->removeObserver(observer.get());
    if (!learned) return 1;
    auto set = manager->applyLearningSet();
    if (!set) {
        std::printf("conflicts with a stored remote\n");
        return 1;
    }
    if (!name.empty()) manager->setNameRemoteSet(name, set);
    std::printf("%s\n", set->name().c_str());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const char* env = std::getenv("VIMMERA_HID");
    std::string backend = env ? env : "none", script, root, name;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--backend" && i + 1 < args.size())
            backend = args[++i];
        else if (args[i] == "--script" && i + 1 < args.size())
            script = args[++i];
        else if (args[i] == "--root" && i + 1 < args.size())
            root = args[++i];
        else if (args[i] == "--name" && i + 1 < args.size())
            name = args[++i];
        else
            rest.push_back(args[i]);
    }
    if (rest.empty()) return usage();
    if (!root.empty()) pf::setBoxRoot(root);
    if (rest[0] == "remotes" && rest.size() == 1) return listRemotes();

    pf::Ref<pf::Error> error;
    auto system = pf::HIDEventSystem::create(backend, &error);
    if (!system) {
        std::fprintf(stderr, "vimmera-hid: no event system (%s)\n", error ? error->description().c_str() : "off");
        return 1;
    }
    auto client = pf::HIDEventSystemClient::createWithEventSystem(system);
    client->registerEventCallback([](const pf::HIDEvent& event) {
        std::printf("%s\n", event.description().c_str());
        std::fflush(stdout);
    });
    client->scheduleWithRunLoop(pf::RunLoop::current(), pf::kRunLoopDefaultMode);

    if (rest[0] == "list" && rest.size() == 1) {
        for (auto& service : client->copyServices()) {
            std::printf("service page %u usage %u\n", service->primaryUsagePage(), service->primaryUsage());
            for (auto& key : service->propertyKeys()) {
                auto json = pf::JSONStringWithObject(service->copyProperty(key));
                std::printf("  %s = %s\n", key.c_str(), json ? json->c_str() : "(none)");
            }
        }
        return 0;
    }
    if (rest[0] == "learn" && rest.size() > 1)
        return learn(*system, *client, name, std::vector<std::string>(rest.begin() + 1, rest.end()));
    if (rest[0] == "set" && rest.size() == 3) {
        auto value = pf::JSONObjectWithData(rest[2]);
        auto services = client->copyServices();
        if (!value || services.empty()) return usage();
        bool done = services[0]->setProperty(*value, rest[1]);
        pf::RunLoop::current()->runInMode(pf::kRunLoopDefaultMode, 0, false);
        std::printf("%s\n", done ? "true" : "false");
        return done ? 0 : 1;
    }
    if (rest[0] != "events" || rest.size() != 1) return usage();
    if (!script.empty()) {
        auto fake = system->fakeReceiver();
        std::ifstream file(script);
        if (!fake || !file) {
            std::fprintf(stderr, "vimmera-hid: --script needs the fake back end and a readable file\n");
            return 1;
        }
        for (std::string line; std::getline(file, line);)
            if (!fake->runScriptLine(line)) std::fprintf(stderr, "vimmera-hid: not understood: %s\n", line.c_str());
        pf::RunLoop::current()->runInMode(pf::kRunLoopDefaultMode, 0, false);
        return 0;
    }
    for (;;) pf::RunLoop::current()->runInMode(pf::kRunLoopDefaultMode, 3600, false);
}
