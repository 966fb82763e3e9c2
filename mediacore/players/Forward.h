#pragma once

class LMPlayerPluginServices;
