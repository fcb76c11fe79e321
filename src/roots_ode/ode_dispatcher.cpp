// D02WGB chooses D02CJF or D02EJF by the method's name and fills the procedure arguments
// that the host leaves out with the module's own "none" routines.
#include "roots_ode/ode_dispatcher.h"

#include "frame/getifa.h"
#include "module_words.h"
#include "roots_ode/module_entries.h"

namespace vlx::roots_ode {

bool same_padded_text(const char* text, std::int64_t length, std::string_view name) {
    const std::size_t size = length > 0 ? static_cast<std::size_t>(length) : 0;
    const std::size_t common = size < name.size() ? size : name.size();
    for (std::size_t k = 0; k < common; ++k)
        if (text[k] != name[k]) return false;
    for (std::size_t k = common; k < size; ++k)
        if (text[k] != ' ') return false;
    for (std::size_t k = common; k < name.size(); ++k)
        if (name[k] != ' ') return false;
    return true;
}

}  // namespace vlx::roots_ode

extern "C" void vlx_D02WGB(const char* method, Word x, Word xend, Word n, Word y, Word fcn,
                           Word pederv, const double* tol, Word relabs, Word output, Word w,
                           Word iw, int* ifail, std::int64_t method_length,
                           std::int64_t relabs_length) {
    using vlx::word_of;
    using namespace vlx::roots_ode;
    vlx::preset_ifail(ifail);
    // The integrators get a tolerance of their own: whatever they do with it, the host's
    // variable keeps its value.
    double private_tol = *tol;
    const Word t = word_of(&private_tol);
    const Word relabs_length_word{relabs_length};
    if (same_padded_text(method, method_length, "D02CJF")) {
        D02CJF(x, xend, n, y, fcn, t, relabs, output, d02cjw_entry(), w, word_of(ifail),
               relabs_length_word);
        return;
    }
    const Word jacobian =
        same_padded_text(method, method_length, "D02EJF_FINITE") ? d02ejy_entry() : pederv;
    D02EJF(x, xend, n, y, fcn, jacobian, t, relabs, output, d02ejw_entry(), w, iw, word_of(ifail),
           relabs_length_word);
}
