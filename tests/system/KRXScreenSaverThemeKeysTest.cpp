/*
 * Pins down two contracts of the screen-saver themes: the in-place ordering of title keys, and an
 * equality that rests on the saver and the slideshow key.
 */
#include "system/screensaver/KRXScreenSaverManager.h"

#include "settings/store/KRXScreenSaverTheme.h"

#include <gtest/gtest.h>

TEST(KRXScreenSaverThemeKeys, BuiltInThemesGoFirstAndLastAroundTheRestSortedWithoutCase) {
    struct Case {
        std::vector<std::string> in, out;
    };
    // The first case lacks the Ken Burns key and the second is empty, yet both expect all three
    // built-in keys, so the sort also adds the ones not there. The third has that key at the front
    // already and must end with it once, next to last.
    const Case cases[] = {
        {{"SlideshowSettingsClassicMenuTitle", "b", "A", "PhotoSettingRandomSlideshowTheme", "c"},
         {"PhotoSettingRandomSlideshowTheme", "A", "b", "c", "SlideshowSettingsKenBurnsMenuTitle",
          "SlideshowSettingsClassicMenuTitle"}},
        {{}, {"PhotoSettingRandomSlideshowTheme", "SlideshowSettingsKenBurnsMenuTitle", "SlideshowSettingsClassicMenuTitle"}},
        {{"SlideshowSettingsKenBurnsMenuTitle", "zeta", "Alpha", "beta"},
         {"PhotoSettingRandomSlideshowTheme", "Alpha", "beta", "zeta", "SlideshowSettingsKenBurnsMenuTitle",
          "SlideshowSettingsClassicMenuTitle"}},
    };
    for (const auto& c : cases) {
        // The sort changes its argument, so it works on a copy of the const case.
        auto keys = c.in;
        KRXScreenSaverManager::sortThemeTitleKeysIn(keys);
        EXPECT_EQ(keys, c.out);
    }
}

TEST(KRXScreenSaverTheme, ThemesOfTheSameSaverAndSlideshowAreEqualWhateverTheirTitle) {
    auto make = [](const char* saver, const char* key, const char* title) {
        KRXScreenSaverTheme::Fields fields;
        fields.screensaverIdentifier = saver;
        fields.slideShowKey = key;
        fields.localizableKey = title;
        return pf::make<KRXScreenSaverTheme>(std::move(fields));
    };
    auto a = make("com.zelto.dorvane.screensavers.slideshow", "KenBurns", "One");
    auto b = make("com.zelto.dorvane.screensavers.slideshow", "KenBurns", "Two");
    EXPECT_TRUE(a->isEqual(*b));
    // Equal themes have to hash alike, or hashed containers would keep both.
    EXPECT_EQ(a->hash(), b->hash());
    EXPECT_FALSE(a->isEqual(*make("com.zelto.dorvane.screensavers.photo", "KenBurns", "One")));
    EXPECT_FALSE(a->isEqual(*make("com.zelto.dorvane.screensavers.slideshow", "Classic", "One")));
    EXPECT_EQ(a->description(), "KRXScreenSaverTheme (key:KenBurns localizableKey:One)");
}
