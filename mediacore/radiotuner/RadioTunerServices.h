#pragma once

#include "mediacore/runtime/LMTypes.h"

struct AppContext;

// What the media core asks of the internet-radio tuner. The tuner source installs its own
// services; until then the built-in ones make no source.
class RadioTunerServices {
public:
    virtual ~RadioTunerServices() = default;
    // Creates the 'tune' source of the context. Built-in: none, 0.
    virtual OSStatus installSource(AppContext* context);
};

// Installs services (null restores the built-in ones); the caller keeps them alive.
void RadioTunerSetServices(RadioTunerServices* services);
RadioTunerServices& RadioTunerCurrentServices();

OSStatus RadioTunerInstallSource(AppContext* context);
