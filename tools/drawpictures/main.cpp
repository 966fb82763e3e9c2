// drawpictures --names FILE --roles FILE [--icons DIR] [--photos DIR] --out DIR: draws every picture the theme
// names (resources/placeholders.txt) in the role the role table gives it
// (resources/PictureRoles.txt), as NAME@720.png and NAME@1080.png under DIR ("ratings/" and
// "RadioGenreImages/" names in those sub-folders). A file that already holds the same bytes is
// left alone, so a build that changed nothing touches nothing. A name without a role, or a row
// in error, is reported and left out (the table's test fails on it); the program fails only
// when it cannot read its tables or write a picture.
// With --photos it also draws the built-in photo sets into that resource folder.
#include "tools/drawpictures/PhotoSets.h"
#include "tools/drawpictures/PictureDrawer.h"
#include "tools/drawpictures/PictureTable.h"

#include <fontconfig/fontconfig.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace {

bool sameBytes(const std::string& path, const std::vector<unsigned char>& bytes) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::vector<unsigned char> old((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    return old == bytes;
}

// Writes the bytes unless the file holds them already, through a temporary file so that a
// broken build never leaves half a picture; counts what was written and what failed.
void store(const std::filesystem::path& path, const std::vector<unsigned char>& bytes, int& written, int& failed) {
    if (sameBytes(path, bytes)) return;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    const std::string temporary = path.string() + ".tmp";
    std::ofstream file(temporary, std::ios::binary | std::ios::trunc);
    file.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    file.close();
    if (!file || (std::filesystem::rename(temporary, path, ec), ec)) {
        std::fprintf(stderr, "drawpictures: cannot write %s\n", path.c_str());
        ++failed;
        return;
    }
    ++written;
}

}  // namespace

int main(int argc, char** argv) {
    std::string names, roles;
    std::string icons = "/usr/share/icons/Adwaita/scalable", out, photos;
    for (int i = 1; i < argc; ++i) {
        std::string option = argv[i];
        if (i + 1 >= argc) {
            std::fprintf(stderr, "drawpictures: %s needs a value\n", option.c_str());
            return 2;
        }
        std::string value = argv[++i];
        if (option == "--names") names = value;
        else if (option == "--roles") roles = value;
        else if (option == "--icons") icons = value;
        else if (option == "--out") out = value;
        else if (option == "--photos") photos = value;
        else {
            std::fprintf(stderr, "usage: drawpictures --names FILE --roles FILE [--icons DIR] [--photos DIR] --out DIR\n");
            return 2;
        }
    }
    if (out.empty() || names.empty() || roles.empty()) {
        std::fprintf(stderr, "usage: drawpictures --names FILE --roles FILE [--icons DIR] [--photos DIR] --out DIR\n");
        return 2;
    }
    std::vector<std::string> errors;
    auto nameList = pictures::readPictureNames(names, errors);
    auto roleList = pictures::readPictureRoles(roles, errors);
    if (nameList.empty() || roleList.empty()) {
        for (const auto& e : errors) std::fprintf(stderr, "drawpictures: %s\n", e.c_str());
        return 1;
    }
    auto list = pictures::picturesForNames(nameList, roleList, errors);
    pictures::PictureDrawer drawer(icons);
    int written = 0, failed = 0;
    for (const auto& picture : list) {
        for (int lines : {720, 1080}) {
            std::string error;
            auto surface = drawer.draw(picture, lines, error);
            if (!surface) {
                errors.push_back(picture.name.name + ": " + error);
                break;
            }
            auto bytes = pictures::encodePNG(surface.get());
            const std::filesystem::path path = std::filesystem::path(out) / pictures::pictureFile(picture, lines);
            store(path, bytes, written, failed);
        }
    }
    // The built-in photo sets, beside the theme's pictures in the resource folder.
    if (!photos.empty())
        for (const auto& [name, surface] : pictures::drawPhotoSets()) {
            const std::filesystem::path path = std::filesystem::path(photos) / name;
            auto bytes = pictures::encodePNG(surface.get());
            store(path, bytes, written, failed);
        }
    for (const auto& e : errors) std::fprintf(stderr, "drawpictures: %s (left out)\n", e.c_str());
    std::printf("drawpictures: %zu pictures, %d files written to %s\n", list.size(), written, out.c_str());
    // The font caches the badges' texts filled, given back so a sanitizer build sees no leak.
    cairo_debug_reset_static_data();
    FcFini();
    return failed ? 1 : 0;
}
