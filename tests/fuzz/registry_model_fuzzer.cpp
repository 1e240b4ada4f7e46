// Arbitrary sequences of registry, VarDec, data reference and I/O
// definition operations by several blocks of one model, checked result by
// result, message by message and dump by dump against the reference model.
// Texts come from small pools in every letter case, so that names and
// resources collide, match and differ only in case often.
#include "tests/fuzz/registry_model.h"

namespace {

// Flips the case of the first eight letters as the mask says.
std::string Cased(std::string text, uint8_t mask) {
  for (size_t i = 0; i < text.size() && i < 8; ++i) {
    char &c = text[i];
    if (((mask >> i) & 1) == 0) continue;
    if (c >= 'a' && c <= 'z')
      c = static_cast<char>(c - 'a' + 'A');
    else if (c >= 'A' && c <= 'Z')
      c = static_cast<char>(c - 'A' + 'a');
  }
  return text;
}

std::string Pick(fuzz::Input &in, const std::vector<std::string> &pool) {
  const std::string &base = pool[in.below(static_cast<unsigned>(pool.size()))];
  const uint8_t mask = in.u8();
  return mask < 160 ? base : Cased(base, mask);
}

const std::string k28 = "abcdefghijklmnopqrstuvwxyz01";
const std::string k79 = std::string(70, 'n') + "abcdefghi";

class PoolTexts : public regmodel::TextSource {
 public:
  regmodel::Text Name(fuzz::Input &in) override {
    static const std::vector<std::string> names = {
        "a",  "b",    "ab",  "Abc",         "x_1",      "_",
        "io", "uart", k28,   k28 + "x",     k79,        k79 + "z",
        "1a", "",     "a-b", "caf\xc3\xa9", "Volatile", "Constant"};
    return {false, Pick(in, names)};
  }
  regmodel::Text Tag(fuzz::Input &in) override {
    static const std::vector<std::string> tags = {
        "vardec", "data_ref", "io_def",          "resource",
        "x",      "",         "fifteen_chars_x", "sixteen_chars_xx"};
    return {false, Pick(in, tags)};
  }
  regmodel::Text Resource(fuzz::Input &in) override {
    static const std::vector<std::string> resources = {
        "RES_NONE", "uart", "can", "a", k79, k79 + "z", ""};
    return {false, Pick(in, resources)};
  }
  regmodel::Text Behavior(fuzz::Input &in) override {
    static const std::vector<std::string> behaviors = {"in", "out", "", k79,
                                                       k79 + "z"};
    return {false, Pick(in, behaviors)};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input in(data, size);
  PoolTexts texts;
  regmodel::Driver driver(texts);
  for (int step = 0; step < 96 && !in.empty(); ++step)
    driver.Step(in, in.below(17));
  return 0;
}
