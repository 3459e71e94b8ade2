#pragma once

class CBackgrWorkProt;
class CWavePool;
class CWaveSpectrum;
class QString;

// Computes the short-time FFT spectrum of the pool samples from .. to of one
// or two wave pools, mixed to mono by stereoMode (0 mean, 1 left = pool0,
// 2 right = pool1, 3 half difference).
//
// One spectrum sample every 1 / sampleRate seconds, each from an analysis
// window of fftSize pool samples (a power of two) weighted with the
// CFilterKernel window (windowKind, windowParam). With maxFrq > 0 only the
// bins up to about maxFrq are kept (the audio itself is not resampled).
// regroup blends the energy of a four times shorter window, moved to the
// components' real frequencies, into the higher bins; calcDeviations computes
// the frequency deviations at the end.
//
// The sample range is cut into one area per processor; each area is computed
// by its own task on Qt's global thread pool while the calling thread polls
// the tasks every 20 ms, reports progress through prot (may be null) and
// cancels them when prot reports cancellation.
//
// Returns a new spectrum owned by the caller, or null with errorText set:
// a (translated) German message for invalid arguments, "CANCEL" when
// cancelled. errorText may be null.
CWaveSpectrum* Wave_createFFTSpectrumFromPool(CWavePool* pool0, CWavePool* pool1, int stereoMode, int from,
                                              int to, int fftSize, double sampleRate, int windowKind,
                                              double windowParam, bool calcDeviations, bool regroup, double maxFrq,
                                              QString* errorText, CBackgrWorkProt* prot);

// The same with the sample range cut into areaCount areas, each computed by
// its own task (at most one area per sample); areaCount < 1 means one area
// per processor. The spectrum does not depend on the area count.
CWaveSpectrum* Wave_createFFTSpectrumFromPoolInAreas(CWavePool* pool0, CWavePool* pool1, int stereoMode, int from,
                                                     int to, int fftSize, double sampleRate, int windowKind,
                                                     double windowParam, bool calcDeviations, bool regroup,
                                                     double maxFrq, QString* errorText, CBackgrWorkProt* prot,
                                                     int areaCount);

// The FFT size (a power of two, at least 2) nearest to a window of the given
// duration at the given sample rate; a tie gives the lower power.
int fftSizeForWindow(double seconds, int rate);
