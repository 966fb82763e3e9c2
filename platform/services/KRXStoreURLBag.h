#pragma once

#include "platform/base/Error.h"
#include "platform/base/Object.h"
#include "platform/base/Value.h"

#include <string>

// Posted (object: the shared bag) on the main queue when the store URL bag has loaded.
inline constexpr const char* KRXURLBagDidLoadNotification = "KRXURLBagDidLoadNotification";

// The store URL bag of the shell (the default bag context), as the features read it.
class KRXStoreURLBag final : public pf::Object {
public:
    static pf::Ref<KRXStoreURLBag> sharedInstance();

    // Null when there is no valid bag or no such key.
    pf::Value valueForKey(const std::string& key);
    // "a.b.c": dictionaries followed key by key.
    pf::Value valueForKeyPath(const std::string& keyPath);
    // Drops the bag and loads it again, in the background.
    void reload();
    bool isValid();

    KRXStoreURLBag();

private:
    ~KRXStoreURLBag() override = default;
};
