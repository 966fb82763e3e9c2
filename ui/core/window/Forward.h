/*
 * Lets other headers name GXWindow without including its definition.
 */
#pragma once

class GXWindow;
