#pragma once

namespace GXMediaTypeLookup {
// Installs the media model's GXMediaTypeLookupInterface (once; later calls do nothing).
void install();
}  // namespace GXMediaTypeLookup
