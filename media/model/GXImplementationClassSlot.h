#pragma once

#include <mutex>

// The one process-wide implementation class of an extension point: another component registers
// it at start-up (a registration replaces the previous one) and the class operations read it,
// possibly from other threads. `Owner` is the extension point's class, so that two points whose
// implementations have the same shape still keep one slot each.
template <typename Owner, typename ImplementationClass> class GXImplementationClassSlot {
public:
    void set(ImplementationClass implementation) {
        std::lock_guard lock(_lock);
        _implementation = std::move(implementation);
    }
    // A copy, so the caller runs it without holding the lock.
    ImplementationClass get() const {
        std::lock_guard lock(_lock);
        return _implementation;
    }

    // Never destroyed: class operations may run while the process exits.
    static GXImplementationClassSlot& shared() {
        static auto* slot = new GXImplementationClassSlot;
        return *slot;
    }

private:
    mutable std::mutex _lock;
    ImplementationClass _implementation{};
};
