#include "platform/accounts/ProfilePictureStore.h"

#include "platform/base/Error.h"
#include "platform/foundation/DispatchQueue.h"
#include "platform/graphics/Image.h"

#include <mutex>

namespace pf {

namespace {

std::mutex& factoryLock() {
    static std::mutex lock;
    return lock;
}

ProfilePictureStore::Factory& installedFactory() {
    static ProfilePictureStore::Factory factory;
    return factory;
}

}  // namespace

Ref<ProfilePictureStore> ProfilePictureStore::create() {
    Factory factory;
    {
        std::lock_guard lock(factoryLock());
        factory = installedFactory();
    }
    if (factory) return factory();
    return make<ProfilePictureStore>();
}

void ProfilePictureStore::setShared(Factory factory) {
    std::lock_guard lock(factoryLock());
    installedFactory() = std::move(factory);
}

void ProfilePictureStore::fetchProfilePictureForFamilyMember(const FamilyMember&, double, int,
                                                             Completion completion) {
    if (!completion) return;
    DispatchQueue::global()->async([completion = std::move(completion)] {
        completion(nullptr, Error::withDescription("PFAccountsErrorDomain", 1,
                                                   "No profile picture source is available."));
    });
}

}  // namespace pf
