// Objekte and ID lists: the record everything in the world is made of, its shared ID lists,
// the pool that makes equal lists one, and the operations on them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/text.h"

namespace sl {

// The deepest an Objekt may stand below its field (the field is level 0, its children level 1).
// Real worlds nest a handful of levels (field, building, troop, person, goods); the map file
// refuses a deeper one as damaged and the editor makes none, which keeps every walk over an
// Objekt tree and every path to an Objekt small.
constexpr int kDeepestNesting = 1000;

using IdText = Text<8>;
inline constexpr std::size_t kJoinedIdsLength = 255;  // the most an IDs text holds
using JoinedIds = Text<kJoinedIdsLength>;
using NameText = Text<15>;

struct IdNode {
  IdText text;
  IdNode* next = nullptr;
  // On the first node of a list: which of the kinds that drawing and the panel ask about most
  // the list names among its first ten IDs, worked out once when the list is built (lists never
  // change), so that asking costs no walk of the list.
  std::uint8_t kinds = 0;
};

// The kinds that IdNode::kinds holds: HasId of "Tarnung", "Truppe" and "Gebäude".
enum IdKind : std::uint8_t { kKindTarnung = 1, kKindTruppe = 2, kKindGebaeude = 4 };

// An IdList is a reference to its first IdNode; none is the empty list. Lists are never
// changed once built; one goes back to the store only when nothing refers to it any more
// (SweepIdLists).
using IdList = const IdNode*;

struct Objekt;

struct ChildNode {
  Objekt* obj = nullptr;
  ChildNode* next = nullptr;
};

struct Objekt {
  std::uint8_t x = 0;  // column of the field the Objekt lies on
  std::uint8_t y = 0;  // row of that field
  std::int16_t Typ = 0;
  ChildNode* Inhalt = nullptr;
  Objekt* parent = nullptr;
  IdList Ids = nullptr;
  std::int16_t Anzahl = 0;
  std::int16_t Wert = 0;
  std::uint8_t Besitz = 0;  // owner number; 0 is nobody
  NameText Name;
};

struct PoolEntry {
  PoolEntry* next = nullptr;
  IdList list = nullptr;
};

// The pool that makes Objekte with the same IDs share one list: a chain of entries, oldest
// first, shortened only by the entries whose lists nothing refers to any more, and an index
// from the joined text to the oldest entry's list with that text (several entries can join to
// the same text: a key that parses to a list of another text still gets its entry, and a walk
// from the head finds the oldest first).
struct IdListPool {
  PoolEntry* head = nullptr;
  PoolEntry* tail = nullptr;
  std::size_t size = 0;
  std::unordered_map<std::string, IdList, TextHash, std::equal_to<>> index;
  // Every list a change of an Objekt's IDs put on it: the editor's lists are made apart from
  // the pool, and this is how SweepIdLists finds them again once nothing refers to them.
  std::unordered_set<IdList> loose;
};

// A new record from the object store; apply InitObjekt before use.
Objekt* AllocateObjekt();
// Gives a record back to the store; its subtree must have been released first.
void ReleaseObjekt(Objekt* objekt);

void InitObjekt(Objekt& objekt);

// Calls piece(id) for every ID of a text form: a piece is read when it starts before the last
// character and a "|" closes it; what follows the last "|" is ignored.
template <class Piece>
void ForEachIdPiece(std::string_view text, Piece&& piece) {
  std::size_t pos = 0;
  while (!text.empty() && pos < text.size() - 1) {
    const std::size_t bar = text.find('|', pos);
    if (bar == std::string_view::npos) break;
    piece(text.substr(pos, bar - pos));
    pos = bar + 1;
  }
}

IdList ParseIdText(std::string_view text);
JoinedIds JoinIds(IdList list);
// The same written at out, which takes kJoinedIdsLength characters; the length of the text.
std::size_t JoinIdsInto(IdList list, char* out);
// Appends the ID (cut to 8 characters) to the Objekt's IDs through the pool.
void AddId(IdListPool& pool, Objekt& objekt, std::string_view id);
bool HasId(const Objekt& objekt, std::string_view query);
// HasId of the ID of a kind, without walking the list.
inline bool HasKind(const Objekt& objekt, IdKind kind) {
  return objekt.Ids != nullptr && (objekt.Ids->kinds & kind) != 0;
}
IdText NthId(const Objekt& objekt, int n);
const Objekt& Appearance(const Objekt& objekt);
void AddChild(Objekt& container, Objekt& child);
void RemoveChild(Objekt& container, const Objekt& child);
void FreeSubtree(Objekt& objekt);
void SetSubtreePos(ChildNode* list, std::uint8_t x, std::uint8_t y);

// Calls visit(o, level) for every Objekt of the list and below, level 1 for those of the list,
// each before what it contains and in the order of the Inhalt lists; what visit returns says
// whether to go below o. Without recursion, so any depth is safe.
template <class Visit>
void WalkList(const ChildNode* list, Visit&& visit) {
  std::vector<const ChildNode*> open{list};
  while (!open.empty()) {
    const ChildNode* node = open.back();
    if (node == nullptr) {
      open.pop_back();
      continue;
    }
    open.back() = node->next;
    if (visit(*node->obj, open.size())) open.push_back(node->obj->Inhalt);
  }
}

// Calls visit(o) for every Objekt below the given one, to every depth, each before what it
// contains and in the order of the Inhalt lists; without recursion, so any depth is safe.
template <class Visit>
void ForEachBelow(const Objekt& objekt, Visit&& visit) {
  WalkList(objekt.Inhalt, [&visit](const Objekt& o, std::size_t /*level*/) {
    visit(o);
    return true;
  });
}

// Empties the pool (the world reset); the lists stay, Objekte may still refer to them.
void EmptyIdListPool(IdListPool& pool);
// Where the pool ends now; rolling back to it takes out every entry made since, with its
// list, when nothing refers to those lists any more (a load that could not be finished).
struct PoolMark {
  PoolEntry* tail = nullptr;
  std::size_t size = 0;
};
PoolMark MarkOf(const IdListPool& pool);
void RollBack(IdListPool& pool, PoolMark mark);

// The ID lists that something still refers to, gathered before the others are given back.
using LivingLists = std::unordered_set<IdList>;
// Adds the lists of the Objekt and of everything below it.
void MarkLists(const Objekt& objekt, LivingLists& living);
// Gives back to the store every list of the pool and of pool.loose that living does not
// hold; the pool's index then names the oldest entry left for each text.
void SweepIdLists(IdListPool& pool, const LivingLists& living);

}  // namespace sl
