#pragma once

#include "platform/base/Object.h"
#include "ui/lists/GXControlFactory.h"

// The "now playing" row of music menus, its poster on shelves and, for anyone else, the
// playing item's metadata preview. Selecting the row or poster presents the player that is
// playing.
class GXNowPlayingControlFactory final : public pf::Object, public GXControlFactory {
public:
    static pf::Ref<GXNowPlayingControlFactory> factory();

    // The datum is the playing item.
    pf::Ref<GXControl> controlForData(const pf::Value& datum, GXControl* currentControl,
                                      GXControl* requester) override;

    // The selection action of its controls: the selection sound, then the active audio player
    // presented with no options.
    static void nowPlayingSelected();

private:
    ~GXNowPlayingControlFactory() override = default;
};
