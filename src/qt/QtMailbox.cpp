/*
 * Posts each message as a Qt event. Post and Detach share the mutex, so no event is posted once
 * Detach has returned.
 */
#include "qt/QtMailbox.h"

#include <QCoreApplication>

#include "qt/MessageEvent.h"

namespace ondrix {

bool QtMailbox::Post(const Message& message) {
    std::lock_guard lock(mutex_);
    if (receiver_ == nullptr) return false;
    QCoreApplication::postEvent(receiver_, new MessageEvent(message));
    return true;
}

void QtMailbox::Detach() {
    std::lock_guard lock(mutex_);
    receiver_ = nullptr;
}

}  // namespace ondrix
