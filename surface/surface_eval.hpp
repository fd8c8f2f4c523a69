// The fitted surface and the fault-lengthened distance of two points.
//
// SURFACE_AT sums over the points within the support radius of P only, which it finds
// through an index of the points in buckets (or, when the buckets round P hold most of
// the points, by testing every point); the terms are added in increasing point number,
// so the value is the same to the last bit as that of a scan of every point. The kernel
// values of a run of terms are computed several at a time in vector registers, by the
// same operations as one at a time.
//
// What callers must do: call INDEX_POINTS() after any change of POINTSET.X, Y or NP or
// of RADIUS.RS and before the next SURFACE_AT; in particular after each shift of the
// points into a sheet's frame. Until the first call, and whenever NP or RS differ from
// what the index was built for, SURFACE_AT scans every point (right, only slower).
// Changing X or Y without a new INDEX_POINTS() is a fault of the caller: SURFACE_AT
// compares a few points on every call (more, in turn, in debug builds, which stop with
// a message when one has moved; other builds then go back to the full scan). The
// values DA, ZMEAN, RS2 and the faults are read at each call and need no new index.
#pragma once

namespace surface {

// Value of the fitted surface at (PX, PY) into PZ.
void SURFACE_AT(float PX, float PY, float& PZ);

// The double sum that SURFACE_AT rounds to single precision, for tests that compare the
// terms to the last bit.
double SURFACE_SUM_AT(float PX, float PY);

// Builds the index of the points for SURFACE_AT from POINTSET.X, Y, NP and RADIUS.RS as
// they stand. Costs about one pass over the points; storage is fixed. With no points,
// or a radius that is not a finite number of at least 0, no index is built.
void INDEX_POINTS();

// True while an index built by INDEX_POINTS matches NP and RS.
bool POINTS_INDEXED();

// The value of SURFACE_AT by a scan of every point in index order, index or not: what
// SURFACE_AT falls back on, and its reference.
void SURFACE_AT_SCAN(float PX, float PY, float& PZ);

// Squared distance of P and Q lengthened by the faults that separate them: T becomes
// max(T, D2 + penalties) when a fault separates them, else it is unchanged.
void FAULT_PATH(double PX, double PY, double QX, double QY, double& T);

}  // namespace surface
