#pragma once

class GXMediaAssetAdvisoryInfo;
class GXMediaPlayerController;
class KRXPlayerEventDisplayControl;
