#pragma once

#include "platform/base/Object.h"

class LKViewElement;

// How each kind of kit element becomes a control: one builder per element class, found for the
// element's class or its nearest base class that has one. A builder reuses the current control
// when it is of the class the builder makes, and otherwise makes a new one; `rebuild` is told to
// the builders that refresh their content fully on it.

// Whether the element's kind has a builder at all.
bool hasControlBuilder(const LKViewElement& element);
// None for a kind without a builder, or a layout no builder makes yet.
pf::Ref<pf::Object> makeControlUsingControlForceRefresh(const pf::Ref<LKViewElement>& element,
                                                        const pf::Ref<pf::Object>& control, bool rebuild);
