// The toolkit's tests run with its units and those of the layers below started
// in the program's order (the language unit, which the toolkit does not use,
// left out), and with COM on the main thread, as the installer that shares the
// toolkit has it.
#include <optional>

#include "BaseUnits.h"
#include "ComObj.h"
#include "PlatformUnits.h"
#include "SetupUnits.h"
#include "UnitsEnvironment.h"

namespace {

std::optional<TComApartment> GApartment;

void ComApartment_Initialization() { OleCheck(GApartment.emplace().Result()); }
void ComApartment_Finalization() { GApartment.reset(); }

const TUnit kComApartment[] = {{"COM apartment", ComApartment_Initialization, ComApartment_Finalization}};

testing::Environment* const GUnits =
    AddUnitsEnvironment(JoinUnits({PlatformUnits(), BaseUnits(), SetupUnits(), kComApartment}));

}  // namespace
