#include "registry/identifier.h"

#include <string.h>

#include "registry/registry_message.h"

namespace {

const char kStartSet[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_";
const char kBodySet[] =
    "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ_0123456789";

// What the message shows for a null name.
const char kNullNamePlaceholder[] = "(null)";

bool isIdentifier(const char *name) {
  if (name == nullptr || name[0] == '\0') return false;
  if (strchr(kStartSet, name[0]) == nullptr) return false;
  return strspn(name, kBodySet) == strlen(name);
}

}  // namespace

extern "C" int IsInvalidIdentifier(SimStruct *S, const char *name,
                                   int showMessage) {
  if (isIdentifier(name)) return 0;
  if (showMessage != 0)
    SetRegistryMessage(
        S,
        "\nName must be a valid C identifier: '%s'\nIt must start with a "
        "letter or underscore, and can only contain letters, numbers, and "
        "underscores.",
        name != nullptr ? name : kNullNamePlaceholder);
  return 1;
}
