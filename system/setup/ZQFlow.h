#pragma once

#include "platform/base/Object.h"

// What an onboarding bundle leads the user through; the privacy flow is the one kind the box shows.
class ZQFlow : public pf::Object {
protected:
    ~ZQFlow() override = default;
};
