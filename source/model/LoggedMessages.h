// How many messages the models have logged (TModelform::LogErrorMessage)
// or shown (a component may show its reason as a dialog of its own): a
// failed point whose count moved has said why.
#pragma once

#include <cstdint>

int64_t LoggedMessageCount();
