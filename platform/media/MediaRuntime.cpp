#include "platform/media/MediaRuntime.h"

#include "platform/media/MediaSourceElement.h"

#include "platform/services/KRXLog.h"

#include <glob.h>
#include <sys/stat.h>
#include <unistd.h>

#include <gst/gst.h>

#include <cstdlib>
#include <memory>
#include <thread>

namespace pf {

MediaRuntime& MediaRuntime::shared() {
    static MediaRuntime* runtime = new MediaRuntime;  // lives until exit, with its thread
    return *runtime;
}

MediaRuntime::MediaRuntime() {
    gst_init(nullptr, nullptr);
    registerMediaSourceElement();
    _audioSinkName = chooseAudioSink();
    if (GstElement* probe = gst_element_factory_make(_audioSinkName.c_str(), nullptr)) {
        if (GstPad* pad = gst_element_get_static_pad(probe, "sink")) {
            GstCaps* template_ = gst_pad_get_pad_template_caps(pad);
            GstCaps* ac3 = gst_caps_from_string("audio/x-ac3");
            // A null sink takes anything, which says nothing about a real output.
            _acceptsAC3 = _audioSinkName != "fakesink" && !gst_caps_is_any(template_) &&
                          gst_caps_can_intersect(template_, ac3);
            gst_caps_unref(ac3);
            gst_caps_unref(template_);
            gst_object_unref(pad);
        }
        gst_object_unref(probe);
    }
    _context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(_context, FALSE);
    std::thread([context = _context, loop] {
        g_main_context_push_thread_default(context);
        g_main_loop_run(loop);
    }).detach();
}

namespace {

bool isSocket(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISSOCK(info.st_mode);
}

// Whether this machine has anything a sound could come out of: a sound server's socket or a
// playback device of a sound card. Without either, asking the automatic sink to open one only
// has every sound library on the way print its failure to the terminal.
bool soundOutputExists() {
    if (const char* server = std::getenv("PULSE_SERVER"); server && *server) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::string folder = runtime && *runtime ? runtime : "/run/user/" + std::to_string(getuid());
    if (isSocket(folder + "/pulse/native") || isSocket(folder + "/pipewire-0")) return true;
    glob_t found{};
    bool device = glob("/dev/snd/pcmC*D*p", 0, nullptr, &found) == 0 && found.gl_pathc > 0;
    globfree(&found);
    return device;
}

}  // namespace

std::string MediaRuntime::chooseAudioSink() {
    if (const char* named = std::getenv("VIMMERA_AUDIO_SINK"); named && *named) return named;
    if (std::getenv("VIMMERA_TEST")) return "fakesink";
    if (!soundOutputExists()) {
        _KRXLog(5, kKRXSystemLog, "sound: no sound device or sound server on this machine, sound is off");
        return "fakesink";
    }
    // A machine without a sound device cannot bring the automatic sink to READY.
    GstElement* probe = gst_element_factory_make("autoaudiosink", nullptr);
    if (!probe) return "fakesink";
    bool usable = gst_element_set_state(probe, GST_STATE_READY) != GST_STATE_CHANGE_FAILURE;
    gst_element_set_state(probe, GST_STATE_NULL);
    gst_object_unref(probe);
    return usable ? "autoaudiosink" : "fakesink";
}

void MediaRuntime::invoke(std::function<void()> work) {
    auto* job = new std::function<void()>(std::move(work));
    g_main_context_invoke_full(
        _context, G_PRIORITY_DEFAULT,
        [](gpointer data) -> gboolean {
            (*static_cast<std::function<void()>*>(data))();
            return G_SOURCE_REMOVE;
        },
        job, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
}

GstElement* MediaRuntime::makeAudioSink(bool realTime) const {
    GstElement* sink = gst_element_factory_make(_audioSinkName.c_str(), nullptr);
    if (!sink) sink = gst_element_factory_make("fakesink", nullptr);
    if (sink && _audioSinkName == "fakesink")
        g_object_set(sink, "sync", realTime ? TRUE : FALSE, nullptr);
    return sink;
}

}  // namespace pf
