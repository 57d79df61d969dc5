#include "FormState.h"
