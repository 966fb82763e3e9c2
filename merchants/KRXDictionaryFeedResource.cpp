/*
 * Keeps named values in a map behind one lock; storing null erases the name, so absence has a
 * single form.
 */
#include "merchants/KRXDictionaryFeedResource.h"

pf::Value KRXDictionaryFeedResource::feedResourceNamed(const std::string& name) {
    if (name.empty()) return pf::Value();
    std::lock_guard guard(_prefsLock);
    // Searching with find adds no entry for an unknown name.
    auto it = _prefs.find(name);
    return it == _prefs.end() ? pf::Value() : it->second;
}

void KRXDictionaryFeedResource::setFeedResourceNamed(const pf::Value& value, const std::string& name) {
    if (name.empty()) return;
    std::lock_guard guard(_prefsLock);
    if (value.isNull()) _prefs.erase(name);
    else _prefs[name] = value;
}

void KRXDictionaryFeedResource::clearFeedResources() {
    std::lock_guard guard(_prefsLock);
    _prefs.clear();
}
