/*
 * Registers the event type once, on first use, and keeps it.
 */
#include "qt/MessageEvent.h"

namespace ondrix {

QEvent::Type MessageEvent::EventType() {
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

}  // namespace ondrix
