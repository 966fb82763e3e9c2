/*
 * Declares the remote-control classes and their delegates by name, so headers can use pointers and
 * references to them without including their definitions.
 */
#pragma once

class KRXDirectionalRemoteConnectionHandler;
class KRXDirectionalRemoteMessageDelegate;
class KRXHIDThread;
class KRXRemoteControlMessageHandler;
class KRXTCPConnection;
class KRXTCPConnectionDelegate;
class KRXTCPControlReceiver;
class KRXTCPControlReceiverDelegate;
class TCPServer;
class TCPServerDelegate;
class KRXRCButtonPatternSet;
class KRXRCCapture;
class KRXRCPatternMatcher;
class KRXRCPatternMatcherDelegate;
class KRXRemoteSet;
class KRXRCManager;
