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
// MATLAB literals; a line ending in "..." continues on the next one (the
// "..." reads as one blank).
//
// The text is UTF-8 without NUL characters. Positions are physical: 1-based
// lines, and columns that count characters (a tab is one) from the start of the
// line, also inside continued lines.
#ifndef ORVANE_RUNNER_MODEL_FILE_H
#define ORVANE_RUNNER_MODEL_FILE_H

#include <cstddef>
#include <istream>
#include <string>
#include <vector>

#include "runner/former_names.h"
#include "standin/simhost/failure.h"

namespace runner {

// A model file is read up to this many bytes: a longer one, or one without
// end such as /dev/zero, is refused before it is held in memory. Lines and
// parameters are bounded by it.
constexpr std::size_t kMaxModelFileBytes = std::size_t{16} << 20;
// A model holds at most this many blocks: models of 100,000 blocks run,
// with room to spare.
constexpr std::size_t kMaxModelBlocks = 262144;

// A refusal of a model; line 0 when it has no position in the file.
struct ModelError {
  int line = 0;
  int column = 0;
  std::string message;
};

// Where a piece of a logical line starts in the file. A continued line is
// one logical line made of pieces, one per physical line.
struct LinePiece {
  std::size_t start = 0;  // offset in the logical line
  int line = 0;
  int column = 0;
};

struct BlockLine {
  int line = 0;  // the physical line of "block"
  std::string name;
  std::string module;
  // The parameters' text, joined from its physical lines, and where each of
  // its pieces starts in the file.
  std::string params;
  std::vector<LinePiece> paramsPieces;
};

// Where a word stands in the file: the host's own record of a place in a
// model's text.
using FilePosition = simhost::SourcePosition;

// A line from an output port of one block to an input port of another,
// with where its words stand in the file.
struct ConnectLine {
  FilePosition at;  // the "connect" keyword
  FilePosition fromAt;
  FilePosition toAt;
  FilePosition fromPortAt;  // the port numbers after the colons
  FilePosition toPortAt;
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

// The text of a model file from in, up to kMaxModelFileBytes: false with
// "the model file is larger than <kMaxModelFileBytes> bytes" or "cannot read
// the file" in *error.
bool ReadModelText(std::istream &in, std::string *text, std::string *error);

// False with the refusal in *error when the text is not a model.
bool ReadModelFile(const std::string &text, ModelFile *model,
                   ModelError *error);

// The refusal at a byte offset of a block's parameter text; an offset at
// or past its end is the position just after the text.
ModelError ErrorInParams(const BlockLine &block, std::size_t offset,
                         const std::string &message);

// "MODEL:LINE:COLUMN: message", or "MODEL: message" without a position.
std::string FormatModelError(const std::string &modelName,
                             const ModelError &error);

}  // namespace runner

#endif
