// The cloud library's content reader over any bytes: never a crash, and a document is either
// taken whole or leaves the library as it was.
#include "music/KRXMusicLibraryContent.h"
#include "platform/services/KRXDataLibrary.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto library = pf::make<KRXDataLibrary>();
    auto outcome = KRXMusicLibraryContent::addDocumentToLibrary(
        std::string_view(reinterpret_cast<const char*>(data), size), *library);
    if (!outcome.loaded && (library->itemCount() != 0 || !library->contents().playlists.empty())) __builtin_trap();
    if (outcome.loaded && library->itemCount() != outcome.tracks) __builtin_trap();
    return 0;
}
