#pragma once

#include "platform/base/Object.h"
#include "ui/core/controls/GXResponder.h"

// The application's first responder: every event the queue hands to the shell itself is offered
// to accessibility, to the background audio player (Play/Pause), to the window's focus chain and
// then to the fallbacks for Top Menu and volume; a press nobody wanted is signalled with a
// sound. Main thread.
class HNController final : public pf::Object, public GXResponder {
public:
    HNController() = default;

    bool gxEventAction(GXEvent& event) override;
    bool gxKeyEvent(GXEvent& event) override;

private:
    ~HNController() override = default;
};
