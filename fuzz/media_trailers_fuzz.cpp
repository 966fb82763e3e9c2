// Trailer feeds from any bytes: reading a feed through the trailer reader never crashes, and
// every movie it hands over has its identifier. A movie whose feed names no title or no media
// element at all is kept as the feed gave it: only an empty one drops it.
#include "media/trailers/GXMovieTrailer.h"
#include "media/trailers/GXMovieTrailerCollection.h"
#include "media/trailers/GXMovieTrailersProvider.h"
#include "media/trailers/GXTrailerDelegate.h"
#include "platform/base/Check.h"
#include "platform/foundation/XMLParser.h"
#include "ui/core/foundation/GXResolution.h"

#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    auto parser = pf::XMLParser::initWithData(pf::Bytes(data, data + size));
    if (!parser) return 0;
    auto provider = pf::make<GXMovieTrailersProvider>();
    provider->setStatus(kGXMediaProviderStatusLoading);
    auto delegate = GXTrailerDelegate::initWithMediaProviderResolution(provider, GXResolution::typeForString("720p"));
    delegate->setWeakReferenceToParser(parser.get());
    parser->setDelegate(delegate.get());
    (void)parser->parse();
    for (const pf::Value& entry : provider->mediaForEntityName("GXMovieTrailerCollection").arrayValue()) {
        auto collection = entry.objectValueAs<GXMovieTrailerCollection>();
        PF_CHECK(collection && collection->count() > 0);
        for (const auto& asset : collection->mediaAssets()) {
            auto* trailer = dynamic_cast<GXMovieTrailer*>(asset.get());
            PF_CHECK(trailer && trailer->assetID());
        }
    }
    return 0;
}
