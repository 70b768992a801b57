#pragma once

#include <mutex>

#include "platform/Message.h"

class QObject;

namespace ondrix {

// Posts messages to a QObject as MessageEvents. Safe from any thread; never
// waits for the receiver. The receiver detaches before it goes away, after
// which posts are dropped and answered false.
class QtMailbox : public Mailbox {
  public:
    explicit QtMailbox(QObject* receiver) : receiver_(receiver) {}
    bool Post(const Message& message) override;
    void Detach();

  private:
    std::mutex mutex_;
    QObject* receiver_;
};

}  // namespace ondrix
