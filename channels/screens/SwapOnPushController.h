#pragma once

#include "ui/controllers/GXController.h"

#include <functional>

// A placeholder screen that, the moment it is pushed or swapped in, gives its place to the
// screen its creator makes, or takes itself off the stack when the creator makes none. It lets
// a follow-up screen be made only once it is needed (after a sign-in has succeeded).
class SwapOnPushController final : public GXController {
public:
    using ControllerCreator = std::function<pf::Ref<GXController>()>;

    const ControllerCreator& controllerCreator() const { return _controllerCreator; }
    void setControllerCreator(ControllerCreator creator) { _controllerCreator = std::move(creator); }

    void wasPushed() override;

protected:
    ~SwapOnPushController() override = default;

private:
    ControllerCreator _controllerCreator;
};
