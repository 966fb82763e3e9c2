#include "vaz/app/zud/ZUDLauncher.h"

#include "vaz/app/zud/ZUD.h"
#include "vaz/app/zud/ZUDApplication.h"
#include "vaz/app/zud/ZUDConfiguration.h"
#include "vaz/vurozu-core/src/Base/TraceAreas.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/RODO/OpenSSLLib.h"

#include <cstdio>

namespace duzuraz::zud {

namespace {

// The core as the launcher runs it: it tells the launcher once it is up.
class LaunchedZUD final : public ZUD {
public:
    explicit LaunchedZUD(ZUDLauncher* launcher) : mLauncher(launcher) {}
    void statusChanged(bool running) override {
        if (running) mLauncher->started();
    }

private:
    ZUDLauncher* mLauncher;
};

}  // namespace

ZUDLauncher::~ZUDLauncher() { shutdown(); }

bool ZUDLauncher::launch() {
    mLocal = true;
    setPhase(Starting);
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_JOINABLE);
    const int created = pthread_create(&mThread, &attributes, launch_manager, this);
    pthread_attr_destroy(&attributes);
    mThreadStarted = created == 0;
    if (!mThreadStarted) setPhase(Ended);
    return mThreadStarted;
}

bool ZUDLauncher::isLaunched() const {
    ZUD* core = mZud.load();
    return core && core->status() == ZUD::Running;
}

void ZUDLauncher::setPhase(Phase phase) {
    std::lock_guard guard(mPhaseMutex);
    mPhase = phase;
    mPhaseChanged.notify_all();
}

void ZUDLauncher::started() { setPhase(Up); }

void* ZUDLauncher::launch_manager(void* launcher) {
    auto* self = static_cast<ZUDLauncher*>(launcher);
    (void)self->launch_internal();
    self->setPhase(Ended);
    return nullptr;
}

bool ZUDLauncher::launch_internal() {
    bool result = false;
    std::vector<uint8_t> secret = ZUDApplication::generateSecret(64);
    // Without secure bytes (generateSecret logs it) nothing is mixed in: OpenSSL seeds its
    // generator from the system itself, and the crypto comes up all the same. A failed set-up is
    // logged and the launch goes on.
    const DZErrors initialised =
        secret.empty() ? crypto::OpenSSLLib::initSelfSeeded() : crypto::OpenSSLLib::init(secret);
    if (initialised != DZErr_OK)
        ZUDApplication::log(ZUDApplication::Error, ZUDApplication::stringFormat("OpenSSLLib::init() failed err [%d]",
                                                                static_cast<int>(initialised)), 7);
    // The seed is not kept.
    std::fill(secret.begin(), secret.end(), 0);

    const std::string& traceAreas = ZUDConfiguration::sTraceAreas;
    bool areasApplied = true;
    if (traceAreas == "list") {
        std::printf("Traceareas:\n");
        for (const DURAdiroz::TraceArea* area : DURAdiroz::TraceArea::getAllAreas())
            if (area) std::printf("%d - %s\n", static_cast<int>(area->id), area->name);
        std::fflush(stdout);
    } else if (!traceAreas.empty() && !DURAdiroz::TraceAreas::set(traceAreas.c_str())) {
        std::fprintf(stderr, "Couldn't initialize trace areas with '%s'\n'", traceAreas.c_str());
        areasApplied = false;
    }
    if (areasApplied) {
        ZUD* core = new LaunchedZUD(this);
        mZud = core;
        core->execute();
        result = true;
    }
    (void)crypto::OpenSSLLib::cleanup();
    std::fprintf(stderr, "ZUDLauncher finished!\n");
    return result;
}

void ZUDLauncher::shutdown() {
    {
        // A shutdown meeting a start-up waits for it, so the core is never deleted under it.
        std::unique_lock guard(mPhaseMutex);
        mPhaseChanged.wait(guard, [this] { return mPhase != Starting; });
    }
    if (ZUD* core = mZud.load(); core && core->status() == ZUD::Running) core->shutdown();
    if (mThreadStarted) {
        pthread_join(mThread, nullptr);
        mThreadStarted = false;
    }
    delete mZud.exchange(nullptr);
}

}  // namespace duzuraz::zud
