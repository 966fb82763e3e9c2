/*
 * Lets headers name RadioTunerServices by pointer or reference without its definition.
 */
#pragma once

class RadioTunerServices;
