#pragma once
// The library and the module as a benchmark reaches them: by file name and exported name,
// with the module's call log off (calls are measured, not the log) and the message file
// prepared before any timing starts.
#include "host_library.h"

namespace bench {

struct Modules {
    host::Library library{host::library_file};
    host::Library module{host::module_file};
    Modules() {
        module.routine<void(int)>("standin_log_enable")(0);
        int ifail = 0;
        library.routine<void(int*)>("GETIFA")(&ifail);
    }
};

inline Modules& modules() {
    static Modules loaded;
    return loaded;
}

}  // namespace bench
