// The object store: one reserved region, carved from the start, with a first-in first-out list
// of released blocks for each block size.
#include "platform/memory.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstdint>
#include <cstdlib>

#include "platform/errors.h"
#include "platform/os.h"

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define SL_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define SL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define SL_POISON(p, n) ((void)(p), (void)(n))
#define SL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

#ifndef SPIELLEITER_STORE_BYTES
#define SPIELLEITER_STORE_BYTES (1024ULL * 1024 * 1024)
#endif

namespace sl {

namespace {

constexpr std::size_t kGrain = 16;            // every block is a multiple of this
constexpr std::size_t kLargestClass = 16384;  // larger blocks come straight from the region
constexpr std::size_t kClasses = kLargestClass / kGrain + 1;
constexpr std::size_t kCommitStep = std::size_t{1} << 20;  // the store is made usable by this much

struct FreeBlock {
  FreeBlock* next = nullptr;
};

struct FreeList {
  FreeBlock* oldest = nullptr;
  FreeBlock* newest = nullptr;
};

// The region's address space: SPIELLEITER_STORE_MIB (MiB) when it is set at the start, else
// the size the program was built with.
std::size_t ReservedBytes() {
  static const std::size_t reserved = [] {
    const char* mib = std::getenv("SPIELLEITER_STORE_MIB");
    if (mib != nullptr && *mib != '\0') {
      char* end = nullptr;
      const unsigned long long value = std::strtoull(mib, &end, 10);
      if (end != nullptr && *end == '\0' && value > 0 && value < (1ULL << 24)) {
        return static_cast<std::size_t>(value) << 20;
      }
    }
    return static_cast<std::size_t>(SPIELLEITER_STORE_BYTES);
  }();
  return reserved;
}

struct Store {
  std::byte* region = nullptr;
  std::size_t capacity = ReservedBytes();  // at most the reserve; lowered only by tests
  std::size_t carved = 0;                  // bytes handed out from the region so far
  std::size_t committed = 0;               // bytes of the region the system has made usable
  std::size_t freeInLists = 0;             // bytes of released blocks waiting to be reused
  std::array<FreeList, kClasses> free{};
  std::array<std::size_t, kClasses> freeCount{};
  // No class above this one holds a released block: the panel asks for the largest free block
  // after every key, and the look for it starts here instead of at the largest class.
  std::size_t highestFree = 0;
};

Store store;

std::size_t Rounded(std::size_t bytes) {
  const std::size_t n = bytes == 0 ? kGrain : bytes;
  return (n + kGrain - 1) / kGrain * kGrain;
}

[[noreturn]] void OutOfMemory() {
  throw FatalError{kOutOfMemory, "Kein Speicher mehr frei"};
}

void Reserve() {
  void* p = os::ReserveStore(ReservedBytes());
  if (p == nullptr) OutOfMemory();
  store.region = static_cast<std::byte*>(p);
  SL_POISON(store.region, ReservedBytes());
}

// The region usable up to end, made so a step at a time as it is carved.
void CommitUpTo(std::size_t end) {
  if (end <= store.committed) return;
  const std::size_t upTo =
      std::min((end + kCommitStep - 1) / kCommitStep * kCommitStep, ReservedBytes());
  if (!os::CommitStore(store.region + store.committed, upTo - store.committed)) OutOfMemory();
  store.committed = upTo;
}

}  // namespace

void* StoreAllocate(std::size_t bytes) {
  const std::size_t size = Rounded(bytes);
  if (size < kLargestClass + 1) {
    FreeList& list = store.free[size / kGrain];
    if (FreeBlock* block = list.oldest) {
      SL_UNPOISON(block, sizeof(FreeBlock));
      list.oldest = block->next;
      if (list.oldest == nullptr) list.newest = nullptr;
      --store.freeCount[size / kGrain];
      store.freeInLists -= size;
      SL_UNPOISON(block, size);
      return block;
    }
  }
  if (store.region == nullptr) Reserve();
  if (store.carved + size > store.capacity) OutOfMemory();
  CommitUpTo(store.carved + size);
  std::byte* block = store.region + store.carved;
  store.carved += size;
  SL_UNPOISON(block, size);
  return block;
}

void StoreRelease(void* block, std::size_t bytes) {
  if (block == nullptr) return;
  const std::size_t size = Rounded(bytes);
  assert(static_cast<std::byte*>(block) >= store.region &&
         static_cast<std::byte*>(block) + size <= store.region + store.carved &&
         "block not from the store");
  if (size > kLargestClass) {
    // Large blocks are rare (none of the world's records is this big); they are not reused.
    SL_POISON(block, size);
    return;
  }
  FreeList& list = store.free[size / kGrain];
  auto* freed = static_cast<FreeBlock*>(block);
  freed->next = nullptr;
  if (list.newest != nullptr) {
    SL_UNPOISON(list.newest, sizeof(FreeBlock));
    list.newest->next = freed;
    SL_POISON(list.newest, sizeof(FreeBlock));
  } else {
    list.oldest = freed;
  }
  list.newest = freed;
  ++store.freeCount[size / kGrain];
  store.highestFree = std::max(store.highestFree, size / kGrain);
  store.freeInLists += size;
  SL_POISON(block, size);
}

std::size_t StoreLargestFree() {
  std::size_t largest = store.capacity > store.carved ? store.capacity - store.carved : 0;
  while (store.highestFree > 0 && store.freeCount[store.highestFree] == 0) --store.highestFree;
  return std::max(largest, store.highestFree * kGrain);
}

std::size_t StoreTotalFree() {
  const std::size_t uncarved = store.capacity > store.carved ? store.capacity - store.carved : 0;
  return uncarved + store.freeInLists;
}

std::size_t StoreCapacity() {
  return store.capacity;
}

std::size_t StoreCarved() {
  return store.carved;
}

void SetStoreCapacity(std::size_t bytes) {
  store.capacity = std::min(bytes, ReservedBytes());
}

}  // namespace sl
