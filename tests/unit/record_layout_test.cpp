// The registry's records are read and written in place by every module of a
// model, whichever compiler built it, so their field offsets and widths are
// fixed per pointer width. This suite runs on 64-bit Linux, 32-bit Linux and
// 32-bit Windows; the last two differ in how a double, a 64-bit integer,
// long and wchar_t are laid out, which the records must not depend on.
#include <gtest/gtest.h>
#include <stddef.h>
#include <stdint.h>

#include <type_traits>

#include "registry/data_ref.h"
#include "registry/data_reference_registry.h"
#include "registry/io_definition.h"

namespace {

constexpr bool kNarrow = sizeof(void *) == 4;
static_assert(sizeof(void *) == 4 || sizeof(void *) == 8,
              "the records are fixed for 32-bit and 64-bit pointers only");

struct Field {
  size_t offset;
  size_t width;
  const char *name;
  size_t narrowOffset;  // 32-bit pointers
  size_t wideOffset;    // 64-bit pointers
  size_t narrowWidth;
  size_t wideWidth;
};

// Offsets and widths for 32-bit, then for 64-bit pointers.
#define ORVANE_FIELD(Record, Member, ...)                                  \
  Field {                                                                  \
    offsetof(Record, Member), sizeof(Record::Member), #Member, __VA_ARGS__ \
  }

template <size_t N>
void ExpectLayout(const Field (&fields)[N], size_t size, size_t narrowSize,
                  size_t wideSize) {
  for (const Field &f : fields) {
    EXPECT_EQ(f.offset, kNarrow ? f.narrowOffset : f.wideOffset) << f.name;
    EXPECT_EQ(f.width, kNarrow ? f.narrowWidth : f.wideWidth) << f.name;
  }
  EXPECT_EQ(size, kNarrow ? narrowSize : wideSize) << "size";
}

// offsetof is only defined for these, and another compiler must see the
// same plain C record.
static_assert(std::is_standard_layout<DataReferenceRoot>::value &&
                  std::is_trivially_copyable<DataReferenceRoot>::value &&
                  std::is_standard_layout<DataReference>::value &&
                  std::is_trivially_copyable<DataReference>::value &&
                  std::is_standard_layout<DataRef>::value &&
                  std::is_trivially_copyable<DataRef>::value &&
                  std::is_standard_layout<IODefinition>::value &&
                  std::is_trivially_copyable<IODefinition>::value,
              "the shared records are plain C records");

TEST(RecordLayoutTest, DataReferenceRoot) {
  const Field fields[] = {
      ORVANE_FIELD(DataReferenceRoot, MagicNumber, 0, 0, 4, 4),
      ORVANE_FIELD(DataReferenceRoot, First, 4, 8, 4, 8),
      ORVANE_FIELD(DataReferenceRoot, Count, 8, 16, 4, 4),
      ORVANE_FIELD(DataReferenceRoot, Deleting, 12, 20, 1, 1),
  };
  ExpectLayout(fields, sizeof(DataReferenceRoot), 16, 24);
  EXPECT_EQ(DATA_REFERENCE_MAGIC_NUMBER, 0x1234BEEFu);
}

TEST(RecordLayoutTest, DataReference) {
  const Field fields[] = {
      ORVANE_FIELD(DataReference, Next, 0, 0, 4, 8),
      ORVANE_FIELD(DataReference, Type, 4, 8, 16, 16),
      ORVANE_FIELD(DataReference, Name, 20, 24, 80, 80),
      ORVANE_FIELD(DataReference, Data, 100, 104, 4, 8),
  };
  ExpectLayout(fields, sizeof(DataReference), 104, 112);
}

TEST(RecordLayoutTest, DataRef) {
  const Field fields[] = {
      ORVANE_FIELD(DataRef, Owner, 0, 0, 4, 8),
      ORVANE_FIELD(DataRef, Array, 4, 8, 4, 8),
      ORVANE_FIELD(DataRef, StorageClass, 8, 16, 4, 4),
      ORVANE_FIELD(DataRef, Extra1, 12, 20, 4, 4),
      ORVANE_FIELD(DataRef, Extra2, 16, 24, 4, 4),
  };
  ExpectLayout(fields, sizeof(DataRef), 20, 32);
}

TEST(RecordLayoutTest, IODefinition) {
  const Field fields[] = {
      ORVANE_FIELD(IODefinition, Owner, 0, 0, 4, 8),
      ORVANE_FIELD(IODefinition, UsesVarDec, 4, 8, 4, 4),
      ORVANE_FIELD(IODefinition, Shareable, 8, 12, 4, 4),
      ORVANE_FIELD(IODefinition, Behavior, 12, 16, 80, 80),
      ORVANE_FIELD(IODefinition, Resource, 92, 96, 80, 80),
  };
  ExpectLayout(fields, sizeof(IODefinition), 172, 176);
}

// Proves that the build is for the ABI it claims, so that the layouts above
// were checked where a double aligns differently.
TEST(RecordLayoutTest, TargetAbi) {
  struct WithDouble {
    int32_t a;
    double b;
  };
#if defined(_WIN32)
  EXPECT_EQ(offsetof(WithDouble, b), 8u);
  EXPECT_EQ(sizeof(long), 4u);
  EXPECT_EQ(sizeof(wchar_t), 2u);
#elif defined(__i386__)
  EXPECT_EQ(offsetof(WithDouble, b), 4u);
  EXPECT_EQ(sizeof(long), 4u);
  EXPECT_EQ(sizeof(wchar_t), 4u);
#elif defined(__x86_64__)
  EXPECT_EQ(offsetof(WithDouble, b), 8u);
  EXPECT_EQ(sizeof(long), 8u);
#endif
}

}  // namespace
