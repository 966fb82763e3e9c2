#pragma once

#include "mediacore/runtime/MessageReceiver.h"

// The receiver base of the store client, the sharing server, playlists and the context's handlers.
class LMMessageReceiver : public MessageReceiver {
public:
    LMMessageReceiver() = default;
    ~LMMessageReceiver() override = default;
};
