// The routines are declared here as imported, apart from module_words.h, so that taking
// their address gives the module's own entry point: on Windows through the import
// address table, not the jump stub that the import library puts into this library.
#include "roots_ode/module_entries.h"

#if defined(_WIN32)
#define VLX_MODULE_IMPORT __declspec(dllimport)
#else
#define VLX_MODULE_IMPORT
#endif

extern "C" {
VLX_MODULE_IMPORT double D02CJW(Word, Word);
VLX_MODULE_IMPORT double D02EJW(Word, Word);
VLX_MODULE_IMPORT void D02EJY(Word, Word, Word);
}

namespace vlx::roots_ode {

Word d02cjw_entry() { return reinterpret_cast<Word>(&D02CJW); }
Word d02ejw_entry() { return reinterpret_cast<Word>(&D02EJW); }
Word d02ejy_entry() { return reinterpret_cast<Word>(&D02EJY); }

}  // namespace vlx::roots_ode
