/*
 * Reads PLS and M3U playlist text and hands its entries to a callback, as web addresses or
 * existing files. Both parsers cut the text into lines, gather a title from the lines around an
 * entry and pass the entry's text to LMPlaylistResolveEntry. A file is delivered just when its
 * resolved path lies in the playlist's folder or the media folder. A kLMCancelledErr from the
 * callback stops a parse; after other errors the next entry is tried, and the last entry's status
 * is answered.
 */
#include "mediacore/library/LMPlaylistFiles.h"

#include "mediacore/library/LMContext.h"
#include "mediacore/library/LMMediaInfo.h"
#include "mediacore/net/LMHTTPClient.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "mediacore/runtime/LMStrUtilities.h"
#include "mediacore/runtime/LMTextEncoding.h"
#include "mediacore/runtime/LMTextSystem.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

namespace {

constexpr uint32_t kTitlePresent = 0x1;
// A path's bytes taken from a line, and the UTF-8 they may become (three bytes a unit, at most).
constexpr int64_t kPathBytesMax = 512;
constexpr size_t kPathUTF8Max = 3069;
constexpr int64_t kLookupNameBytesMax = 255;

// A line shorter than the prefix compares unequal, so callers need no length check first.
bool startsWith(std::string_view line, std::string_view prefix) { return line.substr(0, prefix.size()) == prefix; }

// The lines of a zero-terminated text, the last one included when it has no line end.
template <typename Visit>
OSStatus forEachLine(const char* text, Visit&& visit) {
    const char* next = text;
    while (next && *next) {
        const char* start = nullptr;
        int64_t length = 0;
        next = LMStrNextLine(next, &start, &length);
        // The visitor must set status before it answers true, as it is read in that case alone;
        // false moves on to the next line.
        if (OSStatus status; visit(std::string_view(start, size_t(length)), &status)) return status;
    }
    return kLMNoErr;
}

// The name keeps its length in the first unit and up to 255 units after it, so a title of 300
// units is cut to 255. An empty title leaves the present bit unset if it was unset.
void setTitle(LMMediaInfoBasic& info, std::string_view utf8) {
    const std::u16string units = LMUTF8ToUTF16(utf8);
    const size_t count = std::min<size_t>(units.size(), 255);
    info.name[0] = UniChar(count);
    std::memcpy(info.name + 1, units.data(), count * sizeof(UniChar));
    if (count > 0) info.maskA |= kTitlePresent;
}

std::optional<std::u16string> decodePath(std::string_view bytes, bool utf8) {
    bytes = bytes.substr(0, size_t(kPathBytesMax));
    if (utf8) return LMUTF8ToUTF16(bytes);
    return LMDecodeBytes(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), LMGetSystemEncoding());
}

// Resolves links and dot parts. The path must exist, so a missing item gives no value.
std::optional<std::string> realPath(const char* path) {
    char resolved[PATH_MAX];
    if (!::realpath(path, resolved)) return std::nullopt;
    return std::string(resolved);
}

// Compares whole path components: /m/a holds /m/a/x but not /m/ab/x, where a b follows the prefix
// instead of a slash. The folder itself does not count. The root is tested apart because its one
// slash already ends the prefix.
bool liesIn(const std::string& item, const std::optional<std::string>& folder) {
    if (!folder) return false;
    if (*folder == "/") return true;
    return item.size() > folder->size() && startsWith(item, *folder) && item[folder->size()] == '/';
}

// Whether the item, links resolved, lies in the playlist's own folder or the media folder.
bool mayDeliver(const LMFileRef& item, const LMFileRef& playlistFolder) {
    // Item and folders are both resolved, so a link inside the folder is judged by where it
    // points.
    const std::optional<std::string> real = realPath(item.path);
    if (!real) return false;
    if (liesIn(*real, realPath(playlistFolder.path))) return true;
    LMFileRef media{};
    if (AppContext* context = LMContextGetCurrent(); context && LMContextGetMediaFolderRef(context, &media) == kLMNoErr)
        return liesIn(*real, realPath(media.path));
    return false;
}

OSStatus deliverFile(const LMFileRef& file, const LMMediaInfoBasic* info, LMPlaylistEntryCallback callback,
                     void* userData) {
    LMPlaylistFileEntry entry{};
    entry.file = file;
    return callback(kLMPlaylistEntryFile, &entry, info, userData);
}

}  // namespace

// Tries a web address, an absolute path, a child of the playlist's folder and then a search by
// name, and answers the callback's status once an item is delivered.
OSStatus LMPlaylistResolveEntry(const char* line, int64_t length, const LMFileRef* baseFile,
                                const LMMediaInfoBasic* info, LMPlaylistEntryCallback callback, void* userData,
                                bool utf8) {
    if (!line || length < 0 || !callback) return kLMParamErr;
    const std::string_view text(line, size_t(length));
    // Only the lower-case scheme names a web address; anything else is a path.
    if (text.size() > 4 && startsWith(text, "http")) {
        LMPlaylistFileEntry entry{};
        entry.urlLength = uint32_t(std::min<size_t>(text.size(), size_t(kLMPlaylistEntryURLMax)));
        std::memcpy(entry.url, text.data(), entry.urlLength);
        return callback(kLMPlaylistEntryWeb, &entry, info, userData);
    }
    if (text.empty() || !baseFile || !LMFileRefIsValid(baseFile)) return kLMNotFoundErr;
    LMFileRef folder{};
    if (OSStatus status = LMFileRefGetParent(baseFile, &folder); status != kLMNoErr) return status;

    OSStatus remembered = kLMNoErr;
    const std::optional<std::u16string> units = decodePath(text, utf8);
    const std::string path = units ? LMUTF16ToUTF8(*units).substr(0, kPathUTF8Max) : std::string();
    if (!path.empty() && path.front() == '/') {
        LMFileRef file{};
        const OSStatus made = LMFileRefFromPath(path.c_str(), &file);
        if (made == kLMNoErr && LMFileRefGetCatalogInfo(&file, nullptr, nullptr) == kLMNoErr) {
            if (!mayDeliver(file, folder)) return kLMNotFoundErr;
            return deliverFile(file, info, callback, userData);
        }
        // Not finding an absolute path is no final answer, as the text is still tried as a child
        // of the folder; other conversion errors are kept for the end.
        if (made != kLMNotFoundErr) remembered = made;
    }

    LMFileRef child{};
    bool found = false;
    if (units && !units->empty())
        found = LMFileRefMakeChildUnicode(&folder, reinterpret_cast<const UniChar*>(units->data()),
                                          int64_t(units->size()), &child) == kLMNoErr &&
                LMFileRefGetCatalogInfo(&child, nullptr, nullptr) == kLMNoErr;
    if (!found) {
        // The file layer has no child lookup of its own: search the folder's items by name.
        const std::optional<std::u16string> name = decodePath(text.substr(0, size_t(kLookupNameBytesMax)), utf8);
        if (name && !name->empty()) {
            UStr255 ustr{};
            const size_t count = std::min<size_t>(name->size(), 255);
            ustr[0] = UniChar(count);
            std::memcpy(ustr + 1, name->data(), count * sizeof(UniChar));
            found = LMFileRefLookupChild(&folder, ustr, kLMLookupFiles, &child) == kLMNoErr &&
                    LMFileRefGetCatalogInfo(&child, nullptr, nullptr) == kLMNoErr;
        }
    }
    if (!found) {
        // A relative path through other folders ("../x.mp3") names no child; one that reaches an
        // existing item outside is refused like an absolute one.
        const std::string joined = std::string(folder.path) + "/" + path;
        // For a playlist in /m/list, ../x.mp3 resolves to /m/x.mp3, outside the folder. If nothing
        // exists there, realPath gives no value and the remembered status is answered, which may
        // be kLMNoErr with no callback made.
        if (!path.empty() && path.front() != '/')
            if (const std::optional<std::string> real = realPath(joined.c_str());
                real && !liesIn(*real, realPath(folder.path)))
                return kLMNotFoundErr;
        return remembered;
    }
    if (!mayDeliver(child, folder)) return kLMNotFoundErr;
    return deliverFile(child, info, callback, userData);
}

// An entry waits in pending until the next File line or the end of the text, because its title
// comes after it. File1=a.mp3, Title1=Song, File2=b.mp3 delivers a.mp3 with Song when File2 is
// read, and b.mp3 in the final flush.
OSStatus LMPlaylistParsePLS(const char* text, const LMFileRef* baseFile, LMPlaylistEntryCallback callback,
                            void* userData) {
    if (!text || !callback) return kLMParamErr;
    LMMediaInfoBasic info;
    LMMediaInfoInit(&info);
    std::optional<std::string> pending;
    OSStatus last = kLMNoErr;
    // Delivers the pending entry with the information gathered since its "File" line.
    const auto flush = [&]() -> bool {
        // True means cancelled and nothing else; another error stays in last until the next
        // delivery overwrites it.
        if (!pending) return false;
        last = LMPlaylistResolveEntry(pending->data(), int64_t(pending->size()), baseFile, &info, callback, userData,
                                      false);
        pending.reset();
        LMMediaInfoInit(&info);
        return last == kLMCancelledErr;
    };
    const OSStatus ended = forEachLine(text, [&](std::string_view line, OSStatus* status) {
        // The shortest line of use is File=x, with 6 characters.
        if (line.size() < 6) return false;
        const bool isFile = startsWith(line, "File");
        const bool isTitle = !isFile && line.size() > 6 && startsWith(line, "Title");
        if (!isFile && !isTitle) return false;
        if (isFile) {
            if (flush()) {
                *status = kLMCancelledErr;
                return true;
            }
            // Each "File" line starts its entry afresh: a title before it belongs to no entry.
            LMMediaInfoInit(&info);
        }
        // The numbers of "FileN" and "TitleN" are skipped, not paired: a title belongs to the
        // entry whose "File" line came before it.
        size_t at = isFile ? 4 : 5;
        while (at < line.size() && line[at] >= '0' && line[at] <= '9') ++at;
        // Drops a line without an equals sign or without a value. In File12=a the digits end at 6,
        // where the sign stands, and the value starts at 7.
        if (at + 1 >= line.size() || line[at] != '=') return false;
        const std::string_view value = line.substr(at + 1);
        if (isFile)
            pending = std::string(value);
        else
            setTitle(info, value);
        return false;
    });
    if (ended == kLMCancelledErr) return ended;
    // The last entry has no File line after it to send it off.
    if (flush()) return kLMCancelledErr;
    return last;
}

OSStatus LMPlaylistParseM3U(const char* text, const LMFileRef* baseFile, LMPlaylistEntryCallback callback,
                            void* userData, bool utf8) {
    if (!text || !callback) return kLMParamErr;
    const char* start = nullptr;
    int64_t length = 0;
    (void)LMStrNextLine(text, &start, &length);
    // The whole first line must match; otherwise #EXTINF lines are passed over like other
    // comments.
    const bool extended = std::string_view(start, size_t(length)) == "#EXTM3U";
    LMMediaInfoBasic info;
    LMMediaInfoInit(&info);
    bool titled = false;
    OSStatus last = kLMNoErr;
    const OSStatus ended = forEachLine(text, [&](std::string_view line, OSStatus* status) {
        if (line.empty()) return false;
        if (line.front() == '#') {
            if (extended && line.size() > 6 && startsWith(line, "#EXTINF")) {
                LMMediaInfoInit(&info);
                const size_t comma = line.find(',');
                // Cleared first, so an #EXTINF line without text after its comma also cancels an
                // earlier title.
                titled = false;
                if (comma != std::string_view::npos && comma + 1 < line.size()) {
                    setTitle(info, line.substr(comma + 1));
                    titled = (info.maskA & kTitlePresent) != 0;
                }
            }
            return false;
        }
        last = LMPlaylistResolveEntry(line.data(), int64_t(line.size()), baseFile, titled ? &info : nullptr, callback,
                                      userData, utf8);
        // A title serves the one entry that follows it; entries without their own get null for
        // info.
        titled = false;
        *status = last;
        return last == kLMCancelledErr;
    });
    if (ended == kLMCancelledErr) return ended;
    return last;
}
