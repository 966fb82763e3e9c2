#pragma once

#include "platform/base/Object.h"

class GXControl;
class KRXAppViewController;

// What the factory returned, as a template screen (a bare control gets a stand-in screen) or as
// the control to show (a subview controller's view). None for anything else.
pf::IRef<KRXAppViewController> toAppViewController(const pf::Ref<pf::Object>& object);
pf::Ref<GXControl> toAppView(const pf::Ref<pf::Object>& object);
