#pragma once

#include "platform/base/Object.h"

#include <JavaScriptCore/JavaScript.h>

namespace pf {
class Animation;
}

// Inside the context: the layer animation a script's animation dictionary describes (a
// "BasicAnimation" of one key path with its timing, fill mode, timing function, from, to and by
// values, and an `animationDidStop` callback); null, with an exception for a bad type or key
// path, when it describes none.
pf::Ref<pf::Animation> KRXJSAnimationFromDictionary(JSContextRef js, JSValueRef value, JSValueRef* exception);
