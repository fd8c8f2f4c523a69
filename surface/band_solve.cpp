#include "surface/band_solve.hpp"
