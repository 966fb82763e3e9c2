/*
 * Builds one list of content codes, each with its name and type, and looks codes up in it. The
 * list merges two sources: the rows of the property sub-tables come first, then the fixed table
 * supplies the codes that no row has listed. The fixed table also lends its type to rows that have
 * none of their own. The merge runs once, on first use, and both public functions work on that
 * same list.
 */
#include "mediacore/sharing/ShContentCodes.h"

#include "mediacore/library/LMDAAPPropertyTable.h"

#include <unordered_map>

namespace {

// One entry of the fixed table. An entry can serve twice: as the source of a missing type for a
// property row with the same code, and as a listing of its own when no row has listed that code.
struct FixedCode {
    // Four characters and the terminating zero, which is the array size codeOf accepts.
    const char code[5];
    const char* name;
    // Must not be 0, which makeCodes takes as "no type" and leaves out of the list.
    uint16_t type;
};

// The codes no property row names, and the types of the rows whose converter decides the width.
// A value of untagged bytes (the now-playing ids, the queue's item ids, a station's data, chapter
// data) is listed as text: a decoder keeps it whole instead of reading elements out of it.
constexpr FixedCode kFixedCodes[] = {
    // Item rows of no fixed type, at the width the box writes them.
    {"miid", "dmap.itemid", 5},
    {"mper", "dmap.persistentid", 7},
    {"mcti", "dmap.containeritemid", 5},
    {"mpco", "dmap.parentcontainerid", 5},
    {"mikd", "dmap.itemkind", 1},
    {"aeHC", "com.zelto.lumora.has-chapter-data", 1},
    {"aeCD", "com.zelto.lumora.flat-chapter-data", 9},
    {"aeml", "com.zelto.lumora.media-kind-listing", 12},
    {"aeAi", "com.zelto.lumora.adam-id", 7},
    // Frames of every answer.
    {"mstt", "dmap.status", 5},
    {"msts", "dmap.statusstring", 9},
    {"mlcl", "dmap.listing", 12},
    {"mlit", "dmap.listingitem", 12},
    {"mrco", "dmap.returnedcount", 5},
    {"mtco", "dmap.specifiedtotalcount", 5},
    {"muty", "dmap.updatetype", 1},
    {"mimc", "dmap.itemcount", 5},
    {"mdcl", "dmap.dictionary", 12},
    {"mshl", "dmap.sortingheaderlisting", 12},
    {"mshc", "dmap.sortingheaderchar", 3},
    {"mshi", "dmap.sortingheaderindex", 5},
    {"mshn", "dmap.sortingheadernumber", 5},
    {"merr", "dmap.error", 12},
    {"mers", "dmap.errorcode", 5},
    // The content codes themselves.
    {"mccr", "dmap.contentcodesresponse", 12},
    {"mcnm", "dmap.contentcodesnumber", 5},
    {"mcna", "dmap.contentcodesname", 9},
    {"mcty", "dmap.contentcodestype", 3},
    // Server information.
    {"msrv", "dmap.serverinforesponse", 12},
    {"mpro", "dmap.protocolversion", 11},
    {"apro", "daap.protocolversion", 11},
    {"minm", "dmap.itemname", 9},
    {"mstm", "dmap.timeoutinterval", 5},
    {"msdc", "dmap.databasescount", 5},
    {"mslr", "dmap.loginrequired", 1},
    {"msal", "dmap.supportsautologout", 1},
    {"mstc", "dmap.utctime", 10},
    {"msto", "dmap.utcoffset", 5},
    {"msed", "dmap.supportsedit", 1},
    {"msup", "dmap.supportsupdate", 1},
    {"mspi", "dmap.supportspersistentids", 1},
    {"msex", "dmap.supportsextensions", 1},
    {"msbr", "dmap.supportsbrowse", 1},
    {"msqy", "dmap.supportsquery", 1},
    {"msix", "dmap.supportsindex", 1},
    {"mscu", "dmap.servercapabilities", 7},
    {"aeSV", "com.zelto.lumora.music-sharing-version", 5},
    {"aeFP", "com.zelto.lumora.req-fplay", 1},
    {"aeFR", "com.zelto.lumora.fr", 1},
    {"aeSX", "com.zelto.lumora.supported-extensions", 7},
    {"atSV", "com.zelto.tapdeck.sharing-version", 5},
    {"ated", "daap.supportsextradata", 3},
    {"asgr", "daap.supportsgroups", 3},
    {"asse", "daap.serverextensions", 7},
    // Login, updates, resolving.
    {"mlog", "dmap.loginresponse", 12},
    {"mlid", "dmap.sessionid", 5},
    {"mupd", "dmap.updateresponse", 12},
    {"musr", "dmap.serverrevision", 5},
    {"arsv", "daap.resolve", 12},
    {"arif", "daap.resolveinfo", 12},
    // Databases and their listings.
    {"avdb", "daap.serverdatabases", 12},
    {"mdbk", "dmap.databasekind", 7},
    {"aeCs", "com.zelto.lumora.cloud-library-status", 5},
    {"adbs", "daap.databasesongs", 12},
    {"aply", "daap.databaseplaylists", 12},
    {"apso", "daap.playlistsongs", 12},
    {"abro", "daap.databasebrowse", 12},
    {"agal", "daap.albumgrouping", 12},
    {"agar", "daap.artistgrouping", 12},
    {"aeRf", "com.zelto.lumora.is-radio-folder", 1},
    // Control prompts.
    {"cmcp", "dmcp.controlprompt", 12},
    {"cmce", "dmcp.controlpromptentryname", 9},
    {"cmcv", "dmcp.controlpromptentryvalue", 9},
    {"cmca", "dmcp.controlpromptentryattributes", 9},
    // Remote control: the control interface, properties and play status.
    {"caci", "dacp.controlint", 12},
    {"cmik", "dmcp.keyboardinput", 1},
    {"cmpr", "dmcp.protocolversion", 11},
    {"capr", "dacp.protocolversion", 11},
    {"atCV", "com.zelto.tapdeck.control-version", 11},
    {"cmsp", "dmcp.supportsplaystatus", 1},
    {"cmsb", "dmcp.supportsbrowse", 1},
    {"cmsv", "dmcp.supportsvolume", 1},
    {"cmsc", "dmcp.supportscontrolprompts", 1},
    {"cass", "dacp.supportsspeakers", 1},
    {"caov", "dacp.supportsoverride", 1},
    {"casu", "dacp.su", 1},
    {"ceSG", "com.zelto.lumora.supports-merrow", 1},
    {"ceDR", "com.zelto.lumora.supports-directional-remote", 1},
    {"cmrl", "dmcp.supportsremotelogin", 1},
    {"ceSX", "com.zelto.lumora.control-extensions", 7},
    {"cmgt", "dmcp.getpropertyresponse", 12},
    {"cmst", "dmcp.playstatus", 12},
    {"cmsr", "dmcp.serverrevision", 5},
    {"caps", "dacp.playerstate", 1},
    {"cash", "dacp.shufflestate", 1},
    {"carp", "dacp.repeatstate", 1},
    {"cafs", "dacp.fullscreen", 1},
    {"cafe", "dacp.fullscreenenabled", 1},
    {"cavs", "dacp.visualizer", 1},
    {"cave", "dacp.visualizerenabled", 1},
    {"cavc", "dacp.volumecontrollable", 1},
    {"caas", "dacp.availableshufflestates", 5},
    {"caar", "dacp.availablerepeatstates", 5},
    {"cmvo", "dmcp.volume", 5},
    {"canp", "dacp.nowplaying", 9},
    {"capl", "dacp.nowplayingpersistentids", 9},
    {"cann", "dacp.nowplayingname", 9},
    {"cana", "dacp.nowplayingartist", 9},
    {"canl", "dacp.nowplayingalbum", 9},
    {"cang", "dacp.nowplayinggenre", 9},
    {"cant", "dacp.remainingtime", 5},
    {"cast", "dacp.tracklength", 5},
    {"cmmk", "dmcp.mediakind", 5},
    {"cmbd", "dmcp.sourcelibraryname", 9},
    {"cmbs", "dmcp.sourceservicename", 9},
    {"cmbt", "dmcp.sourceservicetype", 9},
    {"cmbm", "dmcp.sourcemachine", 9},
    {"cmbr", "dmcp.sourcesrevision", 5},
    {"cmbu", "dmcp.sourcesupdate", 12},
    {"casc", "dacp.supportscues", 1},
    {"caks", "dacp.likedstate", 1},
    {"aels", "com.zelto.lumora.liked-state", 1},
    {"aelb", "com.zelto.lumora.likes-enabled", 1},
    {"aead", "com.zelto.lumora.is-advertisement", 1},
    {"ceGS", "com.zelto.lumora.genius-seedable", 1},
    {"ceNR", "com.zelto.lumora.now-playing-radio-station", 9},
    {"ceSD", "com.zelto.lumora.station-data", 9},
    {"ceMQ", "com.zelto.lumora.hand-queued", 1},
    {"ceNQ", "com.zelto.lumora.hand-queued-count", 5},
    {"ceQA", "com.zelto.lumora.queue-available", 1},
    {"ceQu", "com.zelto.lumora.queue-upcoming", 1},
    // The play queue's contents.
    {"ceQR", "com.zelto.lumora.playqueue-contents-response", 12},
    {"ceQS", "com.zelto.lumora.playqueue-section", 12},
    {"ceQI", "com.zelto.lumora.playqueue-position", 5},
    {"ceQi", "com.zelto.lumora.playqueue-section-first", 5},
    {"ceQm", "com.zelto.lumora.playqueue-section-count", 5},
    {"ceQk", "com.zelto.lumora.playqueue-section-kind", 5},
    {"ceQh", "com.zelto.lumora.playqueue-section-title", 9},
    {"ceQl", "com.zelto.lumora.playqueue-section-subtitle", 9},
    {"ceQn", "com.zelto.lumora.playqueue-item-name", 9},
    {"ceQr", "com.zelto.lumora.playqueue-item-artist", 9},
    {"ceQa", "com.zelto.lumora.playqueue-item-album", 9},
    {"ceQg", "com.zelto.lumora.playqueue-item-genre", 9},
    {"ceQs", "com.zelto.lumora.playqueue-item-ids", 9},
    {"ceQL", "com.zelto.lumora.playqueue-item-persistent-ids", 9},
    {"canv", "dacp.source-service-name", 9},
    {"cany", "dacp.source-service-type", 9},
};

// Taking the array by reference fixes its size at compile time, so a literal that is not four
// characters long does not compile here.
LMFourCharCode codeOf(const char (&text)[5]) { return LMFourCC(text); }

// The order of the two passes decides which source wins. If a property row has the code of a fixed
// entry, the row's name is listed, with the row's own type when that is not 0. Say a row carries
// the code "miid" with type 0: it is listed under the row's name with type 5 from the fixed table,
// and the fixed entry's own name is then turned away as a duplicate.
std::vector<ShContentCode> makeCodes() {
    std::unordered_map<LMFourCharCode, const FixedCode*> fixed;
    // The map points into kFixedCodes, which lives as long as the program, so nothing is copied.
    // For a repeated code, emplace keeps the first entry.
    for (const FixedCode& entry : kFixedCodes) fixed.emplace(codeOf(entry.code), &entry);
    std::vector<ShContentCode> codes;
    std::unordered_map<LMFourCharCode, bool> listed;
    auto add = [&](LMFourCharCode code, const std::string& name, uint16_t type) {
        // The checks run left to right, and a code is marked as listed only once its code and type
        // are both nonzero. A row without a type therefore does not block a later row with the
        // same code. Among usable entries the first one wins, which keeps each code unique in the
        // list.
        if (code == 0 || type == 0 || !listed.emplace(code, true).second) return;
        codes.push_back({code, name, type});
    };
    // Sub-tables are numbered from 1, so the last number is included in the loop.
    for (uint32_t subTable = 1; subTable <= kLMDAAPSubTableCount; ++subTable) {
        // Starting at 0 makes the loop below do nothing unless the lookup sets a count.
        uint32_t count = 0;
        const LMDAAPPropertyRow* rows = LMDAAPPropertySubTable(subTable, &count);
        for (uint32_t i = 0; i < count; ++i) {
            const LMDAAPPropertyRow& row = rows[i];
            uint16_t type = uint16_t(LMDAAPRowType(row));
            // Type 0 means the row does not settle the width itself, so the fixed table is asked.
            // If that has no entry either, the type stays 0 and `add` skips the row.
            if (type == 0) {
                auto found = fixed.find(row.dmapCode);
                if (found != fixed.end()) type = found->second->type;
            }
            add(row.dmapCode, row.name, type);
        }
    }
    // Runs after all the rows, so it fills gaps and replaces nothing. Put first, it would make the
    // fixed names and types win over those of the rows.
    for (const FixedCode& entry : kFixedCodes) add(codeOf(entry.code), entry.name, entry.type);
    return codes;
}

}  // namespace

// The list is not changed after it is built, so references and pointers to its entries stay valid
// while the program runs, and callers may keep them.
const std::vector<ShContentCode>& ShContentCodes() {
    // A local static is initialised on the first call, and C++ makes other threads that arrive
    // meanwhile wait until it is complete. Later calls just return the finished list.
    static const std::vector<ShContentCode> codes = makeCodes();
    return codes;
}

// Scans the list from the front, building it first if this is the first use. Codes are unique in
// it, so the first match is the only one. The result points into the shared list and is not the
// caller's to free.
const ShContentCode* ShFindContentCode(LMFourCharCode code) {
    for (const ShContentCode& entry : ShContentCodes())
        if (entry.code == code) return &entry;
    // Also the answer for a property row's code that found no type in either source, since such a
    // code was never listed. Callers have to check for null before using the name or type.
    return nullptr;
}
