#include "vaz/vurozu-core/src/ZADO/ZadoRegistry.h"

#include "vaz/vurozu-core/src/ZADO/ZadoAuthorizationManager.h"
#include "vaz/vurozu-core/src/ZADO/ZadoPlaydataPersistor.h"

#include <mutex>
#include <utility>

namespace duzuraz::zado {

namespace {

struct Slots {
    std::mutex mutex;
    std::shared_ptr<ZadoAuthorizationManager> authorizationManager;
    std::shared_ptr<ZadoPlaydataPersistor> playdataPersistor;
};

Slots& slots() {
    static Slots* s = new Slots();  // read from worker threads until the process ends
    return *s;
}

// The previous object ends outside the lock, when its last user lets go.
template <typename T>
void install(std::shared_ptr<T>& slot, std::shared_ptr<T> object) {
    std::shared_ptr<T> old;
    std::lock_guard guard(slots().mutex);
    old = std::exchange(slot, std::move(object));
}

}  // namespace

void ZadoRegistry::setAuthorizationManager(std::shared_ptr<ZadoAuthorizationManager> manager) {
    install(slots().authorizationManager, std::move(manager));
}

std::shared_ptr<ZadoAuthorizationManager> ZadoRegistry::getAuthorizationManager() {
    std::lock_guard guard(slots().mutex);
    return slots().authorizationManager;
}

void ZadoRegistry::setPlaydataPersistor(std::shared_ptr<ZadoPlaydataPersistor> persistor) {
    install(slots().playdataPersistor, std::move(persistor));
}

std::shared_ptr<ZadoPlaydataPersistor> ZadoRegistry::getPlaydataPersistor() {
    std::lock_guard guard(slots().mutex);
    return slots().playdataPersistor;
}

}  // namespace duzuraz::zado
