#pragma once

class KRXMusicCoversCollection;
