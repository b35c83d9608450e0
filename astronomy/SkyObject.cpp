#include "astronomy/SkyObject.h"
