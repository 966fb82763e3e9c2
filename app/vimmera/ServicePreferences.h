#pragma once

namespace vimmera {

// Points the program at the services the box root names (its service preferences, see
// platform/prefs/ServicePreferences.h): the store's bag URL, with the shell's sentinel as the
// bag's verifier, the root's own trust anchors for every service request, the software-update
// catalogue and the radio service's stations. A root that names none leaves the program as a box
// without a network. Logs one line per service it points at. Main thread, before the shell starts.
void applyServicePreferences();

}  // namespace vimmera
