#pragma once

#include "platform/foundation/FileSystem.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <string>

// The cloud photo channel's merchant. Only its media folder is declared so far.
class KRXHalvernMerchant {
public:
    // "<cache folder>/Halvern", made with its parents (mode 0700) when missing.
    static std::string halvernMediaPath() {
        std::string path = cachePath() + "/Halvern";
        if (!pf::createDirectory(path, true, nullptr, 0700) || !pf::createPrivateDirectory(path)) return path;
        return path;
    }
};
