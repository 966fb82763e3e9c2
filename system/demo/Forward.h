/*
 * Declares the demo classes by name, for headers needing only pointers.
 */
#pragma once

class KRXRetailDemoMenuFocusInterface;
class KRXRetailDemoModeManager;
class KRXRetailMovieDownload;
class KRXRetailMovieDownloadDelegate;
