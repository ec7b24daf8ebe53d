// Everything a host needs: the compiler class and the exported page text checks.
#pragma once

#include "compiler/initdatblkcompiler.h"
#include "syntax/addresssyntax.h"
#include "syntax/linetokenizer.h"
#include "syntax/valuesyntax.h"
