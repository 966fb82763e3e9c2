#pragma once

#include "platform/base/Object.h"

#include "platform/foundation/URL.h"

class QVURLBag;

// The store's URL bag of the default context. Asked to ignore the caches, it invalidates the bag
// first, so that the next read loads it again. The first call starts watching the store accounts:
// a change of account invalidates the bag for the rest of the process.
pf::Ref<QVURLBag> QMKURLBag(bool ignoreCaches = false);

// Store identity goes only to hosts the signed bag names, and only over https.
bool QMKIsTrustedStoreURL(const pf::URL& url);
