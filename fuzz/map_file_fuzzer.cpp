// Fuzz target: any bytes as a map file. Reading must end in a world or a reported problem,
// never in a crash, a hang or memory that grows without bound.
#include <cstdint>
#include <cstdio>
#include <span>

#include "storage/map_file.h"
#include "world/spielfeld.h"

namespace {

sl::World world;  // the world each input is read into

bool Prepare() {
  // The bell of a bad IDs text goes to standard output; the fuzzer's report is enough.
  std::freopen("/dev/null", "w", stdout);
  sl::ResetWorld(world);
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  static const bool prepared = Prepare();
  (void)prepared;
  // Every input starts from an empty pool, so that one input's result does not depend on
  // the inputs before it.
  sl::EmptyIdListPool(world.pool);
  sl::LoadedMap map;
  if (sl::ParseMap(world.pool, std::span<const std::uint8_t>(data, size), map).ok()) {
    sl::InstallMap(map, world.Master);
  }
  return 0;
}
