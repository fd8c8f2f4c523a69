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

// Logarithms of X[0] .. X[N-1] into Y[0] .. Y[N-1] (X and Y may be the same storage),
// each with the bits of det_log of its argument. The common arguments are taken several
// at a time in vector registers by the same operations as det_log; the rare ones (below
// the normal range, infinite, not a number, or within 2^-20 of a power of two) by
// det_log itself. LANES chooses the width: 0 the widest this processor has, 2 the
// baseline two doubles, 4 four doubles (two where the processor lacks AVX2).
void det_log_batch(const double* X, double* Y, int N, int LANES = 0);

// True when det_log_batch takes four doubles at a time: the processor has AVX2 and no
// narrower limit is set.
bool det_log_four_lanes();

// Limits the width that det_log_batch and det_log_four_lanes choose to LANES (2 or 4,
// the default), so that tests can take the baseline path on any processor.
void det_log_limit_lanes(int LANES);

inline float det_log(float x) { return static_cast<float>(det_log(static_cast<double>(x))); }
inline float det_sin(float x) { return static_cast<float>(det_sin(static_cast<double>(x))); }
inline float det_cos(float x) { return static_cast<float>(det_cos(static_cast<double>(x))); }
inline float det_acos(float x) { return static_cast<float>(det_acos(static_cast<double>(x))); }

}  // namespace common
