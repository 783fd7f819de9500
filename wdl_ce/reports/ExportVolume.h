// Export volume of a log measured with bark: the cylinder of its diameter less a
// deduction that depends on species and diameter, in one of two schemes.
#pragma once

#include "CString.h"

enum class ExportScheme { A, D };

// Deduction in cm; 0 for a species that is not a code or has no row/group in the scheme.
double ExportDeduction(ExportScheme scheme, const wchar_t* species, long diameter);

// Export volume in 0.01 m3, truncated: (diameter - deduction)^2 x length (cm) x 7.85375e-07 x 100,
// formed exactly.
long ExportVolume(ExportScheme scheme, const wchar_t* species, long diameter, long length);

// The printed form, "%5.2f" of volume x 0.01 (single precision, as the listing prints it).
CString ExportVolumeText(long volume);
