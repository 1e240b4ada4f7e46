// The model runner's report as text for people and as JSON for scripts.
#include <cmath>
#include <cstdio>
#include <string>

#include "runner/model_runner.h"
#include "runner/utf8.h"

namespace simhost {

namespace {

std::string Number(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", value);
  return text;
}

std::string Dims(const std::vector<int> &dims) {
  std::string text;
  for (int d : dims) text += (text.empty() ? "" : "x") + std::to_string(d);
  return text;
}

std::string PortText(const char *kind, const PortReport &p, bool input) {
  std::string text =
      std::string("  ") + kind + " " + std::to_string(p.port) + ": ";
  if (p.width < 0)
    text += "dynamic dimensions";
  else if (p.dims.size() >= 2)
    text += Dims(p.dims) + " matrix";
  else
    text += "width " + std::to_string(p.width);
  text += ", " + p.dataTypeName + " (" + std::to_string(p.dataType) + ")";
  if (input && p.directFeedthrough) text += ", direct feedthrough";
  return text + "\n";
}

std::string SampleTimeText(double period, double offset) {
  std::string text = "  sample time: ";
  text += period == -1.0 ? std::string("inherited") : Number(period);
  return text + ", offset " + Number(offset) + "\n";
}

std::string RegistryText(const char *when, const RegistryReport &r) {
  std::string text = std::string("registry ") + when + ": ";
  if (!r.present) return text + "empty\n";
  if (r.foreign) return text + "the root's UserData holds no registry\n";
  text += std::to_string(r.entries.size()) +
          (r.entries.size() == 1 ? " entry" : " entries") +
          (r.damaged ? " (the list is damaged: " + r.damage + ")" : "") + "\n";
  for (const EntryReport &e : r.entries) {
    text += "  " + e.type + " " + e.name;
    if (e.beyondCount) text += " (beyond Count)";
    const char *separator = ": ";
    for (const auto &[name, value] : e.fields) {
      text += separator + name + " " + value;
      separator = ", ";
    }
    text += "\n";
  }
  return text;
}

// A JSON string: UTF-8 kept as it is, quotes, backslashes and control
// characters escaped, and each byte that is not UTF-8 (which only a block's
// texts can hold) written as U+FFFD, so any bytes make valid JSON.
std::string Json(const std::string &text) {
  const std::string repaired = Utf8Repaired(text);
  std::string out = "\"";
  for (unsigned char c : repaired) {
    if (c == '"' || c == '\\') {
      out += '\\';
      out += static_cast<char>(c);
    } else if (c == '\n') {
      out += "\\n";
    } else if (c < 0x20 || c == 0x7f) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", c);
      out += escape;
    } else {
      out += static_cast<char>(c);
    }
  }
  return out + "\"";
}

std::string JsonNumber(double value) {
  return std::isfinite(value) ? Number(value) : "null";
}

std::string JsonBool(bool value) { return value ? "true" : "false"; }

template <typename T, typename F>
std::string JsonList(const std::vector<T> &items, const std::string &indent,
                     F item) {
  if (items.empty()) return "[]";
  std::string text = "[\n";
  for (std::size_t i = 0; i < items.size(); ++i)
    text +=
        indent + "  " + item(items[i]) + (i + 1 < items.size() ? ",\n" : "\n");
  return text + indent + "]";
}

std::string JsonPort(const PortReport &p, bool input) {
  std::string text = "{\"port\": " + std::to_string(p.port) +
                     ", \"width\": " + std::to_string(p.width) +
                     ", \"dims\": [";
  for (std::size_t i = 0; i < p.dims.size(); ++i)
    text += (i ? ", " : "") + std::to_string(p.dims[i]);
  text += "], \"dataType\": " + std::to_string(p.dataType) +
          ", \"dataTypeName\": " + Json(p.dataTypeName);
  if (input)
    text += ", \"directFeedthrough\": " + JsonBool(p.directFeedthrough);
  return text + "}";
}

std::string JsonRegistry(const RegistryReport &r) {
  std::string text = "{\"present\": " + JsonBool(r.present) +
                     ", \"foreign\": " + JsonBool(r.foreign) +
                     ", \"damaged\": " + JsonBool(r.damaged);
  if (r.damaged) text += ", \"damage\": " + Json(r.damage);
  text += ", \"entries\": ";
  text += JsonList(r.entries, "  ", [](const EntryReport &e) {
    std::string entry =
        "{\"type\": " + Json(e.type) + ", \"name\": " + Json(e.name);
    if (e.beyondCount) entry += ", \"beyondCount\": true";
    for (const auto &[name, value] : e.fields)
      entry += ", " + Json(name) + ": " + Json(value);
    return entry + "}";
  });
  return text + "}";
}

}  // namespace

std::string FormatTextReport(const RunReport &report) {
  std::string text = "model " + report.model + ": " +
                     std::to_string(report.blocks.size()) +
                     (report.blocks.size() == 1 ? " block\n" : " blocks\n");
  for (const BlockReport &b : report.blocks) {
    text += "\nblock " + b.path + " (" + b.sfunction + ")";
    if (!b.compiled) {
      text += ": not compiled\n";
      continue;
    }
    text += "\n  dialog parameters: " + std::to_string(b.parameters) + "\n";
    if (b.inputs.empty() && b.outputs.empty()) text += "  no ports\n";
    for (const PortReport &p : b.inputs) text += PortText("input", p, true);
    for (const PortReport &p : b.outputs) text += PortText("output", p, false);
    for (const auto &[period, offset] : b.sampleTimes)
      text += SampleTimeText(period, offset);
  }
  text += "\n";
  for (const ConsoleReport &c : report.console) {
    text += "console (" + c.phase;
    if (c.replacedBytes != 0)
      text += "; " + std::to_string(c.replacedBytes) +
              (c.replacedBytes == 1 ? " byte" : " bytes") +
              " not UTF-8, shown as U+FFFD";
    text += "):\n" + c.text;
    if (!c.text.empty() && c.text.back() != '\n') text += "\n";
  }
  for (const ErrorReport &e : report.errors)
    text += "error (" + e.phase + ") in " + e.block + ":" +
            (e.message.empty() || e.message[0] == '\n' ? "" : " ") + e.message +
            "\n";
  text += report.compiled ? "compiled\n" : "compilation ended by an error\n";
  text += RegistryText("at the end of compilation", report.afterCompile);
  if (report.compiled)
    text += "simulated " + std::to_string(report.stepsRun) + " of " +
            std::to_string(report.steps) + " steps\n";
  text +=
      report.terminated ? "terminated\n" : "termination ended by an error\n";
  text += RegistryText("after termination", report.afterTerminate);
  if (report.checked) {
    text += "check: ";
    if (report.findings.empty()) return text + "nothing left behind\n";
    text += std::to_string(report.findings.size()) +
            (report.findings.size() == 1 ? " finding\n" : " findings\n");
    for (const CheckFinding &f : report.findings)
      text += "  " + (f.block.empty() ? report.model : f.block) + ": " +
              f.message + "\n";
  }
  return text;
}

std::string FormatJsonReport(const RunReport &report) {
  std::string text =
      "{\n  \"formatVersion\": " + std::to_string(kJsonFormatVersion) +
      ",\n  \"model\": " + Json(report.model) +
      ",\n  \"steps\": " + std::to_string(report.steps) + ",\n  \"blocks\": ";
  text += JsonList(report.blocks, "  ", [](const BlockReport &b) {
    std::string block = "{\"path\": " + Json(b.path) +
                        ", \"module\": " + Json(b.module) +
                        ", \"sfunction\": " + Json(b.sfunction) +
                        ", \"compiled\": " + JsonBool(b.compiled) +
                        ", \"parameters\": " + std::to_string(b.parameters);
    block += ", \"inputs\": [";
    for (std::size_t i = 0; i < b.inputs.size(); ++i)
      block += (i ? ", " : "") + JsonPort(b.inputs[i], true);
    block += "], \"outputs\": [";
    for (std::size_t i = 0; i < b.outputs.size(); ++i)
      block += (i ? ", " : "") + JsonPort(b.outputs[i], false);
    block += "], \"sampleTimes\": [";
    for (std::size_t i = 0; i < b.sampleTimes.size(); ++i)
      block += std::string(i ? ", " : "") +
               "{\"period\": " + JsonNumber(b.sampleTimes[i].first) +
               ", \"offset\": " + JsonNumber(b.sampleTimes[i].second) + "}";
    return block + "]}";
  });
  text += ",\n  \"compiled\": " + JsonBool(report.compiled);
  text += ",\n  \"registryAfterCompile\": " + JsonRegistry(report.afterCompile);
  text += ",\n  \"stepsRun\": " + std::to_string(report.stepsRun);
  text += ",\n  \"terminated\": " + JsonBool(report.terminated);
  text +=
      ",\n  \"registryAfterTerminate\": " + JsonRegistry(report.afterTerminate);
  text += ",\n  \"errors\": ";
  text += JsonList(report.errors, "  ", [](const ErrorReport &e) {
    return "{\"phase\": " + Json(e.phase) + ", \"block\": " + Json(e.block) +
           ", \"message\": " + Json(e.message) + "}";
  });
  text += ",\n  \"console\": ";
  text += JsonList(report.console, "  ", [](const ConsoleReport &c) {
    return "{\"phase\": " + Json(c.phase) + ", \"text\": " + Json(c.text) +
           ", \"replacedBytes\": " + std::to_string(c.replacedBytes) + "}";
  });
  text += ",\n  \"check\": ";
  if (!report.checked) return text + "null\n}\n";
  text += "{\"findings\": ";
  text += JsonList(report.findings, "  ", [](const CheckFinding &f) {
    return "{\"kind\": " + Json(f.kind) + ", \"block\": " + Json(f.block) +
           ", \"message\": " + Json(f.message) + "}";
  });
  return text + "}\n}\n";
}

}  // namespace simhost
