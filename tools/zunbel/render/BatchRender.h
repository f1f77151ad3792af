#pragma once

#include "render/BatchPlan.h"
#include "render/RenderFile.h"

// Renders every file of the plan with the recipe, in up to 'jobs' files at once, each with an
// instance of the plug-in of its own. A file that fails is reported and the others go on.
// Returns 0 when every file was written, else the exit code of the first file (in the plan's
// order) that failed. Called on the message thread, which serves the jobs' plug-ins meanwhile.
int renderBatch (const BatchPlan& plan, const RenderRecipe& recipe, int jobs);
