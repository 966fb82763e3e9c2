#pragma once

struct KRXLogComponentConfiguration;
struct KRXLogLine;
class KRXImage;
