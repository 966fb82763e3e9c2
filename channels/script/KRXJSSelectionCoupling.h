#pragma once

#include "platform/base/Object.h"

class KRXJSContext;
class KRXSelectionCoupling;

// The page of a page context when its screen can focus its items by id (a media-browser page),
// for screens a script shows over it to hand back the item they showed last; else null.
pf::IWeak<KRXSelectionCoupling> KRXJSSelectionCouplingOfContext(const KRXJSContext& context);
