#pragma once

#include "platform/base/Object.h"

#include <functional>
#include <string>

class KRXMessage;
class KRXMessageService;

// Shows what the message service delivers. Both calls come on the main thread; the block records
// what was shown as seen and lets the next message through, so the delegate calls it once the
// user has seen it.
class KRXMessageServiceDelegate {
public:
    using UserSawMessageBlock = std::function<void()>;

    virtual ~KRXMessageServiceDelegate() = default;
    virtual void messageServiceDidReceiveMessageUserSawMessageBlock(KRXMessageService& service,
                                                                    const pf::Ref<KRXMessage>& message,
                                                                    UserSawMessageBlock userSawMessage) = 0;
    // The base of the what's-new pages ("https://host/whatsnew/"), offered when the store names
    // no message list.
    virtual void messageServiceDidReceiveURLBaseUserSawMessageBlock(KRXMessageService& service,
                                                                    const std::string& urlBase,
                                                                    UserSawMessageBlock userSawMessage) = 0;
};
