#pragma once

#include "platform/base/Value.h"
#include "platform/store/QVURLBagVerifier.h"

#include <string>
#include <sys/types.h>
#include <vector>

namespace vtest {

// The stand-in store service (fakestore.py) in a temporary folder of its own, with its test CA.
// While it lives, the store services are configured for it: its bag URL, its CA as the extra
// trust anchor of store requests, and a verifier that checks the bag against that CA.
class FakeStore {
public:
    FakeStore();
    ~FakeStore();
    FakeStore(const FakeStore&) = delete;
    FakeStore& operator=(const FakeStore&) = delete;

    bool isRunning() const { return _port != 0; }
    // "https://127.0.0.1:PORT" + path.
    std::string url(const std::string& path) const;
    // The same service over plain http on another port.
    std::string plainURL(const std::string& path) const;
    const std::string& caPath() const { return _caPath; }
    // The service's folder (the --dir of fakestore.py).
    const std::string& folder() const { return _folder; }

    // What the service answers from now on (see fakestore.py): a JSON object.
    void setScript(const pf::Value& script);
    // Lets the answers scripted with {"hold": name} go.
    void release(const std::string& name);

    struct Request {
        std::string method;
        std::string path;
        pf::Value headers;  // dictionary, names as sent
        std::string body;
        std::string header(const std::string& name) const;  // "" when absent
    };
    std::vector<Request> requests() const;
    std::vector<Request> requestsTo(const std::string& pathPrefix) const;
    // How many answers the store has sent to requests whose path starts with `pathPrefix`.
    size_t answersTo(const std::string& pathPrefix) const;

private:
    std::string _folder;
    std::string _caPath;
    pid_t _pid = -1;
    int _port = 0;
    int _plainPort = 0;
};

// Accepts a signed bag whose first certificate the CA in `caPath` signed and whose signature
// (RSA, SHA-1) over the bag data that certificate's key made.
class TestBagVerifier final : public QVURLBagVerifier {
public:
    explicit TestBagVerifier(std::string caPath) : _caPath(std::move(caPath)) {}
    pf::Value urlBagFromStoreBag(const pf::Value& signedBag) override;
    int calls = 0;

private:
    std::string _caPath;
};

// Refuses every bag.
class RefusingBagVerifier final : public QVURLBagVerifier {
public:
    pf::Value urlBagFromStoreBag(const pf::Value&) override { return {}; }
};

}  // namespace vtest
