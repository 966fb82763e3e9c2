#pragma once

class GXImageManagerInterface;
class GXImageProxy;
class GXURLImageProxyFactory;
