#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <mutex>

struct AppContext;
class KRXDataClient;

// How the media core's handle makes the data clients it creates with the media core context: the
// internet-radio client (over the context) and the cached screen-saver photo client. Their items
// register the factories at start-up; without one that client is not made.
class VQLumoraDataClientFactories {
public:
    using InternetRadioFactory = std::function<pf::Ref<KRXDataClient>(AppContext* context)>;
    using CachedPhotoFactory = std::function<pf::Ref<KRXDataClient>()>;

    VQLumoraDataClientFactories() = delete;

    static void setInternetRadioDataClientFactory(InternetRadioFactory factory) {
        std::lock_guard guard(lock());
        slots().internetRadio = std::move(factory);
    }
    static void setCachedPhotoDataClientFactory(CachedPhotoFactory factory) {
        std::lock_guard guard(lock());
        slots().cachedPhoto = std::move(factory);
    }
    // internetRadioDataClientWithAppContext: and cachedPhotoDataClient; null without a factory.
    static pf::Ref<KRXDataClient> internetRadioDataClientWithAppContext(AppContext* context) {
        InternetRadioFactory factory;
        {
            std::lock_guard guard(lock());
            factory = slots().internetRadio;
        }
        return factory ? factory(context) : nullptr;
    }
    static pf::Ref<KRXDataClient> cachedPhotoDataClient() {
        CachedPhotoFactory factory;
        {
            std::lock_guard guard(lock());
            factory = slots().cachedPhoto;
        }
        return factory ? factory() : nullptr;
    }

private:
    struct Slots {
        InternetRadioFactory internetRadio;
        CachedPhotoFactory cachedPhoto;
    };
    static std::mutex& lock() {
        static auto* mutex = new std::mutex;
        return *mutex;
    }
    static Slots& slots() {
        static auto* s = new Slots;
        return *s;
    }
};
