#include "mediacore/sharing/LMShRequestParser.h"

#include "mediacore/library/LMDatabase.h"
#include "mediacore/runtime/LMHTTPMessageWrappers.h"
#include "mediacore/sharing/ShAppAdapter.h"
#include "mediacore/sharing/ShServer.h"
#include "platform/foundation/HTTPMessage.h"

#include <strings.h>

#include <cstdlib>

namespace {

bool equalsIgnoringCase(const std::string& a, const char* b) { return ShEqualsIgnoringCase(a, b); }

bool containsIgnoringCase(const std::string& text, const char* part) { return ShContainsIgnoringCase(text, part); }

int64_t leadingInteger(const std::string& text) { return ShLeadingInteger(text); }

LMShRequestParser* box(ShParsedRequest* request) { return static_cast<LMShRequestParser*>(request); }

std::string firstOf(const pf::Value& values) {
    return values.count() ? values.arrayValue()[0].stringValue() : std::string();
}

// "span": a count of items after the current one ("5", "+5") and one before it ("-3"); only
// the first span of a request counts.
void spanHandler(ShParsedRequest* request, const std::string&, const pf::Value& values) {
    LMShRequestParser* r = box(request);
    if (r->spanHasPlus || r->spanHasMinus) return;
    const std::string text = firstOf(values);
    if (!text.empty() && text[0] == '0') return;
    char sign = 0;  // 0 unsigned, '+' or '-'
    size_t start = std::string::npos;
    auto store = [&](size_t end) {
        int32_t count = int32_t(leadingInteger(text.substr(start, end - start)));
        if (sign == '-') {
            r->spanMinus = count;
            r->spanHasMinus = true;
        } else {
            r->spanPlus = count;
            r->spanHasPlus = true;
        }
    };
    for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '-' || c == '+') {
            if (start != std::string::npos) {
                bool fits = c == '-' ? sign != '-' : sign == '-';
                if (!fits) return;
                store(i);
            }
            sign = c;
            start = i + 1;
        } else if (start == std::string::npos) {
            sign = 0;
            start = i;
        }
    }
    if (start != std::string::npos && start < text.size()) store(text.size());
}

#define SLOT(field) [](ShParsedRequest* r) -> void* { return &box(r)->field; }
#define HANDLER(...) \
    [](ShParsedRequest * request, const std::string& key, const pf::Value& values) { \
        LMShRequestParser* r = box(request); \
        const std::string first = firstOf(values); \
        (void)key; \
        (void)first; \
        __VA_ARGS__ \
    }

const ShParsedRequest::ArgumentDescriptor kBoxArguments[] = {
    {"dacp.skipincrement", nullptr, 2, SLOT(skipIncrement), nullptr, 0, "Skip Increment"},
    {"command", nullptr, 6, nullptr, HANDLER({
         static const char* commands[] = {"play", "add", "clear", "move", "remove", "playnow", "startmerrow"};
         r->cueCommand = 0;
         for (int i = 0; i < 7; ++i)
             if (equalsIgnoringCase(first, commands[i])) r->cueCommand = uint8_t(i + 1);
     }), 0, "Cue Command"},
    {"speaker-id", nullptr, 5, SLOT(speakerIds), nullptr, 0, "Speaker IDs"},
    {"include-speaker-id", nullptr, 5, SLOT(includedSpeakerIds), nullptr, 0, "Included Speaker IDs"},
    {"clear-first", nullptr, 1, SLOT(clearCueFirst), nullptr, 0, "Clear Cue First"},
    {"maxImages", "maxPhotos", 2, SLOT(maxImages), nullptr, 0, "Max Images"},
    {"imageAlbumID", "photoAlbumID", 2, SLOT(imageAlbumId), nullptr, 0, "Image Album ID"},
    {"imageEventCount", "photoEventCount", 2, SLOT(imageEventCount), nullptr, 0, "Image Event Count"},
    {"maxImagePerAlbum", "maxPhotosPerAlbum", 2, SLOT(maxImagesPerAlbum), nullptr, 0, "Max Images Per Album"},
    {"cropImageToFit", "photoCropToFit", 1, SLOT(cropToFit), nullptr, 0, "Crop To Fit"},
    {"includeVideos", "includePhotoVideos", 1, SLOT(includeVideos), nullptr, 0, "Include Videos"},
    {"imageID", nullptr, 2, SLOT(imageId), nullptr, 0, "Image ID"},
    {"imageSort", "photoSortOrder", 6, nullptr, HANDLER({
         if (key == "photoSortOrder") {
             int64_t value = leadingInteger(first);
             if (value >= 0 && value <= 2) r->imageSort = int32_t(value);
         } else {
             r->imageSort = equalsIgnoringCase(first, "exposureDate") ? 1 : equalsIgnoringCase(first, "shuffle") ? 2 : 0;
         }
     }), 0, "Image Sort"},
    {"seed-id", nullptr, 2, SLOT(seedId), nullptr, 0, "Item Seed ID"},
    {"num-items", nullptr, 2, SLOT(requestedItems), nullptr, 0, "Num Requested Items"},
    {"merrow-mix-make-new-context", nullptr, 1, SLOT(makeNewMixContext), nullptr, 0, "Merrow Mix Make New Context"},
    {"dsid", nullptr, 3, SLOT(accountId), nullptr, 0, "DSID"},
    {"device-machine-guid", nullptr, 4, SLOT(deviceMachineGUID), nullptr, 0, "Device Machine GUID"},
    {"log-file-base-name", nullptr, 4, SLOT(logFileBaseName), nullptr, 0, "Log File Base Name"},
    {"randomize-data", nullptr, 1, SLOT(randomizeData), nullptr, 0, "Randomize Data"},
    {"data-size", nullptr, 2, SLOT(dataSize), nullptr, 0, "Data Size"},
    {"digital-booklet-asset-path", nullptr, 6, nullptr, HANDLER({ r->bookletAssetPath = ShPercentDecode(first); }), 0,
     "Digital Booklet Asset Path"},
    {"digital-booklet-details-spec", nullptr, 4, SLOT(bookletDetailsSpec), nullptr, 0, "Digital Booklet Details Spec"},
    {"preferredVideoQuality", nullptr, 6, nullptr, HANDLER({
         for (const pf::Value& value : values.arrayValue()) {
             uint32_t quality = ShReadUInt32(value.stringValue());
             if (quality <= 2 && r->preferredVideoQualityCount < 3)
                 r->preferredVideoQualities[r->preferredVideoQualityCount++] = quality;
         }
     }), 0, "Preferred Video Quality"},
    {"lnsgid", nullptr, 6, nullptr, HANDLER({
         if (!r->lanshareGroupId.isNull() || !r->adapter) return;
         r->lanshareGroupId = pf::Value(first);
         r->lanshareMember = r->adapter->isLanshareGroup(first);
     }), 0, "Lanshare Group"},
    {"lnspid", nullptr, 4, SLOT(lanshareComputerId), nullptr, 0, "Lanshare Computer ID"},
    {"last-seq-id", nullptr, 6, nullptr, HANDLER({
         r->lastSequenceId = ShReadUInt32(first);
         r->hasLastSequenceId = true;
     }), 0, "Last Sequence ID"},
    {"lns-media-kinds", nullptr, 6, nullptr, HANDLER({
         r->lanshareMediaKinds = ShReadUInt32(first);
         r->hasLanshareMediaKinds = true;
     }), 0, "LNS Media Kinds"},
    {"lns-data-keys", nullptr, 4, SLOT(lanshareDataKeys), nullptr, 0, "LNS Data Keys"},
    {"lns-data-value", nullptr, 4, SLOT(lanshareDataValue), nullptr, 0, "LNS Data Value"},
    {"force", nullptr, 1, SLOT(force), nullptr, 0, "Force"},
    {"playlist-name", nullptr, 4, SLOT(playlistName), nullptr, 1, "Playlist Name"},
    {"special-playlist-kind", nullptr, 2, SLOT(specialPlaylistKind), nullptr, 0, "Special Playlist Kind"},
    {"span", nullptr, 6, nullptr, spanHandler, 0, "PlayQueue Span"},
    {"mode", nullptr, 2, SLOT(playQueueMode), nullptr, 0, "PlayQueue Mode"},
    {"items", nullptr, 5, SLOT(itemsToRemove), nullptr, 0, "PlayQueue Remove items"},
    {"queuefilter", nullptr, 4, SLOT(queueFilter), nullptr, 0, "Queue Filter String"},
    {"clear-previous", nullptr, 6, nullptr, HANDLER({ r->clearPrevious = leadingInteger(first) == 0 ? 2 : 1; }), 0,
     "Clear Previous"},
    {"lumora-radio-station-seed-kind", nullptr, 6, nullptr, HANDLER({
         if (equalsIgnoringCase(first, "song")) r->radioStationSeedKind = 1;
         else if (equalsIgnoringCase(first, "artist")) r->radioStationSeedKind = 2;
     }), 0, "Lumora Radio Station Seed Type"},
    {"vimmera", nullptr, 1, SLOT(boxClaim), nullptr, 0, "Vimmera"},
    {"pairing-guid", nullptr, 3, SLOT(pairingGuid), nullptr, 0, "Pairing GUID"},
    {"datatype", nullptr, 6, nullptr, HANDLER({
         static const char* kinds[] = {"meta", "sim", "metaandsim", "config"};
         for (int i = 0; i < 4; ++i)
             if (equalsIgnoringCase(first, kinds[i])) r->dataType = i + 1;
     }), 0, "Data Type"},
    {"reverse-sync-status", nullptr, 2, SLOT(reverseSyncStatus), nullptr, 0, "Reverse Sync Status"},
};

#undef SLOT
#undef HANDLER

}  // namespace

LMShRequestParser::LMShRequestParser(ShAppAdapter* adapter) : ShParsedRequest(adapter) {}

LMShRequestParser::~LMShRequestParser() = default;

bool LMShRequestParser::isForRemoteSource() const {
    if (status != kShParseAccepted) return false;
    if (!sourceServiceName.stringValue().empty()) return true;
    LMDatabase* database = resolveDatabase();
    return database && database->kind == LMFourCC("srvr");
}

int32_t LMShRequestParser::computeClientKind() const {
    int32_t kind = ShParsedRequest::computeClientKind();
    return kind == kShClientLibrary && lanshareMember ? kShClientLanshareMember : kind;
}

bool LMShRequestParser::isBoxClient() const {
    // The marker is what any client may send; only a proof the adapter checks makes a box.
    return boxClaim && adapter && adapter->verifyPeerBox(this);
}

std::string LMShRequestParser::normalizeName(const std::string& component) const {
    return strncasecmp(component.c_str(), "get-asset", 9) == 0 ? std::string("get-asset") : component;
}

bool LMShRequestParser::parseExtraPath(int32_t owner, uint32_t* requestId, const std::vector<std::string>& c,
                                       size_t i) {
    if (!requestId || i >= c.size()) return false;
    const std::string& component = c[i];
    if (owner == kShExtraOwnerDatabase) {
        if (!containsIgnoringCase(component, "videodetails")) return false;
        *requestId = 253;
        return true;
    }
    if (containsIgnoringCase(component, "artwork")) {
        *requestId = 250;
        return true;
    }
    if (containsIgnoringCase(component, "digitalbookletassetpath")) {
        if (i + 1 >= c.size()) return false;
        pf::Value path = ShPercentDecode(c[i + 1].substr(0, c[i + 1].find('?')));
        if (path.stringValue().empty()) return false;
        bookletAssetPath = path;
        *requestId = 158;
        return true;
    }
    if (containsIgnoringCase(component, "videodetails") && owner != kShExtraOwnerGroup) {
        *requestId = 253;
        return true;
    }
    return false;
}

void LMShRequestParser::parseHeaders(pf::HTTPMessage* httpMessage) {
    ShParsedRequest::parseHeaders(httpMessage);
    if (status != kShParsing) return;
    boxClaim = LMPFHTTPMessageCopyHeaderFieldValue(httpMessage, pf::Value("Vimmera")).isString();
    // Remotes name their sharing version in any of three spellings; the box's own comes first,
    // then the two the sharing library reads.
    krxSharingVersion = LMPFHTTPMessageCopyHeaderFieldValue(httpMessage, pf::Value("Client-KRX-Sharing-Version"));
    if (!krxSharingVersion.isString()) krxSharingVersion = clientSharingVersion;
    const std::string& agent = userAgent.stringValue();
    std::string lower = agent;
    for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    size_t at = lower.find("dt:");
    if (at == std::string::npos) return;
    size_t end = agent.find_first_of("; )", at + 3);
    if (end == std::string::npos) return;
    std::string number = agent.substr(at + 3, end - at - 3);
    size_t first = number.find_first_not_of(" \t");
    number = first == std::string::npos ? std::string() : number.substr(first);
    deviceType = ShReadUInt32(number.substr(0, number.find_last_not_of(" \t") + 1));
}

void LMShRequestParser::parseProperties() {
    auto present = [this](const char* name) { return !firstArgument(name).isNull(); };
    auto first = [this](const char* name) { return firstArgument(name).stringValue(); };
    if (present("dmcp.volume")) {
        volume = int32_t(leadingInteger(first("dmcp.volume")));
        noteProperty("dmcp.volume");
    }
    if (present("dacp.playingtime")) {
        playingTime = ShReadUInt32(first("dacp.playingtime"));
        noteProperty("dacp.playingtime");
    }
    struct Byte {
        const char* name;
        uint8_t* field;
    };
    for (const Byte& byte : {Byte{"dacp.shufflestate", &shuffleState}, Byte{"dacp.repeatstate", &repeatState},
                             Byte{"dacp.fullscreen", &fullScreen}, Byte{"dacp.visualizer", &visualizer}}) {
        if (!present(byte.name)) continue;
        *byte.field = uint8_t(leadingInteger(first(byte.name)));
        noteProperty(byte.name);
    }
    if (present("dmcp.device-volume")) {
        deviceVolume = pf::Value(first("dmcp.device-volume"));
        noteProperty("dmcp.device-volume");
    }
    struct Flag {
        const char* name;
        bool* field;
    };
    for (const Flag& flag : {Flag{"dmcp.device-prevent-playback", &devicePreventsPlayback},
                             Flag{"dmcp.device-busy", &deviceBusy}}) {
        if (!present(flag.name)) continue;
        const std::string text = first(flag.name);
        uint64_t number = 0;
        bool reads = equalsIgnoringCase(text, "true") || equalsIgnoringCase(text, "YES") || ShReadUInt64(text, &number);
        if (!reads) continue;
        *flag.field = ShReadBoolean(text);
        noteProperty(flag.name);
    }
    if (present("com.zelto.lumora.lns-data")) noteProperty("com.zelto.lumora.lns-data");
}

void LMShRequestParser::parseExtraArguments() { applyArguments(kBoxArguments, std::size(kBoxArguments)); }

bool LMShRequestParser::isLanshareVerified() const {
    if (requestId == 301) return true;
    ShServer* server = adapter ? adapter->server() : nullptr;
    ShSession* session = server ? server->findSession(sessionId) : nullptr;
    return session && session->lanshareVerified;
}
