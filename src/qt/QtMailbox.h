#pragma once

#include <QMetaObject>
#include <QObject>
#include <functional>
#include <mutex>
#include <utility>

#include "platform/Mailbox.h"
#include "platform/Sanitizers.h"

// ThreadSanitizer does not see Qt's own queue hand a queued call over to the
// receiver's thread (Qt is not instrumented): each copy of what a call
// carries is told to it as a release, the delivery as an acquire.
#ifdef ONDRIX_TSAN
extern "C" void __tsan_acquire(void* addr);
extern "C" void __tsan_release(void* addr);
#endif

namespace ondrix {

namespace mailbox_detail {
// The one address the hand-overs are told on.
inline char handover = 0;
inline void Posted() {
#ifdef ONDRIX_TSAN
    __tsan_release(&handover);
#endif
}
inline void Delivered() {
#ifdef ONDRIX_TSAN
    __tsan_acquire(&handover);
#endif
}
}  // namespace mailbox_detail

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
            receiver_,
            [call = Call{handler_, std::move(message)}] {
                mailbox_detail::Delivered();
                call.handler(call.message);
                // The call may be destroyed on the posting thread afterwards.
                mailbox_detail::Posted();
            },
            Qt::QueuedConnection);
    }

    void Detach() {
        std::lock_guard lock(mutex_);
        receiver_ = nullptr;
    }

  private:
    // What a queued call carries. Qt moves it into the call it queues; each
    // move ends with the hand-over told, so the copy the receiver reads is
    // written before it. Whichever thread lets go of Qt's last reference
    // destroys it, after the receiver has read it (a message holding a text
    // writes as it goes).
    struct Call {
        Handler handler;
        M message;
        Call(Handler h, M m) : handler(std::move(h)), message(std::move(m)) {
            mailbox_detail::Posted();
        }
        Call(Call&& other) noexcept
            : handler(std::move(other.handler)), message(std::move(other.message)) {
            mailbox_detail::Posted();
        }
        Call(const Call& other) : handler(other.handler), message(other.message) {
            mailbox_detail::Posted();
        }
        ~Call() { mailbox_detail::Delivered(); }
        Call& operator=(const Call&) = delete;
        Call& operator=(Call&&) = delete;
    };

    std::mutex mutex_;
    QObject* receiver_;
    const Handler handler_;
};

}  // namespace ondrix
