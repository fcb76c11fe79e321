#pragma once
// The demonstration host's sections: each subsystem shows itself in a file
// examples/show_<subsystem>.cpp that adds one section, run in the order of `order`
// after the call frame's own section. The orders, order_<subsystem>, follow the rows of
// src/frame/subsystems.tab (demo_order.h is generated from it).
#include "demo_order.h"
#include "host_library.h"

namespace demo {

using Section = void (*)(const host::Library& library);

struct AddSection {
    AddSection(int order, const char* title, Section section);
};

}  // namespace demo
