#pragma once

#include "platform/base/Object.h"

#include <atomic>
#include <mutex>

// The base of the shell's managers: one shared instance per subclass, made on first use from any
// thread and never freed.
//
//   class GXSoundHandler final : public GXSingleton<GXSoundHandler> {
//   public:
//       explicit GXSoundHandler(SingletonKey);
//   ...
//
// The key can only be made here, so nobody else can construct a second instance.
template <typename T> class GXSingleton : public pf::Object {
public:
    static pf::Ref<T> sharedInstance() {
        // The slot never changes once filled, so the fast path needs no lock.
        if (T* existing = slot().load(std::memory_order_acquire)) return pf::Ref<T>(existing);
        std::lock_guard lock(classLock());
        T* instance = slot().load(std::memory_order_relaxed);
        if (!instance) {
            // The first reference is leaked on purpose: the instance lives until exit.
            instance = pf::make<T>(SingletonKey()).leakRef();
            slot().store(instance, std::memory_order_release);
        }
        return pf::Ref<T>(instance);
    }

    // The instance when it exists already, without making one.
    static T* existingInstance() { return slot().load(std::memory_order_acquire); }

protected:
    class SingletonKey {
        SingletonKey() = default;
        friend class GXSingleton<T>;
    };

    GXSingleton() = default;
    ~GXSingleton() override = default;

private:
    static std::atomic<T*>& slot() {
        static std::atomic<T*> instance{nullptr};
        return instance;
    }
    // Recursive, so that a constructor may reach other singletons of the same lock domain.
    static std::recursive_mutex& classLock() {
        static std::recursive_mutex* lock = new std::recursive_mutex;
        return *lock;
    }
};
