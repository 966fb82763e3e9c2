#pragma once

class KRXScreenSaverArchiver;
class KRXScreenSaverTheme;
