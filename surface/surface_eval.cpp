#include "surface/surface_eval.hpp"
