#pragma once

class KRXServerDAAPRequestHandler;
class KRXServerDACPRequestHandler;
class KRXServerRequestHandler;
class KRXServerUtilites;
class KRXTapdeckManagerInterface;
