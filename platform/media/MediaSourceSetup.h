#pragma once

#include "platform/base/Value.h"

typedef struct _GstElement GstElement;

namespace pf {

// Gives a network source element the asset's header fields and the shared cookie storage's
// cookies for the URL it is about to fetch. Certificate checks are left as the element has
// them: strict.
void configureMediaSource(GstElement* source, const Value& headerFields);

}  // namespace pf
