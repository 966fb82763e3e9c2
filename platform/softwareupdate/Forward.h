/*
 * Declares two classes by name for code that only points at them.
 */
#pragma once

class QXUUpdateBrainAssetLoader;
class QXUUpdateHandle;
