// Commands handed to the owning thread: run there, in order, exactly once;
// a command the owner never took is withdrawn and never runs late; closing
// refuses the rest. Questions of a command are answered by its request.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <mutex>
#include <thread>
#include <vector>

#include "control/ControlEvents.h"
#include "control/ControlMailbox.h"
#include "control/ControlPrompt.h"
#include "engine/ControlTexts.h"
#include "support/TestDoubles.h"

namespace ondrix::test {
namespace {

using std::chrono::milliseconds;

TEST(ControlMailbox, TasksRunOnTheOwnerInOrder) {
    ControlMailbox mailbox;
    const std::thread::id owner = std::this_thread::get_id();
    // Only the tasks touch this vector, and they run on the owner thread, so it needs no lock.
    std::vector<int> ran;  // the owner's only
    std::vector<std::future<ControlReply>> replies;
    std::mutex lock;
    std::condition_variable woken;
    int queued = 0;  // under lock
    // The test relies on the wake hook being called once for each command queued. That count is
    // what lets the loop below order the callers.
    mailbox.SetWake([&] {
        std::lock_guard hold(lock);
        ++queued;
        woken.notify_all();
    });
    for (int i = 0; i < 3; ++i) {
        replies.push_back(std::async(std::launch::async, [&mailbox, &ran, owner, i] {
            return mailbox.Call(
                [&ran, owner, i] {
                    EXPECT_EQ(std::this_thread::get_id(), owner);
                    ran.push_back(i);
                    return ControlReply::Ok({{"i", i}});
                },
                milliseconds(60'000));
        }));
        // Each caller queues before the next starts: the order is known.
        std::unique_lock hold(lock);
        // Waiting until the wake count reaches i + 1 means caller i has queued before caller i + 1
        // starts, so the queue order is 0, 1, 2.
        woken.wait(hold, [&] { return queued == i + 1; });
    }
    // Drain runs the queued tasks on the calling thread, which is the owner here, and returns how
    // many it ran.
    EXPECT_EQ(mailbox.Drain(), 3);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(replies[static_cast<size_t>(i)].get().body["i"], i);
    EXPECT_EQ(ran, (std::vector<int>{0, 1, 2}));
}

TEST(ControlMailbox, UntakenTaskIsWithdrawnAndClosedRefuses) {
    ControlMailbox mailbox;
    std::atomic<bool> ran{false};
    // No one drains, so after 1 ms the call gives up and answers 503 by itself.
    const ControlReply late = mailbox.Call(
        [&] {
            ran = true;
            return ControlReply::Ok();
        },
        milliseconds(1));
    EXPECT_EQ(late.status, 503);
    // The withdrawn task is no longer queued, so a later Drain finds nothing and the task never
    // runs.
    EXPECT_EQ(mailbox.Drain(), 0);
    EXPECT_FALSE(ran);

    mailbox.Close();
    // Once closed, the mailbox answers 503 without running the task, even with a long timeout.
    EXPECT_EQ(mailbox.Call([] { return ControlReply::Ok(); }, milliseconds(60'000)).status, 503);
}

TEST(ControlMailbox, FailingTaskAnswers500) {
    ControlMailbox mailbox;
    auto reply = std::async(std::launch::async, [&] {
        // An exception from the task reaches the caller as a 500 reply whose error text is
        // prefixed with "the command failed: ".
        return mailbox.Call([]() -> ControlReply { throw std::runtime_error("boom"); },
                            milliseconds(60'000));
    });
    while (mailbox.Drain() == 0) std::this_thread::yield();
    const ControlReply got = reply.get();
    EXPECT_EQ(got.status, 500);
    EXPECT_EQ(got.body["error"], "the command failed: boom");
}

// A window busy with its operator answers queued commands without running
// them; a server started anew takes them again.
TEST(ControlMailbox, RefusedTasksNeverRunAndReopenedTakesAgain) {
    ControlMailbox mailbox;
    std::atomic<int> queued{0};
    mailbox.SetWake([&] { ++queued; });
    std::atomic<bool> ran{false};
    auto reply = std::async(std::launch::async, [&] {
        return mailbox.Call(
            [&] {
                ran = true;
                return ControlReply::Ok();
            },
            milliseconds(60'000));
    });
    while (queued.load() == 0) std::this_thread::yield();
    // Refuse answers every queued command with the given reply, without running it, and returns
    // how many it answered.
    EXPECT_EQ(mailbox.Refuse(ControlReply::Error(409, "busy")), 1);
    const ControlReply got = reply.get();
    EXPECT_EQ(got.status, 409);
    EXPECT_EQ(got.body["error"], "busy");
    EXPECT_FALSE(ran);

    mailbox.Close();
    // Reopening after Close lets Call queue again, and Drain runs those tasks as before.
    mailbox.Open();
    auto again = std::async(std::launch::async, [&] {
        return mailbox.Call(
            [] {
                return ControlReply::Ok({{"again", true}});
            },
            milliseconds(60'000));
    });
    while (mailbox.Drain() == 0) std::this_thread::yield();
    EXPECT_EQ(again.get().body["again"], true);
}

// Where a message waits for the operator, a script's command keeps its own
// messages out of it (its reply carries them); another thread's still show.
TEST(ControlPrompt, NotWhileAnsweringKeepsTheCommandsOwnMessagesFromTheOperator) {
    ScriptedPrompt inner;
    ControlEvents events;
    ControlPrompt prompt(inner, events, ControlPrompt::Showing::NotWhileAnswering);
    {
        // While this scope lasts, the command's own messages are captured in the Answering object.
        // A message from another thread still reaches the inner prompt.
        ControlPrompt::Answering answering(prompt, false);
        prompt.Show("the command's", "caption");
        std::thread([&] { prompt.Show("the recording thread's", "caption"); }).join();
        EXPECT_EQ(answering.Message(), "the command's");
    }
    prompt.Show("the operator's", "caption");
    EXPECT_EQ(inner.ShownTexts(),
              (std::vector<std::string>{"the recording thread's", "the operator's"}));
}

TEST(ControlPrompt, QuestionsAreAnsweredByTheRequest) {
    ScriptedPrompt inner(PromptAnswer::Yes);
    ControlEvents events;
    const auto listener = events.Subscribe();
    ControlPrompt prompt(inner, events);
    {
        ControlPrompt::Answering answering(prompt, false);
        // The false argument makes questions during the command answer No. The question is kept in
        // the Answering object and never reaches the inner prompt.
        EXPECT_EQ(prompt.Ask(kTextNoActiveChannels, kCaptionWarning, PromptButtons::YesNo),
                  PromptAnswer::No);
        EXPECT_EQ(answering.Question(), kTextNoActiveChannels);
        // In the default showing mode, a message shown during a command is both kept for the reply
        // and passed to the inner prompt and the listeners.
        prompt.Show("shown", "caption");
        EXPECT_EQ(answering.Message(), "shown");
    }
    {
        ControlPrompt::Answering answering(prompt, true);
        // With true, questions are answered affirmatively: Yes for YesNo and Ok for OkCancel.
        EXPECT_EQ(prompt.Ask("Go on?", "", PromptButtons::YesNo), PromptAnswer::Yes);
        EXPECT_EQ(prompt.Ask("Go on?", "", PromptButtons::OkCancel), PromptAnswer::Ok);
    }
    // Outside a command the program's own prompt answers; messages reach
    // it always, and the listeners too.
    EXPECT_EQ(prompt.Ask("Go on?", "", PromptButtons::YesNo), PromptAnswer::Yes);
    // Only the question asked outside any Answering scope reached the inner prompt.
    EXPECT_EQ(inner.Asked().size(), 1u);
    EXPECT_EQ(inner.Shown().size(), 1u);
    // Events are framed as an "event:" line followed by a "data:" line carrying compact JSON, then
    // a blank line.
    EXPECT_EQ(events.Next(*listener, milliseconds(0)),
              "event: message\ndata: {\"caption\":\"caption\",\"text\":\"shown\"}\n\n");
}

TEST(ControlEvents, SlowListenerLosesTheOldestAndIsTold) {
    ControlEvents events;
    auto listener = events.Subscribe();
    ASSERT_NE(listener, nullptr);
    // Two more events than a listener may hold, so the two oldest, records 0 and 1, are dropped.
    for (size_t i = 0; i < ControlEvents::kMaxQueued + 2; ++i) {
        events.Publish("record", {{"record", i}});
    }
    const auto text = events.Next(*listener, milliseconds(0));
    ASSERT_TRUE(text.has_value());
    // The queue now starts with a "lost" event giving the number dropped, followed by the oldest
    // record still kept.
    EXPECT_EQ(text->rfind("event: lost\ndata: {\"events\":2}\n\nevent: record\ndata: "
                          "{\"record\":2}\n\n",
                          0),
              0u);
    // With nothing queued and no wait, Next gives an empty string; it gives no value only after
    // Close.
    EXPECT_EQ(events.Next(*listener, milliseconds(0)), "");
    std::vector<std::shared_ptr<ControlEvents::Listener>> more;
    // The limit counts the listener already subscribed, so one further Subscribe is refused with
    // nullptr.
    for (int i = 1; i < ControlEvents::kMaxListeners; ++i) more.push_back(events.Subscribe());
    EXPECT_EQ(events.Subscribe(), nullptr);
    events.Close();
    EXPECT_FALSE(events.Next(*listener, milliseconds(0)).has_value());
}

}  // namespace
}  // namespace ondrix::test
