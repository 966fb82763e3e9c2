#pragma once

#include "platform/base/Object.h"

#include <string>

class GXURLImageProxy;

// The image proxy of a store picture: the store front's header fields go with it only to the
// store's own hosts, other hosts get the neutral ones. Null for an empty or unreadable address.
pf::Ref<GXURLImageProxy> KRXStoreArtworkProxy(const std::string& urlString);
