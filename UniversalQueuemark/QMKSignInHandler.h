#pragma once

#include <atomic>

// Signs the active store account in again when the service answered 401. The watch-list client
// never starts a sign-in itself: start-up installs a handler (signing in with the password the box
// keeps for the account), tests install a double, and without one a 401 is the request's answer.
class QMKSignInHandler {
public:
    virtual ~QMKSignInHandler() = default;
    // Blocks the calling thread (never the main one) until the user answered or `timeout`
    // seconds passed; true only when the account is signed in again.
    virtual bool signInActiveAccount(double timeout) = 0;

    static QMKSignInHandler* shared() { return slot().load(); }
    // Not owned; null removes it.
    static void setShared(QMKSignInHandler* handler) { slot().store(handler); }

private:
    static std::atomic<QMKSignInHandler*>& slot() {
        static std::atomic<QMKSignInHandler*> handler{nullptr};
        return handler;
    }
};
