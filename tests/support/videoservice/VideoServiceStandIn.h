#pragma once

#include "platform/base/Value.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace vtest {

// The stand-in video service (standins/videoservice/videoservice.py) over HTTPS on 127.0.0.1, in
// a temporary folder of its own, with the catalog beside the script. While it lives it is the
// deployed service: the layer's requests go to it and trust its CA.
class VideoServiceStandIn {
public:
    VideoServiceStandIn();
    ~VideoServiceStandIn();
    VideoServiceStandIn(const VideoServiceStandIn&) = delete;
    VideoServiceStandIn& operator=(const VideoServiceStandIn&) = delete;

    bool isRunning() const { return _port != 0; }
    // "https://127.0.0.1:PORT" + path.
    std::string url(const std::string& path = {}) const;
    const std::string& folder() const { return _folder; }
    std::string caFile() const { return _folder + "/ca.pem"; }

    // Answers by "METHOD /path": {"status": N} | {"delay": seconds} | {"drop": true} | {"hold": true}
    // (answered once a later script no longer holds the route); "tokens": {"TOKEN": "user"} adds
    // tokens the service accepts.
    void setScript(const pf::Value& script);

    struct Request {
        std::string method;
        std::string path;  // with its query, as sent
        std::string authorization;
        std::string body;
    };
    std::vector<Request> requests() const;
    // Those whose path without the query is `path`.
    std::vector<Request> requestsTo(const std::string& path) const;

private:
    std::string _folder;
    pid_t _pid = -1;
    int _port = 0;
};

}  // namespace vtest
