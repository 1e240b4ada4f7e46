// One definition's road through two modules on the stand-in host: the
// defining module creates it while the model compiles, the referring module
// checks its reference, refusals end the compilation with the block's path,
// and terminate deletes the definition with its claims.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/embedded/embedded_host.h"
#include "host/simhost/sim_host.h"
#include "registry/data_reference_registry.h"

namespace {

struct Definition {
  std::string name, resource, behavior;
  int shareable, usesVarDec;
};

struct Reference {
  std::string name, behavior;
  int byVarDec;
};

const Definition kSpeed = {"speed", "ADC1", "Input", 1, 1};

class DefinitionsRoad : public ::testing::Test {
 protected:
  simhost::Block &define(const std::string &block, const Definition &d) {
    simhost::Module &module = model_.loadModule(ROAD_DEFINING_MODULE);
    return model_.addBlock(
        block, module,
        {mxCreateString(d.name.c_str()), mxCreateString(d.resource.c_str()),
         mxCreateString(d.behavior.c_str()), mxCreateDoubleScalar(d.shareable),
         mxCreateDoubleScalar(d.usesVarDec)});
  }
  simhost::Block &refer(const std::string &block, const Reference &r) {
    simhost::Module &module = model_.loadModule(ROAD_REFERRING_MODULE);
    return model_.addBlock(
        block, module,
        {mxCreateString(r.name.c_str()), mxCreateString(r.behavior.c_str()),
         mxCreateDoubleScalar(r.byVarDec)});
  }

  // "type:name" of each registry entry, newest first.
  std::vector<std::string> entries() {
    std::vector<std::string> result;
    for (DataReference *e = GetFirstDataReference(model_.root());
         e != nullptr && result.size() < 16; e = e->Next)
      result.push_back(std::string(e->Type) + ":" + e->Name);
    return result;
  }

  simhost::Model model_{"road"};
};

TEST_F(DefinitionsRoad, DefinedReferencedAndDeleted) {
  define("Sensor", kSpeed);
  refer("Reader", {"speed", "Input", 1});
  const std::size_t blocksBefore = embedded::livePersistentBlocks();

  ASSERT_TRUE(model_.compile()) << model_.error();
  EXPECT_EQ(entries(), (std::vector<std::string>{"io_def:speed", "vardec:speed",
                                                 "resource:ADC1"}));

  ASSERT_TRUE(model_.simulate(1)) << model_.error();
  EXPECT_EQ(ssGetUserData(model_.root()), nullptr);
  EXPECT_EQ(embedded::livePersistentBlocks(), blocksBefore);
}

TEST_F(DefinitionsRoad, RefusedReferenceEndsTheCompilation) {
  const struct {
    Reference reference;
    std::string error;
  } cases[] = {
      {{"speed", "Output", 1},
       "road/Reader: \nThe I/O definition 'speed' is setup as a Input "
       "behavior, but is referenced as a Output behavior:\n\"road/Sensor\""},
      {{"speed", "Input", 0},
       "road/Reader: \nThe I/O definition 'speed' is setup to use a VarDec "
       "name, but is referenced by a resource name:\n\"road/Sensor\"\n"},
      {{"Speed", "Input", 1},
       "road/Reader: \nCannot find I/O definition by name: 'Speed'\nAn I/O "
       "definition must be created before it can be referenced"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.reference.name + " " + c.reference.behavior);
    model_.blocks().clear();
    simhost::Block &sensor = define("Sensor", kSpeed);
    refer("Reader", c.reference);
    EXPECT_FALSE(model_.compile());
    EXPECT_EQ(model_.error(), c.error);
    ASSERT_TRUE(model_.methodCall(sensor, 107)) << model_.error();
    EXPECT_EQ(ssGetUserData(model_.root()), nullptr);
  }
}

TEST_F(DefinitionsRoad, RefusedDefinitionLeavesNoClaim) {
  const struct {
    Definition second;
    std::string error;
  } cases[] = {
      {{"rate", "ADC1", "Input", 0, 1},
       "road/Second: \nAnother block has already created the ADC1 resource: "
       "\"road/Sensor\"\nPlease ensure that all I/O definitions use unique "
       "resources."},
      // The VarDec refusal comes after the resource claim, which goes again.
      {{"rate_of_the_right_front_wheel", "ADC2", "Input", 1, 1},
       "road/Second: \nVarDec length is too long: "
       "rate_of_the_right_front_wheel\nThe maximum length is 28 characters"},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.second.name);
    model_.blocks().clear();
    simhost::Block &sensor = define("Sensor", kSpeed);
    define("Second", c.second);
    EXPECT_FALSE(model_.compile());
    EXPECT_EQ(model_.error(), c.error);
    ASSERT_TRUE(model_.methodCall(sensor, 107)) << model_.error();
    EXPECT_EQ(ssGetUserData(model_.root()), nullptr);
  }
}

}  // namespace
