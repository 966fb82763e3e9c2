#pragma once

#include "platform/base/Value.h"
#include "tests/support/LoopbackHTTPServer.h"

#include <map>
#include <mutex>
#include <set>
#include <string>

namespace vtest {

// Serves pictures by path on 127.0.0.1; anything else is a 404. A held path never answers.
class ArtServer {
public:
    ArtServer()
        : server([this](const HTTPRequestRecord& request) {
              std::lock_guard lock(mutex);
              HTTPReply reply;
              if (held.count(request.target)) {
                  reply.hang = true;
                  return reply;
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
    std::string url(const std::string& path) const { return server.url(path); }
    size_t requestsFor(const std::string& path) const {
        size_t count = 0;
        for (const auto& request : server.requests()) count += request.target == path;
        return count;
    }

    std::mutex mutex;
    std::map<std::string, std::string> bodies;
    std::set<std::string> held;
    LoopbackHTTPServer server;
};

}  // namespace vtest
