#pragma once

#include <memory>

class KRXServerRequest;
class ShAppAdapter;
class ShSharingServices;
class ShConnection;
class ShContentBuffer;
class ShDynamicBuffer;
class ShHTTPResponse;
class ShServer;
class ShServerEvent;
struct ShListener;
class ShParsedRequest;
struct ShServerSettings;
struct ShSession;
struct ShSocketReader;

// A connection as the main context holds it: the event its worker posted.
using ShConnectionHandle = std::shared_ptr<ShServerEvent>;
