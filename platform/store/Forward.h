#pragma once

class JWDataProvider;
class JWOperationQueue;
class JWURLOperation;
class JWURLOperationDelegate;
class QVAccount;
class QVAccountStore;
class QVAuthenticateRequest;
class QVAuthenticateResponse;
class QVDevice;
class QVLockdown;
class QVMutableURLRequestProperties;
class QVStoreConfiguration;
class QVURLBag;
class QVURLBagVerifier;
class QVURLConnectionRequest;
class QVURLRequestProperties;
