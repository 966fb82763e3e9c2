/*
 * Declares network settings classes by name, so headers can refer to them without including their
 * definitions.
 */
#pragma once

class GXHarbexManager;
class GXHarbexNetwork;
class GXHarbexNetworksProvider;
class GXIPConfiguration;
class GXNetworkMonitor;
class KRXAsyncNetworkTest;
class KRXHXTestController;
class KRXHXTestResultDelegate;
class KRXLumoraMetricsUploader;
class KRXNetworkStatisticsMonitor;
class KRXRoute;
class KRXRouteDelegate;
