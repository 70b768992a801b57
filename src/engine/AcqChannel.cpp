/*
 * Initializes a channel record, and at each cycle end sets readPos to the slot before the cycle's
 * first new value. NameOf builds the short channel name.
 */
#include "engine/AcqChannel.h"

#include <cstdio>
#include <cstring>

namespace ondrix {

void AcqChannel::Construct(int slotIn, int idIn, int offsetIn, int capacityIn, int rateIn,
                           const char* labelIn, int ratioIn) {
    slot = static_cast<int16_t>(slotIn);
    id = static_cast<int16_t>(idIn);
    offset = offsetIn;
    capacity = capacityIn;
    items = nullptr;
    writePos = 0;
    readPos = 0;
    savedReadPos = 0;
    unread = 0;
    free = capacityIn;
    cycleStart = 0;
    reset = true;
    cycleCount = 0;
    rate = rateIn;
    ratio = ratioIn;
    NameOf(idIn, name);
    std::memset(label, 0, sizeof label);
    if (labelIn != nullptr) std::memcpy(label, labelIn, strnlen(labelIn, sizeof label));
}

void AcqChannel::EndCycle(int32_t n) {
    cycleCount = n;
    if (reset && items != nullptr) {
        reset = false;
        readPos = -1;
        cycleStart = 0;
        // readPos -1 reads items[-1], which is filled with the first value, so the first batch
        // starts with a copy of it.
        items[-1] = items[0];
        return;
    }
    // The slot before cycleStart, or the last slot when the cycle began at 0: capacity 100 with
    // cycleStart 0 gives 99.
    readPos = (cycleStart > 0 ? cycleStart : capacity) - 1;
}

void AcqChannel::NameOf(int id, char (&out)[8]) {
    char text[32];
    if (id < 0) {
        std::snprintf(text, sizeof text, "Trig");
    } else if (id >= 256) {
        std::snprintf(text, sizeof text, "EXT%d", id - 255);
    } else {
        // id 0 gives A1, 31 gives A32 and 33 gives B2.
        std::snprintf(text, sizeof text, "%c%d", 'A' + id / 32, id % 32 + 1);
    }
    std::memset(out, 0, sizeof out);
    // At most 7 characters are copied, so out stays terminated.
    std::memcpy(out, text, strnlen(text, sizeof out - 1));
}

}  // namespace ondrix
