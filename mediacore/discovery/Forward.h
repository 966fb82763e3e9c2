/*
 * Names two types for code that needs only pointers or references.
 */
#pragma once

struct TapdeckAnnouncement;
class TapdeckServices;
