#pragma once

#include "platform/media/MediaLoadContext.h"
#include "radio/service/KRXRadioPlayer.h"
#include "tests/radio/RadioUtilitesTestSupport.h"
#include "tests/support/ArtServer.h"
#include "tests/support/media/MediaFileServer.h"
#include "tests/support/media/TestMedia.h"

#include <filesystem>
#include <memory>
#include <string>

namespace radiotest {

// The radio's entry points with media to play: clips ffmpeg makes, served over TLS under the
// fake store's test CA, and pictures from a local art server.
class RadioMediaTest : public RadioUtilitesTest {
protected:
    void SetUp() override {
        RadioUtilitesTest::SetUp();
        pf::MediaLoadContext::setExtraTrustAnchorFile(store.caPath());
        std::string certificates = std::filesystem::path(store.caPath()).parent_path().string();
        server = std::make_unique<vtest::MediaFileServer>(root().path(), certificates + "/server.pem",
                                                          certificates + "/server.key");
    }
    void TearDown() override {
        RadioUtilitesTest::TearDown();
        server.reset();
        pf::MediaLoadContext::setExtraTrustAnchorFile({});
    }
    // The URL of a new clip of that length.
    std::string clip(const std::string& name, double seconds) {
        std::string path = vtest::TestMedia::m4a(root().path(), name, seconds, "Clip");
        EXPECT_FALSE(path.empty());
        return server->url("/" + name);
    }
    bool waitForState(KRXRadioPlayer& player, const char* state) {
        return spinUntil([&] { return player.currentState() == std::string(state); });
    }

    std::unique_ptr<vtest::MediaFileServer> server;
    vtest::ArtServer art;
};

}  // namespace radiotest
