#pragma once

// Elementary functions computed with the basic IEEE operations only (+ - * / and sqrt,
// no fused multiply-add), so that every x86-64 machine gets the same bits. The system
// library picks its own variants by processor at run time and may differ in the last bit.
//
// Double versions are accurate to within one unit in the last place. The single versions
// evaluate the double version and round once.

namespace common {

double det_log(double x);
double det_sin(double x);
double det_cos(double x);
double det_acos(double x);

inline float det_log(float x) { return static_cast<float>(det_log(static_cast<double>(x))); }
inline float det_sin(float x) { return static_cast<float>(det_sin(static_cast<double>(x))); }
inline float det_cos(float x) { return static_cast<float>(det_cos(static_cast<double>(x))); }
inline float det_acos(float x) { return static_cast<float>(det_acos(static_cast<double>(x))); }

}  // namespace common
