/*
 * Finds onboarding bundles in one search folder, either by listing it or by building a path from
 * an identifier. Both ways pass the path through resolvedPathInsideFolder before
 * ZQBundle::bundleAtPath opens it. The privacy lists are built on the full listing: bundles that
 * yield no privacy flow are dropped, then the rest are sorted by their trimmed short titles.
 * Nothing is cached, so each call reads the folder and the bundles again.
 */
#include "system/setup/ZQBundleManager.h"

#include "platform/base/Error.h"
#include "platform/base/Strings.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/FileSystem.h"
#include "platform/services/KRXLog.h"
#include "system/setup/ZQBundle.h"
#include "system/setup/ZQPrivacyFlow.h"

#include <algorithm>
#include <mutex>
#include <unicode/uchar.h>
#include <unicode/utf8.h>

namespace {

constexpr const char* kBundleExtension = "bundle";

bool isIdentifierCharacter(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-';
}

// Punctuation at either end of a short title ("«Zeta»", "(Beta)") does not count for the order.
std::string trimmingPunctuation(const std::string& text) {
    // Works on whole code points, not bytes: "«Zeta»" is eight bytes long, the marks take two
    // each, and the cut runs from 2 to 6.
    auto isPunctuation = [](UChar32 c) { return u_ispunct(c) != 0; };
    int32_t length = int32_t(text.size());
    int32_t start = 0;
    while (start < length) {
        int32_t next = start;
        UChar32 c;
        U8_NEXT(text.data(), next, length, c);
        // Malformed UTF-8 gives a negative code point and ends the trimming there, leaving the
        // bytes as they are.
        if (c < 0 || !isPunctuation(c)) break;
        start = next;
    }
    int32_t end = length;
    // Stops at start, so a title made only of punctuation becomes "" and the length below cannot
    // go negative.
    while (end > start) {
        int32_t previous = end;
        UChar32 c;
        U8_PREV(text.data(), 0, previous, c);
        if (c < 0 || !isPunctuation(c)) break;
        end = previous;
    }
    return text.substr(size_t(start), size_t(end - start));
}

}  // namespace

pf::Ref<ZQBundleManager> ZQBundleManager::sharedManager() {
    static std::once_flag once;
    static ZQBundleManager* shared = nullptr;
    // The first reference is kept on purpose: the manager lives until exit.
    std::call_once(once, [] { shared = pf::make<ZQBundleManager>().leakRef(); });
    return pf::Ref<ZQBundleManager>(shared);
}

std::string ZQBundleManager::_bundleSearchPath() const {
    if (!_searchPathOverride.empty()) return _searchPathOverride;
    pf::Ref<pf::Bundle> main = pf::Bundle::mainBundle();
    // Empty when there is no main bundle.
    return main ? main->bundlePath() + "/OnBoardingBundles" : std::string();
}

void ZQBundleManager::setBundleSearchPathForTesting(std::string path) { _searchPathOverride = std::move(path); }

bool ZQBundleManager::isValidBundleIdentifier(const std::string& identifier) {
    std::vector<std::string> words = pf::split(identifier, ".");
    // One word alone, such as "onboarding", is refused. As a slash is not an allowed character
    // either, an accepted identifier cannot add a folder level to the path built from it.
    if (words.size() < 2) return false;
    return std::all_of(words.begin(), words.end(), [](const std::string& word) {
        return !word.empty() && std::all_of(word.begin(), word.end(), isIdentifierCharacter);
    });
}

std::vector<pf::Ref<ZQBundle>> ZQBundleManager::allBundles() const {
    std::string folder = _bundleSearchPath();
    pf::Ref<pf::Error> error;
    auto entries = pf::contentsOfDirectory(folder, &error);
    // A folder that cannot be read and one that is empty both give an empty list; only the log
    // tells them apart.
    if (!entries) {
        _KRXLog(6, _ZQLoggingFacility(), "ZQPrivacy: Error getting bundles list: %@", error);
        return {};
    }
    if (entries->empty()) _KRXLog(6, _ZQLoggingFacility(), "ZQPrivacy: No bundles");
    std::vector<pf::Ref<ZQBundle>> bundles;
    for (const std::string& entry : *entries) {
        size_t dot = entry.rfind('.');
        // The extension is compared in lower case, so "Beta.BUNDLE" is taken too; names without a
        // dot are passed over.
        if (dot == std::string::npos || pf::lowercase(std::string_view(entry).substr(dot + 1)) != kBundleExtension)
            continue;
        std::string path = pf::resolvedPathInsideFolder(folder + "/" + entry, folder);
        if (path.empty()) continue;
        if (pf::Ref<ZQBundle> bundle = ZQBundle::bundleAtPath(path)) bundles.push_back(std::move(bundle));
    }
    return bundles;
}

std::vector<pf::Ref<ZQBundle>> ZQBundleManager::_allPrivacyBundles() const {
    std::vector<pf::Ref<ZQBundle>> bundles = allBundles();
    // The only sure test is to build the flow, which reads the splash from disk; the flow is then
    // thrown away.
    std::erase_if(bundles, [](const pf::Ref<ZQBundle>& bundle) { return !bundle->privacyFlow(); });
    return bundles;
}

std::vector<pf::Ref<ZQBundle>> ZQBundleManager::orderedPrivacyBundles() const {
    return orderedPrivacyBundlesWithPrivacyPaneBundle(true);
}

std::vector<pf::Ref<ZQBundle>> ZQBundleManager::orderedPrivacyBundlesWithPrivacyPaneBundle(
    bool includePrivacyPane) const {
    // The title is worked out once per bundle, so that comparisons during the sort do not read the
    // texts again.
    struct Entry {
        pf::Ref<ZQBundle> bundle;
        std::string sortTitle;
    };
    std::vector<Entry> entries;
    for (auto& bundle : _allPrivacyBundles()) {
        if (!includePrivacyPane && (bundle->identifier() == kZQPrivacyPaneBundleIdentifier ||
                                    bundle->identifier() == kZQPrivacyPaneMiniBundleIdentifier))
            continue;
        pf::Ref<ZQPrivacyFlow> flow = bundle->privacyFlow();
        // The splash is read a second time here and may be gone by now; such a bundle, like one
        // without a short title, sorts under "".
        std::string title = flow ? flow->localizedShortTitle().value_or("") : "";
        entries.push_back({std::move(bundle), trimmingPunctuation(title)});
    }
    // Equal titles keep the listing's order.
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return pf::localizedCompare(a.sortTitle, b.sortTitle) < 0;
    });
    std::vector<pf::Ref<ZQBundle>> ordered;
    for (auto& entry : entries) ordered.push_back(std::move(entry.bundle));
    return ordered;
}

// Keeps the order asked for. Identifiers that are refused or not found are left out, so the result
// can be shorter than the request, and a repeated identifier gives a repeated bundle.
std::vector<pf::Ref<ZQBundle>> ZQBundleManager::bundlesWithIdentifiers(
    const std::vector<std::string>& identifiers) const {
    std::vector<pf::Ref<ZQBundle>> bundles;
    for (const std::string& identifier : identifiers) {
        if (pf::Ref<ZQBundle> bundle = bundleWithIdentifier(identifier)) bundles.push_back(std::move(bundle));
    }
    return bundles;
}

pf::Ref<ZQBundle> ZQBundleManager::bundleWithIdentifier(const std::string& identifier) const {
    // Checked before the identifier becomes part of a path.
    if (!isValidBundleIdentifier(identifier)) {
        _KRXLog(6, _ZQLoggingFacility(), "ZQPrivacy: Refused bundle identifier %@", identifier);
        return nullptr;
    }
    std::string folder = _bundleSearchPath();
    std::string path = pf::resolvedPathInsideFolder(folder + "/" + identifier + "." + kBundleExtension, folder);
    if (path.empty()) return nullptr;
    return ZQBundle::bundleAtPath(path);
}
