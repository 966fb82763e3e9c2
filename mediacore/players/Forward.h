#pragma once

struct LMPlaySpec;
class PlayerHandler;
