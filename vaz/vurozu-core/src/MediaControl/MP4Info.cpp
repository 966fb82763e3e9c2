#include "vaz/vurozu-core/src/MediaControl/MP4Info.h"

namespace duzuraz::mediacontrol {

void MP4Info::Cleanup() {
    _sidx_index_table.clear();
    _ssix_index_table.clear();
    timeScale = 0;
    firstOffset = 0;
    sidxOffset = 0;
    sidxSize = 0;
    moovOffset = 0;
    moofOffset = 0;
    wantSsix = false;
}

}  // namespace duzuraz::mediacontrol
