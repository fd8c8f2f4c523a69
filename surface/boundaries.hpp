// The boundary-line section of the data file: read, turned, closed and resampled.
#pragma once

namespace surface {

// Reads the section from the data file at its current position into BOUNDSET.
void READ_BOUNDARIES();

}  // namespace surface
