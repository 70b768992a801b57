#pragma once

// The amplifier's driver binding, for the program that binds the driver
// library and hands it to its session.
#include "engine/AmplifierDriver.h"
