#pragma once

// Included by exactly one source file of each program (its main, or a fuzz target's entry), so
// that the sanitizer build's leak checker ignores system libraries that keep process-long caches
// it cannot see as reachable.
// Our own code's leaks still show.
// GCC says it builds with AddressSanitizer by a macro, clang (the fuzz targets) by a feature.
#if defined(__SANITIZE_ADDRESS__)
#define VIMMERA_LEAK_CHECKED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VIMMERA_LEAK_CHECKED 1
#endif
#endif

#if defined(VIMMERA_LEAK_CHECKED)
extern "C" const char* __lsan_default_suppressions() {
    return
        // libfontconfig: matched font sets and patterns cached for the life of the process.
        "leak:libfontconfig.so\n"
        // libdbus: SDL's video start-up talks to the session bus, whose connection lives until exit.
        "leak:libdbus-1.so\n"
        // SDL2: what that start-up allocates on the bus's behalf (its D-Bus and input helpers) is
        // kept with the connection until exit.
        "leak:libSDL2\n"
        // The JavaScript engine (javascriptcoregtk) keeps process-wide tables (atoms, JIT stubs)
        // until exit.
        "leak:libjavascriptcoregtk\n"
        // libglib: once its quark table outgrows a block (the media framework's plug-ins name
        // thousands), the old block is kept, never freed, so that lookups need no lock. The
        // allocation's stack ends inside glib, which has no frame pointers to follow further.
        "leak:libglib-2.0.so\n"
        // libgstreamer: GStreamer's registry and plugin caches, and the main context of the audio
        // thread, live for the process.
        "leak:libgstreamer-1.0.so\n"
        // libsrt: the SRT library a GStreamer plug-in links sets up its process-wide state when the
        // registry loads the plug-in, and keeps it until exit.
        "leak:libsrt-gnutls.so\n";
}
#endif
