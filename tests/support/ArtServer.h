/*
 * Answers picture requests from an in-memory map through a LoopbackHTTPServer, whose connection
 * threads run the handler while the test thread changes the map. Both sides take `mutex`; a
 * request for a held path sleeps on `releasedOrStopping` until release() or the destructor wakes
 * it. To have a path's first request wait, call hold() before the client asks.
 */
#pragma once

#include "platform/base/Value.h"
#include "tests/support/LoopbackHTTPServer.h"

#include <condition_variable>
#include <map>
#include <mutex>
#include <set>
#include <string>

namespace vtest {

// Serves pictures by path on 127.0.0.1; anything else is a 404. A held path answers only once
// it is released, and never if it is not.
class ArtServer {
public:
    ArtServer()
        : server([this](const HTTPRequestRecord& request) {
              std::unique_lock lock(mutex);
              HTTPReply reply;
              if (held.count(request.target)) {
                  // Every waiting path shares this one condition variable, so a wake-up for
                  // another path finds its own path still held and sleeps on. The lookup comes
                  // after the wait, so a body served during the hold is the one sent.
                  releasedOrStopping.wait(lock, [&] { return !held.count(request.target) || stopping; });
                  if (stopping) {
                      reply.hang = true;
                      return reply;
                  }
              }
              auto it = bodies.find(request.target);
              if (it == bodies.end()) {
                  reply.status = 404;
                  reply.body = "missing";
              } else {
                  reply.body = it->second;
              }
              return reply;
          }) {}
    // Wakes the held handlers before the members go: the server's destructor joins the threads
    // they run on and would otherwise wait forever.
    ~ArtServer() {
        {
            std::lock_guard lock(mutex);
            stopping = true;
        }
        releasedOrStopping.notify_all();
    }
    void serve(const std::string& path, const pf::Bytes& body) {
        std::lock_guard lock(mutex);
        bodies[path] = std::string(body.begin(), body.end());
    }
    void remove(const std::string& path) {
        std::lock_guard lock(mutex);
        bodies.erase(path);
    }
    void hold(const std::string& path) {
        std::lock_guard lock(mutex);
        held.insert(path);
    }
    void release(const std::string& path) {
        {
            std::lock_guard lock(mutex);
            held.erase(path);
        }
        releasedOrStopping.notify_all();
    }
    std::string url(const std::string& path) const { return server.url(path); }
    // Compares the whole target, query included. A held request already counts, since the server
    // records it before calling the handler.
    size_t requestsFor(const std::string& path) const {
        size_t count = 0;
        for (const auto& request : server.requests()) count += request.target == path;
        return count;
    }

    std::mutex mutex;
    std::map<std::string, std::string> bodies;
    std::set<std::string> held;
    std::condition_variable releasedOrStopping;
    bool stopping = false;
    // Declared last, so destroyed first: its threads use the members above until they are joined.
    LoopbackHTTPServer server;
};

}  // namespace vtest
