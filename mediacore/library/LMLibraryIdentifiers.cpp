/*
 * Holds small services tied to the current context or the whole process: the sort-prefix table,
 * the queue of deferred plug-in requests, the network-boot test with the sharing answers built on
 * it, object ids and the cached user-agent text. The table and the queue belong to an AppContext.
 * The boot answer and the id counter are process-wide atomics, while the user-agent caches share
 * one mutex and are filled on first use.
 */
#include "mediacore/library/LMLibraryIdentifiers.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMContext.h"
#include "mediacore/runtime/LMFoundationWrappers.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMPFUtilities.h"
#include "mediacore/runtime/LMPreferences.h"
#include "mediacore/runtime/LMStrCopy.h"
#include "mediacore/runtime/LMSystemInfo.h"
#include "mediacore/store/MusicStore.h"
#include "platform/base/Value.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fstream>
#include <iterator>
#include <mutex>
#include <new>
#include <string>

namespace {

bool isASCIILetter(UniChar c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }

// If the file cannot be opened the text is empty, which counts as a local start.
bool readProcCommandLine() {
    std::ifstream file("/proc/cmdline");
    std::string line((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    return LMCommandLineIsNetBoot(line.c_str());
}

std::atomic<LMNetBootProbe> netBootProbe{nullptr};
std::atomic<uint8_t> netBootCache{0};  // 0 not asked, 1 local, 2 network
std::atomic<uint32_t> objectIDCounter{1};

// The HTTP clients ask for the text from their own threads too.
std::mutex userAgentMutex;
// The two slots are filled independently, each at its own first use, from whichever context is
// current at that moment.
LMString userAgentSlot1;
LMString userAgentSlot2;
pf::Value userAgentPFString;
bool userAgentPFStringMade = false;

// The caller must hold userAgentMutex. Without a current context the slot stays empty, so the next
// call tries again.
void fillFromContext(LMString* slot) {
    if (!slot->isEmpty()) return;
    if (AppContext* context = LMContextGetCurrent()) *slot = context->userAgent;
}

bool isRemoteWithoutStore(const AppContext* context) { return context->remoteContext && !MusicStore::sharedStore(); }

}  // namespace

// The new table is built aside and swapped in only if at least one entry was stored, so a missing
// or unusable file leaves the context's present table in place.
void LMContextLoadSortPrefixesFromFile(AppContext* context, const LMFileRef* file) {
    if (!context || !file) return;
    pf::Value dictionary = LMPlistCreateDictionaryFromFile(nullptr, file, 0, nullptr);
    pf::Value array = LMPFDictionaryGetArray(dictionary, pf::Value("SortPrefixes"));
    int64_t count = LMPFArrayGetCount(array);
    if (count <= 0) return;
    // Sized for the whole array, though skipped elements may leave the end unused; `stored` is the
    // real count.
    auto* table = new (std::nothrow) LMSortPrefix[size_t(count)]();
    if (!table) return;
    int32_t stored = 0;
    for (int64_t i = 0; i < count; ++i) {
        pf::Value element = LMPFArrayGetStringAtIndex(array, i);
        if (element.isNull()) continue;
        UStr255 text;
        if (LMPFStringGetUStr(element, text) != kLMNoErr || text[0] == 0) continue;
        LMSortPrefix& entry = table[stored];
        entry.length = std::min<uint16_t>(text[0], kLMSortPrefixMaxLength);
        std::memcpy(entry.characters, text + 1, entry.length * sizeof(UniChar));
        // A prefix ending in a letter gets a space so that it fits only a whole word: "The"
        // becomes "The " and does not match "Theory", while "L'" stays as it is. One already at
        // the maximum length has no room and gets none.
        if (entry.length < kLMSortPrefixMaxLength && isASCIILetter(entry.characters[entry.length - 1]))
            entry.characters[entry.length++] = ' ';
        ++stored;
    }
    if (stored == 0) {
        delete[] table;
        return;
    }
    // The context owns its table, which must come from new[] to match this delete[].
    delete[] context->sortPrefixes;
    context->sortPrefixes = table;
    context->sortPrefixCount = stored;
}

void LMContextLoadSortPrefixes(AppContext* context) {
    LMFileRef file;
    if (LMMainBundleReadResource("SortPrefixes.plist", &file) != kLMNoErr) return;
    LMContextLoadSortPrefixesFromFile(context, &file);
}

OSStatus LMContextQueueUnregister(void* instance, uint32_t code, const void* block) {
    AppContext* context = LMContextGetCurrent();
    if (!context) return kLMParamErr;
    // Zeroed memory gives a null `next` to end the list, and zeros wherever no block bytes are
    // copied.
    auto* request = static_cast<LMDeferredRequest*>(LMMemAllocClear(sizeof(LMDeferredRequest)));
    if (!request) return kLMMemFullErr;
    request->kind = 3;
    request->instance = instance;
    request->code = code;
    if (block) {
        uint32_t length;
        // Copied out bytewise, so the block need not be aligned for a 32-bit read.
        std::memcpy(&length, static_cast<const uint8_t*>(block) + 8, sizeof length);
        // A block that claims 1000 bytes has 636 copied; one that claims 20 has 20.
        std::memcpy(request->block, block, std::min<size_t>(length, kLMPluginBlockSize));
    }
    // Walking the links themselves treats an empty queue like any other, and appending at the end
    // keeps requests in the order they came.
    LMDeferredRequest** tail = &context->deferredRequests;
    while (*tail) tail = &(*tail)->next;
    *tail = request;
    return kLMNoErr;
}

bool LMCommandLineIsNetBoot(const char* commandLine) {
    if (!commandLine) return false;
    // The added space lets an option at the very start match, while the space in the search text
    // keeps a longer option that merely ends in "root=" from matching.
    std::string line = std::string(" ") + commandLine;
    for (char& c : line)
        if (c == '\n' || c == '\t') c = ' ';
    return line.find(" root=/dev/nfs") != std::string::npos || line.find(" nfsroot=") != std::string::npos;
}

void LMSetNetBootProbe(LMNetBootProbe probe) {
    // The probe goes in before the cache is cleared; the other way round, a call in between could
    // refill the cache from the old probe.
    netBootProbe.store(probe);
    netBootCache.store(0);
}

bool LMIsNotNetBooted() {
    uint8_t cached = netBootCache.load();
    if (cached == 0) {
        LMNetBootProbe probe = netBootProbe.load();
        cached = (probe ? probe() : readProcCommandLine()) ? 2 : 1;
        netBootCache.store(cached);
    }
    return cached == 1;
}

bool LMContextLanshareAllowed(const AppContext* context) {
    if (!context) return false;
    if (LMPrefGetBool("disable-lanshare", false)) return false;
    if (!LMIsNotNetBooted()) return false;
    if (isRemoteWithoutStore(context)) return false;
    return context->lanshareDisabled == 0;
}

bool LMStoreAccountSharingEnabled(const AppContext* context) {
    if (!context || !LMIsNotNetBooted() || isRemoteWithoutStore(context)) return false;
    // Only the value 1 means enabled; other nonzero values count as off.
    return context->librarySettings.bytes[1] == 1;
}

// False is also the answer for a null context, so it does not prove that the byte is set.
bool LMLibrarySettingsByteClear(const AppContext* context) {
    return context && context->librarySettings.bytes[4798] == 0;
}

// fetch_add returns the value before the addition, so the first id is 1 and threads calling at
// once get different ones, until the 32-bit counter wraps.
uint32_t LMNewObjectID() { return objectIDCounter.fetch_add(1, std::memory_order_seq_cst); }

void LMUserAgentCopy(LMString* out) {
    if (!out) return;
    std::lock_guard<std::mutex> hold(userAgentMutex);
    fillFromContext(&userAgentSlot1);
    *out = userAgentSlot1;
}

void LMUserAgentCopyAlternate(LMString* out) {
    if (!out) return;
    std::lock_guard<std::mutex> hold(userAgentMutex);
    fillFromContext(&userAgentSlot2);
    *out = userAgentSlot2;
}

const pf::Value& LMUserAgentGetPFString() {
    LMString text;
    // Must come before the lock: this call takes the same mutex, which is not recursive, and would
    // deadlock under it.
    LMUserAgentCopyAlternate(&text);
    std::lock_guard<std::mutex> hold(userAgentMutex);
    // The flag marks the value as made, so even an empty text is kept until the release. The
    // reference returned is to the shared variable, whose content LMUserAgentReleaseCaches
    // replaces.
    if (!userAgentPFStringMade) {
        userAgentPFString = pf::Value(std::string(text.getUTF8CString()));
        userAgentPFStringMade = true;
    }
    return userAgentPFString;
}

void LMUserAgentReleaseCaches() {
    std::lock_guard<std::mutex> hold(userAgentMutex);
    userAgentSlot1.clear();
    userAgentSlot2.clear();
    userAgentPFString = pf::Value();
    userAgentPFStringMade = false;
}
