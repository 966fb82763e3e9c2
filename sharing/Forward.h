#pragma once

class VQLumoraUtilities;
