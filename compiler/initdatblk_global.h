// Export macro of the initial-data compiler library (kept for hosts that
// include it by this name).
#pragma once

#include "common/initdatexport.h"
