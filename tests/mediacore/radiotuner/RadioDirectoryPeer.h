#pragma once

#include "mediacore/net/LMHTTPClient.h"
#include "mediacore/radiotuner/RadioDirectoryClient.h"
#include "mediacore/store/MusicStore.h"
#include "platform/store/QVURLBag.h"
#include "tests/support/LoopbackHTTPServer.h"
#include "tests/support/fakestore/FakeStore.h"
#include "VimmeraBuildPaths.h"
#include "tests/support/LoopbackCertificate.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>

namespace mctest {

// The station directory as the box meets it: an https server on 127.0.0.1 with a certificate
// made for the test, answering each "tuning_id" from the directory stand-in's fixtures
// (root.xml for 1, stations-N.xml for N; 404 for the rest) unless the test put another answer
// in; and the store stand-in, whose bag names the server under "kbg-streaming-radio-2".
class RadioDirectoryPeer {
public:
    explicit RadioDirectoryPeer(const std::string& folder) : verifier(store.caPath()) {
        QVURLBag::setVerifier(&verifier);
        const std::string key = folder + "/directory-key.pem";
        const std::string certificate = folder + "/directory-cert.pem";
        EXPECT_TRUE(vtest::makeLoopbackCertificate(certificate, key));
        server = std::make_unique<vtest::LoopbackHTTPServer>(
            [this](const vtest::HTTPRequestRecord& request) { return answer(request); }, certificate, key);
        // The store's CA and the directory's certificate, both trusted by the media core's HTTP.
        _trust = folder + "/trust.pem";
        std::ofstream(_trust) << read(store.caPath()) << read(certificate);
        LMHTTPSetExtraTrustAnchorFile(_trust);
        setBagURL(url("/dir"));
        MusicStoreCreate(nullptr);
        RadioDirectoryForgetLocation();
    }
    ~RadioDirectoryPeer() {
        RadioDirectoryForgetLocation();
        MusicStoreDestroy();
        QVURLBag::resetAllForTesting();
        QVURLBag::setVerifier(nullptr);
        LMHTTPSetExtraTrustAnchorFile("");
    }

    std::string url(const std::string& path) const { return server->url(path); }
    // The bag's directory URL from now on (an empty text: none).
    void setBagURL(const std::string& directoryURL) {
        pf::Value bag = pf::Value::dictionary();
        if (!directoryURL.empty()) bag.setObjectForKey(pf::Value(directoryURL), "kbg-streaming-radio-2");
        pf::Value script = pf::Value::dictionary();
        script.setObjectForKey(bag, "bag");
        store.setScript(script);
        QVURLBag::resetAllForTesting();
        RadioDirectoryForgetLocation();
    }
    // The answer to one tuning ID from now on.
    void answer(const std::string& tuningID, const vtest::HTTPReply& reply) {
        std::lock_guard lock(_mutex);
        _answers[tuningID] = reply;
    }
    // A fixture file as the answer to a tuning ID.
    void answerWithFixture(const std::string& tuningID, const std::string& file) {
        answer(tuningID, fixtureReply(file));
    }
    static std::string fixture(const std::string& file) {
        return read(std::string(VIMMERA_RADIODIRECTORY_FIXTURES) + "/" + file);
    }
    static vtest::HTTPReply fixtureReply(const std::string& file) {
        vtest::HTTPReply reply;
        reply.body = fixture(file);
        bool utf8 = reply.body.find("encoding=\"UTF-8\"") != std::string::npos;
        reply.headers = {{"Content-Type", utf8 ? "text/xml" : "text/xml; charset=ISO-8859-1"}};
        return reply;
    }
    static std::string tuningIDOf(const std::string& target) {
        size_t at = target.find("tuning_id=");
        if (at == std::string::npos) return "";
        size_t end = target.find('&', at);
        return target.substr(at + 10, end == std::string::npos ? std::string::npos : end - at - 10);
    }
    size_t requestsFor(const std::string& tuningID) const {
        size_t count = 0;
        for (const auto& request : server->requests()) count += tuningIDOf(request.target) == tuningID;
        return count;
    }

    vtest::FakeStore store;
    vtest::TestBagVerifier verifier;
    std::unique_ptr<vtest::LoopbackHTTPServer> server;

private:
    static std::string read(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    vtest::HTTPReply answer(const vtest::HTTPRequestRecord& request) {
        std::string id = tuningIDOf(request.target);
        {
            std::lock_guard lock(_mutex);
            auto it = _answers.find(id);
            if (it != _answers.end()) return it->second;
        }
        std::string file = id == "1" ? "root.xml" : "stations-" + id + ".xml";
        if (id.empty() || fixture(file).empty()) {
            vtest::HTTPReply missing;
            missing.status = 404;
            return missing;
        }
        return fixtureReply(file);
    }

    std::string _trust;
    std::mutex _mutex;
    std::map<std::string, vtest::HTTPReply> _answers;
};

}  // namespace mctest
