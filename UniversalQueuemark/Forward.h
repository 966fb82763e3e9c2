/*
 * Lets headers name these classes without including their definitions.
 */
#pragma once

class QMKCache;
class QMKLocale;
class QMKSortedKeyDictionary;
class QMKUserEnvironment;
