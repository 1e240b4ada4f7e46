// The registry records are shared in memory with every module of the model
// built with the support layer, possibly by other compilers: the layout is
// pinned below for both pointer widths. Lists left damaged by another module
// are handled without ever visiting more than Count entries.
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
bool sameText(const char *field, const char *text, size_t fieldSize) {
  return strncmp(field, text, fieldSize) == 0;
}

bool sameTextIgnoringCase(const char *field, const char *text,
                          size_t fieldSize) {
  for (size_t i = 0; i < fieldSize; ++i) {
    if (foldCase(field[i]) != foldCase(text[i])) return false;
    if (text[i] == '\0') return true;
  }
  return true;
}

enum class Visit { kNext, kStop };

struct WalkEnd {
  DataReference *stoppedAt;  // the entry at which the visitor stopped
  DataReference *previous;   // the entry visited before it, or null
  bool damaged;              // Count entries visited and another follows
};

// The bounded walk: at most root->Count entries are visited. With Count 0
// nothing is visited and nothing is reported, whatever First holds.
template <typename Visitor>
WalkEnd walk(const DataReferenceRoot *root, Visitor &&visit) {
  DataReference *previous = nullptr;
  DataReference *entry = root->First;
  uint32_t index = 0;
  while (entry != nullptr && index < root->Count) {
    if (visit(entry) == Visit::kStop) return {entry, previous, false};
    previous = entry;
    entry = entry->Next;
    ++index;
  }
  return {nullptr, previous, index > 0 && entry != nullptr};
}

void reportDamage(SimStruct *S) {
  mexPrintf("DataReference list corrupted\n");
  DebugDataReferences(S);
}

// True when the bounded walk of root would visit entry.
bool visits(const DataReferenceRoot *root, const DataReference *entry) {
  return walk(root, [entry](DataReference *e) {
           return e == entry ? Visit::kStop : Visit::kNext;
         }).stoppedAt != nullptr;
}

enum class Match { kNone, kFound, kCollision };

// The match test of AddDataReference and FindDataReference; a collision has
// set the error status.
Match findMatch(SimStruct *S, const DataReferenceRoot *root, const char *type,
                const char *name, DataReference **found, bool *damaged) {
  Match result = Match::kNone;
  const WalkEnd end = walk(root, [&](DataReference *entry) {
    if (!sameText(entry->Type, type, DATA_REFERENCE_TYPE_SIZE))
      return Visit::kNext;
    if (sameText(entry->Name, name, DATA_REFERENCE_NAME_SIZE)) {
      result = Match::kFound;
      return Visit::kStop;
    }
    if (sameTextIgnoringCase(entry->Name, name, DATA_REFERENCE_NAME_SIZE)) {
      // Equal to the terminated given name, so the field is terminated too.
      SetRegistryMessage(S, kCollisionMessage, name, entry->Name);
      result = Match::kCollision;
      return Visit::kStop;
    }
    return Visit::kNext;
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

  const WalkEnd end = walk(root, [&](DataReference *entry) {
    return sameTextIgnoringCase(entry->Name, name, DATA_REFERENCE_NAME_SIZE) &&
                   sameText(entry->Type, type, DATA_REFERENCE_TYPE_SIZE)
               ? Visit::kStop
               : Visit::kNext;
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
  // cannot be released then without leaving the walk a freed entry.
  if (root->Count > 0 && visits(root, entry)) {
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
  // With Count 0 the list holds nothing, whatever First says.
  if (root == nullptr || root->Count == 0) return nullptr;
  return root->First;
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
