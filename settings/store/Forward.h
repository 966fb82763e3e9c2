/*
 * Declares classes by name only, so headers can use pointers and references to them without their
 * full definitions.
 */
#pragma once

class GXAudioDeviceManagerInterface;
class GXFeatureManagerInterface;
class GXOstrelSlideshowMusicSetting;
class KRXDefaultPhotos;
class KRXKeychainSecret;
class KRXScreenSaverArchiverInterface;
class KRXScreenSaverTheme;
class KRXSettingsFacade;
class KRXSettingsFacadeInterface;
class KRXSettingsMigration;
class KRXSettingsSaver;
class VQLumoraServerIDConversion;
