#include "standin/simhost/sim_host.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <utility>

#include "standin/embedded/embedded_host.h"
#include "standin/simhost/refusing.h"
#include "standin/simhost/simulation.h"

namespace simhost {

namespace {

std::string Stem(const std::string &path) {
  std::string name = path.substr(path.find_last_of("/\\") + 1);
  return name.substr(0, name.find('.'));
}

// The scalar double array that carries a number to the entry.
mxArray *Number(double value) { return mxCreateDoubleScalar(value); }

// A block's error status, read up to kErrorStatusLimit bytes, and never
// past the end of the host block it starts, when it starts one.
std::string BoundedStatus(const char *status) {
  if (status == nullptr) return std::string();
  std::size_t block = 0;
  if (embedded::LiveBlockBytes(status, &block) && block <= kErrorStatusLimit) {
    const std::size_t length = strnlen(status, block);
    return length < block ? std::string(status, length)
                          : std::string(status, block) + kErrorStatusUnended;
  }
  const std::size_t length = strnlen(status, kErrorStatusLimit + 1);
  if (length <= kErrorStatusLimit) return std::string(status, length);
  return std::string(status, kErrorStatusLimit) + kErrorStatusCut;
}

}  // namespace

std::string PastModelBudget(const std::string &what, std::uint64_t bytes,
                            std::uint64_t inUse) {
  return what + " needs " + std::to_string(bytes) +
         " bytes, past the host's memory budget for a whole model: " +
         std::to_string(kMaxModelBytes) + " bytes, " + std::to_string(inUse) +
         " of them in use";
}

Block::Block(Model *model, int index, std::string path,
             const std::string &sfunctionName, MexFunction entry,
             std::vector<mxArray *> params)
    : model_(model), index_(index), path_(std::move(path)), entry_(entry) {
  // What may fail comes first: the destructor of a block whose construction
  // failed never runs, and the parameters are not yet the block's.
  paramSlots_.assign(params.begin(), params.end());
  paramAttributes_.assign(params.size(), 0u);
  record_.modelName = sfunctionName.c_str();
  record_.path = path_.c_str();
  record_.root = model->root();
  record_.mdlInfo = &info_;
  record_.sfcnParams.count = static_cast<int_T>(params.size());
  record_.sfcnParams.params = paramSlots_.data();
  record_.sfcnParams.attributes = paramAttributes_.data();
  record_.ports.regNumInputPorts = registerInputs;
  record_.ports.regNumOutputPorts = registerOutputs;
  record_.ports.arg = this;
  record_.hostContext = this;
  model->installHostEntries(&record_);
  embedded::AddHostRecord(&record_);
  params_ = std::move(params);
  for (mxArray *param : params_) mexMakeArrayPersistent(param);
}

const std::vector<double> &Block::sizesResult() const {
  static const std::vector<double> kNone;
  return sizesResult_ != nullptr ? *sizesResult_ : kNone;
}

bool Model::BitwiseLess::operator()(const std::vector<double> &a,
                                    const std::vector<double> &b) const {
  // By bits, so that a NaN among the numbers orders as any other value.
  if (a.size() != b.size()) return a.size() < b.size();
  return !a.empty() &&
         std::memcmp(a.data(), b.data(), a.size() * sizeof(double)) < 0;
}

Block::~Block() {
  embedded::RemoveHostRecord(&record_);
  releaseArrays();
}

BlockExtras &Block::extras() {
  if (extras_ == nullptr) extras_.reset(new BlockExtras());
  return *extras_;
}

void Block::releaseArrays() {
  for (mxArray *param : params_) mxDestroyArray(param);
  params_.clear();
}

// Port records persist across sizes calls, so what the host keeps in their
// attribute words survives a repeated declaration.
int_T Block::registerInputs(void *arg, int_T n) {
  return Refusing(0, [&]() -> int_T {
    auto *block = static_cast<Block *>(arg);
    // Port counts are the sizes call's: later the host's signals and
    // copies have their sizes, and propagation holds port references.
    if (block->sizesCalled_ && !block->inSizesCall_) {
      const int had = static_cast<int>(block->inputs_.size());
      if (n == had) return 1;
      if (block->lateDeclaration_.empty())
        block->lateDeclaration_ =
            "its number of input ports after "
            "mdlInitializeSizes (from " +
            std::to_string(had) + " to " + std::to_string(n) + ")";
      return 0;
    }
    if (n < 0) return 0;
    if (n > kMaxPorts) {
      block->extras().refused = "the block declares " + std::to_string(n) +
                                " input ports; the host allows at most " +
                                std::to_string(kMaxPorts);
      return 0;
    }
    if (!Refusing(false, [&] {
          block->inputs_.resize(static_cast<size_t>(n));
          return true;
        })) {
      block->extras().refused = "the host cannot have the " +
                                std::to_string(n) +
                                " input ports the block declares";
      return 0;
    }
    block->record_.ports.inputs = block->inputs_.data();
    block->record_.sizes[SS_SIZES_NUM_INPUT_PORTS] = n;
    block->record_.sizes[SS_SIZES_FLAGS] |=
        static_cast<int_T>(SS_FLAG_PORT_COUNTS_REGISTERED);
    return 1;
  });
}

int_T Block::registerOutputs(void *arg, int_T n) {
  return Refusing(0, [&]() -> int_T {
    auto *block = static_cast<Block *>(arg);
    // Port counts are the sizes call's: later the host's signals and
    // copies have their sizes, and propagation holds port references.
    if (block->sizesCalled_ && !block->inSizesCall_) {
      const int had = static_cast<int>(block->outputs_.size());
      if (n == had) return 1;
      if (block->lateDeclaration_.empty())
        block->lateDeclaration_ =
            "its number of output ports after "
            "mdlInitializeSizes (from " +
            std::to_string(had) + " to " + std::to_string(n) + ")";
      return 0;
    }
    if (n < 0) return 0;
    if (n > kMaxPorts) {
      block->extras().refused = "the block declares " + std::to_string(n) +
                                " output ports; the host allows at most " +
                                std::to_string(kMaxPorts);
      return 0;
    }
    if (!Refusing(false, [&] {
          block->outputs_.resize(static_cast<size_t>(n));
          return true;
        })) {
      block->extras().refused = "the host cannot have the " +
                                std::to_string(n) +
                                " output ports the block declares";
      return 0;
    }
    block->record_.ports.outputs = block->outputs_.data();
    block->record_.sizes[SS_SIZES_NUM_OUTPUT_PORTS] = n;
    block->record_.sizes[SS_SIZES_FLAGS] |=
        static_cast<int_T>(SS_FLAG_PORT_COUNTS_REGISTERED);
    return 1;
  });
}

std::vector<unsigned char> Block::outputSignal(int port) const {
  (void)outputs_.at(port);
  const Simulation *sim = model_->simulation();
  ssCompiledPort compiled{};
  const void *signal = nullptr;
  if (sim == nullptr || !sim->compiledOutput(index_, port, &compiled, &signal))
    return {};
  const int size = model_->typeSize(compiled.dataType);
  if (signal == nullptr || compiled.width <= 0 || size <= 0) return {};
  const auto *bytes = static_cast<const unsigned char *>(signal);
  return std::vector<unsigned char>(
      bytes, bytes + static_cast<std::size_t>(compiled.width) * size);
}

Model::Model(std::string name, HostOptions options)
    : name_(std::move(name)), options_(options) {
  root_.modelName = name_.c_str();
  root_.path = name_.c_str();
  root_.root = &root_;
}

Model::~Model() {
  simulation_.reset();
  blocks_.clear();
  releaseMethodArgs();
  modules_.clear();
}

// The arguments of every block's method calls are made once for the model,
// before its first block, so that a method call allocates nothing (a
// terminate call always reaches its block) and no block carries a copy of
// its own.
void Model::makeMethodArgs() {
  if (methodArgs_[3] != nullptr) return;
  try {
    for (int i = 0; i < 4; ++i) {
      methodArgs_[i] =
          i < 3 ? mxCreateDoubleMatrix(0, 0, mxREAL) : mxCreateDoubleScalar(0);
      mexMakeArrayPersistent(methodArgs_[i]);
    }
    flagValue_ = mxGetPr(methodArgs_[3]);
  } catch (...) {
    releaseMethodArgs();
    throw;
  }
}

void Model::releaseMethodArgs() {
  for (mxArray *&arg : methodArgs_) {
    if (arg != nullptr) mxDestroyArray(arg);
    arg = nullptr;
  }
  flagValue_ = nullptr;
}

Module &Model::loadModule(const std::string &path) {
  for (auto &module : modules_)
    if (module->path() == path) return *module;
  modules_.push_back(std::make_unique<Module>(path));
  return *modules_.back();
}

Block &Model::addOwningBlock(const std::string &blockName, MexFunction entry,
                             std::vector<mxArray *> params,
                             const std::string &sfunctionName) {
  makeMethodArgs();
  const std::string &name = *sfunctionNames_.insert(sfunctionName).first;
  std::uint64_t bytes = 0;
  for (const mxArray *param : params) bytes += embedded::ArrayBytes(param);
  // The block's place first: once made, the block and its parameters are
  // never lost to a failed growth.
  blocks_.emplace_back();
  try {
    blocks_.back().reset(new Block(this, static_cast<int>(blocks_.size() - 1),
                                   name_ + "/" + blockName, name, entry,
                                   std::move(params)));
  } catch (...) {
    blocks_.pop_back();
    throw;
  }
  parameterBytes_ += bytes;
  return *blocks_.back();
}

Block &Model::addBlock(const std::string &blockName, MexFunction entry,
                       const std::vector<const mxArray *> &params,
                       const std::string &sfunctionName) {
  // A copy that fails, or a block that cannot be made, leaves no copy
  // behind.
  std::vector<mxArray *> copies;
  copies.reserve(params.size());
  try {
    for (const mxArray *param : params) {
      mxArray *copy = mxDuplicateArray(param);
      if (copy == nullptr) throw std::bad_alloc();
      copies.push_back(copy);
    }
    return addOwningBlock(blockName, entry, copies, sfunctionName);
  } catch (...) {
    for (mxArray *copy : copies) mxDestroyArray(copy);
    throw;
  }
}

Block &Model::addBlock(const std::string &blockName, Module &module,
                       const std::vector<const mxArray *> &params) {
  return addBlock(blockName, module.entry(), params, Stem(module.path()));
}

Block &Model::addBlockTakingParameters(const std::string &blockName,
                                       Module &module,
                                       std::vector<mxArray *> params) {
  return addOwningBlock(blockName, module.entry(), std::move(params),
                        Stem(module.path()));
}

bool Model::fail(Failure failure) {
  failure.phase = phase_;
  failures_.push_back(std::move(failure));
  return false;
}

void Model::placeLastFailure(SourcePosition at) {
  if (!failures_.empty() && failures_.back().at.line == 0)
    failures_.back().at = at;
}

std::string Model::error() const {
  if (failures_.empty()) return std::string();
  const Failure &last = failures_.back();
  if (last.block < 0 || last.block >= static_cast<int>(blocks_.size()))
    return last.message;
  return blocks_[last.block]->path() + ": " + last.message;
}

namespace {

// The text of the exception being handled, made only in its handler.
std::string EscapedText() {
  try {
    throw;
  } catch (const std::bad_alloc &) {
    return "Out of memory";
  } catch (const std::exception &e) {
    return e.what() != nullptr && e.what()[0] != '\0' ? e.what()
                                                      : kUnknownException;
  } catch (...) {
    return kUnknownException;
  }
}

}  // namespace

bool Model::hostCall(Block &block, int flag, void (*call)(void *),
                     void *context) {
  root_.errorStatus = nullptr;
  block.lateDeclaration_.clear();
  if (callMark != nullptr) {
    callMark->phase = static_cast<int>(phase_);
    callMark->block = block.index();
    callMark->flag = flag;
    callMark->inCall = 1;
  }
  // Reclaiming the call's memory counts as part of the call: a block that
  // corrupted it crashes the host in its own call.
  struct Unmark {
    CallMark *mark;
    ~Unmark() {
      if (mark != nullptr) mark->inCall = 0;
    }
  } unmark{callMark};
  // What the block's call makes persistent is the block's, so that a check
  // after terminate can name who left memory behind. Whatever a block
  // throws ends its call as an error of that block; a call that ran
  // through, set no status and left nothing in the call scope has nothing
  // more to do.
  callEnded_.clear();
  bool ran = false, scopeEmpty = false;
  try {
    ran = embedded::RunCallWith(call, context, block.record(), &callEnded_,
                                &scopeEmpty);
  } catch (...) {
    callEnded_ = EscapedText();
  }
  if (ran && root_.errorStatus == nullptr && block.lateDeclaration_.empty()) {
    if (!scopeEmpty) embedded::EndCall();
    return true;
  }
  return callFailed(block, flag);
}

bool Model::hostCall(Block &block, int flag,
                     const std::function<void()> &call) {
  return hostCall(
      block, flag,
      [](void *code) { (*static_cast<const std::function<void()> *>(code))(); },
      const_cast<void *>(static_cast<const void *>(&call)));
}

bool Model::callFailed(Block &block, int flag) {
  // Taken, so that the text is this call's alone whatever calls follow.
  std::string ended = std::move(callEnded_);
  callEnded_.clear();
  // The status may live in the call's memory: read it before reclaiming.
  std::string status = BoundedStatus(root_.errorStatus);
  root_.errorStatus = nullptr;
  embedded::EndCall();
  std::string &text = ended.empty() ? status : ended;
  const char *method = flag >= 0 ? MethodName(flag) : nullptr;
  if (text.empty() && !block.lateDeclaration_.empty())
    text = block.path() + " changed " + block.lateDeclaration_ + " in " +
           (method != nullptr ? method : "a call");
  if (text.empty()) return true;
  Failure failure;
  failure.block = block.index();
  failure.method = method;
  failure.message = std::move(text);
  return fail(std::move(failure));
}

namespace {

// What a sizes call answered, when it is not the 38 real doubles a sizes
// result is; empty when it is.
std::string SizesResultFault(const mxArray *result) {
  if (result == nullptr) return std::string();
  const bool doubles = mxIsDouble(result) && !mxIsComplex(result) &&
                       !mxIsSparse(result) && mxGetPr(result) != nullptr;
  if (doubles && mxGetNumberOfElements(result) == SS_SIZES_COUNT)
    return std::string();
  const char *name = mxGetClassName(result);
  return "the sizes call answered " +
         std::string(mxIsComplex(result) ? "a complex " : "a ") +
         (name != nullptr ? name : "unknown") + " array of " +
         std::to_string(mxGetM(result)) + "x" + std::to_string(mxGetN(result)) +
         "; a sizes result is " + std::to_string(SS_SIZES_COUNT) +
         " real doubles";
}

}  // namespace

bool Model::sizesCall(Block &block) {
  SimStruct *S = block.record();
  if (block.extras_ != nullptr) block.extras_->refused.clear();
  block.sizesCalled_ = true;
  block.inSizesCall_ = true;
  std::string answered;  // what is wrong with the result
  const bool ok = hostCall(block, SS_CALL_INITIALIZE_SIZES, [&] {
    const mwSize dims[2] = {2, 1};
    mxArray *state = mxCreateNumericArray(2, dims, mxDOUBLE_CLASS, mxREAL);
    double *values = mxGetPr(state);
    values[0] = static_cast<double>(reinterpret_cast<uintptr_t>(S));
    values[1] = SS_RECORD_VERSION;
    std::vector<const mxArray *> prhs = {
        mxCreateDoubleMatrix(0, 0, mxREAL), state,
        mxCreateDoubleMatrix(0, 0, mxREAL), Number(SS_CALL_INITIALIZE_SIZES)};
    for (const mxArray *param : block.params_) prhs.push_back(param);
    mxArray *plhs[1] = {nullptr};
    block.entry()(1, plhs, static_cast<int>(prhs.size()), prhs.data());
    block.sizesResult_ = nullptr;
    // Read only once its class and size are known.
    answered = SizesResultFault(plhs[0]);
    if (plhs[0] != nullptr && answered.empty()) {
      const double *sizes = mxGetPr(plhs[0]);
      block.sizesResult_ =
          &*sizesResults_.emplace(sizes, sizes + SS_SIZES_COUNT).first;
    }
  });
  block.inSizesCall_ = false;
  // The host makes the sample time slots the block asked for.
  int_T count = std::max(0, S->sizes[SS_SIZES_NUM_SAMPLE_TIMES]);
  std::string refused = !answered.empty()          ? answered
                        : block.extras_ != nullptr ? block.extras_->refused
                                                   : std::string();
  if (count > kMaxSampleTimes) {
    refused = "the block declares " + std::to_string(count) +
              " sample times; the host allows at most " +
              std::to_string(kMaxSampleTimes);
    count = 0;
  }
  try {
    block.sampleTimes_.assign(2 * static_cast<size_t>(count), 0.0);
  } catch (const std::bad_alloc &) {
    refused = "the host cannot have the " + std::to_string(count) +
              " sample times the block declares";
    count = 0;
    block.sampleTimes_.clear();
  }
  S->sampleTimes.count = count;
  S->sampleTimes.sampleTimes = block.sampleTimes_.data();
  S->sampleTimes.offsetTimes =
      count != 0 ? block.sampleTimes_.data() + count : nullptr;
  // As the host does after the sizes call: a block that only returned when
  // its parameters did not match what it expects is refused here.
  const int_T expected = S->sizes[SS_SIZES_NUM_SFCN_PARAMS];
  if (refused.empty() && expected >= 0 && expected != S->sfcnParams.count)
    refused = "the block expects " + std::to_string(expected) +
              " dialog parameters, " + std::to_string(S->sfcnParams.count) +
              " given";
  if (ok && !refused.empty()) {
    Failure failure;
    failure.block = block.index();
    failure.method = MethodName(SS_CALL_INITIALIZE_SIZES);
    failure.message = std::move(refused);
    return fail(std::move(failure));
  }
  return ok;
}

void Model::runMethod(void *context) {
  Model &model = *static_cast<Model *>(context);
  Block &block = *model.callee_;
  // Fresh slots for each call: a module may write into them.
  const mxArray *prhs[4] = {model.methodArgs_[0], model.methodArgs_[1],
                            model.methodArgs_[2], model.methodArgs_[3]};
  mxArray *plhs[2] = {nullptr, reinterpret_cast<mxArray *>(block.record())};
  block.entry()(-1, plhs, 4, prhs);
}

bool Model::methodCall(Block &block, int flag, int portIndex) {
  block.record()->sizes[SS_SIZES_PORT_INDEX] = portIndex;
  // The model's argument arrays: a method call allocates nothing, so that
  // a terminate call always reaches the block.
  *flagValue_ = flag;
  callee_ = &block;
  const bool ok = hostCall(block, flag, runMethod, this);
  // A block's call may have written past its buffers or changed what it
  // was compiled with, whether or not it ended in an error.
  const bool whole =
      simulation_ == nullptr || simulation_->checkCall(block, flag);
  return ok && whole;
}

bool Model::portDimensionsCall(Block &block, int port, const DimsInfo_T &dims,
                               bool output) {
  block.info_.scratch.dims = &dims;
  const bool ok = methodCall(
      block,
      output ? SS_CALL_SET_OUTPUT_PORT_DIMS : SS_CALL_SET_INPUT_PORT_DIMS,
      port);
  block.info_.scratch.dims = nullptr;
  return ok;
}

bool Model::blockCall(Block &block,
                      const std::function<void(SimStruct *)> &code) {
  return hostCall(block, -1, [&] { code(block.record()); });
}

}  // namespace simhost
