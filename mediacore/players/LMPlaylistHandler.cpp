#include "mediacore/players/LMPlaylistHandler.h"

#include "mediacore/library/AppContext.h"
#include "mediacore/library/LMMediaInfo.h"
#include "mediacore/net/LMHTTPClient.h"
#include "mediacore/net/LMHTTPRawGet.h"
#include "mediacore/net/LMStream.h"
#include "mediacore/players/LMPlayRequest.h"
#include "mediacore/players/LMPlaySpec.h"
#include "mediacore/players/LMPlayerPlugins.h"
#include "mediacore/players/LMPlaylistRMP.h"
#include "mediacore/players/PlayerHandler.h"
#include "mediacore/runtime/LMCompletion.h"
#include "mediacore/runtime/LMCoopThreads.h"
#include "mediacore/runtime/LMFileName.h"
#include "mediacore/runtime/LMMemory.h"
#include "mediacore/runtime/LMMessageBroadcast.h"
#include "mediacore/runtime/LMPluginHost.h"
#include "mediacore/runtime/LMStrUtilities.h"
#include "mediacore/runtime/LMThread.h"
#include "mediacore/runtime/LMUpTime.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <new>
#include <string>
#include <string_view>

namespace {

constexpr char kPluginName[] = "Playlist Handler";
constexpr LMFourCharCode kKindHTTP = LMFourCC("HTTP");
constexpr LMFourCharCode kKindShared = LMFourCC("SHRD");
constexpr LMFourCharCode kProgressMessage = LMFourCC("prog");
constexpr LMFourCharCode kProgressTag = LMFourCC("mtsr");
constexpr LMFourCharCode kDownloadDone = LMFourCC("dprm");
// The URL a playlist's address is judged by, and the final address a download reports.
constexpr size_t kAcceptedURLMax = 511;
constexpr size_t kFinalURLCapacity = 1024;
// How long the asking thread waits between two looks at the download.
constexpr int64_t kStepMicroseconds = 1000000 / 30;
constexpr uint32_t kStepMilliseconds = 1000 / 30;

struct Instance {
    LMFourCharCode tag;  // 'PLST'
    LMPlayPluginRecord* record;
    LMPlayPluginHostCallback hostCallback;
    AppContext* context;  // the refcon 'init' replaced
};

enum class Parser { none, pls, m3u, m3u8, rmp };

Parser parserFor(std::string_view extension) {
    auto is = [&](const char* name) {
        return extension.size() == std::strlen(name) && strncasecmp(extension.data(), name, extension.size()) == 0;
    };
    if (is("pls")) return Parser::pls;
    if (is("m3u8")) return Parser::m3u8;
    if (is("m3u")) return Parser::m3u;
    if (is("rmp")) return Parser::rmp;
    return Parser::none;
}

// The extension of the address a download ended at: after the last '.' of its last characters.
std::string_view finalExtension(std::string_view url) {
    int64_t offset = LMStrGetExtensionOffset(url.data(), int64_t(url.size()));
    return offset < 0 ? std::string_view() : url.substr(size_t(offset));
}

// One process-wide answer: the last playlist resolved and the play spec it came to. Used on the
// library's main context only.
struct ResolutionCache {
    bool valid = false;
    uint32_t length = 0;
    char url[kLMLocationURLMax + 1]{};
    LMPlaySpec spec{};
};
ResolutionCache& cache() {
    static auto* resolved = new ResolutionCache();
    return *resolved;
}

// One download, shared by the thread that runs it and the one that asked, which may stop
// waiting before it ends: what the worker writes is read only after `finished`.
struct Fetch {
    std::string url;
    std::atomic<bool> cancelled{false};
    std::atomic<bool> finished{false};
    LMCompletion done{};
    bool completionReady = false;
    uint8_t* buffer = nullptr;
    LMCallbackProc idle{};

    std::mutex mutex;  // guards the latest progress
    bool fresh = false;
    LMFourCharCode message = 0;
    intptr_t arguments[5]{};

    OSStatus status = kLMNoErr;
    uint32_t length = 0;
    bool redirected = false;
    char finalURL[kFinalURLCapacity]{};
    uint32_t finalURLLength = 0;

    ~Fetch() {
        LMMemFree(buffer);
        if (completionReady) (void)LMCompletionDispose(&done);  // ours, valid
    }
};

// The worker's idle calls note the progress for the asking thread and read only the flag.
int32_t workerProgress(LMCallbackProc* record, LMFourCharCode message, intptr_t a1, intptr_t a2, intptr_t a3,
                       intptr_t a4, intptr_t a5) {
    auto* fetch = static_cast<Fetch*>(record->refCon);
    {
        std::lock_guard lock(fetch->mutex);
        fetch->fresh = true;
        fetch->message = message;
        const intptr_t values[5] = {a1, a2, a3, a4, a5};
        std::copy(values, values + 5, fetch->arguments);
    }
    return fetch->cancelled.load() ? kLMCancelledErr : 0;
}

// Reads the body up to the buffer's capacity: a playlist's first bytes are all that is used,
// and an endless stream must not be read on.
OSStatus readBody(Fetch& fetch, LMStream* stream, uint32_t contentLength) {
    const bool known = contentLength != 0 && contentLength != kLMRawGetChunkedLength;
    const uint32_t wanted = known ? std::min(contentLength, kLMPlaylistFetchCapacity) : kLMPlaylistFetchCapacity;
    while (fetch.length < wanted) {
        uint32_t count = wanted - fetch.length;
        OSStatus read = LMStreamRead(stream, &count, fetch.buffer + fetch.length);
        fetch.length += std::min(count, wanted - fetch.length);
        if (int32_t answer = LMCallbackProcInvoke(&fetch.idle, kLMCallbackProgress, fetch.length, known ? wanted : 0))
            return answer;
        if (read == kLMEOFErr) break;
        if (read != kLMNoErr) return read;
    }
    return kLMNoErr;
}

// The header comes first and the body only after it: a redirect to the stream itself is known
// before any of the stream is read, which a copy into the buffer would fill itself with.
void runFetch(Fetch& fetch) {
    LMStream* stream = nullptr;
    uint32_t contentLength = 0;
    fetch.status = LMHTTPRawGet(fetch.url.data(), uint32_t(fetch.url.size()), 0, nullptr, &fetch.idle, 0, 0, 0,
                                nullptr, 0, &stream, &contentLength, nullptr, nullptr, fetch.finalURL,
                                &fetch.finalURLLength, nullptr, nullptr, nullptr);
    if (fetch.status != kLMNoErr) return;
    const std::string_view final(fetch.finalURL, std::min<size_t>(fetch.finalURLLength, kFinalURLCapacity));
    // Sent on to an address that is no playlist: that address is the stream itself.
    fetch.redirected = !final.empty() && final != fetch.url && parserFor(finalExtension(final)) == Parser::none;
    if (!fetch.redirected) fetch.status = readBody(fetch, stream, contentLength);
    (void)LMStreamKill(stream);     // ends whatever is still queued
    (void)LMStreamDispose(stream);  // ours and valid
}

void* fetchMain(void* argument) {
    std::unique_ptr<std::shared_ptr<Fetch>> held(static_cast<std::shared_ptr<Fetch>*>(argument));
    Fetch& fetch = **held;
    runFetch(fetch);
    fetch.finished.store(true, std::memory_order_release);
    (void)LMCompletionSignal(&fetch.done);  // ours, valid while held
    return nullptr;
}

bool pastDeadline(const LMPlaylistFetchProgressRecord* progress) { return LMUpTimeSeconds() >= progress->deadline; }

// Runs the download on a worker thread and waits for it in steps, passing on its progress, until
// it ends or the deadline passes. The finished download, or null with `status`.
std::shared_ptr<Fetch> download(const char* url, size_t length, LMPlaylistFetchProgressRecord* progress,
                                OSStatus* status) {
    std::shared_ptr<Fetch> fetch(new (std::nothrow) Fetch());
    if (fetch) fetch->buffer = static_cast<uint8_t*>(LMMemAlloc(kLMPlaylistFetchCapacity));
    if (!fetch || !fetch->buffer) {
        *status = kLMMemFullErr;
        return nullptr;
    }
    fetch->url.assign(url, length);
    LMCallbackProcInit(&fetch->idle, fetch.get(), workerProgress, nullptr, nullptr, nullptr);
    if ((*status = LMCompletionInit(&fetch->done, nullptr, nullptr)) != kLMNoErr) return nullptr;
    fetch->completionReady = true;
    auto* held = new (std::nothrow) std::shared_ptr<Fetch>(fetch);
    if (!held) {
        *status = kLMMemFullErr;
        return nullptr;
    }
    if ((*status = LMThreadCreate(fetchMain, held, 0, 0, nullptr, "LMPlaylistFetch")) != kLMNoErr) {
        delete held;
        return nullptr;
    }
    // A cooperative worker hands the run token on while it waits; the main thread sleeps.
    const bool cooperative = LMThreadIsCoopWorker();
    while (!fetch->finished.load(std::memory_order_acquire)) {
        if (cooperative) (void)LMCoopThreads().yield(kStepMilliseconds);
        else (void)LMCompletionWaitTimeout(&fetch->done, kStepMicroseconds);  // a time-out is a step
        if (fetch->finished.load(std::memory_order_acquire)) break;
        LMFourCharCode message = kLMCallbackIdle;
        intptr_t arguments[5]{};
        {
            std::lock_guard lock(fetch->mutex);
            if (fetch->fresh) {
                message = fetch->message;
                std::copy(fetch->arguments, fetch->arguments + 5, arguments);
                fetch->fresh = false;
            }
        }
        int32_t answer = LMPlaylistFetchProgress(&progress->proc, message, arguments[0], arguments[1], arguments[2],
                                                 arguments[3], arguments[4]);
        if (!answer && pastDeadline(progress)) answer = kLMCancelledErr;
        if (answer) {
            // The worker ends on its own; what it brings then is dropped with the last hold.
            fetch->cancelled.store(true);
            *status = answer;
            return nullptr;
        }
    }
    *status = fetch->status;
    return fetch;
}

void setURL(LMPlaySpec* spec, const char* url, size_t length) {
    length = std::min<size_t>(length, kLMLocationURLMax);
    std::memcpy(spec->url, url, length);
    spec->url[length] = 0;
}

OSStatus parse(Parser parser, Fetch& fetch, LMPlaySpec* destination) {
    // The parsers read a zero-terminated text.
    const uint32_t length = std::min(fetch.length, kLMPlaylistFetchCapacity - 1);
    char* text = reinterpret_cast<char*>(fetch.buffer);
    text[length] = 0;
    switch (parser) {
    case Parser::pls: return LMPlaylistParsePLS(text, nullptr, LMPlaylistFirstWebEntry, destination);
    case Parser::m3u: return LMPlaylistParseM3U(text, nullptr, LMPlaylistFirstWebEntry, destination, false);
    case Parser::m3u8: return LMPlaylistParseM3U(text, nullptr, LMPlaylistFirstWebEntry, destination, true);
    case Parser::rmp: return LMPlaylistParseRMP(text, length, LMPlaylistFirstWebEntry, destination);
    case Parser::none: break;
    }
    return kLMParamErr;
}

Instance* instanceOf(void* refcon) {
    auto* instance = static_cast<Instance*>(refcon);
    return instance && instance->tag == kLMPlaylistHandlerTag ? instance : nullptr;
}

bool takes(void* refcon, LMFourCharCode kind, const LMPlaySpec* spec) {
    return instanceOf(refcon) && (kind == kKindHTTP || kind == kKindShared) && spec &&
           LMPlaylistHandlerCanHandle(spec->url) == kLMNoErr;
}

OSStatus trackInfo(Instance* instance, LMPlayPluginTrackInfoParams& block) {
    if (block.mode & 0x1) return kLMNoErr;
    LMPlaySpec spec = *block.data;
    if (OSStatus status = LMPlaylistHandlerResolve(instance->context, &spec)) return status;
    std::shared_ptr<PlayerHandler> handler = LMPlaySpecOpenPlayer(instance->context, block.kind, &spec, 0, nullptr, block.valueB);
    if (!handler) return kLMPlaylistNoHandlerErr;
    // The entry is a playlist again, or the playlist itself: this plug-in would only ask itself.
    if (handler->pluginIndex() == kLMPlaylistHandlerPluginIndex) return kLMParamErr;
    return handler->getTrackInfo(block.mode, block.flags, block.info, block.extended, block.strings,
                                 &block.capabilities);
}

// A message to a play instance goes to the handler that plays it.
OSStatus forward(LMFourCharCode message, LMPlayPluginParams* params) {
    auto* instance = reinterpret_cast<LMPlaylistPlayInstance*>(params->instance);
    PlayerHandler* handler = instance ? instance->handler : nullptr;
    if (!handler) return kLMParamErr;
    LMPlayPluginWordsParams& b = params->words;
    const uint32_t* w = b.words;
    switch (message) {
    case LMFourCC("paus"): return handler->pause();
    case LMFourCC("upau"): return handler->resume();
    case LMFourCC("rebf"): return handler->rebuffer(w[0]);
    case LMFourCC("svol"): return handler->setVolume(w[0], w[1], w[2], w[3] != 0);
    case LMFourCC("spos"): return handler->setPosition(w[0], w[1], w[2], w[3], &b.answers[0], &b.answerValue);
    case LMFourCC("schi"): return handler->setChapter(w[0], w[1], w[2], b.value, &b.answers[0], &b.answerValue);
    case LMFourCC("dcod"): return handler->decode(w[0], w[1], &b.answers[0], &b.answerValue, &b.answerByte);
    case LMFourCC("ginf"):
        return handler->getInfo(w[0], w[1], w[2], &b.answers[0], &b.answers[1], &b.answerValue, &b.answers[2],
                                &b.answers[3], &b.answers[4]);
    default: return kLMParamErr;
    }
}

}  // namespace

OSStatus LMPlaylistHandlerHostMain(LMFourCharCode message, void* block, void*) {
    switch (message) {
    case LMFourCC("init"): {
        auto* host = static_cast<LMPluginMessageBlock*>(block);
        if (!host || !host->hostEntry) return kLMParamErr;
        LMPluginRequestBlock request{};
        request.name[0] = uint8_t(sizeof kPluginName - 1);
        std::memcpy(request.name + 1, kPluginName, sizeof kPluginName - 1);
        request.refcon = host->refcon;
        request.player.pluginIndex = kLMPlaylistHandlerPluginIndex;
        request.player.registrationWord = 0;
        request.player.entry = LMPlaylistHandlerCallback;
        return LMPluginSendReply(host->hostEntry, host->plugin, &request);
    }
    case LMFourCC("clr "):
    case LMFourCC("prqt"):
    case LMFourCC("AppR"): return kLMNoErr;
    default: return kLMParamErr;
    }
}

OSStatus LMPlaylistHandlerCallback(LMFourCharCode message, void* block, void* refcon) {
    auto* params = static_cast<LMPlayPluginParams*>(block);
    if (!params) return kLMParamErr;
    switch (message) {
    case LMFourCC("init"): {
        auto* instance = static_cast<Instance*>(LMMemAllocClear(sizeof(Instance)));
        if (!instance) return kLMMemFullErr;
        instance->tag = kLMPlaylistHandlerTag;
        instance->record = params->init.record;
        instance->hostCallback = params->init.hostCallback;
        instance->context = static_cast<AppContext*>(params->init.refcon);
        params->init.refcon = instance;
        return kLMNoErr;
    }
    case LMFourCC("clr "):
        if (Instance* instance = instanceOf(refcon)) {
            instance->tag = 0;
            LMMemFree(instance);
        }
        return kLMNoErr;
    case LMFourCC("can "):
    case LMFourCC("pcan"): return takes(refcon, params->can.kind, params->can.spec) ? kLMNoErr : kLMParamErr;
    case LMFourCC("gtin"):
        if (!takes(refcon, params->trackInfo.kind, params->trackInfo.data)) return kLMParamErr;
        return trackInfo(instanceOf(refcon), params->trackInfo);
    case LMFourCC("paus"):
    case LMFourCC("upau"):
    case LMFourCC("rebf"):
    case LMFourCC("svol"):
    case LMFourCC("spos"):
    case LMFourCC("schi"):
    case LMFourCC("dcod"):
    case LMFourCC("ginf"): return forward(message, params);
    case LMFourCC("astp"):
    case LMFourCC("slyr"):
    case LMFourCC("pref"):
    case LMFourCC("ldtm"):
    case LMFourCC("glyr"):
    case LMFourCC("gdet"):
    case LMFourCC("gdhr"):
    case LMFourCC("geil"):
    case LMFourCC("gart"): return kLMUnimplementedErr;
    default: return kLMParamErr;  // 'play' and 'stop' among them: the handler of the entry plays
    }
}

OSStatus LMPlaylistHandlerCanHandle(const char* url) {
    if (!url) return kLMParamErr;
    char considered[kAcceptedURLMax + 1];
    const size_t length = strnlen(url, kAcceptedURLMax);
    std::memcpy(considered, url, length);
    considered[length] = 0;
    uint8_t extension[256];
    LMPathGetExtensionPStr(considered, extension);
    const std::string_view text(reinterpret_cast<const char*>(extension + 1), extension[0]);
    return parserFor(text) == Parser::none ? kLMParamErr : kLMNoErr;
}

OSStatus LMPlaylistFirstWebEntry(LMFourCharCode kind, const LMPlaylistFileEntry* entry, const LMMediaInfoBasic*,
                                 void* destination) {
    if (kind != kLMPlaylistEntryWeb || !entry || !destination) return kLMNoErr;
    auto* spec = static_cast<LMPlaySpec*>(destination);
    spec->kind = kKindHTTP;
    setURL(spec, entry->url, std::min<size_t>(entry->urlLength, kLMPlaylistEntryURLMax));
    return kLMCancelledErr;
}

void LMPlaylistFetchProgressInit(LMPlaylistFetchProgressRecord* record, AppContext* context) {
    if (!record) return;
    LMCallbackProcInit(&record->proc, context, LMPlaylistFetchProgress, nullptr, nullptr, nullptr);
    record->deadline = LMUpTimeSeconds() + kLMPlaylistFetchDeadlineSeconds;
    record->chained = nullptr;
}

int32_t LMPlaylistFetchProgress(LMCallbackProc* record, LMFourCharCode message, intptr_t a1, intptr_t a2,
                                intptr_t a3, intptr_t a4, intptr_t a5) {
    if (!record) return 0;
    auto* progress = reinterpret_cast<LMPlaylistFetchProgressRecord*>(record);
    if (auto* context = static_cast<AppContext*>(record->refCon)) {
        LMPlaylistProgressReport report{kProgressTag, message, {a1, a2, a3, a4, a5}, {}};
        LMMessageBroadcast(&context->sender, kProgressMessage, reinterpret_cast<uintptr_t>(&report));
    }
    if (message == kLMCallbackIdle && pastDeadline(progress)) return kLMCancelledErr;
    if (progress->chained) (void)LMCallbackProcInvoke(progress->chained, message, a1, a2, a3, a4, a5);
    return 0;
}

OSStatus LMPlaylistHandlerResolve(AppContext* context, LMPlaySpec* spec) {
    if (!spec) return kLMParamErr;
    const size_t length = strnlen(spec->url, kLMLocationURLMax);
    ResolutionCache& resolved = cache();
    if (resolved.valid && resolved.length == length && std::memcmp(resolved.url, spec->url, length) == 0) {
        *spec = resolved.spec;
        return kLMNoErr;
    }
    resolved.valid = false;
    resolved.length = uint32_t(length);
    std::memcpy(resolved.url, spec->url, length);

    LMPlaylistFetchProgressRecord progress;
    LMPlaylistFetchProgressInit(&progress, context);
    LMPlaySpec copy = *spec;
    OSStatus status = kLMNoErr;
    std::shared_ptr<Fetch> fetch = download(spec->url, length, &progress, &status);
    if (fetch && status == kLMNoErr) {
        if (fetch->redirected) {
            setURL(&copy, fetch->finalURL, fetch->finalURLLength);
        } else {
            const std::string_view final = fetch->finalURLLength
                                               ? std::string_view(fetch->finalURL, fetch->finalURLLength)
                                               : std::string_view(spec->url, length);
            const Parser parser = parserFor(finalExtension(final));
            // Only the first web entry counts; whether the parse met anything else does not.
            if (parser == Parser::none) status = kLMParamErr;
            else (void)parse(parser, *fetch, &copy);
        }
    }
    (void)LMPlaylistFetchProgress(&progress.proc, kDownloadDone, 100, 0, 100, 0, 0);  // a report only
    if (status != kLMNoErr) return status;
    resolved.spec = copy;
    resolved.valid = true;
    *spec = copy;
    return kLMNoErr;
}
