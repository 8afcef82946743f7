// The event queue both hosts wait on, over a source with a timeline of arrivals.
#include "platform/events/event_queue.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <stdexcept>
#include <vector>

namespace telvora::testing {
namespace {

struct Arrival {
  uint64_t at_ms;
  InputEvent event;
};

// Input that comes at set moments of a simulated clock; a wait moves the clock on to the
// next arrival or by the wait's length, whichever comes first.
class TimelineSource : public EventSource {
 public:
  explicit TimelineSource(std::vector<Arrival> arrivals)
      : to_come_(arrivals.begin(), arrivals.end()) {}
  void Attach(EventQueue& queue) { queue_ = &queue; }

  uint64_t NowMs() override { return now_; }
  void BeforeWait() override { ++presented; }
  void WaitForInput(int wait_ms) override {
    const bool arrives =
        !to_come_.empty() &&
        (wait_ms < 0 || to_come_.front().at_ms <= now_ + static_cast<uint64_t>(wait_ms));
    if (!arrives) {
      if (wait_ms < 0) throw std::logic_error("waits for input that never comes");
      now_ += static_cast<uint64_t>(wait_ms);
      return;
    }
    now_ = std::max(now_, to_come_.front().at_ms);
    while (!to_come_.empty() && to_come_.front().at_ms <= now_) {
      queue_->Arrive(to_come_.front().event);
      to_come_.pop_front();
    }
  }

  void InputDropped() override { ++dropped; }

  size_t still_to_come() const { return to_come_.size(); }
  int presented = 0;
  int dropped = 0;

 private:
  std::deque<Arrival> to_come_;
  uint64_t now_ = 0;
  EventQueue* queue_ = nullptr;
};

struct QueueFixture {
  explicit QueueFixture(std::vector<Arrival> arrivals) : source(std::move(arrivals)) {
    source.Attach(queue);
  }
  // Every event still to be given, however late it arrives.
  std::vector<InputEvent> Rest() {
    std::vector<InputEvent> rest;
    while (std::optional<InputEvent> event = queue.NextEvent(60'000)) rest.push_back(*event);
    return rest;
  }
  TimelineSource source;
  EventQueue queue{source};
};

const InputEvent kLeft = InputEvent::Button(kLeftButton);
const InputEvent kRight = InputEvent::Button(kRightButton);
const InputEvent kKey = InputEvent::Char('k');

// What the toolkit does after a press: a pause of 200 ms, then the presses of that button
// that came in meanwhile are dropped.
TEST(EventQueue, AfterAPressOnlyTheRunOfPressesAtTheHeadIsDropped) {
  struct Case {
    const char* what;
    std::vector<Arrival> after_press;
    std::vector<InputEvent> kept;
  } cases[] = {
      {"a double click", {{50, kLeft}}, {}},
      {"a held button's repeats", {{40, kLeft}, {90, kLeft}, {150, kLeft}}, {}},
      {"a click after a key typed in between", {{50, kKey}, {100, kLeft}}, {kKey, kLeft}},
      {"repeats up to a key, the click after it",
       {{30, kLeft}, {60, kKey}, {120, kLeft}},
       {kKey, kLeft}},
      {"a click after a move, which the program reads as a cursor step",
       {{50, InputEvent::Move(45, 13)}, {100, kLeft}},
       {InputEvent::Move(45, 13), kLeft}},
      {"the other button", {{50, kRight}, {100, kLeft}}, {kRight, kLeft}},
      {"a click after the pause", {{350, kLeft}}, {kLeft}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<Arrival> arrivals{{0, kLeft}};
    arrivals.insert(arrivals.end(), c.after_press.begin(), c.after_press.end());
    QueueFixture t(arrivals);
    ASSERT_EQ(t.queue.NextEvent(-1), kLeft);
    t.queue.Sleep(200);
    t.queue.DropPendingPresses(kLeftButton);
    EXPECT_EQ(t.Rest(), c.kept);
  }
}

TEST(EventQueue, KeyPendingPassesOverTheMouseAndLeavesTheKeyForNextEvent) {
  QueueFixture t({{10, InputEvent::Move(5, 6)}, {20, kLeft}, {30, kKey}});
  EXPECT_EQ(t.queue.Pointer(), std::nullopt);
  EXPECT_TRUE(t.queue.KeyPending(100));
  EXPECT_EQ(t.queue.Pointer()->column, 5);  // the passed-over move still places the pointer
  EXPECT_EQ(t.queue.Pointer()->row, 6);
  EXPECT_EQ(t.queue.NextEvent(0), kKey);

  // Only mouse events within the wait: none is left for later, the key after it is.
  QueueFixture mouse({{10, InputEvent::Move(5, 6)}, {20, kLeft}, {500, kKey}});
  EXPECT_FALSE(mouse.queue.KeyPending(100));
  EXPECT_EQ(mouse.queue.size(), 0u);
  EXPECT_EQ(mouse.Rest(), std::vector<InputEvent>{kKey});
}

TEST(EventQueue, ATimedOutWaitLeavesTheLaterEventForTheNextAndEachWaitPresentsFirst) {
  QueueFixture t({{500, kKey}});
  EXPECT_EQ(t.queue.NextEvent(100), std::nullopt);
  EXPECT_EQ(t.source.presented, 1);
  t.queue.Sleep(100);
  EXPECT_EQ(t.source.presented, 2);
  EXPECT_FALSE(t.queue.KeyPending(100));
  EXPECT_EQ(t.source.presented, 3);
  EXPECT_EQ(t.queue.NextEvent(-1), kKey);
  EXPECT_EQ(t.source.presented, 4);
  EXPECT_EQ(t.queue.Pointer(), std::nullopt);  // moves alone place the pointer
}

TEST(EventQueue, AHangUpEndsEveryWaitAndGoesBeforeWhatIsPending) {
  QueueFixture t({{0, InputEvent::Char('a')},
                  {0, InputEvent::Move(3, 3)},
                  {50, InputEvent::Hang()},
                  {5'000, kKey}});
  t.queue.Sleep(60'000);
  EXPECT_EQ(t.source.still_to_come(), 1u);  // the sleep ended at the hang-up
  EXPECT_EQ(t.queue.NextEvent(-1), InputEvent::Hang());
  EXPECT_EQ(t.queue.NextEvent(-1), InputEvent::Hang());  // and it stays
  EXPECT_TRUE(t.queue.KeyPending(-1));
  EXPECT_TRUE(t.queue.HungUp());

  // While only the mouse moves, a hang-up ends the wait for a key.
  QueueFixture mouse({{10, InputEvent::Move(3, 3)}, {20, InputEvent::Hang()}});
  EXPECT_TRUE(mouse.queue.KeyPending(-1));
  EXPECT_EQ(mouse.queue.NextEvent(-1), InputEvent::Hang());
}

// A paste far bigger than the queue: what fits waits, in order, and the rest is dropped with
// one beep for the whole flood, however the program makes room meanwhile; another beep only
// once the program has caught up and input overflows again. A hang-up gets through a full
// queue.
TEST(EventQueue, AFloodOfInputIsHeldToTheBoundWithOneBeepPerOverflow) {
  constexpr size_t kBound = EventQueue::kMaxPending;
  auto letter = [](size_t i) { return InputEvent::Char(static_cast<uint8_t>('a' + i % 26)); };
  auto flood = [&](uint64_t at_ms, size_t count, std::vector<Arrival>* arrivals) {
    for (size_t i = 0; i < count; ++i) arrivals->push_back({at_ms, letter(i)});
  };
  std::vector<Arrival> arrivals;
  flood(0, 3 * kBound, &arrivals);
  flood(100, 50, &arrivals);  // more of the same paste while the program works
  flood(60'000, kBound + 10, &arrivals);
  QueueFixture t(arrivals);

  ASSERT_EQ(t.queue.NextEvent(-1), letter(0));
  EXPECT_EQ(t.queue.size(), kBound - 1);
  EXPECT_EQ(t.source.dropped, 1);
  for (size_t i = 1; i < 100; ++i) ASSERT_EQ(t.queue.NextEvent(0), letter(i)) << "event " << i;
  t.queue.Sleep(200);
  EXPECT_LE(t.queue.size(), kBound);
  EXPECT_EQ(t.source.dropped, 1);
  size_t taken = 100;
  while (t.queue.NextEvent(0)) ++taken;
  EXPECT_LE(taken, kBound + 50);
  EXPECT_EQ(t.source.dropped, 1);

  // The next flood, after the queue ran empty: a second beep.
  ASSERT_EQ(t.queue.NextEvent(-1), letter(0));
  EXPECT_EQ(t.source.dropped, 2);
  EXPECT_EQ(t.queue.size(), kBound - 1);
  t.queue.Arrive(InputEvent::Hang());
  EXPECT_EQ(t.queue.NextEvent(-1), InputEvent::Hang());
}

}  // namespace
}  // namespace telvora::testing
