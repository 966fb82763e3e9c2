/*
 * Declares the setup classes by name only, so headers can use pointers and references to them
 * without including their definitions.
 */
#pragma once

class KRXBSRController;
class KRXBSRLayer;
class KRXBSRManager;
class KRXBSRManagerInterface;
class KRXCountryEntry;
class KRXLanguageChooserController;
class KRXLocaleChooserController;
class KRXPINScreenInterface;
class KRXTimeZoneChooserController;
class KRXTimeZoneSearchAgent;
class KRXTimeZoneUtility;
class KRXTimeZoneUtilityInterface;
class TVPeripheralManagerUI;
class TVPeripheralManagerUIBluetoothDelegate;
