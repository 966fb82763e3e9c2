// Reads a trailers feed through the trailers provider and prints each movie's collection with its
// trailers, or the provider's error code. The file is served on the loopback address, so the
// provider fetches it as it fetches a real feed.
//
//   build/tests/media/trailerfeed FILE [RESOLUTION]

#include "media/trailers/GXMovieTrailer.h"
#include "media/trailers/GXMovieTrailerCollection.h"
#include "media/trailers/GXMovieTrailersProvider.h"
#include "platform/foundation/RunLoop.h"
#include "platform/services/NetworkUtilities.h"
#include "ui/core/foundation/GXResolution.h"

#include "tests/support/LoopbackHTTPServer.h"

#include <cstdio>
#include <fstream>
#include <sstream>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FILE [RESOLUTION]\n", argv[0]);
        return 2;
    }
    std::ifstream file(argv[1], std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "%s: cannot read %s\n", argv[0], argv[1]);
        return 2;
    }
    std::stringstream content;
    content << file.rdbuf();
    const std::string body = content.str();
    vtest::LoopbackHTTPServer server([&](const vtest::HTTPRequestRecord&) {
        vtest::HTTPReply reply;
        reply.body = body;
        return reply;
    });
    const std::string resolution = argc > 2 ? argv[2] : "720p";
    GXMovieTrailersProvider::_setConfigurationForTesting(
        pf::Value::dictionary({{"143441", pf::Value::dictionary({{resolution, server.url("/feed.xml")}})}}));
    // The feed is on this machine: the provider need not wait for the internet.
    pf::NetworkUtilities::setAvailabilityForTesting(true, true);

    auto provider = pf::make<GXMovieTrailersProvider>();
    if (provider->load() == kGXMediaProviderStatusLoading) {
        while (provider->status() == kGXMediaProviderStatusLoading) pf::RunLoop::main()->runOnce(0.05);
    }
    if (provider->status() != kGXMediaProviderStatusLoaded) {
        std::printf("error %d\n", provider->errorCodeForProvider());
        return 1;
    }
    for (const pf::Value& entry : provider->mediaForEntityName("GXMovieTrailerCollection").arrayValue()) {
        auto collection = entry.objectValueAs<GXMovieTrailerCollection>();
        std::printf("%s  %s  (%d trailers)\n", collection->collectionID().value_or("?").c_str(),
                    collection->title().value_or("").c_str(), collection->count());
        for (const auto& asset : collection->mediaAssets()) {
            auto* trailer = dynamic_cast<GXMovieTrailer*>(asset.get());
            pf::Ref<GXResolution> shown = trailer->resolution();
            std::printf("    %-6s %s  %s\n", shown ? shown->typeString().c_str() : "?",
                        trailer->title().value_or("").c_str(), trailer->mediaURL().value_or("").c_str());
        }
    }
    return 0;
}
