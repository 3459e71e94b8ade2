#pragma once

#include <QString>

#include <functional>

class RecogViewGuiData;

namespace guitest {

// Writes the two-voice recording of the pipeline tests as
// folder/zweistimmig.wav and the project the pipeline makes of it as
// folder/zweistimmig.ondprj (its path in *project), saved with the view
// state of the main program in recognition mode; adjust may change that
// state before it is saved. False with *error when anything fails.
bool writePipelineProject(const QString& folder, QString* project, QString* error,
                          const std::function<void(RecogViewGuiData&)>& adjust = {});

} // namespace guitest
