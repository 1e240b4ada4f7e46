// Runs every file of the given corpus directories (or single files) through
// the fuzzer's entry, so that the ordinary build checks the committed inputs
// without libFuzzer. A failing check aborts; an empty corpus is an error,
// since it would check nothing.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"

namespace {

std::vector<uint8_t> ReadFile(const std::filesystem::path &path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>(std::istreambuf_iterator<char>(in),
                              std::istreambuf_iterator<char>());
}

}  // namespace

int main(int argc, char **argv) {
  std::vector<std::filesystem::path> files;
  for (int i = 1; i < argc; ++i) {
    const std::filesystem::path path(argv[i]);
    if (std::filesystem::is_directory(path)) {
      for (const auto &entry : std::filesystem::directory_iterator(path))
        if (entry.is_regular_file()) files.push_back(entry.path());
    } else {
      files.push_back(path);
    }
  }
  if (files.empty()) {
    std::fprintf(stderr, "no corpus inputs given\n");
    return 1;
  }
  std::sort(files.begin(), files.end());
  for (const auto &file : files) {
    const std::vector<uint8_t> data = ReadFile(file);
    std::fprintf(stderr, "input %s\n", file.filename().string().c_str());
    LLVMFuzzerTestOneInput(data.data(), data.size());
  }
  return 0;
}
