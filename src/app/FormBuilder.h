#pragma once
// The form builder lives in the platform layer; the program's forms include it from here too.
#include "platform/gui/FormBuilder.h"
