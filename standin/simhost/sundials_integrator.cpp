// The variable-step solvers through SUNDIALS: ode45 is ARKODE's explicit
// stepper with the Dormand-Prince 5(4) table, ode15s CVODE's variable-order
// BDF with Newton iterations on a dense or banded direct linear solver,
// whose Jacobian CVODE forms by finite differences unless the model gives
// it (IntegratorSettings::jacobian). Both locate the
// zero crossings of the blocks' signals with their root finding, and take
// one step per call so that each step ends a major step of the run.
#include <cmath>
#include <cstring>
#include <exception>
#include <new>

#include "standin/simhost/integrator.h"

#if defined(ORVANE_HAVE_SUNDIALS)
#include <arkode/arkode_erkstep.h>
#include <cvode/cvode.h>
#include <nvector/nvector_serial.h>
#include <sundials/sundials_context.h>
#include <sunlinsol/sunlinsol_band.h>
#include <sunlinsol/sunlinsol_dense.h>
#include <sunmatrix/sunmatrix_band.h>
#include <sunmatrix/sunmatrix_dense.h>
#endif

namespace simhost {

#if !defined(ORVANE_HAVE_SUNDIALS)

bool VariableStepSolversAvailable() { return false; }

std::unique_ptr<Integrator> MakeIntegrator(const IntegratorSettings &,
                                           IntegratedModel *) {
  return nullptr;
}

#else

bool VariableStepSolversAvailable() { return true; }

namespace {

class SundialsIntegrator final : public Integrator {
 public:
  SundialsIntegrator(const IntegratorSettings &settings, IntegratedModel *model)
      : settings_(settings),
        model_(model),
        cvode_(settings.solver == Solver::Ode15s),
        crossed_(settings.zeroCrossings, 0) {
    const auto n = static_cast<sunindextype>(settings.states);
    if (SUNContext_Create(nullptr, &context_) != 0) {
      context_ = nullptr;
      return;
    }
    y_ = N_VNew_Serial(n, context_);
    absTol_ = N_VNew_Serial(n, context_);
    if (y_ == nullptr || absTol_ == nullptr) return;
    copyIn(absTol_, settings.absTol.data());
    if (!cvode_) return;
    if (settings.upperBandwidth >= 0) {
      matrix_ = SUNBandMatrix(n, settings.upperBandwidth,
                              settings.lowerBandwidth, context_);
      if (matrix_ != nullptr) linear_ = SUNLinSol_Band(y_, matrix_, context_);
    } else {
      matrix_ = SUNDenseMatrix(n, n, context_);
      if (matrix_ != nullptr) linear_ = SUNLinSol_Dense(y_, matrix_, context_);
    }
  }

  ~SundialsIntegrator() override {
    if (mem_ != nullptr) {
      if (cvode_)
        CVodeFree(&mem_);
      else
        ERKStepFree(&mem_);
    }
    if (linear_ != nullptr) SUNLinSolFree(linear_);
    if (matrix_ != nullptr) SUNMatDestroy(matrix_);
    if (absTol_ != nullptr) N_VDestroy(absTol_);
    if (y_ != nullptr) N_VDestroy(y_);
    if (context_ != nullptr) SUNContext_Free(&context_);
  }

  SundialsIntegrator(const SundialsIntegrator &) = delete;
  SundialsIntegrator &operator=(const SundialsIntegrator &) = delete;

  bool made() const {
    return context_ != nullptr && y_ != nullptr && absTol_ != nullptr &&
           (!cvode_ || linear_ != nullptr);
  }

  bool start(double t, const double *x) override {
    copyIn(y_, x);
    if (mem_ == nullptr) return create(t);
    // The counters start again with the solver.
    addCounts(&steps_, &failed_);
    ++resets_;
    return check(cvode_ ? CVodeReInit(mem_, t, y_)
                        : ERKStepReInit(mem_, Rhs, t, y_));
  }

  bool refresh(double t, const double *x) override {
    if (cvode_) return true;  // its steps begin from the history
    copyIn(y_, x);
    return check(ERKStepReset(mem_, t, y_));
  }

  bool setAbsTol(const std::vector<double> &absTol) override {
    copyIn(absTol_, absTol.data());
    // CVODE weighs the states through Weights, which reads absTol_.
    return cvode_ ||
           check(ERKStepSVtolerances(mem_, settings_.relTol, absTol_));
  }

  StepEnd step(double stopTime, double *t, double *x) override {
    realtype reached = *t;
    int flag = cvode_ ? CVodeSetStopTime(mem_, stopTime)
                      : ERKStepSetStopTime(mem_, stopTime);
    if (flag >= 0)
      flag = cvode_ ? CVode(mem_, stopTime, y_, &reached, CV_ONE_STEP)
                    : ERKStepEvolve(mem_, stopTime, y_, &reached, ARK_ONE_STEP);
    if (flag < 0) {
      if (error_.empty())
        error_ = "the solver failed (" + std::to_string(flag) + ")";
      return StepEnd::Failed;
    }
    *t = reached;
    std::memcpy(x, NV_DATA_S(y_), settings_.states * sizeof(double));
    if (flag == (cvode_ ? CV_ROOT_RETURN : ARK_ROOT_RETURN)) {
      if (!check(cvode_ ? CVodeGetRootInfo(mem_, crossed_.data())
                        : ERKStepGetRootInfo(mem_, crossed_.data())))
        return StepEnd::Failed;
      return StepEnd::ZeroCrossing;
    }
    if (flag == (cvode_ ? CV_TSTOP_RETURN : ARK_TSTOP_RETURN))
      return StepEnd::StopTime;
    return StepEnd::Step;
  }

  const std::vector<int> &crossed() const override { return crossed_; }

  void addStatistics(SolverStatistics *statistics) const override {
    long long steps = steps_, failed = failed_;
    addCounts(&steps, &failed);
    statistics->steps += steps;
    statistics->failedSteps += failed;
    statistics->resets += resets_;
  }

  const std::string &error() const override { return error_; }

  int failedState() const override {
    if (mem_ == nullptr) return -1;
    const auto n = static_cast<sunindextype>(settings_.states);
    N_Vector errors = N_VNew_Serial(n, context_);
    N_Vector weights = N_VNew_Serial(n, context_);
    int worst = -1;
    if (errors != nullptr && weights != nullptr &&
        (cvode_ ? CVodeGetEstLocalErrors(mem_, errors) >= 0 &&
                      CVodeGetErrWeights(mem_, weights) >= 0
                : ERKStepGetEstLocalErrors(mem_, errors) >= 0 &&
                      ERKStepGetErrWeights(mem_, weights) >= 0)) {
      const realtype *e = N_VGetArrayPointer(errors);
      const realtype *w = N_VGetArrayPointer(weights);
      double most = 0.0;
      for (sunindextype i = 0; i < n; ++i) {
        const double weighted = std::fabs(e[i] * w[i]);
        // A state gone to infinity or NaN is the worst there is.
        if (!(weighted <= most)) {
          most = std::isnan(weighted) ? HUGE_VAL : weighted;
          worst = static_cast<int>(i);
        }
      }
    }
    if (errors != nullptr) N_VDestroy(errors);
    if (weights != nullptr) N_VDestroy(weights);
    return worst;
  }

 private:
  // Every vector the solvers hand over is a serial one, a clone of y_.
  static int Rhs(realtype t, N_Vector y, N_Vector dy, void *self) {
    auto *me = static_cast<SundialsIntegrator *>(self);
    return me->call([&] {
      return me->model_->derivatives(t, NV_DATA_S(y), NV_DATA_S(dy));
    });
  }

  // The model's Jacobian into CVODE's matrix, which comes zeroed from
  // nothing: every element it leaves is zero.
  static int Jacobian(realtype t, N_Vector y, N_Vector, SUNMatrix matrix,
                      void *self, N_Vector, N_Vector, N_Vector) {
    auto *me = static_cast<SundialsIntegrator *>(self);
    return me->call([&] {
      if (!me->model_->jacobian(t, N_VGetArrayPointer(y), &me->elements_))
        return false;
      SUNMatZero(matrix);
      const bool band = SUNMatGetID(matrix) == SUNMATRIX_BAND;
      const long upper = me->settings_.upperBandwidth;
      const long lower = me->settings_.lowerBandwidth;
      for (const JacobianElement &e : me->elements_) {
        const auto i = static_cast<sunindextype>(e.row);
        const auto j = static_cast<sunindextype>(e.column);
        if (!band)
          SM_ELEMENT_D(matrix, i, j) = e.value;
        else if (j - i <= upper && i - j <= lower)
          SM_ELEMENT_B(matrix, i, j) = e.value;
      }
      return true;
    });
  }

  static int Roots(realtype t, N_Vector y, realtype *z, void *self) {
    auto *me = static_cast<SundialsIntegrator *>(self);
    return me->call(
        [&] { return me->model_->zeroCrossings(t, NV_DATA_S(y), z); });
  }

  // A block's failure ends the integration; nothing may unwind through the
  // library's frames.
  template <typename Code>
  int call(const Code &code) {
    try {
      if (code()) return 0;
    } catch (const std::bad_alloc &) {
      error_ = "the host cannot have the memory of a minor step";
    } catch (const std::exception &e) {
      error_ = e.what();
    } catch (...) {
      error_ = kUnknownException;
    }
    return -1;
  }

  // The error weights as CVODE forms them for tolerances per state, from
  // absolute tolerances that may change between steps (CVODE's own ones
  // may not be set again once it has started).
  static int Weights(N_Vector y, N_Vector weights, void *self) {
    auto *me = static_cast<SundialsIntegrator *>(self);
    const realtype *values = N_VGetArrayPointer(y);
    const realtype *absTol = N_VGetArrayPointer(me->absTol_);
    realtype *w = N_VGetArrayPointer(weights);
    for (std::size_t i = 0; i < me->settings_.states; ++i) {
      const realtype tol =
          me->settings_.relTol * std::fabs(values[i]) + absTol[i];
      if (!(tol > 0.0)) return -1;
      w[i] = 1.0 / tol;
    }
    return 0;
  }

  static void Report(int code, const char *, const char *, char *message,
                     void *self) {
    auto *me = static_cast<SundialsIntegrator *>(self);
    // Warnings (code > 0) are the library's own business.
    if (code < 0 && me->error_.empty() && message != nullptr)
      me->error_ = message;
  }

  bool create(double t) {
    const double relTol = settings_.relTol;
    const int zeros = static_cast<int>(settings_.zeroCrossings);
    if (cvode_) {
      mem_ = CVodeCreate(CV_BDF, context_);
      if (mem_ == nullptr) return fail("CVODE could not obtain its memory");
      return check(CVodeSetErrHandlerFn(mem_, Report, this)) &&
             check(CVodeInit(mem_, Rhs, t, y_)) &&
             check(CVodeSetUserData(mem_, this)) &&
             check(CVodeWFtolerances(mem_, Weights)) &&
             check(CVodeSetLinearSolver(mem_, linear_, matrix_)) &&
             (!settings_.jacobian || check(CVodeSetJacFn(mem_, Jacobian))) &&
             (settings_.maxStep <= 0.0 ||
              check(CVodeSetMaxStep(mem_, settings_.maxStep))) &&
             (settings_.initialStep <= 0.0 ||
              check(CVodeSetInitStep(mem_, settings_.initialStep))) &&
             (zeros == 0 || (check(CVodeRootInit(mem_, zeros, Roots)) &&
                             check(CVodeSetNoInactiveRootWarn(mem_))));
    }
    mem_ = ERKStepCreate(Rhs, t, y_, context_);
    if (mem_ == nullptr) return fail("ARKODE could not obtain its memory");
    return check(ERKStepSetErrHandlerFn(mem_, Report, this)) &&
           check(ERKStepSetUserData(mem_, this)) &&
           check(ERKStepSVtolerances(mem_, relTol, absTol_)) &&
           check(ERKStepSetTableNum(mem_, ARKODE_DORMAND_PRINCE_7_4_5)) &&
           (settings_.maxStep <= 0.0 ||
            check(ERKStepSetMaxStep(mem_, settings_.maxStep))) &&
           (settings_.initialStep <= 0.0 ||
            check(ERKStepSetInitStep(mem_, settings_.initialStep))) &&
           (zeros == 0 || (check(ERKStepRootInit(mem_, zeros, Roots)) &&
                           check(ERKStepSetNoInactiveRootWarn(mem_))));
  }

  void addCounts(long long *steps, long long *failed) const {
    if (mem_ == nullptr) return;
    long int taken = 0, errorTests = 0, convergence = 0;
    if (cvode_) {
      CVodeGetNumSteps(mem_, &taken);
      CVodeGetNumErrTestFails(mem_, &errorTests);
      CVodeGetNumNonlinSolvConvFails(mem_, &convergence);
    } else {
      ERKStepGetNumSteps(mem_, &taken);
      ERKStepGetNumErrTestFails(mem_, &errorTests);
    }
    *steps += taken;
    *failed += errorTests + convergence;
  }

  void copyIn(N_Vector v, const double *values) {
    std::memcpy(NV_DATA_S(v), values, settings_.states * sizeof(double));
  }

  bool check(int flag) {
    if (flag >= 0) return true;
    if (error_.empty())
      error_ = "the solver refused a setting (" + std::to_string(flag) + ")";
    return false;
  }

  bool fail(const char *text) {
    error_ = text;
    return false;
  }

  IntegratorSettings settings_;
  IntegratedModel *model_;
  const bool cvode_;
  SUNContext context_ = nullptr;
  N_Vector y_ = nullptr;
  N_Vector absTol_ = nullptr;
  SUNMatrix matrix_ = nullptr;
  SUNLinearSolver linear_ = nullptr;
  void *mem_ = nullptr;
  std::vector<int> crossed_;
  std::vector<JacobianElement> elements_;  // kept between calls
  std::string error_;
  // The counts of the solver's earlier starts: a reset starts them again.
  long long steps_ = 0;
  long long failed_ = 0;
  long long resets_ = 0;
};

}  // namespace

std::unique_ptr<Integrator> MakeIntegrator(const IntegratorSettings &settings,
                                           IntegratedModel *model) {
  auto integrator = std::make_unique<SundialsIntegrator>(settings, model);
  if (!integrator->made()) return nullptr;
  return integrator;
}

#endif

}  // namespace simhost
