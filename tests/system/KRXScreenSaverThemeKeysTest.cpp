#include "system/screensaver/KRXScreenSaverManager.h"

#include <gtest/gtest.h>

TEST(KRXScreenSaverThemeKeys, BuiltInThemesGoFirstAndLastAroundTheRestSortedWithoutCase) {
    struct Case {
        std::vector<std::string> in, out;
    };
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
        auto keys = c.in;
        KRXScreenSaverManager::sortThemeTitleKeysIn(keys);
        EXPECT_EQ(keys, c.out);
    }
}
