#pragma once

class GXAuthenticationController;
class GXAuthenticator;
class GXSecureResource;
