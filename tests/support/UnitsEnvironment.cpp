/*
 * Ties the life of a TUnitsRun to googletest's global set-up and tear-down, and turns an exception
 * from either into a test failure that carries its message.
 */
#include "UnitsEnvironment.h"

#include <optional>

#include "SysUtils.h"

namespace {

// What a raised failure says, for the test report.
std::string Described(std::exception_ptr aFailure) {
  try {
    std::rethrow_exception(aFailure);
  } catch (const Exception& e) {
    return ToNarrow(e.Message());
  } catch (const std::exception& e) {
    return e.what();
  } catch (...) {
    return "an unknown failure";
  }
}

class TUnitsEnvironment : public testing::Environment {
public:
  explicit TUnitsEnvironment(std::vector<TUnit> aUnits) : FUnits(std::move(aUnits)) {}

  void SetUp() override {
    try {
      FRun.emplace(FUnits);
    } catch (...) {
      FAIL() << "the units' start-up failed: " << Described(std::current_exception());
    }
  }
  void TearDown() override {
    // Empty when the start-up raised, since a throwing emplace leaves no value; there is then
    // nothing to shut down.
    if (!FRun) return;
    try {
      FRun->Shutdown();
    } catch (...) {
      ADD_FAILURE() << "the units' shutdown failed: " << Described(std::current_exception());
    }
    FRun.reset();
  }

private:
  std::vector<TUnit> FUnits;
  std::optional<TUnitsRun> FRun;
};

}  // namespace

testing::Environment* AddUnitsEnvironment(std::vector<TUnit> aUnits) {
  // googletest takes ownership of the environment and deletes it, so it must not be deleted here.
  return testing::AddGlobalTestEnvironment(new TUnitsEnvironment(std::move(aUnits)));
}
