#pragma once

#include "platform/base/Object.h"

#include <cstdint>
#include <functional>
#include <string>

namespace pf {

class Error;
class Image;

// The person a family member's picture is asked for.
struct FamilyMember {
    std::string firstName;
    std::string lastName;
    std::string accountIdentifier;  // the member's e-mail
    int64_t personID = 0;
};

// The accounts framework's store of family members' pictures. The store made by default asks the
// cloud account service (SystemAccountStore's, which the box names at start-up) for a member's
// picture and decodes it to fit the diameter; it fails when no service is named, the service has
// none for the member, or what it sends is no picture.
class ProfilePictureStore : public Object {
public:
    // Called once, off the main thread, with a picture or an error.
    using Completion = std::function<void(Ref<Image> picture, Ref<Error> error)>;
    using Factory = std::function<Ref<ProfilePictureStore>()>;

    // A store from the installed factory, or null when it cannot be made.
    static Ref<ProfilePictureStore> create();
    // Left empty on the box: the default store is the box's; a test's factory stands in here.
    // Installs the factory create() uses; an empty one goes back to the default store.
    static void setShared(Factory factory);

    virtual void fetchProfilePictureForFamilyMember(const FamilyMember& member, double diameter,
                                                    int style, Completion completion);

protected:
    ProfilePictureStore() = default;
    ~ProfilePictureStore() override = default;
    template <typename T, typename... Args> friend Ref<T> make(Args&&... args);
};

}  // namespace pf
