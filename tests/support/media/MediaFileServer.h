#pragma once

#include "platform/foundation/FileSystem.h"
#include "tests/support/LoopbackHTTPServer.h"

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <vector>

namespace vtest {

// Serves the files of a folder (the query is ignored), answering byte ranges, and counts the
// body bytes it sent. A held path answers nothing until it is released (or the server goes), so
// a test sees a clip that is still loading for as long as it needs to.
class MediaFileServer {
public:
    explicit MediaFileServer(std::string folder)
        : _folder(std::move(folder)), _server([this](const vtest::HTTPRequestRecord& r) { return serve(r); }) {}
    // The same over TLS with that certificate chain (PEM, leaf first) and key.
    MediaFileServer(std::string folder, const std::string& chainFile, const std::string& keyFile)
        : _folder(std::move(folder)),
          _server([this](const vtest::HTTPRequestRecord& r) { return serve(r); }, chainFile, keyFile) {}
    // Lets the requests held on their paths go before the server waits for its connections.
    ~MediaFileServer() {
        {
            std::lock_guard lock(_mutex);
            _stopping = true;
        }
        _released.notify_all();
    }

    std::string url(const std::string& path) const { return _server.url(path); }
    std::vector<vtest::HTTPRequestRecord> requests() const { return _server.requests(); }
    uint64_t bytesSent() const { return _bytes.load(); }
    bool waitUntilQuiet(std::chrono::milliseconds bound) { return _server.waitUntilQuiet(bound); }
    // Replaces what a path serves (the text of a growing playlist).
    void setBody(const std::string& path, std::string body) {
        std::lock_guard lock(_mutex);
        _bodies[path] = std::move(body);
    }
    void hold(const std::string& path) {
        std::lock_guard lock(_mutex);
        _held.insert(path);
    }
    void release(const std::string& path) {
        {
            std::lock_guard lock(_mutex);
            _held.erase(path);
        }
        _released.notify_all();
    }

private:
    vtest::HTTPReply serve(const vtest::HTTPRequestRecord& request) {
        std::string path = request.target.substr(0, request.target.find('?'));
        std::string body;
        {
            std::unique_lock lock(_mutex);
            _released.wait(lock, [&] { return _stopping || !_held.count(path); });
            auto it = _bodies.find(path);
            if (it != _bodies.end()) body = it->second;
        }
        if (body.empty()) {
            auto file = pf::readTextFile(_folder + path);
            if (!file || path.find("..") != std::string::npos) {
                vtest::HTTPReply missing;
                missing.status = 404;
                missing.body = "missing";
                return missing;
            }
            body = *file;
        }
        vtest::HTTPReply reply;
        std::string type = path.ends_with(".m3u8") ? "application/vnd.apple.mpegurl" : "video/mp2t";
        reply.headers.push_back({"Content-Type", type});
        if (auto range = request.header("Range")) {
            unsigned long long from = 0, to = 0;
            if (std::sscanf(range->c_str(), "bytes=%llu-%llu", &from, &to) == 2 && from <= to && to < body.size()) {
                reply.status = 206;
                reply.headers.push_back({"Content-Range", "bytes " + std::to_string(from) + "-" + std::to_string(to) +
                                                              "/" + std::to_string(body.size())});
                body = body.substr(from, to - from + 1);
            } else if (std::sscanf(range->c_str(), "bytes=%llu-", &from) == 1 && from < body.size()) {
                reply.status = 206;
                body = body.substr(from);
            }
        }
        _bytes += body.size();
        reply.body = std::move(body);
        return reply;
    }

    std::string _folder;
    std::mutex _mutex;
    std::map<std::string, std::string> _bodies;
    std::set<std::string> _held;
    std::condition_variable _released;
    bool _stopping = false;
    std::atomic<uint64_t> _bytes{0};
    vtest::LoopbackHTTPServer _server;
};

}  // namespace vtest
