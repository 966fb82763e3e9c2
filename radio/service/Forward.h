#pragma once

class KRXRadioAdItem;
class KRXRadioAdSlot;
class KRXRadioDataClient;
class KRXRadioHistoryItem;
class KRXRadioItem;
class KRXRadioMetricsController;
class KRXRadioPlayEvent;
class KRXRadioSkipLimiter;
class KRXRadioStation;
class KRXRadioUtilites;
class KRXRadioVisualEngagementController;
class KRXStoreGenreRadioStation;
class KRXStoreRadioStation;
