#include "FormBinding.h"
