#include "ui/textentry/GXTextEntryControl.h"

GXTextEntryControl::GXTextEntryControl() = default;
GXTextEntryControl::~GXTextEntryControl() = default;
