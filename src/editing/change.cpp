// Changes to the world and their inverses.
#include "editing/change.h"

#include <algorithm>
#include <cassert>
#include <utility>

#include "platform/memory.h"

namespace sl {

namespace {

// About what one Objekt costs in the store: its record and the node that holds it.
constexpr std::size_t kObjektBytes = 96;

std::size_t Count(const Objekt& container) {
  std::size_t n = 0;
  for (const ChildNode* node = container.Inhalt; node != nullptr; node = node->next) ++n;
  return n;
}

void InsertChild(Objekt& container, Objekt& child, std::size_t index) {
  auto* node = StoreNew<ChildNode>();
  node->obj = &child;
  ChildNode** link = &container.Inhalt;
  for (std::size_t i = 0; i < index && *link != nullptr; ++i) link = &(*link)->next;
  node->next = *link;
  *link = node;
  child.parent = &container;
}

Objekt* DetachChild(Objekt& container, std::size_t index) {
  ChildNode** link = &container.Inhalt;
  for (std::size_t i = 0; i < index && *link != nullptr; ++i) link = &(*link)->next;
  assert(*link != nullptr && "no child at that position");
  ChildNode* node = *link;
  Objekt* child = node->obj;
  *link = node->next;
  StoreDelete(node);
  return child;
}

void FreeTree(Objekt* root) {
  if (root == nullptr) return;
  FreeSubtree(*root);
  ReleaseObjekt(root);
}

std::int16_t& NumberOf(Objekt& o, NumberField field) {
  switch (field) {
    case NumberField::Typ:
      return o.Typ;
    case NumberField::Anzahl:
      return o.Anzahl;
    case NumberField::Wert:
    case NumberField::Besitz:
      break;
  }
  return o.Wert;
}

// The cell of a path is changed: what the drawing keeps of it is no longer good.
void Touch(World& world, const ObjektPath& at) {
  Touched(MapOf(world, at.map), CellIndex(at.x, at.y));
}

bool& FromFolder(World& world, MapRef map) {
  return map.owner != nullptr ? map.owner->mapFromFolder : world.masterFromFolder;
}

Change ApplyOne(World& world, SetNumber c) {
  Touch(world, c.at);
  Objekt& o = Find(world, c.at);
  std::int16_t old = 0;
  if (c.field == NumberField::Besitz) {
    old = o.Besitz;
    o.Besitz = static_cast<std::uint8_t>(static_cast<std::uint16_t>(c.value) & 0xFFu);
  } else {
    std::int16_t& number = NumberOf(o, c.field);
    old = number;
    number = c.value;
  }
  c.value = old;
  return c;
}

Change ApplyOne(World& world, Rename c) {
  Rename inverse;
  inverse.names.reserve(c.names.size());
  for (Rename::Name& name : c.names) {
    Touch(world, name.at);
    Objekt& o = Find(world, name.at);
    inverse.names.push_back({std::move(name.at), o.Name});
    o.Name = name.name;
  }
  std::reverse(inverse.names.begin(), inverse.names.end());
  return inverse;
}

Change ApplyOne(World& world, Move c) {
  Touch(world, c.from);
  Touch(world, c.to);
  const std::size_t from = c.from.below.back();
  ObjektPath oldParent = ParentPath(c.from);
  Objekt* o = DetachChild(Find(world, oldParent), from);
  Move inverse;
  inverse.positions.push_back({o->x, o->y});
  ForEachBelow(*o, [&](const Objekt& below) { inverse.positions.push_back({below.x, below.y}); });

  Objekt& to = Find(world, c.to);
  const std::size_t index = std::min(c.index, Count(to));
  InsertChild(to, *o, index);
  if (c.positions.empty()) {
    o->x = c.to.x;
    o->y = c.to.y;
    SetSubtreePos(o->Inhalt, c.to.x, c.to.y);
  } else {
    std::size_t i = 0;
    o->x = c.positions[i].x;
    o->y = c.positions[i].y;
    // The same walk as the one that took them, so each Objekt gets its own back.
    std::vector<ChildNode*> open{o->Inhalt};
    while (!open.empty()) {
      ChildNode* node = open.back();
      if (node == nullptr) {
        open.pop_back();
        continue;
      }
      open.back() = node->next;
      ++i;
      node->obj->x = c.positions[i].x;
      node->obj->y = c.positions[i].y;
      open.push_back(node->obj->Inhalt);
    }
  }
  inverse.from = ChildPath(c.to, index);
  inverse.to = std::move(oldParent);
  inverse.index = from;
  return inverse;
}

Change ApplyOne(World& world, SetIds c) {
  Touch(world, c.at);
  Objekt& o = Find(world, c.at);
  std::swap(o.Ids, c.ids);
  // The editor's lists are made apart from the pool: the pool's sweep finds them here.
  if (o.Ids != nullptr) world.pool.loose.insert(o.Ids);
  return c;
}

Change ApplyOne(World& world, const Create& c) {
  Touch(world, c.parent);
  Objekt& parent = Find(world, c.parent);
  const std::size_t index = std::min(c.index, Count(parent));
  InsertChild(parent, *c.objekt, index);
  return Destroy{ChildPath(c.parent, index)};
}

Change ApplyOne(World& world, Destroy c) {
  Touch(world, c.at);
  const std::size_t index = c.at.below.back();
  ObjektPath parent = ParentPath(c.at);
  Objekt* o = DetachChild(Find(world, parent), index);
  return Create{std::move(parent), index, o};
}

Change ApplyOne(World& world, SetPopulations c) {
  Spielfeld& spielfeld = MapOf(world, c.map);
  for (SetPopulations::Population& field : c.fields) {
    std::swap(spielfeld.cells[field.cell]->Anzahl, field.anzahl);
    Touched(spielfeld, field.cell);
  }
  std::reverse(c.fields.begin(), c.fields.end());
  return c;
}

Change ApplyOne(World& world, SwapFields c) {
  Spielfeld& spielfeld = MapOf(world, c.map);
  for (SwapFields::Field& field : c.fields) {
    std::swap(spielfeld.cells[field.cell], field.feld);
    Touched(spielfeld, field.cell);
  }
  std::reverse(c.fields.begin(), c.fields.end());
  return c;
}

Change ApplyOne(World& world, AddPlayer c) {
  AppendSpieler(world, *c.spieler);
  if (c.active) world.AktiverSpieler = c.spieler;
  return RemovePlayer{};
}

Change ApplyOne(World& world, RemovePlayer /*c*/) {
  Spieler* spieler = RemoveLastSpieler(world);
  assert(spieler != nullptr && "no player to take off");
  const bool active = world.AktiverSpieler == spieler;
  if (active) world.AktiverSpieler = nullptr;
  return AddPlayer{spieler, active};
}

Change ApplyOne(World& world, Load c) {
  Spielfeld& spielfeld = MapOf(world, c.map);
  assert(c.cells.size() == spielfeld.cells.size() && "a load replaces the whole map");
  std::swap_ranges(spielfeld.cells.begin(), spielfeld.cells.end(), c.cells.begin());
  TouchedAll(spielfeld);
  std::swap(FromFolder(world, c.map), c.fromFolder);
  if (c.withPlayers) std::swap(world.SpielerList, c.players);
  std::swap(c.heldRecords, c.shownRecords);
  return c;
}

}  // namespace

Spielfeld& MapOf(World& world, MapRef map) {
  return map.owner != nullptr ? map.owner->spielfeld : world.Master;
}

const Spielfeld& MapOf(const World& world, MapRef map) {
  return map.owner != nullptr ? map.owner->spielfeld : world.Master;
}

ObjektPath FieldPath(MapRef map, int x, int y) {
  return {map, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), {}};
}

ObjektPath ChildPath(const ObjektPath& path, std::size_t index) {
  ObjektPath child = path;
  child.below.push_back(static_cast<std::uint16_t>(index));
  return child;
}

ObjektPath ParentPath(const ObjektPath& path) {
  assert(!path.below.empty() && "a field has no container");
  ObjektPath parent = path;
  parent.below.pop_back();
  return parent;
}

Objekt& Find(World& world, const ObjektPath& path) {
  Objekt* o = MapOf(world, path.map).at(path.x, path.y);
  for (const std::uint16_t index : path.below) {
    const ChildNode* node = o->Inhalt;
    for (std::uint16_t i = 0; i < index && node != nullptr; ++i) node = node->next;
    assert(node != nullptr && "the path leads to no Objekt");
    o = node->obj;
  }
  return *o;
}

const Objekt& Find(const World& world, const ObjektPath& path) {
  return Find(const_cast<World&>(world), path);  // NOLINT: the same walk, read only
}

std::optional<ObjektPath> PathOf(const World& world, MapRef map, const Objekt& objekt) {
  std::vector<std::uint16_t> below;
  const Objekt* o = &objekt;
  while (o->parent != nullptr) {
    std::uint16_t index = 0;
    for (const ChildNode* node = o->parent->Inhalt; node->obj != o; node = node->next) ++index;
    below.push_back(index);
    o = o->parent;
  }
  std::reverse(below.begin(), below.end());
  const Spielfeld& spielfeld = MapOf(world, map);
  for (int x = 1; x <= kColumns; ++x) {
    for (int y = 1; y <= kRows; ++y) {
      if (spielfeld.at(x, y) == o) {
        return ObjektPath{map, static_cast<std::uint8_t>(x), static_cast<std::uint8_t>(y), below};
      }
    }
  }
  return std::nullopt;
}

Change Apply(World& world, Change change) {
  return std::visit([&world](auto& c) { return ApplyOne(world, std::move(c)); }, change);
}

void ReleaseHeld(Change& change, std::vector<RetiredPlayer>& retired) {
  if (auto* c = std::get_if<Create>(&change)) {
    FreeTree(c->objekt);
    c->objekt = nullptr;
  } else if (auto* s = std::get_if<SwapFields>(&change)) {
    for (SwapFields::Field& field : s->fields) {
      FreeTree(field.feld);
      field.feld = nullptr;
    }
  } else if (auto* l = std::get_if<Load>(&change)) {
    for (Objekt*& feld : l->cells) {
      FreeTree(feld);
      feld = nullptr;
    }
    // The list comes apart: a record kept for a while (the active player) leads to no other.
    while (l->players != nullptr) {
      Spieler* next = l->players->next;
      l->players->next = nullptr;
      retired.push_back({l->players, true});
      l->players = next;
    }
  } else if (auto* a = std::get_if<AddPlayer>(&change)) {
    retired.push_back({a->spieler, false});
    a->spieler = nullptr;
  }
}

namespace {

using Named = std::unordered_set<const Spieler*>;

void Name(MapRef map, Named& named) {
  if (map.owner != nullptr) named.insert(map.owner);
}

void NamedBy(const SetNumber& c, Named& named) {
  Name(c.at.map, named);
}
void NamedBy(const Rename& c, Named& named) {
  for (const Rename::Name& name : c.names) Name(name.at.map, named);
}
void NamedBy(const Move& c, Named& named) {
  Name(c.from.map, named);
  Name(c.to.map, named);
}
void NamedBy(const SetIds& c, Named& named) {
  Name(c.at.map, named);
}
void NamedBy(const Create& c, Named& named) {
  Name(c.parent.map, named);
}
void NamedBy(const Destroy& c, Named& named) {
  Name(c.at.map, named);
}
void NamedBy(const SetPopulations& c, Named& named) {
  Name(c.map, named);
}
void NamedBy(const SwapFields& c, Named& named) {
  Name(c.map, named);
}
void NamedBy(const AddPlayer& c, Named& named) {
  if (c.spieler != nullptr) named.insert(c.spieler);
}
void NamedBy(const RemovePlayer& /*c*/, Named& /*named*/) {}
void NamedBy(const Load& c, Named& named) {
  Name(c.map, named);
  for (const Spieler* s = c.players; s != nullptr; s = s->next) named.insert(s);
}

void MarkTree(const Objekt* root, LivingLists& living) {
  if (root != nullptr) MarkLists(*root, living);
}

void MarkHeld(const SetNumber& /*c*/, LivingLists& /*living*/) {}
void MarkHeld(const Rename& /*c*/, LivingLists& /*living*/) {}
void MarkHeld(const Move& /*c*/, LivingLists& /*living*/) {}
void MarkHeld(const SetIds& c, LivingLists& living) {
  if (c.ids != nullptr) living.insert(c.ids);
}
void MarkHeld(const Create& c, LivingLists& living) {
  MarkTree(c.objekt, living);
}
void MarkHeld(const Destroy& /*c*/, LivingLists& /*living*/) {}
void MarkHeld(const SetPopulations& /*c*/, LivingLists& /*living*/) {}
void MarkHeld(const SwapFields& c, LivingLists& living) {
  for (const SwapFields::Field& field : c.fields) MarkTree(field.feld, living);
}
void MarkHeld(const AddPlayer& c, LivingLists& living) {
  if (c.spieler != nullptr) MarkLists(c.spieler->spielfeld, living);
}
void MarkHeld(const RemovePlayer& /*c*/, LivingLists& /*living*/) {}
void MarkHeld(const Load& c, LivingLists& living) {
  for (const Objekt* feld : c.cells) MarkTree(feld, living);
  for (const Spieler* s = c.players; s != nullptr; s = s->next) MarkLists(s->spielfeld, living);
}

}  // namespace

void NamedPlayers(const Change& change, std::unordered_set<const Spieler*>& named) {
  std::visit([&named](const auto& c) { NamedBy(c, named); }, change);
}

void MarkHeldLists(const Change& change, LivingLists& living) {
  std::visit([&living](const auto& c) { MarkHeld(c, living); }, change);
}

std::size_t TreeSize(const Objekt& root) {
  std::size_t n = 1;
  ForEachBelow(root, [&n](const Objekt&) { ++n; });
  return n;
}

std::size_t HeldBytes(const Change& change) {
  std::size_t bytes = sizeof(Change);
  std::visit(
      [&bytes](const auto& c) {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, Create>) {
          bytes += TreeSize(*c.objekt) * kObjektBytes + c.parent.below.size() * 2;
        } else if constexpr (std::is_same_v<T, SwapFields>) {
          bytes += c.fields.capacity() * sizeof(SwapFields::Field);
          for (const SwapFields::Field& f : c.fields) bytes += TreeSize(*f.feld) * kObjektBytes;
        } else if constexpr (std::is_same_v<T, Load>) {
          // One pointer a cell, and the records it holds.
          const std::size_t cellBytes =
              sizeof(c.cells.front());  // NOLINT(bugprone-sizeof-expression)
          bytes += c.cells.capacity() * cellBytes + c.heldRecords * kObjektBytes;
        } else if constexpr (std::is_same_v<T, AddPlayer>) {
          bytes +=
              sizeof(Spieler) + (HasSpielfeld(*c.spieler) ? kColumns * kRows * kObjektBytes : 0);
        } else if constexpr (std::is_same_v<T, Rename>) {
          bytes += c.names.capacity() * sizeof(Rename::Name);
        } else if constexpr (std::is_same_v<T, SetPopulations>) {
          bytes += c.fields.capacity() * sizeof(SetPopulations::Population);
        } else if constexpr (std::is_same_v<T, Move>) {
          bytes += c.positions.capacity() * sizeof(Move::Position);
        }
      },
      change);
  return bytes;
}

const Spieler* TargetOf(const Change& change) {
  return std::visit(
      [](const auto& c) -> const Spieler* {
        using T = std::decay_t<decltype(c)>;
        if constexpr (std::is_same_v<T, AddPlayer> || std::is_same_v<T, RemovePlayer>) {
          return nullptr;
        } else if constexpr (std::is_same_v<T, Rename>) {
          return c.names.empty() ? nullptr : c.names.front().at.map.owner;
        } else if constexpr (std::is_same_v<T, Move>) {
          return c.from.map.owner;
        } else if constexpr (std::is_same_v<T, Create>) {
          return c.parent.map.owner;
        } else if constexpr (std::is_same_v<T, SetNumber> || std::is_same_v<T, SetIds> ||
                             std::is_same_v<T, Destroy>) {
          return c.at.map.owner;
        } else {
          return c.map.owner;
        }
      },
      change);
}

}  // namespace sl
