#pragma once

#include "ui/controllers/GXMediaMenuController.h"
#include "ui/lists/GXMenuListItemProvider.h"

#include <vector>

class GXMovieTrailerCollection;
class GXMovieTrailersProvider;
namespace pf {
class Notification;
}

// The Movies appliance's trailers: one row per movie of the trailers provider's feeds, in the
// feeds' order; Select on a row plays the movie's first trailer. The feeds are read when
// the screen is made; until they are the screen says it is loading, and a read that found none
// says so. Main thread.
class KRXMovieTrailersController final : public GXMediaMenuController, public GXMenuListItemProvider {
public:
    KRXMovieTrailersController();

    GXMovieTrailersProvider* provider() const { return _provider.get(); }
    const std::vector<pf::Ref<GXMovieTrailerCollection>>& collections() const { return _collections; }
    // Plays the row's first trailer; false for a row that has none.
    bool playTrailerAtRow(int64_t row);

    // GXMenuListItemProvider.
    int64_t itemCount() override { return int64_t(_collections.size()); }
    pf::Ref<GXControl> itemForRow(int64_t row) override;
    std::optional<std::string> titleForRow(int64_t row) override;
    void itemSelected(int64_t row) override { (void)playTrailerAtRow(row); }
    bool isNetworkDependent() override { return true; }

private:
    ~KRXMovieTrailersController() override;
    void _trailersLoaded(pf::Notification* notification);
    void _showCollections();

    pf::Ref<GXMovieTrailersProvider> _provider;
    std::vector<pf::Ref<GXMovieTrailerCollection>> _collections;
    pf::Ref<pf::Object> _failedToken;
};
