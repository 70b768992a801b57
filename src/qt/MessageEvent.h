#pragma once

#include <QEvent>

#include "platform/Message.h"

namespace ondrix {

// A posted message as a Qt event, delivered on the receiver's thread.
class MessageEvent : public QEvent {
  public:
    static QEvent::Type EventType();

    explicit MessageEvent(const Message& message) : QEvent(EventType()), message_(message) {}
    const Message& Get() const { return message_; }

  private:
    Message message_;
};

}  // namespace ondrix
