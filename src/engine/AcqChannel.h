#pragma once

#include <cstdint>
#include <cstring>
#include <string>

namespace ondrix {

// One acquired channel: where its word sits in a frame and its ring buffer of
// samples inside the shared sample block. Readers copy the whole record under
// the data lock (or right after a new-data message) and read through the copy,
// so it stays a plain record.
struct AcqChannel {
    int16_t slot;          // frame word; 0 for the status channel (read as word 1)
    int16_t id;            // -1 status, 0 ... 607 pin, 256 + k extra channel k
    int32_t offset;        // region start in the sample block, in samples
    int32_t capacity;      // sample slots in the buffer
    int32_t* items;        // items[-1] exists: the region's first sample
    uint32_t writePos;     // next slot to write
    int32_t readPos;       // next slot to read
    int32_t savedReadPos;  // kept by the recording thread's private copy
    int32_t unread;
    int32_t free;
    int32_t cycleStart;  // writePos when the current cycle began
    bool reset;          // just attached: the next end of cycle restarts reading
    int32_t cycleCount;  // values appended in the last cycle
    int32_t rate;        // Hz
    int32_t ratio;       // status: status rate / data rate (0 without status rate); data: 1
    char name[8];
    char label[8];  // not terminated when 8 long

    void Construct(int slot, int id, int offset, int capacity, int rate, const char* label,
                   int ratio);

    // 1 stored, -1 stored in the last slot (writing wraps to 0), 0 nothing stored.
    int Append(int32_t v) {
        if (items == nullptr || capacity == 0) return 0;
        if (writePos >= static_cast<uint32_t>(capacity)) writePos = 0;
        items[writePos] = v;
        ++writePos;
        ++unread;
        --free;
        if (writePos == static_cast<uint32_t>(capacity)) {
            writePos = 0;
            return -1;
        }
        return 1;
    }

    // -1 without a buffer (indistinguishable from a sample of -1, as callers expect).
    int32_t ReadNext() {
        if (items == nullptr || capacity == 0) return -1;
        if (readPos >= capacity) readPos = 0;
        --unread;
        ++free;
        return items[readPos++];
    }

    // A reader's own copy (the recording thread's, the live streams'), whose
    // savedReadPos is where it reads next: the values written after it, and
    // the next one, read on with wrapping (-1 without a buffer, as ReadNext).
    int64_t SavedAvailable() const {
        if (items == nullptr || capacity <= 0) return 0;
        const int64_t size = capacity;
        int64_t pos = savedReadPos;
        if (pos < 0 || pos >= size) pos = 0;
        const int64_t written = static_cast<int64_t>(writePos) % size;
        return (written - pos + size) % size;
    }
    int32_t NextSaved() {
        if (items == nullptr || capacity <= 0) return -1;
        int32_t pos = savedReadPos;
        if (pos >= capacity || pos < 0) pos = 0;
        const int32_t v = items[pos];
        savedReadPos = pos + 1;
        return v;
    }

    // Makes a copy taken after the cycle read cycleCount + 1 values: the one
    // before the cycle's first new value (a copy of the first after a reset),
    // then the new ones, so each batch joins onto the previous one.
    void EndCycle(int32_t n);

    // A fresh block: writing starts again at the first slot, where the
    // reset of the next end of cycle expects the new values.
    void Attach(int32_t* block) {
        items = block + offset + 1;
        writePos = 0;
        reset = true;
    }

    // The label as text (it fills all 8 characters without a terminator).
    std::string LabelText() const { return std::string(label, strnlen(label, sizeof label)); }

    // "Trig", "EXT%d" or "%c%d" by channel id.
    static void NameOf(int id, char (&out)[8]);
};

}  // namespace ondrix
