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
      if (result.blocks.size() == kMaxModelBlocks)
        return fail(first,
                    "more than " + std::to_string(kMaxModelBlocks) + " blocks");
      if (!names.insert(block.name).second)
        return fail(first, "block " + block.name + " is already in the model");
      block.params = line.substr(at);
      block.paramsColumn = static_cast<int>(at) + 1;
      result.blocks.push_back(std::move(block));
    } else {
      return fail(first, "unknown line '" + keyword + "'");
    }
  }
  if (result.name.empty()) return fail(lineNumber, "no model line");
  if (result.blocks.empty()) return fail(lineNumber, "the model has no blocks");
  *model = std::move(result);
  return true;
}

}  // namespace simhost
