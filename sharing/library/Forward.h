#pragma once

class KRXDatabasesResponse;
class KRXInternetRadioResultsInterface;
class KRXLNSManagerInterface;
class KRXServerInfoResponse;
class VQLumoraContext;
class VQLumoraNotificationObject;
class VQLumoraPhotoDatabase;
class VQLumoraStreamingMediaAsset;
class VQLumoraUtilities;
