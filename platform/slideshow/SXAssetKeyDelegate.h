#pragma once

#include "platform/base/Geometry.h"
#include "platform/base/Object.h"

#include <string>

namespace pf {
class Image;
}

// Where the engine gets its pictures. Every call comes from the engine's loader queue, one at a
// time, never from the main thread.
class SXAssetKeyDelegate {
public:
    virtual ~SXAssetKeyDelegate() = default;
    virtual std::string absolutePathForAssetKey(const std::string& key) = 0;
    // The file of the key's picture for a layer of `size` pixels; "" when there is none.
    virtual std::string absolutePathForAssetKeyAndSize(const std::string& key, pf::Size size) = 0;
    virtual std::string absolutePathForStillAssetAtPathAndSize(const std::string& path, pf::Size size) = 0;
    // The picture itself, or null for the engine to read the file at the path.
    virtual pf::Ref<pf::Image> retainedCGImageForAssetKeyAndSize(const std::string& key, pf::Size size) = 0;
};
