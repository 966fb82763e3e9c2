/*
 * Declares three player types so that headers can point to them.
 */
#pragma once

class LMPlayerPluginServices;
struct LMPlaySpec;
class PlayerHandler;
