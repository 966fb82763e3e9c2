/*
 * Names the passcode store for code that needs no definition.
 */
#pragma once

class KRXParentalPasscodeStore;
