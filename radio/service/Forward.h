/*
 * Declares the radio service's classes by name alone, so that headers can hold pointers and
 * references to them without including their definitions.
 */
#pragma once

class KRXRadioAdItem;
class KRXRadioAdSlot;
class KRXRadioAdSlotFetchContext;
class KRXRadioDataClient;
class KRXRadioHistoryItem;
class KRXRadioItem;
class KRXRadioMetricsController;
class KRXRadioMonitor;
class KRXRadioPlayer;
class KRXRadioPlayEvent;
class KRXRadioSkipLimiter;
class KRXRadioStation;
class KRXRadioUtilites;
class KRXRadioVisualEngagementController;
class KRXStoreGenreRadioStation;
class KRXStoreRadioStation;
