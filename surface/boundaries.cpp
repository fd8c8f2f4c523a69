#include "surface/boundaries.hpp"
