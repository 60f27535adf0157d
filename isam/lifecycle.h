// The engine's life cycle (lifecycle.cpp): initialisation, exit, create,
// open, flush and close, declared in isam.h. The check and the step every
// public operation runs are in entry.h.
#pragma once

#include "isam/entry.h"
