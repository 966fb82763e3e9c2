#pragma once

#include "platform/foundation/FileSystem.h"
#include "ui/core/controllers/GXController.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <cstdint>
#include <functional>
#include <string>
#include <utility>

// The cloud photo channel's merchant. Only its media folder and its root-screen slot are declared
// so far.
class KRXHalvernMerchant {
public:
    // The cloud photo screens sit above channels; the program fills this at start-up with the
    // maker of the channel's root screen for a mode (0: the channel itself).
    using RootControllerMaker = std::function<pf::Ref<GXController>(int64_t mode)>;
    static void setRootControllerMaker(RootControllerMaker maker) { rootControllerMakerSlot() = std::move(maker); }
    // Null without a maker.
    static pf::Ref<GXController> makeRootController(int64_t mode) {
        const RootControllerMaker& maker = rootControllerMakerSlot();
        return maker ? maker(mode) : pf::Ref<GXController>();
    }

    // "<cache folder>/Halvern", made with its parents (mode 0700) when missing.
    static std::string halvernMediaPath() {
        std::string path = cachePath() + "/Halvern";
        if (!pf::createDirectory(path, true, nullptr, 0700) || !pf::createPrivateDirectory(path)) return path;
        return path;
    }

private:
    static RootControllerMaker& rootControllerMakerSlot() {
        static RootControllerMaker maker;
        return maker;
    }
};
