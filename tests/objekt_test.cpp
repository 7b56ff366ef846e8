// Tests of Objekte and ID lists: parsing and joining, interning through the pool, the ID
// queries, camouflage, and the child lists with their release and repositioning.
#include "world/objekt.h"

#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <initializer_list>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory.h"
#include "support/system.h"
#include "support/world_builder.h"

namespace sl {
namespace {

// The world (and history) these tests build and work on.
World& world = test::TestWorld();

IdListPool& Pool() {
  return test::TestWorld().pool;
}

std::vector<std::string> IdsOf(IdList list) {
  std::vector<std::string> ids;
  for (const IdNode* node = list; node != nullptr; node = node->next) {
    ids.push_back(node->text.str());
  }
  return ids;
}

std::vector<const Objekt*> ChildrenOf(const Objekt& container) {
  std::vector<const Objekt*> children;
  for (const Objekt* node = container.Inhalt; node != nullptr; node = node->next) {
    children.push_back(node);
  }
  return children;
}

// A fresh Objekt given its IDs one AddId at a time, as the loader and the editor do.
Objekt WithIds(std::initializer_list<std::string_view> ids) {
  Objekt o;
  InitObjekt(o);
  for (const std::string_view id : ids) AddId(Pool(), o, id);
  return o;
}

// Eight-character IDs whose joined text is 9 characters each.
Objekt WithLongIds(int count) {
  Objekt o;
  InitObjekt(o);
  for (int i = 0; i < count; ++i) {
    std::string id = "Ding" + std::to_string(1000 + i);
    AddId(Pool(), o, id);
  }
  return o;
}

TEST(InitObjekt, GivesAFreshRecord) {
  Objekt other;
  // Every field other than fresh: next, position, Typ, Anzahl, Wert, Inhalt, parent, Ids,
  // Besitz, Name.
  Objekt o{.next = &other,
           .x = 3,
           .y = 4,
           .Typ = 5,
           .Anzahl = 6,
           .Wert = 7,
           .Inhalt = &other,
           .parent = &other,
           .Ids = ParseIdText("Geld|"),
           .Besitz = 8,
           .Name = NameText("Burg")};
  InitObjekt(o);
  EXPECT_EQ(o.x, 0);
  EXPECT_EQ(o.y, 0);
  EXPECT_EQ(o.Typ, 0);
  EXPECT_EQ(o.Anzahl, 0);
  EXPECT_EQ(o.Wert, 0);
  EXPECT_EQ(o.Besitz, 0);
  EXPECT_EQ(o.Inhalt, nullptr);
  EXPECT_EQ(o.next, nullptr);
  EXPECT_EQ(o.parent, nullptr);
  EXPECT_EQ(o.Ids, nullptr);
  EXPECT_EQ(o.Name, "unbenannt");
}

TEST(ParseIdText, ReadsOnlyPiecesClosedByABar) {
  struct Case {
    std::string_view text;
    std::vector<std::string> ids;
  };
  const Case cases[] = {
      {"Geld|Tragbar|", {"Geld", "Tragbar"}},
      {"|Geld|", {"", "Geld"}},  // an empty piece between two bars is an empty ID
      {"Geld||", {"Geld"}},      // a piece starting at the last character is not read
      {"|", {}},
      {"||", {""}},
      {"Geld|Trag", {"Geld"}},  // no closing bar: the rest is ignored
      {"", {}},
      {"Handkarte|Geld|", {"Handkart", "Geld"}},  // pieces are cut to 8
  };
  test::FreshWorld();
  const std::size_t poolSize = Pool().size;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.text));
    EXPECT_EQ(IdsOf(ParseIdText(c.text)), c.ids);
  }
  EXPECT_EQ(Pool().size, poolSize);  // parsed lists are not entered in the pool
}

TEST(ParseIdText, BuildsAFreshListEvenForAPooledText) {
  test::FreshWorld();
  const IdList parsed = ParseIdText("Feld|");
  EXPECT_NE(parsed, test::MasterFeld(1, 1).Ids);
  EXPECT_EQ(JoinIds(parsed), JoinIds(test::MasterFeld(1, 1).Ids));
}

TEST(JoinIds, PutsABarAfterEveryIdAndStopsAt255) {
  EXPECT_EQ(JoinIds(nullptr), "");
  EXPECT_EQ(JoinIds(ParseIdText("Geld|Tragbar|")), "Geld|Tragbar|");
  EXPECT_EQ(JoinIds(ParseIdText("|Geld|")), "|Geld|");

  // 30 IDs of 8 characters join to 270 characters: only the first 255 are kept.
  std::vector<IdNode> nodes(30);
  std::string full;
  for (std::size_t i = 0; i < nodes.size(); ++i) {
    nodes[i].text = "Abcdefg" + std::string(1, static_cast<char>('A' + i % 26));
    if (i + 1 < nodes.size()) nodes[i].next = &nodes[i + 1];
    full += nodes[i].text.str() + "|";
  }
  EXPECT_EQ(JoinIds(nodes.data()).str(), full.substr(0, 255));
}

TEST(AddId, CutsTheIdToEightCharacters) {
  test::FreshWorld();
  EXPECT_EQ(IdsOf(WithIds({"Handkarte"}).Ids), std::vector<std::string>{"Handkart"});
  EXPECT_EQ(IdsOf(WithIds({"Heerführer"_cp}).Ids),
            std::vector<std::string>{std::string("Heerführ"_cp)});
}

TEST(AddId, SplitsTheCutIdAtItsBars) {
  struct Case {
    std::vector<std::string_view> before;
    std::string_view id;
    std::vector<std::string> after;
  };
  const Case cases[] = {
      {{}, "Ab|Cd", {"Ab", "Cd"}},
      {{}, "Geld|Tragbar", {"Geld", "Tra"}},  // cut to 8 before it is split
      {{"Feld"}, "|Ab", {"Feld", "", "Ab"}},
      {{"Geld"}, "Ab|", {"Geld", "Ab"}},  // the piece after the last bar starts at the end
      {{}, "|", {""}},
      {{"Geld"}, "", {"Geld"}},
      {{}, "", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id));
    test::FreshWorld();  // each case on the pool of a fresh world; see the next test
    Objekt o;
    InitObjekt(o);
    for (const std::string_view id : c.before) AddId(Pool(), o, id);
    AddId(Pool(), o, c.id);
    EXPECT_EQ(IdsOf(o.Ids), c.after);
  }
}

TEST(AddId, KeepsTheJoinedTextWithin255Characters) {
  struct Case {
    std::string_view id;
    std::string added;  // the joined text that follows the 28 long IDs afterwards
  };
  const Case cases[] = {
      {"Ab", "Ab|"},  // exactly 255: still taken
      {"Abc", ""},    // 256: the IDs stay as they were
      {"A|B", "A|"},  // the cut takes the closing bar of B only
      {"Abcdefgh", ""},
  };
  test::FreshWorld();
  const Objekt base = WithLongIds(28);
  const std::string baseText = JoinIds(base.Ids).str();
  ASSERT_EQ(baseText.size(), 252u);
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.id));
    Objekt o = base;
    AddId(Pool(), o, c.id);
    EXPECT_EQ(JoinIds(o.Ids).str(), baseText + c.added);
    EXPECT_EQ(JoinIds(base.Ids).str(), baseText);  // the shared list itself is never changed
  }
}

TEST(AddId, SameIdsInTheSameOrderShareOneList) {
  test::FreshWorld();
  const Objekt a = WithIds({"Geld", "Tragbar"});
  Objekt b = WithIds({"Geld", "Tragbar"});
  const Objekt reversed = WithIds({"Tragbar", "Geld"});
  const Objekt geld = WithIds({"Geld"});
  const Objekt feld = WithIds({"Feld"});

  EXPECT_EQ(a.Ids, b.Ids);
  EXPECT_NE(a.Ids, reversed.Ids);
  EXPECT_EQ(IdsOf(reversed.Ids), (std::vector<std::string>{"Tragbar", "Geld"}));
  // Geld alone is the list a had after its first AddId, the pool's third entry.
  EXPECT_EQ(geld.Ids, Pool().head->next->next->list);
  EXPECT_EQ(feld.Ids, test::MasterFeld(43, 25).Ids);
  // 0Objekt, Feld, then Geld, Geld|Tragbar, Tragbar, Tragbar|Geld.
  EXPECT_EQ(Pool().size, 6u);

  // Adding to b points b at another list; a keeps the list they shared, unchanged.
  const IdList shared = a.Ids;
  AddId(Pool(), b, "Truppe");
  EXPECT_EQ(a.Ids, shared);
  EXPECT_EQ(JoinIds(a.Ids), "Geld|Tragbar|");
  EXPECT_EQ(JoinIds(b.Ids), "Geld|Tragbar|Truppe|");
}

TEST(AddId, AKeyMatchesTheOldestEntryOfItsText) {
  test::FreshWorld();
  Objekt o = WithIds({"Geld"});
  const IdList first = o.Ids;
  // The key Geld|| joins no entry, so it gets an entry of its own whose list reads Geld again.
  AddId(Pool(), o, "");
  EXPECT_EQ(JoinIds(o.Ids), "Geld|");
  EXPECT_NE(o.Ids, first);
  EXPECT_EQ(Pool().size, 4u);
  // Two entries now join to Geld|; the older one is the match.
  EXPECT_EQ(WithIds({"Geld"}).Ids, first);

  // The key of an empty ID on an Objekt without IDs is |, the text of a list holding one
  // empty ID: once such a list is pooled, the empty ID finds it.
  EXPECT_EQ(WithIds({""}).Ids, nullptr);
  const IdList oneEmpty = WithIds({"|"}).Ids;
  EXPECT_EQ(IdsOf(oneEmpty), std::vector<std::string>{""});
  EXPECT_EQ(WithIds({""}).Ids, oneEmpty);
}

TEST(AddId, FindsWhatAWalkFromTheOldestEntryFinds) {
  // A reference model of the pool: walk it from the head, joining each list, and take the
  // first entry whose text equals the key; with no match a new entry goes to the tail.
  const auto walk = [](std::string_view key) -> const PoolEntry* {
    for (const PoolEntry* e = Pool().head; e != nullptr; e = e->next) {
      if (JoinIds(e->list).view() == key) return e;
    }
    return nullptr;
  };
  const std::vector<std::string_view> ids = {
      "",      "Geld", "|",   "Tragbar",    "geld",     "||",        "Handkarte",
      "Ab|Cd", "|Ab",  "Ab|", "Gebäude"_cp, "Abcdefgh", "Abcdefg|h", "Feld"};

  test::FreshWorld();
  std::mt19937 random(20240611u);
  std::vector<Objekt> objekte(6);
  for (Objekt& o : objekte) InitObjekt(o);
  for (int step = 0; step < 1000; ++step) {
    // Four Objekte start over often and so share lists; two grow past the 255 limit.
    const std::size_t k = random() % objekte.size();
    Objekt& o = objekte[k];
    if (random() % (k < 4 ? 6 : 60) == 0) o.Ids = nullptr;
    // Half of the IDs come from the first four, so that keys repeat.
    const std::string_view id = ids[random() % (random() % 2 == 0 ? 4 : ids.size())];

    std::string key = JoinIds(o.Ids).str() + std::string(id.substr(0, 8)) + "|";
    if (key.size() > 255) key.resize(255);
    const PoolEntry* match = walk(key);
    const std::size_t sizeBefore = Pool().size;

    AddId(Pool(), o, id);
    SCOPED_TRACE("step " + std::to_string(step) + ", key " + key);
    if (match != nullptr) {
      ASSERT_EQ(o.Ids, match->list);
      ASSERT_EQ(Pool().size, sizeBefore);
    } else {
      ASSERT_EQ(Pool().size, sizeBefore + 1);
      const PoolEntry* tail = Pool().head;
      std::size_t length = 1;
      for (; tail->next != nullptr; tail = tail->next) ++length;
      ASSERT_EQ(length, Pool().size);
      ASSERT_EQ(o.Ids, tail->list);
      ASSERT_EQ(IdsOf(o.Ids), IdsOf(ParseIdText(key)));
    }
  }
}

TEST(AddId, SharingStartsAfreshWhenThePoolIsEmptied) {
  test::FreshWorld();
  const Objekt before = WithIds({"Geld", "Tragbar"});
  EmptyIdListPool(Pool());
  EXPECT_EQ(Pool().size, 0u);
  EXPECT_EQ(Pool().head, nullptr);
  const Objekt after = WithIds({"Geld", "Tragbar"});
  EXPECT_NE(after.Ids, before.Ids);
  EXPECT_EQ(JoinIds(before.Ids), "Geld|Tragbar|");  // the old lists stay readable
  EXPECT_EQ(JoinIds(Pool().head->list), "Geld|");
}

TEST(HasId, ComparesTheFirstEightCharactersOfTheFirstTenIds) {
  struct Case {
    std::string_view ids;  // text form
    std::string_view query;
    bool found;
  };
  const Case cases[] = {
      {"Handkart|", "Handkarte", true},  // the query is cut to 8
      {"Handkart|", "Handkar", false},
      {"Feld|", "feld", false},  // case matters
      {"Feld|", "Feld", true},
      {"Feld|", "", false},
      {"|Geld|", "", true},  // an empty ID is found by the empty query
      {"", "Feld", false},
      {"Gebäude|"_cp, "Gebäude"_cp, true},
      {"A|B|C|D|E|F|G|H|I|J|K|", "J", true},   // the 10th
      {"A|B|C|D|E|F|G|H|I|J|K|", "K", false},  // the 11th is never found
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.ids) + " ? " + std::string(c.query));
    Objekt o;
    InitObjekt(o);
    o.Ids = ParseIdText(c.ids);
    EXPECT_EQ(HasId(o, c.query), c.found);
  }
}

TEST(HasKind, IsHasIdOfTheKindsIdForEveryKind) {
  std::uint32_t seen = 0;
  for (const KindId& k : kKindIds) {
    SCOPED_TRACE(k.id);
    EXPECT_LE(k.id.size(), 8u);
    EXPECT_EQ(std::popcount(static_cast<std::uint32_t>(k.kind)), 1);
    EXPECT_EQ(seen & k.kind, 0u) << "two IDs of one kind";
    seen |= k.kind;
    const std::string id(k.id);
    const std::string nine = "A|B|C|D|E|F|G|H|I|";
    std::string lower = id;
    lower[0] = LowerAscii(lower[0]);
    const struct {
      std::string ids;  // text form
      bool found;
    } cases[] = {
        {id + "|", true},
        {"Name|" + id + "|Tragbar|", true},
        {nine + id + "|", true},          // the 10th
        {nine + "J|" + id + "|", false},  // the 11th is never found
        {id.substr(0, id.size() - 1) + "|", false},
        {lower + "|", false},           // case matters
        {id + "x|", k.id.size() == 8},  // a longer ID is kept as its first 8 characters
        {"Burg|", false},
        {"", false},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.ids);
      Objekt o;
      InitObjekt(o);
      o.Ids = ParseIdText(c.ids);
      EXPECT_EQ(HasKind(o, k.kind), c.found);
      EXPECT_EQ(HasId(o, k.id), c.found);
      EXPECT_EQ(KindsOf(o), c.found ? static_cast<std::uint32_t>(k.kind) : 0u);
    }
  }
  // A list the pool makes gets its kinds too.
  Objekt o = WithIds({"Hauptstadt", "Gebäude"_cp});
  EXPECT_EQ(KindsOf(o), kKindHauptsta | kKindGebaeude);
}

TEST(NthId, StepsAlongTheListAndGivesEmptyPastItsEnd) {
  struct Case {
    int n;
    std::string_view id;
  };
  const Case cases[] = {{-3, "Geld"}, {0, "Geld"}, {1, "Geld"}, {2, "Tragbar"}, {3, ""}, {5, ""}};
  Objekt o;
  InitObjekt(o);
  o.Ids = ParseIdText("Geld|Tragbar|");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.n);
    EXPECT_EQ(NthId(o, c.n), c.id);
  }
  o.Ids = nullptr;
  EXPECT_EQ(NthId(o, 1), "");
}

TEST(Appearance, IsTheLastDirectCamouflageChild) {
  test::FreshWorld();
  Objekt& feld = test::MasterFeld(5, 5);
  EXPECT_EQ(&Appearance(feld), &feld);

  Objekt& truppe = test::Put(feld, {"Truppe"});
  test::Put(truppe, {"Person"});
  EXPECT_EQ(&Appearance(truppe), &truppe);

  Objekt& first = test::Put(truppe, {"Tarnung"});
  test::Put(truppe, {"Geld"});
  Objekt& second = test::Put(truppe, {"Wahlding", "Tarnung"});
  test::Put(truppe, {"Person"});
  EXPECT_EQ(&Appearance(truppe), &second);

  // Grandchildren are not looked at: neither a camouflage inside a camouflage nor one inside
  // another child.
  test::Put(second, {"Tarnung"});
  Objekt& gebaeude = test::Put(feld, {"Gebäude"_cp});
  test::Put(gebaeude, {"Tarnung"});
  EXPECT_EQ(&Appearance(truppe), &second);
  EXPECT_EQ(&Appearance(feld), &feld);
  EXPECT_EQ(&Appearance(first), &first);
}

TEST(AddChild, AppendsAndMovesAChildAlreadyThereToTheEnd) {
  test::FreshWorld();
  Objekt feld = WithIds({"Feld"});
  Objekt a = WithIds({"Geld"});
  Objekt b = WithIds({"Geld"});
  Objekt c = WithIds({"Geld"});
  const std::size_t freeBefore = StoreTotalFree();
  AddChild(feld, a);
  AddChild(feld, b);
  AddChild(feld, c);
  EXPECT_EQ(ChildrenOf(feld), (std::vector<const Objekt*>{&a, &b, &c}));
  EXPECT_EQ(StoreTotalFree(), freeBefore);  // the Objekte link themselves: no record besides
  AddChild(feld, a);
  EXPECT_EQ(ChildrenOf(feld), (std::vector<const Objekt*>{&b, &c, &a}));
  AddChild(feld, a);
  EXPECT_EQ(ChildrenOf(feld), (std::vector<const Objekt*>{&b, &c, &a}));
  EXPECT_EQ(a.parent, nullptr);  // whoever inserts sets the parent
  while (feld.Inhalt != nullptr) RemoveChild(feld, *feld.Inhalt);
}

TEST(RemoveChild, UnlinksTheChildWhereverItStandsAndLeavesOtherListsAlone) {
  test::FreshWorld();
  Objekt a = WithIds({"Geld"});
  Objekt b = WithIds({"Geld"});
  Objekt c = WithIds({"Geld"});
  // Standing in another container, before another Objekt there.
  Objekt elsewhere = WithIds({"Feld"});
  Objekt absent = WithIds({"Geld"});
  Objekt after = WithIds({"Geld"});
  AddChild(elsewhere, absent);
  AddChild(elsewhere, after);
  struct Case {
    Objekt* removed;
    std::vector<const Objekt*> left;
  };
  const Case cases[] = {{&a, {&b, &c}}, {&b, {&a, &c}}, {&c, {&a, &b}}, {&absent, {&a, &b, &c}}};
  for (const Case& k : cases) {
    Objekt container;
    InitObjekt(container);
    for (Objekt* child : {&a, &b, &c}) AddChild(container, *child);
    RemoveChild(container, *k.removed);
    EXPECT_EQ(ChildrenOf(container), k.left);
    EXPECT_EQ(ChildrenOf(elsewhere), (std::vector<const Objekt*>{&absent, &after}));
    // Taken out, it can join another Inhalt as its last.
    if (k.removed != &absent) {
      Objekt other;
      InitObjekt(other);
      AddChild(other, *k.removed);
      EXPECT_EQ(ChildrenOf(other), std::vector<const Objekt*>{k.removed});
      RemoveChild(other, *k.removed);
    }
    for (const Objekt* child : k.left) RemoveChild(container, *child);
    EXPECT_EQ(container.Inhalt, nullptr);
  }
}

TEST(FreeSubtree, ReleasesEveryObjektBelowAndKeepsTheObjektItself) {
  test::FreshWorld();
  // The lists are pooled before counting, so that only Objekte come and go.
  for (const std::string_view id : {"Truppe"_cp, "Person"_cp, "Gebäude"_cp, "Tarnung"_cp}) {
    WithIds({id});
  }
  WithIds({"Geld", "Tragbar"});

  Objekt& feld = test::MasterFeld(7, 3);
  Objekt& neighbour = test::MasterFeld(7, 4);
  Objekt& kept = test::Put(neighbour, {"Truppe"});
  const std::size_t freeBefore = StoreTotalFree();

  Objekt& truppe = test::Put(feld, {"Truppe"}, {.Anzahl = 2});
  test::Put(test::Put(truppe, {"Person"}), {"Geld", "Tragbar"});
  test::Put(truppe, {"Person"});
  test::Put(test::Put(feld, {"Gebäude"_cp}), {"Tarnung"});
  ASSERT_LT(StoreTotalFree(), freeBefore);

  FreeSubtree(feld);
  EXPECT_EQ(feld.Inhalt, nullptr);
  EXPECT_EQ(StoreTotalFree(), freeBefore);  // six Objekte went back
  EXPECT_EQ(JoinIds(feld.Ids), "Feld|");
  EXPECT_EQ(feld.x, 7);
  EXPECT_EQ(ChildrenOf(neighbour), std::vector<const Objekt*>{&kept});
}

// Takes records of T from the store until it hands out one of `released`, then as many as
// there are of them: the order in which the store hands them out again, which is the order
// in which they were released (oldest first). Every record taken goes back.
template <class T>
std::vector<const void*> HandedOutAgain(const std::vector<const void*>& released) {
  const std::set<const void*> ours(released.begin(), released.end());
  std::vector<T*> taken;
  std::vector<const void*> order;
  while (order.size() < released.size() && taken.size() < 1'000'000) {
    T* record = StoreNew<T>();
    taken.push_back(record);
    if (!order.empty() || ours.count(record) != 0) order.push_back(record);
  }
  for (T* record : taken) StoreDelete(record);
  return order;
}

TEST(FreeSubtree, ReleasesEachObjektAfterTheSubtreeBelowIt) {
  test::FreshWorld();
  for (const std::string_view id : {"Truppe"_cp, "Person"_cp, "Gebäude"_cp, "Geld"_cp}) {
    WithIds({id});
  }
  Objekt& feld = test::MasterFeld(7, 3);
  Objekt& truppe = test::Put(feld, {"Truppe"});
  Objekt& person = test::Put(truppe, {"Person"});
  Objekt& geld = test::Put(person, {"Geld"});
  Objekt& zweite = test::Put(truppe, {"Person"});
  Objekt& gebaeude = test::Put(feld, {"Gebäude"_cp});
  const std::vector<const void*> objekte = {&geld, &person, &zweite, &truppe, &gebaeude};

  FreeSubtree(feld);
  EXPECT_EQ(HandedOutAgain<Objekt>(objekte), objekte);
}

// Far deeper than any map file or the editor allows, on a stack that a recursion to that
// depth would overflow.
TEST(FreeSubtree, AndSetSubtreePosWalkATreeOfAnyDepthWithoutRecursion) {
  test::FreshWorld();
  WithIds({"Truppe"});
  Objekt& feld = test::MasterFeld(7, 3);
  const std::size_t freeBefore = StoreTotalFree();
  Objekt* deepest = &feld;
  for (int level = 0; level < 100'000; ++level) deepest = &test::Put(*deepest, {"Truppe"});
  bool moved = false;
  ASSERT_TRUE(test::OnSmallStack(256 << 10, [&] {
    SetSubtreePos(feld.Inhalt, 9, 4);
    moved = deepest->x == 9 && deepest->y == 4;
    FreeSubtree(feld);
  }));
  EXPECT_TRUE(moved);
  EXPECT_EQ(feld.Inhalt, nullptr);
  EXPECT_EQ(StoreTotalFree(), freeBefore);
}

TEST(SetSubtreePos, MovesEveryObjektOfTheListAndBelow) {
  test::FreshWorld();
  Objekt& feld = test::MasterFeld(2, 3);
  Objekt& truppe = test::Put(feld, {"Truppe"});
  Objekt& person = test::Put(truppe, {"Person"});
  Objekt& geld = test::Put(person, {"Geld"});
  Objekt& zweite = test::Put(truppe, {"Person"});
  Objekt& gebaeude = test::Put(feld, {"Gebäude"_cp});

  SetSubtreePos(truppe.Inhalt, 7, 9);
  for (const Objekt* moved : {&person, &geld, &zweite}) {
    EXPECT_EQ(moved->x, 7);
    EXPECT_EQ(moved->y, 9);
  }
  // The holder of the list and its siblings are the caller's business.
  for (const Objekt* stayed : {&truppe, &gebaeude}) {
    EXPECT_EQ(stayed->x, 2);
    EXPECT_EQ(stayed->y, 3);
  }
}

}  // namespace
}  // namespace sl
