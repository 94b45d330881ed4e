// The kept casts give what dynamic_cast gives, for every dynamic type and
// from threads racing to fill the table, including casts that move the
// pointer (a second base) and casts from a const pointer.
#include <gtest/gtest.h>

#include <thread>
#include <vector>

#include "platform/KindCast.h"

namespace {

struct TBase {
  virtual ~TBase() = default;
  int B = 0;
};
struct TOther {
  virtual ~TOther() = default;
  int O = 0;
};
struct TLeft : TBase {};
struct TRight : TOther, TBase {}; // TBase sits after TOther: the cast moves
struct TBoth : TLeft, TOther {};
struct TDeeper : TRight {};

struct TCastCheck {
  TBase* Object;
  bool Check() const {
    const TBase* c = Object;
    return KindCast<TLeft>(Object) == dynamic_cast<TLeft*>(Object) &&
           KindCast<TRight>(Object) == dynamic_cast<TRight*>(Object) &&
           KindCast<TOther>(Object) == dynamic_cast<TOther*>(Object) &&
           KindCast<TBoth>(Object) == dynamic_cast<TBoth*>(Object) &&
           KindCast<TDeeper>(Object) == dynamic_cast<TDeeper*>(Object) &&
           KindCast<const TOther>(c) == dynamic_cast<const TOther*>(c);
  }
};

TEST(KindCast, GivesWhatDynamicCastGivesFromManyThreadsAtOnce) {
  TBase base;
  TLeft left;
  TRight right;
  TBoth both;
  TDeeper deeper;
  const std::vector<TCastCheck> objects = {{&base}, {&left}, {&right}, {&both}, {&deeper}};
  EXPECT_EQ(KindCast<TLeft>(static_cast<TBase*>(nullptr)), nullptr);
  // The first casts race to fill the slots; every later one reads them.
  std::vector<std::thread> threads;
  std::vector<char> ok(8, 1);
  for (size_t t = 0; t < ok.size(); ++t)
    threads.emplace_back([&, t] {
      for (int round = 0; round < 2000; ++round)
        for (size_t i = 0; i < objects.size(); ++i)
          if (!objects[(i + t) % objects.size()].Check()) ok[t] = 0;
    });
  for (std::thread& th : threads)
    th.join();
  for (size_t t = 0; t < ok.size(); ++t)
    EXPECT_TRUE(ok[t]) << "thread " << t;
  for (const TCastCheck& c : objects)
    EXPECT_TRUE(c.Check());
  // The second base's cast moved the pointer to the object's own start.
  EXPECT_EQ(static_cast<void*>(KindCast<TRight>(static_cast<TBase*>(&right))),
            static_cast<void*>(&right));
}

} // namespace
