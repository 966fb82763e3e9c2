#pragma once

#include "vaz/vurozu-core/src/Configuration/SystemDataListener.h"

#include <vector>

namespace vaztest {

// Keeps the keys a SystemData announces, in order.
struct KeyRecorder : duzuraz::config::SystemDataListener {
    using SystemDataListener::SystemDataListener;
    void datumChanged(duzuraz::config::SystemDataKey::Key key) override { keys.push_back(key); }
    std::vector<duzuraz::config::SystemDataKey::Key> keys;
};

}  // namespace vaztest
