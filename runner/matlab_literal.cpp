// MATLAB literal values, read twice. The first reading checks the whole text
// and measures it: each value's class and shape, the bytes its arrays will
// hold, and the class of each bracket and bracket row, which the second
// reading needs before it reaches their ends. Only a good text is read a
// second time, and that reading makes each array at its final size and puts
// every element straight into it, converted through the classes around it.
// So a refused text never makes an array, a failed allocation can only end
// the call, and beside the arrays a reading holds a byte per bracket row and
// a few per bracket or cell, never a record per element.
#include "runner/matlab_literal.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <utility>

#include "host/builtin_types.h"
#include "runner/utf8.h"
#include "standin/embedded/embedded_host.h"

namespace runner {
namespace {

using orvane::types::BuiltinKind;
using orvane::types::BuiltinType;
using orvane::types::FindBuiltinClass;

constexpr int kMaxDepth = 100;

// Thrown by the first reading only, while no array exists yet.
struct Failure {
  size_t column;
  std::string what;
};

[[noreturn]] void Fail(size_t column, std::string what) {
  throw Failure{column, std::move(what)};
}

bool IsInteger(mxClassID id) {
  const BuiltinType *type = FindBuiltinClass(id);
  return type != nullptr && type->kind == BuiltinKind::kInteger;
}

// The conversion functions are the classes of the built-in types, by name.
const BuiltinType *FindConversion(const std::string &name) {
  for (const BuiltinType &type : orvane::types::kBuiltinTypes)
    if (name == type.className) return &type;
  return nullptr;
}

// A number as a numeric class holds it: integers round halves away from
// zero and saturate, NaN becoming 0, as MATLAB converts; single rounds to
// the nearest single, as its elements are stored.
double ConvertNumber(double value, mxClassID id) {
  const BuiltinType *type = FindBuiltinClass(id);
  if (type == nullptr || type->kind == BuiltinKind::kBoolean) return value;
  if (type->kind == BuiltinKind::kInteger) {
    if (std::isnan(value)) return 0.0;
    return std::fmin(std::fmax(std::round(value), type->lowest), type->highest);
  }
  unsigned char element[sizeof(double)];
  orvane::types::StoreBuiltinElement(type->id, value, element);
  orvane::types::LoadBuiltinElement(type->id, element, &value);
  return value;
}

// A value as a reading sees it: its class and shape, where it starts
// (1-based), and whether an element is NaN as the value holds it, which a
// conversion to logical refuses.
struct Summary {
  mxClassID classId = mxDOUBLE_CLASS;
  size_t rows = 0;
  size_t cols = 0;
  size_t column = 0;
  bool nan = false;
};

bool IsEmpty(const Summary &value) {
  return value.rows == 0 || value.cols == 0;
}

Summary Scalar(mxClassID id, double number, size_t column) {
  Summary value;
  value.classId = id;
  value.rows = value.cols = 1;
  value.column = column;
  value.nan = std::isnan(number);
  return value;
}

// A concatenation, part by part, with MATLAB's class rules: an integer
// class wins (the leftmost), then single, then double; logical only joins
// logical. Empty parts take part in the class, as in MATLAB, but a
// non-empty number never joins text, and only non-empty parts have a shape.
// Columns are 0 where nothing was found.
struct Join {
  bool vertical = false;
  bool any = false;
  size_t firstColumn = 0;
  bool text = false;
  bool number = false;
  size_t mixAt = 0;  // the part that first mixed text and numbers
  mxClassID integer = mxUNKNOWN_CLASS;
  bool single = false;
  bool logicalOnly = true;
  bool shaped = false;
  size_t across = 0;   // the first non-empty part's rows (side by side)
  size_t along = 0;    // the parts' columns (side by side) added up
  size_t shapeAt = 0;  // the first part whose shape does not fit
  bool nan = false;
};

void JoinPart(Join *join, const Summary &part) {
  if (!join->any) join->firstColumn = part.column;
  join->any = true;
  if (part.classId == mxCHAR_CLASS)
    join->text = true;
  else if (!IsEmpty(part))
    join->number = true;
  if (join->text && join->number && join->mixAt == 0) join->mixAt = part.column;
  if (join->integer == mxUNKNOWN_CLASS && IsInteger(part.classId))
    join->integer = part.classId;
  join->single = join->single || part.classId == mxSINGLE_CLASS;
  join->logicalOnly = join->logicalOnly && part.classId == mxLOGICAL_CLASS;
  join->nan = join->nan || part.nan;
  if (IsEmpty(part)) return;
  const size_t across = join->vertical ? part.cols : part.rows;
  if (!join->shaped) {
    join->shaped = true;
    join->across = across;
  } else if (across != join->across && join->shapeAt == 0) {
    join->shapeAt = part.column;
  }
  join->along += join->vertical ? part.rows : part.cols;
}

mxClassID JoinedClass(const Join &join) {
  if (join.text) return mxCHAR_CLASS;
  if (join.integer != mxUNKNOWN_CLASS) return join.integer;
  if (join.single) return mxSINGLE_CLASS;
  return join.any && join.logicalOnly ? mxLOGICAL_CLASS : mxDOUBLE_CLASS;
}

// What a concatenation refuses: mixed text and numbers before a shape
// that does not fit. False when it refuses nothing.
bool JoinFailure(const Join &join, const char *mismatch, Failure *failure) {
  if (join.mixAt != 0)
    *failure = {join.mixAt, "cannot mix text and numbers"};
  else if (join.shapeAt != 0)
    *failure = {join.shapeAt, mismatch};
  else
    return false;
  return true;
}

Summary Joined(const Join &join) {
  Summary value;
  value.classId = JoinedClass(join);
  value.column = join.firstColumn;
  if (join.shaped) {
    value.rows = join.vertical ? join.along : join.across;
    value.cols = join.vertical ? join.across : join.along;
  }
  // Integers hold no NaN: it converts to 0.
  value.nan = join.nan && !IsInteger(value.classId);
  return value;
}

// What the first reading found of each bracket and cell, in the order they
// open: the class, and the shape that an array of its own is made with.
// Element counts never exceed the text's length, which fits mwSize.
struct Container {
  mxClassID classId;
  std::uint32_t rows;
  std::uint32_t cols;
};

struct Plan {
  std::vector<Container> containers;
  // The class of each bracket row, in the order the rows start.
  std::vector<std::uint8_t> rowClasses;
};

// One conversion an element goes through on its way into its array: of a
// concatenation around it or of a conversion function. Those that change
// no number (double, and concatenations to logical, which join logical
// elements only) stand as steps of no class, so that each has its pop.
struct Step {
  mxClassID classId;
  bool toLogical;
};

// Where the elements of the value at hand go.
struct Target {
  // Set for a value that is an array of its own: the value makes it once
  // its class and shape are known, at the class of the outermost
  // conversion around it when there is one.
  mxArray **made = nullptr;
  mxClassID madeClass = mxUNKNOWN_CLASS;
  unsigned char *data = nullptr;      // the array's elements; null if none
  const BuiltinType *type = nullptr;  // its elements' type; null for char
  size_t rows = 0;                    // the array's rows
  size_t row = 0;                     // the value's first element in it
  size_t col = 0;
};

struct Reading {
  const std::string &text;
  size_t pos;
  Plan &plan;
  bool making;  // the second reading
  size_t containersRead = 0;
  size_t rowsRead = 0;
  std::vector<Step> steps{};  // innermost last
  // The first reading's bytes of the arrays inside the value at hand.
  std::uint64_t bytes = 0;
};

bool IsBlank(char ch) {
  return ch == ' ' || ch == '\t' || ch == '\r' || ch == '\n';
}
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
bool IsLetter(char ch) {
  return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z');
}
bool IsNameChar(char ch) { return IsLetter(ch) || IsDigit(ch) || ch == '_'; }
// strchr also finds the terminating NUL, which is no member.
bool IsOneOf(char ch, const char *set) {
  return ch != '\0' && std::strchr(set, ch) != nullptr;
}

// A comment ends the text as surely as its end does.
bool AtEnd(const Reading &c) {
  return c.pos >= c.text.size() || IsOneOf(c.text[c.pos], "%#");
}

size_t Column(const Reading &c) { return c.pos + 1; }

[[noreturn]] void Unexpected(const Reading &c) {
  const unsigned char ch = static_cast<unsigned char>(c.text[c.pos]);
  // A character beyond ASCII is shown as itself when it is well-formed
  // UTF-8, any other byte as its code.
  const std::size_t length = Utf8SequenceAt(c.text, c.pos);
  std::string shown;
  if ((ch > ' ' && ch < 0x7F) || (ch >= 0x80 && length > 1)) {
    shown = c.text.substr(c.pos, length);
  } else {
    char code[8];
    std::snprintf(code, sizeof code, "\\x%02X", ch);
    shown = code;
  }
  Fail(Column(c), "unexpected character '" + shown + "'");
}

std::string ReadName(Reading &c) {
  const size_t start = c.pos;
  while (c.pos < c.text.size() && IsNameChar(c.text[c.pos])) ++c.pos;
  return c.text.substr(start, c.pos - start);
}

// The second reading's array for a value of its own, made as the value
// begins; the value's elements then go to its start.
mxArray *MakeArray(Reading &c, Target *at, mxClassID own, size_t rows,
                   size_t cols) {
  if (!c.making || at->made == nullptr) return nullptr;
  const mxClassID id = at->madeClass != mxUNKNOWN_CLASS ? at->madeClass : own;
  const mwSize dims[2] = {static_cast<mwSize>(rows), static_cast<mwSize>(cols)};
  mxArray *array = nullptr;
  switch (id) {
    case mxCELL_CLASS:
      array = mxCreateCellArray(2, dims);
      break;
    case mxCHAR_CLASS:
      array = mxCreateCharArray(2, dims);
      break;
    case mxLOGICAL_CLASS:
      array = mxCreateLogicalArray(2, dims);
      break;
    case mxDOUBLE_CLASS:
      array = mxCreateDoubleMatrix(dims[0], dims[1], mxREAL);
      break;
    default:
      array = mxCreateNumericArray(2, dims, id, mxREAL);
      break;
  }
  *at->made = array;
  at->made = nullptr;
  at->data = static_cast<unsigned char *>(mxGetData(array));
  at->type = FindBuiltinClass(id);
  at->rows = rows;
  at->row = at->col = 0;
  return array;
}

void PushStep(Reading &c, mxClassID id, bool toLogical) {
  if (!c.making) return;
  if (toLogical || IsInteger(id) || id == mxSINGLE_CLASS)
    c.steps.push_back({id, toLogical});
  else
    c.steps.push_back({mxUNKNOWN_CLASS, false});  // changes nothing
}

void PopStep(Reading &c) {
  if (c.making) c.steps.pop_back();
}

// A number, through the conversions around it, into its place.
void Put(const Reading &c, const Target &at, double number) {
  if (!c.making || at.data == nullptr) return;
  for (auto step = c.steps.rbegin(); step != c.steps.rend(); ++step) {
    if (step->toLogical)
      number = number != 0.0 ? 1.0 : 0.0;
    else if (step->classId != mxUNKNOWN_CLASS)
      number = ConvertNumber(number, step->classId);
  }
  orvane::types::StoreBuiltinElement(
      at.type->id, number,
      at.data +
          (at.col * at.rows + at.row) * static_cast<size_t>(at.type->size));
}

Summary ParseValue(Reading &c, int depth, Target at);

Summary ParseNumber(Reading &c, Target at) {
  const std::string &t = c.text;
  const size_t start = c.pos;
  size_t p = start;
  auto digitsAt = [&](size_t *q) {
    size_t count = 0;
    for (; *q < t.size() && IsDigit(t[*q]); ++*q) ++count;
    return count;
  };
  const bool negative = t[p] == '-';
  if (t[p] == '+' || t[p] == '-') ++p;
  double number = 0.0;
  if (p < t.size() && IsLetter(t[p])) {
    const size_t word = p;
    while (p < t.size() && IsNameChar(t[p])) ++p;
    const std::string name = t.substr(word, p - word);
    if (name == "Inf" || name == "inf")
      number = std::numeric_limits<double>::infinity();
    else if (name == "NaN" || name == "nan")
      number = std::numeric_limits<double>::quiet_NaN();
    else
      Fail(word + 1, "malformed number");
    if (negative && !std::isnan(number)) number = -number;  // NaN has no sign
  } else {
    size_t digits = digitsAt(&p);
    if (p < t.size() && t[p] == '.') {
      ++p;
      digits += digitsAt(&p);
    }
    if (digits == 0) Fail(p + 1, "malformed number");
    if (p < t.size() && (t[p] == 'e' || t[p] == 'E')) {
      ++p;
      if (p < t.size() && (t[p] == '+' || t[p] == '-')) ++p;
      if (digitsAt(&p) == 0) Fail(p + 1, "malformed number");
    }
    // The lexeme is checked above and what follows it below, so strtod
    // reads all of it and nothing more.
    number = std::strtod(t.c_str() + start, nullptr);
  }
  if (p < t.size() && !IsBlank(t[p]) && !IsOneOf(t[p], ",;]})%#"))
    Fail(p + 1, "malformed number");
  c.pos = p;
  MakeArray(c, &at, mxDOUBLE_CLASS, 1, 1);
  Put(c, at, number);
  return Scalar(mxDOUBLE_CLASS, number, start + 1);
}

Summary ParseText(Reading &c, Target at) {
  Summary value;
  value.classId = mxCHAR_CLASS;
  value.column = Column(c);
  const size_t start = ++c.pos;
  size_t count = 0;
  for (;;) {
    if (c.pos >= c.text.size()) Fail(value.column, "unterminated text");
    const char ch = c.text[c.pos++];
    if (ch == '\'') {
      if (c.pos >= c.text.size() || c.text[c.pos] != '\'') break;
      ++c.pos;  // '' stands for one quote
    }
    ++count;
  }
  if (count != 0) {
    value.rows = 1;
    value.cols = count;
  }
  MakeArray(c, &at, mxCHAR_CLASS, value.rows, value.cols);
  if (c.making && at.data != nullptr) {
    for (size_t p = start, i = 0; i < count; ++i, ++p) {
      if (c.text[p] == '\'') ++p;  // the first of ''
      const mxChar code = static_cast<unsigned char>(c.text[p]);
      std::memcpy(at.data + ((at.col + i) * at.rows + at.row) * sizeof code,
                  &code, sizeof code);
    }
  }
  return value;
}

Summary ParseConversion(Reading &c, int depth, const BuiltinType &conversion,
                        size_t column, Target at) {
  const size_t paren = Column(c);
  if (depth >= kMaxDepth) Fail(paren, "nesting too deep");
  ++c.pos;
  auto skipBlanks = [&] {
    while (c.pos < c.text.size() && IsBlank(c.text[c.pos])) ++c.pos;
    if (AtEnd(c)) Fail(paren, "'(' is never closed");
  };
  skipBlanks();
  const bool toLogical = conversion.kind == BuiltinKind::kBoolean;
  PushStep(c, conversion.classId, toLogical);
  if (at.made != nullptr && at.madeClass == mxUNKNOWN_CLASS)
    at.madeClass = conversion.classId;
  Summary value = ParseValue(c, depth + 1, at);
  PopStep(c);
  skipBlanks();
  if (c.text[c.pos] != ')') Fail(Column(c), "expected ')'");
  ++c.pos;
  if (value.classId == mxCHAR_CLASS || value.classId == mxCELL_CLASS)
    Fail(value.column, std::string(conversion.className) +
                           " needs a numeric or logical value");
  if (toLogical && value.nan)
    Fail(column, "NaN cannot be converted to logical");
  value.nan = value.nan && conversion.kind == BuiltinKind::kFloating;
  value.classId = conversion.classId;
  value.column = column;
  return value;
}

Summary ParseName(Reading &c, int depth, Target at) {
  const size_t column = Column(c);
  const std::string name = ReadName(c);
  const BuiltinType *conversion = FindConversion(name);
  if (c.pos < c.text.size() && c.text[c.pos] == '(') {
    if (conversion == nullptr) Fail(column, "unknown function '" + name + "'");
    return ParseConversion(c, depth, *conversion, column, at);
  }
  mxClassID id = mxDOUBLE_CLASS;
  double number = 0.0;
  if (name == "true" || name == "false") {
    id = mxLOGICAL_CLASS;
    number = name == "true" ? 1.0 : 0.0;
  } else if (name == "Inf" || name == "inf") {
    number = std::numeric_limits<double>::infinity();
  } else if (name == "NaN" || name == "nan") {
    number = std::numeric_limits<double>::quiet_NaN();
  } else if (conversion != nullptr) {
    Fail(Column(c), "expected '(' after '" + name + "'");
  } else {
    Fail(column, "unknown name '" + name + "'");
  }
  MakeArray(c, &at, id, 1, 1);
  Put(c, at, number);
  return Scalar(id, number, column);
}

// A bracket row begins: the first reading keeps a place for its class, the
// second takes the class as the conversion of the row's elements.
size_t StartRow(Reading &c) {
  if (!c.making) {
    c.plan.rowClasses.push_back(0);
    return c.plan.rowClasses.size() - 1;
  }
  PushStep(c, static_cast<mxClassID>(c.plan.rowClasses[c.rowsRead++]), false);
  return 0;
}

// A bracket matrix: rows by ';', elements by ',' or blanks, each row's
// elements side by side, then the rows stacked; empty parts only decide
// the class, as MATLAB leaves [] out. What the concatenations refuse is
// refused once the bracket is read, each row in turn, then the stacking.
Summary ParseBracket(Reading &c, int depth, Target at) {
  const size_t open = Column(c);
  if (depth >= kMaxDepth) Fail(open, "nesting too deep");
  ++c.pos;
  size_t record = 0;
  if (!c.making) {
    record = c.plan.containers.size();
    c.plan.containers.push_back({mxDOUBLE_CLASS, 0, 0});
  } else {
    const Container &found = c.plan.containers[c.containersRead++];
    MakeArray(c, &at, found.classId, found.rows, found.cols);
    PushStep(c, found.classId, false);
  }
  Join stacked;
  stacked.vertical = true;
  Join row;
  Failure refused{0, std::string()};  // the first row's refusal
  size_t rowClass = StartRow(c);
  size_t rowAt = 0;      // where the row's elements start in the bracket
  size_t colAt = 0;      // where the next element goes in the row
  size_t rowHeight = 0;  // the row's first non-empty element's
  const auto endRow = [&] {
    PopStep(c);
    if (row.any) {
      if (!c.making) {
        c.plan.rowClasses[rowClass] =
            static_cast<std::uint8_t>(JoinedClass(row));
        if (refused.column == 0)
          JoinFailure(row, "elements of different heights", &refused);
      }
      JoinPart(&stacked, Joined(row));
    }
    row = Join();
    rowAt += rowHeight;
    colAt = rowHeight = 0;
  };
  bool needSeparator = false;  // an element ended just here
  bool afterElement = false;   // a ',' may follow
  for (;;) {
    if (AtEnd(c)) Fail(open, "'[' is never closed");
    const char ch = c.text[c.pos];
    if (IsBlank(ch)) {
      ++c.pos;
      needSeparator = false;
    } else if (ch == ']') {
      ++c.pos;
      endRow();
      break;
    } else if (ch == ';') {
      ++c.pos;
      endRow();
      rowClass = StartRow(c);
      needSeparator = afterElement = false;
    } else if (ch == ',') {
      if (!afterElement) Unexpected(c);
      ++c.pos;
      needSeparator = afterElement = false;
    } else {
      if (needSeparator) Unexpected(c);
      Target part = at;
      part.made = nullptr;
      part.row = at.row + rowAt;
      part.col = at.col + colAt;
      const Summary element = ParseValue(c, depth + 1, part);
      if (element.classId == mxCELL_CLASS)
        Fail(element.column, "cell inside brackets is not supported");
      if (!IsEmpty(element)) {
        if (rowHeight == 0) rowHeight = element.rows;
        colAt += element.cols;
      }
      JoinPart(&row, element);
      needSeparator = afterElement = true;
    }
  }
  PopStep(c);
  if (!c.making) {
    if (refused.column != 0 ||
        JoinFailure(stacked, "rows of different widths", &refused))
      throw refused;
  }
  Summary value = Joined(stacked);
  value.column = open;
  if (!c.making)
    c.plan.containers[record] = {value.classId,
                                 static_cast<std::uint32_t>(value.rows),
                                 static_cast<std::uint32_t>(value.cols)};
  return value;
}

// A cell array: rows by ';', elements by ',' or blanks; each element an
// array of its own, in the cell column-major.
Summary ParseCell(Reading &c, int depth, Target at) {
  const size_t open = Column(c);
  if (depth >= kMaxDepth) Fail(open, "nesting too deep");
  ++c.pos;
  size_t record = 0;
  mxArray *cell = nullptr;
  size_t cellRows = 0;
  if (!c.making) {
    record = c.plan.containers.size();
    c.plan.containers.push_back({mxCELL_CLASS, 0, 0});
  } else {
    const Container &found = c.plan.containers[c.containersRead++];
    cellRows = found.rows;
    cell = MakeArray(c, &at, mxCELL_CLASS, found.rows, found.cols);
  }
  // Empty rows, as "{1 2;}" has, are left out as MATLAB leaves them out.
  size_t rows = 0;       // the non-empty rows so far
  size_t width = 0;      // the first non-empty row's elements
  size_t elements = 0;   // the row's elements so far
  size_t rowColumn = 0;  // where the row's first element starts
  size_t misfitAt = 0;   // the first row of another width
  const auto endRow = [&] {
    if (elements == 0) return;
    if (rows == 0)
      width = elements;
    else if (elements != width && misfitAt == 0)
      misfitAt = rowColumn;
    ++rows;
    elements = 0;
  };
  bool needSeparator = false;
  bool afterElement = false;
  for (;;) {
    if (AtEnd(c)) Fail(open, "'{' is never closed");
    const char ch = c.text[c.pos];
    if (IsBlank(ch)) {
      ++c.pos;
      needSeparator = false;
    } else if (ch == '}') {
      ++c.pos;
      endRow();
      break;
    } else if (ch == ';') {
      ++c.pos;
      endRow();
      needSeparator = afterElement = false;
    } else if (ch == ',') {
      if (!afterElement) Unexpected(c);
      ++c.pos;
      needSeparator = afterElement = false;
    } else {
      if (needSeparator) Unexpected(c);
      mxArray *element = nullptr;
      Target slot;
      if (c.making) slot.made = &element;
      const Summary made = ParseValue(c, depth + 1, slot);
      if (elements == 0) rowColumn = made.column;
      if (!c.making)
        c.bytes += embedded::ArrayBytesFor(made.classId, made.rows * made.cols);
      else
        mxSetCell(cell, static_cast<mwIndex>(elements * cellRows + rows),
                  element);
      ++elements;
      needSeparator = afterElement = true;
    }
  }
  if (misfitAt != 0) Fail(misfitAt, "rows of different widths");
  Summary value;
  value.classId = mxCELL_CLASS;
  value.rows = rows;
  value.cols = rows != 0 ? width : 0;
  value.column = open;
  if (!c.making)
    c.plan.containers[record] = {mxCELL_CLASS,
                                 static_cast<std::uint32_t>(value.rows),
                                 static_cast<std::uint32_t>(value.cols)};
  return value;
}

Summary ParseValue(Reading &c, int depth, Target at) {
  const char ch = c.text[c.pos];
  if (IsDigit(ch) || IsOneOf(ch, ".+-")) return ParseNumber(c, at);
  if (IsLetter(ch)) return ParseName(c, depth, at);
  if (ch == '\'') return ParseText(c, at);
  if (ch == '[') return ParseBracket(c, depth, at);
  if (ch == '{') return ParseCell(c, depth, at);
  Unexpected(c);
}

// Every value of the text: the first reading measures each, the second
// makes each.
void ReadValues(Reading &c, std::vector<LiteralSize> *sizes,
                std::vector<mxArray *> *made) {
  bool needSeparator = false;
  while (!AtEnd(c)) {
    if (IsBlank(c.text[c.pos])) {
      ++c.pos;
      needSeparator = false;
      continue;
    }
    if (needSeparator) Unexpected(c);
    mxArray *array = nullptr;
    Target value;
    if (c.making) value.made = &array;
    c.bytes = 0;
    const Summary found = ParseValue(c, 0, value);
    if (c.making) {
      made->push_back(array);
    } else {
      sizes->push_back({found.column,
                        c.bytes + embedded::ArrayBytesFor(
                                      found.classId, found.rows * found.cols)});
    }
    needSeparator = true;
  }
}

}  // namespace

bool ParseMatlabValues(const std::string &text, std::vector<mxArray *> *values,
                       std::string *error) {
  LiteralError refusal;
  const bool parsed = ParseMatlabValuesAt(text, values, &refusal);
  if (!parsed && error != nullptr)
    *error =
        "column " + std::to_string(refusal.column) + ": " + refusal.message;
  return parsed;
}

bool ParseMatlabValuesAt(const std::string &text,
                         std::vector<mxArray *> *values, LiteralError *error) {
  return ParseMatlabValuesWithin(
      text, std::numeric_limits<std::uint64_t>::max(), values, nullptr, error);
}

bool ParseMatlabValuesWithin(const std::string &text, std::uint64_t room,
                             std::vector<mxArray *> *values,
                             std::vector<LiteralSize> *sizes,
                             LiteralError *error) {
  Plan plan;
  std::vector<LiteralSize> found;
  try {
    if (text.size() >
        static_cast<size_t>(std::numeric_limits<mwSize>::max() - 1))
      Fail(1, "text too long");
    Reading check{text, 0, plan, false};
    ReadValues(check, &found, nullptr);
  } catch (const Failure &failure) {
    if (error != nullptr) *error = {failure.column, failure.what};
    return false;
  }
  std::uint64_t bytes = 0;
  for (const LiteralSize &size : found) bytes += size.bytes;
  const std::size_t count = found.size();
  if (sizes != nullptr) *sizes = std::move(found);
  if (bytes > room) return true;
  // Made apart from values, so that a call ended mid-way leaves it alone.
  std::vector<mxArray *> made;
  made.reserve(count);
  Reading make{text, 0, plan, true};
  // Conversions and concatenations nest no deeper than the text may: each
  // level opens with a bracket or a parenthesis, and is bounded. Sized by
  // the text, so that a scalar's reading asks for no large block.
  const std::size_t openers = static_cast<std::size_t>(std::count_if(
      text.begin(), text.end(), [](char ch) { return IsOneOf(ch, "([{"); }));
  make.steps.reserve(
      2 * std::min(openers, static_cast<std::size_t>(kMaxDepth)) + 2);
  ReadValues(make, nullptr, &made);
  values->insert(values->end(), made.begin(), made.end());
  return true;
}

}  // namespace runner
