/*
 * Names the display classes for headers that need no full definition.
 */
#pragma once

class GXDisplayManager;
class GXDisplayMode;
class GXDisplayServices;
