#pragma once

class GXAuthenticationController;
class GXAuthenticatorInterface;
class GXSecureResource;
class GXAccount;
class GXAccountManager;
class GXAccountType;
class GXUserPasswordAccount;
struct GXAccountClass;
class KRXParvelAccount;
