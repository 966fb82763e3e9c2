/*
 * Maps a picture's extension to a background file name in the cache folder, copies a picture there
 * and judges whether a stored path names such a file. The judgement compares resolved folders and
 * a strict name pattern, and deletion goes through the same judgement. A copy is written from
 * bytes already read into memory, so a source that cannot be read leaves an earlier background as
 * it was.
 */
#include "receiver/KRXOlventCRDModeBackgroundFile.h"

#include "platform/foundation/FileSystem.h"
#include "ui/core/foundation/FileManagerGXAdditions.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

namespace {

constexpr std::string_view kStem = "CRDBackground.";
// A full-screen photo is a few megabytes; anything far larger is no picture we wrote.
constexpr size_t kMaxBackgroundBytes = 64u << 20;

// Letters and digits exclude the dot and the slash, so an extension such as "a/../b" cannot lead
// out of the cache folder.
bool isLettersAndDigits(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
    });
}

std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return ::realpath(path.c_str(), resolved) ? std::string(resolved) : std::string();
}

std::string extensionOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t dot = path.rfind('.');
    // A dot in a folder name starts no extension: "/a.b/photo" gives "", while "/a/photo.JPG"
    // gives "JPG" with its case kept.
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return "";
    return path.substr(dot + 1);
}

pf::Ref<pf::Error> posixError(int code, const std::string& path) { return pf::Error::posix(code, path); }

}  // namespace

std::string KRXOlventCRDModeBackgroundFile::pathForExtension(const std::string& extension) {
    if (!isLettersAndDigits(extension)) return "";
    return cachePath() + "/" + std::string(kStem) + extension;
}

KRXOlventCRDModeBackgroundFile::State KRXOlventCRDModeBackgroundFile::stateOfStoredPath(
    const std::optional<std::string>& stored, std::string* path) {
    if (!stored || stored->empty()) return State::none;
    const std::string folder = realPath(cachePath());
    // realPath gives "" for what does not resolve; without this test, two unresolved folders would
    // compare equal below.
    if (folder.empty()) return State::foreign;
    // The name as stored must be the background file's, in the cache folder as it resolves.
    const size_t slash = stored->rfind('/');
    if (slash == std::string::npos) return State::foreign;
    const std::string name = stored->substr(slash + 1);
    // A name shorter than the stem already fails the comparison, so the start of the substr is in
    // range when it is reached.
    if (name.compare(0, kStem.size(), kStem) != 0 || !isLettersAndDigits(std::string_view(name).substr(kStem.size())))
        return State::foreign;
    const std::string storedFolder = realPath(stored->substr(0, slash));
    if (storedFolder != folder) return State::foreign;
    const std::string expected = folder + "/" + name;
    bool isDirectory = false;
    if (!pf::fileExists(expected, &isDirectory)) {
        if (path) *path = expected;
        return State::missing;
    }
    // A link or a folder in its place is not our file.
    if (isDirectory || realPath(expected) != expected) return State::foreign;
    if (path) *path = expected;
    return State::present;
}

std::string KRXOlventCRDModeBackgroundFile::installCopyOf(const std::string& source, pf::Ref<pf::Error>* error) {
    // A picture with another extension goes to another file; the earlier one stays until
    // removeStoredFile is given its path.
    const std::string destination = pathForExtension(extensionOf(source));
    if (destination.empty()) {
        if (error) *error = posixError(EINVAL, source);
        return "";
    }
    std::optional<pf::Bytes> contents = pf::readRegularFileNoFollow(source, kMaxBackgroundBytes);
    if (!contents) {
        if (error) *error = posixError(ENOENT, source);
        return "";
    }
    if (!pf::fileExists(cachePath()) && !pf::createDirectory(cachePath(), true, error)) return "";
    if (!pf::writeFileAtomically(destination, *contents, error, 0600)) return "";
    return destination;
}

bool KRXOlventCRDModeBackgroundFile::removeStoredFile(const std::optional<std::string>& stored) {
    std::string path;
    if (stateOfStoredPath(stored, &path) != State::present) return false;
    return pf::removeItem(path);
}
