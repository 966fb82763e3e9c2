/*
 * Forward declarations of two trick-play classes, for code needing only their names.
 */
#pragma once

class HNTrickPlayPlayer;
class HNVideoImageProxy;
