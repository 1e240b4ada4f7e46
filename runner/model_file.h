// The text form of a model for the model runner:
//
//   # comment
//   model <name>
//   block <name> <module> <parameter> <parameter> ...
//   connect <block>:<output port> -> <block>:<input port>
//
// One "model" line, then one "block" line per block, in the order the host
// compiles them. The module is a name looked up in the module directories
// or, when it holds a '/', a path relative to the model file. Parameters are
// MATLAB literals; a line ending in "..." continues on the next one.
#ifndef ORVANE_RUNNER_MODEL_FILE_H
#define ORVANE_RUNNER_MODEL_FILE_H

#include <string>
#include <vector>

namespace simhost {

struct BlockLine {
  int line = 0;
  std::string name;
  std::string module;
  // The parameters' text and the column where it starts on its line.
  std::string params;
  int paramsColumn = 0;
};

// A line from an output port of one block to an input port of another.
struct ConnectLine {
  int line = 0;
  std::string from;
  int fromPort = 0;
  std::string to;
  int toPort = 0;
};

struct ModelFile {
  std::string name;
  std::vector<BlockLine> blocks;
  std::vector<ConnectLine> connections;
};

// False with "line N: <what>" in *error when the text is not a model.
bool ReadModelFile(const std::string &text, ModelFile *model,
                   std::string *error);

}  // namespace simhost

#endif
