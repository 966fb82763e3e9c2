#pragma once

class KRXCountryEntry;
class KRXLanguageChooserController;
class KRXLocaleChooserController;
class KRXPINScreenInterface;
class KRXTimeZoneChooserController;
class KRXTimeZoneSearchAgent;
class KRXTimeZoneUtility;
class KRXTimeZoneUtilityInterface;
