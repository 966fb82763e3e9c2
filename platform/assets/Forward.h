/*
 * Lets headers point to the asset types without including their definitions.
 */
#pragma once

class ASAsset;
class ASAssetQuery;
struct ASAssetPredicate;
