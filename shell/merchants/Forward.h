#pragma once

class GXFeatureManagerInterface;
