#pragma once

class VoiceTabTemplateIndex;
class VoiceTable;

// The voice layout a new transcription gets from its template index while
// the built-in arrangements (VoiceTable::setTemplate and the compiled-in
// template scores) do not exist yet: the keyboard arrangement alone, the
// least the recognition pipeline needs. An added singing staff at the top
// when the index asks for one (voice range of the index, widened by 5 in
// the pop pool; a singing voice in pool 0, a vocals ensemble voice in pool
// 1), then a right-hand staff (treble) and a left-hand staff (bass), one
// voice each, with the templates' keyboard ranges: right hand 55..108 for
// ensembles 0 and 10, else 53..108; left hand (ensemble 10 ? 36 : 21)..60
// for ensembles 0 and 10, else (ensemble 11 ? 36 : 21)..(scheme 2 ? 55 : 67).
// Every voice's ensemble settings follow its active flag and range.
// VoiceTable::setTemplate replaces this function wherever it is called.
void setPipelineTemplateStandIn(VoiceTable& table, const VoiceTabTemplateIndex& index);
