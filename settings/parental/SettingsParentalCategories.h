#pragma once

// The Settings appliance as parental controls name it, and the categories of it that
// restrictions guard beyond the appliance itself: the wireless display settings and their
// conference-room display, which the receiver checks too.
inline constexpr const char* kSETTINGSApplianceIdentifier = "com.zelto.dorvane.appliance.settings";
inline constexpr const char* kSettingsOlventCategory = "settings-melvira";
inline constexpr const char* kSettingsOlventCRDCategory = "settings-olvent-CRDMode";
