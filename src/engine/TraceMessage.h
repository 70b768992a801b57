#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "platform/Mailbox.h"

namespace ondrix {

class ChannelList;
class RecordingHooks;
struct AcqAndTrigSettings;

// What a trace window's view thread is sent: by the acquisition cycle and the
// "Run" commands, by its control panel and by its own window.
namespace msg {

// The channel selection or layout changed: the view takes its layout again.
struct Relayout {};

// `count` new values per data channel are in `channels`. The list is
// borrowed: read it under the engine's data lock, since the next Go frees its
// buffers. At stop count is 0 and channels null: the view lets its pages go.
struct NewData {
    int32_t count = 0;
    const ChannelList* channels = nullptr;
    int64_t first = 0;  // the run's sample the first new value is
};

// A marker from outside at the run's data sample `sample`, with its text:
// the live view marks it where it draws that sample.
struct Marker {
    int64_t sample = 0;
    std::string text;
};

// The window's caption shows it active or not; tellFrame: the frame learns
// of the activation too.
struct Caption {
    bool active = false;
    bool tellFrame = false;
};

// Data rate (0 keeps the current one) and window length in seconds.
struct Rate {
    int rate = 0;
    int lengthSec = 0;
};

// The panel changed a display filter.
enum class FilterKind { LowPass, HighPass };
struct DisplayFilterChanged {
    FilterKind which = FilterKind::LowPass;
};

// Period of the refresh timer in ms; values outside 1 ... 999 are ignored.
struct RefreshPeriod {
    int ms = 0;
};

struct Zero {};

struct Scroll {
    bool on = false;
};

struct StopRefresh {};

// Size of the plot area, from the view's own window.
struct ViewSize {
    int width = 0;
    int height = 0;
};

// Go with a snapshot view open: the recording file and the settings of the
// run. Both are borrowed: the file lives as long as the frame, the settings
// until the next Go; records are read under the file's lock.
struct SnapSetup {
    RecordingHooks* file = nullptr;
    const AcqAndTrigSettings* settings = nullptr;
};

// The "Test" command.
struct Test {};

}  // namespace msg

using TraceMessage =
    std::variant<msg::Relayout, msg::NewData, msg::Caption, msg::Rate, msg::DisplayFilterChanged,
                 msg::RefreshPeriod, msg::Zero, msg::Scroll, msg::StopRefresh, msg::ViewSize,
                 msg::SnapSetup, msg::Test, msg::Marker>;
using TraceMailbox = Mailbox<TraceMessage>;

}  // namespace ondrix
