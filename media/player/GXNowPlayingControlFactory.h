#pragma once

#include "platform/base/Object.h"
#include "ui/lists/GXControlFactory.h"

// The factory of the "now playing" row of music menus (and its poster on shelves); the rows and
// posters themselves come with the providers' control factories. Selecting one presents the
// player that is playing.
class GXNowPlayingControlFactory final : public pf::Object, public GXControlFactory {
public:
    // The selection action of its controls: the selection sound, then the active audio player
    // presented with no options.
    static void nowPlayingSelected();
};
