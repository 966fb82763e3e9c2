#pragma once

#include <map>
#include <string>
#include <vector>

// The pictures the theme loads by name (resources/placeholders.txt) and the roles they are drawn
// in (resources/PictureRoles.txt).
namespace pictures {

// One name of the theme's list: "NAME [WIDTH HEIGHT]", sizes in 720-line points.
struct PictureName {
    std::string name;    // as listed, "ratings/us-movie-G" included
    std::string folder;  // "", "ratings" or "RadioGenreImages"
    std::string file;    // the name inside its folder
    int width = 0, height = 0;  // 0: the list gives none
    int line = 0;
};

// One row of the role table: "PATTERN ROLE [KEY=VALUE ...]". A pattern is a name, or a name with
// "*" (any run of characters) and "?" (one character); the first row that matches a name is its
// row. "size=WxH" gives the size of names the list gives none.
struct PictureRole {
    std::string pattern;
    std::string role;
    std::map<std::string, std::string> arguments;
    int width = 0, height = 0;
    int line = 0;

    std::string argument(const std::string& key, const std::string& fallback = "") const;
    double number(const std::string& key, double fallback) const;
};

// A name with its row and its size in 720-line points.
struct Picture {
    PictureName name;
    const PictureRole* role = nullptr;
    int width = 0, height = 0;

    // The size in pixels at a screen of that many lines (720 or 1080).
    int pixelWidth(int lines) const;
    int pixelHeight(int lines) const;
};

// Errors are added one a line as "FILE:LINE: what"; a line in error is left out.
std::vector<PictureName> readPictureNames(const std::string& path, std::vector<std::string>& errors);
std::vector<PictureRole> readPictureRoles(const std::string& path, std::vector<std::string>& errors);

bool patternMatches(const std::string& pattern, const std::string& name);
const PictureRole* roleForName(const std::vector<PictureRole>& roles, const std::string& name);

// Every name with its row and size; a name without a row, or without a size from the list or
// its row, is an error naming it.
std::vector<Picture> picturesForNames(const std::vector<PictureName>& names,
                                      const std::vector<PictureRole>& roles,
                                      std::vector<std::string>& errors);

// The file a picture is written to under the output folder, e.g. "ratings/us-movie-G@1080.png".
std::string pictureFile(const Picture& picture, int lines);

}  // namespace pictures
