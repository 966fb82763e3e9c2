// Channel resource archives from any bytes: the reader never crashes, and whatever it accepts or
// refuses, nothing is written outside the folder it unpacks into.
#include "channels/script/KRXResourceArchive.h"
#include "platform/foundation/FileSystem.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // One private folder per run; each input unpacks into a fresh "out" inside it, and "outside"
    // beside it must stay empty.
    static const std::string base = [] {
        const char* tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/resourcearchive-fuzz-XXXXXX";
        char* made = mkdtemp(pattern.data());
        if (!made) std::abort();
        (void)pf::createDirectory(pattern + "/outside", false);
        return pattern;
    }();
    const std::string folder = base + "/out";
    (void)pf::removeItem(folder);
    if (!pf::createDirectory(folder, false)) std::abort();
    (void)KRXExtractResourceArchiveData(std::string_view(reinterpret_cast<const char*>(data), size), folder);
    if (!pf::contentsOfDirectory(base + "/outside").value_or(std::vector<std::string>{"?"}).empty()) std::abort();
    (void)pf::removeItem(folder);
    return 0;
}
