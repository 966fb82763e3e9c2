/*
 * Keeps one process-wide flag for the scheme and counts how often it was switched on and off.
 * Every function works on the same lock-guarded record.
 */
#include "Duzuraz/DzhlsProtocol.h"

#include "platform/services/KRXLog.h"

#include <mutex>

namespace {

struct Registration {
    std::mutex lock;
    bool registered = false;
    int registrations = 0;
    int unregistrations = 0;
};

// Created on first use and never freed, so a call made while static objects are being destroyed
// still finds a usable lock.
Registration& registration() {
    static Registration* instance = new Registration();
    return *instance;
}

}  // namespace

void DzhlsProtocol::registerProtocol() {
    Registration& r = registration();
    std::lock_guard guard(r.lock);
    // Leaves before the log and the count: register, register, unregister counts one registration
    // and one unregistration.
    if (r.registered) return;
    _KRXLog(5, kKRXSystemLog, "registerProtocol %@", "DzhlsProtocol");
    r.registered = true;
    ++r.registrations;
}

void DzhlsProtocol::unregisterProtocol() {
    Registration& r = registration();
    std::lock_guard guard(r.lock);
    if (!r.registered) return;
    _KRXLog(5, kKRXSystemLog, "unregisterProtocol %@", "DzhlsProtocol");
    r.registered = false;
    ++r.unregistrations;
}

bool DzhlsProtocol::isRegistered() {
    Registration& r = registration();
    std::lock_guard guard(r.lock);
    return r.registered;
}

int DzhlsProtocol::registrationsForTesting() {
    Registration& r = registration();
    std::lock_guard guard(r.lock);
    return r.registrations;
}

int DzhlsProtocol::unregistrationsForTesting() {
    Registration& r = registration();
    std::lock_guard guard(r.lock);
    return r.unregistrations;
}
