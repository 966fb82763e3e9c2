// The store accounts' file from any bytes: reading never crashes, and the store either starts
// empty with the file set aside, or holds named accounts, each once, the active one among them.
#include "platform/base/Check.h"
#include "platform/foundation/FileSystem.h"
#include "platform/store/QVAccount.h"
#include "platform/store/QVAccountStore.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <string>

namespace {

const std::string& folder() {
    static const std::string made = [] {
        char pattern[] = "/tmp/storeaccounts-fuzz-XXXXXX";
        const char* path = ::mkdtemp(pattern);
        PF_CHECK(path);
        return std::string(path);
    }();
    return made;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = folder() + "/accounts.plist";
    const std::string aside = path + ".corrupt";
    (void)pf::removeItem(aside);
    PF_CHECK(pf::writeFileAtomically(path, std::string_view(reinterpret_cast<const char*>(data), size)));
    auto store = pf::make<QVAccountStore>(path);
    auto accounts = store->accounts();
    std::set<std::string> names;
    for (const auto& account : accounts) {
        PF_CHECK(!account->accountName().empty());
        PF_CHECK(names.insert(account->accountName()).second);
    }
    if (auto active = store->activeAccount()) PF_CHECK(names.count(active->accountName()) == 1);
    if (pf::fileExists(aside)) PF_CHECK(accounts.empty());
    return 0;
}
