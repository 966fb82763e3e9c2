#include "platform/base/Object.h"

#include <cxxabi.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <typeinfo>

namespace pf {

namespace {
std::atomic<int64_t> s_liveObjects{0};
std::atomic<Object::MainThreadDestroyer> s_mainThreadDestroyer{nullptr};

std::string demangledName(const std::type_info& type) {
    int status = 0;
    std::unique_ptr<char, void (*)(void*)> name(
        abi::__cxa_demangle(type.name(), nullptr, nullptr, &status), std::free);
    return status == 0 && name ? std::string(name.get()) : std::string(type.name());
}

class SpinGuard {
public:
    explicit SpinGuard(std::atomic_flag& flag) : _flag(flag) {
        while (_flag.test_and_set(std::memory_order_acquire)) {
        }
    }
    ~SpinGuard() { _flag.clear(std::memory_order_release); }

private:
    std::atomic_flag& _flag;
};
}  // namespace

void checkFailed(const char* expression, const char* file, int line) {
    std::fprintf(stderr, "CHECK failed: %s at %s:%d\n", expression, file, line);
    std::fflush(stderr);
    std::abort();
}

Object::Object() { s_liveObjects.fetch_add(1, std::memory_order_relaxed); }

Object::~Object() {
    s_liveObjects.fetch_sub(1, std::memory_order_relaxed);
    // A weak reference made while the object was being destroyed has a link of its own, which
    // must not outlive the object unrevoked.
    if (WeakLink* link = _weakLink.exchange(nullptr, std::memory_order_acq_rel)) {
        link->revoke();
        link->removeWeak();
    }
#if PF_DEBUG_CHECKS
    // Reaching here with a count above zero means a stack, member or `delete` use of a counted
    // object, which the counting scheme cannot survive.
    PF_CHECK(_deletionHasBegun || _refCount.load() == 0);
#endif
}

std::string Object::description() const {
    char address[32];
    std::snprintf(address, sizeof address, "%p", static_cast<const void*>(this));
    return "<" + demangledName(typeid(*this)) + ": " + address + ">";
}

int64_t Object::liveObjectCount() { return s_liveObjects.load(); }

void Object::setMainThreadDestroyer(MainThreadDestroyer destroyer) {
    s_mainThreadDestroyer.store(destroyer);
}

void Object::adopted() const {
#if PF_DEBUG_CHECKS
    PF_CHECK(_adoptionIsRequired);
    _adoptionIsRequired = false;
#endif
}

void Object::ref() const {
#if PF_DEBUG_CHECKS
    PF_CHECK(!_deletionHasBegun);
#endif
    uint32_t old = _refCount.fetch_add(1, std::memory_order_relaxed);
    PF_CHECK(old != 0 && old != UINT32_MAX);
}

bool Object::tryRef() const {
    uint32_t count = _refCount.load(std::memory_order_relaxed);
    while (count != 0) {
        if (_refCount.compare_exchange_weak(count, count + 1, std::memory_order_acquire,
                                            std::memory_order_relaxed))
            return true;
    }
    return false;
}

void Object::deref() const {
    uint32_t old = _refCount.fetch_sub(1, std::memory_order_acq_rel);
    PF_CHECK(old != 0);
    if (old != 1) return;
#if PF_DEBUG_CHECKS
    PF_CHECK(!_adoptionIsRequired);
#endif
    // The link is taken out of the object, so a weak reference made later (in a destructor) gets
    // a fresh link rather than this one, which may be gone by then.
    if (WeakLink* link = _weakLink.exchange(nullptr, std::memory_order_acq_rel)) {
        link->revoke();
        link->removeWeak();
    }
    destroy(this);
}

void Object::destroy(const Object* object) {
    MainThreadDestroyer destroyer = s_mainThreadDestroyer.load();
    if (destroyer && object->destroysOnMainThread()) {
        destroyer(object);
        return;
    }
    destroyObjectNow(object);
}

void destroyObjectNow(const Object* object) {
#if PF_DEBUG_CHECKS
    object->_deletionHasBegun = true;
#endif
    delete object;
}

WeakLink* Object::weakLink() const {
    WeakLink* link = _weakLink.load(std::memory_order_acquire);
    if (link) return link;
    auto* created = new WeakLink(this);
    if (_weakLink.compare_exchange_strong(link, created, std::memory_order_acq_rel)) return created;
    delete created;
    return link;
}

const Object* WeakLink::promote() {
    SpinGuard guard(_lock);
    if (_object && _object->tryRef()) return _object;
    return nullptr;
}

bool WeakLink::isRevoked() {
    SpinGuard guard(_lock);
    return _object == nullptr || _object->refCount() == 0;
}

void WeakLink::revoke() {
    SpinGuard guard(_lock);
    _object = nullptr;
}

void WeakLink::removeWeak() {
    if (_weakCount.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
}

}  // namespace pf
