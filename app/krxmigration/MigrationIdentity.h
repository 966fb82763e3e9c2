#pragma once

#include "platform/foundation/SystemNotifications.h"

#include <sys/types.h>

#include <memory>
#include <optional>
#include <string>

namespace krx {

// Who the tool runs as, and the switch to the target user and back. Failures leave errno set.
class MigrationIdentity {
public:
    virtual ~MigrationIdentity() = default;

    virtual uid_t effectiveUserID() = 0;
    // False (errno set, ENOENT when there is no such user) when the user cannot be found.
    virtual bool lookUpUser(const std::string& name, uid_t& uid) = 0;
    // The effective identity becomes the user's; a failure leaves it as it was.
    virtual bool switchToUser(const std::string& name, uid_t uid) = 0;
    virtual bool switchBackToRoot() = 0;
    // Whom the answer is posted as, when not as the process itself.
    virtual std::optional<pf::SystemNotifications::Sender> answerSender() { return std::nullopt; }
};

// The identity for a box root: the machine's own users on the box itself ("/"), the developer's
// account standing in for every box user on any other root.
std::unique_ptr<MigrationIdentity> makeIdentityForBoxRoot(const std::string& root);

}  // namespace krx
