#pragma once

#include "tests/support/TestRoot.h"
#include "VimmeraBuildPaths.h"

#include <filesystem>
#include <initializer_list>
#include <string>

// Copies the build's placeholder pictures of these names (both line counts) into the harness's
// bundle under the test's root, before the harness starts, so that controls showing resource
// images get them at their sizes. Copies, not links: the theme takes no picture from outside
// the bundle.
inline void copyPlaceholderPictures(const vtest::TestRoot& root, std::initializer_list<const char*> names) {
    const std::filesystem::path folder = root.path() + "/Applications/Vimmera.app/NewUI";
    std::filesystem::create_directories(folder);
    for (const char* name : names)
        for (const char* lines : {"@720.png", "@1080.png"}) {
            const std::string file = std::string(name) + lines;
            std::filesystem::copy_file(std::filesystem::path(VIMMERA_BUILT_RESOURCES) / "NewUI" / file, folder / file,
                                       std::filesystem::copy_options::overwrite_existing);
        }
}
