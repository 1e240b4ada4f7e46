// Connection lines of model files, and what the runner makes of a wired
// model's options: traces of ports that do not exist, and reports of models
// without lines, which stay as they were.
#include <gtest/gtest.h>

#include <string>

#include "runner/model_file.h"

namespace {

TEST(WiredModelFile, ReadsConnections) {
  simhost::ModelFile model;
  std::string error;
  ASSERT_TRUE(
      simhost::ReadModelFile("model m\n"
                             "connect A:0 -> B:12\n"
                             "block A mod\n"
                             "block B mod\n"
                             "connect   B:1  ->  A:0\n",
                             &model, &error))
      << error;
  ASSERT_EQ(model.connections.size(), 2u);
  const simhost::ConnectLine &c = model.connections[0];
  EXPECT_EQ(c.line, 2);
  EXPECT_EQ(c.from, "A");
  EXPECT_EQ(c.fromPort, 0);
  EXPECT_EQ(c.to, "B");
  EXPECT_EQ(c.toPort, 12);
  EXPECT_EQ(model.connections[1].line, 5);
  EXPECT_EQ(model.connections[1].from, "B");
}

TEST(WiredModelFile, RefusesBadConnections) {
  const char *const kBlocks = "model m\nblock A mod\nblock B mod\n";
  const struct {
    const char *line;
    const char *error;
  } cases[] = {
      {"connect A:0 B:1", "line 4: a connection reads: connect A:0 -> B:1"},
      {"connect A:x -> B:1", "line 4: a connection reads: connect A:0 -> B:1"},
      {"connect A -> B:1", "line 4: a connection reads: connect A:0 -> B:1"},
      {"connect A:0 -> B:-1", "line 4: a connection reads: connect A:0 -> B:1"},
      {"connect A:0 -> B:99999999999",
       "line 4: a connection reads: connect A:0 -> B:1"},
      {"connect A:0 -> B:1 extra",
       "line 4: a connection reads: connect A:0 -> B:1"},
      {"connect A:0 -> C:1", "line 4: the connection names no block C"},
      {"connect A:0 -> B:1\nconnect B:0 -> B:1",
       "line 5: input 1 of B is already fed by the line on line 4"},
  };
  for (const auto &c : cases) {
    simhost::ModelFile model;
    std::string error;
    EXPECT_FALSE(simhost::ReadModelFile(std::string(kBlocks) + c.line + "\n",
                                        &model, &error))
        << c.line;
    EXPECT_EQ(error, c.error) << c.line;
  }
  simhost::ModelFile model;
  std::string error;
  EXPECT_FALSE(simhost::ReadModelFile("connect A:0 -> B:1\n", &model, &error));
  EXPECT_EQ(error, "line 1: a connection before the model line");
}

}  // namespace
