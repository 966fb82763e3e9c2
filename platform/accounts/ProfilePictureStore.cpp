#include "platform/accounts/ProfilePictureStore.h"

#include "platform/accounts/SystemAccountStore.h"
#include "platform/base/Error.h"
#include "platform/base/Strings.h"
#include "platform/base/Value.h"
#include "platform/graphics/Image.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>
#include <vector>

namespace pf {

namespace {

// The account service's answer to it: {"picture": the picture's file, base64}.
constexpr const char* kPicturePath = "/account/picture";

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

void ProfilePictureStore::fetchProfilePictureForFamilyMember(const FamilyMember& member, double diameter, int,
                                                             Completion completion) {
    if (!completion) return;
    Value body = Value::dictionary({{"accountIdentifier", member.accountIdentifier},
                                    {"firstName", member.firstName},
                                    {"lastName", member.lastName},
                                    {"diameter", diameter}});
    if (member.personID) body.setObjectForKey(std::to_string(member.personID), "personID");
    const int side = diameter > 0 ? int(std::lround(std::min(diameter, double(Image::kMaximumSide)))) : 0;
    SystemAccountStore::sharedInstance()->postJSON(
        kPicturePath, body, [completion = std::move(completion), side](const SystemAccountAnswer& answer) {
            if (!answer.success) return completion(nullptr, answer.error);
            const Value& encoded = answer.body["picture"];
            std::optional<std::vector<uint8_t>> bytes =
                encoded.isString() ? base64Decode(encoded.stringValue(), true) : std::nullopt;
            Ref<Error> error;
            Ref<Image> picture = bytes ? Image::imageWithDataFittingSize(bytes->data(), bytes->size(), side, &error) : nullptr;
            if (!picture)
                return completion(nullptr, error ? error
                                                 : Error::withDescription(kSystemAccountErrorDomain, kSystemAccountErrorBadAnswer,
                                                                          "The account service sent no picture."));
            completion(picture, nullptr);
        });
}

}  // namespace pf
