// Benchmark of what the world takes of the object store: the bytes carved from the store while
// the lived-in world of 200,000 Objekte is built (its ID lists included), divided by the
// Objekte, and the bytes a plain Objekt without IDs takes as it joins an Inhalt. The goal: 64
// bytes per plain Objekt (one block of the store: the record links to its next sibling itself,
// no other record holds it in its container), and the lived-in world at no more than that
// plus its share of the ID lists. The time is that of a walk over every Objekt of the world,
// which the smaller records make shorter.
#include <benchmark/benchmark.h>

#include <cstddef>
#include <vector>

#include "platform/memory.h"
#include "support/lived_in_world.h"
#include "world/objekt.h"
#include "world/spielfeld.h"

namespace sl {
namespace {

// The world this benchmark builds and works on.
World world;

constexpr std::size_t kPlain = 100000;     // plain Objekte made for the second figure
constexpr std::size_t kContainers = 1000;  // spread over this many containers

struct Scene {
  double livedInBytes = 0;  // per Objekt of the lived-in world, ID lists included
  double plainBytes = 0;    // per plain Objekt without IDs
  std::size_t objekte = 0;

  Scene() {
    const std::size_t before = StoreCarved();
    BuildLivedInWorld(world);
    const std::size_t built = StoreCarved() - before;
    for (const Objekt* feld : world.Master.cells) {
      ++objekte;
      ForEachBelow(*feld, [this](const Objekt& /*o*/) { ++objekte; });
    }
    livedInBytes = static_cast<double>(built) / static_cast<double>(objekte);

    // The containers come first, so that only the plain Objekte are counted; what the store
    // gives, from its free lists or newly carved, counts alike.
    std::vector<Objekt*> containers;
    for (std::size_t i = 0; i < kContainers; ++i) {
      containers.push_back(AllocateObjekt());
      InitObjekt(*containers.back());
    }
    const std::size_t freeBefore = StoreTotalFree();
    for (std::size_t i = 0; i < kPlain; ++i) {
      Objekt& container = *containers[i % kContainers];
      Objekt* o = AllocateObjekt();
      InitObjekt(*o);
      o->parent = &container;
      AddChild(container, *o);
    }
    plainBytes = static_cast<double>(freeBefore - StoreTotalFree()) / kPlain;
    for (Objekt* container : containers) {
      FreeSubtree(*container);
      ReleaseObjekt(container);
    }
  }
};

const Scene& TheScene() {
  static const Scene scene;
  return scene;
}

void BM_StoreBytesPerObjekt(benchmark::State& state) {
  const Scene& scene = TheScene();
  for (auto _ : state) {
    // The owners summed, so that the walk reads each record.
    std::size_t owners = 0;
    for (const Objekt* feld : world.Master.cells) {
      owners += feld->Besitz;
      ForEachBelow(*feld, [&owners](const Objekt& o) { owners += o.Besitz; });
    }
    benchmark::DoNotOptimize(owners);
  }
  state.counters["objekte"] = static_cast<double>(scene.objekte);
  state.counters["lived_in_bytes"] = scene.livedInBytes;
  state.counters["plain_bytes"] = scene.plainBytes;
}
BENCHMARK(BM_StoreBytesPerObjekt)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace sl
