// The model runner's model files, its registry view and its JSON report.
#include "runner/model_file.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "registry/data_ref.h"
#include "registry/data_reference_registry.h"
#include "runner/model_runner.h"
#include "standin/embedded/embedded_host.h"
#include "standin/simhost/sim_host.h"

namespace {

// A refusal as the runner prints it for a model file named m.model.
std::string Refusal(const simhost::ModelError &error) {
  return simhost::FormatModelError("m.model", error);
}

TEST(ModelFile, ReadsModelAndBlocks) {
  simhost::ModelFile model;
  simhost::ModelError error;
  ASSERT_TRUE(
      simhost::ReadModelFile("# a comment\r\n"
                             "model road\n"
                             "\n"
                             "  % another comment\n"
                             "block Sensor  io_def ['a';' '] 1 ...\n"
                             "      [1 2]\n"
                             "block Sub/Reader ./mods/io_ref\n",
                             &model, &error))
      << Refusal(error);
  EXPECT_EQ(model.name, "road");
  ASSERT_EQ(model.blocks.size(), 2u);
  EXPECT_EQ(model.blocks[0].line, 5);
  EXPECT_EQ(model.blocks[0].name, "Sensor");
  EXPECT_EQ(model.blocks[0].module, "io_def");
  EXPECT_EQ(model.blocks[0].params, " ['a';' '] 1        [1 2]");
  EXPECT_EQ(model.blocks[1].line, 7);
  EXPECT_EQ(model.blocks[1].name, "Sub/Reader");
  EXPECT_EQ(model.blocks[1].params, "");
}

TEST(ModelFile, RefusesWhatIsNoModelAtItsPosition) {
  const struct {
    const char *text;
    const char *error;
  } cases[] = {
      {"", "m.model: no model line"},
      {"model m\n", "m.model: the model has no blocks"},
      {"block b mod\n", "m.model:1:1: a block before the model line"},
      {"model m\n  model n\n", "m.model:2:3: a second model line"},
      {"model\n", "m.model:1:6: the model needs a name without '/'"},
      {"model a/b\n", "m.model:1:7: the model needs a name without '/'"},
      {"model m extra\n", "m.model:1:9: text after the model name"},
      {"model m\nblock\n", "m.model:2:6: the block needs a name"},
      {"model m\nblock b\n", "m.model:2:8: block b needs a module"},
      {"model m\nblock \"q\" mod\n", "m.model:2:7: the block needs a name"},
      {"model m\nblock b mod\nblock  b mod\n",
       "m.model:3:8: block b is already in the model"},
      {"model m\nsignal x\n", "m.model:2:1: unknown line 'signal'"},
      // Positions inside continued lines are physical.
      {"model m\nblock ...\n   b ...\n\n",
       "m.model:4:1: block b needs a module"},
      {"model ...\n  m ...\n    x\n", "m.model:3:5: text after the model name"},
      {"model m\nblock b mod ...",
       "m.model:2:13: '...' continues the line "
       "past the end of the file"},
      {"model m\nblock b mod 1 ...  \n",
       "m.model:2:15: '...' continues the line past the end of the file"},
      // UTF-8 only; columns count characters.
      {"model m\nblock \xc3\xa9t\xc3\xa9 x\xff\n",
       "m.model:2:12: byte 0xFF is not valid UTF-8 here"},
      {"model \xe9t\xe9\n", "m.model:1:7: byte 0xE9 is not valid UTF-8 here"},
      {"model m\xc0\xaf\n", "m.model:1:8: byte 0xC0 is not valid UTF-8 here"},
      {"model m\xed\xa0\x80\n",  // a surrogate
       "m.model:1:8: byte 0xED is not valid UTF-8 here"},
      {"model m\xf4\x90\x80\x80\n",  // past U+10FFFF
       "m.model:1:8: byte 0xF4 is not valid UTF-8 here"},
      {"model m\xe2\x82", "m.model:1:8: byte 0xE2 is not valid UTF-8 here"},
      {"model \xe2\x82\xac\nsignal\n", "m.model:2:1: unknown line 'signal'"},
      {"model \xe2\x82\xac extra\n", "m.model:1:9: text after the model name"},
  };
  for (const auto &c : cases) {
    simhost::ModelFile model;
    simhost::ModelError error;
    EXPECT_FALSE(simhost::ReadModelFile(c.text, &model, &error)) << c.text;
    EXPECT_EQ(Refusal(error), c.error) << c.text;
  }
}

TEST(ModelRunner, RefusesWhatCannotRun) {
  const std::string dir = ORVANE_MODULE_DIR;
  const std::string suffix = simhost::ModuleSuffix();
  const struct {
    const char *text;
    std::string error;
  } cases[] = {
      {"model m\nblock p no_such_module 1\n",
       "m.model: block p: module no_such_module" + suffix +
           " not found; searched, in order:\n  " + dir + "\n  /nowhere"},
      {"model m\nblock p ./no_such_module 1\n",
       "m.model: block p: module ./no_such_module not found; tried, in "
       "order:\n  " +
           dir + "/./no_such_module\n  " + dir + "/./no_such_module" + suffix},
      {"model m\nblock p orvane_sfun_dexcal_protocol 1 [1 2\n",
       "m.model:2:39: '[' is never closed"},
      {"model m\nblock p ../modules/orvane_sfun_dexcal_protocol 'x\n",
       "m.model:2:48: unterminated text"},
      // A literal's position in a continued line, and at the end of one.
      {"model m\nblock p orvane_sfun_dexcal_protocol ...\n  [1 ...  \n"
       "\t 2 x]\n",
       "m.model:4:5: unknown name 'x'"},
      {"model m\nblock p orvane_sfun_dexcal_protocol ...\n  [1 ...\n  2\n",
       "m.model:3:3: '[' is never closed"},
      {"model m\nblock p orvane_sfun_dexcal_protocol \xc3\xa9\xc3\xa9 'x\n",
       "m.model:2:37: unexpected character '\xc3\xa9'"},
      {"model m\nblock p orvane_sfun_dexcal_protocol 1 1e\n",
       "m.model:2:41: malformed number"},
  };
  simhost::RunOptions options;
  options.moduleDirs = {ORVANE_MODULE_DIR, "/nowhere"};
  options.modelDir = ORVANE_MODULE_DIR;
  for (const auto &c : cases) {
    simhost::ModelFile model;
    simhost::RunReport report;
    simhost::ModelError error;
    ASSERT_TRUE(simhost::ReadModelFile(c.text, &model, &error))
        << Refusal(error);
    EXPECT_FALSE(simhost::RunModel(model, options, &report, &error));
    EXPECT_EQ(Refusal(error), c.error);
  }
}

TEST(ModuleSearch, SplitsThePathAsThePlatformSplitsPath) {
  const std::string s(1, simhost::ModulePathSeparator());
  EXPECT_EQ(simhost::SplitModulePath("a" + s + s + "b c" + s),
            (std::vector<std::string>{"a", "b c"}));
  EXPECT_EQ(simhost::SplitModulePath(""), std::vector<std::string>{});
}

// JSON keeps UTF-8 as it is, escapes what JSON needs escaped and shows a
// byte that is not UTF-8 as U+FFFD.
TEST(ModelReport, JsonKeepsUtf8AndEscapesTheRest) {
  simhost::RunReport report;
  report.model = "m\xc3\xa9";
  report.errors.push_back(
      {"compile", "m/b",
       "\nsaid \"no\"\\\t\x01\x7f\xe9 \xe2\x82\xac \xed\xa0\x80"});
  const std::string json = simhost::FormatJsonReport(report);
  EXPECT_NE(json.find("\"model\": \"m\xc3\xa9\""), std::string::npos) << json;
  EXPECT_NE(json.find("\"message\": \"\\nsaid \\\"no\\\"\\\\\\u0009\\u0001"
                      "\\u007f\xef\xbf\xbd \xe2\x82\xac "
                      "\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\""),
            std::string::npos)
      << json;
  EXPECT_EQ(json.find("\"formatVersion\": 1,"), 4u) << json;
}

}  // namespace

namespace {

// The registry as the runner reads it from the root record, damaged or not.
TEST(RegistryReport, ReadsEntriesAndSurvivesDamage) {
  simhost::Model model("m");
  simhost::Block &block = model.addBlock("B", nullptr, {}, "b");
  mxArray *array = mxCreateDoubleMatrix(2, 3, mxREAL);
  DataRef dataRef = {block.record(), array, STORAGE_CLASS_VOLATILE, 0, 0};
  DataReference second = {nullptr, "vardec", "x", model.root()};
  DataReference first = {&second, "data_ref", "table", &dataRef};
  DataReferenceRoot root = {DATA_REFERENCE_MAGIC_NUMBER, &first, 2, 0};
  ssSetUserData(model.root(), &root);

  simhost::RegistryReport report = simhost::DescribeRegistry(model);
  EXPECT_FALSE(report.damaged);
  ASSERT_EQ(report.entries.size(), 2u);
  EXPECT_EQ(
      report.entries[0].fields,
      (std::vector<std::pair<std::string, std::string>>{
          {"owner", "m/B"}, {"storage", "volatile"}, {"data", "double 2x3"}}));
  EXPECT_EQ(report.entries[1].fields,
            (std::vector<std::pair<std::string, std::string>>{{"owner", "m"}}));

  second.Next = &first;  // a circle, and a Count past it
  root.Count = 0xFFFFFFFFu;
  report = simhost::DescribeRegistry(model);
  EXPECT_TRUE(report.damaged);
  EXPECT_EQ(report.entries.size(), 2u);

  root.MagicNumber = 0;
  report = simhost::DescribeRegistry(model);
  EXPECT_TRUE(report.present && report.foreign && report.entries.empty());
  ssSetUserData(model.root(), nullptr);
  embedded::endCall();
}

}  // namespace
