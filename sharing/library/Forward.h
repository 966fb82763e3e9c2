#pragma once

class KRXDatabasesResponse;
class KRXInternetRadioResultsInterface;
class KRXLNSManagerInterface;
class KRXServerInfoResponse;
class VQLumoraContext;
class VQLumoraNotificationObject;
class VQLumoraPhotoDatabase;
class VQLumoraServerIDConversion;
class VQLumoraStreamingMediaAsset;
class VQLumoraUtilities;
