#pragma once

#include "platform/base/Object.h"

#include <optional>
#include <string>
#include <string_view>

namespace pf {

class Image;

// A folder of pictures and other resources looked up by name and type, preferring the variant
// made for the display height ("Name@1080.png" over "Name.png").
class ResourceFolder final : public Object {
public:
    explicit ResourceFolder(std::string path, int displayHeight = 720);
    // $VIMMERA_RESOURCES, else the build's copy of the resources folder.
    static Ref<ResourceFolder> mainResources(int displayHeight = 720);

    const std::string& path() const { return _path; }
    int displayHeight() const { return _displayHeight; }
    void setDisplayHeight(int height) { _displayHeight = height; }

    // The file for name and type in `directory` (a path below the folder, or empty), the
    // height variant first; nullopt when neither exists. Names and directories that would leave
    // the folder ("..", absolute paths) find nothing.
    std::optional<std::string> pathForResource(std::string_view name, std::string_view type,
                                               std::string_view directory = {}) const;
    Ref<Image> imageNamed(std::string_view name, std::string_view type = "png", std::string_view directory = {}) const;

private:
    ~ResourceFolder() override = default;
    std::string _path;
    int _displayHeight;
};

}  // namespace pf
