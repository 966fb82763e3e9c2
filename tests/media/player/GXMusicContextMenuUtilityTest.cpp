/*
 * Checks what a plain context menu utility allows and that utility() makes its objects through the
 * registered factory. The factory is state of the whole process, so the second test registers its
 * own and puts null back before it ends.
 */
#include "media/player/GXMusicContextMenuUtility.h"

#include "ui/core/controls/GXProvider.h"
#include "ui/lists/GXMenuItem.h"

#include <gtest/gtest.h>

namespace {

// Adds no behaviour; its type alone tells a cast that the factory made the object.
class MusicMenus final : public GXMusicContextMenuUtility {};

}  // namespace

TEST(GXMusicContextMenuUtility, FreshUtilityAllowsOnlyTheBasicEntries) {
    pf::Ref<GXMusicContextMenuUtility> utility = GXMusicContextMenuUtility::utility();
    struct Flag {
        const char* name;
        // A pointer to the getter lets one loop call them all, while the name says in a failure
        // which flag was wrong.
        bool (GXMusicContextMenuUtility::*get)() const;
        bool expected;
    };
    using U = GXMusicContextMenuUtility;
    for (const Flag& f : {Flag{"onTheGo", &U::onTheGoEnabled, false}, Flag{"startMerrow", &U::startMerrowEnabled, true},
                          Flag{"melviraSettings", &U::melviraSettingsEnabled, false},
                          Flag{"browseArtist", &U::browseArtistEnabled, true},
                          Flag{"browseAlbum", &U::browseAlbumEnabled, true},
                          Flag{"navigateToArtist", &U::navigateToArtistForBrowseArtist, false},
                          Flag{"navigateToAlbum", &U::navigateToAlbumForBrowseAlbum, false},
                          Flag{"storeViewAlbum", &U::storeViewAlbumEnabled, false},
                          Flag{"wishList", &U::addRemoveToWishListEnabled, false},
                          Flag{"buyRadioTrack", &U::buyRadioTrackEnabled, false},
                          Flag{"createStation", &U::createStationEnabled, true}})
        EXPECT_EQ(((*utility).*f.get)(), f.expected) << f.name;
    // Given empty arguments, the plain utility answers with null here and for the provider below.
    EXPECT_FALSE(utility->merrowMenuItem({}));
    EXPECT_FALSE(utility->contextMenuProviderForObject(pf::Value("song"), {}));
}

TEST(GXMusicContextMenuUtility, UtilityMakesTheRegisteredSubclass) {
    GXMusicContextMenuUtility::registerUtilityFactory([] { return pf::Ref<GXMusicContextMenuUtility>(pf::make<MusicMenus>()); });
    pf::Ref<GXMusicContextMenuUtility> first = GXMusicContextMenuUtility::utility();
    pf::Ref<GXMusicContextMenuUtility> second = GXMusicContextMenuUtility::utility();
    EXPECT_TRUE(dynamic_cast<MusicMenus*>(first.get()));
    // Each call runs the factory again, so callers don't share one utility or its flags.
    EXPECT_NE(first, second);
    // A null factory brings back the plain class; left registered, MusicMenus would reach later
    // tests in the process.
    GXMusicContextMenuUtility::registerUtilityFactory(nullptr);
    EXPECT_FALSE(dynamic_cast<MusicMenus*>(GXMusicContextMenuUtility::utility().get()));
}
