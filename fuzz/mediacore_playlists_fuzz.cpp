// Playlist files come from the network: any bytes, read as PLS, M3U or M3U8, with or without a
// playlist file to resolve paths against, or as an RMP package, parse without a crash, and every
// entry handed over keeps to its limits.
#include "mediacore/library/LMMediaInfo.h"
#include "mediacore/library/LMPlaylistFiles.h"
#include "mediacore/players/LMPlaylistRMP.h"
#include "platform/base/Check.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

OSStatus checkEntry(LMFourCharCode kind, const LMPlaylistFileEntry* entry, const LMMediaInfoBasic* info, void*) {
    PF_CHECK(entry);
    if (kind == kLMPlaylistEntryWeb) PF_CHECK(entry->urlLength > 4 && entry->urlLength <= kLMPlaylistEntryURLMax);
    else PF_CHECK(kind == kLMPlaylistEntryFile && LMFileRefIsValid(&entry->file));
    if (info) PF_CHECK(info->name[0] <= 255);
    return 0;
}

OSStatus checkPackageEntry(LMFourCharCode kind, const LMPlaylistFileEntry* entry, const LMMediaInfoBasic* info,
                           void* user) {
    PF_CHECK(kind == kLMPlaylistEntryWeb && info && entry->urlLength <= 255 && (info->maskA & 0xC800) == 0xC800);
    return checkEntry(kind, entry, info, user);
}

// An empty folder holding the playlist file paths are resolved against.
const LMFileRef* baseFile() {
    static LMFileRef base{};
    static bool made = [] {
        char pattern[] = "/tmp/playlists-fuzz-XXXXXX";
        const char* folder = mkdtemp(pattern);
        if (!folder) return false;
        const std::string path = std::string(folder) + "/list.m3u";
        if (FILE* file = fopen(path.c_str(), "w")) fclose(file);
        return LMFileRefFromPath(path.c_str(), &base) == 0;
    }();
    return made ? &base : nullptr;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    const uint8_t mode = data[0];
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    const LMFileRef* base = (mode & 4) ? baseFile() : nullptr;
    switch (mode & 3) {
    case 0: (void)LMPlaylistParsePLS(text.c_str(), base, checkEntry, nullptr); break;
    case 1: (void)LMPlaylistParseM3U(text.c_str(), base, checkEntry, nullptr, false); break;
    case 2: (void)LMPlaylistParseM3U(text.c_str(), base, checkEntry, nullptr, true); break;
    default:
        // A package's addresses are built within 255 bytes, and always carry what it gives.
        (void)LMPlaylistParseRMP(text.data(), text.size(), checkPackageEntry, nullptr);
        break;
    }
    return 0;
}
