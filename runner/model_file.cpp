#include "runner/model_file.h"

#include <cctype>
#include <cstdio>
#include <map>
#include <unordered_set>
#include <utility>

#include "runner/utf8.h"

namespace runner {

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)); }

// The text is UTF-8 without NUL characters, or refused at its first byte
// that is not. A NUL would end the text where the host's C strings read it
// (a parameter 'sp<NUL>ed' would name "sp"), so it has no place anywhere in
// a model file.
bool CheckUtf8(const std::string &text, ModelError *error) {
  int line = 1;
  std::size_t lineStart = 0;
  for (std::size_t pos = 0; pos < text.size();) {
    if (text[pos] == '\0') {
      *error = {line,
                static_cast<int>(Utf8Characters(text, lineStart, pos)) + 1,
                "a NUL character cannot be in a model file"};
      return false;
    }
    const std::size_t length = Utf8SequenceAt(text, pos);
    if (length == 0) {
      char message[64];
      std::snprintf(message, sizeof message,
                    "byte 0x%02X is not valid UTF-8 here",
                    static_cast<unsigned char>(text[pos]));
      *error = {line,
                static_cast<int>(Utf8Characters(text, lineStart, pos)) + 1,
                message};
      return false;
    }
    if (text[pos] == '\n') {
      ++line;
      lineStart = pos + 1;
    }
    pos += length;
  }
  return true;
}

// A logical line: the physical lines that "..." joins, with where each
// piece starts in the file.
struct LogicalLine {
  std::string text;
  std::vector<LinePiece> pieces;
};

// A position in a text made of pieces: in the piece that holds the offset.
FilePosition PositionAt(const std::string &text,
                        const std::vector<LinePiece> &pieces,
                        std::size_t offset) {
  std::size_t piece = 0;
  while (piece + 1 < pieces.size() && pieces[piece + 1].start <= offset)
    ++piece;
  const LinePiece &p = pieces[piece];
  const std::size_t end = offset < text.size() ? offset : text.size();
  return {p.line,
          p.column + static_cast<int>(Utf8Characters(text, p.start, end))};
}

ModelError ErrorAt(const std::string &text,
                   const std::vector<LinePiece> &pieces, std::size_t offset,
                   const std::string &message) {
  const FilePosition at = PositionAt(text, pieces, offset);
  return {at.line, at.column, message};
}

// The pieces of a logical line from offset at on, counted from there.
std::vector<LinePiece> PiecesFrom(const LogicalLine &line, std::size_t at) {
  std::vector<LinePiece> pieces;
  for (std::size_t i = 0; i < line.pieces.size(); ++i) {
    const bool last = i + 1 == line.pieces.size();
    if (!last && line.pieces[i + 1].start <= at) continue;
    LinePiece piece = line.pieces[i];
    if (piece.start < at) {
      piece.column +=
          static_cast<int>(Utf8Characters(line.text, piece.start, at));
      piece.start = at;
    }
    piece.start -= at;
    pieces.push_back(piece);
  }
  return pieces;
}

// The next whitespace-delimited word from pos, and where it starts; empty
// at the end.
std::string NextWord(const std::string &text, std::size_t *pos,
                     std::size_t *start) {
  while (*pos < text.size() && IsSpace(text[*pos])) ++*pos;
  *start = *pos;
  while (*pos < text.size() && !IsSpace(text[*pos])) ++*pos;
  return text.substr(*start, *pos - *start);
}

// Where a line's "..." starts, or npos. Decided once texts and comments
// are known: a "..." inside a quoted text or a comment ("%" or "#" outside
// a text, to the end of the line) continues nothing, and neither does one
// after a text that the line leaves open.
std::size_t ContinuationAt(const std::string &line) {
  std::size_t end = line.size();
  bool inText = false;
  for (std::size_t i = 0; i < line.size(); ++i) {
    const char c = line[i];
    if (inText) {
      if (c != '\'') continue;
      if (i + 1 < line.size() && line[i + 1] == '\'') {
        ++i;  // '' is a quote inside the text
        continue;
      }
      inText = false;
    } else if (c == '\'') {
      inText = true;
    } else if (c == '%' || c == '#') {
      return std::string::npos;
    }
  }
  if (inText) return std::string::npos;
  while (end > 0 && IsSpace(line[end - 1])) --end;
  return end >= 3 && line.compare(end - 3, 3, "...") == 0 ? end - 3
                                                          : std::string::npos;
}

// A model or block name: no control characters and no quotes, which the
// host's messages quote.
bool IsGoodName(const std::string &name) {
  if (name.empty()) return false;
  for (unsigned char c : name)
    if (c < 0x20 || c == 0x7f || c == '"' || c == '\'') return false;
  return name.front() != '/' && name.back() != '/';
}

// "<block>:<port>" with a port number from 0; false when it is not.
bool ReadPort(const std::string &word, std::string *block, int *port) {
  const std::size_t colon = word.rfind(':');
  if (colon == std::string::npos || colon == 0 || colon + 1 == word.size() ||
      word.size() - colon > 10)
    return false;
  int value = 0;
  for (std::size_t i = colon + 1; i < word.size(); ++i) {
    if (!std::isdigit(static_cast<unsigned char>(word[i]))) return false;
    value = value * 10 + (word[i] - '0');
  }
  *block = word.substr(0, colon);
  *port = value;
  return true;
}

// The physical lines whose first word starts with "block", up to the block
// limit: no more blocks than that can follow.
std::size_t BlockLinesIn(const std::string &text) {
  std::size_t count = 0;
  for (std::size_t pos = 0; pos < text.size() && count < kMaxModelBlocks;) {
    pos = text.find_first_not_of(" \t", pos);
    if (pos == std::string::npos) break;
    if (text.compare(pos, 5, "block") == 0) ++count;
    pos = text.find('\n', pos);
    if (pos == std::string::npos) break;
    ++pos;
  }
  return count;
}

}  // namespace

bool ReadModelText(std::istream &in, std::string *text, std::string *error) {
  std::string result;
  char chunk[65536];
  while (in.read(chunk, sizeof chunk) || in.gcount() > 0) {
    const auto got = static_cast<std::size_t>(in.gcount());
    if (result.size() + got > kMaxModelFileBytes) {
      *error = "the model file is larger than " +
               std::to_string(kMaxModelFileBytes) + " bytes";
      return false;
    }
    result.append(chunk, got);
  }
  if (in.bad()) {
    *error = "cannot read the file";
    return false;
  }
  *text = std::move(result);
  return true;
}

bool ReadModelFile(const std::string &text, ModelFile *model,
                   ModelError *error) {
  if (!CheckUtf8(text, error)) return false;
  ModelFile result;
  // Hashed: a large model's names, kept in a tree, would each cost a walk
  // down it through memory spread over the whole model.
  std::unordered_set<std::string> names;
  // Room for the blocks, made once rather than grown step by step through a
  // large model.
  const std::size_t room = BlockLinesIn(text);
  names.reserve(room);
  result.blocks.reserve(room);
  std::size_t pos = 0;
  int lineNumber = 0;
  auto fail = [&](const LogicalLine &line, std::size_t offset,
                  const std::string &what) {
    *error = ErrorAt(line.text, line.pieces, offset, what);
    return false;
  };

  while (pos < text.size()) {
    // A logical line: physical lines joined where one ends in "...", which
    // with the rest of its line becomes one blank.
    LogicalLine line;
    for (;;) {
      const std::size_t end = text.find('\n', pos);
      std::string physical = text.substr(
          pos, end == std::string::npos ? std::string::npos : end - pos);
      if (!physical.empty() && physical.back() == '\r') physical.pop_back();
      pos = end == std::string::npos ? text.size() : end + 1;
      line.pieces.push_back({line.text.size(), ++lineNumber, 1});
      const std::size_t dots = ContinuationAt(physical);
      if (dots == std::string::npos) {
        // A line of one piece is its own text: a large literal is not
        // copied.
        if (line.text.empty())
          line.text = std::move(physical);
        else
          line.text += physical;
        break;
      }
      line.text += physical.substr(0, dots);
      if (pos >= text.size())
        return fail(line, line.text.size(),
                    "'...' continues the line past the end of the file");
      line.text += " ";
    }

    std::size_t at = 0;
    std::size_t start = 0;
    const std::string keyword = NextWord(line.text, &at, &start);
    if (keyword.empty() || keyword[0] == '#' || keyword[0] == '%') continue;
    if (keyword == "model") {
      if (!result.name.empty()) return fail(line, start, "a second model line");
      result.name = NextWord(line.text, &at, &start);
      if (!IsGoodName(result.name) ||
          result.name.find('/') != std::string::npos)
        return fail(line, start, "the model needs a name without '/'");
      if (!NextWord(line.text, &at, &start).empty())
        return fail(line, start, "text after the model name");
    } else if (keyword == "block") {
      if (result.name.empty())
        return fail(line, start, "a block before the model line");
      BlockLine block;
      block.line = line.pieces.front().line;
      block.name = NextWord(line.text, &at, &start);
      if (!IsGoodName(block.name))
        return fail(line, start, "the block needs a name");
      if (result.blocks.size() == kMaxModelBlocks)
        return fail(line, start,
                    "more than " + std::to_string(kMaxModelBlocks) + " blocks");
      if (!names.insert(block.name).second)
        return fail(line, start,
                    "block " + block.name + " is already in the model");
      block.module = NextWord(line.text, &at, &start);
      if (block.module.empty())
        return fail(line, start, "block " + block.name + " needs a module");
      block.paramsPieces = PiecesFrom(line, at);
      line.text.erase(0, at);
      block.params = std::move(line.text);
      result.blocks.push_back(std::move(block));
    } else if (keyword == "connect") {
      if (result.name.empty())
        return fail(line, start, "a connection before the model line");
      ConnectLine c;
      c.at = PositionAt(line.text, line.pieces, start);
      const char *const kForm = "a connection reads: connect A:0 -> B:1";
      const std::string from = NextWord(line.text, &at, &start);
      c.fromAt = PositionAt(line.text, line.pieces, start);
      if (!ReadPort(from, &c.from, &c.fromPort))
        return fail(line, start, kForm);
      c.fromPortAt =
          PositionAt(line.text, line.pieces, start + from.rfind(':') + 1);
      if (NextWord(line.text, &at, &start) != "->")
        return fail(line, start, kForm);
      const std::string to = NextWord(line.text, &at, &start);
      c.toAt = PositionAt(line.text, line.pieces, start);
      if (!ReadPort(to, &c.to, &c.toPort)) return fail(line, start, kForm);
      c.toPortAt =
          PositionAt(line.text, line.pieces, start + to.rfind(':') + 1);
      if (!NextWord(line.text, &at, &start).empty())
        return fail(line, start, kForm);
      result.connections.push_back(std::move(c));
    } else {
      return fail(line, start, "unknown line '" + keyword + "'");
    }
  }
  if (result.name.empty()) {
    *error = {0, 0, "no model line"};
    return false;
  }
  if (result.blocks.empty()) {
    *error = {0, 0, "the model has no blocks"};
    return false;
  }
  // Blocks may come after the lines that name them. The first line into
  // each input, so that a line's check does not go through every line
  // before it.
  std::map<std::pair<std::string, int>, std::size_t> fedBy;
  for (std::size_t i = 0; i < result.connections.size(); ++i) {
    const ConnectLine &c = result.connections[i];
    const auto refuse = [&](FilePosition where, const std::string &what) {
      *error = {where.line, where.column, what};
      return false;
    };
    if (names.count(c.from) == 0)
      return refuse(c.fromAt, "the connection names no block " + c.from);
    if (names.count(c.to) == 0)
      return refuse(c.toAt, "the connection names no block " + c.to);
    const auto first = fedBy.emplace(std::make_pair(c.to, c.toPort), i);
    if (!first.second) {
      const ConnectLine &earlier = result.connections[first.first->second];
      return refuse(c.toAt, "input " + std::to_string(c.toPort) + " of " +
                                c.to + " is already fed by the line at " +
                                std::to_string(earlier.at.line) + ":" +
                                std::to_string(earlier.at.column));
    }
  }
  // The lines are kept for the whole run: without the room their growth
  // left, which a file's count of "connect" words could not bound before
  // they were read.
  result.connections.shrink_to_fit();
  *model = std::move(result);
  return true;
}

ModelError ErrorInParams(const BlockLine &block, std::size_t offset,
                         const std::string &message) {
  return ErrorAt(block.params, block.paramsPieces, offset, message);
}

std::string FormatModelError(const std::string &modelName,
                             const ModelError &error) {
  if (error.line <= 0) return modelName + ": " + error.message;
  return modelName + ":" + std::to_string(error.line) + ":" +
         std::to_string(error.column) + ": " + error.message;
}

}  // namespace runner
