// The object store: the memory that holds every Objekt, ID list, list node and player.
//
// It is one region of a fixed size (a build setting), reserved at the first allocation and
// carved from its start; released records wait in a list per record size and are handed out
// again, oldest first. The information panel shows its two figures. Running out of it is the
// fatal heap error 203.
#pragma once

#include <cstddef>
#include <new>
#include <utility>

namespace sl {

// A block of the given size; throws FatalError 203 when the store has no room left.
void* StoreAllocate(std::size_t bytes);
// Gives a block back; bytes must be the size it was allocated with.
void StoreRelease(void* block, std::size_t bytes);

// The largest block that can still be obtained, in bytes.
std::size_t StoreLargestFree();
// All free space of the store, in bytes.
std::size_t StoreTotalFree();
// The size of the store in bytes.
std::size_t StoreCapacity();
// The bytes carved from the region so far: its high mark, which the system never gets back.
std::size_t StoreCarved();
// Lowers (or restores) the size of the store, so that a test can exhaust it. A size below
// what is already carved only stops further carving.
void SetStoreCapacity(std::size_t bytes);

template <class T>
T* StoreNew() {
  return new (StoreAllocate(sizeof(T))) T{};
}

template <class T>
void StoreDelete(T* record) {
  record->~T();
  StoreRelease(record, sizeof(T));
}

}  // namespace sl
