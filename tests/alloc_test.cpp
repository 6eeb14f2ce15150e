// Once the game runs, a tick and a key press allocate nothing: every global
// allocation in this program is counted while the window below is open.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <vector>

#include "game/form1.h"
#include "platform/file/recorder.h"
#include "platform/headless/headless.h"
#include "tests/heap_count.h"

using heap_count::allocations;
using heap_count::counting;

namespace pukonbo {
namespace {

// Counts the allocations made while it lives.
struct Counting {
  Counting() { allocations = 0, counting = true; }
  ~Counting() { counting = false; }
  long Count() const { return allocations; }
};

TEST(AllocationTest, TheCounterSeesAnAllocation) {
  long seen;
  {
    Counting c;
    auto v = std::make_unique<std::vector<int>>(100, 1);
    seen = c.Count();
    EXPECT_EQ((*v)[99], 1);
  }
  EXPECT_GE(seen, 2);
}

// Over-aligned objects go through the counter's own aligned allocator.
TEST(AllocationTest, TheCounterSeesAnAlignedAllocation) {
  struct alignas(256) Block {
    unsigned char bytes[300];
  };
  Counting c;
  auto blocks = std::make_unique<Block[]>(3);
  EXPECT_EQ(c.Count(), 1);
  EXPECT_EQ(reinterpret_cast<std::uintptr_t>(blocks.get()) % 256, 0u);
  blocks[2].bytes[299] = 1;
  EXPECT_EQ(blocks[2].bytes[299], 1);
}

// What the player does, one step every 16 ticks: walk every way, turn on
// the spot and drop the banana.
constexpr struct {
  bool down;
  int key;
} kKeys[] = {{true, 37},  {false, 37}, {true, 38},  {false, 38}, {true, 90},
             {false, 90}, {true, 39},  {false, 39}, {true, 40},  {true, 37},
             {true, 90},  {false, 40}, {false, 37}, {false, 90}};

// A thousand ticks of seeded games; a catch ends the game, and a new one is
// set up outside the count (the game-over box is not part of a running game).
TEST(AllocationTest, TicksAndKeysAllocateNothingOnceTheGameRuns) {
  for (std::uint32_t seed : {1u, 7u, 2024u, 99991u}) {
    SCOPED_TRACE(seed);
    auto platform = std::make_unique<HeadlessPlatform>();
    auto form = std::make_unique<Form1>(*platform);
    auto start = [&] {
      platform = std::make_unique<HeadlessPlatform>();
      platform->Seed(seed++);
      form = std::make_unique<Form1>(*platform);
      form->Form_Load();
      form->Timer1_Timer();
    };
    start();
    long allocated = 0, games = 1;
    for (int tick = 0; tick < 1000; ++tick) {
      {
        Counting c;
        if (tick % 16 == 0) {
          const auto& k = kKeys[tick / 16 % std::size(kKeys)];
          if (k.down)
            form->Form_KeyDown(k.key, 0);
          else
            form->Form_KeyUp(k.key, 0);
        }
        form->Timer1_Timer();
        allocated += c.Count();
      }
      if (platform->Ended()) {
        start();
        ++games;
      }
    }
    EXPECT_EQ(allocated, 0) << "over 1000 ticks in " << games << " games";
  }
}

// Recording as the window does: every key and tick also goes to the
// recorder, which writes to its file as the game goes and flushes every 64
// ticks; none of that allocates.
TEST(AllocationTest, RecordingAllocatesNothing) {
  const std::string path = ::testing::TempDir() + "alloc_test.rec";
  Recorder recorder;
  std::string error;
  ASSERT_TRUE(recorder.Open(path, error)) << error;
  ASSERT_TRUE(recorder.Start(error)) << error;
  HeadlessPlatform platform;
  Form1 form(platform);
  form.Form_Load();
  form.Timer1_Timer();
  long allocated = 0;
  {
    Counting c;
    recorder.Seed(7);
    for (int tick = 0; tick < 1000; ++tick) {
      if (tick % 16 == 0) {
        const auto& k = kKeys[tick / 16 % std::size(kKeys)];
        if (k.down) {
          recorder.Down(k.key, 0);
          form.Form_KeyDown(k.key, 0);
        } else {
          recorder.Up(k.key, 0);
          form.Form_KeyUp(k.key, 0);
        }
      }
      recorder.Tick();
      form.Timer1_Timer();
    }
    recorder.Flush();
    allocated = c.Count();
  }
  EXPECT_EQ(allocated, 0);
  EXPECT_TRUE(recorder.Close(error)) << error;
  std::remove(path.c_str());
}

}  // namespace
}  // namespace pukonbo
