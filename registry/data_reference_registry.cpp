// The registry records are shared in memory with every module of the model
// built with the support layer, possibly by other compilers: the layout is
// pinned below for both pointer widths. Lists left damaged by another module
// are handled without ever visiting more than Count entries, or deciding by
// one twice.
#include "registry/data_reference_registry.h"

#include <inttypes.h>
#include <stddef.h>
#include <string.h>

#include "registry/registry_message.h"

namespace {

constexpr bool kWidePointers = sizeof(void *) == 8;
static_assert(sizeof(void *) == 4 || sizeof(void *) == 8,
              "registry layout is fixed for 32-bit and 64-bit pointers only");

static_assert(offsetof(DataReferenceRoot, MagicNumber) == 0, "MagicNumber");
static_assert(offsetof(DataReferenceRoot, First) == (kWidePointers ? 8 : 4),
              "First");
static_assert(offsetof(DataReferenceRoot, Count) == (kWidePointers ? 16 : 8),
              "Count");
static_assert(offsetof(DataReferenceRoot, Deleting) ==
                  (kWidePointers ? 20 : 12),
              "Deleting");
static_assert(sizeof(DataReferenceRoot) == (kWidePointers ? 24 : 16),
              "DataReferenceRoot size");

static_assert(offsetof(DataReference, Next) == 0, "Next");
static_assert(offsetof(DataReference, Type) == (kWidePointers ? 8 : 4), "Type");
static_assert(offsetof(DataReference, Name) == (kWidePointers ? 24 : 20),
              "Name");
static_assert(offsetof(DataReference, Data) == (kWidePointers ? 104 : 100),
              "Data");
static_assert(sizeof(DataReference) == (kWidePointers ? 112 : 104),
              "DataReference size");

const char kCollisionMessage[] =
    "\nReference to names: '%s' and '%s',\nwhich differ only by upper/lower "
    "case.\nNames must match exactly, or be totally unique.";

SimStruct *rootRecord(SimStruct *S) { return ssGetRootSS(S); }

DataReferenceRoot *heldRoot(SimStruct *S) {
  return static_cast<DataReferenceRoot *>(ssGetUserData(rootRecord(S)));
}

DataReferenceRoot *validRoot(SimStruct *S) {
  DataReferenceRoot *root = heldRoot(S);
  if (root == nullptr || root->MagicNumber != DATA_REFERENCE_MAGIC_NUMBER)
    return nullptr;
  return root;
}

// True when text, with its terminating zero, fits a field of fieldSize
// bytes; reads no further than that.
bool fitsField(const char *text, size_t fieldSize) {
  for (size_t i = 0; i < fieldSize; ++i)
    if (text[i] == '\0') return true;
  return false;
}

enum class TextCheck { kFits, kMissing, kTypeTooLong, kNameTooLong };

TextCheck checkTexts(const char *type, const char *name) {
  if (type == nullptr || name == nullptr) return TextCheck::kMissing;
  if (!fitsField(type, DATA_REFERENCE_TYPE_SIZE))
    return TextCheck::kTypeTooLong;
  if (!fitsField(name, DATA_REFERENCE_NAME_SIZE))
    return TextCheck::kNameTooLong;
  return TextCheck::kFits;
}

char foldCase(char c) {
  // ASCII letters only, whatever the C locale says.
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Stored fields are compared within their bounds, as another module may have
// left them unterminated; the given text always fits the field.
bool sameTextIgnoringCase(const char *field, const char *text,
                          size_t fieldSize) {
  for (size_t i = 0; i < fieldSize; ++i) {
    if (foldCase(field[i]) != foldCase(text[i])) return false;
    if (text[i] == '\0') return true;
  }
  return true;
}

// A given text prepared once per operation, so that each visited entry's
// field is compared a word at a time in one pass: the text zero-padded to the
// field's size and a mask of the bytes that decide, the text and its
// terminating zero. Built bytewise, so it holds for either byte order.
template <size_t kFieldSize>
struct Key {
  static_assert(kFieldSize % 8 == 0, "whole words");
  static constexpr size_t kWords = kFieldSize / 8;
  const char *given;
  size_t words;  // the words that hold deciding bytes
  uint64_t text[kWords];
  uint64_t mask[kWords];

  // given fits the field (checked by checkTexts).
  explicit Key(const char *text_) : given(text_) {
    const size_t length = strlen(given);
    unsigned char padded[kFieldSize] = {};
    unsigned char deciding[kFieldSize] = {};
    memcpy(padded, given, length);
    memset(deciding, 0xFF, length + 1);
    memcpy(text, padded, kFieldSize);
    memcpy(mask, deciding, kFieldSize);
    words = (length + 8) / 8;
  }

  // The deciding bits in which word w of field differs from the text.
  uint64_t differs(const char *field, size_t w) const {
    uint64_t stored;
    memcpy(&stored, field + 8 * w, sizeof stored);
    return (stored ^ text[w]) & mask[w];
  }
};

using TypeKey = Key<DATA_REFERENCE_TYPE_SIZE>;
using NameKey = Key<DATA_REFERENCE_NAME_SIZE>;

enum class NameMatch { kExact, kCaseOnly, kDifferent };

constexpr uint64_t kCaseBits = 0x2020202020202020u;

// sameText and sameTextIgnoringCase together. Bytes that differ in any bit
// but the letter-case bit are never equal when case is ignored; only when
// every difference is in that bit are the bytes looked at one by one.
NameMatch compareName(const char *field, const NameKey &key) {
  uint64_t diff = 0;
  for (size_t w = 0; w < key.words; ++w) diff |= key.differs(field, w);
  if ((diff & ~kCaseBits) != 0) return NameMatch::kDifferent;
  if (diff == 0) return NameMatch::kExact;
  return sameTextIgnoringCase(field, key.given, DATA_REFERENCE_NAME_SIZE)
             ? NameMatch::kCaseOnly
             : NameMatch::kDifferent;
}

// False when the entry's type differs or its name differs even when case is
// ignored, judged by the first two words of each field alone, the name
// first: a walk mostly meets names that share a prefix and differ soon after.
bool mayMatch(const DataReference *entry, const TypeKey &type,
              const NameKey &name) {
  static_assert(TypeKey::kWords == 2 && NameKey::kWords >= 2, "two words");
  if (((name.differs(entry->Name, 0) | name.differs(entry->Name, 1)) &
       ~kCaseBits) != 0)
    return false;
  return (type.differs(entry->Type, 0) | type.differs(entry->Type, 1)) == 0;
}

enum class Visit { kNext, kStop };

struct WalkEnd {
  DataReference *stoppedAt;  // the entry at which the visitor stopped
  DataReference *previous;   // the entry visited before it, or null
  bool damaged;              // Count entries visited and another follows
  uint32_t index = 0;        // the position of stoppedAt
};

// Where the chain from First first repeats an entry, counted in entries:
// the first repeat lies at position start + length.
struct Loop {
  uint32_t start;
  uint32_t length;
};

// The loop that position `known` of the chain lies on, found by going round
// it; every entry the chain visits from there is one of the first `limit`
// positions, so nothing beyond them is ever read.
Loop loopThrough(const DataReference *first, const DataReference *known) {
  uint32_t length = 1;
  for (const DataReference *e = known->Next; e != known; e = e->Next) ++length;
  // Two entries `length` apart meet first where the loop starts.
  const DataReference *behind = first;
  const DataReference *ahead = first;
  for (uint32_t i = 0; i < length; ++i) ahead = ahead->Next;
  uint32_t start = 0;
  while (behind != ahead) {
    behind = behind->Next;
    ahead = ahead->Next;
    ++start;
  }
  return {start, length};
}

// The number of entries the bounded walk visits: the first Count entries of
// the chain, but no entry twice. Brent's cycle detection finds a loop after
// a few times its size, however large Count is; only a Count below that is
// walked in full, which then bounds the work. Never reads beyond the first
// Count entries: a list that another module left longer than Count may hold
// released entries there.
uint32_t walkLength(const DataReferenceRoot *root) {
  const uint32_t count = root->Count;
  const DataReference *first = root->First;
  if (first == nullptr || count == 0) return 0;

  const DataReference *tortoise = first;
  const DataReference *hare = first->Next;
  uint32_t position = 1;  // of hare
  uint64_t power = 1;
  uint64_t lambda = 1;
  while (position < count) {
    if (hare == nullptr) return position;
    if (hare == tortoise) {
      const Loop loop = loopThrough(first, hare);
      return loop.start + loop.length;
    }
    if (power == lambda) {
      tortoise = hare;
      power *= 2;
      lambda = 0;
    }
    hare = hare->Next;
    ++position;
    ++lambda;
  }
  // All Count entries are present; they repeat only if the link after the
  // last of them leads back to one of them.
  if (hare == nullptr) return count;
  const DataReference *e = first;
  for (uint32_t i = 0; i < count; ++i, e = e->Next) {
    if (e == hare) {
      const Loop loop = loopThrough(first, e);
      return loop.start + loop.length;
    }
  }
  return count;
}

// The bounded walk: at most root->Count entries are visited, and none twice;
// an entry that follows them, or a repeated one, means a damaged list. With
// Count 0 nothing is visited, and a First then is such an entry.
template <typename Visitor>
WalkEnd walk(const DataReferenceRoot *root, Visitor &&visit) {
  const uint32_t length = walkLength(root);
  DataReference *previous = nullptr;
  DataReference *entry = root->First;
  uint32_t index = 0;
  while (entry != nullptr && index < length) {
    if (visit(entry) == Visit::kStop) return {entry, previous, false, index};
    previous = entry;
    entry = entry->Next;
    ++index;
  }
  return {nullptr, previous, entry != nullptr};
}

// The walk of the searches, whose test has no effect before it answers
// true: the same answer as walk, in one pass. Brent's cycle detection runs
// along: when the chain repeats an entry, every entry of it has been tested
// (some of a loop perhaps twice, with the same false answer), so the search
// ends as walk would end, with a damaged list.
template <typename Test>
WalkEnd search(const DataReferenceRoot *root, Test &&matches) {
  const uint32_t count = root->Count;
  DataReference *previous = nullptr;
  DataReference *entry = root->First;
  const DataReference *mark = entry;
  uint32_t index = 0;
  uint64_t moveMarkAt = 1;  // after 1, 3, 7, 15, ... steps
  while (entry != nullptr && index < count) {
    if (matches(entry)) return {entry, previous, false, index};
    previous = entry;
    entry = entry->Next;
    ++index;
    if (entry == mark) return {nullptr, previous, true};
    if (index == moveMarkAt) {
      mark = entry;
      moveMarkAt = 2 * moveMarkAt + 1;
    }
  }
  return {nullptr, previous, entry != nullptr};
}

void reportDamage(SimStruct *S) {
  mexPrintf("DataReference list corrupted\n");
  DebugDataReferences(S);
}

// True when a bounded walk of count entries from first would visit entry.
bool visits(DataReference *first, uint32_t count, const DataReference *entry) {
  DataReferenceRoot part{};
  part.First = first;
  part.Count = count;
  return search(&part, [entry](DataReference *e) {
           return e == entry;
         }).stoppedAt != nullptr;
}

enum class Match { kNone, kFound, kCollision };

// The match test of AddDataReference and FindDataReference; a collision has
// set the error status.
Match findMatch(SimStruct *S, const DataReferenceRoot *root, const char *type,
                const char *name, DataReference **found, bool *damaged) {
  Match result = Match::kNone;
  const TypeKey typeKey(type);
  const NameKey nameKey(name);
  const WalkEnd end = search(root, [&](DataReference *entry) {
    if (!mayMatch(entry, typeKey, nameKey)) return false;
    switch (compareName(entry->Name, nameKey)) {
      case NameMatch::kExact:
        result = Match::kFound;
        return true;
      case NameMatch::kCaseOnly:
        // Equal to the terminated given name, so the field is terminated too.
        SetRegistryMessage(S, kCollisionMessage, name, entry->Name);
        result = Match::kCollision;
        return true;
      case NameMatch::kDifferent:
        break;
    }
    return false;
  });
  *found = end.stoppedAt;
  *damaged = end.damaged;
  return result;
}

}  // namespace

extern "C" {

int AddDataReference(SimStruct *S, const char *type, const char *name,
                     void *data) {
  // Refused before anything is stored, so no root is created for them.
  switch (checkTexts(type, name)) {
    case TextCheck::kMissing:
      mexPrintf("DataReference type or name missing\n");
      return 0;
    case TextCheck::kTypeTooLong:
      mexPrintf("DataReference type too long\n");
      return 0;
    case TextCheck::kNameTooLong:
      mexPrintf("DataReference name too long\n");
      return 0;
    case TextCheck::kFits:
      break;
  }

  DataReferenceRoot *root = heldRoot(S);
  if (root == nullptr) {
    root =
        static_cast<DataReferenceRoot *>(mxMalloc(sizeof(DataReferenceRoot)));
    if (root == nullptr) {
      mexPrintf("Failed to create root reference\n");
      return 0;
    }
    mexMakeMemoryPersistent(root);
    memset(root, 0, sizeof(*root));  // First null, Count 0, Deleting 0
    root->MagicNumber = DATA_REFERENCE_MAGIC_NUMBER;
    ssSetUserData(rootRecord(S), root);
  }

  if (root->MagicNumber != DATA_REFERENCE_MAGIC_NUMBER) {
    mexPrintf(
        "Model root UserData field points to something that doesn't have the "
        "correct magic number\n");
    mexPrintf("UserData address: (%" PRIxPTR
              ")  Found MagicNumber: (%x)  "
              "Correct MagicNumber: (%x)\n",
              reinterpret_cast<uintptr_t>(root),
              static_cast<unsigned>(root->MagicNumber),
              static_cast<unsigned>(DATA_REFERENCE_MAGIC_NUMBER));
    return 0;
  }

  DataReference *found = nullptr;
  bool damaged = false;
  switch (findMatch(S, root, type, name, &found, &damaged)) {
    case Match::kFound:
      found->Data = data;
      return 1;
    case Match::kCollision:
      return 0;
    case Match::kNone:
      break;
  }
  if (damaged) {
    reportDamage(S);
    return 0;
  }

  DataReference *entry =
      static_cast<DataReference *>(mxMalloc(sizeof(DataReference)));
  if (entry == nullptr) {
    mexPrintf("Failed to create new data reference\n");
    DebugDataReferences(S);
    return 0;
  }
  mexMakeMemoryPersistent(entry);
  memset(entry, 0, sizeof(*entry));
  strcpy(entry->Name, name);
  strcpy(entry->Type, type);
  entry->Data = data;
  entry->Next = root->First;
  root->First = entry;
  ++root->Count;
  return 2;
}

void *FindDataReference(SimStruct *S, const char *type, const char *name) {
  // A text that cannot be stored names no entry.
  if (checkTexts(type, name) != TextCheck::kFits) return nullptr;
  const DataReferenceRoot *root = validRoot(S);
  if (root == nullptr) return nullptr;

  DataReference *found = nullptr;
  bool damaged = false;
  if (findMatch(S, root, type, name, &found, &damaged) == Match::kFound)
    return found->Data;
  if (damaged) reportDamage(S);
  return nullptr;
}

int RemoveDataReference(SimStruct *S, const char *type, const char *name) {
  if (checkTexts(type, name) != TextCheck::kFits) return 0;
  DataReferenceRoot *root = validRoot(S);
  if (root == nullptr || root->Count == 0) return 0;

  const TypeKey typeKey(type);
  const NameKey nameKey(name);
  const WalkEnd end = search(root, [&](DataReference *entry) {
    return mayMatch(entry, typeKey, nameKey) &&
           compareName(entry->Name, nameKey) != NameMatch::kDifferent;
  });
  DataReference *entry = end.stoppedAt;
  if (entry == nullptr) {
    if (end.damaged) reportDamage(S);
    return 0;
  }

  DataReference **link =
      end.previous != nullptr ? &end.previous->Next : &root->First;
  *link = entry->Next;
  --root->Count;
  // In a cycle the entry may still be reachable through another link; it
  // cannot be released then without leaving the walk a freed entry. The
  // entries before it are distinct and unchanged but for the relinked one,
  // so only the rest of the walk, from its successor, can lead back to it.
  if (root->Count > end.index &&
      visits(entry->Next, root->Count - end.index, entry)) {
    *link = entry;
    ++root->Count;
    reportDamage(S);
    return 0;
  }

  root->Deleting = 1;
  entry->Data = nullptr;
  entry->Next = nullptr;
  mxFree(entry);
  if (root->Count == 0) {
    root->MagicNumber = 0;
    mxFree(root);
    ssSetUserData(rootRecord(S), nullptr);
  }
  return 1;
}

DataReference *GetFirstDataReference(SimStruct *S) {
  const DataReferenceRoot *root = validRoot(S);
  return root != nullptr ? root->First : nullptr;
}

void DebugDataReferences(SimStruct *S) {
  mexPrintf("===> Start Debugging DataReferences\n");
  const DataReferenceRoot *root = heldRoot(S);
  if (root == nullptr) {
    mexPrintf("No DataReferenceRoot exists\n");
  } else if (root->MagicNumber != DATA_REFERENCE_MAGIC_NUMBER) {
    mexPrintf("Magic Number is incorrect.  Found: 0x%x   Expected: 0x%x\n",
              static_cast<unsigned>(root->MagicNumber),
              static_cast<unsigned>(DATA_REFERENCE_MAGIC_NUMBER));
  } else {
    mexPrintf("Root UserData: %" PRIxPTR "    Count: %d      Deleting: %d\n",
              reinterpret_cast<uintptr_t>(root), static_cast<int>(root->Count),
              static_cast<int>(root->Deleting));
    int index = 0;
    walk(root, [&index](DataReference *entry) {
      // Fields bounded by their size: another module may not terminate them.
      mexPrintf("(%d)    Type: %.*s    Name: %.*s    Data: %" PRIxPTR "\n",
                index++, DATA_REFERENCE_TYPE_SIZE, entry->Type,
                DATA_REFERENCE_NAME_SIZE, entry->Name,
                reinterpret_cast<uintptr_t>(entry->Data));
      return Visit::kNext;
    });
  }
  mexPrintf("<=== End Debugging DataReferences\n");
}

}  // extern "C"
