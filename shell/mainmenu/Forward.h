/*
 * Declares the main menu's classes by name, for headers that need only pointers or references.
 */
#pragma once

class GXApplianceIconManager;
class GXApplianceKeyObject;
class GXApplianceManager;
class KRXApplianceController;
class KRXMainMenuAnimationDelegate;
class KRXMainMenuButton;
class KRXMainMenuButtonGrid;
class KRXMainMenuController;
class KRXMainMenuControllerDelegate;
class KRXMainMenuServices;
