/*
 * Reads two text tables, one of picture names and one of role rows, and joins them into pictures
 * with a size and an output path. Both readers share one line loop that splits on blanks and skips
 * comments, and both add a bad row's error to the caller's list and go on with the next line. The
 * join takes the first row whose pattern fits a name. Its pictures point into the vector of roles,
 * so that vector must outlive them and stay unchanged.
 */
#include "tools/drawpictures/PictureTable.h"

#include <charconv>
#include <cmath>
#include <fstream>
#include <sstream>

namespace pictures {

namespace {

// The only folders a name may name: badges of rating systems, artwork of radio genres.
constexpr const char* kFolders[] = {"ratings", "RadioGenreImages"};

std::vector<std::string> words(const std::string& line) {
    std::vector<std::string> out;
    std::istringstream in(line);
    for (std::string word; in >> word;) out.push_back(word);
    return out;
}

// Takes the whole text or nothing: "64" passes, "64px", "+64" and "" do not. Zero is refused too,
// because a width or height of 0 means that no size was given. A refused text may still have
// changed out, so callers drop the row.
bool parseInt(const std::string& text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return ec == std::errc() && end == text.data() + text.size() && out > 0 && out <= 4096;
}

// "WxH".
bool parseSize(const std::string& text, int& width, int& height) {
    auto x = text.find('x');
    return x != std::string::npos && parseInt(text.substr(0, x), width) && parseInt(text.substr(x + 1), height);
}

std::string where(const std::string& path, int line) { return path + ":" + std::to_string(line) + ": "; }

// Each line of the file that holds words and is no comment, as its words and its number.
template <typename Row> void forEachRow(const std::string& path, std::vector<std::string>& errors, Row&& row) {
    std::ifstream in(path);
    if (!in) {
        errors.push_back(path + ": cannot be read");
        return;
    }
    int number = 0;
    for (std::string line; std::getline(in, line);) {
        // Counts before the skip, so blank and comment lines keep the numbers in messages true to
        // the file.
        ++number;
        auto parts = words(line);
        if (parts.empty() || parts[0][0] == '#') continue;
        row(parts, number);
    }
}

}  // namespace

std::string PictureRole::argument(const std::string& key, const std::string& fallback) const {
    auto found = arguments.find(key);
    return found == arguments.end() ? fallback : found->second;
}

double PictureRole::number(const std::string& key, double fallback) const {
    auto found = arguments.find(key);
    if (found == arguments.end()) return fallback;
    double value = fallback;
    const std::string& text = found->second;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Text left after the number, as in "3px", makes the whole value count as no number and gives
    // the fallback, without an error.
    return ec == std::errc() && end == text.data() + text.size() ? value : fallback;
}

// Points scale by lines / 720 and round to the nearest pixel, halves up: 33 points at 1080 lines
// are 49.5, so 50 pixels.
int Picture::pixelWidth(int lines) const { return std::max(1, int(std::lround(width * lines / 720.0))); }
int Picture::pixelHeight(int lines) const { return std::max(1, int(std::lround(height * lines / 720.0))); }

std::vector<PictureName> readPictureNames(const std::string& path, std::vector<std::string>& errors) {
    std::vector<PictureName> names;
    forEachRow(path, errors, [&](const std::vector<std::string>& parts, int number) {
        PictureName name;
        name.name = parts[0];
        name.file = parts[0];
        name.line = number;
        for (const char* folder : kFolders) {
            const std::string prefix = std::string(folder) + "/";
            // A known prefix is cut off: "ratings/us-movie-G" gives folder "ratings" and file
            // "us-movie-G", while name keeps the full text that role patterns are matched against.
            if (name.name.rfind(prefix, 0) == 0) {
                name.folder = folder;
                name.file = name.name.substr(prefix.size());
                break;
            }
        }
        // A slash still here belongs to an unknown or deeper folder. Refusing it, and a leading
        // dot as in "..", keeps a name from choosing any other folder for its output.
        if (name.file.empty() || name.file.find('/') != std::string::npos || name.file[0] == '.') {
            errors.push_back(where(path, number) + "\"" + name.name + "\" is not a safe file name");
            return;
        }
        if (parts.size() >= 3) {
            if (!parseInt(parts[1], name.width) || !parseInt(parts[2], name.height)) {
                errors.push_back(where(path, number) + "\"" + name.name + "\": the size is not two whole numbers");
                return;
            }
        } else if (parts.size() == 2) {
            errors.push_back(where(path, number) + "\"" + name.name + "\": a width without a height");
            return;
        }
        names.push_back(std::move(name));
    });
    return names;
}

std::vector<PictureRole> readPictureRoles(const std::string& path, std::vector<std::string>& errors) {
    std::vector<PictureRole> roles;
    forEachRow(path, errors, [&](const std::vector<std::string>& parts, int number) {
        if (parts.size() < 2) {
            errors.push_back(where(path, number) + "\"" + parts[0] + "\" has no role");
            return;
        }
        PictureRole role;
        role.pattern = parts[0];
        role.role = parts[1];
        role.line = number;
        bool good = true;
        for (size_t i = 2; i < parts.size() && good; ++i) {
            // Only a word that starts with # ends the row, so a value such as color=#102030 is
            // kept.
            if (parts[i][0] == '#') break;
            auto equals = parts[i].find('=');
            if (equals == std::string::npos || equals == 0) {
                errors.push_back(where(path, number) + "\"" + parts[i] + "\" is not KEY=VALUE");
                good = false;
            } else if (parts[i].substr(0, equals) == "size") {
                if (!parseSize(parts[i].substr(equals + 1), role.width, role.height)) {
                    errors.push_back(where(path, number) + "\"" + parts[i] + "\" is not size=WIDTHxHEIGHT");
                    good = false;
                }
            } else {
                // Underscores stand for blanks, so that a text may hold words.
                std::string value = parts[i].substr(equals + 1);
                for (char& c : value)
                    if (c == '_') c = ' ';
                // A repeated key overwrites the earlier value; size never gets here, as it goes to
                // width and height.
                role.arguments[parts[i].substr(0, equals)] = value;
            }
        }
        if (good) roles.push_back(std::move(role));
    });
    return roles;
}

bool patternMatches(const std::string& pattern, const std::string& name) {
    // Greedy glob with backtracking to the last "*".
    size_t p = 0, n = 0, star = std::string::npos, resume = 0;
    // A star first takes nothing; each later mismatch gives it one more character and retries from
    // there. With "a*c" and "abcc" the star grows over b and c matches, but the pattern ends one
    // character early, so the star grows to "bc" and the last c matches.
    while (n < name.size()) {
        if (p < pattern.size() && (pattern[p] == '?' || pattern[p] == name[n])) {
            ++p;
            ++n;
        } else if (p < pattern.size() && pattern[p] == '*') {
            star = p++;
            resume = n;
        } else if (star != std::string::npos) {
            p = star + 1;
            n = ++resume;
        } else {
            return false;
        }
    }
    while (p < pattern.size() && pattern[p] == '*') ++p;
    return p == pattern.size();
}

// Table order decides: a row for one exact name must stand above a wider pattern, such as "*",
// that also fits it.
const PictureRole* roleForName(const std::vector<PictureRole>& roles, const std::string& name) {
    for (const PictureRole& role : roles)
        if (patternMatches(role.pattern, name)) return &role;
    return nullptr;
}

std::vector<Picture> picturesForNames(const std::vector<PictureName>& names,
                                      const std::vector<PictureRole>& roles,
                                      std::vector<std::string>& errors) {
    std::vector<Picture> out;
    for (const PictureName& name : names) {
        Picture picture;
        picture.name = name;
        picture.role = roleForName(roles, name.name);
        if (!picture.role) {
            errors.push_back("\"" + name.name + "\" has no role in the role table");
            continue;
        }
        picture.width = name.width ? name.width : picture.role->width;
        picture.height = name.height ? name.height : picture.role->height;
        if (!picture.width || !picture.height) {
            errors.push_back("\"" + name.name + "\" has no size: neither its line nor its role's row (line " +
                             std::to_string(picture.role->line) + ") gives one");
            continue;
        }
        out.push_back(std::move(picture));
    }
    return out;
}

std::string pictureFile(const Picture& picture, int lines) {
    std::string file = picture.name.file + "@" + std::to_string(lines) + ".png";
    // Without the folder test the path would start with a slash and be absolute, and joining it to
    // the output folder in main would then replace that folder.
    return picture.name.folder.empty() ? file : picture.name.folder + "/" + file;
}

}  // namespace pictures
