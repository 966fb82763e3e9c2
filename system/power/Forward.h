/*
 * Lets headers name these classes by pointer or reference without their definitions.
 */
#pragma once

class HNThermalIndicatorControl;
class HNThermalNoticeController;
class KRXPowerManagementObserver;
class VQPowerManagementControl;
