#include "surface/kernel_system.hpp"
