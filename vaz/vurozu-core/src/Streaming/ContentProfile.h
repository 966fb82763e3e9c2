#pragma once

#include <cstdint>
#include <string>

namespace duzuraz {

// What a stream is encoded as: video 1 to 22, audio 0x6001 to 0x600F, text 0xC001 to 0xC004.
enum ContentProfile : int32_t {
    CONTENT_PROFILE_NONE = -1,
    VIDEO_WMV3 = 1,
    VIDEO_VC1AP_2 = 2,
    VIDEO_VC1AP_3 = 3,
    VIDEO_MP4V_4 = 4,
    VIDEO_MP4V_5 = 5,
    VIDEO_AVC_BASELINE_30 = 6,
    VIDEO_AVC_MAIN_30 = 7,
    VIDEO_AVC_MAIN_31 = 8,
    VIDEO_AVC_MAIN_40 = 9,
    VIDEO_AVC_BASELINE_30_DASH = 10,
    VIDEO_AVC_MAIN_30_DASH = 11,
    VIDEO_AVC_MAIN_31_DASH = 12,
    VIDEO_AVC_MAIN_40_DASH = 13,
    MUXED_AVC_BASELINE_HEAAC = 14,
    MUXED_HEAAC_ID3 = 15,
    MUXED_AVC_MAIN_30_HEAAC = 16,
    MUXED_AVC_MAIN_31_HEAAC = 17,
    MUXED_AVC_MAIN_30_DD51 = 18,
    MUXED_AVC_MAIN_31_DD51 = 19,
    VIDEO_AVC_MAIN_30_M2TS = 20,
    VIDEO_AVC_MAIN_31_M2TS = 21,
    VIDEO_AVC_MAIN_40_M2TS = 22,

    AUDIO_WMA2_1 = 0x6001,
    AUDIO_WMA2_2 = 0x6002,
    AUDIO_OGG_VORBIS_3 = 0x6003,
    AUDIO_DDPLUS_51_ASF = 0x6004,
    AUDIO_DDPLUS_51_PIFF = 0x6005,
    AUDIO_HEAAC_2_PIFF = 0x6006,
    AUDIO_OGG_VORBIS_7 = 0x6007,
    AUDIO_DDPLUS_51_DASH = 0x6008,
    AUDIO_HEAAC_2_DASH = 0x6009,
    AUDIO_HEAAC_2_A = 0x600A,
    AUDIO_HEAAC_2_ELEM = 0x600B,
    AUDIO_DD_51_ELEM = 0x600C,
    AUDIO_HEAAC_2_M2TS = 0x600D,
    AUDIO_DD_51_M2TS = 0x600E,
    AUDIO_DD_51_DASH = 0x600F,

    TEXT_SIMPLESDH = 0xC001,
    TEXT_WEBVTT_LS_SDH = 0xC002,
    TEXT_WEBVTT_LSSDH_VELORN = 0xC003,
    TEXT_WEBVTT_LSSDH_VELORN8 = 0xC004,
};

namespace util {

// The service name of each profile, and the MIME type and codec string its streams carry.
// Unknown names give CONTENT_PROFILE_NONE, unknown profiles empty texts.
ContentProfile stringToProfile(const std::string& name);
std::string profileToString(ContentProfile profile);
std::string profileToMimeType(ContentProfile profile);
std::string profileToMimeCodec(ContentProfile profile);

}  // namespace util

}  // namespace duzuraz
