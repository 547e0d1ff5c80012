// SPDX-License-Identifier: MIT
#pragma once

// The delete workflow's texts in the interface language, from the text tables, for the
// window and for zorvik-cli alike. The workflow itself only takes the record.

#include "deleteworkflow.h"
#include "deletionplan.h"

#include <string>

namespace Removal {

// What a plan will change and delete, as DeletionSummary words it.
std::string PlanSummary(const TDeletionPlan& plan);

// The question, messages and status texts of deleting furniture or a gadget, read from
// the tables now; PlanSummary is set, so the question says what will go.
TDeleteTexts DeleteTexts(bool furniture);

} // namespace Removal
