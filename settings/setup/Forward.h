#pragma once

class KRXBSRController;
class KRXBSRLayer;
class KRXBSRManager;
class KRXBSRManagerInterface;
class KRXPINScreenInterface;
class TVPeripheralManagerUI;
class TVPeripheralManagerUIBluetoothDelegate;
