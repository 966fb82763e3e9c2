#pragma once

class GXApplianceInfo;
