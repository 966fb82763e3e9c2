#pragma once

#include "VimmeraBuildPaths.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/KRXDataClient.h"
#include "platform/services/KRXDataCollection.h"
#include "platform/services/KRXDataProperties.h"

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

namespace radiotest {

// Lays the build's theme pictures (NewUI) into the main bundle of the test's box root, so that
// the theme's images load.
inline void useBuiltThemePictures(const std::string& rootPath) {
    std::string bundle = rootPath + "/Applications/Vimmera.app";
    std::filesystem::create_directories(bundle);
    std::filesystem::create_directory_symlink(std::string(VIMMERA_BUILT_RESOURCES) + "/NewUI", bundle + "/NewUI");
}

// A station as the screens see it, with only the fields a test names.
inline pf::Ref<KRXDataCollection> stationWithArtwork(const std::string& artworkURL, pf::Value fields = pf::Value::dictionary()) {
    auto station = pf::make<KRXDataCollection>(nullptr);
    if (!artworkURL.empty()) station->setObjectForKey(artworkURL, kKRXDataPropertyArtworkURL);
    for (const auto& [key, value] : fields.dictionaryValue()) station->setObjectForKey(value, key);
    return station;
}

// Turns the main loop (the clock standing) until `done`, at most `turns` times; work of other
// threads (the artwork server, the decoration queue) goes on meanwhile.
inline bool spinMainLoop(const std::function<bool()>& done, int turns = 10000) {
    for (int turn = 0; turn < turns && !done(); ++turn) {
        pf::RunLoop::main()->runOnce(0);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return done();
}

}  // namespace radiotest
