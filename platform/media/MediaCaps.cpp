/*
 * Maps GStreamer caps to short media type and format codes, and asks for and copies out raw video
 * frames. The codes are read from the first structure of the caps alone; null or empty caps give
 * "". newFrameCaps() and copyFramePixels() belong together, since the copy takes four bytes a
 * pixel from plane 0.
 */
#include "platform/media/MediaCaps.h"

#include <gst/gst.h>
#include <gst/video/video.h>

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
        // gst_structure_get_int() leaves its target alone when the field is missing, so caps
        // without a layer give ".mp3", while layer 2 gives ".mp2".
        int layer = 3;
        gst_structure_get_int(s, "layer", &layer);
        return layer == 3 ? ".mp3" : ".mp" + std::to_string(layer);
    }
    // Names must match in full. Codes are four characters long, hence the trailing space in "raw
    // ", "ass " and "ssa ".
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

GstCaps* newFrameCaps() {
    // Bytes B, G, R, A read as a little-endian word, and A, R, G, B read as a big-endian one, both
    // give 0xAARRGGBB.
    return gst_caps_from_string(G_BYTE_ORDER == G_LITTLE_ENDIAN ? "video/x-raw,format=BGRA" : "video/x-raw,format=ARGB");
}

bool copyFramePixels(GstSample* sample, int* width, int* height, std::vector<uint32_t>* pixels) {
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample))) return false;
    GstVideoFrame frame;
    if (!gst_video_frame_map(&frame, &info, gst_sample_get_buffer(sample), GST_MAP_READ)) return false;
    *width = GST_VIDEO_INFO_WIDTH(&info);
    *height = GST_VIDEO_INFO_HEIGHT(&info);
    pixels->resize(size_t(*width) * size_t(*height));
    const auto* data = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&frame, 0));
    int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&frame, 0);
    // Copied row by row because the stride may be longer than the visible row: at width 100, row 2
    // goes to word 200 of the output but comes from byte 2 * stride of the frame.
    for (int y = 0; y < *height; ++y)
        std::memcpy(pixels->data() + size_t(y) * size_t(*width), data + size_t(y) * size_t(stride), size_t(*width) * 4);
    gst_video_frame_unmap(&frame);
    return true;
}

}  // namespace pf
