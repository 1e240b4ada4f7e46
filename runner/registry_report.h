// What the registry in a model's root record holds, entry by entry, as the
// model runner reports it: read from the shared records without calling
// into any module, and safe against a damaged list.
#ifndef ORVANE_RUNNER_REGISTRY_REPORT_H
#define ORVANE_RUNNER_REGISTRY_REPORT_H

#include <string>
#include <utility>
#include <vector>

namespace simhost {

class Model;

// One registry entry with what its record says, as name and value texts.
struct EntryReport {
  std::string type;
  std::string name;
  std::vector<std::pair<std::string, std::string>> fields;
};

struct RegistryReport {
  bool present = false;  // the root record's UserData holds a registry
  bool foreign = false;  // it holds something else
  bool damaged = false;  // the list ended before Count or ran in a circle
  std::vector<EntryReport> entries;
};

// The registry of the model's root record now.
RegistryReport DescribeRegistry(Model &model);

}  // namespace simhost

#endif
