// The text form of a model for the model runner:
//
//   # comment
//   model <name>
//   block <name> <module> <parameter> <parameter> ...
//
// One "model" line, then one "block" line per block, in the order the host
// compiles them. The module is a name looked up in the module directories
// or, when it holds a '/', a path relative to the model file. Parameters are
// MATLAB literals; a line ending in "..." continues on the next one.
#ifndef ORVANE_RUNNER_MODEL_FILE_H
#define ORVANE_RUNNER_MODEL_FILE_H

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

namespace simhost {

// A model file is read up to this many bytes: a longer one, or one without
// end such as /dev/zero, is refused before it is held in memory. Lines and
// parameters are bounded by it.
constexpr std::size_t kMaxModelFileBytes = std::size_t{16} << 20;
// A model holds at most this many blocks.
constexpr std::size_t kMaxModelBlocks = 65536;

struct BlockLine {
  int line = 0;
  std::string name;
  std::string module;
  // The parameters' text and the column where it starts on its line.
  std::string params;
  int paramsColumn = 0;
};

struct ModelFile {
  std::string name;
  std::vector<BlockLine> blocks;
};

// The text of a model file from in, up to kMaxModelFileBytes: false with
// "the model file is larger than <kMaxModelFileBytes> bytes" or "cannot read
// the file" in *error.
bool ReadModelText(std::istream &in, std::string *text, std::string *error);

// False with "line N: <what>" in *error when the text is not a model.
bool ReadModelFile(const std::string &text, ModelFile *model,
                   std::string *error);

}  // namespace simhost

#endif
