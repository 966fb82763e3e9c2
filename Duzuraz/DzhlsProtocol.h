#pragma once

// The local "dzhls" playlist scheme the player reads a title's playlists from. Registration is
// idempotent; what answers the requests comes with the playback manager's playlist serving, so
// for now this keeps whether the scheme is registered.
class DzhlsProtocol {
public:
    static void registerProtocol();
    static void unregisterProtocol();
    static bool isRegistered();
    // Accepted and ignored.
    static void setDebug(bool debug) {}

    // Tests: how many times the scheme was registered and unregistered in this process.
    static int registrationsForTesting();
    static int unregistrationsForTesting();
};
