#pragma once

#include "platform/base/Value.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace vtest {

// The stand-in cloud photo service (fake_cloud.py) on 127.0.0.1, in a temporary folder of its
// own, serving a fixture the test writes (and may rewrite) there.
class FakeCloud {
public:
    explicit FakeCloud(const pf::Value& fixture = pf::Value::dictionary());
    ~FakeCloud();
    FakeCloud(const FakeCloud&) = delete;
    FakeCloud& operator=(const FakeCloud&) = delete;

    bool isRunning() const { return _port != 0; }
    // "http://127.0.0.1:PORT" + path.
    std::string url(const std::string& path) const;
    const std::string& folder() const { return _folder; }

    void setFixture(const pf::Value& fixture);
    // Failures per kind ("poll", "download", "delete"): {"status": 401} or {"hang": true}.
    void setScript(const pf::Value& script);
    // Writes a file into the folder; fixture assets name it by `name`.
    void writeFile(const std::string& name, const pf::Bytes& contents);

    struct Request {
        std::string method;
        std::string path;
        pf::Value headers;
        std::string body;
        std::string header(const std::string& name) const;  // "" when absent
    };
    std::vector<Request> requests() const;
    std::vector<Request> requestsEndingWith(const std::string& suffix) const;
    // The channel the service minted a channel token for ("" when it minted no such token).
    std::string channelOfIssuedToken(const std::string& token) const;

private:
    void writeJSON(const std::string& name, const pf::Value& value);

    std::string _folder;
    pid_t _pid = -1;
    int _port = 0;
};

}  // namespace vtest
