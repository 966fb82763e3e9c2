/*
 * Translates between content profiles, their service names and the MIME type and codec of their
 * streams, all from one constant table. Looking up by name scans the name column, while the three
 * functions that start from a profile share findRow and each return one column. The first matching
 * row wins, so profiles and names must stay unique in the table. MIME types and codecs do repeat,
 * so neither identifies a profile.
 */
#include "vaz/vurozu-core/src/Streaming/ContentProfile.h"

namespace duzuraz::util {

namespace {

// One row of the table. The texts must not be null, because the lookups turn them into
// std::string.
struct ProfileRow {
    ContentProfile profile;
    // Used in both directions. A numbered name carries the enum value in decimal: AUDIO_HEAAC_2_A
    // is 0x600A, hence "profile-24586".
    const char* name;
    // Returned exactly as written: the Ogg rows end in "codec=" with no value, and their codec is
    // found only in the next column.
    const char* mimeType;
    // A single codec even for muxed profiles: MUXED_AVC_MAIN_30_HEAAC gives only its video codec.
    // The last two digits of an "avc1" string are the level in hexadecimal, so 1E is 30, level
    // 3.0.
    const char* codec;
};

// Rows whose service name is not yet known to the box are named "profile-" and their number, so
// that they still travel to and from the service; only this table changes when the names are
// supplied.
constexpr ProfileRow kProfiles[] = {
    {VIDEO_WMV3, "profile-1", "video/wmv3", "wmv3"},
    {VIDEO_VC1AP_2, "profile-2", "video/vc1ap", "vc1ap"},
    {VIDEO_VC1AP_3, "profile-3", "video/vc1ap", "vc1ap"},
    {VIDEO_MP4V_4, "profile-4", "video/mp4", "mp4v.20"},
    {VIDEO_MP4V_5, "profile-5", "video/mp4", "mp4v.20"},
    {VIDEO_AVC_BASELINE_30, "profile-6", "video/x-zide-mp4", "avc1.42001E"},
    {VIDEO_AVC_MAIN_30, "profile-7", "video/x-zide-mp4", "avc1.4D021E"},
    {VIDEO_AVC_MAIN_31, "profile-8", "video/x-zide-mp4", "avc1.4D021F"},
    {VIDEO_AVC_MAIN_40, "profile-9", "video/x-zide-mp4", "avc1.4D0228"},
    {VIDEO_AVC_BASELINE_30_DASH, "profile-10", "video/x-zide-mp4", "avc1.42001E"},
    {VIDEO_AVC_MAIN_30_DASH, "profile-11", "video/x-zide-mp4", "avc1.4D021E"},
    {VIDEO_AVC_MAIN_31_DASH, "profile-12", "video/x-zide-mp4", "avc1.4D021F"},
    {VIDEO_AVC_MAIN_40_DASH, "profile-13", "video/x-zide-mp4", "avc1.4D0228"},
    {MUXED_AVC_BASELINE_HEAAC, "profile-14", "muxed/mpeg", "avc1.42001E"},
    {MUXED_HEAAC_ID3, "profile-15", "muxed/mpeg", "mp4a.40.2"},
    {MUXED_AVC_MAIN_30_HEAAC, "profile-16", "muxed/mpeg", "avc1.4D021E"},
    {MUXED_AVC_MAIN_31_HEAAC, "profile-17", "muxed/mpeg", "avc1.4D021F"},
    {MUXED_AVC_MAIN_30_DD51, "profile-18", "muxed/mpeg", "avc1.4D021E"},
    {MUXED_AVC_MAIN_31_DD51, "profile-19", "muxed/mpeg", "avc1.4D021F"},
    {VIDEO_AVC_MAIN_30_M2TS, "profile-20", "video/mpeg", "avc1.4D021E"},
    {VIDEO_AVC_MAIN_31_M2TS, "profile-21", "video/mpeg", "avc1.4D021F"},
    {VIDEO_AVC_MAIN_40_M2TS, "profile-22", "video/mpeg", "avc1.4D4028"},

    {AUDIO_WMA2_1, "profile-24577", "audio/wma2", "wma2"},
    {AUDIO_WMA2_2, "profile-24578", "audio/wma2", "wma2"},
    {AUDIO_OGG_VORBIS_3, "profile-24579", "audio/ogg;codec=", "ovrb"},
    {AUDIO_DDPLUS_51_ASF, "ddplus-5.1-asf", "audio/mp4", "ec-3"},
    {AUDIO_DDPLUS_51_PIFF, "ddplus-5.1-piff", "audio/mp4", "ec-3"},
    {AUDIO_HEAAC_2_PIFF, "heaac-2-piff", "audio/mp4", "mp4a.40.2"},
    {AUDIO_OGG_VORBIS_7, "profile-24583", "audio/ogg;codec=", "ovrb"},
    {AUDIO_DDPLUS_51_DASH, "ddplus-5.1-dash", "audio/mp4", "ec-3"},
    {AUDIO_HEAAC_2_DASH, "heaac-2-dash", "audio/mp4", "mp4a.40.2"},
    {AUDIO_HEAAC_2_A, "profile-24586", "audio/mp4", "mp4a.40.2"},
    {AUDIO_HEAAC_2_ELEM, "heaac-2-elem", "audio/mpeg", "mp4a.40.2"},
    {AUDIO_DD_51_ELEM, "dd-5.1-elem", "audio/mpeg", "ac-3"},
    {AUDIO_HEAAC_2_M2TS, "heaac-2-m2ts", "audio/mpeg", "mp4a.40.2"},
    {AUDIO_DD_51_M2TS, "dd-5.1-m2ts", "audio/mpeg", "ac-3"},
    {AUDIO_DD_51_DASH, "dd-5.1-dash", "audio/mp4", "ac-3"},

    {TEXT_SIMPLESDH, "simplesdh", "text/simplesdh", "simplesdh"},
    {TEXT_WEBVTT_LS_SDH, "webvtt-ls-sdh", "text/webvtt-ls-sdh", "webvtt-ls-sdh"},
    {TEXT_WEBVTT_LSSDH_VELORN, "webvtt-lssdh-velorn", "text/webvtt-lssdh-velorn", "webvtt-lssdh-velorn"},
    {TEXT_WEBVTT_LSSDH_VELORN8, "webvtt-lssdh-velorn8", "text/webvtt-lssdh-velorn8", "webvtt-lssdh-velorn8"},
};

// The row returned lives in the constant table, so the pointer stays good for the whole run. Null
// means the profile has no row, as with CONTENT_PROFILE_NONE.
const ProfileRow* findRow(ContentProfile profile) {
    for (const ProfileRow& row : kProfiles)
        if (row.profile == profile) return &row;
    return nullptr;
}

}  // namespace

// Names must match exactly, including case. An empty name matches no row, so the empty text
// profileToString gives for an unknown profile comes back as CONTENT_PROFILE_NONE.
ContentProfile stringToProfile(const std::string& name) {
    for (const ProfileRow& row : kProfiles)
        if (name == row.name) return row.profile;
    return CONTENT_PROFILE_NONE;
}

std::string profileToString(ContentProfile profile) {
    const ProfileRow* row = findRow(profile);
    return row ? row->name : "";
}

// Profiles may share a result: VIDEO_AVC_MAIN_30 and VIDEO_AVC_MAIN_30_DASH have the same type and
// codec, and only their names tell them apart.
std::string profileToMimeType(ContentProfile profile) {
    const ProfileRow* row = findRow(profile);
    return row ? row->mimeType : "";
}

std::string profileToMimeCodec(ContentProfile profile) {
    const ProfileRow* row = findRow(profile);
    return row ? row->codec : "";
}

}  // namespace duzuraz::util
