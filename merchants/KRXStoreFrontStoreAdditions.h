#pragma once

#include "platform/base/Value.h"

class KRXStoreFront;

// What the store adds to the box services' store front: the header fields of its requests.
// The box's neutral headers: "Accept-Language", the software version and the display resolution.
pf::Value krxHeaders(const KRXStoreFront& storeFront);
// krxHeaders plus "User-Agent".
pf::Value commonHeaders(const KRXStoreFront& storeFront);
// commonHeaders plus the device's store-front fields.
pf::Value storeHeadersDictionary(const KRXStoreFront& storeFront);
