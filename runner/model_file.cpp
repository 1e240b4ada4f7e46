#include "runner/model_file.h"

#include <cctype>
#include <set>

namespace simhost {

namespace {

bool IsSpace(char c) { return std::isspace(static_cast<unsigned char>(c)); }

// The next whitespace-delimited word from pos; empty at the end.
std::string NextWord(const std::string &text, std::size_t *pos) {
  while (*pos < text.size() && IsSpace(text[*pos])) ++*pos;
  const std::size_t start = *pos;
  while (*pos < text.size() && !IsSpace(text[*pos])) ++*pos;
  return text.substr(start, *pos - start);
}

bool EndsWithContinuation(const std::string &line) {
  std::size_t end = line.size();
  while (end > 0 && IsSpace(line[end - 1])) --end;
  return end >= 3 && line.compare(end - 3, 3, "...") == 0;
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

}  // namespace

bool ReadModelFile(const std::string &text, ModelFile *model,
                   std::string *error) {
  ModelFile result;
  std::set<std::string> names;
  std::size_t pos = 0;
  int lineNumber = 0;
  auto fail = [&](int line, const std::string &what) {
    *error = "line " + std::to_string(line) + ": " + what;
    return false;
  };

  while (pos < text.size()) {
    // A logical line: physical lines joined where one ends in "...".
    const int first = ++lineNumber;
    std::string line;
    for (;;) {
      const std::size_t end = text.find('\n', pos);
      std::string physical = text.substr(
          pos, end == std::string::npos ? std::string::npos : end - pos);
      if (!physical.empty() && physical.back() == '\r') physical.pop_back();
      pos = end == std::string::npos ? text.size() : end + 1;
      if (!EndsWithContinuation(physical) || pos >= text.size()) {
        line += physical;
        break;
      }
      line += physical.substr(0, physical.rfind("...")) + " ";
      ++lineNumber;
    }

    std::size_t at = 0;
    const std::string keyword = NextWord(line, &at);
    if (keyword.empty() || keyword[0] == '#' || keyword[0] == '%') continue;
    if (keyword == "model") {
      if (!result.name.empty()) return fail(first, "a second model line");
      result.name = NextWord(line, &at);
      if (!IsGoodName(result.name) ||
          result.name.find('/') != std::string::npos)
        return fail(first, "the model needs a name without '/'");
      if (!NextWord(line, &at).empty())
        return fail(first, "text after the model name");
    } else if (keyword == "block") {
      if (result.name.empty())
        return fail(first, "a block before the model line");
      BlockLine block;
      block.line = first;
      block.name = NextWord(line, &at);
      block.module = NextWord(line, &at);
      if (!IsGoodName(block.name)) return fail(first, "the block needs a name");
      if (block.module.empty())
        return fail(first, "block " + block.name + " needs a module");
      if (!names.insert(block.name).second)
        return fail(first, "block " + block.name + " is already in the model");
      block.params = line.substr(at);
      block.paramsColumn = static_cast<int>(at) + 1;
      result.blocks.push_back(std::move(block));
    } else if (keyword == "connect") {
      if (result.name.empty())
        return fail(first, "a connection before the model line");
      ConnectLine c;
      c.line = first;
      const std::string from = NextWord(line, &at);
      const std::string arrow = NextWord(line, &at);
      const std::string to = NextWord(line, &at);
      if (!ReadPort(from, &c.from, &c.fromPort) || arrow != "->" ||
          !ReadPort(to, &c.to, &c.toPort) || !NextWord(line, &at).empty())
        return fail(first, "a connection reads: connect A:0 -> B:1");
      result.connections.push_back(std::move(c));
    } else {
      return fail(first, "unknown line '" + keyword + "'");
    }
  }
  if (result.name.empty()) return fail(lineNumber, "no model line");
  if (result.blocks.empty()) return fail(lineNumber, "the model has no blocks");
  for (std::size_t i = 0; i < result.connections.size(); ++i) {
    const ConnectLine &c = result.connections[i];
    for (const std::string *name : {&c.from, &c.to})
      if (names.count(*name) == 0)
        return fail(c.line, "the connection names no block " + *name);
    for (std::size_t j = 0; j < i; ++j)
      if (result.connections[j].to == c.to &&
          result.connections[j].toPort == c.toPort)
        return fail(c.line, "input " + std::to_string(c.toPort) + " of " +
                                c.to + " is already fed by the line on line " +
                                std::to_string(result.connections[j].line));
  }
  *model = std::move(result);
  return true;
}

}  // namespace simhost
