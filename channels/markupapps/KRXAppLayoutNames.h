#pragma once

// The names the layout configurations put into their allowed-layout lists and the control
// builders compare with.
inline constexpr const char* KRXAppCarouselLayoutOriginal = "KRXAppCarouselLayoutOriginal";
inline constexpr const char* KRXAppCarouselLayoutOneup = "KRXAppCarouselLayoutOneup";
inline constexpr const char* KRXAppCarouselLayoutCoverflow = "KRXAppCarouselLayoutCoverflow";

inline constexpr const char* KRXAppHeaderLayoutMain = "KRXAppHeaderLayoutMain";
inline constexpr const char* KRXAppHeaderLayoutShowcase = "KRXAppHeaderLayoutShowcase";
inline constexpr const char* KRXAppHeaderLayoutDivider = "KRXAppHeaderLayoutDivider";

inline constexpr const char* KRXAppLockupLayoutPoster = "KRXAppLockupLayoutPoster";
inline constexpr const char* KRXAppLockupLayoutShowcase = "KRXAppLockupLayoutShowcase";
inline constexpr const char* KRXAppLockupLayoutTile = "KRXAppLockupLayoutTile";
inline constexpr const char* KRXAppLockupLayoutStamp = "KRXAppLockupLayoutStamp";
