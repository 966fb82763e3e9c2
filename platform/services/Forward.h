#pragma once

struct KRXLogComponentConfiguration;
struct KRXLogLine;
