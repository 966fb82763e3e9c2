#include "vaz/vurozu-core/src/ZADO/ZadoRegistry.h"

#include "vaz/vurozu-core/src/Utilities/EventDispatcher.h"
#include "vaz/vurozu-core/src/ZADO/IAuthorizationManager.h"
#include "vaz/vurozu-core/src/ZADO/IPlaydataPersistor.h"

#include <mutex>
#include <utility>

namespace duzuraz::zado {

namespace {

using util::EventDispatcher;

class DeactivateListener : public EventDispatcher::Listener {
public:
    DeactivateListener() { EventDispatcher::listen(this, EventDispatcher::Deregistered); }
    ~DeactivateListener() override { EventDispatcher::ignore(this, EventDispatcher::Deregistered); }
    void receive(EventDispatcher::Event event) override;
};

// One mutex guards the two objects and the listener.
struct Slots {
    std::mutex mutex;
    std::shared_ptr<IAuthorizationManager> authorizationManager;
    std::shared_ptr<IPlaydataPersistor> playdataPersistor;
    std::unique_ptr<DeactivateListener> listener;
};

Slots& slots() {
    static Slots* s = new Slots();  // read from worker threads until the process ends
    return *s;
}

void DeactivateListener::receive(EventDispatcher::Event event) {
    if (event != EventDispatcher::Deregistered) return;
    if (std::shared_ptr<IAuthorizationManager> manager = ZadoRegistry::getAuthorizationManager()) manager->clear();
    if (std::shared_ptr<IPlaydataPersistor> persistor = ZadoRegistry::getPlaydataPersistor()) persistor->clear();
}

// The previous object and a dropped listener end outside the lock: the listener's end takes the
// dispatcher's lock, which a deregistration holds while it calls in here.
template <typename T>
void install(std::shared_ptr<T> Slots::*slot, std::shared_ptr<T> object) {
    std::shared_ptr<T> old;
    std::unique_ptr<DeactivateListener> dropped;
    std::unique_ptr<DeactivateListener> made;
    Slots& s = slots();
    {
        std::lock_guard guard(s.mutex);
        old = std::exchange(s.*slot, std::move(object));
        const bool wanted = s.authorizationManager || s.playdataPersistor;
        if (!wanted) dropped = std::move(s.listener);
        if (!wanted || s.listener) return;
    }
    made = std::make_unique<DeactivateListener>();
    std::lock_guard guard(s.mutex);
    if (!s.listener && (s.authorizationManager || s.playdataPersistor)) s.listener = std::move(made);
}

}  // namespace

void ZadoRegistry::setAuthorizationManager(std::shared_ptr<IAuthorizationManager> manager) {
    install(&Slots::authorizationManager, std::move(manager));
}

std::shared_ptr<IAuthorizationManager> ZadoRegistry::getAuthorizationManager() {
    std::lock_guard guard(slots().mutex);
    return slots().authorizationManager;
}

void ZadoRegistry::setPlaydataPersistor(std::shared_ptr<IPlaydataPersistor> persistor) {
    install(&Slots::playdataPersistor, std::move(persistor));
}

std::shared_ptr<IPlaydataPersistor> ZadoRegistry::getPlaydataPersistor() {
    std::lock_guard guard(slots().mutex);
    return slots().playdataPersistor;
}

bool ZadoRegistry::isListening() {
    std::lock_guard guard(slots().mutex);
    return slots().listener != nullptr;
}

}  // namespace duzuraz::zado
