#pragma once

#include "mediacore/runtime/LMTypes.h"
#include "platform/base/Forward.h"

#include <cstdint>

struct AppContext;
struct LMFileRef;
class LMString;

// A plug-in request kept for later (LMContextQueueUnregister). The block copy is as long as the
// request's own block says, at most 636 bytes.
inline constexpr size_t kLMPluginBlockSize = 636;
struct LMDeferredRequest {
    LMDeferredRequest* next;
    uint32_t kind;  // 3: unregister
    void* instance;
    uint32_t code;  // 'unrg'
    uint32_t reserved;
    uint8_t block[kLMPluginBlockSize];
};

// Reads the main bundle's "SortPrefixes.plist" into the context's table (absent on any failure).
void LMContextLoadSortPrefixes(AppContext* context);
void LMContextLoadSortPrefixesFromFile(AppContext* context, const LMFileRef* file);

// Appends an unregister request of `instance` to the current context's deferred requests; the
// third 32-bit word of `block` is its length.
OSStatus LMContextQueueUnregister(void* instance, uint32_t code, const void* block);

// True unless the box was started with its root on NFS. The probe replaces the reading of
// /proc/cmdline (null restores it); the answer is cached until the probe changes.
bool LMIsNotNetBooted();
using LMNetBootProbe = bool (*)();
void LMSetNetBootProbe(LMNetBootProbe probe);
// True when a kernel command line names an NFS root.
bool LMCommandLineIsNetBoot(const char* commandLine);

bool LMContextLanshareAllowed(const AppContext* context);
bool LMStoreAccountSharingEnabled(const AppContext* context);
bool LMLibrarySettingsByteClear(const AppContext* context);

// 1, 2, 3 ... over the life of the process, for every kind of object.
uint32_t LMNewObjectID();

// The user-agent text of the current context, cached until LMUserAgentReleaseCaches.
void LMUserAgentCopy(LMString* out);
void LMUserAgentCopyAlternate(LMString* out);
// The same platform string on every call until the caches are released.
const pf::Value& LMUserAgentGetPFString();
void LMUserAgentReleaseCaches();
