/*
 * Forward declarations that let headers name these classes without their definitions.
 */
#pragma once

class KRXBlockNotificationHandler;
class KRXResourceImageProxy;
class KRXResourceImageProxyInterface;
