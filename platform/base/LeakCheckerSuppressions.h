#pragma once

// Included by exactly one source file of each program (its main), so that the sanitizer build's
// leak checker ignores system libraries that keep process-long caches it cannot see as reachable.
// Our own code's leaks still show.
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char* __lsan_default_suppressions() {
    return
        // fontconfig: matched font sets and patterns cached for the life of the process.
        "leak:libfontconfig.so\n"
        // SDL's video start-up talks to the session bus, whose connection lives until exit.
        "leak:libdbus-1.so\n"
        "leak:libSDL2\n"
        // The JavaScript engine keeps process-wide tables (atoms, JIT stubs) until exit.
        "leak:libjavascriptcoregtk\n"
        // GLib's load-time set-up allocates tables for the life of the process; its frames carry
        // no frame pointers, so the leak checker sees no more of the stack than GLib itself.
        "leak:libglib-2.0.so\n";
}
#endif
