/*
 * Writes and reads small delimited strings, maps enums and error codes through switches, and looks
 * up CDN names. Each parser depends on the exact separators its encoder writes, so the two must
 * change together. The conversions send unlisted values to a default answer instead of failing.
 * Apart from the CDN name table, which one mutex guards, the functions keep no state of their own.
 */
#include "vaz/vurozu-core/src/Streaming/ManifestUtilities.h"

#include "vaz/vurozu-core/src/Base/LexicalCast.h"
#include "vaz/vurozu-core/src/Base/StringFormatter.h"
#include "vaz/vurozu-core/src/Utilities/StringTokenizer.h"
#include "vaz/vurozu-core/src/ZADO/MediaEntities.h"
#include "vaz/vurozu-partners/src/Kernel/Mutex.h"

#include <map>
#include <vector>

namespace duzuraz::util {

using DURAdiroz::lexicalCast;
using DURAdiroz::StringFormatter;
using mediacontrol::IMediaControl;

namespace {

// The mutex guards the map; the reset, set and get functions each hold it for their whole access.
struct CdnNames {
    DURAdiroz::Mutex mutex;
    std::map<uint32_t, std::string> names;
};

// The table is made on the first call, and the language runs that initialisation once even if
// several threads arrive together.
CdnNames& cdnNames() {
    static CdnNames* table = new CdnNames;  // outlives every thread that may still name a CDN at exit
    return *table;
}

}  // namespace

// The profile is written as its decimal enum value, so profile 7 with id "abc" gives "7 abc". The
// id must hold no blank, because parseStreamKey splits on blanks and accepts two tokens only.
std::string ManifestUtilities::encodeStreamKey(const std::string& downloadableId, ContentProfile profile) {
    return StringFormatter::sformat("%d %s", static_cast<int>(profile), downloadableId.c_str());
}

bool ManifestUtilities::parseStreamKey(std::string& downloadableId, ContentProfile& profile, const std::string& key) {
    std::vector<std::string> tokens;
    StringTokenizer::tokenize(key, tokens, " ");
    // This check comes before the assignments, so a refused key changes neither output.
    if (tokens.size() != 2) return false;
    profile = static_cast<ContentProfile>(lexicalCast<int32_t, 10>(tokens[0]));
    downloadableId = tokens[1];
    return true;
}

std::string ManifestUtilities::encodeLanguage(const std::string& bcp47, const std::string& iso6391,
                                              const std::string& iso6392, const std::string& displayName) {
    // The blank after each inner bar turns an empty field into a one-blank token instead of an
    // empty one, which keeps the later fields in their positions for parseLanguage.
    return StringFormatter::sformat("%s| %s| %s| %s|", bcp47.c_str(), iso6391.c_str(), iso6392.c_str(),
                                    displayName.c_str());
}

std::string ManifestUtilities::encodeLanguage(const zado::LanguageEntity& language) {
    // The display name is optional; without one the last field is written empty.
    return encodeLanguage(language.getBcp47(), language.getIso6391(), language.getIso6392(),
                          language.getDisplayName() ? language.getDisplayName()->text() : std::string());
}

bool ManifestUtilities::parseLanguage(std::string& bcp47, std::string& iso6391, std::string& iso6392,
                                      std::string& displayName, const std::string& encoded) {
    std::vector<std::string> tokens;
    StringTokenizer::tokenize(encoded, tokens, "|");
    if (tokens.size() < 4) return false;
    bcp47 = tokens[0];
    // Each later field starts with the blank the encoder wrote; a lone blank is an empty field.
    std::string* outputs[] = {&iso6391, &iso6392, &displayName};
    for (size_t i = 0; i < 3; ++i) {
        const std::string& token = tokens[i + 1];
        // For "en| | eng| English|" the second token is a lone blank, so iso6391 keeps the
        // caller's value while iso6392 becomes "eng" and displayName "English".
        if (token == " ") continue;
        *outputs[i] = token.substr(1);
    }
    return true;
}

ase::ManifestTrack::Kind ManifestUtilities::convertAudioTrackType(IMediaControl::AudioTrackType type) {
    switch (type) {
    case IMediaControl::PRIMARY: return ase::ManifestTrack::KIND_PRIMARY;
    case IMediaControl::COMMENTARY: return ase::ManifestTrack::KIND_COMMENTARY;
    case IMediaControl::ASSISTIVE: return ase::ManifestTrack::KIND_ASSISTIVE;
    default: return ase::ManifestTrack::KIND_NONE;
    }
}

// Not a full inverse of the other overload: KIND_ALTERNATE and KIND_SUPPLEMENTARY both become
// UNKNOWN, which converts back to KIND_NONE.
IMediaControl::AudioTrackType ManifestUtilities::convertAudioTrackType(ase::ManifestTrack::Kind kind) {
    switch (kind) {
    case ase::ManifestTrack::KIND_PRIMARY: return IMediaControl::PRIMARY;
    case ase::ManifestTrack::KIND_COMMENTARY: return IMediaControl::COMMENTARY;
    case ase::ManifestTrack::KIND_ASSISTIVE: return IMediaControl::ASSISTIVE;
    default: return IMediaControl::UNKNOWN;
    }
}

std::string ManifestUtilities::encodePlaybackFailureMsg(int code, const std::string& message) {
    return StringFormatter::sformat("%d:%s", code, message.c_str());
}

void ManifestUtilities::parsePlaybackFailureMsg(int& code, std::string& message, const std::string& text) {
    // Only the first colon separates, so the message may hold colons itself: "5:a:b" gives code 5
    // and message "a:b".
    size_t colon = text.find(':');
    if (colon == std::string::npos) {
        code = DZErr_MC_DevicePlaybackError;
        message = text;
        return;
    }
    code = lexicalCast<int32_t, 10>(text.substr(0, colon));
    message = text.substr(colon + 1);
}

// Groups related engine codes under one client code. Codes not listed, -1 among them, become
// DZErr_Bad, so a new engine code needs a case here to be told apart.
DZErrors ManifestUtilities::convertASError(int code) {
    switch (code) {
    case 0: return DZErr_OK;
    case -2: return DZErr_NoMemory;
    case -3:
    case -54: return DZErr_NotFound;
    case -4: return DZErr_BadParameter;
    case -5: return DZErr_NotAllowed;
    case -6: return DZErr_DeadLock;
    case -7: return DZErr_InvalidAccess;
    case -9: return DZErr_NotImplemented;
    case -10:
    case -11:
    case -12: return DZErr_Pending;
    case -13:
    case -57:
    case -60:
    case -103: return DZErr_TimedOut;
    case -14: return DZErr_Interrupted;
    case -50:
    case -51:
    case -52:
    case -56:
    case -100:
    case -104: return DZErr_NetworkError;
    case -53: return DZErr_DNSTimedOut;
    case -55: return DZErr_ConnRefused;
    case -58:
    case -59: return DZErr_ConnReset;
    case -61:
    case -62:
    case -63:
    case -64:
    case -65:
    case -66: return DZErr_HTTPErrorCode;
    case -101: return DZErr_MC_HttpClientError;
    case -102: return DZErr_MC_HttpServerError;
    default: return DZErr_Bad;
    }
}

// Answers one representative engine code for each client code, so a round trip can change the
// number: -54 becomes DZErr_NotFound and returns as -3, and -103 becomes DZErr_TimedOut and
// returns as -13. Client codes without a case become -1.
int ManifestUtilities::convertDZErr(DZErrors code) {
    switch (code) {
    case DZErr_OK: return 0;
    case DZErr_NoMemory: return -2;
    case DZErr_NotImplemented: return -9;
    case DZErr_NotFound: return -3;
    case DZErr_BadParameter: return -4;
    case DZErr_DeadLock: return -6;
    case DZErr_InvalidAccess: return -7;
    case DZErr_Interrupted: return -14;
    case DZErr_TimedOut: return -13;
    // One-way: convertASError has no case for -17 and turns it into DZErr_Bad.
    case DZErr_ZADOStaleCredentials: return -17;
    case DZErr_NotAllowed: return -5;
    case DZErr_Pending: return -12;
    case DZErr_NetworkError: return -100;
    case DZErr_HTTPErrorCode: return -61;
    case DZErr_DNSTimedOut: return -53;
    case DZErr_ConnRefused: return -55;
    case DZErr_ConnReset: return -58;
    case DZErr_MC_HttpServerError: return -102;
    case DZErr_MC_HttpClientError: return -101;
    default: return -1;
    }
}

// After this, lookups answer the empty name until setCdnName enters the ids again.
void ManifestUtilities::resetCdnNames() {
    CdnNames& table = cdnNames();
    DURAdiroz::ScopedLock hold(table.mutex);
    table.names.clear();
}

// A second name for the same id replaces the first.
void ManifestUtilities::setCdnName(uint32_t cdnId, const std::string& name) {
    CdnNames& table = cdnNames();
    DURAdiroz::ScopedLock hold(table.mutex);
    table.names[cdnId] = name;
}

std::string ManifestUtilities::getCdnName(uint32_t cdnId) {
    CdnNames& table = cdnNames();
    DURAdiroz::ScopedLock hold(table.mutex);
    // The subscript may insert an entry, so even this lookup writes to the map and needs the lock.
    // The name is copied out before the lock is released, so the caller holds no reference into
    // the table.
    return table.names[cdnId];
}

}  // namespace duzuraz::util
