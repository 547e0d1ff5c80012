// SPDX-License-Identifier: MIT
#pragma once

// The delete workflow's texts in the interface language, for the window and for
// zorvik-cli alike.

#include "deleteworkflow.h"
#include "deletionplan.h"

#include <string>

namespace Texts {

// What a plan will change and delete, as DeletionSummary words it.
std::string PlanSummary(const Removal::TDeletionPlan& plan);

// The question, messages and status texts of deleting furniture or a gadget, read from
// the tables now; PlanSummary is set, so the question says what will go.
Removal::TDeleteTexts DeleteTexts(bool furniture);

} // namespace Texts
