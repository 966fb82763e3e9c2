/*
 * Declares set-up classes by name only, for headers that need no more than pointers or references
 * to them.
 */
#pragma once

class HNPrivacyNoticeController;
class KRXPrivacyWelcomeController;
class KRXPrivacyWelcomeSelectionHandler;
class ZQBundle;
class ZQBundleManager;
class ZQCapabilities;
class ZQFlow;
class ZQPrivacyFlow;
class ZQPrivacyLinkButton;
class ZQPrivacyLinkView;
class ZQPrivacySplashController;
class ZQPrivacySplashText;
class ZQSplashBullet;
class ZQSplashContent;
class ZQSplashSelectionHandler;
class ZQUtilities;
