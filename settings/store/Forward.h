#pragma once

class GXOstrelSlideshowMusicSetting;
class KRXKeychainSecret;
class KRXSettingsFacade;
class KRXSettingsFacadeInterface;
class KRXSettingsMigration;
class KRXSettingsSaver;
