#pragma once
// Entry addresses of the module's own procedures that the library hands to module
// routines in place of a host procedure.
#include "frame/word.h"

namespace vlx::roots_ode {

// The module's root function and dummy Jacobian routine that mean "none".
Word d02cjw_entry();
Word d02ejw_entry();
Word d02ejy_entry();

}  // namespace vlx::roots_ode
