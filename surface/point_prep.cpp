#include "surface/point_prep.hpp"
