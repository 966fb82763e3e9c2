#include "platform/markupkit/LKPlayerStateChangeInfo.h"

namespace {

const char* stateName(int64_t state) {
    switch (state) {
    case 1: return "active";
    case 2: return "loading";
    case 3: return "playing";
    case 4: return "paused";
    case 6: return "fastForwarding";
    case 7: return "rewinding";
    case 8: return "inactive";
    default: return "";
    }
}

}  // namespace

pf::Value LKPlayerStateChangeInfo::jsonValue() const {
    return pf::Value::dictionary({{"state", stateName(_state)}, {"duration", _duration}, {"elapsedTime", _elapsedTime}});
}
