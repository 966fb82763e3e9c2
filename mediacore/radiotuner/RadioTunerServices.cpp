#include "mediacore/radiotuner/RadioTunerServices.h"

#include <atomic>

namespace {
std::atomic<RadioTunerServices*> installed{nullptr};
}

OSStatus RadioTunerServices::installSource(AppContext*) { return kLMNoErr; }

void RadioTunerSetServices(RadioTunerServices* services) { installed.store(services); }

RadioTunerServices& RadioTunerCurrentServices() {
    static auto* builtIn = new RadioTunerServices();
    RadioTunerServices* services = installed.load();
    return services ? *services : *builtIn;
}

OSStatus RadioTunerInstallSource(AppContext* context) { return RadioTunerCurrentServices().installSource(context); }
