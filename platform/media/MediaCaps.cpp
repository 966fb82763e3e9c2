#include "platform/media/MediaCaps.h"

#include <gst/gst.h>

#include <cstring>

namespace pf {

namespace {

const GstStructure* first(const GstCaps* caps) {
    return caps && gst_caps_get_size(caps) > 0 ? gst_caps_get_structure(caps, 0) : nullptr;
}

}  // namespace

std::string mediaTypeForCaps(const GstCaps* caps) {
    const GstStructure* s = first(caps);
    if (!s) return "";
    const char* name = gst_structure_get_name(s);
    if (g_str_has_prefix(name, "audio/")) return "soun";
    if (g_str_has_prefix(name, "video/") || g_str_has_prefix(name, "image/")) return "vide";
    if (g_str_has_prefix(name, "text/") || g_str_has_prefix(name, "application/x-subtitle") ||
        !std::strcmp(name, "subpicture/x-dvb") || !std::strcmp(name, "subpicture/x-pgs"))
        return "sbtl";
    return "";
}

std::string formatSubTypeForCaps(const GstCaps* caps) {
    const GstStructure* s = first(caps);
    if (!s) return "";
    std::string name = gst_structure_get_name(s);
    int version = 0;
    if (name == "audio/mpeg") {
        gst_structure_get_int(s, "mpegversion", &version);
        if (version == 2 || version == 4) return "mp4a";
        int layer = 3;
        gst_structure_get_int(s, "layer", &layer);
        return layer == 3 ? ".mp3" : ".mp" + std::to_string(layer);
    }
    static const struct {
        const char* caps;
        const char* code;
    } table[] = {
        {"audio/x-ac3", "ac-3"},   {"audio/x-eac3", "ec-3"},     {"audio/x-alac", "alac"},
        {"audio/x-flac", "fLaC"},  {"audio/x-opus", "Opus"},     {"audio/x-raw", "lpcm"},
        {"video/x-h264", "avc1"},  {"video/x-h265", "hvc1"},     {"video/x-vp9", "vp09"},
        {"video/x-av1", "av01"},   {"video/x-raw", "raw "},      {"video/mpeg", "mp4v"},
        {"text/x-raw", "tx3g"},    {"application/x-subtitle-vtt", "wvtt"},
        {"application/x-ass", "ass "}, {"application/x-ssa", "ssa "},
    };
    for (const auto& row : table)
        if (name == row.caps) return row.code;
    return "";
}

}  // namespace pf
