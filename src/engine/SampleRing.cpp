/*
 * Allocates the ring's kWords words once, value-initialized to zero.
 */
#include "engine/SampleRing.h"

namespace ondrix {

SampleRing::SampleRing() : words_(std::make_unique<uint32_t[]>(kWords)) {}

}  // namespace ondrix
