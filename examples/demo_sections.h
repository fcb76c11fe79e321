#pragma once
// The demonstration host's sections: each subsystem shows itself in a file
// examples/show_<subsystem>.cpp that adds one section, run in the order of `order`
// after the call frame's own section.
#include "host_library.h"

namespace demo {

using Section = void (*)(const host::Library& library);

struct AddSection {
    AddSection(int order, const char* title, Section section);
};

// Orders of the subsystems' sections.
enum Order {
    order_roots_ode = 20,
    order_linalg = 30,
    order_random = 40,
    order_anova = 50,
    order_normality = 60,
    order_distance = 70,
    order_goodness_of_fit = 80,
    order_density = 90,
};

}  // namespace demo
