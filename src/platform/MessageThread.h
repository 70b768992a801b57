#pragma once

#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

#include "platform/Message.h"

namespace ondrix {

// A thread with a message loop: posted messages are handled one at a time,
// in order, on the thread. A kMsgQuit message ends the loop after the
// messages posted before it.
class MessageThread : public Mailbox {
  public:
    using Handler = std::function<void(const Message&)>;

    MessageThread() = default;
    ~MessageThread() override;  // posts kMsgQuit and joins when still running
    MessageThread(const MessageThread&) = delete;
    MessageThread& operator=(const MessageThread&) = delete;

    void Start(Handler handler);
    bool Post(const Message& message) override;
    // Posts kMsgQuit with the given wParam and waits for the loop to end.
    void Quit(intptr_t exitCode = 0);
    bool Running() const;
    std::thread::id ThreadId() const;

  private:
    void Loop();

    Handler handler_;
    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Message> queue_;
    std::thread thread_;
    bool running_ = false;
};

}  // namespace ondrix
