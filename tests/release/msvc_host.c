/* A host as a team that builds with Microsoft's linker would write it: linked against
   vlxnum.lib, with no C runtime and an entry point of its own, so that nothing but
   kernel32 and the library is needed. It calls one pass-through routine that returns a
   value and one that sets a failure indicator, and says "ok" or "FAILED" for each. */
typedef void *HANDLE;
__declspec(dllimport) HANDLE __stdcall GetStdHandle(unsigned long which);
__declspec(dllimport) int __stdcall WriteFile(HANDLE file, const void *data, unsigned long size,
                                              unsigned long *written, void *overlapped);
__declspec(dllimport) void __stdcall ExitProcess(unsigned code);

/* The library's routines, every argument by address. */
__declspec(dllimport) double X02AJF$(void);
__declspec(dllimport) double S15ABF$(const double *x, int *ifail);

/* A program that uses floating point names this symbol, which the C runtime would define. */
int _fltused = 0;

static void say(const char *text) {
    unsigned long size = 0, written;
    while (text[size])
        ++size;
    WriteFile(GetStdHandle((unsigned long)-11), text, size, &written, 0);
}

static int check(const char *what, int passed) {
    say(passed ? "ok      " : "FAILED  ");
    say(what);
    say("\r\n");
    return passed;
}

void start(void) {
    const double zero = 0.0;
    int ifail = 99;
    /* Exact values: the precision of a double is 2^-53, the normal distribution at 0 is 1/2. */
    int passed = check("X02AJF$() = 2^-53", X02AJF$() == 1.0 / 9007199254740992.0);
    double p = S15ABF$(&zero, &ifail);
    passed &= check("S15ABF$(0) = 0.5 with IFAIL = 0", p == 0.5 && ifail == 0);
    ExitProcess(passed ? 0 : 1);
}
