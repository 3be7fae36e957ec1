/*
 * Drives a block-allocating pool through growth, reuse, its capacity limit and up-front
 * reservation, using a small struct whose value shows whether an object's state survives.
 */
#include "engine/core/ObjectPool.h"

#include <gtest/gtest.h>

#include <vector>

using engine::ObjectPool;

namespace {

struct Item {
  int value = 0;
};

TEST(ObjectPool, ReusesGivenBackObjectsAndKeepsPointersAcrossGrowth) {
  // Blocks of 2: the third Get finds both objects out, so a second block brings Size to 4.
  ObjectPool<Item> pool(2);
  Item* a = pool.Get();
  ASSERT_NE(a, nullptr);
  a->value = 7;
  Item* b = pool.Get();
  Item* c = pool.Get();  // a second block; a and b stay where they are
  EXPECT_EQ(pool.Size(), 4u);
  EXPECT_EQ(a->value, 7);
  EXPECT_NE(c, a);
  EXPECT_NE(c, b);
  pool.Put(a);
  EXPECT_EQ(pool.Get(), a);  // the state is kept: resetting is the caller's job
  EXPECT_EQ(a->value, 7);
  EXPECT_EQ(pool.OutCount(), 3u);
}

TEST(ObjectPool, StopsAtItsCapacityAndRefusesWhatIsNotOut) {
  // Blocks of 4 under a limit of 3: the limit wins, so Size stops at 3.
  ObjectPool<Item> pool(4, 3);
  std::vector<Item*> out;
  for (int i = 0; i < 3; ++i) out.push_back(pool.Get());
  EXPECT_EQ(pool.Get(), nullptr);
  EXPECT_EQ(pool.Size(), 3u);
  pool.Put(out[0]);
  pool.Put(out[0]);  // twice: refused
  Item foreign;
  pool.Put(&foreign);
  pool.Put(nullptr);
  EXPECT_EQ(pool.FreeCount(), 1u);
  EXPECT_EQ(pool.Get(), out[0]);
  EXPECT_EQ(pool.Get(), nullptr);
}

TEST(ObjectPool, ReserveMakesObjectsUpFront) {
  ObjectPool<Item> pool(8);
  pool.Reserve(20);
  // 20 is rounded up to whole blocks of 8, which gives 24.
  EXPECT_EQ(pool.Size(), 24u);
  EXPECT_EQ(pool.FreeCount(), 24u);
}

}  // namespace
