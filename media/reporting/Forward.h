/*
 * Lets headers name the reporting classes without including their definitions.
 */
#pragma once

class KRXPlaybackProgressMonitor;
class KRXQualityOfServiceInfo;
class KRXQualityOfServiceSample;
