// The identifier rule and every registry and definition operation with
// arbitrary bytes as names, type tags, resources and behaviors (null texts,
// bytes above 127, texts longer than every field and every message block),
// checked against the reference model operation by operation.
#include "tests/fuzz/registry_model.h"

namespace {

class RawTexts : public regmodel::TextSource {
 public:
  regmodel::Text Name(fuzz::Input &in) override { return Any(in, 40); }
  regmodel::Text Tag(fuzz::Input &in) override {
    static const char *const tags[] = {"vardec", "data_ref", "io_def",
                                       "resource", "x"};
    const uint8_t pick = in.u8();
    if (pick < 64) return {false, tags[pick % 5]};
    return Any(in, 20);
  }
  regmodel::Text Resource(fuzz::Input &in) override {
    if (in.u8() < 32) return {false, "RES_NONE"};
    return Any(in, 40);
  }
  regmodel::Text Behavior(fuzz::Input &in) override { return Any(in, 40); }

 private:
  // Byte texts of three kinds: raw bytes; identifier characters with now
  // and then one arbitrary byte (so that a single stray byte has to be
  // noticed); and either of them repeated far beyond the 79-character fields
  // and the 2048-byte messages. Sometimes null.
  static regmodel::Text Any(fuzz::Input &in, size_t maxLength) {
    static const char kAlphabet[] =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";
    // Bytes outside the rule, among them pairs that differ from each other
    // or from identifier characters only in the letter-case bit.
    static const char kStray[] = "$ -.@`[{^~\x7f\x10\x80\xff\xc3\n";
    const uint8_t pick = in.u8();
    if (pick < 6) return {true, ""};
    std::string text = in.text(maxLength);
    if (pick >= 96) {
      for (char &c : text) {
        const auto byte = static_cast<unsigned char>(c);
        c = byte < 240 ? kAlphabet[byte % 63] : kStray[byte - 240];
      }
    }
    if (pick < 24 && !text.empty()) {
      const size_t length = 70 + static_cast<size_t>(in.u16()) % 2200;
      std::string longer;
      while (longer.size() < length) longer += text;
      text = longer.substr(0, length);
    }
    return {false, text};
  }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
  fuzz::Input in(data, size);
  RawTexts texts;
  regmodel::Driver driver(texts);
  // The rule and the core operations come up most often.
  static const unsigned ops[] = {5, 5, 5, 0, 0,  1,  2,  3,  4,  16,
                                 6, 7, 8, 9, 10, 11, 12, 13, 14, 15};
  for (int step = 0; step < 64 && !in.empty(); ++step)
    driver.Step(in, ops[in.below(sizeof ops / sizeof *ops)]);
  return 0;
}
