// Objekte and ID lists. The pool keeps its entries in a chain, oldest first, and finds the
// first entry whose joined text equals a key through a hash index on that text.
#include "world/objekt.h"

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <string>

#include "platform/memory.h"

namespace sl {

namespace {

// Gives Objekte their IDs through shared lists and nests them in one another through Inhalt
// chains. AddId never alters a list: it joins the present IDs and the new one to a key and points
// the Objekt at the list pooled for that key, parsing a new one only when the index has none.
// MarkOf and RollBack undo pool growth as long as the pool was not emptied in between.
constexpr int kIdsLookedAt = 10;  // HasId sees only the first ten IDs

IdNode* NewIdNode(std::string_view text) {
  auto* node = StoreNew<IdNode>();
  node->text = text;
  return node;
}

}  // namespace

Objekt* AllocateObjekt() {
  return StoreNew<Objekt>();
}

void ReleaseObjekt(Objekt* objekt) {
  StoreDelete(objekt);
}

void InitObjekt(Objekt& objekt) {
  objekt.x = 0;
  objekt.y = 0;
  objekt.Typ = 0;
  objekt.Anzahl = 0;
  objekt.Wert = 0;
  objekt.Besitz = 0;
  objekt.Inhalt = nullptr;
  objekt.next = nullptr;
  objekt.parent = nullptr;
  objekt.Ids = nullptr;
  objekt.childStamp = 0;
  objekt.Name = "unbenannt"_cp;
}

IdList ParseIdText(std::string_view text) {
  IdNode* first = nullptr;
  IdNode* last = nullptr;
  int count = 0;
  std::uint32_t kinds = 0;
  ForEachIdPiece(text, [&](std::string_view id) {
    IdNode* node = NewIdNode(id);
    if (last != nullptr) {
      last->next = node;
    } else {
      first = node;
    }
    last = node;
    // HasId sees the first ten IDs only, and so do the kinds.
    if (count++ < kIdsLookedAt) {
      const std::string_view cut = node->text.view();
      for (const KindId& k : kKindIds) {
        if (cut == k.id) kinds |= k.kind;
      }
    }
  });
  if (first != nullptr) first->kinds = kinds;
  return first;
}

std::size_t JoinIdsInto(IdList list, char* out) {
  constexpr std::size_t kLimit = kJoinedIdsLength;
  std::size_t length = 0;
  for (const IdNode* node = list; node != nullptr && length < kLimit; node = node->next) {
    const std::string_view text = node->text.view();
    const std::size_t taken = std::min(text.size(), kLimit - length);
    std::memcpy(out + length, text.data(), taken);
    length += taken;
    if (length < kLimit) out[length++] = '|';
  }
  return length;
}

JoinedIds JoinIds(IdList list) {
  std::array<char, kJoinedIdsLength> buffer{};
  const std::size_t length = JoinIdsInto(list, buffer.data());
  return JoinedIds(std::string_view(buffer.data(), length));
}

// An Objekt with "Feld|" given "Tarnung" looks up "Feld|Tarnung|". The order of adding counts, and
// an ID added twice stands in the list twice.
void AddId(IdListPool& pool, Objekt& objekt, std::string_view id) {
  const std::string_view cut = id.substr(0, std::min<std::size_t>(id.size(), 8));
  const JoinedIds joined = JoinIds(objekt.Ids);
  // Room for a full joined text, a cut ID and its bar, so the copies fit before the key is cut to
  // 255.
  std::array<char, 255 + 8 + 1> buffer{};
  std::size_t length = joined.size();
  std::copy_n(joined.chars.data(), length, buffer.data());
  std::copy_n(cut.data(), cut.size(), buffer.data() + length);
  length += cut.size();
  buffer[length++] = '|';
  const std::string_view key(buffer.data(), std::min<std::size_t>(length, 255));

  if (const auto found = pool.index.find(key); found != pool.index.end()) {
    objekt.Ids = found->second;
    return;
  }
  auto* entry = StoreNew<PoolEntry>();
  entry->list = ParseIdText(key);
  if (pool.tail != nullptr) {
    pool.tail->next = entry;
  } else {
    pool.head = entry;
  }
  pool.tail = entry;
  ++pool.size;
  // Indexed by the text the new list joins to, which a later key must equal to match it.
  pool.index.emplace(std::string(JoinIds(entry->list).view()), entry->list);
  objekt.Ids = entry->list;
}

// The query is cut like the stored IDs, so "Handkarte" finds "Handkart".
bool HasId(const Objekt& objekt, std::string_view query) {
  const std::string_view cut = query.substr(0, std::min<std::size_t>(query.size(), 8));
  int seen = 0;
  for (const IdNode* node = objekt.Ids; node != nullptr && seen < kIdsLookedAt;
       node = node->next, ++seen) {
    if (node->text.view() == cut) return true;
  }
  return false;
}

// Counts from 1; any n below that also gives the first ID, and an n past the end gives an empty
// text.
IdText NthId(const Objekt& objekt, int n) {
  const IdNode* node = objekt.Ids;
  for (int step = 1; step < n && node != nullptr; ++step) node = node->next;
  return node != nullptr ? node->text : IdText{};
}

const Objekt& Appearance(const Objekt& objekt) {
  const Objekt* answer = &objekt;
  for (const Objekt* node = objekt.Inhalt; node != nullptr; node = node->next) {
    if (HasKind(*node, kKindTarnung)) answer = node;
  }
  return *answer;
}

void AddChild(Objekt& container, Objekt& child) {
  RemoveChild(container, child);
  child.next = nullptr;
  if (container.Inhalt == nullptr) {
    container.Inhalt = &child;
    return;
  }
  Objekt* last = container.Inhalt;
  while (last->next != nullptr) last = last->next;
  last->next = &child;
}

void RemoveChild(Objekt& container, const Objekt& child) {
  // An Objekt stands in one Inhalt at most, and there once: the walk ends where it is found.
  for (Objekt** link = &container.Inhalt; *link != nullptr; link = &(*link)->next) {
    if (*link == &child) {
      Objekt* found = *link;
      *link = found->next;
      found->next = nullptr;
      return;
    }
  }
}

void FreeSubtree(Objekt& objekt) {
  // The walk of a recursion without one: each Objekt's first child is unlinked and its own
  // subtree freed before the child itself and the next child, so that the store gets the
  // records back in the same order (it hands them out again oldest first).
  if (objekt.Inhalt == nullptr) return;
  std::vector<Objekt*> open{&objekt};
  while (!open.empty()) {
    Objekt* container = open.back();
    Objekt* child = container->Inhalt;
    if (child == nullptr) {
      open.pop_back();
      if (container != &objekt) ReleaseObjekt(container);
      continue;
    }
    container->Inhalt = child->next;
    child->next = nullptr;
    open.push_back(child);
  }
}

void SetSubtreePos(Objekt* list, std::uint8_t x, std::uint8_t y) {
  // Each Objekt before what it contains, without recursion, so any depth is safe.
  std::vector<Objekt*> open{list};
  while (!open.empty()) {
    Objekt* node = open.back();
    if (node == nullptr) {
      open.pop_back();
      continue;
    }
    open.back() = node->next;
    node->x = x;
    node->y = y;
    open.push_back(node->Inhalt);
  }
}

PoolMark MarkOf(const IdListPool& pool) {
  return {pool.tail, pool.size};
}

// A mark without a tail was taken on an empty pool, so everything from the head goes.
void RollBack(IdListPool& pool, PoolMark mark) {
  PoolEntry* entry = mark.tail != nullptr ? mark.tail->next : pool.head;
  while (entry != nullptr) {
    PoolEntry* next = entry->next;
    // The index is searched while the nodes still exist, because the key is joined from them.
    const auto indexed = pool.index.find(JoinIds(entry->list).view());
    // Several entries may join to one text; the index keeps the oldest, which may lie before the
    // mark and must then stay indexed.
    if (indexed != pool.index.end() && indexed->second == entry->list) pool.index.erase(indexed);
    for (auto* node = const_cast<IdNode*>(entry->list); node != nullptr;) {  // NOLINT: ours
      IdNode* after = node->next;
      StoreDelete(node);
      node = after;
    }
    StoreDelete(entry);
    entry = next;
  }
  pool.tail = mark.tail;
  if (pool.tail != nullptr) {
    pool.tail->next = nullptr;
  } else {
    pool.head = nullptr;
  }
  pool.size = mark.size;
}

void EmptyIdListPool(IdListPool& pool) {
  pool.head = nullptr;
  pool.tail = nullptr;
  pool.size = 0;
  pool.index.clear();
  pool.loose.clear();
}

// The lists nothing refers to any more, given back after a load left the history.

namespace {

void ReleaseIdList(IdList list) {
  for (auto* node = const_cast<IdNode*>(list); node != nullptr;) {  // NOLINT: ours to give back
    IdNode* after = node->next;
    StoreDelete(node);
    node = after;
  }
}

}  // namespace

void MarkLists(const Objekt& objekt, LivingLists& living) {
  if (objekt.Ids != nullptr) living.insert(objekt.Ids);
  ForEachBelow(objekt, [&living](const Objekt& o) {
    if (o.Ids != nullptr) living.insert(o.Ids);
  });
}

void SweepIdLists(IdListPool& pool, const LivingLists& living) {
  PoolEntry* kept = nullptr;
  bool takenOut = false;
  for (PoolEntry** link = &pool.head; *link != nullptr;) {
    PoolEntry* entry = *link;
    // A list of the pool that a change put on an Objekt is still the pool's to give back.
    pool.loose.erase(entry->list);
    if (living.contains(entry->list)) {
      kept = entry;
      link = &entry->next;
      continue;
    }
    *link = entry->next;
    ReleaseIdList(entry->list);
    StoreDelete(entry);
    --pool.size;
    takenOut = true;
  }
  pool.tail = kept;
  if (takenOut) {
    // Made again in the order of the chain, so that each text names the oldest entry left.
    pool.index.clear();
    for (const PoolEntry* entry = pool.head; entry != nullptr; entry = entry->next) {
      pool.index.emplace(std::string(JoinIds(entry->list).view()), entry->list);
    }
  }
  for (auto at = pool.loose.begin(); at != pool.loose.end();) {
    if (living.contains(*at)) {
      ++at;
      continue;
    }
    ReleaseIdList(*at);
    at = pool.loose.erase(at);
  }
}

}  // namespace sl
