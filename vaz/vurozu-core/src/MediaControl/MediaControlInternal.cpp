#include "vaz/vurozu-core/src/MediaControl/MediaControlInternal.h"

#include "vaz/vurozu-core/src/Configuration/SystemData.h"
#include "vaz/vurozu-core/src/Logging/Log.h"
#include "vaz/vurozu-core/src/Logging/TraceArea.h"
#include "vaz/vurozu-core/src/MediaControl/ListenerEvent.h"
#include "vaz/vurozu-core/src/MediaControl/McThread.h"
#include "vaz/vurozu-core/src/Streaming/StreamingPersistentStore.h"
#include "vaz/vurozu-core/src/Utilities/EventDispatcher.h"
#include "vaz/vurozu-partners/src/Kernel/Lock.h"
#include "vaz/vurozu-partners/src/Kernel/Thread.h"
#include "vaz/vurozu-partners/src/Kernel/Time.h"

#include <algorithm>
#include <mutex>

namespace duzuraz::mediacontrol {

namespace {

constexpr unsigned char kEventThreadPriority = 80;
constexpr unsigned long kEventThreadStackSize = 32768;
constexpr uint64_t kQueueFullRetryMs = 30;

// Forgets the measured stream download speed once the device stops being registered: the next
// account starts from no record.
class DeactivateListener : public util::EventDispatcher::Listener {
public:
    DeactivateListener() { util::EventDispatcher::listen(this, util::EventDispatcher::Deregistered); }
    ~DeactivateListener() override { util::EventDispatcher::ignore(this, util::EventDispatcher::Deregistered); }

    void receive(util::EventDispatcher::Event event) override {
        if (event != util::EventDispatcher::Deregistered) return;
        StreamingPersistentStore().saveValue(ase::IPersistentStore::STREAM_DOWNLOAD_SPEED_RECORD, std::string());
    }
};

// The one listener of the process, held from the latest engine's construction to its end.
std::mutex& deactivateMutex() {
    static std::mutex mutex;
    return mutex;
}
std::unique_ptr<DeactivateListener>& deactivateListener() {
    static std::unique_ptr<DeactivateListener> held;
    return held;
}
void holdDeactivateListener(std::unique_ptr<DeactivateListener> listener) {
    std::lock_guard guard(deactivateMutex());
    deactivateListener() = std::move(listener);
}

}  // namespace

MediaControlInternal::MediaControlInternal()
    : listenerEventQueue_(std::make_shared<ListenerEventQueue>(kListenerEventQueueCapacity)),
      subtitleQueue_(std::make_shared<SubtitleQueue>(kSubtitleQueueCapacity)) {
    holdDeactivateListener(std::make_unique<DeactivateListener>());
    eventThread_ = std::make_shared<McThread>(*this, &MediaControlInternal::eventThreadLoop, kEventThreadPriority,
                                              kEventThreadStackSize, "MediaControl Event Thread");
    // Without its event thread the engine could tell its listeners nothing.
    PF_CHECK(eventThread_->start() == DZErr_OK);
    // From now on the service's streaming parameters are fetched and kept for the playbacks.
    if (std::shared_ptr<config::SystemData> data = config::SystemDataRegistry::instance().get())
        data->addServiceFile("streaming");
}

MediaControlInternal::~MediaControlInternal() {
    eventThread_->stop();
    eventThread_.reset();
    holdDeactivateListener(nullptr);
}

// Until the session items land there is no title to open: the engine answers as it does with
// nothing open.
DZErrors MediaControlInternal::open(uint32_t, uint32_t, PlaybackType, std::shared_ptr<DURAdiroz::Log::PlaybackReporter>,
                                    std::shared_ptr<zado::IZadoHandler>) {
    return DZErr_NotImplemented;
}
DZErrors MediaControlInternal::play(const Ticks&, std::shared_ptr<zado::IZadoHandler>) {
    return DZErr_InvalidStateTransition;
}
DZErrors MediaControlInternal::stop(const Ticks&) { return DZErr_OK; }
DZErrors MediaControlInternal::pause(const Ticks&) { return DZErr_InvalidStateTransition; }
DZErrors MediaControlInternal::unpause(const Ticks&) { return DZErr_InvalidStateTransition; }
DZErrors MediaControlInternal::selectAudioTrack(uint32_t) { return DZErr_NotAllowed; }
DZErrors MediaControlInternal::selectSubtitleTrack(int32_t, bool, const std::string&) { return DZErr_NotAllowed; }
int32_t MediaControlInternal::getSubtitleIndex(const std::string&, const std::string&, const std::string&, bool,
                                               bool) const {
    return -1;
}
std::vector<std::string> MediaControlInternal::getSubtitlesForLanguage(const std::string&, bool& hasForced) const {
    hasForced = false;
    return {};
}
void MediaControlInternal::prefetchMovie(uint32_t, uint32_t, std::shared_ptr<zado::IZadoHandler>) {}
std::vector<IMediaControl::AudioTrackInfo> MediaControlInternal::getAudioTrackList(bool) const { return {}; }
std::vector<IMediaControl::SubtitleTrackInfo> MediaControlInternal::getSubtitleTrackList(bool) const { return {}; }
void MediaControlInternal::setVideoWindow(Rect, uint32_t) {}
DZErrors MediaControlInternal::bringVideoToFront() { return DZErr_NotImplemented; }
DZErrors MediaControlInternal::sendVideoToBack() { return DZErr_NotImplemented; }

DZErrors MediaControlInternal::addListener(Listener& listener) {
    DURAdiroz::ScopedLock guard(listenerMutex_);
    if (std::find(listeners_.begin(), listeners_.end(), &listener) == listeners_.end()) listeners_.push_back(&listener);
    return DZErr_OK;
}

DZErrors MediaControlInternal::removeListener(Listener& listener) {
    DURAdiroz::ScopedLock guard(listenerMutex_);
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
    // Deliveries that copied the list before this point may still be calling the listener.
    const uint64_t before = nextDelivery_;
    while (inDeliveryByOtherThread(before)) (void)deliveryEnded_.wait(&listenerMutex_);
    return DZErr_OK;
}

bool MediaControlInternal::inDeliveryByOtherThread(uint64_t before) const {
    const pthread_t self = pthread_self();
    for (const auto& [number, thread] : deliveries_) {
        if (number >= before) break;
        if (!pthread_equal(thread, self)) return true;
    }
    return false;
}

bool MediaControlInternal::isEventThread() const { return eventThread_ && eventThread_->isCurrentThread(); }

DZErrors MediaControlInternal::postListenerEvent(std::shared_ptr<ListenerEvent> event) {
    if (!event) return DZErr_BadParameter;
    // The event thread posts from inside a delivery: queued, its event would wait behind the
    // delivery that is posting it, and with a full queue it would wait for itself.
    if (isEventThread()) {
        callListener(*event);
        return DZErr_OK;
    }
    bool reported = false;
    while (!listenerEventQueue_->send(event)) {
        if (!reported) {
            DURAdiroz::Log::error(DURAdiroz::TRACE_MEDIACONTROL, "Listener Event Queue Full");
            reported = true;
        }
        (void)DURAdiroz::Thread::Sleep(DURAdiroz::Time::fromMs(kQueueFullRetryMs));
    }
    eventThread_->wake();
    return DZErr_OK;
}

void MediaControlInternal::callListener(const ListenerEvent& event) {
    std::vector<Listener*> listeners;
    uint64_t number = 0;
    {
        DURAdiroz::ScopedLock guard(listenerMutex_);
        listeners = listeners_;
        number = nextDelivery_++;
        deliveries_.emplace(number, pthread_self());
    }
    struct EndDelivery {
        MediaControlInternal& engine;
        uint64_t number;
        ~EndDelivery() {
            DURAdiroz::ScopedLock guard(engine.listenerMutex_);
            engine.deliveries_.erase(number);
            engine.deliveryEnded_.broadcast();
        }
    } end{*this, number};

    for (Listener* listener : listeners) {
        {
            // One removed meanwhile (by an earlier listener of this very delivery) is skipped.
            DURAdiroz::ScopedLock guard(listenerMutex_);
            if (std::find(listeners_.begin(), listeners_.end(), listener) == listeners_.end()) continue;
        }
        event.deliver(*listener);
    }
}

void MediaControlInternal::eventThreadLoop(std::atomic<bool>& running) {
    while (running) {
        std::shared_ptr<ListenerEvent> event;
        if (listenerEventQueue_->get(event)) {
            callListener(*event);
            continue;
        }
        // Every post wakes the thread, so it waits without a limit rather than looking again every
        // so often; an idle engine then costs nothing and keeps no clock deadline.
        eventThread_->waitForWork(DURAdiroz::Time(), [this] { return !listenerEventQueue_->empty(); });
    }
}

}  // namespace duzuraz::mediacontrol
