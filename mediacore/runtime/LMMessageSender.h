#pragma once

#include "mediacore/runtime/MessageSender.h"

// The sender of the library context, the databases, the store client and the sharing server.
class LMMessageSender : public MessageSender {
public:
    LMMessageSender() = default;
    ~LMMessageSender() override = default;
};
