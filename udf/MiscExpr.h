#pragma once

#include <ibase.h>

#include "udf/udf_glob.h"

// Conditions held as text: the expression evaluator and the prefix cycle conditions.
UDF_EXPORT char* EvaluateExpression(char* expression, char* definitions);
UDF_EXPORT int EvaluateCycleExpression(char* expression, int* position, ISC_TIMESTAMP* date1,
                                       ISC_TIMESTAMP* date2, double* amount);
UDF_EXPORT int ValidateCycleExpression(char* expression, int* position);
