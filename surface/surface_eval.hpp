// The fitted surface and the fault-lengthened distance of two points.
#pragma once

namespace surface {

// Value of the fitted surface at (PX, PY) into PZ.
void SURFACE_AT(float PX, float PY, float& PZ);
// Squared distance of P and Q lengthened by the faults that separate them: T becomes
// max(T, D2 + penalties) when a fault separates them, else it is unchanged.
void FAULT_PATH(double PX, double PY, double QX, double QY, double& T);

}  // namespace surface
