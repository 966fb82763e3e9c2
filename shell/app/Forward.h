/*
 * Declares class names for code that needs no full definition.
 */
#pragma once

class GXApplication;
class GXApplicationDelegate;
class GXApplicationInterface;
class HNAppDelegate;
class HNController;
class KRXControlViewController;
class KRXPrivacyWelcomeManager;
class NoImageURLCache;
