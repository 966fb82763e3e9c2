/*
 * Declares settings classes by name, enough for headers that hold pointers or references to them.
 */
#pragma once

class KRXPINController;
class MediaMenuWithCopyrightView;
class SETTINGSAppliance;
class SETTINGSApplianceController;
class SETTINGSTopShelfController;
class SettingsMetadataView;
class SettingsPINEntryView;
class SettingsPINEntryViewDelegate;
class SettingsPreviewView;
