// vimmera-hid [--backend SPEC] [--script FILE] list | events | set KEY JSON
#include "platform/base/Error.h"
#include "platform/foundation/JSON.h"
#include "platform/foundation/RunLoop.h"
#include "platform/hid/FakeInfraredReceiver.h"
#include "platform/hid/HIDEvent.h"
#include "platform/hid/HIDEventSystem.h"
#include "platform/hid/HIDEventSystemClient.h"
#include "platform/hid/HIDServiceClient.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

int usage() {
    std::fprintf(stderr, "usage: vimmera-hid [--backend SPEC] [--script FILE] list | events | set KEY JSON\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> args(argv + 1, argv + argc);
    const char* env = std::getenv("VIMMERA_HID");
    std::string backend = env ? env : "none", script;
    std::vector<std::string> rest;
    for (size_t i = 0; i < args.size(); ++i) {
        if (args[i] == "--backend" && i + 1 < args.size())
            backend = args[++i];
        else if (args[i] == "--script" && i + 1 < args.size())
            script = args[++i];
        else
            rest.push_back(args[i]);
    }
    if (rest.empty()) return usage();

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
