#pragma once

#include "mediacore/discovery/TapdeckServices.h"
#include "mediacore/library/LMLibraryServices.h"
#include "mediacore/players/LMPlayerPlugins.h"
#include "mediacore/library/LMPlaylist.h"
#include "mediacore/radiotuner/RadioTunerServices.h"
#include "mediacore/runtime/LMPluginHost.h"
#include "mediacore/sharing/KRXServerRequest.h"
#include "mediacore/sharing/ShServer.h"
#include "mediacore/sharing/ShSharingServices.h"
#include "mediacore/store/MusicStoreServices.h"
#include "platform/services/IdleSleepInhibitor.h"

#include <atomic>
#include <cstring>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace mctest {

// The calls the doubles saw, in order, as short texts ("shutdown", "advertise 4 on" ...).
class CallLog {
public:
    // Locked because code under test may call a double from another thread while the test reads
    // the log.
    void add(std::string call) {
        std::lock_guard lock(_mutex);
        _calls.push_back(std::move(call));
    }
    // Returns a copy made under the lock, so the caller can walk it while further calls are still
    // being added.
    std::vector<std::string> calls() {
        std::lock_guard lock(_mutex);
        return _calls;
    }
    void clear() {
        std::lock_guard lock(_mutex);
        _calls.clear();
    }
    int count(const std::string& call) {
        std::lock_guard lock(_mutex);
        int n = 0;
        // The comparison yields 0 or 1, so only whole texts count: "advertise 4 on" does not match
        // "advertise 4".
        for (const auto& c : _calls) n += c == call;
        return n;
    }
    // Index of the first call equal to `call`, or -1.
    int indexOf(const std::string& call) {
        std::lock_guard lock(_mutex);
        for (size_t i = 0; i < _calls.size(); ++i)
            if (_calls[i] == call) return int(i);
        return -1;
    }

private:
    std::mutex _mutex;
    std::vector<std::string> _calls;
};

// A request whose properties a test sets by key.
class KRXServerRequestDouble : public KRXServerRequest {
public:
    // One stored answer. The kind decides which of the other three fields getProperty reads:
    // number for the integer kinds, criteria for a criteria list, value for the rest.
    struct Property {
        Property(uint32_t kind = 0, int64_t number = 0, pf::Value value = {}, SearchCriteriaList* criteria = nullptr)
            : kind(kind), number(number), value(std::move(value)), criteria(criteria) {}
        uint32_t kind;
        int64_t number;
        pf::Value value;
        // Borrowed: the request hands this pointer on and never deletes it.
        SearchCriteriaList* criteria;
    };
    // The optional counter goes up here and down in the destructor, so a test can see whether
    // requests were released. It must outlive the request.
    explicit KRXServerRequestDouble(std::atomic<int>* alive = nullptr) : _alive(alive) {
        if (_alive) ++*_alive;
    }
    ~KRXServerRequestDouble() override {
        if (_alive) --*_alive;
    }

    std::map<uint32_t, Property> properties;
    bool hasIndex = false;
    int32_t indexStart = 0, indexEnd = 0;
    bool indexOpen = false;  // "5-": indexEnd stays 0
    struct Completion {
        int32_t status;
        pf::Value headers, body, contentType;
        bool allowCompression;
    };
    // One entry for each complete call, so a test can tell a request answered twice from one
    // answered once or not at all.
    std::vector<Completion> completions;

    // Follows a sized-buffer protocol: size holds the buffer's capacity on entry and the bytes
    // written on success. A key the test did not set gives the same kLMParamErr as a key out of
    // range. The kind is written before the size check, so it is filled in even when the buffer
    // turns out too small.
    OSStatus getProperty(uint32_t key, void* buffer, size_t* size, uint32_t* kind) override {
        if (key >= kKRXPropertyKeyCount || !buffer || !size || !kind) return kLMParamErr;
        auto found = properties.find(key);
        if (found == properties.end()) return kLMParamErr;
        const Property& p = found->second;
        *kind = p.kind;
        switch (p.kind) {
        case kKRXPropertyByte:
        // Booleans travel as one byte, so a capacity of 1 is enough and the size comes back as 1.
        case kKRXPropertyBoolean: return put<uint8_t>(buffer, size, uint8_t(p.number));
        case kKRXPropertyInt32:
        case kKRXPropertyRequestKind:
        case kKRXPropertyBrowseType:
        case kKRXPropertySeedType: return put<int32_t>(buffer, size, int32_t(p.number));
        case kKRXPropertyInt64: return put<int64_t>(buffer, size, p.number);
        case kKRXPropertyCriteriaList: return put<SearchCriteriaList*>(buffer, size, p.criteria);
        default:
            // Kinds not named above are answered from value. The buffer must already hold a
            // constructed pf::Value, because the next step assigns to it rather than constructing
            // one.
            if (*size < sizeof(pf::Value)) return kLMParamErr;
            *static_cast<pf::Value*>(buffer) = p.value;
            *size = sizeof(pf::Value);
            return kLMNoErr;
        }
    }
    void complete(int32_t status, const pf::Value& headers, const pf::Value& body, const pf::Value& contentType,
                  bool allowCompression) override {
        // Only records the answer; nothing is sent, and a second call is not refused.
        completions.push_back({status, headers, body, contentType, allowCompression});
    }
    bool getIndexRange(int32_t* start, int32_t* end) override {
        // Without an index the two outputs stay untouched, so callers must look at the result
        // first.
        if (!hasIndex) return false;
        *start = indexStart;
        *end = indexEnd;
        return true;
    }
    // Open counts only together with hasIndex; setting indexOpen alone has no effect.
    bool indexRangeIsOpen() override { return hasIndex && indexOpen; }

private:
    // Writes one plain value if it fits. On a buffer that is too small, both the buffer and the
    // size stay as they were.
    template <typename T>
    static OSStatus put(void* buffer, size_t* size, T value) {
        if (*size < sizeof(T)) return kLMParamErr;
        // Copied bytewise, so the caller's buffer needs no particular alignment.
        std::memcpy(buffer, &value, sizeof(T));
        *size = sizeof(T);
        return kLMNoErr;
    }
    std::atomic<int>* _alive;
};

// The sharing server core: a server that exists once made and goes after `staysFor` shutdown
// calls that find it busy (-1: never).
class SharingServicesDouble final : public ShSharingServices {
public:
    explicit SharingServicesDouble(CallLog& log) : _log(log) { ShSetSharingServices(this); }
    // Uninstalls itself before deleting the server, so this object is no longer the installed
    // service while its parts are taken down.
    ~SharingServicesDouble() override {
        ShSetSharingServices(nullptr);
        delete _server;
    }

    OSStatus createStatus = 0;
    int staysFor = 0;
    OSStatus requestStatus = 0;
    // Requests made by serverRequestCreate keep a pointer to this counter and lower it when they
    // die, so they must be gone before this double is.
    std::atomic<int> requestsAlive{0};
    // Weak, so the double does not keep a request alive; once it expires, the code under test has
    // let go of the request.
    std::weak_ptr<KRXServerRequest> lastRequest;
    std::set<uint32_t> advertised;
    struct Revision {
        std::string what;
        bool reset;
        uint32_t value;
    };

    void dnssdInitialize() override { _log.add("dnssd init"); }
    OSStatus networkStateSetUp() override {
        _log.add("network state");
        return 0;
    }
    void networkStateCleanUp() override { _log.add("network state end"); }
    void deviceInfoSetUp(AppContext*) override { _log.add("device info"); }
    void deviceInfoClear(AppContext*) override { _log.add("device info end"); }
    // The call is logged even when createStatus makes it fail, and a failing call makes no server.
    // A second successful call keeps the existing server, so pointers to it stay valid.
    OSStatus serverCreate(AppContext*) override {
        _log.add("server create");
        if (createStatus) return createStatus;
        ShServerSettings settings;
        if (!_server) _server = new ShServer(nullptr, settings);
        return 0;
    }
    ShServer* contextServer(AppContext*) override { return _server; }
    // Keeps the set that isServiceAdvertised answers from. Turning a service on twice leaves one
    // entry, and turning off an absent one does nothing, but both calls are logged.
    OSStatus setServiceAdvertised(AppContext*, uint32_t service, bool on) override {
        _log.add("advertise " + std::to_string(service) + (on ? " on" : " off"));
        if (on)
            advertised.insert(service);
        else
            advertised.erase(service);
        return 0;
    }
    bool isServiceAdvertised(AppContext*, uint32_t service) override { return advertised.count(service) != 0; }
    void stopListening(AppContext*) override { _log.add("stop listening"); }
    bool shutdown(AppContext*) override {
        _log.add("shutdown");
        if (!_server) return true;
        // A negative staysFor is caught by the first test and never counts down. With staysFor at
        // 2, the first call sees 2 and the second sees 1, and both report busy; the third sees 0
        // and goes on to delete the server.
        if (staysFor < 0 || staysFor-- > 0) return false;
        delete _server;
        _server = nullptr;
        return true;
    }
    // Ignores staysFor. Deleting is harmless when no server exists, since deleting a null pointer
    // does nothing.
    void forceShutdown(AppContext*) override {
        _log.add("force shutdown");
        delete _server;
        _server = nullptr;
    }
    // Logs and then runs the base implementation, unlike the two bump calls below, which stop at
    // the log. The reset flag does not appear in the text.
    void setDatabaseRevision(ShServer* server, bool reset, uint32_t revision) override {
        _log.add("database revision " + std::to_string(revision));
        ShSharingServices::setDatabaseRevision(server, reset, revision);
    }
    void bumpSourcesRevision(ShServer*, bool) override { _log.add("bump sources"); }
    void bumpPlayStatusRevision(ShServer*, bool) override { _log.add("bump play status"); }
    OSStatus serverRequestCreate(AppContext*, ShParsedRequest*, const ShConnectionHandle& connection,
                                 std::shared_ptr<KRXServerRequest>* out) override {
        _log.add(connection ? "request create" : "request create without connection");
        // Cleared before the status check, so a failed call leaves the caller with an empty
        // pointer and not an earlier request.
        out->reset();
        if (requestStatus) return requestStatus;
        auto request = std::make_shared<KRXServerRequestDouble>(&requestsAlive);
        // The request can get a reference to itself only after make_shared has produced the owning
        // pointer, so this cannot happen in its constructor.
        request->setSelfReference(request);
        lastRequest = request;
        *out = request;
        return 0;
    }
    ShServer* server() const { return _server; }

private:
    CallLog& _log;
    ShServer* _server = nullptr;
};

// Records remote pairing and plug-in messages. Only the "init" message can be made to fail,
// through initStatus; other messages return 0.
class TapdeckServicesDouble final : public TapdeckServices {
public:
    explicit TapdeckServicesDouble(CallLog& log) : _log(log) { TapdeckSetServices(this); }
    ~TapdeckServicesDouble() override { TapdeckSetServices(nullptr); }
    OSStatus initStatus = 0;
    void pairRemote(const pf::Value& name, const pf::Value& code) override {
        _log.add("pair " + name.stringValue() + " " + code.stringValue());
    }
    bool removeRemote(AppContext*, int slot, bool save) override {
        _log.add("remove " + std::to_string(slot) + (save ? " save" : ""));
        return true;
    }
    OSStatus remotePluginMain(LMFourCharCode message, void*, void*) override {
        _log.add(std::string("remote plugin ") + fourCC(message));
        return message == LMFourCC("init") ? initStatus : 0;
    }
    // Turns a code into its four characters, highest byte first: 0x696E6974 gives "init". It is
    // static so that the other doubles can build their log texts with it.
    static std::string fourCC(LMFourCharCode code) {
        return {char(code >> 24), char(code >> 16), char(code >> 8), char(code)};
    }

private:
    CallLog& _log;
};

class LibraryServicesDouble final : public LMLibraryServices {
public:
    explicit LibraryServicesDouble(CallLog& log) : _log(log) { LMSetLibraryServices(this); }
    ~LibraryServicesDouble() override { LMSetLibraryServices(nullptr); }
    OSStatus initStatus = 0;
    // Runs during "init", before initStatus is returned, so a test can fill in the message block
    // as a plug-in would. The refcon is taken to be the AppContext for that message.
    std::function<void(AppContext*, LMPluginMessageBlock*)> onInit;
    OSStatus databasePluginMain(LMFourCharCode message, void* block, void* refcon) override {
        _log.add("database plugin " + TapdeckServicesDouble::fourCC(message));
        if (message == LMFourCC("init") && onInit)
            onInit(static_cast<AppContext*>(refcon), static_cast<LMPluginMessageBlock*>(block));
        return message == LMFourCC("init") ? initStatus : 0;
    }
    // Answers with fixed numbers, 7 as the result and 4 as the kind, whatever the name, so a test
    // can recognise them further on. The name must not be null, as it is appended to a string;
    // kind may be.
    int32_t ratingSystemFromName(const char* name, int32_t* kind) override {
        _log.add(std::string("rating system ") + name);
        if (kind) *kind = 4;
        return 7;
    }
    void contextCloseAllSources(AppContext*) override { _log.add("close sources"); }

private:
    CallLog& _log;
};

class PlayerPluginServicesDouble final : public LMPlayerPluginServices {
public:
    explicit PlayerPluginServicesDouble(CallLog& log) : _log(log) { LMSetPlayerPluginServices(this); }
    ~PlayerPluginServicesDouble() override { LMSetPlayerPluginServices(nullptr); }
    // The registry itself stays real: play plug-ins of tests register through it.
    OSStatus playerPluginRegister(LMPlugin* owner, void* block) override {
        _log.add("player register");
        // The qualified call reaches the base class; an unqualified one would call this override
        // again without end.
        return LMPlayerPluginServices::playerPluginRegister(owner, block);
    }
    void playerPluginsUnregisterOwner(LMPlugin* owner) override {
        _log.add("player unregister owner");
        LMPlayerPluginServices::playerPluginsUnregisterOwner(owner);
    }
    OSStatus playlistHandlerPluginMain(LMFourCharCode message, void*, void*) override {
        _log.add("playlist plugin " + TapdeckServicesDouble::fourCC(message));
        return 0;
    }

private:
    CallLog& _log;
};

// Records radio source calls and answers from the fields below. The source belongs to the test and
// may be null, which stands for a source not found.
class RadioTunerDouble final : public RadioTunerServices {
public:
    explicit RadioTunerDouble(CallLog& log) : _log(log) { RadioTunerSetServices(this); }
    ~RadioTunerDouble() override { RadioTunerSetServices(nullptr); }
    OSStatus installSource(AppContext*) override {
        _log.add("radio source");
        return 0;
    }
    LMPlaylist* findSource(AppContext*) override {
        _log.add("find radio source");
        return source;
    }
    OSStatus loadSource(LMPlaylist*) override {
        _log.add("load radio source");
        // Runs after the call is logged and before loadStatus is read, so the callback can still
        // change the status this call returns.
        if (onLoad) onLoad();
        return loadStatus;
    }
    OSStatus loadStationList(LMPlaylistEntry* genre) override {
        // A null genre is logged as 0, the same text as a genre whose objectID is 0.
        _log.add("load stations " + std::to_string(genre ? genre->objectID : 0));
        if (onLoad) onLoad();
        return loadStatus;
    }

    LMPlaylist* source = nullptr;
    OSStatus loadStatus = 0;
    // Runs inside a load call: a source that finishes at once posts from there.
    std::function<void()> onLoad;

private:
    CallLog& _log;
};

// Store services that refuse to make a store client.
class RefusingStoreServices final : public MusicStoreServices {
public:
    RefusingStoreServices() { MusicStoreSetServices(this); }
    ~RefusingStoreServices() override { MusicStoreSetServices(nullptr); }
    bool storeClientAvailable() override { return false; }
};

// Counts takes and releases separately, so a test can compare them for balance. The counters are
// atomic because the calls may come from different threads.
class IdleSleepInhibitorDouble final : public pf::IdleSleepInhibitor {
public:
    IdleSleepInhibitorDouble() { setShared(this); }
    ~IdleSleepInhibitorDouble() override { setShared(nullptr); }
    std::atomic<int> takes{0}, releases{0};
    bool take() override {
        ++takes;
        return true;
    }
    void release() override { ++releases; }
};

}  // namespace mctest
