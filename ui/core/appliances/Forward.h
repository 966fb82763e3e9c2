#pragma once

class GXAppliance;
class GXApplianceCategory;
class GXApplianceInfo;
class GXBaseAppliance;
