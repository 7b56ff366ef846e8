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
  // On the first node of a list: which of the IDs that drawing, the panel, the tallies and the
  // military value ask about (kKindIds) the list names among its first ten IDs, worked out once
  // when the list is built (lists never change), so that asking costs no walk of the list.
  std::uint32_t kinds = 0;
};

// The kinds that IdNode::kinds holds, one bit for each ID of kKindIds: HasKind(o, kind) is
// HasId(o, its ID).
enum IdKind : std::uint32_t {
  kKindTarnung = 1u << 0,
  kKindTruppe = 1u << 1,
  kKindGebaeude = 1u << 2,
  kKindKrieger = 1u << 3,
  kKindReiter = 1u << 4,
  kKindSchiffe = 1u << 5,
  kKindGefangen = 1u << 6,
  kKindSklaven = 1u << 7,
  kKindHeerfuehr = 1u << 8,
  kKindGeld = 1u << 9,
  kKindDorf = 1u << 10,
  kKindHauptsta = 1u << 11,
  kKindStadt = 1u << 12,
  kKindHandkart = 1u << 13,
  kKindMine = 1u << 14,
  kKindZauberer = 1u << 15,
  kKindSpion = 1u << 16,
  kKindFeld = 1u << 17,
  kKindSteuer = 1u << 18,
  kKindRuestwert = 1u << 19,
  kKindKleinfel = 1u << 20,
  kKindMGS = 1u << 21,
  kKindSiedler = 1u << 22,
  kKindDiplomat = 1u << 23,
  kKindPferde = 1u << 24,
  kKindDipiSch = 1u << 25,
  kKindStrasse = 1u << 26,
  kKindWahlding = 1u << 27,
};

// The ID of each kind, as ParseIdText compares the first ten IDs of a list with it.
struct KindId {
  std::string_view id;  // at most 8 characters, as an ID is stored
  IdKind kind = kKindTarnung;
};
inline constexpr KindId kKindIds[] = {
    {"Tarnung", kKindTarnung},
    {"Truppe", kKindTruppe},
    {"Gebäude"_cp, kKindGebaeude},
    {"Krieger", kKindKrieger},
    {"Reiter", kKindReiter},
    {"Schiffe", kKindSchiffe},
    {"Gefangen", kKindGefangen},
    {"Sklaven", kKindSklaven},
    {"Heerführ"_cp, kKindHeerfuehr},
    {"Geld", kKindGeld},
    {"Dorf", kKindDorf},
    {"Hauptsta", kKindHauptsta},
    {"Stadt", kKindStadt},
    {"Handkart", kKindHandkart},
    {"Mine", kKindMine},
    {"Zauberer", kKindZauberer},
    {"Spion", kKindSpion},
    {"Feld", kKindFeld},
    {"Steuer", kKindSteuer},
    {"Rüstwert"_cp, kKindRuestwert},
    {"Kleinfel", kKindKleinfel},
    {"MGS", kKindMGS},
    {"Siedler", kKindSiedler},
    {"Diplomat", kKindDiplomat},
    {"Pferde", kKindPferde},
    {"Dipi-Sch", kKindDipiSch},
    {"Straße"_cp, kKindStrasse},
    {"Wahlding", kKindWahlding},
};

// An IdList is a reference to its first IdNode; none is the empty list. Lists are never
// changed once built; one goes back to the store only when nothing refers to it any more
// (SweepIdLists).
using IdList = const IdNode*;

// An Objekt of the world. The Objekte a container holds, its Inhalt, are a list through the
// Objekte themselves: Inhalt is the first of them and each one's next the one after it, so
// that an Objekt needs no record besides its own to stand in its container. The members are in
// this order so that the record fills one block of the object store.
struct Objekt {
  // What a walk along an Inhalt reads of each Objekt comes first: the store hands out blocks
  // at steps of 16 bytes, so these 16 lie in one line of the processor's cache.
  Objekt* next = nullptr;  // the Objekt after it in its container's Inhalt
  std::uint8_t x = 0;      // column of the field the Objekt lies on
  std::uint8_t y = 0;      // row of that field
  std::int16_t Typ = 0;
  std::int16_t Anzahl = 0;
  std::int16_t Wert = 0;
  Objekt* Inhalt = nullptr;  // the first Objekt it holds
  Objekt* parent = nullptr;
  IdList Ids = nullptr;
  std::uint8_t Besitz = 0;  // owner number; 0 is nobody
  // On a field: the stamp of the last change of what stands on it (Touched), which a change of
  // the field's own name, numbers or IDs leaves (FieldTouched). It fills what the record would
  // otherwise leave unused.
  std::uint32_t childStamp = 0;
  NameText Name;
};
// The store hands out blocks in steps of 16 bytes: a plain Objekt takes 64.
static_assert(sizeof(Objekt) <= 64, "an Objekt fills one block of 64 bytes of the store");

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
// The kinds of kKindIds the Objekt's IDs name, without walking the list.
inline std::uint32_t KindsOf(const Objekt& objekt) {
  return objekt.Ids != nullptr ? objekt.Ids->kinds : 0u;
}
// HasId of the ID of a kind, without walking the list.
inline bool HasKind(const Objekt& objekt, IdKind kind) {
  return (KindsOf(objekt) & kind) != 0;
}
IdText NthId(const Objekt& objekt, int n);
const Objekt& Appearance(const Objekt& objekt);
// Puts child at the end of the container's Inhalt (moving it there if it stood in it already);
// it must stand in no other Inhalt. Whoever inserts sets the parent.
void AddChild(Objekt& container, Objekt& child);
// Takes child out of the container's Inhalt; one that does not stand in it is left alone.
void RemoveChild(Objekt& container, const Objekt& child);
void FreeSubtree(Objekt& objekt);
void SetSubtreePos(Objekt* list, std::uint8_t x, std::uint8_t y);

// Calls visit(o, level) for every Objekt of the list (list and the Objekte after it, through
// next) and below, level 1 for those of the list, each before what it contains and in the
// order of the Inhalt lists; what visit returns says whether to go below o. Without recursion,
// so any depth is safe.
template <class Visit>
void WalkList(const Objekt* list, Visit&& visit) {
  std::vector<const Objekt*> open{list};
  while (!open.empty()) {
    const Objekt* node = open.back();
    if (node == nullptr) {
      open.pop_back();
      continue;
    }
    open.back() = node->next;
    if (visit(*node, open.size())) open.push_back(node->Inhalt);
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
