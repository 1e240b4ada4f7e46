// The model runner's model files, its registry view and its JSON report.
#include "runner/model_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "registry/data_ref.h"
#include "registry/data_reference_registry.h"
#include "runner/model_runner.h"
#include "standin/embedded/embedded_host.h"
#include "standin/simhost/sim_host.h"

#if !defined(_WIN32)
#include <sys/stat.h>
#endif

namespace {

TEST(ModelFile, ReadsModelAndBlocks) {
  simhost::ModelFile model;
  std::string error;
  ASSERT_TRUE(
      simhost::ReadModelFile("# a comment\r\n"
                             "model road\n"
                             "\n"
                             "  % another comment\n"
                             "block Sensor  io_def ['a';' '] 1 ...\n"
                             "      [1 2]\n"
                             "block Sub/Reader ./mods/io_ref\n",
                             &model, &error))
      << error;
  EXPECT_EQ(model.name, "road");
  ASSERT_EQ(model.blocks.size(), 2u);
  EXPECT_EQ(model.blocks[0].line, 5);
  EXPECT_EQ(model.blocks[0].name, "Sensor");
  EXPECT_EQ(model.blocks[0].module, "io_def");
  EXPECT_EQ(model.blocks[0].params, " ['a';' '] 1        [1 2]");
  EXPECT_EQ(model.blocks[0].paramsColumn, 21);
  EXPECT_EQ(model.blocks[1].line, 7);
  EXPECT_EQ(model.blocks[1].name, "Sub/Reader");
  EXPECT_EQ(model.blocks[1].params, "");
}

TEST(ModelFile, RefusesWhatIsNoModel) {
  const struct {
    const char *text;
    const char *error;
  } cases[] = {
      {"", "line 0: no model line"},
      {"model m\n", "line 1: the model has no blocks"},
      {"block b mod\n", "line 1: a block before the model line"},
      {"model m\nmodel n\n", "line 2: a second model line"},
      {"model\n", "line 1: the model needs a name without '/'"},
      {"model a/b\n", "line 1: the model needs a name without '/'"},
      {"model m extra\n", "line 1: text after the model name"},
      {"model m\nblock\n", "line 2: the block needs a name"},
      {"model m\nblock b\n", "line 2: block b needs a module"},
      {"model m\nblock \"q\" mod\n", "line 2: the block needs a name"},
      {"model m\nblock b mod\nblock b mod\n",
       "line 3: block b is already in the model"},
      {"model m\nsignal x\n", "line 2: unknown line 'signal'"},
  };
  for (const auto &c : cases) {
    simhost::ModelFile model;
    std::string error;
    EXPECT_FALSE(simhost::ReadModelFile(c.text, &model, &error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
  }
}

TEST(ModelRunner, RefusesWhatCannotRun) {
  const std::string missing = std::string("line 2: no module no_such_module") +
                              simhost::ModuleSuffix() +
                              " in the module directories";
  const struct {
    const char *text;
    std::string error;
  } cases[] = {
      {"model m\nblock p no_such_module 1\n", missing},
      {"model m\nblock p orvane_sfun_dexcal_protocol 1 [1 2\n",
       "line 2: column 39: '[' is never closed"},
      {"model m\nblock p ../modules/orvane_sfun_dexcal_protocol 'x\n",
       "line 2: column 48: unterminated text"},
  };
  simhost::RunOptions options;
  options.moduleDirs = {ORVANE_MODULE_DIR};
  options.modelDir = ORVANE_MODULE_DIR;
  for (const auto &c : cases) {
    simhost::ModelFile model;
    simhost::RunReport report;
    std::string error;
    ASSERT_TRUE(simhost::ReadModelFile(c.text, &model, &error)) << error;
    EXPECT_FALSE(simhost::RunModel(model, options, &report, &error));
    EXPECT_EQ(error, c.error);
  }
}

// Only regular files are loaded: a FIFO would hold the loader for ever, a
// directory or a device gives an obscure loader error.
TEST(ModelRunner, LoadsOnlyRegularFiles) {
  const std::string dir = ORVANE_MODULE_DIR;
  struct Case {
    std::string module;
    std::string found;
  };
  std::vector<Case> cases = {{dir, "a directory"}};
#if !defined(_WIN32)
  cases.push_back({"/dev/null", "a character device"});
  const std::string fifo = ::testing::TempDir() + "module_fifo.so";
  std::remove(fifo.c_str());
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  cases.push_back({fifo, "a FIFO"});
#endif
  simhost::RunOptions options;
  for (const Case &c : cases) {
    simhost::ModelFile model;
    simhost::RunReport report;
    std::string error;
    ASSERT_TRUE(simhost::ReadModelFile("model m\nblock p " + c.module + "\n",
                                       &model, &error));
    EXPECT_FALSE(simhost::RunModel(model, options, &report, &error));
    EXPECT_EQ(error, "line 2: cannot load " + c.module + ": " + c.found +
                         ", not a regular file");
  }
#if !defined(_WIN32)
  std::remove(fifo.c_str());
#endif
}

TEST(ModelReport, JsonEscapesEveryText) {
  simhost::RunReport report;
  report.model = "m";
  report.errors.push_back({"compile", "m/b", "\nsaid \"no\"\\\t\x01\xe9"});
  const std::string json = simhost::FormatJsonReport(report);
  EXPECT_NE(json.find("\"message\": \"\\nsaid \\\"no\\\"\\\\\\u0009\\u0001"
                      "\\u00e9\""),
            std::string::npos)
      << json;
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
