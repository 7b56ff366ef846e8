// Tests of the object store: its two figures, the reuse of released blocks, and running out.
#include "platform/memory.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "platform/errors.h"

namespace sl {
namespace {

// Lowers the store for one test and restores it however the test ends.
class CapacityGuard {
 public:
  CapacityGuard() : saved_(StoreCapacity()) {}
  ~CapacityGuard() { SetStoreCapacity(saved_); }
  CapacityGuard(const CapacityGuard&) = delete;
  CapacityGuard& operator=(const CapacityGuard&) = delete;

 private:
  std::size_t saved_;
};

// The error number of the fatal error an allocation throws, or 0 when it succeeds.
int AllocationError(std::size_t bytes) {
  try {
    StoreAllocate(bytes);
  } catch (const FatalError& error) {
    return error.number;
  }
  return 0;
}

// Each test uses block sizes of its own that no record of the world has, so that the free
// lists hold only what the test put there. Blocks a test leaves allocated keep it that way.

TEST(StoreTotalFree, FallsByTheRoundedSizeAndComesBackOnRelease) {
  struct Case {
    std::size_t bytes;
    std::size_t rounded;
  };
  for (const Case& c : {Case{0, 16}, Case{1, 16}, Case{16, 16}, Case{17, 32}, Case{3001, 3008},
                        Case{20000, 20000}}) {
    SCOPED_TRACE(c.bytes);
    const std::size_t before = StoreTotalFree();
    void* block = StoreAllocate(c.bytes);
    EXPECT_EQ(StoreTotalFree(), before - c.rounded);
    StoreRelease(block, c.bytes);
    // Blocks above the largest size class are not kept for reuse.
    EXPECT_EQ(StoreTotalFree(), c.bytes > 16384 ? before - c.rounded : before);
  }
}

TEST(StoreLargestFree, IsTheUncarvedRestUntilAFreedBlockIsLarger) {
  CapacityGuard guard;
  void* first = StoreAllocate(16384);
  const std::size_t rest = StoreLargestFree();
  ASSERT_GT(rest, 16384u);
  void* second = StoreAllocate(2000);
  EXPECT_EQ(StoreLargestFree(), rest - 2000);
  StoreRelease(second, 2000);
  EXPECT_EQ(StoreLargestFree(), rest - 2000);  // the freed block is smaller than the rest
  EXPECT_EQ(StoreAllocate(2000), second);

  // Leave only 16000 bytes uncarved: the released 16384 block is then the largest.
  const std::size_t carved = StoreCapacity() - StoreLargestFree();
  SetStoreCapacity(carved + 16000);
  EXPECT_EQ(StoreLargestFree(), 16000u);
  const std::size_t totalBefore = StoreTotalFree();
  StoreRelease(first, 16384);
  EXPECT_EQ(StoreLargestFree(), 16384u);
  EXPECT_EQ(StoreTotalFree(), totalBefore + 16384);
  EXPECT_EQ(StoreAllocate(16384), first);  // reused although the rest could not hold it
  EXPECT_EQ(StoreLargestFree(), 16000u);

  // Two blocks freed: as the larger one is taken again, then the smaller, the largest free
  // block falls to the smaller one and then below it (to the rest, or to a smaller block that
  // other tests of the same run gave back).
  void* third = StoreAllocate(15000);
  SetStoreCapacity(StoreCarved() + 100);
  StoreRelease(third, 15000);
  StoreRelease(first, 16384);
  EXPECT_EQ(StoreLargestFree(), 16384u);
  EXPECT_EQ(StoreAllocate(16384), first);
  EXPECT_EQ(StoreLargestFree(), 15008u);
  EXPECT_EQ(StoreAllocate(15000), third);
  EXPECT_LT(StoreLargestFree(), 15008u);
  StoreRelease(third, 15000);
  EXPECT_EQ(StoreLargestFree(), 15008u);
}

TEST(StoreAllocate, HandsOutReleasedBlocksOldestFirst) {
  constexpr std::size_t kBytes = 5000;
  void* a = StoreAllocate(kBytes);
  void* b = StoreAllocate(kBytes);
  void* c = StoreAllocate(kBytes);
  StoreRelease(b, kBytes);
  StoreRelease(a, kBytes);
  StoreRelease(c, kBytes);
  EXPECT_EQ(StoreAllocate(kBytes), b);
  EXPECT_EQ(StoreAllocate(kBytes), a);
  EXPECT_EQ(StoreAllocate(kBytes), c);
  void* fresh = StoreAllocate(kBytes);
  EXPECT_NE(fresh, a);
  EXPECT_NE(fresh, b);
  EXPECT_NE(fresh, c);
}

TEST(StoreAllocate, ThrowsTheHeapErrorWhenTheStoreIsExhausted) {
  CapacityGuard guard;
  StoreAllocate(16);                      // make sure the region is there
  ASSERT_GT(StoreLargestFree(), 16384u);  // so the largest free block is the uncarved rest
  const std::size_t carved = StoreCapacity() - StoreLargestFree();
  SetStoreCapacity(carved + 6000);
  EXPECT_EQ(AllocationError(6000), 0);  // exactly the rest still fits
  EXPECT_EQ(AllocationError(6000), kOutOfMemory);
  EXPECT_EQ(AllocationError(7008), kOutOfMemory);

  // A capacity below what is carved stops carving but keeps the figures sane.
  SetStoreCapacity(carved / 2);
  EXPECT_EQ(AllocationError(7008), kOutOfMemory);
  EXPECT_LE(StoreLargestFree(), 16384u);
}

}  // namespace
}  // namespace sl
