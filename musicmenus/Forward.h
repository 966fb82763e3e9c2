/*
 * Forward declarations that let headers name these classes without including them.
 */
#pragma once

class MusicContextMenuUtility;
class MusicMerrowController;
class MusicUpNextController;
