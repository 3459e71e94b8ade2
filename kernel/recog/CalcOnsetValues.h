#pragma once

class CBackgrWorkProt;
class OnsetValues2;
class RecogInstrSet;
class TFW_Onsets;
class ToneAreaData;
class ToneRecog;

// The onset values of a transcription from the onset network: initialises
// values for the recogniser's pitch range and samples, runs the network and
// stores its results (calcOnsetValuesFromNet). False when the run failed or
// was cancelled; values are then left as init made them.
bool calcOnsetValues(TFW_Onsets* runner, ToneRecog* tr, const RecogInstrSet& instrSet, OnsetValues2* values,
                     ToneAreaData* helpValues, CBackgrWorkProt* progress);

// The steps after the network run: stores the runner's result matrices in
// both layers of values (already initialised for the set, pitch range and
// sample count of the matrices), builds the running sums, computes and
// installs the segment data with intensities, and the onset intensity curve.
// sampleRate is the number of analysis samples per second.
void calcOnsetValuesFromNet(const TFW_Onsets& runner, double sampleRate, const RecogInstrSet& instrSet,
                            OnsetValues2& values, ToneAreaData* helpValues);
