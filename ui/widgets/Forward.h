#pragma once

class KRXResourceImageProxyInterface;
