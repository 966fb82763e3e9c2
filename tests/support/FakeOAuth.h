#pragma once

#include "platform/base/Value.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace vtest {

// The stand-in OAuth 2.0 device-flow service (standins/oauth/fake_oauth.py) on 127.0.0.1, in a
// temporary folder of its own. With TLS it serves https under a CA of its own, which the store
// requests (and so the sign-in's requests) trust while the fixture lives.
class FakeOAuth {
public:
    explicit FakeOAuth(bool tls = false);
    ~FakeOAuth();
    FakeOAuth(const FakeOAuth&) = delete;
    FakeOAuth& operator=(const FakeOAuth&) = delete;

    bool isRunning() const { return _port != 0; }
    // "http://127.0.0.1:PORT" (https with TLS) + path.
    std::string url(const std::string& path) const;
    const std::string& folder() const { return _folder; }

    // Overrides answers by kind ("device", "token", "refresh"); see the stand-in's description.
    void setScript(const pf::Value& script);
    // Lets the answers that a "hold" rule keeps back go.
    void release();

    // The user's side: approves (or refuses) the code; false when the service does not know it.
    bool decide(const std::string& userCode, bool approve);

    struct Request {
        std::string method;
        std::string path;  // with its query
        std::string contentType;
        std::string body;
    };
    std::vector<Request> requests() const;
    // The requests whose path (without query) is `path`.
    std::vector<Request> requestsTo(const std::string& path) const;

private:
    std::string _folder;
    std::string _scheme = "http";
    pid_t _pid = -1;
    int _port = 0;
};

}  // namespace vtest
