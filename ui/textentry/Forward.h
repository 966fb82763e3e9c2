/*
 * Names the text-entry classes without defining them, enough for code that handles them only
 * through pointers or references.
 */
#pragma once

class GXDeviceKeyboardMessage;
class GXHexInputMethod;
class GXInputMethod;
class GXJapaneseInputMethod;
class GXKeyboard;
class GXKeyboardActionControl;
class GXKeyboardControl;
class GXKeyboardHistory;
class GXRomanInputMethod;
class GXTextEntryControl;
class GXTextEntryHistory;
class GXTextFieldControl;
class GXTextEntryButtonsDialog;
