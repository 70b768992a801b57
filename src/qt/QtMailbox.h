#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <mutex>
#include <utility>

#include "platform/Mailbox.h"

namespace ondrix {

// Delivers messages to a QObject's thread: each post queues a call of the
// handler there (QMetaObject::invokeMethod), so messages arrive in the order
// posted. Safe from any thread; never waits for the receiver. The receiver
// detaches before it goes away, after which posts are dropped and answered
// false; calls still queued go with the receiver.
template <class M>
class QtMailbox : public Mailbox<M> {
  public:
    using Handler = std::function<void(const M&)>;

    QtMailbox(QObject* receiver, Handler handler)
        : receiver_(receiver), handler_(std::move(handler)) {}

    bool Post(M message) override {
        std::lock_guard lock(mutex_);
        if (receiver_ == nullptr) return false;
        return QMetaObject::invokeMethod(
            receiver_, [handler = handler_, message = std::move(message)] { handler(message); },
            Qt::QueuedConnection);
    }

    void Detach() {
        std::lock_guard lock(mutex_);
        receiver_ = nullptr;
    }

  private:
    std::mutex mutex_;
    QObject* receiver_;
    const Handler handler_;
};

}  // namespace ondrix
