#!/bin/sh
# vlxnum.lib serves Microsoft's linker: a C host compiled for the MSVC target and linked by
# lld-link against it (kernel32's import library made here from the three routines the
# host calls) runs under Wine beside the DLL and the stand-in module.
# usage: msvc_host.sh SOURCE_DIR VLXNUM_LIB VLXNUM_DLL MODULE_DLL WORK_DIR WINE_RUN
set -eu
source_dir=$1 import_lib=$2 library=$3 module=$4 work=$5 wine_run=$6
rm -rf "$work" && mkdir -p "$work"
printf 'LIBRARY kernel32.dll\nEXPORTS\n    GetStdHandle\n    WriteFile\n    ExitProcess\n' >"$work/kernel32.def"
llvm-dlltool -m i386:x86-64 -d "$work/kernel32.def" -l "$work/kernel32.lib"
clang --target=x86_64-pc-windows-msvc -O2 -Wall -Wextra -Werror -ffreestanding -fno-stack-protector \
  -c "$source_dir/tests/release/msvc_host.c" -o "$work/msvc_host.obj"
lld-link /nologo /entry:start /subsystem:console /nodefaultlib /out:"$work/msvc_host.exe" \
  "$work/msvc_host.obj" "$import_lib" "$work/kernel32.lib"
cp "$library" "$module" "$work/"
# (Wine loads the imports as Windows does here: from the program's folder.)
cd "$work" && "$wine_run" ./msvc_host.exe
