#pragma once
// The phase velocities a layered model gives at the points of an observed dispersion
// curve, from the surface-wave modal engine: what the joint misfit compares.
#include "inversion/jointmisfit.h"

namespace corvath::app {

//! The modal engine's phase velocities (m/s) of a model at the observed points, one per
//! point in their order: nothing where the model has no such mode (below its cut-off).
//! Each frequency is computed once for all its points, on the calling thread. Throws
//! surfacewaves::SurfaceWaveError for a model the engine refuses (Vs >= Vp, a density not
//! above 0) or a mode it cannot follow.
std::vector<std::optional<double>> ModalPhaseVelocities(const inversion::amodel& model,
                                                        const std::vector<inversion::DispersionPoint>& at);

//! ModalPhaseVelocities as the function a joint inversion calls.
inversion::PhaseVelocityFunction ModalPhaseVelocityFunction();

}  // namespace corvath::app
