#pragma once

#include "media/trailers/GXBaseParserDelegate.h"

#include <string>
#include <vector>

class GXMovieTrailer;
class GXMovieTrailersProvider;
class GXResolution;

// Reads one trailer feed of one resolution: each complete movie becomes a trailer handed to the
// provider, which groups it with the same movie's trailers of other feeds. A movie missing its
// title, description, poster or trailer URL is dropped. Lives for one feed's parse, on the
// provider's worker thread.
class GXTrailerDelegate final : public GXBaseParserDelegate {
public:
    GXTrailerDelegate(pf::Ref<GXMovieTrailersProvider> provider, pf::Ref<GXResolution> resolution);
    static pf::Ref<GXTrailerDelegate> initWithMediaProviderResolution(pf::Ref<GXMovieTrailersProvider> provider,
                                                                      pf::Ref<GXResolution> resolution);
    // Not owned: the parser runs this delegate.
    void setWeakReferenceToParser(pf::XMLParser* parser) { _parser = parser; }

    void startMovieinfoWithAttributes(const pf::Value& attributes);
    void endMovieinfo();
    void endTitle();
    void endRuntime();
    void endRating();
    void endStudio();
    void endPostdate();
    void endReleasedate();
    void endCopyright();
    void endDirector();
    void endDescription();
    void endName();
    void startCastWithAttributes(const pf::Value& attributes);
    void endCast();
    void startGenreWithAttributes(const pf::Value& attributes);
    void endGenre();
    void endLocation();
    void endXlarge();
    void endPoster();
    void endLarge();

protected:
    bool performStartSelector(const std::string& selector, const pf::Value& attributes) override;
    bool performEndSelector(const std::string& selector) override;

private:
    ~GXTrailerDelegate() override;
    std::optional<std::string> text() const;
    void setText(const char* key);

    const pf::Ref<GXMovieTrailersProvider> _provider;
    const pf::Ref<GXResolution> _resolution;
    pf::Ref<GXMovieTrailer> _movieTrailer;
    std::vector<std::string> _elementCollection;
    pf::XMLParser* _parser = nullptr;
};
