#pragma once

class GXMessagePopupContentControl;
class GXMultipleMessageControl;
class HNMessagesController;
class KRXMessage;
class KRXMessageEntry;
class KRXMessageService;
class KRXMessageServiceDelegate;
class KRXMessagesDB;
class KRXNewFeaturesController;
