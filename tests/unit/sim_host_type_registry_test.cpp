// The host's registry of data types that blocks register by name: an
// identifier from 9 up handed out once per name, however many names there
// are, the size and zero value kept per type, and the test seam's forced
// identifiers sharing the entries of handed-out ones.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin/simhost/test_seam.h"
#include "standin/simhost/type_registry.h"

namespace {

using simhost::TypeRegistry;

// Names that share prefixes and lengths, and that the index's growth
// moves many times over.
TEST(SimHostTypeRegistry, EachNameOneIdentifierAcrossTheIndexGrowth) {
  TypeRegistry types;
  std::vector<std::string> names = {"", "t", "t1", "t10", "1t", "T"};
  for (int i = 0; i < 5000; ++i) names.push_back("type_" + std::to_string(i));
  names.push_back(std::string(300, 'x'));  // longer than any buffer in place
  for (std::size_t i = 0; i < names.size(); ++i)
    ASSERT_EQ(types.registerName(names[i].c_str()), 9 + static_cast<int>(i))
        << names[i];
  for (std::size_t i = names.size(); i-- > 0;) {
    const DTypeId id = 9 + static_cast<int>(i);
    EXPECT_EQ(types.registerName(names[i].c_str()), id) << names[i];
    EXPECT_EQ(types.name(id), names[i]);
  }
  EXPECT_EQ(types.registerName("type_5000"),
            9 + static_cast<int>(names.size()));
  EXPECT_EQ(types.registerName(nullptr), INVALID_DTYPE_ID);
  EXPECT_EQ(types.registered().size(), names.size() + 1);
  EXPECT_EQ(types.name(9 + static_cast<int>(names.size()) + 1), "invalid");
}

TEST(SimHostTypeRegistry, SizeAndZeroOnlyOfARegisteredTypeInOrder) {
  TypeRegistry types;
  const DTypeId id = types.registerName("pair_T");
  const unsigned char zero[3] = {1, 2, 3};
  struct Case {
    const char *what;
    DTypeId id;
    int size;
    bool sized;
  };
  const Case cases[] = {
      {"an identifier never handed out", id + 1, 4, false},
      {"a built-in's identifier", 0, 4, false},
      {"a size of 0", id, 0, false},
      {"a negative size", id, -2, false},
  };
  for (const Case &c : cases) {
    EXPECT_EQ(types.setSize(c.id, c.size), c.sized) << c.what;
    EXPECT_FALSE(types.setZero(c.id, zero)) << c.what;
  }
  EXPECT_EQ(types.size(id), -1);
  EXPECT_EQ(types.zero(id), nullptr);
  ASSERT_TRUE(types.setSize(id, 2));
  EXPECT_FALSE(types.setZero(id, nullptr));
  ASSERT_TRUE(types.setZero(id, zero));
  EXPECT_EQ(types.size(id), 2);
  const auto *kept = static_cast<const unsigned char *>(types.zero(id));
  ASSERT_NE(kept, nullptr);
  EXPECT_NE(kept, zero);  // a copy, of the size's bytes
  EXPECT_EQ(kept[0], 1);
  EXPECT_EQ(kept[1], 2);
  EXPECT_EQ(types.registered().at(id).zero.size(), 2u);
  EXPECT_EQ(types.size(0), 8);  // the built-ins stay the host's own
}

TEST(SimHostTypeRegistry, ForcedIdentifiersShareTheirEntries) {
  TypeRegistry types;
  simhost::TypeRegistryFaults faults;
  faults.forcedIds = {{"refused", INVALID_DTYPE_ID},
                      {"onto_first", 9},
                      {"ahead", 11},
                      {"aside", 500}};
  types.setFaults(&faults);
  EXPECT_EQ(types.registerName("first"), 9);
  EXPECT_EQ(types.registerName("refused"), INVALID_DTYPE_ID);
  EXPECT_EQ(types.registerName("onto_first"), 9);
  EXPECT_EQ(types.name(9), "onto_first");
  EXPECT_EQ(types.registerName("ahead"), 11);
  ASSERT_TRUE(types.setSize(11, 4));
  EXPECT_EQ(types.registerName("aside"), 500);
  EXPECT_EQ(types.registerName("second"), 10);
  // The identifier forced ahead is handed out next: the name takes the
  // entry, and its size stays.
  EXPECT_EQ(types.registerName("third"), 11);
  EXPECT_EQ(types.name(11), "third");
  EXPECT_EQ(types.size(11), 4);
  EXPECT_EQ(types.registerName("fourth"), 12);
  faults.refuseSize = {12};
  EXPECT_FALSE(types.setSize(12, 4));
  EXPECT_TRUE(types.setSize(500, 4));

  // Without the faults, a forced name keeps the identifier it was given.
  types.setFaults(nullptr);
  EXPECT_EQ(types.registerName("onto_first"), 9);
  EXPECT_EQ(types.registerName("ahead"), 11);
  EXPECT_EQ(types.registerName("refused"), 13);
  std::vector<int> ids;
  for (const auto &entry : types.registered()) ids.push_back(entry.first);
  EXPECT_EQ(ids, (std::vector<int>{9, 10, 11, 12, 13, 500}));
}

}  // namespace
